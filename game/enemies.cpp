// The enemies: two patrollers and two jumpers.
#include "enemies.h"

#include "effects.h"
#include "engine.h"
#include "player.h"
#include "state.h"

// ---------------------------------------------------------------- jump patterns

// One row of a jump pattern: while jump_phase is phase, move by (dx, dy);
// the phase ends when y has passed ground_y + limit (above it for a rise,
// below it for a descent).
struct JUMP_ROW {
    int phase;
    int mirrored;
    int dx;
    int dy;
    // Relative to ground_y, negative being above it. Steps are 8 pixels and the test is strict, so
    // a rise with -75 ends at -80 and a descent with 0 ends 8 below the ground.
    int limit;
    int next;
};

// One lap, with y relative to ground_y: phase 1 climbs from 0 to -80 in 10 steps, the next six
// take 11 steps each between 8 and -80, and phase 8, with limit -8, stops at 0 after 10. Phases 3
// and 7 move x by -77 and 77, so the lap ends where it began.
static const JUMP_ROW salta_pattern[] = {
    {1, 0, 0, -8, -75, 2}, {2, 0, 0, 8, 0, 3}, {3, 0, -7, -8, -75, 4}, {4, 0, 0, 8, 0, 5},
    {5, 1, 0, -8, -75, 6}, {6, 1, 0, 8, 0, 7}, {7, 1, 7, -8, -75, 8},  {8, 1, 0, 8, -8, 1},
};

// The sideways moves cancel here too: 11 steps each of -6, -8, 8 and 6 in phases 3, 7, 8 and 11.
static const JUMP_ROW salta2_pattern[] = {
    {1, 0, 0, -8, -74, 2},  {2, 0, 0, 8, 0, 3},   {3, 0, -6, -8, -74, 4},  {4, 0, 0, 8, 0, 5},
    {5, 0, 0, -8, -74, 6},  {6, 0, 0, 8, 0, 7},   {7, 0, -8, -8, -74, 8},  {8, 1, 8, 8, 0, 9},
    {9, 1, 0, -8, -74, 10}, {10, 1, 0, 8, 0, 11}, {11, 1, 6, -8, -74, 12}, {12, 0, 0, 8, -8, 1},
};

// Every row is examined in order, so the row of the phase just entered is
// applied in the same frame.
static void jump_movement(CPROCESS* p, int* jump_phase, int ground_y, const JUMP_ROW* rows,
                          int count) {
    // This is how the 86 steps of salta_pattern fit in 79 frames: seven phase changes share a
    // frame, while the change from 8 back to 1 waits for the next call.
    for (int i = 0; i < count; i++) {
        const JUMP_ROW& r = rows[i];
        if (*jump_phase != r.phase) continue;
        p->flags = r.mirrored ? FLAG_MIRROR_H : 0;
        p->x += r.dx;
        p->y += r.dy;
        int ended = r.dy < 0 ? p->y < ground_y + r.limit : p->y > ground_y + r.limit;
        if (ended) *jump_phase = r.next;
    }
}

// ---------------------------------------------------------------- shared steps

static int is_bird(int base_graphic) {
    // Callers pass the base picture, since graphic itself moves on to 2 or 4 in two_pictures.
    return base_graphic == 1 || base_graphic == 3;
}

// One shot a frame at most: ends it, sounds, shows the hits left or dies.
static void hit_step(CPROCESS* self, CPROCESS** hit_shot, int base_graphic, int* hits,
                     int death_sound, int death_volume) {
    *hit_shot = find_collision(self, "disparo", 0);
    if (!*hit_shot) return;
    if (!take_shot(*hit_shot)) return;
    if (is_bird(base_graphic))
        play_sound(sound_bird, 200, 80);
    else
        play_sound(sound_step, 255, 128);
    *hits -= 1;
    // The count is already lowered, so an enemy made with 3 hits shows 2, then 1, and dies on the
    // third shot; one made with 1 dies without showing a number.
    if (*hits > 0) {
        new numero(self->x, self->y, *hits);
    } else {
        new muerte(self->x, self->y);
        play_sound(death_sound, death_volume, 128);
        send_signal(self, STATUS_DEAD);
    }
}

// The picture changes every third frame; a patroller's second picture is
// drawn bob pixels higher.
static void two_pictures(CPROCESS* p, int* anim_count, int base_graphic, int bob) {
    *anim_count += 1;
    if (*anim_count > 2) {
        p->graphic += 1;
        *anim_count = 0;
        p->y -= bob;
    }
    // The lift above has just been applied again, so adding twice the bob gives a net drop of one:
    // with bob 4, y goes -4 at one change and +4 at the next, and does not drift.
    if (p->graphic == base_graphic + 2) {
        p->graphic = base_graphic;
        p->y += 2 * bob;
    }
}

// Birds chirp now and then while they are in the play area.
static void chirp(CPROCESS* p, int base_graphic) {
    // The random draw comes last, so it is made just for birds inside the area; about one frame in
    // a hundred chirps.
    if (is_bird(base_graphic) && is_outside_region(p, 1) == 0 && random_between(0, 1000) < 10)
        play_sound(sound_bird, 150, 128);
}

