#include "core/base/HttpClient.h"

#include "LoopbackHttpServer.h"
#include "RunTask.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/socket.h>

using namespace std::chrono_literals;

TEST(HttpClient, RedirectRule) {
    const QUrl origin("https://console.test/api/agent/status");
    const struct {
        const char* name;
        QUrl from;
        QUrl to;
        bool withCredential;
        bool allowed;
    } cases[] = {
        {"same origin, other path", origin, QUrl("https://console.test/v2/status"), true, true},
        {"same origin, default port spelled out", origin, QUrl("https://console.test:443/x"), true,
         true},
        {"host in other case", origin, QUrl("https://CONSOLE.test/x"), true, true},
        {"other host", origin, QUrl("https://elsewhere.test/x"), true, false},
        {"other port", origin, QUrl("https://console.test:8443/x"), true, false},
        {"sub-domain", origin, QUrl("https://a.console.test/x"), true, false},
        {"https to http", origin, QUrl("http://console.test/x"), true, false},
        {"http to https", QUrl("http://console.test/"), QUrl("https://console.test/x"), true,
         false},
        {"other host without credential", origin, QUrl("https://cdn.test/x"), false, true},
        {"https to http without credential", origin, QUrl("http://cdn.test/x"), false, false},
        {"a later https hop to http", QUrl("https://cdn.test/"), QUrl("http://cdn.test/x"), false,
         false},
        {"http to http without credential", QUrl("http://a.test/"), QUrl("http://b.test/"), false,
         true},
        {"file URL", origin, QUrl("file:///etc/passwd"), false, false},
        {"ftp URL", origin, QUrl("ftp://console.test/x"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HttpClient::redirectAllowed(c.from, c.from, c.to, c.withCredential), c.allowed);
    }
}

// The console answers with a redirect to a server on another port: a request that carries
// the key never reaches it; one without a credential still follows.
TEST(HttpClient, TheCredentialNeverFollowsARedirectToAnotherOrigin) {
    const struct {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool followed;
    } cases[] = {
        {"bearer key", {{"Authorization", "Bearer secret-key"}}, false},
        {"header name in lower case", {{"authorization", "Bearer secret-key"}}, false},
        {"cookie", {{"Cookie", "session=secret"}}, false},
        {"no credential", {}, true},
    };
    for (const int status : {301, 302, 303, 307, 308}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << status << " " << c.name);
            LoopbackHttpServer console;
            LoopbackHttpServer elsewhere;
            elsewhere.setResponse({200, R"({"ok": true})"});
            console.setResponse({status,
                                 {},
                                 "text/plain",
                                 0ms,
                                 {{"Location", elsewhere.baseUrl().toUtf8() + "/x"}}});

            HttpRequest request;
            request.url = QUrl(console.baseUrl() + "/api/agent/status");
            request.headers = c.headers;
            const auto response = runTask(HttpClient::send(request), 5s);
            ASSERT_TRUE(response.has_value());
            EXPECT_EQ(console.requests().size(), 1);
            if (c.followed) {
                EXPECT_TRUE(response->ok());
                EXPECT_EQ(elsewhere.requests().size(), 1);
                continue;
            }
            EXPECT_FALSE(response->received);
            EXPECT_TRUE(response->error.startsWith("redirect to "))
                << response->error.toStdString();
            // A followed request may land after the reply has failed: give it the chance.
            EXPECT_FALSE(waitUntil([&] { return !elsewhere.requests().isEmpty(); }, 300ms));
        }
    }
}

