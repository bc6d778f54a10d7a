#include "sound.h"

#include <allegro.h>

#include "core.h"
#include "files.h"
#include "loop.h"
#include "resources.h"

namespace {

// Allegro keeps this many virtual voices and checks the index only in
// debug builds.
const int VOICE_COUNT = 256;

SAMPLE* sample_of(int id) {
    if (id < 1 || id > MAX_SOUNDS) return NULL;
    return resources.sounds[id - 1].sample;
}

// Allegro's frequency is per mille of the sample's own rate.
int allegro_frequency(int frequency) {
    return frequency * 1000 >> 7;
}

}  // namespace

int load_sound(const char* path, int8_t loop) {
    // Allegro opens the file itself, and would wait forever on a FIFO: only
    // a regular file goes to it (one swapped for another kind in between
    // could still block).
    if (!path || !is_regular_file(path)) return 0;
    SAMPLE* sample = load_sample(path);
    if (!sample) return 0;
    int id = pop_free_id(&resources.free_sound_ids);
    if (id == 0) {
        if (resources.sound_count >= MAX_SOUNDS) {
            destroy_sample(sample);
            return 0;
        }
        id = ++resources.sound_count;
    }
    resources.sounds[id - 1].sample = sample;
    resources.sounds[id - 1].loop = (uint8_t)loop;
    return id;
}

void unload_sound(int id) {
    SAMPLE* sample = sample_of(id);
    if (!sample) return;
    destroy_sample(sample);
    resources.sounds[id - 1].sample = NULL;
    push_free_id(&resources.free_sound_ids, id - 1);
}

int play_sound(int id, int volume, int frequency) {
    if (id < 1 || id > MAX_SOUNDS || volume <= 0 || frequency <= 0) return -1;
    if (volume > 255) volume = 255;
    if (frequency > 255) frequency = 255;
    SAMPLE* sample = sample_of(id);
    if (!sample || !sound_installed) return -1;
    return play_sample(sample, volume, 128, allegro_frequency(frequency),
                       resources.sounds[id - 1].loop);
}

int play_sound_panned(int id, int volume, int frequency, int pan) {
    volume &= 255;
    frequency &= 255;
    pan &= 255;
    if (id < 1 || id > MAX_SOUNDS || volume == 0 || frequency == 0) return -1;
    SAMPLE* sample = sample_of(id);
    if (!sample || !sound_installed) return -1;
    return play_sample(sample, volume, pan, allegro_frequency(frequency),
                       resources.sounds[id - 1].loop);
}

void stop_sound(int id) {
    if (id == 0 || id > MAX_SOUNDS || !sound_installed) return;
    if (id < 0) {
        for (int i = 0; i < resources.sound_count && i < MAX_SOUNDS; i++)
            if (resources.sounds[i].sample) stop_sample(resources.sounds[i].sample);
        return;
    }
    SAMPLE* sample = sample_of(id);
    if (sample) stop_sample(sample);
}

int is_voice_playing(int voice) {
    if (!sound_installed || voice < 0 || voice >= VOICE_COUNT) return 0;
    return voice_get_position(voice) != -1;
}
