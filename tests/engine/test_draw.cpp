// Drawing processes on a memory back buffer, pixel for pixel.
#include "loop_test_util.h"

namespace {

// These are evaluated before any fixture sets a colour depth, so they use makecol16, which does
// not depend on it. The bitmaps are painted later with makecol at depth 16, and the two agree only
// while Allegro's 16-bit red, green and blue shifts stay unchanged in between.
const int RED = makecol16(255, 0, 0);
const int GREEN = makecol16(0, 255, 0);
const int BLUE = makecol16(0, 0, 255);
const int WHITE = makecol16(255, 255, 255);

// Without a control point the picture's middle lands on the position: 200 - 100 / 2 = 150 to 249
// across and 100 - 40 / 2 = 80 to 119 down. No quadrant is black or the mask colour, so the count
// must be the full 4000 pixels.
TEST_F(DrawTest, PlacesTheGraphicCentredOnItsPosition) {
    give(1, quadrant_bitmap(100, 40));
    CSITTER* p = sitter(200, 100);
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    CBOX b = changed_box(back_buffer, 0);
    EXPECT_EQ(150, b.x0);
    EXPECT_EQ(80, b.y0);
    EXPECT_EQ(249, b.x1);
    EXPECT_EQ(119, b.y1);
    EXPECT_EQ(100 * 40, b.count);
    EXPECT_EQ(RED, getpixel(back_buffer, 150, 80));
    EXPECT_EQ(GREEN, getpixel(back_buffer, 249, 80));
    EXPECT_EQ(BLUE, getpixel(back_buffer, 150, 119));
    EXPECT_EQ(WHITE, getpixel(back_buffer, 249, 119));
}

// Size is a percentage, applied around the position: 50 x 20 pixels, so 200 - 25 = 175 to 224 and
// 100 - 10 = 90 to 109. It is set after sitter() has computed the bounds, so the drawn box has to
// come from size itself.
TEST_F(DrawTest, HalfSizeCoversTheHalfBox) {
    give(1, quadrant_bitmap(100, 40));
    CSITTER* p = sitter(200, 100);
    p->size = 50;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    CBOX b = changed_box(back_buffer, 0);
    EXPECT_EQ(175, b.x0);
    EXPECT_EQ(90, b.y0);
    EXPECT_EQ(224, b.x1);
    EXPECT_EQ(109, b.y1);
}

TEST_F(DrawTest, ControlPointMovesThePicture) {
    // Four bytes hold one control point, an x, y pair of 16-bit values; the last argument of the
    // store call counts points, not values. Centred, the 20 x 10 picture would start at (90, 45)
    // instead of (100, 50).
    uint16_t* pts = (uint16_t*)malloc(4);
    pts[0] = 0;
    pts[1] = 0;
    ASSERT_EQ(1, store_graphic_with_points(&resources.collections[0], 1, quadrant_bitmap(20, 10),
                                           pts, 1));
    CSITTER* p = sitter(100, 50);
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    CBOX b = changed_box(back_buffer, 0);
    EXPECT_EQ(100, b.x0);  // point 0 at the position
    EXPECT_EQ(50, b.y0);
    EXPECT_EQ(119, b.x1);
    EXPECT_EQ(59, b.y1);
}

// Each mirror puts another quadrant at the top-left corner; the box stays.
TEST_F(DrawTest, MirrorsKeepThePlace) {
    struct {
        int flags;
        int top_left, top_right, bottom_left;
    } cases[] = {
        {0, RED, GREEN, BLUE},
        {FLAG_MIRROR_H, GREEN, RED, WHITE},
        {FLAG_MIRROR_V, BLUE, WHITE, RED},
        {FLAG_MIRROR_H | FLAG_MIRROR_V, WHITE, BLUE, GREEN},
    };
    give(1, quadrant_bitmap(100, 40));
    for (auto& c : cases) {
        SCOPED_TRACE(c.flags);
        clear_bitmap(back_buffer);
        // Every pass makes a new process; the earlier ones stay in owned but are not drawn, since
        // draw_process handles just the one it is given.
        CSITTER* p = sitter(200, 100);
        p->flags = (uint8_t)c.flags;
        draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
        CBOX b = changed_box(back_buffer, 0);
        EXPECT_EQ(150, b.x0);
        EXPECT_EQ(80, b.y0);
        EXPECT_EQ(249, b.x1);
        EXPECT_EQ(119, b.y1);
        // The samples lie two pixels inside the corners of the box 150..249 x 80..119, well within
        // one quadrant each.
        EXPECT_EQ(c.top_left, getpixel(back_buffer, 152, 82));
        EXPECT_EQ(c.top_right, getpixel(back_buffer, 247, 82));
        EXPECT_EQ(c.bottom_left, getpixel(back_buffer, 152, 117));
    }
}

// Angles are in thousandths of a degree and Allegro has 256 steps to a turn, so a step is about
// 1.4 degrees. 1000 gives 0.71 steps, cut to 0; 2000 gives 1.42, cut to 1; 90000 gives exactly 64.
// Rounding to the nearest step would already turn the picture at 1000 and fail the second part.
TEST_F(DrawTest, RotationRunsInAllegroStepsAnticlockwise) {
    give(1, quadrant_bitmap(100, 40));
    CSITTER* p = sitter(200, 100);
    p->angle = 0;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    // The unrotated picture is kept as a reference, because the back buffer is cleared and drawn
    // again for each angle.
    BITMAP* flat = create_bitmap(640, 480);
    blit(back_buffer, flat, 0, 0, 0, 0, 640, 480);

    // One degree is less than one step: the same picture.
    clear_bitmap(back_buffer);
    p->angle = 1000;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    // Equal counts over the whole buffer complement the loop below, which compares only a window
    // two pixels wider than the picture on each side: together they also rule out stray pixels
    // outside it.
    EXPECT_EQ(0, changed_box(back_buffer, 0).count - changed_box(flat, 0).count);
    for (int y = 78; y < 122; y++)
        for (int x = 148; x < 252; x++)
            ASSERT_EQ(getpixel(flat, x, y), getpixel(back_buffer, x, y)) << x << "," << y;

    // Two degrees turn one step: something moves.
    clear_bitmap(back_buffer);
    p->angle = 2000;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    int differ = 0;
    for (int y = 70; y < 130; y++)
        for (int x = 140; x < 260; x++)
            differ += getpixel(flat, x, y) != getpixel(back_buffer, x, y);
    EXPECT_GT(differ, 0);
    destroy_bitmap(flat);

    // A quarter turn anticlockwise: upright, the top-left red quadrant now
    // at the bottom left, green (top right) at the top left.
    clear_bitmap(back_buffer);
    p->angle = 90000;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    CBOX b = changed_box(back_buffer, 0);
    // The 100 x 40 box becomes 40 x 100 around (200, 100): 180..219 across, 50..149 down. One
    // pixel of slack allows for rounding at the rotated edges, and the colour samples lie about
    // five pixels inside so that it cannot affect them.
    EXPECT_NEAR(180, b.x0, 1);
    EXPECT_NEAR(219, b.x1, 1);
    EXPECT_NEAR(50, b.y0, 1);
    EXPECT_NEAR(149, b.y1, 1);
    EXPECT_EQ(GREEN, getpixel(back_buffer, 185, 55));
    EXPECT_EQ(RED, getpixel(back_buffer, 185, 145));
    EXPECT_EQ(WHITE, getpixel(back_buffer, 215, 55));
}

// Four solid graphics; the table {4, 1, 2, 3, 4}.
TEST_F(DrawTest, DirectionTablePicksByAngleWithoutTurning) {
    const int colors[4] = {RED, GREEN, BLUE, WHITE};
    for (int i = 0; i < 4; i++) give(i + 1, solid_bitmap(30, 10, colors[i]));
    // The first entry is the number of directions, the rest are graphic codes. Angle 0 takes the
    // first code and the following ones go clockwise, so -90000 picks 2, 180000 picks 3 and 90000
    // picks 4. Static storage keeps the table alive for the sitters, which outlast the test body
    // in owned.
    static const int table[] = {4, 1, 2, 3, 4};
    struct {
        // 405000 is a full turn plus 45 degrees, exactly halfway between the directions of codes 1
        // and 4. It checks both that angles wrap and that this tie goes to code 1.
        int angle, color;
    } cases[] = {{0, RED}, {90000, WHITE}, {-90000, GREEN}, {180000, BLUE}, {405000, RED}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.angle);
        clear_bitmap(back_buffer);
        CSITTER* p = sitter(100, 100);
        p->direction_table = table;
        p->angle = c.angle;
        draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
        CBOX b = changed_box(back_buffer, 0);
        // The span 85..114 is the unrotated width of 30. If the angle also turned the picture, it
        // would be about 10 wide at 90000.
        EXPECT_EQ(85, b.x0);  // not rotated: still 30 wide
        EXPECT_EQ(114, b.x1);
        EXPECT_EQ(c.color, getpixel(back_buffer, 100, 100));
    }
}

