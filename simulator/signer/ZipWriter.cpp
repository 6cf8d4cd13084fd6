/*
 * Writes zip entries through libarchive. The public add methods end in add(), and m_ok remembers
 * the first write failure, after which further entries are refused and close() returns false. Call
 * close() last and check its result, since the destructor frees the archive without reporting
 * errors.
 */
#include "ZipWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

ZipWriter::ZipWriter(const QString& path)
    : m_archive(archive_write_new()) {
    // A failure to open the file is not thrown; it shows as false from the first add or from
    // close().
    m_ok =
        archive_write_set_format_zip(m_archive) == ARCHIVE_OK &&
        archive_write_open_filename(m_archive, QFile::encodeName(path).constData()) == ARCHIVE_OK;
}

ZipWriter::~ZipWriter() {
    archive_write_free(m_archive);
}

bool ZipWriter::add(const QString& name, unsigned int type, int mode, const QByteArray& content,
                    const QString& linkTarget) {
    if (!m_ok) return false;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, name.toUtf8().constData());
    archive_entry_set_filetype(entry, type);
    archive_entry_set_perm(entry, mode);
    // The size must be set before the header is written. Any result other than ARCHIVE_OK, even a
    // warning, counts as failure.
    archive_entry_set_size(entry, content.size());
    if (type == AE_IFLNK) archive_entry_set_symlink_utf8(entry, linkTarget.toUtf8().constData());
    m_ok = archive_write_header(m_archive, entry) == ARCHIVE_OK &&
           (content.isEmpty() ||
            archive_write_data(m_archive, content.constData(),
                               static_cast<size_t>(content.size())) == content.size());
    archive_entry_free(entry);
    return m_ok;
}

bool ZipWriter::addFile(const QString& name, const QByteArray& content, bool executable) {
    return add(name, AE_IFREG, executable ? 0755 : 0644, content, {});
}

bool ZipWriter::addDirectory(const QString& name) {
    return add(name, AE_IFDIR, 0755, {}, {});
}

bool ZipWriter::addSymlink(const QString& name, const QString& target) {
    return add(name, AE_IFLNK, 0777, {}, target);
}

// With prefix "tarnix.app", the file bin/x below dir is stored as tarnix.app/bin/x. It stops at
// the first failure, and entries already written stay in the archive. A missing folder or
// unreadable file returns false without clearing m_ok, so the caller must check this result as
// well as close().
bool ZipWriter::addTree(const QString& dir, const QString& prefix) {
    const QDir root(QFileInfo(dir).absoluteFilePath());
    if (!root.exists() || !addDirectory(prefix + '/')) return false;
    QDirIterator it(root.path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = prefix + '/' + root.relativeFilePath(info.filePath());
        bool added = false;
        // Links are tested first because isDir() and isFile() follow them and would store the
        // target instead.
        if (info.isSymLink()) {
            std::error_code error;
            // Reads the link's text as stored, so a relative target stays relative.
            const auto target = std::filesystem::read_symlink(
                QFile::encodeName(info.filePath()).toStdString(), error);
            added = !error &&
                    addSymlink(name, QFile::decodeName(QByteArray::fromStdString(target.native())));
        } else if (info.isDir()) {
            added = addDirectory(name + '/');
        } else if (info.isFile()) {
            QFile file(info.filePath());
            // The whole file is read into memory. The owner's execute bit alone decides between
            // modes 0755 and 0644.
            added = file.open(QIODevice::ReadOnly) &&
                    addFile(name, file.readAll(), info.permissions() & QFile::ExeOwner);
        }
        if (!added) return false;
    }
    return true;
}

bool ZipWriter::close() {
    // Closing writes the zip's central directory, so it can still fail after every entry was
    // added.
    m_ok = m_ok && archive_write_close(m_archive) == ARCHIVE_OK;
    return m_ok;
}
