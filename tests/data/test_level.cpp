// The level collection: exact hardness colours, the patches, the floor under
// the start, the picture's look over the map, and a walk from the start to
// the exit with the player's movement rules.
#include "data_test_util.h"

namespace {

enum Hard { FREE = 0, SOLID = 1, CEILING = 2, EXIT = 3 };  // the values Map keeps

// The hardness map as the player reads it: pixels compared for equality
// with make_color, and everything outside the map free.
struct Map {
    int w = 0, h = 0;
    std::vector<uint8_t> v;
    explicit Map(BITMAP* b) {
        if (!b) return;
        w = b->w, h = b->h;
        v.resize((size_t)w * h);
        int cyan = make_color(0, 255, 255), yellow = make_color(255, 255, 0), green = make_color(0, 255, 0);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int p = getpixel(b, x, y);
                v[(size_t)y * w + x] = (uint8_t)(p == cyan ? 1 : p == yellow ? 2 : p == green ? 3 : 0);
            }
    }
    int at(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? (int)FREE : v[(size_t)y * w + x]; }
    void stamp(int x0, int y0, int ww, int hh, int value) {
        for (int y = y0; y < y0 + hh; y++)
            for (int x = x0; x < x0 + ww; x++)
                if (x >= 0 && y >= 0 && x < w && y < h) v[(size_t)y * w + x] = (uint8_t)value;
    }
};

// The solid blocks of the level table (romper #4, #15, #23).
const int BLOCKS[3][2] = {{90, 210}, {2190, 290}, {3330, 230}};

// The unseen posts that hold the player at the left edge of screens 2-6:
// x 640k..640k+5, rows 0-295 (the player's wall probes in the top row).
const int POSTS[] = {640, 1280, 1920, 2560, 3200};
const int POST_W = 6, POST_BOTTOM = 295;
bool in_post(int x, int y) {
    for (int p : POSTS)
        if (x >= p && x < p + POST_W && y >= 0 && y <= POST_BOTTOM) return true;
    return false;
}

class Level : public ::testing::Test {
  protected:
    void SetUp() override { use_depth(16); }
};

TEST_F(Level, HardnessMapHoldsOnlyExactColours) {
    Loaded niv("Niv01.fpg");
    ASSERT_NE(niv.id, 0);
    BITMAP* m = niv(2);
    ASSERT_NE(m, nullptr);
    const int cyan = make_color(0, 255, 255), green = make_color(0, 255, 0), black = make_color(0, 0, 0);
    long counts[3] = {0, 0, 0}, other = 0;
    for (int y = 0; y < m->h; y++)
        for (int x = 0; x < m->w; x++) {
            int p = getpixel(m, x, y);
            if (p == cyan) counts[0]++;
            else if (p == green) counts[1]++;
            else if (p == black) counts[2]++;
            else other++;
        }
    EXPECT_EQ(other, 0) << "blended or stray colours in the hardness map";
    EXPECT_GT(counts[0], 3840 * 20);  // at least the floors
    EXPECT_EQ(counts[1], 50 * 80);    // the exit doorway
}

// The 15-bit fallback mode converts the 16-bit file: full-intensity
// components must survive it, or the map would read as free space.
TEST_F(Level, HardnessColoursSurviveTheFifteenBitMode) {
    use_depth(15);
    Loaded niv("Niv01.fpg");
    ASSERT_NE(niv.id, 0);
    Map map(niv(2));
    EXPECT_EQ(map.at(330, 300), SOLID);
    EXPECT_EQ(map.at(3240, 560), EXIT);
    BITMAP* patch = niv(3);
    for (int y = 0; y < patch->h; y++)
        for (int x = 0; x < patch->w; x++) ASSERT_EQ(getpixel(patch, x, y), make_color(0, 255, 255));
    use_depth(16);
}

