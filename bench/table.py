#!/usr/bin/env python3
"""Prints the benchmark results in a results folder as one Markdown table, with the ratios
against the peers and the targets."""
import json
import pathlib
import re
import sys

rows = []


def row(group, name, figure, ratio="", target="", verdict=""):
    rows.append((group, name, figure, ratio, target, verdict))


def met(ok):
    return "met" if ok else "MISSED"


def unit_ns(bench, key="cpu_time"):
    """CPU time by default: on a shared machine wall time mostly measures the others' load."""
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[bench.get("time_unit", "ns")]
    return bench[key] * scale


def both(bench):
    return f"{fmt_time(unit_ns(bench))} CPU ({fmt_time(unit_ns(bench, 'real_time'))} wall)"


def fmt_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def google(results, name):
    path = results / f"{name}.json"
    if not path.exists():
        return {}
    data = json.loads(path.read_text())
    return {b["name"]: b for b in data["benchmarks"] if b.get("run_type", "iteration") == "iteration"}


def identity(results):
    for name, bench in google(results, "identity").items():
        row("identity", name, both(bench))


def settings(results):
    benches = google(results, "settings")
    for name, bench in benches.items():
        row("settings", name, both(bench))
    if "readOneKey" in benches and "writeOneKey" in benches:
        ratio = unit_ns(benches["writeOneKey"]) / unit_ns(benches["readOneKey"])
        row("settings", "write ÷ read (CPU)", "", f"{ratio:.0f}×")


def pairing(results):
    per_byte = {}
    for name, bench in google(results, "pairing").items():
        match = re.search(r"bytes:(\d+)/chunk:(\d+)", name)
        if match:
            total, chunk = int(match[1]), int(match[2])
            per_byte[(total, chunk)] = unit_ns(bench) / total
    sizes = sorted({total for total, _ in per_byte})
    for total, chunk in sorted(per_byte, key=lambda k: (k[1], k[0])):
        ratio = ""
        verdict = ""
        if total == sizes[-1] and (sizes[0], chunk) in per_byte and len(sizes) > 1:
            growth = per_byte[(total, chunk)] / per_byte[(sizes[0], chunk)]
            ratio = f"{growth:.2f}× the ns/byte at {sizes[0] / 1e6:g} MB"
            verdict = met(growth < 1.5)
        row("pairing", f"{total / 1e6:g} MB in {chunk} B chunks",
            f"{per_byte[(total, chunk)]:.2f} ns/byte CPU", ratio, "linear" if verdict else "", verdict)


def menubar(results):
    for name, bench in google(results, "menubar").items():
        ns = unit_ns(bench)
        if name == "heartbeatTick":
            row("menu bar", "heartbeat tick", both(bench), "", "< 50 µs", met(ns < 50e3))
        else:
            row("menu bar", name, both(bench))


def instructions(results):
    path = results / "instructions.json"
    if not path.exists():
        return
    for function, figure in json.loads(path.read_text()).items():
        row("menu bar", f"{function.split('::')[-1]} (callgrind)",
            f"{figure['instructions_per_call']:,.0f} instructions/call")


def relay(results):
    path = results / "relay.json"
    if not path.exists():
        return
    data = json.loads(path.read_text())
    figures = data["results"]
    mib = data["bytes"] / (1 << 20)
    for stream in ("stderr", "stdout"):
        floor = figures.get(f"{stream}/floor")
        peer = figures.get(f"{stream}/supervisord")
        for name in ("floor", "supervisord", "app", "app-unrotated"):
            figure = figures.get(f"{stream}/{name}")
            if not figure:
                continue
            wall, cpu = figure["wall_s"], figure["cpu_s"]
            ratio, target, verdict = "", "", ""
            if name in ("supervisord", "app-unrotated"):
                ratio = f"wall {wall / floor['wall_s']:.2f}×, CPU {cpu / floor['cpu_s']:.2f}× floor"
            elif name == "app":
                ratio = (f"wall {wall / floor['wall_s']:.2f}× floor, "
                         f"{wall / peer['wall_s']:.2f}× supervisord; "
                         f"CPU {cpu / floor['cpu_s']:.2f}× floor, {cpu / peer['cpu_s']:.2f}× supervisord")
            if name == "app":
                target = "< supervisord; ≤ 1.3× floor"
                beats = wall < peer["wall_s"] and cpu < peer["cpu_s"]
                verdict = (f"supervisord: {met(beats)}; floor: "
                           f"wall {met(wall <= 1.3 * floor['wall_s'])}, "
                           f"CPU {met(cpu <= 1.3 * floor['cpu_s'])}")
            label = "app, log not rotated" if name == "app-unrotated" else name
            row(f"relay {stream}", f"{mib:g} MiB via {label}",
                f"wall {wall * 1e3:.0f} ms, CPU {cpu * 1e3:.0f} ms", ratio, target, verdict)


