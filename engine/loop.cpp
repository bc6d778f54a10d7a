/*
 * Starts Allegro and runs the frame loop. Two timer callbacks talk to the loop through atomics:
 * one counts 10 ms ticks for the program's timers and the frame rate, the other opens a gate that
 * the loop waits on and closes again. Each frame runs the process bodies, refreshes palette and
 * input, restores the background, updates the process lists, draws from a snapshot in depth order,
 * waits for the gate and presents the picture. Leaving by the exit key or a quit request runs the
 * exit sequence; the other ways out return directly.
 */
#include "loop.h"

#include <errno.h>
#include <linux/futex.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "core.h"
#include "draw.h"
#include "exit_signals.h"
#include "geometry.h"
#include "input.h"
#include "palette.h"
#include "process.h"
#include "proctable.h"
#include "scroll.h"
#include "video.h"

// The kernel reads the gate as a plain int at its address, so the atomic must have the same size
// and hold no lock.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the frame gate is waited on as a futex word");

// ---------------------------------------------------------------- state

std::atomic<uint8_t> quit_requested(0);
int exit_code = 0;
char exit_message[EXIT_MESSAGE_SIZE] = "";
int timers[TIMER_COUNT];
std::atomic<int> timer_ticks(0);
std::atomic<int> fps_ticks(0);
std::atomic<int> frame_gate(0);
uint8_t sound_installed = 0;
// Blending table for 8-bit modes. color_map points at it once engine_run has built it, so it has
// to outlive the drawing.
COLOR_MAP translucency_table;
uint8_t frame_wait_sleeps = 1;
// Upper limit of one sleep, after which the gate is looked at again; 100 becomes 0 seconds and
// 100000000 nanoseconds.
int frame_wait_timeout_ms = 100;

// Optional hooks: each is tested for NULL before a call, and its step is skipped when unset.
void (*pre_draw_hook)() = NULL;
void (*scroll_layer_hook)(int z, int* done) = NULL;
void (*text_layer_hook)(int* pending) = NULL;

// Allegro counts 1193181 timer units per second, so 47727 units come to about 40 ms, or 25 frame
// ticks per second.
enum { MAX_VOICES = 64, FRAME_TICK_25 = 47727, EXIT_MESSAGE_MS = 3000 };

// ---------------------------------------------------------------- timers

void tick_10ms() {
    // Two counters because they are emptied at different times: timer_ticks every frame, fps_ticks
    // about once a second.
    fps_ticks.fetch_add(1);
    timer_ticks.fetch_add(1);
}
END_OF_FUNCTION(tick_10ms)

namespace {

// The frame wait sleeps on the gate itself: the kernel compares the gate
// with 1 as it puts the waiter to sleep, so a tick that clears it in between
// is never missed, and the timer thread only ever makes one call that does
// not block.
long gate_futex(int op, int value, const timespec* timeout) {
    return syscall(SYS_futex, reinterpret_cast<int*>(&frame_gate), op, value, timeout, NULL, 0);
}

}  // namespace

void frame_tick() {
    // The gate is cleared before the wake-up; the other way round, the loop could wake, still find
    // 1 and go back to sleep.
    frame_gate.store(0);
    gate_futex(FUTEX_WAKE_PRIVATE, 1, NULL);
}
END_OF_FUNCTION(frame_tick)

// ---------------------------------------------------------------- start-up

int init_sound(int digi, int midi) {
    // An earlier installation is removed first, so the function can be called again to change
    // drivers.
    if (sound_installed) {
        remove_sound();
        sound_installed = 0;
    }
    int voices = digi != 0 ? detect_digi_driver(digi) : 0;
    int midi_voices = midi != 0 ? detect_midi_driver(midi) : 0;
    if (voices > MAX_VOICES) voices = MAX_VOICES;
    // Each failed attempt halves the number of voices: 64, 32, 16 and so on down to 1. Within an
    // attempt, digital sound with MIDI is tried before digital sound alone, so a MIDI failure does
    // not cost the sound effects.
    while (voices > 0) {
        reserve_voices(voices, -1);
        set_volume_per_voice(0);  // read by the mixer when sound is installed
        if (midi_voices == 0) {
            sound_installed = install_sound(digi, 0, NULL) == 0;
        } else {
            sound_installed = install_sound(digi, midi, NULL) == 0;
            if (!sound_installed) {
                sound_installed = install_sound(digi, 0, NULL) == 0;
                if (sound_installed) midi_voices = 0;
            }
        }
        if (sound_installed) break;
        voices >>= 1;
    }
    if (digi == 0 && midi != 0) sound_installed = install_sound(-1, midi, NULL) == 0;
    return sound_installed;
}

