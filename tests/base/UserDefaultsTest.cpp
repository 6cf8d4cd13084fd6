/*
 * Checks the JSON document that holds the settings, from single typed reads up to several
 * processes writing at once. The tests place a document under a TempHome or let a store write it,
 * then compare what that store, another store or the raw bytes say. Forked children act as
 * failing, killed and competing writers, and they share only the files with the parent. Later
 * tests check the defaults that Settings lays over the same document and the part the lock file
 * plays in a write.
 */
#include "core/base/UserDefaults.h"

#include "core/base/Settings.h"
#include "platform/SystemLog.h"
#include "QtPrinters.h"
#include "SpecialFiles.h"
#include "TempHome.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One document and what each typed reader must return for its key "k". An empty optional means the
// reader finds no value of its type; each row fills at most one of the three, since no stored
// value answers to two types.
struct StoredCase {
    const char* name;
    QByteArray document;
    std::optional<qint64> wholeNumber;
    std::optional<bool> boolean;
    std::optional<QString> text;
};

} // namespace

// Nothing is converted or rounded: 9.0 reads as 9 because it is whole, while 9.5 and 1e300 give no
// number. Empty text is still a text, so that row expects a filled optional. A document that
// cannot be used reads like one without the key.
TEST(UserDefaults, ReadsOnlyValuesOfTheAskedType) {
    const StoredCase cases[] = {
        {"integer", R"({"k": 9})", 9, std::nullopt, std::nullopt},
        {"negative integer", R"({"k": -3})", -3, std::nullopt, std::nullopt},
        {"whole double", R"({"k": 9.0})", 9, std::nullopt, std::nullopt},
        {"fraction", R"({"k": 9.5})", std::nullopt, std::nullopt, std::nullopt},
        {"too large", R"({"k": 1e300})", std::nullopt, std::nullopt, std::nullopt},
        {"largest integer", R"({"k": 9223372036854775807})", 9223372036854775807LL, std::nullopt,
         std::nullopt},
        {"digit as text", R"({"k": "9"})", std::nullopt, std::nullopt, QStringLiteral("9")},
        {"boolean", R"({"k": true})", std::nullopt, true, std::nullopt},
        {"false", R"({"k": false})", std::nullopt, false, std::nullopt},
        {"null", R"({"k": null})", std::nullopt, std::nullopt, std::nullopt},
        {"array", R"({"k": [1]})", std::nullopt, std::nullopt, std::nullopt},
        {"empty text", R"({"k": ""})", std::nullopt, std::nullopt, QString()},
        {"absent", R"({"other": 1})", std::nullopt, std::nullopt, std::nullopt},
        {"not JSON", "{k: 1", std::nullopt, std::nullopt, std::nullopt},
        {"not an object", "[1, 2]", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        home.write(".config/tarnix/TarnixShell.json", c.document);
        const UserDefaults store;
        EXPECT_EQ(store.wholeNumber("k"), c.wholeNumber);
        EXPECT_EQ(store.boolean("k"), c.boolean);
        EXPECT_EQ(store.text("k"), c.text);
    }
}

TEST(UserDefaults, WritesKeepTypesAndSurviveANewReader) {
    TempHome home;
    UserDefaults writer;
    ASSERT_TRUE(writer.setWholeNumber("n", -42));
    ASSERT_TRUE(writer.setBoolean("b", true));
    ASSERT_TRUE(writer.setText("t", QStringLiteral("caf\u00e9 \"quoted\"")));
    ASSERT_TRUE(writer.setText("digits", QStringLiteral("9")));

    // Naming the standard path must reach the same file as the default constructor used for the
    // writer.
    const UserDefaults reader(UserDefaults::standardPath());
    EXPECT_EQ(reader.wholeNumber("n"), -42);
    EXPECT_EQ(reader.boolean("b"), true);
    EXPECT_EQ(reader.text("t"), QStringLiteral("caf\u00e9 \"quoted\""));
    // Text made of digits stays text and is not offered as a number.
    EXPECT_EQ(reader.wholeNumber("digits"), std::nullopt);

    // The reader was built before this removal and must still notice it, so it may not answer from
    // what it read earlier.
    ASSERT_TRUE(writer.remove("n"));
    EXPECT_FALSE(reader.contains("n"));
    EXPECT_TRUE(writer.remove("never-there"));
}

// A write that changes nothing leaves the file alone (the same inode, the owner's layout);
// one that changes a value, or finds no file, writes it.
TEST(UserDefaults, AWriteThatChangesNothingLeavesTheFileAlone) {
    TempHome home;
    const QString path = home.file(".config/tarnix/TarnixShell.json");
    // Gives 0 when there is no file. A replaced file gets a new inode, so an equal number shows
    // that no new file was put in place; the bytes are compared as well because a rewrite in place
    // would keep the number.
    const auto inode = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t{0};
    };
    UserDefaults store;
    EXPECT_TRUE(store.remove("absent")) << "no file yet: one is written";
    EXPECT_NE(inode(), ino_t{0});
    // The spacing and key order here are not what QJsonDocument would write, so even a rewrite
    // with equal values would show in the bytes.
    home.write(".config/tarnix/TarnixShell.json", R"({"n": 5, "t": "x", "b": true})");
    const ino_t written = inode();
    EXPECT_TRUE(store.setWholeNumber("n", 5));
    EXPECT_TRUE(store.setText("t", QStringLiteral("x")));
    EXPECT_TRUE(store.setBoolean("b", true));
    EXPECT_TRUE(store.remove("absent"));
    EXPECT_EQ(inode(), written);
    EXPECT_EQ(home.read(".config/tarnix/TarnixShell.json"), R"({"n": 5, "t": "x", "b": true})");

    EXPECT_TRUE(store.setValues({{"n", 5}, {"t", "x"}}));
    EXPECT_EQ(inode(), written) << "several unchanged keys at once";

    // One changed value is enough for a new file: 5 becomes 6 and the inode must differ.
    EXPECT_TRUE(store.setWholeNumber("n", 6));
    EXPECT_NE(inode(), written);
    EXPECT_EQ(UserDefaults().wholeNumber("n"), 6);

    EXPECT_TRUE(store.setValues({{"n", 7}, {"t", "y"}}));
    const UserDefaults reader;
    EXPECT_EQ(reader.wholeNumber("n"), 7);
    EXPECT_EQ(reader.text("t"), QStringLiteral("y"));
    EXPECT_EQ(reader.boolean("b"), true) << "the keys not named are kept";
}

