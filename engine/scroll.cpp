/*
 * Keeps up to 20 scrolls and draws them back to front into back_buffer. Opening a scroll installs
 * the hooks and places it in a list sorted by falling z. In each frame update_scrolls must run
 * first: it rewinds the layer cursor and sets the plane positions from the cameras.
 * draw_scroll_layers then draws the list in portions as the caller's z falls. The back plane
 * reuses the picture in scroll_cache, which the scrolls share, while the front plane is drawn
 * whole each time.
 */
#include "scroll.h"

#include <allegro.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "core.h"
#include "helpers.h"
#include "loop.h"
#include "process.h"
#include "resources.h"
#include "video.h"

CSCROLL scrolls[MAX_SCROLLS];
CSCROLLLIST scroll_draw_list;
CSCROLL* (*scroll_lookup_hook)(CPROCESS* p, int region) = NULL;

// ---------------------------------------------------------------- helpers

namespace {

// Kept between calls of draw_scroll_layers, which stops partway through the list and resumes from
// here.
int layer_cursor = 0;  // next listed scroll to draw in this frame

// The cast wraps before the range test: 256 becomes 0 and names scroll 0, while 255 becomes -1 and
// gives NULL.
CSCROLL* scroll_of(int n) {
    n = (int8_t)n;
    return n >= 0 && n < MAX_SCROLLS ? &scrolls[n] : NULL;
}

// An invalid region number is replaced by 0 in the scroll itself, so later lookups by region see 0
// too.
const CREGION& region_of(CSCROLL* s) {
    if (s->region < 0 || s->region >= MAX_REGIONS) s->region = 0;
    return resources.regions[s->region];
}

// A plane's bitmap; NULL when it is missing or has no area.
BITMAP* plane_bitmap(int collection, int code) {
    if (code <= 0) return NULL;
    BITMAP* b = graphic_bitmap(collection, code);
    return b && b->w > 0 && b->h > 0 ? b : NULL;
}

// full_redraw is also set by the display switch-in on Allegro's window thread.
int needs_full_redraw(const CSCROLL* s) {
    // Relaxed order is enough because the flag stands alone: no other data is handed over with it.
    return __atomic_load_n(&s->full_redraw, __ATOMIC_RELAXED);
}
void set_full_redraw(CSCROLL* s, int on) {
    __atomic_store_n(&s->full_redraw, on, __ATOMIC_RELAXED);
}

// The order of the two tests matters for a picture smaller than the view: size 300 and view 320
// first give -20, and the second test brings that back to 0.
void clamp_axis(int* pos, int size, int view) {
    if (*pos > size - view) *pos = size - view;
    if (*pos < 0) *pos = 0;
}

// Tiling or clamping of one plane along both axes.
void fit_plane(CSCROLL* s, BITMAP* g, int* x, int* y, int tile_x, int tile_y, int w, int h) {
    // A plane too small to fill the view is switched to tiling, and the flag stays set in the
    // scroll. An axis that tiles is left unclamped, as it may run on without end.
    if (!g) return;
    if (g->w < w) s->flags |= tile_x;
    if (g->h < h) s->flags |= tile_y;
    if (!(s->flags & tile_x)) clamp_axis(x, g->w, w);
    if (!(s->flags & tile_y)) clamp_axis(y, g->h, h);
}

// Where the first tile of a plane shown at offset lies (-size < first <= 0),
// and how many tiles cover view pixels from it.
void first_tile(int64_t offset, int size, int view, bool tiled, int* first, int* count) {
    // With size 100 and view 320, an offset of 30 leaves remainder 30, moved to -70; (320 + 70 -
    // 1) / 100 + 1 gives 4 tiles, covering -70 to 329. An untiled plane was clamped beforehand, so
    // its single tile fills the view.
    int m = (int)(offset % size);
    if (m > 0) m -= size;
    *first = m;
    *count = tiled ? (view - m - 1) / size + 1 : 1;
}

// Tiles (x + i * gw, y + j * gh) for i < cols, j < rows.
void blit_tiles(BITMAP* g, int x, int y, int cols, int rows) {
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < cols; i++)
            blit(g, back_buffer, 0, 0, x + i * g->w, y + j * g->h, g->w, g->h);
}

// The later entries close the gap in order, which keeps the list sorted by z.
void remove_from_list(CSCROLL* s) {
    CSCROLLLIST& l = scroll_draw_list;
    for (int i = 0; i < l.count; i++) {
        if (l.entries[i] != s) continue;
        for (int k = i + 1; k < l.count; k++) l.entries[k - 1] = l.entries[k];
        l.count--;
        return;
    }
}

