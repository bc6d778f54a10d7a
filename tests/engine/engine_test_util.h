// Helpers for the engine's unit tests: Allegro without a display, a clean
// set of engine records per test, and a run pass that steps frames by hand.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include "engine.h"

// Puts the process table and the spawn queue back to their state at start.
inline void reset_engine_records() {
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

// The bodies of one frame in execution order, as the frame loop runs them.
inline void step_bodies() {
    CPROCTABLE* t = &process_table;
    for (int s = t->execution_list.first_slot; s != -1; s = t->execution_list.next_slot[s]) {
        current_process_slot = s;
        CPROCESS* p = t->slots[s];
        if (p->frame_percent <= 0 && (p->state_bits & STATE_HAS_RUN)) p->status = STATUS_DEAD;
        if (p->status != STATUS_DEAD) p->body();
    }
    current_process_slot = -1;
}

// The end of a frame: flush, upkeep, snapshot.
inline void end_frame() {
    flush_spawn_queue(&engine);
    maintain_lists(&engine);
    snapshot_draw_list(&process_table);
}

inline void step_frame() {
    step_bodies();
    end_frame();
}

// Slots of a list, head first, as the processes' names.
inline std::vector<std::string> list_names(const CSLOTLIST& l) {
    std::vector<std::string> out;
    for (int s = l.first_slot; s != -1; s = l.next_slot[s])
        out.push_back(process_table.slots[s] ? process_table.slots[s]->type_name : "?");
    return out;
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_engine_records(); }
    void TearDown() override { reset_engine_records(); }
};
