// The level: one description (data/level/niv01.txt) gives both the level
// picture and the hardness map, so every solid rectangle of the map is
// painted as ground, platform, wall or plinth in the picture. The one
// exception is a post: solid in the map only, where an unseen edge of the
// view must hold the player.
#include <math.h>

#include <fstream>

#include "mkdat.h"
#include "scenery.h"

namespace {

// Reads a line-based level description into a Level, then paints two images of the same size from
// it: a picture for the eye and a map of flat colours. read_level checks the syntax and the world
// size, and build_level rejects zone, decor and patch kinds it does not know. Painting is strictly
// back to front, because later painters overwrite earlier pixels and some read them back: zones,
// scenery behind, solids, exits, scenery in front. The paint functions touch just the picture they
// are given, and their variation comes from hashes and noise of coordinates and fixed seeds.
const Color INK = hex(0x1b1326);
const Color CYAN = rgb(0, 255, 255);
const Color GREEN = rgb(0, 255, 0);
const Color FREE = rgb(0, 0, 0);

// Both corners belong to the box: x0 = 10 and x1 = 19 cover ten columns. Every painter loops with
// <= for that reason.
struct Box {
    std::string kind, name;
    int x0, y0, x1, y1;
};
// What x and y mean depends on the kind. For trees, bushes, signs and crystals they are the middle
// and the ground line under the foot; for a pit they are the top left corner, with x1 and y1 the
// opposite one. Text is read for signs and labels.
struct Decor {
    std::string kind;
    int x, y, x1, y1;
    std::string text;
};
struct Level {
    int w = 0, h = 0, start_x = 0, start_y = 0;
    std::vector<Box> solids, exits, zones;
    std::vector<Decor> decor;
    // Graphic code to kind, then width and height. A later patch line with the same code replaces
    // the earlier one.
    std::map<int, std::pair<std::string, std::pair<int, int>>> patches;
};

// Reads one item per line, chosen by its first word, and stops at the first bad line with its
// number in *error. Blank lines count towards that number. Items are appended in file order, which
// is also the painting order within each group. By then *L may be partly filled, so a caller must
// drop it on failure.
bool read_level(const std::string& path, Level* L, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        auto bad = [&]() {
            *error = path + ":" + std::to_string(n) + ": cannot read '" + line + "'";
            return false;
        };
        // Converts count words starting at index from. A word with anything left after its number
        // fails, so "12px" is refused. On failure out may be half written, which is harmless
        // because the callers return at once.
        auto ints = [&](size_t from, size_t count, int* out) {
            if (w.size() < from + count) return false;
            for (size_t i = 0; i < count; i++) {
                char* end;
                out[i] = (int)strtol(w[from + i].c_str(), &end, 10);
                if (*end) return false;
            }
            return true;
        };
        int v[4];
        const std::string& k = w[0];
        if (k == "world") {
            if (!ints(1, 2, v)) return bad();
            L->w = v[0], L->h = v[1];
        } else if (k == "start") {
            if (!ints(1, 2, v)) return bad();
            L->start_x = v[0], L->start_y = v[1];
        } else if (k == "wall" || k == "ground" || k == "platform" || k == "plinth" ||
                   k == "post" || k == "exit") {
            // Corners must come in order, as the painters' loops run upwards from x0 and y0. Equal
            // corners pass and give a box one pixel thick.
            if (w.size() != 6 || !ints(2, 4, v) || v[0] > v[2] || v[1] > v[3]) return bad();
            Box b{k, w[1], v[0], v[1], v[2], v[3]};
            (k == "exit" ? L->exits : L->solids).push_back(b);
        } else if (k == "zone") {
            if (w.size() != 6 || !ints(2, 4, v)) return bad();
            // The zone's type is stored as kind, since build_level picks the painter by it.
            L->zones.push_back(Box{w[1], w[1], v[0], v[1], v[2], v[3]});
        } else if (k == "patch") {
            if (w.size() != 5 || !ints(3, 2, v)) return bad();
            L->patches[atoi(w[1].c_str())] = {w[2], {v[0], v[1]}};
        } else if (k == "decor") {
            if (w.size() < 4 || !ints(2, 2, v)) return bad();
            Decor d{w[1], v[0], v[1], 0, 0, ""};
            // A pit needs four numbers, so they are read again from the same place. For other
            // kinds the fifth word, if there is one, is the text.
            if (w[1] == "pit") {
                if (!ints(2, 4, v)) return bad();
                d.x1 = v[2], d.y1 = v[3];
            } else if (w.size() >= 5) {
                d.text = w[4];
            }
            L->decor.push_back(d);
        } else {
            return bad();
        }
    }
    // Width and height start at 0, so a file with no world line fails here too, before any image
    // is allocated.
    if (L->w < 640 || L->h < 320 || L->w > 8192 || L->h > 4096) {
        *error = path + ": bad world size";
        return false;
    }
    return true;
}

