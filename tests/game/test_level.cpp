// The level driver: set-up, the pause before the player, the per-frame work
// and the flip-screen transitions, with the real DAT/ and the real actors.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects.h"
#include "game_music.h"
#include "level.h"
#include "level_test_util.h"
#include "player.h"

using level_test::drawn;

namespace {

// A level started as the title card starts it. Returns after the frame in
// which the level driver first ran (its set-up).
nivel1* set_up_level() {
    game_test::reset();
    level_test::load_game_data();
    nivel1* level = new nivel1();
    EXPECT_TRUE(game_test::frame());  // enters the lists
    EXPECT_TRUE(game_test::frame());  // set-up and the first frame of the pause
    return level;
}

// The same, on to the frame in which the player made its own settings.
nivel1* start_level() {
    nivel1* level = set_up_level();
    EXPECT_TRUE(game_test::frames(30));  // the rest of the pause; the player start
    EXPECT_TRUE(game_test::frame());     // the player's first run
    EXPECT_TRUE(game_test::frame());     // now it runs before the driver
    EXPECT_NE(player, nullptr);
    return level;
}

// Puts the standing player somewhere (a standing player does not fall).
void place_player(int x, int y) {
    player->x = x;
    player->y = y;
}

TEST(LevelDriver, SetUpMakesTheLevelObjectsInTableOrder) {
    game_test::reset();
    level_test::load_game_data();
    // Leftovers of an earlier level start.
    level_number = 2;
    screen_number = 6;
    weapon_level = 3;
    max_shots = 5;
    respawn_x = respawn_y = 7;
    put_graphic_pixel(fpg_level, 2, 600, 100, hardness_solid());
    int old_level_fpg = fpg_level;
    nivel1* level = new nivel1();
    ASSERT_TRUE(game_test::frame());
    ASSERT_TRUE(game_test::frame());

    EXPECT_EQ(level->priority, 9);
    EXPECT_EQ(level_number, 1);
    EXPECT_EQ(screen_number, 1);
    EXPECT_EQ(weapon_level, 1);
    EXPECT_EQ(max_shots, 1);
    EXPECT_EQ(respawn_x, 330);
    EXPECT_EQ(respawn_y, 283);
    EXPECT_EQ(level->screen_x, 0);
    EXPECT_EQ(level->screen_y, 0);
    EXPECT_EQ(level->screen_changing, 0);
    EXPECT_EQ(level->bubble1_shown, 0);
    EXPECT_EQ(level->bubble2_shown, 0);
    // The level collection was loaded again: the map is as the file holds it.
    EXPECT_EQ(fpg_level, old_level_fpg);  // the freed id comes back first
    EXPECT_NE(get_graphic_pixel(fpg_level, 2, 600, 100), hardness_solid());
    EXPECT_EQ(get_graphic_pixel(fpg_level, 2, 330, 301), hardness_solid());
    EXPECT_EQ(scrolls[0].collection, fpg_level);
    EXPECT_EQ(scrolls[0].back_graphic, 1);
    EXPECT_EQ(scrolls[0].front_graphic, 0);
    EXPECT_EQ(scrolls[0].region, 1);
    EXPECT_EQ(scrolls[0].back_x, 0);
    EXPECT_EQ(scrolls[0].back_y, 0);

    struct Obj {
        const char* type;
        int x, y;
    } table[] = {
        {"marco", 0, 0},           {"mal_vaiven", 200, 195},    {"mal_vaiven", 540, 140},
        {"romper", 90, 210},       {"romper2", 410, 95},        {"mal_vaiven", 850, 180},
        {"mal_vaiven", 1130, 120}, {"mal_vaiven", 830, 283},    {"mal_vaiven", 1430, 137},
        {"mal_vaiven", 1850, 282}, {"corazon", 1780, 165},      {"mal_vaiven", 2280, 282},
        {"mal_vaiven", 1970, 145}, {"mal_vaiven", 2200, 90},    {"romper", 2190, 290},
        {"romper2", 1960, 137},    {"mal_vaiven", 2930, 282},   {"mal_subebaja", 3120, 155},
        {"mal_salta", 2980, 222},  {"mal_subebaja", 3300, 200}, {"mal_vaiven", 3600, 190},
        {"mal_vaiven", 3500, 235}, {"romper", 3330, 230},       {"mal_vaiven", 3590, 360},
        {"mal_vaiven", 3350, 410}, {"mal_vaiven", 3500, 602},   {"mal_salta2", 3425, 562},
    };
    std::vector<CPROCESS*> kids = level_test::children_in_order(level);
    ASSERT_EQ(kids.size(), 27u);
    for (size_t i = 0; i < kids.size(); i++) {
        SCOPED_TRACE(i + 1);
        EXPECT_STREQ(kids[i]->type_name, table[i].type);
        // Not yet run: the constructor's position.
        EXPECT_EQ(kids[i]->x, table[i].x);
        EXPECT_EQ(kids[i]->y, table[i].y);
    }
    EXPECT_EQ(game_test::count_listed("mal_vaiven"), 16);
}

TEST(LevelDriver, PlayerAndSmokeComeAfterThirtyFrames) {
    nivel1* level = set_up_level();
    jump_pitch = 77;
    // Runs 2 to 30 of the level driver: the level's objects run, no player.
    for (int run = 2; run <= 30; run++) {
        ASSERT_TRUE(game_test::frame());
        ASSERT_EQ(game_test::count_listed("control"), 0) << "run " << run;
        ASSERT_EQ(game_test::count_listed("humo"), 0) << "run " << run;
    }
    EXPECT_EQ(level->wait_count, 291);
    // Enemies have moved along their paths meanwhile.
    EXPECT_NE(level_test::children_in_order(level)[1]->x, 200);

    ASSERT_TRUE(game_test::frame());  // run 31: the player start
    CPROCESS* p = game_test::find_listed("control");
    CPROCESS* smoke = game_test::find_listed("humo");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(player, p);
    EXPECT_EQ(p->parent, level);
    EXPECT_EQ(smoke->parent, level);
    EXPECT_EQ(smoke->x, 330);
    EXPECT_EQ(smoke->y, 283);
    // The new player has not run: none of the per-frame tests fired.
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(jump_pitch, 77);
    EXPECT_EQ(level->screen_changing, 0);
    EXPECT_EQ(screen_number, 1);

    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(p->x, 330);
    EXPECT_EQ(p->y, 283);
    // In its first run the player still runs in the place of a new process,
    // after the level driver, which saw it at (0, 0) in region 0 once more.
    EXPECT_EQ(jump_pitch, 77);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(jump_pitch, 100);  // 37 px above the bottom edge
    EXPECT_EQ(player_margin_bottom, 37);
    EXPECT_EQ(player_margin_right, 310);
    EXPECT_EQ(player_margin_left, 330);
    EXPECT_EQ(player_margin_top, 283);
}

TEST(Transition, RightStartsAtSixHundredSixteen) {
    nivel1* level = start_level();
    place_player(615, 283);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(level->screen_changing, 0);
    EXPECT_EQ(scrolls[0].back_x, 0);

    place_player(616, 283);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(level->screen_changing, 1);
    EXPECT_EQ(scrolls[0].back_x, 16);  // the first move falls in the same frame
    EXPECT_EQ(player->status, STATUS_ASLEEP);
    for (int f = 2; f <= 40; f++) {
        ASSERT_TRUE(game_test::frame());
        ASSERT_EQ(scrolls[0].back_x, 16 * f);
        ASSERT_EQ(player->x, 616);
        ASSERT_EQ(screen_number, 1);
    }
    ASSERT_TRUE(game_test::frame());  // the 41st: moved on and woken
    EXPECT_EQ(scrolls[0].back_x, 640);
    EXPECT_EQ(scrolls[0].back_y, 0);
    EXPECT_EQ(level->screen_changing, 0);
    EXPECT_EQ(level->screen_x, 640);
    EXPECT_EQ(level->screen_y, 0);
    EXPECT_EQ(player->x, 668);
    EXPECT_EQ(player->y, 283);
    EXPECT_EQ(player->status, STATUS_AWAKE);
    EXPECT_EQ(screen_number, 2);
    EXPECT_EQ(respawn_x, 668);
    EXPECT_EQ(respawn_y, 283);
    // The screen part already shows the new number in this frame.
    EXPECT_EQ(game_test::find_listed("mar_pan")->graphic, 2);
}

TEST(Transition, DownStartsAtTwoHundredNinetySix) {
    nivel1* level = start_level();
    place_player(400, 295);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(level->screen_changing, 0);

    place_player(400, 296);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(level->screen_changing, 1);
    EXPECT_EQ(scrolls[0].back_y, 16);
    ASSERT_TRUE(game_test::frames(19));
    EXPECT_EQ(scrolls[0].back_y, 320);
    EXPECT_EQ(player->y, 296);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(level->screen_changing, 0);
    EXPECT_EQ(level->screen_y, 320);
    EXPECT_EQ(level->screen_x, 0);
    EXPECT_EQ(player->x, 400);
    EXPECT_EQ(player->y, 340);
    EXPECT_EQ(screen_number, 2);
    EXPECT_EQ(respawn_x, 400);
    EXPECT_EQ(respawn_y, 340);
    EXPECT_EQ(scrolls[0].back_x, 0);
}

TEST(Transition, RightThenDownInOneRunOfTheDriver) {
    nivel1* level = start_level();
    player->flags = FLAG_MIRROR_H;
    place_player(616, 296);
    ASSERT_TRUE(game_test::frame());
    ASSERT_EQ(level->screen_changing, 1);
    std::vector<std::pair<int, int>> enemies;
    for (CPROCESS* c : level_test::children_in_order(level))
        if (std::string(c->type_name).rfind("mal_", 0) == 0) enemies.push_back({c->x, c->y});
    ASSERT_TRUE(game_test::frames(40));
    // The right slide is over and the down slide has begun in the same run.
    EXPECT_EQ(scrolls[0].back_x, 640);
    EXPECT_EQ(scrolls[0].back_y, 16);
    EXPECT_EQ(level->screen_x, 640);
    EXPECT_EQ(level->screen_changing, 1);
    EXPECT_EQ(screen_number, 2);
    EXPECT_EQ(player->x, 668);
    EXPECT_EQ(player->status, STATUS_ASLEEP);
    // No enemy ran between the two slides.
    size_t i = 0;
    for (CPROCESS* c : level_test::children_in_order(level))
        if (std::string(c->type_name).rfind("mal_", 0) == 0) {
            EXPECT_EQ(c->x, enemies[i].first);
            EXPECT_EQ(c->y, enemies[i].second);
            EXPECT_EQ(c->status, STATUS_ASLEEP);
            i++;
        }
    ASSERT_TRUE(game_test::frames(20));
    EXPECT_EQ(scrolls[0].back_y, 320);
    EXPECT_EQ(level->screen_y, 320);
    EXPECT_EQ(level->screen_changing, 0);
    EXPECT_EQ(screen_number, 3);
    EXPECT_EQ(player->x, 668);
    EXPECT_EQ(player->y, 340);
    EXPECT_EQ(respawn_x, 668);  // taken again after the second slide
    EXPECT_EQ(respawn_y, 340);
    EXPECT_EQ(saved_flags, FLAG_MIRROR_H);
    EXPECT_EQ(player->status, STATUS_AWAKE);
}

TEST(Transition, SleepsTheSevenKindsAndLeavesTheRestRunning) {
    nivel1* level = start_level();
    new boca(1, 100);
    new muerte(300, 100);
    new numero(300, 250, 5);
    new humo(500, 200);
    ASSERT_TRUE(game_test::frames(2));
    ASSERT_TRUE(drawn("boca") && drawn("muerte") && drawn("numero"));
    place_player(616, 283);
    ASSERT_TRUE(game_test::frame());
    ASSERT_EQ(level->screen_changing, 1);

    const char* asleep[] = {"control",      "boca",      "muerte",     "numero", "mal_vaiven",
                            "mal_subebaja", "mal_salta", "mal_salta2", "corazon"};
    const char* awake[] = {"nivel1",  "marco",  "mar_vid", "mar_pan", "mar_niv",
                           "mar_dis", "romper", "romper2", "humo"};
    CPROCESS* block = game_test::find_listed("romper");
    CPROCESS* smoke = game_test::find_listed("humo");
    CPROCESS* number = game_test::find_listed("numero");
    int number_y = number->y;
    std::vector<int> block_pictures, smoke_pictures;
    // The smoke ends in its 16th run: watch the first 12 frames of the slide.
    for (int f = 0; f < 12; f++) {
        ASSERT_TRUE(game_test::frame());
        for (const char* name : asleep) {
            CPROCESS* p = game_test::find_listed(name);
            ASSERT_NE(p, nullptr) << name;
            EXPECT_EQ(p->status, STATUS_ASLEEP) << name;
            EXPECT_FALSE(drawn(name)) << name;
        }
        for (const char* name : awake) {
            CPROCESS* p = game_test::find_listed(name);
            ASSERT_NE(p, nullptr) << name;
            EXPECT_EQ(p->status, STATUS_AWAKE) << name;
        }
        block_pictures.push_back(block->graphic);
        smoke_pictures.push_back(smoke->graphic);
    }
    EXPECT_EQ(number->y, number_y);  // stands still while asleep
    // The block blinks and the smoke plays on during the slide.
    EXPECT_NE(block_pictures.front(), block_pictures.back());
    EXPECT_NE(smoke_pictures.front(), smoke_pictures.back());
    ASSERT_TRUE(game_test::frames(27));
    EXPECT_EQ(level->screen_changing, 1);
    ASSERT_TRUE(game_test::frame());  // the 41st frame wakes them
    EXPECT_EQ(level->screen_changing, 0);
    for (const char* name : asleep) {
        CPROCESS* p = game_test::find_listed(name);
        if (p) {
            EXPECT_EQ(p->status, STATUS_AWAKE) << name;
        }
    }
    // Woken in the same frame, the number ran again and found itself outside
    // the new view (it keeps its world position): it has ended.
    EXPECT_EQ(game_test::count_listed("numero"), 0);
}

TEST(Transition, ScreenCounterRespawnAndSavedStateWhileWalkingRight) {
    nivel1* level = start_level();
    saved_state = 5;
    saved_flags = 0;
    game_test::Keys right;
    right.held = {KEY_RIGHT};
    int f = 0;
    while (level->screen_changing == 0 && f++ < 200) ASSERT_TRUE(game_test::frame(right));
    ASSERT_EQ(level->screen_changing, 1);
    int state_then = player_state;
    int x_then = player->x;
    EXPECT_GE(x_then, 616);
    EXPECT_LE(x_then, 619);
    ASSERT_TRUE(game_test::frames(41));
    EXPECT_EQ(screen_number, 2);
    EXPECT_EQ(saved_state, state_then);
    EXPECT_EQ(saved_flags, FLAG_MIRROR_H);
    EXPECT_EQ(respawn_x, x_then + 52);
    EXPECT_EQ(respawn_y, 283);

    // Walking back into the first screen starts nothing. (The level's post
    // holds the player at the view's edge, so it starts past the post.)
    place_player(630, 283);
    game_test::Keys left;
    left.held = {KEY_LEFT};
    for (int i = 0; i < 40; i++) ASSERT_TRUE(game_test::frame(left));
    EXPECT_LT(player->x, 600);
    EXPECT_EQ(level->screen_x, 640);
    EXPECT_EQ(level->screen_changing, 0);
    EXPECT_EQ(screen_number, 2);
    EXPECT_EQ(scrolls[0].back_x, 640);

    // The saved state outlives the level: a new level start keeps it.
    int kept_state = saved_state;
    music_destroy(level_music);  // as the level exit does
    level_music = NULL;
    close_scroll(0);
    send_signal_to_type("", STATUS_DEAD);  // as the root clears a level
    new nivel1();
    ASSERT_TRUE(game_test::frames(33));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(saved_state, kept_state);
    EXPECT_EQ(saved_flags, FLAG_MIRROR_H);
    EXPECT_EQ(screen_number, 1);
}

// The view never goes back left, so the level holds the player at the left
// edge of every screen a flip brings into view: after walking (or jumping)
// right into the flip, LEFT (or UP and LEFT) held for 100 frames leaves it
// wholly inside the view. Screens 2-6 have a post at x 640k..640k+5, which
// stops the player at 640k+27; screen 7 is reached by falling into the hole.
TEST(Transition, HoldingLeftAfterEveryFlipKeepsThePlayerInView) {
    struct Case {
        int screen;
        bool jump;
    } cases[] = {{2, false}, {3, false}, {4, false}, {5, false}, {6, false}, {7, false},
                 {2, true},  {3, true},  {4, true},  {5, true},  {6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.screen) + (c.jump ? ", jumping" : ", walking"));
        nivel1* level = start_level();
        send_signal_to_type("mal_", STATUS_DEAD);  // only the map is under test
        // On the screen before, short of its right edge (or of the hole).
        const int from_x = c.screen == 7 ? 3200 : 640 * (c.screen - 2);
        level->screen_x = from_x;
        scrolls[0].back_x = from_x;
        screen_number = c.screen - 1;
        place_player(c.screen == 7 ? 3460 : from_x + 560, 283);
        game_test::Keys go, back;
        go.held = c.jump ? std::vector<int>{KEY_UP, KEY_RIGHT} : std::vector<int>{KEY_RIGHT};
        back.held = c.jump ? std::vector<int>{KEY_UP, KEY_LEFT} : std::vector<int>{KEY_LEFT};
        for (int f = 0; level->screen_changing == 0 && f < 200; f++)
            ASSERT_TRUE(game_test::frame(go));
        ASSERT_EQ(level->screen_changing, 1) << "no flip";
        for (int f = 0; level->screen_changing == 1 && f < 100; f++)
            ASSERT_TRUE(game_test::frame());
        ASSERT_EQ(screen_number, c.screen);
        const int sx = level->screen_x, sy = level->screen_y;
        int leftmost = player->x;
        for (int f = 0; f < 100; f++) {
            ASSERT_TRUE(game_test::frame(back));
            ASSERT_NE(player, nullptr);
            ASSERT_GE(player->x - 20, sx) << "frame " << f;  // the picture is 40 wide
            ASSERT_LT(player->x + 19, sx + 640) << "frame " << f;
            ASSERT_GE(player->y, sy) << "frame " << f;
            ASSERT_LT(player->y, sy + 320) << "frame " << f;
            leftmost = std::min(leftmost, player->x);
        }
        EXPECT_EQ(level->screen_x, sx);
        EXPECT_EQ(screen_number, c.screen);
        EXPECT_NE(player_state, 10);
        if (c.screen < 7) {
            EXPECT_EQ(leftmost, sx + 27) << "not held by the post";
        }
    }
}

