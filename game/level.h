// The level driver.
#pragma once

#include "process.h"

// Stand-in until the real level driver lands: it only rests, so a run
// stays on the title card's last picture.
class nivel1 : public CPROCESS {
  public:
    nivel1();
    void body() override;
    void draw_hook(BITMAP*) override {}
};