// The cache has the size of back_buffer, so a region lies at the same coordinates in both. If the
// first kind of bitmap cannot be made, a work bitmap is tried.
bool make_cache() {
    scroll_cache = create_buffer_bitmap(back_buffer->w, back_buffer->h);
    if (!scroll_cache) scroll_cache = create_work_bitmap(back_buffer->w, back_buffer->h);
    if (!scroll_cache) return false;
    // Whatever the old cache held for the other scrolls is gone with it.
    for (int i = 0; i < scroll_draw_list.count; i++)
        set_full_redraw(scroll_draw_list.entries[i], 1);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- public

void scroll_forget_camera(CPROCESS* p) {
    // Without this a scroll would go on reading the position of a destroyed process in
    // update_scroll.
    for (int i = 0; i < MAX_SCROLLS; i++)
        if (scrolls[i].camera == p) scrolls[i].camera = NULL;
}

void open_scroll(int n, int collection, int back_graphic, int front_graphic, int region,
                 int flags) {
    CSCROLL* s = scroll_of(n);
    if (!s) return;
    // A hook that is already set is kept.
    if (!scroll_lookup_hook) scroll_lookup_hook = scroll_for_process;
    if (!pre_draw_hook) pre_draw_hook = update_scrolls;
    if (!scroll_layer_hook) scroll_layer_hook = draw_scroll_layers;
    set_full_redraw(s, 1);
    s->back_x = s->back_y = s->front_x = s->front_y = 0;
    s->cached_offset_x = s->cached_offset_y = 0;
    s->z = SCROLL_OPEN_Z;
    s->back_speed = 50;
    s->front_speed = 100;
    s->region = region;
    s->collection = collection;
    s->back_graphic = back_graphic;
    s->front_graphic = front_graphic;
    s->flags = (int8_t)flags;
    s->camera = NULL;

    // Reopening a listed scroll moves it instead of listing it twice.
    remove_from_list(s);
    CSCROLLLIST& l = scroll_draw_list;
    if (l.count >= MAX_SCROLLS) return;
    // The new scroll goes behind the entries with a greater z and ahead of equal ones, so among
    // equals it is drawn first and lies underneath. With z values 600, 512 and 400 listed, a
    // scroll of 512 lands at index 1.
    int at = 0;
    while (at < l.count && l.entries[at]->z > s->z) at++;
    for (int k = l.count; k > at; k--) l.entries[k] = l.entries[k - 1];
    l.entries[at] = s;
    l.count++;
}

void close_scroll(int n) {
    CSCROLL* s = scroll_of(n);
    if (!s) return;
    // The camera process is only marked dead here; the pointer is dropped at once so that the
    // scroll no longer follows it.
    if (s->camera) {
        s->camera->status = STATUS_DEAD;
        s->camera = NULL;
    }
    remove_from_list(s);
}

void redraw_scroll(int n) {
    if (CSCROLL* s = scroll_of(n)) set_full_redraw(s, 1);
}

void update_scrolls() {
    layer_cursor = 0;
    for (int i = 0; i < scroll_draw_list.count; i++) update_scroll(scroll_draw_list.entries[i]);
}

void update_scroll(CSCROLL* s) {
    if (!s) return;
    const CREGION& r = region_of(s);
    int w = r.x1 - r.x0, h = r.y1 - r.y0;
    // The products are formed in 64 bits so that a far camera cannot overflow them. At speed 50, a
    // camera x of 400 gives back_x 200, so the plane moves half as fast. Without a camera the
    // positions set earlier stay and are only fitted below.
    if (CPROCESS* c = s->camera) {
        s->back_x = clamp_int((int64_t)c->x * s->back_speed / 100);
        s->back_y = clamp_int((int64_t)c->y * s->back_speed / 100);
        s->front_x = clamp_int((int64_t)c->x * s->front_speed / 100);
        s->front_y = clamp_int((int64_t)c->y * s->front_speed / 100);
    }
    fit_plane(s, plane_bitmap(s->collection, s->back_graphic), &s->back_x, &s->back_y,
              SCROLL_TILE_BACK_X, SCROLL_TILE_BACK_Y, w, h);
    fit_plane(s, plane_bitmap(s->collection, s->front_graphic), &s->front_x, &s->front_y,
              SCROLL_TILE_FRONT_X, SCROLL_TILE_FRONT_Y, w, h);
}

CSCROLL* scroll_for_process(CPROCESS* p, int region) {
    CSCROLL* found = NULL;
    for (int i = 0; i < scroll_draw_list.count; i++) {
        CSCROLL* s = scroll_draw_list.entries[i];
        if (s->region == region) found = s;
        if (p && s->camera == p) break;
    }
    // The caller gets positions that match the camera as it is now, without waiting for the next
    // update_scrolls.
    update_scroll(found);
    return found;
}

// With scrolls at z 512 and 300, a call with z 400 draws the first and returns; a later call with
// z 200 draws the second and sets *done. If *done is already 1, the z test holds nothing back and
// the rest is drawn.
void draw_scroll_layers(int z, int* done) {
    if (!done) return;
    while (layer_cursor < scroll_draw_list.count) {
        CSCROLL* s = scroll_draw_list.entries[layer_cursor];
        if (s->z < z && *done != 1) return;
        draw_back_plane(s);
        draw_front_plane(s);
        layer_cursor++;
    }
    layer_cursor = 0;
    *done = 1;
}

void draw_back_plane(CSCROLL* s) {
    if (!s || !back_buffer) return;
    BITMAP* g = plane_bitmap(s->collection, s->back_graphic);
    if (!g) return;
    const CREGION& r = region_of(s);
    const int x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1, w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;
    // Regions exclude x1 and y1 while the clip rectangle includes its last pixel, hence the -1.
    clip_to_rect(back_buffer, x0, y0, x1 - 1, y1 - 1);

    const int64_t ox = -(int64_t)s->back_x, oy = -(int64_t)s->back_y;
    // Nothing has moved since the last drawing, so the cached view is copied back without touching
    // the tiles.
    if (scroll_cache && !needs_full_redraw(s) && ox == s->cached_offset_x &&
        oy == s->cached_offset_y) {
        blit(scroll_cache, back_buffer, x0, y0, x0, y0, w, h);
        return;
    }
    // A negative dx means the view moved right: going from back_x 100 to 110 gives dx -10, and the
    // old picture shifts 10 pixels left.
    const int64_t dx = ox - s->cached_offset_x, dy = oy - s->cached_offset_y;
    s->cached_offset_x = (int)ox;
    s->cached_offset_y = (int)oy;

    const bool tile_x = s->flags & SCROLL_TILE_BACK_X, tile_y = s->flags & SCROLL_TILE_BACK_Y;
    int mx, my, cols, rows;
    first_tile(ox, g->w, w, tile_x, &mx, &cols);
    first_tile(oy, g->h, h, tile_y, &my, &rows);
    mx += x0;
    my += y0;

    if (!scroll_cache) {
        if (!make_cache()) return;
        // make_cache marks just the listed scrolls, and this one may be drawn without being
        // listed.
        set_full_redraw(s, 1);
    }

    // A jump of a whole view or more leaves nothing of the old picture.
    if (needs_full_redraw(s) || llabs(dx) >= w || llabs(dy) >= h) {
        // The flag is cleared before the tiles are drawn, so a request that arrives from the
        // window thread meanwhile stays set for the next drawing.
        set_full_redraw(s, 0);
        blit_tiles(g, mx, my, cols, rows);
    } else {
        // The old view is copied at its shifted place, and only the strips it no longer covers are
        // tiled again. A diagonal move redraws both strips.
        blit(scroll_cache, back_buffer, x0, y0, x0 + (int)dx, y0 + (int)dy, w, h);
        if (dx != 0) {
            // The strip that came into view, from the tile that holds its
            // first column to the last tile.
            int sx0 = dx < 0 ? x1 + (int)dx - 1 : x0;
            // For a region from 0 to 320 and dx -10 the strip is columns 309 to 319, one more than
            // was uncovered. With 100-pixel tiles and mx -10, first is 319 / 100 = 3 and count is
            // 1.
            int sx1 = dx < 0 ? x1 - 1 : x0 + (int)dx;
            int first = tile_x ? (sx0 - mx) / g->w : 0;
            int count = tile_x ? (sx1 - mx) / g->w - first + 1 : 1;
            clip_to_rect(back_buffer, sx0 < x0 ? x0 : sx0, y0, sx1 > x1 - 1 ? x1 - 1 : sx1, y1 - 1);
            blit_tiles(g, mx + first * g->w, my, count, rows);
        }
        if (dy != 0) {
            int sy0 = dy < 0 ? y1 + (int)dy - 1 : y0;
            int sy1 = dy < 0 ? y1 - 1 : y0 + (int)dy;
            int first = tile_y ? (sy0 - my) / g->h : 0;
            int count = tile_y ? (sy1 - my) / g->h - first + 1 : 1;
            clip_to_rect(back_buffer, x0, sy0 < y0 ? y0 : sy0, x1 - 1, sy1 > y1 - 1 ? y1 - 1 : sy1);
            blit_tiles(g, mx, my + first * g->h, cols, count);
        }
    }
    // The clip narrowed above limits drawing into back_buffer, not reading from it, so the whole
    // view reaches the cache for the next frame.
    blit(back_buffer, scroll_cache, x0, y0, x0, y0, w, h);
}

void draw_front_plane(CSCROLL* s) {
    if (!s || !back_buffer) return;
    BITMAP* f = plane_bitmap(s->collection, s->front_graphic);
    if (!f) return;
    // A masked blit reads the source at the destination's pixel size.
    if (bitmap_color_depth(f) != bitmap_color_depth(back_buffer)) return;
    const CREGION& r = region_of(s);
    const int w = r.x1 - r.x0, h = r.y1 - r.y0;
    if (w <= 0 || h <= 0) return;
    int gx, gy, cols, rows;
    // The front plane has no cache: it is masked over a back plane that may have changed, so all
    // its tiles are drawn every time.
    first_tile(-(int64_t)s->front_x, f->w, w, s->flags & SCROLL_TILE_FRONT_X, &gx, &cols);
    first_tile(-(int64_t)s->front_y, f->h, h, s->flags & SCROLL_TILE_FRONT_Y, &gy, &rows);
    clip_to_rect(back_buffer, r.x0, r.y0, r.x1 - 1, r.y1 - 1);
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < cols; i++)
            masked_blit(f, back_buffer, 0, 0, r.x0 + gx + i * f->w, r.y0 + gy + j * f->h, f->w,
                        f->h);
}
