// Breakable blocks and pickups: the hardness patch, hits, contents, limits.
#include <vector>

#include "actors_util.h"
#include "effects.h"
#include "items.h"

namespace {

using namespace actors;
using game_test::count_listed;
using game_test::find_listed;
using game_test::frame;

class Items : public ActorTest {};

TEST_F(Items, RomperStampsItsPatchAndClearsItWhenItBreaks) {
    const int solid = hardness_solid();
    // A broken block writes this pixel of graphic 4 over its patch, not the 0 the map held before.
    // It must differ from the solid value, or the checks after the break could not tell the two
    // states apart.
    const int cleared = get_graphic_pixel(fpg_level, 4, 0, 0);
    ASSERT_NE(cleared, solid);
    new romper(1, 200, 150, 1, CONTENT_CANFLECHAS);
    frame();
    // This frame only enters the block in the lists; the constructor has not touched the map.
    EXPECT_EQ(map_pixel(200, 150), 0);
    frame();  // first run: the 20 x 20 patch from (190, 140)
    // Centred on (200, 150), the patch covers x 190 to 209 and y 140 to 159. Two opposite corners
    // are tested inside it, then points one pixel beyond its left, right and bottom edges.
    EXPECT_EQ(map_pixel(190, 140), solid);
    EXPECT_EQ(map_pixel(209, 159), solid);
    EXPECT_EQ(map_pixel(189, 150), 0);
    EXPECT_EQ(map_pixel(210, 150), 0);
    EXPECT_EQ(map_pixel(200, 160), 0);

    new shot_owner(100, 150, 1);
    fire_shot();
    int f = 0;
    // The patch is tested before each frame, so it must stay solid up to the break, while the
    // breaking frame itself is left out. The limit of 20 frames ends the loop if the shot never
    // arrives.
    while (count_listed("romper") && f++ < 20) {
        EXPECT_EQ(map_pixel(200, 150), solid);
        frame();
    }
    ASSERT_EQ(count_listed("romper"), 0);
    EXPECT_EQ(map_pixel(190, 140), cleared);
    EXPECT_EQ(map_pixel(209, 159), cleared);
    EXPECT_EQ(shots_alive, 0);  // ended by the block, counted once
    EXPECT_EQ(count_listed("disparo"), 0);
    CPROCESS* pickup = find_listed("canflechas");
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(pickup->x, 200);
    EXPECT_EQ(pickup->y, 150);
}

TEST_F(Items, RomperBlinksEverySevenFramesTheFirstPictureSix) {
    romper* b = new romper(1, 200, 150, 3, CONTENT_CANFLECHAS);
    // Enters the block in the lists, so that k = 0 below is its first run.
    frame();
    std::vector<int> pictures;
    for (int k = 0; k < 21; k++) {
        frame();
        pictures.push_back(b->graphic);
    }
    // Frames 1-6 the first picture, 7-13 the second, 14-20 the first, 21 the second.
    for (int k = 0; k < 21; k++) {
        int expected = k < 6 ? 1 : k < 13 ? 2 : k < 20 ? 1 : 2;
        EXPECT_EQ(pictures[k], expected) << "frame " << k + 1;
    }
}

// Two shots reach a block of three hits together. The count may fall by at most one in a frame,
// yet must end at 1: the second shot is neither lost nor counted along with the first. One hit is
// left, so the block stays and releases nothing.
TEST_F(Items, HitsCountOncePerFrame) {
    romper2* b = new romper2(3, 330, 150, 3, CONTENT_TIPFLECHAS);
    new shot_owner(330, 150, 1);
    fire_shot();
    fire_shot();
    int hits = 3;
    for (int f = 0; f < 8; f++) {
        frame();
        EXPECT_GE(b->hits, hits - 1) << "frame " << f;
        hits = b->hits;
    }
    EXPECT_EQ(b->hits, 1);
    EXPECT_EQ(shots_alive, 0);
    EXPECT_TRUE(listed(b));
    EXPECT_EQ(count_listed("tipflechas"), 0);
}

// A block broken over the standing player: its content is taken two frames
// after the break at the earliest.
TEST_F(Items, ContentsAreReleasedAndTakenTwoFramesLater) {
    struct Case {
        int content;
        const char* pickup;
        int* global;
        // The heart starts from 8 lives because at nine it is not taken.
        int before, after;
    } cases[] = {
        {CONTENT_CANFLECHAS, "canflechas", &max_shots, 1, 2},
        {CONTENT_TIPFLECHAS, "tipflechas", &weapon_level, 1, 2},
        {CONTENT_CORAZON, "corazon", &lives, 8, 9},
    };
    for (const Case& t : cases) {
        game_test::reset();
        load_all();
        clear_map();
        floor_at(0, 1000);
        *t.global = t.before;
        new romper2(3, 330, 283, 1, t.content);
        control* c = spawn_player(330, 283);
        frame();
        c->flags = FLAG_MIRROR_H;
        fire_shot();
        int broke = 0, taken = 0;
        for (int f = 1; f <= 12 && !taken; f++) {
            frame();
            // The pickup is listed in the very frame the block goes, but first runs in the next.
            // If the block breaks in frame 4, the pickup runs in 5 and the global must change in
            // 6.
            if (!broke && count_listed("romper2") == 0) {
                broke = f;
                EXPECT_EQ(count_listed(t.pickup), 1);
            }
            if (*t.global == t.after) taken = f;
        }
        ASSERT_NE(broke, 0) << t.pickup;
        EXPECT_EQ(taken, broke + 2) << t.pickup;
        EXPECT_EQ(count_listed(t.pickup), 0);
        EXPECT_EQ(count_listed("boca"), 1);
        EXPECT_EQ(shots_alive, 0);
    }
}

// The heart is not in this table: at its limit it stays where it is, as a later test shows. The
// pickup is made on top of the player, so six frames cover its entry, its first run and the
// taking.
TEST_F(Items, PickupsAtTheirLimitsAreStillTakenButChangeNothing) {
    struct Case {
        const char* name;
        int* global;
        int limit;
    } cases[] = {
        {"canflechas", &max_shots, 7},
        {"tipflechas", &weapon_level, 4},
    };
    for (const Case& t : cases) {
        game_test::reset();
        load_all();
        clear_map();
        floor_at(0, 1000);
        *t.global = t.limit;
        spawn_player(330, 283);
        if (t.global == &max_shots)
            new canflechas(330, 283);
        else
            new tipflechas(330, 283);
        for (int f = 0; f < 6; f++) frame();
        EXPECT_EQ(count_listed(t.name), 0) << t.name;
        EXPECT_EQ(*t.global, t.limit);
        EXPECT_EQ(count_listed("boca"), 1);
    }
}

// Frames (from the heart's first run) in which its picture changed.
std::vector<int> heart_changes(corazon* h, int frames) {
    std::vector<int> changes;
    // The heart's starting picture. The caller must already have run the frame that lists the
    // heart, or f = 1 would not be its first run. Each call advances the whole game, so two hearts
    // cannot be timed from their first runs by calling this twice in a row.
    int last = 16;
    for (int f = 1; f <= frames; f++) {
        frame();
        if (h->graphic != last) changes.push_back(f);
        last = h->graphic;
    }
    return changes;
}

TEST_F(Items, AHeartAtNineLivesStaysAndBlinksAtHalfSpeedWhileTouched) {
    floor_at(0, 1000);
    spawn_player(330, 283);
    frame();
    ASSERT_EQ(lives, 9);
    corazon* touched = new corazon(330, 283);
    corazon* apart = new corazon(600, 100);
    frame();
    std::vector<int> a = heart_changes(touched, 40);
    EXPECT_EQ(lives, 9);
    EXPECT_TRUE(listed(touched));
    EXPECT_EQ(count_listed("boca"), 0);
    // Three changes give at least two gaps, so the loop below cannot pass without comparing
    // anything.
    ASSERT_GE(a.size(), 3u);
    for (size_t i = 1; i < a.size(); i++) EXPECT_EQ(a[i] - a[i - 1], 8);

    // The one out of reach: 3 frames of 16 first, then every 4.
    game_test::reset();
    // No player is made this time, so nothing touches the heart. The 20 frames then hold changes
    // at 4, 8, 12, 16 and 20.
    load_all();
    clear_map();
    apart = new corazon(600, 100);
    frame();
    std::vector<int> b = heart_changes(apart, 20);
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(b[0], 4);
    for (size_t i = 1; i < b.size(); i++) EXPECT_EQ(b[i] - b[i - 1], 4);
}

}  // namespace
