/*
 * Follows a device code from issue to decision to redemption, as a pairing client, a control
 * script and a person in a browser would see it. A client asks for a code and polls the token
 * endpoint, while approval or denial arrives through /control or through the HTML form. The status
 * of the poll tells the state of the code: 202 pending, 200 approved, 403 denied, 410 expired, 404
 * unknown or already redeemed. Redeeming an approved code yields the API key that the agent
 * endpoints then accept.
 */
#include "SimulatorConsole.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {

QJsonObject json(const SimulatorConsole::Reply& reply) {
    return QJsonDocument::fromJson(reply.body).object();
}

// Leaves the code pending. If the request fails the result is an empty string, which shows up in
// the checks that use it.
QString newCode(const SimulatorConsole& console) {
    return json(console.post("/api/device/code", {})).value("code").toString();
}

// Returns the whole reply because callers need the status as well as the body. Calling it on an
// approved code uses that code up, so a test can do so only once per code.
SimulatorConsole::Reply token(const SimulatorConsole& console, const QString& code) {
    return console.post("/api/device/token", {{"code", code}});
}

SimulatorConsole::Reply submitForm(const SimulatorConsole& console, const QString& path,
                                   const QString& code, const QString& handle) {
    // Both values are percent-encoded, because a raw "&" in a handle would end the field early and
    // a space is not allowed in a form body.
    const QByteArray form =
        "code=" + QUrl::toPercentEncoding(code) + "&handle=" + QUrl::toPercentEncoding(handle);
    return console.send("POST", path, form,
                        {{"Content-Type", "application/x-www-form-urlencoded"}});
}

// Returns a list so that a comparison with one code also proves that no other code is waiting.
QStringList pending(const SimulatorConsole& console) {
    QStringList codes;
    for (const auto& code : json(console.get("/control/pending")).value("codes").toArray()) {
        codes.append(code.toString());
    }
    return codes;
}

class ConsoleDeviceFlow : public ::testing::Test {
protected:
    TempHome home;
    // Started without options, so there is no key from the command line; keys used in these tests
    // come from redeemed codes.
    SimulatorConsole console;

    void SetUp() override { ASSERT_TRUE(console.running()); }
};

TEST_F(ConsoleDeviceFlow, ApprovedCodeYieldsAWorkingKeyOnce) {
    const auto issued = console.post("/api/device/code", {});
    ASSERT_EQ(issued.status, 200);
    const QJsonObject grant = json(issued);
    const QString code = grant.value("code").toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{4}-[0-9]{4}$")).match(code).hasMatch())
        << code.toStdString();
    EXPECT_EQ(grant.value("verificationUrl").toString(),
              console.baseUrl() + "/devices/new?code=" + code);
    // 600000 ms is a lifetime of ten minutes.
    EXPECT_EQ(grant.value("expiresInMs").toInt(), 600000);
    EXPECT_EQ(grant.value("intervalMs").toInt(), 500);
    EXPECT_EQ(pending(console), QStringList{code});

    // Polling before the decision answers 202 and does not use the code up, as the same code is
    // redeemed further down.
    const auto waiting = token(console, code);
    EXPECT_EQ(waiting.status, 202);
    EXPECT_EQ(json(waiting).value("status").toString(), "pending");

    const auto approved =
        console.post("/control/approve", {{"code", code}, {"handle", "alice.test"}});
    EXPECT_EQ(approved.status, 200);
    // A code leaves the pending list when it is decided, not when it is redeemed.
    EXPECT_TRUE(pending(console).isEmpty());

    const auto redeemed = token(console, code);
    ASSERT_EQ(redeemed.status, 200);
    const QJsonObject session = json(redeemed);
    EXPECT_EQ(session.value("status").toString(), "approved");
    EXPECT_EQ(session.value("handle").toString(), "alice.test");
    EXPECT_TRUE(session.value("did").toString().startsWith("did:plc:"));
    EXPECT_EQ(session.value("apiBase").toString(), console.baseUrl());
    // The key is tried against the agent API next, which ties this flow to a real account.
    const QByteArray key = session.value("apiKey").toString().toUtf8();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(console.get("/api/agent/status", key).status, 200);

    EXPECT_EQ(token(console, code).status, 404) << "a code is redeemed only once";
    // After redemption the code is forgotten, so a second approval cannot attach another handle to
    // it.
    EXPECT_EQ(console.post("/control/approve", {{"code", code}, {"handle", "mallory.test"}}).status,
              404);
}