// The posts lie in no enemy's path, save that of walker #10, which patrols
// across the edge of screen 4 (nothing could hold a walking player there
// outside its path; enemies never read the map).
TEST(Transition, OnlyTheWalkerAtTheEdgeOfScreenFourCrossesAPost) {
    nivel1* level = start_level();
    send_signal_to_type("control", STATUS_ASLEEP);  // out of the enemies' way
    CPROCESS* walker10 = level_test::children_in_order(level)[9];
    ASSERT_EQ(walker10->y, 282);
    std::vector<int> crossed;  // the posts walker #10 went through
    for (int f = 0; f < 600; f++) {
        ASSERT_TRUE(game_test::frame());
        for (int slot = 0; slot < MAX_PROCESSES; slot++) {
            CPROCESS* e = process_table.slots[slot];
            if (!e || strncmp(e->type_name, "mal_", 4) != 0) continue;
            BITMAP* b = graphic_bitmap(fpg_enemies, e->graphic);
            ASSERT_NE(b, nullptr);
            const int x0 = e->x - (b->w >> 1), y0 = e->y - (b->h >> 1);
            for (int post : {640, 1280, 1920, 2560, 3200}) {
                bool touches = x0 <= post + 5 && x0 + b->w > post && y0 <= 295 && y0 + b->h > 0;
                if (touches && e != walker10) {
                    ADD_FAILURE() << "enemy at " << e->x << "," << e->y << " on the post at "
                                  << post;
                    return;
                }
                if (touches && (crossed.empty() || crossed.back() != post)) crossed.push_back(post);
            }
        }
    }
    EXPECT_EQ(crossed, std::vector<int>{1920});
}

