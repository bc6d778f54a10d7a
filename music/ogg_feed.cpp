/*
 * Plays an Ogg Vorbis stream that its owner supplies block by block. Two block buffers take turns:
 * the owner fills the one not being read, and a commit copies both, in order, into the join buffer
 * so that reads can cross the seam. Once reading passes the seam the buffers swap roles and the
 * next block may be asked for. A refill, polled or run by the timer, has vorbisfile pull bytes
 * through the read callback and decodes them into the Allegro stream. The feed's lock keeps that
 * refill apart from owner calls on the blocks or the decoder.
 */
#include "ogg_feed.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ogg_playback.h"

namespace {

// Accepts a half-built feed, since free ignores NULL. An opened decoder must be cleared first,
// because it lies inside the feed.
void free_feed(OggFeed* f) {
    std::free(f->join_buffer);
    std::free(f->block_a);
    std::free(f->block_b);
    delete f;
}

// The feed's own decoding step of a refill (lock held).
ogg_playback::Outcome decode_into(OggFeed* f, void* buf) {
    char* p = static_cast<char*>(buf);
    int left = f->stream_buffer_bytes;
    // One read may give fewer bytes than asked, so reading goes on until the stream buffer is
    // full.
    while (left > 0) {
        long n = ogg_playback::read_frames(f, p, left);
        // A hole is a gap in the data that vorbisfile has already skipped; the next read carries
        // on after it.
        if (n == OV_HOLE) continue;
        if (n < 0) {
            // Each way out hands the buffer back, as Allegro waits for this call before it plays
            // the buffer or offers another.
            free_audio_stream_buffer(f->stream);
            return {-2, true};
        }
        if (n == 0) {
            free_audio_stream_buffer(f->stream);
            // Zero bytes mean a true end only if the last block is known. Then two silent buffers
            // follow, so that sound already queued is heard before the stop.
            if (f->final_length != -1) {
                f->silent_tail = 2;
                return {0, false};
            }
            return {-3, true};  // the owner did not deliver the next block in time
        }
        p += n;
        left -= static_cast<int>(n);
    }
    free_audio_stream_buffer(f->stream);
    return {0, false};
}

bool tail_always(const OggFeed*) {
    return true;
}

int refill(OggFeed* f, bool on_timer) {
    if (!f) return -1;
    return ogg_playback::refill(f, on_timer, ogg_feed_timer_callback, tail_always,
                                [f](void* buf) { return decode_into(f, buf); });
}

}  // namespace

// Takes no lock itself: the refill that leads here already holds it, and locking a std::mutex
// twice on one thread is not allowed.
size_t ogg_feed_read_cb(void* ptr, size_t size, size_t count, void* feed) {
    OggFeed* f = static_cast<OggFeed*>(feed);
    if (!f || !ptr || size == 0) return 0;
    const uint8_t* src;
    long long limit;
    bool joined = f->next_block_wanted == 0;
    if (joined) {
        src = f->join_buffer;
        // The last block may be short, so its true length bounds the read: with blocks of 4096 and
        // a last one of 100 bytes, the limit is 4196.
        limit = f->final_length != -1 ? static_cast<long long>(f->final_length) + f->block_bytes
                                      : 2LL * f->block_bytes;
    } else {
        src = f->current_block == 1 ? f->block_a : f->block_b;
        limit = f->final_length != -1 ? f->final_length : f->block_bytes;
    }
    long long avail = limit - f->read_offset;
    // Has to come before the casts below, where a negative rest would turn into a huge size_t.
    if (avail <= 0) return 0;
    // Same as clipping size * count to avail, without the product overflowing.
    if (count > static_cast<size_t>(avail) / size) count = static_cast<size_t>(avail) / size;
    if (count == 0) return 0;
    size_t want = size * count;
    std::memcpy(ptr, src + f->read_offset, want);
    f->read_offset += static_cast<int>(want);
    // With blocks of 4096, a read of 2048 from offset 4000 ends at 6048. That is past the seam, so
    // reading goes on at 1952 in the block just made current.
    if (joined && f->read_offset >= f->block_bytes) {
        // The committed block becomes current; the old one is free for the owner.
        f->read_offset -= f->block_bytes;
        f->current_block = -f->current_block;
        f->next_block_wanted = -1;
    }
    return count;
}

