// The whole game played headless from the start-up question: a script of key
// states takes the player through the seven screens to the green exit and
// into the next level start; a second one loses every life and reaches the
// new game.
#include <stdio.h>

#include <string>
#include <vector>

#include "level.h"
#include "level_test_util.h"
#include "program.h"

namespace {

using game_test::Keys;

// One line of a script: these keys held for this many frames.
struct Step {
    int frames;
    std::vector<int> held;
    const char* note;
};

const int R = KEY_RIGHT, L = KEY_LEFT, U = KEY_UP, Z = KEY_Z;

nivel1* level_driver() { return (nivel1*)game_test::find_listed("nivel1"); }

// From program start to the first frame in which the player runs before the
// level driver (its second run).
void play_to_the_player(bool answer) {
    if (answer) {
        game_test::reset();
        new vexo_program();
        Keys v;
        v.press = KEY_V;
        ASSERT_TRUE(game_test::frame(v));
    }
    int limit = 2000;
    while (!(player && player->x != 0 && player->priority == 10 &&
             (player->state_bits & STATE_RESUMED)) &&
           limit-- > 0)
        ASSERT_TRUE(game_test::frame());
    ASSERT_GT(limit, 0) << "the player never came";
    ASSERT_TRUE(game_test::frame());
}

// Plays steps; stops early when on_frame says so. Reports the step and the
// player's whereabouts when a life is lost on the way.
struct Run {
    int frame_no = 0;
    int lives_at_start = 0;
    bool allow_deaths = false;
    std::vector<int> screens_seen;
    std::vector<std::string> log;

    void play(const std::vector<Step>& script) {
        lives_at_start = lives;
        for (size_t i = 0; i < script.size(); i++) {
            Keys k;
            k.held = script[i].held;
            for (int f = 0; f < script[i].frames; f++) {
                if (!allow_deaths && player_state == 10) {
                    char buf[200];
                    snprintf(buf, sizeof buf, "died in step %zu (%s), frame %d at (%d, %d)", i,
                             script[i].note, f, player ? player->x : -1, player ? player->y : -1);
                    FAIL() << buf;
                }
                ASSERT_TRUE(game_test::frame(k));
                frame_no++;
                if (screens_seen.empty() || screens_seen.back() != screen_number)
                    screens_seen.push_back(screen_number);
                if (game_phase == 2 && game_test::count_listed("niv_ini") == 1) return;
            }
        }
    }
};

}  // namespace
