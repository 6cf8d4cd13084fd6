"""A headless sway as a journey's display: native Wayland and no X at all, screenshots by grim,
and a pointer of the tests' own (tools/wl-pointer.c), since the headless seat has no input
device and Debian packages no virtual-pointer tool."""

import glob
import json
import os
import pwd
import select
import subprocess
import time

from harness import Failure, Image, wait_for

# sway will not run as root: a root runner starts it as this user.
UNPRIVILEGED = "nobody"

SWAY_CONFIG = """output HEADLESS-1 mode {width}x{height} position 0 0
xwayland disable
# Floating, as the X hosts' window managers place them: each window keeps the size it asks
# for, so the fit to the screen is its own and the panel's menu opens beside it.
for_window [app_id="{app_id}"] floating enable
"""


class Pointer:
    """tools/wl-pointer: one virtual pointer for the run, driven line by line."""

    def __init__(self, processes, program, env, width, height):
        self.process = processes.start("wl-pointer", [program, str(width), str(height)], env=env,
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pending = b""
        answer = self.answer()
        if answer != "ready":
            raise Failure(f"the pointer did not start: {answer!r}")

    def answer(self, timeout=10):
        deadline = time.monotonic() + timeout
        fd = self.process.stdout.fileno()
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise Failure("the pointer did not answer in time")
            chunk = os.read(fd, 256)
            if not chunk:
                raise Failure("the pointer ended (see wl-pointer.err)")
            self.pending += chunk
        line, _, self.pending = self.pending.partition(b"\n")
        return line.decode()

    def send(self, command):
        try:
            self.process.stdin.write(command.encode() + b"\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            raise Failure("the pointer ended (see wl-pointer.err)")
        answer = self.answer()
        if answer != "ok":
            raise Failure(f"the pointer refused {command!r}: {answer}")


class SwayDisplay:
    """sway on the headless backend with the software renderer, one output of the given size.
    Window tuples are those of the X displays: (id, title, x, y, width, height, depth), the
    id sway's container id, the position that of the window's content."""

    def __init__(self, processes, work, width, height, app_id, pointer_program):
        self.width, self.height = width, height
        folder = os.path.join(work, "sway")  # the compositor's home and runtime folder
        os.makedirs(folder, mode=0o700)
        config = os.path.join(folder, "config")
        with open(config, "w") as f:
            f.write(SWAY_CONFIG.format(width=width, height=height, app_id=app_id))
        argv = ["sway", "--config", config]
        if os.geteuid() == 0:
            user = pwd.getpwnam(UNPRIVILEGED)
            os.chmod(work, 0o711)
            os.chown(folder, user.pw_uid, user.pw_gid)
            argv = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                    "--clear-groups", *argv]
        processes.start("sway", argv, env={
            "PATH": os.environ["PATH"], "HOME": folder, "XDG_RUNTIME_DIR": folder,
            "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
            "WLR_RENDERER": "pixman"})

        def sockets():
            wayland = [p for p in glob.glob(os.path.join(folder, "wayland-*"))
                       if not p.endswith(".lock")]
            ipc = glob.glob(os.path.join(folder, "sway-ipc.*.sock"))
            return (wayland[0], ipc[0]) if wayland and ipc else None

        wayland, ipc = wait_for("sway's sockets", sockets, 20)
        # Absolute socket paths: every other program runs as another user, with a runtime
        # folder of its own.
        self.name = wayland
        self.env = dict(os.environ, WAYLAND_DISPLAY=wayland, SWAYSOCK=ipc,
                        XDG_SESSION_TYPE="wayland")
        self.env.pop("DISPLAY", None)
        wait_for("sway's output", lambda: '"HEADLESS-1"' in self.run("swaymsg", "-t",
                                                                          "get_outputs"), 20)
        self.pointer = Pointer(processes, pointer_program, self.env, width, height)
        self.park()

    def run(self, *argv, timeout=10):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=timeout).stdout

    def tree(self):
        return json.loads(self.run("swaymsg", "-t", "get_tree") or "{}")

    def containers(self):
        """Every window on a workspace (the scratchpad's are hidden)."""
        found = []

        def walk(node, workspace):
            if node.get("type") == "workspace":
                workspace = node
            if node.get("app_id") is not None and workspace.get("name") != "__i3_scratch":
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child, workspace)

        walk(self.tree(), {})
        return found

    def windows(self, klass):
        """The windows whose app id holds the class: an app id is the desktop file's name,
        the X class the application's."""
        found = []
        for node in self.containers():
            if klass.lower() not in node["app_id"].lower():
                continue
            rect, inner = node["rect"], node["window_rect"]
            found.append((str(node["id"]), node.get("name") or "", rect["x"] + inner["x"],
                          rect["y"] + inner["y"], inner["width"], inner["height"], 0))
        return found

    def frame(self, window):
        """The window's outer edges: its border, and the title bar sway draws above it."""
        node = next((n for n in self.containers() if str(n["id"]) == window[0]), None)
        if node is None:
            raise Failure(f"no window {window[1]!r} any more")
        rect, title = node["rect"], node["deco_rect"]["height"]
        return rect["x"], rect["y"] - title, rect["x"] + rect["width"], rect["y"] + rect["height"]

    def work_area(self):
        """The focused workspace: the output less the bar's exclusive zone."""
        workspaces = json.loads(self.run("swaymsg", "-t", "get_workspaces") or "[]")
        rect = next((w["rect"] for w in workspaces if w.get("focused")), None)
        if rect is None:
            raise Failure("sway reports no focused workspace")
        return rect["x"], rect["y"], rect["width"], rect["height"]

    def focus(self, window):
        self.run("swaymsg", f"[con_id={window[0]}]", "focus")

    def close(self, window):
        """What a title bar's close button does: the window is asked to close."""
        self.run("swaymsg", f"[con_id={window[0]}]", "kill")

    def screenshot(self, path):
        subprocess.run(["grim", path], env=self.env, check=True, timeout=20,
                       capture_output=True)
        return Image.load(path)

    def park(self):
        """The pointer to the bottom right corner, where sway draws it off the screen."""
        self.pointer.send(f"move {self.width - 1} {self.height - 1}")

    def click(self, x, y, button=1):
        self.pointer.send(f"move {x} {y}")
        self.pointer.send(f"press {button}")
        self.pointer.send(f"release {button}")
        time.sleep(0.1)
        self.park()
