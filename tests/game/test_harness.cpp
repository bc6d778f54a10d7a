// The harness itself: frames run like the frame loop's, headless.
#include <gtest/gtest.h>

#include "engine.h"
#include "harness.h"

namespace {

// Counts its runs; records the frame of its first run.
class counter : public CPROCESS {
  public:
    int runs = 0;
    int first_frame = 0;
    counter() { process_enter(this, "counter"); }
    void body() override {
        BODY_BEGIN;
        first_frame = game_test::frame_count();
        for (;;) {
            runs++;
            frame_yield;
        }
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

class root : public CPROCESS {
  public:
    counter* child = NULL;
    root() { process_enter_root(this, "root"); }
    void body() override {
        BODY_BEGIN;
        child = new counter;
        for (;;) frame_yield;
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

TEST(Harness, ProcessesRunFromTheFrameAfterTheirCreation) {
    game_test::reset();
    ASSERT_TRUE(video_ready);
    ASSERT_NE(back_buffer, nullptr);
    EXPECT_EQ(bitmap_color_depth(back_buffer), 16);
    root* r = new root;
    ASSERT_TRUE(game_test::frame());
    ASSERT_NE(r->child, nullptr);
    EXPECT_EQ(r->child->runs, 0);
    EXPECT_EQ(game_test::count_listed("counter"), 1);
    ASSERT_TRUE(game_test::frames(3));
    EXPECT_EQ(r->child->first_frame, 2);
    EXPECT_EQ(r->child->runs, 3);
    // A second reset empties everything again.
    game_test::reset();
    EXPECT_EQ(game_test::count_listed("root"), 0);
    EXPECT_FALSE(game_test::frame());  // no process left
}

}  // namespace