TEST_F(DrawTest, NegativeTableEntryMirrorsAndUnmirrors) {
    give(1, quadrant_bitmap(40, 20));
    // One direction whose entry is -1: graphic 1, mirrored horizontally. The sample at (82, 92)
    // lies in the top-left quadrant of the box 80..119 x 90..109, red when unmirrored.
    static const int table[] = {1, -1};
    CSITTER* p = sitter(100, 100);
    p->direction_table = table;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    EXPECT_EQ(GREEN, getpixel(back_buffer, 82, 92));  // mirrored left to right

    clear_bitmap(back_buffer);
    // The process's own mirror flag and the negative entry cancel out, so the two must be combined
    // as a toggle; merely setting the flag again would leave green here.
    p->flags = FLAG_MIRROR_H;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    EXPECT_EQ(RED, getpixel(back_buffer, 82, 92));
}

TEST_F(DrawTest, UnusableDirectionTablesDrawNothing) {
    // Graphic 1 exists and is also the sitter's own graphic, so falling back to it when the table
    // is refused would show up as red pixels.
    give(1, solid_bitmap(10, 10, RED));
    static const int empty[] = {0};
    static const int negative[] = {-3, 1, 1, 1};
    // INT_MIN has no positive counterpart in an int, so this entry cannot be negated to get a
    // graphic code and has to be refused first.
    static const int min_entry[] = {1, INT_MIN};
    for (const int* t : {empty, negative, min_entry}) {
        CSITTER* p = sitter(100, 100);
        p->direction_table = t;
        draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
        EXPECT_EQ(0, changed_box(back_buffer, 0).count);
    }
}

