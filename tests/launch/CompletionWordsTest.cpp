/*
 * Reads the bash completion script as text and compares the word lists in it with what the program
 * itself accepts. A helper pulls one quoted list out of the script, and the test holds the lists
 * against the command parser and the settings names.
 */
#include "core/control/ControlCommand.h"
#include "core/control/SettingKeys.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// The words a `local NAME="…"` line of the bash completion offers, `$switches` spelled out.
QStringList offered(const QString& script, const QString& name) {
    const QRegularExpression line(QStringLiteral("local %1=\"([^\"]*)\"").arg(name));
    // Without a matching line the capture is empty and so is the list.
    QStringList words = line.match(script).captured(1).simplified().split(u' ', Qt::SkipEmptyParts);
    // "a $switches b" gives a, b, then the switches; the changed order is harmless, as keys are
    // compared as sets.
    if (words.removeAll(QStringLiteral("$switches")) > 0)
        words += offered(script, QStringLiteral("switches"));
    return words;
}

} // namespace

// The completions name the commands and settings the command line takes, all of them.
TEST(CompletionWords, AreTheCommandLinesOwn) {
    QFile file(
        QStringLiteral(TARNIX_SOURCE_DIR "/TarnixShell/app/desktop/completions/tarnix-shell.bash"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(file.readAll());
    const QStringList commands = offered(script, QStringLiteral("commands"));
    // An empty list would let the loop below pass unchecked.
    ASSERT_FALSE(commands.isEmpty());
    for (const QString& word : commands) {
        SCOPED_TRACE(word.toStdString());
        EXPECT_TRUE(ControlCommand::isCommandWord(word));
    }
    const QStringList keys = offered(script, QStringLiteral("keys"));
    const QStringList names = SettingKeys::names();
    // Sets ignore order and repeats, but a name missing on either side fails.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), QSet<QString>(names.begin(), names.end()));
    for (const QString& word : offered(script, QStringLiteral("switches")))
        EXPECT_TRUE(keys.contains(word)) << word.toStdString();
}
