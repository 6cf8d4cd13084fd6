/*
 * Runs a small HTTP service on the loopback address that plays the console for an agent under
 * test. The constructor registers the routes, bind picks the port and completes the public URL,
 * and run then serves until stop. Agent routes pass through authorized, device routes hand out and
 * redeem sign-in codes, and browser pages approve or deny those codes. The control routes let a
 * test change the answers the other routes give. The handlers share one ConsoleState and reach its
 * data through locked, mostly copying what they need before they build a reply.
 */
#include "ConsoleServer.h"

#include "HtmlPage.h"
#include "JsonBody.h"
#include "UninstallScript.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// bind hands this address to the server, so the port can be reached only from this machine.
constexpr const char* loopbackHost = "127.0.0.1";
// Bug bundles are small; anything far larger is a client fault, not a report.
constexpr size_t maxBodyBytes = 64 * 1024 * 1024;
// Idle keep-alive connections hold a worker; a short wait lets the service stop quickly.
constexpr time_t keepAliveSeconds = 1;
// Sent as intervalMs along with a new device code.
constexpr int pollIntervalMs = 500;
// Inclusive limit for one call to /api/agent/served: 1000000 credits pass, 1000001 gives a 400.
constexpr qint64 maxCreditsPerJob = 1000000;
// Ten minutes, inclusive; readOverride refuses a longer delayMs.
constexpr qint64 maxDelayMs = 600000;
constexpr qsizetype maxHandleLength = 253;

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

void sendJson(httplib::Response& response, int status, const QJsonObject& body) {
    response.status = status;
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
}

void sendError(httplib::Response& response, int status, const QString& error) {
    sendJson(response, status, QJsonObject{{"error", error}});
}

// Sends text that is already serialized without parsing it, so a test can script a reply that is
// labelled JSON but is not valid JSON.
void sendRaw(httplib::Response& response, int status, const QString& body) {
    response.status = status;
    response.set_content(body.toStdString(), "application/json");
}

void sendHtml(httplib::Response& response, int status, const QString& page) {
    response.status = status;
    response.set_content(page.toStdString(), "text/html; charset=utf-8");
}

// Both ends count: 100 and 599 pass, 99 and 600 do not.
bool validStatus(qint64 status) {
    return status >= 100 && status <= 599;
}

const QString badStatusText = QStringLiteral("status must be an HTTP status code");

// The first fault of a control body: its own type error, else `message` when `bad`.
std::optional<QString> fault(const JsonBody& body, bool bad = false, const QString& message = {}) {
    // The body's own error goes first. A field that could not be read falls back to a default that
    // may set `bad` too, and the range message would then hide the real cause.
    if (!body.ok()) return body.error();
    if (bad) return message;
    return std::nullopt;
}

// The override's fields, or an error text for the first bad one.
std::optional<ConsoleState::Override> readOverride(JsonBody& body, QString& error) {
    ConsoleState::Override answer;
    // An absent field leaves its member untouched, and the routes that use the override then fall
    // back to their normal status or body.
    if (const auto status = body.integer("status")) {
        if (!validStatus(*status)) error = badStatusText;
        // A value out of range is narrowed here as well, but the error set above keeps it from
        // being returned.
        answer.status = int(*status);
    }
    answer.body = body.text("body");
    if (const auto delay = body.integer("delayMs")) {
        if (*delay < 0 || *delay > maxDelayMs) error = QStringLiteral("delayMs is out of range");
        answer.delay = std::chrono::milliseconds(*delay);
    }
    // A type error replaces a range error found above, so the same order of precedence holds as in
    // fault.
    if (!body.ok()) error = body.error();
    // error doubles as the failure flag, so the caller must pass it in empty; text left from an
    // earlier use would reject a good body.
    if (!error.isEmpty()) return std::nullopt;
    return answer;
}

// These words go into JSON replies, so clients depend on them; note that alreadyDecided is sent as
// "decided". The switch has no default, which lets a compiler warn when an enumerator is added
// without a name here.
QString outcomeName(ConsoleState::Outcome outcome) {
    switch (outcome) {
    case ConsoleState::Outcome::pending:
        return QStringLiteral("pending");
    case ConsoleState::Outcome::approved:
        return QStringLiteral("approved");
    case ConsoleState::Outcome::denied:
        return QStringLiteral("denied");
    case ConsoleState::Outcome::expired:
        return QStringLiteral("expired");
    case ConsoleState::Outcome::unknown:
        return QStringLiteral("unknown");
    case ConsoleState::Outcome::alreadyDecided:
        return QStringLiteral("decided");
    }
    return {};
}