TEST_F(DrawTest, RegionClipIncludesItsRightAndBottomEdges) {
    give(1, solid_bitmap(40, 40, RED));
    // The last two numbers are edges that still belong to the region. The picture covers rows
    // 300..339, so row 320 is drawn and row 321 is not.
    resources.regions[1] = {0, 0, 640, 320};
    CSITTER* p = sitter(100, 320);
    p->region = 1;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    EXPECT_EQ(RED, getpixel(back_buffer, 100, 320));
    EXPECT_EQ(0, getpixel(back_buffer, 100, 321));
    EXPECT_EQ(300, changed_box(back_buffer, 0).y0);
    EXPECT_EQ(320, changed_box(back_buffer, 0).y1);

    // A region beyond the table clips to the whole buffer.
    clear_bitmap(back_buffer);
    p->region = 40;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    EXPECT_EQ(339, changed_box(back_buffer, 0).y1);
}

TEST_F(DrawTest, OtherTargetsAreNotClippedAndTakeTheOrigin) {
    give(1, solid_bitmap(10, 10, RED));
    // This region would hide the whole picture if it applied, but clipping to regions is for the
    // back buffer only. The origin is subtracted instead: 120 - 5 - 100 = 15 and 230 - 5 - 200 =
    // 25.
    resources.regions[1] = {0, 0, 1, 1};
    BITMAP* window = create_bitmap(50, 50);
    clear_bitmap(window);
    CSITTER* p = sitter(120, 230);
    p->region = 1;
    draw_process(p, window, DRAW_CURRENT, 100, 200);
    CBOX b = changed_box(window, 0);
    EXPECT_EQ(15, b.x0);
    EXPECT_EQ(25, b.y0);
    EXPECT_EQ(100, b.count);
    destroy_bitmap(window);
}

