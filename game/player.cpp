// The player, its shots and the gravestone.
#include "player.h"

#include <allegro.h>
#include <string.h>

#include "engine.h"
#include "game_music.h"
#include "state.h"

using namespace player_states;

// ---------------------------------------------------------------- helpers

// Index guards: the globals stay in range by construction, but a table
// must never be read outside its entries.
static int cooldown_limit() {
    // A level outside 1 to 4 falls back to the limit of level 1.
    int level = (weapon_level >= 1 && weapon_level <= 4) ? weapon_level : 1;
    return shot_cooldown[level];
}

static int death_picture(int index) {
    if (index < 1) index = 1;
    if (index > LAST_DEATH_INDEX) index = LAST_DEATH_INDEX;
    return death_graphics[index];
}

static int walk_picture(int index) {
    if (index < 0 || index >= WALK_GRAPHICS_COUNT) index = 0;
    return walk_graphics[index];
}

// An index outside the table gives a rise of 0, so the player does not climb in that frame.
static int rise_of(int index) {
    if (index < 0 || index >= JUMP_RISE_COUNT) return 0;
    return jump_rise[index];
}

// ---------------------------------------------------------------- control

control::control()
    : step_count(0),
      side_step_count(0),
      jump_wait(0),
      walk_index(0),
      jump_index(0),
      cooldown_count(0),
      death_index(0),
      probe_a(0),
      probe_b(0),
      probe_c(0),
      probe_d(0),
      death_sound_played(0) {
    process_enter(this, "control");
}

control::~control() {
    // The global is cleared only if it still points to this object. A new level start may already
    // have stored another player there, and that pointer must survive.
    if (player == this) player = NULL;
}

void control::draw_hook(BITMAP*) {}

int control::pixel(int px, int py) {
    return get_graphic_pixel(fpg_level, HARDNESS_GRAPHIC, px, py);
}

// Looks 22 px ahead at two heights, one above and one below the centre. dx must be 1 or -1: at x =
// 100 facing right the probes are at 122. Callers ask again before every pixel they move, so the
// player stops right at the wall. probe_a and probe_b are overwritten by each call.
int control::wall(int dx) {
    probe_a = pixel(x + 22 * dx, y - 15);
    probe_b = pixel(x + 22 * dx, y + 12);
    int solid = hardness_solid();
    return probe_a == solid || probe_b == solid;
}

void control::fire_key_step() {
    // The latch turns a held key into one request per press. The request stays pending while the
    // key is down, so a press during the cooldown still fires later, and letting go cancels it.
    if (key[KEY_Z] && fire_latch == 0) {
        fire_latch = 1;
        fire_request = 1;
    } else if (!key[KEY_Z]) {
        fire_latch = 0;
        fire_request = 0;
    }
}

void control::fire_step() {
    if (fire_request == 1 && can_fire == 1 && cooldown_count == 0 && shots_alive < max_shots) {
        cooldown_count = 1;
        // The shot is counted here, before it exists. The count is given back exactly once, either
        // by take_shot or by disparo::body, and both use hit_state to keep from doing it twice.
        shots_alive += 1;
        new disparo();
        fire_request = 0;
    }
}

void control::cooldown_step() {
    // Zero means ready. fire_step sets 1 and this step raises it to 2 in the same frame. With a
    // limit of 10 the count reaches 11 in the tenth frame and drops to 0, so the next shot can
    // leave ten frames after the last.
    if (cooldown_count > 0) cooldown_count += 1;
    if (cooldown_count > cooldown_limit()) cooldown_count = 0;
}

void control::level_exit_step() {
    // Only the single pixel at the player's centre is tested, so touching the exit with an edge
    // does not end the level.
    if (pixel(x, y) != hardness_exit()) return;
    close_scroll(0);
    input_gate = 0;
    level_number += 1;
    game_phase = 1;
    send_signal_to_type("nivel", STATUS_DEAD);
    music_destroy(level_music);
    // The handle is cleared once destroyed because main() destroys whatever handle is left when
    // the run ends.
    level_music = NULL;
    send_signal(this, STATUS_DEAD);
}

