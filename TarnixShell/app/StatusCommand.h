#pragma once

#include "core/menubar/StatusReport.h"

#include <QStringList>

// `tarnix-shell --status [--json]`: prints what this machine is doing, for scripts. Asks the
// running copy when there is one, else reads the files; never starts the agent, never claims
// the single instance and needs no display. Exit code 0 while serving, 1 when not, 2 when the
// status could not be told (among others, when the running copy's whole answer has not come
// within SingleInstancePolicy's deadline). Outside text is printed one field per line, its
// control characters shown as symbols.
class StatusCommand {
public:
    static constexpr int servingCode = 0;
    static constexpr int notServingCode = 1;
    static constexpr int errorCode = 2;

    // The status while no copy runs: from the files and the user service.
    static StatusReport fromFiles();
    static int run(int argc, char** argv, bool json);
};
