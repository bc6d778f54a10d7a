// Helpers shared by the level, display and effect tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "game_music.h"
#include "harness.h"
#include "program.h"
#include "state.h"

namespace level_test {

// The level music of the last test that started a level, freed at the end.
struct MusicCleanup : ::testing::Environment {
    void TearDown() override {
        music_destroy(level_music);
        level_music = NULL;
    }
};
inline ::testing::Environment* const music_cleanup =
    ::testing::AddGlobalTestEnvironment(new MusicCleanup);

// What the root loads before a level can start: every collection and sound,
// the two regions, nine lives and the music volume.
inline void load_game_data() {
    load_game_files();
    set_region(1, 0, 0, 640, 320);
    set_region(2, 0, 321, 640, 480);
    lives = 9;
    fpg_level = load_fpg("DAT/Niv01.fpg");
    music_volume = 80;
}

// Whether p was drawn in the frame just stepped: still listed, past a frame
// point and not asleep (the draw pass skips everything else).
inline bool drawn(const char* type) {
    CPROCESS* p = game_test::find_listed(type);
    return p && (p->state_bits & STATE_FRAMED) && p->status != STATUS_ASLEEP &&
           p->status != STATUS_DEAD && p->frame_percent >= 100;
}

// p's children from the oldest to the youngest: the order they were made in.
inline std::vector<CPROCESS*> children_in_order(CPROCESS* p) {
    std::vector<CPROCESS*> out;
    for (CPROCESS* c = p->youngest_child; c;) {
        out.insert(out.begin(), c);
        if (c->older_sibling == c || !c->older_sibling) break;
        c = c->older_sibling;
    }
    return out;
}

// Something for a bubble to follow, standing where a test puts it.
class stand_in : public CPROCESS {
  public:
    stand_in(int x_, int y_) {
        x = x_;
        y = y_;
        process_enter(this, "stand_in");
    }
    void body() override {
        BODY_BEGIN;
        priority = 10;
        for (;;) frame_yield;
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

}  // namespace level_test