void control::start_move(int state) {
    // Closing the gate makes the later tests in move_start_step fail, so at most one move starts
    // per frame.
    input_gate = 0;
    player_state = state;
    timers[IDLE_TIMER] = 0;
    can_fire = 1;
}

void control::move_start_step() {
    int up = key[KEY_UP], right = key[KEY_RIGHT], left = key[KEY_LEFT];
    // input_gate is 1 when a move may start, 2 while up has been pressed alone, and 0 while a move
    // runs. The diagonal tests come first, or up with right would be taken as a plain walk.
    if (input_gate == 1) {
        if (up && right)
            start_move(jump_right);
        else if (up && left)
            start_move(jump_left);
        else if (right)
            start_move(walk_right);
        else if (left)
            start_move(walk_left);
        else if (up) {
            // Up alone does not jump at once. The gate waits up to JUMP_WAIT_FRAMES so that a
            // direction pressed slightly later still gives a side jump.
            input_gate = 2;
            timers[IDLE_TIMER] = 0;
            can_fire = 0;
        }
    }
    if (right && input_gate == 2) start_move(jump_right);
    if (left && input_gate == 2) start_move(jump_left);
    if (input_gate == 2) {
        jump_wait += 1;
        if (jump_wait == JUMP_WAIT_FRAMES) {
            jump_wait = 0;
            input_gate = 0;
            player_state = jump_up;
            timers[IDLE_TIMER] = 0;
            // A straight jump leaves firing off, whereas start_move turns it on for walks and side
            // jumps.
            can_fire = 0;
        }
    }
}

// A walk cycle: 4 px a frame for 5 frames; the floor is read at its end.
void control::walk(int dx) {
    // The facing set here also aims the shots: disparo::body reads the player's flags to choose
    // its direction.
    flags = dx > 0 ? FLAG_MIRROR_H : 0;
    graphic = walk_picture(walk_index);
    for (step_count = 0; step_count < 4; step_count++)
        if (!wall(dx)) x += dx;
    walk_index += 1;
    if (walk_index >= WALK_GRAPHICS_COUNT) {
        walk_index = 0;
        play_sound(sound_step, 150, 200);
        probe_c = pixel(x + 10, y + 18);
        probe_d = pixel(x - 10, y + 18);
        int solid = hardness_solid();
        // One foot on solid ground is enough to stand. Only when both probes miss does the player
        // fall, keeping the direction of the walk. The gate stays closed until this point, so a
        // walk always runs its whole cycle.
        if (probe_c == solid || probe_d == solid) {
            player_state = stand;
            input_gate = 1;
        } else {
            fall_count = 0;
            player_state = dx > 0 ? fall_right : fall_left;
        }
    }
}

// Only yellow stops a rise: cyan platforms are jumped through from below.
void control::jump_up_step() {
    graphic = 6;
    play_sound(sound_jump, 15, jump_pitch);
    // The table gives the pixels to climb in this frame, each tested on its own. A ceiling only
    // blocks the climb: jump_index still advances, so the player hangs below it until the table is
    // used up.
    for (step_count = 0; step_count < rise_of(jump_index); step_count++) {
        probe_a = pixel(x + 22, y - 20);
        probe_b = pixel(x - 22, y - 20);
        probe_c = pixel(x, y - 20);
        int ceiling = hardness_ceiling();
        if (probe_a != ceiling && probe_b != ceiling && probe_c != ceiling) y -= 1;
    }
    jump_index += 1;
    if (jump_index >= JUMP_RISE_COUNT) {
        jump_index = 0;
        player_state = fall;
    }
}

