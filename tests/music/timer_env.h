// Allegro with its real system, timer and sound drivers: an Xvfb of our own for
// the X system driver, and ALSA's default device pointed at a file in a
// temporary HOME, so that what the mixer plays can be read back.
#pragma once

#include <allegro.h>

#include <string>

std::string captured_audio_path();

// Whether Allegro's timer queue holds proc with param (the test reads it while
// the timer thread runs; a stale view only delays a poll).
bool timer_installed(void (*proc)(void*), void* param);

// Polls cond every millisecond until it holds or seconds pass.
template <class Cond>
bool wait_for(Cond cond, double seconds = 30) {
    for (long i = 0; i < static_cast<long>(seconds * 1000); ++i) {
        if (cond()) return true;
        rest(1);
    }
    return cond();
}
