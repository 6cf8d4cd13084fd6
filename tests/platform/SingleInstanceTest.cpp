#include "platform/SingleInstance.h"

#include "RunTask.h"
#include "TempHome.h"

#include <cstring>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
QString uniqueName() {
    return "tarnix-test-" + QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

TEST(SingleInstance, ASecondLaunchBringsTheFirstForwardAndBacksOff) {
    TempHome home;
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    int settings = 0;
    QObject::connect(&first, &SingleInstance::settingsRequested, [&] { ++settings; });

    SingleInstance second(name);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }));
    SingleInstance third(name);
    EXPECT_FALSE(third.claim(SingleInstance::Request::openSettings));
    EXPECT_TRUE(waitUntil([&] { return settings == 1; }));
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstance, AStaleSocketFromACrashedCopyDoesNotBlockTheNextLaunch) {
    TempHome home;
    const QString name = uniqueName();
    // A socket file bound and never cleaned up, as a killed copy leaves it.
    const QByteArray path = QFile::encodeName(QDir::tempPath() + "/" + name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QFile::decodeName(path)));

    SingleInstance next(name);
    EXPECT_TRUE(next.claim());
    SingleInstance after(name);
    EXPECT_FALSE(after.claim());
}

TEST(SingleInstance, EachHomeFolderHasItsOwnInstance) {
    QString names[2];
    for (QString& name : names) {
        TempHome home;
        name = SingleInstance::defaultName();
        EXPECT_EQ(name, SingleInstance::defaultName());
    }
    EXPECT_NE(names[0], names[1]);
}
