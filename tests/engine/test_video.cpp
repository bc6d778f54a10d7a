// The mode table, the mode set with its fallback chain (against a pretend
// platform), the back buffer and the display settings.
#include <string.h>

#include <string>
#include <vector>

#include "loop_test_util.h"

namespace {

// Runs the mode set against a pretend platform made of plain functions put into video_platform.
// These read globals that say which desktop exists and which tries are accepted, and they log each
// try with the colour depth current at that moment, so the tests can check the order of the
// fallbacks as well as the result. The fixture swaps the platform in after the base set-up and
// puts the real one back before the base teardown, since settings and bitmaps are global.
struct CTRY {
    int card, depth;
    bool operator==(const CTRY& o) const { return card == o.card && depth == o.depth; }
};
std::ostream& operator<<(std::ostream& os, const CTRY& t) {
    return os << "{" << t.card << "," << t.depth << "}";
}

// The pretend platform: a desktop, which tries succeed, and what was tried.
std::vector<CTRY> tries;
int desktop_w = 1024, desktop_h = 768, desktop_depth = 24, desktop_ok = 1;
int accept_card = -1, accept_depth = -1;  // -1: any
bool refuse_all = false;
GFX_DRIVER pretend_driver;

int pretend_set_gfx_mode(int card, int w, int h, int, int) {
    // Logged before a try can be refused. The depth is not an argument, so the caller must have
    // set the colour depth before this call for the entry to match the mode it wants.
    tries.push_back({card, get_color_depth()});
    gfx_driver = NULL;
    if (refuse_all || (accept_card >= 0 && card != accept_card) ||
        (accept_depth >= 0 && get_color_depth() != accept_depth))
        return -1;
    memset(&pretend_driver, 0, sizeof pretend_driver);
    pretend_driver.w = w;
    pretend_driver.h = h;
    gfx_driver = &pretend_driver;
    return 0;
}
int pretend_desktop(int* w, int* h) {
    *w = desktop_w;
    *h = desktop_h;
    // The size is written even on failure, so a test can give a large desktop that the caller must
    // ignore.
    return desktop_ok ? 0 : -1;
}
int pretend_depth() {
    return desktop_depth;
}
// Stands for a platform without video memory: the back buffer then has to come from ordinary
// memory.
BITMAP* no_video_bitmap(int, int) {
    return NULL;
}

class VideoTest : public EngineTest {
  protected:
    CVIDEOPLATFORM saved;
    void SetUp() override {
        EngineTest::SetUp();
        saved = video_platform;
        video_platform = {pretend_set_gfx_mode, pretend_desktop, pretend_depth, no_video_bitmap};
        tries.clear();
        desktop_w = 1024, desktop_h = 768, desktop_depth = 24, desktop_ok = 1;
        accept_card = accept_depth = -1;
        refuse_all = false;
        destroy_mode_bitmaps();
        requested_depth = 16;
        requested_display_kind = DISPLAY_WINDOWED;
        video_ready = 0;
        palette_from_program = 0;  // the pretend driver has no palette to set
    }
    void TearDown() override {
        // The bitmaps go while the pretend platform is still in place, and gfx_driver is cleared
        // because it may point at pretend_driver.
        destroy_mode_bitmaps();
        gfx_driver = NULL;
        video_platform = saved;
        video_ready = 0;
        current_depth = DEPTH_NOT_SET;
        current_display_kind = DEPTH_NOT_SET;
        set_color_depth(16);
        EngineTest::TearDown();
    }
};

TEST(ModeTable, SizesAndOutOfRangeNumbers) {
    const int sizes[11][2] = {{320, 200}, {320, 240}, {320, 400}, {360, 240},
                              {360, 360}, {376, 282}, {400, 300}, {640, 400},
                              {640, 480}, {800, 600}, {1024, 768}};
    for (int m = 0; m < 11; m++) {
        int mode = m, w = 0, h = 0;
        mode_resolution(&mode, &w, &h);
        EXPECT_EQ(m, mode);
        EXPECT_EQ(sizes[m][0], w);
        EXPECT_EQ(sizes[m][1], h);
    }
    for (int bad : {11, -1, 1000, INT_MIN}) {
        int mode = bad, w = 0, h = 0;
        mode_resolution(&mode, &w, &h);
        // The mode is passed by address and corrected to 0, so the caller sees which mode it
        // really gets; 11 is the first number past the table.
        EXPECT_EQ(0, mode);
        EXPECT_EQ(320, w);
        EXPECT_EQ(200, h);
    }
}

// Taken as the test program starts, before any test has opened a mode.
const int start_depth = get_video_depth();
const int start_display_kind = get_display_kind();

TEST_F(VideoTest, StartValuesAndDepthRequests) {
    EXPECT_EQ(DEPTH_NOT_SET, start_depth);
    EXPECT_EQ(DEPTH_NOT_SET, start_display_kind);
    struct {
        int asked, got;
    } depths[] = {{15, 15}, {16, 16}, {24, 24}, {32, 32}, {12, 8}, {8, 8}, {-16, 8}};
    for (auto& d : depths) {
        request_color_depth(d.asked);
        EXPECT_EQ(d.got, requested_depth) << d.asked;
    }
}

TEST_F(VideoTest, WindowAt16OpensWithBufferAndRegionZero) {
    // Odd values, so that the checks below prove the mode set rewrote region 0. Its right and
    // bottom bounds become 640 and 480, the full size and not the last pixel.
    resources.regions[0] = {5, 5, 6, 6};
    ASSERT_EQ(1, set_video_mode(8));
    EXPECT_EQ((std::vector<CTRY>{{2, 16}}), tries);
    EXPECT_EQ(1, video_ready);
    EXPECT_EQ(16, get_video_depth());
    EXPECT_EQ(DISPLAY_WINDOWED, get_display_kind());
    EXPECT_EQ(8, get_video_mode());
    ASSERT_NE(nullptr, back_buffer);
    EXPECT_EQ(640, back_buffer->w);
    EXPECT_EQ(480, back_buffer->h);
    EXPECT_EQ(16, bitmap_color_depth(back_buffer));
    EXPECT_EQ(640 * 480 * 2, buffer_bytes);
    EXPECT_EQ(0, resources.regions[0].x0);
    EXPECT_EQ(640, resources.regions[0].x1);
    EXPECT_EQ(480, resources.regions[0].y1);
    EXPECT_EQ(MASK_COLOR_16, mask_color);
}

TEST_F(VideoTest, SameSettingsTwiceKeepTheBitmaps) {
    ASSERT_EQ(1, set_video_mode(8));
    ASSERT_EQ(1, ensure_background());
    BITMAP* buffer = back_buffer;
    BITMAP* background = background_bitmap;
    // 0 here means that nothing had to be done. A failed set also returns 0, and video_ready,
    // still 1, tells the two apart.
    EXPECT_EQ(0, set_video_mode(8));
    EXPECT_EQ(buffer, back_buffer);
    EXPECT_EQ(background, background_bitmap);
    EXPECT_EQ(1u, tries.size());
    EXPECT_EQ(1, video_ready);

    // Another kind asked for: the mode is set again, in full screen.
    request_display_kind(DISPLAY_FULLSCREEN);
    EXPECT_EQ(1, set_video_mode(8));
    EXPECT_EQ(DISPLAY_FULLSCREEN, get_display_kind());
    EXPECT_EQ(nullptr, background_bitmap);
    EXPECT_EQ(2u, tries.size());
}

TEST_F(VideoTest, OutOfRangeModesOpen320x200) {
    for (int m : {11, -1}) {
        destroy_mode_bitmaps();
        set_video_mode(m);
        EXPECT_EQ(0, get_video_mode());
        EXPECT_EQ(320, buffer_width);
        EXPECT_EQ(200, buffer_height);
        EXPECT_EQ(320, pretend_driver.w);
    }
}

TEST_F(VideoTest, ScreenAndBufferOfDifferentModes) {
    // Mode 9 gives the 800 x 600 screen and mode 8 the 640 x 480 buffer. Only the screen counts as
    // video memory, 800 * 600 * 2 = 960000 bytes, since the buffer is an ordinary bitmap here.
    ASSERT_EQ(1, set_screen_and_buffer_modes(9, 8));
    EXPECT_EQ(800, pretend_driver.w);
    EXPECT_EQ(640, back_buffer->w);
    EXPECT_EQ(800 * 600 * 2, video_bytes_used);
}

TEST_F(VideoTest, SmallOrUnknownDesktopForcesFullScreen) {
    // A desktop just as large as the mode is not enough for a window.
    desktop_w = 640, desktop_h = 480;
    set_video_mode(8);
    EXPECT_EQ(DISPLAY_FULLSCREEN, tries.at(0).card);
    EXPECT_EQ(DISPLAY_FULLSCREEN, get_display_kind());

    destroy_mode_bitmaps();
    tries.clear();
    // The window is asked for again, because a mode set can leave the kind it last tried as the
    // request.
    requested_display_kind = DISPLAY_WINDOWED;
    desktop_ok = 0, desktop_w = 4000, desktop_h = 4000;
    set_video_mode(8);
    EXPECT_EQ(DISPLAY_FULLSCREEN, tries.at(0).card);

    // A desktop larger than the picture keeps the window.
    destroy_mode_bitmaps();
    tries.clear();
    requested_display_kind = DISPLAY_WINDOWED;
    desktop_ok = 1, desktop_w = 1024, desktop_h = 768;
    set_video_mode(8);
    EXPECT_EQ(DISPLAY_WINDOWED, tries.at(0).card);
}

TEST_F(VideoTest, FallbackChains) {
    struct {
        const char* what;
        int depth, kind, desktop_depth;
        std::vector<CTRY> expected;
    } cases[] = {
        {"full screen 16", 16, 1, 24, {{1, 16}, {1, 15}, {2, 15}}},
        {"window 32 on a 16-bit desktop", 32, 2, 16, {{2, 16}, {2, 15}}},
        {"full screen 32 on a 32-bit desktop", 32, 1, 32, {{1, 32}, {1, 24}, {1, 32}, {2, 32}}},
        {"full screen 24 on a 16-bit desktop", 24, 1, 16, {{1, 24}, {1, 16}, {1, 15}, {2, 15}}},
        {"window 8", 8, 2, 24, {{2, 8}}},
        {"window 24 on a 24-bit desktop", 24, 2, 24, {{2, 24}, {2, 16}, {2, 15}}},
    };
    // With each try refused, the whole chain is logged. Card 1 is full screen and 2 a window. A
    // 16-bit full screen goes to 15 bits, then to a 15-bit window; a 32-bit window on a 16-bit
    // desktop starts at 16; 8 bits has no fallback.
    refuse_all = true;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        tries.clear();
        // Both are set for each case, since the case before left its last try behind: after the
        // first one, depth 15 and a window.
        requested_depth = c.depth;
        requested_display_kind = c.kind;
        desktop_depth = c.desktop_depth;
        EXPECT_EQ(0, set_video_mode(8));
        EXPECT_EQ(c.expected, tries);
        EXPECT_EQ(0, video_ready);
        EXPECT_EQ(nullptr, back_buffer);
        // The last values tried stay requested.
        EXPECT_EQ(c.expected.back().depth, requested_depth);
        EXPECT_EQ(c.expected.back().card, requested_display_kind);
    }
}

