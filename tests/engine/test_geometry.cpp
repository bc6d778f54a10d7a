// Process geometry, frame-point geometry refresh and graphic lookup.
#include "engine_test_util.h"

namespace {

// The smallest process that can be created: body and draw_hook are empty, so the tests set the
// fields and call the geometry code themselves.
class Shape : public CPROCESS {
  public:
    Shape() {}
    void body() override {}
    void draw_hook(BITMAP*) override {}
};

// Collection 1 holds a 20 x 10 graphic at code 1, the same graphic with
// control point 0 at (0, 0) at code 2, with point 0 "not set" at code 3,
// and four 4 x 4 graphics at codes 11 to 14 for direction tables.
class Geometry : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Collection numbers start at 1 and the array at 0, so this is collection 1.
        CGRAPHICSET* set = &resources.collections[0];
        store_graphic(set, 1, create_bitmap_ex(16, 20, 10));
        // Room for one point, two 16-bit values. The memory is handed over with the graphic and
        // the test never frees it itself.
        uint16_t* pts = (uint16_t*)malloc(4);
        pts[0] = 0;
        pts[1] = 0;
        store_graphic_with_points(set, 2, create_bitmap_ex(16, 20, 10), pts, 1);
        uint16_t* unset = (uint16_t*)malloc(4);
        unset[0] = 0xFFFF;
        unset[1] = 0;
        store_graphic_with_points(set, 3, create_bitmap_ex(16, 20, 10), unset, 1);
        // Large on purpose: its corners lie some 200 pixels from the centre, so a turn of one
        // degree moves them by several pixels.
        store_graphic(set, 4, create_bitmap_ex(16, 400, 200));
        // Each width is twice the code (22, 24, 26, 28), so the width of a box tells which graphic
        // was used.
        for (int c = 11; c <= 14; c++) store_graphic(set, c, create_bitmap_ex(16, 2 * c, 4));
    }
    void TearDown() override {
        destroy_graphic_set(&resources.collections[0]);
        // destroy_graphic_set leaves this flag at 1. Because resources is shared by all tests, it
        // is reset by hand so that the next one finds the collection as new.
        resources.collections[0].initialised = 0;
        scroll_lookup_hook = NULL;
        EngineTest::TearDown();
    }
    Shape p;
};

void expect_bounds(const CPROCESS& p, int x0, int y0, int x1, int y1) {
    EXPECT_EQ(p.bounds.x0, x0);
    EXPECT_EQ(p.bounds.y0, y0);
    EXPECT_EQ(p.bounds.x1, x1);
    EXPECT_EQ(p.bounds.y1, y1);
}

