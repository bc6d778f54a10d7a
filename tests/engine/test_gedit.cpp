// Graphic editing: run-time graphics, copies, pixels, recolouring and the
// background, with every coordinate at and beyond the bitmaps' edges.
#include <limits.h>

#include <vector>

#include "query_test_util.h"

namespace {

// Taken when used: other tests change the 16-bit layout Allegro converts with.
#define RED makecol16(255, 0, 0)
#define GREEN makecol16(0, 255, 0)
#define BLUE makecol16(0, 0, 255)
#define WHITE makecol16(255, 255, 255)

// Most tests below copy a whole bitmap with pixels() before a call that must do nothing and
// compare it afterwards, so a stray write shows up wherever it lands.
class GeditTest : public QueryTest {
  protected:
    // Every pixel of a bitmap, row by row.
    static std::vector<int> pixels(BITMAP* b) {
        std::vector<int> out;
        // Pixel (x, y) ends up at index y * w + x, so before[4] in a later test is pixel (4, 0).
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++) out.push_back(getpixel(b, x, y));
        return out;
    }
    static int count(BITMAP* b, int color) {
        int n = 0;
        // The comparison adds 1 or 0, so n is the number of exact matches in the whole bitmap.
        for (int v : pixels(b)) n += v == color;
        return n;
    }
};

// ------------------------------------------------------- making graphics

TEST_F(GeditTest, CreateGraphicChecksSizeCentreAndColour) {
    // Each row must be turned down with code 0. The centre has to lie inside the bitmap, so for a
    // width of 10 the valid x values are 0 to 9.
    struct {
        int w, h, cx, cy, color;
    } refused[] = {
        {10, 10, 10, 5, 0},  // centre on the right edge: outside
        {10, 10, 5, 10, 0},
        {10, 10, -1, 5, 0},
        {10, 10, 5, -1, 0},
        {0, 10, 0, 0, 0},
        {10, 0, 0, 0, 0},
        {-4, 10, 0, 0, 0},
        {10, 10, 5, 5, -1},
        {10, 10, 0x8000, 5, 0},       // -32768 as a signed 16-bit value
        {INT_MAX, INT_MAX, 0, 0, 0},  // far too large for one bitmap
        {70000, 70000, 0, 0, 0},
    };
    for (const auto& r : refused)
        EXPECT_EQ(create_graphic(r.w, r.h, r.cx, r.cy, r.color), 0)
            << r.w << "x" << r.h << " at " << r.cx << "," << r.cy << " colour " << r.color;
    // A refused call must not use up an entry, or the first good graphic below would not get
    // SYSTEM_CODE_BASE.
    EXPECT_EQ(resources.system_graphics.count, 0u);

    // (9, 9) is the last pixel of a 10 x 10 bitmap and so the largest centre allowed. The same
    // call made twice gives two graphics with consecutive codes.
    EXPECT_EQ(create_graphic(10, 10, 9, 9, 0), SYSTEM_CODE_BASE);
    EXPECT_EQ(create_graphic(10, 10, 9, 9, 0), SYSTEM_CODE_BASE + 1);
    // The centre is taken as a 16-bit value: 65536 + 3 is 3.
    int code = create_graphic(8, 6, 65536 + 3, 2, RED);
    ASSERT_EQ(code, SYSTEM_CODE_BASE + 2);
    CGRAPHIC* g = find_graphic(&resources, 0, code);
    ASSERT_TRUE(g && g->bitmap);
    EXPECT_EQ(g->bitmap->w, 8);
    EXPECT_EQ(g->bitmap->h, 6);
    EXPECT_EQ(bitmap_color_depth(g->bitmap), 16);
    // The centre is stored as control point 0, with x in points[0] and y in points[1].
    ASSERT_EQ(g->point_count, 1);
    EXPECT_EQ(g->points[0], 3);
    EXPECT_EQ(g->points[1], 2);
    // 8 x 6 is 48 pixels, so the colour fills the whole bitmap.
    EXPECT_EQ(count(g->bitmap, RED), 48);
    // Any collection names the system graphics.
    EXPECT_EQ(graphic_bitmap(7, code), g->bitmap);
}

