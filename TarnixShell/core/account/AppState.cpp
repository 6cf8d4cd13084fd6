/*
 * Holds the values the interface shows and announces each change through signals. At start it
 * restores the last known credits, balance and agent version from the settings; refreshStatus()
 * then asks the server, passes what it reads through the setters and stores those three again for
 * the next start. A failed request or an undecodable body leaves the state as it was.
 */
#include "core/account/AppState.h"

#include "core/base/HttpClient.h"
#include "core/base/JsonInteger.h"

#include <algorithm>
#include <climits>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>

namespace {

// An empty field means the key was absent or null, which refreshStatus() treats differently from a
// value of 0.
struct StatusResponse {
    std::optional<qint64> earned24h;
    std::optional<qint64> balance;
    std::optional<QString> trustLevel;
    std::optional<QString> agentVersion;
};

// An absent or null integer is fine; any other non-integer is not.
bool readInteger(const QJsonObject& object, const QString& key, std::optional<qint64>& out) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return true;
    out = JsonInteger::read(value);
    return out.has_value();
}

bool readText(const QJsonObject& object, const QString& key, std::optional<QString>& out) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return true;
    if (!value.isString()) return false;
    out = value.toString();
    return true;
}

// A present key of the wrong type makes the whole body undecodable.
std::optional<StatusResponse> decodeStatus(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    StatusResponse response;
    // The first bad field ends the read and discards those already read: {"earned24h": 5,
    // "trustLevel": 3} gives nothing, not 5 credits.
    if (!readInteger(object, QStringLiteral("earned24h"), response.earned24h) ||
        !readInteger(object, QStringLiteral("balance"), response.balance) ||
        !readText(object, QStringLiteral("trustLevel"), response.trustLevel) ||
        !readText(object, QStringLiteral("agentVersion"), response.agentVersion))
        return std::nullopt;
    return response;
}

} // namespace

AppState::AppState(AppStatePolicy policy, Settings settings, QObject* parent)
    : QObject(parent)
    , m_policy(policy)
    , m_settings(std::move(settings)) {
    // Written to the members directly, so restoring emits no signals; a missing entry keeps the
    // member's default.
    const UserDefaults& store = m_settings.store();
    if (const auto credits = store.wholeNumber(Settings::Key::cachedCredits24h))
        m_creditsLast24h = *credits;
    if (const auto balance = store.wholeNumber(Settings::Key::cachedBalanceCredits))
        m_balanceCredits = *balance;
    if (const auto version = store.text(Settings::Key::cachedAgentVersion))
        m_agentVersion = *version;
}

// Like the other setters, this emits even when the value is unchanged, first its own signal and
// then the general changed(); the member is already set when either runs.
void AppState::setSession(std::optional<PersistedSession> value) {
    m_session = std::move(value);
    emit sessionChanged();
    emit changed();
}

void AppState::setTrustLevel(TrustLevel value) {
    m_trustLevel = value;
    emit trustLevelChanged();
    emit changed();
}

void AppState::setAttestationExpiresAt(std::optional<QDateTime> value) {
    m_attestationExpiresAt = std::move(value);
    emit attestationExpiresAtChanged();
    emit changed();
}

void AppState::setCreditsLast24h(qint64 value) {
    m_creditsLast24h = value;
    emit creditsLast24hChanged();
    emit changed();
}

void AppState::setBalanceCredits(std::optional<qint64> value) {
    m_balanceCredits = value;
    emit balanceCreditsChanged();
    emit changed();
}

void AppState::setAgentVersion(std::optional<QString> value) {
    m_agentVersion = std::move(value);
    emit agentVersionChanged();
    emit changed();
}

void AppState::setServing(bool value) {
    m_serving = value;
    emit servingChanged();
    emit changed();
}

void AppState::setServingHold(ServingHold value) {
    m_servingHold = value;
    emit servingHoldChanged();
    emit changed();
}

void AppState::setLastError(std::optional<QString> value) {
    m_lastError = std::move(value);
    emit lastErrorChanged();
    emit changed();
}

void AppState::setMachineState(MachineState value) {
    m_machineState = std::move(value);
    emit machineStateChanged();
    emit changed();
}

// Needs a session with both a key and a base address; without them it ends quietly and
// statusRead() is not emitted.
QCoro::Task<> AppState::refreshStatus() {
    const std::optional<PersistedSession> session = m_session;
    if (!session || !session->apiKey || !session->apiBase) co_return;
    // Plain concatenation: a base ending in "/" gives a double slash, and is still sent.
    const QUrl url(*session->apiBase + QStringLiteral("/api/agent/status"), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) co_return;

    HttpRequest request;
    request.url = url;
    request.timeout = m_policy.statusTimeout;
    request.headers.append({"Authorization", "Bearer " + session->apiKey->toUtf8()});

    // The object may be destroyed while the request is in flight, so self is tested after the wait
    // before any member is touched.
    QPointer<AppState> self(this);
    const HttpResponse response = co_await HttpClient::send(std::move(request));
    if (!self || !response.received || response.status != 200) co_return;
    const auto status = decodeStatus(response.body);
    if (!status) co_return;

    QJsonObject cached;
    if (status->earned24h) {
        setCreditsLast24h(*status->earned24h);
        cached.insert(Settings::Key::cachedCredits24h, *status->earned24h);
    }
    // Set even when absent: a reply without a balance clears the one shown, while missing credits,
    // trust level or version keep their old values.
    setBalanceCredits(status->balance);
    if (status->balance) cached.insert(Settings::Key::cachedBalanceCredits, *status->balance);
    if (status->trustLevel) {
        // A level whose text is not recognised leaves the current one in place and does not fail
        // the rest of the reply.
        if (const auto level = trustLevelFromText(*status->trustLevel)) setTrustLevel(*level);
    }
    if (status->agentVersion) {
        setAgentVersion(*status->agentVersion);
        cached.insert(Settings::Key::cachedAgentVersion, *status->agentVersion);
    }
    // Collected and written in one call, after the setters have run.
    if (!cached.isEmpty()) m_settings.store().setValues(cached);
    // Comes last, so listeners find the state already updated; it carries the values as the reply
    // gave them, empty where it had none.
    emit statusRead(status->earned24h, status->balance);
}

// Credits of -3 print with their sign but take the plural form for 3. The count is clamped to
// -INT_MAX before its sign is dropped, as the smallest qint64 has no positive counterpart, and
// then to INT_MAX, so 5000000000 picks its plural form by 2147483647 while the text shows the full
// amount.
QString creditsDisplay(qint64 credits) {
    QLocale locale;
    // The default options keep digit grouping on, even in the C locale, which omits it by itself.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    QString amount = locale.toString(credits);
    if (amount.isEmpty()) amount = QString::number(credits);
    // The plural form follows the count without its sign (a negative count asks for none);
    // the amount keeps the locale's digit grouping.
    const int count =
        static_cast<int>(std::min<qint64>(qAbs(std::max<qint64>(credits, -INT_MAX)), INT_MAX));
    return QCoreApplication::translate("AppState", "%1 credit(s)", nullptr, count).arg(amount);
}
