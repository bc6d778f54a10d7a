// Headless frames for game tests: Allegro without a display, a 16-bit
// memory back buffer of 640 x 480 and the real DAT/ of the build tree. A
// test builds processes, then steps frames by hand exactly as the frame
// loop does, choosing the keys of every frame.
#pragma once

#include <allegro.h>

#include <vector>

class CPROCESS;

namespace game_test {

// Once per test program: Allegro with SYSTEM_NONE, 16-bit colour, a video
// platform that accepts every mode (no X needed), the working directory at
// the folder that holds DAT/, and a fixed random seed. Safe to call again.
void start();

// Back to the program's first frame, in the folder that holds DAT/: every process and queued
// process destroyed, the registry, texts, scrolls and game globals emptied, the 640 x 480 back
// buffer set up with video_ready, the seed fixed again.
void reset();

// The folder that holds the generated DAT/.
const char* data_root();

// What the keyboard does in one frame.
struct Keys {
    std::vector<int> held;  // scan codes down in key[] while the bodies run
    int press = 0;          // scan code read from the key buffer after the run pass
    int ascii = 0;          // its character
};

// One frame of the frame loop: key[] from keys.held, the 10 ms timers, the
// run pass, the key read for the next frame, the back buffer cleared (or
// the background), list upkeep with the draw snapshot, the pre-draw hook
// and the draw pass into the back buffer. Returns 0 when the frame loop
// would have ended in this frame (no video mode, no process left).
int frame(const Keys& keys = Keys());
// n frames with no key; returns 0 at the first frame that would end the loop.
int frames(int n);

// Frames stepped since reset().
int frame_count();

// The display cards the game asked the platform for since reset(), in order
// (DISPLAY_FULLSCREEN 1, DISPLAY_WINDOWED 2).
const std::vector<int>& mode_requests();
// Make the fake platform refuse full-screen cards (a server that cannot
// switch modes), or report a desktop of w x h (0 x 0: unreadable).
void refuse_fullscreen(bool on);
void set_desktop(int w, int h);

// Processes listed in the table whose type name is exactly name.
int count_listed(const char* name);
// The first listed process of that exact type name, or NULL.
CPROCESS* find_listed(const char* name);
// Processes waiting in the spawn queue.
int count_queued();

// Pixel of the back buffer as 8-bit r, g, b.
void pixel_rgb(int x, int y, int* r, int* g, int* b);
// Pixels in the rectangle whose colour is not black.
int lit_pixels(int x0, int y0, int x1, int y1);

}  // namespace game_test
