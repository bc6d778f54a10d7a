// Shared pieces of the query and graphic-editing tests: a process driven by
// a per-frame callback, and a fixture that pretends a 16-bit mode is open.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "engine_test_util.h"

// A process whose body calls its callback once per frame (before its frame
// point) and counts its runs; its destructor reports itself.
class Actor : public CPROCESS {
  public:
    Actor(const char* name, int x_ = 0, int y_ = 0, int graphic_ = 0, int shape = SHAPE_BOX,
          int z_ = 0, int priority_ = 0) {
        x = x_;
        y = y_;
        graphic = graphic_;
        collision_shape = (uint8_t)shape;
        z = prev_z = z_;
        priority = prev_priority = priority_;
        process_enter(this, name);
    }
    ~Actor() override { destroyed().insert(this); }
    void body() override {
        BODY_BEGIN;
        for (;;) {
            runs++;
            if (each_frame) each_frame(this);
            frame_yield;
        }
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}

    static std::set<const CPROCESS*>& destroyed() {
        static std::set<const CPROCESS*> s;
        return s;
    }

    int runs = 0;
    std::function<void(Actor*)> each_frame;
};

inline void run_frames(int n) {
    for (int i = 0; i < n; i++) step_frame();
}

// Every test starts with empty process records, no system graphics, no
// scratch bitmaps and a 16-bit "mode" whose mask colour is magenta; the
// graphic tests may open a back buffer on top of it.
class QueryTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        reset_graphics();
        set_color_depth(16);
        current_depth = 16;
        mask_color = MASK_COLOR_16;
        Actor::destroyed().clear();
    }
    void TearDown() override {
        EngineTest::TearDown();
        close_mode();
        reset_graphics();
        set_color_depth(16);
        current_depth = DEPTH_NOT_SET;
    }

    static void reset_graphics() {
        destroy_graphic_set(&resources.system_graphics);
        resources.system_graphics.initialised = 0;  // as at start: no system graphic
        resources.free_system_codes.top = 0;
        for (BITMAP*& b : collision_scratch) {
            if (b) destroy_bitmap(b);
            b = NULL;
        }
    }

    // A memory back buffer of w x h as a mode set would leave it.
    void open_mode(int w, int h) {
        close_mode();
        buffer_width = w;
        buffer_height = h;
        back_buffer = create_bitmap(w, h);
        clear_bitmap(back_buffer);
        resources.regions[0] = {0, 0, w, h};
        video_ready = 1;
    }
    void close_mode() {
        if (back_buffer) destroy_bitmap(back_buffer);
        if (background_bitmap) destroy_bitmap(background_bitmap);
        back_buffer = background_bitmap = NULL;
        video_ready = 0;
    }

    // A w x h system graphic of one colour, centred (control point w/2, h/2).
    static int solid(int w, int h, int color) { return create_graphic(w, h, w / 2, h / 2, color); }
    static BITMAP* bmp(int code) { return graphic_bitmap(0, code); }
};
