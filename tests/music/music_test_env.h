// Allegro without a display, with the test sound driver, once per test process.
#pragma once

#include <gtest/gtest.h>

#include "test_digi.h"
#include "vorbis_fixture.h"

// Feeds every due buffer of a player until it stops, keeping what each refill
// handed over.
struct Drained {
    Bytes pcm;
    std::vector<int> results;
    int last() const { return results.empty() ? 99 : results.back(); }
};

template <class P, class Refill>
Drained drain(P* p, Refill refill, int max_refills = 100000, void (*between)(P*) = nullptr) {
    Drained d;
    for (int i = 0; i < max_refills && p->stream; ++i) {
        if (between) between(p);
        AUDIOSTREAM* s = p->stream;
        stream_make_due(s);
        int before = s->bufnum;
        int bytes = p->stream_buffer_bytes;
        // A refill that stops frees the stream: only buffers of refills answering 0
        // are kept.
        int r = refill(p);
        d.results.push_back(r);
        if (r != 0) break;
        if (s->bufnum != before) {
            const uint8_t* b = stream_last_buffer(s);
            d.pcm.insert(d.pcm.end(), b, b + bytes);
        }
    }
    return d;
}

bool is_silence(const uint8_t* p, size_t bytes);

const Bytes& mono_tone();         // 1 s, 44100 Hz, 440 Hz
const Bytes& stereo_tone();       // 1 s, 44100 Hz, 440 Hz left, 660 Hz right
const Bytes& long_stereo_tone();  // 5 s, 44100 Hz
