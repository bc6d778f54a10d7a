// The players refilled from Allegro's timer thread, through the real sound
// driver. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstring>

#include "ogg_feed.h"
#include "ogg_track.h"
#include "timer_env.h"
#include "vorbis_fixture.h"

namespace {

const Bytes& tone(double seconds, int channels = 2) {
    static Bytes cache[4][3];
    int s = seconds < 0.5 ? 0 : seconds < 1.5 ? 1 : seconds < 3 ? 2 : 3;
    Bytes& b = cache[s][channels];
    if (b.empty()) {
        ToneParams tone;
        tone.seconds = seconds;
        tone.channels = channels;
        tone.freq[0] = 440;
        tone.freq[1] = 660;
        b = encode_tone(tone);
    }
    return b;
}

OggFeed* whole(const Bytes& data) {
    return ogg_feed_create(data.data(), static_cast<int>(data.size()), -1);
}

bool stop_pending(OggFeed* f) {
    std::lock_guard<std::mutex> hold(f->lock);
    return f->stop_pending != 0;
}

}  // namespace

TEST(OggTimer, FeedPlaysToItsEndFromTheTimer) {
    OggFeed* f = whole(tone(1));
    ASSERT_NE(f, nullptr);
    // As the game does it.
    ASSERT_EQ(ogg_feed_play_at_speed(f, 32768, 80, 128, 1000), 0);
    ogg_feed_enable_timer_refill(f, 125);
    EXPECT_TRUE(timer_installed(ogg_feed_timer_callback, f));
    EXPECT_TRUE(wait_for([&] { return ogg_feed_is_playing(f) == 0; }));
    EXPECT_EQ(ogg_feed_position_ms(f), 1000);
    EXPECT_FALSE(timer_installed(ogg_feed_timer_callback, f));
    ogg_feed_stop(f);
    ogg_feed_disable_timer_refill(f);
    ogg_feed_destroy(f);
}

TEST(OggTimer, StopAndPlayRemoveAndReinstallTheCallback) {
    OggFeed* f = whole(tone(5));
    ogg_feed_enable_timer_refill(f, 5);
    EXPECT_FALSE(timer_installed(ogg_feed_timer_callback, f));  // not playing yet
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    EXPECT_TRUE(timer_installed(ogg_feed_timer_callback, f));
    EXPECT_TRUE(wait_for([&] { return ogg_feed_position_ms(f) > 0; }));
    ogg_feed_stop(f);
    EXPECT_FALSE(timer_installed(ogg_feed_timer_callback, f));
    EXPECT_EQ(f->timer_refill, -1);  // the wish stays
    int stopped_at = ogg_feed_position_ms(f);
    rest(50);
    EXPECT_EQ(ogg_feed_position_ms(f), stopped_at);  // no refill after the removal
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    EXPECT_TRUE(timer_installed(ogg_feed_timer_callback, f));
    EXPECT_TRUE(wait_for([&] { return ogg_feed_position_ms(f) > stopped_at; }));
    ogg_feed_disable_timer_refill(f);
    EXPECT_FALSE(timer_installed(ogg_feed_timer_callback, f));
    EXPECT_EQ(ogg_feed_is_playing(f), -1);
    ogg_feed_enable_timer_refill(f, 5);  // while playing: at once
    EXPECT_TRUE(timer_installed(ogg_feed_timer_callback, f));
    ogg_feed_destroy(f);
    EXPECT_FALSE(timer_installed(ogg_feed_timer_callback, f));

    OggTrack* t = ogg_track_open_memory(tone(5).data(), static_cast<int>(tone(5).size()));
    ogg_track_enable_timer_refill(t, 5);
    ASSERT_EQ(ogg_track_play(t, 4096, 255, 128), 0);
    EXPECT_TRUE(timer_installed(ogg_track_timer_callback, t));
    ogg_track_stop(t);
    EXPECT_FALSE(timer_installed(ogg_track_timer_callback, t));
    ASSERT_EQ(ogg_track_play(t, 4096, 255, 128), 0);
    EXPECT_TRUE(timer_installed(ogg_track_timer_callback, t));
    ogg_track_destroy(t);
    EXPECT_FALSE(timer_installed(ogg_track_timer_callback, t));
}

