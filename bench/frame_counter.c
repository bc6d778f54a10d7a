/* Preloaded into the real game by bench_game.py: counts the frames the game
 * presents (blits onto Allegro's screen bitmap) into an 8-byte file named by
 * BENCH_FRAME_COUNT_FILE, which the benchmark reads from outside. The game
 * itself is not changed: every blit goes on to Allegro's own. */
#define _GNU_SOURCE
#include <allegro.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

typedef void (*blit_fn)(BITMAP*, BITMAP*, int, int, int, int, int, int);

static blit_fn real_blit;
static BITMAP** screen_bitmap;
static volatile uint64_t* frames;

__attribute__((constructor)) static void start_counting(void) {
    real_blit = (blit_fn)dlsym(RTLD_NEXT, "blit");
    screen_bitmap = (BITMAP**)dlsym(RTLD_DEFAULT, "screen");
    const char* name = getenv("BENCH_FRAME_COUNT_FILE");
    if (!name) return;
    int fd = open(name, O_RDWR | O_CREAT, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(uint64_t)) == 0) {
        void* m = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (m != MAP_FAILED) frames = (volatile uint64_t*)m;
    }
    close(fd);
}

void blit(BITMAP* source, BITMAP* dest, int source_x, int source_y, int dest_x, int dest_y,
          int width, int height) {
    if (frames && screen_bitmap && dest == *screen_bitmap)
        __atomic_add_fetch(frames, 1, __ATOMIC_RELAXED);
    real_blit(source, dest, source_x, source_y, dest_x, dest_y, width, height);
}
