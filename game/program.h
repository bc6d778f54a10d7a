// The root process, the title pictures and the level title card.
#pragma once

#include "process.h"

// The window title and the start-up question (0xBF is the inverted
// question mark of the built-in Latin-1 font).
#define WINDOW_TITLE "FELLWANDERS REMAKE, KESTO GAMES   - DEMO -"
#define STARTUP_QUESTION "- \xBF MODO VENTANA O PANTALLA COMPLETA [V]/[P] ? -"

enum {
    ROOT_VIDEO_MODE = 8,  // 640 x 480
    ANSWER_PAUSE = 49,    // frames between the answer and the loading
    TITLE_X = 320,        // pictures are centred on the screen
    TITLE_Y = 240,
};

// Loads the eight collections and the eleven sounds in the root's order (a
// file that fails leaves its id 0, which names nothing).
void load_game_files();

// The game's root: opens the display, asks window or full screen, loads
// every collection and sound, starts the title pictures, then serves every
// level start asked for through game_phase. It never ends.
class vexo_program : public CPROCESS {
  public:
    vexo_program();
    void body() override;
    void draw_hook(BITMAP*) override {}

    int wait_count;  // the pause after the answer: 1..50
};

// The three title pictures, each faded in, held, faded out; then it asks
// for the first level start.
class intro : public CPROCESS {
  public:
    intro();
    void body() override;
    void draw_hook(BITMAP*) override {}

    int fade_level;  // translucency of the fade, or the frame count of a hold/wait
};

// The level title card; at its end it starts the level driver.
class niv_ini : public CPROCESS {
  public:
    explicit niv_ini(int level);
    void body() override;
    void draw_hook(BITMAP*) override {}

    int fade_level;
    int level;  // the card shown is graphic level + 11 of the display collection
};