TEST_F(DrawTest, PreviousCopiesAndCentredSource) {
    give(1, solid_bitmap(10, 10, RED));
    give(2, solid_bitmap(20, 20, GREEN));
    CSITTER* p = sitter(300, 300);
    // The previous copies differ from the current fields in graphic, size of picture and place, so
    // reading any current one would move or recolour the result. The 20 x 20 picture at (50, 60)
    // starts at (40, 50).
    p->prev_collection = 1;
    p->prev_graphic = 2;
    p->prev_x = 50;
    p->prev_y = 60;
    p->prev_size = 100;
    p->prev_coord_space = COORDS_SCREEN;
    draw_process(p, back_buffer, DRAW_PREVIOUS, 0, 0);
    CBOX b = changed_box(back_buffer, 0);
    EXPECT_EQ(40, b.x0);
    EXPECT_EQ(50, b.y0);
    EXPECT_EQ(GREEN, getpixel(back_buffer, 50, 60));

    // DRAW_CENTRED ignores the position (300, 300) and uses the middle of the target: 11 / 2 = 5,
    // so the 10 pixel wide picture covers 0..9.
    BITMAP* box = create_bitmap(11, 11);
    clear_bitmap(box);
    draw_process(p, box, DRAW_CENTRED, 0, 0);
    EXPECT_EQ(0, changed_box(box, 0).x0);
    EXPECT_EQ(9, changed_box(box, 0).x1);
    destroy_bitmap(box);

    clear_bitmap(back_buffer);
    // The buffer is not cleared between these three calls, so the single count afterwards covers
    // them all.
    draw_process(p, back_buffer, 2, 0, 0);  // no such source
    draw_process(NULL, back_buffer, DRAW_CURRENT, 0, 0);
    draw_process(p, NULL, DRAW_CURRENT, 0, 0);
    EXPECT_EQ(0, changed_box(back_buffer, 0).count);
}

// Pictures that must not appear anywhere.
TEST_F(DrawTest, NothingIsDrawnForBadFlagsSpacesSizesOrPositions) {
    give(1, solid_bitmap(10, 10, RED));
    struct {
        const char* what;
        int flags, space, size, x;
    } cases[] = {
        {"flags 12", 12, COORDS_SCREEN, 100, 100},
        {"flags 200 translucent", 200, COORDS_SCREEN, 100, 100},
        {"undrawn", 0, COORDS_UNDRAWN, 100, 100},
        {"scroll without scrolls", 0, COORDS_SCROLL, 100, 100},
        {"size 0", 0, COORDS_SCREEN, 0, 100},
        {"negative size", 0, COORDS_SCREEN, -100, 100},
        {"wraps in fixed point", 0, COORDS_SCREEN, 100, 65536 + 100},
        {"huge size", 0, COORDS_SCREEN, 1000000000, 100},
    };
    // The position 65536 + 100 does not fit the 16-bit whole part of Allegro's fixed point
    // numbers; converted unchecked it would wrap to 100 and appear inside the buffer.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSITTER* p = sitter(c.x, 100);
        p->flags = (uint8_t)c.flags;
        p->coord_space = c.space;
        p->size = c.size;
        // sitter() computed the bounds before flags, space and size were set, so they are computed
        // again, as the frame point would do with the final values.
        compute_bounds(p);
        draw_process_on_back_buffer(p);
        EXPECT_EQ(0, changed_box(back_buffer, 0).count);
        // A refused process must be turned away before the translucent path allocates its scratch
        // bitmap; the row with flags 200 is there for this.
        EXPECT_EQ(nullptr, trans_scratch);
    }
}

// The lookup hook is a plain function pointer and can carry no state, so the scroll record lives
// at file scope. It outlives each test and has to be reset before use.
CSCROLL test_scroll;
CSCROLL* lookup_test_scroll(CPROCESS*, int) {
    return &test_scroll;
}

