#include "core/supervision/AgentLogTail.h"

#include "platform/SystemLog.h"
#include "SpecialFiles.h"
#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

const QString current = QStringLiteral(".tarnix/logs/agent-stderr.log");
const QString previous = QStringLiteral(".tarnix/logs/agent-stderr.log.1");

} // namespace

TEST(AgentLogTail, ReadsABoundedTailNewestLastToppedUpFromThePreviousGeneration) {
    TempHome home;
    EXPECT_TRUE(AgentLogTail::lines().isEmpty()) << "no log yet";

    home.write(previous, "old one\nold two\n");
    // The missing final newline is deliberate: an unfinished last line must be returned too.
    home.write(current, "new one\nnew two");
    EXPECT_EQ(AgentLogTail::lines(), (QStringList{"old one", "old two", "new one", "new two"}));
    // The current file takes 15 bytes; the rest comes from the end of the previous one, whose
    // line cut by the bound is left out.
    EXPECT_EQ(AgentLogTail::lines(22), (QStringList{"new one", "new two"}));
    // 23 bytes leave 8 for the older file, exactly "old two\n", so the line is whole and stays.
    // With 22 it is cut to "ld two" and dropped.
    EXPECT_EQ(AgentLogTail::lines(23), (QStringList{"old two", "new one", "new two"}));
    // A bound inside the current file: its cut first line goes, the older file is not read.
    EXPECT_EQ(AgentLogTail::lines(10), QStringList{"new two"});

    // The read begins somewhere inside the long line of x, which is dropped as cut, so "last" is
    // all that remains.
    home.write(current, QByteArray(1024 * 1024, 'x') + "\nlast\n");
    EXPECT_EQ(AgentLogTail::lines(), QStringList{"last"}) << "a bounded read of a large log";
}

TEST(AgentLogTail, ShowsBytesTheOwnerCanRead) {
    TempHome home;
    // Colour sequences and the carriage return disappear, while the invalid byte and the bell each
    // become a visible replacement character.
    home.write(current, "\x1b[31mred\x1b[0m\r\nbad \xff byte\nbell\x07\n");
    EXPECT_EQ(AgentLogTail::lines(), (QStringList{"red", "bad \uFFFD byte", "bell\uFFFD"}));
}

TEST(AgentLogTail, LastErrorLine) {
    struct Case {
        const char* name;
        QStringList lines;
        std::optional<QString> expected;
    };
    // A complaint wins over ordinary lines after it, such as "exiting". Without one, the last line
    // that is not blank is taken, with its outer spaces removed.
    const Case cases[] = {
        {"nothing", {}, std::nullopt},
        {"blank lines only", {"", "  "}, std::nullopt},
        {"python traceback",
         {"Traceback (most recent call last):", "  File \"x.py\", line 1", "ValueError: boom",
          "exiting"},
         "ValueError: boom"},
        {"rust panic",
         {"thread 'main' panicked at src/main.rs:3", "note: run with BACKTRACE"},
         "thread 'main' panicked at src/main.rs:3"},
        {"error prefix", {"ERROR model not found", "INFO retrying"}, "ERROR model not found"},
        {"no complaint: the last non-blank line", {"starting", "  killed  ", ""}, "killed"},
        {"a word that only begins with one is none", {"errorless run", "done"}, "done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentLogTail::lastErrorLine(c.lines), c.expected);
    }
    const auto longLine = AgentLogTail::lastErrorLine(QStringList{"error " + QString(500, 'x')});
    ASSERT_TRUE(longLine);
    // The input has 506 characters. The ellipsis counts towards the limit and is not added on top
    // of it.
    EXPECT_EQ(longLine->size(), AgentLogTail::errorLineLimit);
    EXPECT_TRUE(longLine->endsWith(u'…'));
}

// A FIFO or a device at either generation reads as no lines, at once: the log view and the
// crash notice never wait on it, nor read a device without end.
TEST(AgentLogTail, ASpecialFileAtTheLogReadsAsEmptyWithoutBlocking) {
    for (const auto& c : SpecialFiles::all) {
        for (const QString& at : {current, previous}) {
            SCOPED_TRACE(std::string(c.name) + " at " + at.toStdString());
            TempHome home;
            ASSERT_TRUE(SpecialFiles::make(c.kind, home.file(at)));
            const auto outcome = SpecialFiles::inChild([] {
                SystemLog::setSink([](const QString&) {});
                return AgentLogTail::lines().isEmpty() && !AgentLogTail::lastErrorLine() ? 0 : 1;
            });
            EXPECT_EQ(outcome, 0) << "1: lines read, empty: blocked";
        }
    }
}
