#!/usr/bin/env python3
"""First run to serving to quit on the desktops that have no XEmbed tray, as a user meets them:

    journeys.py sni|windows --build BUILD_DIR [--artifacts DIR] [--screenshot PNG]

sni      a StatusNotifierItem panel on a private session bus, started after the application
         (as a panel that comes up late at login): the menu is used over com.canonical.dbusmenu,
         and the panel's notification server receives the sign-in notice.
windows  a display with no tray host at all and no StatusNotifierWatcher on the bus: the main
         window's menu panel and the welcome wizard carry everything; the browser cannot be
         opened, so the approval link is copied from the wizard.

Both use the installation, the home and the browser approval of scenario.py. Exits 0 when
every step passed, 1 at the first failed step, 77 when a tool it needs is missing."""

import argparse
import json
import os
import secrets
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import Browser, chromium_path  # noqa: E402
from harness import (BareDisplay, Console, DesktopHost, Failure,  # noqa: E402
                     XClient, agent_ids, log, menu_entry, menu_labels, missing_programs,
                     missing_tools, push_buttons, require, run_journey, wait_for)
from scenario import (BUTTON_OUTLINE, HANDLE, SERVING, SIGN_IN, SOURCE, START,  # noqa: E402
                      XDG_OPEN, Scenario, report_screen)

TOOLS = ("Xvfb", "xdotool", "xwininfo", "import", "convert", "dbus-daemon")
OVERALL_LIMIT = 240  # seconds; CTest's own time-out is above it
QUIT = "Quit Tarnix"
OPEN_MAIN = "Open Tarnix…"
WIZARD = "Welcome to Tarnix"
SIGNED_IN_NOTICE = "Signed in to Tarnix"
PANEL_MARGIN = 16  # pixels around the window's menu panel
WIZARD_FOOTER = 80  # pixels: the wizard's footer bar under its steps
DESKTOP_HOST = os.path.join(SOURCE, "tests", "support", "desktop_host.py")


class Journey(Scenario):
    """The set-up of the scenario on a display without a tray host and a bus of its own."""

    def set_up(self, browser_works=True):
        self.install()
        self.console = Console(self.processes,
                               os.path.join(self.build, "simulator", "console", "tarnix-console"),
                               self.logs)
        self.display = BareDisplay(self.processes, self.logs)
        self.give_private_bus()
        self.x = XClient(self.display.name)
        self.make_wheelhouse()
        self.make_home()
        if not browser_works:
            # No browser to hand the link to: xdg-open fails, as it does with none set up.
            with open(os.path.join(self.work, "open-url"), "w") as f:
                f.write("#!/bin/sh\nexit 3\n")
        self.start_app()

    # --- windows ----------------------------------------------------------------------------

    def window(self, name):
        """The mapped top-level window of the application with this title."""
        return next((w for w in self.display.windows("Tarnix")
                     if w[6] <= 5 and w[1] == name and w[4] > 300), None)

    def wait_window(self, name, timeout=30):
        return wait_for(f"the window {name!r}", lambda: self.window(name), timeout)

    def raise_window(self, name):
        window = self.wait_window(name)
        self.display.run("xdotool", "windowraise", str(int(window[0], 16)))
        time.sleep(0.3)
        return self.wait_window(name)

    def close_window(self, name):
        self.x.close_window(int(self.wait_window(name)[0], 16))
        wait_for(f"the window {name!r} to close", lambda: not self.window(name), 10)
        log(f"closed the window {name!r}")

    # --- the browser's part of signing in -----------------------------------------------------

    def approve(self, link):
        require(link.startswith(self.console.base + "/devices/new?code="),
                f"the approval link {link} is not the console's")
        code = link.rsplit("=", 1)[1]
        require(code in self.console.call("GET", "/control/pending")["codes"],
                "the console does not wait for the code of the link")
        browser = Browser(self.processes, os.path.join(self.work, "chromium-profile"),
                          self.display.env)
        browser.attach()
        browser.open(link)
        require(code in browser.text(), "the approval page does not show the code")
        browser.type_into("#handle", HANDLE)
        browser.click("#approve")
        wait_for("the browser's approval to be answered",
                 lambda: code not in self.console.call("GET", "/control/pending")["codes"], 20)
        log("approved in the browser")

    def wait_signed_in(self):
        """The session stored, and the runtime the wizard installs by itself once signed in
        with a model chosen."""
        session = os.path.join(self.home, ".tarnix", "session.json")
        wait_for("the session file", lambda: os.path.exists(session), 30)
        with open(session) as f:
            self.api_key = json.load(f)["apiKey"]
        wait_for("the Python runtime", lambda: self.logged("==> Python runtime ready"), 120)

    def wait_stopped_with_app(self, what):
        try:
            self.app_process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure(f"the application did not quit from {what}")
        require(self.app_process.returncode == 0,
                f"the application quit with {self.app_process.returncode}")
        wait_for("the agent to stop with the application", lambda: not agent_ids(self.advisor),
                 10)


