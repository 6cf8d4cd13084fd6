"""The journey on Debian's real desktops: each host's own panel and notification server on a
virtual display and a private session bus, the application from its first run.

    desktops.py HOST --build BUILD [--artifacts DIR] [--screenshot PNG] [--screen WxH]

tint2               tint2's XEmbed tray under openbox, dunst for notifications
xfce                xfce4-panel (dark) with its StatusNotifierItem tray, xfwm4, xfce4-notifyd
lxqt                lxqt-panel's StatusNotifierItem tray under openbox, dunst
plasma              KDE Plasma: plasmashell's system tray and notifications under kwin_x11
gnome               stock GNOME Shell (--x11): no tray at all, its own notifications
gnome-appindicator  GNOME Shell with Debian's AppIndicator extension
sway                waybar's tray and mako on a headless sway: native Wayland, no X at all

Each: the wizard signs in (its code approved in headless Chromium), the mark in
the panel is legible (its contrast against the panel measured on a screenshot), a right
click opens the menu and a left click the main window (never a second menu), a notification reaches the host's own server with the
application's icon, desktop entry and default action, the main window fits the work area, and
the menu's last item quits. It skips (77) when a host's programs are missing."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import chromium_path  # noqa: E402
from harness import (BareDisplay, Console, SystemBus, XClient, log,  # noqa: E402
                     missing_programs, missing_tools, require, run_journey, wait_for)
from journeys import WIZARD, WindowsJourney, run_steps  # noqa: E402
from scenario import HANDLE, XDG_OPEN, report_screen  # noqa: E402
from wayland import SwayDisplay  # noqa: E402

OVERALL_LIMIT = 280  # seconds; CTest's own time-out is above it
MIN_CONTRAST = 3.0  # WCAG's floor for graphics the owner must make out
INK_SHARE = 0.3  # of the pixels the mark changed, this many must reach MIN_CONTRAST
SCREEN = (1280, 800)
QUIT_ROW_FROM_BOTTOM = 14  # pixels from a menu's bottom edge to the middle of its last row
X_TOOLS = ("Xvfb", "xdotool", "xwininfo", "xprop", "import", "convert", "dbus-daemon",
           "dbus-monitor", "dbus-send")
APP_ID = "dev.tarnix.Shell"  # the desktop file's name, the application's id on Wayland


def luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def changed_box(before, after, region, tolerance=24, step=1, outside=()):
    """The bounding box (x, y, w, h) of the pixels that differ in region but in none of the
    boxes outside, with the changed pixels themselves (every step-th in each direction); None
    when nothing changed."""
    x0, y0, w, h = region
    points = []
    for y in range(max(0, y0), min(after.height, y0 + h), step):
        for x in range(max(0, x0), min(after.width, x0 + w), step):
            if any(ox <= x < ox + ow and oy <= y < oy + oh for ox, oy, ow, oh in outside):
                continue
            a, b = before.pixel(x, y), after.pixel(x, y)
            if any(abs(p - q) > tolerance for p, q in zip(a, b)):
                points.append((x, y))
    if not points:
        return None, []
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1), points


def leftmost_cluster(points, gap=4):
    """The changed pixels of the leftmost group of columns: a panel that makes room for a
    new item moves the items beside it, which change too, further right."""
    columns = sorted({x for x, _ in points})
    end = columns[0]
    for x in columns[1:]:
        if x - end > gap:
            break
        end = x
    cluster = [(x, y) for x, y in points if x <= end]
    xs, ys = [p[0] for p in cluster], [p[1] for p in cluster]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1), cluster


def dominant(image, box):
    counts = {}
    x0, y0, w, h = box
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            colour = image.pixel(x, y)
            counts[colour] = counts.get(colour, 0) + 1
    return max(counts, key=counts.get)


class BusMonitor:
    """dbus-monitor on the private bus, kept as text: what the application told the host."""

    def __init__(self, processes, env, log_dir):
        self.path = os.path.join(log_dir, "dbus-monitor.txt")
        self.output = open(self.path, "w+")
        processes.start("dbus-monitor", ["dbus-monitor", "--session"], env=env,
                        stdout=self.output)

    def text(self):
        self.output.flush()
        with open(self.path, errors="replace") as f:
            return f.read()

    def notify_calls(self):
        """The body of each Notify method call, as dbus-monitor prints it."""
        calls = re.split(r"\n(?=method call|signal|method return|error)", self.text())
        return [c for c in calls if c.startswith("method call") and "member=Notify" in c]


class Host:
    """A desktop's own programs, started on the journey's display and bus."""

    programs = ()
    tools = X_TOOLS
    wayland = False
    tray = True  # whether the panel shows tray icons
    panel = (0, 0, SCREEN[0], 32)  # where the panel's icons are: x, y, width, height
    menu_keys = True  # whether an opened menu takes the keyboard
    session = {}  # what the desktop's session tells every program, the application too

    def __init__(self, processes, work, display):
        self.processes, self.work, self.display = processes, work, display
        self.env = dict(display.env, **self.session)
        runtime = os.path.join(work, "host-runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.config = self.env["XDG_CONFIG_HOME"]

    def start(self, name, argv, **kwargs):
        return self.processes.start(name, argv, env=kwargs.pop("env", self.env),
                                            **kwargs)

    def write(self, relative, text):
        path = os.path.join(self.config, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def wait_window(self, klass, timeout=30):
        wait_for(f"the host's window {klass!r}",
                 lambda: self.display.windows(klass), timeout)

    def settle(self):
        """Lets the host finish drawing after a change."""
        time.sleep(1.5)

    def dismiss_menu(self):
        self.display.keys("Escape")

    def owned(self, name):
        return f'"{name}"' in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
            env=self.env, capture_output=True, text=True, timeout=10).stdout


class Tint2(Host):
    programs = ("openbox", "tint2", "dunst")
    panel = (0, SCREEN[1] - 30, SCREEN[0], 30)

    def up(self):
        self.start("openbox", ["openbox"])
        # Only the tray: a clock or a task list would change the panel under the mark.
        self.write("tint2/tint2rc", "panel_items = S\npanel_size = 100% 30\n"
                   "panel_position = bottom center horizontal\nbackground_color = #000000 100\n"
                   "systray_padding = 4 2 4\nsystray_icon_size = 22\n")
        self.start("tint2", ["tint2", "-c", os.path.join(self.config, "tint2", "tint2rc")])
        self.write("dunst/dunstrc", "[global]\nmarkup = full\n")
        self.start("dunst", ["dunst", "-config", os.path.join(self.config, "dunst", "dunstrc")])
        self.wait_window("Tint2")


class Lxqt(Host):
    programs = ("openbox", "lxqt-panel", "dunst")
    panel = (0, 0, SCREEN[0], 32)
    session = {"XDG_CURRENT_DESKTOP": "LXQt"}

    def up(self):
        self.start("openbox", ["openbox"])
        self.write("lxqt/panel.conf", "[General]\n__userfile__=true\n\n"
                   "panels=panel1\n\n[panel1]\nplugins=statusnotifier\nposition=Top\n"
                   "panelSize=32\niconSize=22\ndesktop=0\n\n"
                   "[statusnotifier]\nalignment=Right\ntype=statusnotifier\n")
        self.start("lxqt-panel", ["lxqt-panel"])
        self.start("dunst", ["dunst"])
        self.wait_window("lxqt-panel")


XFCE_PANEL = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value="true"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
"""


