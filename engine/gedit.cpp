/*
 * Edits stored graphics and the background picture: creating, reading and writing pixels, copying,
 * blending, turning and recolouring. Graphics are looked up by collection and code, and a failed
 * lookup makes the call do nothing or return 0. Plain and masked copies pass through clipped_blit,
 * blended ones through blended_put_ok and a blend mode set just before the draw, and turned ones
 * through rotated_put. Functions that draw on the background call background_ready first, and read
 * background_bitmap only after it.
 */
#include "gedit.h"

#include <allegro.h>
#include <stdint.h>
#include <stdlib.h>

#include "core.h"
#include "draw.h"
#include "helpers.h"
#include "resources.h"
#include "video.h"

// ------------------------------------------------------- internal helpers

namespace {

// Allegro sizes a bitmap in int; anything near that is refused before it can
// wrap into a small allocation.
const int64_t BITMAP_BYTE_LIMIT = (int64_t)1 << 30;

// bmp must not be null; callers test it first. The clip rectangle plays no part here.
int inside(BITMAP* bmp, int x, int y) {
    return x >= 0 && y >= 0 && x < bmp->w && y < bmp->h;
}

// Blits with the rectangle clipped here, in 64 bits, to the source and to the
// destination's clip rectangle, so Allegro never sees coordinates whose sums
// overflow. A masked blit needs both bitmaps in one depth.
void clipped_blit(BITMAP* src, BITMAP* dst, int64_t sx, int64_t sy, int64_t dx, int64_t dy,
                  int64_t w, int64_t h, int masked) {
    if (!src || !dst || w <= 0 || h <= 0) return;
    if (masked && bitmap_color_depth(src) != bitmap_color_depth(dst)) return;
    // A negative source start is cut off and the destination moves by the same amount: sx = -3, w
    // = 10, dx = 5 becomes sx = 0, w = 7, dx = 8.
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    // A start beyond the source's edge makes w or h negative here, which the test before the blit
    // catches.
    if (sx + w > src->w) w = src->w - sx;
    if (sy + h > src->h) h = src->h - sy;
    int64_t lo_x = 0, lo_y = 0, hi_x = dst->w, hi_y = dst->h;
    if (dst->clip) {
        lo_x = dst->cl;
        lo_y = dst->ct;
        hi_x = dst->cr;
        hi_y = dst->cb;
    }
    // The near edges come before the far ones, since w and h count from the moved start. sx grows
    // by what w loses, so sx + w stays put and the source limits set above still hold.
    if (dx < lo_x) {
        w -= lo_x - dx;
        sx += lo_x - dx;
        dx = lo_x;
    }
    if (dy < lo_y) {
        h -= lo_y - dy;
        sy += lo_y - dy;
        dy = lo_y;
    }
    if (dx + w > hi_x) w = hi_x - dx;
    if (dy + h > hi_y) h = hi_y - dy;
    // This must stand before the casts: once past it, the values lie inside both bitmaps and fit
    // in int.
    if (w <= 0 || h <= 0) return;
    if (masked)
        masked_blit(src, dst, (int)sx, (int)sy, (int)dx, (int)dy, (int)w, (int)h);
    else
        blit(src, dst, (int)sx, (int)sy, (int)dx, (int)dy, (int)w, (int)h);
}

// A sprite put at (x, y) that can touch dst, with both bitmaps in one depth
// above 8 bits (the blended routines read the source at the target's size).
int blended_put_ok(BITMAP* src, BITMAP* dst, int x, int y) {
    if (!src || !dst) return 0;
    if (current_depth <= 8 || bitmap_color_depth(dst) <= 8) return 0;
    if (bitmap_color_depth(src) != bitmap_color_depth(dst)) return 0;
    // Touching edges do not count: with a width of 10, x = -10 is refused and x = -9 passes. The
    // clip rectangle is not considered.
    return (int64_t)x < dst->w && (int64_t)x + src->w > 0 && (int64_t)y < dst->h &&
           (int64_t)y + src->h > 0;
}

// src scaled, turned and mirrored, centred at (x, y) of target.
void rotated_put(BITMAP* target, BITMAP* src, int x, int y, int angle, int size, int flags) {
    if (!target || !src || size <= 0) return;
    // size is a percentage. A 100 x 50 picture at size 50 measures 50 x 25, so its corner lies 25
    // left of x and 12 above y.
    int64_t sw = (int64_t)src->w * size / 100, sh = (int64_t)src->h * size / 100;
    int64_t dx = x - (sw >> 1), dy = y - (sh >> 1);
    // angle is in thousandths of a degree, and its sign is turned round because Allegro's angles
    // run clockwise. The division drops fractions of a degree.
    int64_t e = -(int64_t)angle / 1000;
    int v_flip = 0;
    int64_t k;
    // Only a vertical flip is available, so a left-to-right mirror (1) is that flip plus a half
    // turn, and both mirrors together (3) are a half turn alone.
    switch (flags) {
        case 1:
            v_flip = 1;
            // The factor 32 / 45 is 256 / 360, from degrees to Allegro's 256 steps a turn: 180
            // degrees give 128.
            k = (e + 180) * 32 / 45;
            break;
        case 2:
            v_flip = 1;
            k = e * 32 / 45;
            break;
        case 3:
            k = (e + 180) * 32 / 45;
            break;
        default:
            k = e * 32 / 45;
            break;
    }
    rotated_sprite(target, src, dx, dy, binary_angle(k), ftofix(size / 100.0), v_flip);
}

// Registers bmp (and its points) in the system set: a freed code first, else
// the next one. The code, or 0 when the set is full.
int register_system_graphic(BITMAP* bmp, uint16_t* points, int n) {
    CGRAPHICSET* set = &resources.system_graphics;
    uint16_t v = pop_free_id(&resources.free_system_codes);
    // Freed codes are kept one higher than they are, so that 0 can mean there is none.
    if (v != 0) {
        int ok = points ? store_graphic_with_points(set, v - 1u, bmp, points, n)
                        : store_graphic(set, v - 1u, bmp);
        return ok ? SYSTEM_CODE_BASE + (v - 1) : 0;
    }
    uint32_t count =
        points ? append_graphic_with_points(set, bmp, points, n) : append_graphic(set, bmp);
    // The append returns the new count, one more than the index just filled: a count of 5 gives
    // SYSTEM_CODE_BASE + 4.
    return count ? SYSTEM_CODE_BASE + (int)count - 1 : 0;
}

// The order matters: ensure_background runs only with video ready, and the pointer is read after
// it has had its chance to set it.
int background_ready() {
    return video_ready && ensure_background() && background_bitmap;
}

}  // namespace

