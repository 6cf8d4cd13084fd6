/*
 * Tests two writers at the edge of what they accept: the systemd drop-in by value length, the
 * login item by program path. Accepted input is written and read back through the same class,
 * while refused input must leave the bytes already on disk as they were. Each test works in its
 * own TempHome.
 */
#include "platform/LoginItem.h"
#include "platform/Paths.h"
#include "platform/SystemdDropIn.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

// A file that cannot be opened gives an empty array, just like an empty file, so a
// before-and-after comparison means most when a file was written first.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A value up to the longest line systemd reads is written and read back; one character more
// is refused and the previous file stays.
TEST(SystemdDropInLimits, TheLongestValueIsWrittenAndOneMoreIsRefused) {
    TempHome home;
    const QString path = home.file("unit.d/env.conf");
    const QString key = QStringLiteral("TARNIX_K");
    const auto withValue = [&key](qsizetype length) {
        SystemdDropIn::Contents contents;
        contents.assignments.append({key, QString(length, u'v')});
        return contents;
    };
    // The limit counts the key as well. TARNIX_K has 8 characters, so the longest value is
    // maxValueLength minus 8.
    const qsizetype longest = SystemdDropIn::maxValueLength - key.size();
    ASSERT_TRUE(SystemdDropIn::write(path, withValue(longest)));
    const SystemdDropIn::Contents back = SystemdDropIn::read(path);
    ASSERT_EQ(back.assignments.size(), 1);
    EXPECT_EQ(back.assignments[0].second.size(), longest);

    const QByteArray before = readAll(path);
    EXPECT_FALSE(SystemdDropIn::write(path, withValue(longest + 1)));
    EXPECT_EQ(readAll(path), before);
}

// Whatever the path holds, the entry starts exactly that program; a path that would end the
// Exec line is refused without touching the entry.
TEST(LoginItemPaths, EveryPathRoundTripsThroughTheEntryOrIsRefused) {
    TempHome home;
    const struct {
        const char* name;
        QString program;
        bool accepted;
    } cases[] = {
        {"plain", "/opt/tarnix/bin/tarnix-shell", true},
        {"spaces", "/home/a b/My Apps/tarnix-shell", true},
        {"quotes and backquotes", "/opt/\"q\"/`x`/'s'/tarnix-shell", true},
        {"dollar and percent", "/opt/$HOME/%f/100%%/tarnix-shell", true},
        {"backslashes", "/opt/a\\b\\\\c/\\s\\n/tarnix-shell", true},
        {"non-ASCII", QString::fromUtf8("/opt/\xc3\xa9t\xc3\xa9/\xf0\x9f\x98\x80/tarnix-shell"),
         true},
        {"line break", "/opt/x\nExec=/tmp/evil", false},
        {"carriage return", "/opt/x\rExec=/tmp/evil", false},
        {"relative", "bin/tarnix-shell", false},
        {"empty", "", false},
    };
    // An empty optional means success. This first entry gives the refused cases a real file that
    // has to stay unchanged.
    ASSERT_FALSE(LoginItem::registerItem("/opt/before/tarnix-shell").has_value());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew in each round because an accepted case replaces the entry: "line break" is
        // compared with what "non-ASCII" left behind.
        const QByteArray before = readAll(LoginItem::entryPath());
        const auto error = LoginItem::registerItem(c.program);
        EXPECT_EQ(!error.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(LoginItem::program(), c.program);
        } else {
            EXPECT_EQ(readAll(LoginItem::entryPath()), before);
        }
    }
}
