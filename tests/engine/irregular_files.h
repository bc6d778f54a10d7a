// Files that are not regular files, in a folder of their own: a FIFO with no
// writer, a folder and a link to /dev/zero, each under a name a loader would
// take. And a way to call a loader that must not block: in a child process,
// given up on after a generous bound, so a loader that waits fails the test
// instead of hanging it.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

class IrregularFiles {
  public:
    struct File {
        const char* kind;
        std::string path;
    };
    // Names end in ext (".fpg", ".wav", ...), so a loader that picks by the
    // extension tries them.
    explicit IrregularFiles(const std::string& ext) {
        std::string tmpl = ::testing::TempDir() + "irregular_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        if (mkdtemp(buf.data())) dir_ = buf.data();
        files_ = {{"a FIFO", dir_ + "/fifo" + ext},
                  {"a folder", dir_ + "/folder" + ext},
                  {"a link to /dev/zero", dir_ + "/zero" + ext}};
        ok_ = !dir_.empty() && mkfifo(files_[0].path.c_str(), 0600) == 0 &&
              mkdir(files_[1].path.c_str(), 0700) == 0 &&
              symlink("/dev/zero", files_[2].path.c_str()) == 0;
    }
    ~IrregularFiles() {
        remove(files_[0].path.c_str());
        rmdir(files_[1].path.c_str());
        remove(files_[2].path.c_str());
        rmdir(dir_.c_str());
    }
    bool ok() const { return ok_; }
    const std::vector<File>& files() const { return files_; }

  private:
    std::string dir_;
    std::vector<File> files_;
    bool ok_ = false;
};

// What call returned (0..255) in a child process, or -1 when the child had
// not ended within the bound (it is then killed), -2 when it crashed.
inline int run_in_child(const std::function<int()>& call, int seconds = 60) {
    fflush(NULL);
    pid_t pid = fork();
    if (pid < 0) return -2;
    if (pid == 0) _exit(call() & 255);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec > seconds) break;
        usleep(5000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
    return -1;
}
