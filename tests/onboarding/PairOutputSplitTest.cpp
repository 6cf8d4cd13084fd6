/*
 * Feeds the pairing flow and the runtime installer with shell scripts that write their text a byte
 * at a time, and compares what reaches the log with the same text decoded whole. Each row of
 * splitTexts() gets its own home, script and log. The log sink has to be in place before the task
 * runs, since the entries are gathered through it while the script writes.
 */
#include "core/base/Settings.h"
#include "core/onboarding/PairFlow.h"
#include "core/onboarding/VenvBootstrapper.h"
#include "platform/SystemLog.h"
#include "platform/UrlOpener.h"
#include "RunTask.h"
#include "SplitText.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

const QByteArray approval = "http://c.test/devices/new?code=AB\n";

// The lines logged with `prefix`, joined without it.
QString logged(const QStringList& log, const QString& prefix) {
    // Entries are joined with nothing between them, so a character lost, doubled or replaced at a
    // cut shows as a difference in the text. Entries with another prefix are left out.
    QString joined;
    for (const QString& line : log)
        if (line.startsWith(prefix)) joined += line.mid(prefix.size());
    return joined;
}

} // namespace

// The pairing command writes a byte per read: its log keeps every character once, and the
// approval link after them, written whole, is still found and opened once.
TEST(PairOutputSplit, CharactersCutByEveryReadAreLoggedOnceAndTheLinkStillFound) {
    for (const SplitText& row : splitTexts()) {
        SCOPED_TRACE(row.name);
        TempHome home;
        QStringList log;
        QList<QUrl> opened;
        SystemLog::setSink([&log](const QString& line) { log.append(line); });
        UrlOpener::setHandler([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        UserDefaults().setText(Settings::Key::consoleBaseUrl, QStringLiteral("http://c.test"));
        // The script's exit status is 1, so the pairing does not end in a session; the test looks
        // at what was logged, prompted and opened before that.
        const QString agent = home.script(QStringLiteral("bin/tarnix"),
                                          drippingScript(row.utf8, {">&1"}, "0.02") + "printf '" +
                                              approval.trimmed() + "\\n'\n" + "exit 1\n");
        qputenv("TARNIX_PROVIDER_BIN", QFile::encodeName(agent));

        QList<PairPrompt> prompts;
        const auto result =
            runTask(PairFlow::signIn([&prompts](const PairPrompt& p) { prompts.append(p); }),
                    std::chrono::seconds(30));
        // Both hooks refer to locals of this loop round, so they go before the assertion below,
        // which may leave the function.
        SystemLog::setSink({});
        UrlOpener::setHandler({});
        ASSERT_TRUE(result.has_value());

        EXPECT_EQ(logged(log, QStringLiteral("tarnix pair: ")),
                  QString::fromUtf8(row.utf8 + approval).remove(u'\n'))
            << "every character once; the line feeds part the entries";
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].code, QStringLiteral("AB"));
        EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromUtf8(approval.trimmed()))});
    }
}

// The runtime installer's output, a byte per read, is logged with every character once.
TEST(VenvOutputSplit, CharactersCutByEveryReadAreLoggedOnce) {
    for (const SplitText& row : splitTexts()) {
        SCOPED_TRACE(row.name);
        TempHome home;
        QStringList log;
        SystemLog::setSink([&log](const QString& line) { log.append(line); });
        // The same text goes to standard output and then to standard error, so the expected log
        // holds it twice.
        VenvBootstrapper venv(home.script(QStringLiteral("share/setup.sh"),
                                          drippingScript(row.utf8, {">&1"}, "0.02") +
                                              drippingScript(row.utf8, {">&2"}, "0.02") +
                                              "exit 0\n"));
        EXPECT_TRUE(runTask(venv.bootstrap(), std::chrono::seconds(30)));
        SystemLog::setSink({});
        EXPECT_EQ(venv.state(), VenvBootstrapper::State::done());
        EXPECT_EQ(logged(log, QStringLiteral("tarnix venv: ")),
                  QString(row.text() + row.text()).remove(u'\n'));
    }
}
