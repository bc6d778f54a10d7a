// The engine's single global records. They live in this one file so that
// C++ constructs them in this order and destroys them in the reverse: the
// process table goes before the spawn queue, and both after main returns.
#include <math.h>

#include "core.h"

float sine_table[361];
float cosine_table[361];

CRESOURCES resources;
CSPAWNQUEUE spawn_queue;
CPROCTABLE process_table;
CENGINE engine;

CENGINE::CENGINE() : argc(0), argv(0), frames_per_second(0), last_scancode(0), last_key(0) {
    for (int i = 0; i <= 360; i++) {
        double a = i * 3.141592653589793 / 180;
        sine_table[i] = (float)sin(a);
        cosine_table[i] = (float)cos(a);
    }
}
