#!/usr/bin/env python3
"""End-to-end runs of the game binary under Xvfb.

usage: e2e_game.py BINARY DATA_ROOT CASE OUT_DIR

Each case starts its own X server on a free display, runs the game from the
folder that holds DAT/ (or from an empty folder), presses keys with xdotool,
takes screenshots of the game window (saved as PNG in OUT_DIR) and checks
regions of them, then ends the game with ESC and checks the exit status.
Everything waits by polling; nothing sleeps a fixed time for a result. A case
fails within BOUND seconds whatever happens (below CTest's timeout), saying
what it waited for and what it saw last; the game is ended before its X server.
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

TITLE = "FELLWANDERS REMAKE, KESTO GAMES   - DEMO -"
WAIT = 60.0  # seconds before a poll gives up
# Seconds for a whole case, start-up and clean-up included; CMake sets it
# below the test's TIMEOUT.
BOUND = int(os.environ.get("E2E_BOUND", "200"))
STOP_WAIT = 5.0  # seconds a process has to end on SIGTERM before SIGKILL
# Past this the case fails, leaving the rest of BOUND to end the game and the
# server (SIGTERM, then SIGKILL, for each).
HARD_BOUND = BOUND - 4 * STOP_WAIT
step = "starting"  # what the case does now, for the message when the bound runs out


class Failure(Exception):
    pass


def stop(p):
    """SIGTERM, a bounded wait, then SIGKILL."""
    if p is None or p.poll() is not None:
        return
    p.terminate()
    try:
        p.wait(timeout=STOP_WAIT)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait(timeout=STOP_WAIT)


def start_xvfb(screen):
    """An X server on a display it chose itself: (its process, the display).
    The caller ends the process; it is ended here only when no display came."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as r:
        while not number.endswith(b"\n"):
            c = r.read(1)
            if not c:
                stop(xvfb)
                raise Failure("Xvfb gave no display")
            number += c
    return xvfb, ":" + number.decode().strip()


def wait_for_server(xvfb, env, deadline):
    """Until the display in env answers: the game cannot start without it."""
    while time.time() < deadline:
        if xvfb.poll() is not None:
            raise Failure("Xvfb ended (status %d)" % xvfb.returncode)
        r = subprocess.run(["xdpyinfo"], env=env, capture_output=True, timeout=10)
        if r.returncode == 0:
            return
        time.sleep(0.1)
    raise Failure("Xvfb does not answer on " + env["DISPLAY"])


