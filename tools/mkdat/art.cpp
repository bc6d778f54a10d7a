// The code-drawn pictures: digits, the display frame, the title card and
// title pictures, speech bubbles, arrows and weapon pictures, blocks, hit
// numbers, the death burst and the smoke puff. Their words come from
// data/art.txt; the shapes are drawn here.
#include <math.h>

#include <fstream>

#include "mkdat.h"
#include "scenery.h"

namespace {

// Shared palette: INK outlines shapes and lettering, the two golds are the ends of the gradient
// used for headings.
const Color INK = hex(0x1b1326);
const Color GOLD_TOP = hex(0xfff0a0);
const Color GOLD_BOTTOM = hex(0xe09a28);

// Parsed words of art.txt. Once read_art() has succeeded, bubbles 1 to 6, weapons 1 to 4 and the
// five hud words exist, and card, presenter, title and keys are not empty. The drawing functions
// rely on this when they use at() and index 0 without a check.
struct Art {
    std::map<int, std::vector<std::string>> bubbles;
    std::map<std::string, std::string> hud;
    std::vector<std::string> card, presenter, title;
    std::string controls_title;
    // One row of the controls screen: the caps from left to right, where "+" is drawn as a plain
    // sign, and then what they do.
    struct Key {
        std::vector<std::string> keys;
        std::string label;
    };
    std::vector<Key> keys;
    struct Weapon {
        std::string badge;
        Color color;
    };
    std::map<int, Weapon> weapons;
};

// Reads one entry per line and stops at the first one it cannot use, with *error set and *a
// possibly half filled. A repeated key line adds a row, while a repeat of another kind replaces
// the earlier value. A missing controls line is not an error and leaves that heading empty.
bool read_art(const std::string& path, Art* a, std::string* error) {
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
        // Captures n and line by reference, so the message names the line being read. It returns
        // false so that a caller can write return bad().
        auto bad = [&]() {
            *error = path + ":" + std::to_string(n) + ": cannot read '" + line + "'";
            return false;
        };
        if (w[0] == "bubble" && w.size() >= 3) {
            a->bubbles[atoi(w[1].c_str())] = std::vector<std::string>(w.begin() + 2, w.end());
        } else if (w[0] == "hud" && w.size() == 3) {
            a->hud[w[1]] = w[2];
        } else if (w[0] == "card" && w.size() >= 2) {
            a->card.assign(w.begin() + 1, w.end());
        } else if (w[0] == "presenter" && w.size() >= 2) {
            a->presenter.assign(w.begin() + 1, w.end());
        } else if (w[0] == "title" && w.size() >= 2) {
            a->title.assign(w.begin() + 1, w.end());
        } else if (w[0] == "controls" && w.size() == 2) {
            a->controls_title = w[1];
        } else if (w[0] == "key" && w.size() >= 4) {
            Art::Key k;
            size_t i = 1;
            // For "key A + B : Jump" the loop stops at index 4, the colon, and 4 + 2 equals the
            // six words read. A line with no colon, or with anything but one word after it, fails
            // that test.
            for (; i < w.size() && w[i] != ":"; i++) k.keys.push_back(w[i]);
            if (i + 2 != w.size()) return bad();
            k.label = w[i + 1];
            a->keys.push_back(k);
        } else if (w[0] == "weapon" && w.size() == 4) {
            // The colour is written in hexadecimal; strtoul with base 16 takes it with or without
            // a leading 0x.
            a->weapons[atoi(w[1].c_str())] = {w[2], hex((uint32_t)strtoul(w[3].c_str(), nullptr, 16))};
        } else {
            return bad();
        }
    }
    // hud_frame() fetches these with at(), which would throw on a missing word, so the gap is
    // reported here with a message instead.
    const char* need[] = {"lives", "screen", "level", "weapon", "title"};
    for (const char* k : need)
        if (!a->hud.count(k)) {
            *error = path + ": missing hud " + k;
            return false;
        }
    for (int b = 1; b <= 6; b++)
        if (!a->bubbles.count(b)) {
            *error = path + ": missing bubble " + std::to_string(b);
            return false;
        }
    for (int l = 1; l <= 4; l++)
        if (!a->weapons.count(l)) {
            *error = path + ": missing weapon " + std::to_string(l);
            return false;
        }
    if (a->card.empty() || a->presenter.empty() || a->title.empty() || a->keys.empty()) {
        *error = path + ": missing card, presenter, title or keys";
        return false;
    }
    return true;
}