// Maps outcomes for a client that polls for its token. Pending is 202, so waiting does not count
// as an error, and the four ways to fail have a 4xx code each. Callers for whom a denial is the
// wanted result turn the 403 into 200 themselves.
int outcomeStatus(ConsoleState::Outcome outcome) {
    switch (outcome) {
    case ConsoleState::Outcome::pending:
        return 202;
    case ConsoleState::Outcome::approved:
        return 200;
    case ConsoleState::Outcome::denied:
        return 403;
    case ConsoleState::Outcome::expired:
        return 410;
    case ConsoleState::Outcome::unknown:
        return 404;
    case ConsoleState::Outcome::alreadyDecided:
        return 409;
    }
    return 500;
}

void sendOutcome(httplib::Response& response, ConsoleState::Outcome outcome) {
    sendJson(response, outcomeStatus(outcome), QJsonObject{{"status", outcomeName(outcome)}});
}

// The result page of a browser decision or of opening a code that cannot be decided.
void sendOutcomePage(httplib::Response& response, ConsoleState::Outcome outcome,
                     const QString& handle) {
    using Outcome = ConsoleState::Outcome;
    // In the browser a denial is the successful result of the user's choice, so its page carries
    // 200 instead of the 403 that a polling client receives.
    const int status = outcome == Outcome::denied ? 200 : outcomeStatus(outcome);
    switch (outcome) {
    case Outcome::approved:
        sendHtml(response, status,
                 HtmlPage::message(QStringLiteral("Approved"),
                                   QStringLiteral("This machine is now signed in as %1. You can "
                                                  "close this page.")
                                       .arg(handle)));
        return;
    case Outcome::denied:
        sendHtml(response, status,
                 HtmlPage::message(QStringLiteral("Denied"),
                                   QStringLiteral("The sign-in request was denied.")));
        return;
    case Outcome::expired:
        sendHtml(response, status,
                 HtmlPage::message(QStringLiteral("Code expired"),
                                   QStringLiteral("This code has expired. Start the sign-in "
                                                  "again on the machine.")));
        return;
    case Outcome::alreadyDecided:
        sendHtml(response, status,
                 HtmlPage::message(QStringLiteral("Already decided"),
                                   QStringLiteral("This code has already been used.")));
        return;
    // approvalPage deals with pending before it calls this function, so pending merely shares the
    // page of an unknown code and keeps the switch complete.
    case Outcome::pending:
    case Outcome::unknown:
        sendHtml(response, 404,
                 HtmlPage::message(QStringLiteral("Unknown code"),
                                   QStringLiteral("No sign-in request has this code.")));
        return;
    }
}

QJsonObject statusBody(const ConsoleState::Account& account) {
    return QJsonObject{{"earned24h", account.earned24h},
                       {"balance", account.balance},
                       {"trustLevel", account.trustLevel},
                       {"agentVersion", account.agentVersion}};
}

// A reason is shown only while the standing is bad and the text is not empty, so one stored
// together with a good standing stays out of the reply.
QJsonObject standingBody(const ConsoleState::Data& data) {
    QJsonObject body{{"badStanding", data.badStanding}};
    if (data.badStanding && !data.standingReason.isEmpty()) body["reason"] = data.standingReason;
    return body;
}

// Shared by the agent route and /control/serve, so both accept the same two words. The comparison
// is case-sensitive, and the empty string used for a missing field fails it.
bool validServeState(const QString& state) {
    return state == QLatin1String("serving") || state == QLatin1String("paused");
}

} // namespace

// Sets the limits and registers the routes but opens no port; bind and then run do that. The
// handlers capture this, so the object must stay alive and in place while the server runs.
ConsoleServer::ConsoleServer(ConsoleState& state, QString publicUrl)
    : m_state(state)
    , m_publicUrl(std::move(publicUrl)) {
    m_server.set_payload_max_length(maxBodyBytes);
    m_server.set_keep_alive_timeout(keepAliveSeconds);
    addAgentRoutes();
    addDeviceRoutes();
    addPageRoutes();
    addDownloadRoutes();
    addControlRoutes();
    addAnswerControlRoutes();
}