// ------------------------------------------------------------ backdrop

void paint_outdoor(Image& img, const Box& z) {
    // Clamped to the image in x, because the zone may reach past the sides of the world.
    int x0 = std::max(z.x0, 0), x1 = std::min(z.x1, img.w - 1);
    // the light goes from morning on the left to sunset on the right
    for (int x = x0; x <= x1; x++) {
        // Dusk is measured over the whole image and not over the zone, so two outdoor zones side
        // by side share one run of light. Working a column at a time lets each column have its own
        // value.
        double dusk = (double)x / (img.w > 1 ? img.w - 1 : 1);
        paint_sky(img, x, z.y0, x, z.y1, dusk * 0.85, 0);
        paint_mountains(img, x, x, z.y0 + 215, z.y1, dusk * 0.85, 31);
    }
    // two layers of forest, the nearer one darker and greener
    for (int x = x0; x <= x1; x += 64) {
        // The forest takes one colour per slice of up to 64 columns. With x1 = 99 the slices are
        // 0-63 and 64-99.
        int e = std::min(x + 63, x1);
        double dusk = (double)x / (img.w - 1) * 0.85;
        paint_forest_silhouette(img, z.y0 + 250, mix(hex(0x4a7a78), hex(0x5a4a6a), dusk), 41, x, e);
    }
    // The near layer starts 32 rows lower than the far one (282 against 250) and must come second
    // to lie in front of it.
    for (int x = x0; x <= x1; x += 64) {
        int e = std::min(x + 63, x1);
        double dusk = (double)x / (img.w - 1) * 0.85;
        paint_forest_silhouette(img, z.y0 + 282, mix(hex(0x2a5a3a), hex(0x3a3048), dusk), 43, x, e);
    }
}

void paint_rock(Image& img, const Box& z, Color base, uint32_t seed) {
    for (int y = z.y0; y <= z.y1; y++)
        for (int x = z.x0; x <= z.x1; x++) {
            double n = smooth_noise(x, y, 24, seed) * 0.6 + smooth_noise(x, y, 7, seed + 1) * 0.4;
            Color c = shade(base, 0.75 + 0.5 * n);
            if (smooth_noise(x, y, 5, seed + 2) > 0.82) c = shade(c, 0.7);
            img.set(x, y, c);
        }
}

void paint_cave(Image& img, const Box& z) {
    paint_rock(img, z, hex(0x3a3458), 61);
    // a lighter hall in the middle, so sprites stand out
    for (int y = z.y0; y <= z.y1; y++)
        for (int x = z.x0; x <= z.x1; x++) {
            // Distance from the hall's centre, 30 rows below the zone's middle, scaled so that d =
            // 1 lies on an ellipse with radii 360 and 190. The light is mixed in at 0.45 in the
            // centre and falls to 0 on that line, so no rim shows. It reads the rock back, so the
            // rock must be painted first.
            double dx = (x - (z.x0 + z.x1) / 2.0) / 360.0, dy = (y - (z.y0 + z.y1) / 2.0 - 30) / 190.0;
            double d = dx * dx + dy * dy;
            if (d < 1) img.set(x, y, mix(img.get(x, y), hex(0x6a6090), 0.45 * (1 - d)));
        }
    // stalactites along the ceiling
    for (int x = z.x0; x <= z.x1; x += 9) {
        int len = 6 + (int)(hash01(x, 9, 63) * 26);
        int half = 3 + (int)(hash01(x, 10, 63) * 3);
        for (int y = 0; y < len; y++) {
            // Narrows towards the tip in whole pixels: with half = 4 and len = 10 the half width
            // is 4 at the top, 2 at row 5 and 1 at row 9. Each third row is lighter, which gives
            // the rings.
            int hw = half - half * y / len;
            img.fill_rect(x - hw, z.y0 + y, x + hw, z.y0 + y, shade(hex(0x2a2440), 0.8 + 0.3 * (y % 3 == 0)));
        }
    }
}

