// On-disk layouts of the files the engine reads: FPG graphic collections,
// FNT fonts and raw data files. The engine's loaders and the data builder
// both take their offsets and sizes from here, so the two cannot drift.
// Every integer is little-endian.
#pragma once

#include <stdint.h>
#include <string.h>

// ---------------------------------------------------------------- FPG
// magic (7) + version (1); 8-bit files then carry a palette of 256 x
// {r, g, b} in 0..63 and 576 unused bytes; then graphic records to the end.
enum {
    FPG_MAGIC_SIZE = 7,
    FPG_HEADER_SIZE = 8,
    FPG_PALETTE_OFFSET = 8,
    FPG_PALETTE_SIZE = 768,
    FPG_PALETTE_EXTRA_SIZE = 576,
    FPG8_RECORDS_OFFSET = 1352,
    FPG16_RECORDS_OFFSET = 8,
    FPG_KIND_NONE = 0,
    FPG_KIND_8BIT = 1,  // also the bytes per pixel
    FPG_KIND_16BIT = 2,
};
static const char FPG8_MAGIC[FPG_MAGIC_SIZE] = {'f', 'p', 'g', 0x1A, 0x0D, 0x0A, 0x00};
static const char FPG16_MAGIC[FPG_MAGIC_SIZE] = {'c', '1', '6', 0x1A, 0x0D, 0x0A, 0x00};

// Graphic record: a 64-byte header, 4 * point_count bytes of control points
// ({uint16 x, uint16 y}; point 0 is the centre, x 0xFFFF = not set), then
// width * height * kind bytes of pixels, rows from the top, no padding.
enum {
    FPG_REC_CODE = 0,         // int32
    FPG_REC_LENGTH = 4,       // int32, not used by the loader
    FPG_REC_DESCRIPTION = 8,  // 32 bytes of text, not used, not terminated
    FPG_REC_DESCRIPTION_SIZE = 32,
    FPG_REC_FILE_NAME = 40,  // 12 bytes of text, not used, not terminated
    FPG_REC_FILE_NAME_SIZE = 12,
    FPG_REC_WIDTH = 52,        // int32
    FPG_REC_HEIGHT = 56,       // int32
    FPG_REC_POINT_COUNT = 60,  // int32
    FPG_REC_HEADER_SIZE = 64,
    FPG_POINT_SIZE = 4,
};
// 8-bit pixels are palette indices, 0 transparent. 16-bit pixels keep red
// in bits 0-4, green in 5-10 and blue in 11-15; 0xF81F is transparent.
enum { FPG8_TRANSPARENT = 0, FPG16_TRANSPARENT = 0xF81F };

// ---------------------------------------------------------------- FNT
// magic (7) + 1 byte, palette (768), 576 unused, int32 unused, then 256
// glyph entries {int32 width, height, y_offset, file_offset}; a glyph's
// pixels are width * height palette indices at file_offset, 0 transparent.
enum {
    FNT_MAGIC_SIZE = 7,
    FNT_PALETTE_OFFSET = 8,
    FNT_PALETTE_SIZE = 768,
    FNT_GLYPHS_OFFSET = 1356,
    FNT_GLYPH_ENTRY_SIZE = 16,
    FNT_GLYPH_COUNT = 256,
    FNT_HEADER_SIZE = 5452,
};
static const char FNT_MAGIC[FNT_MAGIC_SIZE] = {'f', 'n', 't', 0x1A, 0x0D, 0x0A, 0x00};

// ---------------------------------------------------------------- raw data
// A data file is a plain array of 32-bit little-endian values.
enum { DATA_VALUE_SIZE = 4 };

// ---------------------------------------------------------------- bytes
static inline uint32_t le_u32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
static inline int32_t le_i32(const uint8_t* p) {
    uint32_t u = le_u32(p);
    int32_t v;
    memcpy(&v, &u, 4);
    return v;
}
static inline uint16_t le_u16(const uint8_t* p) {
    return (uint16_t)(p[0] | (p[1] << 8));
}
static inline void put_le_u32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}
static inline void put_le_u16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
