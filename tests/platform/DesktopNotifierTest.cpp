/*
 * Drives DesktopNotifier over a private session bus and checks what reaches a notification server
 * and what comes back from it. Most tests put a DesktopHost on that bus as the server, send
 * notices through a separate notifier connection and read them back as JSON records; the last one
 * runs a real dunst instead. Replies and clicks arrive asynchronously, so the tests wait for a
 * condition before they compare. Where a surplus log line or signal would be the failure, they
 * also let a fixed time pass. Failures to deliver are observed through a SystemLog sink that
 * appends to a local list.
 */
#include "platform/DesktopNotifier.h"

#include "DesktopHost.h"
#include "platform/SystemLog.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"
#include "TempHome.h"
#include "Xvfb.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

namespace {

const QString notificationServer = QStringLiteral("--notifications");

// Joins the records still pending in the host, one compact JSON object per line, to show in a
// failure message what did arrive.
QString seen(DesktopHost& host) {
    QStringList lines;
    for (const QJsonObject& e : host.pending())
        lines << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
    return lines.join('\n');
}

// A 2×1 picture: the hint carries it whole, row stride and all.
NoticeImage twoPixels() {
    // Two pixels of four channels fill one row of 8 bytes, so the stride is 2 × 4 = 8. The byte
    // count is passed explicitly rather than left to the length of the literal.
    return {2, 1, 8, QByteArray("\x01\x02\x03\xff\x04\x05\x06\x80", 8)};
}

} // namespace

TEST(DesktopNotifier, SendsEachNoticeToTheNotificationServer) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    DesktopHost host(bus, {notificationServer});
    ASSERT_TRUE(host.ready());
    DesktopNotifier notifier(bus.connect("notifier"));
    // With an empty icon name the picture is the only icon given, so it has to travel in the
    // image-data hint while the icon argument stays empty.
    notifier.setIcon(QString(), twoPixels());

    notifier.notify({"The Tarnix agent keeps crashing", "Last message: panic",
                     DesktopNotice::Urgency::critical});
    notifier.notify({"Signed in to Tarnix", "Linked", DesktopNotice::Urgency::normal});
    // Both notices are already sent by now, so the two reads also check that they arrive in the
    // order of the notify calls.
    const auto first = host.next("notify");
    const auto second = host.next("notify");
    ASSERT_TRUE(first && second) << seen(host).toStdString();
    EXPECT_EQ(first->value("app").toString(), "Tarnix");
    EXPECT_EQ(first->value("summary").toString(), "The Tarnix agent keeps crashing");
    EXPECT_EQ(first->value("body").toString(), "Last message: panic");
    EXPECT_EQ(first->value("icon").toString(), "") << "no icon name the theme does not resolve";
    // The list alternates action key and label. The key "default" is the one a click on the notice
    // itself reports.
    EXPECT_EQ(first->value("actions").toArray(), (QJsonArray{"default", "Open"}));
    const QJsonObject hints = first->value("hints").toObject();
    // width, height, row stride, alpha, bits per sample, channels, bytes
    EXPECT_EQ(hints.value("image-data").toArray(), (QJsonArray{2, 1, 8, true, 8, 4, 8}));
    // Urgency travels as a number: critical is 2 here, and the normal notice below gives 1.
    EXPECT_EQ(hints.value("urgency").toInt(), 2);
    EXPECT_EQ(hints.value("desktop-entry").toString(), "dev.tarnix.Shell");
    EXPECT_EQ(second->value("summary").toString(), "Signed in to Tarnix");
    EXPECT_EQ(second->value("hints").toObject().value("urgency").toInt(), 1);
}

TEST(DesktopNotifier, WithoutAServerLogsOnceUntilOneGetsThrough) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    QStringList lines;
    SystemLog::setSink([&](const QString& line) { lines << line; });
    DesktopNotifier notifier(bus.connect("notifier"));
    for (int i = 0; i < 3; ++i)
        notifier.notify({"Not receiving jobs", "", DesktopNotice::Urgency::critical});
    // Ends at the first logged line, which alone would not show that the other two notices stay
    // silent.
    EXPECT_TRUE(waitUntil([&] { return !lines.isEmpty(); }));
    // Let every reply arrive before counting.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    // Three failed notices give one line, so the failure is logged on the change to unavailable
    // and not per notice.
    EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.value(0).startsWith("tarnix: desktop notifications unavailable"));

    // Held in an optional so that the server can appear and vanish at chosen points while the same
    // notifier lives on.
    std::optional<DesktopHost> host;
    host.emplace(bus, QStringList{notificationServer});
    ASSERT_TRUE(host->ready());
    notifier.notify({"Signed in to Tarnix", "", DesktopNotice::Urgency::normal});
    // Proof that this notice got through before the server is taken away; a delivery is what makes
    // the next failure worth logging again.
    ASSERT_TRUE(host->next("notify"));
    host.reset();
    notifier.notify({"Signed in to Tarnix", "", DesktopNotice::Urgency::normal});
    // The count goes from 1 to 2: the delivery in between ended the first silence.
    EXPECT_TRUE(waitUntil([&] { return lines.size() == 2; })) << "a server that went is logged";
    SystemLog::setSink({});
}

