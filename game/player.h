// The player's character, its shots and the gravestone of a lost game.
#pragma once

#include "process.h"

// Values of player_state, by the names the player's rules use.
namespace player_states {
enum : int {
    stand = 0,
    walk_right = 1,
    walk_left = 2,
    jump_up = 3,
    jump_right = 4,
    jump_left = 5,
    fall = 6,
    fall_right = 7,
    fall_left = 8,
    idle = 9,
    dying = 10,
};
}

enum {
    IDLE_TIMER = 9,         // timers[9]: hundredths since the last move start
    IDLE_AFTER = 2500,      // 25 seconds
    JUMP_WAIT_FRAMES = 6,   // frames of UP alone before a straight jump
    FALL_DRIFT_LIMIT = 50,  // pixels of sideways drift in a fall
    LAST_DEATH_INDEX = 13,  // entries 1..13 of death_graphics are shown
};

// The player: an eleven-state machine driven by the arrow keys and Z over
// the level's hardness map. nivel1 keeps it in player; the destructor
// clears that pointer, so nobody reads an ended player.
class control : public CPROCESS {
  public:
    control();
    void body() override;
    void draw_hook(BITMAP* target) override;
    ~control() override;

    int step_count;       // single-pixel steps made in this frame's loop
    int side_step_count;  // sideways steps made in this frame of a diagonal jump
    int jump_wait;        // frames of UP counted towards the straight jump
    int walk_index;       // 0..4: frame of the walk cycle
    int jump_index;       // 0..8: frame of the jump
    int cooldown_count;   // 0: may fire; else frames since the last shot
    int death_index;      // index into death_graphics while dying
    int probe_a;          // hardness-map pixels at this step's probe points
    int probe_b;
    int probe_c;
    int probe_d;
    int death_sound_played;

  private:
    void fire_key_step();
    void fire_step();
    void cooldown_step();
    void level_exit_step();
    void start_move(int state);
    void move_start_step();
    void state_step();  // every state but dying
    void dying_pictures();
    void respawn();
    void walk(int dx);
    void jump_up_step();
    void jump_side(int dx);
    void fall_step();
    void fall_side(int dx);
    int wall(int dx);  // 1 when the wall points on side dx are solid
    int pixel(int px, int py);
};

// hit_state of a shot.
enum {
    SHOT_FLYING = 0,
    SHOT_STOPPED = 1,  // stopped in this frame; drawn once more
    SHOT_ENDING = 2,   // gives its count back at its next frame point
    SHOT_ENDED = 3,    // ended and its count given back: never counts again
};

// A player shot: flies in single-pixel steps until a wall, the exit colour,
// the edge of the play area or the level's left end stops it.
class disparo : public CPROCESS {
  public:
    disparo();
    void body() override;
    void draw_hook(BITMAP* target) override;

    int step_x;       // +1 right, -1 left
    int speed;        // steps per frame
    int probe;        // hardness-map pixel under the shot after its last step
    CPROCESS* owner;  // the player, read in the first run only
    int step_count;
    int hit_state;  // SHOT_*
};

// What an enemy or a block does with the shot it found: ends it and gives
// its count back, once. 0 for a shot whose count was already given back
// (a dead shot that a sleep and a wake brought back), which counts as no hit.
int take_shot(CPROCESS* shot);

// The gravestone of a lost game: rises from where the player died, then
// ends the level and asks the root for a new game.
class rip : public CPROCESS {
  public:
    rip();
    void body() override;
    void draw_hook(BITMAP* target) override;
};
