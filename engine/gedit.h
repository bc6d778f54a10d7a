// Graphics changed at run time: new graphics, copies, pixels, recolouring
// and the background picture. A graphic is a reference (collection, code);
// a missing graphic makes an operation do nothing or answer 0. Nothing here
// ever writes outside a bitmap, whatever the coordinates.
#pragma once

struct BITMAP;

// A new system graphic of w x h filled with color, centred at (cx, cy);
// its code (SYSTEM_CODE_BASE and up), or 0.
int create_graphic(int w, int h, int cx, int cy, int color);
// Registers a bitmap the program made as a system graphic; the registry then
// owns it. Its code, or 0 (the bitmap stays the caller's).
int add_graphic_bitmap(BITMAP* bmp);

// The pixel at (x, y) in the graphic's own depth; 0 outside it or when the
// graphic is missing.
int get_graphic_pixel(int collection, int code, int x, int y);
// Nothing when color < 0 or (x, y) lies outside the graphic.
void put_graphic_pixel(int collection, int code, int x, int y, int color);

// src over dst with its top-left corner at (x, y), mask colour skipped,
// clipped to dst.
void put_graphic_in_graphic(int collection, int dst_code, int src_code, int x, int y);
// The w x h block at (src_x, src_y) of src over dst at (dst_x, dst_y), masked.
void copy_graphic_block(int collection, int dst_code, int dst_x, int dst_y, int src_code, int src_x,
                        int src_y, int w, int h);
// Blended, lit and gouraud-lit puts at (x, y); only in modes above 8 bits.
void put_graphic_translucent_in_graphic(int collection, int dst_code, int src_code, int x, int y,
                                        int mode, int alpha);
void put_graphic_lit_in_graphic(int collection, int dst_code, int src_code, int x, int y, int r,
                                int g, int b, int level);
void put_graphic_gouraud_in_graphic(int collection, int dst_code, int src_code, int x, int y, int r,
                                    int g, int b, int c1, int c2, int c3, int c4);
// src scaled by size percent, turned by angle (thousandths of a degree) and
// mirrored by flags, centred at (x, y) of dst. Nothing unless size > 0.
void put_graphic_rotated_in_graphic(int collection, int dst_code, int src_code, int x, int y,
                                    int angle, int size, int flags);
// The same onto the background, clipped to a region (0 to 32, else whole).
void put_graphic_rotated_on_background(int collection, int code, int x, int y, int angle, int size,
                                       int flags, int region);

// The back-buffer area at (x, y) into the graphic's top-left corner.
void grab_buffer_area(int collection, int code, int x, int y, int w, int h);
// The w x h area at the region's top-left corner into the graphic at (x, y).
void grab_region_area(int region, int collection, int code, int x, int y, int w, int h);

// 0 without a mode or a background, or outside it.
int get_background_pixel(int x, int y);
void put_background_pixel(int x, int y, int color);
// The graphic onto the background: at (0, 0) when it has the buffer's size,
// else centred; masked.
void set_background_graphic(int collection, int code);
// The graphic repeated over the whole background from the top-left corner.
void tile_background_graphic(int collection, int code);
// The graphic onto the background with its centre (control point 0) at (x, y).
void put_graphic_on_background(int collection, int code, int x, int y);
// Clears the back buffer and the background, each when it exists.
void clear_background();

// Whole-graphic recolouring.
void fill_graphic(int collection, int code, int color);
void replace_graphic_color(int collection, int code, int old_color, int new_color);
void swap_graphic_colors(int collection, int code, int a, int b);
// Every pixel p with 0 <= p < table_size becomes table[p]; others stay.
void remap_graphic_colors(int collection, int code, const int* table, int table_size);
