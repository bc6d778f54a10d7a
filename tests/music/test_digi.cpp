/*
 * Implements an Allegro sound driver that makes no sound: its callbacks only store and report each
 * voice's position, running flag, volume and frequency. The install function fills the driver
 * table and must succeed before a stream is played. From then on the stream helpers move a voice's
 * stored position into one half of the stream's sample or the other, which decides whether Allegro
 * gives out the next buffer.
 */
#include "test_digi.h"

#include <atomic>
#include <cstring>

namespace {

constexpr int kVoices = 32;
constexpr int kTestDigi = AL_ID('T', 'S', 'T', 'D');

std::atomic<int> position[kVoices];
std::atomic<bool> running[kVoices];
std::atomic<int> volume[kVoices];
std::atomic<int> frequency[kVoices];

DIGI_DRIVER driver;
_DRIVER_INFO driver_list[2];

int td_detect(int) {
    return TRUE;
}
int td_init(int, int voices) {
    // Capped at the length of the per-voice arrays, which the voice number indexes unchecked: a
    // request for 64 voices gives 32.
    driver.voices = voices > kVoices ? kVoices : voices;
    return 0;
}
void td_shut(int) {}
int td_set_mixer_volume(int) {
    return 0;
}
int td_get_mixer_volume() {
    return 255;
}
void td_init_voice(int v, const SAMPLE*) {
    position[v] = 0;
    running[v] = false;
}
void td_release_voice(int v) {
    running[v] = false;
}
// The position is left as it stands, so a stopped voice resumes where it was; only initialising a
// voice rewinds it.
void td_start_voice(int v) {
    running[v] = true;
}
void td_stop_voice(int v) {
    running[v] = false;
}
void td_loop_voice(int, int) {}
int td_get_position(int v) {
    // Allegro takes -1 as the position of a voice that is not playing.
    return running[v] ? position[v].load() : -1;
}
void td_set_position(int v, int pos) {
    position[v] = pos;
}
int td_get_volume(int v) {
    return volume[v];
}
void td_set_volume(int v, int vol) {
    volume[v] = vol;
}
void td_ramp_volume(int, int, int) {}
void td_stop_ramp(int) {}
int td_get_frequency(int v) {
    return frequency[v];
}
void td_set_frequency(int v, int f) {
    frequency[v] = f;
}
void td_sweep_frequency(int, int, int) {}
void td_stop_sweep(int) {}
int td_get_pan(int) {
    return 128;
}
void td_set_pan(int, int) {}
void td_sweep_pan(int, int, int) {}
void td_set_effect(int, int, int) {}

_DRIVER_INFO* list_drivers() {
    return driver_list;
}

}  // namespace

bool test_digi_install() {
    // Callbacks not assigned below stay null.
    std::memset(&driver, 0, sizeof driver);
    driver.id = kTestDigi;
    driver.name = driver.desc = driver.ascii_name = "Test driver";
    driver.max_voices = kVoices;
    driver.def_voices = 8;
    driver.detect = td_detect;
    driver.init = td_init;
    driver.exit = td_shut;
    driver.set_mixer_volume = td_set_mixer_volume;
    driver.get_mixer_volume = td_get_mixer_volume;
    driver.init_voice = td_init_voice;
    driver.release_voice = td_release_voice;
    driver.start_voice = td_start_voice;
    driver.stop_voice = td_stop_voice;
    driver.loop_voice = td_loop_voice;
    driver.get_position = td_get_position;
    driver.set_position = td_set_position;
    driver.get_volume = td_get_volume;
    driver.set_volume = td_set_volume;
    driver.ramp_volume = td_ramp_volume;
    driver.stop_volume_ramp = td_stop_ramp;
    driver.get_frequency = td_get_frequency;
    driver.set_frequency = td_set_frequency;
    driver.sweep_frequency = td_sweep_frequency;
    driver.stop_frequency_sweep = td_stop_sweep;
    driver.get_pan = td_get_pan;
    driver.set_pan = td_set_pan;
    driver.sweep_pan = td_sweep_pan;
    driver.stop_pan_sweep = td_stop_sweep;
    driver.set_echo = td_set_effect;
    driver.set_tremolo = td_set_effect;
    driver.set_vibrato = td_set_effect;
    driver_list[0] = {kTestDigi, &driver, TRUE};
    // The zero entry ends the list for Allegro's search.
    driver_list[1] = {0, nullptr, 0};
    // SYSTEM_NONE offers no sound drivers: lend it ours.
    system_driver->digi_drivers = list_drivers;
    // The list must be in place by now, because install_sound looks the driver id up in it.
    return install_sound(kTestDigi, MIDI_NONE, nullptr) == 0;
}

// Allegro hands out a half of the stream's sample once the voice plays the
// other half; at a half boundary it looks at the voice position.
void stream_make_due(AUDIOSTREAM* s) {
    // Counted in sample frames: len 1024 and bufcount 2 give 2048. While half 0 is active,
    // position 2048 makes a buffer due; while half 1 is active, position 0 does.
    int half = s->len * s->bufcount;
    voice_set_position(s->voice, s->active == 0 ? half : 0);
}

void stream_make_not_due(AUDIOSTREAM* s) {
    int half = s->len * s->bufcount;
    voice_set_position(s->voice, s->active == 0 ? 0 : half);
}

int stream_buffer_frames(const AUDIOSTREAM* s) {
    return s->len;
}

const uint8_t* stream_last_buffer(const AUDIOSTREAM* s) {
    int buffers = 2 * s->bufcount;
    // bufnum is the buffer to fill next, so the last one lies one step back in the ring. Adding
    // buffers first keeps the remainder from going negative: with 4 buffers and bufnum 0, last is
    // 3.
    int last = (s->bufnum + buffers - 1) % buffers;
    int frame_bytes = (s->samp->bits / 8) * (s->samp->stereo ? 2 : 1);
    return static_cast<const uint8_t*>(s->samp->data) + last * s->len * frame_bytes;
}
