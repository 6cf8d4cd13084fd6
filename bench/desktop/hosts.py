#!/usr/bin/env python3
"""What the serving application costs the real desktops it sits on, beside Syncthing Tray and
the cheapest pulsing icon on the same host. Prints one JSON object.

For each host of the end-to-end desktop matrix (tests/e2e/desktops.py: the panel, its window
manager and notification server on Xvfb and a private session bus), windows of the same
length, one after the other: nothing of ours (the host's own floor), the signed-in application
serving the simulated agent with its icon still, then with "Animate the tray icon" turned on,
the cheapest pulsing item (pulse_item.py: a StatusNotifierItem that only swaps its IconName
each second), Syncthing Tray (idle without its daemon), and nothing once more (the floor is the
lesser). In each: CPU time of the host's processes, of the program itself (with what it starts,
but not the agent it supervises), of the bus daemon, and the bytes on the bus (dbus-monitor
--pcap), by kind of message. Where the bench may make cpuacct control groups, the CPU times
are theirs, which keep the time of threads and processes that ended in the window.
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent.parent / "tests" / "e2e"))
from procstat import CpuGroup, cpu_seconds  # noqa: E402

import buswire  # noqa: E402
import desktop  # noqa: E402
from desktops import HOSTS  # noqa: E402
from harness import BareDisplay, Processes, SessionBus, live_processes  # noqa: E402


# The hosts that take items over D-Bus; tint2 docks XEmbed icons only.
STATUS_NOTIFIER_HOSTS = {"plasma", "gnome-appindicator", "xfce", "lxqt"}


def session_cpu(sessions):
    """CPU seconds of every live process in these sessions."""
    return sum(cpu_seconds(pid) for pid, session, _, _ in live_processes() if session in sessions)


class Capture:
    """Every message on the bus, with its size and time."""

    def __init__(self, processes, address, path):
        self.address = address
        self.path = path
        self.out = open(path, "wb")
        self.process = processes.start("dbus-monitor", ["dbus-monitor", "--address", address,
                                                        "--pcap"], stdout=self.out)

    def bytes_between(self, start, end):
        self.out.flush()
        reader = desktop.PrivateBus.__new__(desktop.PrivateBus)
        reader.capture = pathlib.Path(self.path)
        return reader.bytes_between(start, end)

    def names(self):
        """The bus's unique names, each as the name of the program that holds it."""
        listing = subprocess.run(["busctl", "--address", self.address, "list", "--unique",
                                  "--no-pager", "--no-legend"], capture_output=True, text=True)
        return {fields[0]: fields[2] for fields in map(str.split, listing.stdout.splitlines())
                if len(fields) > 2}

    def kinds_between(self, start, end):
        """Bytes and messages by kind: what the bus carried."""
        self.out.flush()
        return buswire.breakdown(self.path, start, end, self.names())


def measure(window, host, bus_pid, capture, program=None):
    """CPU and bus figures over one window, in ms a minute and bytes a minute. `host` and
    `program` read their CPU seconds so far."""
    def cpu():
        return host(), cpu_seconds(bus_pid), program() if program else 0.0
    before, start = cpu(), time.time()
    time.sleep(window)
    after, end = cpu(), time.time()
    per_minute = 60 / window
    bus_bytes, messages = capture.bytes_between(start, end)
    host_ms, bus, own = ((a - b) * 1000 * per_minute for a, b in zip(after, before))
    return {"host_ms_per_min": host_ms, "bus_daemon_ms_per_min": bus,
            "program_ms_per_min": own, "bus_bytes_per_min": bus_bytes * per_minute,
            "bus_messages_per_min": messages * per_minute,
            "bus_kinds_per_min": {kind: [round(b * per_minute), round(n * per_minute, 1)]
                                  for kind, (b, n) in capture.kinds_between(start, end).items()}}