static void enemy_settings(CPROCESS* p, int base_graphic) {
    p->coord_space = COORDS_SCROLL;
    p->region = 1;
    p->collection = fpg_enemies;
    p->graphic = base_graphic;
}

// ---------------------------------------------------------------- mal_vaiven

mal_vaiven::mal_vaiven(int base_graphic_, int x_, int y_, int direction_, int min_x_, int max_x_,
                       int speed_, int bob_, int hits_)
    : anim_count(0),
      base_graphic(base_graphic_),
      direction(direction_),
      min_x(min_x_),
      max_x(max_x_),
      speed(speed_),
      bob(bob_),
      hits(hits_),
      hit_shot(NULL) {
    x = x_;
    y = y_;
    process_enter(this, "mal_vaiven");
}

void mal_vaiven::draw_hook(BITMAP*) {}

void mal_vaiven::body() {
    BODY_BEGIN;
    enemy_settings(this, base_graphic);
    anim_count = 0;
    for (;;) {
        hit_step(this, &hit_shot, base_graphic, &hits, sound_enemy_death_a, 200);
        // A turn at the left bound moves it back in the same frame.
        if (direction == 1) {
            flags = 0;
            x -= speed;
            // With min_x 100, speed 3 and x 101, this step gives 98 and the block below brings it
            // back to 101, already mirrored.
            if (x < min_x) direction = 2;
        }
        if (direction == 2) {
            flags = FLAG_MIRROR_H;
            x += speed;
            // The block for direction 1 has already been passed, so the enemy stays beyond max_x
            // for this yield and turns back in the next frame.
            if (x > max_x) direction = 1;
        }
        two_pictures(this, &anim_count, base_graphic, bob);
        chirp(this, base_graphic);
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- mal_subebaja

mal_subebaja::mal_subebaja(int base_graphic_, int x_, int y_, int direction_, int min_y_,
                           int max_y_, int speed_, int hits_)
    : anim_count(0),
      base_graphic(base_graphic_),
      direction(direction_),
      min_y(min_y_),
      max_y(max_y_),
      speed(speed_),
      hits(hits_),
      hit_shot(NULL) {
    x = x_;
    y = y_;
    process_enter(this, "mal_subebaja");
}

void mal_subebaja::draw_hook(BITMAP*) {}

void mal_subebaja::body() {
    BODY_BEGIN;
    enemy_settings(this, base_graphic);
    anim_count = 0;
    for (;;) {
        hit_step(this, &hit_shot, base_graphic, &hits, sound_enemy_death_b, 255);
        if (direction == 1) {
            y -= speed;
            // As in mal_vaiven, this turn takes effect in the same frame and the one at max_y in
            // the next.
            if (y < min_y) direction = 2;
        }
        if (direction == 2) {
            y += speed;
            if (y > max_y) direction = 1;
        }
        two_pictures(this, &anim_count, base_graphic, 0);
        chirp(this, base_graphic);
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- mal_salta

mal_salta::mal_salta(int base_graphic_, int x_, int y_, int hits_)
    : anim_count(0),
      base_graphic(base_graphic_),
      jump_phase(0),
      ground_y(0),
      hits(hits_),
      hit_shot(NULL) {
    x = x_;
    y = y_;
    process_enter(this, "mal_salta");
}

void mal_salta::draw_hook(BITMAP*) {}

void mal_salta::body() {
    BODY_BEGIN;
    enemy_settings(this, base_graphic);
    anim_count = 0;
    jump_phase = 1;
    // Taken before the first step; every limit in the pattern is measured from it, so changing it
    // later would move the landing height.
    ground_y = y;
    for (;;) {
        hit_step(this, &hit_shot, base_graphic, &hits, sound_enemy_death_b, 255);
        jump_movement(this, &jump_phase, ground_y, salta_pattern,
                      (int)(sizeof salta_pattern / sizeof salta_pattern[0]));
        // Bob 0 leaves y to jump_movement; a lift here would upset the limits it tests.
        two_pictures(this, &anim_count, base_graphic, 0);
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- mal_salta2

mal_salta2::mal_salta2(int base_graphic_, int x_, int y_, int hits_)
    : anim_count(0),
      base_graphic(base_graphic_),
      jump_phase(0),
      ground_y(0),
      hits(hits_),
      hit_shot(NULL) {
    x = x_;
    y = y_;
    process_enter(this, "mal_salta2");
}

void mal_salta2::draw_hook(BITMAP*) {}

void mal_salta2::body() {
    BODY_BEGIN;
    enemy_settings(this, base_graphic);
    anim_count = 0;
    jump_phase = 1;
    ground_y = y;
    for (;;) {
        // Hits are settled before the jump, so the number or the death appears where the enemy
        // stood before this frame's step.
        hit_step(this, &hit_shot, base_graphic, &hits, sound_enemy_death_a, 255);
        jump_movement(this, &jump_phase, ground_y, salta2_pattern,
                      (int)(sizeof salta2_pattern / sizeof salta2_pattern[0]));
        two_pictures(this, &anim_count, base_graphic, 0);
        frame_yield;
    }
    BODY_END;
}
