// The process table, its sorted slot lists and the spawn queue.
#include "proctable.h"

#include <string.h>

#include "broadphase.h"
#include "core.h"
#include "process.h"

// ---------------------------------------------------------------- state

int current_process_slot = -1;
// Raised by the table's and the queue's destructors before they delete anything; the CPROCESS
// destructor then returns at once instead of walking slots and queues that are being torn down.
bool engine_records_closing = false;

// ---------------------------------------------------------------- helpers

static bool undrawn(const CPROCESS* p) {
    return p->coord_space == COORDS_UNDRAWN || p->coord_space == COORDS_UNDRAWN_NO_BOUNDS;
}

// Inserts slot after prev (-1: at the head) in front of whatever followed.
static void list_insert_after(CSLOTLIST* l, int prev, int slot) {
    if (prev < 0) {
        l->next_slot[slot] = l->first_slot;
        l->first_slot = (int16_t)slot;
    } else {
        l->next_slot[slot] = l->next_slot[prev];
        l->next_slot[prev] = (int16_t)slot;
    }
}

// Takes slot out of l; 0 when it was not listed.
static int list_remove(CSLOTLIST* l, int slot) {
    int prev = -1;
    for (int s = l->first_slot; s != -1; prev = s, s = l->next_slot[s]) {
        if (s != slot) continue;
        if (prev < 0)
            l->first_slot = l->next_slot[s];
        else
            l->next_slot[prev] = l->next_slot[s];
        l->next_slot[s] = -1;
        return 1;
    }
    return 0;
}

// The slot of p found by walking l, -1 when p is not listed there.
static int list_find(const CPROCTABLE* t, const CSLOTLIST* l, const CPROCESS* p) {
    for (int s = l->first_slot; s != -1; s = l->next_slot[s])
        if (t->slots[s] == p) return s;
    return -1;
}

// Puts slot before the first entry whose key is not above key; with
// skip_undrawn, undrawn processes are passed over whatever their key.
static void list_place(CPROCTABLE* t, CSLOTLIST* l, int slot, int key, bool skip_undrawn) {
    // Keys run from high to low, and a newcomer goes ahead of its equals: key 5 put into 10, 5, 0
    // lands right after the 10. The key is kept per list, so a changed z or priority does not
    // disturb the order until the slot is placed again.
    l->sort_key[slot] = key;
    int prev = -1;
    int s = l->first_slot;
    while (s != -1 && ((skip_undrawn && undrawn(t->slots[s])) || l->sort_key[s] > key)) {
        prev = s;
        s = l->next_slot[s];
    }
    list_insert_after(l, prev, slot);
}

static void resort(CPROCTABLE* t, CSLOTLIST* l, CPROCESS* p, int key) {
    if (!p || t->next_new_slot == 0) return;
    int slot = list_find(t, l, p);
    if (slot < 0) return;
    list_remove(l, slot);
    if (t->next_new_slot == 1) {
        l->sort_key[slot] = key;
        l->next_slot[slot] = -1;
        l->first_slot = (int16_t)slot;
        return;
    }
    list_place(t, l, slot, key, false);
}

static void destroy_unlinked(CPROCESS* p) {
    unlink_from_family(p);
    delete p;
}

static void reset_queue_cursor(CSPAWNQUEUE* q) {
    q->cursor_process = NULL;
    q->cursor_index = -1;
}

// ---------------------------------------------------------------- matching

int type_pattern(const char* type_name, const char* pattern, int exact) {
    if (!type_name || !pattern) return 0;
    // Every type name has at most TYPE_NAME_SIZE - 1 characters, so a longer
    // pattern can match none.
    size_t plen = strnlen(pattern, TYPE_NAME_SIZE);
    if (plen >= TYPE_NAME_SIZE) return 0;
    // A plain match is a substring test; equal length turns it into equality. The pattern ship
    // matches spaceship, but not when exact is set, as 4 is not 9.
    if (!strstr(type_name, pattern)) return 0;
    if (exact && strlen(type_name) != plen) return 0;
    return 1;
}

// ---------------------------------------------------------------- table

CPROCTABLE::CPROCTABLE() : next_new_slot(0), live_count(0) {
    memset(slots, 0, sizeof slots);
}

