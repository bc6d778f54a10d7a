/*
 * Copies or blends a sprite onto a bitmap row by row, working on whole vectors under SSE2 and on
 * single pixels for what is left. Both entry points first turn down bitmaps they cannot handle by
 * returning 0, before a pixel is touched. They then let clip_span work out the visible rectangle,
 * and hand each visible row to the routine for its pixel size. The row routines do no bounds
 * checks of their own, so they rely on those clipped spans.
 */
#include "fastsprite.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// d[i] = s[i] (or s[-i] with step -1) wherever that pixel is not the mask.
template <typename T>
void row_scalar(T* d, const T* s, int n, int step, T mask) {
    for (int i = 0; i < n; i++, s += step)
        if (*s != mask) d[i] = *s;
}

// d and s point at the first pixel to write and to read; with step -1 the source is read downwards
// from s while d still goes up.
void row16(uint16_t* d, const uint16_t* s, int n, int step, uint16_t mask) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i m = _mm_set1_epi16((short)mask);
    if (step > 0) {
        for (; i + 8 <= n; i += 8) {
            __m128i c = _mm_loadu_si128((const __m128i*)(s + i));
            __m128i o = _mm_loadu_si128((const __m128i*)(d + i));
            // Lanes equal to the mask become all ones, so the and/andnot pair keeps the old
            // destination there and takes the sprite elsewhere, with no branch per pixel.
            __m128i hole = _mm_cmpeq_epi16(c, m);
            _mm_storeu_si128((__m128i*)(d + i),
                             _mm_or_si128(_mm_and_si128(hole, o), _mm_andnot_si128(hole, c)));
        }
        row_scalar(d + i, s + i, n - i, 1, mask);
        return;
    }
    // For n = 10 the one vector pass reads s[-7] to s[0], and the scalar tail then starts at s - 8
    // for the last two pixels.
    for (; i + 8 <= n; i += 8) {
        // s[-i - 7 .. -i], lanes reversed
        __m128i c = _mm_loadu_si128((const __m128i*)(s - i - 7));
        // Lanes 0 1 2 3 4 5 6 7 become 3 2 1 0 4 5 6 7, then 3 2 1 0 7 6 5 4, and swapping the
        // halves gives 7 6 5 4 3 2 1 0.
        c = _mm_shufflelo_epi16(c, 0x1B);
        c = _mm_shufflehi_epi16(c, 0x1B);
        c = _mm_shuffle_epi32(c, 0x4E);
        __m128i o = _mm_loadu_si128((const __m128i*)(d + i));
        __m128i hole = _mm_cmpeq_epi16(c, m);
        _mm_storeu_si128((__m128i*)(d + i),
                         _mm_or_si128(_mm_and_si128(hole, o), _mm_andnot_si128(hole, c)));
    }
#endif
    row_scalar(d + i, s + (step > 0 ? i : -i), n - i, step, mask);
}

// The mask test covers the full 32 bits, so a pixel with the mask's colour but a different top
// byte is drawn.
void row32(uint32_t* d, const uint32_t* s, int n, int step, uint32_t mask) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i m = _mm_set1_epi32((int)mask);
    for (; i + 4 <= n; i += 4) {
        __m128i c;
        if (step > 0) {
            c = _mm_loadu_si128((const __m128i*)(s + i));
        } else {
            // The load has to start three pixels below the current one, at the lowest address; the
            // shuffle then puts s[-i] in the first lane.
            c = _mm_loadu_si128((const __m128i*)(s - i - 3));
            c = _mm_shuffle_epi32(c, 0x1B);
        }
        __m128i o = _mm_loadu_si128((const __m128i*)(d + i));
        __m128i hole = _mm_cmpeq_epi32(c, m);
        _mm_storeu_si128((__m128i*)(d + i),
                         _mm_or_si128(_mm_and_si128(hole, o), _mm_andnot_si128(hole, c)));
    }
#endif
    row_scalar(d + i, s + (step > 0 ? i : -i), n - i, step, mask);
}

// Palette index 0 is the mask. Only forward rows use vectors; a mirrored row reaches the scalar
// call with i still 0 and is done there whole.
void row8(uint8_t* d, const uint8_t* s, int n, int step) {
    int i = 0;
#if defined(__SSE2__)
    if (step > 0) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            __m128i c = _mm_loadu_si128((const __m128i*)(s + i));
            __m128i o = _mm_loadu_si128((const __m128i*)(d + i));
            __m128i hole = _mm_cmpeq_epi8(c, zero);
            _mm_storeu_si128((__m128i*)(d + i),
                             _mm_or_si128(_mm_and_si128(hole, o), _mm_andnot_si128(hole, c)));
        }
    }
