#pragma once

#include "ConsoleOptions.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

// Everything the console remembers, in memory, shared by the server's worker threads. Every
// read and write goes through the one mutex.
class ConsoleState {
public:
    using Clock = std::chrono::steady_clock;

    struct Account {
        QString did;
        QString handle;
        qint64 earned24h = 0;
        qint64 balance = 0;
        QString trustLevel = QStringLiteral("self-attested");
        QString agentVersion = QStringLiteral("0.9.3-sim");
    };
    // A test's replacement for an answer: status code, raw body and a delay before answering.
    struct Override {
        std::optional<int> status;
        std::optional<QString> body;
        std::chrono::milliseconds delay{0};
    };
    struct ServeFailure {
        int status = 0;
        QString error;
    };
    struct Policy {
        QString latest = QStringLiteral("0.1.0");
        QString minSupported = QStringLiteral("0.0.0");
        std::optional<QString> notice;
        int status = 200;
        std::optional<QString> rawBody;
    };
    struct AppArchive {
        QString path;
        int status = 0;
    };
    struct BugReport {
        qint64 size = 0;
        QString sha256;
        std::optional<QString> note;
        QString contentType;
    };
    struct ServedJob {
        QString handle;
        QString model;
        qint64 credits = 0;
    };
    enum class CodeStatus { pending, approved, denied };
    struct DeviceCode {
        CodeStatus status = CodeStatus::pending;
        Clock::time_point expiresAt;
        QString apiKey;
    };
    struct Data {
        std::map<QString, Account> accounts; // by API key
        std::map<QString, DeviceCode> codes;
        QString serveState = QStringLiteral("serving");
        ServeFailure serveFailure;
        bool badStanding = false;
        QString standingReason;
        Override statusAnswer;
        Override bugReportAnswer;
        Policy policy;
        AppArchive app;
        std::vector<BugReport> bugReports;
        std::vector<ServedJob> servedJobs;
        int nextTicket = 1;
        std::map<QString, qint64> requests; // "METHOD /path" -> count
    };

    enum class Outcome { pending, approved, denied, expired, unknown, alreadyDecided };
    struct Redemption {
        Outcome outcome = Outcome::unknown;
        Account account;
        QString apiKey;
    };

    explicit ConsoleState(const ConsoleOptions& options);

    template <class F> auto locked(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_data);
    }

    void reset();
    QStringList initialKeys() const { return m_options.apiKeys; }
    std::chrono::milliseconds codeTtl() const { return m_options.codeTtl; }

    // Device-code sign-in. A code is redeemed once: after the approved answer it is gone.
    QString issueCode();
    Redemption redeem(const QString& code);
    Outcome approve(const QString& code, const QString& handle);
    Outcome deny(const QString& code);
    QStringList pendingCodes();

    QJsonObject snapshot();

    // Waits for the delay of an override; returns early once the console is stopping.
    void pause(std::chrono::milliseconds delay);
    void stop();

    static QString newApiKey();
    static QString didFor(const QString& handle);

private:
    Data initialData() const;
    // The code's status, with expiry applied; the mutex must be held.
    std::optional<Outcome> lookup(const QString& code) const;

    const ConsoleOptions m_options;
    std::mutex m_mutex;
    Data m_data;
    std::mutex m_stopMutex;
    std::condition_variable m_stopped;
    bool m_stopping = false;
};
