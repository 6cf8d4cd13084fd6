#include "core/account/SessionStore.h"

#include "core/base/StateFiles.h"

#include <QFile>

std::optional<PersistedSession> SessionStore::load() {
    QFile file(StateFiles::sessionFile());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return PersistedSession::decode(file.readAll());
}

void SessionStore::clear() {
    QFile::remove(StateFiles::sessionFile());
}
