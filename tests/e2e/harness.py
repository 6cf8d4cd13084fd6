"""What the end-to-end scenario stands on: processes that are always ended, waits with a
deadline, the simulated console's control endpoints, a virtual display with a tray host, and
screenshots read as pixels. Python's standard library only."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

SKIP = 77  # CTest's SKIP_RETURN_CODE for this test
QUIT_GRACE = 10.0  # seconds an application gets to quit on SIGTERM at the end of a run
SURVIVOR_GRACE = 5.0  # seconds what the application started gets to end after it quit

# Failures found while cleaning up, after the steps passed: exit_with reports them.
failures = []


class Failure(Exception):
    pass


def log(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", flush=True)


def wait_for(what, predicate, timeout):
    """Polls until predicate() returns something truthy and returns it; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(0.2)


def missing_tools(names):
    return [name for name in names if shutil.which(name) is None]


class Processes:
    """Every process the scenario starts, each in a session of its own, so that one killpg
    ends it with whatever it started.

    Before the final kill it checks that the application left nothing behind: once every
    process started in a watched home has ended (the application quit; one still running is
    asked to quit with SIGTERM first), nothing may still run with that home or in those
    processes' sessions. Survivors are reported by name and fail the run (see exit_with)."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.started = []
        self.homes = []

    def start(self, name, argv, env=None, stdout=None, stdin=subprocess.DEVNULL, pass_fds=()):
        out = stdout or open(os.path.join(self.log_dir, f"{name}.log"), "wb")
        process = subprocess.Popen(argv, env=env, stdin=stdin, stdout=out,
                                   stderr=subprocess.STDOUT if stdout is None else
                                   open(os.path.join(self.log_dir, f"{name}.err"), "wb"),
                                   start_new_session=True, pass_fds=pass_fds)
        process.home = (env or os.environ).get("HOME", "")
        self.started.append((name, process))
        return process

    def watch_home(self, home):
        """The application's home: what runs there must end when the application quits."""
        self.homes.append(os.path.realpath(home))

    def in_watched_home(self, home):
        home = os.path.realpath(home) if home else ""
        return any(home == h or home.startswith(h + os.sep) for h in self.homes)

    def stop(self, process, grace=5.0):
        if process.poll() is None:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                pass
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            log(f"process {process.pid} did not end after SIGKILL")

    def applications(self):
        return [p for _, p in self.started if self.in_watched_home(p.home)]

    def survivors(self):
        """(pid, name) of every live process with a watched home or in the session of an
        application that ended, other than the tools started here, which still run."""
        ended = {p.pid for p in self.applications() if p.poll() is not None}
        tools = {p.pid for _, p in self.started if p.poll() is None}
        found = []
        for pid, session, name, home in live_processes():
            if pid == os.getpid() or session in tools:
                continue
            if session in ended or self.in_watched_home(home):
                found.append((pid, name))
        return found

    def check_ended(self):
        """Quits the applications still running, then fails on anything they left behind,
        after a grace for what is on its way out."""
        for process in self.applications():
            if process.poll() is None:
                log(f"the application (pid {process.pid}) still runs at the end: SIGTERM")
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=QUIT_GRACE)
                except subprocess.TimeoutExpired:
                    raise Failure(f"the application (pid {process.pid}) did not quit within "
                                  f"{QUIT_GRACE:.0f} s of SIGTERM")
        deadline = time.monotonic() + SURVIVOR_GRACE
        while (left := self.survivors()) and time.monotonic() < deadline:
            time.sleep(0.2)
        if left:
            raise Failure("still running after the application quit: "
                          + ", ".join(f"{name} (pid {pid})" for pid, name in left))

    def stop_all(self):
        if self.homes:
            try:
                self.check_ended()
            except Failure as failure:
                log(f"FAILED: {failure}")
                failures.append(str(failure))
        for _, process in reversed(self.started):
            self.stop(process, grace=3.0)
        self.started.clear()


