// Playback machinery shared by OggFeed and OggTrack: play, stop, the timer
// switches, the refill's frame (buffer due, silence, silent tail, stop) and the
// locking rules. Internal to the music library.
//
// Locking. Each player has one mutex. Allegro calls timer callbacks while holding
// its own timer mutex, and remove_param_int takes that mutex, so it waits for a
// callback in flight. Hence:
//  - the owner never calls install_param_int / remove_param_int while holding
//    the player lock (a refill waiting for our lock would wait for us while we
//    wait for it);
//  - stop removes the callback first; once remove_param_int has returned no
//    refill of that player is running and none will start, so the stream can be
//    stopped and the player freed;
//  - a refill on the timer thread that ends playback silences the voice, marks
//    stop_pending and removes its own callback (Allegro's timer mutex is
//    recursive, and it holds no player lock then). The stream itself, whose
//    voice Allegro frees in tables that are not thread-safe, is stopped by the
//    owner's next call (settle).
// MUSIC_TEST_UNLOCKED_REFILL and MUSIC_TEST_UNLOCKED_COMMIT drop the refill's or
// the commit's lock; only test builds that check the thread checker sees that
// race define them.
#pragma once

#include <allegro.h>
#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace ogg_playback {

using TimerProc = void (*)(void*);

// 16-bit unsigned silence, little-endian.
inline void fill_silence(void* buf, long bytes) {
    uint8_t* p = static_cast<uint8_t*>(buf);
    for (long i = 0; i + 1 < bytes; i += 2) {
        p[i] = 0x00;
        p[i + 1] = 0x80;
    }
}

