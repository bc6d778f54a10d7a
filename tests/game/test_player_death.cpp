// Contact, death, respawn, game over and the level exit.
#include "actors_util.h"
#include "effects.h"
#include "enemies.h"
#include "game_music.h"
#include "program.h"

namespace {

using namespace actors;
using game_test::count_listed;
using game_test::frame;
using game_test::Keys;

class PlayerDeath : public ActorTest {};

// Stands in for the level driver: only its type name matters here, the
// pattern "nivel" that the level exit and the gravestone end.
class level_stand_in : public CPROCESS {
  public:
    level_stand_in() { process_enter(this, "nivel1"); }
    void body() override {
        BODY_BEGIN;
        priority = 9;
        coord_space = COORDS_UNDRAWN;
        for (;;) frame_yield;
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

// A walker that stands still where it is put.
mal_vaiven* still_enemy(int x, int y) {
    return new mal_vaiven(5, x, y, 0, 0, 4000, 0, 0, 1);
}

// A new enemy enters, runs once, and comes back through its frame point
// once (after the player's body): only then can the player find it.
void settle() {
    for (int f = 0; f < 3; f++) frame();
}

// Frames until the first one that leaves the player dying; that count.
int frames_until_dying(int limit = 6) {
    for (int f = 1; f <= limit; f++) {
        frame();
        if (player_state == player_states::dying) return f;
    }
    return 0;
}

TEST_F(PlayerDeath, AContactKillsFromItsFirstPossibleFrame) {
    floor_at(0, 1000);
    spawn_player(330, 283);
    still_enemy(330, 283);
    EXPECT_EQ(frames_until_dying(), 4);
}

TEST_F(PlayerDeath, AMoveStartedInTheFrameOfTheContactRunsAndTheContactKillsNext) {
    floor_at(0, 1000);
    control* c = spawn_player(330, 283);
    still_enemy(330, 283);
    settle();
    frame(hold({KEY_RIGHT}));
    EXPECT_EQ(player_state, player_states::walk_right);
    EXPECT_EQ(c->x, 334);
    frame(hold({KEY_RIGHT}));
    EXPECT_EQ(player_state, player_states::dying);
}

TEST_F(PlayerDeath, AnIdlePlayerIsNotKilledUntilAMoveStarts) {
    floor_at(0, 1000);
    spawn_player(330, 283);
    frame();
    timers[IDLE_TIMER] = 3000;
    still_enemy(330, 283);
    for (int f = 0; f < 10; f++) {
        frame();
        EXPECT_EQ(player_state, player_states::idle) << "frame " << f;
    }
    frame(hold({KEY_LEFT}));
    EXPECT_EQ(player_state, player_states::walk_left);
    frame();
    EXPECT_EQ(player_state, player_states::dying);
    EXPECT_EQ(lives, 9);
}

TEST_F(PlayerDeath, WithLivesLeftThirteenPicturesThenAKeyThenTheSavedState) {
    floor_at(0, 1000);
    saved_state = player_states::fall;
    saved_flags = FLAG_MIRROR_H;
    control* c = spawn_player(330, 283);
    frame();          // its first run takes the respawn point
    respawn_x = 500;  // as a transition would have moved it
    respawn_y = 200;
    still_enemy(330, 283);
    new boca(1, 100);
    settle();
    ASSERT_EQ(count_listed("boca"), 1);

    for (int k = 1; k <= 13; k++) {
        frame();
        ASSERT_EQ(player_state, k < 13 ? player_states::dying : player_states::fall)
            << "death frame " << k;
        EXPECT_EQ(c->graphic, death_graphics[k]) << "death frame " << k;
        EXPECT_EQ(c->size, k < 13 ? 100 : 0);
        EXPECT_EQ(count_listed("boca"), 0);  // every bubble ended
        EXPECT_EQ(can_fire, 0);
        EXPECT_EQ(c->death_sound_played, 1);
    }
    EXPECT_EQ(lives, 8);
    EXPECT_EQ(c->flags, FLAG_MIRROR_H);

    // Unseen at the place of death until a key is read.
    for (int k = 0; k < 20; k++) {
        frame();
        EXPECT_EQ(c->x, 330);
        EXPECT_EQ(c->size, 0);
    }
    Keys k;
    k.press = KEY_SPACE;
    frame(k);  // the key is read at the end of this frame
    EXPECT_EQ(c->size, 0);
    frame();
    EXPECT_EQ(c->x, 500);
    EXPECT_EQ(c->y, 200);
    EXPECT_EQ(c->size, 100);
    EXPECT_EQ(c->death_index, 1);
    EXPECT_EQ(c->death_sound_played, 0);
    EXPECT_EQ(can_fire, 1);
    EXPECT_EQ(input_gate, 0);
    // The restored fall runs from the next frame, still showing the last
    // death picture until it lands.
    frame();
    EXPECT_EQ(c->y, 205);
    EXPECT_EQ(c->graphic, death_graphics[13]);
    for (int f = 0; f < 30 && player_state == player_states::fall; f++) frame();
    EXPECT_EQ(player_state, player_states::stand);
    EXPECT_EQ(c->y, 283);
    EXPECT_EQ(lives, 8);
}

TEST_F(PlayerDeath, AKeyAlreadyReadEndsTheWaitAtOnce) {
    floor_at(0, 1000);
    control* c = spawn_player(330, 283);
    frame();
    respawn_x = 500;
    still_enemy(330, 283);
    settle();
    for (int k = 1; k < 13; k++) frame();
    Keys key_read;
    key_read.press = KEY_SPACE;
    frame(key_read);  // the 13th picture; the key is read after it
    ASSERT_EQ(c->size, 0);
    frame();
    EXPECT_EQ(c->x, 500);
    EXPECT_EQ(c->size, 100);
}

TEST_F(PlayerDeath, TheTenthDeathRaisesTheGravestoneWhichRisesAndEndsTheLevel) {
    floor_at(0, 1000);
    lives = 0;  // nine deaths already
    spawn_player(330, 283);
    new level_stand_in();
    still_enemy(330, 283);
    level_music = music_load("DAT/Niv1.ogg");
    settle();
    for (int k = 1; k <= 13; k++) frame();
    EXPECT_EQ(lives, -1);
    EXPECT_EQ(count_listed("control"), 0);
    EXPECT_EQ(player, nullptr);  // cleared when the player was destroyed
    EXPECT_EQ(count_listed("rip"), 1);
    EXPECT_EQ(respawn_x, 330);
    EXPECT_EQ(respawn_y, 283);

    CPROCESS* r = game_test::find_listed("rip");
    frame();
    EXPECT_EQ(r->x, 330);
    EXPECT_EQ(r->y, 280);
    EXPECT_EQ(r->graphic, 22);
    EXPECT_EQ(r->flags, FLAG_TRANSLUCENT);
    EXPECT_EQ(r->z, -20);
    EXPECT_EQ(translucency_level, 180);
    EXPECT_EQ(music_off, 1);
    EXPECT_EQ(level_music, nullptr);
    int frames = 1;
    while (count_listed("rip") == 1 && frames < 200) {
        int y = r->y;
        frame();
        frames++;
        if (count_listed("rip") == 1)
            EXPECT_EQ(r->y, y - 3);
        else
            EXPECT_EQ(game_phase, 1);
    }
    // Its 32 x 40 picture is wholly above the play area from y -21 on.
    EXPECT_EQ(frames, (283 - (-21)) / 3 + 2);
    EXPECT_EQ(level_number, 0);
    EXPECT_EQ(game_phase, 1);
    EXPECT_EQ(input_gate, 0);
    EXPECT_EQ(music_off, 0);
    EXPECT_EQ(count_listed("nivel1"), 0);
    EXPECT_EQ(scroll_draw_list.count, 0);
    EXPECT_EQ(lives, -1);  // the root puts it back, not the gravestone
}

TEST_F(PlayerDeath, AfterTheGravestoneTheRootStartsANewGameAtNineLives) {
    // The real root, answered and loaded, with the title pictures gone.
    new vexo_program();
    frame(press(KEY_V));
    game_test::frames(50);
    ASSERT_EQ(count_listed("intro"), 1);
    send_signal_to_type("intro", STATUS_DEAD);
    frame();
    clear_map();
    floor_at(0, 1000);
    open_scroll(0, fpg_level, 0, 0, 1, 0);
    lives = 0;
    game_phase = 2;
    spawn_player(330, 283);
    new level_stand_in();
    still_enemy(330, 283);
    for (int f = 0; f < 200 && game_phase == 2; f++) frame();
    // Served by the root in the frame the gravestone asked for it.
    EXPECT_EQ(lives, 9);
    EXPECT_EQ(level_number, 0);
    EXPECT_EQ(count_listed("rip"), 0);
    EXPECT_EQ(count_listed("mal_vaiven"), 0);
    EXPECT_EQ(count_listed("niv_ini"), 1);
}

TEST_F(PlayerDeath, StandingOnGreenEndsTheLevelInThatFrame) {
    floor_at(0, 1000);
    fill_map(340, 280, 345, 286, hardness_exit());
    level_number = 1;
    game_phase = 2;
    new level_stand_in();
    control* c = spawn_player(330, 283);
    level_music = music_load("DAT/Niv1.ogg");
    for (int k = 0; k < 3; k++) frame(hold({KEY_RIGHT}));
    ASSERT_EQ(c->x, 342);  // the exit is read before moving: not yet
    EXPECT_EQ(game_phase, 2);
    EXPECT_EQ(count_listed("control"), 1);
    frame(hold({KEY_RIGHT}));
    EXPECT_EQ(level_number, 2);
    EXPECT_EQ(game_phase, 1);
    EXPECT_EQ(input_gate, 0);
    EXPECT_EQ(count_listed("control"), 0);
    EXPECT_EQ(count_listed("nivel1"), 0);
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(level_music, nullptr);
    EXPECT_EQ(scroll_draw_list.count, 0);
    EXPECT_EQ(lives, 9);
}

}  // namespace