def describe(img):
    """What a screenshot showed, for a failure message."""
    if img is None:
        return "no screenshot could be taken"
    box = img.lit_box()
    return "%d of %d sampled pixels lit, %d colours, lit box %s" % (
        img.lit(0, 0, img.w, img.h, step=4), ((img.w + 3) // 4) * ((img.h + 3) // 4),
        len(img.colours(0, 0, img.w, img.h)), box)


class Image:
    """A screenshot as rows of (r, g, b), read from an X window dump."""

    @classmethod
    def from_xwd(cls, xwd):
        """A window dump of a 24-bit TrueColor screen (what Xvfb gives here);
        None for anything else."""
        if len(xwd) < 100:
            return None
        f = struct.unpack(">25I", xwd[:100])
        header_size, version, pixmap_format, depth, w, h = f[0:6]
        byte_order, bits_per_pixel, bytes_per_line = f[7], f[11], f[12]
        masks, ncolors = f[14:17], f[19]
        if (version != 7 or pixmap_format != 2 or depth != 24 or bits_per_pixel != 32
                or masks != (0xFF0000, 0xFF00, 0xFF)):
            return None
        start = header_size + 12 * ncolors
        data = xwd[start:start + h * bytes_per_line]
        if len(data) < h * bytes_per_line:
            return None
        rows = [data[y * bytes_per_line:y * bytes_per_line + w * 4] for y in range(h)]
        pixels = b"".join(rows)
        rgb = bytearray(w * h * 3)
        # LSBFirst: blue, green, red, pad in each 32-bit pixel.
        r, g, b = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[r::4], pixels[g::4], pixels[b::4]
        img = cls()
        img.w, img.h, img.data, img.xwd = w, h, bytes(rgb), xwd
        return img

    def pixel(self, x, y):
        i = (y * self.w + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def lit(self, x0, y0, x1, y1, step=1):
        """Pixels in [x0, x1) x [y0, y1) that are not black."""
        n = 0
        for y in range(max(0, y0), min(self.h, y1), step):
            row = y * self.w * 3
            for x in range(max(0, x0), min(self.w, x1), step):
                i = row + x * 3
                if self.data[i] > 16 or self.data[i + 1] > 16 or self.data[i + 2] > 16:
                    n += 1
        return n

    def lit_box(self):
        xs, ys = [], []
        for y in range(self.h):
            for x in range(self.w):
                r, g, b = self.pixel(x, y)
                if r > 16 or g > 16 or b > 16:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs), max(ys)

    def colours(self, x0, y0, x1, y1, step=4):
        return {self.pixel(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step)}


class Run:
    def __init__(self, binary, cwd, out_dir, screen="1024x768x24"):
        self.out_dir = out_dir
        self.shots = 0
        self.deadline = time.time() + HARD_BOUND - 10
        self.home = tempfile.mkdtemp(prefix="e2e_game_home_")
        self.sound_file = os.path.join(self.home, "sound.raw")
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write('pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n'
                    % self.sound_file)
        self.xvfb = None
        self.game = None
        self.log = None
        self.picture_window = None
        try:
            self.start(binary, cwd, screen)
        except BaseException:
            self.close()  # what was started is ended before the failure is told
            raise

    def start(self, binary, cwd, screen):
        self.xvfb, display = start_xvfb(screen)
        self.env = dict(os.environ, DISPLAY=display, HOME=self.home)
        self.env.pop("ALLEGRO", None)
        wait_for_server(self.xvfb, self.env, self.until())
        # Under the sanitizer build the exit status must stay the game's own;
        # leaks are the unit tests' job (Allegro's X start-up keeps a few bytes).
        opts = self.env.get("ASAN_OPTIONS", "")
        self.env["ASAN_OPTIONS"] = (opts + ":" if opts else "") + "detect_leaks=0"
        self.log = open(os.path.join(self.out_dir, "game.log"), "wb")
        # Allegro's X11 start-up now and then fails when many servers and
        # programs start in the same instant (a loaded parallel test run);
        # the game's own code has not run then. Such a start is tried again,
        # and said so; anything after the window opened is never retried.
        for attempt in range(3):
            self.game = subprocess.Popen([binary], cwd=cwd, env=self.env, stdout=self.log,
                                         stderr=subprocess.STDOUT)
            try:
                self.window = self.find_window()
                break
            except Failure as e:
                if attempt == 2 or self.game.poll() is None:
                    raise
                print("start %d: %s; starting again" % (attempt + 1, e))

    def until(self, seconds=WAIT):
        """The end of a poll of at most seconds, within the case's bound."""
        return min(time.time() + seconds, self.deadline)

    def tool(self, *args, timeout=WAIT):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                              timeout=timeout, text=True)

    def find_window(self):
        deadline = self.until()
        while time.time() < deadline:
            if self.game.poll() is not None:
                alive = subprocess.run(["xdpyinfo"], env=self.env, capture_output=True,
                                       timeout=10).returncode == 0
                raise Failure("the game ended before it opened its window (status %d); "
                              "display %s %s" % (self.game.returncode, self.env["DISPLAY"],
                                                 "answers" if alive else "is gone"))
            r = self.tool("search", "--name", "^" + TITLE + "$", timeout=10)
            ids = r.stdout.split()
            if ids:
                return ids[-1]
            time.sleep(0.1)
        raise Failure("no window titled %r" % TITLE)

    def info(self, window):
        r = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True,
                           text=True, timeout=10)
        vals = {}
        for line in r.stdout.splitlines():
            if ":" in line:
                k, v = line.split(":", 1)
                vals[k.strip()] = v.strip()
        return vals

    def surface(self):
        """The window that shows the picture: the titled window, or in full
        screen the 640 x 480 window inside Allegro's full-screen window.
        Returns (id, x, y)."""
        r = self.tool("search", "--onlyvisible", "--name", "", timeout=10)
        for w in [self.window] + r.stdout.split():
            v = self.info(w)
            if (v.get("Map State") == "IsViewable" and v.get("Width") == "640"
                    and v.get("Height") == "480"):
                return w, int(v["Absolute upper-left X"]), int(v["Absolute upper-left Y"])
        return None, 0, 0

    def full_screen(self):
        """Allegro's full-screen window: override-redirect, the size of the screen."""
        r = self.tool("search", "--onlyvisible", "--name", "", timeout=10)
        for w in r.stdout.split():
            v = self.info(w)
            if (v.get("Override Redirect State") == "yes"
                    and v.get("Map State") == "IsViewable"):
                return True
        return False

    def press(self, key):
        w, _, _ = self.surface()
        self.tool("windowfocus", w or self.window, timeout=10)
        # Held for a tenth of a second, as a finger does: the game reads the
        # key state once per frame.
        self.tool("keydown", key, timeout=10)
        time.sleep(0.1)
        self.tool("keyup", key, timeout=10)

    def mapped(self):
        r = subprocess.run(["xwininfo", "-id", self.window], env=self.env, capture_output=True,
                           text=True, timeout=10)
        return "IsViewable" in r.stdout

    def geometry(self):
        r = self.tool("getwindowgeometry", "--shell", self.window, timeout=10)
        vals = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
        return int(vals.get("WIDTH", 0)), int(vals.get("HEIGHT", 0))

    def shot(self, name=None):
        """The picture as an Image, or None while the screen changes (a mode
        set). Only the window that shows it is read, and without a converter,
        so that a poll stays quick on a loaded machine: a fade's black
        moment lasts under a second."""
        for _ in range(2):
            if not self.picture_window:
                self.picture_window, _, _ = self.surface()
                if not self.picture_window:
                    return None
            xwd = subprocess.run(["xwd", "-silent", "-id", self.picture_window], env=self.env,
                                 capture_output=True, timeout=30)
            img = Image.from_xwd(xwd.stdout) if xwd.returncode == 0 else None
            if img and (img.w, img.h) == (640, 480):
                break
            self.picture_window = None  # unmapped or another size: look again
        else:
            return None
        if name:
            self.save(img, name)
        return img

    def save(self, img, name):
        """The screenshot as a numbered PNG in the output folder."""
        self.shots += 1
        subprocess.run(["convert", "xwd:-", os.path.join(
            self.out_dir, "%02d_%s.png" % (self.shots, name))],
            input=img.xwd, capture_output=True, timeout=30)

    def wait_for(self, what, test, name=None):
        global step
        step = "waiting for " + what
        start = time.time()
        deadline = self.until()
        img = None
        while time.time() < deadline:
            if self.game.poll() is not None:
                raise Failure("the game ended (status %d) while waiting for %s; last seen: %s"
                              % (self.game.returncode, what, describe(img)))
            img = self.shot()
            if img and test(img):
                if name:
                    self.save(img, name)
                return img
            time.sleep(0.05)
        self.shot("timeout_" + what.replace(" ", "_"))
        raise Failure("timed out after %.0f s waiting for %s; last seen: %s"
                      % (time.time() - start, what, describe(img)))

    def end_with_escape(self):
        global step
        step = "ending the game with ESC"
        deadline = self.until()
        while self.game.poll() is None and time.time() < deadline:
            self.press("Escape")
            try:
                self.game.wait(timeout=1.0)
            except subprocess.TimeoutExpired:
                pass
        if self.game.poll() is None:
            raise Failure("ESC did not end the game")
        if self.game.returncode != 0:
            raise Failure("exit status %d after ESC" % self.game.returncode)

    def close(self):
        signal.alarm(0)  # the clean-up has a bound of its own
        # The game first, while its X server still answers it.
        stop(self.game)
        stop(self.xvfb)
        if self.log:
            self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)


