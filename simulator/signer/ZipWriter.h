#pragma once

#include <QByteArray>
#include <QString>

struct archive;

// Writes a zip archive entry by entry. Names are stored exactly as given, so tests can also
// build archives that a safe extractor must refuse.
class ZipWriter {
public:
    explicit ZipWriter(const QString& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool addFile(const QString& name, const QByteArray& content, bool executable = false);
    bool addDirectory(const QString& name);
    bool addSymlink(const QString& name, const QString& target);
    // Every folder, file and link below `dir`, named `prefix` + "/" + its relative path.
    bool addTree(const QString& dir, const QString& prefix);
    bool close();

private:
    bool add(const QString& name, unsigned int type, int mode, const QByteArray& content,
             const QString& linkTarget);

    archive* m_archive;
    bool m_ok;
};
