/*
 * Checks that notices reach a desktop notification server over D-Bus with the right fields, and
 * that failures to deliver them are logged without repeating. The tests with a server use a
 * private session bus and a helper host that takes the server's part and reports what it received
 * as JSON events. The failure tests collect log lines through the log's sink and clear it again
 * when done.
 */
#include "platform/DesktopNotifier.h"

#include "DesktopHost.h"
#include "platform/SystemLog.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString notificationServer = QStringLiteral("--notifications");

} // namespace

TEST(DesktopNotifier, SendsEachNoticeToTheNotificationServer) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    DesktopHost host(bus, {notificationServer});
    ASSERT_TRUE(host.ready());
    DesktopNotifier notifier(bus.connect("notifier"));

    notifier.notify({"The Tarnix agent keeps crashing", "Last message: panic",
                     DesktopNotice::Urgency::critical});
    notifier.notify({"Signed in to Tarnix", "Linked", DesktopNotice::Urgency::normal});
    // Both events are fetched before anything is checked, so a missing one fails with the list of
    // events still pending.
    const auto first = host.next("notify");
    const auto second = host.next("notify");
    ASSERT_TRUE(first && second) << [&] {
        QStringList seen;
        for (const QJsonObject& e : host.pending())
            seen << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
        return seen.join('\n').toStdString();
    }();
    EXPECT_EQ(first->value("app").toString(), "Tarnix");
    EXPECT_EQ(first->value("summary").toString(), "The Tarnix agent keeps crashing");
    EXPECT_EQ(first->value("body").toString(), "Last message: panic");
    EXPECT_EQ(first->value("icon").toString(), "dev.tarnix.Shell");
    const QJsonObject hints = first->value("hints").toObject();
    // The urgency levels of the notification specification: 2 is critical, and the normal notice
    // below carries 1.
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
    // Three notices fail for the same reason, yet one line is expected.
    for (int i = 0; i < 3; ++i)
        notifier.notify({"Not receiving jobs", "", DesktopNotice::Urgency::critical});
    EXPECT_TRUE(waitUntil([&] { return !lines.isEmpty(); }));
    // Let every reply arrive before counting.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.value(0).startsWith("tarnix: desktop notifications unavailable"));

    // Held in an optional so that the server can be stopped in the middle of the test.
    std::optional<DesktopHost> host;
    host.emplace(bus, QStringList{notificationServer});
    ASSERT_TRUE(host->ready());
    notifier.notify({"Signed in to Tarnix", "", DesktopNotice::Urgency::normal});
    // This delivery ends the silence: the failure after the server has gone counts as new and
    // makes the second line.
    ASSERT_TRUE(host->next("notify"));
    host.reset();
    notifier.notify({"Signed in to Tarnix", "", DesktopNotice::Urgency::normal});
    EXPECT_TRUE(waitUntil([&] { return lines.size() == 2; })) << "a server that went is logged";
    SystemLog::setSink({});
}

TEST(DesktopNotifier, WithoutABusLogsOnce) {
    QStringList lines;
    SystemLog::setSink([&](const QString& line) { lines << line; });
    DesktopNotifier notifier(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                           QStringLiteral("nowhere")));
    // No event loop runs between these calls and the clearing of the sink, so the line has to be
    // logged inside notify.
    notifier.notify({"a", "", DesktopNotice::Urgency::normal});
    notifier.notify({"b", "", DesktopNotice::Urgency::normal});
    SystemLog::setSink({});
    EXPECT_EQ(lines.size(), 1);
}
