// The process base class: every object on screen and every piece of control
// flow is a CPROCESS whose body runs once per frame as a resumable routine.
#pragma once

#include <stdint.h>

struct BITMAP;

// ---------------------------------------------------------------- value sets

enum PROCESS_STATUS {
    STATUS_DEAD = 0,    // removed at the list upkeep of this frame
    STATUS_AWAKE = 1,   // runs and is drawn
    STATUS_ASLEEP = 2,  // body stops at its resume point; not drawn, not hit
    STATUS_FROZEN = 3,  // body stops at its resume point; drawn and hit
};

// A signal is the status to set; this added to it reaches the descendants too.
enum { SIGNAL_WITH_DESCENDANTS = 100 };

enum PROCESS_FLAGS {
    FLAG_MIRROR_H = 1,
    FLAG_MIRROR_V = 2,
    FLAG_TRANSLUCENT = 4,  // at the one global translucency level
    FLAG_OWN_ALPHA = 8,    // with the process's own alpha and blend_mode
};

enum COORD_SPACE {
    COORDS_SCREEN = 0,
    COORDS_SCROLL = 1,
    COORDS_UNDRAWN = 2,
    COORDS_UNDRAWN_NO_BOUNDS = 3,
};

enum COLLISION_SHAPE {
    SHAPE_PIXEL = 0,
    SHAPE_BOX = 1,  // any value but 0 and 2 acts as a box
    SHAPE_CIRCLE = 2,
};

enum PROCESS_STATE_BITS {
    STATE_REFRESH_XY = 1,
    STATE_REFRESH_Z = 2,
    STATE_REFRESH_PRIORITY = 4,
    STATE_FRAMED = 8,    // a resume point is saved: drawable, hittable
    STATE_RESUMED = 16,  // came back through a resume point at least once
    STATE_HAS_RUN = 32,  // reached a frame point at least once
};

enum { TYPE_NAME_SIZE = 50 };

struct CPOINT {
    int x, y;
};

struct CBOUNDS {
    int x0, y0, x1, y1;
};

// The members a process's box was last computed or moved for.
struct CBOX_BASIS {
    int x, y, angle, size, collection, graphic, coord_space;
    const int* direction_table;
    uint8_t flags;
};

// ---------------------------------------------------------------- the class

class CPROCESS {
  public:
    CPROCESS();
    // Called once per frame by the run pass while the process is not dead.
    virtual void body() = 0;
    // Called by the draw pass with the back buffer just before the engine
    // draws the process's graphic.
    virtual void draw_hook(BITMAP* target) = 0;
    // The engine destroys processes through this pointer; the destructor
    // also clears every engine pointer to the dying process.
    virtual ~CPROCESS();

    int angle;
    int coord_space;
    int collection;
    int graphic;
    int priority;
    int size;
    int x;
    int y;
    int z;
    const int* direction_table;
    uint8_t collision_shape;
    uint8_t flags;
    uint8_t blend_mode;
    uint8_t alpha;
    uint8_t region;
    CPROCESS* parent;
    CPROCESS* youngest_child;
    CPROCESS* older_sibling;
    CPROCESS* younger_sibling;
    char type_name[TYPE_NAME_SIZE];
    char collision_cursor_type[TYPE_NAME_SIZE];
    int collision_cursor;
    char search_cursor_type[TYPE_NAME_SIZE];
    int search_cursor;
    uint8_t status;
    int frame_percent;
    int radius;
    CPOINT corners[4];
    CBOUNDS bounds;
    int centre_offset_x;
    int centre_offset_y;
    int prev_x;
    int prev_y;
    int prev_angle;
    int prev_size;
    int prev_graphic;
    int prev_collection;
    int prev_z;
    int prev_priority;
    int prev_coord_space;
    int prev_collision_shape;
    const int* prev_direction_table;
    uint8_t prev_flags;
    uint8_t prev_region;
    int prev_radius;
    CBOUNDS prev_bounds;
    int prev_centre_offset_x;
    int prev_centre_offset_y;
    int resume_point;
    uint8_t resume_code;
    uint8_t state_bits;
    // What bounds was made for. A body that was changed while it did not
    // run (asleep, frozen, or moved by another body) gets its box made again
    // at its resume: the previous-frame copies then take in the change, and
    // the fast path of the next frame point would move a stale box by zero.
    CBOX_BASIS box_basis;
};

// First half of a frame point: marks the frame and refreshes the geometry.
void frame_suspend(CPROCESS* p);
// Second half: after the body came back through its resume point. A screen-
// space box that no longer fits the process (changed while its body did not
// run) is made again here, in full.
void frame_resume(CPROCESS* p);
// Makes p the youngest child of its parent (p->parent already set).
void link_to_family(CPROCESS* p);
// Takes p out of its family before it is destroyed.
void unlink_from_family(CPROCESS* p);

// The constructor protocol after the class stored its own arguments:
// type name, parent (the process whose body is running, if any), family
// link, spawn queue. Every process class's constructor ends with it.
void process_enter(CPROCESS* p, const char* type_name);
// The root's variant: no parent, priority -512, straight into the table.
void process_enter_root(CPROCESS* p, const char* type_name);

// Copies at most TYPE_NAME_SIZE - 1 bytes of name into p's type_name.
void set_process_type_name(CPROCESS* p, const char* name);

// ------------------------------------------------------------ frame points
//
// A body is a switch on the saved resume point, protothreads style; each
// frame_yield is a case label inside it. The rules that follow from this:
//  - no local variable lives across a frame_yield: keep state in members (C++
//    already refuses to jump over an initialised local);
//  - no frame_yield inside a nested switch: its case label would belong to the
//    inner switch (the compiler will not always tell you);
//  - at most one frame_yield per source line (the line number is the label);
//  - a body ends with BODY_END; an unknown resume point ends the process.
//
//   void body() override {
//       BODY_BEGIN;
//       graphic = 1;
//       while (x < 100) { x += 2; frame_yield; }
//       status = STATUS_DEAD;
//       BODY_END;
//   }

#define BODY_BEGIN                                            \
    switch ((state_bits & STATE_FRAMED) ? resume_point : 0) { \
        case 0:

#define frame_yield                                                         \
    do {                                                                    \
        frame_percent = 100;                                                \
        frame_suspend(this);                                                \
        resume_point = __LINE__;                                            \
        resume_code = 0;                                                    \
        return;                                                             \
        case __LINE__:                                                      \
            resume_code = 1;                                                \
            if (status == STATUS_FROZEN || status == STATUS_ASLEEP) return; \
            frame_resume(this);                                             \
    } while (0)

#define BODY_END                                         \
    break;                                               \
    default:                                             \
        status = STATUS_DEAD; /* no such resume point */ \
        break;                                           \
        }