TEST_F(VideoTest, FallbackEndsAtTheFirstAcceptedTry) {
    requested_depth = 16;
    requested_display_kind = DISPLAY_FULLSCREEN;
    // Both full-screen tries are refused, so the third, the 15-bit window, is the first to pass,
    // and the settings report its values rather than those asked for.
    accept_card = DISPLAY_WINDOWED;  // the platform has no full screen
    ASSERT_EQ(1, set_video_mode(8));
    EXPECT_EQ((std::vector<CTRY>{{1, 16}, {1, 15}, {2, 15}}), tries);
    EXPECT_EQ(15, get_video_depth());
    EXPECT_EQ(DISPLAY_WINDOWED, get_display_kind());
    EXPECT_EQ(15, bitmap_color_depth(back_buffer));
}

TEST_F(VideoTest, FailedModeSetKeepsTheOldDepthAndDropsTheBitmaps) {
    ASSERT_EQ(1, set_video_mode(8));
    ensure_background();
    refuse_all = true;
    requested_depth = 32;
    EXPECT_EQ(0, set_video_mode(7));
    EXPECT_EQ(0, video_ready);
    EXPECT_EQ(nullptr, back_buffer);
    EXPECT_EQ(nullptr, background_bitmap);
    // The failed try asked for 32, but the reported depth stays that of the last mode that opened.
    EXPECT_EQ(16, get_video_depth());
}

