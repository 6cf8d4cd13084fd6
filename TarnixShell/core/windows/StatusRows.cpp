/*
 * Builds the rows of the Status tab from the account state. sections() asks one helper for each
 * section, and the helpers leave out a row whose optional value is absent, so the number of rows
 * varies with the state. Nothing is kept between calls, and labels are translated on each call.
 */
#include "core/windows/StatusRows.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

using Item = StatusRows::Item;

Item row(const QString& label, const QString& value) {
    return {Item::Kind::row, label, value};
}

QList<Item> identityItems(const AppState& state) {
    const auto& session = state.session();
    // Signed out, the section is one text item with an empty label instead of rows; the session is
    // not dereferenced past this point without a value.
    if (!session)
        return {
            {Item::Kind::text, {}, QCoreApplication::translate("StatusRows", "Not signed in.")}};
    QList<Item> items{row(QCoreApplication::translate("StatusRows", "Handle"), session->handle),
                      row(QCoreApplication::translate("StatusRows", "DID"), session->did)};
    if (session->apiBase)
        items.append(row(QCoreApplication::translate("StatusRows", "API"), *session->apiBase));
    return items;
}

// The level in the owner's words; its wire form stays as the console writes it.
QString trustLevelLabel(TrustLevel level) {
    // Any level other than hardwareAttested reads as self-attested, so a level added to the enum
    // falls under the weaker wording until it gets its own case.
    return level == TrustLevel::hardwareAttested
               ? QCoreApplication::translate("StatusRows", "hardware-attested")
               : QCoreApplication::translate("StatusRows", "self-attested");
}

QList<Item> servingItems(const AppState& state) {
    const MachineState& machine = state.machineState();
    QList<Item> items{
        row(QCoreApplication::translate("StatusRows", "State"), StatusRows::servingText(state))};
    // The kind is tested first because inputs.provision is dereferenced without a check of its
    // own: provisionFailed must come with a provision value. The warning sits directly below the
    // State row it explains.
    if (machine.kind == MachineState::Kind::provisionFailed && machine.inputs.provision->message)
        items.append({Item::Kind::warning, {}, *machine.inputs.provision->message});
    items.append(row(QCoreApplication::translate("StatusRows", "Trust level"),
                     trustLevelLabel(state.trustLevel())));
    // The date is written in the application's default locale, in its short form.
    if (const auto& expires = state.attestationExpiresAt())
        items.append(row(QCoreApplication::translate("StatusRows", "Attestation expires"),
                         QLocale().toString(*expires, QLocale::ShortFormat)));
    return items;
}

QList<Item> creditItems(const AppState& state) {
    QList<Item> items;
    // An unknown balance gets no row, so it can't be mistaken for a balance of zero; the earnings
    // row is there in either case.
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

// The order of this list is the order of the sections.
QList<StatusRows::Section> StatusRows::sections(const AppState& state, const QString& appVersion) {
    return {
        {QCoreApplication::translate("StatusRows", "Identity"), identityItems(state)},
        {QCoreApplication::translate("StatusRows", "Serving"), servingItems(state)},
        {QCoreApplication::translate("StatusRows", "Credits"), creditItems(state)},
        {QCoreApplication::translate("StatusRows", "Version"), versionItems(state, appVersion)}};
}

// The state the menu shows, in the row's words.
QString StatusRows::servingText(const AppState& state) {
    return state.machineState().detail();
}
