#pragma once

#include <chrono>
#include <QByteArray>
#include <QStringList>

struct DisplayProbePolicy {
    // A compositor answers its first round trip at once; a socket that stays silent is no
    // compositor.
    std::chrono::milliseconds waylandHandshake{2000};
};

// Whether the display the environment names can be reached, and by which of Qt's platforms.
// Qt Gui aborts the whole process when its display connection fails or its platform plugin is
// missing, so this is asked before any Gui object exists.
class DisplayProbe {
public:
    enum class Outcome {
        reachable,   // an X server or a Wayland compositor answered, or the owner chose a platform
        none,        // no display is named at all
        unreachable, // one is named, but nothing usable answers
    };

    struct Result {
        Outcome outcome = Outcome::none;
        // The Qt platform to use where only one of those named works; empty leaves Qt's choice.
        QByteArray platform;
    };

    static Result probe(DisplayProbePolicy policy = {});

    // A line naming the display that did not answer, for the log.
    static QByteArray describeNamed();

    // Whether $WAYLAND_DISPLAY is a compositor that completes a round trip within `timeout`
    // and offers surfaces (wl_compositor).
    static bool waylandUsable(std::chrono::milliseconds timeout);
    // Whether one of these plugin folders holds Qt's Wayland platform.
    static bool waylandPluginIn(const QStringList& pluginFolders);
    // Qt's own plugin folder and those of QT_PLUGIN_PATH.
    static QStringList pluginFolders();

private:
    static bool xReachable();
};
