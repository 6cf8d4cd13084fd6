"""What /proc says of a running process, shared by the whole-process benchmarks."""

import os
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


class CpuGroup:
    """A cpuacct control group that counts every process started while the bench stands in it,
    with their threads and children, also those that end before the reading: /proc forgets a
    thread's time when it exits. None from `make` where the bench may not make one."""

    ROOT = pathlib.Path("/sys/fs/cgroup/cpuacct")

    def __init__(self, path):
        self.path = path

    @classmethod
    def make(cls, name):
        path = cls.ROOT / name
        try:
            path.mkdir()
        except OSError:
            return None
        return cls(path)

    def seconds(self):
        return int((self.path / "cpuacct.usage").read_text()) / 1e9

    def enter(self):
        """Until `leave`, what the bench starts is counted here."""
        (self.path / "cgroup.procs").write_text(str(os.getpid()))

    def leave(self):
        (self.ROOT / "cgroup.procs").write_text(str(os.getpid()))

    def remove(self):
        # Its processes have ended, or go back to the root with the bench's own.
        for pid in (self.path / "cgroup.procs").read_text().split():
            try:
                (self.ROOT / "cgroup.procs").write_text(pid)
            except OSError:
                pass
        try:
            self.path.rmdir()
        except OSError:
            pass