void engine_init(CENGINE* e) {
    (void)e;
    set_uformat(U_ASCII);  // before Allegro starts, as the library asks
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
        // Nothing of Allegro works without its system driver (no display,
        // for one): say so and stop instead of crashing in the next install.
        fprintf(stderr, "cannot start Allegro: %s\n",
                allegro_error[0] ? allegro_error : "no system driver (is there a display?)");
        exit(1);
    }
    // Allegro's start-up has put its own signal handlers in place: replace them.
    install_quit_signals();
    install_display_lost_handler();
    if (install_keyboard() == 0) {
        // Turns off Allegro's own emergency exit key combination, so it cannot end the program
        // past the loop's exit sequence.
        three_finger_flag = 0;
        clear_keybuf();
        poll_keyboard();
    }
    install_timer();
    install_mouse();
    init_joysticks();
    init_sound(-1, -1);
    LOCK_FUNCTION(tick_10ms);
    LOCK_FUNCTION(frame_tick);
    install_int(tick_10ms, 10);
    install_int_ex(frame_tick, FRAME_TICK_25);
    // The gate starts closed, so the first frame waits for a tick like the later ones.
    frame_gate.store(1);
    // Benchmark switch, not for players: the old polling wait, so that one
    // benchmark run can measure both waits.
    const char* wait = getenv("ENGINE_BENCH_POLLING_WAIT");
    // An unset or empty variable, or "0", keeps the futex wait.
    if (wait && wait[0] && strcmp(wait, "0") != 0) frame_wait_sleeps = 0;
    srand((unsigned)time(NULL));
    exit_message[0] = 0;
}

// ---------------------------------------------------------------- passes

void run_bodies(CENGINE* e) {
    (void)e;
    CPROCTABLE* t = &process_table;
    int slot = t->execution_list.first_slot;
    while (slot >= 0 && slot < MAX_PROCESSES) {
        // Tells code called from body() which process is running; the value is -1 outside the
        // pass.
        current_process_slot = slot;
        CPROCESS* p = t->slots[slot];
        if (p) {
            // A process with no frame percentage left is marked dead instead of running again. One
            // that has never run is exempt, so its first run still happens.
            if (p->frame_percent <= 0 && (p->state_bits & STATE_HAS_RUN)) p->status = STATUS_DEAD;
            if (p->status != STATUS_DEAD) p->body();
        }
        // The link is read after body() returns, so a change the body makes to it already counts
        // in this pass.
        slot = t->execution_list.next_slot[slot];
    }
    current_process_slot = -1;
}

void draw_pass(CENGINE* e) {
    (void)e;
    CPROCTABLE* t = &process_table;
    int scrolls_done = 0;
    int text_pending = 1;
    int pointer_pending = mouse_state.graphic != 0;
    int z = 0;
    // The layer tests below expect z to fall along the list: a layer is drawn just before the
    // first process whose z is not above its own, and later draws cover it. With the pointer at
    // -512, a process at -512 or lower appears over it.
    for (int slot = t->draw_snapshot.first_slot; slot >= 0 && slot < MAX_PROCESSES;
         slot = t->draw_snapshot.next_slot[slot]) {
        CPROCESS* p = t->slots[slot];
        if (!p) continue;
        // Scroll coordinates depend on the scroll's position, so these boxes are recomputed here,
        // even for a process that is not drawn below.
        if (p->coord_space == COORDS_SCROLL) compute_bounds(p);
        if (p->coord_space == COORDS_UNDRAWN || p->coord_space == COORDS_UNDRAWN_NO_BOUNDS)
            continue;
        // Set only for processes that pass the undrawn test, so an undrawn one cannot trigger a
        // layer.
        z = p->z;
        if (scroll_layer_hook && !scrolls_done) scroll_layer_hook(z, &scrolls_done);
        if (text_layer_hook && text_pending && TEXT_LAYER_Z >= z) text_layer_hook(&text_pending);
        if (pointer_pending && mouse_state.z >= z) {
            draw_mouse_pointer(&mouse_state, back_buffer);
            pointer_pending = 0;
        }
        if ((p->state_bits & STATE_FRAMED) && p->frame_percent >= 100 &&
            p->status != STATUS_ASLEEP) {
            p->draw_hook(back_buffer);
            draw_process_on_back_buffer(p);
        }
    }
    // Layers that found no process to go in front of are drawn now, including when nothing was
    // drawable; z is then the last one seen, or 0.
    if (scroll_layer_hook && !scrolls_done) {
        scrolls_done = 1;
        scroll_layer_hook(z, &scrolls_done);
    }
    if (text_layer_hook && text_pending) text_layer_hook(&text_pending);
    if (pointer_pending) draw_mouse_pointer(&mouse_state, back_buffer);
}

// ---------------------------------------------------------------- the loop

