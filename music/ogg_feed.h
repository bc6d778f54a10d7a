// Ogg Vorbis player fed by its owner in blocks of a fixed size, decoding into an
// Allegro audio stream that is refilled when polled or from an Allegro timer.
//
// Threads: with the timer refill on, the refill runs on Allegro's timer thread and
// every other call must come from one owner thread. All calls accept NULL.
#pragma once

#include <allegro.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <mutex>

struct OggFeed {
    uint8_t* block_a;         // block buffer A, block_bytes long
    uint8_t* block_b;         // block buffer B, block_bytes long
    uint8_t* join_buffer;     // current block followed by the newly committed one
    int read_offset;          // bytes of the current block (or join buffer) already read
    int current_block;        // 1: A is current; -1: B is current
    int block_bytes;          // size of every block
    int next_block_wanted;    // -1: owner fills the other block; 0: committed, read via join
    int final_length;         // -1 while more blocks follow; else length of the last block
    OggVorbis_File decoder;   // opened over the feed's own callbacks
    int section;              // logical bitstream section from ov_read
    AUDIOSTREAM* stream;      // NULL: stopped
    int stream_buffer_bytes;  // bytes of one stream buffer (whole frames)
    int rate;                 // sampling rate
    int stereo;               // -1 for two or more channels, 0 for one
    int timer_refill;         // -1: refill from an Allegro timer while playing
    int refill_interval;      // timer period in milliseconds
    int silent_tail;          // silent buffers still to hand over before stopping

    // Held by the refill for its whole run and by every owner call touching the
    // stream, the blocks or the decoder.
    std::mutex lock;
    // Set when a refill on the timer thread has ended playback: the stream is
    // silenced there, but freed by the owner's next call (Allegro's voice
    // allocation is not thread-safe, so only the owner thread frees voices).
    int stop_pending;
    // Decoded bytes of a sample frame that the end of the last stream buffer cut
    // (three or more channels); the next buffer starts with them. Room for a frame
    // of 255 channels, the most a Vorbis stream can have.
    char carry[510];
    int carry_start;
    int carry_bytes;
};

// NULL unless 0 < block_bytes <= INT_MAX/2 and first_block holds the stream headers.
// is_final: first_block is the whole data. The caller keeps its memory.
OggFeed* ogg_feed_create(const void* first_block, int block_bytes, int is_final);
void ogg_feed_destroy(OggFeed* f);

// 0 when started or already playing; -1 for buffer_bytes < 4096 or no stream.
int ogg_feed_play(OggFeed* f, int buffer_bytes, int volume, int pan);
int ogg_feed_play_at_speed(OggFeed* f, int buffer_bytes, int volume, int pan, int speed);
void ogg_feed_stop(OggFeed* f);
void ogg_feed_change_playback(OggFeed* f, int volume, int pan, int speed);

void ogg_feed_enable_timer_refill(OggFeed* f, int interval_ms);
void ogg_feed_disable_timer_refill(OggFeed* f);

// -1 not playing, 0 done or nothing due, 1 stopped after the silent tail,
// -2 decoding error (stopped), -3 data ran out before the final block (stopped).
int ogg_feed_refill(OggFeed* f);
void ogg_feed_timer_callback(void* feed);

// The buffer to fill with the next block_bytes bytes, NULL when none is wanted.
void* ogg_feed_next_block_buffer(OggFeed* f);
// final_bytes: -1 when more blocks follow, else the last block's true length
// (clamped to 0..block_bytes). Ignored once the last block was given.
void ogg_feed_commit_block(OggFeed* f, int final_bytes);

int ogg_feed_is_playing(OggFeed* f);  // -1 while playing, else 0
AUDIOSTREAM* ogg_feed_audio_stream(OggFeed* f);
void* ogg_feed_output_buffer(OggFeed* f, int* bytes);  // NULL (bytes untouched) when stopped

int ogg_feed_position_ms(OggFeed* f);
int ogg_feed_position_seconds(OggFeed* f);
ogg_int64_t ogg_feed_position_bytes(OggFeed* f);
long ogg_feed_bitrate(OggFeed* f);
int ogg_feed_sample_bits(OggFeed* f);
int ogg_feed_is_stereo(OggFeed* f);
int ogg_feed_sample_rate(OggFeed* f);

// The feed's read callbacks (vorbisfile calls them with the feed locked).
size_t ogg_feed_read_cb(void* ptr, size_t size, size_t count, void* feed);
int ogg_feed_seek_cb(void* feed, ogg_int64_t offset, int whence);
int ogg_feed_close_cb(void* feed);
long ogg_feed_tell_cb(void* feed);