// Width and height swap, and pixel (x, y) moves to column h - 1 - y, row x. The 24 x 8 arrow
// points left, so its tip at column 0 ends up in row 0 and the result points up.
Image rotate_cw(const Image& s) {
    Image r(s.h, s.w);
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) r.set(s.h - 1 - y, x, s.get(x, y));
    return r;
}

// A glyph string drawn at scale, outlined, on a canvas of exactly w x h.
Image number_picture(const Font& f, const std::string& text, int scale, int w, int h, Color top,
                     Color bottom) {
    Image img(w, h);
    draw_label(img, f, w / 2, h / 2, text, scale, top, bottom, INK, false);
    return img;
}

// ---------------------------------------------------------------- arrows

Image arrow(int level) {
    // The arrow points left, tip at x 0.5 and feathers at the right end. The first colours belong
    // to level 1 and stay in force for a level without a case of its own.
    Image a(24, 8);
    Color shaft = hex(0xb07a3a), head = hex(0xa8b4c4), fletch = hex(0xd84040);
    if (level == 2) shaft = hex(0x8a6a4a), head = hex(0xdce4f0), fletch = hex(0x3f74d8);
    if (level == 3) shaft = hex(0xc89040), head = hex(0xffd84a), fletch = hex(0x48b048);
    if (level == 4) shaft = hex(0xe0c8ff), head = hex(0xffffff), fletch = hex(0xb070ff);
    a.fill_rect(5, 3, 20, 4, shaft);
    // Repaints the upper of the two shaft rows lighter. Head and feathers follow the same rule,
    // lighter above and darker below, so the light seems to come from the top.
    a.fill_rect(5, 3, 20, 3, shade(shaft, 1.3));
    a.fill_polygon({17, 3.5, 23, 0.5, 23, 2.5, 20, 3.5}, fletch);
    a.fill_polygon({17, 4.5, 23, 7.5, 23, 5.5, 20, 4.5}, shade(fletch, 0.7));
    // From level 2 on, the barbs reach one pixel further back. The notch sits 1.5 in front of
    // them, which gives the head its swept shape.
    double hl = level >= 2 ? 7.5 : 6.5;
    a.fill_polygon({0.5, 4, hl, 0.5, hl - 1.5, 4, hl, 7.5}, head);
    a.fill_polygon({0.5, 4, hl, 0.5, hl - 1.5, 4}, shade(head, 1.25));
    // Level 4 gets a coloured rim instead of the ink one. Drawing the arrow a second time puts its
    // own pixels back on top of whatever the outline touched.
    if (level == 4) {
        Image glow(24, 8);
        glow.blit(a, 0, 0);
        glow.outline(hex(0xc890ff), true);
        glow.blit(a, 0, 0);
        return glow;
    }
    a.outline(INK);
    return a;
}

// Always shows seven arrows, the first count in colour and the rest as dim shapes. With count 3,
// those at x 38, 53 and 68 are lit and those from 83 to 128 are dim.
Image weapon_picture(const Font& f, const Art::Weapon& w, int level, int count) {
    Image img(150, 40);
    img.round_box(0, 0, 149, 39, 7, hex(0x140e22), w.color, 2);
    img.fill_rect(3, 3, 146, 4, shade(hex(0x140e22), 1.3));
    // A badge of more than two bytes is drawn at half size to stay clear of the first arrow at x
    // 38.
    draw_label(img, f, 18, 20, w.badge, w.badge.size() > 2 ? 1 : 2, shade(w.color, 1.35), w.color,
               INK, false);
    Image up = rotate_cw(arrow(level));
    for (int i = 0; i < 7; i++) {
        int x = 38 + i * 15, y = 20 - up.h / 2;
        if (i < count) {
            img.blit(up, x, y);
        } else {
            Image ghost = up;
            // Ignores the pixel's own colour, so the ghost becomes one flat tone. It works on a
            // copy because up is needed again for the next slot.
            ghost.map([](int, int, Color) { return hex(0x2c2440); });
            img.blit(ghost, x, y);
        }
    }
    return img;
}