STARTUP_PEERS = {"tray": "syncthingtray", "headless": "supervisord"}
IDLE_PEERS = dict(STARTUP_PEERS, sni="syncthingtray", window="syncthingtray")
IDLE_TARGETS_MS_PER_MIN = {"headless": 10, "tray": 20, "sni": 20}
# A Qt program that only wakes each second (a tray: alternating two cached frames).
IDLE_FLOORS = {"headless": "floor-headless", "tray": "floor-tray", "sni": "floor-sni",
               "window": "floor-tray"}
NAMES = {"tray": "tray (XEmbed)", "sni": "tray (StatusNotifierItem)",
         "window": "tray (XEmbed) with the main window open",
         "syncthingtray": "Syncthing Tray", "supervisord": "supervisord",
         "floor-headless": "floor: Qt, a 1 s timer",
         "floor-tray": "floor: Qt tray pulsing each second (XEmbed)",
         "floor-sni": "floor: Qt tray pulsing each second (StatusNotifierItem)"}


def desktop(results):
    path = results / "desktop.json"
    if not path.exists():
        return
    data = json.loads(path.read_text())
    figures = data["results"]
    window = data["idle_seconds"]
    for variant in ("headless", "tray", "syncthingtray", "supervisord"):
        startup = figures.get(f"startup/{variant}")
        if not startup:
            continue
        ms = startup["seconds"] * 1e3
        ratio, target, verdict = "", "", ""
        peer = figures.get(f"startup/{STARTUP_PEERS.get(variant, '')}")
        if peer:
            ratio = (f"wall {startup['seconds'] / peer['seconds']:.2f}×, CPU "
                     f"{startup['cpu_s'] / peer['cpu_s']:.2f}× {NAMES[STARTUP_PEERS[variant]]}")
        if variant in STARTUP_PEERS:
            target, verdict = "< 200 ms", met(ms < 200)
        row("start-up", f"exec → status shown, {NAMES.get(variant, variant)}",
            f"{ms:.0f} ms wall, {startup['cpu_s'] * 1e3:.0f} ms CPU", ratio, target, verdict)
    floors = dict.fromkeys(IDLE_FLOORS.values())
    for variant in ("headless", "tray", "sni", "window", "syncthingtray", "supervisord", *floors):
        idle = figures.get(f"idle/{variant}")
        if not idle:
            continue
        name = NAMES.get(variant, variant)
        if variant in IDLE_FLOORS.values():
            row("idle", f"CPU over {window:g} s, {name}", f"{idle['cpu_percent'] * 600:.1f} ms/min")
            continue
        parts = ""
        if "rss_anon_mib" in idle:
            parts = (f" ({idle['rss_anon_mib']:.1f} anonymous, {idle['rss_file_mib']:.1f} "
                     f"file-backed; PSS {idle['pss_mib']:.1f})")
        ours = variant in IDLE_TARGETS_MS_PER_MIN
        row("idle", f"RSS after {window:g} s serving, {name}", f"{idle['rss_mib']:.1f} MiB{parts}",
            "", "< 35 MB" if ours else "", met(idle["rss_mib"] * 1.048576 < 35) if ours else "")
        per_minute = idle["cpu_percent"] * 600  # % of a core → ms per minute
        agent = ""
        if "agent_cpu_percent" in idle:
            agent = f"; the agent itself {idle['agent_cpu_percent'] * 600:.0f} ms/min"
        ratio, target, verdict = "", "", ""
        peer = figures.get(f"idle/{IDLE_PEERS.get(variant, '')}")
        floor = figures.get(f"idle/{IDLE_FLOORS.get(variant, '')}")
        ratios = []
        if floor and floor["cpu_percent"] > 0:
            ratios.append(f"{idle['cpu_percent'] / floor['cpu_percent']:.2f}× floor")
        if peer and peer["cpu_percent"] > 0:
            ratios.append(f"{idle['cpu_percent'] / peer['cpu_percent']:.2f}× "
                          f"{NAMES[IDLE_PEERS[variant]]}")
        ratio = ", ".join(ratios)
        if ours:
            limit = IDLE_TARGETS_MS_PER_MIN[variant]
            target, verdict = f"< {limit} ms/min", met(per_minute < limit)
        row("idle", f"CPU over {window:g} s serving, {name}",
            f"{per_minute:.1f} ms/min ({idle['cpu_percent']:.3f} % of a core{agent})",
            ratio, target, verdict)
    bus = figures.get("sni/bus")
    if bus:
        minutes = window / 60
        sizes = ", ".join(f"{w}×{h}" for w, h in bus["sizes"]) or "none"
        per_fetch = bus["pixmap_bytes"] / bus["fetches"] if bus["fetches"] else 0
        row("StatusNotifierItem", "bytes on the session bus while serving",
            f"{bus['bytes'] / 1024 / minutes:.1f} KiB/min in {bus['messages'] / minutes:.0f} "
            f"messages/min; {bus['fetches'] / minutes:.0f} icon reads/min of {per_fetch:,.0f} "
            f"pixmap bytes ({sizes})")
        row("StatusNotifierItem", "the host's CPU while serving",
            f"host {bus['host_cpu_percent'] * 600:.1f} ms/min, bus daemon "
            f"{bus['bus_cpu_percent'] * 600:.1f} ms/min")


