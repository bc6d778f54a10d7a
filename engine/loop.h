// Engine start-up, the frame loop and shutdown.
#pragma once

#include <allegro.h>
#include <stdint.h>

#include <atomic>

struct CENGINE;

enum { TIMER_COUNT = 10, EXIT_MESSAGE_SIZE = 128, TEXT_LAYER_Z = -256 };

// Set by the close button (another thread) and by request_exit.
extern std::atomic<uint8_t> quit_requested;
extern int exit_code;
extern char exit_message[EXIT_MESSAGE_SIZE];
extern int timers[TIMER_COUNT];
// Counted on Allegro's timer thread, taken on the main thread.
extern std::atomic<int> timer_ticks;
extern std::atomic<int> fps_ticks;
extern std::atomic<int> frame_gate;
extern uint8_t sound_installed;
extern COLOR_MAP translucency_table;
// 1: the frame wait sleeps until the frame tick wakes it; 0: it polls in
// steps of one millisecond, as it once did (for the benchmarks; the
// environment variable ENGINE_BENCH_POLLING_WAIT=1 selects it at start-up).
extern uint8_t frame_wait_sleeps;
// How long the sleeping wait sleeps before it looks at the gate again
// without being woken, in milliseconds; a safety net only, every tick wakes
// it.
extern int frame_wait_timeout_ms;

// Layer hooks of the draw pass, NULL until their owners install them.
extern void (*pre_draw_hook)();
extern void (*scroll_layer_hook)(int z, int* done);
extern void (*text_layer_hook)(int* pending);

void engine_init(CENGINE* e);
int init_sound(int digi, int midi);
void tick_10ms();
void frame_tick();
// The frame wait: at least one rest(1), then until frame_tick has cleared
// the gate since it was last set; sets it again.
void frame_wait();
void run_bodies(CENGINE* e);
void draw_pass(CENGINE* e);
void engine_run(CENGINE* e);
void engine_free_bitmaps(CENGINE* e);