// Whatever a header value came from, a control character in it fails the request before
// anything is sent, so it can never add a header or a request of its own.
TEST(HttpClient, AControlCharacterInAHeaderValueSendsNothing) {
    LoopbackHttpServer server;
    for (const QByteArray& value :
         {QByteArray("k\r\nX-Injected: 1"), QByteArray("k\nx"), QByteArray("k\rx"),
          QByteArray("k\0x", 3), QByteArray("k\x7f")}) {
        SCOPED_TRACE(value.toPercentEncoding().constData());
        HttpRequest request;
        request.url = QUrl(server.baseUrl() + "/api/agent/status");
        request.headers = {{"Authorization", "Bearer " + value}};
        const auto response = runTask(HttpClient::send(request));
        ASSERT_TRUE(response.has_value());
        EXPECT_FALSE(response->received);
        EXPECT_FALSE(response->error.isEmpty());
    }
    EXPECT_TRUE(server.requests().isEmpty());

    HttpRequest plain;
    plain.url = QUrl(server.baseUrl() + "/api/agent/status");
    plain.headers = {{"X-Tarnix-Note", "tabs\tand spaces are fine"}};
    ASSERT_TRUE(runTask(HttpClient::send(plain)).value().ok());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().headers.value("x-tarnix-note"),
              "tabs\tand spaces are fine");
}

namespace {

// Answers every request with a status line and headers, then `chunk` body bytes per tick until
// `length`: by default one byte, never stalled, never done.
class DrippingServer : public QObject {
public:
    explicit DrippingServer(int chunk = 1, qint64 length = 100000) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this, chunk, length] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length) +
                          "\r\n\r\n");
            auto* drip = new QTimer(socket);
            auto sent = std::make_shared<qint64>(0);
            connect(drip, &QTimer::timeout, socket, [socket, chunk, length, sent] {
                const qint64 size = std::min<qint64>(chunk, length - *sent);
                socket->write(QByteArray(size, 'x'));
                *sent += size;
            });
            drip->start(50);
        });
    }
    QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

private:
    QTcpServer m_server;
};

} // namespace

TEST(HttpClient, ADrippingServerHitsTheDeadline) {
    DrippingServer server;
    HttpRequest request;
    request.url = QUrl(server.baseUrl() + "/app.zip");
    request.timeout = 10s;
    request.deadline = 400ms;
    const auto response = runTask(HttpClient::send(request), 5s);
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->received);
    EXPECT_EQ(response->error, "no complete answer within 0 s");
    // Qt tears an aborted transfer down through deferred deletions: give them a loop to run in
    // before the process ends, or they are reported as leaks.
    waitUntil([] { return false; }, 200ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Once the answer has begun, each window must bring the minimum rate: a drip fails long before
// the deadline, while a steady stream and a server slow to begin are left alone.
TEST(HttpClient, ATransferBelowTheMinimumRateFails) {
    const auto withRate = [](const QString& url) {
        HttpRequest request;
        request.url = QUrl(url + "/app.zip");
        request.timeout = 10s;
        request.deadline = 10s;
        request.minBytesPerSecond = 1000;
        request.rateWindow = 300ms;
        return request;
    };
    {
        SCOPED_TRACE("one byte a tick");
        DrippingServer server;
        const auto response = runTask(HttpClient::send(withRate(server.baseUrl())), 5s);
        ASSERT_TRUE(response.has_value());
        EXPECT_FALSE(response->received);
        EXPECT_EQ(response->error, "slower than 1000 bytes a second over 0.3 s");
    }
    {
        SCOPED_TRACE("eight times the rate");
        DrippingServer server(400, 8000);
        const auto response = runTask(HttpClient::send(withRate(server.baseUrl())), 5s);
        ASSERT_TRUE(response.has_value());
        EXPECT_TRUE(response->ok()) << response->error.toStdString();
        EXPECT_EQ(response->body.size(), 8000);
    }
    {
        SCOPED_TRACE("headers after several windows");
        LoopbackHttpServer server;
        server.setResponse({200, "whole", "text/plain", 1s});
        const auto response = runTask(HttpClient::send(withRate(server.baseUrl())), 5s);
        ASSERT_TRUE(response.has_value());
        EXPECT_TRUE(response->ok()) << response->error.toStdString();
    }
    waitUntil([] { return false; }, 200ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(HttpClient, ABodyOverTheDefaultCapIsNotReceived) {
    LoopbackHttpServer server;
    server.setResponse({200, QByteArray(1024 * 1024 + 1, 'x')});
    HttpRequest request;
    request.url = QUrl(server.baseUrl() + "/api/agent/status");
    const auto response = runTask(HttpClient::send(request));
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->received);

    server.setResponse({200, QByteArray(1024 * 1024, 'x')});
    EXPECT_TRUE(runTask(HttpClient::send(request)).value().ok());
}

// A body without a length ends when the connection does; a connection reset before that end
// is a body cut short, and must never count as a whole one (an uninstall script, say).
TEST(HttpClient, ABodyWithoutLengthCutByAResetIsNotReceived) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\necho first half\n");
            socket->waitForBytesWritten(1000);
            const linger reset{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                         sizeof reset);
            socket->abort();
        });
    });
    HttpRequest request;
    request.url =
        QUrl(QStringLiteral("http://127.0.0.1:%1/agent/uninstall").arg(server.serverPort()));
    request.requireFramedBody = true;
    const auto response = runTask(HttpClient::send(request), 10s);
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->received) << response->body.constData();

    // A length or chunks frame the body, and then it is whole.
    LoopbackHttpServer framed;
    framed.setResponse({200, "echo whole\n", "text/plain"});
    request.url = QUrl(framed.baseUrl() + "/agent/uninstall");
    EXPECT_TRUE(runTask(HttpClient::send(request)).value().ok());
}

