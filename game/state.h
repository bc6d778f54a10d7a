// The game's shared state: the globals every body reads and writes, the
// constant tables and the colours of the level's hardness map. Everything
// here is touched only from bodies, on the main thread, during the run pass.
#pragma once

#include <stdint.h>

class CPROCESS;
struct OggFeed;

// ------------------------------------------------------- collections, sounds
// Ids of the files the root loads at start-up; 0 when a file failed.

extern int fpg_intro;    // DAT/Int.fpg: title pictures 1 to 3
extern int fpg_player;   // DAT/Pro.fpg: player, death, smoke, gravestone
extern int fpg_level;    // DAT/Niv01.fpg: 1 level picture, 2 hardness map, 3/4 block patches
extern int fpg_hud;      // DAT/Mar.fpg: display, digits, title cards, heart
extern int fpg_enemies;  // DAT/Dra.fpg
extern int fpg_bubbles;  // DAT/Boc.fpg: speech bubbles
extern int fpg_weapons;  // DAT/Arm.fpg: shots, shot pickups, weapon pictures
extern int fpg_objects;  // DAT/Obj.fpg: breakable blocks
extern int fpg_numbers;  // DAT/Num.fpg: hit numbers

extern int sound_shot;           // DAT/disp.wav
extern int sound_break;          // DAT/romp.wav
extern int sound_pickup;         // DAT/come.wav
extern int sound_life;           // DAT/vida.wav
extern int sound_step;           // DAT/anda.wav
extern int sound_jump;           // DAT/salt.wav
extern int sound_game_over;      // DAT/ripp.wav
extern int sound_player_death;   // DAT/mue1.wav
extern int sound_enemy_death_a;  // DAT/mue2.wav
extern int sound_enemy_death_b;  // DAT/mue3.wav
extern int sound_bird;           // DAT/paja.wav

// ------------------------------------------------ progress, music and player

extern int music_volume;      // 80, set by the root
extern OggFeed* level_music;  // NULL when there is none; cleared after every destroy
extern int jump_pitch;        // frequency of the jump sound, 100..170
extern int screen_number;     // 1 at level start, +1 per screen transition
extern int level_number;      // 0 restart after a lost game, 1 playing, 2 finished
extern int game_phase;        // 0 title pictures, 1 level start asked, 2 level running
extern int lives;
extern int ini_values[3];  // the first three values of DAT/Ini.dat
extern int respawn_x;
extern int respawn_y;
extern int player_state;  // 0 stand .. 10 dying
extern int fall_count;
extern int weapon_level;  // 1..4
extern int max_shots;     // 1..7
extern int shots_alive;
extern int input_gate;  // 1 new move, 0 move running, 2 up alone, direction may follow
extern int can_fire;
extern int fire_latch;
extern int fire_request;
extern int player_margin_top;
extern int player_margin_bottom;
extern int player_margin_left;
extern int player_margin_right;
extern int saved_state;  // player_state at the last screen transition
extern int saved_flags;  // the player's mirror flags at the last screen transition
extern int music_off;    // while set the level driver leaves the music alone
// The player's control process; NULL until the first level and again from
// the moment the control object is destroyed (its destructor clears it).
extern CPROCESS* player;

// ------------------------------------------------------------------ tables

enum {
    INI_BUFFER_COUNT = 8,
    JUMP_RISE_COUNT = 9,
    SHOT_COOLDOWN_COUNT = 5,
    WALK_GRAPHICS_COUNT = 5,
    DEATH_GRAPHICS_COUNT = 14,
};

// Receives DAT/Ini.dat; untouched (-1, -1, -1, ...) when the file is refused.
extern int32_t ini_buffer[INI_BUFFER_COUNT];
extern const int32_t jump_rise[JUMP_RISE_COUNT];          // pixels risen per jump frame
extern const int32_t shot_cooldown[SHOT_COOLDOWN_COUNT];  // by weapon_level 1..4
extern const int32_t walk_graphics[WALK_GRAPHICS_COUNT];
extern const int32_t death_graphics[DEATH_GRAPHICS_COUNT];  // entries 1..13 are shown

// ------------------------------------------------------------ hardness map
// Graphic 2 of fpg_level; its pixel (x, y) describes world (x, y) of scroll 0.
// Compare get_graphic_pixel's value for equality; anything else is free.

enum { HARDNESS_GRAPHIC = 2 };

int hardness_solid();    // cyan (0, 255, 255): floor and walls; stops shots up to level 3
int hardness_ceiling();  // yellow (255, 255, 0): stops the rise of a jump
int hardness_exit();     // green (0, 255, 0): level exit; stops every shot

// ------------------------------------------------------------------ helpers

// Puts every global and table back to its program-start value (tests).
void reset_game_state();
