#include "core/windows/StatusRows.h"

#include "core/base/HourLabel.h"
#include "core/menubar/ServingStatus.h"

#include <QLocale>

namespace {

using Item = StatusRows::Item;

Item row(const QString& label, const QString& value) {
    return {Item::Kind::row, label, value};
}

QList<Item> identityItems(const AppState& state) {
    const auto& session = state.session();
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

// Unlike the menu's status line, the pause marker is not consulted here, and the schedule
// wins over a provisioning model.
QString StatusRows::servingText(const AppState& state, const Settings& settings,
                                const Clock& clock) {
    const ScheduleState schedule = ServingStatus::scheduleState(settings, clock);
    if (schedule.idleBySchedule())
        return QStringLiteral("Idle until ") + hourLabel(schedule.start) +
               QStringLiteral(" (scheduled)");
    if (const auto provision = ServingStatus::provisionStatus(clock)) {
        if (provision->phase == QStringLiteral("provisioning")) {
            if (provision->bytesDownloaded == 0) return QStringLiteral("Provisioning\u2026");
            const double megabytes = static_cast<double>(provision->bytesDownloaded) / 1048576.0;
            return QStringLiteral("Provisioning\u2026 (%1 MB downloaded)")
                .arg(QString::asprintf("%.0f", megabytes));
        }
        if (provision->phase == QStringLiteral("failed"))
            return QStringLiteral("Provisioning failed");
    }
    return state.serving() ? QStringLiteral("Serving") : QStringLiteral("Not serving");
}
