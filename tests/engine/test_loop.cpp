// The run pass, the draw pass with its layers, and whole runs of the frame
// loop on a memory back buffer.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "loop_test_util.h"

namespace {

std::vector<std::string> order;

// A process that stops at a frame point each frame, at a given depth.
class CLAYERED : public CSITTER {
  public:
    CLAYERED(const char* name, int depth) {
        z = depth;
        tag = name;
        log = &order;
        process_enter(this, name);
    }
};

void log_text(int* pending) {
    order.push_back("text");
    *pending = 0;
}
// Scroll planes at depths 100 and -100.
void log_scrolls(int z, int* done) {
    order.push_back("scroll " + std::to_string(z));
    if (z <= -100) *done = 1;
}

class DrawPassTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        order.clear();
        text_layer_hook = NULL;
        scroll_layer_hook = NULL;
        mouse_state.graphic = 0;
        mouse_state.z = -512;
    }
    void TearDown() override {
        text_layer_hook = NULL;
        scroll_layer_hook = NULL;
        mouse_state.graphic = 0;
        DrawTest::TearDown();
    }
};

TEST_F(DrawPassTest, LayersComeBeforeTheProcessesAtOrBelowTheirDepth) {
    new CLAYERED("p0", 0);
    new CLAYERED("p-256", -256);
    new CLAYERED("p-300", -300);
    CLAYERED* hidden = new CLAYERED("undrawn", 50);
    hidden->coord_space = COORDS_UNDRAWN;
    end_frame();
    step_frame();  // every body reaches its frame point
    text_layer_hook = log_text;
    scroll_layer_hook = log_scrolls;
    draw_pass(&engine);
    EXPECT_EQ((std::vector<std::string>{"scroll 0", "p0", "scroll -256", "text", "p-256", "p-300"}),
              order);
}

TEST_F(DrawPassTest, LayersNotReachedComeLastInFront) {
    new CLAYERED("p200", 200);
    end_frame();
    step_frame();
    text_layer_hook = log_text;
    scroll_layer_hook = log_scrolls;
    draw_pass(&engine);
    // The last call tells the hook that everything left is due.
    EXPECT_EQ((std::vector<std::string>{"scroll 200", "p200", "scroll 200", "text"}), order);

    // With no process at all the layers are still drawn.
    order.clear();
    reset_engine_records();
    draw_pass(&engine);
    EXPECT_EQ((std::vector<std::string>{"scroll 0", "text"}), order);
}

TEST_F(DrawPassTest, MousePointerAtItsDepth) {
    give(1, solid_bitmap(20, 20, makecol16(255, 0, 0)));
    give(2, solid_bitmap(10, 10, makecol16(0, 255, 0)));
    // Lower depths are drawn later, in front.
    CLAYERED* front = new CLAYERED("front", -600);
    front->collection = 1;
    front->graphic = 1;
    front->x = 100;
    front->y = 100;
    CLAYERED* behind = new CLAYERED("behind", -400);
    behind->collection = 1;
    behind->graphic = 1;
    behind->x = 200;
    behind->y = 100;
    end_frame();
    step_frame();
    mouse_state.collection = 1;
    mouse_state.graphic = 2;
    for (int x : {100, 200}) {
        clear_bitmap(back_buffer);
        mouse_state.x = x - 5;
        mouse_state.y = 95;
        draw_pass(&engine);
        // Under the process in front of it, over the one behind.
        int expected = x == 100 ? makecol16(255, 0, 0) : makecol16(0, 255, 0);
        EXPECT_EQ(expected, getpixel(back_buffer, x, 100)) << x;
    }
}

TEST_F(DrawPassTest, WhoIsDrawn) {
    give(1, solid_bitmap(10, 10, makecol16(255, 255, 255)));
    struct {
        const char* name;
        int status, percent, framed, drawn;
    } cases[] = {
        {"awake", STATUS_AWAKE, 100, 1, 1},      {"frozen", STATUS_FROZEN, 100, 1, 1},
        {"asleep", STATUS_ASLEEP, 100, 1, 0},    {"not framed", STATUS_AWAKE, 100, 0, 0},
        {"short frame", STATUS_AWAKE, 50, 1, 0}, {"long frame", STATUS_AWAKE, 300, 1, 1},
    };
    std::vector<CLAYERED*> ps;
    int i = 0;
    for (auto& c : cases) {
        CLAYERED* p = new CLAYERED(c.name, 0);
        p->collection = 1;
        p->graphic = 1;
        p->x = 20 + 40 * i++;
        p->y = 20;
        ps.push_back(p);
    }
    end_frame();
    step_frame();
    i = 0;
    for (auto& c : cases) {
        CLAYERED* p = ps[i++];
        p->status = (uint8_t)c.status;
        p->frame_percent = c.percent;
        if (!c.framed) p->state_bits &= (uint8_t)~STATE_FRAMED;
        p->hooks = 0;
    }
    draw_pass(&engine);
    i = 0;
    for (auto& c : cases) {
        CLAYERED* p = ps[i];
        EXPECT_EQ(c.drawn, p->hooks) << c.name;
        EXPECT_EQ(c.drawn ? makecol16(255, 255, 255) : 0, getpixel(back_buffer, p->x, 20))
            << c.name;
        i++;
    }
}

