/*
 * Turns a process's picture, size, angle and flags into one Allegro draw call, then shows the
 * finished buffer. draw_process resolves the picture, its corner and its turn, and tries a masked
 * copy before rotating. draw_process_on_back_buffer sends flags up to 3 straight there; for 4 to
 * 11 it sizes and clears trans_scratch, draws into it, selects a blender, and lets
 * draw_process_translucent mix it over a copy of the target held in trans_backdrop. That order
 * matters, because the scratch pair and the blender in force are shared by successive draws.
 */
#include "draw.h"

#include <allegro.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>

#include "core.h"
#include "fastsprite.h"
#include "geometry.h"
#include "helpers.h"
#include "input.h"
#include "process.h"
#include "resources.h"
#include "scroll.h"
#include "video.h"

// ---------------------------------------------------------------- state

uint8_t use_control_points = 1;
BITMAP* trans_scratch = NULL;
BITMAP* trans_backdrop = NULL;
unsigned long blend_mode_library_calls = 0;
uint8_t draw_fast_paths = 1;
unsigned long draw_fast_path_count = 0;

// Allegro places sprites in 16.16 fixed point: beyond this the position
// wraps around and the sprite would reappear somewhere on the buffer.
enum { DRAW_COORD_LIMIT = 16384 };

// The values last handed to Allegro, kept after masking to bytes. valid starts at 0, so the first
// request gets through whatever its values.
struct CBLENDSTATE {
    int valid;
    int r, g, b, a, mode;
};
static CBLENDSTATE blend_in_force = {0, 0, 0, 0, 0, 0};

// What draw_process takes from a process.
struct CDRAWARGS {
    // A private copy: draw_process toggles flags and zeroes angle here without touching the
    // process.
    int collection, graphic, region, coord_space, flags, x, y, size, angle, offset_x, offset_y;
    const int* direction_table;
};

// ---------------------------------------------------------------- helpers

// An unrotated, unscaled sprite: a masked copy puts exactly the pixels the
// rotate-and-scale routine would (the fast-path tests compare the two over
// many sprites, positions, flags, clips and depths) at a fraction of its
// cost. A half turn is a flip both ways, and a half turn of the vertical
// flip is the horizontal one. 0 when the sprite is not such a case; the
// caller then rotates.
static int plain_sprite(BITMAP* target, BITMAP* sprite, int64_t x, int64_t y, fixed angle,
                        fixed scale, int v_flip) {
    if (!draw_fast_paths || scale != itofix(1)) return 0;
    // Allegro counts 256 angle units to a circle, so 128 is the half turn. With v_flip 1 and a
    // half turn, the last argument below becomes 1 != 1, which is 0, and only the horizontal flip
    // is left.
    if (angle != 0 && angle != itofix(128)) return 0;
    int half_turn = angle != 0;
    // Callers keep positions inside DRAW_COORD_LIMIT.
    if (!fast_masked_sprite(target, sprite, (int)x, (int)y, half_turn, half_turn != v_flip))
        return 0;
    draw_fast_path_count++;
    return 1;
}

// Both ends are excluded: 16383 passes, 16384 and -16384 do not.
static int in_draw_range(int64_t v) {
    return v > -DRAW_COORD_LIMIT && v < DRAW_COORD_LIMIT;
}

static void take_args(CPROCESS* p, int source, CDRAWARGS* a) {
    if (source == DRAW_PREVIOUS) {
        a->collection = p->prev_collection;
        a->graphic = p->prev_graphic;
        a->direction_table = p->prev_direction_table;
        a->region = p->prev_region;
        a->coord_space = p->prev_coord_space;
        a->flags = p->prev_flags;
        a->x = p->prev_x;
        a->y = p->prev_y;
        a->size = p->prev_size;
        a->angle = p->prev_angle;
        a->offset_x = p->prev_centre_offset_x;
        a->offset_y = p->prev_centre_offset_y;
        return;
    }
    a->collection = p->collection;
    a->graphic = p->graphic;
    a->direction_table = p->direction_table;
    a->region = p->region;
    a->flags = p->flags;
    a->size = p->size;
    a->angle = p->angle;
    if (source == DRAW_CENTRED) {
        a->coord_space = COORDS_SCREEN;
        // Bounds are inclusive. For 10 to 19 this gives (19 - 10 + 1) >> 1 = 5, and place then
        // takes off half the width, so a picture 10 wide starts at column 0 of the scratch.
        a->x = (p->bounds.x1 - p->bounds.x0 + 1) >> 1;
        a->y = (p->bounds.y1 - p->bounds.y0 + 1) >> 1;
        a->offset_x = 0;
        a->offset_y = 0;
    } else {
        a->coord_space = p->coord_space;
        a->x = p->x;
        a->y = p->y;
        a->offset_x = p->centre_offset_x;
        a->offset_y = p->centre_offset_y;
    }
}

