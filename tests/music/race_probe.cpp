// Built three times for the ThreadSanitizer pass: against the music library as
// it is (no report, the test passes) and against copies without the commit's or
// the refill's lock (ctest then wants the data race report). So a race between
// the owner and a refill inside Allegro's timer thread stays visible: no
// suppression may hide it, and the probe itself must not order the two sides.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "ogg_feed.h"
#include "timer_env.h"
#include "vorbis_fixture.h"

// The owner commits the last block while the timer refills, then waits without
// synchronising with anything (a sleep, and reads of Allegro's timer queue,
// whose writes the checker does not see) until the refill has played to the end
// and removed its own callback. The refill has then read the committed block,
// and only the feed's lock orders the commit before that read.
TEST(OggRaceProbe, LastBlockCommittedWhileTheTimerRefills) {
    ToneParams tone;
    tone.channels = 2;
    tone.seconds = 10;
    const Bytes data = encode_tone(tone);
    const int block = static_cast<int>((data.size() + 1) / 2);
    const int last = static_cast<int>(data.size()) - block;
    // An attempt proves nothing when the first block ran out before the commit
    // (the owner descheduled for a quarter of a second or more): made again.
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 5) << "the feed starved before the commit every time";
        OggFeed* f = ogg_feed_create(data.data(), block, 0);
        ASSERT_NE(f, nullptr);
        ogg_feed_enable_timer_refill(f, 10);
        ASSERT_EQ(ogg_feed_play(f, 32768, 255, 128), 0);
        void* buf = ogg_feed_next_block_buffer(f);
        ASSERT_NE(buf, nullptr);
        std::memset(buf, 0, block);
        std::memcpy(buf, data.data() + block, last);
        ogg_feed_commit_block(f, last);
        bool ended = false;
        for (int ms = 0; ms < 120000 && !ended; ++ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended = !timer_installed(ogg_feed_timer_callback, f);
        }
        ASSERT_TRUE(ended) << "the refill never reached the end";
        int played_ms = ogg_feed_position_ms(f);
        ogg_feed_destroy(f);
        if (played_ms == 10000) break;
    }
}
