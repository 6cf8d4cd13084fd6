#!/usr/bin/env python3
"""Start-up and idle cost of the whole application, headless, on a virtual display with an
XEmbed tray host and with a StatusNotifierItem host on a private session bus, beside two peers:
Syncthing Tray (a Qt tray application, idle without its daemon) and supervisord (a supervisor
without any interface). Prints one JSON object.

Start-up is taken from exec until the status is shown: the tray icon docked in the tray host
(trayer on Xvfb), the text presenter's first output without a display, supervisord's program
reported running. Idle cost: signed in against the simulated console, with the simulated agent
serving a model, resident memory at the end of the window and CPU time over it, for every
variant and peer running side by side in the same window. Each has a home of its own, and the
supervisor reaps only agents serving its home, so none touches another's agent nor anyone
else's on this machine. Each variant also runs in a PID namespace of its own, where the
application is process 1 and everything ends with it. On the StatusNotifierItem host, every
message on the private bus is captured (dbus-monitor --pcap) and the host reads the item's
properties back on every NewIcon, as a panel does.
"""
import argparse
import json
import os
import select
import pathlib
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from procstat import cpu_seconds  # noqa: E402

import xtray

API_KEY = "bench-key"
MODEL = "mlx-community/Qwen2.5-0.5B-Instruct-4bit"
ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
DESKTOP_HOST = ROOT / "tests/support/desktop_host.py"

# Syncthing Tray configured as after its wizard: one connection, to a loopback port where
# nothing listens (no syncthing daemon), reconnecting at its default interval; it does not
# start syncthing itself and sends no notifications.
SYNCTHING_TRAY_INI = """[General]
v=1.3.2

[tray]
connections\\1\\label=Primary instance
connections\\1\\syncthingUrl=http://127.0.0.1:{port}
connections\\1\\autoConnect=true
connections\\size=1
dbusNotifications=false

[startup]
syncthingAutostart=false
"""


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


def private_env(home, display, bus=None):
    # No session bus but the private one: a tray host there would take the XEmbed variant's
    # icon, and nothing here should reach the desktop the bench was started from.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY",
                                                           "QT_QPA_PLATFORM",
                                                           "DBUS_SESSION_BUS_ADDRESS")}
    env.update(HOME=str(home), XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_CACHE_HOME=f"{home}/.cache", XDG_STATE_HOME=f"{home}/.local/state",
               # The single-instance socket lives in the temporary folder: one per copy here.
               TMPDIR=str(home))
    if display:
        env["DISPLAY"] = display
    if bus:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus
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


def launch_serving(app, agent, home, display, bus=None, session=None):
    """Starts the signed-in application in a PID namespace of its own and waits until its
    agent has served a job. Returns the namespace's process and the application's pid.
    `session` holds what a desktop's session tells its programs (XDG_CURRENT_DESKTOP)."""
    env = dict(private_env(home, display, bus), **(session or {}))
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


