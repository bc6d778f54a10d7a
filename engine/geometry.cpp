// Process geometry: corners, box, radius and centre offset of a process's
// graphic after size, rotation and mirroring.
#include "geometry.h"

#include <allegro.h>
#include <limits.h>
#include <stdint.h>

#include "core.h"
#include "draw.h"
#include "helpers.h"
#include "process.h"
#include "resources.h"
#include "scroll.h"

// ---------------------------------------------------------------- helpers

// Flags values that mirror top to bottom (drawn as a half turn).
static bool flips_vertically(int flags) {
    // Values above 11 do not count as a vertical flip, whatever bits they hold. compute_bounds
    // turns a true answer into 180 extra degrees.
    return flags <= 11 && (flags & FLAG_MIRROR_V);
}

// Flags values for which control point 0 is mirrored left to right.
static bool mirrors_point(int flags) {
    // The low two bits of these values are 1 or 2. A top-to-bottom mirror is a half turn plus a
    // left-to-right mirror, so with both bits set (3, 7, 11) the half turn alone is enough and the
    // point stays unmirrored.
    switch (flags) {
        case 1:
        case 2:
        case 5:
        case 6:
        case 9:
        case 10:
            return true;
        default:
            return false;
    }
}

// Pivot (x, y), size in percent, turn d in whole degrees from 0 to 359, and the sine and cosine of
// d. The centre and the four corners share one Transform, so they cannot drift apart.
struct Transform {
    int x, y, size, d;
    double s, c;
};

// Moves the point towards or away from the pivot. With t.x = 100 and size 50, a point at 80 goes
// to (50 * 100 + 80 * 50) / 100 = 90. The products are 64-bit so that large coordinates saturate
// instead of overflowing.
static void scale_point(const Transform& t, int* px, int* py) {
    if (t.size == 100) return;
    *px = clamp_int(((int64_t)(100 - t.size) * t.x + (int64_t)*px * t.size) / 100);
    *py = clamp_int(((int64_t)(100 - t.size) * t.y + (int64_t)*py * t.size) / 100);
}

// Turns the point about the pivot, clockwise on screen because y grows downwards: with the pivot
// at (0, 0) and d = 90, (10, 0) becomes (0, 10). Call it after scale_point.
static void rotate_point(const Transform& t, int* px, int* py) {
    if (t.d == 0) return;
    double X = *px, Y = *py;
    double nx = X * t.c - Y * t.s + t.x * (1 - t.c) + t.y * t.s + 0.5;
    double ny = X * t.s + Y * t.c + t.y * (1 - t.c) - t.x * t.s + 0.5;
    *px = clamp_int((int64_t)nx);
    *py = clamp_int((int64_t)ny);
}

// The code a direction table chooses for an angle; 0 when the table is
// unusable. The last sector of a table whose size does not divide the turn
// takes the table's last entry.
int direction_table_code(const int* table, int angle) {
    int n = table[0];
    if (n < 1 || n > 360000) return 0;
    int sector = 360000 / n;
    // Half a sector is added so that each entry is centred on its direction. With n = 8 a sector
    // is 45000: angle 0 gives u = 22500 and entry 1, angle 90000 wraps to u = 292500, i = 6 and
    // entry 7.
    int64_t u = ((int64_t)(sector >> 1) - angle) % 360000;
    if (u < 0) u += 360000;
    int64_t i = u / sector;
    if (i > n - 1) i = n - 1;
    int code = table[i + 1];
    return code == INT_MIN ? 0 : code;
}

// ---------------------------------------------------------------- public

