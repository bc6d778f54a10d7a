// Key scripts for whole games played headless, and the route that takes the
// player from the start through the seven screens to the green exit.
#pragma once

#include <stddef.h>

#include <vector>

namespace game_test {

// A script line: tokens of keys and a frame count ("R72": RIGHT held for 72
// frames; R right, L left, U up, Z fire, "." no key; K also puts a key in
// the key buffer in the token's last frame, the key that brings a lost life
// back), with what the line is for.
struct ScriptLine {
    const char* keys;
    const char* what;
};

struct ScriptToken {
    std::vector<int> held;  // Allegro scan codes held for the token's frames
    bool press = false;
    int frames = 0;
};

std::vector<ScriptToken> parse_script(const char* keys);

// From the first screen to the level exit, without losing a life.
extern const ScriptLine route_to_the_exit[];
extern const size_t route_to_the_exit_lines;

}  // namespace game_test
