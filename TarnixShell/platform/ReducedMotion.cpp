/*
 * Combines two desktop settings into one answer and signals when that answer changes. Construction
 * and each change in a watched folder lead to a reread, which parses KDE's file on the spot and
 * starts an asynchronous gsettings query for GNOME. Both results pass through one setter, and
 * GNOME's may arrive later than KDE's.
 */
#include "platform/ReducedMotion.h"

#include "platform/Paths.h"
#include "platform/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QStandardPaths>

namespace {

QString kdeglobals() {
    return Paths::configHome() + QStringLiteral("/kdeglobals");
}

// GNOME keeps its settings in dconf's database, or in a key file with the keyfile backend.
QStringList watchedFolders() {
    // Folders are watched rather than files, since a file watch ends when the file is replaced by
    // a rename.
    const QString config = Paths::configHome();
    return {config, config + QStringLiteral("/dconf"),
            config + QStringLiteral("/glib-2.0/settings")};
}

} // namespace

ReducedMotionPolicy ReducedMotionPolicy::system() {
    return {QStandardPaths::findExecutable(QStringLiteral("gsettings"))};
}

ReducedMotion::ReducedMotion(ReducedMotionPolicy policy, QObject* parent)
    : QObject(parent)
    , m_policy(std::move(policy))
    , m_watcher(new QFileSystemWatcher(this)) {
    for (const QString& folder : watchedFolders())
        if (QDir(folder).exists()) m_watcher->addPath(folder);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ReducedMotion::reread);
    // Nobody can be connected to changed() yet, so the creator has to ask reduced() for the first
    // state.
    reread();
}

ReducedMotion::~ReducedMotion() = default;

// The last matching entry decides: 0 gives true, 0.5 gives false, and a value that is no number
// gives none, even after an earlier good one.
std::optional<bool> ReducedMotion::kdeReduced(const QByteArray& text) {
    bool inKde = false;
    std::optional<bool> result;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inKde = line == "[KDE]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inKde || equals < 0 || line.left(equals).trimmed() != "AnimationDurationFactor")
            continue;
        bool ok = false;
        const double factor = line.mid(equals + 1).trimmed().toDouble(&ok);
        result = ok ? std::optional(factor == 0) : std::nullopt;
    }
    return result;
}

void ReducedMotion::reread() {
    // A folder made after start (the first settings a desktop writes) is watched from then on.
    for (const QString& folder : watchedFolders())
        if (!m_watcher->directories().contains(folder) && QDir(folder).exists())
            m_watcher->addPath(folder);
    QFile file(kdeglobals());
    // Reads at most 1 MiB; a missing file gives empty text and so counts as not reduced.
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
    set(m_kde, kdeReduced(text).value_or(false));
    readGnome();
}

QCoro::Task<> ReducedMotion::readGnome() {
    if (m_policy.gsettings.isEmpty()) co_return;
    // One read at a time; a change meanwhile reads once more after it.
    if (m_reading) {
        m_readAgain = true;
        co_return;
    }
    // The object may be destroyed while the tool runs, so this pointer is checked after the wait
    // before any member is touched.
    QPointer self(this);
    do {
        m_reading = true;
        // Cleared before the run, so a change during it is kept; several such changes cost one
        // more read.
        m_readAgain = false;
        const QStringList arguments{QStringLiteral("get"),
                                    QStringLiteral("org.gnome.desktop.interface"),
                                    QStringLiteral("enable-animations")};
        const ToolRunner::Result result = co_await ToolRunner::runAsync(
            m_policy.gsettings, arguments, ToolRunner::Output::StdoutOnly, m_policy.toolTimeout,
            this);
        if (!self) co_return;
        m_reading = false;
        // No schema (no GNOME settings installed) or no answer: nothing asked.
        const bool off = result.completed() && result.status == 0 &&
                         result.output.trimmed() == QByteArrayLiteral("false");
        set(m_gnome, off);
    } while (m_readAgain);
}

void ReducedMotion::set(bool& which, bool value) {
    // With KDE already reduced, GNOME turning animations off leaves the answer the same and emits
    // nothing.
    const bool before = reduced();
    which = value;
    if (reduced() != before) emit changed();
}
