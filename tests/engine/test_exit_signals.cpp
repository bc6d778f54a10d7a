// The signals a desktop sends at its end only ask the frame loop to quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <initializer_list>

#include "engine.h"
#include "exit_signals.h"

namespace {

volatile sig_atomic_t earlier_handler_calls = 0;
void earlier_handler(int) {
    earlier_handler_calls = earlier_handler_calls + 1;
}

TEST(ExitSignals, TermIntAndHupSetTheQuitRequestInsteadOfTheHandlerBefore) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        // Stands for Allegro's handler, installed at its start-up.
        struct sigaction before, saved;
        memset(&before, 0, sizeof before);
        before.sa_handler = earlier_handler;
        sigemptyset(&before.sa_mask);
        ASSERT_EQ(0, sigaction(sig, &before, &saved));
        install_quit_signals();
        quit_requested.store(0);
        earlier_handler_calls = 0;
        ASSERT_EQ(0, raise(sig));  // still here afterwards: the signal did not end the process
        EXPECT_EQ(1, quit_requested.load());
        EXPECT_EQ(0, earlier_handler_calls);
        quit_requested.store(0);
        sigaction(sig, &saved, NULL);
    }
}

}  // namespace
