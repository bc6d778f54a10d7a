// Mouse and joystick state, copied from Allegro once per frame so that the
// bodies of one run pass all read the same values. Without a mouse or a
// joystick everything reads as idle.
#pragma once

#include <stdint.h>

struct CMOUSE {
    int x;  // pointer position in back-buffer coordinates
    int y;
    int graphic;  // pointer graphic; 0: no pointer
    int collection;
    int z;      // depth of the mouse layer
    int angle;  // thousandths of a degree
    int size;   // percent
    int flags;  // FLAG_MIRROR_H / FLAG_MIRROR_V
    int region;
    int draw_offset_x;  // pointer position to the graphic's left edge as drawn
    int draw_offset_y;
    int applied_speed;  // last speed handed to Allegro
    int applied_x;      // x written by the last update
    int applied_y;
    uint8_t left;    // 1 while held
    uint8_t middle;  // 4 while held
    uint8_t right;   // 2 while held
    int8_t speed;    // mouse speed wanted by the program
};

extern CMOUSE mouse_state;

enum { MAX_ENGINE_JOYSTICKS = 4 };

struct CJOYSTICK {
    uint8_t left;  // digital directions of the first stick
    uint8_t right;
    uint8_t up;
    uint8_t down;
    uint8_t button_count;
    uint8_t* buttons;  // button_count bytes, non-zero while held
};

extern CJOYSTICK joysticks[MAX_ENGINE_JOYSTICKS];
extern uint8_t joystick_ready;  // the joystick driver is installed

// Per-frame copy of the mouse; a program that wrote x, y or speed since the
// last update moves the pointer or changes the speed.
void update_mouse();
// Installs and calibrates the joysticks (no message, no waiting).
void init_joysticks();
// Per-frame copy of the joysticks.
void update_joysticks();
// Frees the button buffers.
void free_joysticks();
