/*
 * Checks how command words become a ControlCommand and back, and how ServiceOnlyControl limits
 * what a start may do. The first test sends a table of word lists through the parser and compares
 * verb, arguments and the words given back. The second wraps a control that only counts calls, so
 * the test sees which of them get through.
 */
#include "core/control/ControlCommand.h"

#include "core/control/ServiceOnlyControl.h"
#include "RunTask.h"

#include <gtest/gtest.h>

using Verb = ControlCommand::Verb;

// Every command is read from its words, and its words read back as the same command: the
// running copy gets them over the socket.
TEST(ControlCommand, EachCommandReadsBackFromItsOwnWords) {
    struct Case {
        QStringList words;
        Verb verb;
        QStringList arguments;
    };
    // Flags such as --json and --check are not arguments, yet words() must still give them back. A
    // word with a space, like "rack 7", has to stay one word both ways.
    const Case cases[] = {
        {{"status", "--json"}, Verb::status, {}},
        {{"pause"}, Verb::pause, {}},
        {{"resume"}, Verb::resume, {}},
        {{"restart"}, Verb::restart, {}},
        {{"models", "list"}, Verb::modelsList, {}},
        {{"models", "add", "mlx-community/a b"}, Verb::modelsAdd, {"mlx-community/a b"}},
        {{"models", "remove", "x"}, Verb::modelsRemove, {"x"}},
        {{"models", "hours", "x", "22", "6"}, Verb::modelsHours, {"x", "22", "6"}},
        {{"models", "hours", "x", "always"}, Verb::modelsHours, {"x", "always"}},
        {{"get", "idleStart"}, Verb::get, {"idleStart"}},
        {{"set", "machineLabel", "rack 7"}, Verb::set, {"machineLabel", "rack 7"}},
        {{"sign-in"}, Verb::signIn, {}},
        {{"sign-out"}, Verb::signOut, {}},
        {{"profile"}, Verb::profile, {}},
        {{"update", "--check"}, Verb::update, {}},
        {{"bug-report"}, Verb::bugReport, {}},
        {{"uninstall", "--yes"}, Verb::uninstall, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        EXPECT_TRUE(ControlCommand::isCommandWord(c.words.first()));
        const auto parsed = ControlCommand::parse(c.words);
        // The parser returns a variant, so the pointer is null when it holds something other than
        // a command.
        const auto* command = std::get_if<ControlCommand>(&parsed);
        ASSERT_TRUE(command);
        EXPECT_EQ(command->verb, c.verb);
        EXPECT_EQ(command->arguments, c.arguments);
        EXPECT_EQ(command->words(), c.words);
    }
    // Without --yes the command still parses; it is only marked as not confirmed.
    EXPECT_TRUE(std::get<ControlCommand>(ControlCommand::parse({"uninstall", "--yes"})).confirmed);
    EXPECT_FALSE(std::get<ControlCommand>(ControlCommand::parse({"uninstall"})).confirmed);
    EXPECT_FALSE(ControlCommand::isCommandWord("--status"));
}

namespace {

// Counts starts and stops in coroutines that finish without waiting.
struct CountingControl final : AgentControl {
    int starts = 0;
    int stops = 0;
    QCoro::Task<> start() override {
        ++starts;
        co_return;
    }
    QCoro::Task<> stop() override {
        ++stops;
        co_return;
    }
    bool isServing() const override { return false; }
    QCoro::Task<BugReport::Outcome> sendBugReport(std::optional<QString>) override { co_return {}; }
    void setCrashLoopHandler(std::function<void(int)>) override {}
};

} // namespace

// A one-off command starts the user service, but never an agent of its own that would end
// with it.
TEST(ServiceOnlyControl, StartsOnlyTheUserService) {
    // With no service installed, start() must still finish but not reach the inner control. stop()
    // is passed on in both cases.
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        CountingControl inner;
        ServiceOnlyControl control(inner, [installed] { return installed; });
        ASSERT_TRUE(runTask(control.start()));
        ASSERT_TRUE(runTask(control.stop()));
        EXPECT_EQ(inner.starts, installed ? 1 : 0);
        EXPECT_EQ(inner.stops, 1);
    }
}
