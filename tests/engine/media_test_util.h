// Helpers for the tests of collections, fonts, text and scrolls: files built
// in memory with the shared on-disk layouts, written to a temporary folder,
// and a registry put back to its start state.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine.h"
#include "formats.h"

typedef std::vector<uint8_t> Bytes;

// A file in the test's temporary folder, removed with the object.
class TempFile {
  public:
    explicit TempFile(const Bytes& data, const char* name = "file") {
        static int serial = 0;
        path_ = ::testing::TempDir() + "media_" + std::to_string(getpid()) + "_" +
                std::to_string(serial++) + "_" + name;
        write(data);
    }
    ~TempFile() { remove(path_.c_str()); }
    void write(const Bytes& data) {
        FILE* f = fopen(path_.c_str(), "wb");
        if (!data.empty()) fwrite(data.data(), 1, data.size(), f);
        fclose(f);
    }
    const char* path() const { return path_.c_str(); }

  private:
    std::string path_;
};

struct FpgRecord {
    int32_t code;
    int32_t width, height;
    std::vector<uint16_t> points;  // x, y pairs
    Bytes pixels;                  // width * height * kind bytes, as on disk
};

// An FPG file: 8-bit (kind 1) with its palette, or 16-bit (kind 2).
inline Bytes build_fpg(int kind, const std::vector<FpgRecord>& records,
                       const uint8_t* palette = NULL) {
    Bytes out(kind == FPG_KIND_8BIT ? FPG8_RECORDS_OFFSET : FPG16_RECORDS_OFFSET, 0);
    memcpy(out.data(), kind == FPG_KIND_8BIT ? FPG8_MAGIC : FPG16_MAGIC, FPG_MAGIC_SIZE);
    out[7] = 0x64;
    if (kind == FPG_KIND_8BIT && palette)
        memcpy(out.data() + FPG_PALETTE_OFFSET, palette, FPG_PALETTE_SIZE);
    for (const FpgRecord& r : records) {
        size_t at = out.size();
        out.resize(at + FPG_REC_HEADER_SIZE, 0);
        uint8_t* h = out.data() + at;
        put_le_u32(h + FPG_REC_CODE, (uint32_t)r.code);
        put_le_u32(h + FPG_REC_LENGTH, 0);
        memset(h + FPG_REC_DESCRIPTION, 'd', FPG_REC_DESCRIPTION_SIZE);  // not terminated
        memset(h + FPG_REC_FILE_NAME, 'f', FPG_REC_FILE_NAME_SIZE);
        put_le_u32(h + FPG_REC_WIDTH, (uint32_t)r.width);
        put_le_u32(h + FPG_REC_HEIGHT, (uint32_t)r.height);
        put_le_u32(h + FPG_REC_POINT_COUNT, (uint32_t)(r.points.size() / 2));
        for (uint16_t v : r.points) {
            uint8_t b[2];
            put_le_u16(b, v);
            out.push_back(b[0]);
            out.push_back(b[1]);
        }
        out.insert(out.end(), r.pixels.begin(), r.pixels.end());
    }
    return out;
}

// 8-bit pixels: index (x + y) % 7, so every row differs and 0 occurs.
inline FpgRecord record8(int code, int w, int h, std::vector<uint16_t> points = {}) {
    FpgRecord r{code, w, h, points, Bytes((size_t)w * h)};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) r.pixels[(size_t)y * w + x] = (uint8_t)((x + y) % 7);
    return r;
}

inline FpgRecord record16(int code, int w, int h, uint16_t value) {
    FpgRecord r{code, w, h, {}, Bytes((size_t)w * h * 2)};
    for (size_t i = 0; i < (size_t)w * h; i++) put_le_u16(&r.pixels[2 * i], value);
    return r;
}

// A palette of distinct colours: entry i = (i % 64, (i / 4) % 64, 63 - i % 64).
inline void test_palette(uint8_t* pal) {
    for (int i = 0; i < 256; i++) {
        pal[3 * i] = (uint8_t)(i % 64);
        pal[3 * i + 1] = (uint8_t)((i / 4) % 64);
        pal[3 * i + 2] = (uint8_t)(63 - i % 64);
    }
}

// Empties every collection, font, sound and system graphic and every id stack.
inline void reset_registry() {
    for (int i = 0; i < MAX_COLLECTIONS; i++) destroy_graphic_set(&resources.collections[i]);
    memset(resources.collection_loaded, 0, sizeof resources.collection_loaded);
    resources.collection_count = 0;
    resources.free_collection_ids.top = 0;
    destroy_graphic_set(&resources.system_graphics);
    resources.free_system_codes.top = 0;
    for (int i = 0; i < MAX_FONTS; i++) {
        for (int c = 0; c < 256; c++) {
            if (resources.fonts[i].glyph[c]) destroy_bitmap(resources.fonts[i].glyph[c]);
            resources.fonts[i].glyph[c] = NULL;
        }
        resources.fonts[i].loaded = 0;
    }
    resources.font_count = 0;
    resources.free_font_ids.top = 0;
    for (int i = 0; i < MAX_SOUNDS; i++) {
        if (resources.sounds[i].sample) destroy_sample(resources.sounds[i].sample);
        resources.sounds[i].sample = NULL;
    }
    resources.sound_count = 0;
    resources.free_sound_ids.top = 0;
}

// Counts the bitmaps a collection slot holds.
inline int graphics_in_slot(int slot) {
    const CGRAPHICSET& s = resources.collections[slot];
    if (!s.initialised) return 0;
    int n = 0;
    for (int i = 0; i < GRAPHIC_SET_SIZE; i++) n += s.entries[i].bitmap != NULL;
    return n;
}

// A 16-bit "mode": Allegro's colour depth, the engine's depth, mask colour
// and red/blue layout as a mode set of that kind leaves them.
inline void use_depth(int depth, bool blue_low = true) {
    set_color_depth(depth);
    current_depth = depth;
    if (depth == 16) {
        _rgb_r_shift_16 = blue_low ? 11 : 0;
        _rgb_g_shift_16 = 5;
        _rgb_b_shift_16 = blue_low ? 0 : 11;
        c16_recode = getb16(1) == 8;
    } else {
        c16_recode = 0;
    }
    mask_color = depth == 8    ? 0
                 : depth == 16 ? MASK_COLOR_16
                 : depth == 15 ? MASK_COLOR_15
                               : MASK_COLOR_32;
}

class MediaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_registry();
        palette_locked = 0;
        use_depth(16);
    }
    void TearDown() override {
        reset_registry();
        palette_locked = 0;
    }
};
