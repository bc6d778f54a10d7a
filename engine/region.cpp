/*
 * Stores rectangles in the shared region table and measures processes against them, draws random
 * integers from the C library generator, and moves raw data blocks between files and memory.
 */
#include "region.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core.h"
#include "files.h"
#include "formats.h"
#include "helpers.h"
#include "process.h"

void set_region(int n, int x, int y, int w, int h) {
    if (n < 0 || n >= MAX_REGIONS || w <= 0 || h <= 0) return;
    CREGION* r = &resources.regions[n];
    r->x0 = x;
    r->y0 = y;
    // Added in 64 bits, so a large x plus w cannot wrap before the clamp.
    r->x1 = clamp_int((int64_t)x + w);
    r->y1 = clamp_int((int64_t)y + h);
}

int is_outside_region(CPROCESS* p, int n) {
    if (!p || n < 0 || n >= MAX_REGIONS) return 0;
    const CREGION& r = resources.regions[n];
    const CBOUNDS& b = p->prev_bounds;
    // Edges count as touching: with x 0 and w 320, a box starting at 320 still meets the region,
    // one at 321 does not.
    if (r.x1 >= b.x0 && b.x1 >= r.x0 && r.y1 >= b.y0 && b.y1 >= r.y0) return 0;
    return 1;
}

void region_x_margins(CPROCESS* p, int* left, int* right) {
    // On this return the outputs keep whatever the caller had in them.
    if (!p || p->region >= MAX_REGIONS) return;
    const CREGION& r = resources.regions[p->region];
    if (left) *left = clamp_int((int64_t)p->x - r.x0);
    if (right) *right = clamp_int((int64_t)r.x1 - p->x);
}

void region_y_margins(CPROCESS* p, int* top, int* bottom) {
    if (!p || p->region >= MAX_REGIONS) return;
    const CREGION& r = resources.regions[p->region];
    if (top) *top = clamp_int((int64_t)p->y - r.y0);
    if (bottom) *bottom = clamp_int((int64_t)r.y1 - p->y);
}

int random_between(int lo, int hi) {
    // glibc's RAND_MAX + 1 is a power of two, so the low 15 bits are uniform.
    int r = rand() & 0x7FFF;
    // For 1..6 the span is 6: r 0 gives 1, r 32767 gives 1 + 5 = 6. A span above 32768 leaves some
    // values unreachable.
    double span = (double)((int64_t)hi - lo + 1);
    return clamp_int((int64_t)lo + (int64_t)(span * r / 32768.0));
}

void seed_random(int seed) {
    srand((unsigned)seed);
}

int load_data_file(const char* path, void* buffer, int capacity) {
    if (!path || !buffer) return 0;
    FILE* f = open_regular_file(path);
    if (!f) return 0;
    long length = -1;
    if (fseek(f, 0, SEEK_END) == 0) length = ftell(f);
    if (length < 0 || length % DATA_VALUE_SIZE != 0 || length > capacity ||
        fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return 0;
    }
    // Read aside first, so that a file that shrinks under us leaves the buffer alone.
    void* tmp = malloc(length ? (size_t)length : 1);
    // An empty file asks for one byte, since malloc(0) may return NULL and would look like a
    // failure here.
    if (!tmp) {
        fclose(f);
        return 0;
    }
    size_t got = fread(tmp, 1, (size_t)length, f);
    fclose(f);
    if (got != (size_t)length) {
        free(tmp);
        return 0;
    }
    memcpy(buffer, tmp, (size_t)length);
    free(tmp);
    return 1;
}

void save_data_file(const char* path, const void* buffer, int length) {
    // Returning before fopen matters: "wb" would empty an existing file.
    if (length <= 0 || !buffer || !path) return;
    FILE* f = fopen(path, "wb");
    if (!f) return;
    fwrite(buffer, 1, (size_t)length, f);
    fclose(f);
}