TEST_F(Geometry, WorkedValues) {
    // Graphic 1 is 20 x 10, so at (100, 50) it spans 90 to 110 and 45 to 55. At 45 degrees it
    // reaches about 10.6 pixels each way and the box is rounded outward to 89 and 111. The radius
    // is half the shorter side of the box: 5 / 2 = 2 at size 50, 22 / 2 = 11 at 45 degrees.
    struct Case {
        int graphic, size, angle, flags;
        int x0, y0, x1, y1, radius, cox, coy;
    } cases[] = {
        {1, 100, 0, 0, 90, 45, 110, 55, 5, 0, 0},
        {1, 50, 0, 0, 95, 47, 105, 52, 2, 0, 0},
        {1, 100, 90000, 0, 95, 40, 105, 60, 5, 0, 0},
        {1, 100, 45000, 0, 89, 39, 111, 61, 11, 0, 0},
        {2, 100, 0, 0, 100, 50, 120, 60, 5, 10, 5},
        {2, 100, 0, FLAG_MIRROR_H, 80, 50, 100, 60, 5, -10, 5},
        {3, 100, 0, 0, 90, 45, 110, 55, 5, 0, 0},              // point 0 not set: centred
        {1, 100, 0, FLAG_MIRROR_V, 90, 45, 110, 55, 5, 0, 0},  // half turn, same box
        {1, 200, 0, 0, 80, 40, 120, 60, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "graphic " << c.graphic << " size " << c.size
                                          << " angle " << c.angle << " flags " << c.flags);
        // The same process serves all cases, so each field a case depends on is set again every
        // time.
        p.x = 100;
        p.y = 50;
        p.graphic = c.graphic;
        p.size = c.size;
        p.angle = c.angle;
        p.flags = c.flags;
        compute_bounds(&p);
        expect_bounds(p, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(p.radius, c.radius);
        EXPECT_EQ(p.centre_offset_x, c.cox);
        EXPECT_EQ(p.centre_offset_y, c.coy);
    }
}

TEST_F(Geometry, CornersOfAQuarterTurn) {
    p.x = 100;
    p.y = 50;
    p.graphic = 1;
    p.angle = 90000;
    compute_bounds(&p);
    // The corners keep the order of the unturned graphic: top-left, top-right, bottom-right,
    // bottom-left. The top-left at (-10, -5) from the centre turns anticlockwise to (-5, 10),
    // which is (95, 60).
    CPOINT want[4] = {{95, 60}, {95, 40}, {105, 40}, {105, 60}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(p.corners[i].x, want[i].x) << i;
        EXPECT_EQ(p.corners[i].y, want[i].y) << i;
    }
}

TEST_F(Geometry, AnglesAreTruncatedToWholeDegrees) {
    p.x = 100;
    p.y = 50;
    p.graphic = 4;
    // Two opposite corners are enough to notice any turn.
    auto box = [&](int angle) {
        p.angle = angle;
        compute_bounds(&p);
        return std::vector<int>{p.corners[0].x, p.corners[0].y, p.corners[2].x, p.corners[2].y};
    };
    EXPECT_EQ(box(1999), box(1000));
    EXPECT_NE(box(1000), box(0));
    EXPECT_EQ(box(999), box(0));
    // Truncation goes toward zero: -1999 counts as -1 degree, where rounding down would give -2.
    EXPECT_EQ(box(-1999), box(-1000));
    EXPECT_NE(box(-1000), box(1000));
    EXPECT_EQ(box(360000), box(0));
}

TEST_F(Geometry, FlipsMirrorControlPointZero) {
    // 20 x 10 with point 0 at (0, 0): flags 2 is a half turn; flags 3 both.
    p.x = 100;
    p.y = 50;
    p.graphic = 2;
    p.flags = 2;
    compute_bounds(&p);
    EXPECT_EQ(p.centre_offset_x, 10);  // qx mirrored, then the half turn
    EXPECT_EQ(p.centre_offset_y, -5);
    p.flags = 3;
    compute_bounds(&p);
    // With both flags the point is mirrored twice and is back at (0, 0). The centre is then (10,
    // 5) away, and the half turn makes that (-10, -5).
    EXPECT_EQ(p.centre_offset_x, -10);
    EXPECT_EQ(p.centre_offset_y, -5);
}

TEST_F(Geometry, DirectionTablePicksBySector) {
    // The first element is the number of codes that follow; four codes give sectors of 90 degrees.
    static const int table[] = {4, 11, 12, 13, 14};
    p.direction_table = table;
    p.x = 0;
    p.y = 0;
    struct {
        // The codes run clockwise from angle 0, so -90000 picks the second and 90000 the last.
        // 405000 is one turn plus 45000, and that boundary still belongs to the first.
        int angle, code;
    } cases[] = {{0, 11}, {90000, 14}, {-90000, 12}, {180000, 13}, {405000, 11}};
    for (auto c : cases) {
        p.angle = c.angle;
        compute_bounds(&p);
        EXPECT_EQ(p.bounds.x1 - p.bounds.x0, 2 * c.code) << c.angle;  // not rotated
        EXPECT_EQ(direction_table_code(table, c.angle), c.code);
    }
}

TEST_F(Geometry, UnusableDirectionTablesNameNoGraphic) {
    static const int empty[] = {0};
    static const int negative[] = {-3, 11, 12, 13};
    // More sectors than a turn has thousandths of a degree: 360000 / 360001 is 0 in whole numbers,
    // which cannot serve as a sector width.
    static const int huge[] = {360001, 11};
    // 360000 / 7 is 51428 with 4 left over, so angles at the very end of the turn could give index
    // 7, one past the last code.
    static const int odd[] = {7, 11, 12, 13, 14, 11, 12, 13};  // 360000 % 7 != 0
    EXPECT_EQ(direction_table_code(empty, 0), 0);
    EXPECT_EQ(direction_table_code(negative, 0), 0);
    EXPECT_EQ(direction_table_code(huge, 0), 0);
    for (int a = -360000; a <= 360000; a += 7) {
        int c = direction_table_code(odd, a);
        ASSERT_TRUE(c >= 11 && c <= 14) << a;
    }
    p.direction_table = empty;
    p.bounds = {1, 2, 3, 4};
    compute_bounds(&p);
    expect_bounds(p, 1, 2, 3, 4);
}

TEST_F(Geometry, MissingGraphicLeavesTheGeometry) {
    // Values that no graphic here would produce, so any recalculation shows.
    p.bounds = {1, 2, 3, 4};
    p.radius = 9;
    p.collection = 5;  // never loaded
    p.graphic = 1;
    compute_bounds(&p);
    expect_bounds(p, 1, 2, 3, 4);
    EXPECT_EQ(p.radius, 9);
    p.collection = 1;
    p.graphic = 99;  // empty entry
    compute_bounds(&p);
    expect_bounds(p, 1, 2, 3, 4);
}

TEST_F(Geometry, HugeSizesAndPositionsDoNotOverflow) {
    p.graphic = 1;
    p.x = 2000000000;
    p.y = -2000000000;
    p.size = 100000;
    // INT_MIN has no positive counterpart in an int, so turning its sign round would overflow.
    p.angle = INT_MIN;
    compute_bounds(&p);  // UBSan reports any signed overflow
    p.size = 0;
    p.x = p.y = 0;
    p.angle = 0;
    compute_bounds(&p);
    // Size 0 is computed, not skipped: the box shrinks to no width at all.
    EXPECT_EQ(p.bounds.x1 - p.bounds.x0, 0);
}

CSCROLL test_scroll;
// The hook ignores its arguments, so every lookup ends at the one scroll that the test fills in.
CSCROLL* lookup_test_scroll(CPROCESS*, int) {
    return &test_scroll;
}

TEST_F(Geometry, ScrollSpaceBoxes) {
    scroll_lookup_hook = lookup_test_scroll;
    test_scroll = CSCROLL{};
    test_scroll.back_graphic = 1;
    test_scroll.back_x = 640;
    test_scroll.back_y = 16;
    resources.regions[1] = CREGION{0, 0, 640, 320};
    p.coord_space = COORDS_SCROLL;
    p.region = 1;
    p.x = 700;
    p.y = 66;
    p.graphic = 1;
    compute_bounds(&p);
    // 700 - 640 = 60 and 66 - 16 = 50 give the centre of the box.
    expect_bounds(p, 50, 45, 70, 55);  // moved by minus the back-plane position
    EXPECT_EQ(p.corners[0].x, 690);    // corners stay in world coordinates
    // Once there is a front graphic its position is used in place of the back one: 700 - 600 = 100
    // and 66 - 0 = 66.
    test_scroll.front_graphic = 1;
    test_scroll.front_x = 600;
    test_scroll.front_y = 0;
    compute_bounds(&p);
    expect_bounds(p, 90, 61, 110, 71);
    test_scroll.camera = &p;  // the camera is centred on the region
    compute_bounds(&p);
    // The middle of the 640 x 320 region is (320, 160), whatever the positions of the planes.
    expect_bounds(p, 310, 155, 330, 165);
    // The regions are shared with other tests and TearDown does not restore them.
    resources.regions[1] = CREGION{0, 0, 1024, 768};
}

TEST_F(Geometry, FramePointFastPathOnlyMovesTheBox) {
    p.x = 100;
    p.y = 50;
    p.graphic = 1;
    frame_suspend(&p);
    expect_bounds(p, 90, 45, 110, 55);
    frame_resume(&p);
    CPOINT c0 = p.corners[0];
    p.x += 3;
    p.y -= 2;
    frame_suspend(&p);
    expect_bounds(p, 93, 43, 113, 53);
    // The box has moved by (3, -2) but the corners have not. This difference is what shows that
    // the short path was taken.
    EXPECT_EQ(p.corners[0].x, c0.x);
    EXPECT_EQ(p.corners[0].y, c0.y);
    // A changed size takes the full path.
    frame_resume(&p);
    p.size = 50;
    frame_suspend(&p);
    expect_bounds(p, 98, 45, 108, 50);
}

TEST_F(Geometry, FramePointWithoutGraphicKeepsTheGeometry) {
    p.bounds = {1, 2, 3, 4};
    frame_suspend(&p);
    expect_bounds(p, 1, 2, 3, 4);
    // The process is marked as framed even when there is no box to compute.
    EXPECT_TRUE(p.state_bits & STATE_FRAMED);
    p.graphic = 1;
    // The graphic is valid now, so it is the coordinate space alone that keeps the box from being
    // computed.
    p.coord_space = COORDS_UNDRAWN_NO_BOUNDS;
    frame_suspend(&p);
    expect_bounds(p, 1, 2, 3, 4);
}

TEST(Resources, FindGraphic) {
    CRESOURCES* r = &resources;
    EXPECT_EQ(find_graphic(r, 1, 0), nullptr);
    EXPECT_EQ(find_graphic(r, 1, -5), nullptr);
    EXPECT_EQ(find_graphic(r, 0, 5), nullptr);
    EXPECT_EQ(find_graphic(r, 1000, 5), nullptr);
    EXPECT_EQ(find_graphic(r, 1, 1000), nullptr);  // no system graphic yet
    EXPECT_EQ(find_graphic(r, 7, 5), nullptr);     // never initialised
    BITMAP* b = create_bitmap_ex(16, 4, 4);
    // The result is the entry's index plus 1, which leaves 0 free to mean refused.
    ASSERT_EQ(append_graphic(&r->system_graphics, b), 1u);
    EXPECT_EQ(find_graphic(r, 0, 1000)->bitmap, b);
    EXPECT_EQ(find_graphic(r, 555, 1000)->bitmap, b);
    // The set has 1024 entries, so 1000 + 1023 is the last code. An unused entry within the set is
    // still returned; only a code past the set gives NULL.
    EXPECT_NE(find_graphic(r, 0, 2023), nullptr);
    EXPECT_EQ(find_graphic(r, 0, 2024), nullptr);
    EXPECT_EQ(graphic_bitmap(3, 1000), b);
    // An unloaded collection's element gives an empty entry, not NULL.
    store_graphic(&r->collections[6], 5, create_bitmap_ex(16, 2, 2));
    destroy_graphic_set(&r->collections[6]);
    ASSERT_NE(find_graphic(r, 7, 5), nullptr);
    EXPECT_EQ(find_graphic(r, 7, 5)->bitmap, nullptr);
    destroy_graphic_set(&r->system_graphics);
    r->system_graphics.initialised = 0;
    r->collections[6].initialised = 0;
}

TEST(Resources, GraphicSetLimits) {
    CGRAPHICSET* set = new CGRAPHICSET;
    destroy_graphic_set(set);  // never initialised: nothing
    // Refused bitmaps stay the caller's.
    BITMAP* spare = create_bitmap_ex(8, 1, 1);
    // 1024 is the first index past the set.
    EXPECT_EQ(store_graphic(set, 1024, spare), 0);
    EXPECT_EQ(store_graphic(set, 5, NULL), 0);
    EXPECT_EQ(store_graphic_with_points(set, 5, spare, NULL, -1), 0);
    EXPECT_EQ(append_graphic(set, NULL), 0u);
    for (int i = 0; i < 1024; i++)
        ASSERT_EQ(append_graphic(set, create_bitmap_ex(8, 1, 1)), (uint32_t)i + 1);
    EXPECT_EQ(append_graphic(set, spare), 0u);
    // Every call refused this bitmap, so it has a single owner and is destroyed once, here.
    destroy_bitmap(spare);
    BITMAP* b = set->entries[10].bitmap;
    EXPECT_EQ(remove_graphic_bitmap(set, b), 1);
    EXPECT_EQ(set->entries[10].bitmap, nullptr);
    destroy_graphic_set(set);
    // Destroying empties the set but leaves it initialised, so it can be filled again as below.
    EXPECT_EQ(set->count, 0u);
    EXPECT_EQ(set->initialised, 1);
    // Sets filled by code keep count at 0; removal still finds the bitmap.
    BITMAP* c = create_bitmap_ex(8, 1, 1);
    store_graphic(set, 300, c);
    EXPECT_EQ(remove_graphic_bitmap(set, c), 1);
    delete set;
}

}  // namespace