// Top-left corner of a w x h picture of p on the back buffer, by its
// coordinate space; 0 when it has no place (no scroll, undrawn spaces).
static int place(CPROCESS* p, int coord_space, int region, int x, int y, int offset_x, int offset_y,
                 int64_t w, int64_t h, int64_t* dx, int64_t* dy) {
    if (coord_space == COORDS_SCREEN) {
        *dx = (int64_t)x - (w >> 1) + offset_x;
        *dy = (int64_t)y - (h >> 1) + offset_y;
        return 1;
    }
    if (coord_space != COORDS_SCROLL || !scroll_lookup_hook) return 0;
    CSCROLL* s = scroll_lookup_hook(p, p->region);
    if (!s) return 0;
    // The process the scroll follows stays in the middle of the region, and its x and y are
    // ignored. With region columns 0 to 319 and a picture 32 wide, dx is 159 - 16 = 143 plus the
    // offset.
    if (s->camera == p) {
        const CREGION& r = resources.regions[region >= 0 && region < MAX_REGIONS ? region : 0];
        *dx = (((int64_t)r.x1 - r.x0) >> 1) - (w >> 1) + offset_x;
        *dy = (((int64_t)r.y1 - r.y0) >> 1) - (h >> 1) + offset_y;
        return 1;
    }
    *dx = (int64_t)x - (w >> 1) + offset_x;
    *dy = (int64_t)y - (h >> 1) + offset_y;
    // The front layer's position wins when both layers have a graphic. With neither, the
    // coordinates are used unshifted.
    if (s->front_graphic > 0) {
        *dx -= s->front_x;
        *dy -= s->front_y;
    } else if (s->back_graphic > 0) {
        *dx -= s->back_x;
        *dy -= s->back_y;
    }
    return 1;
}

// ---------------------------------------------------------------- drawing

void draw_process(CPROCESS* p, BITMAP* target, int source, int origin_x, int origin_y) {
    if (!p || !target) return;
    if (source != DRAW_CURRENT && source != DRAW_PREVIOUS && source != DRAW_CENTRED) return;
    CDRAWARGS a;
    take_args(p, source, &a);

    BITMAP* bitmap;
    if (!a.direction_table) {
        bitmap = graphic_bitmap(a.collection, a.graphic);
    } else {
        // The table has already chosen a picture for this angle, so the angle is cleared
        // afterwards to avoid turning it twice. A negative code means the same picture mirrored;
        // the flag is toggled, so a process already mirrored comes out unmirrored. Code 0 draws
        // nothing.
        int v = direction_table_code(a.direction_table, a.angle);
        if (v == 0) return;
        bitmap = graphic_bitmap(a.collection, abs(v));
        if (v < 0 && a.flags <= 11) a.flags ^= FLAG_MIRROR_H;
        a.angle = 0;
    }
    if (!bitmap) return;
    int deg = a.angle / 1000;

    // The scratch bitmaps are not clipped to a region here; the translucent path clips when it
    // copies its result back.
    if (target == back_buffer) clip_to_region(target, a.region);

    // size is a percentage, and the division rounds down: 33 pixels at 50 give 16. A single pixel
    // at 50 gives 0 and is not drawn.
    int64_t sw = (int64_t)bitmap->w * a.size / 100;
    int64_t sh = (int64_t)bitmap->h * a.size / 100;
    if (sw <= 0 || sh <= 0 || sw >= DRAW_COORD_LIMIT || sh >= DRAW_COORD_LIMIT) return;
    int64_t dx, dy;
    if (!place(p, a.coord_space, a.region, a.x, a.y, a.offset_x, a.offset_y, sw, sh, &dx, &dy))
        return;
    dx -= origin_x;
    dy -= origin_y;
    if (!in_draw_range(dx) || !in_draw_range(dy)) return;
    if (a.flags > 11) return;

    fixed scale = ftofix(a.size / 100.0);
    int flip = a.flags & 3;
    // A horizontal mirror is made from a half turn plus a vertical flip, and both mirrors together
    // from the half turn alone.
    int64_t d = (flip == FLAG_MIRROR_H || flip == 3) ? (int64_t)deg + 180 : deg;
    // Angles are in whole degrees here, and 32/45 is 256/360 reduced. 90 degrees gives 64, a
    // quarter of Allegro's circle, negated for the direction of turn.
    fixed angle = binary_angle(-((d * 32) / 45));
    int v_flip = flip == FLAG_MIRROR_H || flip == FLAG_MIRROR_V;
    if (!plain_sprite(target, bitmap, dx, dy, angle, scale, v_flip))
        rotated_sprite(target, bitmap, dx, dy, angle, scale, v_flip);
}