TEST_F(Level, PatchesMakeBlocksSolidAndClearThemWithAFreeColour) {
    Loaded niv("Niv01.fpg");
    BITMAP *solid = niv(3), *clear = niv(4);
    ASSERT_TRUE(solid && clear);
    const int clear_colour = getpixel(clear, 0, 0);
    EXPECT_NE(clear_colour, bitmap_mask_color(clear)) << "a masked copy would skip it";
    for (int c : {make_color(0, 255, 255), make_color(255, 255, 0), make_color(0, 255, 0)})
        EXPECT_NE(clear_colour, c);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            ASSERT_EQ(getpixel(solid, x, y), make_color(0, 255, 255));
            ASSERT_EQ(getpixel(clear, x, y), clear_colour);
        }
    // A block's patch must lie on free map: clearing it would cut a hole
    // into anything solid under it.
    Map map(niv(2));
    for (const auto& b : BLOCKS)
        for (int y = b[1] - 10; y < b[1] + 10; y++)
            for (int x = b[0] - 10; x < b[0] + 10; x++) ASSERT_EQ(map.at(x, y), FREE) << x << "," << y;
}

TEST_F(Level, FloorUnderTheStartAndWallsAtBothEnds) {
    Loaded niv("Niv01.fpg");
    Map map(niv(2));
    ASSERT_EQ(map.w, 3840);
    ASSERT_EQ(map.h, 640);
    // Start (330, 283): floor probes at x +- 10 on rows 300 (fall) and 301 (walk).
    for (int x : {320, 340})
        for (int y : {300, 301}) EXPECT_EQ(map.at(x, y), SOLID) << x << "," << y;
    for (int x = 310; x <= 350; x++) EXPECT_EQ(map.at(x, 299), FREE) << "floor top is not row 300";
    for (int x : {308, 352})
        for (int y : {268, 295}) EXPECT_EQ(map.at(x, y), FREE) << "wall probe " << x << "," << y;
    EXPECT_NE(map.at(330, 283), EXIT);
    // A left wall keeps the player in the world, and an end wall stops it
    // before screen 6's right flip (x 3816) would take it out of the map.
    for (int y : {268, 295}) {
        EXPECT_EQ(map.at(9, y), SOLID);
        int wall = -1;
        for (int x = 3200 + POST_W; x < 3840 && wall < 0; x++) {
            if (map.at(x, y) == SOLID) wall = x;
        }
        EXPECT_GE(wall, 3200 + 52);
        EXPECT_LE(wall, 3837) << "the player would reach x 3816 in screen 6";
    }
    // Every floor top of the top row lies above the down flip (y 296 + 17).
    for (int x = 0; x < 3840; x += 20) {
        int top = -1;
        for (int y = 0; y < 320 && top < 0; y++)
            if (map.at(x, y) == SOLID && map.at(x - 1, y) == SOLID) top = y;
        if (top >= 0) {
            EXPECT_LE(top, 312) << x;
        }
    }
}

TEST_F(Level, GroundUnderEveryWalkerAndJumper) {
    Loaded niv("Niv01.fpg");
    Map map(niv(2));
    // walker patrols (x range, feet row 300 or 620) and the jumpers' landings
    const int rows[][3] = {{760, 900, 300},   {1780, 1940, 300}, {2215, 2340, 300}, {2800, 3080, 300},
                           {3460, 3630, 620}, {2903, 2980, 240}, {3279, 3425, 580}};
    for (const auto& r : rows)
        for (int x = r[0]; x <= r[1]; x += 4) {
            EXPECT_EQ(map.at(x, r[2]), SOLID) << x << "," << r[2];
            EXPECT_NE(map.at(x, r[2] - 1), SOLID) << x << "," << r[2] - 1;
        }
}

// Each post is solid where a player in the top row probes for walls, clear of
// the floor, the platforms and the blocks, and of the player where a right
// flip fires (x 640k-24, right probe x+22) and where it puts the player
// (x >= 640k+28, left probe x-22).
TEST_F(Level, PostsHoldTheLeftEdgeOfEveryScreenAfterTheFirst) {
    Loaded niv("Niv01.fpg");
    Map map(niv(2));
    for (int p : POSTS) {
        SCOPED_TRACE(p);
        for (int y = 0; y < 320; y++) {
            const int floor = y >= 300 ? SOLID : FREE;
            for (int x = p; x < p + POST_W; x++)
                ASSERT_EQ(map.at(x, y), y <= POST_BOTTOM ? SOLID : floor) << x << "," << y;
            for (int x = p - 24; x < p; x++) ASSERT_EQ(map.at(x, y), floor) << x << "," << y;
            for (int x = p + POST_W; x < p + 28; x++)
                ASSERT_EQ(map.at(x, y), floor) << x << "," << y;
        }
        for (const auto& b : BLOCKS)
            EXPECT_TRUE(b[0] + 10 <= p || b[0] - 10 >= p + POST_W) << "block at " << b[0];
    }
}