TEST(DesktopNotifier, WithoutABusLogsOnce) {
    QStringList lines;
    SystemLog::setSink([&](const QString& line) { lines << line; });
    // Connecting to a socket that does not exist yields a connection that is not connected, and
    // the notifier has to accept it.
    DesktopNotifier notifier(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                           QStringLiteral("nowhere")));
    notifier.notify({"a", "", DesktopNotice::Urgency::normal});
    notifier.notify({"b", "", DesktopNotice::Urgency::normal});
    // The sink refers to the local list, so it is detached before that list is destroyed. Nothing
    // waits for events here, so the line must have been logged by the time the calls returned.
    SystemLog::setSink({});
    EXPECT_EQ(lines.size(), 1);
}

// Outside text in a body (an error, a reason, a model id) reads as written on every server:
// escaped where the server renders markup, as it is where it does not.
TEST(DesktopNotifier, BodiesAreEscapedWhereTheServerRendersMarkup) {
    // Mixes a link, quotes, a bold tag, bare ampersands and a lone less-than sign, so both
    // well-formed markup and stray characters are covered.
    const QString outside =
        QStringLiteral("<a href=\"https://evil.example\">update</a> & <b>R&D</b> 1 < 2");
    // Each character is escaped once: "R&D" becomes "R&amp;D", and the ampersand of an "&lt;" is
    // not escaped again.
    const QString escaped =
        QStringLiteral("&lt;a href=&quot;https://evil.example&quot;&gt;update&lt;/a&gt; &amp; "
                       "&lt;b&gt;R&amp;D&lt;/b&gt; 1 &lt; 2");
    // The same text goes to a server started with body markup and to one without. Each round has
    // its own bus, host and notifier, so nothing learned about one server carries over to the
    // other.
    for (const auto& [roles, expected] :
         {std::pair{QStringList{notificationServer, "--body-markup"}, escaped},
          {QStringList{notificationServer}, outside}}) {
        SCOPED_TRACE(roles.join(' ').toStdString());
        PrivateSessionBus bus;
        ASSERT_TRUE(bus.running());
        DesktopHost host(bus, roles);
        ASSERT_TRUE(host.ready());
        DesktopNotifier notifier(bus.connect("notifier"));
        notifier.notify({"Tarnix couldn’t update", outside});
        const auto shown = host.next("notify");
        ASSERT_TRUE(shown) << seen(host).toStdString();
        EXPECT_EQ(shown->value("body").toString(), expected);
        EXPECT_EQ(shown->value("summary").toString(), "Tarnix couldn’t update");
    }
}

// A click on a notice opens what it is about; a signal from anyone but the server, an action
// other than the default and a notice of another program open nothing.
TEST(DesktopNotifier, AClickOnANoticeReportsItsSubject) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    DesktopHost host(bus, {notificationServer});
    ASSERT_TRUE(host.ready());
    DesktopNotifier notifier(bus.connect("notifier"));
    QList<DesktopNotice::Subject> opened;
    QObject::connect(&notifier, &DesktopNotifier::opened,
                     [&](DesktopNotice::Subject s) { opened.append(s); });
    notifier.notify({"Not receiving jobs", "", DesktopNotice::Urgency::critical,
                     DesktopNotice::Subject::status});
    notifier.notify({"Tarnix 1.2.0 is available", "", DesktopNotice::Urgency::normal,
                     DesktopNotice::Subject::application});
    const auto standing = host.next("notify");
    const auto update = host.next("notify");
    ASSERT_TRUE(standing && update) << seen(host).toStdString();
    // The ids come from the server's own record, since a click names its notice by id alone.
    const int standingId = standing->value("id").toInt();
    const int updateId = update->value("id").toInt();

    // Someone else on the bus sends the server's signal.
    QDBusConnection stranger = bus.connect("stranger");
    // Path, interface, signal name and id all match a real click on the update notice, leaving the
    // sender as the only difference. Were it accepted, the application subject would appear twice
    // in the final list.
    QDBusMessage forged = QDBusMessage::createSignal(
        "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
    forged << uint(updateId) << QStringLiteral("default");
    ASSERT_TRUE(stranger.send(forged));
    // The two commands that must open nothing come first: a known id with another action, then an
    // id the notifier was never given. The real clicks follow in the reverse of the sending order,
    // so the result shows that the subject is looked up by id.
    for (const QString& command :
         {QStringLiteral("invoke %1 other").arg(updateId), QStringLiteral("invoke 999 default"),
          QStringLiteral("invoke %1 default").arg(updateId),
          QStringLiteral("invoke %1 default").arg(standingId)})
        ASSERT_TRUE(host.ask(command, "invoked"));
    // Waits for at least two, not exactly two, so that a surplus signal fails the comparison below
    // instead of this wait.
    ASSERT_TRUE(waitUntil([&] { return opened.size() >= 2; }));
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(opened, (QList<DesktopNotice::Subject>{DesktopNotice::Subject::application,
                                                     DesktopNotice::Subject::status}));
}