TEST_F(GeditTest, SystemCodesReuseFreedEntriesAndStopWhenTheSetIsFull) {
    // A code given back on the stack is taken first.
    ASSERT_EQ(create_graphic(2, 2, 0, 0, 0), SYSTEM_CODE_BASE);
    ASSERT_EQ(create_graphic(2, 2, 0, 0, 0), SYSTEM_CODE_BASE + 1);
    // The stack holds entry indexes, not codes: 0 here stands for SYSTEM_CODE_BASE + 0.
    push_free_id(&resources.free_system_codes, 0);
    EXPECT_EQ(create_graphic(3, 3, 0, 0, 0), SYSTEM_CODE_BASE);
    // The width of 3 shows that the new bitmap took the place of the 2 x 2 one in entry 0.
    EXPECT_EQ(bmp(SYSTEM_CODE_BASE)->w, 3);
    BITMAP* mine = create_bitmap(5, 5);
    // The one freed index has been used, so the next graphic goes after the last entry, at index
    // 2.
    EXPECT_EQ(add_graphic_bitmap(mine), SYSTEM_CODE_BASE + 2);
    // The set keeps the caller's pointer and makes no copy. That is why the test doesn't destroy
    // this bitmap, while it does destroy the refused spare further down.
    EXPECT_EQ(bmp(SYSTEM_CODE_BASE + 2), mine);
    // An added bitmap gets no control point, unlike one from create_graphic, which stores its
    // centre as point 0.
    EXPECT_EQ(find_graphic(&resources, 0, SYSTEM_CODE_BASE + 2)->point_count, 0);
    EXPECT_EQ(add_graphic_bitmap(NULL), 0);
    // The loop ends only when count grows. The ASSERT leaves the test on a failed create, which
    // would otherwise repeat for ever.
    while (resources.system_graphics.count < GRAPHIC_SET_SIZE)
        ASSERT_NE(create_graphic(1, 1, 0, 0, 0), 0);
    EXPECT_EQ(create_graphic(1, 1, 0, 0, 0), 0);
    BITMAP* spare = create_bitmap(1, 1);
    EXPECT_EQ(add_graphic_bitmap(spare), 0);  // refused: still the caller's
    destroy_bitmap(spare);
    // The valid indexes end at GRAPHIC_SET_SIZE - 1, so this code is the first one past the set.
    EXPECT_EQ(bmp(SYSTEM_CODE_BASE + GRAPHIC_SET_SIZE), nullptr);
}

// ------------------------------------------------------------- pixels

TEST_F(GeditTest, PixelReadsAnswerZeroOutsideAndWritesStayInside) {
    // A 4 x 3 graphic: the valid x are 0 to 3 and the valid y 0 to 2. The write at (3, 2) tests
    // the last pixel of both.
    int g = create_graphic(4, 3, 0, 0, BLUE);
    put_graphic_pixel(0, g, 3, 2, RED);
    EXPECT_EQ(get_graphic_pixel(0, g, 3, 2), RED);
    EXPECT_EQ(get_graphic_pixel(0, g, 0, 0), BLUE);
    // The first pixel past each of the four edges, then extremes that would break an address
    // worked out before the range check.
    struct {
        int x, y;
    } outside[] = {{4, 0}, {0, 3}, {-1, 0}, {0, -1}, {INT_MAX, 0}, {INT_MIN, INT_MIN}};
    for (const auto& o : outside) {
        EXPECT_EQ(get_graphic_pixel(0, g, o.x, o.y), 0) << o.x << "," << o.y;
        put_graphic_pixel(0, g, o.x, o.y, WHITE);
    }
    // White is used for the outside writes only, so a single white pixel would mean that one of
    // them wrapped into another row or column.
    EXPECT_EQ(count(bmp(g), WHITE), 0);
    put_graphic_pixel(0, g, 1, 1, -1);  // negative colours are refused
    EXPECT_EQ(get_graphic_pixel(0, g, 1, 1), BLUE);
    // Missing graphics: 0 and nothing.
    EXPECT_EQ(get_graphic_pixel(5, 1, 0, 0), 0);
    // The code after g has not been given out yet, so it names no bitmap.
    EXPECT_EQ(get_graphic_pixel(0, g + 1, 0, 0), 0);
    EXPECT_EQ(get_graphic_pixel(0, SYSTEM_CODE_BASE + GRAPHIC_SET_SIZE, 0, 0), 0);
    // Nothing can be read back from a missing graphic; the call only has to return.
    put_graphic_pixel(5, 1, 0, 0, RED);
}

// -------------------------------------------------------------- puts