// On screen the position is the world position less the plane's offset. With the back plane that
// is 1100 - 1000 = 100 and 120 - 20 = 100; with the front plane 50 and 120. The camera ignores
// both and sits at (320, 160), the middle of region 1. The 10 x 10 picture starts 5 pixels before
// each.
TEST_F(DrawTest, ScrollSpaceFollowsThePlaneOrTheCamera) {
    give(1, solid_bitmap(10, 10, RED));
    scroll_lookup_hook = lookup_test_scroll;
    resources.regions[1] = {0, 0, 640, 320};
    test_scroll = CSCROLL();
    test_scroll.back_graphic = 1;
    test_scroll.back_x = 1000;
    test_scroll.back_y = 20;
    CSITTER* p = sitter(1100, 120);
    p->coord_space = COORDS_SCROLL;
    p->region = 1;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    EXPECT_EQ(95, changed_box(back_buffer, 0).x0);
    EXPECT_EQ(95, changed_box(back_buffer, 0).y0);

    // A front plane takes precedence.
    clear_bitmap(back_buffer);
    test_scroll.front_graphic = 2;
    test_scroll.front_x = 1050;
    test_scroll.front_y = 0;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    EXPECT_EQ(45, changed_box(back_buffer, 0).x0);
    EXPECT_EQ(115, changed_box(back_buffer, 0).y0);

    // The camera sits in the middle of its region.
    clear_bitmap(back_buffer);
    test_scroll.camera = p;
    draw_process(p, back_buffer, DRAW_CURRENT, 0, 0);
    EXPECT_EQ(315, changed_box(back_buffer, 0).x0);
    EXPECT_EQ(155, changed_box(back_buffer, 0).y0);
    // The record outlives the process, which is destroyed with the fixture, so the pointer must
    // not stay behind.
    test_scroll.camera = NULL;
}

// ---------------------------------------------------------------- translucency

// Components of a 16-bit pixel in 0..255.
struct CRGB {
    int r, g, b;
};
CRGB rgb16(int c) {
    return {getr16(c), getg16(c), getb16(c)};
}

TEST_F(DrawTest, TranslucentAtTheGlobalLevelBlendsInPlace) {
    const int back = makecol16(0, 0, 248);
    const int sprite = makecol16(248, 0, 0);
    clear_to_color(back_buffer, back);
    BITMAP* g = solid_bitmap(30, 20, sprite);
    putpixel(g, 0, 0, bitmap_mask_color(g));  // a hole stays background
    give(1, g);
    CSITTER* p = sitter(200, 100);
    p->flags = FLAG_TRANSLUCENT;
    translucency_level = 128;
    draw_process_on_back_buffer(p);

    CBOX b = changed_box(back_buffer, back);
    EXPECT_EQ(185, b.x0);  // where the opaque picture would be
    EXPECT_EQ(90, b.y0);
    EXPECT_EQ(214, b.x1);
    EXPECT_EQ(109, b.y1);
    EXPECT_EQ(30 * 20 - 1, b.count);
    EXPECT_EQ(back, getpixel(back_buffer, 185, 90));
    CRGB mid = rgb16(getpixel(back_buffer, 200, 100));
    // Red and blue have five bits, about 8 apart on the 0..255 scale, so the tolerance of 9 allows
    // one step of rounding.
    EXPECT_NEAR(124, mid.r, 9);  // half of each
    EXPECT_NEAR(124, mid.b, 9);
    EXPECT_EQ(0, mid.g);
    ASSERT_NE(nullptr, trans_scratch);
    // The scratch takes its size from the process's bounds, not from the picture. Both edges of
    // the bounds count, which makes it one pixel larger than the 30 x 20 graphic each way.
    EXPECT_EQ(31, trans_scratch->w);
    EXPECT_EQ(21, trans_scratch->h);

    // Level 0 leaves the background as it was.
    clear_to_color(back_buffer, back);
    translucency_level = 0;
    draw_process_on_back_buffer(p);
    EXPECT_EQ(0, changed_box(back_buffer, back).count);
}

