// How a run ends when the desktop ends it rather than the player.
#pragma once

// SIGTERM, SIGINT and SIGHUP only ask the frame loop to quit, as the close
// button does. Replaces Allegro's own handler for them, which shuts Allegro
// down inside the signal and can deadlock there: call after Allegro starts.
void install_quit_signals();
// A broken connection to the X server ends the process at once with one line
// on stderr and status 1, without running Allegro's shutdown again (Xlib's
// own handler calls exit, whose atexit shutdown then waits on the display).
void install_display_lost_handler();
