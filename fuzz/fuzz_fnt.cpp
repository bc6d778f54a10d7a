// load_fnt on any bytes, in a 16-bit mode and in an 8-bit mode under a
// locked palette; a loaded font is measured and drawn with every character.
#include <allegro.h>

#include "engine.h"
#include "fuzz_support.h"

namespace {

// The registry is emptied first, so a refused file must leave the count at 0 and slot 0 free. Font
// id n lives in slot n - 1.
void load_once(const char* path, int depth, int locked, BITMAP* page) {
    fuzz_reset_registry();
    fuzz_use_depth(depth);
    // Set after fuzz_use_depth, which clears the lock.
    palette_locked = (uint8_t)locked;
    int id = load_fnt(path);
    if (!id) {
        FUZZ_CHECK(resources.font_count == 0);
        FUZZ_CHECK(!resources.fonts[0].loaded);
        return;
    }
    FUZZ_CHECK(id >= 1 && id <= MAX_FONTS && resources.fonts[id - 1].loaded);
    const CFONT& f = resources.fonts[id - 1];
    for (int c = 0; c < 256; c++) {
        FUZZ_CHECK(f.width[c] >= 0);
        if (!f.glyph[c]) continue;
        FUZZ_CHECK(f.glyph[c]->w >= 1 && f.glyph[c]->h >= 1);
        int d = bitmap_color_depth(f.glyph[c]);
        FUZZ_CHECK(d == 8 || d == current_depth);
    }
    // Codes 1 to 255 fill the first 255 bytes; the last byte of the static array stays 0 and ends
    // the string.
    static char every[256];
    for (int c = 1; c < 256; c++) every[c - 1] = (char)c;
    int w, h;
    measure_text(id, every, 1, &w, &h);
    FUZZ_CHECK(w >= 0 && h >= 0);
    BITMAP* dest = depth == bitmap_color_depth(page) ? page : create_bitmap_ex(depth, 64, 32);
    // Steps of 4 give 0, 4 and 8: top left, centre and bottom right, so each row and column rule
    // runs once. Region -1 draws on the whole bitmap.
    for (int align = 0; align < TEXT_ALIGN_COUNT; align += 4)
        draw_text(dest, id, 10, 10, align, 0, -1, every, TEXT_STRING);
    if (dest != page) destroy_bitmap(dest);
    unload_fnt(id);
    FUZZ_CHECK(!resources.fonts[id - 1].loaded);
}

}  // namespace

extern "C" int fuzz_fnt(const uint8_t* data, size_t size) {
    fuzz_start();
    // Created once, after fuzz_start has installed Allegro, and reused for every input.
    static BITMAP* page = create_bitmap_ex(16, 64, 32);
    const char* path = fuzz_file(data, size);
    load_once(path, 16, 0, page);
    load_once(path, 8, 1, page);
    fuzz_reset_registry();
    palette_locked = 0;
    return 0;
}

FUZZ_ENTRY(fuzz_fnt)
