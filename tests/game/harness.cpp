#include "harness.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "engine.h"
#include "game_music.h"
#include "state.h"

extern bool engine_records_closing;  // the engine's: set while the table destroys what is left

namespace game_test {

namespace {

bool started = false;
int frames_stepped = 0;
std::vector<int> cards;
bool fullscreen_refused = false;
int desktop_w = 1024, desktop_h = 768;

// The platform calls of a mode set: every mode opens, nothing is shown.
int fake_set_gfx_mode(int card, int, int, int, int) {
    // Recorded before the refusal, so mode_requests() also lists the full-screen cards that were
    // turned down.
    cards.push_back(card);
    if (fullscreen_refused && card == DISPLAY_FULLSCREEN) return -1;
    return 0;
}
int fake_desktop_resolution(int* w, int* h) {
    // A size of zero is reported as a failure, and the caller's variables stay untouched.
    if (desktop_w <= 0 || desktop_h <= 0) return -1;
    *w = desktop_w;
    *h = desktop_h;
    return 0;
}
int fake_desktop_depth() {
    return 24;
}
BITMAP* fake_video_bitmap(int, int) {
    return NULL;
}

// Allegro's timer cannot start without a system driver; the frames are
// stepped by hand, so timer callbacks are accepted and never called.
int timer_ok() {
    return 0;
}
void timer_none() {}
int timer_install(void (*)(), long) {
    return 0;
}
void timer_remove(void (*)()) {}
int timer_install_param(void (*)(void*), void*, long) {
    return 0;
}
void timer_remove_param(void (*)(void*), void*) {}
int timer_no_retrace() {
    return 0;
}
void timer_retrace(int) {}
void timer_rest(unsigned int, void (*)()) {}
TIMER_DRIVER hand_timer = {AL_ID('H', 'A', 'N', 'D'),
                           "hand",
                           "hand",
                           "hand",
                           timer_ok,
                           timer_none,
                           timer_install,
                           timer_remove,
                           timer_install_param,
                           timer_remove_param,
                           timer_no_retrace,
                           timer_retrace,
                           timer_rest};

void make_back_buffer() {
    destroy_mode_bitmaps();
    // create_bitmap() below takes its depth from this setting, so it has to come first.
    set_color_depth(16);
    requested_depth = 16;
    current_depth = 16;
    requested_display_kind = DISPLAY_WINDOWED;
    current_display_kind = DISPLAY_WINDOWED;
    video_mode = 8;
    buffer_width = 640;
    buffer_height = 480;
    back_buffer = create_bitmap(640, 480);
    clear_bitmap(back_buffer);
    resources.regions[0] = CREGION{0, 0, 640, 480};
    video_ready = 1;
    mask_color = bitmap_mask_color(back_buffer);
    // Tests the pixel layout: with blue in the lowest five bits, pixel value 1 is the darkest blue
    // step, which Allegro scales to 8.
    c16_recode = getb16(1) == 8;
    forget_blend_mode();
    set_blend_mode(0, 0, 0, translucency_level, BLEND_TRANS);
}

}  // namespace

const char* data_root() {
    return GAME_DATA_ROOT;
}

void start() {
    if (started) return;
    // Set before the work is done, because reset() below calls start() again and must return from
    // it at once.
    started = true;
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(16);
    timer_driver = &hand_timer;
    video_platform.set_gfx_mode = fake_set_gfx_mode;
    video_platform.get_desktop_resolution = fake_desktop_resolution;
    video_platform.desktop_color_depth = fake_desktop_depth;
    video_platform.create_video_bitmap = fake_video_bitmap;
    reset();
}

void reset() {
    start();
    if (chdir(GAME_DATA_ROOT) != 0) abort();
    destroy_queued(&spawn_queue);
    destroy_overflow(&spawn_queue);
    destroy_all_processes(&process_table);
    // Destroyed and built again in place: the table keeps its address, so pointers to it stay good
    // while its contents return to their initial values.
    process_table.~CPROCTABLE();
    new (&process_table) CPROCTABLE();
    engine_records_closing = false;  // the destructor above set it: processes clean up again
    current_process_slot = -1;
    remove_text(-1);
    for (int i = 0; i < MAX_SCROLLS; i++) close_scroll(i);
    // Has to precede the placement new, which overwrites the old object without running its
    // destructor.
    destroy_resources(&resources);
    new (&resources) CRESOURCES();
    // A level of the previous test may still hold its music.
    music_destroy(level_music);
    reset_game_state();
    engine.last_key = 0;
    engine.last_scancode = 0;
    // Allegro's key[] holds one char per scan code, so KEY_MAX is also its size in bytes.
    memset((void*)key, 0, KEY_MAX);
    quit_requested.store(0);
    for (int i = 0; i < TIMER_COUNT; i++) timers[i] = 0;
    // Set ahead of make_back_buffer(), which passes this level to set_blend_mode().
    translucency_level = 127;
    make_back_buffer();
    cards.clear();
    fullscreen_refused = false;
    desktop_w = 1024;
    desktop_h = 768;
    frames_stepped = 0;
    srand(1);
    seed_random(1);
}

// The bodies run before keys.press is stored, so a held key acts in this frame, but a pressed one
// is first seen by the bodies of the next.
int frame(const Keys& keys) {
    memset((void*)key, 0, KEY_MAX);
    for (int k : keys.held)
        if (k > 0 && k < KEY_MAX) key[k] = 1;
    frames_stepped++;
    for (int i = 0; i < TIMER_COUNT; i++) timers[i] += 3;  // 30 frames a second

    run_bodies(&engine);
    // A body may have closed the video mode; the frame still counts in frame_count(), but its key
    // press is dropped.
    if (!video_ready || !back_buffer) return 0;

    engine.last_scancode = keys.press;
    // Allegro's readkey() layout, scan code above character: press 59 with ascii 27 gives 59 * 256
    // + 27 = 15131.
    engine.last_key = (keys.press << 8) | (keys.ascii & 0xFF);

    if (background_bitmap)
        blit(background_bitmap, back_buffer, 0, 0, 0, 0, buffer_width, buffer_height);
    else
        clear_bitmap(back_buffer);

    // Processes created by the test or by a body are listed only now, after the run pass, so their
    // own first run comes one frame later.
    flush_spawn_queue(&engine);
    maintain_lists(&engine);
    snapshot_draw_list(&process_table);
    // Nothing is left to draw; the back buffer has already been cleared or given the background.
    if (process_table.draw_snapshot.first_slot < 0) return 0;

    if (pre_draw_hook) pre_draw_hook();
    draw_pass(&engine);
    // Opens the clip to the full buffer again, since the background blit of the next frame obeys
    // it.
    set_clip_rect(back_buffer, 0, 0, buffer_width, buffer_height);
    set_clip_state(back_buffer, TRUE);
    return 1;
}

// Stops at the first frame that returns 0, so fewer than n may be stepped; with n of 0 it returns
// 1 at once.
int frames(int n) {
    for (int i = 0; i < n; i++)
        if (!frame()) return 0;
    return 1;
}

int frame_count() {
    return frames_stepped;
}

const std::vector<int>& mode_requests() {
    return cards;
}
void refuse_fullscreen(bool on) {
    fullscreen_refused = on;
}
void set_desktop(int w, int h) {
    desktop_w = w;
    desktop_h = h;
}

// Follows the draw list from slot to slot until an index falls outside the table. Processes still
// in the spawn queue are not counted; they need a frame() first.
int count_listed(const char* name) {
    int n = 0;
    for (int s = process_table.draw_list.first_slot; s >= 0 && s < MAX_PROCESSES;
         s = process_table.draw_list.next_slot[s]) {
        CPROCESS* p = process_table.slots[s];
        if (p && type_pattern(p->type_name, name, 1)) n++;
    }
    return n;
}

// With several of the same name, the one earliest in the draw list is returned.
CPROCESS* find_listed(const char* name) {
    for (int s = process_table.draw_list.first_slot; s >= 0 && s < MAX_PROCESSES;
         s = process_table.draw_list.next_slot[s]) {
        CPROCESS* p = process_table.slots[s];
        if (p && type_pattern(p->type_name, name, 1)) return p;
    }
    return NULL;
}

int count_queued() {
    return spawn_queue.pending_count;
}

void pixel_rgb(int x, int y, int* r, int* g, int* b) {
    int c = getpixel(back_buffer, x, y);
    *r = getr16(c);
    *g = getg16(c);
    *b = getb16(c);
}

// x1 and y1 are exclusive: (0, 0, 2, 2) looks at four pixels. Keep the rectangle inside the
// buffer, as getpixel() gives -1 outside it, which would count as lit.
int lit_pixels(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            if ((getpixel(back_buffer, x, y) & 0xFFFF) != 0) n++;
    return n;
}

}  // namespace game_test