class Plasma(Host):
    ACTIVITIES = "/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd"
    programs = ("kwin_x11", "kded5", "plasmashell", ACTIVITIES)
    panel = (SCREEN[0] // 2, SCREEN[1] - 44, SCREEN[0] // 2, 44)
    session = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5",
               "KDE_FULL_SESSION": "true"}

    def up(self):
        # No compositing: Xvfb's screenshots show what kwin draws only without it.
        self.start("kwin", ["kwin_x11", "--replace"],
                   env=dict(self.env, KWIN_COMPOSE="N", LIBGL_ALWAYS_SOFTWARE="1"))
        self.start("kactivitymanagerd", [self.ACTIVITIES])
        # kded5 holds the StatusNotifierWatcher; plasmashell's tray is its host.
        self.start("kded5", ["kded5"])
        self.start("plasmashell", ["plasmashell"], env=dict(self.env, LIBGL_ALWAYS_SOFTWARE="1"))
        wait_for("Plasma's panel", lambda: [w for w in self.display.windows("plasmashell")
                                            if w[5] >= 30 and w[4] >= 600], 60)
        time.sleep(5)

    def switch_scheme(self):
        """What the owner's click in System Settings does: the colour scheme changes for every
        running program at once."""
        subprocess.run(["plasma-apply-colorscheme", "BreezeDark"], env=self.env, check=True,
                       capture_output=True, timeout=30)


