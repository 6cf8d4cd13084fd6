/*
 * Checks how an agent's exit status and printed output become a failure kind and one sentence to
 * show. Each table row runs through fromAgentOutput(), and the kind and the sentence are compared
 * separately.
 */
#include "core/base/FailureReason.h"

#include <gtest/gtest.h>

TEST(FailureReason, NamesOfflineConsoleRefusedOrAgentErrorInWholeSentences) {
    using Kind = FailureReason::Kind;
    const struct {
        const char* name;
        // The status alone does not settle the kind: rows with status 1 end as offline,
        // consoleRefused and agentError, depending on the text.
        int status;
        // Surrounding white space is dropped and the last line is quoted, so "pulling", "still
        // waiting", "session write failed" yields "session write failed".
        const char* output;
        Kind kind;
        // Output that is blank after trimming leaves nothing to quote, so the sentence gives the
        // status instead: " \n" with 7 becomes "(exit 7)".
        const char* sentence;
    } cases[] = {
        {"no connection", 1,
         "could not start pairing: cannot reach the console: Connection refused\n", Kind::offline,
         "The console can't be reached — check this computer's connection, then try again."},
        {"name lookup", 1, "error: Host not found", Kind::offline,
         "The console can't be reached — check this computer's connection, then try again."},
        {"the console said no", 1, "\n  pairing was denied \n", Kind::consoleRefused,
         "The console refused: pairing was denied"},
        {"an HTTP error status", 1, "the console answered HTTP 503", Kind::consoleRefused,
         "The console refused: the console answered HTTP 503"},
        {"the agent's own trouble", 2, "usage: tarnix agent pair --console URL\n", Kind::agentError,
         "The agent reported an error: usage: tarnix agent pair --console URL"},
        {"no agent", -1, "Tarnix binary not found", Kind::agentError,
         "The agent reported an error: Tarnix binary not found"},
        {"nothing said", 7, " \n", Kind::agentError, "The agent failed (exit 7)."},
        {"the last line says most", 1, "pulling\nstill waiting\nsession write failed\n",
         Kind::agentError, "The agent reported an error: session write failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reason = FailureReason::fromAgentOutput(c.status, QString::fromUtf8(c.output));
        EXPECT_EQ(reason.kind, c.kind);
        EXPECT_EQ(reason.sentence().toStdString(), c.sentence);
    }
}
