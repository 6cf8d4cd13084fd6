#!/usr/bin/python3
"""The cheapest pulsing tray icon a StatusNotifierItem host can be given: an item with no
menu and no pixmaps whose IconName swaps between two icons of a theme once a second (one
NewIcon each; the host reads the name and draws the icon from its theme cache). It answers
every property a host asks, as a real item does, so that no host drops it.

  pulse_item.py THEME_PATH NAME_A NAME_B [--interval SECONDS]

Runs on the session bus of DBUS_SESSION_BUS_ADDRESS until killed."""
import argparse
import os

import dbus
import dbus.exceptions
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ITEM = "org.kde.StatusNotifierItem"
WATCHER = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierItem"

XML = """<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="IconAccessibleDesc" type="s" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/>
  </method>
  <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
  <signal name="NewIcon"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
   <arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
</node>"""


class UnknownProperty(dbus.exceptions.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.UnknownProperty"


class Item(dbus.service.Object):
    def __init__(self, bus, theme_path, names):
        super().__init__(bus, PATH)
        self.theme_path = theme_path
        self.names = names
        self.shown = 0

    def properties(self):
        return {"Category": "ApplicationStatus", "Id": "pulse", "Title": "Pulse",
                "Status": "Active", "WindowId": dbus.Int32(0),
                "IconThemePath": self.theme_path, "IconName": self.names[self.shown],
                "ItemIsMenu": False, "Menu": dbus.ObjectPath("/NO_DBUSMENU"),
                "IconPixmap": dbus.Array([], signature="(iiay)"), "IconAccessibleDesc": "Pulse",
                "OverlayIconName": "", "AttentionIconName": "",
                "ToolTip": dbus.Struct(("", dbus.Array([], signature="(iiay)"), "Pulse", ""),
                                       signature="sa(iiay)ss")}

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
    def Introspect(self):
        return XML

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        properties = self.properties()
        if interface != ITEM or name not in properties:
            raise UnknownProperty(f"no property {interface}.{name}")
        return properties[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties() if interface == ITEM else {}

    @dbus.service.method(ITEM, in_signature="ii")
    def Activate(self, x, y):
        pass

    @dbus.service.method(ITEM, in_signature="ii")
    def SecondaryActivate(self, x, y):
        pass

    @dbus.service.method(ITEM, in_signature="ii")
    def ContextMenu(self, x, y):
        pass

    @dbus.service.method(ITEM, in_signature="is")
    def Scroll(self, delta, orientation):
        pass

    @dbus.service.signal(ITEM)
    def NewIcon(self):
        pass

    def beat(self):
        self.shown = 1 - self.shown
        self.NewIcon()
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("theme_path")
    parser.add_argument("names", nargs=2)
    parser.add_argument("--interval", type=float, default=1.0)
    args = parser.parse_args()
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = f"org.kde.StatusNotifierItem-{os.getpid()}-1"
    keep = dbus.service.BusName(name, bus)
    item = Item(bus, args.theme_path, args.names)
    watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher", introspect=False)
    watcher.RegisterStatusNotifierItem(name, dbus_interface=WATCHER)
    GLib.timeout_add(int(args.interval * 1000), item.beat)
    GLib.MainLoop().run()
    del keep


if __name__ == "__main__":
    main()
