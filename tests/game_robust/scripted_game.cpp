// A whole headless game for valgrind: the start-up question, the title
// pictures, the route through every screen transition to the level exit,
// the next level start, a lost life and the key that brings it back, play
// on to the frame count asked for, then the program's own shut-down.
//   robust_scripted_game FRAMES
// Exits 0 when every step of the game came as scripted.
#include <stdio.h>
#include <stdlib.h>

#include "engine.h"
#include "program.h"
#include "robust_util.h"
#include "state.h"

namespace {

int fail(const char* what) {
    fprintf(stderr, "scripted game: %s (frame %d)\n", what, game_test::frame_count());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int total = argc > 1 ? atoi(argv[1]) : 3000;
    robust::start();
    robust::reset();
    new vexo_program();

    bool came = false;
    if (!robust::answer_and_wait_for_the_player(2500, &came) || !came) return fail("no player");
    printf("player after %d frames\n", game_test::frame_count());

    bool started = false;
    if (!robust::play(robust::to_the_exit, robust::to_the_exit_lines, true, &started) || !started)
        return fail("the level exit was not reached");
    if (screen_number != 7) return fail("not every screen was shown");
    printf("level exit after %d frames\n", game_test::frame_count());
    if (!robust::wait_for_the_next_player(600, &came) || !came) return fail("no next player");

    int lives_before = lives;
    if (!robust::play(robust::lose_a_life, robust::lose_a_life_lines, false, NULL))
        return fail("the loop ended");
    if (lives != lives_before - 1) return fail("no life was lost");
    printf("a life lost after %d frames\n", game_test::frame_count());

    // Walk on and back while the rest of the frames go by.
    static const robust::Line wander[] = {{"R30 Z2 R30 L40 UR1 R20 .10", "wander"}};
    while (game_test::frame_count() < total) {
        int left = total - game_test::frame_count();
        if (!robust::play(wander, 1, false, NULL, left)) return fail("the loop ended");
    }
    printf("%d frames, %d lives, screen %d\n", game_test::frame_count(), lives, screen_number);

    // ESC: the frame loop returns and the program shuts down.
    robust::shut_down_as_the_program_does();
    return 0;
}
