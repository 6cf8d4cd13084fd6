#!/usr/bin/env python3
"""Relays a child's 100 MiB through each peer side by side and prints one JSON object.

Peers: the floor (a reader that only appends), Debian's supervisord (capturing to a log
without rotation) and, when built, the application's agent supervisor. Wall time runs from
the child's first write to the last byte in the log (standard error) or delivered to the
consumer (standard output); CPU time is the relaying process's own, over the same span.
"""
import argparse
import json
import os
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

def wait_for(predicate, timeout, step=0.0005):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def read_ns(path):
    try:
        text = path.read_text().strip()
        return int(text) if text else None
    except (FileNotFoundError, ValueError):
        return None


END_LINE = b"relay end".ljust(127, b".") + b"\n"


def log_ended(path):
    """A log is complete once its last line is the child's last (the application's rotates
    at 10 MiB, so it never holds all the bytes at once)."""
    try:
        with open(path, "rb") as log:
            log.seek(-len(END_LINE), os.SEEK_END)
            return log.read() == END_LINE
    except (FileNotFoundError, OSError):
        return False


def kill_mentioning(text):
    """Kills every process whose command line names `text` (a run's private folder)."""
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if text.encode() in (entry / "cmdline").read_bytes():
                os.kill(int(entry.name), signal.SIGKILL)
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            pass


def supervisord_conf(tmp, stream, agent, log):
    other = "stdout" if stream == "stderr" else "stderr"
    conf = tmp / "supervisord.conf"
    conf.write_text(
        f"""[supervisord]
nodaemon=true
logfile={tmp}/supervisord.log
pidfile={tmp}/supervisord.pid
childlogdir={tmp}


[program:agent]
command={agent}
autostart=true
autorestart=false
startsecs=0
{stream}_logfile={log}
{stream}_logfile_maxbytes=0
{stream}_logfile_backups=0
{other}_logfile=NONE
"""
    )
    return ["supervisord", "-n", "-c", str(conf)]


def run_once(peer, stream, total, build):
    tmp = pathlib.Path(tempfile.mkdtemp(prefix="relay-bench-"))
    try:
        start_file, done_file, log = tmp / "start", tmp / "done", tmp / "agent.log"
        agent = tmp / "agent"
        agent.write_text(
            f"#!/bin/sh\nexec {build}/relay/relay_child --stream {stream} "
            f"--bytes {total} --start-file {start_file}\n"
        )
        agent.chmod(0o755)
        if peer == "floor":
            command = [f"{build}/relay/relay_floor", "--stream", stream, "--bytes", str(total),
                       "--done-file", str(done_file)]
            if stream == "stderr":
                command += ["--log", str(log)]
            command += ["--", str(agent)]
        elif peer == "supervisord":
            command = supervisord_conf(tmp, stream, agent, log)
        else:
            home = tmp / "home"
            home.mkdir()
            log = home / ".tarnix/logs/agent-stderr.log"
            command = [f"{build}/relay/relay_app", "--stream", stream, "--bytes", str(total),
                       "--home", str(home), "--agent", str(agent), "--done-file", str(done_file)]
            if peer == "app-unrotated":
                command += ["--log-cap", str(2 * total)]
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            started = wait_for(lambda: read_ns(start_file), 30)
            if started is None:
                raise RuntimeError(f"{peer}: the child never started")
            cpu_before = cpu_seconds(process.pid)
            # supervisord has no consumer: what it captured to the log is what it delivered.
            # Every peer's log is watched the same way: a cheaper look at some of them took
            # less of the two CPUs the relaying and the writing child share, and so favoured
            # them in wall time.
            if stream == "stderr" or peer == "supervisord":
                if not wait_for(lambda: log_ended(log), 120):
                    raise RuntimeError(f"{peer}: the log never filled")
                done = time.time_ns()
            else:
                done = wait_for(lambda: read_ns(done_file), 120)
                if done is None:
                    raise RuntimeError(f"{peer}: the bytes were never delivered")
            cpu = cpu_seconds(process.pid) - cpu_before
        finally:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            # supervisord gives its child a process group of its own.
            kill_mentioning(str(tmp))
        return {"wall_s": (done - started) / 1e9, "cpu_s": cpu}
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the bench build folder")
    parser.add_argument("--bytes", type=int, default=100 << 20)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    results = {}
    for stream in ("stderr", "stdout"):
        peers = ["floor", "supervisord"]
        if os.access(f"{args.build}/relay/relay_app", os.X_OK):
            # The same without its log's 10 MiB rotation: what rotating costs.
            peers += ["app", "app-unrotated"] if stream == "stderr" else ["app"]
        samples = {peer: [] for peer in peers}
        # Interleaved, so a change in the machine's load falls on every peer alike.
        for _ in range(args.runs):
            for peer in peers:
                samples[peer].append(run_once(peer, stream, args.bytes, args.build))
        for peer in peers:
            results[f"{stream}/{peer}"] = {
                key: statistics.median(s[key] for s in samples[peer]) for key in ("wall_s", "cpu_s")
            }
    json.dump({"bytes": args.bytes, "runs": args.runs, "results": results}, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
