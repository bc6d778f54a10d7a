// Sprites from data/sprites/*.txt. Two kinds of source:
//   grid FILE CODE SCALE [outline=NAME]   rows of palette letters, '.' clear
//   sprite FILE CODE W H [outline=NAME]   a puppet: shapes drawn in order
// Shapes: ellipse cx cy rx ry C | circle cx cy r C | rect x0 y0 x1 y1 C |
// line x0 y0 x1 y1 thick C | limb x0 y0 x1 y1 x2 y2 thick C |
// poly C x y x y ... | dot x y C | use GROUP dx dy.  A trailing "flat"
// skips the shading. Each shape gets a light top edge and a dark bottom
// edge, and the whole sprite a dark outline, so every sprite reads the same.
#include <dirent.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "mkdat.h"

// Splits a line on spaces, tabs and the carriage return of CRLF files. A word that opens with a
// quote runs to the next quote, or to the line's end if there is none, and may hold spaces or be
// empty. Blank and comment lines give an empty list, which callers skip.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Tested only where a word starts, so "a#b" stays one word.
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
            continue;
        }
        std::string w;
        if (c == '"') {
            size_t j = line.find('"', i + 1);
            if (j == std::string::npos) j = line.size();
            w = line.substr(i + 1, j - i - 1);
            i = j + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
        }
        out.push_back(w);
    }
    return out;
}

// Turns the words from index `from` on into a map: "outline=K" gives outline → K, a bare word gets
// "1". The split is at the first '=', and a repeated key keeps its last value.
std::map<std::string, std::string> keyvals(const std::vector<std::string>& w, size_t from) {
    std::map<std::string, std::string> kv;
    for (size_t i = from; i < w.size(); i++) {
        size_t eq = w[i].find('=');
        if (eq == std::string::npos)
            kv[w[i]] = "1";
        else
            kv[w[i].substr(0, eq)] = w[i].substr(eq + 1);
    }
    return kv;
}

namespace {

// A shape is kept as unparsed words until a sprite draws it. A mistake inside a group therefore
// shows up only once some sprite uses that group.
struct Shape {
    std::vector<std::string> w;  // the source words
    int line;
};

// One Parser serves all files in turn, so colours and groups from earlier files can be used in
// later ones. Only `file` changes between them; `error` points to the caller's string.
struct Parser {
    std::map<std::string, Color> palette;
    std::map<std::string, std::vector<Shape>> groups;
    std::string file;
    std::string* error;