# What the still mark may cost a real desktop (application + host + bus): no more than Syncthing
# Tray costs the same host, and under 10 KB a minute on the bus.
HOST_BUS_LIMIT = 10 * 1000


def hosts(results):
    path = results / "hosts.json"
    if not path.exists():
        return
    data = json.loads(path.read_text())
    window = data["window_seconds"]
    for host, figures in data["results"].items():
        if "skipped" in figures:
            row("real desktops", host, f"skipped: {figures['skipped']}")
            continue
        # The host alone, before and after: it may still settle in the first window.
        alone = [figures[k] for k in ("nothing", "nothing, at the end") if k in figures]
        floor = {k: min(f[k] for f in alone) for k in ("host_ms_per_min", "bus_daemon_ms_per_min")}

        def total(f):
            # What the program adds to the desktop: its own CPU, the host's and the bus
            # daemon's above the host's floor.
            return (f["program_ms_per_min"] + f["host_ms_per_min"] - floor["host_ms_per_min"]
                    + f["bus_daemon_ms_per_min"] - floor["bus_daemon_ms_per_min"])

        def busiest(f):
            kinds = list(f.get("bus_kinds_per_min", {}).items())[:2]
            return "; ".join(f"{kind} {b / 1000:.1f} KB" for kind, (b, _) in kinds)

        named = (("Tarnix Shell", "tarnix-shell"), ("Tarnix Shell animated", "tarnix-shell animated"),
                 ("the cheapest pulsing item", "pulsing item"), ("Syncthing Tray", "syncthingtray"))
        for name, key in named:
            f = figures.get(key)
            if f:
                row("real desktops", f"{host}: {name}, over {window:g} s",
                    f"{total(f):.1f} ms/min in all (itself {f['program_ms_per_min']:.1f}, host "
                    f"{f['host_ms_per_min']:.1f}, bus daemon {f['bus_daemon_ms_per_min']:.1f}; "
                    f"host alone {floor['host_ms_per_min']:.1f}); "
                    f"{f['bus_bytes_per_min'] / 1000:.1f} KB/min on the bus ({busiest(f)})")
        ours, peer = figures.get("tarnix-shell"), figures.get("syncthingtray")
        if ours and peer:
            ratio = total(ours) / total(peer) if total(peer) > 0 else float("inf")
            row("real desktops", f"{host}: application + host + bus against Syncthing Tray",
                f"{total(ours):.1f} against {total(peer):.1f} ms/min", f"{ratio:.2f}×",
                "≤ 1× Syncthing Tray", met(total(ours) <= total(peer)))
        if ours:
            row("real desktops", f"{host}: bytes on the bus while serving",
                f"{ours['bus_bytes_per_min'] / 1000:.1f} KB/min", "", "< 10 KB/min",
                met(ours["bus_bytes_per_min"] < HOST_BUS_LIMIT))
        animated, pulse = figures.get("tarnix-shell animated"), figures.get("pulsing item")
        if animated and pulse:
            ratio = total(animated) / total(pulse) if total(pulse) > 0 else float("inf")
            row("real desktops", f"{host}: animated, application + host + bus against the "
                "cheapest pulsing item", f"{total(animated):.1f} against {total(pulse):.1f} ms/min",
                f"{ratio:.2f}×", "≤ 1.5× the pulsing item", met(ratio <= 1.5))


def main():
    results = pathlib.Path(sys.argv[1])
    for section in (identity, settings, pairing, menubar, instructions, relay, desktop, hosts):
        section(results)
    header = ("Group", "Benchmark", "Figure", "Ratio", "Target", "")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for r in rows:
        print("| " + " | ".join(r) + " |")


if __name__ == "__main__":
    main()
