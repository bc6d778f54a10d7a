// load_fpg on any bytes, in a 16-bit mode (8-bit files converted, 16-bit
// ones recoded) and in an 8-bit mode under a locked palette (remapped).
// A loaded collection must be whole: every graphic a bitmap of the mode's
// depth, its control points readable; a refused one leaves no slot taken.
#include <allegro.h>

#include "engine.h"
#include "fuzz_support.h"

namespace {

void check_collection(int id) {
    FUZZ_CHECK(id >= 1 && id < MAX_COLLECTIONS);
    FUZZ_CHECK(resources.collection_loaded[id - 1]);
    BITMAP* probe = create_bitmap_ex(current_depth, 16, 16);
    const CGRAPHICSET& set = resources.collections[id - 1];
    for (int code = 0; code < GRAPHIC_SET_SIZE; code++) {
        const CGRAPHIC& g = set.entries[code];
        if (!g.bitmap) continue;
        FUZZ_CHECK(g.bitmap->w >= 1 && g.bitmap->h >= 1);
        FUZZ_CHECK(bitmap_color_depth(g.bitmap) == current_depth);
        FUZZ_CHECK(g.point_count >= 0);
        FUZZ_CHECK(g.point_count == 0 || g.points);
        // Every point read, so a short array shows.
        static volatile unsigned sink;
        for (int i = 0; i < 2 * g.point_count; i++) sink = sink + g.points[i];
        // Code 0 names no graphic and codes from 1000 on are run-time ones.
        if (code >= 1 && code < SYSTEM_CODE_BASE) FUZZ_CHECK(graphic_bitmap(id, code) == g.bitmap);
        masked_blit(g.bitmap, probe, g.bitmap->w - 1, g.bitmap->h - 1, 0, 0, 16, 16);
    }
    destroy_bitmap(probe);
}

void load_once(const char* path, int depth, int locked) {
    fuzz_reset_registry();
    fuzz_use_depth(depth);
    palette_locked = (uint8_t)locked;
    int id = load_fpg(path);
    if (id) {
        check_collection(id);
        unload_fpg(id);
        FUZZ_CHECK(!resources.collection_loaded[id - 1]);
    } else {
        FUZZ_CHECK(resources.collection_count == 0);
        FUZZ_CHECK(!resources.collection_loaded[0]);
    }
    for (int i = 0; i < 256; i++)
        FUZZ_CHECK(engine_palette[i].r < 64 && engine_palette[i].g < 64 &&
                   engine_palette[i].b < 64);
}

}  // namespace

extern "C" int fuzz_fpg(const uint8_t* data, size_t size) {
    fuzz_start();
    const char* path = fuzz_file(data, size);
    load_once(path, 16, 0);
    load_once(path, 8, 1);
    fuzz_reset_registry();
    palette_locked = 0;
    return 0;
}

FUZZ_ENTRY(fuzz_fpg)
