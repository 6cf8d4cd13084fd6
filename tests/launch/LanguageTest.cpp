#include "core/base/Settings.h"
#include "core/base/UserDefaults.h"
#include "PrivateSessionBus.h"
#include "RunTask.h"
#include "TempHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QProcess>

namespace {

// No display, as over SSH; the language from LANG alone, as a login sets it. Qt reads LANG
// itself, so no generated system locale is needed.
QProcessEnvironment speaking(const QString& lang, const PrivateSessionBus& bus) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert("LANG", lang);
    // Nothing of a real desktop's buses: the notifications and power watch meet an empty one.
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    // Quit early, libdbus leaves one buffer behind: the quit tests' business.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    return env;
}

} // namespace

// The real application speaks the owner's language: the terminal's menu and the status text.
TEST(Language, TheApplicationSpeaksTheLanguageLangNames) {
    const struct {
        const char* lang;
        QStringList menu;
        QByteArray english; // a line this language never prints
        QString statusLabel;
        QString statusValue;
    } cases[] = {
        {"de_DE.UTF-8",
         {"Willkommen bei Tarnix", "[1] Mit ATProto anmelden…", "Tarnix beenden",
          "Melden Sie sich an, um diesen Computer zum Anbieter zu machen."},
         "Quit Tarnix",
         "Bereitstellung:",
         "nein — Nicht angemeldet"},
        {"fr_FR.UTF-8",
         {"Bienvenue dans Tarnix", "[1] Se connecter avec ATProto…", "Quitter Tarnix",
          "Connectez-vous pour faire de cet ordinateur un fournisseur."},
         "Quit Tarnix",
         "En service\u202f:",
         "non — Non connecté"},
        {"C.UTF-8",
         {"Welcome to Tarnix", "[1] Sign in with ATProto…", "Quit Tarnix"},
         "Tarnix beenden",
         "Serving:",
         "no — Not signed in"},
    };
    const PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        TempHome home;
        UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("http://127.0.0.1:9"));
        const QProcessEnvironment env = speaking(QString::fromLatin1(c.lang), bus);

        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TARNIX_SHELL_BINARY), {});
        ASSERT_TRUE(app.waitForStarted());
        QString out;
        const auto shown = [&] {
            for (const QString& line : c.menu)
                if (!out.contains(line)) return false;
            return true;
        };
        waitUntil([&] {
            out += QString::fromUtf8(app.readAllStandardOutput());
            return shown() || app.state() == QProcess::NotRunning;
        });
        EXPECT_TRUE(shown()) << out.toStdString();
        EXPECT_FALSE(out.toUtf8().contains(c.english)) << out.toStdString();
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(10000));

        QProcess status;
        status.setProcessEnvironment(env);
        status.start(QStringLiteral(TARNIX_SHELL_BINARY), {QStringLiteral("--status")});
        ASSERT_TRUE(status.waitForFinished(60000));
        const QString text = QString::fromUtf8(status.readAllStandardOutput());
        EXPECT_EQ(status.exitCode(), 1) << status.readAllStandardError().toStdString();
        const QString line = text.split(u'\n').filter(c.statusLabel).value(0);
        EXPECT_TRUE(line.startsWith(c.statusLabel) && line.endsWith(u' ' + c.statusValue))
            << text.toStdString();
    }
}