// ---------------------------------------------------------------- blocks

Image stone_block(bool glint) {
    // Painted in layers, each covering part of the one before: grain, bevel, mortar, crack, frame,
    // glint. Both variants share everything up to the glint, so they can be swapped in place
    // without the stone changing.
    Image b(20, 20);
    Color base = hex(0xc0783a);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) b.set(x, y, shade(base, 0.92 + 0.16 * hash01(x, y, 7)));
    // Bevel edges are two pixels wide, light at the top and left, dark at the bottom and right.
    // The ink frame later covers the outer pixel, leaving one visible.
    b.fill_rect(0, 0, 19, 1, shade(base, 1.35));
    b.fill_rect(0, 0, 1, 19, shade(base, 1.2));
    b.fill_rect(0, 18, 19, 19, shade(base, 0.55));
    b.fill_rect(18, 0, 19, 19, shade(base, 0.65));
    // mortar lines: two rows of bricks
    b.fill_rect(2, 9, 17, 9, shade(base, 0.6));
    // The upper row is split at x 10 and the lower one at 6 and 14, so the joints are staggered as
    // in a real wall.
    b.fill_rect(10, 2, 10, 8, shade(base, 0.6));
    b.fill_rect(6, 10, 6, 17, shade(base, 0.6));
    b.fill_rect(14, 10, 14, 17, shade(base, 0.6));
    b.line(12, 12, 15, 16, 1, shade(base, 0.5));
    b.rect(0, 0, 19, 19, INK);
    // The main sparkle is a cross centred on (4, 5), with a single bright pixel at (15, 13) and a
    // lighter top edge.
    if (glint) {
        Color w = hex(0xfff8ec);
        b.fill_rect(4, 3, 4, 7, w);
        b.fill_rect(2, 5, 6, 5, w);
        b.set(15, 13, w);
        b.fill_rect(1, 1, 18, 1, shade(base, 1.6));
    }
    return b;
}

Image crate(const Font& f) {
    Image c(32, 32);
    Color wood = hex(0xc89050);
    c.fill_rect(1, 1, 30, 30, wood);
    // Multiplying y by 6 makes the noise change faster down the picture than across it, which
    // draws it out into horizontal wood grain.
    for (int y = 1; y <= 30; y++)
        for (int x = 1; x <= 30; x++)
            c.set(x, y, shade(wood, 0.9 + 0.2 * smooth_noise(x, y * 6, 3, 11)));
    // Plank seams fall on rows 7, 15 and 23. The border bars are painted after the seams and the
    // diagonal brace, so they hide the seam ends.
    for (int k = 1; k < 4; k++) c.fill_rect(1, k * 8 - 1, 30, k * 8 - 1, shade(wood, 0.7));
    c.line(4, 4, 27, 27, 3, shade(wood, 0.8));
    c.fill_rect(1, 1, 30, 3, shade(wood, 0.75));
    c.fill_rect(1, 28, 30, 30, shade(wood, 0.65));
    c.fill_rect(1, 1, 3, 30, shade(wood, 0.75));
    c.fill_rect(28, 1, 30, 30, shade(wood, 0.65));
    c.fill_rect(1, 1, 30, 1, shade(wood, 1.3));
    draw_label(c, f, 16, 16, "?", 2, hex(0xfff0a0), hex(0xf0b030), INK, false);
    c.rect(0, 0, 31, 31, INK);
    return c;
}

// ---------------------------------------------------------------- effects

