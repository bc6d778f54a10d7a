// How processes find, hit and command one another: collisions and searches
// by type name, signals, the pointer test and a quick distance.
#pragma once

struct BITMAP;
class CPROCESS;

// The pixel tests draw into collision_scratch[0] (self), [1] (the other
// process) and [2] (1 x 1, the pointer test), declared with the other
// mode-bound bitmaps: made on demand in the current depth, only ever grown,
// destroyed by every mode set.

// About max + 7/16 min of |dx| and |dy|; never overflows (clamped).
int approx_distance(int x0, int y0, int x1, int y1);

// p's type name, or NULL for NULL.
const char* process_type_name(CPROCESS* p);

// The next process of the draw snapshot that matches pattern and overlaps
// self (circle, box or pixel test on the previous-frame values); repeated
// calls within a frame go on after the last hit. NULL: no more hits.
CPROCESS* find_collision(CPROCESS* self, const char* pattern, int exact);
CPROCESS* find_collision_partial(CPROCESS* self, const char* pattern);

// The next process whose type matches, any status, self included; falls
// back to the processes created this frame. NULL: none.
CPROCESS* find_process_by_type(CPROCESS* self, const char* pattern, int exact);
CPROCESS* find_process_by_type_partial(CPROCESS* self, const char* pattern);

// Sets p's status to signal; 100 and above give signal - 100 to p and its
// whole subtree. NULL p: nothing.
void send_signal(CPROCESS* p, int signal);
// The signal to every matching process, the ones created this frame first.
void send_signal_to_type_ex(const char* pattern, int signal, int exact);
void send_signal_to_type(const char* pattern, int signal);

// Every other process dies at this frame's upkeep; the ones created this
// frame are destroyed at once and never run.
void kill_all_others(CPROCESS* self);

// p when p's pixel under the pointer is opaque and p is the front-most
// process whose box holds the pointer; else NULL.
CPROCESS* mouse_over_process(CPROCESS* p);
