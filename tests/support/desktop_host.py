#!/usr/bin/python3
"""A stand-in desktop on a (private) session bus, driven line by line.

  --watcher        owns org.kde.StatusNotifierWatcher and acts as the tray host
  --notifications  owns org.freedesktop.Notifications and records every Notify
  --body-markup    with --notifications: lists body-markup among its capabilities
  --fetch-icons    with --watcher: on each NewIcon reads the item's properties back, as a
                   panel redrawing it does (GetAll, like Plasma), and counts what came
  --no-host        with --watcher: no host registered until the "host" command, as KDE's
                   kded answers without a panel
  --unlisted       with --watcher: takes items but never lists them, as a watcher whose
                   panels show nothing
  --at-paths       with --watcher: lists items as "service@/path", as GNOME's AppIndicator

Every event and answer is one JSON object on a line of standard output. Commands on standard
input, one a line:
  item             the first registered item's properties
  menu             its com.canonical.dbusmenu layout
  click <id>       sends Event(id, "clicked") to that menu entry
  activate         calls the item's Activate(0, 0)
  invoke <id> <action>  emits ActionInvoked(id, action), as a click on a notification does
  icons            what --fetch-icons counted: fetches, pixmap bytes, the last sizes
  signals          how many of each signal the item and its menu sent since last asked, once
                   a call to the item has come back (so every signal sent before it counts)
  host             registers a host now (with --no-host)
  quit
"""
import argparse
import json
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
NOTIFICATIONS = "org.freedesktop.Notifications"


def emit(**fields):
    print(json.dumps(fields), flush=True)


def plain(value):
    """dbus values as JSON values."""
    if isinstance(value, (dbus.Boolean, bool)):
        return bool(value)
    if isinstance(value, (dbus.Byte,)):
        return int(value)
    if isinstance(value, (int, float)):
        return value
    if isinstance(value, (str, dbus.String, dbus.ObjectPath)):
        return str(value)
    if isinstance(value, dbus.Array) and value.signature == "y":
        return len(value)  # pixel data: only its size matters here
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return str(value)


WATCHER_XML = """<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"></signal>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
   <arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>"""


class Watcher(dbus.service.Object):
    def __init__(self, bus, host=True, listed=True, separator=""):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.items = []  # (service, path)
        self.host = host
        self.listed = listed
        self.separator = separator

    # Qt reads IsStatusNotifierHostRegistered through a QDBusInterface, which needs the
    # property in the introspection data; dbus-python leaves properties out of its own.
    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
    def Introspect(self):
        return WATCHER_XML

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        path = "/StatusNotifierItem"
        if service.startswith("/"):
            service, path = sender, service
        self.items.append((str(service), path))
        emit(event="registered", service=str(service), path=path)
        self.StatusNotifierItemRegistered(service + path)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        self.host = True
        self.StatusNotifierHostRegistered()

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(
                [s + self.separator + p for s, p in self.items if self.listed], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(self.host),
            "ProtocolVersion": dbus.Int32(0),
        }


class Notifications(dbus.service.Object):
    def __init__(self, bus, capabilities):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.next_id = 1
        self.capabilities = capabilities

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        emit(event="notify", id=self.next_id, app=str(app), icon=str(icon),
             summary=str(summary), body=str(body), actions=[str(a) for a in actions],
             hints=plain(hints), timeout=int(timeout))
        self.next_id += 1
        return self.next_id - 1

    @dbus.service.method(NOTIFICATIONS, out_signature="as")
    def GetCapabilities(self):
        return self.capabilities

    @dbus.service.signal(NOTIFICATIONS, signature="us")
    def ActionInvoked(self, ident, action):
        pass

    @dbus.service.method(NOTIFICATIONS, out_signature="ssss")
    def GetServerInformation(self):
        return ("desktop_host", "tests", "1", "1.2")

    @dbus.service.method(NOTIFICATIONS, in_signature="u")
    def CloseNotification(self, ident):
        pass


# What an item and its menu send when something about them changes.
SIGNALS = ("NewTitle", "NewIcon", "NewAttentionIcon", "NewOverlayIcon", "NewToolTip", "NewStatus",
           "LayoutUpdated", "ItemsPropertiesUpdated")