TEST_F(VideoTest, ModeSetForgetsTheScratchAndSetsTheBlender) {
    ASSERT_EQ(1, set_video_mode(8));
    trans_scratch = create_bitmap(4, 4);
    trans_backdrop = create_bitmap(4, 4);
    collision_scratch[1] = create_bitmap(4, 4);
    scroll_cache = create_bitmap(4, 4);
    // Another depth, so that the mode is really set again; a repeat of the same settings would be
    // skipped.
    requested_depth = 15;
    unsigned long before = blend_mode_library_calls;
    ASSERT_EQ(1, set_video_mode(8));
    EXPECT_EQ(nullptr, trans_scratch);
    EXPECT_EQ(nullptr, trans_backdrop);
    EXPECT_EQ(nullptr, collision_scratch[1]);
    EXPECT_EQ(nullptr, scroll_cache);
    EXPECT_EQ(before + 1, blend_mode_library_calls);
}

TEST_F(VideoTest, WorkAndBufferBitmaps) {
    EXPECT_EQ(nullptr, create_work_bitmap(0, 5));
    EXPECT_EQ(nullptr, create_work_bitmap(5, -1));
    EXPECT_EQ(nullptr, create_buffer_bitmap(-1, 5));
    BITMAP* b = create_work_bitmap(3, 4);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(3, b->w);
    destroy_bitmap(b);
    // Without video memory the buffer is an ordinary bitmap, not counted.
    video_bytes_used = 10;
    b = create_buffer_bitmap(8, 8);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(10, video_bytes_used);
    destroy_bitmap(b);
}

