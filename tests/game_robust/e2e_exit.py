#!/usr/bin/env python3
"""The real game under Xvfb ended from outside during play, as a desktop ends
it: by a signal, by the loss of its X server, or both at once.

usage: e2e_exit.py BINARY DATA_ROOT CASE OUT_DIR

SIGTERM, SIGINT, SIGHUP   the signal during play: the run ends through the
                          frame loop's exit sequence, status 0, within 2 s.
x_lost                    the X server killed under the game: the game is
                          gone within 5 s, status 1, and says once on stderr
                          that the display was lost.
SIGTERM+x_lost            SIGTERM and the server's end at once: gone within
                          5 s, status 0 or 1 (never killed, never hung).

Builds on the runners of tests/e2e_game and tests/game_robust.
"""
import os
import shutil
import signal
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e_game"))
sys.path.insert(0, here)
from e2e_game import Failure, Run, run_case  # noqa: E402
from e2e_robust import to_play  # noqa: E402

DISPLAY_LOST = "display lost: the connection to the X server broke"

# case: (signal to the game or None, how the server ends or None, seconds, statuses)
CASES = {
    "SIGTERM": (signal.SIGTERM, None, 2.0, (0,)),
    "SIGINT": (signal.SIGINT, None, 2.0, (0,)),
    "SIGHUP": (signal.SIGHUP, None, 2.0, (0,)),
    "x_lost": (None, signal.SIGKILL, 5.0, (1,)),
    "SIGTERM+x_lost": (signal.SIGTERM, signal.SIGTERM, 5.0, (0, 1)),
}


def gone_within(game, seconds):
    """Seconds until the game has ended, or None if it still runs after seconds."""
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        if game.poll() is not None:
            return time.monotonic() - start
        time.sleep(0.01)
    return None if game.poll() is None else time.monotonic() - start


def end_from_outside(run, case):
    sig, server_end, seconds, statuses = CASES[case]
    # Walking, so that the frame loop has bodies, sound and drawing going on.
    w, _, _ = run.surface()
    run.tool("windowfocus", w or run.window, timeout=10)
    run.tool("keydown", "Right", timeout=10)
    if run.game.poll() is not None:
        raise Failure("the game ended before it was ended (status %d)" % run.game.returncode)
    if sig is not None:
        run.game.send_signal(sig)
    if server_end is not None:
        run.xvfb.send_signal(server_end)
    took = gone_within(run.game, seconds)
    if took is None:
        raise Failure("the game still runs %.0f s after %s" % (seconds, case))
    status = run.game.returncode
    print("%s: the game ended after %.2f s with status %d" % (case, took, status))
    if status not in statuses:
        raise Failure("exit status %d after %s, expected %s" % (
            status, case, " or ".join(str(s) for s in statuses)))
    run.log.flush()
    with open(run.log.name, "rb") as f:
        lines = f.read().decode(errors="replace").splitlines()
    lost = sum(1 for line in lines if line == DISPLAY_LOST)
    expected = 1 if status == 1 else 0
    if lost != expected:
        raise Failure("%d lines %r on stderr, expected %d" % (lost, DISPLAY_LOST, expected))


def main():
    if len(sys.argv) != 5 or sys.argv[3] not in CASES:
        print(__doc__)
        return 2
    binary, data_root, name, out_dir = sys.argv[1:]
    out_dir = os.path.join(out_dir, name.replace("+", "_"))
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)

    def play(run):
        to_play(run)
        end_from_outside(run, name)

    return run_case(name, out_dir, lambda: Run(os.path.abspath(binary), data_root, out_dir), play)


if __name__ == "__main__":
    sys.exit(main())
