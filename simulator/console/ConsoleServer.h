#pragma once

#include "ConsoleState.h"
#include "JsonBody.h"

#include <functional>
#include <httplib.h>
#include <optional>
#include <QJsonObject>
#include <QString>
#include <variant>

// The console's HTTP endpoints over the shared state: the agent API, the pages the owner opens
// in a browser, the downloads of the application, and the control endpoints tests steer.
class ConsoleServer {
public:
    explicit ConsoleServer(ConsoleState& state, QString publicUrl);

    // Binds to loopback; returns the chosen port, or nothing when it cannot bind.
    std::optional<int> bind(int port);
    // Serves until stop(); false when serving could not start.
    bool run();
    void stop();

    QString baseUrl() const { return m_baseUrl; }

private:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    using AccountHandler =
        std::function<void(const httplib::Request&, httplib::Response&, const QString& apiKey)>;

    void get(const char* pattern, const QString& name, Handler handler);
    void post(const char* pattern, const QString& name, Handler handler);
    // A control route: the body must be a JSON object; the handler reads and checks its fields
    // and gives the answer, or the text of a 400.
    struct ControlReply {
        int status = 200;
        QJsonObject body;
    };
    using ControlResult = std::variant<ControlReply, QString>;
    using ControlHandler = std::function<ControlResult(JsonBody& body)>;
    void control(const char* pattern, ControlHandler handler);
    // Routes that need a known bearer key; others get 401.
    Handler authorized(AccountHandler handler);

    void addAgentRoutes();
    void addDeviceRoutes();
    void addPageRoutes();
    void addDownloadRoutes();
    void addControlRoutes();
    void addAnswerControlRoutes();

    void agentStatus(const httplib::Request& request, httplib::Response& response,
                     const QString& apiKey);
    void bugReport(const httplib::Request& request, httplib::Response& response);
    void deviceToken(const httplib::Request& request, httplib::Response& response);
    void approvalPage(const httplib::Request& request, httplib::Response& response);
    void decisionPage(const httplib::Request& request, httplib::Response& response, bool approve);
    void profilePage(const httplib::Request& request, httplib::Response& response);
    void policy(httplib::Response& response);
    void appArchive(httplib::Response& response);

    ConsoleState& m_state;
    httplib::Server m_server;
    QString m_publicUrl;
    QString m_baseUrl;
};
