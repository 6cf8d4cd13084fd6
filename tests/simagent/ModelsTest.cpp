/*
 * Tests the agent's models commands by exit status and output. Each call is a separate process, so
 * a name that one call adds and a later one lists has to be kept in the temporary home between
 * them.
 */
#include "AgentProcess.h"
#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

AgentProcess::Result models(const QStringList& arguments) {
    return AgentProcess::run(QStringList{"agent", "models"} + arguments);
}

} // namespace

TEST(SimAgentModels, ListAddRemoveRoundTrip) {
    TempHome home;
    EXPECT_EQ(models({"list"}).status, 0);
    EXPECT_TRUE(models({"list"}).out.isEmpty());

    const auto added = models({"add", "mlx-community/Qwen2.5-7B-Instruct-4bit"});
    EXPECT_EQ(added.status, 0);
    EXPECT_TRUE(added.out.contains("✓ mlx-community/Qwen2.5-7B-Instruct-4bit loaded"));
    // A model that fails to load is reported as failed, yet the command ends with 0 and the name
    // is kept, as the list below shows.
    const auto broken = models({"add", "someone/broken-weights"});
    EXPECT_EQ(broken.status, 0);
    EXPECT_TRUE(broken.out.contains("✗ someone/broken-weights failed"));
    // Adding a name again succeeds without a second entry: the list below still has it once, in
    // first place.
    EXPECT_EQ(models({"add", "mlx-community/Qwen2.5-7B-Instruct-4bit"}).status, 0);

    EXPECT_EQ(models({"list"}).out,
              "mlx-community/Qwen2.5-7B-Instruct-4bit\nsomeone/broken-weights\n");

    EXPECT_EQ(models({"remove", "someone/broken-weights"}).status, 0);
    EXPECT_EQ(models({"list"}).out, "mlx-community/Qwen2.5-7B-Instruct-4bit\n");
}

TEST(SimAgentModels, RefusesWhatItCannotDoAndLosesNothing) {
    TempHome home;
    ASSERT_EQ(models({"add", "kept/model"}).status, 0);

    const auto unknown = models({"remove", "never/added"});
    EXPECT_NE(unknown.status, 0);
    EXPECT_TRUE(unknown.err.contains("never/added"));

    struct Case {
        const char* name;
        QStringList arguments;
    };
    // Status 2 marks arguments that are refused as such. A name like "a,b" would read as two
    // models wherever names are separated by commas, and "a\nb" would look like two in the printed
    // list.
    const Case unusable[] = {{"empty name", {"add", ""}},
                             {"blank name", {"add", "  "}},
                             {"comma splits the list", {"add", "a,b"}},
                             {"line break splits the list", {"add", "a\nb"}},
                             {"missing name", {"add"}},
                             {"unknown verb", {"update", "x"}}};
    for (const Case& c : unusable) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(models(c.arguments).status, 2);
    }
    // None of the refused calls may have added, changed or dropped an entry.
    EXPECT_EQ(models({"list"}).out, "kept/model\n");
}

TEST(SimAgentModels, AnUnreadableListIsReportedAndNotOverwritten) {
    TempHome home;
    home.write(".tarnix/models.json", "{not json");
    // Status 1 and not 2, because the arguments are fine and it is the stored list that cannot be
    // read.
    EXPECT_EQ(models({"list"}).status, 1);
    const auto added = models({"add", "new/model"});
    EXPECT_EQ(added.status, 1);
    EXPECT_TRUE(added.err.contains("models.json"));
    // Writing a new list here would destroy the old content, so add must stop before it writes.
    EXPECT_EQ(home.read(".tarnix/models.json"), "{not json");
}
