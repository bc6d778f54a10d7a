// FPG graphic collections: loading a file of graphics into a collection
// slot of the registry, and bringing loaded bitmaps into the current mode.
#pragma once

#include <stdint.h>

struct BITMAP;

// 1 for an 8-bit collection file, 2 for a 16-bit one, 0 for anything else
// (also for a NULL path or a file that cannot be opened).
int fpg_kind(const char* path);
// Loads a whole collection; its id (1..999), or 0 on failure with nothing
// stored and no slot taken.
int load_fpg(const char* path);
// Releases collection id; ids that are not loaded are ignored.
void unload_fpg(int id);
// Replaces *bmp by a copy in the current colour depth, mask colour kept;
// 1 on success, 0 when the copy cannot be made (*bmp unchanged).
int convert_to_screen_depth(BITMAP** bmp);
// Rewrites the 8-bit *bmp from file_palette (256 x {r, g, b}, 0..63) to the
// nearest entries of the engine palette; index 0 stays transparent.
void remap_to_palette(BITMAP** bmp, const uint8_t* file_palette);
