// Sound effects: WAV (or VOC) samples in the sound slots of the registry,
// played on Allegro's voices by id. Volume 0..255, frequency 1..255 with
// 128 the sample's own pitch, pan 0 (left) .. 255 (right).
#pragma once

#include <stdint.h>

// Loads a sample; loop non-zero makes every play of it loop until stopped.
// The sound id (1..1024), 0 on failure. Needs no installed sound.
int load_sound(const char* path, int8_t loop);
// Releases a loaded sound; anything else is ignored.
void unload_sound(int id);
// The voice playing the sound at the centre, -1 when not played.
int play_sound(int id, int volume, int frequency);
// As play_sound with a pan; each value is taken as its low byte.
int play_sound_panned(int id, int volume, int frequency, int pan);
// Stops every voice playing sound id; a negative id stops every sound.
void stop_sound(int id);
// 1 while the voice is playing, else 0.
int is_voice_playing(int voice);
