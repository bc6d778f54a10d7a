/*
 * Tests the block-fed Ogg Vorbis player: a feed is created from a first block, takes further
 * blocks through a two-buffer handshake, and puts 16-bit PCM into an Allegro audio stream, one
 * buffer per successful refill. The tests mark the stream due and refill it, by hand or through
 * drain, then mostly compare the PCM with a reference decode of the same bytes. Refill's result
 * carries the outcome: 0 goes on, 1 is the end after a silent tail, -1 not playing, -2 a decoding
 * error, -3 a missing next block. Create comes before play, and play before a refill can deliver.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "music_test_env.h"
#include "ogg_feed.h"

namespace {

int feed_refill(OggFeed* f) {
    return ogg_feed_refill(f);
}

// Creates a feed whose first block is also its final one (-1), so it never asks for more. The feed
// works on its own copy, which is why the bytes passed in need not outlive this call.
OggFeed* whole(const Bytes& data) {
    return ogg_feed_create(data.data(), static_cast<int>(data.size()), -1);
}

// Decoded PCM followed by nothing but silence.
void expect_pcm(const Bytes& got, const Bytes& want) {
    // The size check must come first: with a shorter got, std::equal would read past its end and
    // the unsigned subtraction below would wrap. A failed ASSERT returns only from this helper, so
    // the calling test still runs on.
    ASSERT_GE(got.size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    EXPECT_TRUE(is_silence(got.data() + want.size(), got.size() - want.size()));
}

// Bytes of the stream headers (the first three packets' pages).
size_t header_bytes(const Bytes& data) {
    std::vector<Bytes> pages = split_pages(data);
    size_t n = 0;
    for (const Bytes& p : pages) {
        int64_t granule;
        // The 8-byte granule position starts at offset 6 of an Ogg page header, after the 4-byte
        // capture pattern, the version and the flags. It is little-endian and unaligned there,
        // hence memcpy, and a little-endian host is assumed.
        std::memcpy(&granule, &p[6], sizeof granule);
        if (granule != 0) break;  // the headers' pages have granule position 0
        n += p.size();
    }
    return n;
}

// The owner's side of the block protocol: whenever a block is wanted, the next
// block_bytes bytes, the last one padded and committed with its true length.
struct Blocks {
    const Bytes* data;
    int block;
    // Offset of the first byte not yet handed over. Tests start it at block rather than 0, because
    // ogg_feed_create already took the first block.
    size_t next;
    // feed receives nothing but the OggFeed, so it finds its source through this pointer. It must
    // be set before draining, and the Blocks and the data it points to must live until the drain
    // is over.
    static Blocks* current;
    static void feed(OggFeed* f) {
        Blocks* b = current;
        void* buf = ogg_feed_next_block_buffer(f);
        // A null buffer means no block is wanted at this moment, which is the normal case between
        // two joins. The second test keeps the subtraction below from wrapping once the data is
        // used up.
        if (!buf || b->next >= b->data->size()) return;
        size_t n = std::min<size_t>(b->block, b->data->size() - b->next);
        std::memset(buf, 0xEE, b->block);  // padding the feed must never decode
        std::memcpy(buf, b->data->data() + b->next, n);
        b->next += n;
        // With 40000 bytes and a block of 16384, next starts at 16384; the first call copies 16384
        // bytes and commits -1 (more to come), the second copies the last 7232 and commits 7232,
        // which marks the final block.
        ogg_feed_commit_block(f, b->next >= b->data->size() ? static_cast<int>(n) : -1);
    }
};
Blocks* Blocks::current = nullptr;

}  // namespace

TEST(OggFeed, CreateRefusesWhatItCannotPlay) {
    const Bytes& tone = mono_tone();
    Bytes noise(5000, 0x5A);
    // The sizes are claims, not always the true size of the tone. INT_MAX / 2 + 1 is 1073741824,
    // and two such blocks come to one more than INT_MAX, so this case must be refused before any
    // of the data is read.
    struct Case {
        const char* what;
        const void* data;
        int bytes;
    } cases[] = {
        {"no data", nullptr, 100},
        {"zero block", tone.data(), 0},
        {"negative block", tone.data(), -5},
        {"block too large for the join buffer", tone.data(), INT_MAX / 2 + 1},
        {"not Ogg", noise.data(), static_cast<int>(noise.size())},
        {"headers cut", tone.data(), 200},
    };
    for (const Case& c : cases) EXPECT_EQ(ogg_feed_create(c.data, c.bytes, -1), nullptr) << c.what;
    // A first block without the whole headers fails even when more is to come.
    EXPECT_EQ(ogg_feed_create(tone.data(), static_cast<int>(header_bytes(tone)) - 1, 0), nullptr);
}

TEST(OggFeed, CreateReadsTheFormatAndCopiesTheBlock) {
    Bytes mono = mono_tone();
    OggFeed* f = whole(mono);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ogg_feed_is_stereo(f), 0);
    EXPECT_EQ(ogg_feed_sample_rate(f), 44100);
    EXPECT_EQ(ogg_feed_sample_bits(f), 16);
    EXPECT_EQ(f->final_length, static_cast<int>(mono.size()));
    std::fill(mono.begin(), mono.end(), 0);  // the caller keeps its memory
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    // The reference comes from a fresh tone because mono is all zeros by now; equal PCM therefore
    // proves that the feed decoded its own copy.
    expect_pcm(drain(f, feed_refill).pcm, decode_reference(mono_tone()).pcm);
    ogg_feed_destroy(f);

    ToneParams s;
    s.channels = 2;
    s.rate = 22050;
    Bytes stereo = encode_tone(s);
    f = whole(stereo);
    ASSERT_NE(f, nullptr);
    // True is reported as -1 and false as 0, so callers should test for nonzero and not compare
    // with 1.
    EXPECT_EQ(ogg_feed_is_stereo(f), -1);
    EXPECT_EQ(ogg_feed_sample_rate(f), 22050);
    EXPECT_GT(ogg_feed_bitrate(f), 0);
    ogg_feed_destroy(f);
}

TEST(OggFeed, PlayBufferSizes) {
    OggFeed* f = whole(stereo_tone());
    ASSERT_NE(f, nullptr);
    // 4096 bytes is the smallest buffer accepted; 4097 is taken but rounded down to 4096. The
    // stream length is counted in sample frames: 4096 bytes are 1024 stereo frames of 4 bytes, or
    // 2048 mono frames of 2 bytes.
    EXPECT_EQ(ogg_feed_play(f, 4095, 255, 128), -1);
    EXPECT_EQ(ogg_feed_is_playing(f), 0);
    EXPECT_EQ(ogg_feed_audio_stream(f), nullptr);
    EXPECT_EQ(ogg_feed_play(f, 4097, 255, 128), 0);
    EXPECT_EQ(ogg_feed_is_playing(f), -1);
    ASSERT_NE(ogg_feed_audio_stream(f), nullptr);
    EXPECT_EQ(ogg_feed_audio_stream(f)->len, 1024);
    EXPECT_EQ(f->stream_buffer_bytes, 4096);
    int bytes = 0;
    EXPECT_EQ(ogg_feed_output_buffer(f, &bytes), ogg_feed_audio_stream(f)->samp->data);
    EXPECT_EQ(bytes, 4096);
    EXPECT_TRUE(ogg_feed_audio_stream(f)->samp->stereo);
    ogg_feed_stop(f);
    // 77 is a marker: without a stream the function returns null and must leave the caller's size
    // variable untouched.
    bytes = 77;
    EXPECT_EQ(ogg_feed_output_buffer(f, &bytes), nullptr);
    EXPECT_EQ(bytes, 77);
    ogg_feed_destroy(f);

    f = whole(mono_tone());
    ASSERT_EQ(ogg_feed_play(f, 4097, 255, 128), 0);
    EXPECT_EQ(ogg_feed_audio_stream(f)->len, 2048);
    EXPECT_EQ(f->stream_buffer_bytes, 4096);
    EXPECT_FALSE(ogg_feed_audio_stream(f)->samp->stereo);
    ogg_feed_destroy(f);  // destroy while playing stops first
}

TEST(OggFeed, SecondPlayKeepsTheFirstStream) {
    OggFeed* f = whole(mono_tone());
    ASSERT_EQ(ogg_feed_play(f, 8192, 100, 128), 0);
    AUDIOSTREAM* first = ogg_feed_audio_stream(f);
    int volume = voice_get_volume(first->voice);
    // Every argument differs from the first call, yet the result is 0: play on a playing feed
    // counts as success and ignores its arguments, so stream, volume and buffer size stay as they
    // were.
    EXPECT_EQ(ogg_feed_play_at_speed(f, 32768, 200, 0, 2000), 0);
    EXPECT_EQ(ogg_feed_audio_stream(f), first);
    EXPECT_EQ(voice_get_volume(first->voice), volume);
    EXPECT_EQ(f->stream_buffer_bytes, 8192);
    ogg_feed_destroy(f);
}

TEST(OggFeed, SpeedAndChangeOfPlayback) {
    OggFeed* f = whole(mono_tone());
    ogg_feed_change_playback(f, 10, 10, 500);  // stopped: nothing
    // Speed is in thousandths of the track's own rate: 500 turns 44100 Hz into 22050, and 2000
    // turns it into 88200.
    ASSERT_EQ(ogg_feed_play_at_speed(f, 8192, 255, 128, 500), 0);
    AUDIOSTREAM* s = ogg_feed_audio_stream(f);
    EXPECT_EQ(voice_get_frequency(s->voice), 22050);
    ogg_feed_change_playback(f, 255, 128, 2000);
    EXPECT_EQ(voice_get_frequency(s->voice), 88200);
    ogg_feed_destroy(f);
}

TEST(OggFeed, SilentTailThenStop) {
    OggFeed* f = whole(mono_tone());
    Bytes want = decode_reference(mono_tone()).pcm;
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    Drained d;
    // Decode until the data ends: the end arms the tail of two silent buffers.
    while (f->silent_tail == 0) {
        // A refill delivers only when the stream has a buffer due, so the test makes one due
        // before each call. The refill that reaches the end of the data still returns 0, its
        // buffer filled up with silence.
        stream_make_due(f->stream);
        ASSERT_EQ(ogg_feed_refill(f), 0);
        const uint8_t* b = stream_last_buffer(f->stream);
        d.pcm.insert(d.pcm.end(), b, b + f->stream_buffer_bytes);
    }
    expect_pcm(d.pcm, want);
    EXPECT_EQ(f->silent_tail, 2);
    // Nothing due: nothing happens.
    stream_make_not_due(f->stream);
    EXPECT_EQ(ogg_feed_refill(f), 0);
    EXPECT_EQ(f->silent_tail, 2);
    stream_make_due(f->stream);
    EXPECT_EQ(ogg_feed_refill(f), 0);
    EXPECT_TRUE(is_silence(stream_last_buffer(f->stream), f->stream_buffer_bytes));
    EXPECT_EQ(ogg_feed_is_playing(f), -1);
    // The tail was armed with 2: the first due refill handed over silence and returned 0, and this
    // second one stops playback and returns 1. Refilling after that gives -1, since no stream is
    // left.
    stream_make_due(f->stream);
    EXPECT_EQ(ogg_feed_refill(f), 1);
    EXPECT_EQ(ogg_feed_is_playing(f), 0);
    EXPECT_EQ(ogg_feed_refill(f), -1);
    // Past the final block there is nothing more to play.
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    // Play succeeds again but does not rewind: the feed cannot seek back, so a finished one yields
    // only silence and then its end.
    Drained again = drain(f, feed_refill);
    EXPECT_EQ(again.last(), 1);
    EXPECT_TRUE(is_silence(again.pcm.data(), again.pcm.size()));
    ogg_feed_destroy(f);
}

TEST(OggFeed, StarvesWithoutTheNextBlockAndGoesOnWhenItComes) {
    const Bytes& data = long_stereo_tone();
    int block = 16384;
    // The last argument 0 says that more blocks will follow. None is supplied before the first
    // drain, so decoding runs dry and ends with -3 instead of 1.
    OggFeed* f = ogg_feed_create(data.data(), block, 0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    Drained d = drain(f, feed_refill);
    EXPECT_EQ(d.last(), -3);
    EXPECT_GT(d.results.size(), 2u);
    EXPECT_EQ(ogg_feed_is_playing(f), 0);
    // Starving releases the stream but keeps the decoder and its position, which is what lets a
    // later play resume in mid-track.
    EXPECT_EQ(f->stream, nullptr);

    // The owner catches up: playing again goes on where decoding stopped.
    int before = ogg_feed_position_ms(f);
    Blocks blocks{&data, block, static_cast<size_t>(block)};
    Blocks::current = &blocks;
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    Drained rest = drain(f, feed_refill, 100000, Blocks::feed);
    EXPECT_EQ(rest.last(), 1);
    EXPECT_GT(ogg_feed_position_ms(f), before);
    EXPECT_EQ(ogg_feed_position_ms(f), 5000);
    ogg_feed_destroy(f);
}

TEST(OggFeed, ManySmallBlocksGiveTheSamePcmAsOneWholeBlock) {
    // Small pages: a refill never needs more than the two blocks the feed holds.
    ToneParams tone;
    tone.channels = 2;
    tone.seconds = 20;
    tone.packets_per_page = 4;
    const Bytes data = encode_tone(tone);
    OggFeed* one = whole(data);
    ASSERT_EQ(ogg_feed_play(one, 4096, 255, 128), 0);
    Drained reference = drain(one, feed_refill);
    ogg_feed_destroy(one);
    ASSERT_EQ(reference.last(), 1);
    expect_pcm(reference.pcm, decode_reference(data).pcm);

    // The smallest block create accepts, as it must contain the complete headers. At the other
    // extreme, data.size() - 1 leaves a final block of a single byte.
    int smallest = static_cast<int>(header_bytes(data));
    for (int block : {smallest, smallest + 1, 6000, 9999, static_cast<int>(data.size()) - 1}) {
        SCOPED_TRACE(block);
        Blocks blocks{&data, block, static_cast<size_t>(block)};
        Blocks::current = &blocks;
        OggFeed* f = ogg_feed_create(data.data(), block, 0);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
        Drained d = drain(f, feed_refill, 100000, Blocks::feed);
        EXPECT_EQ(d.last(), 1);
        // Every result except the closing 1 must be 0: a single -3 would mean that a refill ran
        // out of data although the owner answered each request.
        EXPECT_EQ(std::count(d.results.begin(), d.results.end(), 0),
                  static_cast<long>(d.results.size()) - 1);
        EXPECT_EQ(d.pcm, reference.pcm);
        EXPECT_EQ(blocks.next, data.size());  // every block was asked for
        if (block == smallest) {
            // Guards the test itself: with only a few blocks the two buffers would hardly change
            // roles, and the joins would go untested.
            EXPECT_GT(data.size() / block, 10u);
        }
        ogg_feed_destroy(f);
    }
}

TEST(OggFeed, ReadCallbackClipsToWhatIsLeft) {
    const Bytes& data = mono_tone();
    OggFeed* f = whole(data);
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> buf(8192);
    // Moving the offset by hand leaves exactly 100 bytes, so the clipping can be checked without
    // decoding up to the end.
    f->read_offset = f->final_length - 100;
    EXPECT_EQ(ogg_feed_read_cb(buf.data(), 1, 4096, f), 100u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 100, data.end() - 100));
    EXPECT_EQ(ogg_feed_read_cb(buf.data(), 1, 4096, f), 0u);
    f->read_offset = f->final_length - 100;
    // The result counts items, as fread does: 100 bytes hold 33 items of 3. The one byte left over
    // is less than an item, so the next call returns 0.
    EXPECT_EQ(ogg_feed_read_cb(buf.data(), 3, 4096, f), 33u);  // whole items only
    EXPECT_EQ(ogg_feed_read_cb(buf.data(), 3, 4096, f), 0u);
    EXPECT_EQ(ogg_feed_read_cb(buf.data(), 0, 4096, f), 0u);
    EXPECT_EQ(ogg_feed_read_cb(buf.data(), SIZE_MAX / 2, 4, f), 0u);  // no overflow
    // A refused seek tells vorbisfile that the source is not seekable, so it decodes strictly
    // forward. That suits a feed which holds only two blocks at a time.
    EXPECT_EQ(ogg_feed_seek_cb(f, 0, SEEK_SET), -1);
    EXPECT_EQ(ogg_feed_tell_cb(f), 0);
    EXPECT_EQ(ogg_feed_close_cb(f), 0);
    ogg_feed_destroy(f);
}

TEST(OggFeed, BlockProtocolBookkeeping) {
    Bytes data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    Bytes head = mono_tone();  // real headers so that creation succeeds
    // The headers must fit in the first block for create to succeed; the 50 extra bytes leave room
    // to place the read offset near the block's end.
    int block = static_cast<int>(header_bytes(head)) + 50;
    OggFeed* f = ogg_feed_create(head.data(), block, 0);
    ASSERT_NE(f, nullptr);
    // Opening read the headers; read the rest of block A by hand.
    f->read_offset = block - 10;
    uint8_t* b = static_cast<uint8_t*>(ogg_feed_next_block_buffer(f));
    ASSERT_EQ(b, f->block_b);
    std::memset(b, 0x42, block);
    ogg_feed_commit_block(f, -7);  // any negative: more to come
    EXPECT_EQ(f->final_length, -1);
    EXPECT_EQ(f->next_block_wanted, 0);
    EXPECT_EQ(ogg_feed_next_block_buffer(f), nullptr);  // one commit at a time
    std::vector<uint8_t> buf(64);
    // 10 bytes are left in block A, so the other 10 come from the start of B. Crossing the join
    // makes B current (-1, while 1 stands for A), puts the offset at 10 within B, and raises the
    // request for the next block.
    EXPECT_EQ(ogg_feed_read_cb(buf.data(), 1, 20, f), 20u);  // across the join
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 10, head.begin() + block - 10));
    EXPECT_EQ(buf[10], 0x42);
    EXPECT_EQ(buf[19], 0x42);
    EXPECT_EQ(f->current_block, -1);
    EXPECT_EQ(f->read_offset, 10);
    EXPECT_EQ(f->next_block_wanted, -1);
    // B is current: A is the one to fill, and a final length beyond the block is clipped.
    ASSERT_EQ(ogg_feed_next_block_buffer(f), f->block_a);
    std::memset(f->block_a, 0x43, block);
    ogg_feed_commit_block(f, block + 1000);
    EXPECT_EQ(f->final_length, block);
    ogg_feed_commit_block(f, 5);  // refused: a commit is pending
    EXPECT_EQ(f->final_length, block);
    f->read_offset = block;
    EXPECT_EQ(ogg_feed_read_cb(buf.data(), 1, 64, f), 64u);
    EXPECT_EQ(buf[0], 0x43);
    EXPECT_EQ(f->current_block, 1);
    // After the final block nothing more is wanted or accepted.
    EXPECT_EQ(ogg_feed_next_block_buffer(f), nullptr);
    ogg_feed_commit_block(f, 10);
    EXPECT_EQ(f->final_length, block);
    // The flag is raised by the last join, yet no buffer is handed out: a known final length
    // closes the protocol whatever the flag says.
    EXPECT_EQ(f->next_block_wanted, -1);
    f->read_offset = block - 1;
    EXPECT_EQ(ogg_feed_read_cb(buf.data(), 1, 64, f), 1u);
    EXPECT_EQ(ogg_feed_read_cb(buf.data(), 1, 64, f), 0u);
    ogg_feed_destroy(f);
}

TEST(OggFeed, HoleDoesNotStopDecoding) {
    ToneParams s;
    s.packets_per_page = 2;
    Bytes data = encode_tone(s);
    std::vector<Bytes> pages = split_pages(data);
    ASSERT_GT(pages.size(), 12u);
    // Dropping a middle page leaves a gap in the page sequence numbers, which vorbisfile reports
    // as a hole. With more than 12 pages, the middle one lies well past the headers.
    pages.erase(pages.begin() + pages.size() / 2);
    Bytes holed = join_pages(pages);
    Decoded ref = decode_reference(holed);
    ASSERT_GE(ref.holes, 1);
    ASSERT_EQ(ref.error, 0);

    OggFeed* f = whole(holed);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    Drained d = drain(f, feed_refill);
    EXPECT_EQ(d.last(), 1);
    Bytes full = decode_reference(data).pcm;
    EXPECT_LT(ref.pcm.size(), full.size());
    expect_pcm(d.pcm, ref.pcm);
    ogg_feed_destroy(f);
}

// With 3, 5, 6 or 7 channels a 32768-byte buffer ends inside a sample frame
// (6, 10, 12 or 14 bytes): the rest of that frame starts the next buffer, so the
// whole track is handed over, byte for byte.
TEST(OggFeed, EveryChannelCountPlaysToItsEnd) {
    for (int channels : {3, 5, 6, 7}) {
        SCOPED_TRACE(channels);
        ToneParams s;
        s.channels = channels;
        Bytes data = encode_tone(s);
        Decoded ref = decode_reference(data);
        ASSERT_EQ(ref.channels, channels);
        ASSERT_EQ(ref.pcm.size(), 44100u * channels * 2);
        OggFeed* f = whole(data);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ogg_feed_is_stereo(f), -1);
        // With 6 channels, 32768 bytes hold 2730 whole frames of 12 bytes plus 8 bytes of the
        // next; its remaining 4 bytes must open the second buffer.
        ASSERT_EQ(ogg_feed_play(f, 32768, 255, 128), 0);
        Drained d = drain(f, feed_refill);
        EXPECT_EQ(d.last(), 1);
        expect_pcm(d.pcm, ref.pcm);
        ogg_feed_destroy(f);
    }
}

// A chained stream whose second link has more channels, starting when only 4
// bytes of the first buffer are left: the frame is that of the link now read.
TEST(OggFeed, LinkWithMoreChannelsAtTheEndOfABuffer) {
    ToneParams a;
    a.channels = 2;
    // The added half sample keeps floating-point rounding from turning 8191 into 8190. The second
    // link's first frame has 12 bytes: 4 fill this buffer and 8 go into the next.
    a.seconds = (8191 + 0.5) / 44100;  // 32764 bytes
    ToneParams b;
    b.channels = 6;
    b.seconds = 0.5;
    b.serial = 4321;
    Bytes data = encode_tone(a);
    Bytes second = encode_tone(b);
    data.insert(data.end(), second.begin(), second.end());
    Bytes ref = decode_reference(encode_tone(a)).pcm;
    ASSERT_EQ(ref.size(), 8191u * 4);
    Bytes ref_second = decode_reference(second).pcm;
    ref.insert(ref.end(), ref_second.begin(), ref_second.end());
    OggFeed* f = whole(data);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ogg_feed_play(f, 32768, 255, 128), 0);
    Drained d = drain(f, feed_refill);
    EXPECT_EQ(d.last(), 1);
    expect_pcm(d.pcm, ref);
    ogg_feed_destroy(f);
}

TEST(OggFeed, BrokenLinkIsADecodingError) {
    Bytes data = mono_tone();
    Bytes bad = bogus_stream_start(999);
    data.insert(data.end(), bad.begin(), bad.end());
    // Creation succeeds because the first link is intact; the error appears only when decoding
    // reaches the bad link behind it.
    OggFeed* f = whole(data);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    Drained d = drain(f, feed_refill);
    EXPECT_EQ(d.last(), -2);
    EXPECT_EQ(ogg_feed_is_playing(f), 0);
    ogg_feed_destroy(f);
}

// Hostile data: every outcome is a result code, never a crash (the sanitizer
// passes check the memory side).
TEST(OggFeed, TruncatedAndCorruptedDataEndWithAResultCode) {
    ToneParams s;
    s.seconds = 0.3;
    s.channels = 2;
    const Bytes data = encode_tone(s);
    auto play_all = [](const Bytes& d, int is_final) {
        OggFeed* f = ogg_feed_create(d.data(), static_cast<int>(d.size()), is_final);
        if (!f) return;
        ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
        Drained r = drain(f, feed_refill, 10000);
        int last = r.last();
        EXPECT_TRUE(last == 1 || last == -2 || last == -3) << last;
        // The two kinds of ending exclude each other: a feed with its final block cannot starve
        // (-3), and one still waiting for blocks cannot report a regular end (1).
        EXPECT_NE(last, is_final ? -3 : 1);
        ogg_feed_destroy(f);
    };
    for (size_t len = 1; len < data.size(); len += 37) {
        Bytes cut(data.begin(), data.begin() + len);
        play_all(cut, -1);
        play_all(cut, 0);
    }
    // A fixed seed makes every run bend the same bytes, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition.
    uint32_t seed = 12345;
    for (int round = 0; round < 150; ++round) {
        Bytes bent = data;
        for (int k = 0; k < 1 + round % 8; ++k) {
            seed = seed * 1103515245 + 12345;
            // The mask is between 1 and 255 and never 0, so each step really changes the byte it
            // hits. Each round takes 1 to 8 such steps.
            bent[(seed >> 8) % bent.size()] ^= static_cast<uint8_t>(1 + (seed >> 24) % 255);
        }
        play_all(bent, -1);
    }
}

TEST(OggFeed, RealFilesDecodeAsVorbisfileDoes) {
    const char* dir = "/usr/share/sounds/freedesktop/stereo";
    DIR* d = opendir(dir);
    ASSERT_NE(d, nullptr) << "sound-theme-freedesktop is missing";
    int files = 0;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < 4 || name.substr(name.size() - 4) != ".oga") continue;
        SCOPED_TRACE(name);
        Bytes data = read_file(std::string(dir) + "/" + name);
        Decoded ref = decode_reference(data);
        ASSERT_EQ(ref.error, 0);
        OggFeed* f = whole(data);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ogg_feed_sample_rate(f), ref.rate);
        EXPECT_EQ(ogg_feed_is_stereo(f), ref.channels >= 2 ? -1 : 0);
        ASSERT_EQ(ogg_feed_play(f, 32768, 255, 128), 0);
        Drained out = drain(f, feed_refill);
        EXPECT_EQ(out.last(), 1);
        expect_pcm(out.pcm, ref.pcm);
        ogg_feed_destroy(f);
        ++files;
    }
    closedir(d);
    // Without this check a directory with no matching files would let the test pass without
    // decoding anything.
    EXPECT_GT(files, 10);
}

TEST(OggFeed, GettersFollowTheDecoder) {
    OggFeed* f = whole(stereo_tone());
    EXPECT_EQ(ogg_feed_position_ms(f), 0);
    ASSERT_EQ(ogg_feed_play(f, 4096, 255, 128), 0);
    for (int i = 0; i < 10; ++i) {
        stream_make_due(f->stream);
        ASSERT_EQ(ogg_feed_refill(f), 0);
    }
    // Each refill decodes 1024 stereo frames, so ten make 10240 frames: 10240000 / 44100 is 232
    // ms, rounded down, and 0 whole seconds. The position follows what was decoded, not what was
    // heard.
    EXPECT_EQ(ogg_feed_position_ms(f), 10 * 1024 * 1000 / 44100);
    EXPECT_EQ(ogg_feed_position_seconds(f), 0);
    EXPECT_GT(ogg_feed_position_bytes(f), 0);
    ogg_feed_destroy(f);
}

TEST(OggFeed, NullIsIgnored) {
    int bytes = 5;
    ogg_feed_destroy(nullptr);
    EXPECT_EQ(ogg_feed_play(nullptr, 4096, 1, 1), -1);
    ogg_feed_stop(nullptr);
    ogg_feed_change_playback(nullptr, 1, 1, 1);
    ogg_feed_enable_timer_refill(nullptr, 10);
    ogg_feed_disable_timer_refill(nullptr);
    EXPECT_EQ(ogg_feed_refill(nullptr), -1);
    ogg_feed_timer_callback(nullptr);
    EXPECT_EQ(ogg_feed_next_block_buffer(nullptr), nullptr);
    ogg_feed_commit_block(nullptr, 1);
    EXPECT_EQ(ogg_feed_is_playing(nullptr), 0);
    EXPECT_EQ(ogg_feed_audio_stream(nullptr), nullptr);
    EXPECT_EQ(ogg_feed_output_buffer(nullptr, &bytes), nullptr);
    EXPECT_EQ(bytes, 5);
    EXPECT_EQ(ogg_feed_position_ms(nullptr), 0);
    EXPECT_EQ(ogg_feed_read_cb(&bytes, 1, 1, nullptr), 0u);
}
