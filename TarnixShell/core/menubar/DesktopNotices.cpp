/*
 * Turns state changes into desktop notices and keeps repeats away from the sink. After follow()
 * connects the signals, each handler compares what it is told with what it remembers from the
 * previous call and notifies on the change, not on the state itself. The remembered values live in
 * this object alone, so a new instance starts with no crash count, no offered versions and an
 * unknown session. Failed updates and failed uninstalls keep no memory: each report becomes a
 * notice.
 */
#include "core/menubar/DesktopNotices.h"

#include "core/account/AppState.h"
#include "core/menubar/MenuBarController.h"

#include <QCoreApplication>

namespace {

namespace Texts {
// QT_TRANSLATE_NOOP just marks a literal for extraction and leaves it untranslated. The lookup
// happens in translated(), whose context has to stay equal to the "DesktopNotices" given here, or
// the translations are not found.
const char* const crashSummary =
    QT_TRANSLATE_NOOP("DesktopNotices", "The Tarnix agent keeps crashing");
const char* const crashBody = QT_TRANSLATE_N_NOOP(
    "DesktopNotices", "It stopped %n times in a row; Tarnix keeps restarting it.");
const char* const crashLastLine = QT_TRANSLATE_NOOP("DesktopNotices", "\nLast message: %1");
const char* const badStandingSummary = QT_TRANSLATE_NOOP("DesktopNotices", "Not receiving jobs");
const char* const badStandingBody = QT_TRANSLATE_NOOP(
    "DesktopNotices", "The network stopped sending jobs to this computer. Open Tarnix → Status "
                      "for the reason.");
const char* const updateSummary = QT_TRANSLATE_NOOP("DesktopNotices", "Tarnix %1 is available");
const char* const updateBody =
    QT_TRANSLATE_NOOP("DesktopNotices", "Choose “Update to %1…” in the Tarnix menu.");
const char* const requiredSummary = QT_TRANSLATE_NOOP("DesktopNotices", "Tarnix %1 is required");
const char* const requiredBody =
    QT_TRANSLATE_NOOP("DesktopNotices", "Tarnix is installing it now.");
const char* const updateFailedSummary =
    QT_TRANSLATE_NOOP("DesktopNotices", "Tarnix couldn’t update");
const char* const uninstallFailedSummary =
    QT_TRANSLATE_NOOP("DesktopNotices", "Couldn’t uninstall Tarnix");
const char* const signedInSummary = QT_TRANSLATE_NOOP("DesktopNotices", "Signed in to Tarnix");
const char* const signedInBody =
    QT_TRANSLATE_NOOP("DesktopNotices", "This computer is linked to your account.");
} // namespace Texts

// A count of -1 tells Qt that the text has no %n; any other count fills %n and picks the plural
// form.
QString translated(const char* text, int count = -1) {
    return QCoreApplication::translate("DesktopNotices", text, nullptr, count);
}

// Bubbles show a few lines; the full text stays in the log.
constexpr qsizetype maxLineShown = 200;

// The result stays within the limit with the ellipsis included: 200 characters pass unchanged, 201
// become the first 199 plus "…".
QString shortened(const QString& line) {
    return line.size() <= maxLineShown ? line : line.left(maxLineShown - 1) + QChar(0x2026);
}

} // namespace

DesktopNotices::DesktopNotices(NoticeSink& sink, LastLine lastAgentLine, QObject* parent)
    : QObject(parent)
    , m_sink(sink)
    , m_lastAgentLine(std::move(lastAgentLine)) {}

// Call it once: a second call would connect everything again and double the failure notices.
void DesktopNotices::follow(MenuBarController& menu, UpdateSource& updater, AppState& state) {
    connect(&menu, &MenuBarController::crashLoopReported, this, &DesktopNotices::crashLoop);
    connect(&menu, &MenuBarController::badStandingShown, this,
            [this, &menu] { badStanding(menu.badStanding()); });
    connect(&menu, &MenuBarController::uninstallFailed, this, &DesktopNotices::uninstallFailed);
    connect(&updater, &UpdateSource::statusChanged, this,
            [this, &updater] { updateStatus(updater.status()); });
    // Before this call m_signedIn is empty, and an empty optional does not equal false, so the
    // first report just records where the account stands.
    session(state.session().has_value());
    connect(&state, &AppState::sessionChanged, this,
            [this, &state] { session(state.session().has_value()); });
}

// The supervisor reports every crash past the threshold; only the first of a run is news.
void DesktopNotices::crashLoop(int count) {
    // Within a run the count grows, so a count that does not grow means the agent recovered in
    // between. Reports of 3, 4, 5 and then 3 give notices for the first and the last.
    const bool newRun = count <= m_crashCount || m_crashCount == 0;
    // Stored before the early return, so that the next report is compared with the latest count
    // and not with the one last shown.
    m_crashCount = count;
    if (!newRun) return;
    QString body = translated(Texts::crashBody, count);
    if (const auto line = m_lastAgentLine ? m_lastAgentLine() : std::nullopt)
        body += translated(Texts::crashLastLine).arg(shortened(*line));
    m_sink.notify({translated(Texts::crashSummary), body, DesktopNotice::Urgency::critical});
}

void DesktopNotices::badStanding(bool inBadStanding) {
    // The controller also signals when only the reason changes, which brings true again while
    // already in bad standing; just the step from false to true notifies.
    const bool entered = inBadStanding && !m_badStanding;
    m_badStanding = inBadStanding;
    if (entered)
        m_sink.notify({translated(Texts::badStandingSummary), translated(Texts::badStandingBody),
                       DesktopNotice::Urgency::critical});
}

void DesktopNotices::updateStatus(const UpdateStatus& status) {
    switch (status.kind) {
    case UpdateStatus::Kind::available:
    case UpdateStatus::Kind::required: {
        // Available and required share one set, so a version announced as available stays quiet
        // when it later becomes required.
        if (m_versionsOffered.contains(status.text)) return;
        m_versionsOffered.insert(status.text);
        const bool required = status.kind == UpdateStatus::Kind::required;
        m_sink.notify(
            {(required ? translated(Texts::requiredSummary) : translated(Texts::updateSummary))
                 .arg(status.text),
             required ? translated(Texts::requiredBody)
                      : translated(Texts::updateBody).arg(status.text),
             DesktopNotice::Urgency::normal, DesktopNotice::Subject::application});
        return;
    }
    case UpdateStatus::Kind::failed:
        m_sink.notify({translated(Texts::updateFailedSummary), status.text,
                       DesktopNotice::Urgency::normal, DesktopNotice::Subject::application});
        return;
    case UpdateStatus::Kind::updating:
    case UpdateStatus::Kind::upToDate:
        return;
    }
}

void DesktopNotices::uninstallFailed(const QString& reason) {
    m_sink.notify({translated(Texts::uninstallFailedSummary), reason,
                   DesktopNotice::Urgency::critical, DesktopNotice::Subject::application});
}

void DesktopNotices::session(bool signedIn) {
    // Needs a known signed-out state before it: a change from one account straight to another is
    // true after true and stays silent.
    const bool arrived = signedIn && m_signedIn == false;
    m_signedIn = signedIn;
    if (arrived)
        m_sink.notify({translated(Texts::signedInSummary), translated(Texts::signedInBody)});
}
