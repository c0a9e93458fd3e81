"""xphost running the built plug-in with web access on, driven frame by frame from a thread.

With TWK_WINDOWS_BUILD set to the Windows build folder, the host is that build's xphost.exe
running its plug-in under Wine; the same tests then speak to it from here."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time

import requests

WINDOWS_BUILD = os.environ.get("TWK_WINDOWS_BUILD", "")
LISTS = os.environ.get("TWK_XP12_LISTS", "")
if WINDOWS_BUILD:
    BUILD = os.path.abspath(WINDOWS_BUILD)
    XPHOST = ["wine", os.path.join(BUILD, "xphost-windows", "xphost.exe")]
    # Wine's own settings inside the build folder; no display, as in the other Windows checks.
    HOST_ENV = {"WINEPREFIX": os.path.join(BUILD, "wineprefix"), "WINEDEBUG": "-all"}
    HOST_UNSET = ("DISPLAY", "WAYLAND_DISPLAY")
else:
    BUILD = os.environ["TWK_BINARY_DIR"]
    XPHOST = [os.path.join(BUILD, "bin", "xphost")]
    HOST_ENV = {}
    HOST_UNSET = ()


def host_path(path):
    """A path as the host takes it: Wine's drive Z: is the root of this machine."""
    return "Z:" + path.replace("/", "\\") if WINDOWS_BUILD else path


def host_env(env=None):
    env = dict(env or os.environ, **HOST_ENV)
    for name in HOST_UNSET:
        env.pop(name, None)
    return env


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebHost:
    """A world with the plug-in and its preferences; frames run about 100 times a second."""

    def __init__(self, prefs=None, xp_version=None, env=None):
        self.dir = tempfile.mkdtemp(prefix="twk-web-")
        self.world = os.path.join(self.dir, "world")
        make = XPHOST + ["--make-world", host_path(self.world)]
        if LISTS and os.path.isdir(LISTS):
            make += ["--lists", host_path(LISTS)]
        subprocess.run(make, check=True, stdout=subprocess.DEVNULL, env=host_env())
        shutil.copytree(os.path.join(BUILD, "Tarnwick"),
                        os.path.join(self.world, "Resources", "plugins", "Tarnwick"))
        settings = {"impersonate_dre": False, "auto_reload_plugins": False,
                    "web_access": True, "web_port": free_port()}
        settings.update(prefs or {})
        self.port = settings["web_port"]
        os.makedirs(os.path.join(self.world, "Output", "preferences"), exist_ok=True)
        with open(os.path.join(self.world, "Output", "preferences", "tarnwick.json"), "w") as f:
            json.dump(settings, f)
        args = XPHOST + ["--world", host_path(self.world), "--script", "-"]
        if xp_version:
            args += ["--xp-version", str(xp_version)]
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, env=host_env(env))
        self.lock = threading.Lock()
        self.running = True
        self.output = []
        self.paced = 0
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.pump = threading.Thread(target=self._pump, daemon=True)
        self.pump.start()
        self.base = "http://127.0.0.1:%d" % self.port

    # Each frame the pump asks for is followed by a read of this, which the host answers once it
    # has run the frame: the pump keeps only a few frames ahead, so a line a test sends runs
    # within a few frames however slow the machine, not after a backlog of frames.
    PACE = "get sim/time/total_running_time_sec"
    PACE_ANSWER = "sim/time/total_running_time_sec = "
    AHEAD = 3

    def _read(self):
        for line in self.proc.stdout:
            if line.startswith(self.PACE_ANSWER):
                self.paced += 1
            else:
                self.output.append(line)

    def _pump(self):
        sent = 0
        while self.running:
            if sent - self.paced < self.AHEAD:
                self.script("frames 1\n" + self.PACE)
                sent += 1
            time.sleep(0.01)

    def script(self, line):
        """Feeds a script line between frames."""
        with self.lock:
            if self.proc.poll() is None:
                self.proc.stdin.write(line + "\n")
                self.proc.stdin.flush()

    def wait_ready(self, timeout=60):
        """Until the server answers and the scan found the simulator's names."""
        end = time.time() + timeout
        while time.time() < end:
            try:
                r = requests.get(self.base + "/api/v2/datarefs/count", timeout=2)
                if r.status_code == 200 and r.json()["data"] > 0:
                    self.wait_count_stable()
                    return
            except requests.RequestException:
                pass
            time.sleep(0.1)
        raise AssertionError("the web server did not come up")

    def wait_count_stable(self):
        last = -1
        for _ in range(100):
            n = requests.get(self.base + "/api/v2/datarefs/count").json()["data"]
            if n == last:
                return
            last = n
            time.sleep(0.3)

    def log(self):
        """The host's log so far; empty before the host has written it."""
        try:
            with open(os.path.join(self.world, "Log.txt"), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def stop(self):
        """Quits the host; its output (script failures included) and exit code."""
        self.running = False
        self.pump.join()
        with self.lock:
            # A host that ended by itself says why in its output and exit code.
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
        code = self.proc.wait(timeout=60)
        self.reader.join()
        self.proc.stdout.close()
        log = self.log() if code != 0 else ""
        shutil.rmtree(self.dir, ignore_errors=True)
        return code, "".join(self.output) + log

    # Helpers for the API.
    def get(self, path, **kw):
        return requests.get(self.base + path, timeout=10, **kw)

    def id_of(self, name, kind="datarefs"):
        r = self.get("/api/v2/%s" % kind, params={"filter[name]": name})
        assert r.status_code == 200, r.text
        return r.json()["data"][0]["id"]