# ------------------------------------------------------------------ checks

def question_shown(img):
    """The question alone: one line of text centred on (320, 240)."""
    box = img.lit_box()
    if not box:
        return False
    x0, y0, x1, y1 = box
    return (abs((x0 + x1) / 2 - 320) <= 4 and abs((y0 + y1) / 2 - 240) <= 4
            and x1 - x0 > 300 and y1 - y0 <= 8)


def black(img):
    return img.lit(0, 0, img.w, img.h, step=4) == 0


def picture_shown(img):
    """A picture faded in: part of the screen lit, in many colours."""
    lit = img.lit(0, 0, img.w, img.h, step=4)
    return lit > 0.03 * (160 * 120) and len(img.colours(0, 0, img.w, img.h)) > 20


def faded_out(img):
    return img.lit(0, 0, img.w, img.h, step=4) < 0.002 * (160 * 120)


def check_window_size(run):
    w, h = run.geometry()
    if (w, h) != (640, 480):
        raise Failure("window is %dx%d, not 640x480" % (w, h))


# ------------------------------------------------------------------- cases

def case_question(run, _):
    img = run.wait_for("the question", question_shown, "question")
    check_window_size(run)
    run.end_with_escape()


def case_title_pictures(run, _):
    run.wait_for("the question", question_shown, "question")
    run.press("v")
    run.wait_for("the black pause", black, "pause")
    # Three title pictures, then the level card: each faded in from black.
    shown = []
    for name in ("picture_1", "picture_2", "picture_3", "card"):
        img = run.wait_for(name, picture_shown, name)
        if shown and img.data == shown[-1].data:
            raise Failure(name + " is the picture before it again")
        shown.append(img)
        run.wait_for("the fade after " + name, faded_out)
    run.end_with_escape()


