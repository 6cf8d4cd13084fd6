#!/usr/bin/env python3
"""Start-up and idle cost of the whole application, headless and on a virtual display with a
tray host, in a private home. Prints one JSON object.

Start-up is taken from exec until the status is shown: the tray icon docked in the tray host
(trayer on Xvfb), or the text presenter's first output without a display. Idle cost: resident memory at the end of the window and
CPU time over it, for both variants running side by side.
"""
import argparse
import json
import os
import select
import pathlib
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import xtray

def rss_mib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


def cpu_seconds(pid):
    """Time on a CPU of every live thread, to the nanosecond (clock ticks are 10 ms)."""
    total = 0
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def private_env(home, display):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY",
                                                           "QT_QPA_PLATFORM")}
    env.update(HOME=str(home), XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_CACHE_HOME=f"{home}/.cache", XDG_STATE_HOME=f"{home}/.local/state",
               # The single-instance socket lives in the temporary folder: one per copy here.
               TMPDIR=str(home))
    if display:
        env["DISPLAY"] = display
    return env


def launch(app, home, display):
    """Starts the application and waits until its status is shown: the tray icon docked in
    the tray host, or without a display the first text on standard output. Returns the
    process, the seconds that took and the CPU time spent until then."""
    home.mkdir(parents=True, exist_ok=True)
    screen = xtray.Display(display) if display else None
    started = time.monotonic()
    # Standard input stays open: the text presenter takes its end as a request to quit.
    process = subprocess.Popen([app], env=private_env(home, display), stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    os.set_blocking(process.stdout.fileno(), False)
    try:
        deadline = started + 30
        while time.monotonic() < deadline:
            if process.poll() is not None:
                raise RuntimeError(f"{app} exited with {process.returncode}")
            shown = screen.icon_docked(process.pid) if screen else bool(
                select.select([process.stdout], [], [], 0)[0])
            if shown:
                return process, time.monotonic() - started, cpu_seconds(process.pid)
            time.sleep(0.0005)
    finally:
        if screen:
            screen.close()
    stop(process)
    raise RuntimeError(f"{app} never showed its status")


def stop(process):
    """Ends the process and its pipes."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()
    process.stdin.close()
    process.stdout.close()


class VirtualDesktop:
    """Xvfb on a free display with trayer as the tray host."""

    def __enter__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                      "1280x800x24", "-nolisten", "tcp"], pass_fds=[write],
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.display = ":" + pipe.readline().strip()
        env = dict(os.environ, DISPLAY=self.display)
        self.trayer = subprocess.Popen(["trayer", "--edge", "top", "--align", "right",
                                        "--widthtype", "request", "--height", "28"],
                                       env=env, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        return self

    def __exit__(self, *exc):
        for process in (self.trayer, self.xvfb):
            process.terminate()
            process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=60)
    args = parser.parse_args()

    tmp = pathlib.Path(tempfile.mkdtemp(prefix="desktop-bench-"))
    results = {}
    try:
        with VirtualDesktop() as desktop:
            variants = {"headless": None, "tray": desktop.display}
            startup = {name: [] for name in variants}
            for run in range(args.runs):
                for name, display in variants.items():
                    process, seconds, cpu = launch(args.app, tmp / f"{name}-{run}", display)
                    stop(process)
                    startup[name].append((seconds, cpu))
            for name in variants:
                results[f"startup/{name}"] = {
                    "seconds": statistics.median(s for s, _ in startup[name]),
                    "cpu_s": statistics.median(c for _, c in startup[name]),
                }

            running = {name: launch(args.app, tmp / f"{name}-idle", display)[0]
                       for name, display in variants.items()}
            before = {name: cpu_seconds(p.pid) for name, p in running.items()}
            time.sleep(args.idle_seconds)
            for name, process in running.items():
                results[f"idle/{name}"] = {
                    "rss_mib": rss_mib(process.pid),
                    "cpu_percent": 100 * (cpu_seconds(process.pid) - before[name]) / args.idle_seconds,
                }
                stop(process)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    json.dump({"idle_seconds": args.idle_seconds, "results": results}, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
