// The whole game played headless from the start-up question: a script of key
// states takes the player through the seven screens to the green exit and
// into the next level start; a second one loses every life and reaches the
// new game.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "level.h"
#include "level_test_util.h"
#include "program.h"

namespace {

using game_test::Keys;

// A script: tokens of keys and a frame count, "R72" RIGHT held for 72
// frames. R right, L left, U up, Z fire, "." no key; K also puts a key in the
// key buffer in the token's last frame (the key that brings a lost life back).
struct Line {
    const char* keys;
    const char* what;
};

struct Token {
    std::vector<int> held;
    bool press = false;
    int frames = 0;
};

std::vector<Token> parse(const char* keys) {
    std::vector<Token> out;
    std::string s(keys);
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ') {
            i++;
            continue;
        }
        Token t;
        for (; i < s.size() && !isdigit((unsigned char)s[i]); i++) {
            if (s[i] == 'R') t.held.push_back(KEY_RIGHT);
            if (s[i] == 'L') t.held.push_back(KEY_LEFT);
            if (s[i] == 'U') t.held.push_back(KEY_UP);
            if (s[i] == 'Z') t.held.push_back(KEY_Z);
            if (s[i] == 'K') t.press = true;
        }
        for (; i < s.size() && isdigit((unsigned char)s[i]); i++)
            t.frames = t.frames * 10 + (s[i] - '0');
        out.push_back(t);
    }
    return out;
}

// Five frames right firing in the second, five back left: one shot to the
// right every ten frames without moving on. Each walk cycle is five frames,
// so a pattern starts and ends standing.
#define FIRE_RIGHT "R1 RZ3 R1 L5 "
#define FIRE_LEFT "L1 LZ3 L1 R5 "
#define TIMES5(x) x x x x x

// From the start through the seven screens to the green exit.
const Line to_the_exit[] = {
    {"R72 .46", "screen 1: walk to the right edge; the view slides on to screen 2"},
    {TIMES5(FIRE_RIGHT), "shoot the walker of screen 2 (three hits)"},
    {"R260 .4", "past x 1000 (the first bubble) into screen 3"},
    {TIMES5(FIRE_RIGHT) TIMES5(FIRE_RIGHT), "shoot the walker at the edge of screen 3"},
    {"R200 .4", "into screen 4, up to the block on the floor"},
    {TIMES5(FIRE_RIGHT) TIMES5(FIRE_RIGHT), "break the block, then the walker behind it"},
    {"R150 .4", "take the extra shot, on into screen 5 (the second bubble)"},
    {TIMES5(FIRE_RIGHT) TIMES5(FIRE_RIGHT) TIMES5(FIRE_RIGHT), "the walker of screen 5 (six hits)"},
    {"R230 .4", "screen 6, under the spider, to the edge of the hole"},
    {".60", "wait until the birds below are out of the way"},
    {"R15 .38", "drop into the hole: the view slides down to screen 7"},
    {"R60 .4", "walk right, out of the walker's reach"},
    {TIMES5(FIRE_LEFT) TIMES5(FIRE_LEFT) TIMES5(FIRE_LEFT), "shoot the walker to the left"},
    {"L50 .72", "walk back left and wait for the frog king to hop away"},
    {"UL1 L150", "jump onto the plinth and walk under the frog into the exit"},
};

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
            for (const Token& t : parse(lines[i].keys)) {
                for (int f = 0; f < t.frames && !exited; f++) {
                    Keys k;
                    k.held = t.held;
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
    run.play(to_the_exit, sizeof to_the_exit / sizeof to_the_exit[0]);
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
    again.play(to_the_exit, 3);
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
