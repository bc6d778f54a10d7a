/*
 * Gives the shared globals their storage and holds the tables of jumps, shots and pictures that
 * bodies index with them. The counters, ids and pointers have no initialiser, so C++ starts them
 * at zero or NULL, and the root and the level code set them as the game runs. Three small
 * functions supply the colours to compare hardness-map pixels with. The reset brings back the
 * program-start values, so it must know each global.
 */
#include "state.h"

#include <string.h>

#include "palette.h"

int fpg_intro;
int fpg_player;
int fpg_level;
int fpg_hud;
int fpg_enemies;
int fpg_bubbles;
int fpg_weapons;
int fpg_objects;
int fpg_numbers;

int sound_shot;
int sound_break;
int sound_pickup;
int sound_life;
int sound_step;
int sound_jump;
int sound_game_over;
int sound_player_death;
int sound_enemy_death_a;
int sound_enemy_death_b;
int sound_bird;

int music_volume;
OggFeed* level_music;
int jump_pitch;
int screen_number;
int level_number;
int game_phase;
int lives;
int ini_values[3];
int respawn_x;
int respawn_y;
int player_state;
int fall_count;
int weapon_level;
int max_shots;
int shots_alive;
int input_gate;
int can_fire;
int fire_latch;
int fire_request;
int player_margin_top;
int player_margin_bottom;
int player_margin_left;
int player_margin_right;
int saved_state;
int saved_flags;
int music_off;
CPROCESS* player;

// Keeps the start values apart, because loading DAT/Ini.dat writes over ini_buffer. Both
// initialisers must stay equal, or a reset differs from a fresh start.
static const int32_t ini_buffer_start[INI_BUFFER_COUNT] = {-1, -1, -1, 0, 0, 0, 0, 0};
int32_t ini_buffer[INI_BUFFER_COUNT] = {-1, -1, -1, 0, 0, 0, 0, 0};
// Running through all nine entries lifts the player 4 * 10 + 2 * 8 + 3 * 4 = 68 pixels.
const int32_t jump_rise[JUMP_RISE_COUNT] = {10, 10, 10, 10, 8, 8, 4, 4, 4};
// Entry 0 is a filler that lets weapon_level index directly: level 1 gives 11, level 4 gives 2.
const int32_t shot_cooldown[SHOT_COOLDOWN_COUNT] = {0, 11, 8, 5, 2};
const int32_t walk_graphics[WALK_GRAPHICS_COUNT] = {3, 4, 5, 5, 4};
const int32_t death_graphics[DEATH_GRAPHICS_COUNT] = {9,  10, 9,  10, 11, 12, 10,
                                                      11, 12, 13, 14, 12, 13, 14};

// Asked of make_color at each call, so no colour is fixed before the root has requested its colour
// depth.
int hardness_solid() {
    return make_color(0, 255, 255);
}
int hardness_ceiling() {
    return make_color(255, 255, 0);
}
int hardness_exit() {
    return make_color(0, 255, 0);
}

void reset_game_state() {
    // A new int global has to be added here by hand, or it keeps its value across a reset.
    int* ids[] = {&fpg_intro,
                  &fpg_player,
                  &fpg_level,
                  &fpg_hud,
                  &fpg_enemies,
                  &fpg_bubbles,
                  &fpg_weapons,
                  &fpg_objects,
                  &fpg_numbers,
                  &sound_shot,
                  &sound_break,
                  &sound_pickup,
                  &sound_life,
                  &sound_step,
                  &sound_jump,
                  &sound_game_over,
                  &sound_player_death,
                  &sound_enemy_death_a,
                  &sound_enemy_death_b,
                  &sound_bird,
                  &music_volume,
                  &jump_pitch,
                  &screen_number,
                  &level_number,
                  &game_phase,
                  &lives,
                  &respawn_x,
                  &respawn_y,
                  &player_state,
                  &fall_count,
                  &weapon_level,
                  &max_shots,
                  &shots_alive,
                  &input_gate,
                  &can_fire,
                  &fire_latch,
                  &fire_request,
                  &player_margin_top,
                  &player_margin_bottom,
                  &player_margin_left,
                  &player_margin_right,
                  &saved_state,
                  &saved_flags,
                  &music_off};
    for (int* v : ids) *v = 0;
    memset(ini_values, 0, sizeof ini_values);
    memcpy(ini_buffer, ini_buffer_start, sizeof ini_buffer);
    // Only the pointer is dropped; a feed still playing has to be destroyed before this.
    level_music = NULL;
    player = NULL;
}
