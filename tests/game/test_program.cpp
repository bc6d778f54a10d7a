// The program's phases, headless: the start-up question, the pause, the
// loading, the title pictures, the title card and the level-start request.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine.h"
#include "harness.h"
#include "level.h"
#include "program.h"
#include "state.h"

namespace {

using game_test::frame;
using game_test::frames;
using game_test::Keys;

// The harness reads the press at the end of a frame, so a process sees it in its next run: a key
// given to frame 1 is acted on in frame 2.
Keys press(int scancode) {
    Keys k;
    k.press = scancode;
    return k;
}

// Only the entries handed out so far are looked at, and an item that was switched off still has
// its entry, hence the test of active.
int active_texts() {
    int n = 0;
    for (int i = 0; i < text_item_count; i++) n += text_items[i].active != 0;
    return n;
}

// The root answered with V in frame 1 (the key read at the end of it), so
// it is in the pause from frame 2 on.
vexo_program* start_answered() {
    // Frame 1 puts the question up and reads V at its end, frame 2 takes the answer. On return
    // wait_count is therefore already 1.
    vexo_program* root = new vexo_program;
    frame(press(KEY_V));
    frame();
    return root;
}

// Frames until the root has loaded the data (the frame that creates intro).
vexo_program* start_loaded() {
    vexo_program* root = start_answered();
    // ANSWER_PAUSE is 49, so loading happens in frame 2 + 49 = 51, and the intro created there has
    // not run yet when this returns.
    frames(ANSWER_PAUSE);
    return root;
}

// The path is relative, so the answer holds for the current folder. One file stands for the whole
// generated folder.
bool dat_present() {
    return access("DAT/Int.fpg", R_OK) == 0;
}

// ASSERT_TRUE returns from the function it is expanded in, so this belongs directly in the body of
// a test. Without the data the test fails, it is not skipped.
#define REQUIRE_DAT() \
    ASSERT_TRUE(dat_present()) << "no generated DAT/ in " << game_test::data_root()

// The game's state is global. It is reset on both sides of each test, so that neither an earlier
// test nor one that stopped at an ASSERT shows through in the next.
class Program : public ::testing::Test {
  protected:
    void SetUp() override { game_test::reset(); }
    void TearDown() override { game_test::reset(); }
};

// ------------------------------------------------------------ the question

TEST_F(Program, QuestionIsOneCentredTextInTheBuiltInFont) {
    new vexo_program;
    ASSERT_TRUE(frame());
    ASSERT_EQ(active_texts(), 1);
    const CTEXTITEM& t = text_items[0];
    EXPECT_EQ(t.font, 0);
    EXPECT_EQ(t.x, 320);
    EXPECT_EQ(t.y, 240);
    EXPECT_EQ(t.align, 4);
    EXPECT_EQ(t.kind, TEXT_STRING);
    const char* q = (const char*)t.value;
    ASSERT_EQ(strlen(q), 48u);
    // The cast matters: where plain char is signed, this byte would read as a negative number and
    // never equal 0xBF.
    EXPECT_EQ((unsigned char)q[2], 0xBF);
    EXPECT_STREQ(q, "- \xBF MODO VENTANA O PANTALLA COMPLETA [V]/[P] ? -");
    // Drawn centred on (320, 240): 48 glyphs of 8 x 8.
    int x0 = 640, x1 = -1, y0 = 480, y1 = -1;
    // The box starts inside out, so the first lit pixel sets all four edges. With nothing lit x0
    // stays 640 and the check against 140 below fails.
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (game_test::lit_pixels(x, y, x + 1, y + 1)) {
                x0 = x < x0 ? x : x0;
                x1 = x > x1 ? x : x1;
                y0 = y < y0 ? y : y0;
                y1 = y > y1 ? y : y1;
            }
    // 48 glyphs of 8 pixels are 384 wide, so the cells span 320 - 192 = 128 to 511, and rows 236
    // to 243. These are outer limits, since a glyph need not fill its cell; the checks against 140
    // and 500 make sure that the line really is that wide.
    EXPECT_GE(x0, 128);
    EXPECT_LE(x1, 511);
    EXPECT_LE(x0, 140);
    EXPECT_GE(x1, 500);
    EXPECT_GE(y0, 236);
    EXPECT_LE(y1, 243);
    EXPECT_EQ(get_video_mode(), 8);
    EXPECT_EQ(get_video_depth(), 16);
    // The window is already open while the question is shown, which is why V in the cases below
    // adds no request and P adds one.
    EXPECT_EQ(game_test::mode_requests(), std::vector<int>{DISPLAY_WINDOWED});
}

struct AnswerCase {
    const char* name;
    int scancode;
    bool before_first_frame;  // the key is already there when frame 1 runs
    // The frame in which the root takes the answer, clears the text and starts counting the pause.
    int answer_frame;
    // In the order of the requests, starting with the window of the question; the last one is the
    // display the game ends up with.
    std::vector<int> cards;  // display cards asked for
};

TEST_F(Program, QuestionAnsweredByVOrPInTheFirstOrSecondFrame) {
    const AnswerCase cases[] = {
        {"V in frame 1", KEY_V, true, 1, {DISPLAY_WINDOWED}},
        {"V read after frame 1", KEY_V, false, 2, {DISPLAY_WINDOWED}},
        {"P in frame 1", KEY_P, true, 1, {DISPLAY_WINDOWED, DISPLAY_FULLSCREEN}},
        {"P read after frame 1", KEY_P, false, 2, {DISPLAY_WINDOWED, DISPLAY_FULLSCREEN}},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        game_test::reset();
        vexo_program* root = new vexo_program;
        // frame() reads its keys only at its end, too late for frame 1. Setting the scancode
        // directly is what lets the first run of the root find a key.
        if (c.before_first_frame) engine.last_scancode = c.scancode;
        frame(c.before_first_frame ? Keys() : press(c.scancode));
        // A key read at the end of frame 1 must leave the question untouched for that frame; one
        // more frame is needed for the answer.
        if (c.answer_frame == 2) {
            EXPECT_EQ(root->wait_count, 0);
            EXPECT_EQ(active_texts(), 1);
            frame();
        }
        // The frame of the answer itself counts as the first of the pause.
        EXPECT_EQ(root->wait_count, 1);
        EXPECT_EQ(active_texts(), 0);
        EXPECT_EQ(game_test::mode_requests(), c.cards);
        EXPECT_EQ(get_display_kind(), c.cards.back());
        EXPECT_TRUE(video_ready);
    }
}

TEST_F(Program, OtherKeysOrNoKeyLeaveTheQuestion) {
    vexo_program* root = new vexo_program;
    const int keys[] = {0, KEY_A, KEY_ESC, KEY_Z, KEY_ENTER, KEY_SPACE, KEY_O, KEY_W};
    // The eight entries, 0 meaning no key, go round 15 times. 120 frames are also far more than
    // the pause, so a key wrongly taken as an answer would have brought up intro by the end.
    for (int i = 0; i < 120; i++) ASSERT_TRUE(frame(press(keys[i % 8])));
    EXPECT_EQ(root->wait_count, 0);
    EXPECT_EQ(active_texts(), 1);
    EXPECT_EQ(game_test::count_listed("intro"), 0);
    frame(press(KEY_V));
    frame();
    EXPECT_EQ(root->wait_count, 1);
}

TEST_F(Program, FullScreenRefusedFallsBackToAWindow) {
    // Only full screen is refused, so the window for the question still opens and the fallback is
    // first needed when P is answered.
    game_test::refuse_fullscreen(true);
    new vexo_program;
    frame(press(KEY_P));
    frame();
    // Full screen at 16 and 15 bits refused, then a window.
    EXPECT_EQ(game_test::mode_requests(), (std::vector<int>{DISPLAY_WINDOWED, DISPLAY_FULLSCREEN,
                                                            DISPLAY_FULLSCREEN, DISPLAY_WINDOWED}));
    EXPECT_TRUE(video_ready);
    EXPECT_EQ(get_display_kind(), DISPLAY_WINDOWED);
    EXPECT_EQ(active_texts(), 0);
}

TEST_F(Program, SmallDesktopOpensFullScreenAtOnce) {
    game_test::set_desktop(640, 480);
    new vexo_program;
    frame();
    EXPECT_EQ(game_test::mode_requests(), std::vector<int>{DISPLAY_FULLSCREEN});
    EXPECT_EQ(get_display_kind(), DISPLAY_FULLSCREEN);
    frame(press(KEY_V));
    frame();
    // V does not force a window here: the display chosen for the small desktop outlives the
    // answer.
    EXPECT_EQ(get_display_kind(), DISPLAY_FULLSCREEN);
}

// ---------------------------------------------------------------- the pause

TEST_F(Program, LoadingComes49FramesAfterTheAnswer) {
    vexo_program* root = start_answered();  // frame 2 answered
    // Runs 48 times and takes wait_count from 2 to 49. Lives still at 0 show that the values of a
    // new game are set with the loading, not with the answer.
    for (int i = 1; i < ANSWER_PAUSE; i++) {
        ASSERT_TRUE(frame());
        ASSERT_EQ(root->wait_count, i + 1);
        ASSERT_EQ(game_test::count_listed("intro"), 0) << "frame " << game_test::frame_count();
        ASSERT_EQ(lives, 0);
        // The picture stays empty meanwhile.
        ASSERT_EQ(game_test::lit_pixels(0, 0, 640, 480), 0);
    }
    EXPECT_EQ(game_test::frame_count(), 2 + 48);
    ASSERT_TRUE(frame());  // the 50th frame counted from the answer's frame
    EXPECT_EQ(game_test::count_listed("intro"), 1);
    EXPECT_EQ(lives, 9);
    EXPECT_EQ(music_volume, 80);
    EXPECT_EQ(game_phase, 0);
    EXPECT_EQ(level_number, 0);
    const CREGION r1 = resources.regions[1], r2 = resources.regions[2];
    EXPECT_EQ((std::vector<int>{r1.x0, r1.y0, r1.x1, r1.y1}), (std::vector<int>{0, 0, 640, 320}));
    EXPECT_EQ((std::vector<int>{r2.x0, r2.y0, r2.x1, r2.y1}), (std::vector<int>{0, 321, 640, 801}));
}

// ------------------------------------------------------------------ loading

TEST_F(Program, LoadingOrderAndIds) {
    REQUIRE_DAT();
    start_loaded();
    const int fpgs[] = {fpg_intro,   fpg_player,  fpg_hud,     fpg_enemies, fpg_bubbles,
                        fpg_weapons, fpg_objects, fpg_numbers, fpg_level};
    // Ids are handed out from 1 in the order of loading, so listing the variables in that order
    // checks the order too. An id of 0 would mean that the file was not loaded.
    for (int i = 0; i < 9; i++) EXPECT_EQ(fpgs[i], i + 1) << "collection " << i;
    const int sounds[] = {sound_shot,          sound_break,        sound_pickup,
                          sound_life,          sound_step,         sound_jump,
                          sound_game_over,     sound_player_death, sound_enemy_death_a,
                          sound_enemy_death_b, sound_bird};
    for (int i = 0; i < 11; i++) EXPECT_EQ(sounds[i], i + 1) << "sound " << i;
    // The title pictures and the cards are there to be shown.
    for (int g = 1; g <= 3; g++) EXPECT_NE(graphic_bitmap(fpg_intro, g), nullptr) << g;
    EXPECT_NE(graphic_bitmap(fpg_hud, 12), nullptr);
    // The first three values of the shipped DAT/Ini.dat.
    FILE* f = fopen("DAT/Ini.dat", "rb");
    ASSERT_NE(f, nullptr);
    int32_t v[3] = {-1, -1, -1};
    ASSERT_EQ(fread(v, 4, 3, f), 3u);
    fclose(f);
    EXPECT_EQ((std::vector<int>{ini_values[0], ini_values[1], ini_values[2]}),
              (std::vector<int>{v[0], v[1], v[2]}));
}

// A folder of our own for the run, with only the files a case gives.
class Folder {
  public:
    // mkdtemp writes the final name into its argument, so the template has to be a writable array
    // and not a string literal.
    Folder() {
        char tmpl[] = "/tmp/game_program_XXXXXX";
        path_ = mkdtemp(tmpl);
        std::string dat = path_ + "/DAT";
        mkdir(dat.c_str(), 0700);
    }
    ~Folder() {
        // The game opens its data by relative path, so the process must be back in the data folder
        // before this one goes, or later tests would find nothing. If that fails, the folder is
        // left where it is.
        if (chdir(game_test::data_root()) != 0) return;
        std::string cmd = "rm -rf '" + path_ + "'";
        if (system(cmd.c_str()) != 0) return;
    }
    // Empty bytes still create a file of length 0, which is a different case from a file that was
    // never put.
    void put(const char* name, const std::vector<uint8_t>& bytes) {
        std::string p = path_ + "/DAT/" + name;
        FILE* f = fopen(p.c_str(), "wb");
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    void enter() { ASSERT_EQ(chdir(path_.c_str()), 0); }

  private:
    std::string path_;
};

// Lowest byte first, whatever the byte order of the machine. The shift is done on the unsigned
// value, so -8 becomes F8 FF FF FF.
std::vector<uint8_t> le32s(std::vector<int32_t> values) {
    std::vector<uint8_t> out;
    for (int32_t v : values)
        for (int i = 0; i < 4; i++) out.push_back((uint8_t)((uint32_t)v >> (8 * i)));
    return out;
}

// A file counts when it is made of whole 4-byte values and is at most 32 bytes long; values it
// lacks stay -1. Nine values make 36 bytes and 5 bytes are no whole number of values, so in both
// cases even the readable values are dropped.
TEST_F(Program, IniValuesFromTheFileOrMinusOne) {
    struct Case {
        const char* name;
        bool present;
        std::vector<uint8_t> bytes;
        std::vector<int> expect;
    } cases[] = {
        {"missing", false, {}, {-1, -1, -1}},
        {"three values", true, le32s({7, -8, 900}), {7, -8, 900}},
        {"all eight", true, le32s({1, 2, 3, 4, 5, 6, 7, 8}), {1, 2, 3}},
        {"one value", true, le32s({42}), {42, -1, -1}},
        {"longer than 32 bytes", true, le32s({1, 2, 3, 4, 5, 6, 7, 8, 9}), {-1, -1, -1}},
        {"not a multiple of 4", true, {1, 0, 0, 0, 2}, {-1, -1, -1}},
        {"empty", true, {}, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset comes before the new folder is entered, and the folder's destructor leads back to
        // the real data at the end of each round.
        game_test::reset();
        Folder folder;
        if (c.present) folder.put("Ini.dat", c.bytes);
        folder.enter();
        start_loaded();
        EXPECT_EQ((std::vector<int>{ini_values[0], ini_values[1], ini_values[2]}), c.expect);
        // Nothing else is there: every id 0, and the game goes on.
        EXPECT_EQ(fpg_intro, 0);
        EXPECT_EQ(fpg_level, 0);
        EXPECT_EQ(sound_bird, 0);
        EXPECT_EQ(game_test::count_listed("intro"), 1);
        // 400 frames go past the 338 runs of the title pictures, so the game must have moved on to
        // exactly one of the card and the level driver even with no data at all.
        EXPECT_TRUE(frames(400));
        EXPECT_EQ(game_test::count_listed("niv_ini") + game_test::count_listed("nivel1"), 1);
    }
}

// -------------------------------------------------------------- title pictures

// The translucency levels of one show cycle, one per frame point.
std::vector<int> show_cycle(int hold_step) {
    // Each fade has 26 steps: up from 1 to 251, down from 255 to 5, then a rest at 5. The hold at
    // 251 lasts 26 frames with step 10 and 51 with step 5, so a cycle takes 104 or 129 frames.
    std::vector<int> v;
    for (int l = 1; l <= 255; l += 10) v.push_back(l);
    for (int l = 1; l <= 255; l += hold_step) v.push_back(251);
    for (int l = 255; l > 0; l -= 10) v.push_back(l);
    for (int l = 1; l <= 255; l += 10) v.push_back(5);
    return v;
}

TEST_F(Program, TitlePicturesTake337FramesAtTheirFadeLevels) {
    start_loaded();
    intro* in = (intro*)game_test::find_listed("intro");
    ASSERT_NE(in, nullptr);
    std::vector<int> levels, graphics;
    // Keys change nothing: the pictures run their course.
    const int keys[] = {KEY_V, KEY_P, KEY_SPACE, KEY_Z, KEY_ENTER};
    // The bound of 400 keeps an intro that never ends from hanging the test.
    for (int i = 0; i < 400 && game_test::find_listed("intro"); i++) {
        Keys k = press(keys[i % 5]);
        k.held = {KEY_Z, KEY_RIGHT};
        ASSERT_TRUE(frame(k));
        // After its last run the intro is gone and the pointer in must not be read any more, so
        // this check comes before the lines that use it.
        if (!game_test::find_listed("intro")) break;
        levels.push_back(translucency_level);
        graphics.push_back(in->graphic);
        ASSERT_EQ(in->x, 320);
        ASSERT_EQ(in->y, 240);
        ASSERT_EQ(in->flags, FLAG_TRANSLUCENT);
        ASSERT_EQ(in->priority, 0);
        ASSERT_EQ(in->collection, fpg_intro);
        ASSERT_EQ(game_phase, 0);
    }
    std::vector<int> want_levels, want_graphics;
    // The pictures come in the order 2, 1, 3 and the last is held longer: 104 + 104 + 129 = 337
    // frames.
    for (int g : {2, 1, 3}) {
        std::vector<int> c = show_cycle(g == 3 ? 5 : 10);
        want_levels.insert(want_levels.end(), c.begin(), c.end());
        want_graphics.insert(want_graphics.end(), c.size(), g);
    }
    ASSERT_EQ(want_levels.size(), 337u);
    EXPECT_EQ(levels, want_levels);
    EXPECT_EQ(graphics, want_graphics);
    // Its 338th run asked for the level and the root served it at once.
    EXPECT_EQ(game_phase, 2);
    EXPECT_EQ(level_number, 1);
    EXPECT_EQ(game_test::count_listed("niv_ini"), 1);
    EXPECT_EQ(graphic_bitmap(fpg_intro, 1), nullptr);  // unloaded for good
}

TEST_F(Program, TitlePicturesAreDrawnAndTheEndFrameIsEmpty) {
    REQUIRE_DAT();
    start_loaded();
    // Frame 1 of the first picture: level 1, almost invisible.
    frame();
    const int faint = game_test::lit_pixels(0, 0, 640, 480);
    // This makes 31 frames in all. The hold covers frames 27 to 52, so the picture is at its
    // strongest.
    frames(30);  // into the hold at 251
    const int held = game_test::lit_pixels(0, 0, 640, 480);
    EXPECT_GT(held, 20000) << "the picture shows";
    EXPECT_LT(faint, held);
    // Up to frame 337, the last one with a picture; the intro is still listed and ends in the run
    // after it.
    frames(337 - 31);
    EXPECT_EQ(game_test::count_listed("intro"), 1);
    frame();  // intro's last run: no picture, no card yet
    EXPECT_EQ(game_test::count_listed("intro"), 0);
    EXPECT_EQ(game_test::lit_pixels(0, 0, 640, 480), 0);
    // The card fades in over 26 frames like a picture, so after 30 it is in its hold.
    frames(30);  // the card is shown
    EXPECT_GT(game_test::lit_pixels(0, 0, 640, 480), 1000);
}

// ------------------------------------------------------------------ the card

TEST_F(Program, TitleCardTakes104FramesThenTheLevelDriverRuns) {
    vexo_program* root = start_loaded();
    frames(337);
    frame();  // intro ends, the card is created
    niv_ini* card = (niv_ini*)game_test::find_listed("niv_ini");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->level, 1);
    EXPECT_EQ(card->parent, root);
    EXPECT_EQ(process_table.live_count, 2);  // the root and the card
    std::vector<int> levels;
    for (int i = 0; i < 104; i++) {
        ASSERT_TRUE(frame());
        ASSERT_EQ(game_test::count_listed("niv_ini"), 1) << i;
        levels.push_back(translucency_level);
        ASSERT_EQ(card->graphic, 12);
        ASSERT_EQ(card->collection, fpg_hud);
        ASSERT_EQ(card->priority, 9);
        ASSERT_EQ(card->flags, FLAG_TRANSLUCENT);
        ASSERT_EQ(game_test::count_listed("nivel1"), 0);
    }
    EXPECT_EQ(levels, show_cycle(10));
    // The card creates the driver in its last run, but a new process first runs in the frame after
    // its creation; hence the flag is clear here and set one frame later.
    ASSERT_TRUE(frame());  // its 105th run
    EXPECT_EQ(game_test::count_listed("niv_ini"), 0);
    CPROCESS* level = game_test::find_listed("nivel1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->parent, root);
    EXPECT_FALSE(level->state_bits & STATE_HAS_RUN);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(level->state_bits & STATE_HAS_RUN);
}

// -------------------------------------------------------- level-start requests

int probe_runs = 0;
int probes_destroyed = 0;

// Evidence for the request test: whether a process made in the very frame of a request ever runs,
// and whether it is destroyed.
class probe : public CPROCESS {
  public:
    probe() { process_enter(this, "probe"); }
    ~probe() override { probes_destroyed++; }
    void body() override {
        // Placed before BODY_BEGIN so that it counts every call; code after it is resumed at the
        // last yield and would count only once.
        probe_runs++;
        BODY_BEGIN;
        for (;;) frame_yield;
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

// Runs before the root; in its second run (at priority 5) it creates a probe and asks for
// a level start with the given number.
class requester : public CPROCESS {
  public:
    int ask_level;
    explicit requester(int level) : ask_level(level) { process_enter(this, "requester"); }
    void body() override {
        BODY_BEGIN;
        // Set in the first run, so it orders the processes from the second run on; that is why the
        // request waits for the yield.
        priority = 5;
        frame_yield;
        new probe;
        game_phase = 1;
        level_number = ask_level;
        frame_yield;
        // Reached only when the request is not served, as serving it destroys this process.
        for (;;) frame_yield;
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

TEST_F(Program, LevelStartServedInTheSameFrame) {
    struct Case {
        int level;
        bool served;
        int lives_after;
    } cases[] = {{0, true, 9}, {1, true, 3}, {2, true, 3}, {3, false, 3}, {-1, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level_number " + std::to_string(c.level));
        game_test::reset();
        probe_runs = 0;
        probes_destroyed = 0;
        start_loaded();
        frames(5);
        // Any value but 9 would do: it shows whether the start gave new lives or kept the old
        // ones. The open scroll below is likewise there to be closed by the start.
        lives = 3;
        open_scroll(0, fpg_intro, 1, 0, 1, 0);
        new requester(c.level);
        EXPECT_EQ(scroll_draw_list.count, 1);
        frame();  // the requester enters the lists
        frame();  // its first run
        frame();  // ... and it asks
        // Holds in both cases: a process never runs in the frame of its creation, so the root can
        // remove it before its first run.
        EXPECT_EQ(probe_runs, 0);
        if (c.served) {
            EXPECT_EQ(game_phase, 2);
            EXPECT_EQ(probes_destroyed, 1);
            EXPECT_EQ(game_test::count_listed("requester"), 0);
            EXPECT_EQ(game_test::count_listed("intro"), 0);
            EXPECT_EQ(game_test::count_listed("probe"), 0);
            EXPECT_EQ(game_test::count_listed("niv_ini"), 1);
            EXPECT_EQ(process_table.live_count, 2);
            EXPECT_EQ(scroll_draw_list.count, 0);
        } else {
            EXPECT_EQ(game_phase, 1);
            EXPECT_EQ(probes_destroyed, 0);
            EXPECT_EQ(game_test::count_listed("niv_ini"), 0);
            EXPECT_EQ(game_test::count_listed("intro"), 1);
        }
        EXPECT_EQ(lives, c.lives_after);
        frames(3);
        // An unserved request leaves the probe alive, and it then runs once in each of the three
        // frames.
        EXPECT_EQ(probe_runs, c.served ? 0 : 3);
        EXPECT_EQ(game_test::count_listed("niv_ini"), c.served ? 1 : 0);
    }
}

}  // namespace
