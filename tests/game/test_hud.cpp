// The head-up display: the frame, then the four parts and the pictures the
// game globals choose for them.
#include "hud.h"
#include "level_test_util.h"

namespace {

// Leaves marco listed but not yet run, so the callers count frames from here: the next one is
// marco's first run, the one after it the first run of the four parts. A failed ASSERT in here
// ends this helper, not the calling test.
void start_hud() {
    game_test::reset();
    level_test::load_game_data();
    lives = 9;
    screen_number = 1;
    level_number = 1;
    weapon_level = 1;
    max_shots = 1;
    new marco();
    ASSERT_TRUE(game_test::frame());  // marco enters the lists
}

TEST(Hud, FrameComesFirstThenTheFourPartsInFrontOfIt) {
    start_hud();
    ASSERT_TRUE(game_test::frame());  // marco's first run makes the parts
    CPROCESS* frame_picture = game_test::find_listed("marco");
    ASSERT_NE(frame_picture, nullptr);
    EXPECT_TRUE(level_test::drawn("marco"));
    EXPECT_EQ(frame_picture->graphic, 11);
    EXPECT_EQ(frame_picture->region, 2);
    EXPECT_EQ(frame_picture->z, 101);
    EXPECT_FALSE(level_test::drawn("mar_vid"));  // listed, not yet run
    // The frame lies in region 2 below the play area, and not above it.
    EXPECT_GT(game_test::lit_pixels(0, 321, 640, 480), 10000);
    EXPECT_EQ(game_test::lit_pixels(0, 0, 640, 321), 0);

    // The parts' first run, after which the table holds. Its pictures follow from start_hud: nine
    // lives give 9, screen 1 and level 1 give 1, weapon level 1 with one shot gives 7.
    ASSERT_TRUE(game_test::frame());
    struct Part {
        const char* name;
        int x, y, z, collection, graphic;
    } parts[] = {
        {"mar_vid", 210, 391, 90, fpg_hud, 9},
        {"mar_pan", 595, 391, 92, fpg_hud, 1},
        {"mar_niv", 560, 431, 91, fpg_hud, 1},
        {"mar_dis", 143, 428, 93, fpg_weapons, 7},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(p.name);
        CPROCESS* q = game_test::find_listed(p.name);
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(level_test::drawn(p.name));
        EXPECT_EQ(q->parent, frame_picture);
        EXPECT_EQ(q->x, p.x);
        EXPECT_EQ(q->y, p.y);
        EXPECT_EQ(q->z, p.z);
        EXPECT_EQ(q->region, 2);
        EXPECT_EQ(q->coord_space, COORDS_SCREEN);
        EXPECT_EQ(q->collection, p.collection);
        EXPECT_EQ(q->graphic, p.graphic);
    }
    // Made in this order.
    std::vector<CPROCESS*> kids = level_test::children_in_order(frame_picture);
    // Asserted before the indexing, so that a missing part ends the test instead of reading past
    // the vector.
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_STREQ(kids[0]->type_name, "mar_vid");
    EXPECT_STREQ(kids[1]->type_name, "mar_pan");
    EXPECT_STREQ(kids[2]->type_name, "mar_niv");
    EXPECT_STREQ(kids[3]->type_name, "mar_dis");
}

// With lives left, the picture has their number; 0 has picture 10, and -1, the count once the last
// life is lost, has 19.
TEST(Hud, LivesPicture) {
    start_hud();
    ASSERT_TRUE(game_test::frames(2));
    CPROCESS* part = game_test::find_listed("mar_vid");
    ASSERT_NE(part, nullptr);
    struct {
        int lives, graphic;
    } cases[] = {{9, 9}, {5, 5}, {1, 1}, {0, 10}, {-1, 19}};
    for (auto c : cases) {
        lives = c.lives;
        ASSERT_TRUE(game_test::frame());
        EXPECT_EQ(part->graphic, c.graphic) << "lives " << c.lives;
    }
}

// The known levels fit 7 * level - 1 + shots: level 2 with 3 shots gives 14 - 1 + 3 = 16. The
// order of the table matters: the unknown levels come right after the case that gives 34, so 34
// again means the picture was kept, where the formula would give 1 and 36.
TEST(Hud, WeaponPictureFollowsLevelAndShots) {
    start_hud();
    ASSERT_TRUE(game_test::frames(2));
    CPROCESS* part = game_test::find_listed("mar_dis");
    ASSERT_NE(part, nullptr);
    struct {
        int level, shots, graphic;
    } cases[] = {{1, 1, 7},
                 {1, 7, 13},
                 {2, 3, 16},
                 {3, 1, 21},
                 {4, 7, 34},
                 // an unknown level keeps the picture it had
                 {0, 2, 34},
                 {5, 2, 34}};
    for (auto c : cases) {
        weapon_level = c.level;
        max_shots = c.shots;
        ASSERT_TRUE(game_test::frame());
        EXPECT_EQ(part->graphic, c.graphic) << "level " << c.level << " shots " << c.shots;
    }
}

TEST(Hud, ScreenAndLevelPartsShowTheirNumbers) {
    start_hud();
    ASSERT_TRUE(game_test::frames(2));
    CPROCESS* screen = game_test::find_listed("mar_pan");
    CPROCESS* level = game_test::find_listed("mar_niv");
    // level_number stays 1 throughout, so the second check shows that mar_niv does not follow
    // screen_number.
    for (int n = 1; n <= 7; n++) {
        screen_number = n;
        ASSERT_TRUE(game_test::frame());
        EXPECT_EQ(screen->graphic, n);
        EXPECT_EQ(level->graphic, 1);
    }
    // No range test: 11 names the frame picture.
    screen_number = 11;
    ASSERT_TRUE(game_test::frame());
    EXPECT_EQ(screen->graphic, 11);
}

}  // namespace
