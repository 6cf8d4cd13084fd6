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

    def __init__(self, processes, log_dir, width=1280, height=800):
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
        """The last menu printed: its lines, action items as '[n] text'."""
        return self.block("tarnix: menu")

    def block(self, header):
        """The indented lines printed last under the header line (a menu, the welcome
        steps), stripped; numbered items read '[n] text'."""
        with self.lock:
            lines = list(self.lines)
        start = max((i for i, line in enumerate(lines) if line == header), default=None)
        if start is None:
            return []
        block = []
        for line in lines[start + 1:]:
            if not line.startswith("  "):
                break
            block.append(line.strip())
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