// Port 0 lets the system choose a free port and returns its number; another port comes back
// unchanged if it could be bound. Both kinds of failure end as a value of 0 or less and give
// nothing. Call this before run, which listens on the socket bound here.
std::optional<int> ConsoleServer::bind(int port) {
    const int bound = port == 0 ? m_server.bind_to_any_port(loopbackHost)
                                : (m_server.bind_to_port(loopbackHost, port) ? port : -1);
    if (bound <= 0) return std::nullopt;
    m_baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(bound);
    // The default has to wait until here because the port is unknown earlier when 0 was requested.
    // Handlers put m_publicUrl into links and scripts, so it must be set before requests are
    // served.
    if (m_publicUrl.isEmpty()) m_publicUrl = m_baseUrl;
    return bound;
}

// Blocks the calling thread while the server is listening, so stop has to come from another thread
// or from a handler.
bool ConsoleServer::run() {
    return m_server.listen_after_bind();
}

// A handler may be inside m_state.pause at this moment, so the state is told to stop before the
// server is. Stopping the server is what lets run return.
void ConsoleServer::stop() {
    m_state.stop();
    m_server.stop();
}

// Wraps the handler so that each request is counted under "GET " plus name. The name is separate
// from the pattern because a pattern can be a regular expression: profile requests all count as
// "GET /u/", whatever the handle.
void ConsoleServer::get(const char* pattern, const QString& name, Handler handler) {
    m_server.Get(pattern, [this, name = QStringLiteral("GET ") + name,
                           handler = std::move(handler)](const auto& request, auto& response) {
        // Counting comes first, so requests that are later refused with 400 or 401 are included.
        // The handler runs after this locked call has ended, since handlers make locked calls of
        // their own and may wait or read files.
        m_state.locked([&](ConsoleState::Data& data) { ++data.requests[name]; });
        handler(request, response);
    });
}

// Counts as get does. The method prefix keeps the two routes on /api/agent/serve apart in the
// counters.
void ConsoleServer::post(const char* pattern, const QString& name, Handler handler) {
    m_server.Post(pattern, [this, name = QStringLiteral("POST ") + name,
                            handler = std::move(handler)](const auto& request, auto& response) {
        m_state.locked([&](ConsoleState::Data& data) { ++data.requests[name]; });
        handler(request, response);
    });
}

// Turns a handler that expects an account key into a plain one for get or post. The wrapper takes
// the key from the Authorization header, looks it up among the accounts, and calls the inner
// handler only when it is found; otherwise the reply is a 401.
ConsoleServer::Handler ConsoleServer::authorized(AccountHandler handler) {
    return [this, handler = std::move(handler)](const httplib::Request& request,
                                                httplib::Response& response) {
        static const QString scheme = QStringLiteral("Bearer ");
        const QString header = fromStd(request.get_header_value("Authorization"));
        // The scheme is matched with its case and its trailing space: "Bearer abc" yields "abc",
        // while "bearer abc" yields an empty key.
        const QString key = header.startsWith(scheme) ? header.mid(scheme.size()) : QString();
        // The test for an empty key comes first, so a missing header or a bare scheme is refused
        // without a lookup, whatever the map contains.
        const bool known = !key.isEmpty() && m_state.locked([&](ConsoleState::Data& data) {
            return data.accounts.contains(key);
        });
        if (!known) {
            sendError(response, 401, QStringLiteral("unauthorized"));
            return;
        }
        handler(request, response, key);
    };
}

