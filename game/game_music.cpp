#include "game_music.h"

#include <stdio.h>
#include <stdlib.h>

#include "files.h"
#include "ogg_feed.h"

enum {
    MUSIC_BUFFER_BYTES = 32768,
    MUSIC_PAN_CENTRE = 128,
    MUSIC_NORMAL_SPEED = 1000,
    MUSIC_REFILL_MS = 125,
    // The song is held whole, and the player copies it: a longer file is
    // refused rather than read (the game's song is well under 1 MB).
    MUSIC_MAX_FILE_BYTES = 16 * 1024 * 1024,
};

OggFeed* music_load(const char* path) {
    if (!path) return NULL;
    FILE* f = open_regular_file(path);
    if (!f) return NULL;
    long length = -1;
    if (fseek(f, 0, SEEK_END) == 0) length = ftell(f);
    // ftell gives -1 on error.
    if (length <= 0 || length > MUSIC_MAX_FILE_BYTES || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return NULL;
    }
    unsigned char* bytes = (unsigned char*)malloc((size_t)length);
    if (!bytes) {
        fclose(f);
        return NULL;
    }
    // Only what was really read goes to the player, never the unread tail.
    size_t got = fread(bytes, 1, (size_t)length, f);
    fclose(f);
    OggFeed* music = got > 0 ? ogg_feed_create(bytes, (int)got, -1) : NULL;
    free(bytes);
    return music;
}

int music_play(OggFeed* music, int volume) {
    if (!music) return -1;
    int r = ogg_feed_play_at_speed(music, MUSIC_BUFFER_BYTES, volume & 0xFF, MUSIC_PAN_CENTRE,
                                   MUSIC_NORMAL_SPEED);
    // Kept even when the play was refused: a later play then refills by timer.
    ogg_feed_enable_timer_refill(music, MUSIC_REFILL_MS);
    return r;
}

void music_adjust(OggFeed* music, int volume, int pan) {
    if (music) ogg_feed_change_playback(music, volume & 0xFF, pan & 0xFF, MUSIC_NORMAL_SPEED);
}

int music_is_playing(OggFeed* music) {
    return music && ogg_feed_is_playing(music) == -1 ? 1 : 0;
}

void music_stop(OggFeed* music) {
    if (!music) return;
    ogg_feed_stop(music);
    ogg_feed_disable_timer_refill(music);
}

void music_destroy(OggFeed* music) {
    if (!music) return;
    ogg_feed_stop(music);
    ogg_feed_disable_timer_refill(music);
    ogg_feed_destroy(music);
}
