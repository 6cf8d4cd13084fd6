/*
 * Builds the status tab's content as plain data: four sections in fixed order, each filled by its
 * own helper from the account state. Values that are absent lose their row instead of showing a
 * blank one. The State row takes its text from servingText(), which words the activity that
 * ServingActivity works out from the agent, its hold, the settings and the clock. Nothing is kept
 * between calls, so a caller has to ask again to see a change.
 */
#include "core/windows/StatusRows.h"

#include "core/base/HourLabel.h"
#include "core/menubar/ServingActivity.h"
#include "core/menubar/ServingStatus.h"

#include <QLocale>

namespace {

using Item = StatusRows::Item;

Item row(const QString& label, const QString& value) {
    return {Item::Kind::row, label, value};
}

QList<Item> identityItems(const AppState& state) {
    const auto& session = state.session();
    // Signed out, the section is one unlabelled sentence, with no empty Handle and DID rows.
    if (!session) return {{Item::Kind::text, {}, QStringLiteral("Not signed in.")}};
    QList<Item> items{row(QStringLiteral("Handle"), session->handle),
                      row(QStringLiteral("DID"), session->did)};
    if (session->apiBase) items.append(row(QStringLiteral("API"), *session->apiBase));
    return items;
}

QList<Item> servingItems(const AppState& state, const Settings& settings, const Clock& clock) {
    QList<Item> items{
        row(QStringLiteral("State"), StatusRows::servingText(state, settings, clock))};
    const auto provision = ServingStatus::provisionStatus(clock);
    // The State row can only say that provisioning failed, so the reason gets a warning item of
    // its own. It depends on the provision status alone and therefore also appears when the State
    // row reports something else, such as a pause.
    if (provision && provision->phase == QStringLiteral("failed") && provision->message)
        items.append({Item::Kind::warning, {}, *provision->message});
    items.append(row(QStringLiteral("Trust level"), trustLevelText(state.trustLevel())));
    if (const auto& expires = state.attestationExpiresAt())
        items.append(row(QStringLiteral("Attestation expires"),
                         QLocale().toString(*expires, QLocale::ShortFormat)));
    return items;
}

QList<Item> creditItems(const AppState& state) {
    QList<Item> items;
    // An unknown balance is left out, while the 24-hour earnings are listed even at zero.
    if (const auto& balance = state.balanceCredits())
        items.append(row(QStringLiteral("Balance"), creditsDisplay(*balance)));
    items.append(row(QStringLiteral("Earnings (24h)"), creditsDisplay(state.creditsLast24h())));
    return items;
}

QList<Item> versionItems(const AppState& state, const QString& appVersion) {
    QList<Item> items{row(QStringLiteral("App"), appVersion)};
    if (const auto& agent = state.agentVersion())
        items.append(row(QStringLiteral("Agent"), *agent));
    return items;
}

} // namespace

QList<StatusRows::Section> StatusRows::sections(const AppState& state, const Settings& settings,
                                                const Clock& clock, const QString& appVersion) {
    return {{QStringLiteral("Identity"), identityItems(state)},
            {QStringLiteral("Serving"), servingItems(state, settings, clock)},
            {QStringLiteral("Credits"), creditItems(state)},
            {QStringLiteral("Version"), versionItems(state, appVersion)}};
}

// The menu's status line in the row's words: pause, provisioning and schedule hold back a
// running agent here as they do there.
QString StatusRows::servingText(const AppState& state, const Settings& settings,
                                const Clock& clock) {
    using Kind = ServingActivity::Kind;
    // current() decides which condition wins when several hold; the switch below only puts its
    // answer into words.
    const ServingActivity activity =
        ServingActivity::current(state.serving(), state.servingHold(), settings, clock);
    switch (activity.kind()) {
    case Kind::paused:
        return QStringLiteral("Stopped from the console");
    // Both holds share one sentence; the hold itself supplies the reason, and together with the
    // settings the condition for resuming.
    case Kind::pausedOnBattery:
    case Kind::pausedInUse:
        return QStringLiteral("Paused \u2014 ") + ServingActivity::holdReason(activity.hold) +
               QStringLiteral(" (resumes ") +
               ServingActivity::holdRelease(activity.hold, settings) + QLatin1Char(')');
    case Kind::provisioning: {
        const quint64 bytes = activity.provision->bytesDownloaded;
        // Before the first byte there is no amount to report, so the text stops at the ellipsis.
        if (bytes == 0) return QStringLiteral("Provisioning\u2026");
        // Divides by 1024 × 1024 and rounds to a whole number: 52428800 bytes read as "50 MB". A
        // first few bytes read as "0 MB".
        const double megabytes = static_cast<double>(bytes) / 1048576.0;
        return QStringLiteral("Provisioning\u2026 (%1 MB downloaded)")
            .arg(QString::asprintf("%.0f", megabytes));
    }
    case Kind::provisionFailed:
        return QStringLiteral("Provisioning failed");
    case Kind::idleBySchedule:
        return QStringLiteral("Idle until ") + hourLabel(activity.schedule.start) +
               QStringLiteral(" (scheduled)");
    case Kind::serving:
        return QStringLiteral("Serving");
    // Falls out to the final return. Without a default label, a compiler that checks enum switches
    // can point out a kind added later.
    case Kind::notServing:
        break;
    }
    return QStringLiteral("Not serving");
}
