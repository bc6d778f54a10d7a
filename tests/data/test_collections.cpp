// The nine collections of DAT/, loaded with the engine's load_fpg in a
// 16-bit mode: every code the game names, and the sizes it relies on.
#include "data_test_util.h"

namespace {

class Collections : public ::testing::Test {
  protected:
    void SetUp() override { use_depth(16); }
};

struct Needed {
    const char* file;
    std::vector<int> codes;
};

std::vector<int> range(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; i++) v.push_back(i);
    return v;
}

std::vector<Needed> needed() {
    std::vector<int> mar = range(1, 12);
    mar.insert(mar.end(), {16, 17, 19});
    return {{"Int.fpg", range(1, 3)},  {"Pro.fpg", range(1, 22)}, {"Mar.fpg", mar},
            {"Dra.fpg", range(1, 12)}, {"Boc.fpg", range(1, 6)},  {"Arm.fpg", range(1, 34)},
            {"Obj.fpg", range(1, 3)},  {"Num.fpg", range(1, 21)}, {"Niv01.fpg", range(1, 4)}};
}

TEST_F(Collections, EveryCodeTheGameNamesLoads) {
    for (const Needed& n : needed()) {
        EXPECT_EQ(fpg_kind(dat(n.file).c_str()), FPG_KIND_16BIT) << n.file;
        Loaded c(n.file);
        ASSERT_NE(c.id, 0) << n.file;
        for (int code : n.codes) {
            BITMAP* b = c(code);
            ASSERT_NE(b, nullptr) << n.file << " graphic " << code;
            EXPECT_EQ(bitmap_color_depth(b), 16) << n.file << " graphic " << code;
        }
    }
}

struct SizeRule {
    const char* file;
    std::vector<int> codes;
    int min_w, min_h, max_w, max_h;
    bool even;  // mirrored sprites cover the same pixels both ways
};