void control::jump_side(int dx) {
    flags = dx > 0 ? FLAG_MIRROR_H : 0;
    graphic = 7;
    play_sound(sound_jump, 15, jump_pitch);
    for (step_count = 0; step_count < rise_of(jump_index); step_count++) {
        probe_a = pixel(x + 22, y - 20);
        probe_b = pixel(x - 22, y - 20);
        int ceiling = hardness_ceiling();
        if (probe_a != ceiling && probe_b != ceiling) y -= 1;
    }
    // The sideways steps come after the climb, so the wall test uses the new height and a ledge
    // just cleared no longer blocks.
    for (side_step_count = 0; side_step_count < 5; side_step_count++)
        if (!wall(dx)) x += dx;
    jump_index += 1;
    if (jump_index >= JUMP_RISE_COUNT) {
        jump_index = 0;
        player_state = dx > 0 ? fall_right : fall_left;
    }
}

// All 5 steps run; after a landing the rest find the same floor.
void control::fall_step() {
    play_sound(sound_jump, 15, jump_pitch);
    for (step_count = 0; step_count < 5; step_count++) {
        probe_c = pixel(x + 10, y + 17);
        probe_d = pixel(x - 10, y + 17);
        int solid = hardness_solid();
        if (probe_c == solid || probe_d == solid) {
            player_state = stand;
            input_gate = 1;
        } else {
            // Moving down only when neither foot probe finds floor leaves the player with solid
            // ground exactly 17 px below the centre.
            y += 1;
        }
    }
}

// All 7 steps run: after a landing the rest still drift sideways, and a
// whole walk cycle follows.
void control::fall_side(int dx) {
    graphic = 7;
    play_sound(sound_jump, 15, jump_pitch);
    for (step_count = 0; step_count < 7; step_count++) {
        // Wall and floor are both probed before x changes, so the floor test sees a sideways step
        // only on the next pass.
        int blocked = wall(dx);
        probe_c = pixel(x + 10, y + 17);
        probe_d = pixel(x - 10, y + 17);
        // fall_count adds up the pixels fallen over all frames of this fall. Once it reaches
        // FALL_DRIFT_LIMIT the player drops straight down.
        if (fall_count < FALL_DRIFT_LIMIT && !blocked) x += dx;
        int solid = hardness_solid();
        if (probe_c == solid || probe_d == solid) {
            fall_count = 0;
            player_state = dx > 0 ? walk_right : walk_left;
            input_gate = 0;
        } else {
            y += 1;
            fall_count += 1;
        }
    }
}

void control::state_step() {
    switch (player_state) {
        case stand:
            // Picture 2 appears in roughly one frame in twenty, at random.
            graphic = random_between(0, 100) > 95 ? 2 : 1;
            input_gate = 1;
            // move_start_step runs earlier in the frame, so a move started there has already
            // changed the state and skips this line.
            can_fire = 0;
            break;
        case walk_right:
            walk(1);
            break;
        case walk_left:
            walk(-1);
            break;
        case jump_up:
            jump_up_step();
            break;
        case jump_right:
            jump_side(1);
            break;
        case jump_left:
            jump_side(-1);
            break;
        case fall:
            fall_step();
            break;
        case fall_right:
            fall_side(1);
            break;
        case fall_left:
            fall_side(-1);
            break;
        case idle:
            // The gate is left at 1, so a direction key can still start a move from here.
            graphic = 8;
            break;
        default:
            player_state = stand;
            break;
    }
}

// Dying steps 1 and 2: one death picture a frame, every bubble ended.
void control::dying_pictures() {
    // The flag lets the sound play once per death although this runs every dying frame; respawn()
    // clears it for the next one.
    if (death_sound_played == 0) {
        death_sound_played = 1;
        play_sound(sound_player_death, 255, 128);
    }
    input_gate = 0;
    flags = 0;
    graphic = death_picture(death_index);
    death_index += 1;
    can_fire = 0;
    send_signal_to_type("boca", STATUS_DEAD);
}

