/*
 * Gathers the state folder's files in memory, adds a manifest of what was changed or left out, and
 * writes them all to a compressed tar. The archive is built under a partial name and renamed only
 * once it is complete. An unreadable file is noted and skipped, while an archive error fails the
 * whole run and removes the partial file.
 */
#include "DiagBundle.h"

#include "AgentHome.h"
#include "AgentSession.h"
#include "Output.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstdio>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {

// The limit is 8 MiB per file, which also bounds the memory each entry takes while the bundle is
// collected.
constexpr qint64 maxFileBytes = 8 * 1024 * 1024;
const QString bundleFolder = QStringLiteral("diag");
// Without the bundle folder in this list, each new bundle would contain the earlier ones.
const QStringList skippedFolders = {bundleFolder, QStringLiteral("python")};
const QString rootName = QStringLiteral("tarnix-diag/");

bool isSkipped(const QString& relative) {
    for (const QString& folder : skippedFolders) {
        // The added slash limits the match to the folder itself: "diag/a.gz" is skipped but
        // "diagnostics.log" is kept.
        if (relative.startsWith(folder + u'/')) return true;
    }
    // AgentHome puts this marker in the names of its unfinished temporary files.
    return relative.contains(QStringLiteral(".tmp-"));
}

std::optional<QByteArray> readTail(const QString& path, bool& truncated) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    truncated = file.size() > maxFileBytes;
    // A 10 MiB file is read from offset 2 MiB, which keeps its last 8 MiB.
    if (truncated) file.seek(file.size() - maxFileBytes);
    // The read is capped as well, because a log can grow after its size was taken.
    return file.read(maxFileBytes);
}

} // namespace

int DiagBundle::run() {
    const Result result = write();
    if (result.path.isEmpty()) {
        Output::error(QStringLiteral("diag failed: ") + result.error);
        return 1;
    }
    Output::line(result.path);
    return 0;
}

DiagBundle::Result DiagBundle::write() {
    const QString folder = AgentHome::file(bundleFolder);
    if (!AgentHome::ensureDir(folder)) return {{}, QStringLiteral("cannot create %1").arg(folder)};
    // Milliseconds and the process id keep bundles made close together from sharing a name.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString path =
        QStringLiteral("%1/tarnix-diag-%2-%3.tar.gz").arg(folder, stamp).arg(::getpid());
    QString error;
    if (!writeArchive(path, collect(), error)) return {{}, error};
    return {QFileInfo(path).absoluteFilePath(), {}};
}

QList<DiagBundle::Entry> DiagBundle::collect() {
    const QDir root(AgentHome::stateDir());
    QList<Entry> entries;
    QStringList notes{
        QStringLiteral("created %1").arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))};
    // Without FollowSymlinks and with NoSymLinks, a link can never pull in a file from elsewhere.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (isSkipped(relative) || QFileInfo(path).isSymLink()) continue;
        bool truncated = false;
        auto content = readTail(path, truncated);
        if (!content) {
            notes << QStringLiteral("unreadable: %1").arg(relative);
            continue;
        }
        if (relative == u"session.json") {
            // Redaction needs the whole object. A session file cut to its tail would normally no
            // longer parse, and is then left out rather than added unmasked.
            content = AgentSession::redacted(*content);
            if (!content) {
                notes << QStringLiteral("left out: session.json (not a JSON object)");
                continue;
            }
            notes << QStringLiteral("redacted: session.json apiKey");
        }
        if (truncated)
            notes << QStringLiteral("last %1 bytes only: %2").arg(maxFileBytes).arg(relative);
        entries.append({relative, *content});
    }
    // The manifest goes in last because the loop above is still adding notes.
    entries.append({QStringLiteral("MANIFEST.txt"), notes.join(u'\n').toUtf8() + '\n'});
    return entries;
}

bool DiagBundle::writeArchive(const QString& path, const QList<Entry>& entries, QString& error) {
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".partial"));
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    bool ok = archive_write_open_filename(writer, temporary.constData()) == ARCHIVE_OK;
    const time_t now = QDateTime::currentSecsSinceEpoch();
    for (qsizetype i = 0; ok && i < entries.size(); ++i) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, (rootName + entries[i].name).toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0600);
        // The tar header records the size ahead of the data, so it must be set before the header
        // is written.
        archive_entry_set_size(entry, entries[i].content.size());
        archive_entry_set_mtime(entry, now, 0);
        ok = archive_write_header(writer, entry) == ARCHIVE_OK &&
             archive_write_data(writer, entries[i].content.constData(),
                                static_cast<size_t>(entries[i].content.size())) ==
                 static_cast<la_ssize_t>(entries[i].content.size());
        archive_entry_free(entry);
    }
    // The text is taken before closing, while it still describes the first failure.
    if (!ok) error = QString::fromUtf8(archive_error_string(writer));
    // Closing flushes the remaining compressed data and can itself fail, so its result counts too.
    // It runs even when an entry has failed.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    if (!ok && error.isEmpty()) error = QString::fromUtf8(archive_error_string(writer));
    archive_write_free(writer);
    if (ok) {
        // Permissions are narrowed before the rename, so the bundle never appears under its final
        // name with wider access.
        QFile::setPermissions(QFile::decodeName(temporary), QFile::ReadOwner | QFile::WriteOwner);
        ok = ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0;
        if (!ok) error = QStringLiteral("cannot move the bundle to %1").arg(path);
    }
    if (!ok) ::unlink(temporary.constData());
    return ok;
}