def menu_entries(node):
    ident, props, children = node
    entry = {"id": int(ident)}
    entry.update({str(k): plain(v) for k, v in props.items() if k != "icon-data"})
    if children:
        entry["children"] = [menu_entries(child) for child in children]
    return entry


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--watcher", action="store_true")
    parser.add_argument("--notifications", action="store_true")
    parser.add_argument("--fetch-icons", action="store_true")
    parser.add_argument("--no-host", action="store_true")
    parser.add_argument("--unlisted", action="store_true")
    parser.add_argument("--at-paths", action="store_true")
    parser.add_argument("--body-markup", action="store_true")
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    watcher = None
    keep = []
    if args.watcher:
        watcher = Watcher(bus, host=not args.no_host, listed=not args.unlisted,
                          separator="@" if args.at_paths else "")
        keep.append(dbus.service.BusName(WATCHER, bus))
        for name in SIGNALS:
            bus.add_signal_receiver(lambda *a, _n=name: saw(_n), signal_name=name)
    fetched = {"fetches": 0, "pixmap_bytes": 0, "sizes": []}
    seen = {}

    def saw(name):
        seen[name] = seen.get(name, 0) + 1
        emit(event="signal", name=name)
    if args.watcher and args.fetch_icons:
        bus.add_signal_receiver(lambda: fetch_icon(), signal_name="NewIcon", dbus_interface=ITEM)
    notifications = None
    if args.notifications:
        notifications = Notifications(
            bus, ["body", "actions"] + (["body-markup"] if args.body_markup else []))
        keep.append(notifications)
        keep.append(dbus.service.BusName(NOTIFICATIONS, bus))

    def item_proxy():
        if not watcher or not watcher.items:
            return None, None
        service, path = watcher.items[-1]
        return service, bus.get_object(service, path)

    def fetch_icon():
        if not watcher or not watcher.items:
            return
        # A panel knows the interface: no introspection per read, which would outweigh it.
        item = bus.get_object(*watcher.items[-1], introspect=False)
        props = item.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
        pixmaps = props.get("IconPixmap", [])
        fetched["fetches"] += 1
        fetched["pixmap_bytes"] += sum(len(data) for _, _, data in pixmaps)
        fetched["sizes"] = [[int(w), int(h)] for w, h, _ in pixmaps]
        fetched["icon_name"] = str(props.get("IconName", ""))

    def command(line):
        words = line.split()
        if not words:
            return
        if words[0] == "quit":
            loop.quit()
            return
        if words[0] == "icons":
            emit(event="icons", **fetched)
            return
        if words[0] == "host" and watcher:
            watcher.RegisterStatusNotifierHost("host")
            emit(event="host")
            return
        if words[0] == "invoke" and notifications:
            notifications.ActionInvoked(dbus.UInt32(int(words[1])), words[2])
            emit(event="invoked", id=int(words[1]))
            return
        service, item = item_proxy()
        if item is None:
            emit(event="error", message="no item registered")
            return
        if words[0] == "signals":
            # The reply comes after every signal the item sent before answering.
            def answered(*_):
                emit(event="signals", counts=dict(seen))
                seen.clear()
            item.Get(ITEM, "Status", dbus_interface=dbus.PROPERTIES_IFACE,
                     reply_handler=answered,
                     error_handler=lambda e: emit(event="error", message=str(e)))
            return
        try:
            if words[0] == "item":
                props = item.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
                emit(event="item", service=service, **{str(k): plain(v) for k, v in props.items()})
            elif words[0] in ("menu", "click"):
                path = item.Get(ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
                menu = bus.get_object(service, path)
                if words[0] == "menu":
                    revision, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"),
                                                      dbus_interface=MENU)
                    emit(event="menu", revision=int(revision), layout=menu_entries(layout))
                else:
                    menu.Event(int(words[1]), "clicked", dbus.Int32(0, variant_level=1),
                               dbus.UInt32(int(time.time())), dbus_interface=MENU)
                    emit(event="clicked", id=int(words[1]))
            elif words[0] == "activate":
                item.Activate(0, 0, dbus_interface=ITEM)
                emit(event="activated")
            else:
                emit(event="error", message="unknown command " + words[0])
        except dbus.DBusException as error:
            emit(event="error", message=str(error))

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        command(line.strip())
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    emit(event="ready")
    loop.run()


if __name__ == "__main__":
    main()
