/*
 * Draws shapes, sprites and pixel text onto Image canvases whose pixels are either painted or
 * transparent. Shapes end in set or fill_rect, which both clip, so callers may draw partly off the
 * canvas. Text needs a loaded Font, whose glyphs all hold nine rows of five; draw_label builds its
 * text on a scratch canvas, adds the outline and shadow there, and then blits the result.
 */
#include "image.h"

#include <math.h>

#include <algorithm>
#include <fstream>

Color mix(Color a, Color b, double t) {
    // At or beyond either end the colour is returned untouched, alpha included; anything between
    // goes through rgb and comes out opaque.
    if (t <= 0) return a;
    if (t >= 1) return b;
    return rgb((int)lround(red(a) + (red(b) - red(a)) * t),
               (int)lround(green(a) + (green(b) - green(a)) * t),
               (int)lround(blue(a) + (blue(b) - blue(a)) * t));
}

Color shade(Color c, double f) {
    if (f <= 1) return rgb((int)lround(red(c) * f), (int)lround(green(c) * f), (int)lround(blue(c) * f));
    // A factor of 1.5 goes halfway to white, turning red 100 into 178; 2 or more gives plain
    // white.
    double t = f - 1;  // lighter: towards white
    return mix(c, hex(0xFFFFFF), t);
}

double hash01(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps, so negative coordinates hash just as repeatably as positive ones.
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0;
}

double smooth_noise(double x, double y, double cell, uint32_t seed) {
    double fx = x / cell, fy = y / cell;
    // floor rather than a plain cast keeps the fraction in 0..1 below zero: x = -3 with cell 8
    // gives ix = -1 and tx = 0.625.
    int ix = (int)floor(fx), iy = (int)floor(fy);
    double tx = fx - ix, ty = fy - iy;
    // The eased fraction has zero slope at both ends, so neighbouring cells join without a visible
    // crease.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
    double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

void Image::fill_rect(int x0, int y0, int x1, int y1, Color c) {
    // Clipping once here lets the loops write px directly; corners in reverse order leave an empty
    // range and paint nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w - 1);
    y1 = std::min(y1, h - 1);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) px[(size_t)y * w + x] = c;
}

void Image::rect(int x0, int y0, int x1, int y1, Color c) {
    fill_rect(x0, y0, x1, y0, c);
    fill_rect(x0, y1, x1, y1, c);
    fill_rect(x0, y0, x0, y1, c);
    fill_rect(x1, y0, x1, y1, c);
}

void Image::vgradient(int x0, int y0, int x1, int y1, Color top, Color bottom) {
    for (int y = y0; y <= y1; y++)
        fill_rect(x0, y, x1, y, mix(top, bottom, y1 > y0 ? (double)(y - y0) / (y1 - y0) : 0));
}

void Image::fill_ellipse(double cx, double cy, double rx, double ry, Color c) {
    if (rx <= 0 || ry <= 0) return;
    int y0 = (int)floor(cy - ry), y1 = (int)ceil(cy + ry);
    int x0 = (int)floor(cx - rx), x1 = (int)ceil(cx + rx);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            // Tests pixel centres, so a circle of radius 1 at (2, 2) fills the four pixels from
            // (1, 1) to (2, 2).
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) set(x, y, c);
        }
}

void Image::fill_circle(double cx, double cy, double r, Color c) { fill_ellipse(cx, cy, r, r, c); }

void Image::line(double x0, double y0, double x1, double y1, double thick, Color c) {
    double len = hypot(x1 - x0, y1 - y0);
    // Stamps circles at most half a pixel apart. The extra step keeps the divisor above zero when
    // both ends coincide, which then draws a dot.
    int steps = (int)ceil(len * 2) + 1;
    for (int i = 0; i <= steps; i++) {
        double t = (double)i / steps;
        fill_circle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thick / 2, c);
    }
}

void Image::fill_polygon(const std::vector<double>& xy, Color c) {
    size_t n = xy.size() / 2;
    if (n < 3) return;
    double ymin = xy[1], ymax = xy[1];
    for (size_t i = 0; i < n; i++) {
        ymin = std::min(ymin, xy[2 * i + 1]);
        ymax = std::max(ymax, xy[2 * i + 1]);
    }
    // Even-odd scanline fill: each row collects its edge crossings, sorts them and fills between
    // pairs, so self-overlapping areas can become holes.
    for (int y = (int)floor(ymin); y <= (int)ceil(ymax); y++) {
        double sy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < n; i++) {
            double ax = xy[2 * i], ay = xy[2 * i + 1];
            double bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
            // Counting only one end of an edge makes a vertex on the scanline count once where the
            // outline passes through it. Horizontal edges never qualify, so by - ay is not zero
            // below.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy))
                xs.push_back(ax + (sy - ay) * (bx - ax) / (by - ay));
        }
        std::sort(xs.begin(), xs.end());
        // A pixel is filled when its centre lies between the crossings: 2.0 and 5.0 fill columns 2
        // to 4.
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int x = (int)ceil(xs[k] - 0.5); x <= (int)floor(xs[k + 1] - 0.5); x++) set(x, y, c);
    }
}