namespace {

// A key and a self-signed certificate for 127.0.0.1, made with openssl for one test.
class SelfSignedCertificate {
public:
    SelfSignedCertificate() {
        QProcess openssl;
        openssl.start("/usr/bin/openssl",
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", key(), "-out", certificate(), "-days", "1", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        openssl.waitForFinished(30000);
        QFile pem(certificate());
        if (pem.open(QIODevice::ReadOnly)) m_certificates = QSslCertificate::fromDevice(&pem);
    }
    QString key() const { return m_folder.filePath("key.pem"); }
    QString certificate() const { return m_folder.filePath("cert.pem"); }
    const QList<QSslCertificate>& certificates() const { return m_certificates; }

private:
    QTemporaryDir m_folder;
    QList<QSslCertificate> m_certificates;
};

// Debian's HTTP/2 server (nghttpd) on a free loopback port, over TLS, answering from a folder
// of files with neither Content-Length nor chunks.
class Http2Server {
public:
    Http2Server() {
        QDir(m_folder.path()).mkpath("docs");
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
        probe.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("/usr/sbin/nghttpd",
                        {"--no-content-length", "--address=127.0.0.1", "--htdocs=" + docs(),
                         QString::number(m_port), m_tls.key(), m_tls.certificate()});
        waitUntil([this] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            return socket.waitForConnected(200);
        });
    }
    ~Http2Server() {
        m_process.kill();
        m_process.waitForFinished();
    }

    QString docs() const { return m_folder.filePath("docs"); }
    QString baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    const QList<QSslCertificate>& certificates() const { return m_tls.certificates(); }
    void kill() { m_process.kill(); }

    HttpRequest request(const QString& path) const {
        HttpRequest request;
        request.url = QUrl(baseUrl() + path);
        request.requireFramedBody = true;
        return request;
    }

private:
    SelfSignedCertificate m_tls;
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    QProcess m_process;
};

// Trusts the test's certificate in this process until it goes. Qt pools connections by host and
// port whatever a request's TLS settings, so the trust is the process's, and the pool is emptied
// on both sides.
class TrustedForThisTest {
public:
    explicit TrustedForThisTest(const QList<QSslCertificate>& certificates)
        : m_previous(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration trusting = m_previous;
        trusting.addCaCertificates(certificates);
        QSslConfiguration::setDefaultConfiguration(trusting);
        HttpClient::shared().clearConnectionCache();
    }
    ~TrustedForThisTest() {
        QSslConfiguration::setDefaultConfiguration(m_previous);
        HttpClient::shared().clearConnectionCache();
    }
    TrustedForThisTest(const TrustedForThisTest&) = delete;
    TrustedForThisTest& operator=(const TrustedForThisTest&) = delete;

private:
    QSslConfiguration m_previous;
};

// Takes every byte; the first one runs `onFirst`.
class WatchingSink : public QIODevice {
public:
    explicit WatchingSink(std::function<void()> onFirst = {})
        : m_onFirst(std::move(onFirst)) {
        open(QIODevice::WriteOnly);
    }
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        if (written == 0 && size > 0 && m_onFirst) m_onFirst();
        written += size;
        return size;
    }

private:
    std::function<void()> m_onFirst;
};

