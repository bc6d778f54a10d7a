// The head-up display below the play area: the frame and its four parts,
// each showing the picture that one or two game globals name.
#pragma once

#include "process.h"

// The frame picture; makes the four parts in its first run.
class marco : public CPROCESS {
  public:
    marco();
    void body() override;
    void draw_hook(BITMAP* target) override;
};

// Lives: the digit, 10 for none left, 19 once the game is lost.
class mar_vid : public CPROCESS {
  public:
    mar_vid();
    void body() override;
    void draw_hook(BITMAP* target) override;
};

// The number of the screen being shown.
class mar_pan : public CPROCESS {
  public:
    mar_pan();
    void body() override;
    void draw_hook(BITMAP* target) override;
};

// The level number.
class mar_niv : public CPROCESS {
  public:
    mar_niv();
    void body() override;
    void draw_hook(BITMAP* target) override;
};

// The weapon: its level together with the shots allowed at once.
class mar_dis : public CPROCESS {
  public:
    mar_dis();
    void body() override;
    void draw_hook(BITMAP* target) override;
};