TEST_F(GeditTest, PutGraphicInGraphicIsMaskedAndClipped) {
    int dst = create_graphic(10, 10, 0, 0, BLUE);
    int patch = create_graphic(4, 4, 0, 0, RED);
    put_graphic_pixel(0, patch, 0, 0, mask_color);
    put_graphic_in_graphic(0, dst, patch, 8, 8);  // 2 x 2 lands, rest clipped
    // At (8, 8) only the patch's top-left 2 x 2 fits into the 10 x 10 graphic. Its corner (0, 0)
    // has the mask colour, so 4 - 1 = 3 red pixels land.
    EXPECT_EQ(count(bmp(dst), RED), 3);
    EXPECT_EQ(get_graphic_pixel(0, dst, 9, 9), RED);
    EXPECT_EQ(get_graphic_pixel(0, dst, 8, 8), BLUE);  // the masked corner
    // Columns 2 and 3 of the patch's last row are all that is left, and they land at (0, 0) and
    // (1, 0). This brings the red count from 3 to 5.
    put_graphic_in_graphic(0, dst, patch, -2, -3);     // off the top-left
    EXPECT_EQ(get_graphic_pixel(0, dst, 0, 0), RED);
    EXPECT_EQ(get_graphic_pixel(0, dst, 1, 0), RED);
    EXPECT_EQ(get_graphic_pixel(0, dst, 2, 0), BLUE);
    EXPECT_EQ(count(bmp(dst), RED), 5);
    // A patch of nothing but mask colour changes nothing.
    std::vector<int> before = pixels(bmp(dst));
    int clear = create_graphic(5, 5, 0, 0, mask_color);
    put_graphic_in_graphic(0, dst, clear, 2, 2);
    // Coordinates whose sums overflow an int change nothing either.
    int points[][2] = {{INT_MAX, 0},
                       {INT_MIN, 0},
                       {0, INT_MAX},
                       {INT_MAX - 1, INT_MAX - 1},
                       {INT_MIN + 1, INT_MIN + 1}};
    // INT_MAX - 1 plus the patch width of 4 does not fit an int, so clipping must not rely on a
    // plain x + w.
    for (auto& p : points) put_graphic_in_graphic(0, dst, patch, p[0], p[1]);
    EXPECT_EQ(pixels(bmp(dst)), before);
    // Missing source or destination: nothing.
    put_graphic_in_graphic(0, dst, patch + 100, 0, 0);
    // The destination comes before the source in the arguments, so here it is the destination that
    // is missing.
    put_graphic_in_graphic(0, patch + 100, dst, 0, 0);
    EXPECT_EQ(pixels(bmp(dst)), before);
}

TEST_F(GeditTest, PutsBetweenDepthsAreSkipped) {
    int dst = create_graphic(6, 6, 0, 0, BLUE);
    // create_graphic makes its bitmap in the current colour depth, so the depth is switched for
    // this one graphic and put back at once.
    set_color_depth(8);
    int src8 = create_graphic(6, 6, 0, 0, 5);
    set_color_depth(16);
    // If the source were 16-bit too, the puts below would be valid and the final comparison would
    // fail for the wrong reason.
    ASSERT_EQ(bitmap_color_depth(bmp(src8)), 8);
    std::vector<int> before = pixels(bmp(dst));
    put_graphic_in_graphic(0, dst, src8, 0, 0);
    // Both graphics are 6 x 6 and every put is at (0, 0), so they overlap fully and clipping
    // cannot be what leaves the destination unchanged.
    copy_graphic_block(0, dst, 0, 0, src8, 0, 0, 6, 6);
    put_graphic_translucent_in_graphic(0, dst, src8, 0, 0, 0, 128);
    put_graphic_lit_in_graphic(0, dst, src8, 0, 0, 255, 0, 0, 128);
    put_graphic_gouraud_in_graphic(0, dst, src8, 0, 0, 255, 0, 0, 0, 64, 128, 255);
    EXPECT_EQ(pixels(bmp(dst)), before);
}

TEST_F(GeditTest, CopyGraphicBlockClipsBothSides) {
    int src = create_graphic(8, 8, 0, 0, GREEN);
    int dst = create_graphic(8, 8, 0, 0, BLUE);
    put_graphic_pixel(0, src, 7, 7, RED);
    // The order is destination, its x and y, then source, its x and y, then width and height. The
    // 5 x 5 block starts on the source's last pixel, so it shrinks to 1 x 1.
    copy_graphic_block(0, dst, 0, 0, src, 7, 7, 5, 5);  // only (7,7) exists
    EXPECT_EQ(get_graphic_pixel(0, dst, 0, 0), RED);
    EXPECT_EQ(count(bmp(dst), GREEN), 0);
    // A source corner cut off moves the destination along: (0, 0) of the
    // source lands at (6, 6), 2 x 2 of it.
    copy_graphic_block(0, dst, 3, 3, src, -3, -3, 5, 5);
    // Three columns and rows are cut from the block, so 3 + 3 = 6 is the landing point and 5 - 3 =
    // 2 the size, which gives 4 pixels.
    EXPECT_EQ(count(bmp(dst), GREEN), 4);
    EXPECT_EQ(get_graphic_pixel(0, dst, 6, 6), GREEN);
    EXPECT_EQ(get_graphic_pixel(0, dst, 7, 7), GREEN);
    copy_graphic_block(0, dst, 6, 6, src, -3, -3, 5, 5);  // would land at 9, 9: off
    EXPECT_EQ(count(bmp(dst), GREEN), 4);
    std::vector<int> before = pixels(bmp(dst));
    // A width of 0 or a negative height copies nothing.
    copy_graphic_block(0, dst, 0, 0, src, 0, 0, 0, 5);
    copy_graphic_block(0, dst, 0, 0, src, 0, 0, 5, -1);
    copy_graphic_block(0, dst, INT_MAX, INT_MAX, src, 0, 0, INT_MAX, INT_MAX);
    copy_graphic_block(0, dst, 0, 0, src, INT_MAX, 0, INT_MAX, 1);
    // INT_MIN + INT_MAX is -1, so even this widest block ends to the left of column 0.
    copy_graphic_block(0, dst, INT_MIN, 0, src, 0, 0, INT_MAX, 1);
    EXPECT_EQ(pixels(bmp(dst)), before);
    // The width is first limited by the 8 columns of the source. Four of them fall left of the
    // destination, so source columns 4 to 7 land at x 0 to 3 and x 4 keeps its old colour.
    copy_graphic_block(0, dst, -4, 0, src, 0, 0, INT_MAX, 1);  // 4 of row 0
    EXPECT_EQ(get_graphic_pixel(0, dst, 3, 0), GREEN);
    EXPECT_EQ(get_graphic_pixel(0, dst, 4, 0), before[4]);
}