class SniJourney(Journey):
    """A StatusNotifierItem panel that comes up after the application."""

    def run(self):
        self.set_up()
        steps = [("first run without a panel: the window carries the menu", self.first_run),
                 ("a panel appears: the icon moves to it", self.panel_appears),
                 ("sign in from the panel's menu, approved in the browser", self.sign_in),
                 ("start serving from the panel's menu", self.start_serving),
                 ("quit from the panel's menu", self.quit),
                 ("the application's logs", self.logs_are_clean)]
        run_steps(steps)

    def first_run(self):
        self.wait_window(WIZARD)
        self.wait_window("Tarnix")
        self.wait_line("Welcome to Tarnix")
        time.sleep(1)  # windows paint a moment after they map
        self.shot("first-run-before-panel")

    def panel_appears(self):
        self.host = DesktopHost(self.processes, DESKTOP_HOST, self.display.env, "--watcher",
                                "--notifications")
        self.host.next("registered", timeout=30)
        item = self.item()
        require(item.get("Title") == "Tarnix", f"the item's title is {item.get('Title')!r}")
        require(item.get("IconPixmap"), "the item has no icon pixels")
        require(self.tooltip(item) == "Tarnix — Not signed in",
                f"the tooltip says {self.tooltip(item)!r} before sign-in")
        labels = menu_labels(self.layout())
        require(WIZARD in labels and SIGN_IN in labels and QUIT in labels,
                f"the panel's menu holds {labels}")

    def item(self):
        return self.host.ask("item", "item")

    @staticmethod
    def tooltip(item):
        # (icon name, icon pixmaps, title, text)
        tip = item.get("ToolTip") or []
        return tip[2] if len(tip) > 2 else None

    def layout(self):
        return self.host.ask("menu", "menu")["layout"]

    def click(self, label, timeout=30):
        def enabled_entry():
            entry = menu_entry(self.layout(), label)
            return entry if entry and entry.get("enabled", True) else None

        entry = wait_for(f"the panel's menu item {label!r}", enabled_entry, timeout)
        self.host.ask(f"click {entry['id']}", "clicked")
        log(f"chose {label!r} in the panel's menu")

    def sign_in(self):
        # The owner closed the wizard at first; the menu brings it back.
        self.close_window(WIZARD)
        notices = self.host.mark()
        self.click(SIGN_IN)
        self.raise_window(WIZARD)
        bx, by, bw, bh = wait_for("the 'Sign in with ATProto' button in the wizard",
                                  self.sign_in_button, 20)
        self.display.click(bx + bw // 2, by + bh // 2)
        log("clicked 'Sign in with ATProto' in the wizard")

        def opened():
            try:
                with open(self.opened) as f:
                    links = [line.strip() for line in f if "/devices/new?code=" in line]
            except OSError:
                return None
            return links[-1] if links else None

        self.approve(wait_for("the approval page to be opened in the browser", opened, 30))
        notice = self.host.next("notify", lambda e: e.get("summary") == SIGNED_IN_NOTICE,
                                start=notices, timeout=30)
        require(notice.get("app") == "Tarnix", f"the notice comes from {notice.get('app')!r}")
        self.wait_signed_in()
        wait_for("the signed-in line in the panel's menu", lambda: any(
            label.startswith(f"Signed in as {HANDLE}") for label in menu_labels(self.layout())),
                 30)
        self.shot("wizard-signed-in")

    def start_serving(self):
        self.click(START)
        wait_for(f"{SERVING!r} in the panel's menu", lambda: any(
            label.startswith(SERVING) for label in menu_labels(self.layout())), 60)
        wait_for("the status in the item's tooltip",
                 lambda: self.tooltip(self.item()) == "Tarnix — Serving", 30)
        require(self.item().get("Title") == "Tarnix", "the item's title changed")
        wait_for("an agent serving", lambda: agent_ids(self.advisor), 20)
        signals = {e.get("name") for e in self.host.since(0, "signal")}
        require({"NewToolTip", "LayoutUpdated"} <= signals,
                f"the panel was told only of {sorted(signals)}")

    def quit(self):
        self.click(QUIT)
        self.wait_stopped_with_app("the panel's menu")


class WindowsJourney(Journey):
    """No tray host of any kind: the main window's menu panel and the wizard."""

    def __init__(self, build, artifacts, work, screenshot):
        super().__init__(build, artifacts, work)
        self.screenshot_path = screenshot

    def run(self):
        self.set_up(browser_works=False)
        steps = [("first run: the wizard and the main window", self.first_run),
                 ("sign in from the window's panel; the link copied from the wizard",
                  self.sign_in),
                 ("start serving from the window's panel", self.start_serving),
                 ("closing the window leaves the application serving; launching again "
                  "brings it back", self.close_and_launch_again),
                 ("quit from the window's panel", self.quit),
                 ("the application's logs", self.logs_are_clean)]
        run_steps(steps)

    def first_run(self):
        self.wait_window(WIZARD)
        self.wait_window("Tarnix")
        self.wait_line("Welcome to Tarnix")
        self.wait_line(f"[1] {SIGN_IN}")
        time.sleep(1)
        self.shot("first-run")

    def panel_button(self, text):
        """The panel's button for this menu item: the panel lays the menu's actions out as
        rows of buttons in the menu's order (less "Open Tarnix…", this window itself); the
        printed menu tells that order, the screenshot where they are."""
        actions = [line.split("] ", 1)[1] for line in self.out.menu() if line.startswith("[")]
        actions = [a for a in actions if a != OPEN_MAIN]
        require(text in actions, f"no {text!r} in the menu {actions}")
        _, _, x, y, w, h, _ = self.raise_window("Tarnix")
        image = self.display.screenshot(os.path.join(self.logs, "main-window.png"))
        # The panel sits above the tabs: its buttons are the first ones from the top.
        buttons = push_buttons(image, (x, y, w, h // 2), BUTTON_OUTLINE)[:len(actions)]
        if len(buttons) != len(actions):
            return None
        return buttons[actions.index(text)]

    def press(self, text):
        bx, by, bw, bh = wait_for(f"the panel's button {text!r}", lambda: self.panel_button(text),
                                  20)
        self.display.click(bx + bw // 2, by + bh // 2)
        log(f"pressed {text!r} in the window's panel")

    def sign_in(self):
        # The owner closed the wizard at first; the window's panel brings it back.
        self.close_window(WIZARD)
        self.press(SIGN_IN)
        self.raise_window(WIZARD)
        bx, by, bw, bh = wait_for("the 'Sign in with ATProto' button in the wizard",
                                  self.sign_in_button, 20)
        self.display.click(bx + bw // 2, by + bh // 2)
        log("clicked 'Sign in with ATProto' in the wizard")
        link = wait_for("the approval link copied from the wizard", self.copy_link, 30)
        self.approve(link)
        self.wait_signed_in()
        self.wait_line(f"Signed in as {HANDLE}")
        self.shot("wizard-signed-in")

    def copy_link(self):
        """The browser could not be opened: the wizard shows the link with a button that
        copies it, one of the small plain buttons of the steps (the footer's button, below
        them, would close the wizard)."""
        _, _, x, y, w, h, _ = self.raise_window(WIZARD)
        image = self.display.screenshot(os.path.join(self.logs, "wizard.png"))
        steps = (x, y, w, h - WIZARD_FOOTER)
        for bx, by, bw, bh in reversed(push_buttons(image, steps, BUTTON_OUTLINE)):
            if bw > 200:  # the link's field and the wide buttons
                continue
            self.display.click(bx + bw // 2, by + bh // 2)
            text = self.x.clipboard()
            if text and "/devices/new?code=" in text:
                log("copied the approval link from the wizard")
                return text.strip()
        return None

    def start_serving(self):
        self.press(START)
        self.wait_line(SERVING, 60)
        wait_for("an agent serving", lambda: agent_ids(self.advisor), 20)
        time.sleep(0.5)
        self.shot("main-window-serving")
        if self.screenshot_path:
            self.save_panel(self.screenshot_path)

    def save_panel(self, path):
        """The window's top down to its panel's last row of buttons and the panel's margin."""
        # "Quit Tarnix" is the panel's last row.
        _, top, _, height = wait_for("the panel's buttons", lambda: self.panel_button(QUIT), 20)
        _, _, x, y, w, _, _ = self.raise_window("Tarnix")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-display", self.display.name, "-window", "root", "-crop",
                        f"{w}x{top + height + PANEL_MARGIN - y}+{x}+{y}", "+repage", path],
                       check=True, timeout=20,
                       capture_output=True)

    def close_and_launch_again(self):
        self.close_window("Tarnix")
        time.sleep(1)
        require(self.app_process.poll() is None, "closing the window quit the application")
        require(agent_ids(self.advisor), "closing the window stopped the agent")
        again = subprocess.run([self.app], env=self.app_env, capture_output=True, timeout=30)
        require(again.returncode == 0, f"the second launch ended with {again.returncode}")
        self.wait_window("Tarnix", 15)
        require(len(self.apps_running()) == 1, "a second copy stays running")
        log("launching again brought the window back")

    def quit(self):
        self.press(QUIT)
        self.wait_stopped_with_app("the window's panel")


class GermanJourney(WindowsJourney):
    """A German owner's first run, the language from LANG alone as a login sets it: the wizard,
    the main window and the printed menu speak German. Its picture is the README's."""

    WIZARD = "Willkommen bei Tarnix"
    SIGN_IN = "Mit ATProto anmelden…"
    QUIT = "Tarnix beenden"

    def make_home(self):
        super().make_home()
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            self.app_env.pop(name, None)
        self.app_env["LANG"] = "de_DE.UTF-8"

    def run(self):
        self.set_up(browser_works=False)
        # Never signed in: no key to look for in the logs.
        self.api_key = secrets.token_hex(16)
        run_steps([("first run in German: the wizard and the main window", self.first_run),
                   ("quit from the window's panel, in German", self.quit),
                   ("the application's logs", self.logs_are_clean)])

    def first_run(self):
        self.wait_window(self.WIZARD)
        self.wait_window("Tarnix")
        self.wait_line(self.WIZARD)
        self.wait_line(f"[1] {self.SIGN_IN}")
        english = [line for line in self.out.menu() if line.endswith((QUIT, WIZARD, SIGN_IN))]
        require(not english, f"English lines in the German menu: {english}")
        time.sleep(1)  # windows paint a moment after they map
        self.shot("first-run-de")
        if self.screenshot_path:
            self.save_windows(self.screenshot_path, (self.WIZARD, "Tarnix"))

    def save_windows(self, path, names):
        """The display cropped to the named windows, as they lie over each other."""
        boxes = [self.wait_window(name)[2:6] for name in names]
        left, top = min(b[0] for b in boxes), min(b[1] for b in boxes)
        right = max(b[0] + b[2] for b in boxes)
        bottom = max(b[1] + b[3] for b in boxes)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-display", self.display.name, "-window", "root", "-crop",
                        f"{right - left}x{bottom - top}+{left}+{top}", "+repage", path],
                       check=True, timeout=20, capture_output=True)

    def quit(self):
        self.press(self.QUIT)
        self.wait_stopped_with_app("the window's panel")


def run_steps(steps):
    for name, step in steps:
        started = time.monotonic()
        log(f"step: {name}")
        step()
        log(f"step passed in {time.monotonic() - started:.1f} s: {name}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("journey", choices=("sni", "windows", "german"))
    parser.add_argument("--build", required=True)
    parser.add_argument("--artifacts")
    parser.add_argument("--screenshot", help="where the windows journey saves its main window, the german one its "
                        "first run")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    artifacts = os.path.abspath(args.artifacts or os.path.join(
        build, f"e2e-artifacts-{args.journey}"))
    missing = missing_tools(TOOLS) + missing_programs(build)
    if not chromium_path():
        missing.append("chromium")
    if not os.access(XDG_OPEN, os.X_OK):
        missing.append("xdg-open")
    if args.journey == "sni" and subprocess.run(
            [DesktopHost.PROGRAM, "-c", "import dbus, gi"], capture_output=True).returncode:
        missing.append("python3-dbus")

    def start(work):
        if args.journey == "sni":
            return SniJourney(build, artifacts, work)
        if args.journey == "german":
            return GermanJourney(build, artifacts, work,
                                 args.screenshot and os.path.abspath(args.screenshot))
        return WindowsJourney(build, artifacts, work,
                              args.screenshot and os.path.abspath(args.screenshot))

    run_journey("the journey", missing, start, OVERALL_LIMIT, artifacts, report_screen,
                shutil.ignore_patterns("*.png"))


if __name__ == "__main__":
    main()
