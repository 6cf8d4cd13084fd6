/*
 * Finds out whether a display named in the environment really answers, and which platform name to
 * hand to Qt. The probe weighs the environment variables first and opens connections only for
 * displays that are named. For Wayland it asks for the registry and then a sync, and pumps events
 * until the sync callback fires or the deadline passes. The listener callbacks report through a
 * Registry on the caller's stack, so the connection is torn down before that goes out of scope.
 */
#include "platform/DisplayProbe.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <QByteArrayList>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>
#include <wayland-client.h>
#include <xcb/xcb.h>

namespace {

struct Registry {
    bool compositor = false;
    bool synced = false;
};

void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, "wl_compositor") == 0)
        static_cast<Registry*>(data)->compositor = true;
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

void onSynced(void* data, wl_callback*, uint32_t) {
    static_cast<Registry*>(data)->synced = true;
}

const wl_registry_listener registryListener{onGlobal, onGlobalRemove};
const wl_callback_listener syncListener{onSynced};

// One read of the compositor's events, waiting at most `waitMs`; false on an error or silence.
bool readEvents(wl_display* display, int waitMs) {
    // Preparing fails while events are still queued, so those are dispatched first. Once it
    // succeeds, every way out has to read or cancel.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) return false;
    }
    // EAGAIN only means that the socket's buffer is full, so waiting for an answer still makes
    // sense.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    if (::poll(&fd, 1, waitMs) <= 0) {
        wl_display_cancel_read(display);
        return false;
    }
    return wl_display_read_events(display) == 0 && wl_display_dispatch_pending(display) >= 0;
}

} // namespace

DisplayProbe::Result DisplayProbe::probe(DisplayProbePolicy policy) {
    // A platform the owner set is taken as it is, even an empty value, and no connection is tried.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return {Outcome::reachable, {}};
    const bool xNamed = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool waylandNamed = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!xNamed && !waylandNamed) return {Outcome::none, {}};
    const bool x = xNamed && xReachable();
    // The plugin lookup comes first because the handshake may take the policy's whole timeout.
    const bool wayland =
        waylandNamed && waylandPluginIn(pluginFolders()) && waylandUsable(policy.waylandHandshake);
    if (x && wayland) return {Outcome::reachable, {}};
    if (x) return {Outcome::reachable, QByteArrayLiteral("xcb")};
    if (wayland) return {Outcome::reachable, QByteArrayLiteral("wayland")};
    return {Outcome::unreachable, {}};
}

QByteArray DisplayProbe::describeNamed() {
    QByteArrayList named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            named.append(QByteArray(variable) + '=' + qgetenv(variable));
    }
    return named.join(' ');
}

// The same connection Qt's xcb platform makes, authentication included.
bool DisplayProbe::xReachable() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    // A failed connection is still an allocated object, so it is released here too.
    xcb_disconnect(connection);
    return ok;
}

// The round trip Qt's Wayland platform makes first, with a deadline: Qt itself waits forever
// on a socket that accepts and stays silent, and aborts on one that hangs up.
bool DisplayProbe::waylandUsable(std::chrono::milliseconds timeout) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    Registry registry;
    wl_registry* globals = wl_display_get_registry(display);
    wl_registry_add_listener(globals, &registryListener, &registry);
    // The server handles requests in order, so the globals arrive before this callback and the
    // compositor flag is settled once it fires.
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &syncListener, &registry);
    QElapsedTimer elapsed;
    elapsed.start();
    bool ok = true;
    while (ok && !registry.synced) {
        // The deadline covers the whole loop, not each read: with 2000 ms allowed and 1500 spent,
        // the next read waits at most 500.
        const auto left = timeout.count() - elapsed.elapsed();
        ok = left > 0 && readEvents(display, static_cast<int>(left));
    }
    wl_callback_destroy(sync);
    wl_registry_destroy(globals);
    wl_display_disconnect(display);
    return ok && registry.compositor;
}

bool DisplayProbe::waylandPluginIn(const QStringList& pluginFolders) {
    for (const QString& folder : pluginFolders) {
        const QDir platforms(folder + QStringLiteral("/platforms"));
        if (!platforms.entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

QStringList DisplayProbe::pluginFolders() {
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    return folders;
}
