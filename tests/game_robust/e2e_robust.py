#!/usr/bin/env python3
"""The real game under Xvfb with a damaged data file, and the window's close
button.

usage: e2e_robust.py BINARY DATA_ROOT SEND_CLOSE CASE OUT_DIR

damaged:FILE:DAMAGE   DAT/FILE missing, cut to half its length or overwritten
                      with random bytes (DAMAGE missing, half, random): the
                      game answers the question, shows the titles, goes on
                      into play, walks, and ends on ESC with status 0. Half
                      of Pro.fpg still shows the player.
close_at_question     WM_DELETE_WINDOW while the question is shown: status 0.
close_in_play         WM_DELETE_WINDOW while the level is played: status 0.

Builds on the runner of tests/e2e_game (its Xvfb, screenshots and checks).
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e_game"))
import e2e_game  # noqa: E402
from e2e_game import (Failure, Run, faded_out, picture_shown, question_shown,  # noqa: E402
                      run_case)


def damaged_copy(data_root, name, damage):
    """A folder holding DAT/ with every file linked but name, which is damaged."""
    root = tempfile.mkdtemp(prefix="e2e_robust_dat_")
    src = os.path.join(data_root, "DAT")
    dst = os.path.join(root, "DAT")
    os.makedirs(dst)
    names = sorted(os.listdir(src))
    if name not in names:
        raise Failure("no DAT/%s in %s" % (name, data_root))
    for n in names:
        if n != name:
            os.symlink(os.path.join(src, n), os.path.join(dst, n))
            continue
        if damage == "missing":
            continue
        with open(os.path.join(src, n), "rb") as f:
            data = f.read()
        if damage == "half":
            data = data[:len(data) // 2]
        elif damage == "random":
            rnd = random.Random(n)  # the same bytes in every run
            data = bytes(rnd.getrandbits(8) for _ in range(len(data)))
        else:
            raise Failure("unknown damage " + damage)
        with open(os.path.join(dst, n), "wb") as f:
            f.write(data)
    return root


def near(pixel, colour, tolerance=8):
    return all(abs(p - c) <= tolerance for p, c in zip(pixel, colour))


def player_shown(img):
    """The hero's green hood and his skin in the play area: colours the
    level and the enemies do not hold."""
    hood = skin = 0
    for y in range(0, min(img.h, 320)):
        for x in range(img.w):
            p = img.pixel(x, y)
            hood += near(p, (0x3d, 0x9b, 0x45))
            skin += near(p, (0xf2, 0xc0, 0x96))
    return hood >= 10 and skin >= 5


def to_play(run):
    """The question answered, the three title pictures and the level card
    seen and gone, then the level's screen: the display at least."""
    run.wait_for("the question", question_shown, "question")
    run.press("v")
    for name in ("picture_1", "picture_2", "picture_3", "card"):
        run.wait_for(name, picture_shown)
        run.wait_for("the fade after " + name, faded_out)
    return run.wait_for("the level", picture_shown, "level")


def walk(run):
    """Right held for a while, and a shot: play goes on."""
    w, _, _ = run.surface()
    run.tool("windowfocus", w or run.window, timeout=10)
    run.tool("keydown", "Right", timeout=10)
    for _ in range(10):
        run.shot()
        if run.game.poll() is not None:
            raise Failure("the game ended during play (status %d)" % run.game.returncode)
    run.tool("keyup", "Right", timeout=10)
    run.press("z")
    run.shot("played")


def close_and_check(run, send_close):
    """The window manager's close message until the game has gone; status 0."""
    deadline = run.until()
    while run.game.poll() is None and time.time() < deadline:
        r = subprocess.run([send_close, run.window], env=run.env, capture_output=True, timeout=10)
        if r.returncode != 0:
            raise Failure("send_close failed")
        try:
            run.game.wait(timeout=1.0)
        except subprocess.TimeoutExpired:
            pass
    if run.game.poll() is None:
        raise Failure("the close button did not end the game")
    if run.game.returncode != 0:
        raise Failure("exit status %d after the close button" % run.game.returncode)


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        return 2
    binary, data_root, send_close, name, out_dir = sys.argv[1:]
    out_dir = os.path.join(out_dir, name.replace(":", "_"))
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    if not name.startswith("damaged:") and name not in ("close_at_question", "close_in_play"):
        print(__doc__)
        return 2
    copies = []

    def start():
        cwd = data_root
        if name.startswith("damaged:"):
            _, file_name, damage = name.split(":")
            copies.append(damaged_copy(data_root, file_name, damage))
            cwd = copies[0]
        return Run(os.path.abspath(binary), cwd, out_dir)

    def play(run):
        if name == "close_at_question":
            run.wait_for("the question", question_shown, "question")
            close_and_check(run, send_close)
        elif name == "close_in_play":
            to_play(run)
            walk(run)
            close_and_check(run, send_close)
        else:
            to_play(run)
            if name == "damaged:Pro.fpg:half":
                # The player's graphics lie in the first half of the file:
                # he appears after the opening pause, where he starts.
                run.wait_for("the player", player_shown, "player")
            walk(run)
            run.end_with_escape()

    def tidy():
        for c in copies:
            shutil.rmtree(c, ignore_errors=True)

    return run_case(name, out_dir, start, play, tidy)


if __name__ == "__main__":
    sys.exit(main())
