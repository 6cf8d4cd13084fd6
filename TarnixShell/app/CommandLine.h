#pragma once

#include <QStringList>

// `tarnix-shell COMMAND …` for scripts and fleets: `status [--json]`, `pause`, `resume`,
// `restart`, `models list|add ID|remove ID`, `get KEY`, `set KEY VALUE`, `sign-in`,
// `update [--check]`, `bug-report`, `uninstall --yes`. The running copy carries the command out
// when there is one; otherwise this process does it with the same actions, starting no agent as
// its child. The outcome goes to standard output (standard error when it failed); the exit
// status is 0 done, 1 failed, 2 usage, 3 not signed in, 4 no running copy where one is needed.
class CommandLine {
public:
    // `words` are the command's: its word and what follows it.
    static int run(int argc, char** argv, const QStringList& words);
};