void writeDoc(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

} // namespace

// An HTTP/2 answer needs no length: the stream's end frames it, in memory and streamed.
TEST(HttpClient, AnHttp2StreamThatEndsCleanlyIsAWholeBody) {
    Http2Server server;
    ASSERT_FALSE(server.certificates().isEmpty());
    const QByteArray script = "echo removing\n";
    writeDoc(server.docs() + "/uninstall", script);
    const TrustedForThisTest trust(server.certificates());
    const auto inMemory = runTask(HttpClient::send(server.request("/uninstall")), 10s);
    ASSERT_TRUE(inMemory.has_value());
    EXPECT_TRUE(inMemory->ok()) << inMemory->error.toStdString();
    EXPECT_EQ(inMemory->body, script);

    const QByteArray archive(3 * 1024 * 1024 + 17, 'z');
    writeDoc(server.docs() + "/app.zip", archive);
    WatchingSink sink;
    HttpRequest streamed = server.request("/app.zip");
    streamed.sink = &sink;
    streamed.maxBodyBytes = archive.size();
    const auto toSink = runTask(HttpClient::send(streamed), 10s);
    ASSERT_TRUE(toSink.has_value());
    EXPECT_TRUE(toSink->ok()) << toSink->error.toStdString();
    EXPECT_EQ(sink.written, archive.size());
}

// A stream the server never ended (here its process dies mid-body) is not a whole body.
TEST(HttpClient, AnHttp2StreamCutOffIsNotReceived) {
    Http2Server server;
    const QString big = server.docs() + "/app.zip";
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(256) * 1024 * 1024));
    }
    const TrustedForThisTest trust(server.certificates());
    WatchingSink sink([&server] { server.kill(); });
    HttpRequest request = server.request("/app.zip");
    request.sink = &sink;
    request.maxBodyBytes = qint64(1) << 30;
    const auto response = runTask(HttpClient::send(request), 10s);
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->received) << sink.written << " bytes";
    EXPECT_GT(sink.written, 0);
}

// Qt reports a stream reset mid-body with NO_ERROR as no error at all, one with a server error
// beside the 200 it already had, and a stream that ends short of its Content-Length as whole:
// each is a body cut off, never a whole one. nghttpd cannot be made to cut a stream, so a small
// server on Python's h2 library does.
TEST(HttpClient, AnHttp2StreamCutMidBodyIsNotReceived) {
    const SelfSignedCertificate tls;
    const TrustedForThisTest trust(tls.certificates());
    for (const char* cut : {"NO_ERROR", "INTERNAL_ERROR", "CANCEL", "PROTOCOL_ERROR", "SHORT"}) {
        SCOPED_TRACE(cut);
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("/usr/bin/python3", {TARNIX_SOURCE_DIR "/tests/base/h2_cutting_server.py",
                                          tls.key(), tls.certificate(), cut});
        ASSERT_TRUE(server.waitForReadyRead(10000));
        const int port = server.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
        HttpRequest request;
        request.url = QUrl(QStringLiteral("https://127.0.0.1:%1/agent/uninstall").arg(port));
        request.requireFramedBody = true;
        const auto response = runTask(HttpClient::send(request), 10s);
        server.kill();
        server.waitForFinished();
        ASSERT_TRUE(response.has_value());
        EXPECT_FALSE(response->received) << response->body.constData();
    }
}
