// Shared by the robustness runs of the game: the playthrough route as a
// key script, a copy of DAT/ with one file damaged, the music fed through a
// test sound driver, and counts of what the game holds.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "game_script.h"
#include "harness.h"

namespace robust {

// Allegro as the harness starts it, plus a sound driver whose voices the
// test moves, so that the sounds and the level music really play.
void start();

// Key scripts and the playthrough route (from the first screen to the
// level exit) are the game tests' own.
using Line = game_test::ScriptLine;
using Token = game_test::ScriptToken;
inline std::vector<Token> parse(const char* keys) {
    return game_test::parse_script(keys);
}
inline const Line* const to_the_exit = game_test::route_to_the_exit;
inline const size_t& to_the_exit_lines = game_test::route_to_the_exit_lines;
// Into the walker of screen 2 once, and the key that brings the life back.
extern const Line lose_a_life[];
extern const size_t lose_a_life_lines;

// One frame of the game with these keys; the level music is refilled every
// fifth frame (about as often as it is played at 30 frames a second).
// Returns what game_test::frame returns.
int step(const game_test::Keys& keys = game_test::Keys());
// Called after every frame step() makes, when set.
extern void (*after_step)();

// Plays lines until they end, a frame ends the loop (returns false),
// max_frames went by (when >= 0) or, with stop_at_level_start, a level start
// was asked for (*started set). *played counts the frames stepped.
bool play(const Line* lines, size_t n, bool stop_at_level_start, bool* started, int max_frames = -1,
          int* played = NULL);

// V at the question, then frames until the player has run once or limit
// frames went by. False when a frame ended the loop.
bool answer_and_wait_for_the_player(int limit, bool* player_came);
// Frames until a new player has run after a level start (or limit).
bool wait_for_the_next_player(int limit, bool* player_came);

// Back to the program's first frame (game_test::reset), the level music a
// test left behind released first.
void reset();
// What the real program does after its frame loop: the music stopped, the
// registry and the mode's bitmaps released, Allegro shut down.
void shut_down_as_the_program_does();

// A copy of the built DAT/ in a temporary folder, every file linked but
// one, which is missing, cut to half its length, overwritten with random
// bytes of its length, or a FIFO that no one writes to.
enum Damage { MISSING, HALF, RANDOM, FIFO };
class DamagedData {
  public:
    DamagedData(const std::string& file, Damage damage);
    ~DamagedData();
    // The folder that holds the damaged DAT/.
    const char* root() const { return root_.c_str(); }

  private:
    std::string root_;
};
const char* damage_name(Damage d);
// The names of every file in the built DAT/, sorted.
std::vector<std::string> dat_files();

// What the game holds now.
struct Holdings {
    int processes;         // in the table
    int queued;            // in the spawn queue
    int collections;       // collection slots loaded
    int collection_slots;  // slots ever handed out
    int sounds;            // sound slots holding a sample
    int sound_slots;
    int texts;            // text items handed out
    int system_graphics;  // run-time graphics
    long rss_kb;          // resident memory
};
Holdings holdings();

}  // namespace robust