// Death burst, frame k of 0..5: a flash that opens into a ring of sparks
// and fades to a few twinkles.
Image burst(int k) {
    Image img(40, 40);
    // Half-pixel centre, because the middle of columns 0 to 39 lies between 19 and 20.
    const double cx = 19.5, cy = 19.5;
    Color hot = hex(0xfff8d0), yel = hex(0xffd84a), ora = hex(0xff8a2a), red = hex(0xd83a2a),
          vio = hex(0x8a6ad8);
    auto star = [&](double x, double y, double r, Color c) {
        img.line(x - r, y, x + r, y, 1, c);
        img.line(x, y - r, x, y + r, 1, c);
        img.set((int)x, (int)y, hot);
    };
    if (k == 0) {
        img.fill_circle(cx, cy, 7, yel);
        img.fill_circle(cx, cy, 4.5, hot);
        for (int i = 0; i < 4; i++) {
            double a = i * M_PI / 2 + M_PI / 4;
            img.line(cx, cy, cx + cos(a) * 11, cy + sin(a) * 11, 2, yel);
        }
    } else if (k == 1) {
        // Sixteen corners alternate between radius 15 and 6, which makes a star with eight points.
        std::vector<double> p;
        for (int i = 0; i < 16; i++) {
            double a = i * M_PI / 8, r = i % 2 ? 6 : 15;
            p.push_back(cx + cos(a) * r);
            p.push_back(cy + sin(a) * r);
        }
        img.fill_polygon(p, ora);
        img.fill_circle(cx, cy, 7, yel);
        img.fill_circle(cx, cy, 4, hot);
    } else if (k == 2 || k == 3) {
        double r = k == 2 ? 13 : 16;
        img.fill_circle(cx, cy, r, k == 2 ? ora : red);
        // Clearing a smaller disc out of the full one leaves a ring. From frame 2 to frame 3 it
        // widens from radius 13 to 16 and thins from 4 pixels to 3.
        img.fill_circle(cx, cy, r - (k == 2 ? 4 : 3), CLEAR);
        for (int i = 0; i < 8; i++) {
            // In frame 3 the sparks are turned by half their spacing, so they seem to move on
            // instead of just growing outwards.
            double a = i * M_PI / 4 + (k == 3 ? M_PI / 8 : 0);
            img.fill_circle(cx + cos(a) * (r + 1), cy + sin(a) * (r + 1), k == 2 ? 2.5 : 2, yel);
        }
        if (k == 3)
            for (int i = 0; i < 8; i++) {
                double a = i * M_PI / 4;
                img.set((int)(cx + cos(a) * 8), (int)(cy + sin(a) * 8), vio);
            }
    } else if (k == 4) {
        for (int i = 0; i < 10; i++) {
            // The radius cycles through 12, 14.5 and 17, which keeps the sparks from lying on one
            // circle.
            double a = i * 2 * M_PI / 10 + 0.3, r = 12 + (i % 3) * 2.5;
            star(cx + cos(a) * r, cy + sin(a) * r, i % 2 ? 2 : 3, i % 2 ? ora : yel);
        }
        img.fill_circle(cx, cy, 3, vio);
    } else {
        // The last frame also stands for a hero who is coming back: a soft
        // column of twinkles about the size of a person.
        for (int i = 0; i < 9; i++) {
            // Steps of 2.4 radians are close to the golden angle, so the twinkles do not line up.
            // Their height depends on i alone, from 12 above the centre to 13.6 below it, while
            // the angle just shifts them sideways.
            double a = i * 2.4, r = 4 + i * 1.3;
            star(cx + cos(a) * r * 0.8, cy - 12 + i * 3.2, i % 3 == 0 ? 3 : 2,
                 i % 2 ? vio : hex(0xc8b8ff));
        }
    }
    return img;
}

