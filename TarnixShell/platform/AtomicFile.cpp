#include "platform/AtomicFile.h"

#include <QSaveFile>
#include <unistd.h>

// Unbuffered, so a short write (disk full, file-size limit) shows in the write's own result:
// a buffered one reports every byte taken, and the flush at commit drops the shortfall.
std::optional<QString> AtomicFile::write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
    if (file.write(bytes) != bytes.size() || ::fsync(file.handle()) != 0) {
        const QString error = file.error() != QFileDevice::NoError
                                  ? file.errorString()
                                  : QStringLiteral("%1 could not be written whole").arg(path);
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}