// A 3 x 1 source: red, green, blue from the left; put rotated and mirrored
// into a 9 x 9 graphic centred at (4, 4).
TEST_F(GeditTest, RotatedPutTurnsScalesAndMirrors) {
    // The centre is the middle pixel, so a plain put at (4, 4) has red at x 3 and blue at x 5. The
    // cases only have to follow these two ends.
    int src = create_graphic(3, 1, 1, 0, GREEN);
    put_graphic_pixel(0, src, 0, 0, RED);
    put_graphic_pixel(0, src, 2, 0, BLUE);
    int dst = create_graphic(9, 9, 0, 0, mask_color);
    // Angles are in thousandths of a degree, positive ones turn anticlockwise, and size is in
    // percent. In flags, 1 mirrors left to right, 2 top to bottom, and 3 does both.
    struct {
        const char* what;
        int angle, size, flags;
        int red_x, red_y, blue_x, blue_y;
    } cases[] = {
        {"plain", 0, 100, 0, 3, 4, 5, 4},
        {"mirrored left to right", 0, 100, 1, 5, 4, 3, 4},
        {"mirrored top to bottom (a row stays)", 0, 100, 2, 3, 4, 5, 4},
        {"both mirrors", 0, 100, 3, 5, 4, 3, 4},
        {"a quarter turn anticlockwise: left end at the bottom", 90000, 100, 0, 4, 5, 4, 3},
        {"a quarter turn clockwise", -90000, 100, 0, 4, 3, 4, 5},
        {"a whole turn", 360000, 100, 0, 3, 4, 5, 4},
        {"double size", 0, 200, 0, 2, 4, 6, 4},
    };
    for (const auto& c : cases) {
        // Without this, pixels left by one case could satisfy the checks of the next.
        clear_to_color(bmp(dst), mask_color);
        put_graphic_rotated_in_graphic(0, dst, src, 4, 4, c.angle, c.size, c.flags);
        EXPECT_EQ(get_graphic_pixel(0, dst, c.red_x, c.red_y), RED) << c.what;
        EXPECT_EQ(get_graphic_pixel(0, dst, c.blue_x, c.blue_y), BLUE) << c.what;
    }
    // Size 0 or less, missing graphics, far-off or huge puts: nothing.
    clear_to_color(bmp(dst), mask_color);
    put_graphic_rotated_in_graphic(0, dst, src, 4, 4, 0, 0, 0);
    put_graphic_rotated_in_graphic(0, dst, src, 4, 4, 0, -100, 0);
    put_graphic_rotated_in_graphic(0, dst, src + 10, 4, 4, 0, 100, 0);
    put_graphic_rotated_in_graphic(0, dst, src, INT_MAX, INT_MIN, INT_MIN, 100, 0);
    put_graphic_rotated_in_graphic(0, dst, src, 4, 4, INT_MAX, INT_MAX, 1);
    // -40000 is below -32768, the lowest whole number that Allegro's 16.16 fixed-point type can
    // hold, so an unchecked conversion would wrap.
    put_graphic_rotated_in_graphic(0, dst, src, -40000, 4, 0, 100, 0);
    // All 9 x 9 = 81 pixels still have the mask colour, so none of the six calls drew anything.
    EXPECT_EQ(count(bmp(dst), mask_color), 81);
}

