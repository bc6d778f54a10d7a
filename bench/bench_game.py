#!/usr/bin/env python3
"""The real game under Xvfb: CPU share, frame rate, wake-ups and peak memory.

usage: bench_game.py [BUILD_DIR] [--repetitions N] [--seconds S]

BUILD_DIR (default build/) holds game/fellwanders, DAT/ and
bench/frame_counter.so. Each run starts its own X server, starts the game from
BUILD_DIR as scripts/run.sh does, presses V (a window), waits until the level
is on screen, then measures S seconds standing still and S seconds walking
(LEFT and RIGHT held in turn):
  - CPU: utime + stime of the whole process (/proc/PID/stat) over the
    interval, in percent of one core;
  - fps: frames presented over the interval, counted by frame_counter.so
    preloaded (it counts blits onto the screen and changes nothing else);
  - main thread CPU: the same for the main thread alone (the frame loop;
    Allegro's timer, input and sound threads make the rest);
  - wake-ups: voluntary context switches of the main thread per second
    (/proc/PID/task/PID/status);
  - peak RSS: VmHWM at the end of the run.
Runs alternate between the sleeping frame wait and the polling wait it
replaced (the engine's benchmark switch ENGINE_BENCH_POLLING_WAIT=1), N runs
each, and every figure is printed as min / median / max, the CPU share also
as a ratio to the polling wait's of the same pair of runs. Targets are
printed, never judged: the exit status only says whether every run got to
the level and was measured.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TITLE = "FELLWANDERS REMAKE, KESTO GAMES   - DEMO -"
WAIT = 120.0  # seconds before a poll gives up
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "e2e_game"))
from e2e_game import Failure, start_xvfb, wait_for_server  # noqa: E402


def ppm_image(ppm):
    """(width, height, bytes) of a binary PPM."""
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        if ppm[pos:pos + 1] == b"#":
            pos = ppm.index(b"\n", pos) + 1
            continue
        end = pos
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[pos:end])
        pos = end
    w, h = int(fields[1]), int(fields[2])
    return w, h, ppm[pos + 1:pos + 1 + w * h * 3]


def region(img, x0, y0, w, h, step=2):
    """Grey values (0..1) of a rectangle of the image."""
    iw, ih, data = img
    values = []
    for y in range(y0, min(ih, y0 + h), step):
        for x in range(x0, min(iw, x0 + w), step):
            i = (y * iw + x) * 3
            values.append((data[i] + data[i + 1] + data[i + 2]) / (3 * 255.0))
    return values


def changed_share(a, b, x0, y0, w, h):
    ra, rb = region(a, x0, y0, w, h), region(b, x0, y0, w, h)
    return sum(1 for p, q in zip(ra, rb) if abs(p - q) > 0.02) / max(1, len(ra))


class Game:
    """One X server and one game on it; close() ends the game first."""

    def __init__(self, build, counter_lib, polling):
        self.home = tempfile.mkdtemp(prefix="bench_game_")
        self.count_file = os.path.join(self.home, "frames")
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write('pcm.!default { type file; slave.pcm "null"; file "/dev/null"; '
                    'format "raw" }\n')
        self.xvfb = self.game = None
        self.xvfb, display = start_xvfb("1024x768x24")
        self.env = dict(os.environ, DISPLAY=display, HOME=self.home,
                        LD_PRELOAD=counter_lib, BENCH_FRAME_COUNT_FILE=self.count_file)
        self.env.pop("ALLEGRO", None)
        self.env.pop("ENGINE_BENCH_POLLING_WAIT", None)
        if polling:
            self.env["ENGINE_BENCH_POLLING_WAIT"] = "1"
        wait_for_server(self.xvfb, self.env, time.time() + WAIT)
        self.log = open(os.path.join(self.home, "game.log"), "wb")
        # Allegro's X11 start-up now and then fails on a loaded machine before
        # the game's own code runs (as in the end-to-end tests): such a start
        # is tried again; nothing after the window opened is.
        for attempt in range(3):
            self.game = subprocess.Popen([os.path.join(build, "game", "fellwanders")], cwd=build,
                                         env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
            self.pid = self.game.pid
            try:
                self.window = self.find_window()
                break
            except Failure:
                if attempt == 2 or self.alive():
                    raise
                print("start %d: the game ended before its window opened; starting again"
                      % (attempt + 1), flush=True)

    def tool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                              text=True, timeout=30)

    def alive(self):
        return self.game.poll() is None

    def find_window(self):
        deadline = time.time() + WAIT
        while time.time() < deadline:
            if not self.alive():
                raise Failure("the game ended before it opened its window")
            ids = self.tool("search", "--name", "^" + TITLE + "$").stdout.split()
            if ids:
                return ids[-1]
            time.sleep(0.1)
        raise Failure("no game window")

    def press(self, key):
        self.tool("windowfocus", self.window)
        self.tool("keydown", key)
        time.sleep(0.1)
        self.tool("keyup", key)

    def shot(self):
        xwd = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env,
                             capture_output=True, timeout=30)
        if xwd.returncode != 0:
            return None
        ppm = subprocess.run(["convert", "xwd:-", "ppm:-"], input=xwd.stdout,
                             capture_output=True, timeout=30)
        return ppm_image(ppm.stdout) if ppm.returncode == 0 else None

    def level_shown(self):
        """The display under the play area shows its frame, the play area the
        level picture, the line between them is black, and two shots a moment
        apart match (no fade)."""
        a = self.shot()
        if not a or a[0] < 640 or a[1] < 480:
            return False
        display = region(a, 0, 325, 640, 150)
        if statistics.pstdev(display) <= 0.05 or statistics.mean(region(a, 0, 10, 640, 300)) <= 0.1:
            return False
        if statistics.mean(region(a, 0, 320, 640, 1, 1)) >= 0.01:
            return False
        time.sleep(0.3)
        b = self.shot()
        return bool(b) and changed_share(a, b, 0, 325, 640, 150) < 0.01

    def cpu_seconds(self, path):
        with open(path) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime

    def sample(self):
        """(seconds, CPU seconds, presented frames, main-thread voluntary
        switches, main-thread CPU seconds)."""
        now = time.monotonic()
        cpu = self.cpu_seconds("/proc/%d/stat" % self.pid)
        main_cpu = self.cpu_seconds("/proc/%d/task/%d/stat" % (self.pid, self.pid))
        with open(self.count_file, "rb") as f:
            frames = int.from_bytes(f.read(8).ljust(8, b"\0"), "little")
        switches = int(self.status("/proc/%d/task/%d/status" % (self.pid, self.pid),
                                   "voluntary_ctxt_switches"))
        return now, cpu, frames, switches, main_cpu

    def status(self, path, name):
        with open(path) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return line.split()[1]
        raise Failure(name + " not in " + path)

    def peak_rss_mb(self):
        return int(self.status("/proc/%d/status" % self.pid, "VmHWM")) / 1024.0

    def close(self):
        # The game first, then its X server; each bounded, each by its PID.
        if self.game and self.alive():
            try:
                self.tool("keydown", "Escape")
                self.game.wait(timeout=10)
            except (subprocess.TimeoutExpired, OSError):
                pass
            finally:
                self.tool("keyup", "Escape")
        for p in (self.game, self.xvfb):
            if p and p.poll() is None:
                p.kill()
                try:
                    p.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    pass
        if hasattr(self, "log"):
            self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)


def interval(game, seconds, walking):
    """CPU %, fps, wake-ups/s over `seconds` of standing or walking."""
    a = game.sample()
    if walking:
        keys = ("Right", "Left")
        end = a[0] + seconds
        turn = 0
        while time.monotonic() < end:
            k = keys[turn % 2]
            game.tool("keydown", k)
            time.sleep(min(1.0, max(0.0, end - time.monotonic())))
            game.tool("keyup", k)
            turn += 1
    else:
        time.sleep(seconds)
    b = game.sample()
    if not game.alive():
        raise Failure("the game ended while measured")
    span = b[0] - a[0]
    return {"cpu": 100.0 * (b[1] - a[1]) / span, "fps": (b[2] - a[2]) / span,
            "wakeups": (b[3] - a[3]) / span, "main cpu": 100.0 * (b[4] - a[4]) / span}


def one_run(build, counter_lib, polling, seconds):
    game = None
    try:
        game = Game(build, counter_lib, polling)
        game.press("v")
        deadline = time.time() + WAIT
        while not game.level_shown():
            if not game.alive():
                raise Failure("the game ended before the level")
            if time.time() > deadline:
                raise Failure("the level never came on screen")
            time.sleep(0.2)
        # The player has entered by now; a second for the X server and the
        # screenshots to settle.
        time.sleep(1.0)
        figures = {}
        for name, value in interval(game, seconds, False).items():
            figures["stand " + name] = value
        for name, value in interval(game, seconds, True).items():
            figures["walk " + name] = value
        figures["peak rss"] = game.peak_rss_mb()
        return figures
    finally:
        if game:
            game.close()


def spread(values, fmt):
    return " / ".join(fmt % v for v in (min(values), statistics.median(values), max(values)))


def main():
    args = sys.argv[1:]
    build, repetitions, seconds = "build", 5, 6.0
    i = 0
    while i < len(args):
        if args[i] == "--repetitions":
            repetitions = int(args[i + 1])
            i += 2
        elif args[i] == "--seconds":
            seconds = float(args[i + 1])
            i += 2
        elif args[i].startswith("-"):
            print(__doc__)
            return 2
        else:
            build = args[i]
            i += 1
    build = os.path.abspath(build)
    counter_lib = os.path.join(build, "bench", "frame_counter.so")
    for path in (os.path.join(build, "game", "fellwanders"), os.path.join(build, "DAT"),
                 counter_lib):
        if not os.path.exists(path):
            print("bench_game: %s is missing (build first)" % path)
            return 1
    results = {"sleeping": [], "polling": []}
    try:
        for r in range(repetitions):
            for wait in ("sleeping", "polling"):  # interleaved: the same load for both
                figures = one_run(build, counter_lib, wait == "polling", seconds)
                results[wait].append(figures)
                print("run %d, %s wait: %s" % (r + 1, wait, ", ".join(
                    "%s %.1f" % (k, v) for k, v in sorted(figures.items()))), flush=True)
    except (Failure, subprocess.TimeoutExpired) as e:
        print("bench_game: FAILED: %s" % e)
        return 1

    print("\nReal game under Xvfb, %d runs of each wait, interleaved (%d cores, load %s):"
          % (repetitions, os.cpu_count(), open("/proc/loadavg").read().split()[0]))
    print("  min / median / max")
    rows = [("CPU, standing", "stand cpu", "%.1f", "% of one core"),
            ("CPU, walking", "walk cpu", "%.1f", "% of one core"),
            ("main thread CPU, standing", "stand main cpu", "%.1f", "% of one core"),
            ("fps, standing", "stand fps", "%.2f", "frames/s"),
            ("fps, walking", "walk fps", "%.2f", "frames/s"),
            ("main thread wake-ups, standing", "stand wakeups", "%.0f", "/s"),
            ("main thread wake-ups, walking", "walk wakeups", "%.0f", "/s"),
            ("peak resident memory", "peak rss", "%.1f", "MB")]
    for wait in ("sleeping", "polling"):
        print("  %s wait:" % wait)
        for label, key, fmt, unit in rows:
            print("    %-32s %s %s" % (label, spread([f[key] for f in results[wait]], fmt),
                                       unit))
    print("  sleeping wait / polling wait, each pair of runs:")
    ratios = {}
    for label, key in (("CPU, standing", "stand cpu"), ("CPU, walking", "walk cpu"),
                       ("main thread CPU, standing", "stand main cpu")):
        ratios[key] = [s[key] / p[key] for s, p in zip(results["sleeping"], results["polling"])
                       if p[key] > 0]
        print("    %-32s %s" % (label, spread(ratios[key], "%.3f")))

    def verdict(ok):
        return "met" if ok else "MISSED"

    wake = statistics.median(f["stand wakeups"] for f in results["sleeping"])
    ratio = statistics.median(ratios["stand cpu"])
    fps = min(f[k] for f in results["sleeping"] for k in ("stand fps", "walk fps"))
    print("  targets (medians, sleeping wait):")
    print("    wake-ups standing <= 100/s: %.0f/s: %s" % (wake, verdict(wake <= 100)))
    print("    CPU standing at least 25 %% below the polling wait's: ratio %.3f: %s"
          % (ratio, verdict(ratio <= 0.75)))
    print("    30 fps held (every interval >= 29.5): lowest %.2f: %s"
          % (fps, verdict(fps >= 29.5)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