TEST_F(ConsoleDeviceFlow, DeniedCodeStaysDeniedAndUnknownCodesAreNamed) {
    const QString code = newCode(console);
    ASSERT_EQ(console.post("/control/deny", {{"code", code}}).status, 200);
    // Asks twice because a denial, unlike an approval, is not used up by the first answer.
    for (int i = 0; i < 2; ++i) {
        const auto answer = token(console, code);
        EXPECT_EQ(answer.status, 403);
        EXPECT_EQ(json(answer).value("status").toString(), "denied");
    }
    // 409 tells a code that is already decided from one that does not exist, which gets 404.
    EXPECT_EQ(console.post("/control/approve", {{"code", code}, {"handle", "a.test"}}).status, 409);

    const auto unknown = token(console, QStringLiteral("ZZZZ-0000"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(json(unknown).value("status").toString(), "unknown");
    EXPECT_EQ(console.post("/control/deny", {{"code", "ZZZZ-0000"}}).status, 404);
    // This body is not JSON and the next one has a number as its code. Both are malformed
    // requests, so they get 400 rather than the 404 of an unknown code.
    EXPECT_EQ(console.send("POST", "/api/device/token", "code=x").status, 400);
    EXPECT_EQ(console.post("/api/device/token", {{"code", 7}}).status, 400);
}

TEST(ConsoleDeviceFlowExpiry, ExpiredCodesAnswerGoneEverywhere) {
    TempHome home;
    // A lifetime of 0 ms makes each code expire as it is issued, so the test needs no waiting. The
    // option has to be given at start-up, hence a plain TEST with its own console.
    SimulatorConsole console({QStringLiteral("--code-ttl-ms"), QStringLiteral("0")});
    ASSERT_TRUE(console.running());
    const auto issued = json(console.post("/api/device/code", {}));
    const QString code = issued.value("code").toString();
    EXPECT_EQ(issued.value("expiresInMs").toInt(), 0);

    const auto answer = token(console, code);
    // 410 and not 404: the console still knows the code and can say that it has run out.
    EXPECT_EQ(answer.status, 410);
    EXPECT_EQ(json(answer).value("status").toString(), "expired");
    EXPECT_TRUE(pending(console).isEmpty());
    EXPECT_EQ(console.post("/control/approve", {{"code", code}, {"handle", "a.test"}}).status, 410);
    EXPECT_EQ(console.get("/devices/new?code=" + code).status, 410);
    EXPECT_EQ(submitForm(console, "/devices/approve", code, "a.test").status, 410);
}

TEST_F(ConsoleDeviceFlow, ApprovalPageIsAPlainFormWithBothButtons) {
    const QString code = newCode(console);
    const auto page = console.get("/devices/new?code=" + code);
    ASSERT_EQ(page.status, 200);
    // Only the start is compared, which leaves room for a charset after the media type.
    EXPECT_TRUE(page.contentType.startsWith("text/html"));
    const QString html = QString::fromUtf8(page.body);
    EXPECT_TRUE(html.contains(code));
    EXPECT_TRUE(html.contains(R"(name="handle")"));
    // The form carries the code itself, so a submitted button says which code it decides.
    EXPECT_TRUE(html.contains(QStringLiteral(R"(name="code" value="%1")").arg(code)));
    // One form serves both decisions; the formaction of the pressed button picks the endpoint.
    EXPECT_TRUE(html.contains(R"(formaction="/devices/approve")"));
    EXPECT_TRUE(html.contains(R"(formaction="/devices/deny")"));
    EXPECT_FALSE(html.contains("<script"));

    // An unknown code and a missing one are treated alike.
    EXPECT_EQ(console.get("/devices/new?code=NOPE-0000").status, 404);
    EXPECT_EQ(console.get("/devices/new").status, 404);
}

TEST_F(ConsoleDeviceFlow, BrowserButtonsDecideTheCode) {
    const QString approvedCode = newCode(console);
    // Two spaces count as no handle. The code stays pending, so it can be approved below.
    const auto empty = submitForm(console, "/devices/approve", approvedCode, "  ");
    EXPECT_EQ(empty.status, 400);
    EXPECT_EQ(pending(console), QStringList{approvedCode}) << "a refused approval decides nothing";

    const auto approved = submitForm(console, "/devices/approve", approvedCode, "bob.test");
    EXPECT_EQ(approved.status, 200);
    EXPECT_TRUE(approved.body.contains("Approved"));
    EXPECT_EQ(json(token(console, approvedCode)).value("handle").toString(), "bob.test");

    const QString deniedCode = newCode(console);
    // Denying needs no handle, so an empty one is accepted here.
    const auto denied = submitForm(console, "/devices/deny", deniedCode, "");
    EXPECT_EQ(denied.status, 200);
    EXPECT_TRUE(denied.body.contains("Denied"));
    EXPECT_EQ(token(console, deniedCode).status, 403);
    EXPECT_EQ(submitForm(console, "/devices/approve", deniedCode, "bob.test").status, 409);
}

TEST_F(ConsoleDeviceFlow, HostileHandleIsEscapedOnEveryPage) {
    // Holds the five characters that matter in HTML text and attributes: <, >, the single quote, &
    // and the double quote.
    const QString hostile = QStringLiteral(R"(<script>alert('x')</script>&"h)");
    const QString escaped =
        QStringLiteral("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;&quot;h");
    const QString code = newCode(console);
    const auto result = submitForm(console, "/devices/approve", code, hostile);
    ASSERT_EQ(result.status, 200);
    // Redeems the code to get a key, since credits can only be booked with one; the profile then
    // has 42 to show.
    const QByteArray key = json(token(console, code)).value("apiKey").toString().toUtf8();
    ASSERT_EQ(console.post("/api/agent/served", {{"model", "m"}, {"credits", 42}}, key).status,
              200);

    // The handle contains a slash in "</script>", which must be encoded or it would split the
    // path.
    const auto profile = console.get("/u/" + QString::fromLatin1(QUrl::toPercentEncoding(hostile)));
    ASSERT_EQ(profile.status, 200);
    // The added "x" makes a handle that no account has. The expected escaped text is still found,
    // because it is the beginning of the longer name.
    const auto unknown =
        console.get("/u/" + QString::fromLatin1(QUrl::toPercentEncoding(hostile + "x")));
    EXPECT_EQ(unknown.status, 404);
    for (const auto& page : {result, profile, unknown}) {
        const QString html = QString::fromUtf8(page.body);
        EXPECT_TRUE(html.contains(escaped)) << html.toStdString();
        EXPECT_FALSE(html.contains("<script")) << html.toStdString();
    }
    // The angle brackets make sure that 42 is the full text of an element and not part of a longer
    // number.
    EXPECT_TRUE(profile.body.contains(">42<")) << "the profile names the earnings";
}

TEST(ConsoleDeviceFlowPublicUrl, GrantsPointAtThePublicAddress) {
    TempHome home;
    SimulatorConsole console(
        {QStringLiteral("--public-url"), QStringLiteral("http://console.test/")});
    ASSERT_TRUE(console.running());
    const QJsonObject grant = json(console.post("/api/device/code", {}));
    const QString code = grant.value("code").toString();
    EXPECT_EQ(grant.value("verificationUrl").toString(),
              "http://console.test/devices/new?code=" + code);
    ASSERT_EQ(console.post("/control/approve", {{"code", code}, {"handle", "a.test"}}).status, 200);
    EXPECT_EQ(json(token(console, code)).value("apiBase").toString(), "http://console.test");
}

} // namespace
