#include "core/base/UserDefaults.h"

#include "core/base/Settings.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct StoredCase {
    const char* name;
    QByteArray document;
    std::optional<qint64> wholeNumber;
    std::optional<bool> boolean;
    std::optional<QString> text;
};

} // namespace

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

    const UserDefaults reader(UserDefaults::standardPath());
    EXPECT_EQ(reader.wholeNumber("n"), -42);
    EXPECT_EQ(reader.boolean("b"), true);
    EXPECT_EQ(reader.text("t"), QStringLiteral("caf\u00e9 \"quoted\""));
    EXPECT_EQ(reader.wholeNumber("digits"), std::nullopt);

    ASSERT_TRUE(writer.remove("n"));
    EXPECT_FALSE(reader.contains("n"));
    EXPECT_TRUE(writer.remove("never-there"));
}

TEST(UserDefaults, SeesChangesMadeBehindItsBack) {
    TempHome home;
    UserDefaults store;
    store.setWholeNumber("idleStart", 5);
    EXPECT_EQ(store.wholeNumber("idleStart"), 5);
    home.write(".config/tarnix/TarnixShell.json", R"({"idleStart": 7, "pad": "longer file"})");
    EXPECT_EQ(store.wholeNumber("idleStart"), 7);
}

TEST(UserDefaults, AWriteOverAnUnreadableDocumentStartsAfresh) {
    TempHome home;
    home.write(".config/tarnix/TarnixShell.json", "garbage");
    UserDefaults store;
    ASSERT_TRUE(store.setBoolean("scheduleLimited", true));
    EXPECT_EQ(store.boolean("scheduleLimited"), true);
}

// Three processes writing distinct keys at the same time: every write must survive.
TEST(UserDefaults, ConcurrentWritersFromSeveralProcessesLoseNothing) {
    TempHome home;
    constexpr int writers = 3;
    constexpr int writesEach = 100;
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            UserDefaults store;
            bool ok = true;
            for (int i = 0; i < writesEach; ++i)
                ok = store.setWholeNumber(QStringLiteral("w%1-%2").arg(w).arg(i), i) && ok;
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const UserDefaults store;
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
    EXPECT_EQ(empty.inferenceModelsSchedules(), std::nullopt);
    EXPECT_FALSE(empty.scheduleLimited());
    EXPECT_EQ(empty.idleStart(), 22);
    EXPECT_EQ(empty.idleEnd(), 8);
    EXPECT_FALSE(empty.onboardingSeen());

    home.write(".config/tarnix/TarnixShell.json",
               R"({"idleStart": "9", "idleEnd": 17.5, "scheduleLimited": 1,
                   "consoleBaseUrl": " http://127.0.0.1:1/ ", "advisorUrl": 5,
                   "onboardingSeen": "true"})");
    const Settings mistyped;
    EXPECT_EQ(mistyped.idleStart(), 22);
    EXPECT_EQ(mistyped.idleEnd(), 8);
    EXPECT_FALSE(mistyped.scheduleLimited());
    EXPECT_FALSE(mistyped.onboardingSeen());
    EXPECT_EQ(mistyped.consoleBaseUrl(), QStringLiteral(" http://127.0.0.1:1/ "));
    EXPECT_EQ(mistyped.advisorUrl(), Settings::defaultAdvisorUrl);
}
