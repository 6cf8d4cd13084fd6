#!/usr/bin/env python3
"""The whole product as a user meets it: the installed application on a virtual display with
a tray host, the simulated console and agent, and a real browser that approves the sign-in.

    scenario.py --build BUILD_DIR [--artifacts DIR]

Runs in a PID namespace of its own where one is allowed, so everything ends with the scenario.
The application ends only agents serving this run's home, so the run is safe beside other
agents without the namespace too. Exits 0
when every step passed, 1 at the first failed step, 77 when a tool it needs is missing.
Screenshots, the application's output and every log land in the artifacts folder."""

import argparse
import base64
import hashlib
import json
import os
import shutil
import signal
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import Browser, chromium_path  # noqa: E402
from harness import (AppOutput, Console, Display, Failure, Processes, SessionBus,  # noqa: E402
                     agent_ids, button_rows, log, missing_programs, missing_tools, require,
                     run_journey, wait_for)

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOLS = ("Xvfb", "trayer", "xdotool", "xwininfo", "import", "convert", "curl",
         "dbus-daemon")
XDG_OPEN = "/usr/bin/xdg-open"  # where the application opens links with
OVERALL_LIMIT = 540  # seconds; CTest's own time-out is above it
HANDLE = "e2e.test"
PROBE_PACKAGE = "tarnix-e2e-probe"  # the one package of the wheel folder
PROBE_MODULE = "tarnix_e2e_probe"
MODEL = "mlx-community/Qwen2.5-0.5B-Instruct-4bit"

GREEN = (0x34, 0xC7, 0x59)
RED = (0xFF, 0x3B, 0x30)
WIZARD_BUTTON = (161, 128, 114)  # the brand accent of the wizard's buttons
BUTTON_OUTLINE = (171, 171, 171)  # the edge of a plain push button

# Texts of the status menu, as the application prints them.
SIGN_IN = "Sign in with ATProto…"
START = "Start serving"
PAUSE = "Pause serving"
RESUME = "Resume serving"
SERVING = "● Serving"
STOPPED_FROM_CONSOLE = "⏸ Stopped from the console"
NOT_RECEIVING = "⚠ Not receiving jobs — this machine stopped responding"
CRASHING = "⚠ The agent keeps crashing ("
BUG_REPORT = "Send bug report…"
EARNINGS = "Earnings (24h): "


