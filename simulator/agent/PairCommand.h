#pragma once

#include <QStringList>

// `agent pair --console URL`: the device-code sign-in. Prints the approval link while it waits
// and, once the owner approves, writes ~/.tarnix/session.json (owner-only) and exits 0.
class PairCommand {
public:
    // The arguments after "pair"; returns the exit status.
    static int run(const QStringList& arguments);

private:
    static int pair(const QString& console);
};