// ------------------------------------------------------- public functions

int create_graphic(int w, int h, int cx, int cy, int color) {
    // Points are held as 16-bit values, so the centre is narrowed before the range test; 40000
    // turns negative and is refused.
    int16_t px = (int16_t)cx, py = (int16_t)cy;
    if (w <= 0 || h <= 0 || px < 0 || px >= w || py < 0 || py >= h || color < 0) return 0;
    // At up to four bytes a pixel this allows 2^28 pixels, for instance 16384 x 16384. The product
    // is 64-bit so that it cannot wrap below the limit.
    if ((int64_t)w * h > BITMAP_BYTE_LIMIT / 4) return 0;
    BITMAP* bmp = create_bitmap(w, h);
    if (!bmp) return 0;
    // A new bitmap's contents are undefined until filled.
    clear_to_color(bmp, color);
    uint16_t* points = (uint16_t*)malloc(2 * sizeof(uint16_t));
    if (!points) {
        destroy_bitmap(bmp);
        return 0;
    }
    // Point 0 is the centre. The checks above keep its x below 0x8000, so it cannot be mistaken
    // for the unset mark 0xFFFF.
    points[0] = (uint16_t)px;
    points[1] = (uint16_t)py;
    int code = register_system_graphic(bmp, points, 1);
    // The set holds the bitmap and the points only once a code comes back; on failure both are
    // still owned here.
    if (!code) {
        destroy_bitmap(bmp);
        free(points);
    }
    return code;
}

