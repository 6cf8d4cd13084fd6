#include "platform/IdleMonitor.h"

#include "CannedDBusObject.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"

#include <gtest/gtest.h>
#include <limits>
#include <QDBusObjectPath>

using namespace std::chrono_literals;

namespace {

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr quint64 uint64Max = std::numeric_limits<quint64>::max();
const qint64 longestMs = IdleMonitor::longestIdle.count();

// logind and the screen saver on the test's own bus, each answering what the case sets.
struct IdleServices {
    IdleServices() {
        manager.answers["GetSession"] = {QVariant::fromValue(QDBusObjectPath(sessionPath))};
        EXPECT_TRUE(
            services.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &manager));
        EXPECT_TRUE(services.registerVirtualObject(sessionPath, &session));
        EXPECT_TRUE(services.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                   &screenSaver));
    }

    void offer(const QString& service) { EXPECT_TRUE(services.registerService(service)); }

    // One round of questions, and the idle time at `at`. A moment before the answers came
    // gives the screen saver's time as it was read.
    std::optional<std::chrono::seconds> read(const QDateTime& at) {
        IdleMonitor idle(bus.connect(QStringLiteral("system")),
                         bus.connect(QStringLiteral("session")), {QStringLiteral("c7"), 1, 1000});
        bool updated = false;
        QObject::connect(&idle, &IdleMonitor::updated, [&] { updated = true; });
        idle.refresh();
        EXPECT_TRUE(waitUntil([&] { return updated; }));
        return idle.idleFor(at);
    }

    PrivateSessionBus bus;
    QDBusConnection services = bus.connect(QStringLiteral("services"));
    CannedDBusObject manager;
    CannedDBusObject session;
    CannedDBusObject screenSaver;
};

} // namespace

// GetSessionIdleTime in milliseconds: an integer of any width in range is an idle time; any
// other type, a negative or an impossibly long time says nothing, never "in use".
TEST(IdleMonitor, TheScreenSaversIdleTimeIsCheckedForTypeAndRange) {
    struct Case {
        const char* name;
        QVariantList answer;
        std::optional<std::chrono::seconds> expected;
    };
    const Case cases[] = {
        {"uint32", {QVariant::fromValue(uint(600000))}, 600s},
        {"uint64", {QVariant::fromValue(quint64(600000))}, 600s},
        {"int64", {QVariant::fromValue(qint64(600000))}, 600s},
        {"zero: in use", {QVariant::fromValue(uint(0))}, 0s},
        {"the longest believable time",
         {QVariant::fromValue(quint64(longestMs))},
         std::chrono::duration_cast<std::chrono::seconds>(IdleMonitor::longestIdle)},
        {"one millisecond more", {QVariant::fromValue(quint64(longestMs + 1))}, std::nullopt},
        {"INT64_MAX", {QVariant::fromValue(int64Max)}, std::nullopt},
        {"UINT64_MAX", {QVariant::fromValue(uint64Max)}, std::nullopt},
        {"negative", {QVariant::fromValue(qint64(-1))}, std::nullopt},
        {"a double", {QVariant::fromValue(600000.0)}, std::nullopt},
        {"a text", {QVariant::fromValue(QStringLiteral("600000"))}, std::nullopt},
        {"a Boolean", {QVariant::fromValue(true)}, std::nullopt},
        {"no value", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdleServices services;
        ASSERT_TRUE(services.bus.running());
        services.screenSaver.answers["GetSessionIdleTime"] = c.answer;
        services.offer(QStringLiteral("org.freedesktop.ScreenSaver"));
        EXPECT_EQ(services.read(QDateTime::currentDateTimeUtc()), c.expected);
    }
}

// logind's IdleHint and IdleSinceHint (microseconds, unsigned 64-bit): a start of the wrong
// type, in the future or longer ago than any session says nothing. A screen saver answering
// nonsense beside it neither wins nor zeroes the reading.
TEST(IdleMonitor, LogindsIdleHintIsCheckedForTypeAndRange) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto us = [&](qint64 secondsAgo) {
        return QVariant::fromValue(quint64(now.addSecs(-secondsAgo).toMSecsSinceEpoch()) * 1000);
    };
    struct Case {
        const char* name;
        QVariant hint;
        QVariant since;
        std::optional<std::chrono::seconds> expected;
    };
    const Case cases[] = {
        {"idle for eleven minutes", true, us(660), 660s},
        {"not idle", false, us(660), 0s},
        {"not idle, without a start", false, QVariant::fromValue(quint64(0)), 0s},
        {"idle without a start", true, QVariant::fromValue(quint64(0)), std::nullopt},
        {"idle from the future", true, us(-3600), std::nullopt},
        {"idle since INT64_MAX", true, QVariant::fromValue(quint64(int64Max)), std::nullopt},
        {"idle since UINT64_MAX", true, QVariant::fromValue(uint64Max), std::nullopt},
        {"idle longer than any session", true,
         us(std::chrono::duration_cast<std::chrono::seconds>(IdleMonitor::longestIdle).count() +
            60),
         std::nullopt},
        {"a signed start", true, QVariant::fromValue(qint64(now.toMSecsSinceEpoch()) * 1000),
         std::nullopt},
        {"a start as a double", true, QVariant::fromValue(double(now.toMSecsSinceEpoch()) * 1000),
         std::nullopt},
        {"the hint as a text", QStringLiteral("true"), us(660), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdleServices services;
        ASSERT_TRUE(services.bus.running());
        services.session.answers["GetAll"] = {QVariant::fromValue(QVariantMap{
            {QStringLiteral("IdleHint"), c.hint}, {QStringLiteral("IdleSinceHint"), c.since}})};
        services.screenSaver.answers["GetSessionIdleTime"] = {QVariant::fromValue(uint64Max)};
        services.offer(QStringLiteral("org.freedesktop.login1"));
        services.offer(QStringLiteral("org.freedesktop.ScreenSaver"));
        EXPECT_EQ(services.read(now), c.expected);
    }
}
