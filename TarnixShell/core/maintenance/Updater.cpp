#include "core/maintenance/Updater.h"

#include "core/base/HttpClient.h"
#include "core/base/PlatformWording.h"
#include "core/base/Settings.h"
#include "core/maintenance/ArchiveExtractor.h"
#include "core/maintenance/BundleManifest.h"
#include "core/maintenance/Installation.h"
#include "core/maintenance/SwapScript.h"
#include "platform/AtomicFile.h"
#include "platform/LoginItem.h"
#include "platform/ProcessTable.h"
#include "platform/SystemLog.h"

#include <filesystem>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

namespace {

const QString policyPath = QStringLiteral("/agent/policy");
const QString bundlePath = QStringLiteral("/agent/app");
const QString workDirPrefix = QStringLiteral("tarnix-update-");
const QString archiveName = QStringLiteral("tarnix.app.zip");
const QString bundleName = QStringLiteral("tarnix.app");
// Extraction goes into this subfolder, so nothing in the archive can land on the archive itself or
// on the script's place beside it.
const QString stagingName = QStringLiteral(".staging");
const QString scriptName = QStringLiteral("swap.sh");
// Stands in for the version when the policy demands an update but names no usable latest version.
const QString requiredWord = QStringLiteral("required");
// Stands in for the version when apply() runs without an offer, as in a retry after a failure,
// where the status text holds an error message instead.
const QString latestWord = QStringLiteral("latest");
const QString missingVersion = QStringLiteral("0.0.0");

// Takes off one lower-case "v": "v1.4.0" becomes "1.4.0", and "vv1" keeps its second one.
QString dropLeadingV(const QString& text) {
    return text.startsWith(QLatin1Char('v')) ? text.mid(1) : text;
}

// The whole piece as a signed decimal number; anything else counts as 0.
qint64 component(const QString& piece) {
    // A sign is skipped for the digit check but kept for the conversion, so "-3" gives -3; an
    // empty piece or a lone sign gives 0.
    const qsizetype digitsFrom = (piece.startsWith('+') || piece.startsWith('-')) ? 1 : 0;
    if (piece.size() == digitsFrom) return 0;
    // toLongLong alone would also accept surrounding spaces, so the characters are checked first.
    for (qsizetype i = digitsFrom; i < piece.size(); ++i)
        if (piece[i] < QLatin1Char('0') || piece[i] > QLatin1Char('9')) return 0;
    // Digits too many for 64 bits make the conversion fail, and the piece then counts as 0.
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok, 10);
    return ok ? value : 0;
}

// "v1.4.0" gives 1, 4, 0. Empty pieces are dropped rather than counted as 0, so "1..2" gives 1, 2.
QList<qint64> components(const QString& version) {
    QList<qint64> numbers;
    for (const QString& piece : dropLeadingV(version).split('.', Qt::SkipEmptyParts))
        numbers.append(component(piece));
    return numbers;
}

// The policy's version, or empty (nothing offered, nothing required) when it is not one.
QString policyVersion(const QString& text, const char* field) {
    // An empty text passes without a warning, because the policy may leave a version blank. For a
    // malformed one the log gets the field and the length, not the text.
    if (text.isEmpty() || Updater::isVersion(text)) return text;
    SystemLog::warning("tarnix: update policy's %@ is not a version (%d characters), ignored",
                       field, int(text.size()));
    return {};
}

// Base and path are joined as plain text; only an absolute URL with a host is used.
std::optional<QUrl> consoleUrl(const QString& base, const QString& path) {
    // An empty base leaves just "/agent/policy", which QUrl accepts as a valid relative address.
    // The scheme and host tests are what turn it down.
    const QUrl url(base + path);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return url;
}

