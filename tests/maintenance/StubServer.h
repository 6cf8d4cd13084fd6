#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <QByteArray>
#include <QString>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A loopback HTTP server whose answers a test sets per path, for the byte-level cases the
// simulated console does not produce (bodies cut short, endless bodies). Records every request.
class StubServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        // Announces twice the body's length and closes after the body.
        bool cutShort = false;
        // Streams this many bytes instead of `body`.
        qint64 streamBytes = 0;
        // Sends `body` one byte per interval, its whole length announced.
        std::chrono::milliseconds drip{0};
    };
    struct Request {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> headers;
        QByteArray body;
        bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
        std::string header(const std::string& name) const;
    };

    StubServer();
    ~StubServer();
    StubServer(const StubServer&) = delete;
    StubServer& operator=(const StubServer&) = delete;

    QString baseUrl() const { return m_baseUrl; }
    // Paths without a reply answer 404.
    void reply(const std::string& path, Reply reply);
    std::vector<Request> requests() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    QString m_baseUrl;
    mutable std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    std::vector<Request> m_requests;
};
