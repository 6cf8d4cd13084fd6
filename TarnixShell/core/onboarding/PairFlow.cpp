#include "core/onboarding/PairFlow.h"

#include "core/account/SessionStore.h"
#include "core/base/Settings.h"
#include "core/base/UriReference.h"
#include "core/base/Utf8ChunkDecoder.h"
#include "core/supervision/AgentCommandPolicy.h"
#include "core/supervision/AgentSupervisor.h"
#include "platform/ProcessEnded.h"
#include "platform/SystemLog.h"
#include "platform/UrlOpener.h"

#include <algorithm>
#include <memory>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrlQuery>

namespace {

const QString approvalPath = QStringLiteral("/devices/new");
const QString codeItem = QStringLiteral("code");

bool isTokenBreak(char16_t c) {
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

// Quotes and brackets that surround a link in the agent's prompt line.
bool isTrimmed(char16_t c) {
    switch (c) {
    case '"':
    case '\'':
    case '<':
    case '>':
    case '(':
    case ')':
    case '[':
    case ']':
        return true;
    default:
        return false;
    }
}

// A character that appears nowhere in an RFC 3986 URI reference.
bool isForbidden(char16_t c) {
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        // Covers everything outside ASCII, DEL, the space and the control characters; a URI has to
        // percent-encode them.
        return c > 0x7e || c <= 0x20;
    }
}

// Enough of the output's end for the last lines the command printed.
constexpr qsizetype tailChars = 4096;

// The last line the command printed other than the link: what it said when it gave up.
QString lastWords(const QString& output) {
    const QStringList lines = output.split(u'\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty() && !line.contains(approvalPath)) return line;
    }
    return {};
}

// Strips both ends independently, so the marks need not match: `("/devices/new"` loses two in
// front and one behind. A token made only of marks becomes empty. The result is a view into the
// caller's text and must not outlive it.
QStringView trimmed(QStringView token) {
    qsizetype begin = 0;
    qsizetype end = token.size();
    while (begin < end && isTrimmed(token[begin].unicode()))
        ++begin;
    while (end > begin && isTrimmed(token[end - 1].unicode()))
        --end;
    return token.mid(begin, end - begin);
}

} // namespace

bool PairFlow::opensInBrowser(const QUrl& url) {
    return UrlOpener::isWebLink(url);
}

std::optional<QUrl> PairFlow::approvalURL(QStringView token) {
    const QStringView candidate = trimmed(token);
    if (!candidate.contains(approvalPath) || !UriReference::isValid(candidate)) return {};
    // StrictMode makes QUrl refuse malformed text instead of repairing it, so the link shown is
    // the one the agent printed.
    const QUrl url(candidate.toString(), QUrl::StrictMode);
    if (!url.isValid()) return {};
    // A file: or custom-scheme link would hand the agent's output to another handler.
    if (!url.scheme().isEmpty() && !opensInBrowser(url)) return {};
    return url;
}

// Judges a token that runs to the end of the text as well, without waiting for a break. It must
// split at the same characters as OutputBuffer::scan, or the two would disagree about what a token
// is.
std::optional<QUrl> PairFlow::firstApprovalURL(const QString& text) {
    qsizetype start = 0;
    while (start < text.size()) {
        while (start < text.size() && isTokenBreak(text[start].unicode()))
            ++start;
        qsizetype end = start;
        while (end < text.size() && !isTokenBreak(text[end].unicode()))
            ++end;
        if (end > start) {
            if (auto url = approvalURL(QStringView(text).mid(start, end - start))) return url;
        }
        start = end;
    }
    return {};
}

namespace {

// Console codes are short runs of letters, digits and hyphens. Anything else (an escape
// sequence, a line break, a page of text) is not shown as a code at all.
constexpr qsizetype maxCodeLength = 64;

// A code of 64 characters passes and one of 65 does not. An empty code passes too, which is
// harmless because an empty code already means none.
bool consoleCode(const QString& code) {
    return code.size() <= maxCodeLength && std::all_of(code.begin(), code.end(), [](QChar c) {
               return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                      (c >= u'0' && c <= u'9') || c == u'-';
           });
}

} // namespace