// Unseekable: vorbisfile then reads the data as a stream.
int ogg_feed_seek_cb(void*, ogg_int64_t, int) {
    return -1;
}
// Nothing to close: the blocks belong to the feed and are freed after ov_clear has made this call.
int ogg_feed_close_cb(void*) {
    return 0;
}
long ogg_feed_tell_cb(void*) {
    return 0;
}

OggFeed* ogg_feed_create(const void* first_block, int block_bytes, int is_final) {
    // The upper bound keeps twice the block size, the furthest read_offset can reach in the join
    // buffer, within an int.
    if (!first_block || block_bytes <= 0 || block_bytes > INT_MAX / 2) return nullptr;
    OggFeed* f = new (std::nothrow) OggFeed();
    if (!f) return nullptr;
    f->block_a = static_cast<uint8_t*>(std::malloc(block_bytes));
    f->block_b = static_cast<uint8_t*>(std::malloc(block_bytes));
    f->join_buffer = static_cast<uint8_t*>(std::malloc(2 * static_cast<size_t>(block_bytes)));
    if (!f->block_a || !f->block_b || !f->join_buffer) {
        free_feed(f);
        return nullptr;
    }
    std::memcpy(f->block_a, first_block, block_bytes);
    f->read_offset = 0;
    f->current_block = 1;
    f->block_bytes = block_bytes;
    f->next_block_wanted = -1;
    f->final_length = is_final ? block_bytes : -1;
    f->stream = nullptr;
    f->timer_refill = 0;
    f->stop_pending = 0;

    ov_callbacks callbacks = {ogg_feed_read_cb, ogg_feed_seek_cb, ogg_feed_close_cb,
                              ogg_feed_tell_cb};
    // Reads the headers at once: the first block must hold them whole.
    if (ov_open_callbacks(f, &f->decoder, nullptr, 0, callbacks) != 0) {
        free_feed(f);
        return nullptr;
    }
    if (!ogg_playback::read_format(&f->decoder, &f->stereo, &f->rate)) {
        ov_clear(&f->decoder);
        free_feed(f);
        return nullptr;
    }
    return f;
}

void ogg_feed_destroy(OggFeed* f) {
    if (!f) return;
    ogg_feed_stop(f);  // after it no refill runs
    ov_clear(&f->decoder);
    free_feed(f);
}

int ogg_feed_play(OggFeed* f, int buffer_bytes, int volume, int pan) {
    // 1000 is Allegro's value for unchanged speed.
    return ogg_feed_play_at_speed(f, buffer_bytes, volume, pan, 1000);
}

int ogg_feed_play_at_speed(OggFeed* f, int buffer_bytes, int volume, int pan, int speed) {
    if (!f) return -1;
    return ogg_playback::play(f, buffer_bytes, volume, pan, speed, ogg_feed_timer_callback,
                              [](OggFeed*) {});
}

// The callback is passed along because Allegro knows a timer by its function and argument;
// starting and removing must name the same pair.
void ogg_feed_stop(OggFeed* f) {
    if (f) ogg_playback::stop(f, ogg_feed_timer_callback);
}

void ogg_feed_change_playback(OggFeed* f, int volume, int pan, int speed) {
    if (f) ogg_playback::change_playback(f, volume, pan, speed, ogg_feed_timer_callback);
}

void ogg_feed_enable_timer_refill(OggFeed* f, int interval_ms) {
    if (f) ogg_playback::enable_timer_refill(f, interval_ms, ogg_feed_timer_callback);
}

void ogg_feed_disable_timer_refill(OggFeed* f) {
    if (f) ogg_playback::disable_timer_refill(f, ogg_feed_timer_callback);
}

