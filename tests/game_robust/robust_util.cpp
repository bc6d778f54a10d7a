/*
 * Drives the game frame by frame for long runs and gives them damaged data and a measure of what
 * is held. Scripts and waits all go through step(), which feeds the level music, runs one harness
 * frame and then calls the after_step hook. Their return value says only whether the frame loop
 * still runs; what was reached comes back through the pointer arguments. start() has to come
 * before the rest, and reset() between runs, because the game's state is global.
 */
#include "robust_util.h"

#include <allegro.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "engine.h"
#include "game_music.h"
#include "ogg_feed.h"
#include "state.h"
#include "test_digi.h"

namespace robust {

void start() {
    static bool started = false;
    game_test::start();
    if (started) return;
    // The harness start is repeated on each call, the sound driver is installed only once, after
    // Allegro is up.
    started = true;
    if (!test_digi_install()) {
        fprintf(stderr, "robust: no test sound driver: %s\n", allegro_error);
        abort();
    }
}

// ---------------------------------------------------------------- scripts

const Line lose_a_life[] = {
    {"R72 .46", "to screen 2"},
    {"R150 K1", "into the walker"},
};
// Computed here because the header declares the array without a size, so users cannot take its
// sizeof.
const size_t lose_a_life_lines = sizeof lose_a_life / sizeof lose_a_life[0];

void (*after_step)() = NULL;

int step(const game_test::Keys& keys) {
    static unsigned n = 0;
    // The counter is never reset, so the refills keep their rhythm across runs. The stream is
    // marked due first, so that the refill finds a buffer to fill.
    if (++n % 5 == 0 && level_music && level_music->stream) {
        stream_make_due(level_music->stream);
        ogg_feed_refill(level_music);
    }
    int r = game_test::frame(keys);
    if (after_step) after_step();
    return r;
}

bool play(const Line* lines, size_t n, bool stop_at_level_start, bool* started, int max_frames,
          int* played) {
    if (started) *started = false;
    int count = 0;
    for (size_t i = 0; i < n; i++) {
        for (const Token& t : parse(lines[i].keys)) {
            for (int f = 0; f < t.frames; f++) {
                game_test::Keys k;
                k.held = t.held;
                if (t.press && f == t.frames - 1) k.press = KEY_SPACE;
                // Checked before the step, so no more than max_frames frames are run. Hitting the
                // limit returns true with *started as it was.
                if (max_frames >= 0 && count >= max_frames) return true;
                count++;
                if (played) *played = count;
                if (!step(k)) return false;
                if (game_test::count_listed("niv_ini") == 1) {
                    if (started) *started = true;
                    if (stop_at_level_start) return true;
                }
            }
        }
    }
    return true;
}

static bool wait_for_player(int limit, bool* player_came) {
    *player_came = false;
    while (limit-- > 0) {
        // Looked at before each step, so a player who comes in the last frame allowed is not
        // reported. When found, one more frame is run and its result returned: *player_came can be
        // true although the loop ended.
        if (player && (player->state_bits & STATE_RESUMED)) {
            *player_came = true;
            return step() != 0;
        }
        if (!step()) return false;
    }
    return true;
}

bool answer_and_wait_for_the_player(int limit, bool* player_came) {
    game_test::Keys v;
    v.press = KEY_V;
    if (!step(v)) return false;
    return wait_for_player(limit, player_came);
}

bool wait_for_the_next_player(int limit, bool* player_came) {
    return wait_for_player(limit, player_came);
}

void reset() {
    if (level_music) music_destroy(level_music);
    level_music = NULL;
    game_test::reset();
}

void shut_down_as_the_program_does() {
    if (level_music) {
        // The music goes before the registry and the bitmaps, and Allegro last, as the releases
        // before it still need it.
        music_destroy(level_music);
        level_music = NULL;
    }
    destroy_resources(&resources);
    engine_free_bitmaps(&engine);
    allegro_exit();
}

// ---------------------------------------------------------------- damaged data

const char* damage_name(Damage d) {
    return d == MISSING ? "missing" : d == HALF ? "half" : d == RANDOM ? "random" : "fifo";
}

std::vector<std::string> dat_files() {
    std::vector<std::string> out;
    std::string dir = std::string(game_test::data_root()) + "/DAT";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order; sorting gives the same sequence of files in each run.
    std::sort(out.begin(), out.end());
    return out;
}

static std::vector<unsigned char> read_file(const std::string& path) {
    std::vector<unsigned char> b;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return b;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    fclose(f);
    return b;
}

DamagedData::DamagedData(const std::string& file, Damage damage) {
    const char* tmp = getenv("TMPDIR");
    char templ[512];
    snprintf(templ, sizeof templ, "%s/robust_dat_XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(templ)) abort();
    root_ = templ;
    std::string dat = root_ + "/DAT";
    mkdir(dat.c_str(), 0700);
    std::string from = std::string(game_test::data_root()) + "/DAT";
    for (const std::string& name : dat_files()) {
        std::string src = from + "/" + name, dst = dat + "/" + name;
        // A name that is not in DAT/ damages nothing: every file is then linked.
        if (name != file) {
            if (symlink(src.c_str(), dst.c_str()) != 0) abort();
            continue;
        }
        if (damage == MISSING) continue;
        if (damage == FIFO) {
            // Opening a FIFO to read blocks until someone opens it to write, so this tests a file
            // that never answers.
            if (mkfifo(dst.c_str(), 0600) != 0) abort();
            continue;
        }
        std::vector<unsigned char> b = read_file(src);
        // Rounds down: 5 bytes become 2.
        if (damage == HALF) b.resize(b.size() / 2);
        if (damage == RANDOM) {
            // The same bytes in every run.
            std::mt19937 gen((unsigned)std::hash<std::string>()(name));
            for (unsigned char& c : b) c = (unsigned char)gen();
        }
        FILE* f = fopen(dst.c_str(), "wb");
        if (!f) abort();
        if (!b.empty()) fwrite(b.data(), 1, b.size(), f);
        fclose(f);
    }
}

DamagedData::~DamagedData() {
    std::string dat = root_ + "/DAT";
    // Unlinking a link leaves the original alone, and a missing file's name simply fails. rmdir
    // needs the folder empty.
    for (const std::string& name : dat_files()) unlink((dat + "/" + name).c_str());
    rmdir(dat.c_str());
    rmdir(root_.c_str());
}

// ---------------------------------------------------------------- counts

Holdings holdings() {
    Holdings h = {};
    for (int s = 0; s < MAX_PROCESSES; s++) h.processes += process_table.slots[s] != NULL;
    h.queued = spawn_queue.pending_count;
    for (int i = 0; i < MAX_COLLECTIONS; i++) h.collections += resources.collection_loaded[i];
    h.collection_slots = resources.collection_count;
    for (int i = 0; i < MAX_SOUNDS; i++) h.sounds += resources.sounds[i].sample != NULL;
    h.sound_slots = resources.sound_count;
    h.texts = text_item_count;
    if (resources.system_graphics.initialised)
        for (int i = 0; i < GRAPHIC_SET_SIZE; i++)
            h.system_graphics += resources.system_graphics.entries[i].bitmap != NULL;
    long pages = 0, resident = 0;
    if (FILE* f = fopen("/proc/self/statm", "r")) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        fclose(f);
    }
    // The second field of statm counts pages: with 4096-byte pages, 300 of them give 1200 KB. It
    // stays 0 when the file cannot be read.
    h.rss_kb = resident * (sysconf(_SC_PAGESIZE) / 1024);
    return h;
}

}  // namespace robust