// Truncates toward zero, clamped to int (NaN gives 0): times come from file data.
inline int truncate_to_int(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

template <class P>
bool playing_locked(const P* p) {
    return p->stream != nullptr && !p->stop_pending;
}

template <class P>
void stop(P* p, TimerProc timer_proc) {
    if (p->timer_refill) remove_param_int(timer_proc, p);
    std::lock_guard<std::mutex> hold(p->lock);
    if (p->stream) {
        stop_audio_stream(p->stream);
        p->stream = nullptr;
    }
    p->stop_pending = 0;
}

// Completes a stop that a refill on the timer thread left to the owner.
template <class P>
void settle(P* p, TimerProc timer_proc) {
    int pending;
    {
        std::lock_guard<std::mutex> hold(p->lock);
        pending = p->stop_pending;
    }
    if (pending) stop(p, timer_proc);
}

// on_start(p) runs with the lock held once the stream exists.
template <class P, class OnStart>
int play(P* p, int buffer_bytes, int volume, int pan, int speed, TimerProc timer_proc,
         OnStart on_start) {
    settle(p, timer_proc);
    {
        std::lock_guard<std::mutex> hold(p->lock);
        if (p->stream) return 0;
        if (buffer_bytes < 4096) return -1;
        int samples = p->stereo ? buffer_bytes / 4 : buffer_bytes / 2;
        AUDIOSTREAM* s = play_audio_stream(samples, 16, p->stereo != 0, p->rate, volume, pan);
        if (!s) return -1;
        p->stream = s;
        p->stream_buffer_bytes = samples * (p->stereo ? 4 : 2);
        p->silent_tail = 0;
        if (speed != 1000) adjust_sample(s->samp, volume, pan, speed, TRUE);
        on_start(p);
    }
    if (p->timer_refill) install_param_int(timer_proc, p, p->refill_interval);
    return 0;
}

template <class P>
void change_playback(P* p, int volume, int pan, int speed, TimerProc timer_proc) {
    settle(p, timer_proc);
    std::lock_guard<std::mutex> hold(p->lock);
    if (p->stream) adjust_sample(p->stream->samp, volume, pan, speed, TRUE);
}

template <class P>
void enable_timer_refill(P* p, int interval_ms, TimerProc timer_proc) {
    settle(p, timer_proc);
    if (p->timer_refill) return;
    p->timer_refill = -1;
    p->refill_interval = interval_ms;
    bool is_playing;
    {
        std::lock_guard<std::mutex> hold(p->lock);
        is_playing = p->stream != nullptr;
    }
    if (is_playing) install_param_int(timer_proc, p, interval_ms);
}

template <class P>
void disable_timer_refill(P* p, TimerProc timer_proc) {
    settle(p, timer_proc);
    if (!p->timer_refill) return;
    p->timer_refill = 0;
    remove_param_int(timer_proc, p);  // nothing when it was not installed
}

// What a refill's decoding step decided.
struct Outcome {
    int result;
    bool stop;
};

// The refill's frame. tail_step: whether a pending silent tail is played out now.
// decode(buf) decodes into the silenced buffer, hands it over and tells the
// outcome; it runs with the lock held.
template <class P, class Decode>
int refill(P* p, bool on_timer, TimerProc timer_proc, bool (*tail_step)(const P*), Decode decode) {
    Outcome out;
    {
#ifndef MUSIC_TEST_UNLOCKED_REFILL  // defined only by a test build that must race
        std::lock_guard<std::mutex> hold(p->lock);
#endif
        if (!playing_locked(p)) return -1;
        void* buf = get_audio_stream_buffer(p->stream);
        if (!buf) return 0;
        fill_silence(buf, p->stream_buffer_bytes);
        if (p->silent_tail > 0 && tail_step(p)) {
            free_audio_stream_buffer(p->stream);
            p->silent_tail--;
            out = p->silent_tail == 0 ? Outcome{1, true} : Outcome{0, false};
        } else {
            out = decode(buf);
        }
        if (out.stop) {
            p->stop_pending = 1;
            // Silence now; the voice is freed by the owner (settle).
            if (on_timer) voice_stop(p->stream->voice);
        }
    }
    if (out.stop) {
        if (on_timer)
            remove_param_int(timer_proc, p);
        else
            stop(p, timer_proc);
    }
    return out.result;
}

template <class P>
void* output_buffer(P* p, int* bytes, TimerProc timer_proc) {
    settle(p, timer_proc);
    std::lock_guard<std::mutex> hold(p->lock);
    if (!p->stream) return nullptr;
    if (bytes) *bytes = p->stream_buffer_bytes;
    return p->stream->samp->data;
}

template <class P>
AUDIOSTREAM* audio_stream(P* p, TimerProc timer_proc) {
    settle(p, timer_proc);
    std::lock_guard<std::mutex> hold(p->lock);
    return p->stream;
}

template <class P>
int is_playing(P* p, TimerProc timer_proc) {
    settle(p, timer_proc);
    std::lock_guard<std::mutex> hold(p->lock);
    return p->stream ? -1 : 0;
}

// Bytes of one 16-bit sample frame of the link being decoded (what ov_read
// itself divides by; a chained stream may change it).
inline int frame_bytes(OggVorbis_File* decoder) {
    vorbis_info* vi = ov_info(decoder, -1);
    return vi && vi->channels > 0 ? vi->channels * 2 : 2;
}

// ov_read (little-endian, 16-bit, unsigned) of at most `bytes` into out, with
// ov_read's results. ov_read refuses a request below one frame (OV_EINVAL), which
// the end of a buffer gives with three or more channels, so only whole frames are
// asked for; when not even one fits, a frame is decoded into the carry, the part
// that fits is given now and the rest first at the next call.
template <class P>
long read_frames(P* p, char* out, int bytes) {
    if (p->carry_bytes > 0) {
        int n = bytes < p->carry_bytes ? bytes : p->carry_bytes;
        std::memcpy(out, p->carry + p->carry_start, n);
        p->carry_start += n;
        p->carry_bytes -= n;
        return n;
    }
    int frame = frame_bytes(&p->decoder);
    if (bytes >= frame)
        return ov_read(&p->decoder, out, bytes - bytes % frame, 0, 2, 0, &p->section);
    long n = ov_read(&p->decoder, p->carry, frame, 0, 2, 0, &p->section);
    if (n <= 0) return n;
    int given = n < bytes ? static_cast<int>(n) : bytes;
    std::memcpy(out, p->carry, given);
    p->carry_start = given;
    p->carry_bytes = static_cast<int>(n) - given;
    return given;
}

// ov_info of the whole stream: -1 for two or more channels; false when the rate
// cannot be played (Allegro keeps frequencies in 24.8 fixed point).
inline bool read_format(OggVorbis_File* decoder, int* stereo, int* rate) {
    vorbis_info* vi = ov_info(decoder, -1);
    if (!vi || vi->rate < 1 || vi->rate > (INT_MAX >> 8)) return false;
    *stereo = vi->channels >= 2 ? -1 : 0;
    *rate = static_cast<int>(vi->rate);
    return true;
}

}  // namespace ogg_playback
