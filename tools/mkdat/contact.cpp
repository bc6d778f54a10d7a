// The contact sheet: every graphic of the nine collections of a DAT/
// folder on one picture, read back from the files (so it shows what the game
// gets), labelled with its collection and code. Transparent pixels show as
// a grey checker board. Written as a BMP through Allegro.
#include <allegro.h>

#include <string>
#include <vector>

#include "../../engine/formats.h"
#include "mkdat.h"

namespace {

struct Graphic {
    int code, w, h;
    std::vector<uint16_t> px;
};

// A c16 file's graphics; stops at the first record that does not fit.
bool read_c16(const Bytes& b, std::vector<Graphic>* out) {
    if (b.size() < FPG16_RECORDS_OFFSET || memcmp(b.data(), FPG16_MAGIC, FPG_MAGIC_SIZE) != 0) return false;
    size_t at = FPG16_RECORDS_OFFSET;
    while (b.size() - at >= FPG_REC_HEADER_SIZE) {
        const uint8_t* r = b.data() + at;
        int32_t w = le_i32(r + FPG_REC_WIDTH), h = le_i32(r + FPG_REC_HEIGHT),
                n = le_i32(r + FPG_REC_POINT_COUNT);
        if (w < 1 || h < 1 || n < 0 || w > 8192 || h > 8192) return false;
        uint64_t need = FPG_REC_HEADER_SIZE + (uint64_t)n * FPG_POINT_SIZE + (uint64_t)w * h * 2;
        if (need > b.size() - at) return false;
        Graphic g{le_i32(r + FPG_REC_CODE), w, h, {}};
        const uint8_t* p = r + FPG_REC_HEADER_SIZE + (size_t)n * FPG_POINT_SIZE;
        g.px.resize((size_t)w * h);
        for (size_t i = 0; i < g.px.size(); i++) g.px[i] = le_u16(p + 2 * i);
        out->push_back(g);
        at += (size_t)need;
    }
    return true;
}

int sheet_color(uint16_t p) {
    // file layout: red in the low bits
    int r = (p & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p >> 11) * 255 / 31;
    return makecol(r, g, b);
}

}  // namespace

int contact_sheet(const std::string& out_bmp, const std::string& dat_dir) {
    static const char* const names[] = {"Int.fpg", "Pro.fpg", "Mar.fpg", "Dra.fpg", "Boc.fpg",
                                        "Arm.fpg", "Obj.fpg", "Num.fpg", "Niv01.fpg"};
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    set_color_depth(24);
    const int W = 1300;
    BITMAP* sheet = create_bitmap(W, 4200);
    if (!sheet) return 1;
    clear_to_color(sheet, makecol(40, 40, 48));
    int y = 8;
    for (const char* name : names) {
        Bytes b;
        std::string err;
        std::vector<Graphic> gs;
        if (!read_file(dat_dir + "/" + name, &b, &err) || !read_c16(b, &gs)) {
            textprintf_ex(sheet, font, 8, y, makecol(255, 80, 80), -1, "%s: cannot read", name);
            y += 16;
            continue;
        }
        textprintf_ex(sheet, font, 8, y, makecol(255, 255, 255), -1, "%s (%d graphics)", name, (int)gs.size());
        y += 14;
        int x = 8, row_h = 0;
        for (const Graphic& g : gs) {
            // small sprites twice as big, full screens at half size, the level at a third
            int num = 1, den = 1;
            if (g.w > 1280) den = (g.w + 1279) / 1280;
            else if (g.w >= 600 && g.h > 200) den = 2;
            else if (g.w <= 64 && g.h <= 64) num = 2;
            int dw = g.w * num / den, dh = g.h * num / den;
            if (x + dw + 8 > W) {
                x = 8;
                y += row_h + 16;
                row_h = 0;
            }
            for (int yy = 0; yy < dh; yy++)
                for (int xx = 0; xx < dw; xx++) {
                    uint16_t p = g.px[(size_t)(yy * den / num) * g.w + (xx * den / num)];
                    int c = p == FPG16_TRANSPARENT
                                ? (((xx / 4 + yy / 4) & 1) ? makecol(96, 96, 104) : makecol(72, 72, 80))
                                : sheet_color(p);
                    putpixel(sheet, x + xx, y + yy, c);
                }
            textprintf_ex(sheet, font, x, y + dh + 3, makecol(200, 200, 120), -1, "%d", g.code);
            x += std::max(dw, 24) + 10;
            row_h = std::max(row_h, dh);
        }
        y += row_h + 30;
    }
    BITMAP* out = create_sub_bitmap(sheet, 0, 0, W, std::min(y, sheet->h));
    int rc = save_bitmap(out_bmp.c_str(), out, nullptr) == 0 ? 0 : 1;
    destroy_bitmap(out);
    destroy_bitmap(sheet);
    return rc;
}