std::optional<PairPrompt> PairFlow::parsePrompt(const QString& text) {
    const auto url = firstApprovalURL(text);
    if (!url) return {};
    QString code;
    const QUrlQuery query(*url);
    // Values are decoded before the check, so `code=AB%0A1` is seen with its line break and
    // refused. The first "code" item decides even when refused: a later one is not tried, and the
    // prompt then carries the link with an empty code.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == codeItem) {
            if (consoleCode(value)) code = value;
            break;
        }
    }
    return PairPrompt{*url, code};
}

QString PairFlow::OutputBuffer::text() const {
    QMutexLocker lock(&m_lock);
    return m_text;
}

// The lock is held through scan and judgeToken, which rely on it and must not take it again, as
// QMutex is not recursive. Once a prompt has fired, further chunks are dropped and m_text stops
// growing.
std::optional<PairPrompt> PairFlow::OutputBuffer::appendAndParse(const QString& chunk) {
    QMutexLocker lock(&m_lock);
    if (m_fired) return {};
    m_text += chunk;
    auto prompt = scan();
    if (prompt) m_fired = true;
    return prompt;
}

// A token that does not qualify is left in place and can still grow: "/devices" gives nothing when
// the output pauses, yet a following "/new" and line break complete it. Nothing is pending when
// the text is empty or ends in a break.
std::optional<PairPrompt> PairFlow::OutputBuffer::settle() {
    QMutexLocker lock(&m_lock);
    if (m_fired || m_tokenStart >= m_text.size()) return {};
    auto prompt = judgeToken(m_text.size());
    if (prompt) m_fired = true;
    return prompt;
}

// All offsets count from the start of m_text, not of the token, and must be reset together.
// Setting m_scanned equal to m_tokenStart tells scan that no character of the token has been read.
void PairFlow::OutputBuffer::startTokenAt(qsizetype position) {
    m_tokenStart = position;
    m_scanned = position;
    m_leadEnd = -1;
    m_markerAt = -1;
    m_forbiddenAt = -1;
    m_trailStart = -1;
}

std::optional<PairPrompt> PairFlow::OutputBuffer::scan() {
    const qsizetype size = m_text.size();
    const auto* text = reinterpret_cast<const char16_t*>(m_text.constData());
    for (;;) {
        // Breaks are skipped only before a token's first character. After a rejected token the
        // position stands on the break that ended it, so this step also moves past that break.
        if (m_scanned == m_tokenStart) {
            qsizetype start = m_tokenStart;
            while (start < size && isTokenBreak(text[start]))
                ++start;
            startTokenAt(start);
        }
        if (m_tokenStart == size) return {};

        const qsizetype resumeAt = m_scanned;
        qsizetype end = m_scanned;
        for (; end < size && !isTokenBreak(text[end]); ++end) {
            const char16_t c = text[end];
            if (m_leadEnd < 0 && !isTrimmed(c)) m_leadEnd = end;
            // Leading marks such as `<` are forbidden in a link but get trimmed, so the search
            // starts after them. A trailing one is recorded here too; judgeToken tells it apart
            // through m_trailStart, which any later character that is not a mark resets.
            if (m_leadEnd >= 0 && m_forbiddenAt < 0 && isForbidden(c)) m_forbiddenAt = end;
            if (!isTrimmed(c))
                m_trailStart = -1;
            else if (m_trailStart < 0)
                m_trailStart = end;
        }
        m_scanned = end;
        if (m_markerAt < 0) {
            const qsizetype from = std::max(m_tokenStart, resumeAt - approvalPath.size() + 1);
            const qsizetype at = QStringView(m_text).mid(from, end - from).indexOf(approvalPath);
            if (at >= 0) m_markerAt = from + at;
        }

        // The output may stop anywhere inside a link: the token is judged once it ends.
        if (end == size) return {};
        if (auto prompt = judgeToken(end)) return prompt;
        startTokenAt(end);
    }
}

std::optional<PairPrompt> PairFlow::OutputBuffer::judgeToken(qsizetype end) const {
    // A forbidden character before the trailing quote run stays inside the link however
    // the token grows: such a token is checked no further.
    const qsizetype linkEnd = m_trailStart < 0 ? end : m_trailStart;
    const bool hopeless = m_forbiddenAt >= 0 && m_forbiddenAt < linkEnd;
    if (m_markerAt < 0 || hopeless) return {};
    const QStringView token = QStringView(m_text).mid(m_tokenStart, end - m_tokenStart);
    if (!approvalURL(token)) return {};
    return parsePrompt(token.toString());
}

