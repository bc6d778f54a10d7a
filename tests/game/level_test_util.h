// Helpers shared by the level, display and effect tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "game_music.h"
#include "harness.h"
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
    fpg_intro = load_fpg("DAT/Int.fpg");
    fpg_player = load_fpg("DAT/Pro.fpg");
    fpg_hud = load_fpg("DAT/Mar.fpg");
    fpg_enemies = load_fpg("DAT/Dra.fpg");
    fpg_bubbles = load_fpg("DAT/Boc.fpg");
    fpg_weapons = load_fpg("DAT/Arm.fpg");
    fpg_objects = load_fpg("DAT/Obj.fpg");
    fpg_numbers = load_fpg("DAT/Num.fpg");
    sound_shot = load_sound("DAT/disp.wav", 0);
    sound_break = load_sound("DAT/romp.wav", 0);
    sound_pickup = load_sound("DAT/come.wav", 0);
    sound_life = load_sound("DAT/vida.wav", 0);
    sound_step = load_sound("DAT/anda.wav", 0);
    sound_jump = load_sound("DAT/salt.wav", 0);
    sound_game_over = load_sound("DAT/ripp.wav", 0);
    sound_player_death = load_sound("DAT/mue1.wav", 0);
    sound_enemy_death_a = load_sound("DAT/mue2.wav", 0);
    sound_enemy_death_b = load_sound("DAT/mue3.wav", 0);
    sound_bird = load_sound("DAT/paja.wav", 0);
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
        for (;;) FRAME;
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

}  // namespace level_test