def live_processes():
    """(pid, session, name, HOME) of every live process this user may read; zombies are
    dead already."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read().decode("utf-8", "replace")
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
            with open(f"/proc/{entry}/environ", "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        # The name in parentheses may hold spaces and parentheses: the fields follow the last.
        fields = stat[stat.rindex(")") + 2:].split()
        if fields[0] in ("Z", "X"):
            continue
        home = next((v[5:].decode("utf-8", "replace") for v in environment
                     if v.startswith(b"HOME=")), "")
        name = " ".join(a.decode("utf-8", "replace") for a in argv[:3] if a) or entry
        found.append((int(entry), int(fields[3]), name, home))
    return found


class Console:
    """The simulated console: its address and its control endpoints."""

    def __init__(self, processes, program, log_dir):
        self.output = open(os.path.join(log_dir, "console.log"), "w+b")
        self.process = processes.start("console", [program, "--port", "0"],
                                       stdout=self.output)

        def address():
            self.output.seek(0)
            match = re.search(rb"^listening on (http://127\.0\.0\.1:\d+)$", self.output.read(),
                              re.M)
            return match and match.group(1).decode()

        self.base = wait_for("the simulated console's address", address, 20)

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=10) as reply:
                return json.loads(reply.read() or b"{}")
        except urllib.error.HTTPError as error:
            raise Failure(f"console {method} {path} answered {error.code}") from error

    def state(self):
        return self.call("GET", "/control/state")


class Display:
    """A virtual X display with a tray host at the top right."""

    def __init__(self, processes, log_dir, width=1280, height=800, tray=True):
        read_end, write_end = os.pipe()
        self.xvfb = processes.start(
            "xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     f"{width}x{height}x24", "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise Failure("Xvfb did not report its display")
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        if not tray:
            return
        processes.start("trayer", ["trayer", "--edge", "top", "--align", "right",
                                   "--widthtype", "request", "--height", "28",
                                   "--transparent", "false", "--tint", "0x303030"],
                        env=self.env)
        wait_for("the tray host's panel", lambda: self.window_tree().find('("panel" "trayer")') >= 0,
                 20)

    def run(self, *argv, timeout=10):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=timeout).stdout

    def window_tree(self):
        return self.run("xwininfo", "-root", "-tree")

    def windows(self, klass):
        """(id, name, x, y, width, height, depth) of every window of this class, with
        absolute positions; depth is the indentation, so docked windows are deeper."""
        found = []
        pattern = re.compile(r'^(\s*)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \("[^"]*" "'
                             + re.escape(klass) + r'"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+'
                             r'\+(-?\d+)\+(-?\d+)')
        for line in self.window_tree().splitlines():
            match = pattern.match(line)
            if match:
                found.append((match.group(2), match.group(3) or "", int(match.group(6)),
                              int(match.group(7)), int(match.group(4)), int(match.group(5)),
                              len(match.group(1))))
        return found

    def tray_icon(self, klass):
        """The icon window the tray host docked: the deepest small window of the class."""
        icons = [w for w in self.windows(klass) if w[6] > 5 and w[4] <= 64 and w[5] <= 64]
        return max(icons, key=lambda w: w[6]) if icons else None

    def popup(self, klass, not_named=()):
        """A top-level window of the class other than the named ones: the open menu."""
        for window in self.windows(klass):
            if window[6] <= 5 and window[1] not in not_named and window[4] > 40 \
                    and window[5] > 20:
                return window
        return None

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.name, "-window", "root", path],
                       env=self.env, check=True, timeout=20, capture_output=True)
        return Image.load(path)

    def click(self, x, y, button=1):
        self.run("xdotool", "mousemove", str(x), str(y), "click", str(button))

    def keys(self, *names):
        for name in names:
            self.run("xdotool", "key", name)
            time.sleep(0.08)


class Image:
    """A screenshot as RGB bytes."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @staticmethod
    def load(path):
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                             capture_output=True, timeout=20).stdout
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        if not match:
            raise Failure(f"cannot read {path}")
        width, height = int(match.group(1)), int(match.group(2))
        return Image(width, height, ppm[match.end():])

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def count(self, region, colour, tolerance=40):
        """Pixels in region (x, y, w, h) within tolerance of colour in every channel."""
        x0, y0, w, h = region
        hits = 0
        for y in range(max(0, y0), min(self.height, y0 + h)):
            for x in range(max(0, x0), min(self.width, x0 + w)):
                if all(abs(a - b) <= tolerance for a, b in zip(self.pixel(x, y), colour)):
                    hits += 1
        return hits

    def widest_run(self, region, colour, min_length, tolerance=8):
        """The bounding box (x, y, w, h) of the topmost block of rows holding a horizontal run
        of colour at least min_length long: finds a button by its fill."""
        x0, y0, w, h = region
        box = None
        for y in range(max(0, y0), min(self.height, y0 + h)):
            if box is not None and box[3] < y - 1:
                break
            run_start = None
            for x in range(max(0, x0), min(self.width, x0 + w) + 1):
                inside = x < min(self.width, x0 + w) and all(
                    abs(a - b) <= tolerance for a, b in zip(self.pixel(x, y), colour))
                if inside and run_start is None:
                    run_start = x
                elif not inside and run_start is not None:
                    if x - run_start >= min_length:
                        if box is None:
                            box = [run_start, y, x, y]
                        else:
                            box = [min(box[0], run_start), box[1], max(box[2], x), y]
                    run_start = None
        return None if box is None else (box[0], box[1], box[2] - box[0], box[3] - box[1] + 1)


