// OggFeed on any bytes, created and decoded to the end through the test
// sound driver: once with the whole input as the only block (as the game's
// music does) and once in blocks of 4 KB handed over as the feed asks.
#include <allegro.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "fuzz_support.h"
#include "ogg_feed.h"
#include "test_digi.h"

namespace {

// Refills enough for a long song from a small input; a bound on the time
// an input may take, not on what the feed may decode.
const int MAX_REFILLS = 4000;
const int BLOCK = 4096;

void feed_blocks(OggFeed* f, const uint8_t* data, size_t size, size_t* next) {
    void* buf = ogg_feed_next_block_buffer(f);
    if (!buf || *next >= size) return;
    size_t n = std::min<size_t>(BLOCK, size - *next);
    memset(buf, 0xEE, BLOCK);
    memcpy(buf, data + *next, n);
    *next += n;
    ogg_feed_commit_block(f, *next >= size ? (int)n : -1);
}

void play_to_the_end(OggFeed* f, const uint8_t* data, size_t size, size_t next) {
    if (!f) return;
    FUZZ_CHECK(ogg_feed_sample_rate(f) > 0);
    if (ogg_feed_play(f, BLOCK, 255, 128) == 0) {
        for (int i = 0; i < MAX_REFILLS && f->stream; i++) {
            if (data) feed_blocks(f, data, size, &next);
            stream_make_due(f->stream);
            int r = ogg_feed_refill(f);
            FUZZ_CHECK(r >= -3 && r <= 1);
            if (r != 0) break;
            ogg_feed_position_ms(f);
        }
    }
    ogg_feed_destroy(f);
}

}  // namespace

extern "C" int fuzz_ogg_feed(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size == 0 || size > INT_MAX / 2) return 0;
    // The caller's copy goes away at once, as the game frees its file buffer.
    uint8_t* copy = (uint8_t*)malloc(size);
    memcpy(copy, data, size);
    OggFeed* whole = ogg_feed_create(copy, (int)size, -1);
    free(copy);
    play_to_the_end(whole, NULL, 0, 0);

    if (size > BLOCK) {
        OggFeed* blocks = ogg_feed_create(data, BLOCK, 0);
        play_to_the_end(blocks, data, size, BLOCK);
    }
    return 0;
}

FUZZ_ENTRY(fuzz_ogg_feed)
