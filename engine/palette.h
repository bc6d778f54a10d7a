// The engine's palette and colours.
#pragma once

#include <allegro.h>
#include <stdint.h>

extern PALETTE engine_palette;
extern uint8_t palette_locked;
extern uint8_t palette_from_program;
extern uint8_t palette_dirty;

// 1 when the file's palette was taken (see set_palette_rgb3), 0 when locked or unreadable.
int load_palette(const char* path);
void load_and_lock_palette(const char* path);
void lock_palette(int on);
// 256 x {r, g, b} in 0..63; returns whether a change is pending (0 when locked).
int set_palette_rgb3(const uint8_t* rgb);
// 256 x {r, g, b, unused}.
int set_palette_rgb4(const uint8_t* rgb);
void set_palette_color(int index, int r, int g, int b);
// Pixel value of an 8-bit-per-component colour in the current depth.
int make_color(int r, int g, int b);
void rotate_palette(int first, int count, int step);
