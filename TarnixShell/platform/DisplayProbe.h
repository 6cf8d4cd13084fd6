#pragma once

#include <QByteArray>

// Whether the display the environment names can be reached. Qt Gui aborts the whole process
// when its display connection fails, so this is asked before any Gui object exists.
class DisplayProbe {
public:
    enum class Outcome {
        reachable,   // an X server or a Wayland compositor answered, or the owner chose a platform
        none,        // no display is named at all
        unreachable, // one is named, but nothing answers
    };

    static Outcome probe();

    // A line naming the display that did not answer, for the log.
    static QByteArray describeNamed();

private:
    static bool xReachable();
    static bool waylandReachable();
};
