// The engine object and the engine's single global records.
#pragma once

#include "proctable.h"
#include "resources.h"

struct CENGINE {
    CENGINE();
    int argc;
    char** argv;
    float frames_per_second;
    int last_scancode;  // last_key >> 8, 0 when no key this frame
    int last_key;       // readkey value of the key read this frame, 0 when none
};

// Sine and cosine of whole degrees 0 to 360.
extern float sine_table[361];
extern float cosine_table[361];

// Constructed in this order, in one translation unit.
extern CRESOURCES resources;
extern CSPAWNQUEUE spawn_queue;
extern CPROCTABLE process_table;
extern CENGINE engine;