// ------------------------------------------------------------ solids

void paint_ground(Image& img, const Box& b, bool grass) {
    for (int y = b.y0; y <= b.y1; y++)
        for (int x = b.x0; x <= b.x1; x++) {
            double n = smooth_noise(x, y, 6, 71);
            // The mix moves towards the darker earth by 1/40 per row, with noise breaking up the
            // bands: 20 rows down with n = 0.5 the weight is 0.65.
            Color c = mix(hex(0x8a5a34), hex(0x5a3a22), (double)(y - b.y0) / 40 + 0.3 * n);
            // Integer division puts 5 by 4 pixels in one cell, so a pebble is a whole cell. The
            // cells follow image coordinates, so neighbouring ground boxes share one grid.
            if (hash01(x / 5, y / 4, 72) > 0.86) c = hex(0x9a8a7a);  // pebbles
            img.set(x, y, c);
        }
    if (grass) {
        for (int x = b.x0; x <= b.x1; x++) {
            int depth = 5 + (int)(hash01(x, 0, 73) * 3);
            // The turf is 5 rows or more deep, varying by column, and is cut off at b.y1 so that a
            // thin box is not overrun.
            for (int y = b.y0; y < b.y0 + depth && y <= b.y1; y++) {
                Color c = y == b.y0 ? hex(0x9ae05a) : y < b.y0 + 2 ? hex(0x6ac048) : hex(0x4a9a36);
                img.set(x, y, c);
            }
            // Blades rise above the box, so they exist in the picture and not in the hardness map.
            // The two columns at each end stay bare.
            if (x > b.x0 + 1 && x < b.x1 - 1 && hash01(x, 1, 73) > 0.55) {
                int tall = 1 + (int)(hash01(x, 2, 73) * 3);
                img.fill_rect(x, b.y0 - tall, x, b.y0 - 1, hex(0x6ac048));
            }
        }
    }
    // dark edges where the ground ends at a hole or a wall
    img.fill_rect(b.x0, b.y0, b.x0, b.y1, INK);
    img.fill_rect(b.x1, b.y0, b.x1, b.y1, INK);
}

// Lays bricks of 20 by 10 pixels counted from the box's own corner, with odd rows shifted by half
// a brick. In row 1, a pixel 13 columns in has 13 + 10 = 23, so it is column 3 of brick 1. Two
// boxes with the same seed get the same sequence of brick shades.
void paint_bricks(Image& img, const Box& b, Color base, uint32_t seed) {
    for (int y = b.y0; y <= b.y1; y++)
        for (int x = b.x0; x <= b.x1; x++) {
            int row = (y - b.y0) / 10, off = row % 2 ? 10 : 0;
            int bx = (x - b.x0 + off) / 20;
            Color c = shade(base, 0.85 + 0.3 * hash01(bx, row, seed));
            int in_y = (y - b.y0) % 10, in_x = (x - b.x0 + off) % 20;
            // The order of these tests matters: mortar wins over the lit edge, and the lit edge
            // wins over the shadow on the brick's last row.
            if (in_y == 0) c = shade(base, 0.55);
            else if (in_x == 0) c = shade(base, 0.55);
            else if (in_y == 1 || in_x == 1) c = shade(c, 1.2);
            else if (in_y == 9) c = shade(c, 0.75);
            img.set(x, y, c);
        }
    img.rect(b.x0, b.y0, b.x1, b.y1, INK);
}

