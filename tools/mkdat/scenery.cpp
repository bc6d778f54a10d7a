/*
 * Paints backdrop layers straight into the caller's image, keeping no state between calls. Later
 * calls cover earlier ones, so a scene is built from back to front, and stars blend with the
 * pixels already there and need their sky first. Sky, mountains and forest add `world_x` to the
 * column before looking up noise, which makes neighbouring screens meet; stars depend on the image
 * position alone.
 */
#include "scenery.h"

#include <math.h>

void paint_sky(Image& img, int x0, int y0, int x1, int y1, double dusk, int world_x) {
    Color top = mix(hex(0x3a78d0), hex(0x2a2a6a), dusk);
    Color low = mix(hex(0xa8dcf8), hex(0xf8a070), dusk);
    for (int y = y0; y <= y1; y++) {
        double t = y1 > y0 ? (double)(y - y0) / (y1 - y0) : 0;
        Color c = mix(top, low, t * t * 0.6 + t * 0.4);
        for (int x = x0; x <= x1; x++) {
            double n = smooth_noise(x + world_x, y * 2.5, 48, 101) * 0.6 +
                       smooth_noise(x + world_x, y * 2.5, 16, 102) * 0.4;
            // Noise above 0.62 shows as cloud, thinning to nothing at the bottom row: n = 0.72
            // gives strength 0.5 at t = 0 but 0.25 halfway down.
            double cloud = (n - 0.62) * 5 * (1 - t);
            Color p = c;
            if (cloud > 0) p = mix(c, mix(hex(0xffffff), hex(0xffd8c8), dusk), cloud > 0.8 ? 0.8 : cloud);
            img.set(x, y, p);
        }
    }
}

void paint_mountains(Image& img, int x0, int x1, int foot, int bottom, double dusk, uint32_t seed,
                     int world_x) {
    Color far = mix(hex(0x7a98c8), hex(0x8a6a9a), dusk);
    Color snow = mix(hex(0xf0f4ff), hex(0xffd8d0), dusk);
    for (int x = x0; x <= x1; x++) {
        double wx = x + world_x;
        double h = 70 * smooth_noise(wx, 0, 140, seed) + 40 * smooth_noise(wx, 0, 45, seed + 1);
        int top = foot - (int)h;
        for (int y = top; y <= bottom; y++) {
            double d = (y - top) / 110.0;
            Color c = mix(shade(far, 1.05), shade(far, 0.8), d > 1 ? 1 : d);
            if (y - top < 8 && h > 70) c = snow;
            // light from the left: slopes that fall to the right are darker
            double slope = 70 * (smooth_noise(wx + 2, 0, 140, seed) - smooth_noise(wx - 2, 0, 140, seed));
            if (slope < 0 && y - top > 2) c = shade(c, 0.9);
            img.set(x, y, c);
        }
    }
}

void paint_forest_silhouette(Image& img, int base, Color c, uint32_t seed, int x0, int x1, int world_x) {
    if (x1 < 0) x1 = img.w - 1;
    img.fill_rect(x0, base, x1, img.h - 1, c);
    // pines every 14-30 px, 30-90 px tall
    int start = ((x0 + world_x) / 22) * 22 - 60;
    // Trees step through world columns 22 apart and hash on wx, so a tree cut by a screen edge
    // comes out the same on the next screen. The 60-pixel margins bring in trees rooted outside
    // the range.
    for (int wx = start; wx <= x1 + world_x + 60; wx += 22) {
        double r = hash01(wx, 3, seed);
        int tx = wx + (int)(r * 14) - world_x;
        int h = 34 + (int)(hash01(wx, 4, seed) * 60);
        int w = h / 3 + 6;
        Color cc = shade(c, 1.0 - 0.15 * hash01(wx, 5, seed));
        for (int y = 0; y < h; y++) {
            int half = (int)(w * (double)y / h);
            int yy = base - h + y;
            int step = (y % 12);
            // Each 12-row tier starts 4 pixels narrower per side and recovers over four rows; near
            // the tip half goes negative and the row stays empty.
            half -= step < 4 ? (4 - step) : 0;  // layered boughs
            for (int x = tx - half; x <= tx + half; x++)
                if (x >= x0 && x <= x1) img.set(x, yy, cc);
        }
    }
}

void paint_stars(Image& img, int x0, int y0, int x1, int y1, uint32_t seed) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            double r = hash01(x, y, seed);
            // Strength runs from 0.5 at the threshold to 1 at r = 1.
            if (r > 0.9975) img.set(x, y, mix(img.get(x, y), hex(0xffffff), 0.5 + (r - 0.9975) * 200));
        }
}
