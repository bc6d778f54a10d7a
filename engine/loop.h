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

// Layer hooks of the draw pass, NULL until their owners install them.
extern void (*pre_draw_hook)();
extern void (*scroll_layer_hook)(int z, int* done);
extern void (*text_layer_hook)(int* pending);

void engine_init(CENGINE* e);
int init_sound(int digi, int midi);
void tick_10ms();
void frame_tick();
void run_bodies(CENGINE* e);
void draw_pass(CENGINE* e);
void engine_run(CENGINE* e);
void engine_free_bitmaps(CENGINE* e);
