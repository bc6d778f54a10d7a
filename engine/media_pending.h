// Declarations of engine globals and operations that other areas define
// (video modes, palettes, the frame loop, graphic editing). Temporary: the
// real headers replace this file once they are in the tree.
#pragma once

#include <allegro.h>
#include <stdint.h>

extern BITMAP* back_buffer;
extern BITMAP* scroll_cache;
extern int current_depth;
extern int mask_color;
extern int text_color;
extern uint8_t c16_recode;
extern int buffer_width;
extern int buffer_height;
BITMAP* create_buffer_bitmap(int w, int h);
BITMAP* create_work_bitmap(int w, int h);

extern PALETTE engine_palette;
extern uint8_t palette_locked;
int set_palette_rgb3(const uint8_t* rgb);

extern void (*pre_draw_hook)();
extern void (*scroll_layer_hook)(int z, int* done);
extern void (*text_layer_hook)(int* pending);
extern uint8_t sound_installed;

int create_graphic(int w, int h, int cx, int cy, int color);
