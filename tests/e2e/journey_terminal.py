#!/usr/bin/env python3
"""The whole product on a machine without a display, as an owner over SSH meets it: no
DISPLAY, no WAYLAND_DISPLAY, no Qt platform named. Everything is typed into the
application's standard input: the welcome steps and the menu are printed with numbered
entries, sign-in prints the approval link and its code (approved in a headless browser), a
model is picked from the memory-fit catalog, the runtime installs with its progress printed,
serving starts, and the menu quits the application, which must leave nothing running.

    journey_terminal.py --build BUILD_DIR [--artifacts DIR]

Exits 0 when every step passed, 1 at the first failed step, 77 when a tool it needs is
missing. The application's output and every log land in the artifacts folder."""

import argparse
import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import Browser, chromium_path  # noqa: E402
from harness import (AppOutput, Console, Failure, agent_ids, log,  # noqa: E402
                     missing_programs, missing_tools, require, run_journey, wait_for)
from scenario import HANDLE, PROBE_MODULE, SERVING, Scenario  # noqa: E402

OVERALL_LIMIT = 240  # seconds; CTest's own time-out is above it
READING_TIME = 2.5  # seconds; the application's is 2
WELCOME = "tarnix: welcome"
SIGN_IN = "Sign in with ATProto"
SIGN_IN_PROMPT = re.compile(r"^tarnix: sign in: open (\S+) and enter code (\S+)$")
INSTALL_RUNTIME = "Install the runtime"
START = "Start serving"
DONE = "Done"
QUIT = "Quit Tarnix"
SERVING_STEP = "Serving \u2014 answering requests"
BEYOND_MEMORY = "(more than this computer)"


class NoDisplay:
    """What a server over SSH has instead of a display: an environment naming none."""

    def __init__(self):
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}