def case_full_screen(run, _):
    run.wait_for("the question", question_shown, "question")
    if run.full_screen() or not run.mapped():
        raise Failure("full screen before P on a desktop larger than the picture")
    run.press("p")
    run.wait_for("a title picture", picture_shown, "picture_after_p")
    # Allegro's X11 full screen: a window over the whole screen with the
    # picture centred in it. A server that refuses it leaves the game in its
    # 640 x 480 window instead; both must show the picture.
    if run.full_screen():
        if run.mapped():
            raise Failure("full screen with the titled window still shown")
        _, x, y = run.surface()
        if (x, y) != (192, 144):
            raise Failure("full-screen picture at %d, %d, not centred" % (x, y))
    else:
        if not run.mapped():
            raise Failure("neither full screen nor the window after P")
        check_window_size(run)
    run.end_with_escape()


def case_small_desktop(run, _):
    # A desktop no larger than the picture: full screen from the start.
    run.wait_for("the question", question_shown, "question_full_screen")
    if run.mapped() or not run.full_screen():
        raise Failure("not full screen on a 640 x 480 desktop")
    run.press("p")
    run.wait_for("a title picture", picture_shown, "picture_full_screen")
    run.end_with_escape()


def case_escape_at_question(run, _):
    run.wait_for("the question", question_shown)
    run.end_with_escape()


def case_escape_in_pause(run, _):
    run.wait_for("the question", question_shown)
    run.press("v")
    run.wait_for("the black pause", black, "pause")
    run.end_with_escape()


def case_escape_in_titles(run, _):
    run.wait_for("the question", question_shown)
    run.press("v")
    run.wait_for("a title picture", picture_shown, "picture")
    run.end_with_escape()


def case_missing_dat(run, _):
    run.wait_for("the question", question_shown, "question_no_dat")
    run.press("v")
    run.wait_for("the black pause", black)
    # Nothing to show, but the game runs on.
    for _ in range(20):
        run.shot()
    if run.game.poll() is not None:
        raise Failure("the game ended without its data")
    run.end_with_escape()


CASES = {
    "question": (case_question, "1024x768x24", True),
    "title_pictures": (case_title_pictures, "1024x768x24", True),
    "full_screen": (case_full_screen, "1024x768x24", True),
    "small_desktop": (case_small_desktop, "640x480x24", True),
    "escape_at_question": (case_escape_at_question, "1024x768x24", True),
    "escape_in_pause": (case_escape_in_pause, "1024x768x24", True),
    "escape_in_titles": (case_escape_in_titles, "1024x768x24", True),
    "missing_dat": (case_missing_dat, "1024x768x24", False),
}


def arm_time_bound(name):
    """Whatever still runs at HARD_BOUND seconds fails there, wherever it
    waits; Run.close disarms it."""
    def expired(*_):
        raise Failure("the case's bound of %d s ran out while %s" % (HARD_BOUND, step))
    signal.signal(signal.SIGALRM, expired)
    signal.alarm(int(HARD_BOUND))


def run_case(name, out_dir, start, play, tidy=None):
    """Runs one case under its time bound: start() gives the Run, play(run)
    checks it; the game and its X server are always ended, then tidy() runs.
    Returns the exit status and prints the verdict."""
    run = None
    arm_time_bound(name)
    try:
        run = start()
        play(run)
        print("%s: passed (screenshots in %s)" % (name, out_dir))
        return 0
    except (Failure, subprocess.TimeoutExpired) as e:
        print("%s: FAILED: %s" % (name, e))
        return 1
    finally:
        if run:
            run.close()
        if tidy:
            tidy()


def main():
    if len(sys.argv) != 5 or sys.argv[3] not in CASES:
        print(__doc__)
        print("cases: " + ", ".join(CASES))
        return 2
    binary, data_root, name, out_dir = sys.argv[1:]
    out_dir = os.path.join(out_dir, name)
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    case, screen, with_dat = CASES[name]
    empty = None
    if with_dat:
        cwd = data_root
        if not os.path.isdir(os.path.join(data_root, "DAT")):
            print("no DAT/ in " + data_root)
            return 1
    else:
        empty = tempfile.mkdtemp(prefix="e2e_game_nodat_")
        cwd = empty
    return run_case(name, out_dir,
                    lambda: Run(os.path.abspath(binary), cwd, out_dir, screen),
                    lambda run: case(run, out_dir),
                    lambda: empty and shutil.rmtree(empty, ignore_errors=True))


if __name__ == "__main__":
    sys.exit(main())
