/*
 * Reads or changes the console's serve switch with a single request. Both commands get a client
 * from the saved session, send the request and let report turn the reply into output and an exit
 * status: 0 for a valid answer, 1 for a missing session, an unusable address or a bad reply.
 */
#include "ServeSwitchCommand.h"

#include "AgentSession.h"
#include "ConsoleClient.h"
#include "Output.h"

#include <memory>
#include <QJsonObject>

namespace {

const QString switchPath = QStringLiteral("/api/agent/serve");

// A client for the signed-in account, or nothing after telling the user why not.
std::unique_ptr<ConsoleClient> signedInClient() {
    const auto session = AgentSession::load();
    if (!session || session->apiKey.isEmpty()) {
        Output::error(QStringLiteral("not signed in: no usable session at %1; run "
                                     "`tarnix agent pair --console URL` first")
                          .arg(AgentSession::path()));
        return nullptr;
    }
    // The session's own address comes first; the environment is used only when the session has
    // none.
    const QString base =
        session->apiBase.isEmpty() ? qEnvironmentVariable("TARNIX_CONSOLE") : session->apiBase;
    if (!ConsoleClient::isUsableBase(base)) {
        Output::error(
            QStringLiteral("no usable console address in the session (\"%1\")").arg(base));
        return nullptr;
    }
    return std::make_unique<ConsoleClient>(base, session->apiKey);
}

// Prints the state only if it is one of the two known words, so a script reading standard output
// never gets another value from here.
int report(const ConsoleClient::Reply& reply) {
    if (!reply.ok()) {
        Output::error(reply.errorDetail());
        return 1;
    }
    const QString state = reply.json().value(QStringLiteral("state")).toString();
    if (state != u"paused" && state != u"serving") {
        Output::error(QStringLiteral("unexpected answer from the console: %1")
                          .arg(QString::fromUtf8(reply.body).trimmed()));
        return 1;
    }
    Output::line(state);
    return 0;
}

} // namespace

int ServeSwitchCommand::active() {
    const auto client = signedInClient();
    return client ? report(client->getAndWait(switchPath)) : 1;
}

// What gets printed is the state the console answers with, not the one asked for.
int ServeSwitchCommand::set(const QString& state) {
    const auto client = signedInClient();
    return client ? report(client->postAndWait(switchPath, {{QStringLiteral("state"), state}})) : 1;
}