CPROCTABLE::~CPROCTABLE() {
    engine_records_closing = true;
    destroy_all_processes(this);
}

// Takes ownership of p: when the table is full, p is destroyed here and the caller's pointer is
// dead.
void insert_process(CPROCTABLE* t, CPROCESS* p) {
    if (!p) return;
    if (t->live_count >= MAX_PROCESSES) {
        destroy_unlinked(p);
        return;
    }
    int slot;
    // Free ids come back one above the slot, leaving 0 for none: 3 means slot 2. A fresh slot is
    // opened only when none is free, so next_new_slot counts the slots ever used.
    uint16_t v = pop_free_id(&t->free_slots);
    if (v != 0)
        slot = v - 1;
    else
        slot = t->next_new_slot++;
    t->live_count++;
    t->slots[slot] = p;
    broad_phase_forget();
    list_place(t, &t->draw_list, slot, p->z, true);
    list_place(t, &t->execution_list, slot, p->priority, false);
}

void remove_process(CPROCTABLE* t, CPROCESS* p) {
    if (!p || t->next_new_slot == 0) return;
    int slot = list_find(t, &t->draw_list, p);
    if (slot < 0) return;
    list_remove(&t->draw_list, slot);
    list_remove(&t->execution_list, slot);
    // The slot is emptied before the process dies, because its destructor walks the slots for
    // orphans, and it is offered for reuse only afterwards.
    t->slots[slot] = NULL;
    broad_phase_forget();
    destroy_unlinked(p);
    push_free_id(&t->free_slots, slot);
    t->live_count--;
}

void resort_by_z(CPROCTABLE* t, CPROCESS* p) {
    if (p) resort(t, &t->draw_list, p, p->z);
}

void resort_by_priority(CPROCTABLE* t, CPROCESS* p) {
    if (p) resort(t, &t->execution_list, p, p->priority);
}

void snapshot_draw_list(CPROCTABLE* t) {
    // The snapshot is a separate copy, so maintain_lists can walk this order while it reorders and
    // shrinks the live list.
    t->draw_snapshot = t->draw_list;
    broad_phase_forget();
}

void kill_all_but(CPROCTABLE* t, CPROCESS* keep) {
    // This only marks: the processes leave at a later maintain_lists, and those still in the spawn
    // queue are not touched.
    for (int s = t->draw_list.first_slot; s != -1; s = t->draw_list.next_slot[s])
        if (t->slots[s] != keep) t->slots[s]->status = STATUS_DEAD;
}

void destroy_all_processes(CPROCTABLE* t) {
    // Each inserted slot is in the draw list, so this walk reaches every live process. No family
    // is unlinked, since the relatives in the table go too.
    for (int s = t->draw_list.first_slot; s != -1;) {
        int next = t->draw_list.next_slot[s];
        delete t->slots[s];
        t->slots[s] = NULL;
        s = next;
    }
    t->draw_list.first_slot = -1;
    t->draw_snapshot.first_slot = -1;
    t->execution_list.first_slot = -1;
    t->live_count = 0;
    broad_phase_forget();
}

// ---------------------------------------------------------------- spawn queue

CSPAWNQUEUE::CSPAWNQUEUE()
    : pending_count(0), cursor_process(NULL), cursor_index(-1), overflow(NULL) {
    memset(pending, 0, sizeof pending);
}

CSPAWNQUEUE::~CSPAWNQUEUE() {
    // After main: the families these processes belonged to are gone, so
    // they are destroyed without unlinking.
    engine_records_closing = true;
    while (overflow) {
        CPROCLIST* n = overflow;
        overflow = n->next;
        delete n->process;
        delete n;
    }
    for (int i = 0; i < pending_count; i++) delete pending[i];
    pending_count = 0;
}

void queue_new_process(CSPAWNQUEUE* q, CPROCESS* p) {
    if (!p) return;
    if (q->pending_count < MAX_PROCESSES) {
        q->pending[q->pending_count++] = p;
        return;
    }
    // Overflow entries never reach the table: flush_spawn_queue destroys them before it inserts
    // the pending ones.
    q->overflow = new CPROCLIST{p, q->overflow};
}

