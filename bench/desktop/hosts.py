#!/usr/bin/env python3
"""What the serving application costs the real desktops it sits on, beside Syncthing Tray on
the same host. Prints one JSON object.

For each host of the end-to-end desktop matrix (tests/e2e/desktops.py: the panel, its window
manager and notification server on Xvfb and a private session bus), three windows of the same
length, one after the other: nothing of ours (the host's own floor), the signed-in application
serving the simulated agent, and Syncthing Tray (idle without its daemon). In each: CPU time of
every process the host started (their sessions), of the program itself, of the bus daemon, and
the bytes on the bus (dbus-monitor --pcap).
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
from procstat import cpu_seconds  # noqa: E402

import desktop  # noqa: E402
from desktops import HOSTS  # noqa: E402
from harness import BareDisplay, Processes, SessionBus, live_processes  # noqa: E402


def session_cpu(sessions):
    """CPU seconds of every live process in these sessions."""
    return sum(cpu_seconds(pid) for pid, session, _, _ in live_processes() if session in sessions)


class Capture:
    """Every message on the bus, with its size and time."""

    def __init__(self, processes, address, path):
        self.path = path
        self.out = open(path, "wb")
        self.process = processes.start("dbus-monitor", ["dbus-monitor", "--address", address,
                                                        "--pcap"], stdout=self.out)

    def bytes_between(self, start, end):
        self.out.flush()
        reader = desktop.PrivateBus.__new__(desktop.PrivateBus)
        reader.capture = pathlib.Path(self.path)
        return reader.bytes_between(start, end)


def measure(window, host_sessions, bus_pid, capture, program=None):
    """CPU and bus figures over one window, in ms a minute and bytes a minute."""
    def cpu():
        return (session_cpu(host_sessions), cpu_seconds(bus_pid),
                cpu_seconds(program) if program else 0.0)
    before, start = cpu(), time.time()
    time.sleep(window)
    after, end = cpu(), time.time()
    per_minute = 60 / window
    bus_bytes, messages = capture.bytes_between(start, end)
    host, bus, own = ((a - b) * 1000 * per_minute for a, b in zip(after, before))
    return {"host_ms_per_min": host, "bus_daemon_ms_per_min": bus,
            "program_ms_per_min": own, "bus_bytes_per_min": bus_bytes * per_minute,
            "bus_messages_per_min": messages * per_minute}


def run_host(name, args, tmp):
    work = tmp / name
    logs = work / "logs"
    logs.mkdir(parents=True)
    processes = Processes(str(logs))
    results = {}
    try:
        display = BareDisplay(processes, str(logs))
        bus = SessionBus(processes, str(work / "bus"))
        display.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        bus_pid = processes.started[-1][1].pid
        capture = Capture(processes, bus.address, str(work / "bus.pcap"))
        host = HOSTS[name](processes, str(work), display)
        first = len(processes.started)
        host.up()
        host_sessions = {p.pid for _, p in processes.started[first:]}
        time.sleep(args.settle)
        results["nothing"] = measure(args.window, host_sessions, bus_pid, capture)

        console, console_url = desktop.start_console(args.console)
        try:
            home = work / "app-home"
            desktop.sign_in(home, console_url)
            served, pid = desktop.launch_serving(args.app, args.agent, home, display.name,
                                                 bus.address, host.session)
            time.sleep(args.settle)
            results["tarnix-shell"] = measure(args.window, host_sessions, bus_pid, capture, pid)
            desktop.stop(served)
        finally:
            console.kill()
            console.wait()

        if shutil.which("syncthingtray"):
            refused = desktop.closed_port()
            home = work / "syncthingtray-home"
            command = desktop.syncthing_tray(home, refused.getsockname()[1])
            env = dict(desktop.private_env(home, display.name, bus.address), **host.session)
            peer = subprocess.Popen(command, env=env, stdin=subprocess.PIPE,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    start_new_session=True)
            time.sleep(args.settle)
            results["syncthingtray"] = measure(args.window, host_sessions, bus_pid, capture,
                                               peer.pid)
            desktop.stop(peer)
            refused.close()
    finally:
        processes.stop_all()
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--agent", required=True, help="the simulated agent")
    parser.add_argument("--console", required=True, help="the simulated console")
    parser.add_argument("--hosts", nargs="*", default=sorted(HOSTS))
    parser.add_argument("--window", type=float, default=60, help="seconds measured each time")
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
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    json.dump({"window_seconds": args.window, "results": results}, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
