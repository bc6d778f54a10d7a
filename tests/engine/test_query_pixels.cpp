// Pixel collisions: both processes drawn as the screen shows them (size,
// rotation, mirrors) into the scratch bitmaps, compared pixel by pixel.
#include "query_test_util.h"

namespace {

class PixelTest : public QueryTest {
  protected:
    // 20 x 20, centred, transparent but for a 4 pixel band down its left edge.
    int left_band() {
        int g = create_graphic(20, 20, 10, 10, mask_color);
        rectfill(bmp(g), 0, 0, 3, 19, makecol16(0, 255, 0));
        return g;
    }
    // Self (pixel shape) is the band at (100, 100) drawn with flags, angle
    // and size, set by its own body so that its previous-frame copies hold
    // them; a 4 x 4 box stands at (ox, oy). Returns whether they collide.
    bool band_hits_box(int flags, int angle, int size, int ox, int oy) {
        reset_engine_records();
        int band = left_band();
        int box_g = create_graphic(4, 4, 2, 2, makecol16(255, 0, 0));
        Actor* box = new Actor("mal_box", ox, oy, box_g, SHAPE_BOX, 10);
        Actor* self = new Actor("control", 100, 100, band, SHAPE_PIXEL, 0);
        self->each_frame = [=](Actor* me) {
            me->flags = (uint8_t)flags;
            me->angle = angle;
            me->size = size;
        };
        run_frames(4);
        EXPECT_EQ(self->prev_flags, flags);
        EXPECT_EQ(self->prev_angle, angle);
        return find_collision(self, "mal_", 0) == box;
    }
};

TEST_F(PixelTest, RotatedScaledAndMirroredSpritesHitWhereTheyAreDrawn) {
    struct {
        const char* what;
        int flags, angle, size, ox, oy;
        bool hit;
    } cases[] = {
        {"plain: the band is at x 90..93, the box at 104..108", 0, 0, 100, 106, 100, false},
        {"plain: box over the band", 0, 0, 100, 92, 100, true},
        {"mirrored left to right: band at 106..109", FLAG_MIRROR_H, 0, 100, 106, 100, true},
        {"mirrored left to right: left edge now empty", FLAG_MIRROR_H, 0, 100, 92, 100, false},
        {"mirrored top to bottom: band stays left", FLAG_MIRROR_V, 0, 100, 92, 100, true},
        {"both mirrors: a half turn, band right", FLAG_MIRROR_H | FLAG_MIRROR_V, 0, 100, 106, 100,
         true},
        {"turned 90 degrees anticlockwise: band along the bottom", 0, 90000, 100, 100, 107, true},
        {"turned 90 degrees anticlockwise: top is empty", 0, 90000, 100, 100, 92, false},
        {"turned 90 degrees clockwise: band along the top", 0, -90000, 100, 100, 92, true},
        {"turned 90 degrees clockwise: bottom is empty", 0, -90000, 100, 100, 107, false},
        {"turned a half turn: band right", 0, 180000, 100, 106, 100, true},
        {"double size: band at 80..87", 0, 0, 200, 84, 100, true},
        {"normal size does not reach x 84", 0, 0, 100, 84, 100, false},
        {"half size: band at 95..96, box at 96..100", 0, 0, 50, 98, 100, true},
        {"half size: box right of the band", 0, 0, 50, 101, 100, false},
        {"translucent flags collide as opaque", FLAG_TRANSLUCENT, 0, 100, 92, 100, true},
        {"flags above 11 draw nothing: no pixel hit", 12, 0, 100, 92, 100, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(band_hits_box(c.flags, c.angle, c.size, c.ox, c.oy), c.hit) << c.what;
}

// In every depth: two solids overlap; a dot inside a hollow frame overlaps
// its box but no opaque pixel. In 8 bits the values 1 and 2 collide.
TEST_F(PixelTest, OpaquePixelsByTheDepthOfTheMode) {
    struct {
        int depth, mask, a, b;
    } depths[] = {
        {8, 0, 1, 2},
        {15, MASK_COLOR_15, 0x7C00, 0x001F},
        {16, MASK_COLOR_16, 0xF800, 0x0001},
        {24, MASK_COLOR_24, 0xFF0000, 0x0000FF},
        {32, MASK_COLOR_32, 0xFF0000, 0x000001},
    };
    for (const auto& d : depths) {
        SCOPED_TRACE(d.depth);
        reset_engine_records();
        reset_graphics();
        set_color_depth(d.depth);
        current_depth = d.depth;
        mask_color = d.mask;
        int one = create_graphic(10, 10, 5, 5, d.a);
        int two = create_graphic(10, 10, 5, 5, d.b);
        int hollow = create_graphic(10, 10, 5, 5, d.mask);
        rect(bmp(hollow), 0, 0, 9, 9, d.a);  // a frame around a hole
        int dot_g = create_graphic(2, 2, 1, 1, d.b);
        ASSERT_EQ(bitmap_color_depth(bmp(one)), d.depth);
        Actor* b = new Actor("mal_two", 103, 103, two, SHAPE_PIXEL, 10);
        Actor* self = new Actor("control", 100, 100, one, SHAPE_PIXEL, 0);
        Actor* h = new Actor("hollow", 100, 100, hollow, SHAPE_PIXEL, 0);
        Actor* dot = new Actor("dot", 100, 100, dot_g, SHAPE_PIXEL, 0);
        run_frames(3);
        EXPECT_EQ(find_collision(self, "mal_", 0), b);
        EXPECT_EQ(find_collision(dot, "hollow", 0), nullptr);
        EXPECT_EQ(find_collision(h, "dot", 0), nullptr);
        EXPECT_EQ(find_collision(h, "mal_", 0), b);  // the frame's right side
        EXPECT_EQ(bitmap_color_depth(collision_scratch[0]), d.depth);
    }
}

TEST_F(PixelTest, ModesOfOtherDepthsHaveNoPixelHits) {
    int g = create_graphic(10, 10, 5, 5, makecol16(255, 0, 0));
    Actor* other = new Actor("mal_x", 100, 100, g, SHAPE_PIXEL, 10);
    Actor* self = new Actor("control", 100, 100, g, SHAPE_PIXEL, 0);
    run_frames(3);
    EXPECT_EQ(find_collision(self, "mal_", 0), other);
    current_depth = DEPTH_NOT_SET;
    EXPECT_EQ(find_collision(self, "mal_", 0), nullptr);
    // A box shape on both sides needs no pixels.
    self->collision_shape = SHAPE_BOX;
    other->each_frame = [](Actor* me) { me->collision_shape = SHAPE_BOX; };
    run_frames(2);
    EXPECT_EQ(find_collision(self, "mal_", 0), other);
}

TEST_F(PixelTest, ScratchBitmapsGrowAndNeverShrink) {
    int small = create_graphic(6, 6, 3, 3, makecol16(255, 0, 0));
    int wide = create_graphic(40, 4, 20, 2, makecol16(255, 0, 0));
    int tall = create_graphic(4, 30, 2, 15, makecol16(255, 0, 0));
    Actor* a = new Actor("mal_small", 100, 100, small, SHAPE_PIXEL, 10);
    Actor* b = new Actor("mal_wide", 300, 100, wide, SHAPE_PIXEL, 10);
    Actor* c = new Actor("mal_tall", 500, 100, tall, SHAPE_PIXEL, 10);
    Actor* s1 = new Actor("p1", 100, 100, small, SHAPE_PIXEL, 0);
    Actor* s2 = new Actor("p2", 300, 100, wide, SHAPE_PIXEL, 0);
    Actor* s3 = new Actor("p3", 500, 100, tall, SHAPE_PIXEL, 0);
    run_frames(3);
    EXPECT_EQ(find_collision(s1, "mal_", 0), a);
    ASSERT_TRUE(collision_scratch[0] && collision_scratch[1]);
    EXPECT_EQ(collision_scratch[0]->w, 7);  // bounds 97..103 inclusive
    EXPECT_EQ(collision_scratch[0]->h, 7);
    EXPECT_EQ(find_collision(s2, "mal_", 0), b);
    EXPECT_EQ(collision_scratch[0]->w, 41);
    EXPECT_EQ(collision_scratch[0]->h, 7);  // the old height kept
    BITMAP* kept = collision_scratch[0];
    s1->collision_cursor = -1;  // as at a frame point
    EXPECT_EQ(find_collision(s1, "mal_", 0), a);
    EXPECT_EQ(collision_scratch[0], kept);  // smaller: reused as it is
    EXPECT_EQ(find_collision(s3, "mal_", 0), c);
    EXPECT_EQ(collision_scratch[0]->w, 41);
    EXPECT_EQ(collision_scratch[0]->h, 31);
    EXPECT_EQ(collision_scratch[1]->w, 41);
    EXPECT_EQ(collision_scratch[1]->h, 31);
}

TEST_F(PixelTest, AreaTooLargeForAScratchBitmapEndsTheWalk) {
    int g = create_graphic(100, 100, 50, 50, makecol16(255, 0, 0));
    Actor* other = new Actor("mal_huge", 100, 100, g, SHAPE_PIXEL, 10);
    Actor* self = new Actor("control", 100, 100, g, SHAPE_PIXEL, 0);
    auto huge = [](Actor* me) { me->size = 1000000; };
    other->each_frame = huge;
    self->each_frame = huge;
    run_frames(3);
    EXPECT_GT((int64_t)self->prev_bounds.x1 - self->prev_bounds.x0, 100000);
    self->collision_cursor = -1;
    EXPECT_EQ(find_collision(self, "mal_", 0), nullptr);
    EXPECT_EQ(collision_scratch[0], nullptr);
    (void)other;
}

}  // namespace

namespace {

class MouseTest : public PixelTest {
  protected:
    void TearDown() override {
        mouse_state.graphic = 0;
        mouse_state.x = mouse_state.y = 0;
        PixelTest::TearDown();
    }
    static void point_at(int x, int y) {
        mouse_state.graphic = 1;
        mouse_state.x = x;
        mouse_state.y = y;
    }
};

TEST_F(MouseTest, OnlyTheFrontMostBoxUnderThePointerCountsWithItsOwnPixel) {
    int band = left_band();  // box 90..110, opaque x 90..93
    int solid_g = create_graphic(10, 10, 5, 5, makecol16(0, 0, 255));
    Actor* p = new Actor("button", 100, 100, band, SHAPE_PIXEL, 0);
    Actor* behind = new Actor("panel", 100, 100, solid_g, SHAPE_PIXEL, 10);
    run_frames(3);
    point_at(91, 100);
    EXPECT_EQ(mouse_over_process(p), p);
    EXPECT_EQ(mouse_over_process(behind), nullptr);  // p is in front
    point_at(100, 100);                              // inside p's box, on a transparent pixel
    EXPECT_EQ(mouse_over_process(p), nullptr);
    point_at(130, 100);  // outside every box
    EXPECT_EQ(mouse_over_process(p), nullptr);
    point_at(90, 90);  // the box's corner, edges included
    EXPECT_EQ(mouse_over_process(p), p);
    // A process in front whose own pixel there is transparent still hides p.
    Actor* veil = new Actor("veil", 100, 100, left_band(), SHAPE_PIXEL, -10);
    veil->each_frame = [](Actor* me) { me->flags = FLAG_MIRROR_H; };
    run_frames(3);
    point_at(91, 100);
    EXPECT_EQ(mouse_over_process(p), nullptr);
    EXPECT_EQ(mouse_over_process(veil), nullptr);  // its pixel is clear there
    point_at(108, 100);
    EXPECT_EQ(mouse_over_process(veil), veil);
    ASSERT_TRUE(collision_scratch[2]);
    EXPECT_EQ(collision_scratch[2]->w, 1);
    // No pointer graphic, or no process: NULL.
    mouse_state.graphic = 0;
    EXPECT_EQ(mouse_over_process(veil), nullptr);
    point_at(108, 100);
    EXPECT_EQ(mouse_over_process(NULL), nullptr);
}

}  // namespace
