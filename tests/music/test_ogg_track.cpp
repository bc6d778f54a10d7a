/*
 * Tests the Ogg Vorbis track player, which has its whole data at hand, in the caller's memory or
 * in a FILE, and so can seek, loop, start again and decode into one Allegro SAMPLE. As with the
 * feed, a playing track is refilled one due buffer at a time and its PCM compared with a reference
 * decode; 0 goes on, 1 is the end, -1 not playing and -2 a decoding error. Seeking, decoding to a
 * sample and refilling share one decoder, so the tests also check where each leaves the position
 * and whether parts of a cut frame stay behind.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "music_test_env.h"
#include "ogg_track.h"

namespace {

int track_refill(OggTrack* t) {
    return ogg_track_refill(t);
}

// The track reads straight from these bytes and makes no copy, so they must stay alive and in
// place until the track is destroyed. The parameter type sets this overload apart from the POSIX
// open of fcntl.h.
OggTrack* open(const Bytes& data) {
    return ogg_track_open_memory(data.data(), static_cast<int>(data.size()));
}

// Refills with a buffer due each time, n times, keeping what was handed over.
Bytes refill_n(OggTrack* t, int n, std::vector<int>* results = nullptr) {
    Bytes pcm;
    for (int i = 0; i < n; ++i) {
        // The track must be playing here, as its stream is used directly. After a nonzero result
        // the stream may be gone, so the loop stops; that result is recorded but adds no PCM.
        stream_make_due(t->stream);
        int r = ogg_track_refill(t);
        if (results) results->push_back(r);
        if (r != 0) break;
        const uint8_t* b = stream_last_buffer(t->stream);
        pcm.insert(pcm.end(), b, b + t->stream_buffer_bytes);
    }
    return pcm;
}

FILE* file_with(const Bytes& data) {
    // tmpfile gives an unnamed file that vanishes when closed, so there is nothing to clean up.
    // The rewind matters because writing leaves the position at the end.
    FILE* f = tmpfile();
    fwrite(data.data(), 1, data.size(), f);
    rewind(f);
    return f;
}

bool fd_open(int fd) {
    // F_GETFD changes nothing and fails on a closed descriptor, which makes it a way to see who
    // closed a file. Nothing else may open a file in between, as the number could be reused.
    return fcntl(fd, F_GETFD) != -1;
}

}  // namespace

TEST(OggTrack, OpenRefusesWhatItCannotPlay) {
    const Bytes& tone = mono_tone();
    Bytes noise(5000, 0x33);
    EXPECT_EQ(ogg_track_open_memory(nullptr, 100), nullptr);
    EXPECT_EQ(ogg_track_open_memory(tone.data(), -1), nullptr);
    EXPECT_EQ(ogg_track_open_memory(tone.data(), 0), nullptr);
    EXPECT_EQ(ogg_track_open_memory(noise.data(), static_cast<int>(noise.size())), nullptr);
    EXPECT_EQ(ogg_track_open_memory(tone.data(), 300), nullptr);
    EXPECT_EQ(ogg_track_open_file(nullptr), nullptr);
    // A failed open leaves the file with the caller.
    FILE* f = file_with(noise);
    EXPECT_EQ(ogg_track_open_file(f), nullptr);
    EXPECT_TRUE(fd_open(fileno(f)));
    fclose(f);
}

TEST(OggTrack, MemoryTrackLeavesTheBufferAlone) {
    Bytes data = stereo_tone();
    const Bytes copy = data;
    OggTrack* t = open(data);
    ASSERT_NE(t, nullptr);
    // Equal pointers show that the track borrows the caller's buffer. The comparison after destroy
    // then shows that playing and destroying do not alter it.
    EXPECT_EQ(t->data, data.data());
    EXPECT_EQ(t->section, -1);
    EXPECT_EQ(ogg_track_is_stereo(t), -1);
    EXPECT_EQ(ogg_track_sample_rate(t), 44100);
    EXPECT_EQ(ogg_track_sample_bits(t), 16);
    ASSERT_EQ(ogg_track_play(t, 4096, 255, 128), 0);
    refill_n(t, 5);
    ogg_track_destroy(t);
    EXPECT_EQ(data, copy);
}

TEST(OggTrack, MemoryCallbacks) {
    const Bytes& data = mono_tone();
    OggTrack* t = open(data);
    ASSERT_NE(t, nullptr);
    int len = t->length;
    // One seek, made from position 0. Besides -1, the cursor value -2 is a marker too: it stands
    // for 5 bytes past the starting position. Seeking to len itself is allowed, as that is the end
    // of the data, while len + 1 is refused.
    struct Case {
        long long offset;
        int whence;
        int result;
        long cursor;  // afterwards; -1: unchanged
    } cases[] = {
        {0, SEEK_END, 0, len},
        {1, SEEK_END, -1, -1},
        {-1, SEEK_END, 0, len - 1},
        {0, SEEK_SET, 0, 0},
        {-1, SEEK_SET, -1, -1},
        {len, SEEK_SET, 0, len},
        {len + 1, SEEK_SET, -1, -1},
        {5, SEEK_CUR, 0, -2},
        {-6, SEEK_CUR, -1, -1},
        {0, 7, -1, -1},
        // Only the low 32 bits of the offset count.
        {(1LL << 32) + 10, SEEK_SET, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        SCOPED_TRACE(c.whence);
        // Each case starts from 0 so that no result depends on the one before; this is also why -6
        // from SEEK_CUR falls before the start and is refused.
        ASSERT_EQ(ogg_track_seek_cb(t, 0, SEEK_SET), 0);
        long before = ogg_track_tell_cb(t);
        EXPECT_EQ(ogg_track_seek_cb(t, c.offset, c.whence), c.result);
        long want = c.cursor == -1 ? before : c.cursor == -2 ? before + 5 : c.cursor;
        EXPECT_EQ(ogg_track_tell_cb(t), want);
    }
    uint8_t buf[4096];
    ogg_track_seek_cb(t, -100, SEEK_END);
    EXPECT_EQ(ogg_track_read_cb(buf, 1, sizeof buf, t), 100u);
    EXPECT_TRUE(std::equal(buf, buf + 100, data.end() - 100));
    EXPECT_EQ(ogg_track_read_cb(buf, 1, sizeof buf, t), 0u);
    ogg_track_seek_cb(t, -100, SEEK_END);
    // 100 bytes are left and items have 3 bytes, so 33 whole items are read and counted, and one
    // byte remains unread.
    EXPECT_EQ(ogg_track_read_cb(buf, 3, 1000, t), 33u);
    EXPECT_EQ(ogg_track_read_cb(buf, 0, 1000, t), 0u);
    // Closing makes the track forget its cursor, so tell answers 0; destroying the track
    // afterwards must still work.
    EXPECT_EQ(ogg_track_close_cb(t), 0);
    EXPECT_EQ(ogg_track_tell_cb(t), 0);
    ogg_track_destroy(t);
}

TEST(OggTrack, LengthsAndSeeks) {
    ToneParams s;
    s.seconds = 2;
    s.packets_per_page = 4;
    Bytes data = encode_tone(s);
    OggTrack* t = open(data);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ogg_track_length_seconds(t), 2);
    EXPECT_EQ(ogg_track_length_ms(t), 2000);
    // vorbisfile counts the audio pages up to the start of the last one.
    EXPECT_GT(ogg_track_length_bytes(t), 0);
    EXPECT_LT(ogg_track_length_bytes(t), static_cast<ogg_int64_t>(data.size()));
    EXPECT_GT(ogg_track_bitrate(t), 0);
    ogg_track_rewind(t);
    // Taken after a rewind, so it can be compared with the position after the later rewind. It is
    // not 0, which is why the test does not compare with 0 there.
    const ogg_int64_t start = ogg_track_position_bytes(t);  // past the first page

    ogg_track_seek_ms(t, 500);
    EXPECT_EQ(ogg_track_position_ms(t), 500);
    // Skips are relative to the current position: 500 + 250 gives 750 ms. The seconds versions
    // work the same way, so 1 s skipped by -1 is back at 0.
    ogg_track_skip_ms(t, 250);
    EXPECT_EQ(ogg_track_position_ms(t), 750);
    ogg_track_seek_seconds(t, 1);
    EXPECT_EQ(ogg_track_position_ms(t), 1000);
    EXPECT_EQ(ogg_track_position_seconds(t), 1);
    ogg_track_skip_seconds(t, -1);
    EXPECT_EQ(ogg_track_position_ms(t), 0);
    ogg_track_skip_ms(t, -10);  // before the start: vorbisfile refuses, nothing moves
    EXPECT_EQ(ogg_track_position_ms(t), 0);

    // Byte seeks only inside 0..length-1.
    ogg_track_seek_byte(t, t->length / 2);
    // The decoder's own report after the seek, which need not equal the byte asked for. The
    // refused seeks below are checked against this value.
    ogg_int64_t mid = ogg_track_position_bytes(t);
    EXPECT_GT(mid, 0);
    ogg_track_seek_byte(t, t->length);
    EXPECT_EQ(ogg_track_position_bytes(t), mid);
    ogg_track_seek_byte(t, -1);
    EXPECT_EQ(ogg_track_position_bytes(t), mid);
    ogg_track_skip_bytes(t, t->length);  // beyond the end: nothing
    EXPECT_EQ(ogg_track_position_bytes(t), mid);
    // The target is mid - mid - 1 = -1, just one byte before the start, so this checks the exact
    // lower limit.
    ogg_track_skip_bytes(t, -static_cast<int>(mid) - 1);  // before the start: nothing
    EXPECT_EQ(ogg_track_position_bytes(t), mid);
    ogg_track_seek_byte(t, t->length - 1);
    EXPECT_NE(ogg_track_position_bytes(t), mid);
    // Skips back by the full current position, so the target is byte 0, which is still allowed.
    ogg_track_skip_bytes(t, -static_cast<int>(ogg_track_position_bytes(t)));
    EXPECT_EQ(ogg_track_position_ms(t), 0);
    ogg_track_seek_ms(t, 1500);
    ogg_track_rewind(t);
    EXPECT_EQ(ogg_track_position_bytes(t), start);
    EXPECT_EQ(ogg_track_position_ms(t), 0);
    ogg_track_destroy(t);
}

TEST(OggTrack, SeekWhilePlayingGoesOnFromThere) {
    ToneParams s;
    s.seconds = 2;
    Bytes data = encode_tone(s);
    Bytes ref = decode_reference(data).pcm;
    OggTrack* t = open(data);
    ASSERT_EQ(ogg_track_play(t, 4096, 255, 128), 0);
    refill_n(t, 3);
    ogg_track_seek_ms(t, 1000);
    Bytes next = refill_n(t, 1);
    ASSERT_EQ(next.size(), 4096u);
    // One second of mono 16-bit sound is 44100 * 2 = 88200 bytes. The very next buffer must start
    // there, so nothing decoded before the seek may be handed over after it.
    EXPECT_TRUE(std::equal(next.begin(), next.end(), ref.begin() + 44100 * 2));
    ogg_track_destroy(t);
}

TEST(OggTrack, WithoutLoopEndsWithTheSilentTailAndStartsAgain) {
    OggTrack* t = open(stereo_tone());
    Bytes ref = decode_reference(stereo_tone()).pcm;
    ASSERT_EQ(ogg_track_play(t, 4096, 255, 128), 0);
    EXPECT_EQ(ogg_track_is_looping(t), 0);
    Drained d = drain(t, track_refill);
    ASSERT_GE(d.results.size(), 3u);
    EXPECT_EQ(d.last(), 1);
    // The last two handed over are the silent tail.
    size_t n = d.results.size();
    // The results end in 0, 0, 1: buffers are still handed over right up to the call that reports
    // the end.
    EXPECT_EQ(d.results[n - 2], 0);
    EXPECT_EQ(d.results[n - 3], 0);
    ASSERT_GE(d.pcm.size(), ref.size());
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), d.pcm.begin()));
    EXPECT_TRUE(is_silence(d.pcm.data() + ref.size(), d.pcm.size() - ref.size()));
    EXPECT_EQ(ogg_track_is_playing(t), 0);
    // Reaching the end rewinds the track, unlike the feed, so playing again needs no explicit
    // rewind.
    EXPECT_EQ(ogg_track_position_ms(t), 0);
    // Played again it starts from the beginning.
    ASSERT_EQ(ogg_track_play(t, 4096, 255, 128), 0);
    Bytes again = refill_n(t, 2);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), ref.begin()));
    ogg_track_destroy(t);
}

TEST(OggTrack, LoopPlaysAcrossTheEndWithoutAGap) {
    ToneParams s;
    s.seconds = 0.25;
    s.channels = 2;
    Bytes data = encode_tone(s);
    Bytes ref = decode_reference(data).pcm;
    OggTrack* t = open(data);
    ASSERT_EQ(ogg_track_play_at_speed(t, 4096, 255, 128, 1000, 1), 0);
    EXPECT_NE(ogg_track_is_looping(t), 0);
    // A pass of 0.25 s in stereo is 11025 frames or 44100 bytes, so three and a half passes are
    // 154350 bytes and take 38 buffers. As 44100 is no multiple of 4096, the seam falls inside a
    // buffer, where a gap would show.
    size_t want = ref.size() * 3 + ref.size() / 2;
    std::vector<int> results;
    Bytes got = refill_n(t, static_cast<int>(want / 4096) + 1, &results);
    for (int r : results) EXPECT_EQ(r, 0);
    ASSERT_GE(got.size(), want);
    // Only complete passes are compared: the 38 buffers hold 155648 bytes, which gives the starts
    // 0, 44100 and 88200.
    for (size_t at = 0; at + ref.size() <= got.size(); at += ref.size())
        EXPECT_TRUE(std::equal(ref.begin(), ref.end(), got.begin() + at)) << at;
    // Loop off: it ends at the next end of the data.
    ogg_track_set_loop(t, 0);
    EXPECT_EQ(ogg_track_is_looping(t), 0);
    EXPECT_EQ(drain(t, track_refill).last(), 1);
    ogg_track_destroy(t);
}

TEST(OggTrack, LoopFlagOnlyWhilePlaying) {
    OggTrack* t = open(mono_tone());
    // The loop flag belongs to one playback: it is ignored while stopped, set by play or while
    // playing, and cleared by stop. Setting it early therefore does not carry over into the next
    // play.
    ogg_track_set_loop(t, 1);
    EXPECT_EQ(t->loop, 0);
    EXPECT_EQ(ogg_track_is_looping(t), 0);
    ogg_track_change_playback(t, 1, 2, 3, 1);
    EXPECT_EQ(t->loop, 0);
    ASSERT_EQ(ogg_track_play(t, 4096, 255, 128), 0);
    ogg_track_set_loop(t, 1);
    EXPECT_EQ(ogg_track_is_looping(t), 1);
    ogg_track_change_playback(t, 255, 128, 2000, 0);
    EXPECT_EQ(ogg_track_is_looping(t), 0);
    EXPECT_EQ(voice_get_frequency(t->stream->voice), 88200);
    // A second play changes nothing, the loop flag neither.
    EXPECT_EQ(ogg_track_play_at_speed(t, 8192, 255, 128, 1000, 1), 0);
    EXPECT_EQ(ogg_track_is_looping(t), 0);
    ogg_track_stop(t);
    EXPECT_EQ(ogg_track_is_looping(t), 0);
    ogg_track_destroy(t);
}

TEST(OggTrack, SilentTrackLoopsSilenceWithoutSpinning) {
    // Headers alone: a stream that yields no sound at all.
    Bytes data = mono_tone();
    std::vector<Bytes> pages = split_pages(data);
    pages.resize(2);
    Bytes heads = join_pages(pages);
    OggTrack* t = open(heads);
    // Whether a stream of headers alone opens is up to vorbisfile, so a refusal skips the test
    // instead of failing it.
    if (!t) GTEST_SKIP() << "vorbisfile refuses a stream without audio";
    ASSERT_EQ(ogg_track_play_at_speed(t, 4096, 255, 128, 1000, 1), 0);
    std::vector<int> results;
    Bytes got = refill_n(t, 5, &results);
    // Rewinding yields no sound here, so a refill that kept rewinding until its buffer was full
    // would never return. It has to give up, hand over silence and still report 0.
    EXPECT_EQ(results, std::vector<int>(5, 0));
    EXPECT_TRUE(is_silence(got.data(), got.size()));
    ogg_track_destroy(t);
}

TEST(OggTrack, DecodeToSample) {
    ToneParams s;
    s.channels = 2;
    Bytes data = encode_tone(s);
    Bytes ref = decode_reference(data).pcm;
    OggTrack* t = open(data);
    ogg_track_rewind(t);
    const ogg_int64_t start = ogg_track_position_bytes(t);
    ASSERT_EQ(ogg_track_play(t, 4096, 255, 128), 0);
    // Moves the decoder away from the start, so the comparison below also proves that decoding to
    // a sample begins at the beginning and not at the playing position.
    refill_n(t, 4);
    SAMPLE* sample = ogg_track_decode_to_sample(t);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(ogg_track_is_playing(t), 0);  // decoding stops playback
    EXPECT_EQ(sample->len, 44100u);
    EXPECT_EQ(sample->bits, 16);
    EXPECT_TRUE(sample->stereo);
    EXPECT_EQ(sample->freq, 44100);
    // len counts frames, so the sample holds 44100 * 4 bytes. Checking the reference size first
    // keeps memcmp within both blocks.
    ASSERT_EQ(ref.size(), 44100u * 4);
    EXPECT_EQ(std::memcmp(sample->data, ref.data(), ref.size()), 0);
    // Back at the start (vorbisfile's byte position then is the end of the first page).
    EXPECT_EQ(ogg_track_position_ms(t), 0);
    EXPECT_EQ(ogg_track_position_bytes(t), start);
    // The sample belongs to the caller and must be released separately; destroying the track does
    // not do it here.
    destroy_sample(sample);
    ogg_track_destroy(t);
}

// With 3 or 6 channels a buffer ends inside a sample frame: the frame goes on in
// the next buffer, and the end of a sample takes what fits of its last frame.
TEST(OggTrack, MoreThanTwoChannelsPlayAndDecodeToTheEnd) {
    for (int channels : {3, 6}) {
        SCOPED_TRACE(channels);
        ToneParams s;
        s.channels = channels;
        s.seconds = (10001 + 0.5) / 44100;  // 10001 stereo frames: 40004 bytes
        Bytes data = encode_tone(s);
        Bytes ref = decode_reference(data).pcm;
        // Three channels make 60006 bytes and six make 120012. A buffer of 32768 ends 2 bytes into
        // a 6-byte frame or 8 bytes into a 12-byte one.
        ASSERT_EQ(ref.size(), 10001u * channels * 2);
        OggTrack* t = open(data);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(ogg_track_play(t, 32768, 255, 128), 0);
        Drained d = drain(t, track_refill);
        EXPECT_EQ(d.last(), 1);
        ASSERT_GE(d.pcm.size(), ref.size());
        EXPECT_TRUE(std::equal(ref.begin(), ref.end(), d.pcm.begin()));
        EXPECT_TRUE(is_silence(d.pcm.data() + ref.size(), d.pcm.size() - ref.size()));

        // The sample counts frames of the stereo stream, so it holds the start of
        // the interleaved data, ending inside a frame of the track.
        SAMPLE* sample = ogg_track_decode_to_sample(t);
        ASSERT_NE(sample, nullptr);
        // 10001 frames of 4 bytes are 40004 bytes whatever the channel count. For 6 channels that
        // is 3333 whole frames of 12 bytes and 8 bytes of the next, whose other 4 bytes must be
        // dropped.
        EXPECT_EQ(sample->len, 10001u);
        EXPECT_EQ(std::memcmp(sample->data, ref.data(), 10001 * 4), 0);
        destroy_sample(sample);
        // Nothing of that frame is left over for the next play.
        ASSERT_EQ(ogg_track_play(t, 32768, 255, 128), 0);
        Bytes again = refill_n(t, 1);
        ASSERT_EQ(again.size(), 32768u);
        EXPECT_TRUE(std::equal(again.begin(), again.end(), ref.begin()));
        ogg_track_destroy(t);
    }
}

TEST(OggTrack, SeekDropsTheRestOfACutFrame) {
    ToneParams s;
    s.channels = 6;
    Bytes data = encode_tone(s);
    Bytes ref = decode_reference(data).pcm;
    OggTrack* t = open(data);
    ASSERT_EQ(ogg_track_play(t, 4096, 255, 128), 0);  // 4096 bytes end inside a frame
    std::vector<int> results;
    Bytes first = refill_n(t, 1, &results);
    ASSERT_EQ(results, std::vector<int>{0});
    EXPECT_TRUE(std::equal(first.begin(), first.end(), ref.begin()));
    // The first buffer held 341 frames of 12 bytes and 4 bytes of the next, leaving 8 bytes
    // pending. The seek must discard them, or they would come out ahead of the new position and
    // shift everything after it.
    ogg_track_seek_ms(t, 500);
    Bytes next = refill_n(t, 1);
    ASSERT_EQ(next.size(), 4096u);
    // 500 ms is frame 22050, and a frame of 6 channels has 12 bytes.
    EXPECT_TRUE(std::equal(next.begin(), next.end(), ref.begin() + 22050 * 12));
    ogg_track_destroy(t);
}

TEST(OggTrack, FileTrackOwnsItsFile) {
    Bytes data = stereo_tone();
    FILE* f = file_with(data);
    fseek(f, 0, SEEK_SET);
    // Fetched while the FILE is still valid: after the track closes it, f must not be used, but
    // the bare number can still be tested.
    int fd = fileno(f);
    OggTrack* t = ogg_track_open_file(f);
    ASSERT_NE(t, nullptr);
    // data and cursor serve memory tracks only; for a file both stay null, while length is filled
    // in either way.
    EXPECT_EQ(t->data, nullptr);
    EXPECT_EQ(t->cursor, nullptr);
    EXPECT_EQ(t->length, static_cast<int>(data.size()));
    SAMPLE* sample = ogg_track_decode_to_sample(t);
    ASSERT_NE(sample, nullptr);
    Bytes ref = decode_reference(data).pcm;
    EXPECT_EQ(std::memcmp(sample->data, ref.data(), ref.size()), 0);
    destroy_sample(sample);
    ASSERT_EQ(ogg_track_play(t, 4096, 255, 128), 0);
    EXPECT_EQ(drain(t, track_refill).last(), 1);
    ogg_track_destroy(t);
    EXPECT_FALSE(fd_open(fd));  // closed by the track
}

TEST(OggTrack, RealFiles) {
    const char* dir = "/usr/share/sounds/freedesktop/stereo";
    DIR* d = opendir(dir);
    ASSERT_NE(d, nullptr) << "sound-theme-freedesktop is missing";
    int files = 0;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < 4 || name.substr(name.size() - 4) != ".oga") continue;
        SCOPED_TRACE(name);
        std::string path = std::string(dir) + "/" + name;
        Decoded ref = decode_reference(read_file(path));
        FILE* f = fopen(path.c_str(), "rb");
        OggTrack* t = ogg_track_open_file(f);
        ASSERT_NE(t, nullptr);
        // PCM bytes divided by 2 * channels are frames, and frames divided by the rate are
        // seconds. The 1000.0 makes this a floating-point calculation, cut to whole milliseconds
        // only at the end.
        EXPECT_EQ(ogg_track_length_ms(t),
                  static_cast<int>(1000.0 * ref.pcm.size() / (2 * ref.channels) / ref.rate));
        SAMPLE* sample = ogg_track_decode_to_sample(t);
        ASSERT_NE(sample, nullptr);
        ASSERT_EQ(sample->len * 2u * ref.channels, ref.pcm.size());
        EXPECT_EQ(std::memcmp(sample->data, ref.pcm.data(), ref.pcm.size()), 0);
        destroy_sample(sample);
        ogg_track_destroy(t);
        ++files;
    }
    closedir(d);
    EXPECT_GT(files, 10);
}

TEST(OggTrack, TruncatedAndCorruptedDataEndWithAResultCode) {
    ToneParams s;
    s.seconds = 0.3;
    s.channels = 2;
    const Bytes data = encode_tone(s);
    // A refused open is a valid outcome for damaged data, and so is a null sample. Once opened,
    // though, the track must still accept play, even after a failed decode.
    auto exercise = [](const Bytes& d) {
        OggTrack* t = open(d);
        if (!t) return;
        SAMPLE* sample = ogg_track_decode_to_sample(t);
        if (sample) {
            EXPECT_EQ(ogg_track_position_ms(t), 0);
            destroy_sample(sample);
        }
        ASSERT_EQ(ogg_track_play(t, 4096, 255, 128), 0);
        Drained r = drain(t, track_refill, 10000);
        // There is no -3 as with the feed: a track has all its data from the start and cannot wait
        // for more.
        EXPECT_TRUE(r.last() == 1 || r.last() == -2) << r.last();
        ogg_track_seek_ms(t, 100);
        ogg_track_skip_bytes(t, 1000);
        // Starts a looping playback from wherever the seeks left the decoder. A looping track may
        // never report an end, hence the small count given to drain.
        ogg_track_play_at_speed(t, 4096, 255, 128, 1000, 1);
        drain(t, track_refill, 50);
        ogg_track_destroy(t);
    };
    for (size_t len = 1; len < data.size(); len += 37)
        exercise(Bytes(data.begin(), data.begin() + len));
    // Another fixed seed, so the damage is the same in every run and a failing round can be
    // repeated.
    uint32_t seed = 777;
    for (int round = 0; round < 150; ++round) {
        Bytes bent = data;
        for (int k = 0; k < 1 + round % 8; ++k) {
            seed = seed * 1103515245 + 12345;
            bent[(seed >> 8) % bent.size()] ^= static_cast<uint8_t>(1 + (seed >> 24) % 255);
        }
        exercise(bent);
    }
    // (A broken chained link makes the seekable open fail inside vorbisfile, which
    // then leaks a few bytes of its own: the feed's tests cover that data.)
}

TEST(OggTrack, NullIsIgnored) {
    // With a null track the actions do nothing, play and refill give -1, and the getters give 0 or
    // null. The 3 is a marker that the output size is left alone.
    int bytes = 3;
    ogg_track_destroy(nullptr);
    EXPECT_EQ(ogg_track_play(nullptr, 4096, 1, 1), -1);
    ogg_track_stop(nullptr);
    ogg_track_set_loop(nullptr, 1);
    EXPECT_EQ(ogg_track_is_looping(nullptr), 0);
    ogg_track_rewind(nullptr);
    ogg_track_seek_ms(nullptr, 1);
    ogg_track_skip_bytes(nullptr, 1);
    EXPECT_EQ(ogg_track_refill(nullptr), -1);
    ogg_track_timer_callback(nullptr);
    EXPECT_EQ(ogg_track_decode_to_sample(nullptr), nullptr);
    EXPECT_EQ(ogg_track_output_buffer(nullptr, &bytes), nullptr);
    EXPECT_EQ(bytes, 3);
    EXPECT_EQ(ogg_track_length_ms(nullptr), 0);
    EXPECT_EQ(ogg_track_seek_cb(nullptr, 0, SEEK_SET), -1);
}