TEST_F(GeditTest, BlendedPutsGoAtTheirPositionAndNeedMoreThanEightBits) {
    int dst = create_graphic(6, 6, 0, 0, makecol16(0, 0, 0));
    int src = create_graphic(2, 2, 0, 0, WHITE);
    // The blended puts look at this global as well as at the bitmaps. The end of the test sets it
    // to 8 and expects nothing to be drawn.
    current_depth = 16;
    put_graphic_translucent_in_graphic(0, dst, src, 3, 2, 0, 255);
    EXPECT_EQ(get_graphic_pixel(0, dst, 3, 2), WHITE);
    EXPECT_EQ(get_graphic_pixel(0, dst, 4, 3), WHITE);
    EXPECT_EQ(get_graphic_pixel(0, dst, 2, 2), makecol16(0, 0, 0));
    // The 2 x 2 source lands whole at (3, 2) to (4, 3). At level 255 the white arrives unmixed.
    EXPECT_EQ(count(bmp(dst), WHITE), 4);
    // Lit toward red at full level, at (0, 0).
    put_graphic_lit_in_graphic(0, dst, src, 0, 0, 255, 0, 0, 255);
    EXPECT_EQ(get_graphic_pixel(0, dst, 0, 0), RED);
    // Gouraud levels: 0 is the tint colour, 255 the sprite itself.
    put_graphic_gouraud_in_graphic(0, dst, src, 4, 4, 0, 0, 255, 0, 0, 0, 0);
    // The put at (4, 4) covers up to (5, 5). All four corner levels are 0, so the sprite's white
    // gives way fully to the blue tint.
    EXPECT_EQ(get_graphic_pixel(0, dst, 5, 5), BLUE);
    EXPECT_EQ(get_graphic_pixel(0, dst, 3, 5), makecol16(0, 0, 0));
    // Partly off the destination: clipped.
    clear_to_color(bmp(dst), makecol16(0, 0, 0));
    // Each of these four puts hangs over a different corner of the 6 x 6 graphic, so just one
    // pixel of each 2 x 2 source remains.
    put_graphic_translucent_in_graphic(0, dst, src, -1, -1, 0, 255);
    put_graphic_lit_in_graphic(0, dst, src, 5, -1, 255, 0, 0, 255);
    put_graphic_gouraud_in_graphic(0, dst, src, 5, 5, 0, 0, 255, 0, 0, 0, 0);
    put_graphic_gouraud_in_graphic(0, dst, src, -1, 5, 0, 0, 255, 0, 0, 0, 0);
    EXPECT_EQ(get_graphic_pixel(0, dst, 0, 0), WHITE);
    EXPECT_EQ(get_graphic_pixel(0, dst, 5, 0), RED);
    EXPECT_EQ(get_graphic_pixel(0, dst, 5, 5), BLUE);
    EXPECT_EQ(get_graphic_pixel(0, dst, 0, 5), BLUE);
    // 36 pixels less the four corners leaves 32 black ones.
    EXPECT_EQ(count(bmp(dst), makecol16(0, 0, 0)), 32);
    // Off the destination or overflowing: nothing.
    std::vector<int> before = pixels(bmp(dst));
    put_graphic_translucent_in_graphic(0, dst, src, INT_MAX, INT_MAX, 0, 255);
    put_graphic_lit_in_graphic(0, dst, src, INT_MIN, 0, 0, 0, 0, 255);
    // x 6 is the first column past the 6 x 6 destination, so this put misses by a single pixel.
    put_graphic_gouraud_in_graphic(0, dst, src, 6, 0, 0, 0, 0, 9, 9, 9, 9);
    EXPECT_EQ(pixels(bmp(dst)), before);
    current_depth = 8;
    // The position is inside and the pixels at (0, 4) and (1, 4) are black, so white would show.
    // Only the depth of 8 keeps it out.
    put_graphic_translucent_in_graphic(0, dst, src, 0, 4, 0, 255);
    EXPECT_EQ(pixels(bmp(dst)), before);
}

// -------------------------------------------------------- recolouring