// Written to disk as it arrives, so the archive is never held whole in memory; the cap counts
// the bytes written.
QCoro::Task<std::optional<QString>> download(QUrl url, QString path, UpdaterConfig config) {
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) co_return file.errorString();
    HttpRequest request;
    request.url = url;
    config.archiveDownload.applyTo(request);
    request.maxBodyBytes = config.maxArchiveBytes;
    request.requireFramedBody = true;
    request.sink = &file;
    const HttpResponse response = co_await HttpClient::send(request);
    if (response.tooLarge) co_return Updater::describe(Updater::UpdateError::tooLarge);
    if (!response.received) co_return response.error;
    if (response.status != 200)
        co_return Updater::describe(Updater::UpdateError::download, response.status);
    if (!file.flush()) co_return file.errorString();
    co_return std::nullopt;
}

// Missing parent folders are created, but the last folder must be new: create_directory returns
// false without an error when it already exists, and that case is turned into file_exists.
std::optional<QString> createWorkDir(const QString& path) {
    std::error_code error;
    const auto native = std::filesystem::path(QFile::encodeName(path).toStdString());
    std::filesystem::create_directories(native.parent_path(), error);
    if (!error && !std::filesystem::create_directory(native, error) && !error)
        error = std::make_error_code(std::errc::file_exists);
    if (error) return QString::fromStdString(error.message());
    std::filesystem::permissions(native, std::filesystem::perms::owner_all, error);
    return std::nullopt;
}

// Unpacks into a fresh staging folder and moves the bundle up into the work directory.
bool unpackBundle(const QString& archive, const QString& workDir,
                  const ArchiveExtractor::Limits& limits) {
    const QDir work(workDir);
    const QString staging = work.filePath(stagingName);
    if (!ArchiveExtractor::extract(archive, staging, limits)) return false;
    const QFileInfo bundle(QDir(staging).filePath(bundleName));
    // isDir() follows symbolic links, so a link to a folder has to be excluded separately. The
    // move stays within the work directory, so it is a plain rename.
    const bool moved = bundle.isDir() && !bundle.isSymLink() &&
                       QDir().rename(bundle.filePath(), work.filePath(bundleName));
    // Runs whether or not the move worked, and takes along whatever else the archive held. After a
    // failed extraction the folder remains until downloadVerifySwapRelaunch() removes the work
    // directory.
    QDir(staging).removeRecursively();
    return moved;
}

} // namespace

std::optional<Updater::Policy> Updater::Policy::decode(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue latest = object.value("latest");
    const QJsonValue minSupported = object.value("minSupported");
    const QJsonValue notice = object.value("notice");
    if (!latest.isString() || !minSupported.isString()) return std::nullopt;
    // value() returns undefined for a missing key, which is distinct from an explicit null, hence
    // both tests. A notice of another type, such as a number, rejects the whole policy, and
    // check() then leaves the earlier status and notice standing.
    if (!notice.isUndefined() && !notice.isNull() && !notice.isString()) return std::nullopt;
    Policy policy{latest.toString(), minSupported.toString(), std::nullopt};
    if (notice.isString()) policy.notice = notice.toString();
    return policy;
}

QString Updater::describe(UpdateError error, int httpStatus) {
    switch (error) {
    case UpdateError::download:
        return tr("download failed (HTTP %1)").arg(httpStatus);
    case UpdateError::unzip:
        return tr("could not unzip the update");
    case UpdateError::notSigned:
        return tr("the update isn't validly signed — refusing");
    case UpdateError::notNotarized:
        return PlatformWording::current().updateUntrusted;
    case UpdateError::swapScript:
        return tr("could not launch the install helper");
    case UpdateError::tooLarge:
        return tr("the update is larger than the size limit — refusing");
    case UpdateError::otherApplication:
        return tr("the update is signed for another application — refusing");
    }
    return {};
}

QString Updater::describeNotNewer(const QString& offered, const QString& running) {
    return tr("the update's signed version %1 is not newer than the running %2 — "
              "refusing")
        .arg(offered, running);
}

// The default request to quit is queued: it runs from the event loop, after the coroutine that
// asked for it has returned.
Updater::Updater(UpdaterConfig config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_terminate(
          [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); }) {}

