/*
 * Before the first test, starts a private X server, writes an ALSA configuration into a fresh
 * temporary directory and installs Allegro on top of both; after the last test, takes it all down.
 * SetUp leaves the directory and the server's process id in the globals home and xvfb, which
 * TearDown and captured_audio_path() read, so that path is useful only once SetUp has run. HOME
 * and DISPLAY must be set before the Allegro install calls, whose drivers look them up.
 */
#include "timer_env.h"

#include <allegro/internal/aintern.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Allegro unloads its driver modules (and with them ALSA's library) at exit;
// the leak checker could then no longer name what they leave allocated. Keep
// them mapped.
int pin_sound_modules(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    // RTLD_NOLOAD maps nothing new, it just reopens a module that is already loaded; RTLD_NODELETE
    // then outlasts the later dlclose.
    if (name && (std::strstr(name, "alleg-alsa") || std::strstr(name, "libasound")))
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // Zero lets dl_iterate_phdr go on to the next module.
    return 0;
}

std::string home;
pid_t xvfb = -1;

class RealAllegroEnv : public ::testing::Environment {
  public:
    void SetUp() override {
        char dir[] = "/tmp/music-timer-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        home = dir;
        FILE* rc = std::fopen((home + "/.asoundrc").c_str(), "w");
        ASSERT_NE(rc, nullptr);
        std::fprintf(
            rc, "pcm.!default { type file; slave.pcm \"null\"; file \"%s\"; format \"raw\" }\n",
            captured_audio_path().c_str());
        std::fclose(rc);
        setenv("HOME", home.c_str(), 1);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb = fork();
        ASSERT_GE(xvfb, 0);
        if (xvfb == 0) {
            // Dies with the test, whatever ends it, and keeps no pipe of ours open.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            // Given -displayfd, Xvfb picks a free display number and writes it with a newline into
            // the pipe.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            // Reached when execlp fails. _exit skips the exit handlers inherited from the parent.
            _exit(127);
        }
        // Without this the read loop would never see end of file if Xvfb died.
        close(fds[1]);
        std::string display;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') display += c;
        close(fds[0]);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", (":" + display).c_str(), 1);

        ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0) << allegro_error;
        ASSERT_EQ(install_timer(), 0);
        ASSERT_EQ(install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr), 0) << allegro_error;
        ASSERT_NE(digi_driver->id, DIGI_NONE);
        dl_iterate_phdr(pin_sound_modules, nullptr);
    }

    void TearDown() override {
        // Allegro must leave the display while its server still runs.
        allegro_exit();
        // xvfb is -1 until the fork, and kill(-1) would signal every process it may reach.
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        std::remove(captured_audio_path().c_str());
        std::remove((home + "/.asoundrc").c_str());
        rmdir(home.c_str());
    }
};

// Runs during static initialisation; GoogleTest then owns and deletes the object.
const auto* env = ::testing::AddGlobalTestEnvironment(new RealAllegroEnv);

}  // namespace

std::string captured_audio_path() {
    return home + "/captured.raw";
}

bool timer_installed(void (*proc)(void*), void* param) {
    for (int i = 0; i < MAX_TIMERS; ++i) {
        volatile TIMER_QUEUE* q = &_timer_queue[i];
        if (q->param_proc == proc && q->param == param) return true;
    }
    return false;
}