// Smoke puff, frame k of 0..6: grows, breaks up and rises.
Image smoke(int k) {
    Image img(48, 48);
    const double cx = 24, cy = 26;
    Color body = hex(0xdcdce6), dark = hex(0x9a98ac), light = hex(0xfbfbff);
    double grow = 6 + k * 2.6;
    int n = k == 0 ? 1 : 5;
    // Three passes over the same puffs lay down shadows, then bodies, then highlights. Finishing
    // one puff at a time would drop its shadow onto the body of a neighbour.
    for (int pass = 0; pass < 3; pass++)
        for (int i = 0; i < n; i++) {
            double a = i * 2 * M_PI / n - M_PI / 2 + k * 0.2;
            double spread = k == 0 ? 0 : 3 + k * 2.2;
            // Frame 0 is a single puff of radius 9. Frame 1 has five of about 5.3 on a circle of
            // 5.2, the odd ones a pixel smaller. After frame 4 each frame takes 8 percent more off
            // the growing size.
            double r = (k == 0 ? 9 : grow * 0.62) * (1 - 0.08 * (k > 4 ? k - 4 : 0)) - (i % 2);
            double x = cx + cos(a) * spread, y = cy + sin(a) * spread - k * 1.2;
            // Frames 5 and 6 lose puffs 1 and 3, so three remain with gaps between them.
            if (k >= 5 && i % 2) continue;  // breaking up
            if (pass == 0) img.fill_circle(x + 1.5, y + 1.5, r, dark);
            if (pass == 1) img.fill_circle(x, y, r, body);
            if (pass == 2) img.fill_circle(x - r * 0.3, y - r * 0.3, r * 0.45, light);
        }
    if (k >= 1) img.outline(hex(0x6a6880));
    return img;
}

// ---------------------------------------------------------------- bubbles

Image bubble(const Font& f, const std::vector<std::string>& lines) {
    Image img(160, 64);
    Color paper = hex(0xfff8ec), edge = INK;
    img.round_box(0, 0, 159, 49, 12, paper, edge, 2);
    // The tail is an ink triangle with a smaller paper one inside it. The paper one starts at row
    // 45, above the box's lower border, and so opens that border where box and tail meet.
    img.fill_polygon({58, 46, 80, 46, 53, 63}, edge);
    img.fill_polygon({61, 45, 76, 45, 56, 59}, paper);
    img.fill_rect(6, 43, 153, 45, shade(paper, 0.9));
    img.fill_rect(61, 43, 75, 45, shade(paper, 0.9));
    // One line wider than 148 pixels at scale 2 takes the whole bubble down to scale 1, so that
    // its lines keep a common size.
    int scale = 2;
    for (const auto& l : lines)
        if (f.text_width(l, 2) > 148) scale = 1;
    int lh = scale * 11;
    // Centres the block of lines on row 25, the middle of the box. Two lines at scale 2 are 22
    // apart and get centres 14 and 36.
    int y0 = 25 - (int)(lines.size() - 1) * lh / 2;
    for (size_t i = 0; i < lines.size(); i++) {
        int cy = y0 + (int)i * lh;
        int tw = f.text_width(lines[i], scale);
        f.draw(img, 80 - tw / 2, cy - 11 * scale / 2, lines[i], scale, hex(0x3a2a5a), hex(0x1b1326));
    }
    return img;
}

// ---------------------------------------------------------------- display

