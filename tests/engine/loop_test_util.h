// Helpers for the drawing, video and loop tests: a memory back buffer, test
// graphics in collection 1, and a process that only sits there.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "engine_test_util.h"

// A process whose body counts its runs and stops at a frame point each time.
class CSITTER : public CPROCESS {
  public:
    int runs = 0;
    int hooks = 0;
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void body() override {
        runs++;
        BODY_BEGIN;
        for (;;) frame_yield;
        BODY_END;
    }
    void draw_hook(BITMAP*) override {
        hooks++;
        if (log) log->push_back(tag);
    }
};

struct CBOX {
    int x0, y0, x1, y1, count;
};

// Bounding box and count of the pixels of bmp that differ from bg.
inline CBOX changed_box(BITMAP* bmp, int bg) {
    CBOX b = {INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0};
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++)
            if (getpixel(bmp, x, y) != bg) {
                b.count++;
                if (x < b.x0) b.x0 = x;
                if (y < b.y0) b.y0 = y;
                if (x > b.x1) b.x1 = x;
                if (y > b.y1) b.y1 = y;
            }
    return b;
}

inline int count_color(BITMAP* bmp, int c) {
    int n = 0;
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++) n += getpixel(bmp, x, y) == c;
    return n;
}

// A w x h bitmap in four quadrants: red, green / blue, white.
inline BITMAP* quadrant_bitmap(int w, int h) {
    BITMAP* b = create_bitmap(w, h);
    rectfill(b, 0, 0, w / 2 - 1, h / 2 - 1, makecol(255, 0, 0));
    rectfill(b, w / 2, 0, w - 1, h / 2 - 1, makecol(0, 255, 0));
    rectfill(b, 0, h / 2, w / 2 - 1, h - 1, makecol(0, 0, 255));
    rectfill(b, w / 2, h / 2, w - 1, h - 1, makecol(255, 255, 255));
    return b;
}

inline BITMAP* solid_bitmap(int w, int h, int color) {
    BITMAP* b = create_bitmap(w, h);
    clear_to_color(b, color);
    return b;
}

// The engine's drawing state with a 640 x 480 memory back buffer at 16 bits.
class DrawTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        set_color_depth(16);
        destroy_mode_bitmaps();
        destroy_graphic_set(&resources.collections[0]);
        buffer_width = 640;
        buffer_height = 480;
        back_buffer = create_bitmap(640, 480);
        clear_bitmap(back_buffer);
        current_depth = 16;
        video_ready = 1;
        mask_color = bitmap_mask_color(back_buffer);
        translucency_level = 127;
        for (int i = 0; i < MAX_REGIONS; i++) resources.regions[i] = {0, 0, 1024, 768};
        resources.regions[0] = {0, 0, 640, 480};
        scroll_lookup_hook = NULL;
        forget_blend_mode();
    }
    void TearDown() override {
        destroy_mode_bitmaps();
        destroy_graphic_set(&resources.collections[0]);
        scroll_lookup_hook = NULL;
        video_ready = 0;
        current_depth = DEPTH_NOT_SET;
        EngineTest::TearDown();
    }
    // Collection 1 takes ownership of bmp at code.
    void give(int code, BITMAP* bmp) {
        ASSERT_EQ(1, store_graphic(&resources.collections[0], code, bmp));
    }
    // A process showing graphic 1 of collection 1 with the geometry the
    // frame point would give it.
    CSITTER* sitter(int x, int y, int graphic = 1) {
        CSITTER* p = new CSITTER();
        owned.emplace_back(p);
        p->collection = 1;
        p->graphic = graphic;
        p->x = x;
        p->y = y;
        compute_bounds(p);
        return p;
    }
    std::vector<std::unique_ptr<CSITTER>> owned;
};