// A build without a version counts as 0.0.0, so any release with a number above zero is newer and
// gets offered.
QString Updater::currentVersion() {
#ifdef TARNIX_VERSION
    const QString version = QStringLiteral(TARNIX_VERSION);
    if (!version.isEmpty()) return version;
#endif
    return missingVersion;
}

// Compares number by number, not as text: 1.10.0 against 1.9.3 is decided at 10 > 9 and gives 1. A
// missing number counts as 0, so 1.4 equals 1.4.0.
int Updater::compare(const QString& a, const QString& b) {
    const QList<qint64> left = components(a);
    const QList<qint64> right = components(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left[i] : 0;
        const qint64 y = i < right.size() ? right[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool Updater::isVersion(const QString& text) {
    // [0-9] rather than \d, which takes the digits of every script; anchored as a whole, as "$"
    // alone lets a trailing line feed through.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(v?[0-9]+(\.[0-9]+){0,3}([-+][0-9A-Za-z.+-]+)?)")));
    return text.size() <= maxVersionLength && pattern.match(text).hasMatch();
}

// The field is assigned before the signal, so a slot that reads status() gets the new value.
void Updater::setStatus(const Status& status) {
    m_status = status;
    emit statusChanged();
}

void Updater::setNotice(const std::optional<QString>& notice) {
    m_notice = notice;
    emit noticeChanged();
}

// The copy the helper starts is the one that runs from now on; an owner who starts the
// application at login keeps doing so.
void Updater::followWithLoginItem(const QString& installLocation) {
    if (!LoginItem::isEnabled()) return;
    const QString program = QDir(installLocation).filePath(SwapScript::relaunchProgram);
    // A failure is logged and no more: by this point the helper has been started and the update
    // goes on.
    if (const auto error = LoginItem::registerItem(program))
        SystemLog::error("tarnix: login-item registration failed: %@", *error);
}

UpdaterConfig Updater::resolved() const {
    UpdaterConfig config = m_config;
    if (config.runningVersion.isEmpty()) config.runningVersion = currentVersion();
    if (config.workRoot.isEmpty()) config.workRoot = QDir::tempPath();
    if (config.installLocation.isEmpty()) config.installLocation = Installation::location();
    if (config.trustedKeysFolder.isEmpty())
        config.trustedKeysFolder = Installation::trustedKeysFolder(Installation::runningPrefix());
    if (config.userTrustedKeysFolder.isEmpty())
        config.userTrustedKeysFolder = Installation::userTrustedKeysFolder();
    if (config.processId == 0) config.processId = QCoreApplication::applicationPid();
    if (!config.packaged) config.packaged = Installation::packaged();
    return config;
}

QCoro::Task<UpdateCheck> Updater::check(bool autoApplyRequired) {
    QPointer self(this);
    // The update under way answers the check; its status stands.
    if (m_applying) co_return UpdateCheck::skipped;
    const UpdaterConfig config = resolved();
    const auto url = consoleUrl(Settings().consoleBaseUrl(), policyPath);
    if (!url) co_return UpdateCheck::unanswered;
    HttpRequest request;
    request.url = *url;
    request.timeout = config.policyTimeout;
    request.maxBodyBytes = config.maxPolicyBytes;
    const HttpResponse response = co_await HttpClient::send(request);
    if (!self || m_applying) co_return UpdateCheck::skipped;
    if (!response.received || response.status != 200) co_return UpdateCheck::unanswered;
    const auto policy = Policy::decode(response.body);
    if (!policy) co_return UpdateCheck::unanswered;

    setNotice(policy->notice);
    // The package manager brings new versions of a packaged copy; none is offered here.
    if (*config.packaged) co_return UpdateCheck::answered;
    const QString latest = policyVersion(policy->latest, "latest");
    const QString minSupported = policyVersion(policy->minSupported, "minSupported");
    if (!minSupported.isEmpty() && compare(config.runningVersion, minSupported) == -1) {
        setStatus(Status::required(latest.isEmpty() ? requiredWord : latest));
        if (autoApplyRequired) co_await apply();
        co_return UpdateCheck::answered;
    }
    if (latest.isEmpty() || compare(config.runningVersion, latest) >= 0)
        setStatus(Status::upToDate());
    else
        setStatus(Status::available(latest));
    co_return UpdateCheck::answered;
}

QCoro::Task<> Updater::apply() {
    QPointer self(this);
    if (*resolved().packaged) {
        setStatus(Status::failed(failedText(byPackageManager())));
        co_return;
    }
    if (m_applying) co_return;
    m_applying = true;
    const bool offered =
        m_status.kind == Status::Kind::available || m_status.kind == Status::Kind::required;
    setStatus(Status::updating(offered ? m_status.text : latestWord));
    const auto failure =
        co_await downloadVerifySwapRelaunch(Settings().consoleBaseUrl(), resolved());
    if (!self) co_return;
    if (failure) {
        m_applying = false;
        SystemLog::entry(SystemLog::Priority::error, {{"TARNIX_STATE", "updateFailed"}},
                         "tarnix: update failed: %@", *failure);
        setStatus(Status::failed(failedText(*failure)));
        co_return;
    }
    followWithLoginItem(resolved().installLocation);
    if (m_terminate) m_terminate();
}

QCoro::Task<std::optional<QString>> Updater::downloadVerifySwapRelaunch(QString consoleBase,
                                                                        UpdaterConfig config) {
    // A random name gives each run its own folder. If creating it fails, the function returns
    // before the removal below, so a folder that was already there is not deleted.
    const QString work =
        QDir(config.workRoot)
            .filePath(workDirPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (const auto error = createWorkDir(work)) co_return error;
    const auto failure = co_await stage(std::move(consoleBase), config, work);
    // The helper removes the folder after a swap; nothing else ever will.
    if (failure) QDir(work).removeRecursively();
    co_return failure;
}

QCoro::Task<std::optional<QString>> Updater::stage(QString consoleBase, UpdaterConfig config,
                                                   QString workDir) {
    const QDir work(workDir);
    const auto url = consoleUrl(consoleBase, bundlePath);
    if (!url) co_return describe(UpdateError::download, 0);
    const QString archive = work.filePath(archiveName);
    if (const auto error = co_await download(*url, archive, config)) co_return error;

    if (!unpackBundle(archive, work.path(), config.extractionLimits))
        co_return describe(UpdateError::unzip);
    const QString bundle = work.filePath(bundleName);
    if (const auto refusal = vet(bundle, config)) co_return refusal;

    const QString script = work.filePath(scriptName);
    const QString text = SwapScript::text(
        config.processId, ProcessTable::startTime(qint32(config.processId)).value_or(QByteArray()),
        config.installLocation, bundle, work.path());
    if (const auto error = AtomicFile::write(script, text.toUtf8())) co_return error;
    if (!QProcess::startDetached(config.shell, {script}))
        co_return describe(UpdateError::swapScript);
    co_return std::nullopt;
}

std::optional<QString> Updater::vet(const QString& bundle, const UpdaterConfig& config) {
    QList<QByteArray> keys;
    for (const QString& folder :
         {config.trustedKeysFolder, config.userTrustedKeysFolder, config.systemTrustedKeysFolder})
        if (!folder.isEmpty()) keys += BundleManifest::trustedKeys(folder);
    const auto verification = BundleManifest::verify(bundle, keys);
    switch (verification.verdict) {
    case BundleManifest::Verdict::notSigned:
        return describe(UpdateError::notSigned);
    case BundleManifest::Verdict::untrustedKey:
        return describe(UpdateError::notNotarized);
    case BundleManifest::Verdict::trusted:
        break;
    }
    const BundleManifest::Identity& identity = *verification.identity;
    if (identity.application != Installation::applicationId)
        return describe(UpdateError::otherApplication);
    if (compare(identity.version, config.runningVersion) <= 0)
        return describeNotNewer(identity.version, config.runningVersion);
    return std::nullopt;
}
