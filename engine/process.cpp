// The process base class: defaults, frame points and family links.
#include "process.h"

#include <string.h>

#include "broadphase.h"
#include "core.h"
#include "geometry.h"
#include "proctable.h"
#include "scroll.h"

// ---------------------------------------------------------------- state

// Set once the table starts destroying what is left after main returned:
// from then on no other record is kept consistent with the dying processes.
extern bool engine_records_closing;

// ---------------------------------------------------------------- helpers

static void reparent_orphans(CPROCESS* dying) {
    CPROCESS* heir = dying->parent;
    for (int i = 0; i < MAX_PROCESSES; i++) {
        CPROCESS* q = process_table.slots[i];
        if (q && q->parent == dying) q->parent = heir;
    }
    for (int i = 0; i < spawn_queue.pending_count; i++) {
        CPROCESS* q = spawn_queue.pending[i];
        if (q && q->parent == dying) q->parent = heir;
    }
    for (CPROCLIST* n = spawn_queue.overflow; n; n = n->next)
        if (n->process->parent == dying) n->process->parent = heir;
}

static void note_box_basis(CPROCESS* p) {
    p->box_basis = {p->x,       p->y,           p->angle,           p->size, p->collection,
                    p->graphic, p->coord_space, p->direction_table, p->flags};
}

static bool box_basis_differs(const CPROCESS* p) {
    const CBOX_BASIS& b = p->box_basis;
    return p->x != b.x || p->y != b.y || p->angle != b.angle || p->size != b.size ||
           p->collection != b.collection || p->graphic != b.graphic ||
           p->coord_space != b.coord_space || p->direction_table != b.direction_table ||
           p->flags != b.flags;
}

// ---------------------------------------------------------------- class

CPROCESS::CPROCESS()
    : angle(0),
      coord_space(COORDS_SCREEN),
      collection(1),
      graphic(0),
      priority(0),
      size(100),
      x(0),
      y(0),
      z(0),
      direction_table(NULL),
      collision_shape(SHAPE_PIXEL),
      flags(0),
      blend_mode(0),
      alpha(127),
      region(0),
      parent(NULL),
      youngest_child(NULL),
      older_sibling(NULL),
      younger_sibling(NULL),
      collision_cursor(-1),
      search_cursor(-1),
      status(STATUS_AWAKE),
      frame_percent(0),
      radius(0),
      bounds{0, 0, 0, 0},
      centre_offset_x(0),
      centre_offset_y(0),
      prev_x(0),
      prev_y(0),
      prev_angle(0),
      prev_size(100),
      prev_graphic(0),
      prev_collection(1),
      prev_z(0),
      prev_priority(0),
      prev_coord_space(COORDS_SCREEN),
      prev_collision_shape(SHAPE_PIXEL),
      prev_direction_table(NULL),
      prev_flags(0),
      prev_region(0),
      prev_radius(0),
      prev_bounds{0, 0, 0, 0},
      prev_centre_offset_x(0),
      prev_centre_offset_y(0),
      resume_point(0),
      resume_code(0),
      state_bits(STATE_REFRESH_XY | STATE_REFRESH_Z | STATE_REFRESH_PRIORITY),
      box_basis{0, 0, 0, 100, 1, 0, COORDS_SCREEN, NULL, 0} {
    type_name[0] = 0;
    collision_cursor_type[0] = 0;
    search_cursor_type[0] = 0;
    memset(corners, 0, sizeof corners);
}

CPROCESS::~CPROCESS() {
    if (engine_records_closing) return;
    // Children that were orphaned earlier are not in this process's list of
    // children; hand every process that still names it as parent to its own
    // parent, so that none is left pointing at freed memory.
    reparent_orphans(this);
    scroll_forget_camera(this);
    if (spawn_queue.cursor_process == this) {
        spawn_queue.cursor_process = NULL;
        spawn_queue.cursor_index = -1;
    }
}

// ---------------------------------------------------------------- frame points

void frame_suspend(CPROCESS* p) {
    p->state_bits |= STATE_FRAMED | STATE_HAS_RUN | STATE_REFRESH_XY;
    p->collision_cursor = -1;
    p->search_cursor = -1;
    if (p->graphic <= 0 && !p->direction_table) return;
    if (p->coord_space == COORDS_UNDRAWN_NO_BOUNDS) return;
    if (p->coord_space == COORDS_SCREEN && (p->state_bits & STATE_RESUMED) &&
        p->angle == p->prev_angle && p->size == p->prev_size &&
        p->collection == p->prev_collection && p->graphic == p->prev_graphic &&
        p->direction_table == p->prev_direction_table && p->flags == p->prev_flags) {
        // Only moved: shift the box, keep corners, radius and centre offset.
        int dx = p->x - p->prev_x, dy = p->y - p->prev_y;
        if (dx || dy) {
            p->bounds.x0 += dx;
            p->bounds.y0 += dy;
            p->bounds.x1 += dx;
            p->bounds.y1 += dy;
        }
    } else {
        compute_bounds(p);
    }
    note_box_basis(p);
}