// The store wrote 5 itself, yet has to return the 7 that was put in the file without it.
TEST(UserDefaults, SeesChangesMadeBehindItsBack) {
    TempHome home;
    UserDefaults store;
    store.setWholeNumber("idleStart", 5);
    EXPECT_EQ(store.wholeNumber("idleStart"), 5);
    home.write(".config/tarnix/TarnixShell.json", R"({"idleStart": 7, "pad": "longer file"})");
    EXPECT_EQ(store.wholeNumber("idleStart"), 7);
}

namespace {

const QString settingsFile = QStringLiteral(".config/tarnix/TarnixShell.json");

// Folders are listed too, since whatever stood in the document's place is moved aside, even a
// directory.
QStringList brokenCopies(const TempHome& home) {
    return QDir(home.file(".config/tarnix"))
        .entryList({QStringLiteral("TarnixShell.json.broken-*")},
                   QDir::Files | QDir::Dirs | QDir::Hidden, QDir::Name);
}

// The document as a whole: empty when the bytes are not one complete JSON object.
std::optional<QJsonObject> wholeDocument(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

// The exit code, or 128 plus the signal's number as shells report it, so SIGKILL (9) gives 137. A
// child that crashed therefore cannot pass for one that exited with 0; -1 means the wait itself
// failed.
int waitForExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

// A hand edit that broke the document: reads give the defaults, and the next write keeps the
// owner's file beside the new one instead of replacing it.
TEST(UserDefaults, AnUnreadableDocumentIsMovedAsideNeverOverwritten) {
    // The first document differs from valid JSON by one comma, yet none of its values is salvaged.
    // An empty file counts as broken too, not as a document without keys.
    const struct {
        const char* name;
        QByteArray document;
    } cases[] = {
        {"trailing comma", R"({"machineLabel": "studio", "inferenceModels": "a/b",})"},
        {"not JSON", "garbage"},
        {"not an object", "[1, 2]"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        QStringList log;
        SystemLog::setSink([&](const QString& line) { log.append(line); });
        home.write(settingsFile, c.document);
        UserDefaults store;
        EXPECT_EQ(store.text("machineLabel"), std::nullopt);
        EXPECT_EQ(home.read(settingsFile), c.document) << "a read must not touch the file";

        ASSERT_TRUE(store.setBoolean("scheduleLimited", true));
        // The sink refers to the local log, so it must not outlive this pass of the loop.
        SystemLog::setSink({});
        // Only the key just written is there: the new document starts from nothing, and the old
        // values live on in the copy alone.
        EXPECT_EQ(store.snapshot(), QJsonObject({{"scheduleLimited", true}}));
        const QStringList copies = brokenCopies(home);
        ASSERT_EQ(copies.size(), 1);
        // The suffix has the form of a UTC time to the second, with no characters that need
        // quoting in a shell.
        EXPECT_TRUE(QRegularExpression(R"(^TarnixShell\.json\.broken-\d{8}T\d{6}Z$)")
                        .match(copies.first())
                        .hasMatch())
            << copies.first().toStdString();
        EXPECT_EQ(home.read(".config/tarnix/" + copies.first()), c.document);
        // The sink was in place before the read above, so a single line also shows that reading a
        // broken document logs nothing. The line has to name both the document and its copy.
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log.first().contains(UserDefaults::standardPath()))
            << log.first().toStdString();
        EXPECT_TRUE(log.first().contains(copies.first())) << log.first().toStdString();
    }
}

// The time in a copy's name stops at seconds, so copies made within the same second need distinct
// names or one would replace the other. The result is the same when the writes happen to fall into
// different seconds.
TEST(UserDefaults, TwoBrokenDocumentsInOneSecondAreBothKept) {
    TempHome home;
    SystemLog::setSink([](const QString&) {});
    UserDefaults store;
    home.write(settingsFile, "first,");
    ASSERT_TRUE(store.setText("k", "a"));
    home.write(settingsFile, "second,");
    ASSERT_TRUE(store.setText("k", "b"));
    // Something in the place of the document that cannot be read at all.
    QFile::remove(home.file(settingsFile));
    // Making a folder inside it turns the document's path into a directory that is not empty,
    // which a file cannot be renamed over. It has to be moved aside whole.
    ASSERT_TRUE(QDir().mkpath(home.file(settingsFile + "/inside")));
    ASSERT_TRUE(store.setText("k", "c"));
    SystemLog::setSink({});

    EXPECT_EQ(store.text("k"), QStringLiteral("c"));
    QList<QByteArray> kept;
    for (const QString& name : brokenCopies(home)) {
        const QFileInfo info(home.file(".config/tarnix/" + name));
        kept.append(info.isDir() ? QByteArray("folder") : home.read(".config/tarnix/" + name));
    }
    // The copies are compared by content in sorted order, as their names need not sort in the
    // order of the writes.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (QList<QByteArray>{"first,", "folder", "second,"}));
}

// A write cut short by a file-size limit (as by a full disk) must report failure and leave
// the previous document, not a truncated one.
TEST(UserDefaults, AWriteThatFailsPartWayKeepsThePreviousDocument) {
    TempHome home;
    UserDefaults store;
    ASSERT_TRUE(store.setText("machineLabel", "studio"));
    ASSERT_TRUE(store.setText("inferenceModels", "a/b,c/d"));
    const QByteArray before = home.read(settingsFile);

    // The limit is set in a child because it applies to the whole process, and lowering the hard
    // limit cannot be undone without privileges.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The signal's default action would end the child. Ignored, it lets the write fail with an
        // error, which is the path under test.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes leave room for the small document but not for the padding below: 64 * 1024
        // letters take 65536 bytes.
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        UserDefaults child;
        // The exit code is turned round: 0 when setText reports the failure, 1 when it claims
        // success; 2 above means the limit could not be set. _exit keeps the child from running
        // the exit handlers and flushing the buffers it inherited from the test process.
        _exit(child.setText("padding", QString(64 * 1024, u'x')) ? 1 : 0);
    }
    EXPECT_EQ(waitForExit(pid), 0) << "the failed write reported success";
    EXPECT_EQ(home.read(settingsFile), before);
    EXPECT_EQ(store.text("machineLabel"), QStringLiteral("studio"));
    // Hidden files are listed as well, so a temporary file left behind by the failed write would
    // show up here.
    const QStringList left =
        QDir(home.file(".config/tarnix")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{"TarnixShell.json", "TarnixShell.json.lock"}));
}

