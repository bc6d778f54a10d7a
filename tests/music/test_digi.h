// Test sound driver: voices never advance on their own, the test moves them, so
// the stream buffers of a player fall due exactly when a test says.
#pragma once

#include <allegro.h>

#include <cstdint>

// After install_allegro(SYSTEM_NONE, ...): installs the driver as Allegro's sound.
bool test_digi_install();

// The next get_audio_stream_buffer of s gives a buffer (or gives none).
void stream_make_due(AUDIOSTREAM* s);
void stream_make_not_due(AUDIOSTREAM* s);

// The stream buffer handed over last (after a free_audio_stream_buffer).
const uint8_t* stream_last_buffer(const AUDIOSTREAM* s);
int stream_buffer_frames(const AUDIOSTREAM* s);