Image hud_frame(const Font& f, const Art& a, const Collections& sprites) {
    Image img(640, 160);
    img.vgradient(0, 0, 639, 159, hex(0x3a2a52), hex(0x160f24));
    for (int y = 0; y < 160; y++)
        for (int x = 0; x < 640; x++) {
            double n = smooth_noise(x, y, 6, 21);
            if (n > 0.72) img.set(x, y, shade(img.get(x, y), 1.08));
        }
    img.fill_rect(0, 1, 639, 3, hex(0xe0a030));
    img.fill_rect(0, 1, 639, 1, hex(0xfff0a0));
    img.fill_rect(0, 4, 639, 5, hex(0x0c0816));
    img.rect(0, 0, 639, 159, hex(0x0c0816));
    // Takes the corners of the opening; the frame is added 3 pixels outside them. The opening from
    // (198, 57) to (222, 85) is centred on (210, 71) and leaves a margin around an 18 x 24 digit.
    auto window = [&](int x0, int y0, int x1, int y1) {
        img.round_box(x0 - 3, y0 - 3, x1 + 3, y1 + 3, 6, hex(0x0c0816), hex(0xe0a030), 2);
        img.fill_rect(x0, y0, x1, y0, hex(0x241a38));
    };
    auto label = [&](int cx, int cy, const std::string& t) {
        draw_label(img, f, cx, cy, t, 2, GOLD_TOP, GOLD_BOTTOM, INK);
    };
    // Lives: digit at (210, 71) of the frame, with a heart and the label.
    window(198, 57, 222, 85);
    label(150, 71, a.hud.at("lives"));
    // The heart is picture 16 of the collection, which build_art() does not draw itself. It has to
    // be in the collections beforehand, otherwise the frame is drawn without it.
    auto mar = sprites.find("Mar.fpg");
    if (mar != sprites.end() && mar->second.count(16)) img.blit(mar->second.at(16), 94, 62);
    // Weapon picture 150 x 40 centred at (143, 108).
    window(68, 88, 217, 127);
    draw_label(img, f, 34, 108, a.hud.at("weapon"), 2, GOLD_TOP, GOLD_BOTTOM, INK);
    // Screen digit at (595, 71), level digit at (560, 111).
    window(583, 57, 607, 85);
    label(520, 71, a.hud.at("screen"));
    window(548, 97, 572, 125);
    label(494, 111, a.hud.at("level"));
    // The middle: the game's name over two crossed arrows.
    draw_label(img, f, 375, 62, a.hud.at("title"), 2, hex(0xd8ffd0), hex(0x58c048), INK);
    Image ar = arrow(3);
    // Enlarged three times to 72 x 24 and placed twice, 14 rows apart, so the two copies overlap
    // by ten rows.
    Image big(ar.w * 3, ar.h * 3);
    big.blit(ar, 0, 0, 3);
    img.blit(big, 375 - big.w / 2, 92);
    img.blit(big, 375 - big.w / 2, 106, 1, true);
    return img;
}

// ---------------------------------------------------------------- full screens

Image title_card(const Font& f, const Art& a) {
    Image img(640, 480);
    img.vgradient(0, 0, 639, 479, hex(0x05040c), hex(0x1a1030));
    paint_stars(img, 0, 0, 639, 300, 5);
    // The tint grows from nothing at row 200 to almost 0.7 at row 329. Each row is refilled whole
    // with a colour based on its pixel at x 0, which covers the stars painted from row 200 down.
    for (int y = 200; y < 330; y++)  // the last light over the hills
        img.fill_rect(0, y, 639, y, mix(img.get(0, y), hex(0x3a2050), (y - 200) / 130.0 * 0.7));
    img.fill_circle(520, 86, 26, hex(0xf4ecd0));
    // A second disc in the colour of the nearby sky, shifted 10 right and 6 up, bites into the
    // moon and leaves a crescent.
    img.fill_circle(530, 80, 24, mix(img.get(560, 40), hex(0x000000), 0.0));
    paint_forest_silhouette(img, 330, hex(0x0c0a18), 9);
    draw_label(img, f, 320, 190, a.card[0], 8, GOLD_TOP, GOLD_BOTTOM, INK);
    // read_art() promises one word for the card, so the second is optional. The presenter and
    // title pictures treat their further words the same way.
    if (a.card.size() > 1) draw_label(img, f, 320, 270, a.card[1], 3, hex(0xd8ffd0), hex(0x58c048), INK);
    return img;
}

