#include "fpg.h"

#include <allegro.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core.h"
#include "files.h"
#include "formats.h"
#include "palette.h"
#include "resources.h"
#include "video.h"

// ---------------------------------------------------------------- helpers

namespace {

// The largest bitmap we accept, 4096 x 4096 pixels (64 MB at 32 bits): a
// record cut short is still made at its full size, so the file's length does
// not bound it.
const int64_t MAX_BITMAP_PIXELS = 4096 * 4096;

struct FileCloser {
    FILE* f;
    ~FileCloser() {
        if (f) fclose(f);
    }
};

int64_t file_length(FILE* f) {
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    long n = ftell(f);
    if (n < 0 || fseek(f, 0, SEEK_SET) != 0) return -1;
    return n;
}

// Rows 0 to rows - 1; the file's transparent value trades into itself.
void swap_red_blue16(BITMAP* bmp, int rows) {
    for (int y = 0; y < rows; y++) {
        uint16_t* row = (uint16_t*)bmp->line[y];
        for (int x = 0; x < bmp->w; x++) {
            int p = row[x];
            row[x] = (uint16_t)makecol16(getb16(p), getg16(p), getr16(p));
        }
    }
}

// Pixels the file does not hold, from (x, y) on, become the file's
// transparent value; it stays transparent through recoding and conversion.
void clear_from(BITMAP* bmp, int kind, int x, int y) {
    size_t row_bytes = (size_t)bmp->w * kind;
    const uint8_t* model = NULL;  // a whole transparent row, once there is one
    for (; y < bmp->h; y++, x = 0) {
        uint8_t* row = bmp->line[y];
        if (model) {
            memcpy(row, model, row_bytes);
        } else if (kind == FPG_KIND_8BIT) {
            memset(row + x, FPG8_TRANSPARENT, (size_t)(bmp->w - x));
        } else {
            for (int i = x; i < bmp->w; i++) ((uint16_t*)row)[i] = FPG16_TRANSPARENT;
        }
        if (x == 0) model = row;
    }
}

// Reads the pixel block into bmp row by row; false when the file ends
// first, the rest then transparent. *rows: the rows that hold file pixels.
bool read_pixels(FILE* f, BITMAP* bmp, int kind, int* rows) {
    for (int y = 0; y < bmp->h; y++) {
        uint8_t* row = bmp->line[y];
        size_t got = fread(row, (size_t)kind, (size_t)bmp->w, f);
        if (kind == FPG_KIND_16BIT) {  // little-endian on disk
            uint16_t* px = (uint16_t*)row;
            for (size_t x = 0; x < got; x++) px[x] = le_u16(row + 2 * x);
        }
        if (got < (size_t)bmp->w) {
            clear_from(bmp, kind, (int)got, y);
            *rows = got > 0 ? y + 1 : y;
            return false;
        }
    }
    *rows = bmp->h;
    return true;
}

enum RecordResult { RECORD_STORED, RECORD_LAST, RECORD_END, RECORD_BAD };

// Reads one graphic record into set. RECORD_END when no whole record header
// is left; RECORD_LAST for a record whose points or pixels the end of the
// file cuts short (kept with the points there are and its missing pixels
// transparent); RECORD_BAD for a record no bitmap can be made of (nothing
// of it is kept).
RecordResult read_record(FILE* f, int64_t* left, int kind, const uint8_t* palette,
                         CGRAPHICSET* set) {
    uint8_t head[FPG_REC_HEADER_SIZE];
    if (*left < FPG_REC_HEADER_SIZE) return RECORD_END;
    if (fread(head, 1, sizeof head, f) != sizeof head) return RECORD_END;
    *left -= FPG_REC_HEADER_SIZE;

    int32_t code = le_i32(head + FPG_REC_CODE);
    int32_t w = le_i32(head + FPG_REC_WIDTH);
    int32_t h = le_i32(head + FPG_REC_HEIGHT);
    int32_t n = le_i32(head + FPG_REC_POINT_COUNT);
    if (n < 0) return RECORD_BAD;
    if (w < 1 || h < 1 || (int64_t)w * h > MAX_BITMAP_PIXELS) return RECORD_BAD;

    // Only the points the file holds are allocated and kept.
    int held = (int)(n < *left / FPG_POINT_SIZE ? n : *left / FPG_POINT_SIZE);
    bool whole = held == n;
    uint16_t* points = NULL;
    if (held != 0) {
        uint8_t* raw = (uint8_t*)malloc((size_t)held * FPG_POINT_SIZE);
        points = (uint16_t*)malloc((size_t)held * 2 * sizeof(uint16_t));
        if (!raw || !points) {
            free(raw);
            free(points);
            return RECORD_BAD;
        }
        size_t got = fread(raw, FPG_POINT_SIZE, (size_t)held, f);
        if (got < (size_t)held) {  // the file shrank under us
            held = (int)got;
            whole = false;
        }
        for (int i = 0; i < 2 * held; i++) points[i] = le_u16(raw + 2 * i);
        free(raw);
        if (held == 0) {
            free(points);
            points = NULL;
        }
    }
    *left -= (int64_t)held * FPG_POINT_SIZE;

    BITMAP* bmp = create_bitmap_ex(8 * kind, w, h);
    if (!bmp) {
        free(points);
        return RECORD_BAD;
    }
    int rows = 0;
    if (whole) {
        whole = read_pixels(f, bmp, kind, &rows);
    } else {
        clear_from(bmp, kind, 0, 0);
    }
    *left -= (int64_t)w * h * kind;
    bool ok = true;
    if (kind == FPG_KIND_16BIT && current_depth > 8 && c16_recode) swap_red_blue16(bmp, rows);
    if (8 * kind != current_depth) ok = convert_to_screen_depth(&bmp) != 0;
    if (ok && palette_locked && current_depth == 8 && kind == FPG_KIND_8BIT)
        remap_to_palette(&bmp, palette);
    if (!ok) {
        destroy_bitmap(bmp);
        free(points);
        return RECORD_BAD;
    }
    RecordResult done = whole ? RECORD_STORED : RECORD_LAST;

    // Codes the set cannot hold are read past and dropped.
    if (code < 0 || code >= GRAPHIC_SET_SIZE) {
        destroy_bitmap(bmp);
        free(points);
        return done;
    }
    // A later record of the same code wins; the store releases the earlier.
    int stored = held != 0 ? store_graphic_with_points(set, (uint32_t)code, bmp, points, held)
                           : store_graphic(set, (uint32_t)code, bmp);
    if (!stored) {
        destroy_bitmap(bmp);
        free(points);
        return RECORD_BAD;
    }
    return done;
}

}  // namespace