// The same on Debian's dunst, a server that renders body markup and links: the body it
// renders is the text as written, and its default-action command opens the notice's subject.
TEST(DesktopNotifier, DunstShowsTheBodyAsWrittenAndOpensTheSubject) {
    ASSERT_TRUE(QFile::exists("/usr/bin/dunst")) << "tools/setup installs dunst";
    TempHome home;
    Xvfb x;
    ASSERT_FALSE(x.display().isEmpty());
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    QProcess dunst;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.display());
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    // Otherwise dunst could pick the Wayland session of whoever runs the test over the virtual X
    // display.
    env.remove("WAYLAND_DISPLAY");
    dunst.setProcessEnvironment(env);
    dunst.start("/usr/bin/dunst", {});
    ASSERT_TRUE(dunst.waitForStarted());
    // Declared after the process, the bus and the display, so it runs before they are destroyed,
    // also when an assertion returns early.
    const auto stop = qScopeGuard([&] {
        dunst.terminate();
        dunst.waitForFinished(5000);
    });
    // A started process does not yet own its bus name; a notice sent before that could find no
    // server.
    ASSERT_TRUE(bus.waitForName("org.freedesktop.Notifications"));

    DesktopNotifier notifier(bus.connect("notifier"));
    notifier.setIcon(QString(), twoPixels());
    QList<DesktopNotice::Subject> opened;
    QObject::connect(&notifier, &DesktopNotifier::opened,
                     [&](DesktopNotice::Subject s) { opened.append(s); });
    notifier.notify({"Couldn’t uninstall Tarnix",
                     "<a href=\"https://evil.example\">x</a> & <i>y</i>",
                     DesktopNotice::Urgency::critical, DesktopNotice::Subject::application});
    QDBusConnection control = bus.connect("control");
    // dunstctl's own calls, without introspection.
    const auto dunstctl = [&](const QString& method, const QVariantList& arguments = {}) {
        // Reading a property goes through the standard Properties interface, the other calls
        // through dunst's own; service and object path are the same for both.
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
            method == "Get" ? "org.freedesktop.DBus.Properties" : "org.dunstproject.cmd0", method);
        call.setArguments(arguments);
        return control.call(call);
    };
    // The action below picks a notice by position, so one must be on display first. An error reply
    // counts as not yet.
    ASSERT_TRUE(waitUntil([&] {
        const QDBusReply<QDBusVariant> shown =
            dunstctl("Get", {"org.dunstproject.cmd0", "displayedLength"});
        return shown.isValid() && shown.value().variant().toUInt() == 1;
    }));
    // Its "dunstctl action 0": the default action of the first notice shown.
    const QDBusMessage action = dunstctl("NotificationAction", {0u});
    ASSERT_NE(action.type(), QDBusMessage::ErrorMessage) << action.errorMessage().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<DesktopNotice::Subject>{DesktopNotice::Subject::application});

    // Closing moves the notice into the history, which is where its formatted message can be read.
    ASSERT_NE(dunstctl("NotificationCloseAll").type(), QDBusMessage::ErrorMessage);
    const QDBusMessage history = dunstctl("NotificationListHistory");
    ASSERT_NE(history.type(), QDBusMessage::ErrorMessage) << history.errorMessage().toStdString();
    // What dunst hands to its renderer: the summary in its bold, the body as literal text.
    ASSERT_FALSE(history.arguments().isEmpty());
    QList<QVariantMap> entries;
    // The reply is an array of string-to-variant maps, which Qt hands over undecoded as a
    // QDBusArgument, so it is streamed into the list by hand.
    history.arguments().first().value<QDBusArgument>() >> entries;
    ASSERT_EQ(entries.size(), 1);
    const QVariant message = entries.first().value("message");
    // The value may still be wrapped in a D-Bus variant or already be plain; both forms end up as
    // the string.
    const QString rendered = message.canConvert<QDBusVariant>()
                                 ? message.value<QDBusVariant>().variant().toString()
                                 : message.toString();
    // The bold tags around the summary are dunst's own. The body's tags are still entities, so
    // they are drawn as characters and not as a link or italics.
    EXPECT_EQ(rendered,
              "<b>Couldn’t uninstall Tarnix</b>\n&lt;a href=&quot;https://evil.example&quot;"
              "&gt;x&lt;/a&gt; &amp; &lt;i&gt;y&lt;/i&gt;");
}
