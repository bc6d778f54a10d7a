// The four kinds of enemy. None of them reads the hardness map: each path
// follows from its arguments and its pattern alone. Every class name begins
// with "mal_", the pattern by which the player dies on contact and the
// screen transitions put them to sleep.
#pragma once

#include "process.h"

// Patrols left and right between min_x and max_x, bobbing.
class mal_vaiven : public CPROCESS {
  public:
    mal_vaiven(int base_graphic, int x, int y, int direction, int min_x, int max_x, int speed,
               int bob, int hits);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int anim_count;    // frames since the last picture change
    int base_graphic;  // first of its two pictures; 1 and 3 are birds
    int direction;     // 1 moving left, 2 moving right
    int min_x;
    int max_x;
    int speed;
    int bob;   // the second picture is drawn this much higher
    int hits;  // shots still needed
    CPROCESS* hit_shot;
};

// Patrols up and down between min_y and max_y; never mirrored.
class mal_subebaja : public CPROCESS {
  public:
    mal_subebaja(int base_graphic, int x, int y, int direction, int min_y, int max_y, int speed,
                 int hits);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int anim_count;
    int base_graphic;
    int direction;  // 1 moving up, 2 moving down
    int min_y;
    int max_y;
    int speed;
    int hits;
    CPROCESS* hit_shot;
};

// Jumps about its start in a pattern of 8 phases (79 frames).
class mal_salta : public CPROCESS {
  public:
    mal_salta(int base_graphic, int x, int y, int hits);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int anim_count;
    int base_graphic;
    int jump_phase;  // 1 when the body first runs
    int ground_y;    // where every jump starts and lands
    int hits;
    CPROCESS* hit_shot;
};

// Jumps about its start in a pattern of 12 phases (119 frames).
class mal_salta2 : public CPROCESS {
  public:
    mal_salta2(int base_graphic, int x, int y, int hits);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int anim_count;
    int base_graphic;
    int jump_phase;
    int ground_y;
    int hits;
    CPROCESS* hit_shot;
};
