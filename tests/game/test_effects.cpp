// Speech bubbles, smoke, enemy deaths and hit numbers, frame by frame with
// the real DAT/.
#include <vector>

#include "effects.h"
#include "level_test_util.h"

using level_test::drawn;
using level_test::stand_in;

namespace {

void start_effects() {
    game_test::reset();
    level_test::load_game_data();
    open_scroll(0, fpg_level, 1, 0, 1, 0);
    new stand_in(0, 0);  // keeps the frame loop going once the effect is gone
}

struct BubbleCase {
    int duration;
    int drawn_frames;
    int fade_frames;
};

TEST(Bubble, IsDrawnForItsWholeFadeAndHoldThenEnds) {
    for (BubbleCase c : {BubbleCase{50, 73, 12}, BubbleCase{100, 145, 23}}) {
        SCOPED_TRACE(c.duration);
        start_effects();
        stand_in* who = new stand_in(300, 200);
        player = who;
        boca* b = new boca(4, c.duration);
        ASSERT_TRUE(game_test::frame());  // both enter the lists
        std::vector<int> levels;
        int runs = 0;
        while (game_test::find_listed("boca") && runs < 400) {
            who->x += 3;  // the bubble runs after the player and keeps up
            ASSERT_TRUE(game_test::frame());
            runs++;
            if (!drawn("boca")) break;
            EXPECT_EQ(b->x, who->x + 25);
            EXPECT_EQ(b->y, who->y - 55);
            EXPECT_EQ(b->graphic, 4);
            EXPECT_EQ(b->priority, 7);
            EXPECT_EQ(b->z, -900);
            levels.push_back(translucency_level);
        }
        EXPECT_EQ((int)levels.size(), c.drawn_frames);
        EXPECT_EQ(runs, c.drawn_frames + 1);  // ends in the run after the last picture
        EXPECT_EQ(game_test::count_listed("boca"), 0);
        ASSERT_EQ((int)levels.size(), c.drawn_frames);
        EXPECT_EQ(levels.front(), 1);
        EXPECT_EQ(levels[c.fade_frames - 1], 221);               // last step of the fade in
        EXPECT_EQ(levels[c.fade_frames], 221);                   // the hold leaves it alone
        EXPECT_EQ(levels[c.drawn_frames - c.fade_frames], 224);  // fade out starts
        EXPECT_EQ(levels.back(), 4);
        player = NULL;
    }
}

TEST(Bubble, WithoutAPlayerEndsAtOnce) {
    start_effects();
    player = NULL;
    new boca(1, 100);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(game_test::count_listed("boca"), 1);
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(game_test::count_listed("boca"), 0);

    // A player that goes away while the bubble holds takes the bubble along.
    stand_in* who = new stand_in(100, 100);
    player = who;
    new boca(2, 100);
    ASSERT_TRUE(game_test::frames(40));
    EXPECT_TRUE(drawn("boca"));
    player = NULL;
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(game_test::count_listed("boca"), 0);
}

TEST(Smoke, ShowsItsSevenPicturesOverFifteenFrames) {
    start_effects();
    // A bubble in its hold is drawn at whatever level was set last.
    stand_in* who = new stand_in(330, 283);
    player = who;
    new boca(1, 100);
    ASSERT_TRUE(game_test::frames(40));
    ASSERT_EQ(translucency_level, 221);

    humo* h = new humo(330, 283);
    ASSERT_TRUE(game_test::frame());
    std::vector<int> shown;
    for (int i = 0; i < 30 && game_test::find_listed("humo"); i++) {
        ASSERT_TRUE(game_test::frame());
        if (!drawn("humo")) break;
        EXPECT_EQ(h->x, 330);
        EXPECT_EQ(h->y, 283);
        EXPECT_EQ(h->z, -10);
        EXPECT_EQ(h->flags, FLAG_TRANSLUCENT);
        shown.push_back(h->graphic);
    }
    EXPECT_EQ(shown,
              (std::vector<int>{15, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21, 21}));
    EXPECT_EQ(game_test::count_listed("humo"), 0);
    EXPECT_EQ(translucency_level, 128);  // the bubble too is drawn at 128 now
    EXPECT_TRUE(drawn("boca"));
}

TEST(EnemyDeath, ShowsThirteenPicturesAndNeverAFourteenth) {
    start_effects();
    muerte* m = new muerte(200, 150);
    ASSERT_TRUE(game_test::frame());
    std::vector<int> shown;
    for (int i = 0; i < 30 && game_test::find_listed("muerte"); i++) {
        ASSERT_TRUE(game_test::frame());
        if (!drawn("muerte")) break;
        EXPECT_EQ(m->x, 200);
        EXPECT_EQ(m->y, 150);
        EXPECT_EQ(m->collection, fpg_player);
        shown.push_back(m->graphic);
    }
    EXPECT_EQ(shown, (std::vector<int>{10, 9, 10, 11, 12, 10, 11, 12, 13, 14, 12, 13, 14}));
    EXPECT_EQ(game_test::count_listed("muerte"), 0);
}

TEST(HitNumber, RisesAndEndsOnceItHasLeftThePlayArea) {
    for (int number : {24, 20, 3}) {
        SCOPED_TRACE(number);
        start_effects();
        numero* n = new numero(200, 200, number);
        ASSERT_TRUE(game_test::frame());
        std::vector<int> ys;
        std::vector<int> bottoms;
        for (int i = 0; i < 100 && game_test::find_listed("numero"); i++) {
            ASSERT_TRUE(game_test::frame());
            if (!drawn("numero")) break;
            EXPECT_EQ(n->graphic, number > 20 ? 21 : number);
            ys.push_back(n->y);
            bottoms.push_back(n->bounds.y1);
        }
        ASSERT_GE(ys.size(), 3u);
        EXPECT_EQ(ys[0], 188);
        EXPECT_EQ(ys[1], 183);
        EXPECT_EQ(ys[2], 178);
        EXPECT_EQ(game_test::count_listed("numero"), 0);
        // Drawn once wholly above the play area, then gone in the next frame.
        EXPECT_LT(bottoms.back(), 0);
        EXPECT_GE(bottoms[bottoms.size() - 2], 0);
    }
}

}  // namespace
