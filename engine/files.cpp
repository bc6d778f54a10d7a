#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor of path when it is a regular file, else -1. O_NONBLOCK
// keeps the open of a FIFO from waiting for a writer (and of a serial line
// from waiting for its carrier); the kind is then taken from what was
// opened, so nothing can be swapped in between the test and the open.
int open_regular_fd(const char* path) {
    if (!path) return -1;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    int flags = -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (flags = fcntl(fd, F_GETFL)) < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

FILE* open_regular_file(const char* path) {
    int fd = open_regular_fd(path);
    if (fd < 0) return NULL;
    FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

int is_regular_file(const char* path) {
    int fd = open_regular_fd(path);
    if (fd < 0) return 0;
    close(fd);
    return 1;
}