// Where the map is solid, the picture shows something that is not sky:
// the ground, platform and wall colours are outlined and darker or greener
// than the sky above them. Checked as: no solid pixel shows a sky blue
// (blue over green over red, as the sky and the far mountains are).
TEST_F(Level, PictureHasNoMaskColourAndShowsTheSolids) {
    Loaded niv("Niv01.fpg");
    BITMAP *pic = niv(1), *hard = niv(2);
    ASSERT_TRUE(pic && hard);
    ASSERT_EQ(pic->w, hard->w);
    ASSERT_EQ(pic->h, hard->h);
    Map map(hard);
    long masked = 0, skyish = 0, solid = 0;
    for (int y = 0; y < pic->h; y++)
        for (int x = 0; x < pic->w; x++) {
            int p = getpixel(pic, x, y);
            masked += p == bitmap_mask_color(pic);
            if (map.at(x, y) == SOLID && !in_post(x, y)) {
                solid++;
                int r = getr16(p), g = getg16(p), b = getb16(p);
                skyish += b > 150 && b > r + 30 && g > r;  // the sky is light blue
            }
        }
    EXPECT_EQ(masked, 0);
    EXPECT_EQ(skyish, 0) << "solid map pixels drawn as sky";
    EXPECT_GT(solid, 0);
}

// ------------------------------------------------------------------ walk

// The player's movement (walk, diagonal jumps and falls) and the screen
// flips, enough to walk the level from the start to the exit.
struct Walker {
    const Map& map;
    enum State { STAND, WALK_R, WALK_L, JUMP_R, JUMP_L, FALL_R, FALL_L } state = STAND;
    int x = 330, y = 283, walk_index = 0, jump_index = 0, fall_count = 0;
    int screen_x = 0, screen_y = 0, screens = 1;
    bool finished = false;
    explicit Walker(const Map& m) : map(m) {}

    bool wall(int side) const { return map.at(x + 22 * side, y - 15) == SOLID || map.at(x + 22 * side, y + 12) == SOLID; }
    bool floor(int dy) const { return map.at(x - 10, y + dy) == SOLID || map.at(x + 10, y + dy) == SOLID; }

    void frame(bool right, bool left, bool up) {
        if (map.at(x, y) == EXIT) {
            finished = true;
            return;
        }
        if (state == STAND) {
            if (up && right) state = JUMP_R;
            else if (up && left) state = JUMP_L;
            else if (right) state = WALK_R;
            else if (left) state = WALK_L;
        }
        static const int rise[9] = {10, 10, 10, 10, 8, 8, 4, 4, 4};
        int side = (state == WALK_R || state == JUMP_R || state == FALL_R) ? 1 : -1;
        switch (state) {
            case STAND: break;
            case WALK_R:
            case WALK_L:
                for (int i = 0; i < 4; i++)
                    if (!wall(side)) x += side;
                if (++walk_index == 5) {
                    walk_index = 0;
                    if (floor(18)) state = STAND;
                    else fall_count = 0, state = side > 0 ? FALL_R : FALL_L;
                }
                break;
            case JUMP_R:
            case JUMP_L:
                for (int i = 0; i < rise[jump_index]; i++)
                    if (map.at(x + 22, y - 20) != CEILING && map.at(x - 22, y - 20) != CEILING) y--;
                for (int i = 0; i < 5; i++)
                    if (!wall(side)) x += side;
                if (++jump_index == 9) jump_index = 0, state = side > 0 ? FALL_R : FALL_L;
                break;
            case FALL_R:
            case FALL_L:
                for (int i = 0; i < 7; i++) {
                    bool blocked = wall(side), landed = floor(17);
                    if (fall_count < 50 && !blocked) x += side;
                    if (landed) fall_count = 0, state = side > 0 ? WALK_R : WALK_L;
                    else y++, fall_count++;
                }
                break;
        }
        // the level driver's flips, after the player has moved
        int right_margin = 640 - (x - screen_x), bottom_margin = 320 - (y - screen_y);
        if (right_margin <= 24) x += 52, screen_x += 640, screens++;
        if (bottom_margin <= 24) y += 44, screen_y += 320, screens++;
    }
    // Holds the keys until `done` holds (checked after each frame); false on timeout.
    template <class F> bool hold(bool r, bool l, bool u, F done, int limit = 3000) {
        for (int i = 0; i < limit && !finished; i++) {
            frame(r, l, u);
            if (done()) return true;
        }
        return finished;
    }
};