// ---------------------------------------------------------------- public

int fpg_kind(const char* path) {
    if (!path) return FPG_KIND_NONE;
    FILE* f = open_regular_file(path);
    if (!f) return FPG_KIND_NONE;
    char magic[FPG_HEADER_SIZE];
    size_t got = fread(magic, 1, sizeof magic, f);
    fclose(f);
    if (got < FPG_MAGIC_SIZE) return FPG_KIND_NONE;
    if (memcmp(magic, FPG8_MAGIC, FPG_MAGIC_SIZE) == 0) return FPG_KIND_8BIT;
    if (memcmp(magic, FPG16_MAGIC, FPG_MAGIC_SIZE) == 0) return FPG_KIND_16BIT;
    return FPG_KIND_NONE;
}

int load_fpg(const char* path) {
    int kind = fpg_kind(path);
    if (kind == FPG_KIND_NONE) return 0;
    FileCloser fc = {open_regular_file(path)};
    if (!fc.f) return 0;
    int64_t left = file_length(fc.f);
    uint8_t header[FPG8_RECORDS_OFFSET];
    int header_size = kind == FPG_KIND_8BIT ? FPG8_RECORDS_OFFSET : FPG16_RECORDS_OFFSET;
    if (left < header_size || fread(header, 1, (size_t)header_size, fc.f) != (size_t)header_size)
        return 0;
    left -= header_size;

    uint8_t palette[FPG_PALETTE_SIZE] = {0};
    if (kind == FPG_KIND_8BIT) {
        // Components above 63 would index past Allegro's 6-bit scale tables.
        for (int i = 0; i < FPG_PALETTE_SIZE; i++) {
            uint8_t c = header[FPG_PALETTE_OFFSET + i];
            palette[i] = c > 63 ? 63 : c;
        }
        if (!palette_locked) set_palette_rgb3(palette);
    }

    // Slots from 999 on could never be named nor unloaded.
    uint16_t reused = pop_free_id(&resources.free_collection_ids);
    int slot = reused ? reused - 1 : resources.collection_count;
    if (slot >= MAX_COLLECTIONS - 1 || resources.collection_loaded[slot]) {
        if (reused) push_free_id(&resources.free_collection_ids, slot);
        return 0;
    }
    CGRAPHICSET* set = &resources.collections[slot];
    destroy_graphic_set(set);

    for (;;) {
        RecordResult r = read_record(fc.f, &left, kind, palette, set);
        if (r == RECORD_END || r == RECORD_LAST) break;
        if (r == RECORD_BAD) {
            // Leave nothing behind: a later collection in this slot must not
            // show these graphics.
            destroy_graphic_set(set);
            if (reused) push_free_id(&resources.free_collection_ids, slot);
            return 0;
        }
    }
    if (slot == resources.collection_count) resources.collection_count++;
    resources.collection_loaded[slot] = 1;
    return slot + 1;
}

void unload_fpg(int id) {
    if (id <= 0 || id >= MAX_COLLECTIONS) return;
    if (!resources.collection_loaded[id - 1]) return;
    destroy_graphic_set(&resources.collections[id - 1]);
    resources.collection_loaded[id - 1] = 0;
    push_free_id(&resources.free_collection_ids, id - 1);
}

int convert_to_screen_depth(BITMAP** bmp) {
    if (!bmp || !*bmp) return 0;
    BITMAP* src = *bmp;
    BITMAP* dst = create_bitmap(src->w, src->h);
    if (!dst) return 0;
    clear_to_color(dst, bitmap_mask_color(dst));
    set_color_conversion(COLORCONV_KEEP_TRANS);
    blit(src, dst, 0, 0, 0, 0, src->w, src->h);
    set_color_conversion(COLORCONV_TOTAL);
    destroy_bitmap(src);
    *bmp = dst;
    return 1;
}

void remap_to_palette(BITMAP** bmp, const uint8_t* file_palette) {
    if (!bmp || !*bmp || !file_palette || bitmap_color_depth(*bmp) != 8) return;
    uint8_t table[256];
    select_palette(engine_palette);
    for (int i = 0; i < 256; i++) {
        int r = file_palette[i * 3], g = file_palette[i * 3 + 1], b = file_palette[i * 3 + 2];
        r = r > 63 ? 63 : r;
        g = g > 63 ? 63 : g;
        b = b > 63 ? 63 : b;
        table[i] = (uint8_t)makecol8(4 * r, 4 * g, 4 * b);
    }
    unselect_palette();
    BITMAP* b = *bmp;
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++)
            if (b->line[y][x] != 0) b->line[y][x] = table[b->line[y][x]];
}
