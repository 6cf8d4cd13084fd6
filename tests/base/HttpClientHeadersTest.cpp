#include "core/base/HttpClient.h"
#include "LoopbackHttpServer.h"
#include "RunTask.h"

#include <gtest/gtest.h>

// Whatever a header value came from, a control character in it fails the request before
// anything is sent, so it can never add a header or a request of its own.
TEST(HttpClientHeaders, AControlCharacterInAValueSendsNothing) {
    LoopbackHttpServer server;
    for (const QByteArray value :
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