TEST_F(Level, TheLevelCanBeWalkedFromTheStartToTheExit) {
    Loaded niv("Niv01.fpg");
    Map map(niv(2));
    for (const auto& b : BLOCKS) map.stamp(b[0] - 10, b[1] - 10, 20, 20, SOLID);  // as the blocks do
    Walker p(map);
    // Screens 1-4 along the floor, up to the block on the floor at x 2180.
    ASSERT_TRUE(p.hold(true, false, false, [&] { return p.state == Walker::STAND && p.x >= 2150; }));
    EXPECT_EQ(p.screens, 4);
    EXPECT_EQ(p.y, 283);
    EXPECT_EQ(p.x, 2158) << "the block stops the walk";  // x + 22 on its first column
    // One diagonal jump clears it.
    p.frame(true, false, true);
    ASSERT_TRUE(p.hold(false, false, false, [&] { return p.state == Walker::STAND; }));
    EXPECT_GT(p.x, 2200);
    EXPECT_EQ(p.y, 283);
    // On to screen 6 and into the hole: the fall flips down to screen 7.
    ASSERT_TRUE(p.hold(true, false, false, [&] { return p.screen_y == 320 && p.state == Walker::STAND; }));
    EXPECT_EQ(p.screens, 7);
    EXPECT_EQ(p.screen_x, 3200);
    EXPECT_EQ(p.y, 603) << "standing on the floor of screen 7";
    EXPECT_GE(p.x, 3480);
    // Left to a take-off point, then one jump onto the plinth (40 px up).
    ASSERT_TRUE(p.hold(false, true, false, [&] { return p.state == Walker::STAND && p.x <= 3526; }));
    p.frame(false, true, true);
    ASSERT_TRUE(p.hold(false, false, false, [&] { return p.state == Walker::STAND; }));
    EXPECT_EQ(p.y, 563) << "on the plinth";
    // Walk left into the green doorway.
    ASSERT_TRUE(p.hold(false, true, false, [&] { return p.finished; }, 400));
    EXPECT_TRUE(p.finished);
    EXPECT_LE(p.x, 3269);
}

// The optional climbs of the walk in data/level/niv01.txt, jump by jump.
TEST_F(Level, OptionalLedgesAreWithinJumpReach) {
    Loaded niv("Niv01.fpg");
    Map map(niv(2));
    struct Jump {
        int x, y, dir, land_y;  // take-off standing at (x, y), landing height
    } jumps[] = {
        {330, 227, 1, 171},   // P1a -> P1b
        {1560, 283, 1, 227},  // floor -> P3a
        {1670, 227, 1, 171},  // P3a -> P3b, under the heart
        {2020, 283, 1, 233},  // floor -> P4a
        {2100, 233, -1, 183}, // P4a -> P4b
        {2860, 283, 1, 223},  // floor -> P5
    };
    for (const Jump& j : jumps) {
        Walker p(map);
        p.x = j.x, p.y = j.y, p.screen_x = j.x / 640 * 640;
        ASSERT_TRUE(p.floor(17)) << "no ground at the take-off " << j.x;
        p.frame(j.dir > 0, j.dir < 0, true);
        ASSERT_TRUE(p.hold(false, false, false, [&] { return p.state == Walker::STAND; }, 200));
        EXPECT_EQ(p.y, j.land_y) << "jump from " << j.x << "," << j.y;
    }
}

}  // namespace