class Counted:
    """What a group of processes has spent: a control group's count where the bench may make
    one (it keeps the time of threads and children that have ended), else the live processes'
    time from /proc."""

    def __init__(self, name, fallback):
        self.group = CpuGroup.make(f"tarnix-bench-{os.getpid()}-{name}")
        self.fallback = fallback

    def __enter__(self):
        if self.group:
            self.group.enter()
        return self

    def __exit__(self, *exc):
        if self.group:
            self.group.leave()

    def seconds(self):
        return self.group.seconds() if self.group else self.fallback()

    def move_out(self, pids):
        """These are not the program's own (the agent it supervises)."""
        if self.group:
            for pid in pids:
                (CpuGroup.ROOT / "cgroup.procs").write_text(str(pid))

    def remove(self):
        if self.group:
            self.group.remove()


def animate(home):
    """Turns "Animate the tray icon" on in the application's settings, written as an editor
    writes: a whole new file renamed over the old."""
    path = home / ".config/tarnix/TarnixShell.json"
    settings = json.loads(path.read_text())
    settings["animateTrayIcon"] = True
    fresh = path.with_suffix(".new")
    fresh.write_text(json.dumps(settings))
    fresh.rename(path)


def icon_theme(app):
    """The icon themes folder beside the built application, as an installed copy has it."""
    return pathlib.Path(app).resolve().parent.parent / "share/icons"


def agents(pid):
    """The serving agents under a process."""
    found = []
    for child in desktop.children(pid):
        try:
            argv = pathlib.Path(f"/proc/{child}/cmdline").read_bytes().split(b"\0")
        except OSError:
            continue
        if b"serve" in argv:
            found.append(child)
    return found


