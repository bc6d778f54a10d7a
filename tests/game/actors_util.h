// Shared set-up of the actor tests: the real collections and sounds of the
// generated DAT/, the play area as region 1, and a hardness map drawn by the
// test, so that each test states the geometry it relies on.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <initializer_list>

#include "engine.h"
#include "harness.h"
#include "player.h"
#include "program.h"
#include "state.h"

namespace actors {

inline bool dat_present() {
    return access("DAT/Pro.fpg", R_OK) == 0;
}

// Every collection and sound the actors use, the regions of the root.
inline void load_all() {
    load_game_files();
    fpg_level = load_fpg("DAT/Niv01.fpg");
    set_region(1, 0, 0, 640, 320);
    set_region(2, 0, 321, 640, 480);
    // Scroll coordinates need a scroll to be drawn and hit; no planes, so
    // the back buffer shows the processes alone, at world = screen.
    open_scroll(0, fpg_level, 0, 0, 1, 0);
    lives = 9;
    weapon_level = 1;
    max_shots = 1;
    jump_pitch = 100;
}

inline BITMAP* hardness_map() {
    return graphic_bitmap(fpg_level, HARDNESS_GRAPHIC);
}

// The whole hardness map free.
inline void clear_map() {
    clear_to_color(hardness_map(), 0);
}

// A rectangle of the map, corners included.
inline void fill_map(int x0, int y0, int x1, int y1, int color) {
    rectfill(hardness_map(), x0, y0, x1, y1, color);
}

inline int map_pixel(int x, int y) {
    return get_graphic_pixel(fpg_level, HARDNESS_GRAPHIC, x, y);
}

// The floor the level's start stands on: top row 300, six rows thick.
inline void floor_at(int x0, int x1, int top = 300) {
    fill_map(x0, top, x1, top + 5, hardness_solid());
}

inline game_test::Keys hold(std::initializer_list<int> keys) {
    game_test::Keys k;
    k.held = keys;
    return k;
}

inline game_test::Keys press(int scancode) {
    game_test::Keys k;
    k.press = scancode;
    return k;
}

// A player at (x, y) that has entered the lists: its first body run is the
// next frame.
inline control* spawn_player(int x, int y) {
    respawn_x = x;
    respawn_y = y;
    control* c = new control();
    player = c;
    game_test::frame();
    return c;
}

// Stands where the test puts it and faces as its flags say: the owner a
// shot takes its start from, without a player's own movement.
class shot_owner : public CPROCESS {
  public:
    shot_owner(int x_, int y_, int flags_) {
        x = x_;
        y = y_;
        flags = (uint8_t)flags_;
        process_enter(this, "control");
    }
    void body() override {
        BODY_BEGIN;
        coord_space = COORDS_UNDRAWN;
        for (;;) frame_yield;
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

// A shot fired as the player fires it: counted, then created.
inline disparo* fire_shot() {
    shots_alive += 1;
    return new disparo();
}

// Shots listed that have not run yet: the ones fired in the last frame.
inline int new_shots() {
    int n = 0;
    for (int s = process_table.draw_list.first_slot; s >= 0 && s < MAX_PROCESSES;
         s = process_table.draw_list.next_slot[s]) {
        CPROCESS* p = process_table.slots[s];
        if (p && type_pattern(p->type_name, "disparo", 1) && !(p->state_bits & STATE_HAS_RUN)) n++;
    }
    return n;
}

inline bool listed(CPROCESS* p) {
    for (int s = process_table.draw_list.first_slot; s >= 0 && s < MAX_PROCESSES;
         s = process_table.draw_list.next_slot[s])
        if (process_table.slots[s] == p) return true;
    return false;
}

class ActorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game_test::reset();
        if (!dat_present()) GTEST_SKIP() << "no generated DAT/ in " << game_test::data_root();
        load_all();
        ASSERT_NE(hardness_map(), nullptr);
        clear_map();
    }
    void TearDown() override { game_test::reset(); }
};

}  // namespace actors