// Routes that work on the caller's own account use the key passed on by authorized. The serve
// state and the standing are single values shared by all accounts, so their handlers ignore it.
void ConsoleServer::addAgentRoutes() {
    get("/api/agent/status", QStringLiteral("/api/agent/status"),
        authorized([this](const auto& request, auto& response, const QString& key) {
            agentStatus(request, response, key);
        }));
    post("/api/agent/bug-report", QStringLiteral("/api/agent/bug-report"),
         authorized([this](const auto& request, auto& response, const QString&) {
             bugReport(request, response);
         }));
    get("/api/agent/serve", QStringLiteral("/api/agent/serve"),
        authorized([this](const auto&, auto& response, const QString&) {
            const QString state =
                m_state.locked([](ConsoleState::Data& data) { return data.serveState; });
            sendJson(response, 200, QJsonObject{{"state", state}});
        }));
    post("/api/agent/serve", QStringLiteral("/api/agent/serve"),
         authorized([this](const auto& request, auto& response, const QString&) {
             JsonBody body = JsonBody::parse(request.body);
             // A missing or mistyped state becomes an empty string; the reply then carries the
             // body's own error instead of the general text.
             const QString state = body.text("state", true).value_or(QString());
             if (!body.ok() || !validServeState(state)) {
                 sendError(response, 400,
                           body.ok() ? QStringLiteral("state must be paused or serving")
                                     : body.error());
                 return;
             }
             // The scripted failure is read in the same locked call that sets the state, so the
             // reply matches what was stored. Status 0 means no failure is scripted; with 503, for
             // example, the old state stays and the agent gets a 503 with the scripted error.
             const auto failure = m_state.locked([&](ConsoleState::Data& data) {
                 if (data.serveFailure.status == 0) data.serveState = state;
                 return data.serveFailure;
             });
             if (failure.status != 0) {
                 sendError(response, failure.status, failure.error);
                 return;
             }
             sendJson(response, 200, QJsonObject{{"state", state}});
         }));
    post("/api/agent/served", QStringLiteral("/api/agent/served"),
         authorized([this](const auto& request, auto& response, const QString& key) {
             JsonBody body = JsonBody::parse(request.body);
             const QString model = body.text("model", true).value_or(QString());
             // -1 lies outside the accepted range, so a job without credits is refused rather than
             // booked as 0.
             const qint64 credits = body.integer("credits", true).value_or(-1);
             if (!body.ok() || model.isEmpty() || credits < 0 || credits > maxCreditsPerJob) {
                 sendError(response, 400,
                           body.ok() ? QStringLiteral("a job needs a model and 0 to %1 credits")
                                           .arg(maxCreditsPerJob)
                                     : body.error());
                 return;
             }
             // Totals and job list change in one locked call, so they stay in step for other
             // readers. With earned24h at 40, balance at 100 and a job of 5 credits, they become
             // 45 and 105, and the reply reports 45.
             const qint64 earned = m_state.locked([&](ConsoleState::Data& data) {
                 ConsoleState::Account& account = data.accounts[key];
                 account.earned24h += credits;
                 account.balance += credits;
                 data.servedJobs.push_back({account.handle, model, credits});
                 return account.earned24h;
             });
             sendJson(response, 200, QJsonObject{{"earned24h", earned}});
         }));
    get("/api/agent/standing", QStringLiteral("/api/agent/standing"),
        authorized([this](const auto&, auto& response, const QString&) {
            // standingBody runs inside the locked call, so the flag and the reason in the reply
            // belong together.
            sendJson(response, 200, m_state.locked(standingBody));
        }));
    post("/api/agent/deregister", QStringLiteral("/api/agent/deregister"),
         authorized([this](const auto&, auto& response, const QString& key) {
             // Once the account is erased, authorized no longer finds the key, so further agent
             // calls with it get a 401 until an account is set up for it again.
             m_state.locked([&](ConsoleState::Data& data) { data.accounts.erase(key); });
             sendJson(response, 200, QJsonObject{});
         }));
}

// Scripted answer and account are taken in one locked call and used as copies afterwards. The
// parts of the answer act separately: a status of 503 without a body still sends the normal
// account fields, only with 503.
void ConsoleServer::agentStatus(const httplib::Request&, httplib::Response& response,
                                const QString& apiKey) {
    const auto [answer, account] = m_state.locked([&](ConsoleState::Data& data) {
        return std::make_pair(data.statusAnswer, data.accounts[apiKey]);
    });
    // The wait takes place outside the locked call, so other requests can use the state meanwhile.
    // The account was read before it, so changes made during the delay do not show in this reply.
    if (answer.delay.count() > 0) m_state.pause(answer.delay);
    const int status = answer.status.value_or(200);
    // Presence is tested, not content: an empty scripted body is sent as an empty reply.
    if (answer.body) {
        sendRaw(response, status, *answer.body);
        return;
    }
    sendJson(response, status, statusBody(account));
}

// Records a description of the upload, not the bytes. Size and hash are enough for a test to
// compare the upload with what it sent, and they are computed before the locked call so that
// hashing does not hold up other requests.
void ConsoleServer::bugReport(const httplib::Request& request, httplib::Response& response) {
    ConsoleState::BugReport report;
    report.size = qint64(request.body.size());
    report.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(request.body),
                                                     QCryptographicHash::Sha256)
                                .toHex());
    // Without the header the note stays unset, which /control/bug-reports shows as null, distinct
    // from an empty note.
    if (request.has_header("X-Tarnix-Note")) {
        report.note = fromStd(request.get_header_value("X-Tarnix-Note"));
    }
    report.contentType = fromStd(request.get_header_value("Content-Type"));
    const auto [status, body] = m_state.locked([&](ConsoleState::Data& data) {
        const ConsoleState::Override& answer = data.bugReportAnswer;
        // 201 applies unless a test scripted another status. With 500 the function returns just
        // below, before a report is stored or a ticket number is used.
        const int code = answer.status.value_or(201);
        // A rejected upload is not kept: the console refused it.
        if (code < 200 || code > 299) return std::make_pair(code, answer.body.value_or(QString()));
        data.bugReports.push_back(report);
        // The number is used up for each stored report, even if a scripted body replaces the reply
        // that would show it. With nextTicket at 7 this report is T-7 and the following one T-8.
        const QString ticket = QStringLiteral("T-%1").arg(data.nextTicket++);
        const QString normal = QString::fromUtf8(
            QJsonDocument(QJsonObject{{"ticketId", ticket}}).toJson(QJsonDocument::Compact));
        return std::make_pair(code, answer.body.value_or(normal));
    });
    sendRaw(response, status, body);
}