TEST_F(GeditTest, RecolouringReplacesSwapsAndRemapsWithinTheTable) {
    int g = create_graphic(3, 2, 0, 0, RED);
    put_graphic_pixel(0, g, 0, 0, GREEN);
    put_graphic_pixel(0, g, 2, 1, BLUE);
    replace_graphic_color(0, g, RED, WHITE);
    // Of the 6 pixels one was made green and one blue, so 4 red ones turn white.
    EXPECT_EQ(count(bmp(g), WHITE), 4);
    EXPECT_EQ(count(bmp(g), RED), 0);
    // The swap has to decide each pixel from its old colour. Replacing green by blue and then blue
    // by green would leave both pixels green.
    swap_graphic_colors(0, g, GREEN, BLUE);
    EXPECT_EQ(get_graphic_pixel(0, g, 0, 0), BLUE);
    EXPECT_EQ(get_graphic_pixel(0, g, 2, 1), GREEN);
    std::vector<int> before = pixels(bmp(g));
    swap_graphic_colors(0, g, WHITE, WHITE);
    EXPECT_EQ(pixels(bmp(g)), before);

    // 8-bit: a 256-entry table; in 16 bits values past a short table stay.
    set_color_depth(8);
    int g8 = create_graphic(4, 1, 0, 0, 7);
    set_color_depth(16);
    put_graphic_pixel(0, g8, 3, 0, 200);
    std::vector<int> table(256);
    // A reversed table: 7 becomes 248 and 200 becomes 55.
    for (int i = 0; i < 256; i++) table[i] = 255 - i;
    remap_graphic_colors(0, g8, table.data(), 256);
    EXPECT_EQ(pixels(bmp(g8)), (std::vector<int>{248, 248, 248, 55}));
    // Entries 0 to 6 map to themselves and only 7 changes, to 99. Index 7 is the last one in a
    // table of 8, so it tests the upper limit.
    int short_table[8] = {0, 1, 2, 3, 4, 5, 6, 99};
    remap_graphic_colors(0, g8, short_table, 8);  // 248 and 55 are past it
    EXPECT_EQ(pixels(bmp(g8)), (std::vector<int>{248, 248, 248, 55}));
    put_graphic_pixel(0, g8, 0, 0, 7);
    remap_graphic_colors(0, g8, short_table, 8);
    EXPECT_EQ(get_graphic_pixel(0, g8, 0, 0), 99);
    // With no table, or one of length 0, the pixels stay as they are.
    remap_graphic_colors(0, g8, NULL, 256);
    remap_graphic_colors(0, g8, short_table, 0);
    EXPECT_EQ(get_graphic_pixel(0, g8, 0, 0), 99);
    // fill needs a mode.
    fill_graphic(0, g, GREEN);
    // The one green pixel is left from the swap above; the fill without a mode added none.
    EXPECT_EQ(count(bmp(g), GREEN), 1);
    open_mode(16, 16);
    fill_graphic(0, g, GREEN);
    EXPECT_EQ(count(bmp(g), GREEN), 6);
}

// ---------------------------------------------------------- background

TEST_F(GeditTest, BackgroundOperationsNeedAMode) {
    int g = create_graphic(4, 4, 2, 2, RED);
    // The buffer size is set although no mode is open, so a check of the size alone would let the
    // calls below through.
    buffer_width = buffer_height = 16;
    EXPECT_EQ(get_background_pixel(0, 0), 0);
    put_background_pixel(1, 1, RED);
    set_background_graphic(0, g);
    tile_background_graphic(0, g);
    put_graphic_on_background(0, g, 5, 5);
    put_graphic_rotated_on_background(0, g, 5, 5, 0, 100, 0, 0);
    clear_background();
    // Not one of the calls above made a background bitmap, although all were given valid
    // positions.
    EXPECT_EQ(background_bitmap, nullptr);
    open_mode(16, 16);
    // A missing graphic makes no background either.
    set_background_graphic(0, g + 1);
    EXPECT_EQ(background_bitmap, nullptr);
    // The first write in an open mode creates the background bitmap; up to here the pointer is
    // still null.
    put_background_pixel(2, 3, RED);
    ASSERT_NE(background_bitmap, nullptr);
    EXPECT_EQ(get_background_pixel(2, 3), RED);
    EXPECT_EQ(count(background_bitmap, RED), 1);
    // The valid range is 0 to 15, so 16 is the first column outside.
    put_background_pixel(16, 0, RED);
    put_background_pixel(-1, 0, RED);
    put_background_pixel(INT_MAX, INT_MIN, RED);
    EXPECT_EQ(count(background_bitmap, RED), 1);
    EXPECT_EQ(get_background_pixel(16, 0), 0);
    EXPECT_EQ(get_background_pixel(0, -1), 0);
    clear_bitmap(back_buffer);
    // A mark in the back buffer, to show that clear_background wipes that bitmap as well as the
    // background.
    putpixel(back_buffer, 0, 0, RED);
    clear_background();
    EXPECT_EQ(get_background_pixel(2, 3), 0);
    EXPECT_EQ(getpixel(back_buffer, 0, 0), 0);
    EXPECT_NE(background_bitmap, nullptr);  // cleared, not gone
}

