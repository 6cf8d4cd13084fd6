#!/usr/bin/env python3
"""Start-up and idle cost of the whole application, headless and on a virtual display with a
tray host, in a private home. Prints one JSON object.

Start-up is taken from exec until the status is shown: the tray icon docked in the tray host
(trayer on Xvfb), or the text presenter's first output without a display. Idle cost: signed in
against the simulated console, with the simulated agent serving a model, resident memory at the
end of the window and CPU time over it, for both variants running side by side. Each has a home
of its own, and the supervisor reaps only agents serving its home, so neither touches the
other's agent nor anyone else's on this machine. Each also runs in a PID namespace of its own,
where the application is process 1 and everything ends with it.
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

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from procstat import cpu_seconds  # noqa: E402

import xtray

API_KEY = "bench-key"
MODEL = "mlx-community/Qwen2.5-0.5B-Instruct-4bit"


def memory_mib(pid):
    """Resident memory and its parts: anonymous (our heap and Qt's), file-backed (code and
    data of the binaries and libraries, fonts), and the proportional share (PSS)."""
    fields = {}
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        key, _, value = line.partition(":")
        if key in ("VmRSS", "RssAnon", "RssFile", "RssShmem"):
            fields[key] = int(value.split()[0]) / 1024
    for line in pathlib.Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        if line.startswith("Pss:"):
            fields["Pss"] = int(line.split()[1]) / 1024
    return {"rss_mib": fields["VmRSS"], "rss_anon_mib": fields["RssAnon"],
            "rss_file_mib": fields["RssFile"], "pss_mib": fields.get("Pss", 0.0)}


def children(pid):
    found = []
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        try:
            found += [int(c) for c in (task / "children").read_text().split()]
        except (FileNotFoundError, ProcessLookupError):
            pass
    return found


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


def start_console(console):
    """The simulated console on a free loopback port, with the API key the session holds."""
    process = subprocess.Popen([console, "--port", "0", "--api-key", API_KEY],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
    line = process.stdout.readline().strip()
    if not line.startswith("listening on "):
        process.kill()
        raise RuntimeError(f"{console} did not start: {line!r}")
    return process, line.split()[-1]


def sign_in(home, console_url):
    """Settings that name the console and a model, onboarding done, and the session the
    agent's pairing would have written."""
    config = home / ".config/tarnix"
    config.mkdir(parents=True)
    (config / "TarnixShell.json").write_text(json.dumps({
        "consoleBaseUrl": console_url,
        "advisorUrl": console_url.replace("http:", "ws:") + "/v1/agent",
        "inferenceModels": MODEL,
        "onboardingSeen": True,
    }))
    state = home / ".tarnix"
    state.mkdir()
    (state / "session.json").write_text(json.dumps({
        "did": "did:plc:bench", "handle": "bench.test", "apiKey": API_KEY, "apiBase": console_url,
    }))


def launch_serving(app, agent, home, display):
    """Starts the signed-in application in a PID namespace of its own and waits until its
    agent has served a job. Returns the namespace's process and the application's pid."""
    env = private_env(home, display)
    env["TARNIX_PROVIDER_BIN"] = agent
    process = subprocess.Popen(["unshare", "--pid", "--fork", "--mount-proc", app], env=env,
                               stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    served = home / ".tarnix/last-served-at"
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"{app} exited with {process.returncode}")
        apps = children(process.pid)
        if apps and served.exists():
            return process, apps[0]
        time.sleep(0.1)
    stop(process)
    raise RuntimeError(f"{app}: the agent never served a job")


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
    if process.stdout:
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
    parser.add_argument("--agent", required=True, help="the simulated agent")
    parser.add_argument("--console", required=True, help="the simulated console")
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

            console, console_url = start_console(args.console)
            try:
                running = {}
                for name, display in variants.items():
                    home = tmp / f"{name}-idle"
                    sign_in(home, console_url)
                    running[name] = launch_serving(args.app, args.agent, home, display)
                # Inside its namespace the application is process 1.
                screen = xtray.Display(desktop.display)
                docked = screen.icon_docked(1)
                screen.close()
                if not docked:
                    raise RuntimeError("the serving application's tray icon is not docked")
                before = {name: cpu_seconds(pid) for name, (_, pid) in running.items()}
                agents = {name: children(pid) for name, (_, pid) in running.items()}
                agent_before = {name: sum(map(cpu_seconds, pids)) for name, pids in agents.items()}
                time.sleep(args.idle_seconds)
                for name, (process, pid) in running.items():
                    results[f"idle/{name}"] = dict(
                        memory_mib(pid),
                        cpu_percent=100 * (cpu_seconds(pid) - before[name]) / args.idle_seconds,
                        agent_cpu_percent=100 * (sum(map(cpu_seconds, agents[name]))
                                                 - agent_before[name]) / args.idle_seconds,
                        agent_restarted=children(pid) != agents[name],
                    )
                    stop(process)
            finally:
                console.kill()
                console.wait()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    json.dump({"idle_seconds": args.idle_seconds, "results": results}, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
