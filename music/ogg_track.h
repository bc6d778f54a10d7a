// Ogg Vorbis player over a whole track in the caller's memory or in an open
// stdio file: seekable, loopable, and able to decode the track into a SAMPLE.
//
// Threads and refill results as for OggFeed (ogg_feed.h), without -3.
#pragma once

#include <allegro.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

struct OggTrack {
    const uint8_t* data;      // the caller's memory (not copied, not freed); NULL for a file
    const uint8_t* cursor;    // read position of the memory callbacks; NULL for a file
    int length;               // bytes of the memory track; a file's end offset
    OggVorbis_File decoder;   // cleared before it is opened
    int section;              // bitstream section from ov_read (-1 at creation)
    AUDIOSTREAM* stream;      // NULL: stopped
    int stream_buffer_bytes;  // bytes of one stream buffer
    int stereo;               // -1 for two or more channels, else 0
    int rate;                 // sampling rate
    int loop;                 // non-zero: start again at the end of the data
    int timer_refill;         // -1: refill from an Allegro timer while playing
    int refill_interval;      // timer period in milliseconds
    int silent_tail;          // silent buffers still to hand over before stopping

    std::mutex lock;   // as OggFeed::lock; also covers loop and the cursor
    int stop_pending;  // as OggFeed::stop_pending
    char carry[510];   // as OggFeed::carry; dropped by every seek
    int carry_start;
    int carry_bytes;
};

// NULL for length < 0, no memory, or no Ogg Vorbis stream. The memory must
// outlive the track.
OggTrack* ogg_track_open_memory(const void* data, int length);
// NULL on failure, the file then stays the caller's. On success the file belongs
// to the track: ogg_track_destroy closes it, the caller must not.
OggTrack* ogg_track_open_file(FILE* file);
void ogg_track_destroy(OggTrack* t);

int ogg_track_play(OggTrack* t, int buffer_bytes, int volume, int pan);
int ogg_track_play_at_speed(OggTrack* t, int buffer_bytes, int volume, int pan, int speed,
                            int loop);
void ogg_track_stop(OggTrack* t);
void ogg_track_change_playback(OggTrack* t, int volume, int pan, int speed, int loop);
void ogg_track_set_loop(OggTrack* t, int loop);  // ignored when stopped
int ogg_track_is_looping(OggTrack* t);           // 0 when stopped

void ogg_track_enable_timer_refill(OggTrack* t, int interval_ms);
void ogg_track_disable_timer_refill(OggTrack* t);
// -1 not playing, 0 done or nothing due, 1 stopped after the silent tail,
// -2 decoding error (stopped, rewound).
int ogg_track_refill(OggTrack* t);
void ogg_track_timer_callback(void* track);

// Seek results of vorbisfile are dropped; a playing track goes on from the new
// position at its next refill.
void ogg_track_rewind(OggTrack* t);
void ogg_track_seek_ms(OggTrack* t, int ms);
void ogg_track_seek_seconds(OggTrack* t, int s);
void ogg_track_seek_byte(OggTrack* t, int pos);  // only 0 <= pos < length
void ogg_track_skip_ms(OggTrack* t, int ms);
void ogg_track_skip_seconds(OggTrack* t, int s);
void ogg_track_skip_bytes(OggTrack* t, int d);  // only when the target is in 0..length-1

// The whole track as a 16-bit SAMPLE the caller destroys; NULL on failure. Stops
// playback and leaves the track at its start.
SAMPLE* ogg_track_decode_to_sample(OggTrack* t);

int ogg_track_is_playing(OggTrack* t);
AUDIOSTREAM* ogg_track_audio_stream(OggTrack* t);
void* ogg_track_output_buffer(OggTrack* t, int* bytes);

int ogg_track_position_ms(OggTrack* t);
int ogg_track_position_seconds(OggTrack* t);
ogg_int64_t ogg_track_position_bytes(OggTrack* t);
long ogg_track_bitrate(OggTrack* t);
int ogg_track_sample_bits(OggTrack* t);
int ogg_track_is_stereo(OggTrack* t);
int ogg_track_sample_rate(OggTrack* t);
int ogg_track_length_seconds(OggTrack* t);
int ogg_track_length_ms(OggTrack* t);
ogg_int64_t ogg_track_length_bytes(OggTrack* t);

// The memory track's callbacks (vorbisfile calls them with the track locked).
size_t ogg_track_read_cb(void* ptr, size_t size, size_t count, void* track);
int ogg_track_seek_cb(void* track, ogg_int64_t offset, int whence);
int ogg_track_close_cb(void* track);
long ogg_track_tell_cb(void* track);
