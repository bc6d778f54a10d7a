// Small helpers that several engine sources share.
#include "helpers.h"

#include "core.h"

void clip_to_rect(BITMAP* b, int x0, int y0, int x1, int y1) {
    set_clip_rect(b, x0, y0, x1, y1);
    set_clip_state(b, TRUE);
}

// The region number is checked before it indexes the table, so a negative or too large one falls
// back to the whole bitmap.
void clip_to_region(BITMAP* b, int region) {
    if (region >= 0 && region < MAX_REGIONS) {
        const CREGION& r = resources.regions[region];
        clip_to_rect(b, r.x0, r.y0, r.x1, r.y1);
    } else {
        clip_to_rect(b, 0, 0, b->w, b->h);
    }
}

// For k = -64 the remainder is -64, raised to 192, and the result is 192 * 65536.
fixed binary_angle(int64_t k) {
    int64_t a = k % 256;
    if (a < 0) a += 256;
    return (fixed)(a * 65536);
}

void rotated_sprite(BITMAP* target, BITMAP* sprite, int64_t x, int64_t y, fixed angle, fixed scale,
                    int v_flip) {
    // The sprite's middle is the pivot, so the target point is the corner plus half the scaled
    // size: x = 10, width 32 and scale 65536 give 26.0 in 16.16.
    int64_t fx = x * 65536 + ((int64_t)sprite->w * scale) / 2;
    int64_t fy = y * 65536 + ((int64_t)sprite->h * scale) / 2;
    int64_t cx = (int64_t)sprite->w * 32768, cy = (int64_t)sprite->h * 32768;
    if (fx < INT32_MIN || fx > INT32_MAX || fy < INT32_MIN || fy > INT32_MAX || cx > INT32_MAX ||
        cy > INT32_MAX)
        return;
    target->vtable->pivot_scaled_sprite_flip(target, sprite, (fixed)fx, (fixed)fy, (fixed)cx,
                                             (fixed)cy, angle, scale, v_flip);
}