void paint_platform(Image& img, const Box& b) {
    // a mossy stone ledge: a grass top and a stone band, over a shaded
    // clump of earth with roots (scenery only: the ledge can be jumped
    // through from below, and the clump is drawn darker than the ledge)
    int depth = 14;
    for (int y = 1; y <= depth; y++) {
        // Each side draws in with the square of the depth plus a slope of half a pixel per row.
        // For x1 - x0 = 96 the inset is 11 at row 7 and 39 at row 14, which leaves 19 columns at
        // the bottom.
        int inset = (b.x1 - b.x0) * y * y / (depth * depth * 3) + y / 2;
        for (int x = b.x0 + inset; x <= b.x1 - inset; x++)
            img.set(x, b.y1 + y, shade(hex(0x5a3a28), 0.75 + 0.25 * hash01(x / 3, y, 84) - 0.02 * y));
        img.set(b.x0 + inset, b.y1 + y, INK);
        img.set(b.x1 - inset, b.y1 + y, INK);
    }
    // Roots come after the clump so that they hang in front of it. The hash includes b.y1, so
    // ledges at different heights get different roots.
    for (int x = b.x0 + 2; x <= b.x1 - 2; x += 5) {
        if (hash01(x, b.y1, 81) < 0.45) continue;
        int len = 3 + (int)(hash01(x, b.y1 + 1, 81) * 10);
        img.fill_rect(x, b.y1 + 1, x, b.y1 + len, hex(0x2e5a2a));
    }
    for (int y = b.y0; y <= b.y1; y++)
        for (int x = b.x0; x <= b.x1; x++) {
            int r = y - b.y0;
            Color c;
            if (r == 0) c = hex(0x9ae05a);
            else if (r == 1) c = hex(0x5ab040);
            else c = shade(hex(0x8a8aa0), 0.8 + 0.3 * hash01(x / 6, y, 82) - 0.06 * r);
            // A dark joint every 16 columns, starting below the two grass rows.
            if (r >= 2 && (x - b.x0) % 16 == 0) c = hex(0x4a4a5e);
            img.set(x, y, c);
        }
    img.rect(b.x0, b.y0, b.x1, b.y1, INK);
    for (int x = b.x0 + 1; x < b.x1; x++)
        if (hash01(x, 2, 83) > 0.5) img.set(x, b.y0 - 1, hex(0x6ac048));
}

void paint_exit(Image& img, const Box& b) {
    double cx = (b.x0 + b.x1) / 2.0;
    for (int y = b.y0; y <= b.y1; y++)
        for (int x = b.x0; x <= b.x1; x++) {
            // dx runs from -1 to 1 across the door and dy from 0 to 1 down it. The glow peaks in
            // the middle column and the swirl makes slanted waves, almost three from top to
            // bottom. At the top of the middle column the weight is 0.7 + 0.1 = 0.8.
            double dx = (x - cx) / ((b.x1 - b.x0) / 2.0), dy = (double)(y - b.y0) / (b.y1 - b.y0);
            double glow = 1 - fabs(dx);
            double swirl = 0.5 + 0.5 * sin(dy * 18 + dx * 6);
            img.set(x, y, mix(hex(0x1a7a2a), hex(0xb8ffb0), glow * 0.7 + swirl * 0.2));
        }
    // a stone arch around the doorway
    Box arch{"", "", b.x0, b.y0, b.x1, b.y0 + 7};
    paint_bricks(img, arch, hex(0x8a8aa0), 91);
    img.fill_rect(b.x0, b.y0, b.x0 + 3, b.y1, hex(0x6a6a80));
    img.fill_rect(b.x1 - 3, b.y0, b.x1, b.y1, hex(0x6a6a80));
    img.rect(b.x0, b.y0, b.x1, b.y1, INK);
}

// ------------------------------------------------------------ scenery