Image presenter(const Font& f, const Art& a) {
    Image img(640, 480, hex(0x000000));
    img.vgradient(0, 140, 639, 340, hex(0x000000), hex(0x000000));
    // Emblem: a ring with a stylised arrow through it.
    Color ring = hex(0x58c048);
    // Three discs, largest first: what stays visible is a green ring 8 wide, a dark rim 6 wide and
    // the field inside. The arrow, 120 wide after scaling, goes over them and spans nearly the
    // full 124 of the ring.
    img.fill_circle(320, 150, 62, ring);
    img.fill_circle(320, 150, 54, hex(0x101820));
    img.fill_circle(320, 150, 48, hex(0x1c2c24));
    Image ar = arrow(3);
    Image big(ar.w * 5, ar.h * 5);
    big.blit(ar, 0, 0, 5);
    img.blit(big, 320 - big.w / 2, 150 - big.h / 2, 1, true);
    draw_label(img, f, 320, 268, a.presenter[0], 6, hex(0xffffff), hex(0xa8b4c4), INK);
    if (a.presenter.size() > 1) draw_label(img, f, 320, 330, a.presenter[1], 3, hex(0xd8ffd0), hex(0x58c048), INK);
    return img;
}

Image title_screen(const Font& f, const Art& a, const Collections& sprites) {
    Image img(640, 480);
    // Painted from back to front, as each layer covers the lower part of the one before: sky,
    // mountains, forest, meadow, then lettering and figures.
    paint_sky(img, 0, 0, 639, 479, 0.65);
    paint_mountains(img, 0, 639, 330, 479, 1.0, 3);
    paint_forest_silhouette(img, 400, hex(0x142a20), 4);
    img.fill_rect(0, 440, 639, 479, hex(0x3a6a2a));
    img.fill_rect(0, 440, 639, 442, hex(0x6ac048));
    // Grass blades stand at every third column where the hash is high enough. The fixed seed gives
    // the same meadow on each run.
    for (int x = 0; x < 640; x += 3)
        if (hash01(x, 0, 17) > 0.4) img.fill_rect(x, 436 + (int)(hash01(x, 1, 17) * 3), x, 440, hex(0x6ac048));
    draw_label(img, f, 320, 150, a.title[0], 9, GOLD_TOP, GOLD_BOTTOM, INK);
    if (a.title.size() > 1) draw_label(img, f, 320, 225, a.title[1], 4, hex(0xffffff), hex(0xc8d0e0), INK);
    if (a.title.size() > 2) draw_label(img, f, 320, 268, a.title[2], 2, hex(0xd8ffd0), hex(0x58c048), INK);
    auto pro = sprites.find("Pro.fpg");
    if (pro != sprites.end() && pro->second.count(7)) {
        const Image& hero = pro->second.at(7);
        // The hero is drawn at three times its size, and subtracting its height puts the lower
        // edge of the picture at row 410 however tall the sprite is.
        img.blit(hero, 120, 440 - hero.h * 3 - 30, 3, true);
    }
    auto dra = sprites.find("Dra.fpg");
    // Both pictures are needed, so the pair appears together or not at all.
    if (dra != sprites.end() && dra->second.count(1) && dra->second.count(3)) {
        img.blit(dra->second.at(1), 470, 330, 2);
        img.blit(dra->second.at(3), 540, 300, 2);
    }
    return img;
}

// The cap is as wide as its text plus 10 pixels on each side, but at least 40, so single letters
// get caps of equal width.
Image keycap(const Font& f, const std::string& k) {
    int w = std::max(40, f.text_width(k, 3) + 20);
    Image cap(w, 44);
    cap.round_box(0, 0, w - 1, 43, 7, hex(0xd8d4e4), INK, 2);
    // The light plate ends at row 33 of 44; the darker strip below it reads as the front side of
    // the key.
    cap.round_box(4, 3, w - 5, 33, 5, hex(0xf4f0ff), hex(0xf4f0ff), 0);
    int tw = f.text_width(k, 3);
    f.draw(cap, w / 2 - tw / 2, 18 - 33 / 2, k, 3, hex(0x3a2a5a), INK);
    return cap;
}

