// The head-up display.
#include "hud.h"

#include "engine.h"
#include "state.h"

// ---------------------------------------------------------------- marco

marco::marco() {
    process_enter(this, "marco");
}

void marco::draw_hook(BITMAP*) {}

void marco::body() {
    BODY_BEGIN;
    region = 2;
    collection = fpg_hud;
    graphic = 11;
    z = 101;
    x = 320;
    y = 400;
    flags = 0;
    // The four parts are made once, ahead of the endless loop. Each then reads the globals for
    // itself, so nothing is passed to them. Their z values, 90 to 93, are below the frame's 101,
    // which keeps the frame behind them.
    new mar_vid();
    new mar_pan();
    new mar_niv();
    new mar_dis();
    for (;;) frame_yield;
    BODY_END;
}

// ---------------------------------------------------------------- mar_vid

mar_vid::mar_vid() {
    process_enter(this, "mar_vid");
}

void mar_vid::draw_hook(BITMAP*) {}

void mar_vid::body() {
    BODY_BEGIN;
    x = 210;
    y = 391;
    z = 90;
    region = 2;
    collection = fpg_hud;
    for (;;) {
        // Zero needs its own branch because pictures 1 to 9 match the digits and the zero digit is
        // picture 10. With lives at 3 the graphic is 3. When control::body takes the last life,
        // lives becomes -1 and picture 19 shows.
        if (lives == 0)
            graphic = 10;
        else if (lives < 0)
            graphic = 19;
        else
            graphic = lives;
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- mar_pan

mar_pan::mar_pan() {
    process_enter(this, "mar_pan");
}

void mar_pan::draw_hook(BITMAP*) {}

void mar_pan::body() {
    BODY_BEGIN;
    x = 595;
    y = 391;
    z = 92;
    region = 2;
    collection = fpg_hud;
    for (;;) {
        // The number is used directly as a picture number with no clamp, so each value it reaches
        // needs a picture in fpg_hud.
        graphic = screen_number;
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- mar_niv

mar_niv::mar_niv() {
    process_enter(this, "mar_niv");
}

void mar_niv::draw_hook(BITMAP*) {}

void mar_niv::body() {
    BODY_BEGIN;
    x = 560;
    y = 431;
    z = 91;
    region = 2;
    collection = fpg_hud;
    for (;;) {
        graphic = level_number;
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- mar_dis

mar_dis::mar_dis() {
    process_enter(this, "mar_dis");
}

void mar_dis::draw_hook(BITMAP*) {}

void mar_dis::body() {
    BODY_BEGIN;
    x = 143;
    y = 428;
    z = 93;
    region = 2;
    collection = fpg_weapons;
    // With one shot allowed, level 1 gives picture 7, and with seven it gives 13. Level 2 then
    // starts at 14, so the ranges meet without overlap while max_shots stays within 1 to 7.
    for (;;) {
        // Seven pictures per weapon level, one per number of shots; any
        // other level keeps the picture it had.
        if (weapon_level == 1)
            graphic = max_shots + 6;
        else if (weapon_level == 2)
            graphic = max_shots + 13;
        else if (weapon_level == 3)
            graphic = max_shots + 20;
        else if (weapon_level == 4)
            graphic = max_shots + 27;
        frame_yield;
    }
    BODY_END;
}
