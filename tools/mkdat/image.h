// A small RGBA canvas and the drawing tools the data builder paints with.
// Colours are 0xAARRGGBB; alpha 0 is transparent, anything else opaque
// (the game has no partial transparency in its pictures).
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

typedef uint32_t Color;

static const Color CLEAR = 0x00000000u;

inline Color rgb(int r, int g, int b) {
    auto c = [](int v) { return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v); };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}
inline Color hex(uint32_t rrggbb) { return 0xFF000000u | (rrggbb & 0xFFFFFFu); }
inline int red(Color c) { return (c >> 16) & 255; }
inline int green(Color c) { return (c >> 8) & 255; }
inline int blue(Color c) { return c & 255; }
inline bool opaque(Color c) { return (c >> 24) != 0; }
// t = 0 gives a, t = 1 gives b.
Color mix(Color a, Color b, double t);
Color shade(Color c, double factor);  // < 1 darker, > 1 lighter

// Deterministic noise, so the same sources always give the same bytes.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int range(int lo, int hi) { return lo + (int)(next() % (uint32_t)(hi - lo + 1)); }
    double unit() { return (next() & 0xFFFFFF) / 16777216.0; }
};
// Value noise in 0..1 for (x, y) on a lattice of the given cell size.
double hash01(int x, int y, uint32_t seed);
double smooth_noise(double x, double y, double cell, uint32_t seed);

struct Image {
    int w = 0, h = 0;
    std::vector<Color> px;
    Image() {}
    Image(int w_, int h_, Color fill = CLEAR) : w(w_), h(h_), px((size_t)w_ * h_, fill) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Color get(int x, int y) const { return inside(x, y) ? px[(size_t)y * w + x] : CLEAR; }
    void set(int x, int y, Color c) {
        if (inside(x, y)) px[(size_t)y * w + x] = c;
    }

    void fill_rect(int x0, int y0, int x1, int y1, Color c);  // inclusive corners
    void rect(int x0, int y0, int x1, int y1, Color c);       // outline, 1 px
    void vgradient(int x0, int y0, int x1, int y1, Color top, Color bottom);
    void fill_circle(double cx, double cy, double r, Color c);
    void fill_ellipse(double cx, double cy, double rx, double ry, Color c);
    void line(double x0, double y0, double x1, double y1, double thick, Color c);
    void fill_polygon(const std::vector<double>& xy, Color c);  // x0,y0,x1,y1,...
    // Rounded box with a border of `border` px.
    void round_box(int x0, int y0, int x1, int y1, int radius, Color fill, Color edge, int border);
    // Copies the opaque pixels of src (scaled by an integer factor).
    void blit(const Image& src, int x, int y, int scale = 1, bool mirror = false);
    // Paints a 1-px ring of `c` on every transparent pixel next to an opaque one.
    void outline(Color c, bool diagonals = false);
    // Replaces every opaque pixel by f(x, y, old).
    template <class F> void map(F f) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                Color& p = px[(size_t)y * w + x];
                if (opaque(p)) p = f(x, y, p);
            }
    }
};

// The builder's own bitmap font, read from data/font.txt: each glyph a
// 5-wide pixel grid, 7 rows for a plain letter and 9 with an accent.
struct Font {
    std::map<std::string, std::vector<std::string>> glyphs;  // UTF-8 key -> 9 rows
    bool load(const std::string& path, std::string* error);
    // Width and height of a text line at the given scale (no outline).
    int text_width(const std::string& utf8, int scale) const;
    static int line_height(int scale) { return 9 * scale; }
    // Draws one line with its top-left at (x, y); `top` and `bottom` give a
    // vertical gradient over the glyph rows.
    void draw(Image& img, int x, int y, const std::string& utf8, int scale, Color top,
              Color bottom) const;
    // Splits a UTF-8 string into glyph keys.
    static std::vector<std::string> split(const std::string& utf8);
};

// Text with a dark outline and a drop shadow, centred on cx (and on cy).
void draw_label(Image& img, const Font& font, int cx, int cy, const std::string& text, int scale,
                Color top, Color bottom, Color edge, bool shadow = true);