void frame_resume(CPROCESS* p) {
    // The fast path moves the box by what the body itself moved since this
    // resume; a change made while the body did not run is taken in here, in
    // full. Scroll-space boxes are made anew at every frame point and draw
    // pass anyway.
    if (p->coord_space == COORDS_SCREEN && (p->state_bits & STATE_FRAMED) &&
        (p->graphic > 0 || p->direction_table) && box_basis_differs(p)) {
        compute_bounds(p);
        note_box_basis(p);
    }
    if (p->frame_percent >= 100) p->frame_percent -= 100;
    p->state_bits |= STATE_HAS_RUN | STATE_RESUMED;
    if ((p->x != p->prev_x || p->y != p->prev_y) && (p->state_bits & STATE_REFRESH_XY)) {
        p->prev_x = p->x;
        p->prev_y = p->y;
        p->state_bits &= ~STATE_REFRESH_XY;
    }
    if (p->z != p->prev_z && (p->state_bits & STATE_REFRESH_Z)) {
        p->prev_z = p->z;
        p->state_bits &= ~STATE_REFRESH_Z;
    }
    if (p->priority != p->prev_priority && (p->state_bits & STATE_REFRESH_PRIORITY)) {
        p->prev_priority = p->priority;
        p->state_bits &= ~STATE_REFRESH_PRIORITY;
    }
    p->prev_angle = p->angle;
    p->prev_size = p->size;
    p->prev_graphic = p->graphic;
    p->prev_direction_table = p->direction_table;
    p->prev_flags = p->flags;
    p->prev_region = p->region;
    p->prev_collection = p->collection;
    p->prev_coord_space = p->coord_space;
    p->prev_collision_shape = p->collision_shape;
    p->prev_radius = p->radius;
    p->prev_bounds = p->bounds;
    p->prev_centre_offset_x = p->centre_offset_x;
    p->prev_centre_offset_y = p->centre_offset_y;
    broad_phase_note_resume(p);
}

// ---------------------------------------------------------------- families

void link_to_family(CPROCESS* p) {
    p->younger_sibling = p;
    p->youngest_child = NULL;
    CPROCESS* parent = p->parent;
    if (parent) {
        CPROCESS* c = parent->youngest_child;
        if (c) {
            p->older_sibling = c;
            c->younger_sibling = p;
        } else {
            p->older_sibling = p;
        }
        parent->youngest_child = p;
    } else {
        p->older_sibling = p;
    }
}

void unlink_from_family(CPROCESS* p) {
    CPROCESS* parent = p->parent;
    CPROCESS* older = p->older_sibling;
    CPROCESS* younger = p->younger_sibling;
    bool no_older = (older == p || older == NULL);
    bool no_younger = (younger == p || younger == NULL);
    // The parent's list head is only ever moved off p itself: an orphan
    // (a child of a dead process) is not in its new parent's list, and must
    // not overwrite the head of that list.
    if (no_older && no_younger) {
        if (parent && parent->youngest_child == p) parent->youngest_child = p->youngest_child;
    } else if (no_younger) {
        if (parent && parent->youngest_child == p) parent->youngest_child = older;
        older->younger_sibling = older;
    } else if (no_older) {
        younger->older_sibling = younger;
    } else {
        older->younger_sibling = younger;
        younger->older_sibling = older;
    }
    for (CPROCESS* c = p->youngest_child; c;) {
        c->parent = parent;
        CPROCESS* next = c->older_sibling;
        if (next == c) break;
        c = next;
    }
}

// ---------------------------------------------------------------- construction

void set_process_type_name(CPROCESS* p, const char* name) {
    if (!p || !name) return;
    size_t n = strnlen(name, TYPE_NAME_SIZE - 1);
    memcpy(p->type_name, name, n);
    p->type_name[n] = 0;
}

void process_enter(CPROCESS* p, const char* type_name) {
    set_process_type_name(p, type_name);
    int slot = current_process_slot;
    p->parent = (slot >= 0 && slot < MAX_PROCESSES) ? process_table.slots[slot] : NULL;
    link_to_family(p);
    queue_new_process(&spawn_queue, p);
}

void process_enter_root(CPROCESS* p, const char* type_name) {
    set_process_type_name(p, type_name);
    p->parent = NULL;
    link_to_family(p);
    p->priority = -512;
    insert_process(&process_table, p);
}
