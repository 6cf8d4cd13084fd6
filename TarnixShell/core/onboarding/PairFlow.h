#pragma once

#include "core/account/PersistedSession.h"
#include "core/onboarding/PairError.h"
#include "core/onboarding/PairPrompt.h"

#include <chrono>
#include <functional>
#include <optional>
#include <QCoreApplication>
#include <QCoroTask>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <variant>

// Whether a pairing's approval link goes to the browser, and who hears that it could not.
struct PairBrowser {
    bool open = true;
    std::function<void()> onFailure;
};

// Sign-in by device-code pairing, carried out by the agent's `agent pair` command: watch its
// output for the approval link, open the link in the browser, hand it to the caller, and read
// the session the agent leaves behind once the owner approves.
class PairFlow {
public:
    using PromptCallback = std::function<void(const PairPrompt&)>;
    using Result = std::variant<PersistedSession, PairError>;
    // 0 once the owner approved, or why not: the command failed (with the last line it
    // printed) or could not be started.
    using RunResult = std::variant<int, PairError>;
    using Browser = PairBrowser;

    // All output of the pairing command so far, parsed for the prompt as it grows. A token
    // is judged once a break ends it: a pipe may cut the output anywhere, also after
    // "/devices/new" or inside the code, and a link judged early would fire without its code.
    // Parsing resumes at the last unfinished token, so the work is linear in the output
    // while the result equals parsing the text up to its last break after every chunk.
    class OutputBuffer {
    public:
        // Appends a chunk; the first call that completes a qualifying link returns its
        // prompt, every call after that (and after a prompt from settle) returns none.
        std::optional<PairPrompt> appendAndParse(const QString& chunk);
        // The output went quiet: the last token is taken as it stands, for an agent that
        // prints the link without a line break and waits.
        std::optional<PairPrompt> settle();
        QString text() const;

    private:
        void startTokenAt(qsizetype position);
        std::optional<PairPrompt> scan();
        std::optional<PairPrompt> judgeToken(qsizetype end) const;

        mutable QMutex m_lock;
        QString m_text;
        bool m_fired = false;
        // The token being read: where it starts, how far it has been scanned, where its
        // leading and trailing quote or bracket runs end and start, the first "/devices/new"
        // and the first character no link may hold after the leading run (-1 when none).
        qsizetype m_tokenStart = 0;
        qsizetype m_scanned = 0;
        qsizetype m_leadEnd = -1;
        qsizetype m_markerAt = -1;
        qsizetype m_forbiddenAt = -1;
        qsizetype m_trailStart = -1;
    };

    // How long the output stays quiet before a link at its very end counts as complete.
    static constexpr std::chrono::milliseconds settleTime{250};

    static QCoro::Task<Result> signIn(PromptCallback onPrompt = {}, Browser browser = {});
    // The command's process belongs to `owner`: when the owner goes, so does the command, and
    // the task ends.
    static QCoro::Task<RunResult> runPair(QString bin, QString console,
                                          PromptCallback onPrompt = {},
                                          QObject* owner = QCoreApplication::instance(),
                                          Browser browser = {});

    static std::optional<PairPrompt> parsePrompt(const QString& text);
    static std::optional<QUrl> firstApprovalURL(const QString& text);
    // One token as firstApprovalURL judges it: trimmed of quotes and brackets, it names
    // "/devices/new", is an RFC 3986 URI reference, and is relative or http(s).
    static std::optional<QUrl> approvalURL(QStringView token);
    // Only http and https links go to the browser.
    static bool opensInBrowser(const QUrl& url);
};
