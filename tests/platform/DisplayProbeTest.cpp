/*
 * Checks when DisplayProbe reports Wayland as usable, by giving it sockets and plugin folders made
 * for the test. The first test points WAYLAND_DISPLAY at a missing path, a listener that never
 * answers and a server that replies wrongly, and expects false each time. The second builds folder
 * trees with and without the plugin file, then asks about the folders Qt really uses.
 */
#include "platform/DisplayProbe.h"

#include "RunTask.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A listening socket nobody serves: connections are taken by the kernel and never answered.
struct SilentSocket {
    explicit SilentSocket(const QString& path) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path));
        // Both calls must succeed. The test asserts this flag first, since a failed bind would
        // leave no socket and the probe's false would then prove nothing about silence.
        listening = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                    ::listen(fd, 4) == 0;
    }
    ~SilentSocket() { ::close(fd); }
    int fd = -1;
    bool listening = false;
};

// A server that takes each connection and hangs up, or answers with bytes that are not the
// Wayland protocol.
QProcess* rudeServer(const QString& path, const char* reply) {
    // The caller owns the process. "ready" is printed only after listen(), so once it is read the
    // path accepts connections; the flush matters because Python buffers output to a pipe.
    auto* server = new QProcess;
    server->start("/usr/bin/python3",
                  {"-c",
                   "import socket,sys\n"
                   "s=socket.socket(socket.AF_UNIX);s.bind(sys.argv[1]);s.listen(4)\n"
                   "print('ready',flush=True)\n"
                   "while True:\n"
                   " c,_=s.accept();c.sendall(sys.argv[2].encode());c.close()\n",
                   path, QString::fromLatin1(reply)});
    server->waitForReadyRead(5000);
    return server;
}

} // namespace

// Only a compositor that completes a round trip counts: a socket that answers without one
// would make Qt's Wayland platform wait forever or abort.
TEST(DisplayProbe, AWaylandSocketCountsOnlyWhenACompositorAnswers) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray saved = qgetenv("WAYLAND_DISPLAY");
    const auto restore = qScopeGuard([&] { qputenv("WAYLAND_DISPLAY", saved); });

    qputenv("WAYLAND_DISPLAY", QFile::encodeName(dir.filePath("none")));
    EXPECT_FALSE(DisplayProbe::waylandUsable(2s)) << "no socket";

    const QString silentPath = dir.filePath("silent");
    SilentSocket silent(silentPath);
    ASSERT_TRUE(silent.listening);
    qputenv("WAYLAND_DISPLAY", QFile::encodeName(silentPath));
    // Only the timeout can end this case, so it gets a short one.
    EXPECT_FALSE(DisplayProbe::waylandUsable(200ms)) << "a socket that never answers";

    for (const char* reply : {"", "HTTP/1.1 400 Bad Request\r\n\r\n"}) {
        SCOPED_TRACE(reply);
        // The reply lengths give two paths, rude0 and rude28. A killed server leaves its socket
        // file behind, and binding the same path again would fail.
        const QString path = dir.filePath(QStringLiteral("rude%1").arg(qstrlen(reply)));
        std::unique_ptr<QProcess> server(rudeServer(path, reply));
        qputenv("WAYLAND_DISPLAY", QFile::encodeName(path));
        EXPECT_FALSE(DisplayProbe::waylandUsable(2s));
        server->kill();
        server->waitForFinished();
    }
}

TEST(DisplayProbe, TheWaylandPlatformCountsOnlyWhereItsPluginIs) {
    QTemporaryDir with, without;
    ASSERT_TRUE(QDir(with.path()).mkpath("platforms"));
    // Opening for writing creates an empty file, so the lookup has to succeed on the file's
    // presence alone.
    QFile plugin(with.filePath("platforms/libqwayland-generic.so"));
    ASSERT_TRUE(plugin.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(without.path()).mkpath("platforms"));
    // The folder without the plugin comes first, so a miss there must not end the search. It does
    // contain an empty "platforms" folder, which is not enough by itself.
    EXPECT_TRUE(DisplayProbe::waylandPluginIn({without.path(), with.path()}));
    EXPECT_FALSE(DisplayProbe::waylandPluginIn({without.path()}));
    EXPECT_FALSE(DisplayProbe::waylandPluginIn({}));
    EXPECT_TRUE(DisplayProbe::waylandPluginIn(DisplayProbe::pluginFolders()))
        << "tools/setup installs qt6-wayland";
}
