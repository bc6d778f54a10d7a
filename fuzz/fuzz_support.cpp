/*
 * Gives the fuzz targets an Allegro without a display, a file path for their input bytes, a
 * pretended colour mode and an empty resource registry. fuzz_start must run first, because
 * fuzz_file writes to the scratch file it opens. That one file is reused, so each fuzz_file call
 * replaces the contents behind the path returned before. Failures end in abort, which the fuzzer
 * reports as a crash.
 */
#include "fuzz_support.h"

#include <allegro.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "engine.h"
#include "test_digi.h"

namespace {

int scratch_fd = -1;
char scratch_path[256];

void open_scratch() {
    // Memory, not disk: libFuzzer runs thousands of inputs a second.
    scratch_fd = memfd_create("fuzz_input", 0);
    if (scratch_fd >= 0) {
        // Opening this path gives each reader its own file position, starting at 0.
        snprintf(scratch_path, sizeof scratch_path, "/proc/self/fd/%d", scratch_fd);
        return;
    }
    // The process id keeps fuzzers running side by side out of each other's file.
    const char* dir = getenv("TMPDIR");
    snprintf(scratch_path, sizeof scratch_path, "%s/fuzz_input_%d", dir ? dir : "/tmp",
             (int)getpid());
    scratch_fd = open(scratch_path, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (scratch_fd < 0) fuzz_fail("no scratch file");
}

}  // namespace

void fuzz_fail(const char* what) {
    fprintf(stderr, "fuzz: %s\n", what);
    abort();
}

void fuzz_start() {
    static bool started = false;
    if (started) return;
    started = true;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) fuzz_fail("no Allegro");
    set_color_depth(16);
    if (!test_digi_install()) fuzz_fail("no test sound driver");
    open_scratch();
}

const char* fuzz_file(const uint8_t* data, size_t size) {
    // Without this, a short input would keep the tail of a longer one before it. An empty input
    // skips the loop and leaves an empty file.
    if (ftruncate(scratch_fd, 0) != 0) fuzz_fail("scratch truncate");
    size_t done = 0;
    while (done < size) {
        // pwrite may take only part of the data, so the loop goes on from the bytes done.
        ssize_t n = pwrite(scratch_fd, data + done, size - done, (off_t)done);
        if (n <= 0) fuzz_fail("scratch write");
        done += (size_t)n;
    }
    return scratch_path;
}

// Sets by hand the globals that depend on depth, as no mode is opened here. The palette lock is
// cleared too, so callers wanting it set it afterwards.
void fuzz_use_depth(int depth) {
    set_color_depth(depth);
    current_depth = depth;
    if (depth == 16) {
        // The common X11 layout: blue in the low bits, so 16-bit files are recoded.
        _rgb_r_shift_16 = 11;
        _rgb_g_shift_16 = 5;
        _rgb_b_shift_16 = 0;
        c16_recode = getb16(1) == 8;
        mask_color = MASK_COLOR_16;
    } else {
        c16_recode = 0;
        mask_color = 0;
    }
    palette_locked = 0;
}

void fuzz_reset_registry() {
    // Only the slots handed out so far can hold anything.
    for (int i = 0; i <= resources.collection_count && i < MAX_COLLECTIONS; i++)
        destroy_graphic_set(&resources.collections[i]);
    memset(resources.collection_loaded, 0, sizeof resources.collection_loaded);
    resources.collection_count = 0;
    resources.free_collection_ids.top = 0;
    // The bound takes in one slot past the count, so slot 0 is emptied even when the count is 0.
    for (int i = 0; i <= resources.font_count && i < MAX_FONTS; i++) {
        for (int c = 0; c < 256; c++) {
            if (resources.fonts[i].glyph[c]) destroy_bitmap(resources.fonts[i].glyph[c]);
            resources.fonts[i].glyph[c] = NULL;
        }
        resources.fonts[i].loaded = 0;
    }
    resources.font_count = 0;
    // Released ids are dropped along with the count, so the two agree.
    resources.free_font_ids.top = 0;
}