TEST(LevelDriver, JumpPitchByHeightOnTheScreen) {
    start_level();
    struct {
        int h, pitch;
    } bands[] = {{25, 100},  {39, 100},  {40, 110},  {79, 110},  {80, 120},  {119, 120},
                 {120, 130}, {159, 130}, {160, 140}, {199, 140}, {200, 150}, {239, 150},
                 {240, 160}, {279, 160}, {280, 170}, {319, 170}};
    for (auto b : bands) {
        place_player(330, 320 - b.h);
        ASSERT_TRUE(game_test::frame());
        EXPECT_EQ(jump_pitch, b.pitch) << "h " << b.h;
    }
    // At or above the top edge nothing changes.
    for (int h : {320, 400}) {
        jump_pitch = 42;
        place_player(330, 320 - h);
        ASSERT_TRUE(game_test::frame());
        EXPECT_EQ(jump_pitch, 42) << "h " << h;
    }
}

TEST(LevelDriver, EachBubbleOncePerLevelStart) {
    nivel1* level = start_level();
    // On screen 2 without sliding there.
    level->screen_x = 640;
    scrolls[0].back_x = 640;
    place_player(990, 283);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(game_test::count_listed("boca"), 0);
    place_player(1001, 283);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(level->bubble1_shown, 1);
    ASSERT_EQ(game_test::count_listed("boca"), 1);
    CPROCESS* bubble = game_test::find_listed("boca");
    EXPECT_EQ(bubble->graphic, 1);
    EXPECT_EQ(bubble->parent, level);
    for (int x : {995, 1010, 990, 1100}) {
        place_player(x, 283);
        ASSERT_TRUE(game_test::frame());
        EXPECT_EQ(game_test::count_listed("boca"), 1);
    }

    level->screen_x = 2560;
    scrolls[0].back_x = 2560;
    place_player(2601, 283);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(level->bubble2_shown, 1);
    EXPECT_EQ(game_test::count_listed("boca"), 2);
    place_player(2590, 283);
    ASSERT_TRUE(game_test::frame());
    place_player(2650, 283);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(game_test::count_listed("boca"), 2);
    EXPECT_EQ(level->screen_changing, 0);
}

