/*
 * Keeps the console's state in one Data value and moves each device code through its life:
 * issueCode() stores it as pending, approve() or deny() decides it, and redeem() trades an
 * approved code for its account and key. These methods lock m_mutex themselves and share lookup(),
 * which does not lock. The mutex is not recursive, so none of them may be called from inside
 * locked(). pause() and stop() use a second mutex, so a delayed answer does not hold up access to
 * the data.
 */
#include "ConsoleState.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>

namespace {

QString codeStatusName(ConsoleState::CodeStatus status) {
    switch (status) {
    case ConsoleState::CodeStatus::pending:
        return QStringLiteral("pending");
    case ConsoleState::CodeStatus::approved:
        return QStringLiteral("approved");
    case ConsoleState::CodeStatus::denied:
        return QStringLiteral("denied");
    }
    return {};
}

// Gives four letters, a hyphen and four digits, such as "KTRW-4821". The bound for the letters is
// sizeof minus one because the array also holds the terminating zero, and bounded() excludes its
// upper limit. Codes can repeat, so issueCode() checks for duplicates.
QString randomCode() {
    // Letters and digits that read unambiguously aloud and on screen.
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    QRandomGenerator* random = QRandomGenerator::system();
    QString code;
    for (int i = 0; i < 4; ++i)
        code += QLatin1Char(letters[random->bounded(int(sizeof letters) - 1)]);
    code += QLatin1Char('-');
    for (int i = 0; i < 4; ++i)
        code += QChar(u'0' + random->bounded(10));
    return code;
}

} // namespace

// initialData() reads m_options, so m_options must stay declared before m_data: members are
// initialised in declaration order.
ConsoleState::ConsoleState(const ConsoleOptions& options)
    : m_options(options)
    , m_data(initialData()) {}

// Each configured key gets its own account, but all of them carry the same did and handle. A key
// listed twice gives one account, since the map is keyed by API key.
ConsoleState::Data ConsoleState::initialData() const {
    Data data;
    for (const QString& key : m_options.apiKeys) {
        Account account;
        account.did = QStringLiteral("did:plc:sim");
        account.handle = QStringLiteral("sim.test");
        data.accounts[key] = account;
    }
    data.app.path = m_options.appArchive;
    return data;
}

// Drops issued codes, accounts created by approve(), counters and test overrides in one step under
// the lock. The stopping flag is outside Data and keeps its value.
void ConsoleState::reset() {
    std::lock_guard lock(m_mutex);
    m_data = initialData();
}

