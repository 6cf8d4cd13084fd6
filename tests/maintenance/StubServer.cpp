/*
 * Answers HTTP requests on a free loopback port from a table of replies and keeps a copy of what
 * it received. The constructor returns once the listening thread runs, so a test can use baseUrl()
 * at once and set replies at any time. The handler runs on the server's threads, so the reply
 * table and the request list are shared under one mutex.
 */
#include "StubServer.h"

#include <httplib.h>

// Names are compared exactly, case included, because the copied map uses plain string order. A
// missing header gives an empty string, which hasHeader tells apart from an empty value.
std::string StubServer::Request::header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

StubServer::StubServer()
    : m_server(std::make_unique<httplib::Server>()) {
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        Reply reply;
        {
            // The lock covers only the bookkeeping. The reply is copied out, so a slow body does
            // not block reply() or requests().
            std::lock_guard lock(m_mutex);
            Request seen{request.method, request.path, {}, QByteArray::fromStdString(request.body)};
            for (const auto& [name, value] : request.headers)
                seen.headers.emplace(name, value);
            // Recorded before the lookup, so requests answered with 404 are listed too.
            m_requests.push_back(seen);
            const auto it = m_replies.find(request.path);
            if (it == m_replies.end()) {
                response.status = 404;
                return;
            }
            reply = it->second;
        }
        response.status = reply.status;
        // The first matching mode wins: streamBytes, then drip, then cutShort, then a plain body.
        if (reply.streamBytes > 0) {
            const auto total = static_cast<size_t>(reply.streamBytes);
            response.set_content_provider(
                total, "application/octet-stream",
                [](size_t offset, size_t length, httplib::DataSink& sink) {
                    static const std::string chunk(64 * 1024, 'x');
                    (void)offset;
                    // httplib calls this again until the total is reached, so 100 MB leave in 1600
                    // pieces of 64 KiB without being held in memory.
                    return sink.write(chunk.data(), std::min(length, chunk.size()));
                });
        } else if (reply.drip.count() > 0) {
            const std::string body = reply.body.toStdString();
            response.set_content_provider(
                body.size(), "application/octet-stream",
                [body, drip = reply.drip](size_t offset, size_t, httplib::DataSink& sink) {
                    // One byte per call: 4096 bytes at 20 ms take about 82 seconds.
                    std::this_thread::sleep_for(drip);
                    return sink.write(body.data() + offset, 1);
                });
        } else if (reply.cutShort) {
            const std::string body = reply.body.toStdString();
            response.set_content_provider(body.size() * 2, "text/plain",
                                          [body](size_t offset, size_t, httplib::DataSink& sink) {
                                              // Returning false ends the response early, at half
                                              // of the announced length.
                                              if (offset >= body.size()) return false;
                                              return sink.write(body.data() + offset,
                                                                body.size() - offset);
                                          });
        } else {
            response.set_content(reply.body.toStdString(), "application/octet-stream");
        }
    };
    // One request per connection: stopping never waits for an idle keep-alive connection.
    m_server->set_keep_alive_max_count(1);
    m_server->Get(".*", handle);
    m_server->Post(".*", handle);
    const int port = m_server->bind_to_any_port("127.0.0.1");
    m_baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // The socket already listens: requests queue until the loop below accepts them.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() before the loop has marked itself running is ignored, and the loop would then
    // never end: a test that sends nothing must still be able to destroy the server.
    while (!m_server->is_running())
        std::this_thread::yield();
}

StubServer::~StubServer() {
    m_server->stop();
    // The thread uses m_server, so it must end before the members are destroyed.
    m_thread.join();
}

void StubServer::reply(const std::string& path, Reply reply) {
    std::lock_guard lock(m_mutex);
    m_replies[path] = std::move(reply);
}

std::vector<StubServer::Request> StubServer::requests() const {
    // Returns a copy, which later requests do not change.
    std::lock_guard lock(m_mutex);
    return m_requests;
}
