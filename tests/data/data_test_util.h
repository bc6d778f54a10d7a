// Shared helpers of the DAT/ checks: Allegro without a display, a 16-bit
// (or 15-bit) "mode" as the engine's mode set would leave it, and the
// collections loaded through the engine's own loader.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "formats.h"

inline std::string dat(const std::string& name) { return std::string(DAT_DIR) + "/" + name; }

inline void start_allegro() {
    static bool started = false;
    if (!started) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        started = true;
    }
}

// What the engine's mode set leaves behind for a depth of 15 or 16 bits.
inline void use_depth(int depth) {
    start_allegro();
    set_color_depth(depth);
    current_depth = depth;
    c16_recode = getb16(1) == 8;
    mask_color = depth == 16 ? MASK_COLOR_16 : MASK_COLOR_15;
}

// A collection loaded for one test and released after it.
struct Loaded {
    int id;
    explicit Loaded(const std::string& name) : id(load_fpg(dat(name).c_str())) {}
    ~Loaded() {
        if (id) unload_fpg(id);
    }
    BITMAP* operator()(int code) const { return id ? graphic_bitmap(id, code) : NULL; }
};

inline bool is_mask(BITMAP* b, int x, int y) { return getpixel(b, x, y) == bitmap_mask_color(b); }

inline std::vector<uint8_t> file_bytes(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}