// A writer streams large documents while this process reads the raw file, then dies by
// SIGKILL at some point of a write: every read and the file it leaves are whole documents.
TEST(UserDefaults, ReadersAndAKilledWriterOnlyEverSeeWholeDocuments) {
    TempHome home;
    const QString big[] = {QString(256 * 1024, u'a'), QString(256 * 1024, u'b')};
    UserDefaults store;
    ASSERT_TRUE(store.setText("doc", big[0]));
    ASSERT_TRUE(store.setText("machineLabel", "studio"));
    QFile file(UserDefaults::standardPath());

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            UserDefaults writer;
            // Runs until the parent kills it. The two values alternate because a write of the
            // value already stored leaves the file alone, and the loop would then write nothing.
            for (int i = 0;; ++i)
                writer.setText("doc", big[i % 2]);
        }
        int reads = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        // The reading time grows from 20 ms in the first round to 69 ms in the last, so that the
        // kills fall at different points of a write.
        while (elapsed.elapsed() < 20 + 7 * round) {
            // Opened anew for each read: a handle kept open would go on showing a file that has
            // since been replaced.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const auto document = wholeDocument(file.readAll());
            file.close();
            ASSERT_TRUE(document) << "read " << reads << " saw a partial document";
            ++reads;
        }
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        // 137 shows that the writer was still at work when the signal came and had not ended
        // earlier by itself.
        EXPECT_EQ(waitForExit(pid), 128 + SIGKILL);

        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto left = wholeDocument(file.readAll());
        file.close();
        ASSERT_TRUE(left);
        // Either value will do, since the kill may fall before or after the new document takes its
        // place; a mixture or a shortened text will not.
        const QString doc = left->value("doc").toString();
        EXPECT_TRUE(doc == big[0] || doc == big[1]);
        EXPECT_EQ(left->value("machineLabel").toString(), QStringLiteral("studio"));
    }
    // The dead writer's lock is gone with it.
    EXPECT_TRUE(store.setText("machineLabel", "after"));
}

