/*
 * Decodes Ogg Vorbis from memory or a stdio file, either into an Allegro audio stream one buffer
 * at a time or whole into a SAMPLE. Opening wires the decoder to the memory callbacks or to the
 * file; a refill, called by the owner or by Allegro's timer, then passes through the shared frame
 * into the decoding step here. Owner and timer share the decoder, the carry, the loop flag and the
 * stream, so code that touches them holds the track's mutex. That mutex is not recursive: calls
 * that settle or stop take it themselves and must come before the caller locks.
 */
#include "ogg_track.h"

#include <climits>
#include <cstring>
#include <new>

#include "ogg_playback.h"

namespace {

// Vorbis blocks are at most 8192 samples long and overlap by half.
const ogg_int64_t MAX_FRAMES_PER_BYTE = 4096;

// Every seek drops the carry: it belongs to the old position.
void raw_seek_locked(OggTrack* t, ogg_int64_t pos) {
    t->carry_bytes = 0;
    ov_raw_seek(&t->decoder, pos);
}

void time_seek_locked(OggTrack* t, double seconds) {
    t->carry_bytes = 0;
    ov_time_seek(&t->decoder, seconds);
}

void rewind_locked(OggTrack* t) {
    raw_seek_locked(t, 0);
}

// The track's decoding step of a refill (lock held).
ogg_playback::Outcome decode_into(OggTrack* t, void* buf) {
    // Fills the buffer from as many reads as it takes. It was silenced beforehand, so whatever is
    // left unwritten on an early exit plays as silence.
    char* p = static_cast<char*>(buf);
    int left = t->stream_buffer_bytes;
    bool rewound = false;  // rewound in this refill with nothing decoded since
    while (left > 0) {
        long n = ogg_playback::read_frames(t, p, left);
        // A hole is a gap in the data that vorbisfile can read past, so the same place in the
        // buffer is simply tried again.
        if (n == OV_HOLE) continue;
        if (n < 0) {
            // The buffer must be handed back even on an error. The rewind makes a later play begin
            // at the start instead of at the damaged spot.
            free_audio_stream_buffer(t->stream);
            rewind_locked(t);
            return {-2, true};
        }
        if (n == 0) {
            // Keeps the old flag before it is changed. With a looping track that yields nothing,
            // the first zero rewinds and sets the flag, the second finds it set and leaves the
            // loop, and the buffer goes out silent while playback continues.
            bool nothing_since_rewind = rewound;
            rewind_locked(t);
            if (t->loop) {
                // A track that yields no sound must not keep the refill spinning.
                if (nothing_since_rewind) break;
                rewound = true;
                continue;
            }
            // The end of the track goes out padded with silence. The next two due refills hand
            // over silent buffers: the count goes 2 to 1 with result 0, then 1 to 0 with result 1
            // and a stop, so the last sound is heard before the voice goes.
            free_audio_stream_buffer(t->stream);
            t->silent_tail = 2;
            return {0, false};
        }
        // Sound clears the guard, so a short loop may wrap repeatedly within one buffer: 1000
        // decoded bytes fill a 4096-byte buffer with four rewinds.
        rewound = false;
        p += n;
        left -= static_cast<int>(n);
    }
    free_audio_stream_buffer(t->stream);
    return {0, false};
}

// If looping is switched on during the tail, the silence is skipped and decoding resumes from the
// start, where the end of the track left the decoder.
bool tail_unless_looping(const OggTrack* t) {
    return t->loop == 0;
}

int refill(OggTrack* t, bool on_timer) {
    if (!t) return -1;
    return ogg_playback::refill(t, on_timer, ogg_track_timer_callback, tail_unless_looping,
                                [t](void* buf) { return decode_into(t, buf); });
}

OggTrack* new_track() {
    // The parentheses also zero the fields not set below; carry_bytes must be 0 or the first read
    // would copy from an unused carry.
    OggTrack* t = new (std::nothrow) OggTrack();  // zeroes the decoder too
    if (!t) return nullptr;
    t->stream = nullptr;
    t->loop = 0;
    t->timer_refill = 0;
    t->section = -1;
    t->stop_pending = 0;
    return t;
}

bool finish_open(OggTrack* t) {
    // Needs an opened decoder. On false the caller still has to clear the decoder and delete the
    // track.
    if (ogg_playback::read_format(&t->decoder, &t->stereo, &t->rate)) return true;
    return false;
}

}  // namespace