// Eight 32-bit words are 32 bytes, so the key is 64 lowercase hex characters.
QString ConsoleState::newApiKey() {
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

QString ConsoleState::didFor(const QString& handle) {
    // The same handle always gets the same identifier, as a real directory would answer.
    const QByteArray digest =
        QCryptographicHash::hash(handle.toUtf8(), QCryptographicHash::Sha256).toHex();
    // Keeps 24 of the 64 hex digits. The handle is hashed exactly as given, so two spellings that
    // differ in case get different identifiers.
    return QStringLiteral("did:plc:") + QString::fromLatin1(digest.left(24));
}

QString ConsoleState::issueCode() {
    std::lock_guard lock(m_mutex);
    QString code;
    // Expired and denied codes that are still in the map count as taken too, so a new code cannot
    // overwrite an old entry.
    do {
        code = randomCode();
    } while (m_data.codes.contains(code));
    m_data.codes[code] = DeviceCode{CodeStatus::pending, Clock::now() + m_options.codeTtl, {}};
    return code;
}

// Gives no value for a code that is not in the map; callers turn that into Outcome::unknown.
std::optional<ConsoleState::Outcome> ConsoleState::lookup(const QString& code) const {
    const auto found = m_data.codes.find(code);
    if (found == m_data.codes.end()) return std::nullopt;
    // Expiry is tested before the status, so a code that was approved but not redeemed in time
    // also reads as expired. The moment of expiry itself already counts as expired.
    if (Clock::now() >= found->second.expiresAt) return Outcome::expired;
    switch (found->second.status) {
    case CodeStatus::pending:
        return Outcome::pending;
    case CodeStatus::approved:
        return Outcome::approved;
    case CodeStatus::denied:
        return Outcome::denied;
    }
    return std::nullopt;
}

// A pending code is left in place, so the device can ask again until the owner decides. A denied
// one stays too and keeps answering denied until it expires.
ConsoleState::Redemption ConsoleState::redeem(const QString& code) {
    std::lock_guard lock(m_mutex);
    Redemption redemption;
    redemption.outcome = lookup(code).value_or(Outcome::unknown);
    if (redemption.outcome != Outcome::approved) return redemption;
    // The key is copied because the next line destroys the entry that holds it. The code is erased
    // before the account is looked up, so it is used up even when the account has gone.
    const QString key = m_data.codes[code].apiKey;
    m_data.codes.erase(code);
    const auto account = m_data.accounts.find(key);
    if (account == m_data.accounts.end()) {
        // The account was deregistered between approval and redemption.
        redemption.outcome = Outcome::unknown;
        return redemption;
    }
    redemption.account = account->second;
    redemption.apiKey = key;
    return redemption;
}

// Each approval makes a new key and account. Approving two codes for the same handle gives two
// accounts with equal did values under different keys.
ConsoleState::Outcome ConsoleState::approve(const QString& code, const QString& handle) {
    std::lock_guard lock(m_mutex);
    const Outcome outcome = lookup(code).value_or(Outcome::unknown);
    if (outcome != Outcome::pending) {
        // Expired and unknown are passed on as they are; approved and denied both become
        // alreadyDecided, so the first decision stands.
        return outcome == Outcome::expired || outcome == Outcome::unknown ? outcome
                                                                          : Outcome::alreadyDecided;
    }
    Account account;
    account.did = didFor(handle);
    account.handle = handle;
    const QString key = newApiKey();
    m_data.accounts[key] = account;
    // lookup() found the code under this same lock, so operator[] reaches the existing entry and
    // cannot insert an empty one.
    m_data.codes[code].status = CodeStatus::approved;
    m_data.codes[code].apiKey = key;
    return Outcome::approved;
}

ConsoleState::Outcome ConsoleState::deny(const QString& code) {
    std::lock_guard lock(m_mutex);
    const Outcome outcome = lookup(code).value_or(Outcome::unknown);
    if (outcome != Outcome::pending) {
        return outcome == Outcome::expired || outcome == Outcome::unknown ? outcome
                                                                          : Outcome::alreadyDecided;
    }
    m_data.codes[code].status = CodeStatus::denied;
    return Outcome::denied;
}

QStringList ConsoleState::pendingCodes() {
    std::lock_guard lock(m_mutex);
    QStringList codes;
    for (const auto& [code, entry] : m_data.codes) {
        // Asks lookup() rather than reading the stored status, because an expired code is still
        // stored as pending.
        if (lookup(code) == Outcome::pending) codes.append(code);
    }
    return codes;
}

// Builds the whole picture under one lock, so its parts agree with each other. The API keys are
// left out of the account entries.
QJsonObject ConsoleState::snapshot() {
    std::lock_guard lock(m_mutex);
    QJsonArray accounts;
    for (const auto& [key, account] : m_data.accounts) {
        accounts.append(QJsonObject{{"did", account.did},
                                    {"handle", account.handle},
                                    {"earned24h", account.earned24h},
                                    {"balance", account.balance},
                                    {"trustLevel", account.trustLevel},
                                    {"agentVersion", account.agentVersion}});
    }
    QJsonObject codes;
    for (const auto& [code, entry] : m_data.codes) {
        // Applies expiry before the stored status, in the same order as lookup().
        const bool expired = Clock::now() >= entry.expiresAt;
        codes[code] = expired ? QStringLiteral("expired") : codeStatusName(entry.status);
    }
    QJsonArray served;
    for (const ServedJob& job : m_data.servedJobs) {
        served.append(
            QJsonObject{{"handle", job.handle}, {"model", job.model}, {"credits", job.credits}});
    }
    QJsonObject standing{{"badStanding", m_data.badStanding}};
    if (!m_data.standingReason.isEmpty()) standing["reason"] = m_data.standingReason;
    QJsonObject requests;
    for (const auto& [name, count] : m_data.requests)
        requests[name] = count;
    return QJsonObject{{"accounts", accounts},
                       {"codes", codes},
                       {"serve", QJsonObject{{"state", m_data.serveState},
                                             {"failureStatus", m_data.serveFailure.status}}},
                       {"standing", standing},
                       {"served", served},
                       {"bugReports", qint64(m_data.bugReports.size())},
                       {"requests", requests}};
}

void ConsoleState::pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(m_stopMutex);
    // The predicate makes the wait ignore spurious wake-ups, and makes it return at once when
    // stop() was called before the wait began.
    m_stopped.wait_for(lock, delay, [this] { return m_stopping; });
}

void ConsoleState::stop() {
    {
        // Setting the flag under the mutex keeps a waiter from missing the notification between
        // its check of the flag and going to sleep.
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
}