// Three processes writing distinct keys at the same time: every write must survive.
TEST(UserDefaults, ConcurrentWritersFromSeveralProcessesLoseNothing) {
    TempHome home;
    constexpr int writers = 3;
    // Three writers with 100 keys each must leave 300. A store that read the document, added its
    // key and wrote it back without holding a lock could drop keys another process had added in
    // between.
    constexpr int writesEach = 100;
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            UserDefaults store;
            bool ok = true;
            // The write comes before "&& ok", so one failure is remembered but does not skip the
            // writes that follow.
            for (int i = 0; i < writesEach; ++i)
                ok = store.setWholeNumber(QStringLiteral("w%1-%2").arg(w).arg(i), i) && ok;
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Each child must have ended before the document is read, or the count could be taken too
    // early.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const UserDefaults store;
    // The count finds lost or surplus keys; the loop after it finds wrong values and stops at the
    // first.
    EXPECT_EQ(store.snapshot().size(), writers * writesEach);
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < writesEach; ++i)
            ASSERT_EQ(store.wholeNumber(QStringLiteral("w%1-%2").arg(w).arg(i)), i);
}

TEST(Settings, AppliesTheDefaultsToMissingAndMistypedKeys) {
    TempHome home;
    const Settings empty;
    EXPECT_EQ(empty.consoleBaseUrl(), QStringLiteral("https://console.tarnix.dev"));
    EXPECT_EQ(empty.advisorUrl(), QStringLiteral("wss://advisor.tarnix.dev/v1/agent"));
    EXPECT_EQ(empty.machineLabel(), QString());
    EXPECT_EQ(empty.inferenceModels(), QString());
    // An absent schedule is told apart from an empty one, while the label and the model list read
    // as empty text when absent.
    EXPECT_EQ(empty.inferenceModelsSchedules(), std::nullopt);
    EXPECT_FALSE(empty.scheduleLimited());
    EXPECT_EQ(empty.idleStart(), 22);
    EXPECT_EQ(empty.idleEnd(), 8);
    EXPECT_FALSE(empty.onboardingSeen());

    // Values near the right type are still refused: "9" is no number, 17.5 is not whole, and
    // neither 1 nor "true" is a boolean. Each of these keys falls back to its default by itself.
    home.write(".config/tarnix/TarnixShell.json",
               R"({"idleStart": "9", "idleEnd": 17.5, "scheduleLimited": 1,
                   "consoleBaseUrl": " http://127.0.0.1:1/ ", "advisorUrl": 5,
                   "onboardingSeen": "true"})");
    const Settings mistyped;
    EXPECT_EQ(mistyped.idleStart(), 22);
    EXPECT_EQ(mistyped.idleEnd(), 8);
    EXPECT_FALSE(mistyped.scheduleLimited());
    EXPECT_FALSE(mistyped.onboardingSeen());
    // Text of the right type comes back as stored, with its spaces and final slash; trimming is
    // left to whoever uses it.
    EXPECT_EQ(mistyped.consoleBaseUrl(), QStringLiteral(" http://127.0.0.1:1/ "));
    EXPECT_EQ(mistyped.advisorUrl(), Settings::defaultAdvisorUrl);
}