void paint_tree(Image& img, int x, int base, uint32_t seed) {
    int h = 120 + (int)(hash01(x, 0, seed) * 60);
    Color bark = hex(0x5a3a28), leaf = hex(0x3a8a3a);
    img.fill_rect(x - 6, base - h / 2, x + 6, base - 1, bark);
    img.fill_rect(x - 6, base - h / 2, x - 4, base - 1, shade(bark, 1.25));
    img.fill_rect(x + 4, base - h / 2, x + 6, base - 1, shade(bark, 0.7));
    img.fill_polygon({(double)x - 6, (double)base, (double)x - 12, (double)base, (double)x - 6, base - 14.0}, bark);
    img.fill_polygon({(double)x + 6, (double)base, (double)x + 12, (double)base, (double)x + 6, base - 14.0}, bark);
    // Seven overlapping balls go around a flattened ring, 0.9 radians apart plus a random turn.
    // Each is drawn as shadow, body and highlight, so a later ball hides part of the one before.
    for (int i = 0; i < 7; i++) {
        double a = i * 0.9 + hash01(x, i, seed), r = 22 + hash01(x, i + 10, seed) * 14;
        double cx = x + cos(a) * 26, cy = base - h + 40 + sin(a) * 18;
        img.fill_circle(cx + 3, cy + 4, r, shade(leaf, 0.7));
        img.fill_circle(cx, cy, r, leaf);
        img.fill_circle(cx - r * 0.3, cy - r * 0.35, r * 0.45, shade(leaf, 1.25));
    }
}

void paint_bush(Image& img, int x, int base) {
    Color leaf = hex(0x3a9a3a);
    for (int i = 0; i < 4; i++) {
        // The radii alternate between 11 and 14. Placing the centre at base - r + 2 lets each ball
        // end two rows below the base, so that none floats above the ground.
        double cx = x - 18 + i * 12, r = 11 + (i % 2) * 3;
        img.fill_circle(cx + 2, base - r + 3, r, shade(leaf, 0.7));
        img.fill_circle(cx, base - r + 2, r, leaf);
        img.fill_circle(cx - 3, base - r - 1, r * 0.4, shade(leaf, 1.3));
    }
    img.set(x - 8, base - 12, hex(0xf04060));
    img.set(x + 6, base - 16, hex(0xf04060));
    img.set(x + 14, base - 9, hex(0xfff060));
}

// The board is 33 by 21 pixels whatever the text, so keep the text short. The post goes first
// because the board covers its top.
void paint_sign(Image& img, const Font& f, int x, int base, const std::string& text) {
    Color wood = hex(0xb07a3a);
    img.fill_rect(x - 2, base - 30, x + 2, base - 1, shade(wood, 0.75));
    img.round_box(x - 16, base - 46, x + 16, base - 26, 3, wood, INK, 1);
    img.fill_rect(x - 14, base - 44, x + 14, base - 44, shade(wood, 1.3));
    draw_label(img, f, x, base - 36, text, 2, hex(0xfff8ec), hex(0xe8d8b8), INK, false);
}

void paint_crystal(Image& img, int x, int base) {
    Color c = hex(0x60e0f0);
    img.fill_polygon({(double)x - 8, (double)base, (double)x - 4, base - 22.0, (double)x, (double)base}, shade(c, 0.8));
    img.fill_polygon({(double)x - 2, (double)base, (double)x + 3, base - 30.0, (double)x + 8, (double)base}, c);
    img.fill_polygon({(double)x + 5, (double)base, (double)x + 10, base - 16.0, (double)x + 13, (double)base}, shade(c, 0.9));
    img.line(x + 2, base - 24, x + 2, base - 6, 1, hex(0xe0ffff));
}

void paint_torch(Image& img, int x, int y) {
    // Thirteen discs, with radii 26 down to 2, each add 4 percent orange, so the glow builds up
    // inwards: a pixel 20 away is mixed four times and the centre thirteen times. The background
    // must already be there, and inside() guards the read at the image's border.
    for (int r = 26; r > 0; r -= 2)
        for (int yy = y - r; yy <= y + r; yy++)
            for (int xx = x - r; xx <= x + r; xx++)
                if ((xx - x) * (xx - x) + (yy - y) * (yy - y) <= r * r && img.inside(xx, yy))
                    img.set(xx, yy, mix(img.get(xx, yy), hex(0xffa040), 0.04));
    img.fill_rect(x - 2, y, x + 2, y + 14, hex(0x5a3a28));
    img.fill_ellipse(x, y - 4, 4, 7, hex(0xff8a2a));
    img.fill_ellipse(x, y - 3, 2, 4, hex(0xfff0a0));
}

}  // namespace

