// Short-lived effects in the play area: speech bubbles, the smoke puff at the
// player's entry, an enemy's death and the rising number of hits left.
#pragma once

#include "process.h"

// A speech bubble above the player: fades in, holds, fades out, ends.
class boca : public CPROCESS {
  public:
    boca(int graphic, int duration);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int fade_level;  // translucency of the fade; frame counter of the hold
    int duration;    // 50 or 100: the hold lasts duration - 1 frames
    int fade_step;   // 20 for duration 50, 10 otherwise

  private:
    // Moves the bubble to the player; 0 (and the bubble ended) when there is
    // no player to follow.
    int follow_player();
};

// The puff of smoke where the player comes in.
class humo : public CPROCESS {
  public:
    humo(int x, int y);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int smoke_graphic;  // 14 at start; 15 to 21 are shown; 22 ends it
    int wait_count;     // the one-frame wait between pictures
};

// An enemy's death: the 13 shown entries of death_graphics, one per frame.
class muerte : public CPROCESS {
  public:
    muerte(int x, int y);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int anim_index;  // index into death_graphics, 1 at start
};

// The hits an enemy has left, rising out of the play area.
class numero : public CPROCESS {
  public:
    numero(int x, int y, int number);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int rise_speed;  // pixels per frame, 3 at start, at most 5
    int number;      // the number shown; above 20 shows the "more" picture
};
