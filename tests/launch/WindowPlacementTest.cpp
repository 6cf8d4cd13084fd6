/*
 * Starts the real application on a private X server for each pairing of screen size and scale
 * factor, and checks where its windows open. The work area is published on the root window before
 * the launch. The windows are then polled from outside through command-line X tools until both
 * expected titles appear. Their geometry and size hints, parsed from the tools' text output, are
 * compared with the free area. Each round has its own display, session bus and home, and the
 * application is ended before these go away.
 */
#include "core/base/Settings.h"
#include "core/base/UserDefaults.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"
#include "TempHome.h"
#include "Xvfb.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

namespace {

// A panel across the top of the screen, as GNOME's top bar or a KDE panel leaves it.
constexpr int topBar = 32;

// Returns standard output alone. A tool that is missing, fails or outlasts the five seconds shows
// up as empty or partial text rather than as an error, so callers must cope with finding nothing
// in it.
QString run(const QString& display, const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The geometry is in the X server's pixels, so it grows with the scale factor; the hints are
// xprop's unparsed text.
struct Shown {
    QRect geometry;
    QString hints;
};

// The application's mapped windows by title, as the X server has them.
std::map<QString, Shown> windowsOf(const QString& display) {
    std::map<QString, Shown> out;
    // No match gives no ids and so an empty map, which lets the caller poll this while the
    // application is still starting.
    const QStringList ids =
        run(display, "xdotool", {"search", "--onlyvisible", "--class", "Tarnix"})
            .split('\n', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const QString info = run(display, "xwininfo", {"-id", id});
        // A field that isn't found reads as 0, because the empty capture doesn't convert to a
        // number. The pattern accepts a minus sign, so a window placed off the left or top edge
        // keeps its true position.
        const auto field = [&](const char* name) {
            const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(name));
            return pattern.match(info).captured(1).toInt();
        };
        const QString title =
            QRegularExpression(QStringLiteral("\"(.*)\"")).match(info).captured(1);
        // Titles are the keys, so of two windows with the same title the later one replaces the
        // earlier.
        out[title] = {QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                            field("Width"), field("Height")),
                      run(display, "xprop", {"-id", id, "WM_NORMAL_HINTS"})};
    }
    return out;
}

// Turns text such as "program specified minimum size: 400 by 300" into QSize(400, 300). An absent
// hint gives nullopt, which the caller must tell apart from a size: a window without a maximum is
// unbounded.
std::optional<QSize> hint(const QString& hints, const char* name) {
    const auto match =
        QRegularExpression(QStringLiteral("%1: (\\d+) by (\\d+)").arg(name)).match(hints);
    if (!match.hasMatch()) return std::nullopt;
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

} // namespace

// On the small laptop screens, at 1× and 2×, below a top bar and with no tray (the main window
// carries the menu): the welcome and main windows open inside the screen's free area, in its
// middle, and the owner can resize them.
TEST(WindowPlacement, WindowsOpenCentredInTheFreeAreaAndResizable) {
    const struct { int width, height; } screens[] = {{1280, 800}, {1366, 768}, {1024, 768}};
    for (const auto& screen : screens) {
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 at %3x")
                             .arg(screen.width)
                             .arg(screen.height)
                             .arg(scale)
                             .toStdString());
            // The order of these locals matters: they are destroyed in reverse, so when an
            // assertion leaves the test early, the QProcess kills the application before the home,
            // the bus and the display go.
            Xvfb x(QStringLiteral("%1x%2x24").arg(screen.width).arg(screen.height));
            ASSERT_FALSE(x.display().isEmpty());
            const QRect free(0, topBar, screen.width, screen.height - topBar);
            // The test itself publishes the work area here, as four 32-bit cardinals. For 1366x768
            // they are 0, 32, 1366, 736: the full width, and the height less the bar.
            run(x.display(), "xprop",
                {"-root", "-format", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                 QStringLiteral("%1, %2, %3, %4")
                     .arg(free.x())
                     .arg(free.y())
                     .arg(free.width())
                     .arg(free.height())});
            PrivateSessionBus bus;
            ASSERT_TRUE(bus.running());
            TempHome home;
            UserDefaults().setText(Settings::Key::consoleBaseUrl,
                                   QStringLiteral("http://127.0.0.1:9"));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"})
                env.remove(name);
            env.insert("DISPLAY", x.display());
            env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
            env.insert("QT_SCALE_FACTOR", QString::number(scale));
            env.insert("ASAN_OPTIONS", "detect_leaks=0");
            QProcess app;
            app.setProcessEnvironment(env);
            app.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
            ASSERT_TRUE(app.waitForStarted());
            std::map<QString, Shown> windows;
            // An exit of the application ends the wait too, so a crash at start doesn't use up the
            // whole timeout.
            ASSERT_TRUE(waitUntil([&] {
                windows = windowsOf(x.display());
                return (windows.count("Tarnix") && windows.count("Welcome to Tarnix")) ||
                       app.state() == QProcess::NotRunning;
            })) << app.readAllStandardError().toStdString();
            for (const auto& [title, shown] : windows) {
                SCOPED_TRACE(title.toStdString());
                const QRect& g = shown.geometry;
                EXPECT_TRUE(free.contains(g))
                    << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
                // Centred with room for the frame a window manager adds: 8×40 points.
                const int left = g.left() - free.left(), right = free.right() - g.right();
                const int top = g.top() - free.top(), bottom = free.bottom() - g.bottom();
                // The difference between two opposite margins is twice the distance from the
                // middle. At 1x the limit of 10 pixels thus allows 5 pixels off centre sideways;
                // at 2x the limit is 18. Vertically the limits are 42 and 82.
                EXPECT_LE(std::abs(right - left), 8 * scale + 2) << left << " " << right;
                EXPECT_LE(std::abs(bottom - top), 40 * scale + 2) << top << " " << bottom;
                const auto minimum = hint(shown.hints, "program specified minimum size");
                const auto maximum = hint(shown.hints, "program specified maximum size");
                ASSERT_TRUE(minimum) << shown.hints.toStdString();
                // Resizability is judged by height: either no maximum is declared, or it lies
                // above the minimum.
                EXPECT_TRUE(!maximum || maximum->height() > minimum->height())
                    << "resizable: " << shown.hints.toStdString();
                // Opening exactly at the minimum width is allowed, hence the added 1.
                EXPECT_LT(minimum->width(), g.width() + 1);
            }
            ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
            ASSERT_TRUE(app.waitForFinished(15000));
        }
    }
}
