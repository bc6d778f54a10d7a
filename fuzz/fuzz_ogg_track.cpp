// OggTrack from memory on any bytes: opened, played to the end through the
// test sound driver, sought to its middle and played again, looped for a
// while, and decoded whole into a sample.
#include <allegro.h>
#include <limits.h>

#include "fuzz_support.h"
#include "ogg_track.h"
#include "test_digi.h"

namespace {

const int MAX_REFILLS = 4000;

int drain(OggTrack* t, int limit) {
    int r = 0;
    for (int i = 0; i < limit && t->stream; i++) {
        stream_make_due(t->stream);
        r = ogg_track_refill(t);
        FUZZ_CHECK(r >= -2 && r <= 1);
        if (r != 0) break;
        ogg_track_position_ms(t);
    }
    return r;
}

}  // namespace

extern "C" int fuzz_ogg_track(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size > INT_MAX) return 0;
    OggTrack* t = ogg_track_open_memory(data, (int)size);
    if (!t) return 0;
    FUZZ_CHECK(ogg_track_sample_rate(t) > 0);
    if (ogg_track_play(t, 4096, 255, 128) == 0) {
        drain(t, MAX_REFILLS);
        ogg_track_stop(t);
    }
    int ms = ogg_track_length_ms(t);
    if (ogg_track_play_at_speed(t, 4096, 255, 128, 1000, 1) == 0) {
        ogg_track_seek_ms(t, ms / 2);
        drain(t, 64);
        ogg_track_seek_byte(t, (int)(size / 3));
        ogg_track_skip_ms(t, -100);
        drain(t, 64);
        ogg_track_stop(t);
    }
    SAMPLE* s = ogg_track_decode_to_sample(t);
    if (s) {
        FUZZ_CHECK(s->bits == 16 && s->len > 0);
        destroy_sample(s);
    }
    ogg_track_destroy(t);
    return 0;
}

FUZZ_ENTRY(fuzz_ogg_track)