TEST(OggTimer, RefillThatEndsPlaybackRemovesItsOwnCallback) {
    OggFeed* f = whole(tone(0.3));
    ogg_feed_enable_timer_refill(f, 1);
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    // No owner call meanwhile: the refill alone takes its callback away.
    EXPECT_TRUE(wait_for([&] { return !timer_installed(ogg_feed_timer_callback, f); }));
    EXPECT_TRUE(stop_pending(f));
    EXPECT_EQ(ogg_feed_is_playing(f), 0);  // the owner's call frees the stream
    EXPECT_EQ(f->stream, nullptr);
    EXPECT_FALSE(stop_pending(f));
    ogg_feed_destroy(f);

    // Starvation on the timer thread, then the owner resumes it.
    const Bytes& data = tone(5);
    f = ogg_feed_create(data.data(), 16384, 0);
    ogg_feed_enable_timer_refill(f, 1);
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    EXPECT_TRUE(wait_for([&] { return ogg_feed_is_playing(f) == 0; }));
    EXPECT_EQ(ogg_feed_refill(f), -1);
    ogg_feed_destroy(f);
}

// The owner stops and frees players while their refills run on the timer
// thread: this must never hang nor touch a freed player.
TEST(OggTimer, StopAndDestroyRaceTheRefill) {
    const Bytes& data = tone(5);
    for (int i = 0; i < 150; ++i) {
        OggFeed* f = whole(data);
        ASSERT_NE(f, nullptr);
        ogg_feed_enable_timer_refill(f, 1);
        ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
        if (i % 3) {
            ASSERT_TRUE(wait_for([&] { return ogg_feed_position_ms(f) > 0; }));
        }
        switch (i % 4) {
            case 0:
                ogg_feed_stop(f);
                break;
            case 1:
                ogg_feed_disable_timer_refill(f);
                break;
            case 2:
                ogg_feed_stop(f);
                ogg_feed_play(f, 4096, 255, 128);
                break;
            default:
                break;  // destroy while playing
        }
        ogg_feed_destroy(f);

        OggTrack* t = ogg_track_open_memory(data.data(), static_cast<int>(data.size()));
        ASSERT_NE(t, nullptr);
        ogg_track_enable_timer_refill(t, 1);
        ASSERT_EQ(ogg_track_play_at_speed(t, 4096, 255, 128, 1000, i % 2), 0);
        if (i % 2) ogg_track_seek_ms(t, 4900);
        rest(i % 3);
        if (i % 5 == 0) {
            SAMPLE* s = ogg_track_decode_to_sample(t);
            ASSERT_NE(s, nullptr);
            destroy_sample(s);
        }
        ogg_track_destroy(t);
    }
}