def button_rows(image, region, outline, min_fraction=0.6, tolerance=4):
    """The rows in region crossed by a long line of the buttons' outline colour: the top and
    bottom edges of full-width buttons, in order."""
    x0, y0, w, h = region
    rows = []
    for y in range(max(0, y0), min(image.height, y0 + h)):
        longest = run = 0
        for x in range(max(0, x0), min(image.width, x0 + w)):
            if all(abs(a - b) <= tolerance for a, b in zip(image.pixel(x, y), outline)):
                run += 1
                longest = max(longest, run)
            else:
                run = 0
        if longest >= min_fraction * w:
            rows.append(y)
    return rows


MENU_LINE = "tarnix: menu \u00b7 "
# A numbered item and the key printed after it.
ITEM_KEY = r"^(\[\d+\] .*?)  \(([a-z-]+)\)$"


class AppOutput:
    """The application's standard output: the printed menu and icon, read as they come."""

    def __init__(self, stream, copy_path):
        self.lines = []
        self.lock = threading.Lock()
        self.copy = open(copy_path, "w", encoding="utf-8")
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.lock:
                self.lines.append(line)
            self.copy.write(line + "\n")
            self.copy.flush()

    def menu(self):
        """The last menu printed: its lines, action items as '[n] text', with the lines
        printed alone since ("tarnix: menu · text") in place of the line they replace (the
        one sharing the longest start with it)."""
        block = self.block("tarnix: menu")
        with self.lock:
            lines = list(self.lines)
        start = max((i for i, line in enumerate(lines) if line == "tarnix: menu"), default=None)
        if start is None:
            return block
        for line in lines[start + 1:]:
            if not line.startswith(MENU_LINE):
                continue
            text = line[len(MENU_LINE):]
            shared = [len(os.path.commonprefix([old, text])) for old in block]
            if shared and max(shared) > 0:
                block[shared.index(max(shared))] = text
        return block

    def block(self, header, keys=False):
        """The indented lines printed last under the header line (a menu, the welcome
        steps), stripped; numbered items read '[n] text', or with keys '[n] text  (key)'."""
        with self.lock:
            lines = list(self.lines)
        start = max((i for i, line in enumerate(lines) if line == header), default=None)
        if start is None:
            return []
        block = []
        for line in lines[start + 1:]:
            if not line.startswith("  "):
                break
            # A menu item's key, printed after its text, is not part of the text.
            block.append(line.strip() if keys else re.sub(ITEM_KEY, r"\1", line.strip()))
        return block

    def printed(self, prefix, since=0):
        """The lines from the index on that start with the prefix."""
        with self.lock:
            return [line for line in self.lines[since:] if line.startswith(prefix)]

    def count(self):
        with self.lock:
            return len(self.lines)

    def icon(self):
        with self.lock:
            icons = [line for line in self.lines if line.startswith("tarnix: icon ")]
        return icons[-1][len("tarnix: icon "):] if icons else None

    def action_key(self, text, header="tarnix: menu", prefix=False):
        """The key printed after the item named text (or starting with it), if it has one."""
        for line in self.block(header, keys=True):
            match = re.match(ITEM_KEY, line)
            name = match.group(1).split("] ", 1)[1] if match else None
            if name is not None and (name.startswith(text) if prefix else name == text):
                return match.group(2)
        return None

    def action_number(self, text, header="tarnix: menu", prefix=False):
        """The number of the item named text (or starting with it) in the last block."""
        for line in self.block(header):
            match = re.match(r"\[(\d+)\] (.*)$", line)
            if match and (match.group(2).startswith(text) if prefix else match.group(2) == text):
                return int(match.group(1))
        return None

    def has_line(self, prefix):
        return any(line.startswith(prefix) for line in self.menu())


