// Mouse and joystick state, copied once per frame.
// Placeholder until the real input module lands: the record is complete,
// the operations in input_stub.cpp do nothing yet.
#pragma once

#include <stdint.h>

struct CMOUSE {
    int x;
    int y;
    int graphic;  // 0: no pointer drawn
    int collection;
    int z;  // depth of the mouse layer
    int angle;
    int size;
    int flags;
    int region;
    int draw_offset_x;
    int draw_offset_y;
    int applied_speed;
    int applied_x;
    int applied_y;
    uint8_t left;
    uint8_t middle;
    uint8_t right;
    int8_t speed;
};

extern CMOUSE mouse_state;

void update_mouse();
void init_joysticks();
void update_joysticks();
void free_joysticks();