TEST_F(GeditTest, BackgroundGraphicIsCentredAndCutOrPlacedAtTheOrigin) {
    open_mode(8, 6);
    int big = create_graphic(12, 10, 0, 0, RED);
    // A 12 x 10 graphic on an 8 x 6 buffer loses (12 - 8) / 2 = 2 columns on the left and (10 - 6)
    // / 2 = 2 rows at the top. Its own control point at (0, 0) plays no part.
    put_graphic_pixel(0, big, 2, 2, GREEN);  // lands at (0, 0)
    put_graphic_pixel(0, big, 9, 7, BLUE);   // lands at (7, 5)
    put_graphic_pixel(0, big, 1, 1, WHITE);  // cut off
    put_graphic_pixel(0, big, 5, 5, mask_color);
    set_background_graphic(0, big);
    EXPECT_EQ(get_background_pixel(0, 0), GREEN);
    EXPECT_EQ(get_background_pixel(7, 5), BLUE);
    EXPECT_EQ(count(background_bitmap, WHITE), 0);
    EXPECT_EQ(get_background_pixel(3, 3), 0);  // masked: the old background
    // 48 pixels less the green one, the blue one and the masked one.
    EXPECT_EQ(count(background_bitmap, RED), 8 * 6 - 3);
    int exact = create_graphic(8, 6, 4, 3, BLUE);
    put_graphic_pixel(0, exact, 0, 0, WHITE);
    // A graphic of the buffer's own size has no margin to cut or add, so its pixel (0, 0) stays at
    // (0, 0) and it covers the old picture completely.
    set_background_graphic(0, exact);
    EXPECT_EQ(get_background_pixel(0, 0), WHITE);
    int small = create_graphic(2, 2, 0, 0, GREEN);
    // (8 - 2) / 2 = 3 and (6 - 2) / 2 = 2 give the position.
    set_background_graphic(0, small);  // at (3, 2)
    EXPECT_EQ(get_background_pixel(3, 2), GREEN);
    EXPECT_EQ(get_background_pixel(4, 3), GREEN);
    EXPECT_EQ(count(background_bitmap, GREEN), 4);
}

TEST_F(GeditTest, TilingCoversTheBufferFromTheTopLeft) {
    // 7 x 5 is no multiple of the 3 x 2 tile, so the last column and the last row of tiles are cut
    // to one pixel.
    open_mode(7, 5);
    int tile = create_graphic(3, 2, 0, 0, RED);
    put_graphic_pixel(0, tile, 0, 0, GREEN);
    tile_background_graphic(0, tile);
    // The green corner of the tile must come back at x 0, 3 and 6 in rows 0, 2 and 4.
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++)
            EXPECT_EQ(get_background_pixel(x, y), (x % 3 == 0 && y % 2 == 0) ? GREEN : RED)
                << x << "," << y;
}

TEST_F(GeditTest, PutOnBackgroundUsesControlPointZeroUnlessUnset) {
    open_mode(20, 20);
    int g = create_graphic(4, 4, 1, 2, RED);
    // Control point 0 is (1, 2), so the top-left is 10 - 1 = 9 and 10 - 2 = 8, and the last pixel
    // is (12, 11).
    put_graphic_on_background(0, g, 10, 10);  // top-left at (9, 8)
    EXPECT_EQ(get_background_pixel(9, 8), RED);
    EXPECT_EQ(get_background_pixel(12, 11), RED);
    EXPECT_EQ(get_background_pixel(13, 11), 0);
    EXPECT_EQ(count(background_bitmap, RED), 16);
    // Point 0 with x 0xFFFF is "not set": centred, never 65535 pixels off.
    clear_bitmap(background_bitmap);
    // Written straight into the stored point, because create_graphic refuses a centre of -1, which
    // is what 0xFFFF is as a signed 16-bit value.
    find_graphic(&resources, 0, g)->points[0] = 0xFFFF;
    put_graphic_on_background(0, g, 10, 10);  // top-left at (8, 8)
    EXPECT_EQ(get_background_pixel(8, 8), RED);
    EXPECT_EQ(get_background_pixel(11, 11), RED);
    EXPECT_EQ(count(background_bitmap, RED), 16);
    // Without control points: centred too; and clipped at the edges.
    clear_bitmap(background_bitmap);
    BITMAP* plain = create_bitmap(4, 4);
    clear_to_color(plain, BLUE);
    int p = add_graphic_bitmap(plain);
    put_graphic_on_background(0, p, 0, 0);
    // Centred on (0, 0), the 4 x 4 graphic covers -2 to 1 both ways, so a 2 x 2 quarter is
    // visible.
    EXPECT_EQ(count(background_bitmap, BLUE), 4);
    put_graphic_on_background(0, p, INT_MIN, INT_MAX);
    put_graphic_on_background(0, g, INT_MAX, INT_MIN);
    EXPECT_EQ(count(background_bitmap, BLUE), 4);
    EXPECT_EQ(count(background_bitmap, RED), 0);
}