TEST(LevelDriver, AfterTheLastLifeOnlyTheMusicStepRuns) {
    nivel1* level = start_level();
    lives = 0;
    place_player(600, 283);
    player_state = 10;  // dying
    int frames_left = 200;
    while (player && frames_left-- > 0) ASSERT_TRUE(game_test::frame());
    ASSERT_EQ(player, nullptr);
    ASSERT_EQ(lives, -1);
    EXPECT_EQ(game_test::count_listed("control"), 0);
    EXPECT_EQ(game_test::count_listed("rip"), 1);
    int pitch = jump_pitch;
    int rx = respawn_x, ry = respawn_y;
    ASSERT_TRUE(game_test::frame());  // the gravestone's first run stops the music
    // The gravestone rises; the driver neither slides nor talks, and keeps the
    // music off, until the gravestone ends it.
    while (game_test::find_listed("nivel1") && frames_left-- > 0) {
        EXPECT_EQ(level->screen_changing, 0);
        EXPECT_EQ(game_test::count_listed("boca"), 0);
        EXPECT_EQ(level_music, nullptr);
        EXPECT_EQ(jump_pitch, pitch);
        EXPECT_EQ(respawn_x, rx);
        EXPECT_EQ(respawn_y, ry);
        EXPECT_EQ(game_test::find_listed("mar_vid")->graphic, 19);
        if (!game_test::frame()) break;
    }
    EXPECT_EQ(game_test::count_listed("nivel1"), 0);
    EXPECT_EQ(game_phase, 1);
    EXPECT_EQ(level_number, 0);
}

}  // namespace

