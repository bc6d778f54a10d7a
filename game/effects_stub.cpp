// STAND-IN, REPLACED LATER: minimal bodies for the effects, so that the
// actors that create them build and run before the real effects land in
// effects.cpp. Once effects.cpp exists beside this file this one compiles
// to nothing; delete it then.
#if !__has_include("effects.cpp")

#include "effects.h"
#include "engine.h"
#include "state.h"

boca::boca(int graphic_, int duration_) : fade_level(0), duration(duration_), fade_step(0) {
    graphic = graphic_;
    process_enter(this, "boca");
}

void boca::draw_hook(BITMAP*) {}

// Follows the player for its duration; goes at once without a player.
void boca::body() {
    BODY_BEGIN;
    priority = 7;
    z = -900;
    coord_space = COORDS_SCROLL;
    region = 1;
    collection = fpg_bubbles;
    flags = FLAG_TRANSLUCENT;
    fade_step = duration == 50 ? 20 : 10;
    for (fade_level = 0; fade_level < duration && player; fade_level++) {
        x = player->x + 25;
        y = player->y - 55;
        FRAME;
    }
    status = STATUS_DEAD;
    BODY_END;
}

humo::humo(int x_, int y_) : smoke_graphic(0), wait_count(0) {
    x = x_;
    y = y_;
    process_enter(this, "humo");
}

void humo::draw_hook(BITMAP*) {}

void humo::body() {
    BODY_BEGIN;
    z = -10;
    coord_space = COORDS_SCROLL;
    region = 1;
    collection = fpg_player;
    flags = FLAG_TRANSLUCENT;
    for (smoke_graphic = 15; smoke_graphic < 22; smoke_graphic++) {
        graphic = smoke_graphic;
        FRAME;
    }
    status = STATUS_DEAD;
    BODY_END;
}

muerte::muerte(int x_, int y_) : anim_index(0) {
    x = x_;
    y = y_;
    process_enter(this, "muerte");
}

void muerte::draw_hook(BITMAP*) {}

void muerte::body() {
    BODY_BEGIN;
    coord_space = COORDS_SCROLL;
    region = 1;
    collection = fpg_player;
    for (anim_index = 1; anim_index < DEATH_GRAPHICS_COUNT; anim_index++) {
        graphic = death_graphics[anim_index];
        FRAME;
    }
    status = STATUS_DEAD;
    BODY_END;
}

numero::numero(int x_, int y_, int number_) : rise_speed(0), number(number_) {
    x = x_;
    y = y_;
    process_enter(this, "numero");
}

void numero::draw_hook(BITMAP*) {}

void numero::body() {
    BODY_BEGIN;
    coord_space = COORDS_SCROLL;
    region = 1;
    collection = fpg_numbers;
    graphic = number > 20 ? 21 : number;
    for (rise_speed = 0; rise_speed < 20; rise_speed++) {
        y -= 5;
        FRAME;
    }
    status = STATUS_DEAD;
    BODY_END;
}

#endif