// On 0 the bitmap has not been taken over and remains the caller's to release.
int add_graphic_bitmap(BITMAP* bmp) {
    if (!bmp) return 0;
    return register_system_graphic(bmp, NULL, 0);
}

// A missing graphic and a position outside it both read as 0, which is also a valid colour, so the
// result alone does not tell them apart.
int get_graphic_pixel(int collection, int code, int x, int y) {
    BITMAP* bmp = graphic_bitmap(collection, code);
    if (!bmp || !inside(bmp, x, y)) return 0;
    return getpixel(bmp, x, y);
}

void put_graphic_pixel(int collection, int code, int x, int y, int color) {
    BITMAP* bmp = graphic_bitmap(collection, code);
    if (!bmp || color < 0 || !inside(bmp, x, y)) return;
    putpixel(bmp, x, y, color);
}

// Both codes are looked up in the same collection. Mask-coloured source pixels leave the
// destination as it was, and bitmaps of different depths are left untouched.
void put_graphic_in_graphic(int collection, int dst_code, int src_code, int x, int y) {
    BITMAP* dst = graphic_bitmap(collection, dst_code);
    BITMAP* src = graphic_bitmap(collection, src_code);
    if (!dst || !src) return;
    clipped_blit(src, dst, 0, 0, x, y, src->w, src->h, 1);
}

void copy_graphic_block(int collection, int dst_code, int dst_x, int dst_y, int src_code, int src_x,
                        int src_y, int w, int h) {
    BITMAP* dst = graphic_bitmap(collection, dst_code);
    BITMAP* src = graphic_bitmap(collection, src_code);
    if (!dst || !src || w <= 0 || h <= 0) return;
    clipped_blit(src, dst, src_x, src_y, dst_x, dst_y, w, h, 1);
}

void put_graphic_translucent_in_graphic(int collection, int dst_code, int src_code, int x, int y,
                                        int mode, int alpha) {
    BITMAP* dst = graphic_bitmap(collection, dst_code);
    BITMAP* src = graphic_bitmap(collection, src_code);
    // Testing before set_blend_mode means a refused put leaves the current blender as it was.
    if (!blended_put_ok(src, dst, x, y)) return;
    // Allegro's blended draws take their blender from global state, so it has to be set before the
    // draw, and it stays in force afterwards.
    set_blend_mode(0, 0, 0, alpha, mode);
    draw_trans_sprite(dst, src, x, y);
}

void put_graphic_lit_in_graphic(int collection, int dst_code, int src_code, int x, int y, int r,
                                int g, int b, int level) {
    BITMAP* dst = graphic_bitmap(collection, dst_code);
    BITMAP* src = graphic_bitmap(collection, src_code);
    if (!blended_put_ok(src, dst, x, y)) return;
    set_blend_mode(r, g, b, 0, 0);
    draw_lit_sprite(dst, src, x, y, level);
}

void put_graphic_gouraud_in_graphic(int collection, int dst_code, int src_code, int x, int y, int r,
                                    int g, int b, int c1, int c2, int c3, int c4) {
    BITMAP* dst = graphic_bitmap(collection, dst_code);
    BITMAP* src = graphic_bitmap(collection, src_code);
    if (!blended_put_ok(src, dst, x, y)) return;
    // The light colour goes in through the blender, while c1 to c4 give the light level at the
    // corners, clockwise from the top left.
    set_blend_mode(r, g, b, 127, 0);
    draw_gouraud_sprite(dst, src, x, y, c1, c2, c3, c4);
}

