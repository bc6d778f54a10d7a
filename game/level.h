// The level driver: sets the level up, brings the player in, keeps the
// music going and slides the view on by a screen when the player nears the
// right or bottom edge of the play area.
#pragma once

#include "process.h"

class nivel1 : public CPROCESS {
  public:
    nivel1();
    void body() override;
    void draw_hook(BITMAP* target) override;

    int wait_count;       // the pause before the player: 1, then +10 a frame
    int bubble1_shown;    // the first speech bubble of this level start is out
    int bubble2_shown;    // the second one
    int screen_changing;  // 1 while a transition slides
    int screen_x;         // world position of the current screen
    int screen_y;
    // The inherited x counts the frames of a slide: the driver is never drawn.

  private:
    void create_level_objects();
    void keep_music_playing();
    int player_present();
    void take_margins_and_pitch();
    void end_screen_change();
};

// The kinds of process a transition puts to sleep and wakes, in this order.
extern const char* const transition_sleep_list[7];