TEST_F(DrawTest, OwnAlphaAndBlendMode) {
    const int back = makecol16(0, 0, 248);
    clear_to_color(back_buffer, back);
    give(1, solid_bitmap(10, 10, makecol16(248, 0, 0)));
    CSITTER* p = sitter(100, 100);
    p->flags = FLAG_OWN_ALPHA;
    // The fixture's global level is 127; using that instead of the process's alpha would leave red
    // near half and fail the check. A plain blend at 255 would wipe out the blue, so both channels
    // high means the mode was honoured too.
    p->alpha = 255;
    p->blend_mode = BLEND_ADD;
    draw_process_on_back_buffer(p);
    CRGB c = rgb16(getpixel(back_buffer, 100, 100));
    EXPECT_GT(c.r, 200);  // added over blue
    EXPECT_GT(c.b, 200);
}

TEST_F(DrawTest, TranslucentIsClippedToTheRegion) {
    const int back = makecol16(0, 0, 248);
    clear_to_color(back_buffer, back);
    give(1, solid_bitmap(20, 20, makecol16(248, 0, 0)));
    // The picture covers rows 90..109 and the region ends with row 100 included, so the
    // translucent path must clip exactly as the opaque one does.
    resources.regions[1] = {0, 0, 640, 100};
    CSITTER* p = sitter(50, 100);
    p->region = 1;
    p->flags = FLAG_TRANSLUCENT;
    draw_process_on_back_buffer(p);
    CBOX b = changed_box(back_buffer, back);
    EXPECT_EQ(90, b.y0);
    EXPECT_EQ(100, b.y1);
}

TEST_F(DrawTest, ScratchGrowsToExactlyTheLargerBounds) {
    CSITTER* p = sitter(0, 0, 0);
    // Bounds are set by hand to control the size: 0..19 is 20 pixels, as both edges count.
    p->bounds = {0, 0, 19, 9};
    prepare_trans_scratch(p);
    ASSERT_NE(nullptr, trans_scratch);
    ASSERT_NE(nullptr, trans_backdrop);
    EXPECT_EQ(20, trans_scratch->w);
    BITMAP* first = trans_scratch;
    p->bounds = {0, 0, 9, 4};  // smaller: kept
    prepare_trans_scratch(p);
    EXPECT_EQ(first, trans_scratch);
    p->bounds = {0, 0, 29, 4};  // wider: made again at exactly its size
    prepare_trans_scratch(p);
    EXPECT_EQ(30, trans_scratch->w);
    // The height drops from 10 to 5: the new scratch takes the requested size alone, not the
    // larger of old and new in each direction.
    EXPECT_EQ(5, trans_scratch->h);
    prepare_trans_scratch_full();
    EXPECT_EQ(640, trans_scratch->w);
    EXPECT_EQ(480, trans_backdrop->h);
    prepare_trans_scratch(NULL);
}

TEST_F(DrawTest, RepeatedBlenderIsSetOnce) {
    unsigned long before = blend_mode_library_calls;
    // SetUp has forgotten the blend mode, so this first call must reach the library; the identical
    // second one must not.
    set_blend_mode(0, 0, 0, 100, BLEND_TRANS);
    set_blend_mode(0, 0, 0, 100, BLEND_TRANS);
    // The low bytes of 256 and 356 are 0 and 100, which matches the state already set, so the
    // count stays at one.
    set_blend_mode(256, 0, 0, 356, 256);  // the same values taken as bytes
    EXPECT_EQ(before + 1, blend_mode_library_calls);
    set_blend_mode(0, 0, 0, 100, BLEND_MULTIPLY);
    set_blend_mode(0, 0, 0, 101, BLEND_MULTIPLY);
    // Changing the mode alone and then the alpha alone each costs one call, which brings the total
    // from one to three.
    EXPECT_EQ(before + 3, blend_mode_library_calls);

    // Two translucent processes with one alpha: at most one more call.
    give(1, solid_bitmap(10, 10, RED));
    CSITTER* a = sitter(100, 100);
    CSITTER* b = sitter(200, 100);
    a->flags = b->flags = FLAG_OWN_ALPHA;
    a->alpha = b->alpha = 77;
    before = blend_mode_library_calls;
    draw_process_on_back_buffer(a);
    draw_process_on_back_buffer(b);
    EXPECT_EQ(before + 1, blend_mode_library_calls);

    // After the state is forgotten (a mode set), the next draw sets it.
    forget_blend_mode();
    draw_process_on_back_buffer(a);
    EXPECT_EQ(before + 2, blend_mode_library_calls);
}