void put_graphic_rotated_in_graphic(int collection, int dst_code, int src_code, int x, int y,
                                    int angle, int size, int flags) {
    if (size <= 0) return;
    BITMAP* dst = graphic_bitmap(collection, dst_code);
    BITMAP* src = graphic_bitmap(collection, src_code);
    if (!dst || !src) return;
    rotated_put(dst, src, x, y, angle, size, flags);
}

void put_graphic_rotated_on_background(int collection, int code, int x, int y, int angle, int size,
                                       int flags, int region) {
    if (!video_ready || size <= 0) return;
    BITMAP* src = graphic_bitmap(collection, code);
    if (!src || !background_ready()) return;
    BITMAP* bg = background_bitmap;
    // Only the low byte counts, read as signed: 255 becomes -1, which selects the whole background
    // below.
    int r = (int8_t)(region & 0xFF);
    if (r >= 0 && r < MAX_REGIONS) {
        const CREGION& reg = resources.regions[r];
        // Allegro adds one to the right and bottom corners: keep them small.
        int x1 = reg.x1 < bg->w ? reg.x1 : bg->w - 1;
        // Region corners are inclusive, so on a background 200 rows high a y1 of 300 is cut to
        // 199.
        int y1 = reg.y1 < bg->h ? reg.y1 : bg->h - 1;
        set_clip_rect(bg, reg.x0, reg.y0, x1, y1);
    } else {
        set_clip_rect(bg, 0, 0, bg->w - 1, bg->h - 1);
    }
    // The rectangle has no effect while clipping is off.
    set_clip_state(bg, TRUE);
    rotated_put(bg, src, x, y, angle, size, flags);
    // The region is for this put only; the other background operations use
    // the whole picture.
    set_clip_rect(bg, 0, 0, bg->w - 1, bg->h - 1);
}

void grab_buffer_area(int collection, int code, int x, int y, int w, int h) {
    if (!video_ready || !back_buffer) return;
    BITMAP* bmp = graphic_bitmap(collection, code);
    if (!bmp) return;
    // The copy is unmasked, so mask-coloured screen pixels overwrite the graphic too. Where the
    // area leaves the buffer, the graphic keeps its old pixels.
    clipped_blit(back_buffer, bmp, x, y, 0, 0, w, h, 0);
}

// Unlike in grab_buffer_area, x and y are the place in the graphic; the source starts at the
// region's top-left corner. A region number out of range does nothing rather than meaning the
// whole screen.
void grab_region_area(int region, int collection, int code, int x, int y, int w, int h) {
    int r = (int8_t)(region & 0xFF);
    if (!video_ready || !back_buffer || w <= 0 || h <= 0 || r < 0 || r >= MAX_REGIONS) return;
    BITMAP* bmp = graphic_bitmap(collection, code);
    if (!bmp) return;
    const CREGION& reg = resources.regions[r];
    clipped_blit(back_buffer, bmp, reg.x0, reg.y0, x, y, w, h, 0);
}

// Reading does not create a background: without one the answer is 0, whereas put_background_pixel
// asks for one to be made.
int get_background_pixel(int x, int y) {
    if (!video_ready || !background_bitmap || !inside(background_bitmap, x, y)) return 0;
    return getpixel(background_bitmap, x, y);
}

void put_background_pixel(int x, int y, int color) {
    if (!background_ready() || !inside(background_bitmap, x, y)) return;
    putpixel(background_bitmap, x, y, color);
}

void set_background_graphic(int collection, int code) {
    if (!video_ready) return;
    BITMAP* bmp = graphic_bitmap(collection, code);
    if (!bmp || !background_ready()) return;
    int64_t x = 0, y = 0;
    // A graphic larger than the buffer gets a negative offset: 400 columns over 320 give x = -40,
    // and clipped_blit then starts at source column 40. The background is not cleared first, so it
    // shows through mask-coloured pixels and around a smaller graphic.
    if (bmp->w != buffer_width || bmp->h != buffer_height) {
        x = ((int64_t)buffer_width - bmp->w) >> 1;
        y = ((int64_t)buffer_height - bmp->h) >> 1;
    }
    clipped_blit(bmp, background_bitmap, 0, 0, x, y, bmp->w, bmp->h, 1);
}

