// Masked sprite copies for unrotated, unscaled graphics: the pixels of
// Allegro's draw_sprite, draw_sprite_h_flip, draw_sprite_v_flip and
// draw_sprite_vh_flip, written a row at a time with vector compares.
#pragma once

struct BITMAP;

// Draws sprite with its top-left corner at (x, y) on target, mirrored left
// to right with h_flip and top to bottom with v_flip, leaving the mask
// colour of the depth transparent, inside target's clip rectangle (the
// whole bitmap when clipping is off). Only memory sprites onto memory or
// system bitmaps of the same kind are handled: 0 for anything else, with
// nothing drawn, so that the caller can use Allegro's routine instead.
int fast_masked_sprite(BITMAP* target, BITMAP* sprite, int x, int y, int h_flip, int v_flip);

// Blends sprite at (x, y) onto target with Allegro's translucency blender
// as draw_trans_sprite does, mask colour transparent, inside target's clip
// rectangle. Only 16-bit memory sprites onto memory or system bitmaps of the
// same kind while set_trans_blender's blender is in force: 0 for anything
// else, with nothing drawn.
int fast_trans_sprite(BITMAP* target, BITMAP* sprite, int x, int y);
