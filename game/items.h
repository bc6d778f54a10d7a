// Breakable blocks and the pickups they release.
#pragma once

#include "process.h"

// What a block releases when its hits are used up.
enum BLOCK_CONTENT {
    CONTENT_CANFLECHAS = 1,
    CONTENT_TIPFLECHAS = 2,
    CONTENT_CORAZON = 3,
};

// A solid block: makes its patch of the hardness map solid while it stands
// and blinks between two pictures.
class romper : public CPROCESS {
  public:
    romper(int base_graphic, int x, int y, int hits, int content);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int anim_count;    // frames since the last picture change
    int base_graphic;  // first of its two pictures
    int hits;          // shots still needed
    int content;       // BLOCK_CONTENT
    CPROCESS* hit_shot;
};

// A block that is not solid, drawn behind the other objects.
class romper2 : public CPROCESS {
  public:
    romper2(int base_graphic, int x, int y, int hits, int content);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int base_graphic;
    int hits;
    int content;
    CPROCESS* hit_shot;
};

// One more shot allowed on screen, up to 7.
class canflechas : public CPROCESS {
  public:
    canflechas(int x, int y);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int bubble_graphic;  // 4 or 6
};

// One weapon level more, up to 4.
class tipflechas : public CPROCESS {
  public:
    tipflechas(int x, int y);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int bubble_graphic;  // 4 or 6
};

// One more life, up to 9; with 9 lives it stays where it is.
class corazon : public CPROCESS {
  public:
    corazon(int x, int y);
    void body() override;
    void draw_hook(BITMAP* target) override;

    int anim_count;
    int bubble_graphic;  // 3 or 5
};
