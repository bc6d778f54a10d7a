// Every file of DAT/ in turn missing, cut to half its length, overwritten
// with random bytes and a FIFO: the game still goes from the start-up question through
// the title pictures into 300 frames of play (walking, shooting, a screen
// transition), as far as that file allows, with the sanitizers watching.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>

#include "engine.h"
#include "level.h"
#include "ogg_feed.h"
#include "program.h"
#include "robust_util.h"
#include "state.h"
#include "test_digi.h"

namespace {

using robust::Damage;

// A new game started in data's folder, from the question to the player's
// first frame.
void into_play(const robust::DamagedData& data) {
    robust::reset();
    ASSERT_EQ(chdir(data.root()), 0);
    new vexo_program();
    bool came = false;
    ASSERT_TRUE(robust::answer_and_wait_for_the_player(2500, &came));
    ASSERT_TRUE(came);
}

class DamagedDataTest : public ::testing::TestWithParam<std::tuple<std::string, Damage>> {};

TEST_P(DamagedDataTest, TheGameGoesOnFromTheQuestionIntoPlay) {
    const std::string& file = std::get<0>(GetParam());
    Damage damage = std::get<1>(GetParam());
    robust::start();
    robust::DamagedData data(file, damage);
    robust::reset();
    ASSERT_EQ(chdir(data.root()), 0);
    new vexo_program();

    bool came = false;
    ASSERT_TRUE(robust::answer_and_wait_for_the_player(2500, &came))
        << "the frame loop ended before play";
    // Only the level driver brings the player, and it needs no file to do so.
    EXPECT_TRUE(came) << "no player after the titles";
    int played = 0;
    ASSERT_TRUE(
        robust::play(robust::to_the_exit, robust::to_the_exit_lines, false, NULL, 300, &played))
        << "the frame loop ended in frame " << played << " of play";
    EXPECT_EQ(played, 300);
    EXPECT_EQ(game_phase, 2);
    EXPECT_EQ(game_test::count_listed("nivel1"), 1);
    robust::reset();
}

// The runs above are only worth their name if the whole data really plays:
// the music decodes through the test driver and the sounds are loaded.
TEST(DamagedDataBaseline, WholeDataPlaysMusicAndSounds) {
    robust::start();
    robust::reset();
    new vexo_program();
    bool came = false;
    ASSERT_TRUE(robust::answer_and_wait_for_the_player(2500, &came));
    ASSERT_TRUE(came);
    ASSERT_TRUE(robust::play(robust::to_the_exit, robust::to_the_exit_lines, false, NULL, 300));
    ASSERT_NE(level_music, nullptr);
    EXPECT_EQ(ogg_feed_is_playing(level_music), -1);
    EXPECT_GT(ogg_feed_position_ms(level_music), 1000);
    EXPECT_EQ(robust::holdings().sounds, 11);
    EXPECT_EQ(robust::holdings().collections, 8);  // the title pictures are gone
    EXPECT_GT(screen_number, 1);
    robust::reset();
}

// A song cut short plays what is there, then the level driver starts it
// again (a new player, so the position falls back to the start).
TEST(DamagedSong, HalfASongPlaysToItsEndAndStartsAgain) {
    robust::start();
    robust::DamagedData data("Niv1.ogg", robust::HALF);
    ASSERT_NO_FATAL_FAILURE(into_play(data));
    ASSERT_NE(level_music, nullptr);
    int most_ms = 0, last_ms = 0, restarts = 0;
    for (int f = 0; f < 4000 && restarts == 0; f++) {
        // Refills of their own besides step()'s: the half song is over sooner.
        for (int i = 0; i < 8 && level_music && level_music->stream; i++) {
            stream_make_due(level_music->stream);
            ogg_feed_refill(level_music);
        }
        ASSERT_TRUE(robust::step());
        if (!level_music) continue;
        int ms = ogg_feed_position_ms(level_music);
        if (ms < last_ms - 5000) restarts++;
        last_ms = ms;
        most_ms = std::max(most_ms, ms);
    }
    EXPECT_GT(most_ms, 10000) << "too little of the half song played";
    ASSERT_EQ(restarts, 1) << "the song did not start again";
    ASSERT_NE(level_music, nullptr);
    EXPECT_EQ(ogg_feed_is_playing(level_music), -1);
    robust::reset();
}

// Half the player's collection keeps the graphics before the cut: the
// player stands in a graphic of the first half and is drawn with it.
TEST(DamagedCollection, HalfThePlayersCollectionStillShowsThePlayer) {
    robust::start();
    robust::DamagedData data("Pro.fpg", robust::HALF);
    ASSERT_NO_FATAL_FAILURE(into_play(data));
    ASSERT_NE(fpg_player, 0);
    // 1 to 12 lie before the middle of the file, 13 across it.
    for (int code = 1; code <= 22; code++)
        EXPECT_EQ(graphic_bitmap(fpg_player, code) != NULL, code <= 13) << "graphic " << code;
    CPROCESS* p = game_test::find_listed("control");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->collection, fpg_player);
    EXPECT_NE(graphic_bitmap(p->collection, p->graphic), nullptr) << "graphic " << p->graphic;
    robust::reset();
}

std::string case_name(const ::testing::TestParamInfo<DamagedDataTest::ParamType>& info) {
    std::string n = std::get<0>(info.param) + "_" + robust::damage_name(std::get<1>(info.param));
    for (char& c : n)
        if (!isalnum((unsigned char)c)) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedDataTest,
                         ::testing::Combine(::testing::ValuesIn(robust::dat_files()),
                                            ::testing::Values(robust::MISSING, robust::HALF,
                                                              robust::RANDOM, robust::FIFO)),
                         case_name);

}  // namespace