def run_host(name, args, tmp):
    work = tmp / name
    logs = work / "logs"
    logs.mkdir(parents=True)
    processes = Processes(str(logs))
    results = {}
    host_sessions = set()
    counted = {}
    try:
        display = BareDisplay(processes, str(logs))
        bus = SessionBus(processes, str(work / "bus"))
        display.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        bus_pid = processes.started[-1][1].pid
        capture = Capture(processes, bus.address, str(work / "bus.pcap"))
        if args.monitor_logs:
            # Every message as text, bodies too, to see what a figure is made of.
            processes.start("dbus-monitor-text", ["dbus-monitor", "--address", bus.address],
                            stdout=open(pathlib.Path(args.monitor_logs) / f"{name}.log", "w"))
        host = HOSTS[name](processes, str(work), display)
        first = len(processes.started)
        counted["host"] = Counted(f"{name}-host", lambda: session_cpu(host_sessions))
        with counted["host"]:
            host.up()
        host_sessions.update(p.pid for _, p in processes.started[first:])
        host_cpu = counted["host"].seconds
        time.sleep(args.settle)
        results["nothing"] = measure(args.window, host_cpu, bus_pid, capture)

        console, console_url = desktop.start_console(args.console)
        try:
            home = work / "app-home"
            desktop.sign_in(home, console_url)
            pid = None
            counted["app"] = Counted(f"{name}-app", lambda: cpu_seconds(pid))
            with counted["app"]:
                # As installed under /usr or /usr/local: its icon set on the data path, so
                # that panels find the icons by name in their theme cache.
                installed = dict(host.session, XDG_DATA_DIRS=f"{icon_theme(args.app).parent}:"
                                 "/usr/local/share:/usr/share")
                served, pid = desktop.launch_serving(args.app, args.agent, home, display.name,
                                                     bus.address, installed)
            counted["app"].move_out(agents(pid))
            time.sleep(args.settle)
            results["tarnix-shell"] = measure(args.window, host_cpu, bus_pid, capture,
                                              counted["app"].seconds)
            if args.animated and name in STATUS_NOTIFIER_HOSTS:
                # The owner turns the pulse on while it runs, as from the settings window.
                animate(home)
                time.sleep(args.settle)
                results["tarnix-shell animated"] = measure(args.window, host_cpu, bus_pid,
                                                           capture, counted["app"].seconds)
            desktop.stop(served)
        finally:
            console.kill()
            console.wait()

        if args.animated and name in STATUS_NOTIFIER_HOSTS:
            env = dict(desktop.private_env(work / "pulse-home", display.name, bus.address),
                       **host.session)
            pulse = None
            counted["pulse"] = Counted(f"{name}-pulse", lambda: cpu_seconds(pulse.pid))
            with counted["pulse"]:
                pulse = subprocess.Popen(
                    ["/usr/bin/python3", str(HERE / "pulse_item.py"), str(icon_theme(args.app)),
                     "dev.tarnix.Shell-serving-symbolic", "dev.tarnix.Shell-serving-dim-symbolic"],
                    env=env,
                    stdin=subprocess.PIPE,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            time.sleep(args.settle)
            results["pulsing item"] = measure(args.window, host_cpu, bus_pid, capture,
                                              counted["pulse"].seconds)
            desktop.stop(pulse)

        if shutil.which("syncthingtray"):
            refused = desktop.closed_port()
            home = work / "syncthingtray-home"
            command = desktop.syncthing_tray(home, refused.getsockname()[1])
            env = dict(desktop.private_env(home, display.name, bus.address), **host.session)
            peer = None
            counted["peer"] = Counted(f"{name}-peer", lambda: cpu_seconds(peer.pid))
            with counted["peer"]:
                peer = subprocess.Popen(command, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
            time.sleep(args.settle)
            results["syncthingtray"] = measure(args.window, host_cpu, bus_pid, capture,
                                               counted["peer"].seconds)
            desktop.stop(peer)
            refused.close()
        # The host is measured alone once more at the end: it may still have been settling in
        # the first window, and the lesser of the two is its floor.
        time.sleep(args.settle)
        results["nothing, at the end"] = measure(args.window, host_cpu, bus_pid, capture)
    finally:
        processes.stop_all()
        for group in counted.values():
            group.remove()
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--agent", required=True, help="the simulated agent")
    parser.add_argument("--console", required=True, help="the simulated console")
    parser.add_argument("--hosts", nargs="*", default=sorted(HOSTS))
    parser.add_argument("--window", type=float, default=60, help="seconds measured each time")
    parser.add_argument("--still-only", dest="animated", action="store_false",
                        help="leave out the pulsing windows: the application animated, and "
                             "the cheapest pulsing item")
    parser.add_argument("--monitor-logs", help="a folder for each host's bus as dbus-monitor "
                                               "prints it")
    parser.add_argument("--settle", type=float, default=5,
                        help="seconds before each window, for the host to draw what is new")
    args = parser.parse_args()
    # The tools' settings and caches go to a home of the bench's own.
    tmp = pathlib.Path(tempfile.mkdtemp(prefix="desktop-hosts-bench-"))
    tools_home = tmp / "tools-home"
    tools_home.mkdir()
    os.environ.update(HOME=str(tools_home), XDG_CONFIG_HOME=str(tools_home / ".config"),
                      XDG_DATA_HOME=str(tools_home / ".local/share"),
                      XDG_CACHE_HOME=str(tools_home / ".cache"))
    os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
    results = {}
    try:
        for name in args.hosts:
            missing = [p for p in HOSTS[name].programs
                       if not shutil.which(p) and not os.path.exists(p)]
            if missing:
                results[name] = {"skipped": "missing " + ", ".join(missing)}
                continue
            print(f"bench/desktop/hosts.py: {name}", file=sys.stderr)
            results[name] = run_host(name, args, tmp)
            for window, f in results[name].items():
                print(f"  {window}: itself {f['program_ms_per_min']:.1f}, host "
                      f"{f['host_ms_per_min']:.1f}, bus daemon {f['bus_daemon_ms_per_min']:.1f} "
                      f"ms/min; bus {f['bus_bytes_per_min'] / 1000:.1f} KB/min", file=sys.stderr)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    json.dump({"window_seconds": args.window, "results": results}, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