#endif
    row_scalar(d + i, s + (step > 0 ? i : -i), n - i, step, (uint8_t)0);
}

// 24-bit pixels as three bytes, compared as one value.
void row24(uint8_t* d, const uint8_t* s, int n, int step) {
    // step counts pixels, hence the factor 3 on the byte pointer. Copying exactly three bytes
    // leaves the next pixel alone.
    for (int i = 0; i < n; i++, s += 3 * step, d += 3) {
        uint32_t c = s[0] | (s[1] << 8) | ((uint32_t)s[2] << 16);
        if (c != MASK_COLOR_24) memcpy(d, s, 3);
    }
}

// The part of a w x h picture at (x, y) inside target's clip rectangle (the
// whole bitmap without clipping); false when nothing of it is inside.
bool clip_span(BITMAP* target, int x, int y, int w, int h, int64_t* x0, int64_t* x1, int64_t* y0,
               int64_t* y1) {
    // The right and bottom limits are exclusive, so x1 - x0 is the width.
    int cl = 0, cr = target->w, ct = 0, cb = target->h;
    if (target->clip) {
        cl = target->cl;
        cr = target->cr;
        ct = target->ct;
        cb = target->cb;
    }
    *x0 = x > cl ? x : cl;
    *x1 = (int64_t)x + w < cr ? (int64_t)x + w : cr;
    *y0 = y > ct ? y : ct;
    *y1 = (int64_t)y + h < cb ? (int64_t)y + h : cb;
    // A 20-pixel wide picture at x = -5 on a 320-pixel target gives x0 = 0 and x1 = 15. The sums
    // are 64-bit so that a position near the int limit cannot wrap into view.
    return *x0 < *x1 && *y0 < *y1;
}

// set_trans_blender's 16-bit blend of x over y at n, the same expression in
// the same unsigned arithmetic, so the same value for every input.
inline unsigned long trans16(unsigned long x, unsigned long y, unsigned long n) {
    // The middle field moves up to bits 21 to 26 while the outer two stay, which leaves at least
    // five free bits above each field for the product with n, up to 32.
    x = ((x & 0xFFFF) | (x << 16)) & 0x7E0F81F;
    y = ((y & 0xFFFF) | (y << 16)) & 0x7E0F81F;
    // With n = 16, a field of 20 over one of 10 gives 10 * 16 / 32 + 10 = 15. With n = 32 the
    // result is x itself.
    unsigned long result = ((x - y) * n / 32 + y) & 0x7E0F81F;
    return (result & 0xFFFF) | (result >> 16);
}

// One row of the blend: d[i] = trans16(s[i], d[i], n) where s[i] is not the
// mask. Only bits 5 to 31 of the product reach the result, and those are
// the same in 32-bit arithmetic, so four pixels go through 32-bit lanes.
void trans_row16(uint16_t* d, const uint16_t* s, int count, unsigned long n, uint16_t mask) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i fields = _mm_set1_epi32(0x7E0F81F);
    const __m128i level = _mm_set1_epi32((int)n);
    const __m128i holes_of = _mm_set1_epi16((short)mask);
    const __m128i zero = _mm_setzero_si128();
    auto spread = [&](__m128i v) {  // (v | v << 16) & fields, in 32-bit lanes
        return _mm_and_si128(_mm_or_si128(v, _mm_slli_epi32(v, 16)), fields);
    };
    // SSE2 multiplies only lanes 0 and 2, so lanes 1 and 3 are shifted down for a second product;
    // the low halves are then interleaved back into order.
    auto times_level = [&](__m128i a) {  // low 32 bits of a * n in each lane
        __m128i even = _mm_mul_epu32(a, level);
        __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), level);
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    };
    auto blend4 = [&](__m128i x16, __m128i y16) {  // four pixels in 32-bit lanes
        __m128i x = spread(x16), y = spread(y16);
        __m128i r = times_level(_mm_sub_epi32(x, y));
        r = _mm_and_si128(_mm_add_epi32(_mm_srli_epi32(r, 5), y), fields);
        r = _mm_or_si128(_mm_and_si128(r, _mm_set1_epi32(0xFFFF)), _mm_srli_epi32(r, 16));
        // The signed pack would clamp 0xFFFF to 0x7FFF. Extending the sign first turns it into -1,
        // which packs to the same 16 bits.
        return _mm_srai_epi32(_mm_slli_epi32(r, 16), 16);  // ready for a signed pack
    };
    for (; i + 8 <= count; i += 8) {
        __m128i sv = _mm_loadu_si128((const __m128i*)(s + i));
        __m128i dv = _mm_loadu_si128((const __m128i*)(d + i));
        __m128i lo = blend4(_mm_unpacklo_epi16(sv, zero), _mm_unpacklo_epi16(dv, zero));
        __m128i hi = blend4(_mm_unpackhi_epi16(sv, zero), _mm_unpackhi_epi16(dv, zero));
        __m128i out = _mm_packs_epi32(lo, hi);
        // The blend runs on masked pixels too; their results are dropped here in favour of the old
        // destination.
        __m128i hole = _mm_cmpeq_epi16(sv, holes_of);
        _mm_storeu_si128((__m128i*)(d + i),
                         _mm_or_si128(_mm_and_si128(hole, dv), _mm_andnot_si128(hole, out)));
    }
