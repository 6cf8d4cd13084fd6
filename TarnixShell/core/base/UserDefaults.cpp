/*
 * Reads and writes a settings document held as one JSON object. Getters go through readDocument,
 * which serves a cached parse while a fresh stat still matches it. Setters hand a small change to
 * update, which takes the lock file, reads the file again past the cache, applies the change,
 * replaces the file and then announces the write. The cache is shared by all stores in the process
 * and is never updated by a write; the replaced file's new stat makes the old entry stale.
 */
#include "core/base/UserDefaults.h"

#include "core/base/JsonInteger.h"
#include "core/base/UserDefaultsNotifier.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Parsed documents by path, valid while the file's identity, size and modification time stay
// the same. Heartbeats read several keys a second; this keeps each read to one stat.
struct CachedDocument {
    struct timespec modified {};
    // No real file has this size, so a default entry matches nothing.
    off_t size = -1;
    ino_t inode = 0;
    QJsonObject object;
};

// Guards the cache, and is held for the lookup and the insert but not while the file is read. Two
// threads may therefore parse the same file at once, and the later insert stays.
QMutex cacheMutex;
QHash<QString, CachedDocument> cache;

std::optional<struct stat> statFile(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return info;
}

bool sameFile(const CachedDocument& cached, const struct stat& info) {
    // The inode tells apart a file renamed into place even when its size and time equal those of
    // the old one.
    return cached.size == info.st_size && cached.inode == info.st_ino &&
           cached.modified.tv_sec == info.st_mtim.tv_sec &&
           cached.modified.tv_nsec == info.st_mtim.tv_nsec;
}

QJsonObject parse(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Invalid JSON and a document whose top level is an array both read as no settings.
    return document.isObject() ? document.object() : QJsonObject();
}

QJsonObject readDocument(const QString& path) {
    // The stat must come before the read. If the file is replaced in between, newer content is
    // stored under the older stamp, and the next call sees a mismatch and reads again. The other
    // order could keep old content under the new stamp.
    const auto info = statFile(path);
    if (!info) return {};
    {
        QMutexLocker lock(&cacheMutex);
        const auto found = cache.constFind(path);
        if (found != cache.constEnd() && sameFile(*found, *info)) return found->object;
    }
    const auto bytes = BoundedFile::read(path, UserDefaults::maxFileBytes);
    // A failed read is not cached, so the next call tries again.
    if (!bytes) return {};
    QJsonObject object = parse(*bytes);
    CachedDocument entry{info->st_mtim, info->st_size, info->st_ino, object};
    QMutexLocker lock(&cacheMutex);
    cache.insert(path, entry);
    return object;
}

