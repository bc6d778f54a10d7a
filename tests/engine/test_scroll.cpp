// Scroll planes: opening and closing, clamping and tiling, the incremental
// redraw through the scroll cache, front planes, layers and placement.
#include <random>

#include "media_test_util.h"

namespace {

struct Camera : CPROCESS {
    void body() override {}
    void draw_hook(BITMAP*) override {}
};

// The colour of a plane's pixel (x, y): every pixel differs and none is the
// mask colour.
int plane_color(int x, int y) {
    return makecol16((x * 7) & 255, (y * 5) & 255, 8 + (x / 37 + y / 29) % 200);
}

BITMAP* patterned(int w, int h) {
    BITMAP* b = create_bitmap(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) putpixel(b, x, y, plane_color(x, y));
    return b;
}

const int OUTSIDE = 0x1220;  // outside every region; no blue, unlike every plane pixel

class ScrollTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        back_buffer = create_bitmap(640, 480);
        clear_to_color(back_buffer, OUTSIDE);
        buffer_width = 640;
        buffer_height = 480;
        scroll_cache = NULL;
        for (int i = 0; i < MAX_REGIONS; i++) resources.regions[i] = CREGION{0, 0, 640, 480};
        resources.regions[1] = CREGION{0, 0, 640, 320};
        resources.regions[2] = CREGION{0, 320, 640, 480};
        scroll_draw_list.count = 0;
        for (int i = 0; i < MAX_SCROLLS; i++) {
            scrolls[i] = CSCROLL{};
            scrolls[i].camera = NULL;
        }
    }
    void TearDown() override {
        if (scroll_cache) destroy_bitmap(scroll_cache);
        scroll_cache = NULL;
        destroy_bitmap(back_buffer);
        back_buffer = NULL;
        MediaTest::TearDown();
    }
    // Puts bmp into collection 1 at code.
    void give_graphic(int code, BITMAP* bmp) {
        resources.collection_loaded[0] = 1;
        resources.collection_count = 1;
        ASSERT_TRUE(store_graphic(&resources.collections[0], code, bmp));
    }
    // Draws one frame of the scrolls as the draw pass does with no process.
    void draw_frame() {
        update_scrolls();
        int done = 1;
        draw_scroll_layers(0, &done);
    }
    // Checks that region r of the back buffer shows the plane g at the
    // scroll's position, tiled as its flags say, and rows below stay out.
    void expect_view(const CSCROLL& s, int gw, int gh, const char* what) {
        const CREGION& r = resources.regions[s.region];
        int bad = 0;
        for (int y = r.y0; y < r.y1 && bad < 3; y++)
            for (int x = r.x0; x < r.x1 && bad < 3; x++) {
                int64_t wx = (int64_t)x - r.x0 + s.back_x, wy = (int64_t)y - r.y0 + s.back_y;
                int gx = (int)(((wx % gw) + gw) % gw), gy = (int)(((wy % gh) + gh) % gh);
                int want = plane_color(gx, gy);
                if (getpixel(back_buffer, x, y) != want) {
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " for back " << s.back_x
                                  << "," << s.back_y;
                    bad++;
                }
            }
        for (int y = r.y1; y < 480; y++)
            for (int x = 0; x < 640; x += 7)
                if (getpixel(back_buffer, x, y) != OUTSIDE) {
                    ADD_FAILURE() << what << ": drew outside the region at " << x << "," << y;
                    return;
                }
    }
    int count_color(int color, int* min_x = NULL, int* max_x = NULL, int* min_y = NULL,
                    int* max_y = NULL) {
        int n = 0, x0 = 9999, x1 = -1, y0 = 9999, y1 = -1;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                if (getpixel(back_buffer, x, y) == color) {
                    n++;
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                    y1 = std::max(y1, y);
                }
        if (min_x) *min_x = x0, *max_x = x1, *min_y = y0, *max_y = y1;
        return n;
    }
};