QCoro::Task<PairFlow::RunResult> PairFlow::runPair(QString bin, QString console,
                                                   PromptCallback onPrompt, QObject* owner,
                                                   Browser browser) {
    // Owned by the application, so that quitting ends the command instead of orphaning it.
    QPointer<QProcess> process = new QProcess(owner);
    process->setProgram(bin);
    process->setArguments(
        {QStringLiteral("agent"), QStringLiteral("pair"), QStringLiteral("--console"), console});
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);

    auto buffer = std::make_shared<OutputBuffer>();
    auto decoder = std::make_shared<Utf8ChunkDecoder>();
    auto tail = std::make_shared<QString>();
    QProcess* child = process.data();
    // A link without a host is the console's own page: the owner can only open it whole.
    const QUrl base(console, QUrl::StrictMode);
    auto fire = [onPrompt, browser, base](PairPrompt prompt) {
        if (prompt.url.isRelative() && opensInBrowser(base) && !base.host().isEmpty())
            prompt.url = base.resolved(prompt.url);
        // The prompt is shown first, so a failure to open it has a link to fall back on.
        if (onPrompt) onPrompt(prompt);
        if (browser.open && opensInBrowser(prompt.url))
            UrlOpener::open(prompt.url, browser.onFailure);
    };
    auto* quiet = new QTimer(child);
    quiet->setSingleShot(true);
    quiet->setInterval(settleTime);
    QObject::connect(quiet, &QTimer::timeout, child, [buffer, fire] {
        if (const auto prompt = buffer->settle()) fire(*prompt);
    });
    // The link comes early: past the cap the output is drained unread, so a chatty command
    // costs neither memory nor log.
    auto unread = std::make_shared<qint64>(AgentCommandPolicy().outputCap);
    QObject::connect(child, &QProcess::readyReadStandardOutput, child,
                     [child, buffer, decoder, fire, quiet, unread, tail] {
                         QByteArray bytes = child->readAllStandardOutput();
                         if (*unread <= 0) return;
                         if (bytes.size() >= *unread) {
                             bytes.truncate(*unread);
                             SystemLog::warning(
                                 "tarnix: agent pair printed more than %d bytes; "
                                 "the rest is not read",
                                 static_cast<qint64>(AgentCommandPolicy().outputCap));
                         }
                         *unread -= bytes.size();
                         const auto text = decoder->decode(bytes);
                         if (!text || text->isEmpty()) return;
                         SystemLog::lines(QStringLiteral("tarnix pair: "), *text);
                         *tail = (*tail + *text).right(tailChars);
                         if (const auto prompt = buffer->appendAndParse(*text))
                             fire(*prompt);
                         else
                             quiet->start();
                     });

    process->start();
    // A failed start reports at once; waiting on the signal alone would never resume.
    if (!process->waitForStarted(-1)) {
        const QString reason = process->errorString();
        process->deleteLater();
        co_return PairError::launchFailed(reason);
    }
    co_await ProcessEnded{child};
    if (!process)
        co_return PairError::launchFailed(
            QCoreApplication::translate("PairFlow", "stopped as the application quit"));
    QObject::disconnect(child, &QProcess::readyReadStandardOutput, nullptr, nullptr);
    quiet->stop();
    // For a command killed by a signal, Qt gives the signal's number.
    const int status = process->exitCode();
    process->deleteLater();
    if (status != 0) co_return PairError::pairFailed(status, lastWords(*tail));
    co_return status;
}

QCoro::Task<PairFlow::Result> PairFlow::signIn(PromptCallback onPrompt, Browser browser) {
    const auto bin = AgentSupervisor::locateBinary();
    if (!bin) co_return PairError::binaryNotFound();
    const RunResult run = co_await runPair(*bin, Settings().consoleBaseUrl(), std::move(onPrompt),
                                           QCoreApplication::instance(), std::move(browser));
    if (const auto* error = std::get_if<PairError>(&run)) co_return *error;
    auto session = SessionStore::load();
    if (!session) co_return PairError::noSession();
    co_return *session;
}
