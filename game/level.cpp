// The level driver and its flip-screen transitions.
#include "level.h"

#include "effects.h"
#include "enemies.h"
#include "engine.h"
#include "game_music.h"
#include "hud.h"
#include "items.h"
#include "player.h"
#include "state.h"

// ---------------------------------------------------------------- constants

static const char* const LEVEL_FILE = "DAT/Niv01.fpg";
static const char* const MUSIC_FILE = "DAT/Niv1.ogg";

const char* const transition_sleep_list[7] = {"control", "disparo", "boca",  "muerte",
                                              "mal_",    "corazon", "numero"};

// ---------------------------------------------------------------- helpers

static void signal_sleep_list(int signal) {
    for (const char* pattern : transition_sleep_list) send_signal_to_type(pattern, signal);
}

// ---------------------------------------------------------------- nivel1

nivel1::nivel1()
    : wait_count(0),
      bubble1_shown(0),
      bubble2_shown(0),
      screen_changing(0),
      screen_x(0),
      screen_y(0) {
    process_enter(this, "nivel1");
}

void nivel1::draw_hook(BITMAP*) {}

void nivel1::create_level_objects() {
    new marco();
    new mal_vaiven(1, 200, 195, 1, 120, 225, 4, 3, 1);
    new mal_vaiven(3, 540, 140, 1, 460, 610, 4, 3, 1);
    new romper(1, 90, 210, 1, 1);
    new romper2(3, 410, 95, 2, 2);
    new mal_vaiven(1, 850, 180, 1, 780, 920, 4, 3, 1);
    new mal_vaiven(3, 1130, 120, 1, 970, 1190, 4, 3, 1);
    new mal_vaiven(5, 830, 283, 1, 760, 900, 4, 1, 3);
    new mal_vaiven(1, 1430, 137, 1, 1370, 1470, 4, 3, 1);
    new mal_vaiven(7, 1850, 282, 1, 1780, 1940, 4, 1, 3);
    new corazon(1780, 165);
    new mal_vaiven(5, 2280, 282, 1, 2215, 2340, 4, 1, 2);
    new mal_vaiven(1, 1970, 145, 1, 1950, 2035, 5, 3, 1);
    new mal_vaiven(3, 2200, 90, 1, 2115, 2530, 4, 3, 7);
    new romper(1, 2190, 290, 3, 1);
    new romper2(3, 1960, 137, 2, 3);
    new mal_vaiven(5, 2930, 282, 1, 2800, 3080, 4, 1, 6);
    new mal_subebaja(1, 3120, 155, 1, 125, 185, 4, 1);
    new mal_salta(9, 2980, 222, 2);
    new mal_subebaja(11, 3300, 200, 2, 200, 280, 4, 2);
    new mal_vaiven(1, 3600, 190, 1, 3460, 3570, 4, 3, 1);
    new mal_vaiven(3, 3500, 235, 1, 3460, 3570, 4, 3, 1);
    new romper(1, 3330, 230, 3, 2);
    new mal_vaiven(3, 3590, 360, 2, 3350, 3590, 4, 3, 10);
    new mal_vaiven(1, 3350, 410, 1, 3350, 3590, 4, 3, 200);
    new mal_vaiven(7, 3500, 602, 1, 3460, 3630, 4, 1, 6);
    new mal_salta2(9, 3425, 562, 20);
}

void nivel1::keep_music_playing() {
    // music_off first: while the gravestone rises the handle is gone.
    if (music_off == 0 && music_is_playing(level_music) == 0) {
        music_destroy(level_music);
        level_music = music_load(MUSIC_FILE);
        music_play(level_music, music_volume);
    }
}

int nivel1::player_present() {
    // The player ends itself when the last life goes; from then on it is
    // not to be touched (it is freed at the end of this frame). Waking a
    // dead player by a transition would bring it back, so it counts as
    // gone from the moment it is marked.
    if (player && player->status == STATUS_DEAD) player = NULL;
    return player != NULL;
}

// After a slide: the new screen's number, the respawn point and state, and
// the sleepers woken again.
void nivel1::end_screen_change() {
    screen_number += 1;
    saved_state = player_state;
    respawn_x = player->x;
    respawn_y = player->y;
    saved_flags = player->flags;
    signal_sleep_list(STATUS_AWAKE);
    screen_changing = 0;
}

void nivel1::take_margins_and_pitch() {
    region_y_margins(player, &player_margin_top, &player_margin_bottom);
    region_x_margins(player, &player_margin_left, &player_margin_right);
    int h = screen_y + player_margin_bottom;
    if (h <= 319) jump_pitch = 170;
    if (h <= 279) jump_pitch = 160;
    if (h <= 239) jump_pitch = 150;
    if (h <= 199) jump_pitch = 140;
    if (h <= 159) jump_pitch = 130;
    if (h <= 119) jump_pitch = 120;
    if (h <= 79) jump_pitch = 110;
    if (h <= 39) jump_pitch = 100;
}

void nivel1::body() {
    BODY_BEGIN;
    // Set-up.
    priority = 9;
    level_number = 1;
    screen_number = 1;
    // Loaded afresh, so the blocks broken in earlier play are solid again.
    unload_fpg(fpg_level);
    fpg_level = load_fpg(LEVEL_FILE);
    respawn_x = 330;
    respawn_y = 283;
    open_scroll(0, fpg_level, 1, 0, 1, 0);
    bubble1_shown = 0;
    bubble2_shown = 0;
    weapon_level = 1;
    max_shots = 1;
    screen_changing = 0;
    // The player of the previous level start is gone.
    player = NULL;
    create_level_objects();
    screen_x = 0;
    screen_y = 0;

    // The level runs 30 frames before the player comes in.
    wait_count = 1;
    while (wait_count <= 299) {
        frame_yield;
        wait_count += 10;
    }

    // Player start.
    new humo(respawn_x, respawn_y);
    player = new control();
    level_music = music_load(MUSIC_FILE);
    music_play(level_music, music_volume);

    for (;;) {
        keep_music_playing();
        if (player_present()) {
            if (player->x > 1000 && bubble1_shown == 0) {
                bubble1_shown = 1;
                new boca(1, 100);
            }
            if (player->x > 2600 && bubble2_shown == 0) {
                bubble2_shown = 1;
                new boca(2, 100);
            }
            take_margins_and_pitch();

            if (screen_x + player_margin_right <= 24 && screen_changing == 0) {
                screen_changing = 1;
                signal_sleep_list(STATUS_ASLEEP);
                x = 0;
                while (x <= 39) {
                    scrolls[0].back_x += 16;
                    frame_yield;
                    x += 1;
                }
                player->x += 52;
                end_screen_change();
                screen_x += 640;
            }

            // With the margins taken before a right transition that may just
            // have run: a player in a bottom corner goes right, then down.
            if (screen_y + player_margin_bottom <= 24 && screen_changing == 0) {
                screen_changing = 1;
                signal_sleep_list(STATUS_ASLEEP);
                x = 0;
                while (x <= 19) {
                    scrolls[0].back_y += 16;
                    frame_yield;
                    x += 1;
                }
                player->y += 44;
                end_screen_change();
                screen_y += 320;
            }
        }
        frame_yield;
    }
    BODY_END;
}