TEST_F(Collections, SizesFitHowTheGameUsesThem) {
    const SizeRule rules[] = {
        {"Pro.fpg", range(1, 8), 40, 34, 40, 34, true},      // the player's box and probes
        {"Pro.fpg", range(9, 14), 24, 24, 48, 48, true},     // death burst
        {"Pro.fpg", range(15, 21), 32, 32, 64, 64, true},    // smoke
        {"Pro.fpg", {22}, 24, 32, 40, 48, true},             // gravestone
        {"Int.fpg", range(1, 3), 320, 240, 640, 480, false},
        {"Mar.fpg", range(1, 10), 18, 24, 18, 24, true},     // digits fit the frame's windows
        {"Mar.fpg", {19}, 18, 24, 18, 24, true},
        {"Mar.fpg", {11}, 640, 160, 640, 160, false},        // covers rows 320-479 at (320, 400)
        {"Mar.fpg", {12}, 320, 120, 640, 480, false},
        {"Mar.fpg", {16, 17}, 16, 14, 24, 22, true},
        {"Dra.fpg", range(1, 4), 24, 16, 32, 24, true},      // birds
        {"Dra.fpg", range(5, 12), 28, 36, 32, 36, true},     // 36 tall: feet on the floor rows
        {"Boc.fpg", range(1, 6), 80, 40, 200, 80, false},
        {"Arm.fpg", range(1, 4), 16, 4, 32, 10, true},       // arrows, drawn at 115 %
        {"Arm.fpg", {5, 6}, 20, 20, 20, 20, true},
        {"Arm.fpg", range(7, 34), 100, 30, 150, 40, false},  // the display's weapon window
        {"Obj.fpg", {1, 2}, 20, 20, 20, 20, true},           // exactly the solid patch
        {"Obj.fpg", {3}, 20, 20, 40, 40, true},
        {"Num.fpg", range(1, 21), 8, 12, 40, 20, true},
        {"Niv01.fpg", {1, 2}, 3840, 640, 3840, 640, true},
        {"Niv01.fpg", {3, 4}, 20, 20, 20, 20, true},
    };
    for (const SizeRule& r : rules) {
        Loaded c(r.file);
        ASSERT_NE(c.id, 0) << r.file;
        for (int code : r.codes) {
            BITMAP* b = c(code);
            ASSERT_NE(b, nullptr) << r.file << " " << code;
            EXPECT_GE(b->w, r.min_w) << r.file << " " << code;
            EXPECT_GE(b->h, r.min_h) << r.file << " " << code;
            EXPECT_LE(b->w, r.max_w) << r.file << " " << code;
            EXPECT_LE(b->h, r.max_h) << r.file << " " << code;
            if (r.even) {
                EXPECT_TRUE(b->w % 2 == 0 && b->h % 2 == 0) << r.file << " " << code;
            }
        }
    }
    // Pictures that take turns are the same size, so nothing jumps.
    const std::vector<std::pair<const char*, std::vector<int>>> same = {
        {"Mar.fpg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 19}}, {"Mar.fpg", {16, 17}},
        {"Dra.fpg", {1, 2}}, {"Dra.fpg", {3, 4}}, {"Dra.fpg", {5, 6}}, {"Dra.fpg", {7, 8}},
        {"Dra.fpg", {9, 10}}, {"Dra.fpg", {11, 12}}, {"Obj.fpg", {1, 2}}, {"Pro.fpg", range(15, 21)}};
    for (const auto& s : same) {
        Loaded c(s.first);
        for (int code : s.second) {
            EXPECT_EQ(c(code)->w, c(s.second[0])->w) << s.first << " " << code;
            EXPECT_EQ(c(code)->h, c(s.second[0])->h) << s.first << " " << code;
        }
    }
}

// Centred on (x, y), a picture of height h covers rows y - h/2 .. y - h/2 + h - 1.
TEST_F(Collections, PlayerStandsWithItsFeetRightAboveTheFloorProbes) {
    Loaded pro("Pro.fpg");
    for (int code = 1; code <= 8; code++) {
        BITMAP* b = pro(code);
        ASSERT_NE(b, nullptr);
        int top = -(b->h / 2), bottom = top + b->h - 1;
        EXPECT_EQ(bottom, 16) << code;    // the fall floor is read at y + 17
        EXPECT_GE(top, -19) << code;      // the ceiling is read at y - 20
        EXPECT_LE(b->w / 2, 22) << code;  // the walls are read at x +- 22
        // Standing, walking and sitting pictures touch the bottom row.
        if (code == 6 || code == 7) continue;
        int feet = 0;
        for (int x = 0; x < b->w; x++) feet += !is_mask(b, x, b->h - 1);
        EXPECT_GT(feet, 4) << "graphic " << code << " floats above the floor";
    }
}

// Collisions are pixel-exact: sprites need a clear background, and their
// opaque part is what hits. Blocks and panels are solid all over.
TEST_F(Collections, SpritesHaveClearBackgroundsAndSolidsAreOpaque) {
    const std::vector<std::pair<const char*, std::vector<int>>> sprites = {
        {"Pro.fpg", range(1, 22)}, {"Dra.fpg", range(1, 12)}, {"Arm.fpg", range(1, 6)},
        {"Mar.fpg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 17, 19}}, {"Num.fpg", range(1, 21)},
        {"Boc.fpg", range(1, 6)}};
    for (const auto& s : sprites) {
        Loaded c(s.first);
        for (int code : s.second) {
            BITMAP* b = c(code);
            long clear = 0, solid = 0;
            for (int y = 0; y < b->h; y++)
                for (int x = 0; x < b->w; x++) (is_mask(b, x, y) ? clear : solid)++;
            EXPECT_GT(clear, 0) << s.first << " " << code;
            EXPECT_GT(solid, (long)b->w * b->h / 20) << s.first << " " << code;
            EXPECT_TRUE(is_mask(b, 0, 0)) << s.first << " " << code << ": corner not clear";
        }
    }
    const std::vector<std::pair<const char*, std::vector<int>>> solids = {
        {"Obj.fpg", {1, 2, 3}}, {"Mar.fpg", {11}}, {"Arm.fpg", {7, 20, 34}}};
    for (const auto& s : solids) {
        Loaded c(s.first);
        for (int code : s.second) {
            BITMAP* b = c(code);
            int holes = 0;
            for (int y = 0; y < b->h; y++)
                for (int x = 0; x < b->w; x++) holes += is_mask(b, x, y);
            // rounded corners of the weapon panels may be clear
            EXPECT_LE(holes, s.first == std::string("Arm.fpg") ? 60 : 0) << s.first << " " << code;
        }
    }
}

// The blocks blink between two pictures and the heart beats: each pair differs.
TEST_F(Collections, AnimationPairsDiffer) {
    const std::vector<std::tuple<const char*, int, int>> pairs = {
        {"Obj.fpg", 1, 2}, {"Mar.fpg", 16, 17}, {"Pro.fpg", 1, 2}, {"Dra.fpg", 1, 2},
        {"Dra.fpg", 3, 4}, {"Dra.fpg", 5, 6},   {"Dra.fpg", 7, 8}, {"Dra.fpg", 9, 10},
        {"Dra.fpg", 11, 12}};
    for (const auto& p : pairs) {
        Loaded c(std::get<0>(p));
        BITMAP *a = c(std::get<1>(p)), *b = c(std::get<2>(p));
        int diff = 0;
        for (int y = 0; y < a->h && y < b->h; y++)
            for (int x = 0; x < a->w && x < b->w; x++) diff += getpixel(a, x, y) != getpixel(b, x, y);
        EXPECT_GT(diff, 0) << std::get<0>(p) << " " << std::get<1>(p);
    }
}

}  // namespace
