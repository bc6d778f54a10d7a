// Breakable blocks and pickups.
#include "items.h"

#include "effects.h"
#include "engine.h"
#include "player.h"
#include "state.h"

// The three limits are tested before one is added, so max_shots, weapon_level and lives stop
// exactly on them. mar_dis relies on the first two to pick its picture.
enum {
    SOLID_PATCH = 3,  // graphics of fpg_level stamped into the hardness map
    CLEARING_PATCH = 4,
    PATCH_OFFSET = 10,  // the patch's top-left corner is at (x - 10, y - 10)
    MAX_SHOTS_LIMIT = 7,
    WEAPON_LIMIT = 4,
    LIVES_LIMIT = 9,
    BUBBLE_FRAMES = 50,
};

// ---------------------------------------------------------------- shared steps

// At most one shot counts per frame: one collision call.
static void block_hit_step(CPROCESS* self, CPROCESS** hit_shot, int* hits) {
    *hit_shot = find_collision(self, "disparo", 0);
    // take_shot returns 1 just for the first target to claim a shot, so a shot touching two blocks
    // costs only one of them a hit.
    if (*hit_shot && take_shot(*hit_shot)) *hits -= 1;
}

// The content appears at the block's place; the block ends whatever its
// content, so a broken block never breaks again.
static void release_content(CPROCESS* self, int content) {
    play_sound(sound_break, 200, 128);
    // A content number outside the three known ones releases nothing, and the block still ends.
    if (content == CONTENT_CANFLECHAS)
        new canflechas(self->x, self->y);
    else if (content == CONTENT_TIPFLECHAS)
        new tipflechas(self->x, self->y);
    else if (content == CONTENT_CORAZON)
        new corazon(self->x, self->y);
    send_signal(self, STATUS_DEAD);
}

// Position is not set here: the constructors have already stored x and y by the time body() calls
// this.
static void item_settings(CPROCESS* p, int collection, int graphic) {
    p->coord_space = COORDS_SCROLL;
    p->region = 1;
    p->collection = collection;
    p->graphic = graphic;
}

// ---------------------------------------------------------------- romper

romper::romper(int base_graphic_, int x_, int y_, int hits_, int content_)
    : anim_count(0), base_graphic(base_graphic_), hits(hits_), content(content_), hit_shot(NULL) {
    x = x_;
    y = y_;
    process_enter(this, "romper");
}

void romper::draw_hook(BITMAP*) {}

void romper::body() {
    BODY_BEGIN;
    priority = 9;
    item_settings(this, fpg_objects, base_graphic);
    anim_count = 0;
    // The player's wall and floor probes read this map, so stamping the patch is what makes the
    // block solid. A block at (90, 210) has its patch placed at (80, 200).
    put_graphic_in_graphic(fpg_level, HARDNESS_GRAPHIC, SOLID_PATCH, x - PATCH_OFFSET,
                           y - PATCH_OFFSET);
    for (;;) {
        anim_count += 1;
        // Each picture lasts seven frames. The reset to 0 here also keeps the next test from
        // switching the picture straight back in the same frame.
        if (anim_count > 6 && graphic == base_graphic) {
            graphic = base_graphic + 1;
            anim_count = 0;
        }
        if (anim_count > 6 && graphic == base_graphic + 1) {
            graphic = base_graphic;
            anim_count = 0;
        }
        block_hit_step(this, &hit_shot, &hits);
        if (hits < 1) {
            // The clearing patch must go to the same spot as the solid one, or an unseen wall
            // would remain where the block stood.
            put_graphic_in_graphic(fpg_level, HARDNESS_GRAPHIC, CLEARING_PATCH, x - PATCH_OFFSET,
                                   y - PATCH_OFFSET);
            release_content(this, content);
        }
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- romper2

romper2::romper2(int base_graphic_, int x_, int y_, int hits_, int content_)
    : base_graphic(base_graphic_), hits(hits_), content(content_), hit_shot(NULL) {
    x = x_;
    y = y_;
    process_enter(this, "romper2");
}

void romper2::draw_hook(BITMAP*) {}

void romper2::body() {
    BODY_BEGIN;
    priority = 9;
    z = 10;
    item_settings(this, fpg_objects, base_graphic);
    for (;;) {
        // Hits are counted as in romper, but the hardness map is left alone, so the player can
        // pass through this block.
        block_hit_step(this, &hit_shot, &hits);
        if (hits < 1) release_content(this, content);
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- canflechas

canflechas::canflechas(int x_, int y_) : bubble_graphic(0) {
    x = x_;
    y = y_;
    process_enter(this, "canflechas");
}

void canflechas::draw_hook(BITMAP*) {}

void canflechas::body() {
    BODY_BEGIN;
    item_settings(this, fpg_weapons, 5);
    for (;;) {
        if (find_collision(this, "control", 0)) {
            play_sound(sound_pickup, 200, 128);
            bubble_graphic = random_between(0, 100) < 50 ? 4 : 6;
            // At the limit of 7 nothing is added, yet the pickup is still used up with its sound
            // and bubble.
            if (max_shots < MAX_SHOTS_LIMIT) max_shots += 1;
            new boca(bubble_graphic, BUBBLE_FRAMES);
            send_signal(this, STATUS_DEAD);
        }
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- tipflechas

tipflechas::tipflechas(int x_, int y_) : bubble_graphic(0) {
    x = x_;
    y = y_;
    process_enter(this, "tipflechas");
}

void tipflechas::draw_hook(BITMAP*) {}

void tipflechas::body() {
    BODY_BEGIN;
    item_settings(this, fpg_weapons, 6);
    for (;;) {
        if (find_collision(this, "control", 0)) {
            play_sound(sound_pickup, 200, 128);
            bubble_graphic = random_between(0, 100) < 50 ? 4 : 6;
            // The level stops at 4, the highest that mar_dis and cooldown_limit know. As with
            // canflechas, the pickup is consumed even when it adds nothing.
            if (weapon_level < WEAPON_LIMIT) weapon_level += 1;
            new boca(bubble_graphic, BUBBLE_FRAMES);
            send_signal(this, STATUS_DEAD);
        }
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- corazon

corazon::corazon(int x_, int y_) : anim_count(0), bubble_graphic(0) {
    x = x_;
    y = y_;
    process_enter(this, "corazon");
}

void corazon::draw_hook(BITMAP*) {}

void corazon::body() {
    BODY_BEGIN;
    item_settings(this, fpg_hud, 16);
    anim_count = 0;
    for (;;) {
        anim_count += 1;
        // Pictures 16 and 17 alternate every four frames: the counter reaches 4, passes the test
        // and starts again from 0.
        if (anim_count > 3 && graphic == 16) {
            graphic = 17;
            anim_count = 0;
        }
        if (anim_count > 3 && graphic == 17) {
            graphic = 16;
            anim_count = 0;
        }
        if (find_collision(this, "control", 0)) {
            // Unlike the other two pickups, the heart is consumed only when it helps, so the
            // sound, bubble and end signal all sit inside this branch. The cap of 9 also keeps
            // mar_vid on its digit pictures, since a tenth life would show picture 10, the one for
            // none left.
            if (lives < LIVES_LIMIT) {
                bubble_graphic = random_between(0, 100) < 50 ? 3 : 5;
                lives += 1;
                play_sound(sound_life, 250, 128);
                new boca(bubble_graphic, BUBBLE_FRAMES);
                send_signal(this, STATUS_DEAD);
            } else {
                // Full lives: the heart stays, and while touched it runs
                // every second frame.
                frame_yield;
            }
        }
        frame_yield;
    }
    BODY_END;
}