size_t ogg_track_read_cb(void* ptr, size_t size, size_t count, void* track) {
    OggTrack* t = static_cast<OggTrack*>(track);
    if (!t || !ptr || size == 0 || !t->data) return 0;
    long long avail = static_cast<long long>(t->length) - (t->cursor - t->data);
    if (avail <= 0) return 0;
    // Only whole items are given, as fread does, and dividing avoids an overflow in size * count.
    // With 10 bytes left, size 4 and count 5 give 2 items, and the cursor stops 2 bytes before the
    // end.
    if (count > static_cast<size_t>(avail) / size) count = static_cast<size_t>(avail) / size;
    if (count == 0) return 0;
    size_t want = size * count;
    std::memcpy(ptr, t->cursor, want);
    t->cursor += want;
    return count;
}

int ogg_track_seek_cb(void* track, ogg_int64_t offset, int whence) {
    OggTrack* t = static_cast<OggTrack*>(track);
    if (!t || !t->data) return -1;
    long long delta = static_cast<int32_t>(offset);  // the low 32 bits
    long long base;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = t->cursor - t->data;
            break;
        case SEEK_END:
            base = t->length;
            break;
        default:
            return -1;
    }
    // Checked as offsets: a pointer outside the data must never be formed.
    long long target = base + delta;
    // The end itself is a valid target, since vorbisfile seeks there to learn the size; a read
    // from there gives 0. A refused seek leaves the cursor where it was.
    if (target < 0 || target > t->length) return -1;
    t->cursor = t->data + target;
    return 0;
}

int ogg_track_close_cb(void* track) {
    OggTrack* t = static_cast<OggTrack*>(track);
    if (t) t->cursor = t->data;
    return 0;
}

long ogg_track_tell_cb(void* track) {
    OggTrack* t = static_cast<OggTrack*>(track);
    return t ? static_cast<long>(t->cursor - t->data) : -1;
}

OggTrack* ogg_track_open_memory(const void* data, int length) {
    if (!data || length < 0) return nullptr;
    OggTrack* t = new_track();
    if (!t) return nullptr;
    // Must be set before the open below, which already reads and seeks through the callbacks.
    t->data = t->cursor = static_cast<const uint8_t*>(data);
    t->length = length;
    ov_callbacks callbacks = {ogg_track_read_cb, ogg_track_seek_cb, ogg_track_close_cb,
                              ogg_track_tell_cb};
    if (ov_open_callbacks(t, &t->decoder, nullptr, 0, callbacks) != 0) {
        delete t;
        return nullptr;
    }
    if (!finish_open(t)) {
        // Clearing calls the close callback, which writes to the track, so it must precede the
        // delete.
        ov_clear(&t->decoder);
        delete t;
        return nullptr;
    }
    return t;
}

OggTrack* ogg_track_open_file(FILE* file) {
    if (!file) return nullptr;
    OggTrack* t = new_track();
    if (!t) return nullptr;
    t->data = t->cursor = nullptr;
    // Measures the file, then returns to the caller's position, where the decoder starts reading.
    // If the size can't be found, length is 0 and the byte seeks refuse every target.
    long here = std::ftell(file);
    long end = -1;
    if (here >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        end = std::ftell(file);
        std::fseek(file, here, SEEK_SET);
    }
    t->length = end < 0 ? 0 : (end > INT_MAX ? INT_MAX : static_cast<int>(end));
    // On failure vorbisfile leaves the file open: it stays the caller's.
    if (ov_open(file, &t->decoder, nullptr, 0) != 0) {
        delete t;
        return nullptr;
    }
    if (!finish_open(t)) {
        // ov_clear would close the caller's file: detach it first.
        t->decoder.datasource = nullptr;
        ov_clear(&t->decoder);
        delete t;
        return nullptr;
    }
    return t;
}

void ogg_track_destroy(OggTrack* t) {
    if (!t) return;
    ogg_track_stop(t);      // after it no refill runs
    ov_clear(&t->decoder);  // closes a file track's file
    delete t;
}

int ogg_track_play(OggTrack* t, int buffer_bytes, int volume, int pan) {
    return ogg_track_play_at_speed(t, buffer_bytes, volume, pan, 1000, 0);
}