// These routes take no key, because the client has none until the sign-in is complete. It fetches
// a code, has the user open verificationUrl, and asks the token route about that code until it is
// decided.
void ConsoleServer::addDeviceRoutes() {
    post("/api/device/code", QStringLiteral("/api/device/code"),
         [this](const auto&, auto& response) {
             const QString code = m_state.issueCode();
             sendJson(response, 200,
                      QJsonObject{{"code", code},
                                  {"verificationUrl", m_publicUrl + "/devices/new?code=" + code},
                                  {"expiresInMs", qint64(m_state.codeTtl().count())},
                                  {"intervalMs", pollIntervalMs}});
         });
    post("/api/device/token", QStringLiteral("/api/device/token"),
         [this](const auto& request, auto& response) { deviceToken(request, response); });
}

// Answers one poll of the client. Anything but an approval is sent by sendOutcome, with a status
// code and a word that tell waiting from failure; an approval carries the identity, the key and
// the base URL for later calls.
void ConsoleServer::deviceToken(const httplib::Request& request, httplib::Response& response) {
    JsonBody body = JsonBody::parse(request.body);
    const QString code = body.text("code", true).value_or(QString());
    if (!body.ok()) {
        sendError(response, 400, body.error());
        return;
    }
    const ConsoleState::Redemption redemption = m_state.redeem(code);
    // The account and the key in the redemption are used only after this test, as they belong to
    // an approved code.
    if (redemption.outcome != ConsoleState::Outcome::approved) {
        sendOutcome(response, redemption.outcome);
        return;
    }
    sendJson(response, 200,
             QJsonObject{{"status", QStringLiteral("approved")},
                         {"did", redemption.account.did},
                         {"handle", redemption.account.handle},
                         {"apiKey", redemption.apiKey},
                         {"apiBase", m_publicUrl}});
}

// Approving and denying share decisionPage and differ only in the flag. The profile pattern needs
// at least one character after /u/ and takes everything that follows, slashes included, as the
// handle.
void ConsoleServer::addPageRoutes() {
    get("/devices/new", QStringLiteral("/devices/new"),
        [this](const auto& request, auto& response) { approvalPage(request, response); });
    post("/devices/approve", QStringLiteral("/devices/approve"),
         [this](const auto& request, auto& response) { decisionPage(request, response, true); });
    post("/devices/deny", QStringLiteral("/devices/deny"),
         [this](const auto& request, auto& response) { decisionPage(request, response, false); });
    get(R"(/u/(.+))", QStringLiteral("/u/"),
        [this](const auto& request, auto& response) { profilePage(request, response); });
}

// Looks the code up without changing it, so opening or reloading the page does not use it up. The
// form is shown only for a pending code; other outcomes get their result page.
void ConsoleServer::approvalPage(const httplib::Request& request, httplib::Response& response) {
    const QString code = fromStd(request.get_param_value("code"));
    const ConsoleState::Outcome outcome = m_state.locked([&](ConsoleState::Data& data) {
        const auto found = data.codes.find(code);
        if (found == data.codes.end()) return ConsoleState::Outcome::unknown;
        // Expiry is tested before the decision, so a code that was approved and has since run out
        // is shown as expired. The moment expiresAt itself already counts as expired.
        if (ConsoleState::Clock::now() >= found->second.expiresAt) {
            return ConsoleState::Outcome::expired;
        }
        return found->second.status == ConsoleState::CodeStatus::pending
                   ? ConsoleState::Outcome::pending
                   : ConsoleState::Outcome::alreadyDecided;
    });
    if (outcome != ConsoleState::Outcome::pending) {
        sendOutcomePage(response, outcome, {});
        return;
    }
    sendHtml(response, 200, HtmlPage::approval(code));
}