def launch(command, home, display, shown_when=None):
    """Starts a program and waits until its status is shown: its tray icon docked in the tray
    host, without a display its first text on standard output, or `shown_when()`. Returns the
    process, the seconds that took and the CPU time spent until then."""
    home.mkdir(parents=True, exist_ok=True)
    screen = xtray.Display(display) if display and not shown_when else None
    started = time.monotonic()
    # Standard input stays open: the text presenter takes its end as a request to quit.
    process = subprocess.Popen(command, env=private_env(home, display), stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    os.set_blocking(process.stdout.fileno(), False)
    try:
        deadline = started + 30
        while time.monotonic() < deadline:
            if process.poll() is not None:
                raise RuntimeError(f"{command[0]} exited with {process.returncode}")
            if shown_when:
                shown = shown_when()
            elif screen:
                shown = screen.icon_docked(process.pid)
            else:
                shown = bool(select.select([process.stdout], [], [], 0)[0])
            if shown:
                return process, time.monotonic() - started, cpu_seconds(process.pid)
            time.sleep(0.0005)
    finally:
        if screen:
            screen.close()
    stop(process)
    raise RuntimeError(f"{command[0]} never showed its status")


def closed_port():
    """A loopback port bound but not listening: connections to it are refused for as long as
    the socket stays open, and nobody else can take the port meanwhile."""
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    return sock


def syncthing_tray(home, port):
    """Syncthing Tray's command line, with its settings in `home`."""
    config = home / ".config"
    config.mkdir(parents=True, exist_ok=True)
    (config / "syncthingtray.ini").write_text(SYNCTHING_TRAY_INI.format(port=port))
    return ["syncthingtray", "--single-instance"]


def supervisord(home, program, environment=""):
    """supervisord in the foreground running `program`, and a check that it reports the
    program running."""
    home.mkdir(parents=True, exist_ok=True)
    log = home / "supervisord.log"
    conf = home / "supervisord.conf"
    conf.write_text(f"""[supervisord]
nodaemon=true
logfile={log}
pidfile={home}/supervisord.pid
childlogdir={home}

[program:agent]
command={program}
environment={environment}
autostart=true
autorestart=true
startsecs=0
stdout_logfile={home}/agent-stdout.log
stderr_logfile={home}/agent-stderr.log
""")
    def running():
        try:
            return "entered RUNNING state" in log.read_text()
        except FileNotFoundError:
            return False
    return ["supervisord", "-n", "-c", str(conf)], running


def supervisord_serving(agent, home, console_url):
    """supervisord keeping the simulated agent serving, as the application starts it."""
    sign_in(home, console_url)
    advisor = console_url.replace("http:", "ws:") + "/v1/agent"
    environment = ",".join(f'{k}="{v}"' for k, v in {
        "HOME": home, "TARNIX_LOG": "info", "TARNIX_CONSOLE": console_url,
        "TARNIX_INFERENCE_MODELS": MODEL, "PATH": "/usr/bin:/bin"}.items())
    command, _ = supervisord(home, f"{agent} agent serve --advisor {advisor}", environment)
    process = subprocess.Popen(command, env=private_env(home, None), stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    served = home / ".tarnix/last-served-at"
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and not served.exists():
        if process.poll() is not None:
            raise RuntimeError(f"supervisord exited with {process.returncode}")
        time.sleep(0.1)
    if not served.exists():
        stop_supervisord(process)
        raise RuntimeError("supervisord: the agent never served a job")
    return process


def stop_supervisord(process):
    """supervisord stops its program on SIGTERM; its program has a process group of its own."""
    agents = children(process.pid)
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        pass
    for pid in agents:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    stop(process)


class PrivateBus:
    """A private session bus with the test tray host on it, reading the item's icon back on
    every NewIcon, and every message on the bus captured with its size and time."""

    def __init__(self, tmp):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork",
                                        "--print-address=1"], stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, text=True)
        self.address = self.daemon.stdout.readline().strip()
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.capture = tmp / "bus.pcap"
        with open(self.capture, "wb") as out:
            self.monitor = subprocess.Popen(["dbus-monitor", "--address", self.address, "--pcap"],
                                            stdout=out, stderr=subprocess.DEVNULL)
        self.host = subprocess.Popen(["/usr/bin/python3", str(DESKTOP_HOST), "--watcher", "--fetch-icons"],
                                     env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True)
        self.expect("ready")

    def expect(self, event, deadline=30):
        """The host's next line of that kind; the others (its signal log) are passed over."""
        end = time.monotonic() + deadline
        while time.monotonic() < end:
            ready = select.select([self.host.stdout], [], [], max(0, end - time.monotonic()))[0]
            if not ready:
                break
            line = self.host.stdout.readline()
            if not line:
                break
            fields = json.loads(line)
            if fields.get("event") == event:
                return fields
        raise RuntimeError(f"the tray host never said {event}")

    def icons(self):
        self.host.stdin.write("icons\n")
        self.host.stdin.flush()
        return self.expect("icons")

    def bytes_between(self, start, end):
        """Bytes of the messages on the bus between two wall-clock times, from the capture."""
        data = self.capture.read_bytes()
        total, messages, offset = 0, 0, 24
        while offset + 16 <= len(data):
            seconds, micros, captured, length = struct.unpack_from("=IIII", data, offset)
            offset += 16 + captured
            if start <= seconds + micros / 1e6 <= end:
                total += length
                messages += 1
        return total, messages

    def close(self):
        for process in (self.host, self.monitor, self.daemon):
            process.kill()
            process.wait()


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
    parser.add_argument("--floor", help="the idle floor: a Qt program that only wakes each second")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=60)
    args = parser.parse_args()

    tmp = pathlib.Path(tempfile.mkdtemp(prefix="desktop-bench-"))
    results = {}
    refused = closed_port()
    port = refused.getsockname()[1]
    peers = {"syncthingtray": shutil.which("syncthingtray"),
             "supervisord": shutil.which("supervisord")}
    try:
        with VirtualDesktop() as desktop:
            startup = {"headless": [], "tray": []}
            startup.update({name: [] for name, found in peers.items() if found})
            # Interleaved, so a change in the machine's load falls on every program alike.
            for run in range(args.runs):
                for name in startup:
                    home = tmp / f"{name}-{run}"
                    if name == "syncthingtray":
                        launched = launch(syncthing_tray(home, port), home, desktop.display)
                    elif name == "supervisord":
                        command, running = supervisord(home, "sleep 3600")
                        launched = launch(command, home, None, running)
                    else:
                        display = desktop.display if name == "tray" else None
                        launched = launch([args.app], home, display)
                    process, seconds, cpu = launched
                    if name == "supervisord":
                        stop_supervisord(process)
                    else:
                        stop(process)
                    startup[name].append((seconds, cpu))
            for name, samples in startup.items():
                results[f"startup/{name}"] = {
                    "seconds": statistics.median(s for s, _ in samples),
                    "cpu_s": statistics.median(c for _, c in samples),
                }

            console, console_url = start_console(args.console)
            bus = PrivateBus(tmp)
            running = {}
            peer_processes = {}
            floor_bus = None
            try:
                for name, display, address in (("headless", None, None),
                                               ("tray", desktop.display, None),
                                               ("sni", desktop.display, bus.address),
                                               ("window", desktop.display, None)):
                    home = tmp / f"{name}-idle"
                    sign_in(home, console_url)
                    running[name] = launch_serving(args.app, args.agent, home, display, address)
                # An owner who opened the main window and left it open: a second launch, in
                # the first one's namespace, brings it forward.
                subprocess.run(["nsenter", "-t", str(running["window"][1]), "-p", "-m", args.app],
                               env=private_env(tmp / "window-idle", desktop.display),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=30, check=True)
                bus.expect("registered")
                # The floor's tray item gets a bus of its own: the first one's traffic is ours.
                if args.floor:
                    (tmp / "floor-bus").mkdir()
                    floor_bus = PrivateBus(tmp / "floor-bus")
                    for name, command, display, address in (
                            ("floor-headless", [args.floor], None, None),
                            ("floor-tray", [args.floor, "--tray"], desktop.display, None),
                            ("floor-sni", [args.floor, "--tray"], desktop.display,
                             floor_bus.address)):
                        home = tmp / f"{name}-idle"
                        home.mkdir()
                        peer_processes[name] = subprocess.Popen(
                            command, env=private_env(home, display, address),
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
                    floor_bus.expect("registered")
                if peers["syncthingtray"]:
                    home = tmp / "syncthingtray-idle"
                    process, _, _ = launch(syncthing_tray(home, port), home, desktop.display)
                    peer_processes["syncthingtray"] = process
                if peers["supervisord"]:
                    peer_processes["supervisord"] = supervisord_serving(
                        args.agent, tmp / "supervisord-idle", console_url)
                # Inside its namespace the application is process 1.
                screen = xtray.Display(desktop.display)
                docked = screen.icon_docked(1)
                screen.close()
                if not docked:
                    raise RuntimeError("the serving application's tray icon is not docked")
                watched = {name: pid for name, (_, pid) in running.items()}
                watched.update({name: p.pid for name, p in peer_processes.items()})
                watched.update({"sni-host": bus.host.pid, "sni-bus": bus.daemon.pid})
                before = {name: cpu_seconds(pid) for name, pid in watched.items()}
                agents = {name: children(pid) for name, (_, pid) in running.items()}
                agent_before = {name: sum(map(cpu_seconds, pids)) for name, pids in agents.items()}
                fetched_before = bus.icons()
                window_start = time.time()
                time.sleep(args.idle_seconds)
                window_end = time.time()
                fetched = bus.icons()
                cpu = {name: cpu_seconds(pid) - before[name] for name, pid in watched.items()}
                for name, (process, pid) in running.items():
                    results[f"idle/{name}"] = dict(
                        memory_mib(pid),
                        cpu_percent=100 * cpu[name] / args.idle_seconds,
                        agent_cpu_percent=100 * (sum(map(cpu_seconds, agents[name]))
                                                 - agent_before[name]) / args.idle_seconds,
                        agent_restarted=children(pid) != agents[name],
                    )
                for name, process in peer_processes.items():
                    results[f"idle/{name}"] = dict(memory_mib(process.pid),
                                                   cpu_percent=100 * cpu[name] / args.idle_seconds)
                # Let the last capture reach the file before it is read.
                time.sleep(0.5)
                bus_bytes, messages = bus.bytes_between(window_start, window_end)
                results["sni/bus"] = {
                    "bytes": bus_bytes, "messages": messages,
                    "fetches": fetched["fetches"] - fetched_before["fetches"],
                    "pixmap_bytes": fetched["pixmap_bytes"] - fetched_before["pixmap_bytes"],
                    "sizes": fetched["sizes"], "icon_name": fetched.get("icon_name", ""),
                    "host_cpu_percent": 100 * cpu["sni-host"] / args.idle_seconds,
                    "bus_cpu_percent": 100 * cpu["sni-bus"] / args.idle_seconds,
                }
            finally:
                for process, _ in running.values():
                    stop(process)
                if "supervisord" in peer_processes:
                    stop_supervisord(peer_processes.pop("supervisord"))
                for process in peer_processes.values():
                    stop(process)
                bus.close()
                if floor_bus:
                    floor_bus.close()
                console.kill()
                console.wait()
    finally:
        refused.close()
        shutil.rmtree(tmp, ignore_errors=True)
    json.dump({"idle_seconds": args.idle_seconds, "results": results}, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