TEST_F(ScrollTest, OpeningInstallsTheHooksAndListsByDepth) {
    pre_draw_hook = NULL;
    scroll_layer_hook = NULL;
    scroll_lookup_hook = NULL;
    open_scroll(0, 1, 1, 0, 1, 0x1F3);
    EXPECT_EQ(pre_draw_hook, &update_scrolls);
    EXPECT_EQ(scroll_layer_hook, &draw_scroll_layers);
    EXPECT_EQ(scroll_lookup_hook, &scroll_for_process);
    const CSCROLL& s = scrolls[0];
    EXPECT_EQ(s.z, 512);
    EXPECT_EQ(s.back_speed, 50);
    EXPECT_EQ(s.front_speed, 100);
    EXPECT_EQ(s.flags, (int8_t)0xF3);
    EXPECT_EQ(s.full_redraw, 1);
    ASSERT_EQ(scroll_draw_list.count, 1);

    scrolls[0].z = 100;
    open_scroll(5, 1, 1, 0, 1, 0);        // z 512: before the scroll of z 100
    open_scroll(256 + 7, 1, 1, 0, 1, 0);  // taken as 7; before 5 (equal z, later)
    open_scroll(20, 1, 1, 0, 1, 0);       // ignored
    open_scroll(-1, 1, 1, 0, 1, 0);       // ignored
    ASSERT_EQ(scroll_draw_list.count, 3);
    EXPECT_EQ(scroll_draw_list.entries[0], &scrolls[7]);
    EXPECT_EQ(scroll_draw_list.entries[1], &scrolls[5]);
    EXPECT_EQ(scroll_draw_list.entries[2], &scrolls[0]);

    // Reopening a listed scroll moves it rather than listing it twice, so
    // one close takes it off for good.
    open_scroll(0, 1, 1, 0, 1, 0);
    EXPECT_EQ(scroll_draw_list.count, 3);
    EXPECT_EQ(scroll_draw_list.entries[0], &scrolls[0]);
    close_scroll(0);
    EXPECT_EQ(scroll_draw_list.count, 2);
    for (int i = 0; i < scroll_draw_list.count; i++)
        EXPECT_NE(scroll_draw_list.entries[i], &scrolls[0]);
    close_scroll(0);
    EXPECT_EQ(scroll_draw_list.count, 2);
}

TEST_F(ScrollTest, ClosingEndsTheCamera) {
    Camera cam;
    open_scroll(2, 1, 1, 0, 1, 0);
    scrolls[2].camera = &cam;
    scrolls[2].back_x = 77;
    close_scroll(2);
    EXPECT_EQ(cam.status, STATUS_DEAD);
    EXPECT_EQ(scrolls[2].camera, (CPROCESS*)NULL);
    EXPECT_EQ(scrolls[2].back_x, 77);  // the record stays filled
    EXPECT_EQ(scroll_draw_list.count, 0);
}

TEST_F(ScrollTest, PlanesLargerThanTheRegionAreClamped) {
    give_graphic(1, patterned(640, 1600));
    open_scroll(0, 1, 1, 0, 1, 0);
    CSCROLL& s = scrolls[0];
    s.back_y = 2000;
    s.back_x = 5;
    update_scroll(&s);
    EXPECT_EQ(s.back_y, 1280);
    EXPECT_EQ(s.back_x, 0);
    EXPECT_EQ(s.flags, 0);
    s.back_y = -40;
    update_scroll(&s);
    EXPECT_EQ(s.back_y, 0);
    update_scroll(NULL);
}

TEST_F(ScrollTest, CameraFollowUsesThePlaneSpeeds) {
    give_graphic(1, patterned(4000, 4000));
    give_graphic(2, patterned(4000, 4000));
    open_scroll(0, 1, 1, 2, 1, 0);
    Camera cam;
    cam.x = 1001;
    cam.y = -300;
    scrolls[0].camera = &cam;
    update_scroll(&scrolls[0]);
    EXPECT_EQ(scrolls[0].back_x, 500);  // 50 %, truncated
    EXPECT_EQ(scrolls[0].back_y, 0);    // -150 clamped
    EXPECT_EQ(scrolls[0].front_x, 1001);
    cam.x = 0x7FFFFFFF;  // no overflow on the way
    scrolls[0].front_speed = 300;
    update_scroll(&scrolls[0]);
    EXPECT_EQ(scrolls[0].front_x, 4000 - 640);
}

TEST_F(ScrollTest, ANarrowPlaneIsTiledSideBySide) {
    give_graphic(1, patterned(320, 320));
    open_scroll(0, 1, 1, 0, 1, 0);
    draw_frame();
    EXPECT_EQ(scrolls[0].flags, SCROLL_TILE_BACK_X);
    expect_view(scrolls[0], 320, 320, "two tiles");
    EXPECT_EQ(getpixel(back_buffer, 0, 10), getpixel(back_buffer, 320, 10));
}