TEST_F(GeditTest, RotatedPutOnBackgroundClipsToTheRegionForThatPutOnly) {
    open_mode(20, 20);
    // The corners of a region belong to it: this one is x 0 to 9 and y 0 to 19.
    resources.regions[3] = {0, 0, 9, 19};
    int g = create_graphic(10, 4, 5, 2, RED);
    put_graphic_rotated_on_background(0, g, 10, 10, 0, 100, 0, 3);  // x 5..14
    // The put covers x 5 to 14, of which 5 to 9 are inside the region: 5 columns of 4 rows.
    EXPECT_EQ(count(background_bitmap, RED), 5 * 4);
    EXPECT_EQ(get_background_pixel(9, 10), RED);
    EXPECT_EQ(get_background_pixel(10, 10), 0);
    // Region 256 + 3 is region 3 (its low byte); 40 and -1 are the whole.
    clear_bitmap(background_bitmap);
    put_graphic_rotated_on_background(0, g, 10, 10, 0, 100, 0, 256 + 3);
    EXPECT_EQ(count(background_bitmap, RED), 20);
    clear_bitmap(background_bitmap);
    put_graphic_rotated_on_background(0, g, 10, 10, 0, 100, 0, 40);
    EXPECT_EQ(count(background_bitmap, RED), 40);
    // The region clip does not stay behind for the other operations.
    resources.regions[3] = {2, 2, 3, 3};
    // This put covers rows 8 to 11 and misses the small region, but it sets the clip that must be
    // gone for the next two calls.
    put_graphic_rotated_on_background(0, g, 10, 10, 0, 100, 0, 3);
    put_background_pixel(19, 19, GREEN);
    put_graphic_on_background(0, g, 10, 16);
    EXPECT_EQ(get_background_pixel(19, 19), GREEN);
    // The earlier puts reached only rows 8 to 11. Row 15 can be red only through the put at (10,
    // 16), which covers rows 14 to 17.
    EXPECT_EQ(get_background_pixel(14, 15), RED);
    // A region larger than the bitmap is cut to it.
    resources.regions[4] = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    put_graphic_rotated_on_background(0, g, 10, 2, 0, 100, 0, 4);
    EXPECT_EQ(get_background_pixel(10, 2), RED);
    put_graphic_rotated_on_background(0, g, 10, 10, 0, 0, 0, 0);  // size 0
}

TEST_F(GeditTest, GrabsCopyFromTheBackBufferClipped) {
    open_mode(10, 10);
    clear_to_color(back_buffer, BLUE);
    putpixel(back_buffer, 2, 3, RED);
    putpixel(back_buffer, 9, 9, GREEN);
    int g = create_graphic(4, 4, 0, 0, WHITE);
    // The area's top-left (2, 3) goes to the graphic's (0, 0). The green pixel at (9, 9) lies
    // outside, so the other 15 are blue.
    grab_buffer_area(0, g, 2, 3, 4, 4);
    EXPECT_EQ(get_graphic_pixel(0, g, 0, 0), RED);
    EXPECT_EQ(count(bmp(g), BLUE), 15);
    grab_buffer_area(0, g, 8, 8, INT_MAX, INT_MAX);  // a 2 x 2 corner
    EXPECT_EQ(get_graphic_pixel(0, g, 1, 1), GREEN);
    // Buffer pixel (8, 8) is blue and replaces the red from the first grab.
    EXPECT_EQ(get_graphic_pixel(0, g, 0, 0), BLUE);
    std::vector<int> before = pixels(bmp(g));
    grab_buffer_area(0, g, INT_MAX, INT_MAX, 4, 4);
    grab_buffer_area(0, g, INT_MIN, 0, INT_MAX, 4);
    EXPECT_EQ(pixels(bmp(g)), before);
    // The region's top-left corner into the graphic at (x, y).
    clear_to_color(bmp(g), WHITE);
    // A region of one pixel, the green one in the buffer's last corner.
    resources.regions[5] = {9, 9, 9, 9};
    grab_region_area(5, 0, g, 3, 3, 5, 5);
    EXPECT_EQ(get_graphic_pixel(0, g, 3, 3), GREEN);
    // The grab asks for 5 x 5, but the region starts on the buffer's last pixel, so just one of
    // the 16 pixels changes.
    EXPECT_EQ(count(bmp(g), WHITE), 15);
    grab_region_area(5, 0, g, 0, 0, 0, 5);
    // -1 and 33 name no region, and unlike the rotated put, a grab does not fall back to the whole
    // buffer.
    grab_region_area(-1, 0, g, 0, 0, 5, 5);
    grab_region_area(33, 0, g, 0, 0, 5, 5);
    grab_region_area(5, 0, g, INT_MAX, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(count(bmp(g), WHITE), 15);
    grab_region_area(256 + 5, 0, g, 0, 0, 1, 1);  // the low byte: region 5
    EXPECT_EQ(get_graphic_pixel(0, g, 0, 0), GREEN);
    // With the mode closed there is no buffer to copy from. The graphic itself lives on and must
    // keep its pixels.
    close_mode();
    grab_buffer_area(0, g, 0, 0, 4, 4);
    grab_region_area(0, 0, g, 0, 0, 4, 4);
    EXPECT_EQ(get_graphic_pixel(0, g, 0, 0), GREEN);
}

}  // namespace