bool build_level(const std::string& path, const Font& font, Collections* out, std::string* error) {
    Level L;
    if (!read_level(path, &L, error)) return false;
    Image pic(L.w, L.h, hex(0x201830));
    Image map(L.w, L.h, FREE);
    // Zones are painted in file order, so a later one covers an earlier one where they overlap.
    // What no zone covers keeps the image's starting colour.
    for (const Box& z : L.zones) {
        if (z.kind == "outdoor") paint_outdoor(pic, z);
        else if (z.kind == "rock") paint_rock(pic, z, hex(0x2a2238), 51);
        else if (z.kind == "cave") paint_cave(pic, z);
        else {
            *error = path + ": unknown zone " + z.kind;
            return false;
        }
    }
    // scenery behind the solids
    for (const Decor& d : L.decor) {
        if (d.kind == "tree") paint_tree(pic, d.x, d.y, 97);
        else if (d.kind == "torch") paint_torch(pic, d.x, d.y);
        else if (d.kind == "pit") pic.vgradient(d.x, d.y, d.x1, d.y1, hex(0x140e1e), hex(0x06040a));
    }
    for (const Box& b : L.solids) {
        // All solid kinds get the same cyan, posts and platforms included, so the map alone does
        // not tell them apart.
        map.fill_rect(b.x0, b.y0, b.x1, b.y1, CYAN);
        if (b.kind == "post") continue;
        // Row 320 divides the world: ground that starts above it gets grass, and walls that start
        // at or below it get a darker stone.
        if (b.kind == "ground") paint_ground(pic, b, b.y0 < 320);
        else if (b.kind == "platform") paint_platform(pic, b);
        else if (b.kind == "wall") paint_bricks(pic, b, b.y0 >= 320 ? hex(0x6a6488) : hex(0x8a8aa0), 93);
        else paint_bricks(pic, b, hex(0x7a6a9a), 94);
    }
    // Exits come after the solids in both images, so where they overlap the green replaces the
    // cyan.
    for (const Box& b : L.exits) {
        paint_exit(pic, b);
        map.fill_rect(b.x0, b.y0, b.x1, b.y1, GREEN);
    }
    // scenery in front: bushes, signs, crystals and labels
    for (const Decor& d : L.decor) {
        if (d.kind == "bush") paint_bush(pic, d.x, d.y);
        else if (d.kind == "sign") paint_sign(pic, font, d.x, d.y, d.text);
        else if (d.kind == "crystal") paint_crystal(pic, d.x, d.y);
        else if (d.kind == "label")
            draw_label(pic, font, d.x, d.y, d.text, 1, hex(0xd8ffd0), hex(0x58c048), INK, false);
        else if (d.kind != "tree" && d.kind != "torch" && d.kind != "pit") {
            *error = path + ": unknown decor " + d.kind;
            return false;
        }
    }
    // The name must match an entry in main's list of collections, which refuses others. A bad
    // patch further down returns with this collection partly filled; main then writes no files.
    Collection& niv = (*out)["Niv01.fpg"];
    niv[1] = pic;
    niv[2] = map;
    for (const auto& p : L.patches) {
        const std::string& kind = p.second.first;
        int w = p.second.second.first, h = p.second.second.second;
        if ((kind != "solid" && kind != "clear") || w < 1 || h < 1 || w > 64 || h > 64) {
            *error = path + ": bad patch";
            return false;
        }
        // A patch is one flat block in the map's own colours, cyan for solid and black for clear,
        // from 1 to 64 pixels a side.
        niv[p.first] = Image(w, h, kind == "solid" ? CYAN : FREE);
    }
    return true;
}