class TerminalJourney(Scenario):
    def start_app(self, name="tarnix-shell"):
        # No --print-menu: without a display the terminal is the only presenter.
        self.app_process = self.processes.start(
            name, [self.app], env=self.app_env, stdout=subprocess.PIPE, stdin=subprocess.PIPE)
        self.out = AppOutput(self.app_process.stdout,
                             os.path.join(self.logs, f"{name}-output.txt"))

    def without_model(self):
        """A first run: no model chosen yet, the catalog offers them."""
        path = os.path.join(self.home, ".config", "tarnix", "TarnixShell.json")
        with open(path) as f:
            settings = json.load(f)
        settings.pop("inferenceModels", None)
        with open(path, "w") as f:
            json.dump(settings, f)

    def type(self, text):
        self.app_process.stdin.write(f"{text}\n".encode())
        self.app_process.stdin.flush()

    def choose(self, text, header=WELCOME, prefix=False, timeout=30):
        """Types the key of the item in the last block printed under the header, or its number
        once the owner could have read the block."""
        wait_for(f"the item {text!r} under {header!r}", lambda: self.out.action_number(
            text, header, prefix), timeout)
        key = self.out.action_key(text, header, prefix)
        if key:
            self.type(key)
            log(f"typed {key}: {text!r}")
            return
        self.read()
        number = wait_for(f"the item {text!r} under {header!r}", lambda: self.out.action_number(
            text, header, prefix), timeout)
        self.type(number)
        log(f"typed {number}: {text!r}")

    def read(self):
        """A number typed within the reading time of a change the owner did not cause is
        refused where it now names another item: the owner reads the list first."""
        time.sleep(READING_TIME)

    def wait_printed(self, prefix, since=0, timeout=30):
        return wait_for(f"the line {prefix!r}", lambda: self.out.printed(prefix, since),
                        timeout)[0]

    # --- the steps ------------------------------------------------------------------------

    def first_run(self):
        welcome = wait_for("the welcome steps", lambda: self.out.block(WELCOME), 30)
        require(welcome[0] == "Welcome to Tarnix", f"the welcome block starts {welcome[0]!r}")
        require(self.out.action_number(SIGN_IN, WELCOME), "no sign-in item in the welcome steps")
        require(self.out.icon() == "plain", f"the icon is {self.out.icon()} before sign-in")

    def sign_in(self):
        since = self.out.count()
        self.choose(SIGN_IN)
        match = SIGN_IN_PROMPT.match(self.wait_printed("tarnix: sign in: ", since))
        require(match, "the sign-in line holds no link and code")
        link, code = match.groups()
        require(link == f"{self.console.base}/devices/new?code={code}",
                f"the printed link {link} is not the console's page for code {code}")
        require(code in self.console.call("GET", "/control/pending")["codes"],
                "the console does not wait for the printed code")
        require(not os.path.exists(self.opened), "a browser was opened without a display")
        approve(self, link, code)
        self.wait_printed(f"tarnix: signed in as {HANDLE}", since)
        with open(os.path.join(self.home, ".tarnix", "session.json")) as f:
            self.api_key = json.load(f)["apiKey"]

    def choose_model(self):
        """The first model of the catalog that fits this computer's memory."""
        def fitting():
            for line in self.out.block(WELCOME):
                match = re.match(r"\[(\d+)\] (Add .*)$", line)
                if match and BEYOND_MEMORY not in match.group(2):
                    return match.groups()
            return None

        wait_for("a model that fits in the catalog", fitting, 30)
        self.read()
        number, text = wait_for("a model that fits in the catalog", fitting, 30)
        self.type(number)
        log(f"typed {number}: {text!r}")
        wait_for("the chosen model in the welcome steps",
                 lambda: self.out.action_number("Remove ", WELCOME, prefix=True), 30)
        with open(os.path.join(self.home, ".config", "tarnix", "TarnixShell.json")) as f:
            chosen = json.load(f).get("inferenceModels")
        require(chosen, "the chosen model is not in the settings")
        log(f"chose {chosen}")

    def install_runtime(self):
        # With a model chosen the wizard may start the install by itself; else it is an item.
        since = self.out.count()
        wait_for("the runtime install to start or be offered", lambda: self.out.printed(
            "tarnix: runtime", since) or self.out.action_number(INSTALL_RUNTIME, WELCOME,
                                                                 prefix=True), 30)
        if not self.out.printed("tarnix: runtime", since):
            self.choose(INSTALL_RUNTIME, prefix=True)
        self.wait_printed("tarnix: runtime installed", since, 120)
        progress = self.out.printed("tarnix: runtime: ", since)
        require(progress, "the runtime install printed no progress")
        require(not self.out.printed("tarnix: runtime failed", since), "the runtime failed")
        python = os.path.join(self.home, ".tarnix", "python", "bin", "python")
        probe = subprocess.run([python, "-c", f"import {PROBE_MODULE}"], capture_output=True,
                               text=True, timeout=30)
        require(probe.returncode == 0, f"the runtime lacks the wheel: {probe.stderr.strip()}")

    def start_serving(self):
        self.choose(START)
        wait_for("an agent serving", lambda: agent_ids(self.advisor), 30)
        wait_for("the serving step", lambda: any(
            SERVING_STEP in line for line in self.out.block(WELCOME)), 60)
        since = self.out.count()
        self.choose(DONE)
        self.wait_printed("tarnix: welcome closed", since)
        self.wait_line(SERVING, 60)
        self.wait_icon("serving", 60)

    def quit(self):
        self.choose(QUIT, header="tarnix: menu")
        try:
            self.app_process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("the application did not quit from its menu")
        require(self.app_process.returncode == 0,
                f"the application quit with status {self.app_process.returncode}")
        self.processes.check_ended()
        require(not agent_ids(self.advisor), "the agent outlived the application")

    def run(self):
        self.install()
        self.console = Console(self.processes,
                               os.path.join(self.build, "simulator", "console", "tarnix-console"),
                               self.logs)
        self.display = NoDisplay()
        self.give_private_bus()
        self.make_wheelhouse()
        self.make_home()
        self.without_model()
        self.start_app()
        steps = [("first run prints the welcome steps", self.first_run),
                 ("sign in: the printed link approved in the browser", self.sign_in),
                 ("a model from the catalog by number", self.choose_model),
                 ("the runtime, its progress printed", self.install_runtime),
                 ("start serving, close the welcome, the menu serves", self.start_serving),
                 ("quit from the menu, nothing left running", self.quit),
                 ("the application's logs", self.logs_are_clean)]
        for name, step in steps:
            started = time.monotonic()
            log(f"step: {name}")
            step()
            log(f"step passed in {time.monotonic() - started:.1f} s: {name}")


def approve(journey, link, code):
    """Approves the code on the console's page in a headless browser, as the owner would on
    another machine."""
    browser = Browser(journey.processes, os.path.join(journey.work, "chromium-profile"),
                      journey.display.env)
    browser.attach()
    browser.open(link)
    require(code in browser.text(), "the approval page does not show the code")
    browser.type_into("#handle", HANDLE)
    browser.click("#approve")
    wait_for("the browser's approval to be answered",
             lambda: code not in journey.console.call("GET", "/control/pending")["codes"], 20)
    log("approved in the browser")


def report_lines(journey):
    if hasattr(journey, "out"):
        log("last lines printed:\n  " + "\n  ".join(journey.out.lines[-40:]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--artifacts")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    artifacts = os.path.abspath(args.artifacts or os.path.join(build, "e2e-artifacts-terminal"))
    missing = (([] if chromium_path() else ["chromium"]) + missing_tools(("dbus-daemon",))
               + missing_programs(build))
    run_journey("the journey", missing, lambda work: TerminalJourney(build, artifacts, work),
                OVERALL_LIMIT, artifacts, report_lines)


if __name__ == "__main__":
    main()
