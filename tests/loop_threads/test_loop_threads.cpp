// The counters, the frame gate and the frame wait shared with Allegro's timer
// and window threads. The tick counters are taken and reset in one exchange:
// whatever the timer thread counts in between is neither lost nor counted
// twice.
#include <errno.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "engine.h"

TEST(LoopThreads, NoTickIsLostOrCountedTwice) {
    const int total = 200000;
    timer_ticks.store(0);
    fps_ticks.store(0);
    std::thread timer([] {
        for (int i = 0; i < total; i++) tick_10ms();
    });
    long taken = 0, fps_taken = 0;
    while (taken + timer_ticks.load() < total) {
        taken += timer_ticks.exchange(0);
        if (fps_ticks.load() > 100) fps_taken += fps_ticks.exchange(0);
    }
    timer.join();
    taken += timer_ticks.exchange(0);
    fps_taken += fps_ticks.exchange(0);
    EXPECT_EQ(total, taken);
    EXPECT_EQ(total, fps_taken);
}

TEST(LoopThreads, GateAndQuitFromOtherThreads) {
    frame_gate.store(1);
    quit_requested.store(0);
    std::thread other([] {
        frame_tick();
        request_quit();
    });
    while (frame_gate.load() != 0) std::this_thread::yield();
    while (quit_requested.load() == 0) std::this_thread::yield();
    other.join();
    EXPECT_EQ(1, quit_requested.load());
    quit_requested.store(0);
}

// The frame wait against a frame tick played by another thread, in both its
// forms: the sleeping wait and the polling one it replaced.
class FrameWaitTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        static bool started = false;
        if (!started) install_allegro(SYSTEM_NONE, &errno, atexit);  // for rest()
        started = true;
        frame_wait_sleeps = (uint8_t)GetParam();
        frame_gate.store(1);
    }
    void TearDown() override {
        frame_wait_sleeps = 1;
        frame_wait_timeout_ms = 100;
        frame_gate.store(0);
    }
};

// Waits on another thread and ticks it free when it has not come back after
// a generous bound, so that a wrong wait fails the test instead of hanging it.
struct CWAITER {
    std::atomic<bool> done{false};
    std::atomic<bool> rescued{false};
    std::thread thread;
    template <class F>
    explicit CWAITER(F body)
        : thread([this, body] {
              body();
              done.store(true);
          }) {}
    void finish() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done.load()) {
            if (std::chrono::steady_clock::now() > until) {
                rescued.store(true);
                frame_tick();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread.join();
    }
};

TEST_P(FrameWaitTest, ATickDuringTheFrameEndsTheWaitAfterItsOneRest) {
    frame_tick();  // the frame took longer than the frame period
    CWAITER w([] { frame_wait(); });
    w.finish();
    EXPECT_FALSE(w.rescued.load());
    EXPECT_EQ(1, frame_gate.load());
}

TEST_P(FrameWaitTest, EveryReturnNeedsATickOfItsOwn) {
    std::atomic<long> ticks{0};
    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        std::mt19937 random(17);
        while (!stop.load()) {
            ticks.fetch_add(1);  // before the tick: a return can only follow it
            frame_tick();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
        }
    });
    long frames = 0, too_early = 0;
    for (int i = 0; i < 400; i++) {
        frame_wait();
        frames++;
        if (frames > ticks.load()) too_early++;
    }
    stop.store(true);
    ticker.join();
    EXPECT_EQ(0, too_early);
}

// One tick at a time, each sent at a random moment of the wait (before it,
// while it looks at the gate, while it sleeps): every one must end the wait
// by itself. The safety net is made too long to hide a lost wake-up.
TEST_P(FrameWaitTest, NoTickIsMissedWhereverItComes) {
    frame_wait_timeout_ms = 600000;
    const int rounds = 300;
    std::atomic<int> returned{0};
    std::atomic<int> missed{0};
    std::thread ticker([&] {
        std::mt19937 random(5);
        for (int round = 1; round <= rounds; round++) {
            while (returned.load() < round - 1) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
            frame_tick();
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (returned.load() < round) {
                if (std::chrono::steady_clock::now() > until) {
                    missed.fetch_add(1);
                    while (returned.load() < round) {
                        frame_tick();
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                }
                std::this_thread::yield();
            }
        }
    });
    for (int round = 1; round <= rounds; round++) {
        frame_wait();
        returned.store(round);
    }
    ticker.join();
    EXPECT_EQ(0, missed.load());
}

std::atomic<int> interruptions{0};
void count_interruption(int) {
    interruptions.fetch_add(1);
}

// A signal (the quit signals have handlers) interrupts the sleep: that is no
// tick, and the wait goes on until the tick comes.
TEST_P(FrameWaitTest, AnInterruptedSleepIsNoTick) {
    struct sigaction action = {}, old;
    action.sa_handler = count_interruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the sleep ends with EINTR
    sigaction(SIGUSR1, &action, &old);
    interruptions.store(0);
    std::atomic<bool> ticked{false};
    std::atomic<bool> early{false};
    CWAITER w([&] {
        frame_wait();
        if (!ticked.load()) early.store(true);
    });
    pthread_t waiter = w.thread.native_handle();
    while (interruptions.load() < 20 && !w.done.load()) {
        pthread_kill(waiter, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ticked.store(true);
    frame_tick();
    w.finish();
    sigaction(SIGUSR1, &old, NULL);
    EXPECT_FALSE(early.load());
    EXPECT_FALSE(w.rescued.load());
    EXPECT_GE(interruptions.load(), 20);
}

INSTANTIATE_TEST_SUITE_P(Waits, FrameWaitTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "Sleeping" : "Polling");
                         });