// The scratch bitmaps at exactly w x h; NULL both when either cannot be made.
static void make_scratch(int w, int h) {
    // The old pair is freed first, and a failure clears both pointers, so callers never find just
    // one bitmap set.
    if (trans_scratch) destroy_bitmap(trans_scratch);
    if (trans_backdrop) destroy_bitmap(trans_backdrop);
    trans_scratch = create_bitmap(w, h);
    trans_backdrop = create_work_bitmap(w, h);
    if (!trans_scratch || !trans_backdrop) {
        if (trans_scratch) destroy_bitmap(trans_scratch);
        if (trans_backdrop) destroy_bitmap(trans_backdrop);
        trans_scratch = trans_backdrop = NULL;
    }
}

static void prepare_scratch_size(int64_t bw, int64_t bh) {
    if (bw <= 0 || bh <= 0 || bw >= DRAW_COORD_LIMIT || bh >= DRAW_COORD_LIMIT) return;
    // A pair that is large enough in both directions is kept, which saves reallocating for each
    // small picture. A refused size also leaves the old pair in place, so callers still compare
    // sizes.
    if (trans_scratch && trans_backdrop && trans_scratch->w >= bw && trans_scratch->h >= bh) return;
    make_scratch((int)bw, (int)bh);
}

void prepare_trans_scratch(CPROCESS* p) {
    if (!p) return;
    prepare_scratch_size((int64_t)p->bounds.x1 - p->bounds.x0 + 1,
                         (int64_t)p->bounds.y1 - p->bounds.y0 + 1);
}

void prepare_trans_scratch_full() {
    // Once this succeeds, later requests that fit inside the buffer reuse the pair.
    prepare_scratch_size(buffer_width, buffer_height);
}

void draw_process_translucent(CPROCESS* p, BITMAP* sprite, BITMAP* target) {
    if (!p || !sprite || !target || !trans_backdrop) return;
    int64_t bw = (int64_t)p->bounds.x1 - p->bounds.x0 + 1;
    int64_t bh = (int64_t)p->bounds.y1 - p->bounds.y0 + 1;
    if (bw <= 0 || bh <= 0 || bw > sprite->w || bh > sprite->h) return;
    // The blend reads sprite and backdrop pixels at one size.
    if (bitmap_color_depth(sprite) != bitmap_color_depth(trans_backdrop)) return;
    // In 8-bit modes Allegro blends by looking colours up in color_map, so there is no blending
    // without one.
    if (bitmap_color_depth(sprite) == 8 && !color_map) return;
    // Allegro blends a whole sprite, so this view limits the work to the bounds. It shares
    // sprite's pixels, and destroying it leaves them intact.
    BITMAP* view = create_sub_bitmap(sprite, 0, 0, (int)bw, (int)bh);
    if (!view) return;
    int64_t px, py;
    if (place(p, p->coord_space, p->region, p->x, p->y, p->centre_offset_x, p->centre_offset_y, bw,
              bh, &px, &py) &&
        in_draw_range(px) && in_draw_range(py) && px < target->w && px + bw > 0 && py < target->h &&
        py + bh > 0) {
        // Parts outside the target are skipped without shifting the rest: with px at -5, target
        // column 0 lands in backdrop column 5, so the picture and its background stay aligned.
        blit(target, trans_backdrop, (int)px, (int)py, 0, 0, (int)bw, (int)bh);
        if (target == back_buffer) clip_to_region(target, p->region);
        // The plain translucency blend is done in place; Allegro blends the rest.
        if (!draw_fast_paths || !fast_trans_sprite(trans_backdrop, view, 0, 0))
            draw_trans_sprite(trans_backdrop, view, 0, 0);
        // The region clip takes effect here: the blend covered the full rectangle, but only pixels
        // inside the region reach the target.
        blit(trans_backdrop, target, 0, 0, (int)px, (int)py, (int)bw, (int)bh);
    }
    destroy_bitmap(view);
}

