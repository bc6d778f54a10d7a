// Headless engine set-up shared by the benchmarks: Allegro without a
// display, a 640 x 480 16-bit memory back buffer as the mode set leaves it,
// and one frame of the frame loop without input, timing or presenting.
#pragma once

#include <allegro.h>
#include <errno.h>

#include "engine.h"

namespace bench {

// Allegro with SYSTEM_NONE in 16-bit colour; the engine's mode globals as a
// 640 x 480 x 16 mode set leaves them. Safe to call again.
inline void start_headless() {
    static bool started = false;
    if (started) return;
    started = true;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(16);
    current_depth = 16;
    c16_recode = getb16(1) == 8;
    mask_color = MASK_COLOR_16;
    buffer_width = 640;
    buffer_height = 480;
    back_buffer = create_bitmap(640, 480);
    video_ready = 1;
    resources.regions[0] = {0, 0, 640, 480};
}

// Every process, queued process and list back to the state at start.
inline void reset_processes() {
    destroy_queued(&spawn_queue);
    destroy_overflow(&spawn_queue);
    destroy_all_processes(&process_table);
    process_table.next_new_slot = 0;
    process_table.free_slots.top = 0;
    process_table.draw_list.first_slot = -1;
    process_table.draw_snapshot.first_slot = -1;
    process_table.execution_list.first_slot = -1;
    spawn_queue.cursor_process = NULL;
    spawn_queue.cursor_index = -1;
    current_process_slot = -1;
}

// One frame of the frame loop from the run pass to the end of the draw pass:
// run pass, back buffer cleared (or the background), list upkeep with the
// draw snapshot, the pre-draw hook and the draw pass into the back buffer.
inline void frame() {
    run_bodies(&engine);
    if (background_bitmap)
        blit(background_bitmap, back_buffer, 0, 0, 0, 0, buffer_width, buffer_height);
    else
        clear_bitmap(back_buffer);
    flush_spawn_queue(&engine);
    maintain_lists(&engine);
    snapshot_draw_list(&process_table);
    if (pre_draw_hook) pre_draw_hook();
    draw_pass(&engine);
    set_clip_rect(back_buffer, 0, 0, buffer_width, buffer_height);
    set_clip_state(back_buffer, TRUE);
}

}  // namespace bench
