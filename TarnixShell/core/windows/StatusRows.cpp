#include "core/windows/StatusRows.h"

#include "core/base/HourLabel.h"
#include "core/menubar/ServingActivity.h"
#include "core/menubar/ServingStatus.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

using Item = StatusRows::Item;

Item row(const QString& label, const QString& value) {
    return {Item::Kind::row, label, value};
}

QList<Item> identityItems(const AppState& state) {
    const auto& session = state.session();
    if (!session)
        return {
            {Item::Kind::text, {}, QCoreApplication::translate("StatusRows", "Not signed in.")}};
    QList<Item> items{row(QCoreApplication::translate("StatusRows", "Handle"), session->handle),
                      row(QCoreApplication::translate("StatusRows", "DID"), session->did)};
    if (session->apiBase)
        items.append(row(QCoreApplication::translate("StatusRows", "API"), *session->apiBase));
    return items;
}

QList<Item> servingItems(const AppState& state, const Settings& settings, const Clock& clock) {
    QList<Item> items{row(QCoreApplication::translate("StatusRows", "State"),
                          StatusRows::servingText(state, settings, clock))};
    const auto provision = ServingStatus::provisionStatus(clock);
    if (provision && provision->phase == QStringLiteral("failed") && provision->message)
        items.append({Item::Kind::warning, {}, *provision->message});
    items.append(row(QCoreApplication::translate("StatusRows", "Trust level"),
                     trustLevelText(state.trustLevel())));
    if (const auto& expires = state.attestationExpiresAt())
        items.append(row(QCoreApplication::translate("StatusRows", "Attestation expires"),
                         QLocale().toString(*expires, QLocale::ShortFormat)));
    return items;
}

QList<Item> creditItems(const AppState& state) {
    QList<Item> items;
    if (const auto& balance = state.balanceCredits())
        items.append(
            row(QCoreApplication::translate("StatusRows", "Balance"), creditsDisplay(*balance)));
    items.append(row(QCoreApplication::translate("StatusRows", "Earnings (24h)"),
                     creditsDisplay(state.creditsLast24h())));
    return items;
}

QList<Item> versionItems(const AppState& state, const QString& appVersion) {
    QList<Item> items{row(QCoreApplication::translate("StatusRows", "App"), appVersion)};
    if (const auto& agent = state.agentVersion())
        items.append(row(QCoreApplication::translate("StatusRows", "Agent"), *agent));
    return items;
}

} // namespace

QList<StatusRows::Section> StatusRows::sections(const AppState& state, const Settings& settings,
                                                const Clock& clock, const QString& appVersion) {
    return {
        {QCoreApplication::translate("StatusRows", "Identity"), identityItems(state)},
        {QCoreApplication::translate("StatusRows", "Serving"),
         servingItems(state, settings, clock)},
        {QCoreApplication::translate("StatusRows", "Credits"), creditItems(state)},
        {QCoreApplication::translate("StatusRows", "Version"), versionItems(state, appVersion)}};
}

// The menu's status line in the row's words: pause, provisioning and schedule hold back a
// running agent here as they do there.
QString StatusRows::servingText(const AppState& state, const Settings& settings,
                                const Clock& clock) {
    using Kind = ServingActivity::Kind;
    const ServingActivity activity =
        ServingActivity::current(state.serving(), state.servingHold(), settings, clock);
    switch (activity.kind()) {
    case Kind::paused:
        return QCoreApplication::translate("StatusRows", "Stopped from the console");
    case Kind::pausedOnBattery:
    case Kind::pausedInUse:
        return QCoreApplication::translate("StatusRows", "Paused \u2014 %1 (resumes %2)")
            .arg(ServingActivity::holdReason(activity.hold),
                 ServingActivity::holdRelease(activity.hold, settings));
    case Kind::provisioning: {
        const quint64 bytes = activity.provision->bytesDownloaded;
        if (bytes == 0) return QCoreApplication::translate("StatusRows", "Provisioning\u2026");
        const double megabytes = static_cast<double>(bytes) / 1048576.0;
        return QCoreApplication::translate("StatusRows", "Provisioning\u2026 (%1 MB downloaded)")
            .arg(QLocale().toString(megabytes, 'f', 0));
    }
    case Kind::provisionFailed:
        return QCoreApplication::translate("StatusRows", "Provisioning failed");
    case Kind::idleBySchedule:
        return QCoreApplication::translate("StatusRows", "Idle until %1 (scheduled)")
            .arg(hourLabel(activity.schedule.start));
    case Kind::serving:
        return QCoreApplication::translate("StatusRows", "Serving");
    case Kind::notServing:
        break;
    }
    return QCoreApplication::translate("StatusRows", "Not serving");
}
