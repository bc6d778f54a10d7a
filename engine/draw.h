// Drawing one process and presenting the frame.
#pragma once

#include <stdint.h>

struct BITMAP;
class CPROCESS;
struct CMOUSE;

// Which members of a process draw_process takes.
enum DRAW_SOURCE {
    DRAW_CURRENT = 0,   // current members, placed by coord_space
    DRAW_PREVIOUS = 1,  // the previous-frame copies
    DRAW_CENTRED = 3,   // current picture, centred in a bitmap of the bounds' size
};

// The blender for translucency in modes above 8 bits (CPROCESS::blend_mode).
enum BLEND_MODE {
    BLEND_TRANS = 0,
    BLEND_ADD = 1,
    BLEND_BURN = 2,
    BLEND_COLOR = 3,
    BLEND_DIFFERENCE = 4,
    BLEND_DISSOLVE = 5,
    BLEND_DODGE = 6,
    BLEND_HUE = 7,
    BLEND_INVERT = 8,
    BLEND_LUMINANCE = 9,
    BLEND_MULTIPLY = 10,
    BLEND_SATURATION = 11,
    BLEND_SCREEN = 12,
};

// While set, control point 0 of a graphic is its centre for placement.
extern uint8_t use_control_points;

// Scratch bitmaps of translucent drawing; made on demand, gone at a mode set.
extern BITMAP* trans_scratch;
extern BITMAP* trans_backdrop;

// Draws p's graphic onto target, with (origin_x, origin_y) of the back
// buffer at target's top-left corner. NULL p or target: nothing.
void draw_process(CPROCESS* p, BITMAP* target, int source, int origin_x, int origin_y);

// Makes or grows the translucency scratch bitmaps for p's bounds.
void prepare_trans_scratch(CPROCESS* p);
// The same at the back buffer's size.
void prepare_trans_scratch_full();
// Blends the part of sprite that holds p (drawn with DRAW_CENTRED) onto target.
void draw_process_translucent(CPROCESS* p, BITMAP* sprite, BITMAP* target);
// Draws p as the draw pass does: opaque, or translucent through the scratch.
void draw_process_on_back_buffer(CPROCESS* p);

// Selects the blender of BLEND_MODE mode with these values (each a byte);
// a call equal to the one in force does not reach the library.
void set_blend_mode(int r, int g, int b, int a, int mode);
// Forgets the blender in force (a mode set chose its own).
void forget_blend_mode();
// How many times set_blend_mode has reached the library (for tests).
extern unsigned long blend_mode_library_calls;

// Shows the back buffer on the screen (or hands it to present_hook).
void present_frame();

// Draws the mouse pointer graphic of m onto target.
void draw_mouse_pointer(CMOUSE* m, BITMAP* target);