void frame_wait() {
    rest(1);  // every frame sleeps at least this long
    if (frame_wait_sleeps) {
        // Every wake-up looks at the gate again: an interrupted or timed-out
        // sleep is no tick.
        timespec timeout = {frame_wait_timeout_ms / 1000,
                            (frame_wait_timeout_ms % 1000) * 1000000L};
        while (frame_gate.load() != 0) gate_futex(FUTEX_WAIT_PRIVATE, 1, &timeout);
    } else {
        while (frame_gate.load() != 0) rest(1);
    }
    // Closes the gate for the next frame. It holds no count: if a frame overruns several ticks,
    // the next wait passes once and the missed ticks are not caught up.
    frame_gate.store(1);
}

static void exit_sequence() {
    int drawable = video_ready && screen;
    // The fade leaves the palette black, so the default palette is put back after the screen is
    // cleared; otherwise the message would be invisible.
    if (drawable && current_depth == 8) {
        fade_out(5);
        clear_bitmap(screen);
        set_palette(default_palette);
    }
    // The centring assumes characters 8 pixels wide: 20 of them start 80 pixels left of the
    // middle, at x = 240 on a screen 640 wide.
    if (drawable && exit_message[0]) {
        clear_bitmap(screen);
        // Plain text, never a format: the message may hold a percent sign.
        int x = SCREEN_W / 2 - 4 * (int)strlen(exit_message);
        int y = SCREEN_H / 2 - 8;
        textout_ex(screen, font, exit_message, x, y, makecol(255, 255, 255), -1);
        rest(EXIT_MESSAGE_MS);
    }
    free_joysticks();
    remove_int(tick_10ms);
    remove_int(frame_tick);
    if (drawable) clear_bitmap(screen);
}

void engine_run(CENGINE* e) {
    poll_keyboard();
    snapshot_draw_list(&process_table);
    int frames = 0;
    for (;;) {
        if (exit_key_enabled && exit_key > 0 && exit_key < KEY_MAX && key[exit_key]) {
            exit_sequence();
            return;
        }
        poll_keyboard();
        if (quit_requested.load()) {
            // The hook's answer replaces the request, so a refusal clears it and the loop goes on.
            if (quit_confirm_hook) quit_requested.store(quit_confirm_hook() ? 1 : 0);
            if (quit_requested.load()) {
                exit_sequence();
                return;
            }
        }

        // Reading and clearing in one step loses no tick that arrives meanwhile. A frame of 40 ms
        // adds about 4 to every timer.
        int ticks = timer_ticks.exchange(0);
        for (int i = 0; i < TIMER_COUNT; i++) timers[i] += ticks;

        run_bodies(e);
        // Tested after the bodies; without a video mode there is nothing to draw, so the run ends
        // here.
        if (!video_ready) return;

        // Rebuilt only when marked dirty, and before anything is drawn. The text colour comes
        // after set_palette because in 8-bit modes makecol looks for the nearest colour in the
        // current palette.
        if (current_depth == 8 && palette_dirty) {
            if (!palette_from_program) get_palette(engine_palette);
            create_trans_table(&translucency_table, engine_palette, translucency_level,
                               translucency_level, translucency_level, NULL);
            color_map = &translucency_table;
            palette_dirty = 0;
            set_palette(engine_palette);
            text_color = makecol(text_color_rgb[0], text_color_rgb[1], text_color_rgb[2]);
        }

        // readkey blocks on an empty buffer, hence the test. One key is taken per frame; its high
        // byte is the scancode, so 0x0161 gives 1.
        e->last_key = keypressed() ? readkey() : 0;
        e->last_scancode = e->last_key >> 8;

        // Input is read after the bodies have run, so they see these values in the next frame.
        update_mouse();
        update_joysticks();

        if (!back_buffer) return;
        if (background_bitmap)
            blit(background_bitmap, back_buffer, 0, 0, 0, 0, buffer_width, buffer_height);
        else
            clear_bitmap(back_buffer);

        flush_spawn_queue(e);
        maintain_lists(e);
        snapshot_draw_list(&process_table);
        // An empty draw list ends the run.
        if (process_table.draw_snapshot.first_slot < 0) return;

        if (pre_draw_hook) pre_draw_hook();

        acquire_bitmap(back_buffer);
        draw_pass(e);
        // Drawing may leave a narrower clip rectangle behind, so the whole buffer is opened again
        // before anything else uses it.
        set_clip_rect(back_buffer, 0, 0, buffer_width, buffer_height);
        set_clip_state(back_buffer, TRUE);
        release_bitmap(back_buffer);

        frames++;
        // More than 100 ticks means just over a second. 26 frames in 104 ticks give 26 * 100 / 104
        // = 25 frames per second.
        if (fps_ticks.load() > 100) {
            int counted = fps_ticks.exchange(0);
            e->frames_per_second = (float)(frames * 100.0 / counted);
            frames = 0;
        }

        frame_wait();

        // Presenting after the wait ties the picture's appearance to the tick, not to how long the
        // frame took to draw.
        present_frame();
    }
}

void engine_free_bitmaps(CENGINE* e) {
    (void)e;
    destroy_mode_bitmaps();
}