class Xfce(Host):
    XFCONFD = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"
    NOTIFYD = "/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd"
    programs = ("xfwm4", "xfce4-panel", XFCONFD, NOTIFYD)
    panel = (0, 0, SCREEN[0], 28)
    session = {"XDG_CURRENT_DESKTOP": "XFCE"}

    def up(self):
        self.write("xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml", XFCE_PANEL)
        self.write("gtk-3.0/settings.ini",
                   "[Settings]\ngtk-application-prefer-dark-theme=true\n")
        self.start("xfconfd", [self.XFCONFD])
        self.start("xfwm4", ["xfwm4", "--compositor=off"])
        self.start("xfce4-panel", ["xfce4-panel", "--disable-wm-check"])
        self.start("xfce4-notifyd", [self.NOTIFYD])
        self.wait_window("Xfce4-panel")


class Gnome(Host):
    programs = ("gnome-shell", "gjs")
    tray = False
    extensions = ()
    session = {"XDG_CURRENT_DESKTOP": "GNOME"}
    # The shell's notification server: a program of its own that a session starts beside it.
    NOTIFICATIONS = "/usr/share/gnome-shell/org.gnome.Shell.Notifications"

    def up(self):
        system = SystemBus(self.processes, os.path.join(self.work, "system-bus"))
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = system.address
        # GSettings from a key file: no dconf service to activate on the private bus.
        self.env["GSETTINGS_BACKEND"] = "keyfile"
        enabled = ", ".join(f"'{e}'" for e in self.extensions)
        self.write("glib-2.0/settings/keyfile",
                   f"[org/gnome/shell]\nenabled-extensions=[{enabled}]\n"
                   "welcome-dialog-last-shown-version='999'\n")
        self.start("gnome-shell", ["gnome-shell", "--x11", "--replace"])
        wait_for("GNOME Shell's top bar", lambda: self.owned("org.gnome.Shell"), 60)
        self.start("gnome-notifications", ["gjs", self.NOTIFICATIONS])
        wait_for("GNOME Shell's notification server",
                 lambda: self.owned("org.freedesktop.Notifications"), 30)
        # The shell starts in the overview; the owner's first key press leaves it.
        time.sleep(2)
        self.display.run("xdotool", "key", "super")
        time.sleep(1)