void draw_process_on_back_buffer(CPROCESS* p) {
    if (!p || !back_buffer) return;
    if (p->flags <= 3) {
        draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
        return;
    }
    if (p->flags > 11) return;
    prepare_trans_scratch(p);
    if (!trans_scratch || !trans_backdrop) return;
    // Only the part the blend reads (the bounds' size) needs clearing: a
    // scratch grown by a large picture once would otherwise cost a clear of
    // that size for every small one.
    int64_t bw = (int64_t)p->bounds.x1 - p->bounds.x0 + 1;
    int64_t bh = (int64_t)p->bounds.y1 - p->bounds.y0 + 1;
    // rectfill includes its end corner, hence the - 1. The mask colour marks the pixels the
    // picture does not cover. Bounds that do not fit take the full clear, and
    // draw_process_translucent then refuses them.
    if (bw > 0 && bh > 0 && bw <= trans_scratch->w && bh <= trans_scratch->h)
        rectfill(trans_scratch, 0, 0, (int)bw - 1, (int)bh - 1, bitmap_mask_color(trans_scratch));
    else
        clear_to_color(trans_scratch, bitmap_mask_color(trans_scratch));
    draw_process(p, trans_scratch, DRAW_CENTRED, 0, 0);
    // Flags 4 to 7 use the shared translucency_level, 8 to 11 the process's own alpha and
    // blend_mode. The low two bits still mirror: flags 9 is mirror 1 with its own blender.
    if (current_depth > 8) {
        if (p->flags < 8)
            set_blend_mode(0, 0, 0, translucency_level, BLEND_TRANS);
        else
            set_blend_mode(0, 0, 0, p->alpha, p->blend_mode);
    }
    draw_process_translucent(p, trans_scratch, back_buffer);
}

// ---------------------------------------------------------------- blenders

void forget_blend_mode() {
    blend_in_force.valid = 0;
}

void set_blend_mode(int r, int g, int b, int a, int mode) {
    r &= 255;
    g &= 255;
    b &= 255;
    a &= 255;
    // Masking comes before the range test and the comparison, so equal bytes count as equal
    // requests. Mode 300 becomes 44, which is past the last mode and falls back to BLEND_TRANS.
    mode &= 255;
    if (mode > BLEND_SCREEN) mode = BLEND_TRANS;
    if (blend_in_force.valid && blend_in_force.r == r && blend_in_force.g == g &&
        blend_in_force.b == b && blend_in_force.a == a && blend_in_force.mode == mode)
        return;
    // Indexed by BLEND_MODE, so the order must match that enum, and the range test above must
    // follow its last entry.
    static void (*const setters[])(int, int, int, int) = {
        set_trans_blender,      set_add_blender,       set_burn_blender,     set_color_blender,
        set_difference_blender, set_dissolve_blender,  set_dodge_blender,    set_hue_blender,
        set_invert_blender,     set_luminance_blender, set_multiply_blender, set_saturation_blender,
        set_screen_blender,
    };
    setters[mode](r, g, b, a);
    blend_mode_library_calls++;
    blend_in_force = {1, r, g, b, a, mode};
}

// ---------------------------------------------------------------- frame

void present_frame() {
    // The hook replaces the blit entirely and is called before back_buffer is tested, so it can
    // receive NULL.
    if (present_hook) {
        present_hook(back_buffer);
        return;
    }
    if (back_buffer && screen)
        blit(back_buffer, screen, 0, 0, screen_offset_x, screen_offset_y, buffer_width,
             buffer_height);
}

void draw_mouse_pointer(CMOUSE* m, BITMAP* target) {
    if (!m || !target) return;
    CGRAPHIC* g = find_graphic(&resources, m->collection, m->graphic);
    if (!g || !g->bitmap) return;
    clip_to_region(target, m->region);
    // Unlike a process, the pointer is not centred: its position plus the draw offset is the
    // top-left corner.
    int64_t dx = (int64_t)m->x + m->draw_offset_x;
    int64_t dy = (int64_t)m->y + m->draw_offset_y;
    int64_t sw = (int64_t)g->bitmap->w * m->size / 100;
    int64_t sh = (int64_t)g->bitmap->h * m->size / 100;
    if (sw <= 0 || sh <= 0 || sw >= DRAW_COORD_LIMIT || sh >= DRAW_COORD_LIMIT) return;
    if (!in_draw_range(dx) || !in_draw_range(dy)) return;
    fixed scale = ftofix(m->size / 100.0);
    int64_t e = -(int64_t)m->angle / 1000;
    // The same mirror scheme as draw_process: flags 1 and 3 add the half turn, 1 and 2 flip. At 90
    // degrees with flags 1, (-90 + 180) * 32 / 45 gives 64.
    int k = (m->flags == 1 || m->flags == 3) ? 180 : 0;
    fixed angle = binary_angle(((e + k) * 32) / 45);
    if (m->flags == 1 || m->flags == 2)
        rotated_sprite(target, g->bitmap, dx, dy, angle, scale, 1);
    else
        rotated_sprite(target, g->bitmap, dx, dy, angle, scale, 0);
}