void Image::round_box(int x0, int y0, int x1, int y1, int r, Color fill, Color edge, int border) {
    auto inside_round = [&](int x, int y, int inset) {
        int ax0 = x0 + inset, ay0 = y0 + inset, ax1 = x1 - inset, ay1 = y1 - inset;
        // The radius shrinks with the inset, so the inner and outer corner arcs share a centre and
        // the border stays evenly wide.
        int rr = std::max(r - inset, 0);
        if (x < ax0 || x > ax1 || y < ay0 || y > ay1) return false;
        // Clamps to the nearest corner centre. Along straight sides one distance becomes zero, so
        // only the corners are rounded.
        int cx = x < ax0 + rr ? ax0 + rr : x > ax1 - rr ? ax1 - rr : x;
        int cy = y < ay0 + rr ? ay0 + rr : y > ay1 - rr ? ay1 - rr : y;
        double dx = x - cx, dy = y - cy;
        // The extra 0.3 fills out the arc: at radius 4 the pixel one in from the corner has
        // distance squared 18, within 18.49 but not within 16.
        return dx * dx + dy * dy <= (rr + 0.3) * (rr + 0.3);
    };
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            if (!inside_round(x, y, 0)) continue;
            set(x, y, inside_round(x, y, border) ? fill : edge);
        }
}

void Image::blit(const Image& src, int x, int y, int scale, bool mirror) {
    for (int sy = 0; sy < src.h; sy++)
        for (int sx = 0; sx < src.w; sx++) {
            // Mirroring reverses only the column read, so the sprite covers the same box either
            // way.
            Color c = src.get(mirror ? src.w - 1 - sx : sx, sy);
            if (!opaque(c)) continue;
            for (int j = 0; j < scale; j++)
                for (int i = 0; i < scale; i++) set(x + sx * scale + i, y + sy * scale + j, c);
        }
}

void Image::outline(Color c, bool diagonals) {
    // The ring goes into a copy while the tests read px; otherwise new ring pixels would count as
    // neighbours and the outline would spread.
    std::vector<Color> out = px;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (opaque(get(x, y))) continue;
            bool near = opaque(get(x - 1, y)) || opaque(get(x + 1, y)) || opaque(get(x, y - 1)) ||
                        opaque(get(x, y + 1));
            if (!near && diagonals)
                near = opaque(get(x - 1, y - 1)) || opaque(get(x + 1, y - 1)) ||
                       opaque(get(x - 1, y + 1)) || opaque(get(x + 1, y + 1));
            if (near) out[(size_t)y * w + x] = c;
        }
    px.swap(out);
}

// ------------------------------------------------------------------ font

std::vector<std::string> Font::split(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        // The lead byte gives the character's length: 0xC3 >> 5 is 6, so two bytes. substr
        // shortens a sequence cut off at the end of the string.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool Font::load(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line, key;
    std::vector<std::string> rows;
    // Checks and stores the glyph gathered so far. It runs at each new header and once more after
    // the last line, since nothing else marks a glyph's end.
    auto flush = [&]() -> bool {
        if (key.empty()) return true;
        if (rows.size() != 7 && rows.size() != 9) {
            *error = "glyph '" + key + "' needs 7 or 9 rows";
            return false;
        }
        // Two blank rows on top bring plain letters to the accented height; draw relies on this
        // and indexes rows and columns unchecked.
        if (rows.size() == 7) rows.insert(rows.begin(), 2, ".....");
        for (auto& r : rows)
            if (r.size() != 5) {
                *error = "glyph '" + key + "' rows must be 5 wide";
                return false;
            }
        glyphs[key] = rows;
        key.clear();
        rows.clear();
        return true;
    };
    while (std::getline(in, line)) {
        // Lines that are neither a header nor made purely of dots and hashes are skipped, as are
        // rows before the first header.
        if (line.rfind("glyph ", 0) == 0) {
            if (!flush()) return false;
            key = line.substr(6);
            if (key == "space") key = " ";
        } else if (!key.empty() && !line.empty() && line.find_first_not_of(".#") == std::string::npos) {
            rows.push_back(line);
        }
    }
    return flush();
}

int Font::text_width(const std::string& s, int scale) const {
    int n = (int)split(s).size();
    // Each glyph takes five columns plus a gap, and the last gap is dropped: three glyphs at scale
    // 1 are 17 wide.
    return n ? (n * 6 - 1) * scale : 0;
}

void Font::draw(Image& img, int x, int y, const std::string& s, int scale, Color top,
                Color bottom) const {
    int gx = x;
    for (const std::string& k : split(s)) {
        auto it = glyphs.find(k);
        if (it != glyphs.end()) {
            for (int r = 0; r < 9; r++) {
                Color c = mix(top, bottom, r / 8.0);
                for (int col = 0; col < 5; col++)
                    if (it->second[r][col] == '#')
                        img.fill_rect(gx + col * scale, y + r * scale, gx + col * scale + scale - 1,
                                      y + r * scale + scale - 1, c);
            }
        }
        // A character without a glyph still advances, leaving a blank cell and agreeing with
        // text_width.
        gx += 6 * scale;
    }
}

void draw_label(Image& img, const Font& font, int cx, int cy, const std::string& text, int scale,
                Color top, Color bottom, Color edge, bool shadow) {
    int tw = font.text_width(text, scale), th = Font::line_height(scale);
    // Leaves room for the outline and the shifted shadow: at scale 2 the padding is 4, and they
    // reach 3 beyond the letters.
    int pad = 2 + (shadow ? scale : 0);
    Image t(tw + 2 * pad, th + 2 * pad);
    font.draw(t, pad, pad, text, scale, top, bottom);
    // Outlined before the shadow is taken, so the shadow has the shape of the letters with their
    // edge.
    t.outline(edge, true);
    if (shadow) {
        Image s(t.w, t.h);
        for (int y = 0; y < t.h; y++)
            for (int x = 0; x < t.w; x++)
                if (opaque(t.get(x - scale / 2 - 1, y - scale / 2 - 1)))
                    s.set(x, y, shade(edge, 0.5));
        // The text goes over its shadow, which shows only where the text canvas is transparent.
        s.blit(t, 0, 0);
        t = s;
    }
    // Glyph rows 0-1 hold accents only: centre on the letter body, rows 2-8.
    img.blit(t, cx - t.w / 2, cy - pad - (11 * scale) / 2);
}