namespace {

// Ends a given shot, as a block does, in the frame it is armed.
class shot_taker : public CPROCESS {
  public:
    CPROCESS* target = NULL;
    shot_taker() { process_enter(this, "shot_taker"); }
    void body() override {
        BODY_BEGIN;
        priority = 10;  // before the level driver, like the blocks
        for (;;) {
            if (target) {
                take_shot(target);
                target = NULL;
            }
            frame_yield;
        }
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

TEST(Transition, AShotEndedInTheFrameOfTheSleepStaysEnded) {
    start_level();
    shot_taker* taker = new shot_taker();
    place_player(400, 283);
    player->flags = FLAG_MIRROR_H;
    shots_alive = 1;  // as the player counts a shot it fires
    new disparo();
    ASSERT_TRUE(game_test::frames(3));
    CPROCESS* shot = game_test::find_listed("disparo");
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->status, STATUS_AWAKE);
    // The shot is ended before the driver's run, and the driver then puts
    // every shot to sleep and later wakes them: that must not revive it.
    taker->target = shot;
    place_player(616, 283);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(shots_alive, 0);
    ASSERT_TRUE(game_test::frames(45));
    EXPECT_EQ(game_test::count_listed("disparo"), 0);
    EXPECT_EQ(shots_alive, 0);
    EXPECT_EQ(screen_number, 2);
}

}  // namespace