Image controls(const Font& f, const Art& a) {
    Image img(640, 480);
    img.vgradient(0, 0, 639, 479, hex(0x1a1030), hex(0x05040c));
    img.round_box(40, 30, 599, 449, 16, hex(0x22183a), hex(0xe0a030), 3);
    draw_label(img, f, 320, 72, a.controls_title, 5, GOLD_TOP, GOLD_BOTTOM, INK);
    int y = 120;
    // Shares 320 pixels among the rows: five rows are 64 apart. Caps are 44 high, so up to seven
    // rows, 45 apart, stay clear of each other.
    int step = (int)(320 / std::max<size_t>(a.keys.size(), 1));
    for (const auto& k : a.keys) {
        int x = 90;
        for (const std::string& key : k.keys) {
            if (key == "+") {
                draw_label(img, f, x + 14, y + 22, "+", 3, hex(0xffffff), hex(0xc8d0e0), INK, false);
                x += 30;
                continue;
            }
            Image cap = keycap(f, key);
            img.blit(cap, x, y);
            x += cap.w + 8;
        }
        int lw = f.text_width(k.label, 3);
        // draw_label() takes the centre of the text, so half the width is added to make the labels
        // start in one column at x 330.
        draw_label(img, f, 330 + lw / 2, y + 22, k.label, 3, hex(0xffffff), hex(0xc8d0e0), INK);
        y += step;
    }
    return img;
}

}  // namespace

// Reads the words first, so a failure leaves *out untouched. The heart, the hero and the other
// borrowed sprites are looked up in *out, so a caller must have put them there before this call.
// Pictures already stored under the numbers used here are replaced.
bool build_art(const std::string& data_dir, const Font& f, Collections* out, std::string* error) {
    Art a;
    if (!read_art(data_dir + "/art.txt", &a, error)) return false;
    Collection& mar = (*out)["Mar.fpg"];
    // Slot 10 holds the digit 0, since 10 % 10 is 0; slots 1 to 9 hold their own digit.
    for (int d = 1; d <= 10; d++)
        mar[d] = number_picture(f, std::to_string(d % 10), 3, 18, 24, hex(0xffffff), hex(0xffd84a));
    mar[11] = hud_frame(f, a, *out);
    mar[12] = title_card(f, a);
    Collection& boc = (*out)["Boc.fpg"];
    for (int b = 1; b <= 6; b++) boc[b] = bubble(f, a.bubbles.at(b));
    Collection& arm = (*out)["Arm.fpg"];
    for (int l = 1; l <= 4; l++) arm[l] = arrow(l);
    // Seven pictures per level in one run: level 1 takes 7 to 13 and level 4 takes 28 to 34, clear
    // of the plain arrows in 1 to 4.
    for (int l = 1; l <= 4; l++)
        for (int n = 1; n <= 7; n++) arm[7 * l + n - 1] = weapon_picture(f, a.weapons.at(l), l, n);
    Collection& obj = (*out)["Obj.fpg"];
    obj[1] = stone_block(false);
    obj[2] = stone_block(true);
    obj[3] = crate(f);
    Collection& num = (*out)["Num.fpg"];
    for (int n = 1; n <= 21; n++) {
        // Picture 21 stands for every count above twenty and reads "20+".
        std::string t = n <= 20 ? std::to_string(n) : "20+";
        int w = f.text_width(t, 2) + 4;
        // Rounds an odd width up, 19 to 20 for example, so that w / 2 is the exact middle.
        w += w & 1;
        num[n] = number_picture(f, t, 2, w, 18, hex(0xffffff), hex(0xff9a30));
    }
    Collection& pro = (*out)["Pro.fpg"];
    // The burst fills 9 to 14 and the smoke 15 to 21, back to back. Picture 7, the hero on the
    // title screen, is not touched.
    for (int k = 0; k < 6; k++) pro[9 + k] = burst(k);
    for (int k = 0; k < 7; k++) pro[15 + k] = smoke(k);
    Collection& in = (*out)["Int.fpg"];
    in[2] = presenter(f, a);
    in[1] = title_screen(f, a, *out);
    in[3] = controls(f, a);
    return true;
}
