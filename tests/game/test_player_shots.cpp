// Firing and the shots: the cooldown figures, max_shots, and how a shot
// flies, stops and gives its count back.
#include <vector>

#include "actors_util.h"
#include "items.h"

namespace {

using namespace actors;
using game_test::count_listed;
using game_test::frame;
using game_test::Keys;

class PlayerFire : public ActorTest {};
class Shot : public ActorTest {};

// ---------------------------------------------------------------- firing

// Walks right with Z pressed anew as soon as the previous press has fired;
// returns the frames in which a shot was created.
std::vector<int> fire_as_fast_as_allowed(int frames) {
    std::vector<int> fired;
    bool release = false;
    for (int f = 1; f <= frames; f++) {
        Keys k = release ? hold({KEY_RIGHT}) : hold({KEY_RIGHT, KEY_Z});
        frame(k);
        release = new_shots() > 0;
        if (release) fired.push_back(f);
    }
    return fired;
}

TEST_F(PlayerFire, ShotsAreElevenEightFiveAndTwoFramesApartByWeaponLevel) {
    const int gap[5] = {0, 11, 8, 5, 2};
    for (int level = 1; level <= 4; level++) {
        game_test::reset();
        load_all();
        clear_map();
        floor_at(0, 3839);
        weapon_level = level;
        max_shots = 7;
        spawn_player(100, 283);
        std::vector<int> fired = fire_as_fast_as_allowed(45);
        ASSERT_GE(fired.size(), 3u) << "level " << level;
        // Z is down from the first frame, but walking (and so firing)
        // starts only at that frame's move start.
        EXPECT_EQ(fired[0], 2);
        for (size_t i = 1; i < fired.size(); i++)
            EXPECT_EQ(fired[i] - fired[i - 1], gap[level]) << "level " << level << " shot " << i;
    }
}

TEST_F(PlayerFire, HoldingZFiresOnce) {
    floor_at(0, 3839);
    weapon_level = 4;
    max_shots = 7;
    spawn_player(100, 283);
    int shots = 0;
    for (int f = 0; f < 40; f++) {
        frame(hold({KEY_RIGHT, KEY_Z}));
        shots += new_shots();
    }
    EXPECT_EQ(shots, 1);
}

TEST_F(PlayerFire, AHeldPressFiresInTheFrameAfterAWalkStarts) {
    floor_at(0, 3839);
    spawn_player(100, 283);
    for (int f = 0; f < 10; f++) {
        frame(hold({KEY_Z}));  // standing: never
        EXPECT_EQ(new_shots(), 0);
    }
    EXPECT_EQ(fire_request, 1);
    frame(hold({KEY_Z, KEY_RIGHT}));
    EXPECT_EQ(player_state, player_states::walk_right);
    EXPECT_EQ(new_shots(), 0);
    frame(hold({KEY_Z, KEY_RIGHT}));
    EXPECT_EQ(new_shots(), 1);
    EXPECT_EQ(fire_request, 0);
}

TEST_F(PlayerFire, NeverWhileJumpingStraightUp) {
    floor_at(0, 3839);
    spawn_player(100, 283);
    for (int f = 0; f < 6; f++) frame(hold({KEY_UP}));
    ASSERT_EQ(player_state, player_states::jump_up);
    int shots = 0;
    for (int f = 0; f < 20; f++) {
        frame(hold({f % 2 ? KEY_Z : 0}));
        shots += new_shots();
    }
    EXPECT_EQ(shots, 0);
}

TEST_F(PlayerFire, MaxShotsWaitsForACountToComeBack) {
    floor_at(0, 3839);
    // A wall in the shots' way, so each lives a few frames only, but longer
    // than the cooldown.
    fill_map(500, 0, 505, 299, hardness_solid());
    weapon_level = 3;
    max_shots = 1;
    spawn_player(100, 283);
    std::vector<int> fired, freed;
    bool release = false;
    int before = 0;
    for (int f = 1; f <= 60; f++) {
        frame(release ? hold({KEY_RIGHT}) : hold({KEY_RIGHT, KEY_Z}));
        release = new_shots() > 0;
        if (release) fired.push_back(f);
        EXPECT_LE(shots_alive, max_shots);
        if (before == 1 && shots_alive == 0) freed.push_back(f);
        before = shots_alive;
    }
    ASSERT_GE(fired.size(), 3u);
    // Each new shot comes in the frame after the last one gave its count back.
    for (size_t i = 1; i < fired.size(); i++) {
        bool after_free = false;
        for (int g : freed) after_free |= g + 1 == fired[i];
        EXPECT_TRUE(after_free) << "shot at frame " << fired[i];
    }
}

// ---------------------------------------------------------------- flying

// A shot from an owner at (x, y) facing by flags; returns it after its
// first run.
disparo* shot_from(int x, int y, int facing) {
    new shot_owner(x, y, facing);
    disparo* d = fire_shot();
    frame();  // enters the lists
    frame();  // first run
    return d;
}

TEST_F(Shot, TakesItsSettingsFromTheWeaponAndTheOwner) {
    struct Case {
        int level, facing, speed;
    } cases[] = {{1, 1, 11}, {2, 0, 11}, {3, 1, 12}, {4, 0, 12}};
    for (const Case& t : cases) {
        game_test::reset();
        load_all();
        clear_map();
        weapon_level = t.level;
        disparo* d = shot_from(300, 150, t.facing);
        int dir = t.facing ? 1 : -1;
        EXPECT_EQ(d->x, 300 + dir * t.speed);
        EXPECT_EQ(d->y, 150);
        EXPECT_EQ(d->flags, t.facing);
        EXPECT_EQ(d->step_x, dir);
        EXPECT_EQ(d->graphic, t.level);
        EXPECT_EQ(d->collection, fpg_weapons);
        EXPECT_EQ(d->size, 115);
        EXPECT_EQ(d->z, -15);
        EXPECT_EQ(d->priority, 8);
        EXPECT_EQ(d->owner, nullptr);  // never kept past the first run
        frame();
        EXPECT_EQ(d->x, 300 + 2 * dir * t.speed);
    }
}

TEST_F(Shot, StoppedByCyanAtItsThirdStepItIsDrawnEightPixelsBeyond) {
    fill_map(103, 0, 103, 319, hardness_solid());
    disparo* d = shot_from(100, 150, 1);
    EXPECT_EQ(d->x, 111);
    EXPECT_EQ(d->hit_state, SHOT_ENDING);
    EXPECT_EQ(shots_alive, 1);
    EXPECT_TRUE(listed(d));
    EXPECT_GT(game_test::lit_pixels(95, 140, 130, 160), 0);  // drawn at its end point
    frame();
    EXPECT_EQ(shots_alive, 0);
    EXPECT_EQ(count_listed("disparo"), 0);
    EXPECT_EQ(game_test::lit_pixels(95, 140, 130, 160), 0);
}

TEST_F(Shot, WhatStopsItByWeaponLevel) {
    struct Case {
        int level;
        int color;
        bool stops;
    } cases[] = {
        {1, hardness_solid(), true},    {3, hardness_solid(), true},
        {4, hardness_solid(), false},   {4, hardness_ceiling(), false},
        {1, hardness_ceiling(), false}, {1, hardness_exit(), true},
        {4, hardness_exit(), true},
    };
    for (const Case& t : cases) {
        game_test::reset();
        load_all();
        clear_map();
        fill_map(150, 0, 150, 319, t.color);
        weapon_level = t.level;
        disparo* d = shot_from(100, 150, 1);
        for (int f = 0; f < 6 && d->hit_state == SHOT_FLYING; f++) frame();
        if (t.stops) {
            EXPECT_EQ(d->hit_state, SHOT_ENDING) << "level " << t.level;
            EXPECT_LT(d->x - 150, d->speed);
            EXPECT_GE(d->x, 150);
        } else {
            EXPECT_EQ(d->hit_state, SHOT_FLYING) << "level " << t.level;
        }
    }
}

TEST_F(Shot, StopsAtTheFirstStepBelowXTwenty) {
    disparo* d = shot_from(40, 150, 0);
    EXPECT_EQ(d->x, 29);
    EXPECT_EQ(d->hit_state, SHOT_FLYING);
    frame();
    EXPECT_EQ(d->x, 18);
    EXPECT_EQ(d->hit_state, SHOT_ENDING);
}

TEST_F(Shot, TheRegionTestJudgesTheLastFramePoint) {
    // Wholly outside the play area from the start: not stopped in its first
    // frame (a new process counts as inside), stopped in its second.
    disparo* d = shot_from(700, 150, 1);
    EXPECT_EQ(d->hit_state, SHOT_FLYING);
    frame();
    EXPECT_EQ(d->hit_state, SHOT_ENDING);
    EXPECT_EQ(d->x, 722);

    // Flying out: stopped in the first frame after a frame point at which its
    // picture lay wholly beyond the right edge.
    game_test::reset();
    load_all();
    clear_map();
    d = shot_from(560, 150, 1);
    int previous_x0 = d->bounds.x0;
    for (int f = 0; f < 20 && d->hit_state == SHOT_FLYING; f++) {
        EXPECT_LT(previous_x0, 640) << "x " << d->x;
        previous_x0 = d->bounds.x0;
        frame();
    }
    EXPECT_EQ(d->hit_state, SHOT_ENDING);
    EXPECT_GE(previous_x0, 640);
}

TEST_F(Shot, WithoutAPlayerItGivesItsCountBackAndEnds) {
    disparo* d = fire_shot();
    frame();
    ASSERT_TRUE(listed(d));
    frame();
    EXPECT_EQ(shots_alive, 0);
    EXPECT_EQ(count_listed("disparo"), 0);
}

// A target ends a shot, a sleep and a wake by pattern bring it back in the
// same frame (as a screen transition would): it must go without counting
// a second time and without hitting again.
class sleeper : public CPROCESS {
  public:
    int slept_at = 0;  // frame of the sleep, counted from the first run
    int frames = 0;
    sleeper() { process_enter(this, "sleeper"); }
    void body() override {
        BODY_BEGIN;
        priority = 5;  // after the blocks, before the shots
        coord_space = COORDS_UNDRAWN;
        for (;;) {
            frames++;
            if (slept_at == 0 && shots_alive == 0) {
                send_signal_to_type("disparo", STATUS_ASLEEP);
                slept_at = frames;
            } else if (slept_at && frames == slept_at + 2) {
                send_signal_to_type("disparo", STATUS_AWAKE);
            }
            frame_yield;
        }
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

TEST_F(Shot, AShotEndedByATargetNeverCountsAgainAfterASleepAndAWake) {
    romper2* block = new romper2(3, 160, 150, 5, 1);
    new sleeper();
    disparo* d = shot_from(150, 150, 1);
    ASSERT_EQ(shots_alive, 1);
    int last_state = d->hit_state;
    for (int f = 0; f < 12; f++) {
        frame();
        EXPECT_GE(shots_alive, 0) << "frame " << f;
        if (count_listed("disparo")) last_state = d->hit_state;
    }
    EXPECT_EQ(shots_alive, 0);
    EXPECT_EQ(block->hits, 4);
    EXPECT_EQ(count_listed("disparo"), 0);
    EXPECT_EQ(last_state, SHOT_ENDED);  // it was back, marked, before it went
}

}  // namespace
