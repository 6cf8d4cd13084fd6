#pragma once

#include <QString>

// Unpacks a zip archive without letting it reach outside its destination.
class ArchiveExtractor {
public:
    // What one archive may unpack to; tests shrink them.
    struct Limits {
        // Bytes of file data written, all entries together.
        qint64 maxExpandedBytes = qint64(2) << 30;
        // Bytes written per byte of archive: zipped binaries shrink two to four times, so only a
        // crafted archive (long runs of one byte) gets near this.
        qint64 maxExpansionRatio = 100;
        qint64 maxEntries = 20000;
    };

    // Extracts every entry into `destination`, a folder that must not exist yet and is created
    // private to the user. Refuses absolute paths, ".." components, hard links, special files,
    // symbolic links that lead outside the destination (directly or through other links) and
    // archives beyond `limits`, counted as the data is written since headers can lie.
    // On any refusal or error the destination is removed again and false is returned.
    static bool extract(const QString& archivePath, const QString& destination,
                        const Limits& limits);
};
