#include "core/account/SessionStore.h"

#include "core/base/StateFiles.h"
#include "platform/BoundedFile.h"

#include <QFile>
#include <QMutex>

std::optional<PersistedSession> SessionStore::load() {
    // Polled every few seconds: a file that did not change is not read again.
    static QMutex mutex;
    static PolledFile file(maxFileBytes);
    QMutexLocker lock(&mutex);
    const auto bytes = file.read(StateFiles::sessionFile());
    if (!bytes) return std::nullopt;
    return PersistedSession::decode(*bytes);
}

void SessionStore::clear() {
    QFile::remove(StateFiles::sessionFile());
}