void compute_bounds(CPROCESS* p) {
    int code = p->graphic;
    if (p->direction_table) {
        if (p->direction_table[0] == 0) return;
        code = direction_table_code(p->direction_table, p->angle);
    }
    CGRAPHIC* g = find_graphic(&resources, p->collection, code);
    if (!g || !g->bitmap) return;
    int w = g->bitmap->w, h = g->bitmap->h;

    // A direction table picks a ready-made view, so the graphic is not turned as well. Otherwise
    // the sign changes: angle 90000 gives -90, then d = 270, a counterclockwise quarter turn on
    // screen.
    int64_t r = p->direction_table ? 0 : -(int64_t)p->angle / 1000;
    if (flips_vertically(p->flags)) r += 180;
    int d = (int)(r % 360);
    if (d < 0) d += 360;
    Transform t{p->x, p->y, p->size, d, sine_table[d], cosine_table[d]};

    int cox = 0, coy = 0;
    // Finds where the graphic's centre lands when control point 0 sits on (x, y). At x = 100 with
    // w = 40 and qx = 0 the centre is 120, an offset of 20 before scaling and turning.
    if (use_control_points && g->point_count >= 1 && g->points[0] != 0xFFFF) {
        int qx = g->points[0], qy = g->points[1];
        if (mirrors_point(p->flags)) qx = w - qx;
        int cx = clamp_int((int64_t)p->x + (w >> 1) - qx);
        int cy = clamp_int((int64_t)p->y + (h >> 1) - qy);
        scale_point(t, &cx, &cy);
        rotate_point(t, &cx, &cy);
        cox = clamp_int((int64_t)cx - p->x);
        coy = clamp_int((int64_t)cy - p->y);
    }
    p->centre_offset_x = cox;
    p->centre_offset_y = coy;

    int x0 = clamp_int((int64_t)p->x - (w >> 1)), y0 = clamp_int((int64_t)p->y - (h >> 1));
    int x1 = clamp_int((int64_t)x0 + w), y1 = clamp_int((int64_t)y0 + h);
    // Clockwise from the top left; the box selection below relies on this order.
    CPOINT c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (CPOINT& k : c) {
        scale_point(t, &k.x, &k.y);
        rotate_point(t, &k.x, &k.y);
        if (g->point_count >= 1) {
            k.x = clamp_int((int64_t)k.x + cox);
            k.y = clamp_int((int64_t)k.y + coy);
        }
    }
    for (int i = 0; i < 4; i++) p->corners[i] = c[i];

    CBOUNDS b;
    // Each quarter turn changes which corner is the extreme one on each side, so the box is read
    // from known corners without a search. At d = 90 the bottom-left corner c[3] gives the left
    // edge.
    if (d == 0)
        b = {c[0].x, c[0].y, c[2].x, c[2].y};
    else if (d <= 90)
        b = {c[3].x, c[0].y, c[1].x, c[2].y};
    else if (d <= 180)
        b = {c[2].x, c[3].y, c[0].x, c[1].y};
    else if (d <= 270)
        b = {c[1].x, c[2].y, c[3].x, c[0].y};
    else
        b = {c[0].x, c[1].y, c[2].x, c[3].y};
    int64_t bw = (int64_t)b.x1 - b.x0, bh = (int64_t)b.y1 - b.y0;
    // Half the shorter side of the box, taken before the scroll shift, which moves the box but
    // keeps its size.
    p->radius = clamp_int((bw > bh ? bh : bw) >> 1);

    if (p->coord_space == COORDS_SCROLL && scroll_lookup_hook) {
        CSCROLL* s = scroll_lookup_hook(p, p->region);
        if (s) {
            // The camera's box is centred in the region's extent whatever its own position; other
            // processes are shifted by the scroll position, the front layer's if it has a graphic,
            // else the back layer's.
            if (s->camera == p) {
                const CREGION& R = resources.regions[p->region > 32 ? 0 : p->region];
                int ibw = clamp_int(bw), ibh = clamp_int(bh);
                b.x0 = ((R.x1 - R.x0) >> 1) - (ibw >> 1);
                b.y0 = ((R.y1 - R.y0) >> 1) - (ibh >> 1);
                b.x1 = clamp_int((int64_t)b.x0 + ibw);
                b.y1 = clamp_int((int64_t)b.y0 + ibh);
            } else {
                int ox = 0, oy = 0;
                if (s->front_graphic > 0) {
                    ox = s->front_x;
                    oy = s->front_y;
                } else if (s->back_graphic > 0) {
                    ox = s->back_x;
                    oy = s->back_y;
                }
                b.x0 = clamp_int((int64_t)b.x0 - ox);
                b.x1 = clamp_int((int64_t)b.x1 - ox);
                b.y0 = clamp_int((int64_t)b.y0 - oy);
                b.y1 = clamp_int((int64_t)b.y1 - oy);
            }
        }
    }
    p->bounds = b;
}
