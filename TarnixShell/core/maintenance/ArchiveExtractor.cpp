#include "core/maintenance/ArchiveExtractor.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <limits>
#include <memory>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

constexpr size_t readBlockSize = 64 * 1024;

// A relative path whose ".." steps, taken from `base`, never climb above the root.
bool staysInside(const QStringList& base, const QString& relative) {
    if (relative.isEmpty() || relative.startsWith('/')) return false;
    QStringList stack = base;
    for (const QString& part : relative.split('/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (stack.isEmpty()) return false;
            stack.removeLast();
        } else if (part != QLatin1String(".")) {
            stack.append(part);
        }
    }
    return true;
}

bool safeName(const QString& path) {
    if (path.isEmpty() || path.startsWith('/')) return false;
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    return !parts.isEmpty() && !parts.contains(QStringLiteral(".."));
}

bool acceptable(archive_entry* entry) {
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name || archive_entry_hardlink(entry)) return false;
    const QString path = QString::fromUtf8(name);
    if (!safeName(path)) return false;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return true;
    case AE_IFLNK: {
        const char* target = archive_entry_symlink_utf8(entry);
        QStringList base = path.split('/', Qt::SkipEmptyParts);
        base.removeLast();
        return target && staysInside(base, QString::fromUtf8(target));
    }
    default:
        return false;
    }
}

// The bytes an archive may still write, shrinking as entries are unpacked.
class Budget {
public:
    Budget(const ArchiveExtractor::Limits& limits, qint64 archiveBytes)
        : m_bytesLeft(std::min(limits.maxExpandedBytes, ratioCap(limits, archiveBytes)))
        , m_entriesLeft(limits.maxEntries) {}

    bool takeEntry() { return m_entriesLeft-- > 0; }
    bool take(qint64 bytes) {
        if (bytes < 0 || bytes > m_bytesLeft) return false;
        m_bytesLeft -= bytes;
        return true;
    }
    bool fits(qint64 bytes) const { return bytes <= m_bytesLeft; }

private:
    static qint64 ratioCap(const ArchiveExtractor::Limits& limits, qint64 archiveBytes) {
        if (limits.maxExpansionRatio <= 0 || archiveBytes <= 0) return 0;
        if (archiveBytes > std::numeric_limits<qint64>::max() / limits.maxExpansionRatio)
            return std::numeric_limits<qint64>::max();
        return archiveBytes * limits.maxExpansionRatio;
    }

    qint64 m_bytesLeft;
    qint64 m_entriesLeft;
};

// Charges each block by how far it extends the file, so a block placed beyond the end (which
// leaves a hole the size of the gap) is charged for the gap as well.
bool copyData(archive* in, archive* out, Budget& budget) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t end = 0;
    for (;;) {
        const int status = archive_read_data_block(in, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return true;
        if (status != ARCHIVE_OK || offset < 0) return false;
        const la_int64_t blockEnd = offset + static_cast<la_int64_t>(size);
        if (blockEnd > end && !budget.take(blockEnd - end)) return false;
        end = std::max(end, blockEnd);
        if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) return false;
    }
}

bool unpack(const QString& archivePath, const QString& root,
            const ArchiveExtractor::Limits& limits) {
    Budget budget(limits, QFileInfo(archivePath).size());
    Reader in(archive_read_new(), &archive_read_free);
    Writer out(archive_write_disk_new(), &archive_write_free);
    // The seekable reader needs the central directory, so a cut-off download never passes as a
    // shorter archive.
    archive_read_support_format_zip_seekable(in.get());
    // No permission restore: the umask applies and set-id bits are dropped.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                  ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                  ARCHIVE_EXTRACT_NO_OVERWRITE);
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(),
                                   readBlockSize) != ARCHIVE_OK)
        return false;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(in.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK || !acceptable(entry) || !budget.takeEntry()) return false;
        // A size the header admits to is refused before anything is written.
        if (!budget.fits(archive_entry_size(entry))) return false;
        // The checked relative name goes below the destination, which has no links in its path.
        const QByteArray target =
            QFile::encodeName(root + '/' + QString::fromUtf8(archive_entry_pathname_utf8(entry)));
        archive_entry_set_pathname(entry, target.constData());
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK) return false;
        if (archive_entry_size(entry) > 0 && !copyData(in.get(), out.get(), budget)) return false;
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) return false;
    }
    return archive_write_close(out.get()) == ARCHIVE_OK;
}

// Resolves every link as the system would, so a chain of links that only together climbs out
// is caught as well; a dangling link cannot be checked and is refused.
bool linksStayInside(const QString& root) {
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!info.isSymLink()) continue;
        const QString resolved = info.canonicalFilePath();
        if (resolved.isEmpty() || !(resolved == root || resolved.startsWith(root + '/')))
            return false;
    }
    return true;
}

} // namespace

bool ArchiveExtractor::extract(const QString& archivePath, const QString& destination,
                               const Limits& limits) {
    if (QFileInfo::exists(destination) || !QDir().mkdir(destination)) return false;
    QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString root = QFileInfo(destination).canonicalFilePath();
    if (!root.isEmpty() && unpack(archivePath, root, limits) && linksStayInside(root)) return true;
    QDir(destination).removeRecursively();
    return false;
}
