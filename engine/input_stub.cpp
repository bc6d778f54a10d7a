// Stand-in for the input module so that the loop links and runs: the mouse
// record with its start values and per-frame updates that do nothing.
// Replaced by the real input module.
#include "input.h"

CMOUSE mouse_state = {0, 0, 0, 1, -512, 0, 100, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2};

void update_mouse() {}
void init_joysticks() {}
void update_joysticks() {}
void free_joysticks() {}