// The handle matters only for an approval, so a denial goes through without one. The outcome from
// the state then selects the page, which covers codes that are unknown, expired or already used.
void ConsoleServer::decisionPage(const httplib::Request& request, httplib::Response& response,
                                 bool approve) {
    const QString code = fromStd(request.get_param_value("code"));
    // Trimming comes before the length test, so a handle of blanks counts as missing and
    // surrounding spaces do not use up the limit.
    const QString handle = fromStd(request.get_param_value("handle")).trimmed();
    if (approve && (handle.isEmpty() || handle.size() > maxHandleLength)) {
        sendHtml(response, 400,
                 HtmlPage::message(QStringLiteral("Handle needed"),
                                   QStringLiteral("Enter your handle to approve the sign-in.")));
        return;
    }
    sendOutcomePage(response, approve ? m_state.approve(code, handle) : m_state.deny(code), handle);
}

// Several keys can belong to one handle, so the page shows sums over the matching accounts:
// balances of 30 and 12 appear as 42. This needs a scan, because the map is keyed by API key and
// not by handle.
void ConsoleServer::profilePage(const httplib::Request& request, httplib::Response& response) {
    const QString handle = fromStd(request.matches[1]);
    const auto totals = m_state.locked([&](ConsoleState::Data& data) {
        // The optional tells a handle without accounts, which gives a 404, from a known one whose
        // totals are 0.
        std::optional<std::pair<qint64, qint64>> sum;
        for (const auto& [key, account] : data.accounts) {
            if (account.handle != handle) continue;
            if (!sum) sum.emplace(0, 0);
            sum->first += account.earned24h;
            sum->second += account.balance;
        }
        return sum;
    });
    if (!totals) {
        sendHtml(response, 404,
                 HtmlPage::message(QStringLiteral("Unknown provider"),
                                   QStringLiteral("No provider is named %1.").arg(handle)));
        return;
    }
    sendHtml(response, 200, HtmlPage::profile(handle, totals->first, totals->second));
}

void ConsoleServer::addDownloadRoutes() {
    get("/agent/policy", QStringLiteral("/agent/policy"),
        [this](const auto&, auto& response) { policy(response); });
    get("/agent/app", QStringLiteral("/agent/app"),
        [this](const auto&, auto& response) { appArchive(response); });
    get("/agent/uninstall", QStringLiteral("/agent/uninstall"),
        [this](const auto&, auto& response) {
            // The script text is made per request because m_publicUrl may be filled in by bind,
            // after the routes have been registered.
            response.status = 200;
            response.set_content(UninstallScript::text(m_publicUrl).toStdString(),
                                 "text/x-shellscript; charset=utf-8");
        });
}

void ConsoleServer::policy(httplib::Response& response) {
    const ConsoleState::Policy policy =
        m_state.locked([](ConsoleState::Data& data) { return data.policy; });
    // A raw body replaces the whole policy object, so latest, minSupported and notice have no
    // effect while it is set; the scripted status still applies.
    if (policy.rawBody) {
        sendRaw(response, policy.status, *policy.rawBody);
        return;
    }
    QJsonObject body{{"latest", policy.latest}, {"minSupported", policy.minSupported}};
    // The field is left out, not sent as null, when there is no notice.
    if (policy.notice) body["notice"] = *policy.notice;
    sendJson(response, policy.status, body);
}

void ConsoleServer::appArchive(httplib::Response& response) {
    // The settings are copied out first, so the file is read without holding up other requests.
    const ConsoleState::AppArchive app =
        m_state.locked([](ConsoleState::Data& data) { return data.app; });
    // 0 means that no failure is simulated, and 200 is treated the same. Another status, such as
    // 503 but also 204, is sent at once and the file is not touched.
    if (app.status != 0 && app.status != 200) {
        response.status = app.status;
        response.set_content("simulated failure\n", "text/plain");
        return;
    }
    QFile file(app.path);
    // An empty path means that no archive is set up. It is tested before open, and a file that
    // cannot be opened ends in the same 404.
    if (app.path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        response.status = 404;
        response.set_content("no application archive\n", "text/plain");
        return;
    }
    response.status = 200;
    // The whole archive is held in memory while it is sent, so memory use grows with its size and
    // with parallel downloads.
    response.set_content(file.readAll().toStdString(), "application/zip");
}

