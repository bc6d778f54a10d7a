// Small helpers that several engine sources share. Internal: engine.h does
// not include this header, and programs do not see these names.
#pragma once

#include <allegro.h>
#include <stdint.h>

// v saturated to the range of int.
inline int clamp_int(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v;
}

// Bytes one pixel takes in a colour depth of 8, 15, 16, 24 or 32 bits.
inline int bytes_per_pixel(int depth) {
    return (depth + 1) / 8;
}

// Turns clipping on for b with the rectangle x0..x1, y0..y1, both ends
// included, as Allegro's set_clip_rect takes them.
void clip_to_rect(BITMAP* b, int x0, int y0, int x1, int y1);
// Clips b to regions[region] (right and bottom edges included) when region
// is 0 to 32, else to the whole of b.
void clip_to_region(BITMAP* b, int region);

// Allegro's 16.16 angle for a turn of k binary degrees (256 to the circle),
// wrapped into one turn first so the shift never sees a negative or
// oversized value.
fixed binary_angle(int64_t k);
// Allegro's rotated and scaled sprite with its top-left corner at (x, y):
// Allegro's own inline wrappers shift the position left as an int,
// undefined for negative positions in C++17, so the fixed-point arguments
// are worked out here in 64 bits and the draw is dropped when they do not fit.
void rotated_sprite(BITMAP* target, BITMAP* sprite, int64_t x, int64_t y, fixed angle, fixed scale,
                    int v_flip);
