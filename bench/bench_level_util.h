// The real game, headless, up to the frame after the player has entered
// the level: the game tests' harness (640 x 480 16-bit memory back buffer,
// real DAT/, frames stepped by hand) with a sound driver whose voices never
// move, so that the level's music plays as in the game and its refills,
// measured apart, never fall due.
#pragma once

#include <allegro.h>

#include "engine.h"
#include "harness.h"
#include "program.h"
#include "state.h"
#include "test_digi.h"

namespace bench {

// 0 when the game does not get that far.
inline int enter_level() {
    static bool sound = false;
    game_test::start();
    if (!sound) sound = test_digi_install();
    game_test::reset();
    new vexo_program();
    game_test::Keys v;
    v.press = KEY_V;  // play in a window
    if (!game_test::frame(v)) return 0;
    for (int limit = 2000; !(player && (player->state_bits & STATE_RESUMED)); limit--)
        if (limit == 0 || !game_test::frame()) return 0;
    return game_test::frame();
}

}  // namespace bench
