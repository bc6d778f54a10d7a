#include "exit_signals.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>

#include "loop.h"

// The handler stores into it, which is only safe while it needs no lock.
static_assert(std::atomic<uint8_t>::is_always_lock_free, "quit_requested must be lock-free");

static void quit_on_signal(int) {
    quit_requested.store(1);
}

void install_quit_signals() {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = quit_on_signal;
    sigemptyset(&sa.sa_mask);
    // The X, sound and timer calls that a signal interrupts go on.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, NULL);
}

static int display_lost(Display*) {
    static const char message[] = "display lost: the connection to the X server broke\n";
    ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    _exit(1);
}

void install_display_lost_handler() {
    XSetIOErrorHandler(display_lost);
}