// Anything but a regular file at the lock's path is no lock: the write is refused at once,
// never waiting on it, and nothing at either path changes.
TEST(UserDefaults, ASpecialFileAtTheLockRefusesTheWriteWithoutBlocking) {
    for (const auto& c : SpecialFiles::all) {
        SCOPED_TRACE(c.name);
        TempHome home;
        UserDefaults store;
        ASSERT_TRUE(store.setText("machineLabel", "studio"));
        const QString lock = UserDefaults::standardPath() + QStringLiteral(".lock");
        // The lock file stays behind after the first write, so it has to go before something else
        // can take its path.
        ASSERT_TRUE(QFile::remove(lock));
        ASSERT_TRUE(SpecialFiles::make(c.kind, lock));
        const QString before = SpecialFiles::describe(lock);
        // The child builds its own store and returns 1 if the write went through, so 0 stands for
        // a refusal.
        const auto outcome = SpecialFiles::inChild(
            [] { return UserDefaults().setText("machineLabel", "other") ? 1 : 0; });
        EXPECT_EQ(outcome, 0) << "1: written without the lock, empty: blocked";
        EXPECT_EQ(SpecialFiles::describe(lock), before);
        EXPECT_EQ(store.text("machineLabel"), QStringLiteral("studio"));
    }
}
