#include "core/menubar/DesktopNotices.h"

#include "core/account/AppState.h"
#include "core/menubar/MenuBarController.h"

namespace {

namespace Texts {
const QString crashSummary = QStringLiteral("The Tarnix agent keeps crashing");
const QString crashBody =
    QStringLiteral("It stopped %1 times in a row; Tarnix keeps restarting it.");
const QString crashLastLine = QStringLiteral("\nLast message: %1");
const QString badStandingSummary = QStringLiteral("Not receiving jobs");
const QString badStandingBody =
    QStringLiteral("The network stopped sending jobs to this computer. Open Tarnix → Status "
                   "for the reason.");
const QString updateSummary = QStringLiteral("Tarnix %1 is available");
const QString updateBody = QStringLiteral("Choose “Update to %1…” in the Tarnix menu.");
const QString requiredSummary = QStringLiteral("Tarnix %1 is required");
const QString requiredBody = QStringLiteral("Tarnix is installing it now.");
const QString updateFailedSummary = QStringLiteral("Tarnix couldn’t update");
const QString uninstallFailedSummary = QStringLiteral("Couldn’t uninstall Tarnix");
const QString signedInSummary = QStringLiteral("Signed in to Tarnix");
const QString signedInBody = QStringLiteral("This computer is linked to your account.");
} // namespace Texts

// Bubbles show a few lines; the full text stays in the log.
constexpr qsizetype maxLineShown = 200;

QString shortened(const QString& line) {
    return line.size() <= maxLineShown ? line : line.left(maxLineShown - 1) + QChar(0x2026);
}

} // namespace

DesktopNotices::DesktopNotices(NoticeSink& sink, LastLine lastAgentLine, QObject* parent)
    : QObject(parent)
    , m_sink(sink)
    , m_lastAgentLine(std::move(lastAgentLine)) {}

void DesktopNotices::follow(MenuBarController& menu, UpdateSource& updater, AppState& state) {
    connect(&menu, &MenuBarController::crashLoopReported, this, &DesktopNotices::crashLoop);
    connect(&menu, &MenuBarController::badStandingShown, this,
            [this, &menu] { badStanding(menu.badStanding()); });
    connect(&menu, &MenuBarController::uninstallFailed, this, &DesktopNotices::uninstallFailed);
    connect(&updater, &UpdateSource::statusChanged, this,
            [this, &updater] { updateStatus(updater.status()); });
    session(state.session().has_value());
    connect(&state, &AppState::sessionChanged, this,
            [this, &state] { session(state.session().has_value()); });
}

// The supervisor reports every crash past the threshold; only the first of a run is news.
void DesktopNotices::crashLoop(int count) {
    const bool newRun = count <= m_crashCount || m_crashCount == 0;
    m_crashCount = count;
    if (!newRun) return;
    QString body = Texts::crashBody.arg(count);
    if (const auto line = m_lastAgentLine ? m_lastAgentLine() : std::nullopt)
        body += Texts::crashLastLine.arg(shortened(*line));
    m_sink.notify({Texts::crashSummary, body, DesktopNotice::Urgency::critical});
}

void DesktopNotices::badStanding(bool inBadStanding) {
    const bool entered = inBadStanding && !m_badStanding;
    m_badStanding = inBadStanding;
    if (entered)
        m_sink.notify(
            {Texts::badStandingSummary, Texts::badStandingBody, DesktopNotice::Urgency::critical});
}

void DesktopNotices::updateStatus(const UpdateStatus& status) {
    switch (status.kind) {
    case UpdateStatus::Kind::available:
    case UpdateStatus::Kind::required: {
        if (m_versionsOffered.contains(status.text)) return;
        m_versionsOffered.insert(status.text);
        const bool required = status.kind == UpdateStatus::Kind::required;
        m_sink.notify({(required ? Texts::requiredSummary : Texts::updateSummary).arg(status.text),
                       required ? Texts::requiredBody : Texts::updateBody.arg(status.text),
                       DesktopNotice::Urgency::normal, DesktopNotice::Subject::application});
        return;
    }
    case UpdateStatus::Kind::failed:
        m_sink.notify({Texts::updateFailedSummary, status.text, DesktopNotice::Urgency::normal,
                       DesktopNotice::Subject::application});
        return;
    case UpdateStatus::Kind::updating:
    case UpdateStatus::Kind::upToDate:
        return;
    }
}

void DesktopNotices::uninstallFailed(const QString& reason) {
    m_sink.notify({Texts::uninstallFailedSummary, reason, DesktopNotice::Urgency::critical,
                   DesktopNotice::Subject::application});
}

void DesktopNotices::session(bool signedIn) {
    const bool arrived = signedIn && m_signedIn == false;
    m_signedIn = signedIn;
    if (arrived) m_sink.notify({Texts::signedInSummary, Texts::signedInBody});
}
