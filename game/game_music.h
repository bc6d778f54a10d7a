// The level music: a whole Ogg Vorbis file played through an OggFeed with a
// timer refill. Every function accepts NULL.
#pragma once

struct OggFeed;

// The whole file as a music player; NULL when the file cannot be read or
// holds no Ogg Vorbis stream.
OggFeed* music_load(const char* path);
// Starts playing with a refill every 125 ms; 0 started or already playing,
// -1 not started. Volume is taken as its low 8 bits.
int music_play(OggFeed* music, int volume);
// Volume and pan of a playing music, each taken as its low 8 bits.
void music_adjust(OggFeed* music, int volume, int pan);
// 1 while the music plays, else 0.
int music_is_playing(OggFeed* music);
// Stops playing and the timer refill; the decoding position is kept.
void music_stop(OggFeed* music);
// Stops and frees the player. The caller clears its own handle.
void music_destroy(OggFeed* music);
