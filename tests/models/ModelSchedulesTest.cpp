/*
 * Checks how the model schedules, a map from model name to a start and end hour, are read from,
 * written to and cleared from one stored JSON text. Each test builds its own TempHome first and
 * then goes through the same settings key, either planting raw text with store() or letting
 * saveSchedules() write it. The results are read back through loadSchedules() and through
 * modelSchedulesEnvJSON(), the copy meant for the agent. Loading, saving and the agent's copy do
 * not filter alike, and the tests pin down those differences.
 */
#include "core/base/Settings.h"
#include "core/models/ModelManager.h"
#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

using W = ModelManager::Window;
const QString key = Settings::Key::inferenceModelsSchedules;

void store(const QString& text) {
    UserDefaults().setText(key, text);
}

} // namespace

TEST(ModelSchedules, LoadingValidatesTheStoredText) {
    TempHome home;
    struct Case {
        const char* name;
        std::optional<QString> stored;
        ModelManager::Schedules expected;
    };
    // Two levels of rejection are told apart here. A window whose hours are whole numbers but
    // unusable loses just its own entry: with a at 1 to 24 and b at 2 to 3, b survives. A window
    // of the wrong shape, such as a missing end, a text hour or 1.5, empties the whole result,
    // even when a valid b stands beside it. A start later than the end, as in 22 to 6, is valid.
    const Case cases[] = {
        {"absent", std::nullopt, {}},
        {"not JSON", QStringLiteral("{\"a\":"), {}},
        {"empty text", QString(), {}},
        {"not an object", QStringLiteral("[{\"start\":1,\"end\":2}]"), {}},
        {"two valid, escaped names",
         QStringLiteral(R"({"org\/m\u0065":{"start":22,"end":6},"b\"\\\t":{"end":17,"start":9}})"),
         {{QStringLiteral("org/me"), W{22, 6}}, {QStringLiteral("b\"\\\t"), W{9, 17}}}},
        {"end 24 dropped, other kept",
         QStringLiteral(R"({"a":{"start":1,"end":24},"b":{"start":2,"end":3}})"),
         {{QStringLiteral("b"), W{2, 3}}}},
        {"negative and equal dropped",
         QStringLiteral(
             R"({"a":{"start":-1,"end":4},"b":{"start":5,"end":5},"c":{"start":0,"end":23}})"),
         {{QStringLiteral("c"), W{0, 23}}}},
        {"missing end discards all",
         QStringLiteral(R"({"a":{"start":1},"b":{"start":2,"end":3}})"),
         {}},
        {"text hour discards all",
         QStringLiteral(R"({"a":{"start":"1","end":2},"b":{"start":2,"end":3}})"),
         {}},
        {"fraction discards all", QStringLiteral(R"({"a":{"start":1.5,"end":2}})"), {}},
        {"window not an object", QStringLiteral(R"({"a":[1,2]})"), {}},
        {"extra members ignored",
         QStringLiteral(R"({"a":{"start":1,"end":2,"x":true}})"),
         {{QStringLiteral("a"), W{1, 2}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the key keeps "absent" distinct from the "empty text" case, where the key is
        // stored with an empty value.
        if (c.stored)
            store(*c.stored);
        else
            UserDefaults().remove(key);
        EXPECT_EQ(ModelManager::loadSchedules(), c.expected);
    }
}

TEST(ModelSchedules, SavingWritesCompactJsonWithStartBeforeEnd) {
    TempHome home;
    const QString nsid = QStringLiteral("mlx-community/Qwen2.5-7B-Instruct-4bit");
    // The window of x starts and ends at 3, so it is left out of the written text.
    ModelManager::saveSchedules({{nsid, W{22, 6}}, {QStringLiteral("x"), W{3, 3}}});
    EXPECT_EQ(UserDefaults().text(key),
              QStringLiteral(R"({"mlx-community/Qwen2.5-7B-Instruct-4bit":{"start":22,"end":6}})"));
    EXPECT_EQ(ModelManager::loadSchedules(), (ModelManager::Schedules{{nsid, W{22, 6}}}));
    EXPECT_EQ(ModelManager::modelSchedulesEnvJSON(), UserDefaults().text(key));
}

TEST(ModelSchedules, NamesNeedingEscapesSurviveARoundTrip) {
    TempHome home;
    // The first name mixes a quote, a backslash, a line break and a non-ASCII letter. It also
    // holds a literal %1, which QString::arg would take for a placeholder if the name were pasted
    // into a format text.
    const ModelManager::Schedules schedules = {
        {QStringLiteral("a\"b\\c\nd\u00e9%1"), W{1, 2}},
        {QStringLiteral("z"), W{23, 0}},
    };
    ModelManager::saveSchedules(schedules);
    EXPECT_EQ(ModelManager::loadSchedules(), schedules);
}

TEST(ModelSchedules, NothingLeftToSaveRemovesTheKey) {
    TempHome home;
    // There are two ways to have nothing to save: an empty map, and a map whose one window, 4 to
    // 4, is dropped.
    const ModelManager::Schedules nothing[] = {{}, {{QStringLiteral("a"), W{4, 4}}}};
    for (const auto& schedules : nothing) {
        // A valid schedule is stored before each save, so the missing key afterwards proves a
        // removal.
        store(QStringLiteral(R"({"b":{"start":1,"end":2}})"));
        ModelManager::saveSchedules(schedules);
        EXPECT_FALSE(UserDefaults().contains(key));
        EXPECT_FALSE(ModelManager::modelSchedulesEnvJSON());
    }
}

TEST(ModelSchedules, AgentGetsOnlyValidatedStoredWindows) {
    TempHome home;
    // Saving does not filter hours outside the day; the agent's copy does.
    ModelManager::saveSchedules({{QStringLiteral("a"), W{1, 30}}, {QStringLiteral("b"), W{2, 3}}});
    // The window of a ends at 30, outside 0 to 23, so only b reaches the agent.
    EXPECT_EQ(ModelManager::modelSchedulesEnvJSON(),
              QStringLiteral(R"({"b":{"start":2,"end":3}})"));

    // Stored schedules of models that are no longer configured still go to the agent.
    UserDefaults().setText(Settings::Key::inferenceModels, QString());
    EXPECT_TRUE(ModelManager::modelSchedulesEnvJSON());

    store(QStringLiteral("garbage"));
    EXPECT_FALSE(ModelManager::modelSchedulesEnvJSON());
}