TEST_F(ScrollTest, EveryMovementShowsTheRightPicture) {
    struct Case {
        int gw, gh, flags;
    } planes[] = {
        {1000, 700, 0},                                      // clamped both ways
        {100, 90, SCROLL_TILE_BACK_X | SCROLL_TILE_BACK_Y},  // small tiles, jumps past a tile
        {640, 320, 0},                                       // exactly the region
        {700, 100, 0},                                       // tiled in y by itself
    };
    std::mt19937 rng(7);
    for (const Case& p : planes) {
        TearDown();  // each plane starts from a fresh fixture
        SetUp();
        give_graphic(1, patterned(p.gw, p.gh));
        open_scroll(0, 1, 1, 0, 1, p.flags);
        CSCROLL& s = scrolls[0];
        const int steps[][2] = {{0, 0},       {16, 0},  {-16, 0}, {0, 16},   {0, -16},
                                {5, -3},      {150, 0}, {0, -95}, {639, 0},  {640, 0},
                                {-2000, 319}, {1, 1},   {0, 0},   {-99, 101}};
        for (auto& st : steps) {
            s.back_x += st[0];
            s.back_y += st[1];
            draw_frame();
            expect_view(s, p.gw, p.gh, "step");
        }
        for (int i = 0; i < 40; i++) {
            s.back_x += (int)(rng() % 81) - 40;
            s.back_y += (int)(rng() % 61) - 30;
            draw_frame();
            expect_view(s, p.gw, p.gh, "random step");
        }
    }
}

TEST_F(ScrollTest, MovingSixteenPixelsRedrawsOnlyASeventeenPixelStrip) {
    BITMAP* g = patterned(640, 1600);
    give_graphic(1, g);
    open_scroll(0, 1, 1, 0, 1, 0);
    CSCROLL& s = scrolls[0];
    s.back_x = 0;
    s.back_y = 640;
    draw_frame();
    const int marker = makecol16(0, 0, 0);
    struct Case {
        int dx, dy, x0, x1, y0, y1;
    } cases[] = {
        {0, 16, 0, 639, 303, 319},  // view moves down: new rows at the bottom
        {0, -16, 0, 639, 0, 16},    // up: at the top
    };
    for (const Case& c : cases) {
        clear_to_color(g, marker);  // what is drawn from the graphic now shows
        s.back_x += c.dx;
        s.back_y += c.dy;
        draw_frame();
        int x0, x1, y0, y1;
        int n = count_color(marker, &x0, &x1, &y0, &y1);
        EXPECT_EQ(n, (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1)) << c.dy;
        EXPECT_EQ(x0, c.x0);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y0, c.y0);
        EXPECT_EQ(y1, c.y1);
        // Put the pattern back and redraw whole, as the next case's start.
        for (int y = 0; y < g->h; y++)
            for (int x = 0; x < g->w; x++) putpixel(g, x, y, plane_color(x, y));
        redraw_scroll(0);
        draw_frame();
        expect_view(s, 640, 1600, "redrawn");
    }
}

TEST_F(ScrollTest, SixteenPixelsSidewaysOnAWidePlane) {
    BITMAP* g = patterned(1280, 320);
    give_graphic(1, g);
    open_scroll(0, 1, 1, 0, 1, 0);
    scrolls[0].back_x = 320;
    draw_frame();
    const int marker = makecol16(0, 0, 0);
    clear_to_color(g, marker);
    scrolls[0].back_x += 16;
    draw_frame();
    int x0, x1, y0, y1;
    EXPECT_EQ(count_color(marker, &x0, &x1, &y0, &y1), 17 * 320);
    EXPECT_EQ(x0, 623);
    EXPECT_EQ(x1, 639);
    scrolls[0].back_x -= 32;
    draw_frame();
    count_color(marker, &x0, &x1, &y0, &y1);
    EXPECT_EQ(x0, 0);
}

TEST_F(ScrollTest, AStillPlaneIsOneCopyAndANewCacheRedrawsWhole) {
    BITMAP* g = patterned(640, 320);
    give_graphic(1, g);
    open_scroll(0, 1, 1, 0, 1, 0);
    draw_frame();
    ASSERT_TRUE(scroll_cache);
    const int marker = makecol16(0, 0, 0);
    clear_to_color(g, marker);
    clear_to_color(back_buffer, OUTSIDE);
    draw_frame();  // not moved: copied from the cache
    EXPECT_EQ(count_color(marker), 0);
    EXPECT_EQ(count_color(OUTSIDE), 640 * 160);

    // A mode set destroys the cache: the next drawing is whole.
    destroy_bitmap(scroll_cache);
    scroll_cache = NULL;
    draw_frame();
    EXPECT_EQ(count_color(marker), 640 * 320);
}

