/*
 * Turns a key script into tokens of held keys and frame counts, and holds the script that plays
 * the level through. The parser makes one pass: the characters before a number choose the keys,
 * the number gives the frames, and the token is complete where the digits stop. The route is
 * written in the same notation, its repeated firing patterns pasted in by macros as string
 * literals that the compiler joins into one script per line.
 */
#include "game_script.h"

#include <allegro.h>
#include <ctype.h>

#include <string>

namespace game_test {

std::vector<ScriptToken> parse_script(const char* keys) {
    std::vector<ScriptToken> out;
    std::string s(keys);
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ') {
            i++;
            continue;
        }
        ScriptToken t;
        // Only a digit ends this part, so a character with no key, such as ".", leaves the token
        // empty-handed, and a space before the number is passed over too: "K R5" is one token, R
        // held and a key pressed, for five frames.
        for (; i < s.size() && !isdigit((unsigned char)s[i]); i++) {
            if (s[i] == 'R') t.held.push_back(KEY_RIGHT);
            if (s[i] == 'L') t.held.push_back(KEY_LEFT);
            if (s[i] == 'U') t.held.push_back(KEY_UP);
            if (s[i] == 'Z') t.held.push_back(KEY_Z);
            if (s[i] == 'K') t.press = true;
        }
        // Built up digit by digit: "R72" gives 7, then 7 * 10 + 2 = 72.
        for (; i < s.size() && isdigit((unsigned char)s[i]); i++)
            t.frames = t.frames * 10 + (s[i] - '0');
        out.push_back(t);
    }
    return out;
}

// Five frames right firing in the second, five back left: one shot to the
// right every ten frames without moving on. Each walk cycle is five frames,
// so a pattern starts and ends standing.
#define FIRE_RIGHT "R1 RZ3 R1 L5 "
#define FIRE_LEFT "L1 LZ3 L1 R5 "
#define TIMES5(x) x x x x x

const ScriptLine route_to_the_exit[] = {
    {"R72 .46", "screen 1: walk to the right edge; the view slides on to screen 2"},
    {TIMES5(FIRE_RIGHT), "shoot the walker of screen 2 (three hits)"},
    {"R260 .4", "past x 1000 (the first bubble) into screen 3"},
    {TIMES5(FIRE_RIGHT) TIMES5(FIRE_RIGHT), "shoot the walker at the edge of screen 3"},
    {"R200 .4", "into screen 4, up to the block on the floor"},
    {TIMES5(FIRE_RIGHT) TIMES5(FIRE_RIGHT), "break the block, then the walker behind it"},
    {"R150 .4", "take the extra shot, on into screen 5 (the second bubble)"},
    {TIMES5(FIRE_RIGHT) TIMES5(FIRE_RIGHT) TIMES5(FIRE_RIGHT), "the walker of screen 5 (six hits)"},
    {"R230 .4", "screen 6, under the spider, to the edge of the hole"},
    {".60", "wait until the birds below are out of the way"},
    {"R15 .38", "drop into the hole: the view slides down to screen 7"},
    {"R60 .4", "walk right, out of the walker's reach"},
    {TIMES5(FIRE_LEFT) TIMES5(FIRE_LEFT) TIMES5(FIRE_LEFT), "shoot the walker to the left"},
    {"L50 .72", "walk back left and wait for the frog king to hop away"},
    {"UL1 L150", "jump onto the plinth and walk under the frog into the exit"},
};
// Counted here, where the array's size is known; the header declares it without one, so users need
// this value to loop over the route.
const size_t route_to_the_exit_lines = sizeof route_to_the_exit / sizeof route_to_the_exit[0];

}  // namespace game_test