void control::respawn() {
    // Only position, size and counters are restored here. The state and facing were put back by
    // body() before the wait for a key.
    x = respawn_x;
    y = respawn_y;
    size = 100;
    walk_index = 0;
    jump_index = 0;
    fall_count = 0;
    jump_wait = 0;
    cooldown_count = 0;
    death_index = 1;
    death_sound_played = 0;
    can_fire = 1;
}

void control::body() {
    BODY_BEGIN;
    graphic = 1;
    priority = 10;
    coord_space = COORDS_SCROLL;
    region = 1;
    collection = fpg_player;
    z = -20;
    x = respawn_x;
    y = respawn_y;
    player_state = stand;
    input_gate = 1;
    can_fire = 0;
    fire_request = 0;
    fire_latch = 0;
    fall_count = 0;
    shots_alive = 0;
    // Lets nivel1::keep_music_playing check the music again.
    music_off = 0;
    timers[IDLE_TIMER] = 0;
    walk_index = 0;
    jump_index = 0;
    jump_wait = 0;
    cooldown_count = 0;
    death_index = 1;
    death_sound_played = 0;

    for (;;) {
        // The key is read before fire_step so that a press can fire in the same frame, and the
        // cooldown is advanced after both.
        fire_key_step();
        fire_step();
        cooldown_step();
        level_exit_step();
        if (find_collision(this, "mal_", 0)) player_state = dying;
        // The open gate is required, so neither a running move nor the wait after up is cut short
        // by idling. Each start_move resets the timer.
        if (timers[IDLE_TIMER] > IDLE_AFTER && player_state != idle && input_gate == 1)
            player_state = idle;
        move_start_step();

        if (player_state == dying) {
            dying_pictures();
            if (death_index > LAST_DEATH_INDEX) {
                // Size 0 takes the player out of sight during the wait for a key; respawn() sets
                // it back to 100.
                size = 0;
                flags = (uint8_t)saved_flags;
                death_index = 0;
                // State and flags were saved by nivel1::end_screen_change together with the
                // respawn point, so the player comes back as it entered the screen.
                player_state = saved_state;
                lives -= 1;
                // lives counts the spares: going from 1 to 0 still respawns, and only a death at
                // 0, giving -1, ends the game.
                if (lives < 0) {
                    // The gravestone starts where the player fell.
                    new rip();
                    // rip::body takes its starting place from these two globals.
                    respawn_x = x;
                    respawn_y = y;
                    send_signal(this, STATUS_DEAD);
                } else {
                    // Any key read after the previous frame ends the wait at once.
                    while (engine.last_scancode == 0) frame_yield;
                    respawn();
                }
            }
        } else {
            // Skipped while dying, since the states would overwrite the death picture.
            state_step();
        }
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- disparo

// Higher weapons sound higher: 128, 138, 148, 158.
static int shot_pitch() {
    int level = (weapon_level >= 1 && weapon_level <= 4) ? weapon_level : 1;
    return 118 + 10 * level;
}

disparo::disparo() : step_x(0), speed(0), probe(0), owner(NULL), step_count(0), hit_state(0) {
    process_enter(this, "disparo");
}

void disparo::draw_hook(BITMAP*) {}

int take_shot(CPROCESS* shot) {
    if (!shot) return 0;
    // The cast is made only after the type name matches, because hit_state exists only in disparo.
    disparo* d = strcmp(shot->type_name, "disparo") == 0 ? static_cast<disparo*>(shot) : NULL;
    send_signal(shot, STATUS_DEAD);
    // A shot already claimed or expired returns 0, so a second target touching it scores no hit
    // and shots_alive is not lowered twice.
    if (d && d->hit_state == SHOT_ENDED) return 0;
    if (d) d->hit_state = SHOT_ENDED;
    shots_alive -= 1;
    return 1;
}

void disparo::body() {
    BODY_BEGIN;
    priority = 8;
    z = -15;
    coord_space = COORDS_SCROLL;
    region = 1;
    size = 115;
    collection = fpg_weapons;
    graphic = weapon_level;
    step_count = 0;
    hit_state = SHOT_FLYING;

    owner = find_process_by_type(this, "control", 0);
    if (owner == NULL) {
        // No player to leave from: give the count back and go.
        shots_alive -= 1;
        // Marks the count as given back, so the loop below only repeats the end signal.
        hit_state = SHOT_ENDED;
        send_signal(this, STATUS_DEAD);
    } else {
        x = owner->x;
        y = owner->y;
        speed = weapon_level >= 3 ? 12 : 11;
        // The direction is fixed at launch; the player turning later does not bend the shot.
        if (owner->flags == 1) {
            flags = 1;
            step_x = 1;
        } else {
            flags = 0;
            step_x = -1;
        }
        owner = NULL;  // the player may end before the shot does
        play_sound(sound_shot, 180, shot_pitch());
    }

    for (;;) {
        // Ended and counted already: a sleep and a wake must not revive it.
        if (hit_state == SHOT_ENDED) {
            send_signal(this, STATUS_DEAD);
        } else {
            // A stop does not end the loop: the shot makes all its steps.
            for (step_count = 0; step_count < speed; step_count++) {
                // Moving a single pixel between tests keeps a shot of 11 or 12 px a frame from
                // jumping over a thin wall.
                x += step_x;
                if (is_outside_region(this, 1) == 1 || x < 20) hit_state = SHOT_STOPPED;
                probe = get_graphic_pixel(fpg_level, HARDNESS_GRAPHIC, x, y);
                // A shot flies through walls at weapon level 4, while the exit colour below stops
                // it at every level. The level is read live, so a pickup taken in mid-flight
                // changes this for shots already out.
                if (weapon_level < 4 && probe == hardness_solid()) hit_state = SHOT_STOPPED;
                if (probe == hardness_exit()) hit_state = SHOT_STOPPED;
            }
            if (hit_state == SHOT_STOPPED) {
                // The extra frame gives a target at the stopping point time to claim the shot. If
                // take_shot ran meanwhile, hit_state is SHOT_ENDED and the count is already
                // lowered; if it is still SHOT_ENDING, nobody did and the count is given back
                // here.
                hit_state = SHOT_ENDING;
                frame_yield;
            }
            if (hit_state == SHOT_ENDED) {
                send_signal(this, STATUS_DEAD);  // a target took it meanwhile
            } else if (hit_state == SHOT_ENDING) {
                shots_alive -= 1;
                hit_state = SHOT_ENDED;
                send_signal(this, STATUS_DEAD);
            }
        }
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- rip

rip::rip() {
    process_enter(this, "rip");
}

void rip::draw_hook(BITMAP*) {}

void rip::body() {
    BODY_BEGIN;
    z = -20;
    coord_space = COORDS_SCROLL;
    region = 1;
    size = 100;
    collection = fpg_player;
    graphic = 22;
    flags = FLAG_TRANSLUCENT;
    x = respawn_x;
    y = respawn_y;
    set_translucency_level(180);
    // The level driver runs on during the rise: keep it from restarting the music.
    music_off = 1;
    music_stop(level_music);
    music_destroy(level_music);
    level_music = NULL;
    play_sound(sound_game_over, 255, 128);

    for (;;) {
        y -= 3;
        // The stone climbs 3 px a frame, and the level is closed only once it has left region 1.
        if (is_outside_region(this, 1) == 1) {
            close_scroll(0);
            input_gate = 0;
            // Level 0 marks a lost game, where control::level_exit_step raises the number instead;
            // both set game_phase to 1.
            level_number = 0;
            game_phase = 1;
            send_signal_to_type("nivel", STATUS_DEAD);
            // Released only after the level driver has been told to end, so that it does not load
            // the music again.
            music_off = 0;
            send_signal(this, STATUS_DEAD);
            remove_text(-1);
        }
        frame_yield;
    }
    BODY_END;
}