TEST_F(ScrollTest, FrontPlaneIsMaskedOverTheBackPlane) {
    give_graphic(1, patterned(640, 320));
    BITMAP* front = create_bitmap(100, 50);
    clear_to_color(front, MASK_COLOR_16);
    rectfill(front, 0, 0, 9, 9, makecol16(255, 255, 255));
    give_graphic(2, front);
    open_scroll(0, 1, 1, 2, 1, 0);
    scrolls[0].front_x = 30;
    scrolls[0].front_y = 5;
    draw_frame();
    EXPECT_EQ(scrolls[0].flags, SCROLL_TILE_FRONT_X | SCROLL_TILE_FRONT_Y);
    // Tiles every 100 x 50, starting at (-30, -5).
    const int white = makecol16(255, 255, 255);
    EXPECT_EQ(getpixel(back_buffer, 70, 45), white);
    EXPECT_EQ(getpixel(back_buffer, 79, 54), white);
    EXPECT_EQ(getpixel(back_buffer, 570, 295), white);
    EXPECT_EQ(getpixel(back_buffer, 80, 45), plane_color(80, 45));  // masked: back shows
    EXPECT_EQ(count_color(OUTSIDE), 640 * 160);

    // A front plane in another colour depth is not drawn.
    BITMAP* deep = create_bitmap_ex(32, 100, 50);
    clear_to_color(deep, makecol32(255, 255, 255));
    give_graphic(2, deep);
    scrolls[0].front_x = 0;
    redraw_scroll(0);
    draw_frame();
    EXPECT_EQ(count_color(white), 0);
}

TEST_F(ScrollTest, PlanesWithoutAreaOrGraphicDrawNothing) {
    BITMAP* empty = create_bitmap(0, 0);
    if (empty) give_graphic(1, empty);
    open_scroll(0, 1, 1, 3, 1, 0);
    open_scroll(1, 1, 0, -2, 1, 0);
    open_scroll(2, 7, 9, 9, 1, 0);  // no such collection
    draw_frame();
    EXPECT_EQ(count_color(OUTSIDE), 640 * 480);
    EXPECT_EQ(scrolls[0].flags, 0);
}

TEST_F(ScrollTest, LayersAreDrawnBehindProcessesOfEqualOrLowerDepth) {
    give_graphic(1, patterned(640, 320));
    open_scroll(0, 1, 1, 0, 1, 0);
    open_scroll(1, 1, 1, 0, 2, 0);
    scrolls[0].z = 700;  // listed first as opened at 512; the list keeps its order
    scrolls[1].z = 100;
    update_scrolls();
    int done = 0;
    draw_scroll_layers(800, &done);  // a process above both: nothing yet
    EXPECT_EQ(done, 0);
    EXPECT_EQ(count_color(OUTSIDE), 640 * 480);
    draw_scroll_layers(512, &done);  // scroll 1 (listed first, z 100) is below: stop
    EXPECT_EQ(done, 0);
    EXPECT_EQ(count_color(OUTSIDE), 640 * 480);

    // The end of the pass draws what is left.
    done = 1;
    draw_scroll_layers(512, &done);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(count_color(OUTSIDE), 0);
}

TEST_F(ScrollTest, AScrollAt512IsBehindAProcessAt512) {
    give_graphic(1, patterned(640, 320));
    open_scroll(0, 1, 1, 0, 1, 0);
    update_scrolls();
    int done = 0;
    draw_scroll_layers(513, &done);
    EXPECT_EQ(done, 0);
    draw_scroll_layers(512, &done);
    EXPECT_EQ(done, 1);
    EXPECT_NE(count_color(OUTSIDE), 640 * 480);
}

TEST_F(ScrollTest, AProcessIsPlacedByTheLaterScrollOfItsRegion) {
    give_graphic(1, patterned(2000, 2000));
    open_scroll(3, 1, 1, 0, 1, 0);
    open_scroll(4, 1, 1, 0, 1, 0);  // goes before 3 in the list
    open_scroll(5, 1, 1, 0, 2, 0);
    Camera p, other;
    EXPECT_EQ(scroll_for_process(&p, 1), &scrolls[3]);
    EXPECT_EQ(scroll_for_process(&p, 2), &scrolls[5]);
    EXPECT_EQ(scroll_for_process(&p, 9), (CSCROLL*)NULL);
    // The walk stops at the scroll the process is the camera of.
    scrolls[4].camera = &p;
    EXPECT_EQ(scroll_for_process(&p, 1), &scrolls[4]);
    EXPECT_EQ(scroll_for_process(&other, 1), &scrolls[3]);
    // The scroll is updated before it is returned.
    scrolls[3].back_x = -50;
    scroll_for_process(&other, 1);
    EXPECT_EQ(scrolls[3].back_x, 0);
}

TEST_F(ScrollTest, ADestroyedCameraIsForgotten) {
    open_scroll(0, 1, 1, 0, 1, 0);
    {
        Camera cam;
        scrolls[0].camera = &cam;
    }
    EXPECT_EQ(scrolls[0].camera, (CPROCESS*)NULL);
    update_scroll(&scrolls[0]);
}

}  // namespace
