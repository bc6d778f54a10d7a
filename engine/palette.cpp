/*
 * Keeps the engine's 256-colour palette, with components of 0 to 63, and hands it to Allegro.
 * Palettes from files and from memory pass through one routine that clamps, compares and stores
 * each component, raising palette_dirty on a difference; the lock holds back this route alone. At
 * depths other than 8 that routine sets the palette at once, while at depth 8 it only leaves the
 * flag raised. Changing one colour or rotating a range bypasses the flag and sets the palette
 * directly.
 */
#include "palette.h"

#include <stdio.h>
#include <string.h>

#include "files.h"
#include "video.h"

PALETTE engine_palette;
uint8_t palette_locked = 0;
uint8_t palette_from_program = 0;
uint8_t palette_dirty = 1;

static const char MAP_MAGIC[7] = {'m', 'a', 'p', 0x1A, 0x0D, 0x0A, 0x00};
static const char FPG_PAL_MAGIC[7] = {'f', 'p', 'g', 0x1A, 0x0D, 0x0A, 0x00};
static const char PAL_MAGIC[7] = {'p', 'a', 'l', 0x1A, 0x0D, 0x0A, 0x00};

enum { MAP_FILE_HEAD = 1394, MAP_PALETTE_OFFSET = 48, PAL_FILE_HEAD = 1344, PAL_OFFSET = 8 };

// Allegro indexes 64-entry scale tables by these components.
static uint8_t clamp6(uint8_t v) {
    return v > 63 ? 63 : v;
}

static int set_palette_stride(const uint8_t* rgb, int stride) {
    if (palette_locked || !rgb) return 0;
    for (int i = 0; i < 256; i++) {
        const uint8_t* src = rgb + i * stride;
        unsigned char* dst[3] = {&engine_palette[i].r, &engine_palette[i].g, &engine_palette[i].b};
        for (int c = 0; c < 3; c++) {
            uint8_t v = clamp6(src[c]);
            if (*dst[c] != v) {
                *dst[c] = v;
                palette_dirty = 1;
            }
        }
    }
    // The flag is shared and starts at 1, so a call whose colours all match still counts as
    // pending while an earlier change has not been cleared.
    if (palette_dirty) {
        palette_from_program = 1;
        if (current_depth != 8) set_palette(engine_palette);
    }
    return palette_dirty;
}

int set_palette_rgb3(const uint8_t* rgb) {
    return set_palette_stride(rgb, 3);
}
int set_palette_rgb4(const uint8_t* rgb) {
    return set_palette_stride(rgb, 4);
}

// Reads up to n bytes at offset; what the file does not hold stays zero.
static int read_head(const char* path, long offset, uint8_t* buf, size_t n) {
    memset(buf, 0, n);
    FILE* f = open_regular_file(path);
    if (!f) return 0;
    if (offset && fseek(f, offset, SEEK_SET) != 0) {
        fclose(f);
        return 0;
    }
    size_t got = fread(buf, 1, n, f);
    (void)got;
    fclose(f);
    return 1;
}

int load_palette(const char* path) {
    if (palette_locked || !path) return 0;
    uint8_t magic[7];
    if (!read_head(path, 0, magic, sizeof magic)) return 0;

    if (memcmp(magic, MAP_MAGIC, 7) == 0) {
        uint8_t head[MAP_FILE_HEAD];
        if (!read_head(path, 0, head, sizeof head)) return 0;
        return set_palette_rgb3(head + MAP_PALETTE_OFFSET);
    }
    if (memcmp(magic, FPG_PAL_MAGIC, 7) == 0 || memcmp(magic, PAL_MAGIC, 7) == 0) {
        uint8_t head[PAL_FILE_HEAD];
        // Reading starts at the palette itself, so head[0] is the red of colour 0; the MAP branch
        // reads from the file's start and steps 48 bytes in.
        if (!read_head(path, PAL_OFFSET, head, sizeof head)) return 0;
        return set_palette_rgb3(head);
    }
    // Allegro opens the picture itself; read_head found a regular file, so
    // only a file swapped for another kind in between could still block.
    PALETTE pal;
    BITMAP* bmp = load_bitmap(path, pal);
    if (!bmp) return 0;
    destroy_bitmap(bmp);
    uint8_t rgb4[256 * 4];
    for (int i = 0; i < 256; i++) {
        rgb4[i * 4] = pal[i].r;
        rgb4[i * 4 + 1] = pal[i].g;
        rgb4[i * 4 + 2] = pal[i].b;
        rgb4[i * 4 + 3] = 0;
    }
    return set_palette_rgb4(rgb4);
}

void load_and_lock_palette(const char* path) {
    if (path && load_palette(path)) palette_locked = 1;
}

void lock_palette(int on) {
    palette_locked = on > 0 ? 1 : 0;
}

void set_palette_color(int index, int r, int g, int b) {
    // The index wraps at 256, and 8-bit components drop to 6 bits: 255 becomes 63, 130 becomes 32.
    RGB* e = &engine_palette[index & 255];
    e->r = (unsigned char)((r & 255) >> 2);
    e->g = (unsigned char)((g & 255) >> 2);
    e->b = (unsigned char)((b & 255) >> 2);
    set_palette(engine_palette);
}

int make_color(int r, int g, int b) {
    return makecol(r & 255, g & 255, b & 255);
}

void rotate_palette(int first_arg, int count_arg, int step_arg) {
    int first = (uint8_t)first_arg;
    int count = (uint16_t)count_arg;
    int step = (int16_t)step_arg;
    int mag = step < 0 ? -step : step;
    // A shift smaller than the range needs at most one wrap below; the test also rejects a count
    // of 0. With first 16, count 4 and step 1, entry 19 would land on 20 and wraps to 16.
    if (count > 256 || mag >= count || step == 0 || first + count > 256) return;
    PALETTE copy;
    get_palette(engine_palette);
    // This copy stays unshifted as the source; moving within engine_palette alone would overwrite
    // entries not yet read.
    get_palette(copy);
    for (int i = first; i < first + count; i++) {
        int j = i + step;
        if (j >= first + count) j -= count;
        if (j < first) j += count;
        engine_palette[j] = copy[i];
    }
    set_palette(engine_palette);
}
