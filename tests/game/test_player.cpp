// The player's movement over a hardness map drawn by each test: walk
// cycles, jumps, falls, ceilings, platforms, key priorities and idling.
#include <vector>

#include "actors_util.h"

namespace {

using namespace actors;
using game_test::frame;
using game_test::Keys;

class Player : public ActorTest {};

// ---------------------------------------------------------------- walking

TEST_F(Player, WalkCycleIsFiveFramesOfFourPixelsAndReadsTheFloorAtItsEnd) {
    floor_at(0, 1000);
    control* c = spawn_player(330, 283);
    const int pictures[5] = {3, 4, 5, 5, 4};
    for (int k = 1; k <= 5; k++) {
        frame(hold({KEY_RIGHT}));
        EXPECT_EQ(c->x, 330 + 4 * k) << "frame " << k;
        EXPECT_EQ(c->y, 283);
        EXPECT_EQ(c->graphic, pictures[k - 1]) << "frame " << k;
        EXPECT_EQ(c->flags, FLAG_MIRROR_H);
        EXPECT_EQ(player_state, k < 5 ? player_states::walk_right : player_states::stand)
            << "frame " << k;
    }
    EXPECT_EQ(input_gate, 1);
    // Released in the middle of a cycle, the cycle still runs to its end.
    frame(hold({KEY_LEFT}));
    for (int k = 0; k < 8; k++) frame();
    EXPECT_EQ(c->x, 350 - 20);
    EXPECT_EQ(c->flags, 0);
    EXPECT_EQ(player_state, player_states::stand);
    EXPECT_TRUE(c->graphic == 1 || c->graphic == 2);
}

TEST_F(Player, WalkingOffALedgeKeepsTheHeightToTheCycleEnd) {
    struct Case {
        int floor_end;  // last cyan column of the floor
        int state;      // after the cycle ending at x 350
    } cases[] = {
        {339, player_states::fall_right},  // both floor points (340, 360) free
        {340, player_states::stand},       // x - 10 still on cyan: it overhangs the edge
    };
    for (const Case& t : cases) {
        game_test::reset();
        load_all();
        clear_map();
        floor_at(0, t.floor_end);
        control* c = spawn_player(330, 283);
        for (int k = 0; k < 5; k++) {
            frame(hold({KEY_RIGHT}));
            EXPECT_EQ(c->y, 283);
        }
        EXPECT_EQ(c->x, 350);
        EXPECT_EQ(player_state, t.state) << "floor to " << t.floor_end;
        if (t.state == player_states::fall_right) {
            EXPECT_EQ(fall_count, 0);
            frame();
            EXPECT_EQ(c->x, 357);
            EXPECT_EQ(c->y, 290);
            EXPECT_EQ(c->graphic, 7);
        }
    }
}

TEST_F(Player, AWallStopsTheStepsButNotTheCycle) {
    floor_at(0, 1000);
    fill_map(360, 0, 365, 299, hardness_solid());
    control* c = spawn_player(330, 283);
    for (int k = 0; k < 4; k++) frame(hold({KEY_RIGHT}));
    EXPECT_EQ(c->x, 338);  // x + 22 reached the wall
    EXPECT_EQ(player_state, player_states::walk_right);
    frame(hold({KEY_RIGHT}));
    EXPECT_EQ(player_state, player_states::stand);
    for (int k = 0; k < 10; k++) frame(hold({KEY_RIGHT}));
    EXPECT_EQ(c->x, 338);
}

TEST_F(Player, RightWinsOverLeft) {
    struct Case {
        std::vector<int> keys;
        int state;
        int dx;
    } cases[] = {
        {{KEY_LEFT, KEY_RIGHT}, player_states::walk_right, 4},
        {{KEY_UP, KEY_LEFT, KEY_RIGHT}, player_states::jump_right, 5},
        {{KEY_LEFT}, player_states::walk_left, -4},
        {{KEY_UP, KEY_LEFT}, player_states::jump_left, -5},
    };
    for (const Case& t : cases) {
        game_test::reset();
        load_all();
        clear_map();
        floor_at(0, 1000);
        control* c = spawn_player(330, 283);
        Keys k;
        k.held = t.keys;
        frame(k);
        EXPECT_EQ(player_state, t.state);
        EXPECT_EQ(c->x, 330 + t.dx);
    }
}

// ---------------------------------------------------------------- jumping

// y after each of the nine frames of a free straight jump from 283.
const int free_rise[9] = {273, 263, 253, 243, 235, 227, 223, 219, 215};

TEST_F(Player, UpHeldAloneStartsTheStraightJumpInItsSixthFrame) {
    floor_at(0, 1000);
    control* c = spawn_player(330, 283);
    for (int k = 1; k <= 5; k++) {
        frame(hold({KEY_UP}));
        EXPECT_EQ(player_state, player_states::stand) << "frame " << k;
        EXPECT_EQ(c->jump_wait, k);
        EXPECT_EQ(c->y, 283);
    }
    frame(hold({KEY_UP}));
    EXPECT_EQ(player_state, player_states::jump_up);
    EXPECT_EQ(c->jump_wait, 0);
    EXPECT_EQ(c->graphic, 6);
    EXPECT_EQ(c->y, free_rise[0]);
    for (int k = 1; k < 9; k++) {
        frame(hold({KEY_UP}));
        EXPECT_EQ(c->y, free_rise[k]) << "jump frame " << k + 1;
        EXPECT_EQ(c->x, 330);
    }
    EXPECT_EQ(player_state, player_states::fall);  // 68 px risen in 9 frames
    // Then 5 px a frame; the picture of the jump stays.
    frame();
    EXPECT_EQ(c->y, 220);
    EXPECT_EQ(c->graphic, 6);
    int frames = 1;
    while (player_state == player_states::fall && frames < 100) {
        frame();
        frames++;
    }
    EXPECT_EQ(frames, 14);
    EXPECT_EQ(c->y, 283);
    EXPECT_EQ(player_state, player_states::stand);
}

TEST_F(Player, UpTappedTwiceCountsTowardsTheNextStraightJump) {
    floor_at(0, 1000);
    control* c = spawn_player(330, 283);
    frame(hold({KEY_UP}));
    frame(hold({KEY_UP}));
    for (int k = 0; k < 3; k++) frame();
    EXPECT_EQ(c->jump_wait, 2);
    for (int k = 1; k <= 3; k++) {
        frame(hold({KEY_UP}));
        EXPECT_EQ(player_state, player_states::stand) << "second hold, frame " << k;
    }
    frame(hold({KEY_UP}));
    EXPECT_EQ(player_state, player_states::jump_up);
}

TEST_F(Player, UpWithADirectionJumpsAtOnce) {
    floor_at(0, 1000);
    control* c = spawn_player(330, 283);
    frame(hold({KEY_UP, KEY_RIGHT}));
    EXPECT_EQ(player_state, player_states::jump_right);
    EXPECT_EQ(c->jump_wait, 0);
    EXPECT_EQ(c->x, 335);
    EXPECT_EQ(c->y, 273);
    EXPECT_EQ(c->graphic, 7);
    EXPECT_EQ(c->flags, FLAG_MIRROR_H);

    // UP first, RIGHT added a frame later: a diagonal jump too, with one
    // frame left counted.
    game_test::reset();
    load_all();
    clear_map();
    floor_at(0, 1000);
    c = spawn_player(330, 283);
    frame(hold({KEY_UP}));
    frame(hold({KEY_UP, KEY_RIGHT}));
    EXPECT_EQ(player_state, player_states::jump_right);
    EXPECT_EQ(c->jump_wait, 1);
}

TEST_F(Player, DiagonalJumpDriftsFiftyPixelsThenLandsIntoAWalk) {
    // Take-off floor only under the start; the landing floor far below.
    floor_at(300, 360);
    floor_at(0, 1000, 600);
    control* c = spawn_player(330, 283);
    frame(hold({KEY_UP, KEY_RIGHT}));
    for (int k = 1; k < 9; k++) frame();
    EXPECT_EQ(c->x, 330 + 45);
    EXPECT_EQ(c->y, 283 - 68);
    EXPECT_EQ(player_state, player_states::fall_right);

    frame();  // 7 px down and 7 sideways
    EXPECT_EQ(c->x, 382);
    EXPECT_EQ(c->y, 222);
    EXPECT_EQ(c->graphic, 7);
    int frames = 1;
    while (player_state == player_states::fall_right && frames < 200) {
        EXPECT_LE(c->x, 375 + 50);
        frame();
        frames++;
    }
    // 368 px down: 52 whole frames and a landing in the 53rd, whose last
    // two steps move on sideways only.
    EXPECT_EQ(frames, 53);
    EXPECT_EQ(c->y, 583);
    EXPECT_EQ(c->x, 375 + 50 + 2);
    EXPECT_EQ(player_state, player_states::walk_right);
    EXPECT_EQ(fall_count, 0);
    EXPECT_EQ(input_gate, 0);
    // The forced walk: one whole cycle to the right, no key needed.
    for (int k = 0; k < 5; k++) frame();
    EXPECT_EQ(c->x, 427 + 20);
    EXPECT_EQ(player_state, player_states::stand);
}

TEST_F(Player, CyanIsJumpedThroughAndLandedOnYellowStopsTheRise) {
    struct Case {
        int color;
        int top_y;      // the highest point of the jump
        int landing_y;  // where it stands afterwards
    } cases[] = {
        {hardness_solid(), 215, 223},    // through the platform, down onto its top
        {hardness_ceiling(), 265, 283},  // head against the ceiling's lowest row (245)
    };
    for (const Case& t : cases) {
        game_test::reset();
        load_all();
        clear_map();
        floor_at(0, 1000);
        fill_map(250, 240, 410, 245, t.color);
        control* c = spawn_player(330, 283);
        for (int k = 0; k < 6; k++) frame(hold({KEY_UP}));
        ASSERT_EQ(player_state, player_states::jump_up);
        int top = c->y, jump_frames = 1;
        while (player_state == player_states::jump_up && jump_frames < 50) {
            frame();
            jump_frames++;
            if (c->y < top) top = c->y;
        }
        EXPECT_EQ(jump_frames, 9);  // the jump lasts 9 frames whatever stops it
        EXPECT_EQ(top, t.top_y);
        for (int k = 0; k < 30 && player_state != player_states::stand; k++) frame();
        EXPECT_EQ(player_state, player_states::stand);
        EXPECT_EQ(c->y, t.landing_y);
    }
}

// ---------------------------------------------------------------- idling

TEST_F(Player, IdlesAfterTwentyFiveSecondsWithoutAMove) {
    floor_at(0, 1000);
    control* c = spawn_player(330, 283);
    frame();                    // the first run starts the idle timer at 0
    timers[IDLE_TIMER] = 2497;  // the frame adds 3 hundredths: 2500, not above
    frame();
    EXPECT_EQ(player_state, player_states::stand);
    frame();
    EXPECT_EQ(player_state, player_states::idle);
    EXPECT_EQ(c->graphic, 8);

    // UP alone, released: the straight jump 5 frames later, the idle
    // picture up meanwhile.
    frame(hold({KEY_UP}));
    EXPECT_EQ(input_gate, 2);
    EXPECT_EQ(timers[IDLE_TIMER], 0);
    for (int k = 1; k < 5; k++) {
        frame();
        EXPECT_EQ(player_state, player_states::idle);
        EXPECT_EQ(c->graphic, 8);
    }
    frame();
    EXPECT_EQ(player_state, player_states::jump_up);
}

TEST_F(Player, FromIdleADirectionDuringTheWaitJumpsDiagonally) {
    floor_at(0, 1000);
    spawn_player(330, 283);
    frame();
    timers[IDLE_TIMER] = 3000;
    frame();
    ASSERT_EQ(player_state, player_states::idle);
    frame(hold({KEY_UP}));
    frame();
    frame(hold({KEY_LEFT}));
    EXPECT_EQ(player_state, player_states::jump_left);
}

TEST_F(Player, AStateOutsideTheMachineBecomesStand) {
    floor_at(0, 1000);
    control* c = spawn_player(330, 283);
    frame();
    player_state = 11;
    frame();
    EXPECT_EQ(player_state, player_states::stand);
    EXPECT_EQ(c->x, 330);
}

}  // namespace
