// The palette loaders on any bytes: load_palette (MAP, FPG and PAL palettes;
// anything else goes to Allegro's picture loaders, which pick by the file
// name's extension and so refuse this one) and load_and_lock_palette. The
// engine palette must stay within 0..63.
#include <allegro.h>

#include "engine.h"
#include "fuzz_support.h"

namespace {

void check_palette() {
    for (int i = 0; i < 256; i++)
        FUZZ_CHECK(engine_palette[i].r < 64 && engine_palette[i].g < 64 &&
                   engine_palette[i].b < 64);
}

}  // namespace

extern "C" int fuzz_palette(const uint8_t* data, size_t size) {
    fuzz_start();
    const char* path = fuzz_file(data, size);
    const int depths[] = {16, 8};
    for (int depth : depths) {
        fuzz_use_depth(depth);
        load_palette(path);
        check_palette();
        load_and_lock_palette(path);
        check_palette();
        // Locked: nothing may change.
        PALETTE before;
        memcpy(before, engine_palette, sizeof before);
        palette_locked = 1;
        FUZZ_CHECK(load_palette(path) == 0);
        FUZZ_CHECK(memcmp(before, engine_palette, sizeof before) == 0);
        palette_locked = 0;
    }
    // The raw setters read exactly 768 and 1024 bytes.
    if (size >= 1024) {
        set_palette_rgb3(data);
        check_palette();
        set_palette_rgb4(data);
        check_palette();
    }
    return 0;
}

FUZZ_ENTRY(fuzz_palette)