// Taking the newest first keeps spawn order among equal keys: A, B, C are inserted as C, B, A, and
// list_place puts each ahead of its equals, giving A, B, C.
CPROCESS* pop_newest(CSPAWNQUEUE* q) {
    if (q->pending_count < 1) return NULL;
    q->pending_count--;
    CPROCESS* p = q->pending[q->pending_count];
    q->pending[q->pending_count] = NULL;
    if (q->pending_count == 0) reset_queue_cursor(q);
    return p;
}

int queue_not_empty(CSPAWNQUEUE* q) {
    return q->pending_count > 0 ? 1 : 0;
}

void destroy_overflow(CSPAWNQUEUE* q) {
    while (q->overflow) {
        CPROCLIST* n = q->overflow;
        // The node leaves the chain before its process dies, because the destructor walks this
        // chain and reads each entry's process.
        q->overflow = n->next;
        destroy_unlinked(n->process);
        delete n;
    }
}

void destroy_queued(CSPAWNQUEUE* q) {
    // Taken off the queue first: a dying process's destructor walks it.
    int n = q->pending_count;
    q->pending_count = 0;
    reset_queue_cursor(q);
    for (int i = 0; i < n; i++) {
        CPROCESS* p = q->pending[i];
        q->pending[i] = NULL;
        if (p) destroy_unlinked(p);
    }
}

void signal_queued_by_type(CSPAWNQUEUE* q, const char* pattern, uint8_t status, int exact) {
    for (int i = 0; i < q->pending_count; i++) {
        // A queued process marked dead is still inserted at the flush; maintain_lists removes it
        // afterwards.
        CPROCESS* p = q->pending[i];
        if (p && type_pattern(p->type_name, pattern, exact)) p->status = status;
    }
}

CPROCESS* find_queued_by_type(CSPAWNQUEUE* q, const char* pattern, int exact) {
    if (q->pending_count <= 0 || !pattern) return NULL;
    // Repeated calls step through the matches: with ship, rock, ship pending, a search for ship
    // returns entry 0, entry 2, NULL, then entry 0 again. The cursor holds only if its index is in
    // range, the same pointer is still there and its name contains the pattern. The pointer is
    // compared before the name is read, so a cursor to a process no longer at that index is not
    // followed.
    if (!q->cursor_process) q->cursor_index = -1;
    if (q->cursor_index != -1 &&
        (q->cursor_index >= q->pending_count || q->pending[q->cursor_index] != q->cursor_process ||
         !type_pattern(q->cursor_process->type_name, pattern, 0)))
        q->cursor_index = -1;
    for (int i = q->cursor_index + 1; i < q->pending_count; i++) {
        CPROCESS* p = q->pending[i];
        if (p && type_pattern(p->type_name, pattern, exact)) {
            q->cursor_process = p;
            q->cursor_index = i;
            return p;
        }
    }
    q->cursor_process = NULL;
    q->cursor_index = 0;
    return NULL;
}

// ---------------------------------------------------------------- upkeep

void flush_spawn_queue(CENGINE* e) {
    (void)e;
    if (!queue_not_empty(&spawn_queue)) return;
    destroy_overflow(&spawn_queue);
    while (CPROCESS* p = pop_newest(&spawn_queue)) insert_process(&process_table, p);
    snapshot_draw_list(&process_table);
}

void maintain_lists(CENGINE* e) {
    (void)e;
    CPROCTABLE* t = &process_table;
    const CSLOTLIST& snap = t->draw_snapshot;
    for (int s = snap.first_slot; s != -1; s = snap.next_slot[s]) {
        CPROCESS* p = t->slots[s];
        if (!p) continue;
        if (p->status == STATUS_DEAD) {
            unlink_from_family(p);
            remove_process(t, p);
            continue;
        }
        // The new z reaches prev_z only in frame_resume, which needs the bit set here. A process
        // that stays asleep or frozen therefore differs again at the next upkeep and is placed
        // again. Undrawn processes keep their place but still get the bit.
        if (p->z != p->prev_z) {
            if (!undrawn(p)) resort_by_z(t, p);
            p->state_bits |= STATE_REFRESH_Z;
        }
        // Undrawn processes are placed again here too, since their bodies run by priority like the
        // others.
        if (p->priority != p->prev_priority) {
            resort_by_priority(t, p);
            p->state_bits |= STATE_REFRESH_PRIORITY;
        }
    }
}
