// The whole game played headless from the start-up question: a script of key
// states takes the player through the seven screens to the green exit and
// into the next level start; a second one loses every life and reaches the
// new game.
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "game_script.h"
#include "level.h"
#include "level_test_util.h"
#include "program.h"

namespace {

using game_test::Keys;

using Line = game_test::ScriptLine;
using Token = game_test::ScriptToken;
using game_test::parse_script;

#define TIMES5(x) x x x x x

// Walks into the walker of screen 2 until no life is left.
#define LOSE_A_LIFE "R150 K1 "
const Line lose_every_life[] = {
    {"R72 .46", "to screen 2"},
    {TIMES5(LOSE_A_LIFE) TIMES5(LOSE_A_LIFE), "ten times into the walker"},
    {".400", "the gravestone rises and a new game starts"},
};

struct Play {
    int frames = 0;
    std::vector<int> screens;  // screen numbers in the order they were shown
    std::vector<int> bubbles;  // graphic of every speech bubble, as it came
    std::vector<int> deaths;   // frame of every lost life
    std::set<CPROCESS*> alive_bubbles;
    bool stop_at_exit = true;
    bool exited = false;

    // Plays lines; stops after the frame in which the level exit or the
    // game over asked for a new level start.
    void play(const Line* lines, size_t n) {
        for (size_t i = 0; i < n && !exited; i++) {
            for (const Token& t : parse_script(lines[i].keys)) {
                for (int f = 0; f < t.frames && !exited; f++) {
                    // Copied in construction: GCC 12 at -O3 wrongly warns
                    // (-Wnonnull) about an assignment of a possibly empty vector.
                    Keys k{t.held, 0, 0};
                    if (t.press && f == t.frames - 1) k.press = KEY_SPACE;
                    int state_before = player_state;
                    ASSERT_TRUE(game_test::frame(k)) << lines[i].what;
                    frames++;
                    if (player_state == 10 && state_before != 10) deaths.push_back(frames);
                    if (screens.empty() || screens.back() != screen_number)
                        screens.push_back(screen_number);
                    watch_bubbles();
                    if (game_test::count_listed("niv_ini") == 1) exited = stop_at_exit;
                }
            }
        }
    }

    void watch_bubbles() {
        std::set<CPROCESS*> now;
        for (int s = 0; s < MAX_PROCESSES; s++) {
            CPROCESS* p = process_table.slots[s];
            if (p && !strcmp(p->type_name, "boca")) {
                now.insert(p);
                if (!alive_bubbles.count(p)) bubbles.push_back(p->graphic);
            }
        }
        alive_bubbles = now;
    }
};

// From program start: V at the question, the title pictures, the card and
// the pause of the level, to the frame after the player's first run.
void play_to_the_player() {
    game_test::reset();
    new vexo_program();
    Keys v;
    v.press = KEY_V;
    ASSERT_TRUE(game_test::frame(v));
    int limit = 2000;
    while (!(player && (player->state_bits & STATE_RESUMED)) && limit-- > 0)
        ASSERT_TRUE(game_test::frame());
    ASSERT_GT(limit, 0) << "the player never came";
    ASSERT_TRUE(game_test::frame());
}

// After a level start has been asked for: on through the title card and
// the pause to the new player.
void play_to_the_next_player() {
    int limit = 400;
    while (!(player && (player->state_bits & STATE_RESUMED)) && limit-- > 0)
        ASSERT_TRUE(game_test::frame());
    ASSERT_GT(limit, 0) << "no new player";
    ASSERT_TRUE(game_test::frame());
}

TEST(Playthrough, FromTheStartThroughSevenScreensToTheExitAndAgain) {
    play_to_the_player();
    ASSERT_EQ(screen_number, 1);
    // Lives kept at the exit must be told from the nine of a new game.
    lives = 6;
    Play run;
    run.play(game_test::route_to_the_exit, game_test::route_to_the_exit_lines);
    EXPECT_TRUE(run.deaths.empty()) << "a life was lost in frame " << run.deaths[0];
    ASSERT_TRUE(run.exited) << "the exit was not reached; at (" << (player ? player->x : -1) << ", "
                            << (player ? player->y : -1) << ") on screen " << screen_number;
    EXPECT_EQ(run.screens, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // The two bubbles of the level, and the one of the extra shot between.
    ASSERT_EQ(run.bubbles.size(), 3u);
    EXPECT_EQ(run.bubbles[0], 1);
    EXPECT_TRUE(run.bubbles[1] == 4 || run.bubbles[1] == 6) << run.bubbles[1];
    EXPECT_EQ(run.bubbles[2], 2);
    // The exit was asked for in this frame and served by the root at once.
    EXPECT_EQ(level_number, 2);
    EXPECT_EQ(game_phase, 2);
    EXPECT_EQ(game_test::count_listed("nivel1"), 0);
    EXPECT_EQ(game_test::count_listed("control"), 0);
    EXPECT_EQ(level_music, nullptr);
    EXPECT_EQ(max_shots, 2);  // the extra shot of screen 4
    EXPECT_EQ(lives, 6);

    play_to_the_next_player();
    EXPECT_EQ(lives, 6);
    EXPECT_EQ(level_number, 1);
    EXPECT_EQ(screen_number, 1);
    EXPECT_EQ(weapon_level, 1);
    EXPECT_EQ(max_shots, 1);
    EXPECT_EQ(player->x, 330);
    EXPECT_EQ(player->y, 283);
    EXPECT_EQ(scrolls[0].back_x, 0);
    EXPECT_EQ(scrolls[0].back_y, 0);
    EXPECT_EQ(game_test::find_listed("mar_vid")->graphic, 6);
    EXPECT_EQ(game_test::find_listed("mar_pan")->graphic, 1);
    EXPECT_EQ(game_test::find_listed("mar_dis")->graphic, 7);
    // The block broken in the first run is whole again.
    EXPECT_EQ(get_graphic_pixel(fpg_level, 2, 2190, 290), hardness_solid());

    // The same opening plays the same way, and the first bubble comes again.
    Play again;
    again.play(game_test::route_to_the_exit, 3);
    EXPECT_TRUE(again.deaths.empty());
    EXPECT_EQ(again.screens, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(again.bubbles, (std::vector<int>{1}));
}

TEST(Playthrough, LosingEveryLifeStartsANewGameWithNine) {
    play_to_the_player();
    Play run;
    run.play(lose_every_life, sizeof lose_every_life / sizeof lose_every_life[0]);
    ASSERT_TRUE(run.exited) << "no new game; lives " << lives;
    EXPECT_EQ(run.deaths.size(), 10u);
    EXPECT_EQ(level_number, 0);
    EXPECT_EQ(lives, 9);  // the root's new game
    EXPECT_EQ(game_test::count_listed("rip"), 0);
    EXPECT_EQ(game_test::count_listed("nivel1"), 0);
    play_to_the_next_player();
    EXPECT_EQ(lives, 9);
    EXPECT_EQ(level_number, 1);
    EXPECT_EQ(screen_number, 1);
    EXPECT_EQ(music_off, 0);
    EXPECT_EQ(game_test::find_listed("mar_vid")->graphic, 9);
}

}  // namespace
