#pragma once

#include "core/base/DownloadPolicy.h"
#include "core/maintenance/ArchiveExtractor.h"
#include "core/maintenance/Installation.h"
#include "core/maintenance/UpdateSource.h"

#include <chrono>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

// Every fixed duration, size and place the updater uses; tests shorten and redirect them.
struct UpdaterConfig {
    std::chrono::milliseconds policyTimeout{10000};
    qint64 maxPolicyBytes = 64 * 1024;
    // A whole archive over a slow line, but not for ever: a minute without a byte, 30 minutes in
    // all, and at least 16 KiB a second over each minute.
    DownloadPolicy archiveDownload{std::chrono::seconds(60), std::chrono::minutes(30), 16 * 1024,
                                   std::chrono::seconds(60)};
    qint64 maxArchiveBytes = qint64(1) << 30;
    ArchiveExtractor::Limits extractionLimits;
    // Empty means the value of the running process: its version, the system temporary folder,
    // Installation::location(), the running prefix's trusted keys, the owner's
    // (Installation::userTrustedKeysFolder()) and its process id.
    QString runningVersion;
    QString workRoot;
    QString installLocation;
    QString trustedKeysFolder;
    QString userTrustedKeysFolder;
    // Keys the machine's administrator trusts; like the owner's, outside every installation.
    QString systemTrustedKeysFolder = Installation::systemTrustedKeysFolder;
    qint64 processId = 0;
    // Whether the package manager owns the running copy; empty means Installation::packaged().
    std::optional<bool> packaged;
    QString shell = QStringLiteral("/bin/sh");
};

// Keeps the application current: fetches the console's update policy, publishes what it means
// for the running version, and installs a verified new build on request (or at once when the
// running version is no longer supported). One update at a time: while one is under way a
// further apply() or check() does nothing.
class Updater : public QObject {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { available, required, updating, failed, upToDate };
        Kind kind = Kind::upToDate;
        // The version for available, required and updating; the whole "Update failed: ..."
        // message for failed; empty for upToDate.
        QString text;

        static Status available(const QString& version) { return {Kind::available, version}; }
        static Status required(const QString& version) { return {Kind::required, version}; }
        static Status updating(const QString& version) { return {Kind::updating, version}; }
        static Status failed(const QString& message) { return {Kind::failed, message}; }
        static Status upToDate() { return {}; }
        friend bool operator==(const Status&, const Status&) = default;
    };

    struct Policy {
        QString latest;
        QString minSupported;
        std::optional<QString> notice;

        // latest and minSupported must be texts; notice a text, null or absent.
        static std::optional<Policy> decode(const QByteArray& json);
    };

    enum class UpdateError {
        download,
        unzip,
        notSigned,
        notNotarized,
        swapScript,
        tooLarge,
        otherApplication,
    };
    static QString describe(UpdateError error, int httpStatus = 0);
    // A validly signed build that would not move the installation forward.
    static QString describeNotNewer(const QString& offered, const QString& running);
    static QString failedText(const QString& reason) { return tr("Update failed: %1").arg(reason); }
    static QString byPackageManager() { return tr("updates come through the package manager"); }

    // Called after a new build has been staged and its install helper started: the application
    // must quit so the helper can swap it in.
    using TerminateRequest = std::function<void()>;

    explicit Updater(UpdaterConfig config = {}, QObject* parent = nullptr);

    const Status& status() const { return m_status; }
    const std::optional<QString>& notice() const { return m_notice; }
    void setTerminateRequest(TerminateRequest request) { m_terminate = std::move(request); }

    QCoro::Task<UpdateCheck> check(bool autoApplyRequired);
    QCoro::Task<> apply();

    // The project's version from the build; "0.0.0" when it is missing.
    static QString currentVersion();
    // -1, 0 or 1 as a is older than, equal to or newer than b.
    static int compare(const QString& a, const QString& b);
    // A dotted release number with an optional leading "v" and pre-release or build suffix
    // (v1.4.0, 2.0.1-rc.1+build.7), at most maxVersionLength characters.
    static bool isVersion(const QString& text);
    static constexpr qsizetype maxVersionLength = 32;

signals:
    void statusChanged();
    void noticeChanged();

private:
    void setStatus(const Status& status);
    void setNotice(const std::optional<QString>& notice);
    // The update steps; the failure's description when one fails.
    static QCoro::Task<std::optional<QString>> downloadVerifySwapRelaunch(QString consoleBase,
                                                                          UpdaterConfig config);
    static QCoro::Task<std::optional<QString>> stage(QString consoleBase, UpdaterConfig config,
                                                     QString workDir);
    // Why a staged bundle must not be installed, if it must not.
    static std::optional<QString> vet(const QString& bundle, const UpdaterConfig& config);
    UpdaterConfig resolved() const;
    static void followWithLoginItem(const QString& installLocation);

    UpdaterConfig m_config;
    Status m_status;
    std::optional<QString> m_notice;
    TerminateRequest m_terminate;
    // From apply()'s start until it fails; after a success the application is quitting.
    bool m_applying = false;
};
