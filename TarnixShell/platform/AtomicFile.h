#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// Replaces a file's content as a whole: the bytes go to a temporary file beside it, reach the
// disk, and only then take the name. A reader sees the old or the new content, never a part;
// a writer that dies or runs out of space leaves the old one.
class AtomicFile {
public:
    // The error's description when the file could not be written; the old content then stays.
    static std::optional<QString> write(const QString& path, const QByteArray& bytes);
};
