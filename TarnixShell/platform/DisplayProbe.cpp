/*
 * Decides from the environment, and by a trial connection, whether a display answers. A platform
 * chosen through QT_QPA_PLATFORM skips the trial; otherwise X is tried first and Wayland only if X
 * is unnamed or fails, and one success is enough. A trial connection is closed again before the
 * answer returns.
 */
#include "platform/DisplayProbe.h"

#include <QByteArrayList>
#include <QtGlobal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

DisplayProbe::Outcome DisplayProbe::probe() {
    // Being set is enough here, even to an empty value, while the display variables count only
    // when not empty.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return Outcome::reachable;
    const bool x = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!x && !wayland) return Outcome::none;
    if ((x && xReachable()) || (wayland && waylandReachable())) return Outcome::reachable;
    return Outcome::unreachable;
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
    // xcb_connect returns an object even on failure, and it has to be released in both cases.
    xcb_disconnect(connection);
    return ok;
}

// A compositor's socket is $WAYLAND_DISPLAY, relative to $XDG_RUNTIME_DIR unless absolute.
bool DisplayProbe::waylandReachable() {
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    const QByteArray path = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    sockaddr_un address{};
    // The path needs room for its closing zero: with a 108-byte field, 107 bytes fit, and a longer
    // path would be cut to another name.
    if (path.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) return false;
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}
