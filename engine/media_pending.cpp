// Weak stand-ins for what other areas of the engine define; the real
// definitions win at link time. Temporary, removed once they are in the tree.
#include "media_pending.h"

#include <string.h>

#include "resources.h"
#include "core.h"

#define WEAK __attribute__((weak))

WEAK BITMAP* back_buffer = NULL;
WEAK BITMAP* scroll_cache = NULL;
WEAK int current_depth = 3254;
WEAK int mask_color = 0;
WEAK int text_color = 0;
WEAK uint8_t c16_recode = 0;
WEAK int buffer_width = 0;
WEAK int buffer_height = 0;
WEAK BITMAP* create_buffer_bitmap(int w, int h) { return create_work_bitmap(w, h); }
WEAK BITMAP* create_work_bitmap(int w, int h) {
    if (w <= 0 || h <= 0) return NULL;
    BITMAP* b = gfx_driver ? create_system_bitmap(w, h) : NULL;
    return b ? b : create_bitmap(w, h);
}

WEAK PALETTE engine_palette;
WEAK uint8_t palette_locked = 0;
WEAK int set_palette_rgb3(const uint8_t* rgb) {
    if (palette_locked) return 0;
    for (int i = 0; i < 256; i++) {
        engine_palette[i].r = rgb[i * 3];
        engine_palette[i].g = rgb[i * 3 + 1];
        engine_palette[i].b = rgb[i * 3 + 2];
    }
    set_palette(engine_palette);
    return 1;
}

WEAK void (*pre_draw_hook)() = NULL;
WEAK void (*scroll_layer_hook)(int z, int* done) = NULL;
WEAK void (*text_layer_hook)(int* pending) = NULL;
WEAK uint8_t sound_installed = 0;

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
