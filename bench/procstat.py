"""What /proc says of a running process, shared by the whole-process benchmarks."""

import pathlib


def cpu_seconds(pid):
    """Time on a CPU of every live thread of the process, to the nanosecond (clock ticks are
    10 ms)."""
    total = 0
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9