// Seeks, skips, loop changes and getters from the owner while the timer
// thread decodes the same track.
TEST(OggTimer, OwnerCallsWhileTheTimerRefills) {
    const Bytes& data = tone(1);
    OggTrack* t = ogg_track_open_memory(data.data(), static_cast<int>(data.size()));
    ogg_track_enable_timer_refill(t, 1);
    ASSERT_EQ(ogg_track_play_at_speed(t, 4096, 255, 128, 1000, 1), 0);
    int seen = 0;
    for (int i = 0; i < 3000; ++i) {
        switch (i % 8) {
            case 0:
                ogg_track_seek_ms(t, (i * 37) % 1000);
                break;
            case 1:
                ogg_track_skip_bytes(t, (i % 3 - 1) * 500);
                break;
            case 2:
                ogg_track_skip_ms(t, 100);
                break;
            case 3:
                ogg_track_set_loop(t, 1);
                break;
            case 4:
                seen += ogg_track_position_ms(t) >= 0;
                break;
            case 5:
                ogg_track_change_playback(t, 200, 128, 1000, 1);
                break;
            case 6: {
                int bytes = 0;
                seen += ogg_track_output_buffer(t, &bytes) != nullptr && bytes == 4096;
                break;
            }
            default:
                seen += ogg_track_is_looping(t) != 0;
                break;
        }
        if (i % 100 == 0) rest(1);
    }
    EXPECT_EQ(ogg_track_is_playing(t), -1);  // looping never ends
    EXPECT_EQ(seen, 3 * 375);
    ogg_track_destroy(t);

    // The feed's block protocol with the timer refilling: the owner keeps up.
    ToneParams tone;
    tone.channels = 2;
    tone.seconds = 3;
    tone.packets_per_page = 4;
    Bytes paged = encode_tone(tone);
    int block = 8192;
    OggFeed* f = ogg_feed_create(paged.data(), block, 0);
    ASSERT_NE(f, nullptr);
    ogg_feed_enable_timer_refill(f, 2);
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    size_t next = block;
    EXPECT_TRUE(wait_for([&] {
        if (void* buf = ogg_feed_next_block_buffer(f)) {
            if (next < paged.size()) {
                size_t n = std::min<size_t>(block, paged.size() - next);
                std::memcpy(buf, paged.data() + next, n);
                next += n;
                ogg_feed_commit_block(f, next >= paged.size() ? static_cast<int>(n) : -1);
            }
        }
        return ogg_feed_is_playing(f) == 0;
    }));
    EXPECT_EQ(next, paged.size());
    EXPECT_EQ(ogg_feed_position_ms(f), 3000);  // no starvation: it played to the end
    ogg_feed_destroy(f);
}

// What the mixer sent to the sound device holds the music: 440 Hz on the left,
// 660 Hz on the right, for at least most of the track's second.
TEST(OggTimer, MusicReachesTheSoundDevice) {
    int rate = get_mixer_frequency();
    int channels = get_mixer_channels();
    ASSERT_EQ(get_mixer_bits(), 16);
    ASSERT_EQ(channels, 2);
    // Only what is played from here on counts.
    size_t before = read_file(captured_audio_path()).size() / 4 * 4;
    OggFeed* f = whole(tone(1));
    ASSERT_EQ(ogg_feed_play_at_speed(f, 32768, 255, 128, 1000), 0);
    ogg_feed_enable_timer_refill(f, 125);
    ASSERT_TRUE(wait_for([&] { return ogg_feed_is_playing(f) == 0; }));
    ogg_feed_disable_timer_refill(f);
    ogg_feed_destroy(f);
    remove_sound();  // flushes and closes the device

    Bytes out = read_file(captured_audio_path());
    ASSERT_GT(out.size(), before);
    out.erase(out.begin(), out.begin() + static_cast<long>(before));
    const long window = 2048;
    long frames = static_cast<long>(out.size() / 4);
    ASSERT_GT(frames, rate);
    long toned = 0, loud = 0;
    for (long at = 0; at + window <= frames; at += window) {
        const uint8_t* p = out.data() + at * 4;
        double l440 = tone_power(p, window, 4, 440, rate);
        double l660 = tone_power(p, window, 4, 660, rate);
        double r440 = tone_power(p + 2, window, 4, 440, rate);
        double r660 = tone_power(p + 2, window, 4, 660, rate);
        if (l440 + r660 > 1e-6) ++loud;
        if (l440 > 1e-5 && r660 > 1e-5 && l440 > 50 * l660 && r660 > 50 * r440) ++toned;
    }
    double seconds = static_cast<double>(toned * window) / rate;
    EXPECT_GT(seconds, 0.8);
    // The null device behind the file takes data faster than real time, so the
    // mixer may play a stream buffer more than once between refills: no upper
    // bound on the length.
    EXPECT_GE(loud, toned);
    ASSERT_EQ(install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr), 0);
}