// Common frame of the control routes that take a JSON body. It parses the body, runs the handler
// and sends its result: a QString becomes a 400 with that text, a ControlReply brings its own
// status and body. Handlers therefore never touch the HTTP response.
void ConsoleServer::control(const char* pattern, ControlHandler handler) {
    post(pattern, QString::fromLatin1(pattern),
         [handler = std::move(handler)](const auto& request, auto& response) {
             JsonBody body = JsonBody::parse(request.body);
             // This catches a body that cannot be parsed. Errors from reading single fields arise
             // later, inside the handler, which has to check for them before it changes the state.
             if (!body.ok()) return sendError(response, 400, body.error());
             const ControlResult result = handler(body);
             if (const auto* error = std::get_if<QString>(&result))
                 return sendError(response, 400, *error);
             const auto& reply = std::get<ControlReply>(result);
             sendJson(response, reply.status, reply.body);
         });
}

void ConsoleServer::addControlRoutes() {
    // Registered with post instead of control because it has no fields to read, so the request
    // body is ignored.
    post("/control/reset", QStringLiteral("/control/reset"), [this](const auto&, auto& response) {
        m_state.reset();
        sendJson(response, 200, QJsonObject{});
    });
    control("/control/account", [this](JsonBody& body) -> ControlResult {
        const QString did = body.text("did", true).value_or(QString());
        const QString handle = body.text("handle", true).value_or(QString());
        const QString key = body.text("apiKey", true).value_or(QString());
        const auto earned = body.integer("earned24h");
        const auto balance = body.integer("balance");
        const auto trust = body.text("trustLevel");
        const auto version = body.text("agentVersion");
        // All fields are read before this check, so a bad one anywhere leaves the accounts
        // unchanged.
        if (auto error = fault(body, key.isEmpty(), QStringLiteral("apiKey must not be empty")))
            return *error;
        m_state.locked([&](ConsoleState::Data& data) {
            // The lookup creates the account if the key is new, so one route both adds and edits.
            // The optional fields keep their values when absent: a later call with balance 50 and
            // no earned24h changes the balance alone, but did and handle are written each time.
            ConsoleState::Account& account = data.accounts[key];
            account.did = did;
            account.handle = handle;
            if (earned) account.earned24h = *earned;
            if (balance) account.balance = *balance;
            if (trust) account.trustLevel = *trust;
            if (version) account.agentVersion = *version;
        });
        return ControlReply{};
    });
    // Does what the approval page does, without a browser: the same trimming, the same length
    // limit and the same call to approve. The reply uses the status codes of the token route, for
    // instance 410 for an expired code.
    control("/control/approve", [this](JsonBody& body) -> ControlResult {
        const QString code = body.text("code", true).value_or(QString());
        const QString handle = body.text("handle", true).value_or(QString()).trimmed();
        if (auto error = fault(body, handle.isEmpty() || handle.size() > maxHandleLength,
                               QStringLiteral("handle must not be empty")))
            return *error;
        const ConsoleState::Outcome outcome = m_state.approve(code, handle);
        return ControlReply{outcomeStatus(outcome), {{"status", outcomeName(outcome)}}};
    });
    control("/control/deny", [this](JsonBody& body) -> ControlResult {
        const QString code = body.text("code", true).value_or(QString());
        if (auto error = fault(body)) return *error;
        const ConsoleState::Outcome outcome = m_state.deny(code);
        // As on the browser page, a denial is the wanted result here, so it answers 200; the other
        // outcomes keep their usual codes.
        return ControlReply{outcome == ConsoleState::Outcome::denied ? 200 : outcomeStatus(outcome),
                            {{"status", outcomeName(outcome)}}};
    });
    get("/control/pending", QStringLiteral("/control/pending"),
        [this](const auto&, auto& response) {
            sendJson(response, 200,
                     QJsonObject{{"codes", QJsonArray::fromStringList(m_state.pendingCodes())}});
        });
    get("/control/state", QStringLiteral("/control/state"),
        [this](const auto&, auto& response) { sendJson(response, 200, m_state.snapshot()); });
    get("/control/bug-reports", QStringLiteral("/control/bug-reports"),
        [this](const auto&, auto& response) {
            // The list is built inside the locked call, since a report that arrives during the
            // loop would change the container being walked.
            const QJsonArray reports = m_state.locked([](ConsoleState::Data& data) {
                QJsonArray list;
                for (const ConsoleState::BugReport& report : data.bugReports) {
                    list.append(
                        QJsonObject{{"size", report.size},
                                    {"sha256", report.sha256},
                                    {"note", report.note ? QJsonValue(*report.note) : QJsonValue()},
                                    {"contentType", report.contentType}});
                }
                return list;
            });
            sendJson(response, 200, QJsonObject{{"reports", reports}});
        });
}

