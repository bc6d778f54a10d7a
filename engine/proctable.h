// The process table with its draw and execution lists, and the queue of
// processes created during the current frame.
#pragma once

#include <stdint.h>

#include "resources.h"

class CPROCESS;
struct CENGINE;

enum { MAX_PROCESSES = 1024 };

// One list of table slots sorted by descending key.
struct CSLOTLIST {
    CSLOTLIST() : first_slot(-1) {}
    int sort_key[MAX_PROCESSES];
    int16_t next_slot[MAX_PROCESSES];  // -1 ends the list
    int16_t first_slot;                // -1: empty
};

struct CPROCTABLE {
    CPROCTABLE();
    ~CPROCTABLE();
    CPROCESS* slots[MAX_PROCESSES];
    int next_new_slot;
    int live_count;
    CIDSTACK free_slots;
    CSLOTLIST draw_list;       // by descending z
    CSLOTLIST draw_snapshot;   // fixed while the processes run and are drawn
    CSLOTLIST execution_list;  // by descending priority
};

// Processes created beyond the 1024 of one frame; they never run.
struct CPROCLIST {
    CPROCESS* process;
    CPROCLIST* next;
};

struct CSPAWNQUEUE {
    CSPAWNQUEUE();
    ~CSPAWNQUEUE();
    CPROCESS* pending[MAX_PROCESSES];
    int pending_count;
    CPROCESS* cursor_process;
    int cursor_index;
    CPROCLIST* overflow;  // newest first
};

// The slot whose body the run pass is calling; -1 outside the run pass.
extern int current_process_slot;

void insert_process(CPROCTABLE* t, CPROCESS* p);
void remove_process(CPROCTABLE* t, CPROCESS* p);
void resort_by_z(CPROCTABLE* t, CPROCESS* p);
void resort_by_priority(CPROCTABLE* t, CPROCESS* p);
void snapshot_draw_list(CPROCTABLE* t);
void kill_all_but(CPROCTABLE* t, CPROCESS* keep);
void destroy_all_processes(CPROCTABLE* t);

void queue_new_process(CSPAWNQUEUE* q, CPROCESS* p);
CPROCESS* pop_newest(CSPAWNQUEUE* q);  // NULL when empty
int queue_not_empty(CSPAWNQUEUE* q);
void destroy_overflow(CSPAWNQUEUE* q);
void destroy_queued(CSPAWNQUEUE* q);
void signal_queued_by_type(CSPAWNQUEUE* q, const char* pattern, uint8_t status, int exact);
CPROCESS* find_queued_by_type(CSPAWNQUEUE* q, const char* pattern, int exact);  // NULL: none

// End-of-frame list upkeep.
void flush_spawn_queue(CENGINE* e);
void maintain_lists(CENGINE* e);

// 1 when type_name contains pattern (and, with exact, has its length).
int type_pattern(const char* type_name, const char* pattern, int exact);