TEST_F(DrawPassTest, RunPassMarksBodiesThatNeverReachAFramePointAgain) {
    CLAYERED* p = new CLAYERED("p", 0);
    end_frame();
    run_bodies(&engine);
    EXPECT_EQ(1, p->runs);
    EXPECT_EQ(-1, current_process_slot);
    p->frame_percent = 0;  // as if the body returned without a frame point
    run_bodies(&engine);
    EXPECT_EQ(STATUS_DEAD, p->status);
    EXPECT_EQ(1, p->runs);
}

// ---------------------------------------------------------------- whole runs

struct CSCRIPT {
    int runs = 0;
    int opens_mode = 1;
    int key_seen[4] = {0, 0, 0, 0};
    int timers_seen = -1;
    float fps_seen = 0;
    int confirm_calls = 0;
};
CSCRIPT script;

// A key buffer of the test's own in place of Allegro's keyboard.
std::vector<int> typed;
int typed_pending() {
    return !typed.empty();
}
int typed_read() {
    int k = typed.front();
    typed.erase(typed.begin());
    return k;
}

int refuse_once() {
    return ++script.confirm_calls >= 2;
}

// The root of a test run: frame by frame what the loop should do.
class CSCRIPTED : public CPROCESS {
  public:
    CSCRIPTED() { process_enter_root(this, "script"); }
    void draw_hook(BITMAP*) override {}
    void body() override {
        script.runs++;
        int frame = script.runs;
        if (frame == 1 && script.opens_mode) video_ready = 1;
        if (frame == 1) {
            typed = {KEY_A << 8 | 'a', KEY_B << 8 | 'b'};
            timer_ticks.store(7);
        }
        if (frame <= 3) script.key_seen[frame] = engine.last_key;
        if (frame == 2) script.timers_seen = timers[9];
        if (frame == 25) fps_ticks.store(101);
        if (frame == 26) script.fps_seen = engine.frames_per_second;
        if (frame == 27 || frame == 29) request_quit();
        if (frame == 40) key[KEY_ESC] = 1;
        if (frame == 50) status = STATUS_DEAD;
        frame_percent = 100;
        state_bits |= STATE_HAS_RUN;
    }
};

class RunTest : public DrawTest {
  protected:
    std::atomic<bool> ticking{false};
    std::thread ticker;
    void SetUp() override {
        DrawTest::SetUp();
        script = CSCRIPT();
        video_ready = 0;
        quit_requested.store(0);
        quit_confirm_hook = NULL;
        for (int& t : timers) t = 0;
        timer_ticks.store(0);
        fps_ticks.store(0);
        key[KEY_ESC] = 0;
        typed.clear();
        install_keyboard_hooks(typed_pending, typed_read);
        // Allegro has no timer without a system driver: a thread plays the
        // frame tick, and the 10 ms ticks are the test's own.
        frame_gate.store(1);
        ticking.store(true);
        ticker = std::thread([this] {
            while (ticking.load()) {
                frame_tick();
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    void TearDown() override {
        ticking.store(false);
        ticker.join();
        key[KEY_ESC] = 0;
        quit_confirm_hook = NULL;
        quit_requested.store(0);
        DrawTest::TearDown();
    }
};

TEST_F(RunTest, WithoutAVideoModeTheRunEndsAfterTheFirstRunPass) {
    script.opens_mode = 0;
    new CSCRIPTED();
    engine_run(&engine);
    EXPECT_EQ(1, script.runs);
}

TEST_F(RunTest, KeysTimersFrameRateQuitAndExitKey) {
    new CSCRIPTED();
    set_quit_confirm_hook(refuse_once);
    engine_run(&engine);
    EXPECT_EQ(KEY_A << 8 | 'a', script.key_seen[2]);  // one key per frame, the first first
    EXPECT_EQ(KEY_B << 8 | 'b', script.key_seen[3]);
    EXPECT_EQ(0, script.key_seen[1]);
    EXPECT_EQ(7, script.timers_seen);
    EXPECT_NEAR(24.752, script.fps_seen, 0.001);
    EXPECT_EQ(2, script.confirm_calls);
    // The accepted quit of frame 29 ends the run before frame 30's bodies.
    EXPECT_EQ(29, script.runs);
    EXPECT_EQ(1, quit_requested.load());
}

TEST_F(RunTest, ExitKeyEndsTheRunAtTheTopOfTheNextFrame) {
    new CSCRIPTED();
    set_quit_confirm_hook([]() { return 0; });  // every quit refused
    engine_run(&engine);
    EXPECT_EQ(40, script.runs);
}

TEST_F(RunTest, ARunWhoseProcessesAllDiedJustReturns) {
    new CSCRIPTED();
    set_quit_confirm_hook([]() { return 0; });
    disable_exit_key();
    engine_run(&engine);
    set_exit_key(KEY_ESC);
    EXPECT_EQ(50, script.runs);
    EXPECT_EQ(-1, process_table.draw_snapshot.first_slot);
}

}  // namespace