void ConsoleServer::addAnswerControlRoutes() {
    using Answer = ConsoleState::Override ConsoleState::Data::*;
    // The two routes differ only in the member of Data they write, so a pointer to member stands
    // for the target and one handler body serves both.
    for (const auto& [pattern, field] :
         {std::pair<const char*, Answer>{"/control/status", &ConsoleState::Data::statusAnswer},
          {"/control/bug-report", &ConsoleState::Data::bugReportAnswer}}) {
        // field is captured by value, because the list it comes from is gone once the loop ends,
        // while the handler lives as long as the server.
        control(pattern, [this, field](JsonBody& body) -> ControlResult {
            QString error;
            const auto answer = readOverride(body, error);
            if (!answer) return error;
            // The whole override is replaced and not merged, so an object without any of the
            // fields brings back the normal answer.
            m_state.locked([&](ConsoleState::Data& data) { data.*field = *answer; });
            return ControlReply{};
        });
    }
    // Unlike the agent route, this sets the state even while a serve failure is scripted, so a
    // test can change the state the agent reads and still have its own changes refused.
    control("/control/serve", [this](JsonBody& body) -> ControlResult {
        const QString state = body.text("state", true).value_or(QString());
        if (auto error = fault(body, !validServeState(state),
                               QStringLiteral("state must be paused or serving")))
            return *error;
        m_state.locked([&](ConsoleState::Data& data) { data.serveState = state; });
        return ControlReply{200, {{"state", state}}};
    });
    control("/control/serve-failure", [this](JsonBody& body) -> ControlResult {
        // -1 fails the range test below, so a missing status can neither set nor clear a failure.
        const qint64 status = body.integer("status", true).value_or(-1);
        const QString failure = body.text("error").value_or(QStringLiteral("serve failed"));
        // 0 clears the failure. Otherwise only 400 to 599 is allowed, because the agent route
        // sends this status with an error body.
        if (auto error = fault(body, status != 0 && (status < 400 || status > 599),
                               QStringLiteral("status must be 0 or an HTTP error status")))
            return *error;
        // The failure stays in force for later serve requests and is not used up by the first one;
        // sending status 0 ends it.
        m_state.locked([&](ConsoleState::Data& data) {
            data.serveFailure = ConsoleState::ServeFailure{int(status), failure};
        });
        return ControlReply{};
    });
    control("/control/standing", [this](JsonBody& body) -> ControlResult {
        const bool bad = body.boolean("badStanding", true).value_or(false);
        const QString reason = body.text("reason").value_or(QString());
        if (auto error = fault(body)) return *error;
        // Flag and reason are written together, and a call without a reason empties the old one,
        // so an earlier text does not reappear with a new bad standing.
        m_state.locked([&](ConsoleState::Data& data) {
            data.badStanding = bad;
            data.standingReason = reason;
        });
        return ControlReply{};
    });
    control("/control/policy", [this](JsonBody& body) -> ControlResult {
        // Starts from a fresh Policy, so fields that are left out return to their defaults instead
        // of keeping what an earlier call set.
        ConsoleState::Policy policy;
        policy.latest = body.text("latest").value_or(policy.latest);
        policy.minSupported = body.text("minSupported").value_or(policy.minSupported);
        policy.notice = body.text("notice");
        const qint64 status = body.integer("status").value_or(200);
        policy.rawBody = body.text("rawBody");
        if (auto error = fault(body, !validStatus(status), badStatusText)) return *error;
        // Narrowed only after the range check, so a large 64-bit number cannot wrap into a status
        // that looks valid.
        policy.status = int(status);
        m_state.locked([&](ConsoleState::Data& data) { data.policy = policy; });
        return ControlReply{};
    });
    control("/control/app", [this](JsonBody& body) -> ControlResult {
        ConsoleState::AppArchive app;
        app.path = body.text("path").value_or(QString());
        // 0 is allowed here besides the HTTP codes, as it tells appArchive to serve the file
        // normally.
        const qint64 status = body.integer("status").value_or(0);
        if (auto error = fault(body, status != 0 && !validStatus(status), badStatusText))
            return *error;
        app.status = int(status);
        // Path and status are replaced together. A call that gives only a status thus empties the
        // path, and the path must be sent again to serve the archive afterwards.
        m_state.locked([&](ConsoleState::Data& data) { data.app = app; });
        return ControlReply{};
    });
}
