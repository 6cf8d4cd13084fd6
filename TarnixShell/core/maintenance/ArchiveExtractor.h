#pragma once

#include <QString>

// Unpacks a zip archive without letting it reach outside its destination.
class ArchiveExtractor {
public:
    // Extracts every entry into `destination`, a folder that must not exist yet and is created
    // private to the user. Refuses absolute paths, ".." components, hard links, special files
    // and symbolic links that lead outside the destination (directly or through other links).
    // On any refusal or error the destination is removed again and false is returned.
    static bool extract(const QString& archivePath, const QString& destination);
};