TEST_F(VideoTest, SettersAndExitRequests) {
    set_exit_key(KEY_Q);
    EXPECT_EQ(KEY_Q, exit_key);
    disable_exit_key();
    EXPECT_EQ(0, exit_key_enabled);
    // KEY_MAX is the first number past the keys. After a bad key the exit key is off and KEY_Q is
    // still remembered.
    for (int bad : {-5, (int)KEY_MAX, 100000}) {
        set_exit_key(bad);
        EXPECT_EQ(0, exit_key_enabled);
        EXPECT_EQ(KEY_Q, exit_key);
    }
    set_exit_key(KEY_ESC);
    EXPECT_EQ(1, exit_key_enabled);

    set_translucency_level(300);
    // Levels and colour parts keep their low eight bits: 300 - 256 = 44, and 266 - 256 = 10.
    EXPECT_EQ(44, translucency_level);
    set_text_color(256 + 10, 20, 30);
    EXPECT_EQ(10, text_color_rgb[0]);
    set_screen_offset(3, -4);
    EXPECT_EQ(3, screen_offset_x);
    EXPECT_EQ(-4, screen_offset_y);

    quit_requested.store(0);
    request_quit();
    EXPECT_EQ(1, quit_requested.load());

    quit_requested.store(0);
    strcpy(exit_message, "old");
    request_exit(NULL, 3);
    EXPECT_STREQ("", exit_message);
    EXPECT_EQ(3, exit_code);
    EXPECT_EQ(1, quit_requested.load());

    std::string longer(300, 'x');
    request_exit(longer.c_str(), 0);
    // A longer message is cut to 127 characters, 128 bytes with the final zero.
    EXPECT_EQ(127u, strlen(exit_message));
    // The percent sign must come through unchanged, so the message may not be used as a format
    // string.
    request_exit("100% done", 0);
    EXPECT_STREQ("100% done", exit_message);
    quit_requested.store(0);
    exit_code = 0;
}

TEST_F(VideoTest, SwitchInMarksEveryScroll) {
    // Cleared first, so a scroll that the call missed would still be 0.
    for (int i = 0; i < MAX_SCROLLS; i++) scrolls[i].full_redraw = 0;
    display_switch_in();
    for (int i = 0; i < MAX_SCROLLS; i++) EXPECT_EQ(1, scrolls[i].full_redraw) << i;
}

}  // namespace