def agent_ids(marker):
    """Process ids of serving agents whose command line holds the marker."""
    ids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace")
        except OSError:
            continue
        if marker in command and " agent serve " in command:
            ids.append(int(entry))
    return ids


def require(condition, what):
    if not condition:
        raise Failure(what)


def exit_with(code):
    """Exits with the code, but with 1 where the clean-up found a failure."""
    if code == 0 and failures:
        print(f"FAILED at clean-up: {'; '.join(failures)}", flush=True)
        code = 1
    sys.stdout.flush()
    sys.exit(code)


PROGRAMS = ("TarnixShell/app/tarnix-shell", "simulator/agent/tarnix",
            "simulator/console/tarnix-console")


def missing_programs(build):
    return [p for p in PROGRAMS if not os.access(os.path.join(build, p), os.X_OK)]


def in_own_pid_namespace(argv):
    """Runs this script again as the first process of a new PID namespace, when allowed."""
    if os.environ.get("TARNIX_E2E_IN_NAMESPACE") or not shutil.which("unshare"):
        return None
    probe = subprocess.run(["unshare", "--pid", "--fork", "--mount-proc", "true"],
                           capture_output=True, timeout=20)
    if probe.returncode != 0:
        log("no PID namespace allowed here: running without one")
        return None
    env = dict(os.environ, TARNIX_E2E_IN_NAMESPACE="1")
    return subprocess.run(["unshare", "--pid", "--fork", "--mount-proc", "--kill-child",
                           sys.executable, *argv], env=env).returncode


def run_journey(name, missing, start, limit, artifacts, report, keep=None):
    """Runs one journey and exits: skipped when something is `missing`, otherwise in a PID
    namespace of its own (when allowed), within `limit` seconds, with a home of its own for
    the tools and no session bus of the runner's. `start(work)` makes the journey, `report`
    tells what a failure left on screen; the logs (but for `keep`'s excluded patterns) stay
    in `artifacts`."""
    if missing:
        print(f"skipped: missing {', '.join(missing)} (tools/setup installs the tools)")
        exit_with(SKIP)
    code = in_own_pid_namespace(sys.argv)
    if code is not None:
        exit_with(code)

    def stop(signum, _frame):
        raise Failure(f"stopped by signal {signum}")

    def overall(_signum, _frame):
        raise Failure(f"{name} took longer than {limit} s")

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    signal.signal(signal.SIGALRM, overall)
    signal.alarm(limit)

    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    work = tempfile.mkdtemp(prefix=f"tarnix-e2e-{os.path.basename(artifacts)}.")
    # The tools (display, tray host, browser) get a home of their own too: Chromium, for one,
    # writes below the home whatever its profile folder is.
    tools_home = os.path.join(work, "tools-home")
    os.makedirs(tools_home)
    os.environ.update(HOME=tools_home, XDG_CONFIG_HOME=os.path.join(tools_home, ".config"),
                      XDG_DATA_HOME=os.path.join(tools_home, ".local", "share"),
                      XDG_CACHE_HOME=os.path.join(tools_home, ".cache"))
    os.environ.pop("XDG_RUNTIME_DIR", None)
    # Nothing of the runner's own desktop: a journey's bus, if any, is its own.
    os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
    journey = start(work)
    started = time.monotonic()
    code = 1
    try:
        journey.run()
        code = 0
        log(f"{name} passed in {time.monotonic() - started:.0f} s")
    except Failure as failure:
        log(f"FAILED: {failure}")
        report(journey)
    finally:
        signal.alarm(0)
        journey.processes.stop_all()
        shutil.copytree(journey.logs, os.path.join(artifacts, "logs"), dirs_exist_ok=True,
                        ignore=keep)
        shutil.rmtree(work, ignore_errors=True)
        log(f"logs in {artifacts}")
    exit_with(code)


