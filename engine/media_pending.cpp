// A weak stand-in for create_graphic of the graphic editing area; the real
// definition wins at link time. Temporary, removed once it is in the tree.
#include "media_pending.h"

#include <allegro.h>
#include <stdlib.h>

#include "resources.h"
#include "core.h"

#define WEAK __attribute__((weak))

WEAK int create_graphic(int w, int h, int cx, int cy, int color) {
    cx = (int16_t)cx;
    cy = (int16_t)cy;
    if (w <= 0 || h <= 0 || cx < 0 || cx >= w || cy < 0 || cy >= h || color < 0) return 0;
    BITMAP* bmp = create_bitmap(w, h);
    if (!bmp) return 0;
    clear_to_color(bmp, color);
    uint16_t* pts = (uint16_t*)malloc(4);
    if (!pts) {
        destroy_bitmap(bmp);
        return 0;
    }
    pts[0] = (uint16_t)cx;
    pts[1] = (uint16_t)cy;
    uint16_t v = pop_free_id(&resources.free_system_codes);
    if (v) {
        if (store_graphic_with_points(&resources.system_graphics, v - 1, bmp, pts, 1))
            return SYSTEM_CODE_BASE + v - 1;
    } else {
        uint32_t n = append_graphic_with_points(&resources.system_graphics, bmp, pts, 1);
        if (n) return SYSTEM_CODE_BASE + (int)n - 1;
    }
    destroy_bitmap(bmp);
    free(pts);
    return 0;
}