class Scenario:
    def __init__(self, build, artifacts, work):
        self.build = build
        self.artifacts = artifacts
        self.work = work
        self.logs = os.path.join(work, "logs")
        os.makedirs(self.logs)
        self.processes = Processes(self.logs)
        self.shots = 0

    # --- set-up -------------------------------------------------------------------------

    def install(self):
        """The install layout tools/run gives: the application in bin/, the agent in
        lib/tarnix/. The agent is a small wrapper around the simulated one that sets lively
        demo timings and can be told to crash at start."""
        self.prefix = prefix = os.path.join(self.work, "prefix")
        os.makedirs(os.path.join(prefix, "bin"))
        os.makedirs(os.path.join(prefix, "lib", "tarnix"))
        self.app = os.path.join(prefix, "bin", "tarnix-shell")
        source = os.path.join(self.build, "TarnixShell", "app", "tarnix-shell")
        try:
            os.link(source, self.app)
        except OSError:
            shutil.copy2(source, self.app)
        scripts = os.path.join(prefix, "share", "tarnix", "scripts")
        os.makedirs(scripts)
        shutil.copy2(os.path.join(SOURCE, "scripts", "bootstrap-python-venv.sh"), scripts)
        # The icon theme the tray names its icon from, as cmake --install lays it out.
        shutil.copytree(os.path.join(self.build, "TarnixShell", "share", "icons"),
                        os.path.join(prefix, "share", "icons"))
        self.crash_flag = os.path.join(self.work, "agent-crashes")
        agent = os.path.join(prefix, "lib", "tarnix", "tarnix")
        with open(agent, "w") as f:
            f.write("#!/bin/sh\n"
                    f"[ -e '{self.crash_flag}' ] && exit 3\n"
                    "export TARNIX_SIM_PROVISION_MS=500 TARNIX_SIM_JOB_INTERVAL_MS=1000 "
                    "TARNIX_SIM_POLL_MS=500\n"
                    f"exec '{os.path.join(self.build, 'simulator', 'agent', 'tarnix')}' \"$@\"\n")
        os.chmod(agent, 0o755)

    def give_private_bus(self):
        """A session bus of the journey's own for the application and the tools: left unset,
        libdbus autolaunches one (where dbus-x11 is installed) that activates the machine's
        own daemons, a notification server among them."""
        self.bus = SessionBus(self.processes, os.path.join(self.work, "bus"))
        self.display.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address

    def make_home(self):
        """A fresh home whose settings point at the console, with a model chosen, and a
        browser stand-in that notes each link the application opens. The Python runtime is
        installed from a wheel folder: there is no package index here."""
        self.home = os.path.join(self.work, "home")
        self.processes.watch_home(self.home)
        config = os.path.join(self.home, ".config")
        data = os.path.join(self.home, ".local", "share")
        os.makedirs(os.path.join(config, "tarnix"))
        os.makedirs(os.path.join(data, "applications"))
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.advisor = self.console.base.replace("http:", "ws:") + "/v1/agent"
        with open(os.path.join(config, "tarnix", "TarnixShell.json"), "w") as f:
            json.dump({"consoleBaseUrl": self.console.base, "advisorUrl": self.advisor,
                       "inferenceModels": MODEL}, f)
        self.opened = os.path.join(self.work, "opened-urls")
        opener = os.path.join(self.work, "open-url")
        with open(opener, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self.opened}'\n")
        os.chmod(opener, 0o755)
        with open(os.path.join(data, "applications", "tarnix-e2e-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Browser stand-in\n"
                    f"Exec={opener} %u\n")
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=tarnix-e2e-browser.desktop\n"
                    "x-scheme-handler/https=tarnix-e2e-browser.desktop\n")
        env = {k: v for k, v in self.display.env.items()
               if not k.startswith(("TARNIX_", "XDG_", "QT_", "ASAN_", "LSAN_", "PIP_"))}
        env.update(HOME=self.home, XDG_CONFIG_HOME=config, XDG_DATA_HOME=data,
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"), XDG_RUNTIME_DIR=runtime,
                   BROWSER=opener, LANG="C.UTF-8", TARNIX_PYTHON_PACKAGES=PROBE_PACKAGE,
                   TARNIX_WHEELHOUSE=self.wheelhouse,
                   ASAN_OPTIONS="detect_leaks=0:abort_on_error=0")
        self.app_env = env

    def make_wheelhouse(self):
        """A folder holding one small wheel: the runtime installs from it, as it would from a
        folder of inference wheels on a machine without the package index."""
        self.wheelhouse = os.path.join(self.work, "wheelhouse")
        os.makedirs(self.wheelhouse)
        info = f"{PROBE_MODULE}-1.0.dist-info"
        files = {
            f"{PROBE_MODULE}/__init__.py": b'VALUE = "installed from the wheel folder"\n',
            f"{info}/METADATA": f"Metadata-Version: 2.1\nName: {PROBE_PACKAGE}\n"
                                f"Version: 1.0\n".encode(),
            f"{info}/WHEEL": b"Wheel-Version: 1.0\nGenerator: tarnix-e2e\n"
                             b"Root-Is-Purelib: true\nTag: py3-none-any\n",
        }
        record = ""
        for name, data in files.items():
            digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
            record += f"{name},sha256={digest.decode()},{len(data)}\n"
        files[f"{info}/RECORD"] = (record + f"{info}/RECORD,,\n").encode()
        wheel = os.path.join(self.wheelhouse, f"{PROBE_MODULE}-1.0-py3-none-any.whl")
        with zipfile.ZipFile(wheel, "w") as archive:
            for name, data in files.items():
                archive.writestr(name, data)

    def start_app(self, name="tarnix-shell"):
        self.app_process = self.processes.start(
            name, [self.app, "--print-menu"], env=self.app_env, stdout=subprocess.PIPE)
        self.out = AppOutput(self.app_process.stdout,
                             os.path.join(self.logs, f"{name}-output.txt"))

    # --- what the screen and the menu show -----------------------------------------------

    def shot(self, name):
        self.shots += 1
        path = os.path.join(self.artifacts, f"{self.shots:02d}-{name}.png")
        return self.display.screenshot(path)

    def icon(self):
        return wait_for("the tray icon docked in the tray host",
                        lambda: self.display.tray_icon("Tarnix"), 30)

    def icon_pixels(self, image, colour):
        _, _, x, y, w, h, _ = self.icon()
        return image.count((x, y, w, h), colour)

    def wait_menu(self, what, predicate, timeout=30):
        return wait_for(f"the menu to show {what}", lambda: predicate(self.out.menu()), timeout)

    def wait_line(self, text, timeout=30):
        return self.wait_menu(repr(text), lambda menu: any(
            line == text or line.startswith(text) for line in menu), timeout)

    def wait_icon(self, state, timeout=30):
        wait_for(f"the icon state {state}", lambda: self.out.icon() == state, timeout)

    def open_menu(self):
        # A click that lands while the menu is being replaced opens nothing: click again.
        for _ in range(3):
            _, _, x, y, w, h, _ = self.icon()
            self.display.click(x + w // 2, y + h // 2, button=3)
            try:
                return wait_for("the tray menu to open", lambda: self.display.popup(
                    "Tarnix", not_named=("Welcome to Tarnix",)), 4)
            except Failure:
                self.display.keys("Escape")
        raise Failure("the tray menu did not open from its icon")

    def close_menu(self):
        self.display.keys("Escape")
        wait_for("the tray menu to close",
                 lambda: not self.display.popup("Tarnix", not_named=("Welcome to Tarnix",)), 10)

    def choose(self, text, shot=None):
        """Opens the tray menu from its icon and chooses the item with the keyboard: the
        printed menu tells how many enabled items come before it. An open menu keeps its
        rows, so the number holds once the menu opened on the rows it was read from; a menu
        that changed on the way is opened again."""
        for _ in range(3):
            number = wait_for(f"the menu item {text!r}", lambda: self.out.action_number(text),
                              30)
            read = self.out.menu()
            self.open_menu()
            if self.out.menu() == read:
                break
            self.close_menu()
        else:
            raise Failure(f"the menu kept changing under {text!r}")
        if shot:
            self.shot(shot)
        self.display.keys(*(["Down"] * number), "Return")
        log(f"chose {text!r} from the tray menu")

    def menu_shot(self, name):
        self.open_menu()
        image = self.shot(name)
        self.close_menu()
        return image

    # --- the steps ------------------------------------------------------------------------

    def first_run(self):
        self.icon()
        self.wizard_window()
        self.wait_line("Welcome to Tarnix")
        self.wait_line(f"[1] {SIGN_IN}")
        self.wait_icon("plain")
        time.sleep(1)  # the wizard paints after it maps
        image = self.shot("welcome-wizard")
        require(self.icon_pixels(image, GREEN) + self.icon_pixels(image, RED) == 0,
                "the icon shows a status dot before sign-in")
        require(os.path.exists(os.path.join(self.home, ".config", "autostart",
                                            "tarnix-shell.desktop")),
                "no autostart entry after the first launch")

    def logged(self, text):
        with open(os.path.join(self.logs, "tarnix-shell.err"), errors="replace") as f:
            return text in f.read()

    def wizard_window(self):
        return wait_for("the welcome wizard", lambda: next((
            w for w in self.display.windows("Tarnix") if w[1] == "Welcome to Tarnix"), None), 30)

    def sign_in_button(self):
        """The wizard's sign-in button, found by its fill: the first wide button."""
        _, _, x, y, w, h, _ = self.wizard_window()
        image = self.display.screenshot(os.path.join(self.logs, "wizard.png"))
        return image.widest_run((x, y, w, h), WIZARD_BUTTON, min_length=100)

    def sign_in(self):
        # The window is placed and painted a moment after it maps: look again until then.
        bx, by, bw, bh = wait_for("the 'Sign in with ATProto' button in the wizard",
                                  self.sign_in_button, 20)
        self.display.click(bx + bw // 2, by + bh // 2)
        log("clicked 'Sign in with ATProto' in the wizard")

        def approval_link():
            try:
                with open(self.opened) as f:
                    links = [line.strip() for line in f if "/devices/new?code=" in line]
            except OSError:
                return None
            return links[-1] if links else None

        link = wait_for("the approval page to be opened in the browser", approval_link, 30)
        require(link.startswith(self.console.base + "/devices/new?code="),
                f"the approval link {link} is not the console's")
        code = link.rsplit("=", 1)[1]
        require(code in self.console.call("GET", "/control/pending")["codes"],
                "the console does not wait for the code the browser shows")

        browser = Browser(self.processes, os.path.join(self.work, "chromium-profile"),
                          self.display.env)
        browser.attach()
        browser.open(link)
        require(code in browser.text(), "the approval page does not show the code")
        browser.type_into("#handle", HANDLE)
        browser.screenshot(os.path.join(self.artifacts, "approval-page.png"))
        browser.click("#approve")
        wait_for("the browser's approval to be answered",
                 lambda: "approve" in browser.text().lower() and code not in
                 self.console.call("GET", "/control/pending")["codes"], 20)
        log("approved in the browser")

        session_path = os.path.join(self.home, ".tarnix", "session.json")

        def session():
            try:
                with open(session_path) as f:
                    return json.load(f)
            except (OSError, ValueError):
                return None

        stored = wait_for("the session file", session, 30)
        require(stored.get("handle") == HANDLE, f"the session names {stored.get('handle')}")
        self.api_key = stored["apiKey"]
        self.wait_line(f"Signed in as {HANDLE}")
        # Signed in with a model chosen, the wizard installs the runtime by itself.
        # bin/python shows for a moment while the environment is created: wait for the end.
        python = os.path.join(self.home, ".tarnix", "python", "bin", "python")
        wait_for("the Python runtime", lambda: self.logged("==> Python runtime ready"), 120)
        require(os.access(python, os.X_OK), "the runtime is ready without bin/python")
        probe = subprocess.run([python, "-c", f"import {PROBE_MODULE}; print({PROBE_MODULE}.VALUE)"],
                               capture_output=True, text=True, timeout=30)
        require(probe.stdout.strip() == "installed from the wheel folder",
                f"the runtime lacks the wheel folder's package: {probe.stderr.strip()}")
        time.sleep(1)
        self.shot("wizard-signed-in")

    def start_serving(self):
        self.choose(START, shot="menu-signed-in")
        self.wait_line(SERVING, 60)
        self.wait_icon("serving", 60)
        wait_for("an agent serving", lambda: agent_ids(self.advisor), 20)

        def earned():
            line = next((l for l in self.out.menu() if l.startswith(EARNINGS)), "")
            return any(c in "123456789" for c in line[len(EARNINGS):])

        wait_for("earnings in the menu", earned, 90)
        image = self.menu_shot("tray-menu-serving")
        require(self.icon_pixels(image, GREEN) >= 3, "the serving icon has no green dot")
        require(self.icon_pixels(image, RED) == 0, "the serving icon shows red")

    def pause_and_resume_from_menu(self):
        self.choose(PAUSE)
        self.wait_menu(f"the item {RESUME!r}", lambda menu: any(
            line.endswith(f"] {RESUME}") for line in menu), 30)
        self.wait_icon("paused")
        wait_for("the console's switch to be paused",
                 lambda: self.console.state()["serve"]["state"] == "paused", 20)
        image = self.menu_shot("tray-menu-paused")
        require(self.icon_pixels(image, GREEN) == 0, "the paused icon still shows green")
        self.choose(RESUME)
        self.wait_line(SERVING, 30)
        self.wait_icon("serving")
        wait_for("the console's switch to be serving",
                 lambda: self.console.state()["serve"]["state"] == "serving", 20)

    def pause_from_console(self):
        # The application reads the console's switch with its earnings, every 30 s.
        self.console.call("POST", "/control/serve", {"state": "paused"})
        self.wait_line(STOPPED_FROM_CONSOLE, 45)
        self.wait_icon("paused")
        self.console.call("POST", "/control/serve", {"state": "serving"})
        self.wait_line(SERVING, 45)
        self.wait_icon("serving", 45)

    def bad_standing(self):
        self.console.call("POST", "/control/standing",
                          {"badStanding": True, "reason": "job-idle-timeout"})
        self.wait_line(NOT_RECEIVING, 30)
        self.wait_icon("alert")
        image = self.menu_shot("tray-menu-bad-standing")
        require(self.icon_pixels(image, RED) >= 3, "the bad-standing icon has no red dot")
        self.console.call("POST", "/control/standing", {"badStanding": False})
        self.wait_menu("the standing cleared",
                       lambda menu: menu and NOT_RECEIVING not in menu, 30)
        self.wait_icon("serving")

    def crash_loop(self):
        with open(self.crash_flag, "w"):
            pass
        for pid in agent_ids(self.advisor):
            os.kill(pid, signal.SIGKILL)
        log("killed the agent; every restart now crashes at once")
        self.wait_line(CRASHING, 60)
        self.wait_menu(f"the item {BUG_REPORT!r}",
                       lambda menu: any(line.endswith(f"] {BUG_REPORT}") for line in menu), 5)
        self.menu_shot("tray-menu-crash-loop")
        require(self.logged("tarnix agent exited with 9"), "the kill is not in the application's log")
        require(self.logged("unexpected exit (#3)"), "the third quick exit is not in the log")
        # The next restart runs; the notice stays until that run has been a healthy one, and
        # the owner reports meanwhile.
        os.remove(self.crash_flag)
        self.bug_report()
        wait_for("the agent back after its backoff", lambda: agent_ids(self.advisor), 60)
        self.wait_line(SERVING, 60)

    def bug_report(self):
        """The crash loop's notice offers a bug report: it is uploaded to the console and its
        result shown in an alert."""
        self.choose(BUG_REPORT)
        reports = wait_for("the bug report at the console", lambda: self.console.call(
            "GET", "/control/bug-reports")["reports"], 60)
        require(len(reports) == 1 and reports[0]["size"] > 0
                and reports[0]["contentType"] == "application/gzip",
                f"the console got {reports}")
        alert = wait_for("the bug report's alert", lambda: self.display.popup(
            "Tarnix", not_named=("Welcome to Tarnix",)), 20)
        time.sleep(0.5)
        self.shot("bug-report-sent")
        self.display.run("xdotool", "windowfocus", "--sync", str(int(alert[0], 16)))
        self.display.keys("Return")
        wait_for("the alert to close", lambda: not self.display.popup(
            "Tarnix", not_named=("Welcome to Tarnix",)), 10)
        require(not any(line.startswith(CRASHING) for line in self.out.menu()),
                "the crash notice stays after the report was sent")

    def main_window(self):
        return next((w for w in self.display.windows("Tarnix") if w[6] <= 5 and w[4] > 300
                     and w[1] not in ("Welcome to Tarnix", "")), None)

    def sign_out(self):
        """From the main window's Status tab, whose last button is "Sign out"."""
        self.choose("Open Tarnix…")
        wait_for("the main window", self.main_window, 20)
        looks = [None]

        def last_button():
            window = self.main_window()
            if not window:
                return None
            _, _, x, y, w, h, _ = window
            # The tab scrolls where the screen is short: its buttons are at the bottom. A
            # window still being laid out drops the wheel, so scroll before each look.
            self.display.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2),
                             "click", "--repeat", "15", "--delay", "30", "5")
            image = self.display.screenshot(os.path.join(self.logs, "main-window.png"))
            edges = button_rows(image, (x, y, w, h), BUTTON_OUTLINE)
            # Each button is two edges: the last pair is the last button. It counts once two
            # looks agree, so a page still scrolling is not clicked.
            found = (x + w // 2, (edges[-2] + edges[-1]) // 2) if len(edges) >= 6 else None
            seen, looks[0] = looks[0], found
            return found if found and found == seen else None

        centre = wait_for("the Status tab's buttons", last_button, 20)
        self.shot("main-window")
        self.display.click(*centre)
        log("clicked 'Sign out' in the main window")
        wait_for("the session to be cleared", lambda: not os.path.exists(
            os.path.join(self.home, ".tarnix", "session.json")), 20)
        wait_for("the agent to stop", lambda: not agent_ids(self.advisor), 20)
        wait_for(f"the menu item {SIGN_IN!r}", lambda: self.out.action_number(SIGN_IN), 30)
        self.wait_icon("plain")

    def quit(self):
        self.choose("Quit Tarnix")
        try:
            self.app_process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("the application did not quit from its menu")
        wait_for("the agent to stop with the application", lambda: not agent_ids(self.advisor),
                 10)

    def apps_running(self):
        """Process ids of application copies, with the program each runs."""
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    exe = os.readlink(f"/proc/{entry}/exe")
                except OSError:
                    continue
                if exe.endswith("/bin/tarnix-shell") and exe.startswith(self.work):
                    found.append((int(entry), exe))
        return found

    def update(self):
        """The console offers this build, signed with a demo key the installation trusts: the
        menu offers it, installing it quits the application and starts the new copy from
        ~/.local/opt/tarnix."""
        offer = subprocess.run(
            [os.path.join(SOURCE, "tools", "demo-update"),
             os.path.join(self.build, "simulator", "signer", "tarnix-sign-bundle"), self.prefix,
             self.console.base, os.path.join(self.work, "update-keys")],
            capture_output=True, text=True, timeout=180)
        require(offer.returncode == 0, f"tools/demo-update failed: {offer.stderr.strip()}")
        # Signed in again by hand, as tools/run does: the update is offered to an account.
        key = base64.urlsafe_b64encode(os.urandom(24)).decode().rstrip("=")
        account = {"did": "did:plc:e2e", "handle": HANDLE, "apiKey": key}
        self.console.call("POST", "/control/account", account)
        os.makedirs(os.path.join(self.home, ".tarnix"), exist_ok=True)
        with open(os.path.join(self.home, ".tarnix", "session.json"), "w") as f:
            json.dump(dict(account, apiBase=self.console.base), f)
        os.chmod(os.path.join(self.home, ".tarnix", "session.json"), 0o600)
        self.start_app("tarnix-shell-again")
        self.icon()
        # The application looks for updates at launch.
        item = wait_for("an update in the menu", lambda: next((
            line.split("] ", 1)[1] for line in self.out.menu()
            if "] Update to " in line), None), 60)
        self.menu_shot("tray-menu-update")
        self.choose(item)
        try:
            self.app_process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            raise Failure("the application did not quit to install the update")
        installed = os.path.join(self.home, ".local", "opt", "tarnix")
        new = wait_for("the updated application to start", lambda: [
            pid for pid, exe in self.apps_running() if exe.startswith(installed)], 60)
        require(os.path.exists(os.path.join(installed, ".signature", "manifest.json")),
                "the installed copy has no signature")
        self.icon()
        self.shot("updated-application")
        os.kill(new[0], signal.SIGTERM)
        wait_for("the updated application to quit", lambda: not self.apps_running(), 30)
        wait_for("its agent to stop", lambda: not agent_ids(self.advisor), 10)

    def logs_are_clean(self):
        """No sanitizer report in the application's log, and the session's key nowhere in
        what it wrote."""
        key = self.api_key
        for name in sorted(n for n in os.listdir(self.logs) if n.startswith("tarnix-shell")):
            with open(os.path.join(self.logs, name), errors="replace") as f:
                text = f.read()
            for fault in ("ERROR: AddressSanitizer", "runtime error:"):
                require(fault not in text, f"{name} holds a sanitizer report ({fault})")
            require(key not in text, f"{name} holds the session's API key")

    def run(self):
        self.install()
        self.console = Console(self.processes,
                               os.path.join(self.build, "simulator", "console", "tarnix-console"),
                               self.logs)
        self.display = Display(self.processes, self.logs)
        self.give_private_bus()
        self.make_wheelhouse()
        self.make_home()
        self.start_app()
        steps = [("first run shows the welcome wizard", self.first_run),
                 ("sign in, approved in the browser; the runtime from a wheel folder",
                  self.sign_in),
                 ("start serving: green icon and earnings", self.start_serving),
                 ("pause and resume from the menu", self.pause_and_resume_from_menu),
                 ("pause from the console", self.pause_from_console),
                 ("bad standing", self.bad_standing),
                 ("a crash loop, a bug report from its notice, and its end",
                  self.crash_loop),
                 ("sign out from the main window", self.sign_out),
                 ("quit from the menu", self.quit),
                 ("an update offered and installed", self.update),
                 ("the application's logs", self.logs_are_clean)]
        for name, step in steps:
            started = time.monotonic()
            log(f"step: {name}")
            step()
            log(f"step passed in {time.monotonic() - started:.1f} s: {name}")


def report_screen(journey):
    """The screen and the last menu printed, where a failure left them."""
    try:
        journey.shot("failure")
    except Exception:  # the display may be what failed
        pass
    menu = journey.out.menu() if hasattr(journey, "out") else []
    if menu:
        log("last menu printed:\n  " + "\n  ".join(menu))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--artifacts")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    artifacts = os.path.abspath(args.artifacts or os.path.join(build, "e2e-artifacts"))
    missing = missing_tools(TOOLS) + missing_programs(build)
    if not chromium_path():
        missing.append("chromium")
    if not os.access(XDG_OPEN, os.X_OK):
        missing.append("xdg-open")
    run_journey("the scenario", missing, lambda work: Scenario(build, artifacts, work),
                OVERALL_LIMIT, artifacts, report_screen, shutil.ignore_patterns("*.png"))


if __name__ == "__main__":
    main()