int ogg_track_play_at_speed(OggTrack* t, int buffer_bytes, int volume, int pan, int speed,
                            int loop) {
    if (!t) return -1;
    // The loop flag is set under the lock before the timer is installed, so the first timer refill
    // sees it. If the track is already playing, the result is 0 and the new volume, pan, speed and
    // loop are ignored. A stereo buffer of 16384 bytes becomes 4096 sample frames; below 4096
    // bytes the call fails.
    return ogg_playback::play(t, buffer_bytes, volume, pan, speed, ogg_track_timer_callback,
                              [loop](OggTrack* started) { started->loop = loop; });
}

void ogg_track_stop(OggTrack* t) {
    // The decoder keeps its position, so a later play continues from there unless the track is
    // rewound.
    if (t) ogg_playback::stop(t, ogg_track_timer_callback);
}

void ogg_track_change_playback(OggTrack* t, int volume, int pan, int speed, int loop) {
    if (!t) return;
    ogg_playback::settle(t, ogg_track_timer_callback);
    std::lock_guard<std::mutex> hold(t->lock);
    if (!t->stream) return;
    adjust_sample(t->stream->samp, volume, pan, speed, TRUE);
    t->loop = loop;
}

void ogg_track_set_loop(OggTrack* t, int loop) {
    if (!t) return;
    ogg_playback::settle(t, ogg_track_timer_callback);
    std::lock_guard<std::mutex> hold(t->lock);
    if (t->stream) t->loop = loop;
}

int ogg_track_is_looping(OggTrack* t) {
    if (!t) return 0;
    ogg_playback::settle(t, ogg_track_timer_callback);
    std::lock_guard<std::mutex> hold(t->lock);
    return t->stream ? t->loop : 0;
}

void ogg_track_enable_timer_refill(OggTrack* t, int interval_ms) {
    // While the timer is already enabled a new interval is ignored; disable it first to change the
    // period.
    if (t) ogg_playback::enable_timer_refill(t, interval_ms, ogg_track_timer_callback);
}

void ogg_track_disable_timer_refill(OggTrack* t) {
    if (t) ogg_playback::disable_timer_refill(t, ogg_track_timer_callback);
}

int ogg_track_refill(OggTrack* t) {
    return refill(t, false);
}

// Allegro identifies a timer by this function together with the track, so installing and removing
// must both use this same pair.
void ogg_track_timer_callback(void* track) {
    refill(static_cast<OggTrack*>(track), true);
}

void ogg_track_rewind(OggTrack* t) {
    if (!t) return;
    // No settle is needed: a seek touches only the decoder and the carry, which the lock covers.
    std::lock_guard<std::mutex> hold(t->lock);
    rewind_locked(t);
}

void ogg_track_seek_ms(OggTrack* t, int ms) {
    if (!t) return;
    std::lock_guard<std::mutex> hold(t->lock);
    time_seek_locked(t, ms * 0.001);
}

void ogg_track_seek_seconds(OggTrack* t, int s) {
    if (!t) return;
    std::lock_guard<std::mutex> hold(t->lock);
    time_seek_locked(t, static_cast<double>(s));
}

void ogg_track_seek_byte(OggTrack* t, int pos) {
    if (!t) return;
    std::lock_guard<std::mutex> hold(t->lock);
    if (pos >= 0 && pos < t->length) raw_seek_locked(t, pos);
}

void ogg_track_skip_ms(OggTrack* t, int ms) {
    if (!t) return;
    std::lock_guard<std::mutex> hold(t->lock);
    // Counts from the decoder's position, which runs ahead of what is heard by the buffers already
    // filled. A negative ms goes back; vorbisfile refuses a target before the start.
    time_seek_locked(t, ov_time_tell(&t->decoder) + ms * 0.001);
}

void ogg_track_skip_seconds(OggTrack* t, int s) {
    if (!t) return;
    std::lock_guard<std::mutex> hold(t->lock);
    time_seek_locked(t, ov_time_tell(&t->decoder) + s);
}

void ogg_track_skip_bytes(OggTrack* t, int d) {
    if (!t) return;
    std::lock_guard<std::mutex> hold(t->lock);
    // Added in 64 bits so that a large skip cannot overflow before the range check.
    long long target = static_cast<long long>(ov_raw_tell(&t->decoder)) + d;
    if (target >= 0 && target < t->length) raw_seek_locked(t, target);
}

