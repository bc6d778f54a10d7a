// The tick counters are taken and reset in one exchange: whatever the timer
// thread counts in between is neither lost nor counted twice.
#include <gtest/gtest.h>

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