# --- desktops without an XEmbed tray: a bare display, a private session bus, a stand-in panel ---

class BareDisplay(Display):
    """A virtual X display with no tray host and no window manager."""

    def __init__(self, processes, log_dir, width=1280, height=800):
        super().__init__(processes, log_dir, width, height, tray=False)


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>{kind}</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    """A session bus of the run's own: nothing on it, and no service directories, so nothing
    of the machine's desktop is activated on it."""

    kind = "session"
    daemon = "dbus-daemon"

    def __init__(self, processes, folder):
        os.makedirs(folder)
        config = os.path.join(folder, f"{self.kind}.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(kind=self.kind, folder=folder))
        output = open(os.path.join(processes.log_dir, f"{self.daemon}.log"), "w+b")
        processes.start(self.daemon, ["dbus-daemon", f"--config-file={config}", "--nofork",
                                      "--print-address=1"], stdout=output)

        def address():
            output.seek(0)
            line = output.readline()
            return line.strip().decode() if line.endswith(b"\n") else None

        self.address = wait_for(f"the private {self.kind} bus", address, 20)


class SystemBus(SessionBus):
    """A system bus of the run's own, for a desktop whose parts ask it for services: none
    answer on it."""

    kind = "system"
    daemon = "system-bus"


class DesktopHost:
    """tests/support/desktop_host.py on a bus: a StatusNotifierItem host and a notification
    server, read as JSON events and driven by commands on its standard input."""

    PROGRAM = "/usr/bin/python3"  # the interpreter with python3-dbus and gi

    def __init__(self, processes, script, env, *options):
        self.process = processes.start("desktop-host", [self.PROGRAM, script, *options],
                                       env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.events = []
        self.lock = threading.Lock()
        self.copy = open(os.path.join(processes.log_dir, "desktop-host-events.txt"), "w")
        threading.Thread(target=self._read, daemon=True).start()
        self.next("ready", timeout=20)

    def _read(self):
        for raw in self.process.stdout:
            self.copy.write(raw.decode("utf-8", "replace"))
            self.copy.flush()
            try:
                event = json.loads(raw)
            except ValueError:
                continue
            with self.lock:
                self.events.append(event)

    def since(self, start, kind):
        with self.lock:
            return [e for e in self.events[start:] if e.get("event") == kind]

    def mark(self):
        with self.lock:
            return len(self.events)

    def next(self, kind, predicate=lambda event: True, start=0, timeout=30):
        return wait_for(f"the desktop host's {kind!r} event", lambda: next(
            (e for e in self.since(start, kind) if predicate(e)), None), timeout)

    def ask(self, command, answer, timeout=15):
        start = self.mark()
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        reply = wait_for(f"the desktop host's answer to {command!r}", lambda: next(
            (e for e in self.events_since(start) if e.get("event") in (answer, "error")), None),
                         timeout)
        if reply["event"] == "error":
            raise Failure(f"the desktop host could not {command}: {reply.get('message')}")
        return reply

    def events_since(self, start):
        with self.lock:
            return list(self.events[start:])


def menu_entry(layout, label):
    """The dbusmenu entry with this label, depth first."""
    if layout.get("label") == label:
        return layout
    for child in layout.get("children", []):
        found = menu_entry(child, label)
        if found:
            return found
    return None


def menu_labels(layout):
    labels = [layout["label"]] if layout.get("label") else []
    for child in layout.get("children", []):
        labels += menu_labels(child)
    return labels


class XClient:
    """The few Xlib calls xdotool lacks: reading the clipboard, and asking a window to close
    as a window manager's close button does (xdotool's windowclose destroys it instead)."""

    SELECTION_NOTIFY = 31
    CLIENT_MESSAGE = 33

    def __init__(self, display_name):
        import ctypes
        import ctypes.util
        self.c = ctypes
        x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
            [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(display_name.encode())
        if not self.display:
            raise Failure(f"cannot open the display {display_name}")

    def atom(self, name):
        return self.x.XInternAtom(self.display, name.encode(), 0)

    def clipboard(self, timeout=5):
        """The clipboard's text, or None when nobody offers it in time."""
        c, x = self.c, self.x
        window = x.XCreateSimpleWindow(self.display, x.XDefaultRootWindow(self.display),
                                       0, 0, 1, 1, 0, 0, 0)
        target = self.atom("E2E_CLIPBOARD")
        x.XConvertSelection(self.display, self.atom("CLIPBOARD"), self.atom("UTF8_STRING"),
                            target, window, 0)
        x.XFlush(self.display)
        event = (c.c_long * 24)()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not x.XPending(self.display):
                time.sleep(0.05)
                continue
            x.XNextEvent(self.display, event)
            if event[0] & 0xFFFFFFFF != self.SELECTION_NOTIFY:
                continue
            if event[7] == 0:  # the owner refused
                return None
            kind, form = c.c_ulong(), c.c_int()
            items, after, data = c.c_ulong(), c.c_ulong(), c.c_void_p()
            x.XGetWindowProperty(self.display, window, target, 0, 1 << 20, 1, 0,
                                 c.byref(kind), c.byref(form), c.byref(items), c.byref(after),
                                 c.byref(data))
            if not data:
                return None
            text = c.string_at(data, items.value).decode("utf-8", "replace")
            x.XFree(data)
            return text
        return None

    def close_window(self, window):
        """WM_DELETE_WINDOW, as a title bar's close button sends it."""
        event = (self.c.c_long * 24)()
        event[0] = self.CLIENT_MESSAGE
        event[4] = window
        event[5] = self.atom("WM_PROTOCOLS")
        event[6] = 32
        event[7] = self.atom("WM_DELETE_WINDOW")
        self.x.XSendEvent(self.display, window, 0, 0, event)
        self.x.XFlush(self.display)

    def close(self):
        self.x.XCloseDisplay(self.display)


def push_buttons(image, region, outline, min_width=40, tolerance=6):
    """Boxes (x, y, w, h) of plain push buttons in region, found as pairs of rows holding an
    edge of the outline colour at the same columns, in reading order."""
    x0, y0, w, h = region
    edges = []
    for y in range(max(0, y0), min(image.height, y0 + h)):
        run_start = None
        for x in range(max(0, x0), min(image.width, x0 + w) + 1):
            inside = x < min(image.width, x0 + w) and all(
                abs(a - b) <= tolerance for a, b in zip(image.pixel(x, y), outline))
            if inside and run_start is None:
                run_start = x
            elif not inside and run_start is not None:
                if x - run_start >= min_width:
                    edges.append((y, run_start, x))
                run_start = None
    buttons = []
    used = set()
    for i, (top, left, right) in enumerate(edges):
        if i in used:
            continue
        for j in range(i + 1, len(edges)):
            bottom, l2, r2 = edges[j]
            if j in used or abs(l2 - left) > 2 or abs(r2 - right) > 2:
                continue
            if 16 <= bottom - top <= 48:
                used.update((i, j))
                buttons.append((left, top, right - left, bottom - top + 1))
                break
    return sorted(buttons, key=lambda b: (b[1] // 8, b[0]))