class GnomeAppIndicator(Gnome):
    EXTENSION = "/usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com"
    programs = ("gnome-shell", "gjs", EXTENSION)
    tray = True
    menu_keys = False
    extensions = ("ubuntu-appindicators@ubuntu.com",)
    panel = (SCREEN[0] // 2 + 100, 0, SCREEN[0] // 2 - 100, 32)


WAYBAR_CONFIG = """{"layer": "top", "position": "top", "height": 30,
 "modules-left": [], "modules-center": [], "modules-right": ["tray"],
 "tray": {"icon-size": 22, "spacing": 8}}
"""
# Only the tray, on waybar's own dark grey: a clock would change the bar under the mark.
WAYBAR = (0x2B, 0x30, 0x3B)
WAYBAR_STYLE = """* { font-family: sans-serif; font-size: 13px; }
window#waybar { background-color: #2b303b; color: #ffffff; }
"""


class Sway(Host):
    """sway's own parts, but for sway itself, which is the display."""

    programs = ("sway", "swaymsg", "waybar", "mako", "grim", "setpriv")
    tools = ("convert", "dbus-daemon", "dbus-monitor", "dbus-send")
    wayland = True
    panel = (0, 0, SCREEN[0], 30)
    menu_keys = False  # waybar's menus take no keys: the bar never takes the keyboard
    session = {"XDG_CURRENT_DESKTOP": "sway", "XDG_SESSION_TYPE": "wayland"}

    def up(self):
        self.write("waybar/config", WAYBAR_CONFIG)
        self.write("waybar/style.css", WAYBAR_STYLE)
        self.start("waybar", ["waybar", "--config", os.path.join(self.config, "waybar", "config"),
                              "--style", os.path.join(self.config, "waybar", "style.css")])
        self.write("mako/config", "default-timeout=0\n")
        self.start("mako", ["mako", "--config", os.path.join(self.config, "mako", "config")])
        # waybar's tray is the StatusNotifierWatcher itself.
        wait_for("waybar's tray", lambda: self.owned("org.kde.StatusNotifierWatcher"), 30)
        wait_for("mako", lambda: self.owned("org.freedesktop.Notifications"), 30)
        # The tray answers on the bus before the bar is drawn: the mark is found by what it
        # changes on the bar.
        shot = os.path.join(self.processes.log_dir, "panel-drawn.png")
        wait_for("waybar's bar", lambda: self.display.screenshot(shot).pixel(4, 4) == WAYBAR,
                 30)

    def dismiss_menu(self):
        """A click on the bare desktop, where the pointer rests: the menu takes no Escape."""
        self.display.click(self.display.width - 1, self.display.height - 1)


HOSTS = {"tint2": Tint2, "xfce": Xfce, "lxqt": Lxqt, "plasma": Plasma, "gnome": Gnome,
         "gnome-appindicator": GnomeAppIndicator, "sway": Sway}


class DesktopJourney(WindowsJourney):
    def __init__(self, build, artifacts, work, host, screenshot, screen=SCREEN):
        super().__init__(build, artifacts, work, screenshot)
        self.host_class = host
        self.screen = screen

    def run(self):
        self.install()
        self.console = Console(self.processes,
                               os.path.join(self.build, "simulator", "console", "tarnix-console"),
                               self.logs)
        self.display = self.make_display()
        self.give_private_bus()
        self.host = self.host_class(self.processes, self.work, self.display)
        self.monitor = BusMonitor(self.processes, self.display.env, self.logs)
        steps = [("the desktop's own panel and notification server", self.host.up),
                 ("first run: the wizard, and the mark or the window", self.first_run),
                 ("sign in from the wizard; the link copied from it", self.sign_in),
                 ("the main window fits the work area", self.window_fits),
                 ("the notification reached the desktop's server", self.notified)]
        if hasattr(self.host, "switch_scheme"):
            steps += [("a live switch of colour scheme keeps the mark legible",
                       self.scheme_switched)]
        if self.host.tray:
            steps += [("a right click opens the menu, a left click the window", self.one_menu),
                      ("quit from the panel's menu", self.quit_from_menu)]
        else:
            steps += [("quit from the window's panel", self.quit)]
        steps += [("the application's logs", self.logs_are_clean)]
        run_steps(steps)

    def make_display(self):
        display = BareDisplay(self.processes, self.logs, *SCREEN)
        self.x = XClient(display.name)
        return display

    def window(self, name):
        """The application's window with this title: under a window manager it sits inside
        the manager's frame, deeper in the tree than a top-level window."""
        return next((w for w in self.display.windows("Tarnix")
                     if w[1] == name and w[4] > 300 and self.viewable(w[0])), None)

    def viewable(self, window, managed=False):
        """Whether the window shows; with managed, only one the window manager manages (not
        a menu, which is override-redirect)."""
        info = self.display.run("xwininfo", "-id", window)
        return "IsViewable" in info and not (managed and "Override Redirect State: yes" in info)

    def first_run(self):
        self.host.settle()
        self.panel_before = self.display.screenshot(os.path.join(self.logs, "panel-before.png"))
        self.make_wheelhouse()
        self.make_home()
        self.app_env.update(self.host.session)
        with open(os.path.join(self.work, "open-url"), "w") as f:
            f.write("#!/bin/sh\nexit 3\n")  # no browser: the wizard offers the link to copy
        self.start_app()
        self.wait_window(WIZARD)
        self.wait_line("Welcome to Tarnix")
        if self.host.tray:
            self.mark = wait_for("the mark in the panel", self.legible_mark, 30)
        else:
            self.wait_window("Tarnix")
        self.host.settle()
        self.shot("first-run")

    def legible_mark(self):
        """The mark's box when it shows in the panel with enough contrast; None until then.
        Measured on the screen as the owner sees it: what the mark changed in the panel,
        against the panel's own colour there."""
        after = self.display.screenshot(os.path.join(self.logs, "panel-after.png"))
        box, points = changed_box(self.panel_before, after, self.host.panel)
        if box is None:
            return None
        box, points = leftmost_cluster(points)
        # A panel may fade or grow a new item in: measure once two looks agree.
        settled, self.last_box = box == getattr(self, "last_box", None), box
        if box[2] > 64 or box[3] > 64 or not settled:
            return None
        background = dominant(self.panel_before, box)
        ratios = sorted((contrast(after.pixel(x, y), background) for x, y in points),
                        reverse=True)
        ink = ratios[int(len(ratios) * INK_SHARE)] if ratios else 1.0
        self.mark_contrast = ink
        if ink < MIN_CONTRAST:
            log(f"the mark at {box} reaches {ink:.2f}:1 against the panel")
            return None
        log(f"the mark at {box} reaches {ink:.2f}:1 against the panel {background}")
        self.panel_colour = background
        return box

    def scheme_switched(self):
        self.host.switch_scheme()
        wait_for("the mark legible on the new scheme", self.legible_in_place, 20)
        self.shot("scheme-switched")

    def legible_in_place(self):
        """The mark's contrast where it was found, against the panel's colour just around it:
        after a change of scheme there is no picture of the panel without the mark."""
        image = self.display.screenshot(os.path.join(self.logs, "panel-switched.png"))
        x, y, w, h = self.mark
        ring = [image.pixel(i, j) for i in range(x - 3, x + w + 3) for j in (y - 3, y + h + 2)]
        background = max(set(ring), key=ring.count)
        if contrast(background, self.panel_colour) < 1.5:
            return None  # the panel has not taken the new scheme yet
        ratios = sorted((contrast(image.pixel(i, j), background)
                         for i in range(x, x + w) for j in range(y, y + h)
                         if image.pixel(i, j) != background), reverse=True)
        ink = ratios[int(len(ratios) * INK_SHARE)] if ratios else 1.0
        if ink < MIN_CONTRAST:
            log(f"after the switch the mark reaches {ink:.2f}:1 against the panel {background}")
            return None
        log(f"after the switch the mark reaches {ink:.2f}:1 against the panel {background}")
        return True

    def sign_in(self):
        self.raise_window(WIZARD)
        bx, by, bw, bh = wait_for("the 'Sign in with ATProto' button in the wizard",
                                  self.sign_in_button, 20)
        self.display.click(bx + bw // 2, by + bh // 2)
        # The owner types the code the wizard shows into the console's page: a desktop's own
        # opener (kde-open5 under Plasma) may take the link where the stand-in browser can't.
        codes = wait_for("the code the wizard shows",
                         lambda: self.console.call("GET", "/control/pending")["codes"], 30)
        self.approve(f"{self.console.base}/devices/new?code={codes[0]}")
        self.wait_signed_in()
        self.wait_line(f"Signed in as {HANDLE}")

    def notified(self):
        calls = wait_for("a notification sent to the desktop", self.monitor.notify_calls, 20)
        call = calls[0]
        require('string "desktop-entry"' in call,
                f"the notification has no desktop-entry hint:\n{call}")
        require(any(f'string "{hint}"' in call for hint in ("image-data", "image-path")),
                f"the notification has no image:\n{call}")
        require('string "default"' in call,
                f"the notification has no default action:\n{call}")
        require("<a " not in call and "href" not in call,
                f"the notification carries a link:\n{call}")
        self.host.settle()
        self.shot("notification")

    def window_fits(self):
        again = subprocess.run([self.app], env=self.app_env, capture_output=True, timeout=30)
        require(again.returncode == 0, f"the second launch ended with {again.returncode}")
        window = self.wait_window("Tarnix", 15)
        time.sleep(1)
        window = self.wait_window("Tarnix", 15)
        left, top, right, bottom = self.frame(window)
        ax, ay, aw, ah = self.work_area()
        log(f"the main window's frame {left},{top} to {right},{bottom}; the work area "
            f"{ax},{ay} {aw}x{ah}")
        require(left >= ax and top >= ay and right <= ax + aw and bottom <= ay + ah,
                "the main window does not fit the work area")
        self.shot("main-window")
        if not self.host.tray:
            self.keep_picture()

    def keep_picture(self):
        """The last screenshot, as the desktop's picture: its menu open, or without a tray its
        main window."""
        if self.screenshot_path:
            os.makedirs(os.path.dirname(self.screenshot_path), exist_ok=True)
            last = sorted(n for n in os.listdir(self.artifacts) if n.endswith(".png"))[-1]
            shutil.copy(os.path.join(self.artifacts, last), self.screenshot_path)

    def frame(self, window):
        """The window's outer edges, its decorations counted."""
        _, _, x, y, w, h, _ = window
        extents = self.display.run("xprop", "-id", window[0], "_NET_FRAME_EXTENTS")
        numbers = [int(n) for n in re.findall(r"\d+", extents.split("=", 1)[-1])]
        fl, fr, ft, fb = numbers if len(numbers) == 4 else (0, 0, 0, 0)
        return x - fl, y - ft, x + w + fr, y + h + fb

    def work_area(self):
        text = self.display.run("xprop", "-root", "_NET_WORKAREA")
        numbers = [int(n) for n in re.findall(r"\d+", text.split("=", 1)[-1])]
        return tuple(numbers[:4]) if len(numbers) >= 4 else (0, 0, *SCREEN)

    def open_menu(self, button):
        x, y, w, h = self.mark
        before = self.display.screenshot(os.path.join(self.logs, "before-menu.png"))
        self.display.click(x + w // 2, y + h // 2, button=button)
        time.sleep(1.5)
        after = self.display.screenshot(os.path.join(self.logs, f"menu-{button}.png"))
        self.menu_image = after
        region = (0, 0, after.width, after.height)
        box, _ = changed_box(before, after, region, step=2, outside=self.window_boxes())
        return box

    def window_boxes(self):
        """The application's windows, which change their look as a menu takes the focus."""
        windows = [self.frame(w) for w in self.display.windows("Tarnix")
                   if w[4] > 300 and self.viewable(w[0], managed=True)]
        return [(left, top, right - left, bottom - top) for left, top, right, bottom in windows]

    def menu_from(self, button):
        """The box of the menu a click opens; None, with the click's effect undone, when what
        changed is no menu (a click that landed as the icon was being replaced)."""
        box = self.open_menu(button)
        if box and box[2] > 80 and box[3] > 60:
            return box
        self.host.dismiss_menu()
        time.sleep(0.5)
        return None

    def one_menu(self):
        """One menu per icon: the panel's own on a right click. A left click opens the main
        window, or where the panel keeps the left click for itself (GNOME's AppIndicator
        opens the menu) that same menu; a menu the application drew itself would be a
        second one."""
        self.raise_window("Tarnix")
        self.close_window("Tarnix")
        self.host.settle()
        wait_for("a menu from a right click", lambda: self.menu_from(3), 15)
        self.shot("menu")
        self.keep_picture()
        self.host.dismiss_menu()
        time.sleep(1)
        right = self.menu_image
        changed = self.open_menu(1)
        if self.window("Tarnix"):
            second = self.second_menu(changed)
            require(second is None,
                    f"a left click also opened a menu of the application's ({second})")
            self.close_window("Tarnix")
        else:
            # The same menu: the screen as the right click left it, in the work area (the
            # panel's clock may turn a minute between the two) and outside the windows.
            box, _ = changed_box(right, self.menu_image, self.work_area(), step=2,
                                 outside=self.window_boxes())
            require(box is None or box[2] * box[3] < 40 * 40,
                    f"a left click opened neither the main window nor the right click's menu "
                    f"(the screens differ at {box})")
            self.host.dismiss_menu()
        self.host.settle()

    def second_menu(self, _changed):
        """A menu of the application's own beside the window a left click opened."""
        return self.display.popup("Tarnix", not_named=("Tarnix", WIZARD))

    def quit_from_menu(self):
        x, y, w, h = wait_for("a menu from a right click", lambda: self.menu_from(3), 15)
        # The menu's last row is "Quit Tarnix": Up from an opened menu wraps to it where the
        # menu takes keys; GNOME Shell's takes them only once the pointer has been in it.
        if self.host.menu_keys:
            self.display.keys("Up", "Return")
        else:
            self.display.click(x + w // 2, y + h - QUIT_ROW_FROM_BOTTOM)
        self.wait_stopped_with_app("the panel's menu")


class SwayJourney(DesktopJourney):
    """The same journey on Wayland: windows, frames and the work area from sway's tree."""

    def make_display(self):
        return SwayDisplay(self.processes, self.work, *self.screen, APP_ID,
                           os.path.join(self.build, "tests", "e2e", "wl-pointer"))

    def window(self, name):
        return next((w for w in self.display.windows("Tarnix")
                     if w[1] == name and w[4] > 300), None)

    def viewable(self, window, managed=False):
        return True  # sway's tree holds only mapped windows, and no menus

    def raise_window(self, name):
        self.display.focus(self.wait_window(name))
        time.sleep(0.3)
        return self.wait_window(name)

    def close_window(self, name):
        self.display.close(self.wait_window(name))
        wait_for(f"the window {name!r} to close", lambda: not self.window(name), 10)
        log(f"closed the window {name!r}")

    def frame(self, window):
        return self.display.frame(window)

    def work_area(self):
        return self.display.work_area()

    def second_menu(self, changed):
        """Menus are not in sway's tree: what changed outside the application's windows, when
        it is a menu's size."""
        return changed if changed and changed[2] > 80 and changed[3] > 60 else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host", choices=sorted(HOSTS))
    parser.add_argument("--build", required=True)
    parser.add_argument("--artifacts")
    parser.add_argument("--screenshot", help="where to keep the picture of the desktop")
    parser.add_argument("--screen", default="%dx%d" % SCREEN,
                        help="the output's size, WxH (sway only: the X hosts' panels sit where "
                             "they do at the default)")
    args = parser.parse_args()
    size = re.fullmatch(r"(\d+)x(\d+)", args.screen)
    screen = (int(size[1]), int(size[2])) if size else None
    if screen is None or (screen != SCREEN and not HOSTS[args.host].wayland):
        parser.error(f"--screen {args.screen}: WxH, and only for sway")
    build = os.path.abspath(args.build)
    host = HOSTS[args.host]
    artifacts = os.path.abspath(args.artifacts or os.path.join(
        build, f"e2e-artifacts-desktop-{args.host}"))
    missing = [p for p in host.programs if not shutil.which(p) and not os.path.exists(p)]
    missing += missing_tools(host.tools) + missing_programs(build)
    pointer = os.path.join(build, "tests", "e2e", "wl-pointer")
    if host.wayland and not os.access(pointer, os.X_OK):
        missing.append(pointer)
    if not chromium_path():
        missing.append("chromium")
    if not os.access(XDG_OPEN, os.X_OK):
        missing.append("xdg-open")

    journey = SwayJourney if host.wayland else DesktopJourney

    def start(work):
        return journey(build, artifacts, work, host,
                       args.screenshot and os.path.abspath(args.screenshot), screen)

    def keep(_folder, names):
        """Leaves out the many screenshots taken while waiting, but the panel's and the
        menus', which show what the mark and the menu were measured on."""
        return [n for n in names if n.endswith(".png") and not n.startswith(("panel-", "menu-"))]

    run_journey(f"the {args.host} journey", missing, start, OVERALL_LIMIT, artifacts,
                report_screen, keep)


if __name__ == "__main__":
    main()