SAMPLE* ogg_track_decode_to_sample(OggTrack* t) {
    if (!t) return nullptr;
    ogg_int64_t frames;
    {
        std::lock_guard<std::mutex> hold(t->lock);
        // Negative when the file is not seekable, which the check below turns into NULL.
        frames = ov_pcm_total(&t->decoder, -1);
    }
    // The count comes from the file: Allegro sizes samples in int. It is the
    // last page's granule position, so a few damaged bytes could claim hours;
    // no packet gives more than 4096 frames and each takes at least a byte.
    if (frames <= 0 || frames > INT_MAX / 4 || frames > MAX_FRAMES_PER_BYTE * t->length)
        return nullptr;
    // The limits above keep both the cast and the byte size within int: at most 536870911 frames,
    // at 4 bytes each in stereo. A 1000-byte track may claim no more than 4096000 frames.
    SAMPLE* sample = create_sample(16, t->stereo != 0, t->rate, static_cast<int>(frames));
    if (!sample) return nullptr;
    // Comes after the steps that can fail, so a refused request leaves playback running, and
    // before the lock, which stop takes itself.
    ogg_track_stop(t);

    std::lock_guard<std::mutex> hold(t->lock);
    rewind_locked(t);
    long long total = frames * (t->stereo ? 4LL : 2LL);
    // If the data ends before the promised count, the rest of the sample stays silent instead of
    // holding stray memory.
    ogg_playback::fill_silence(sample->data, static_cast<long>(total));
    char* p = static_cast<char*>(sample->data);
    long long left = total;
    while (left > 0) {
        int ask = left > INT_MAX ? INT_MAX : static_cast<int>(left);
        long n = ogg_playback::read_frames(t, p, ask);
        if (n == OV_HOLE) continue;
        if (n < 0) {
            rewind_locked(t);
            destroy_sample(sample);
            return nullptr;
        }
        if (n == 0) break;
        p += n;
        left -= n;
    }
    rewind_locked(t);
    return sample;
}

int ogg_track_is_playing(OggTrack* t) {
    return t ? ogg_playback::is_playing(t, ogg_track_timer_callback) : 0;
}

AUDIOSTREAM* ogg_track_audio_stream(OggTrack* t) {
    return t ? ogg_playback::audio_stream(t, ogg_track_timer_callback) : nullptr;
}

void* ogg_track_output_buffer(OggTrack* t, int* bytes) {
    // The byte count is written only while playing; otherwise the caller's variable is left
    // untouched.
    return t ? ogg_playback::output_buffer(t, bytes, ogg_track_timer_callback) : nullptr;
}

int ogg_track_position_ms(OggTrack* t) {
    if (!t) return 0;
    std::lock_guard<std::mutex> hold(t->lock);
    // Scaled before truncating, so 1.2345 seconds gives 1234.
    return ogg_playback::truncate_to_int(ov_time_tell(&t->decoder) * 1000);
}

int ogg_track_position_seconds(OggTrack* t) {
    if (!t) return 0;
    std::lock_guard<std::mutex> hold(t->lock);
    return ogg_playback::truncate_to_int(ov_time_tell(&t->decoder));
}

ogg_int64_t ogg_track_position_bytes(OggTrack* t) {
    if (!t) return 0;
    std::lock_guard<std::mutex> hold(t->lock);
    return ov_raw_tell(&t->decoder);
}

long ogg_track_bitrate(OggTrack* t) {
    if (!t) return 0;
    std::lock_guard<std::mutex> hold(t->lock);
    return ov_bitrate(&t->decoder, -1);
}

int ogg_track_sample_bits(OggTrack* t) {
    return t ? 16 : 0;
}
int ogg_track_is_stereo(OggTrack* t) {
    // Read without the lock, like the rate: both are set while opening, before the caller has the
    // track, and do not change here afterwards.
    return t ? t->stereo : 0;
}
int ogg_track_sample_rate(OggTrack* t) {
    return t ? t->rate : 0;
}

int ogg_track_length_seconds(OggTrack* t) {
    if (!t) return 0;
    std::lock_guard<std::mutex> hold(t->lock);
    return ogg_playback::truncate_to_int(ov_time_total(&t->decoder, -1));
}

int ogg_track_length_ms(OggTrack* t) {
    if (!t) return 0;
    std::lock_guard<std::mutex> hold(t->lock);
    return ogg_playback::truncate_to_int(ov_time_total(&t->decoder, -1) * 1000);
}

ogg_int64_t ogg_track_length_bytes(OggTrack* t) {
    if (!t) return 0;
    std::lock_guard<std::mutex> hold(t->lock);
    return ov_raw_total(&t->decoder, -1);
}
