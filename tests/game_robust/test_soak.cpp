// Two hours of play at 30 frames a second, headless and without waiting:
// the route to the level exit again and again, every fourth time every life
// lost instead (the gravestone and a new game). At the same point of every
// round (the frame after the new player came) the processes, collections,
// sounds, texts and run-time graphics the game holds must be what they were
// in the first round, and resident memory must stop growing.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>

#include "engine.h"
#include "program.h"
#include "robust_util.h"
#include "state.h"

namespace {

const int SOAK_FRAMES = 200000;

// Every life lost in the walker of screen 2: the game over asks for a new
// level start.
bool lose_every_life(bool* started) {
    for (int i = 0; i < 12; i++) {
        if (!robust::play(robust::lose_a_life, robust::lose_a_life_lines, true, started))
            return false;
        if (*started) return true;
    }
    return true;
}

// The most the game held at any time, looked at every 50 frames.
robust::Holdings peak;
void watch_peak() {
    if (game_test::frame_count() % 50 != 0) return;
    robust::Holdings h = robust::holdings();
    peak.processes = std::max(peak.processes, h.processes);
    peak.queued = std::max(peak.queued, h.queued);
    peak.collections = std::max(peak.collections, h.collections);
    peak.collection_slots = std::max(peak.collection_slots, h.collection_slots);
    peak.sounds = std::max(peak.sounds, h.sounds);
    peak.texts = std::max(peak.texts, h.texts);
    peak.system_graphics = std::max(peak.system_graphics, h.system_graphics);
    peak.rss_kb = std::max(peak.rss_kb, h.rss_kb);
}

TEST(Soak, TwoHoursOfPlayHoldNoMoreThanTheFirstRound) {
    robust::start();
    robust::reset();
    new vexo_program();
    bool came = false;
    ASSERT_TRUE(robust::answer_and_wait_for_the_player(2500, &came));
    ASSERT_TRUE(came);

    std::vector<robust::Holdings> rounds;
    int exits = 0, game_overs = 0;
    robust::after_step = watch_peak;
    while (game_test::frame_count() < SOAK_FRAMES) {
        bool started = false;
        int round = (int)rounds.size();
        int at = game_test::frame_count();
        if (round % 4 == 3) {
            ASSERT_TRUE(lose_every_life(&started)) << "round " << round;
            game_overs += started;
        } else {
            ASSERT_TRUE(
                robust::play(robust::to_the_exit, robust::to_the_exit_lines, true, &started))
                << "round " << round;
            if (started) {
                exits++;
            } else {
                // Off the route (the enemies' dice fell otherwise): end the game.
                ASSERT_TRUE(lose_every_life(&started)) << "round " << round;
                game_overs += started;
            }
        }
        ASSERT_TRUE(started) << "round " << round << " from frame " << at
                             << " asked for no level start";
        ASSERT_TRUE(robust::wait_for_the_next_player(600, &came));
        ASSERT_TRUE(came) << "no player in round " << round;
        rounds.push_back(robust::holdings());
    }
    robust::after_step = NULL;

    ASSERT_GE(rounds.size(), 8u);
    const robust::Holdings& first = rounds.front();
    // Memory settles after the first rounds (allocator pools, the song's
    // buffers): measure growth from the third.
    long rss_base = rounds[2].rss_kb, rss_most = 0;
    for (size_t i = 0; i < rounds.size(); i++) {
        const robust::Holdings& h = rounds[i];
        SCOPED_TRACE("round " + std::to_string(i));
        EXPECT_LE(h.processes, first.processes + 4);
        EXPECT_EQ(h.queued, 0);
        EXPECT_EQ(h.collections, first.collections);
        EXPECT_EQ(h.collection_slots, first.collection_slots);
        EXPECT_EQ(h.sounds, first.sounds);
        EXPECT_EQ(h.sound_slots, first.sound_slots);
        EXPECT_LE(h.texts, first.texts);
        EXPECT_LE(h.system_graphics, first.system_graphics);
        rss_most = std::max(rss_most, h.rss_kb);
    }
    EXPECT_LE(rounds.back().rss_kb - rss_base, 8 * 1024) << "resident memory grew";
    // Between the rounds: far from every table's limit, and never more
    // collections, sounds or slots than the game has files.
    EXPECT_LT(peak.processes, 200);
    EXPECT_LT(peak.queued, 100);
    EXPECT_LE(peak.collections, 9);
    EXPECT_LE(peak.collection_slots, 9);
    EXPECT_LE(peak.sounds, 11);
    EXPECT_LE(peak.texts, 8);
    EXPECT_LE(peak.system_graphics, 16);
    EXPECT_LE(peak.rss_kb - rss_base, 16 * 1024);
    EXPECT_GT(exits, 0);
    EXPECT_GT(game_overs, 0);
    printf(
        "soak: %d frames, %zu rounds (%d exits, %d game overs)\n"
        "soak: at each round: processes %d, collections %d in %d slots, sounds %d, texts %d, "
        "run-time graphics %d\n"
        "soak: at most: processes %d, queued %d, collections %d in %d slots, sounds %d, "
        "texts %d, run-time graphics %d\n"
        "soak: resident %ld KB in round 3, %ld KB at most in a round, %ld KB at most, %ld KB "
        "at the end\n",
        game_test::frame_count(), rounds.size(), exits, game_overs, first.processes,
        first.collections, first.collection_slots, first.sounds, first.texts, first.system_graphics,
        peak.processes, peak.queued, peak.collections, peak.collection_slots, peak.sounds,
        peak.texts, peak.system_graphics, rss_base, rss_most, peak.rss_kb, rounds.back().rss_kb);
    robust::reset();
}

}  // namespace
