// Speech bubbles, smoke, enemy deaths and hit numbers.
#include "effects.h"

#include "engine.h"
#include "state.h"

// ---------------------------------------------------------------- boca

boca::boca(int graphic_, int duration_) : fade_level(0), duration(duration_), fade_step(0) {
    graphic = graphic_;
    process_enter(this, "boca");
}

void boca::draw_hook(BITMAP*) {}

// Runs before each yield of body, so the bubble keeps 25 right of and 55 above the player; on 0
// the body returns at once.
int boca::follow_player() {
    // After a lost game there is no player any more: the bubble just goes.
    if (!player || player->status == STATUS_DEAD) {
        status = STATUS_DEAD;
        return 0;
    }
    x = player->x + 25;
    y = player->y - 55;
    return 1;
}

// With duration 50 the fade-in takes 12 frames (1, 21, up to 221), the hold 49 and the fade-out 12
// (224, 204, down to 4), 73 in all. With 100 the parts are 23, 99 and 23, 145 in all.
void boca::body() {
    BODY_BEGIN;
    priority = 7;
    z = -900;
    coord_space = COORDS_SCROLL;
    region = 1;
    collection = fpg_bubbles;
    flags = FLAG_TRANSLUCENT;
    // Only 50 and 100 are ever asked for; any other length fades like 100
    // rather than never finishing its fade with a step of 0.
    fade_step = duration == 50 ? 20 : 10;

    fade_level = 1;
    while (fade_level <= 224) {
        if (!follow_player()) return;
        set_translucency_level(fade_level);
        frame_yield;
        fade_level += fade_step;
    }

    // fade_level now counts frames. The translucency is not set here, so the hold keeps 221, the
    // last level of the fade-in.
    fade_level = 1;
    while (fade_level < duration) {
        if (!follow_player()) return;
        frame_yield;
        fade_level += 1;
    }

    // Restarted because the hold left a frame count here, not a level.
    fade_level = 224;
    while (fade_level > 0) {
        if (!follow_player()) return;
        set_translucency_level(fade_level);
        frame_yield;
        fade_level -= fade_step;
    }

    status = STATUS_DEAD;
    BODY_END;
}

// ---------------------------------------------------------------- humo

humo::humo(int x_, int y_) : smoke_graphic(0), wait_count(0) {
    x = x_;
    y = y_;
    process_enter(this, "humo");
}

void humo::draw_hook(BITMAP*) {}

// Picture 15 stays for three yields, since smoke_graphic starts one below it and the wait comes
// first; 16 to 21 stay for two each.
void humo::body() {
    BODY_BEGIN;
    priority = 0;
    z = -10;
    coord_space = COORDS_SCROLL;
    region = 1;
    collection = fpg_player;
    graphic = 15;
    flags = FLAG_TRANSLUCENT;
    set_translucency_level(128);
    smoke_graphic = 14;
    for (;;) {
        wait_count = 0;
        while (wait_count < 1) {
            frame_yield;
            wait_count += 1;
        }
        smoke_graphic += 1;
        if (smoke_graphic > 21) send_signal(this, STATUS_DEAD);
        graphic = smoke_graphic;
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- muerte

muerte::muerte(int x_, int y_) : anim_index(0) {
    x = x_;
    y = y_;
    process_enter(this, "muerte");
}

void muerte::draw_hook(BITMAP*) {}

void muerte::body() {
    BODY_BEGIN;
    priority = 0;
    z = 0;
    coord_space = COORDS_SCROLL;
    region = 1;
    collection = fpg_player;
    flags = 0;
    anim_index = 1;
    for (;;) {
        // Index 0 is passed over: 13 yields show entries 1 to 13, and the next turn ends the
        // process.
        if (anim_index <= 13) {
            graphic = death_graphics[anim_index];
            anim_index += 1;
            frame_yield;
        } else {
            send_signal(this, STATUS_DEAD);
            frame_yield;
        }
    }
    BODY_END;
}

// ---------------------------------------------------------------- numero

numero::numero(int x_, int y_, int number_) : rise_speed(0), number(number_) {
    x = x_;
    y = y_;
    process_enter(this, "numero");
}

void numero::draw_hook(BITMAP*) {}

void numero::body() {
    BODY_BEGIN;
    priority = 0;
    z = 0;
    coord_space = COORDS_SCROLL;
    region = 1;
    collection = fpg_numbers;
    graphic = number > 20 ? 21 : number;
    flags = 0;
    rise_speed = 3;
    y -= 8;
    for (;;) {
        // Raised before it is used, so the steps are 4, 5, 5 and so on. With the initial 8, the
        // number is 22 pixels above its start at the third yield.
        rise_speed += 1;
        if (rise_speed > 5) rise_speed = 5;
        y -= rise_speed;
        if (is_outside_region(this, 1) == 1) send_signal(this, STATUS_DEAD);
        frame_yield;
    }
    BODY_END;
}
