// The game's entry point.
#include <allegro.h>

#include "engine.h"
#include "game_music.h"
#include "program.h"
#include "state.h"

int main(int argc, char** argv) {
    engine.argc = argc;
    engine.argv = argv;
    engine_init(&engine);
    // The close button only asks; the frame loop ends the run at its next frame.
    set_close_button_callback(request_quit);
    new vexo_program;
    engine_run(&engine);
    // The refill decodes on the timer thread, and Allegro's shutdown removes
    // the sound driver before the timers: stop the music while both stand.
    if (level_music) {
        music_destroy(level_music);
        level_music = NULL;
    }
    destroy_resources(&resources);
    engine_free_bitmaps(&engine);
    allegro_exit();
    return exit_code;
}
END_OF_MAIN()