int ogg_feed_refill(OggFeed* f) {
    return refill(f, false);
}

// Nobody receives the refill's result here, so the owner learns of an end through
// ogg_feed_is_playing.
void ogg_feed_timer_callback(void* feed) {
    refill(static_cast<OggFeed*>(feed), true);
}

// The owner fills the buffer after the lock is released. That works because, until the commit, the
// read callback touches just the current block; repeated calls return the same buffer.
void* ogg_feed_next_block_buffer(OggFeed* f) {
    if (!f) return nullptr;
    std::lock_guard<std::mutex> hold(f->lock);
    if (f->next_block_wanted != -1 || f->final_length != -1) return nullptr;
    return f->current_block == 1 ? f->block_b : f->block_a;
}

void ogg_feed_commit_block(OggFeed* f, int final_bytes) {
    if (!f) return;
#ifndef MUSIC_TEST_UNLOCKED_COMMIT  // defined only by a test build that must race
    std::lock_guard<std::mutex> hold(f->lock);
#endif
    // Once the last block was given there is nothing more to commit.
    if (f->next_block_wanted != -1 || f->final_length != -1) return;
    const uint8_t* current = f->current_block == 1 ? f->block_a : f->block_b;
    const uint8_t* other = f->current_block == 1 ? f->block_b : f->block_a;
    // The current block goes first, so read_offset stays valid when reading moves to the join
    // buffer, even if that block was already used up.
    std::memcpy(f->join_buffer, current, f->block_bytes);
    std::memcpy(f->join_buffer + f->block_bytes, other, f->block_bytes);
    // A length of 0 is allowed and ends the data with the current block; one above block_bytes is
    // cut to it.
    if (final_bytes < 0)
        f->final_length = -1;
    else
        f->final_length = final_bytes > f->block_bytes ? f->block_bytes : final_bytes;
    f->next_block_wanted = 0;
}

int ogg_feed_is_playing(OggFeed* f) {
    return f ? ogg_playback::is_playing(f, ogg_feed_timer_callback) : 0;
}

AUDIOSTREAM* ogg_feed_audio_stream(OggFeed* f) {
    return f ? ogg_playback::audio_stream(f, ogg_feed_timer_callback) : nullptr;
}

void* ogg_feed_output_buffer(OggFeed* f, int* bytes) {
    return f ? ogg_playback::output_buffer(f, bytes, ogg_feed_timer_callback) : nullptr;
}

// This is the decoder's time, ahead of what is heard by the sound still queued in the stream.
int ogg_feed_position_ms(OggFeed* f) {
    if (!f) return 0;
    std::lock_guard<std::mutex> hold(f->lock);
    return ogg_playback::truncate_to_int(ov_time_tell(&f->decoder) * 1000);
}

int ogg_feed_position_seconds(OggFeed* f) {
    if (!f) return 0;
    std::lock_guard<std::mutex> hold(f->lock);
    return ogg_playback::truncate_to_int(ov_time_tell(&f->decoder));
}

// Counts compressed bytes, not decoded ones.
ogg_int64_t ogg_feed_position_bytes(OggFeed* f) {
    if (!f) return 0;
    std::lock_guard<std::mutex> hold(f->lock);
    return ov_raw_tell(&f->decoder);
}

// As the data cannot be seeked, vorbisfile answers from the bitrates given in the stream's header
// instead of measuring.
long ogg_feed_bitrate(OggFeed* f) {
    if (!f) return 0;
    std::lock_guard<std::mutex> hold(f->lock);
    return ov_bitrate(&f->decoder, -1);
}

// The room in carry rests on this size: 255 channels of 2 bytes make its 510.
int ogg_feed_sample_bits(OggFeed* f) {
    return f ? 16 : 0;
}
int ogg_feed_is_stereo(OggFeed* f) {
    return f ? f->stereo : 0;
}
int ogg_feed_sample_rate(OggFeed* f) {
    return f ? f->rate : 0;
}