#endif
    for (; i < count; i++)
        if (s[i] != mask) d[i] = (uint16_t)trans16(s[i], d[i], n);
}

}  // namespace

int fast_trans_sprite(BITMAP* target, BITMAP* sprite, int x, int y) {
    if (!target || !sprite) return 0;
    // Rows are reached directly through line[], without bank switching, so video bitmaps are
    // refused.
    if (!is_memory_bitmap(sprite) || is_video_bitmap(target)) return 0;
    if (target->vtable != sprite->vtable || bitmap_color_depth(target) != 16) return 0;
    // trans16 reproduces this one blender only; with another in force the caller has to draw.
    if (_blender_func16 != _blender_trans16) return 0;
    int64_t x0, x1, y0, y1;
    // A sprite wholly outside counts as handled, so the caller does not draw it again.
    if (!clip_span(target, x, y, sprite->w, sprite->h, &x0, &x1, &y0, &y1)) return 1;
    unsigned long n = (unsigned long)_blender_alpha;
    // An alpha of 255 becomes 32, the full sprite colour, and 127 becomes 16, an even mix.
    if (n) n = (n + 1) / 8;  // as the blender scales its level
    const uint16_t mask = (uint16_t)bitmap_mask_color(sprite);
    for (int64_t py = y0; py < y1; py++)
        trans_row16((uint16_t*)target->line[py] + x0,
                    (const uint16_t*)sprite->line[py - y] + (x0 - x), (int)(x1 - x0), n, mask);
    return 1;
}

int fast_masked_sprite(BITMAP* target, BITMAP* sprite, int x, int y, int h_flip, int v_flip) {
    if (!target || !sprite) return 0;
    if (!is_memory_bitmap(sprite) || is_video_bitmap(target)) return 0;
    if (target->vtable != sprite->vtable) return 0;  // same depth, same kind of drawing
    const int depth = bitmap_color_depth(target);
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return 0;

    int64_t x0, x1, y0, y1;
    if (!clip_span(target, x, y, sprite->w, sprite->h, &x0, &x1, &y0, &y1)) return 1;
    const int n = (int)(x1 - x0);
    // A 20-pixel sprite at x = -5 has its first five screen columns cut: drawing starts at source
    // column 5, or mirrored at column 14, running down to 0.
    const int first_sx = h_flip ? (int)(sprite->w - 1 - (x0 - x)) : (int)(x0 - x);
    const int step = h_flip ? -1 : 1;

    for (int64_t py = y0; py < y1; py++) {
        int sy = (int)(py - y);
        if (v_flip) sy = sprite->h - 1 - sy;
        uint8_t* drow = target->line[py];
        const uint8_t* srow = sprite->line[sy];
        // Depths 15 and 16 share a routine because both use two bytes per pixel; their mask values
        // differ, so the mask is taken from the target.
        switch (depth) {
            case 8:
                row8(drow + x0, srow + first_sx, n, step);
                break;
            case 15:
            case 16:
                row16((uint16_t*)drow + x0, (const uint16_t*)srow + first_sx, n, step,
                      (uint16_t)bitmap_mask_color(target));
                break;
            case 24:
                row24(drow + 3 * x0, srow + 3 * first_sx, n, step);
                break;
            case 32:
                row32((uint32_t*)drow + x0, (const uint32_t*)srow + first_sx, n, step,
                      (uint32_t)MASK_COLOR_32);
                break;
        }
    }
    return 1;
}