// An advisory kernel lock: a waiting writer wakes as soon as the holder is done, and a
// writer that dies mid-update cannot leave a stale lock behind.
class ExclusiveLock {
public:
    // The lock belongs to this one open of the file, so two threads of the same process exclude
    // each other too, and an update started inside another on the same path would wait for itself.
    // Close-on-exec keeps a started program from inheriting the descriptor and holding the lock
    // on. The constructor may block in flock; callers must check held() afterwards.
    explicit ExclusiveLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(),
                      O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600)) {
        struct stat info {};
        // Anything but a regular file there is not our lock (and a FIFO would never answer).
        if (m_fd >= 0 &&
            (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(m_fd, LOCK_EX) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~ExclusiveLock() {
        // Closing releases the lock. The file itself stays, because removing it could let two
        // writers lock two different files under one name.
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// What the writer found at the path: nothing, a document, or something it must not replace.
struct StoredDocument {
    enum class State { absent, parsed, broken };
    State state = State::absent;
    QJsonObject object;
};

StoredDocument readStoredDocument(const QString& path) {
    // Reads past the cache, since the writer must tell an absent file from a broken one, and the
    // cached path returns an empty object for both.
    const auto bytes = BoundedFile::read(path, UserDefaults::maxFileBytes);
    if (!bytes) {
        // A dangling link does not count as existing, so it is asked about separately; it is
        // broken, not absent.
        const bool present = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
        return {present ? StoredDocument::State::broken : StoredDocument::State::absent, {}};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    // An empty file is a parse error, so it counts as broken and not as a document without keys.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {StoredDocument::State::broken, {}};
    return {StoredDocument::State::parsed, document.object()};
}

// Keeps a document this store cannot read for its owner, under a name no earlier copy holds.
bool moveAside(const QString& path) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = path + QStringLiteral(".broken-") + stamp;
    // rename replaces an existing target without asking, so a free name is sought first, and the
    // link test covers dangling links. With the plain stamp taken, the names tried next end in -2,
    // then -3.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".broken-%1-%2").arg(stamp).arg(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
        SystemLog::error("tarnix: settings file %@ cannot be read and could not be moved aside: %@",
                         path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    SystemLog::warning(
        "tarnix: settings file %@ cannot be read; kept as %@, starting from defaults", path,
        target);
    UserDefaultsNotifier::instance().notifySetAside(path, target);
    return true;
}

bool writeWhole(const QString& path, const QByteArray& bytes) {
    const auto failure = AtomicFile::write(path, bytes);
    if (failure)
        SystemLog::warning("tarnix: settings file %@ was left as it was: %@", path, *failure);
    return !failure;
}

} // namespace

UserDefaults::UserDefaults(QString filePath)
    : m_path(std::move(filePath)) {}

QString UserDefaults::standardPath() {
    return Paths::configHome() + QStringLiteral("/tarnix/TarnixShell.json");
}

bool UserDefaults::contains(const QString& key) const {
    return readDocument(m_path).contains(key);
}

std::optional<bool> UserDefaults::boolean(const QString& key) const {
    const QJsonValue value = readDocument(m_path).value(key);
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

std::optional<qint64> UserDefaults::wholeNumber(const QString& key) const {
    return JsonInteger::read(readDocument(m_path).value(key));
}

std::optional<QString> UserDefaults::text(const QString& key) const {
    const QJsonValue value = readDocument(m_path).value(key);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

bool UserDefaults::setBoolean(const QString& key, bool value) {
    return update([&](QJsonObject& object) { object.insert(key, value); });
}

bool UserDefaults::setWholeNumber(const QString& key, qint64 value) {
    return update([&](QJsonObject& object) { object.insert(key, value); });
}

bool UserDefaults::setText(const QString& key, const QString& value) {
    return update([&](QJsonObject& object) { object.insert(key, value); });
}

bool UserDefaults::setValues(const QJsonObject& values) {
    // Merges into the stored document: keys not named here stay, and keys already there take the
    // new value.
    return update([&](QJsonObject& object) {
        for (auto it = values.begin(); it != values.end(); ++it)
            object.insert(it.key(), it.value());
    });
}

bool UserDefaults::remove(const QString& key) {
    return update([&](QJsonObject& object) { object.remove(key); });
}

QJsonObject UserDefaults::snapshot() const {
    return readDocument(m_path);
}

// Runs the change while the lock is held, so it must not write to the same store. False means that
// the directory, the lock, the move aside or the write failed.
bool UserDefaults::update(const std::function<void(QJsonObject&)>& change) {
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) return false;
    const ExclusiveLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.held()) return false;

    StoredDocument stored = readStoredDocument(m_path);
    // After a successful move the stored object is empty, so the change starts from nothing. If
    // the move fails, the unreadable file stays where it is and nothing is written.
    if (stored.state == StoredDocument::State::broken && !moveAside(m_path)) return false;
    // A cheap copy: the two objects share their data until the change modifies one.
    const QJsonObject before = stored.object;
    change(stored.object);
    // Every status refresh stores the same cached figures again: a document the change leaves
    // as it was is not rewritten (each write is flushed to disk and renamed into place).
    if (stored.state == StoredDocument::State::parsed && stored.object == before) return true;
    if (!writeWhole(m_path, QJsonDocument(stored.object).toJson(QJsonDocument::Indented)))
        return false;
    // Sent only once the new file is in place, so a listener that reads finds the new values. The
    // lock is released on return, so a directly connected slot must not write to this store.
    UserDefaultsNotifier::instance().notifyWritten(m_path);
    return true;
}