    // Returns false so that callers can report and leave in one statement.
    bool fail(int line, const std::string& what) {
        *error = file + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    bool color(const std::string& name, int line, Color* c) {
        auto it = palette.find(name);
        if (it == palette.end()) return fail(line, "unknown colour '" + name + "'");
        *c = it->second;
        return true;
    }
    // The whole word must be a number: "12px" and an empty word are refused.
    static bool num(const std::string& s, double* v) {
        char* end;
        *v = strtod(s.c_str(), &end);
        return !s.empty() && *end == 0;
    }

    // Draws one shape (offset by dx, dy) into img with its shading.
    bool draw(Image& img, const Shape& s, double dx, double dy, int depth) {
        // A copy, since "flat" is popped off below and a group's shapes may be drawn many times.
        std::vector<std::string> w = s.w;
        bool flat = !w.empty() && w.back() == "flat";
        if (flat) w.pop_back();
        const std::string& op = w[0];
        if (op == "use") {
            // Groups may use other groups. The depth limit turns a group that uses itself into an
            // error instead of endless recursion.
            if (w.size() < 2 || depth > 8) return fail(s.line, "bad use");
            auto it = groups.find(w[1]);
            if (it == groups.end()) return fail(s.line, "unknown group '" + w[1] + "'");
            // Offsets add up through nested groups: a use at 10 5 inside a group placed at 3 0
            // draws at 13 5. Each shape in the group follows its own "flat" word.
            double ox = 0, oy = 0;
            if (w.size() >= 4 && (!num(w[2], &ox) || !num(w[3], &oy))) return fail(s.line, "bad offset");
            for (const Shape& t : it->second)
                if (!draw(img, t, dx + ox, dy + oy, depth + 1)) return false;
            return true;
        }
        std::vector<double> v;
        Color c = CLEAR;
        std::string cname;
        if (op == "poly") {
            // The operation, the colour and three x y pairs make 8 words. The colour comes first
            // here because the number of points varies.
            if (w.size() < 8) return fail(s.line, "poly needs a colour and 3 points");
            cname = w[1];
            for (size_t i = 2; i < w.size(); i++) {
                double d;
                if (!num(w[i], &d)) return fail(s.line, "bad number '" + w[i] + "'");
                // Index 2 is the first x, so even indexes take dx and odd ones dy.
                v.push_back(d + ((i % 2 == 0) ? dx : dy));
            }
        } else {
            for (size_t i = 1; i + 1 < w.size(); i++) {
                double d;
                if (!num(w[i], &d)) return fail(s.line, "bad number '" + w[i] + "'");
                // Stored without the offset, because some of these values are radii or thicknesses
                // that must not move; each shape below adds dx and dy to its coordinates only.
                v.push_back(d);
            }
            if (w.size() < 2) return fail(s.line, "shape needs a colour");
            cname = w.back();
        }
        if (!color(cname, s.line, &c)) return false;
        // The shape goes into a mask of its own first, so the shading below finds the edges of
        // this shape alone, whatever was drawn under it.
        Image mask(img.w, img.h);
        const Color on = hex(0xFFFFFF);
        auto need = [&](size_t n) { return v.size() == n ? true : fail(s.line, op + ": wrong number of values"); };
        if (op == "ellipse") {
            if (!need(4)) return false;
            mask.fill_ellipse(v[0] + dx, v[1] + dy, v[2], v[3], on);
        } else if (op == "circle") {
            if (!need(3)) return false;
            mask.fill_circle(v[0] + dx, v[1] + dy, v[2], on);
        } else if (op == "rect") {
            if (!need(4)) return false;
            mask.fill_rect((int)lround(v[0] + dx), (int)lround(v[1] + dy), (int)lround(v[2] + dx),
                           (int)lround(v[3] + dy), on);
        } else if (op == "line") {
            if (!need(5)) return false;
            mask.line(v[0] + dx, v[1] + dy, v[2] + dx, v[3] + dy, v[4], on);
        } else if (op == "limb") {
            if (!need(7)) return false;
            // The two strokes share the middle point, the joint of the limb, and one thickness.
            mask.line(v[0] + dx, v[1] + dy, v[2] + dx, v[3] + dy, v[6], on);
            mask.line(v[2] + dx, v[3] + dy, v[4] + dx, v[5] + dy, v[6], on);
        } else if (op == "poly") {
            mask.fill_polygon(v, on);
        } else if (op == "dot") {
            if (!need(2)) return false;
            mask.set((int)lround(v[0] + dx), (int)lround(v[1] + dy), on);
            // A dot has no mask pixel above it, so shading would lighten it; flat keeps its exact
            // colour.
            flat = true;
        } else {
            return fail(s.line, "unknown shape '" + op + "'");
        }
        // A shape wholly outside the image leaves bottom at -1 and top at img.h, so tall is false
        // and nothing is painted.
        int top = img.h, bottom = -1;
        for (int y = 0; y < img.h; y++)
            for (int x = 0; x < img.w; x++)
                if (opaque(mask.get(x, y))) top = std::min(top, y), bottom = std::max(bottom, y);
        // Only shapes spanning six rows or more get the second, softer dark row at the bottom; on
        // smaller ones it would take up too much of the body.
        bool tall = bottom - top >= 5;
        for (int y = 0; y < img.h; y++)
            for (int x = 0; x < img.w; x++) {
                if (!opaque(mask.get(x, y))) continue;
                Color p = c;
                if (!flat) {
                    bool up = opaque(mask.get(x, y - 1)), down = opaque(mask.get(x, y + 1));
                    bool down2 = opaque(mask.get(x, y + 2)), left = opaque(mask.get(x - 1, y));
                    // The first match wins, so a shape one row high is all light edge, and the
                    // left edge is lightened only where no top or bottom shade applies.
                    if (!up)
                        p = shade(c, 1.28);
                    else if (!down)
                        p = shade(c, 0.66);
                    else if (tall && !down2)
                        p = shade(c, 0.82);
                    else if (!left)
                        p = shade(c, 1.12);
                }
                img.set(x, y, p);
            }
        return true;
    }
};

// Reads one file as a series of blocks, with mode telling which block is open. Finished sprites go
// to out under target and code, and a later one with the same pair replaces the earlier.
bool parse_file(Parser& P, const std::string& path, Collections* out) {
    std::ifstream in(path);
    if (!in) return P.fail(0, "cannot open");
    std::string raw;
    int n = 0;
    // Block being read: a group, a puppet sprite or a grid.
    enum { NONE, GROUP, SPRITE, GRID } mode = NONE;
    std::string name, target;
    // start is the line that opened the block, for errors such as an unknown outline colour that
    // are found only at its end.
    int code = 0, width = 0, height = 0, scale = 1, start = 0;
    std::string outline;
    std::vector<Shape> shapes;
    std::vector<std::string> rows;
    while (std::getline(in, raw)) {
        n++;
        std::vector<std::string> w = words(raw);
        // Handled before the commands because grid rows are picture data: a row of letters must
        // not be taken for a keyword. Only "end" is special.
        if (mode == GRID) {
            if (!w.empty() && w[0] == "end") {
                if (rows.empty()) return P.fail(n, "empty grid");
                size_t gw = rows[0].size();
                Image small((int)gw, (int)rows.size());
                for (size_t y = 0; y < rows.size(); y++) {
                    if (rows[y].size() != gw) return P.fail(start + 1 + (int)y, "grid rows differ in width");
                    for (size_t x = 0; x < gw; x++) {
                        // Each character is a colour name of its own, so grids can use only
                        // colours with one-letter names.
                        std::string k(1, rows[y][x]);
                        if (k == ".") continue;
                        Color c;
                        if (!P.color(k, start + 1 + (int)y, &c)) return false;
                        small.set((int)x, (int)y, c);
                    }
                }
                int pad = outline.empty() ? 0 : 1;
                // The margin makes room for the outline and is not scaled: a 16 by 16 grid at
                // scale 2 becomes 34 by 34 with an outline and 32 by 32 without, the art starting
                // at 1,1 or 0,0.
                Image big(small.w * scale + 2 * pad, small.h * scale + 2 * pad);
                big.blit(small, pad, pad, scale);
                if (pad) {
                    Color oc;
                    if (!P.color(outline, start, &oc)) return false;
                    big.outline(oc);
                }
                (*out)[target][code] = big;
                mode = NONE;
                rows.clear();
            } else if (!w.empty()) {
                rows.push_back(w[0]);
            }
            continue;
        }
        if (w.empty()) continue;
        if (mode == NONE) {
            if (w[0] == "color" && w.size() == 3) {
                // The value is read as hex digits. Colours are looked up when a sprite block ends,
                // so a redefined name affects only the sprites that end after it.
                P.palette[w[1]] = hex((uint32_t)strtoul(w[2].c_str(), nullptr, 16));
            } else if (w[0] == "group" && w.size() == 2) {
                mode = GROUP;
                name = w[1];
                shapes.clear();
            } else if (w[0] == "sprite" && w.size() >= 5) {
                mode = SPRITE;
                target = w[1];
                code = atoi(w[2].c_str());
                width = atoi(w[3].c_str());
                height = atoi(w[4].c_str());
                // Puppets are outlined in K unless told otherwise, so K must be in the palette by
                // the block's end; "none" turns the outline off. Grids start from the opposite
                // default, no outline.
                outline = keyvals(w, 5).count("outline") ? keyvals(w, 5)["outline"] : "K";
                if (outline == "none") outline.clear();
                // Bounds memory and time as well, since every shape allocates and scans a mask of
                // this full size.
                if (width < 1 || height < 1 || width > 640 || height > 480) return P.fail(n, "bad size");
                shapes.clear();
                start = n;
            } else if (w[0] == "grid" && w.size() >= 4) {
                mode = GRID;
                target = w[1];
                code = atoi(w[2].c_str());
                scale = atoi(w[3].c_str());
                outline = keyvals(w, 4).count("outline") ? keyvals(w, 4)["outline"] : "";
                if (scale < 1 || scale > 8) return P.fail(n, "bad scale");
                start = n;
            } else {
                return P.fail(n, "unexpected '" + w[0] + "'");
            }
            continue;
        }
        if (w[0] == "end") {
            if (mode == GROUP) {
                // Stored without drawing. A group has to be complete before the end of any sprite
                // that uses it, though groups may name each other in either order.
                P.groups[name] = shapes;
            } else {
                // Unlike a grid, no margin is added, so W and H must already include room for the
                // outline.
                Image img(width, height);
                for (const Shape& s : shapes)
                    if (!P.draw(img, s, 0, 0, 0)) return false;
                // Drawn after all the shapes, so it follows the finished figure and not each part.
                if (!outline.empty()) {
                    Color oc;
                    if (!P.color(outline, start, &oc)) return false;
                    img.outline(oc);
                }
                (*out)[target][code] = img;
            }
            mode = NONE;
            continue;
        }
        // Kept with its own line number, so an error found later, while drawing, still points at
        // the shape.
        shapes.push_back(Shape{w, n});
    }
    // The file ran out inside a block, whose content would otherwise be dropped silently.
    if (mode != NONE) return P.fail(n, "missing 'end'");
    return true;
}

}  // namespace

// Builds all sprites of a directory into out. The first error stops the run, leaving the sprites
// made so far in out.
bool build_sprites(const std::string& dir, Collections* out, std::string* error) {
    std::vector<std::string> files;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        *error = "cannot open " + dir;
        return false;
    }
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.substr(n.size() - 4) == ".txt") files.push_back(n);
    }
    closedir(d);
    // palette.txt first, the rest in name order: the same bytes every time.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        // Palette colours must be known before other files look them up, and readdir promises no
        // order. Among the rest, a file can use groups only from files that sort before it.
        if ((a == "palette.txt") != (b == "palette.txt")) return a == "palette.txt";
        return a < b;
    });
    Parser P;
    P.error = error;
    for (const std::string& f : files) {
        P.file = dir + "/" + f;
        if (!parse_file(P, P.file, out)) return false;
    }
    return true;
}