void tile_background_graphic(int collection, int code) {
    if (!video_ready) return;
    BITMAP* bmp = graphic_bitmap(collection, code);
    // A width or height of 0 would keep the loops below from ending, as i * 0 stays under the
    // buffer's size.
    if (!bmp || !background_ready() || bmp->w <= 0 || bmp->h <= 0) return;
    // Tiles start at the top left and the last ones may overhang: 100 columns over 320 take four
    // tiles, the fourth showing 20 if the background is as wide as the buffer.
    for (int64_t j = 0; j * bmp->h < buffer_height; j++)
        for (int64_t i = 0; i * bmp->w < buffer_width; i++)
            clipped_blit(bmp, background_bitmap, 0, 0, i * bmp->w, j * bmp->h, bmp->w, bmp->h, 1);
}

void put_graphic_on_background(int collection, int code, int x, int y) {
    if (!video_ready) return;
    // The whole record is needed here, not just its bitmap, because the control points decide the
    // position.
    CGRAPHIC* g = find_graphic(&resources, collection, code);
    if (!g || !g->bitmap || !background_ready()) return;
    BITMAP* bmp = g->bitmap;
    int64_t left, top;
    // A point 0 with x 0xFFFF is not set: centre the graphic instead.
    if (use_control_points && g->points && g->point_count > 0 && g->points[0] != 0xFFFF) {
        // Point 0 lands on (x, y): with the point at (10, 20), a put at (100, 100) has its corner
        // at (90, 80).
        left = (int64_t)x - g->points[0];
        top = (int64_t)y - g->points[1];
    } else {
        left = (int64_t)x - (bmp->w >> 1);
        top = (int64_t)y - (bmp->h >> 1);
    }
    clipped_blit(bmp, background_bitmap, 0, 0, left, top, bmp->w, bmp->h, 1);
}

void clear_background() {
    if (!video_ready) return;
    if (back_buffer) clear_bitmap(back_buffer);
    if (background_bitmap) clear_bitmap(background_bitmap);
}

void fill_graphic(int collection, int code, int color) {
    if (!video_ready) return;
    BITMAP* bmp = graphic_bitmap(collection, code);
    if (bmp) clear_to_color(bmp, color);
}

void replace_graphic_color(int collection, int code, int old_color, int new_color) {
    BITMAP* bmp = graphic_bitmap(collection, code);
    if (!bmp) return;
    for (int x = 0; x < bmp->w; x++)
        for (int y = 0; y < bmp->h; y++)
            if (getpixel(bmp, x, y) == old_color) putpixel(bmp, x, y, new_color);
}

void swap_graphic_colors(int collection, int code, int a, int b) {
    BITMAP* bmp = graphic_bitmap(collection, code);
    if (!bmp) return;
    for (int x = 0; x < bmp->w; x++)
        for (int y = 0; y < bmp->h; y++) {
            // The colour is read once before either write, and the else keeps a pixel just changed
            // from a to b from being changed back.
            int p = getpixel(bmp, x, y);
            if (p == a)
                putpixel(bmp, x, y, b);
            else if (p == b)
                putpixel(bmp, x, y, a);
        }
}

void remap_graphic_colors(int collection, int code, const int* table, int table_size) {
    BITMAP* bmp = graphic_bitmap(collection, code);
    if (!bmp || !table || table_size <= 0) return;
    for (int x = 0; x < bmp->w; x++)
        for (int y = 0; y < bmp->h; y++) {
            // Each pixel is mapped once from its old colour, so entries do not chain: with
            // table[1] = 2 and table[2] = 3, a 1 becomes 2, not 3. Colours beyond the table stay
            // as they are.
            int p = getpixel(bmp, x, y);
            if (p >= 0 && p < table_size) putpixel(bmp, x, y, table[p]);
        }
}