TEST_F(DrawTest, EightBitModesUseTheGlobalTable) {
    // The depth has to change before the bitmaps are made, because create_bitmap uses the current
    // one; the fixture's 16-bit back buffer is replaced for the same reason.
    set_color_depth(8);
    destroy_bitmap(back_buffer);
    back_buffer = create_bitmap(640, 480);
    clear_to_color(back_buffer, 10);
    current_depth = 8;
    PALETTE pal;
    for (int i = 0; i < 256; i++) pal[i] = {(unsigned char)(i % 64), 0, 0, 0};
    static COLOR_MAP table;
    for (int x = 0; x < 256; x++)
        for (int y = 0; y < 256; y++)  // every blend gives 99; colour 0 keeps what is under it
            table.data[x][y] = x == 0 ? (unsigned char)y : 99;
    // Allegro's color_map is global and TearDown does not restore it, so the old pointer is kept
    // and put back at the end.
    COLOR_MAP* old = color_map;
    color_map = &table;
    give(1, solid_bitmap(10, 10, 20));
    CSITTER* p = sitter(100, 100);
    p->flags = FLAG_OWN_ALPHA;
    p->blend_mode = BLEND_COLOR;
    unsigned long before = blend_mode_library_calls;
    draw_process_on_back_buffer(p);
    EXPECT_EQ(before, blend_mode_library_calls);
    EXPECT_EQ(99, getpixel(back_buffer, 100, 100));
    // Exactly the 10 x 10 picture changes. Any part of the scratch beyond it holds colour 0, for
    // which the table returns the background.
    EXPECT_EQ(100, count_color(back_buffer, 99));
    color_map = old;
    (void)pal;
    // TearDown resets the engine's depth but not Allegro's, so that is done here.
    set_color_depth(16);
}

// ---------------------------------------------------------------- pointer, frame

TEST_F(DrawTest, MousePointerAtItsOffsetsInItsRegion) {
    give(1, solid_bitmap(16, 16, GREEN));
    // Working on a copy leaves the global mouse record untouched for other tests.
    CMOUSE m = mouse_state;
    m.graphic = 1;
    m.collection = 1;
    m.x = 100;
    m.y = 50;
    // The offsets are added to the position to give the top-left corner: 100 - 8 = 92 and 50 - 8 =
    // 42. All 16 x 16 = 256 pixels show.
    m.draw_offset_x = -8;
    m.draw_offset_y = -8;
    draw_mouse_pointer(&m, back_buffer);
    CBOX b = changed_box(back_buffer, 0);
    EXPECT_EQ(92, b.x0);
    EXPECT_EQ(42, b.y0);
    EXPECT_EQ(256, b.count);

    clear_bitmap(back_buffer);
    // The pointer starts at (92, 42) and the region's edges are included, so a 4 x 4 corner
    // remains, ending at (95, 45).
    resources.regions[3] = {0, 0, 95, 45};
    m.region = 3;
    draw_mouse_pointer(&m, back_buffer);
    b = changed_box(back_buffer, 0);
    EXPECT_EQ(95, b.x1);
    EXPECT_EQ(45, b.y1);

    clear_bitmap(back_buffer);
    m.graphic = 7;  // no such graphic
    draw_mouse_pointer(&m, back_buffer);
    draw_mouse_pointer(NULL, back_buffer);
    EXPECT_EQ(0, changed_box(back_buffer, 0).count);
}

// The present hook is a plain function without a context argument, so it leaves the bitmap it
// received here for the test to compare.
BITMAP* presented = NULL;
int record_present(BITMAP* b) {
    presented = b;
    return 5;
}

TEST_F(DrawTest, PresentGoesThroughTheHook) {
    set_present_hook(record_present);
    present_frame();
    EXPECT_EQ(back_buffer, presented);
    // The hook is global and the fixture does not reset it, so it is removed here; the next call
    // then takes the path without a hook and only has to return.
    set_present_hook(NULL);
    present_frame();  // no screen: nothing to copy to
}

}  // namespace
