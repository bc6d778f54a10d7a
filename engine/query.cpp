#include "query.h"

#include <allegro.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "broadphase.h"
#include "core.h"
#include "draw.h"
#include "helpers.h"
#include "input.h"
#include "process.h"
#include "proctable.h"
#include "video.h"

// ------------------------------------------------------------------ state

// The scratch bitmaps are collision_scratch[3] of the video module, so the
// mode set destroys them with the other mode-bound bitmaps.
namespace {
BITMAP*& scratch_self = collision_scratch[0];
BITMAP*& scratch_other = collision_scratch[1];
BITMAP*& mouse_scratch = collision_scratch[2];
}  // namespace

// ------------------------------------------------------- internal helpers

namespace {

// A scratch bitmap larger than this many bytes is never asked for: Allegro
// sizes bitmaps in int, and a silly area must not wrap into a small one.
const int64_t SCRATCH_BYTE_LIMIT = 64 * 1024 * 1024;

// How many candidates ahead the collision walk asks for memory.
const int COLLISION_PREFETCH = 8;

int depth_is_valid(int depth) {
    return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// Every name has at most 49 characters, so a longer pattern matches nothing
// and is never stored into a 50-byte cursor.
int pattern_fits(const char* pattern) {
    return pattern != NULL && strnlen(pattern, TYPE_NAME_SIZE) < TYPE_NAME_SIZE;
}

void store_cursor_pattern(char* field, const char* pattern) {
    size_t n = strnlen(pattern, TYPE_NAME_SIZE - 1);
    memcpy(field, pattern, n);
    field[n] = 0;
}

void destroy_query_scratch_pair() {
    if (scratch_self) destroy_bitmap(scratch_self);
    if (scratch_other) destroy_bitmap(scratch_other);
    scratch_self = scratch_other = NULL;
}

int slot_in_range(int slot) {
    return slot >= 0 && slot < MAX_PROCESSES;
}

// Where a walk of the snapshot starts: after the cursor's slot when the
// cursor's pattern contains the new one, else at the head.
int walk_start(int cursor, const char* cursor_type, const char* pattern, int exact) {
    const CSLOTLIST& snap = process_table.draw_snapshot;
    if (slot_in_range(cursor) && cursor_type[0] != 0 &&
        memchr(cursor_type, 0, TYPE_NAME_SIZE) != NULL && type_pattern(cursor_type, pattern, exact))
        return snap.next_slot[cursor];
    return snap.first_slot;
}

int next_in_snapshot(int slot) {
    return process_table.draw_snapshot.next_slot[slot];
}

// The values another process sees of a candidate: its previous-frame copies
// once it has reached a frame point, else its current members.
struct SEEN {
    int x, y, region, shape, radius, centre_x, centre_y;
    CBOUNDS box;
    int source;
};

SEEN seen_values(const CPROCESS* c) {
    SEEN v;
    if (c->state_bits & STATE_HAS_RUN) {
        v.x = c->prev_x;
        v.y = c->prev_y;
        v.region = c->prev_region;
        v.shape = c->prev_collision_shape;
        v.radius = c->prev_radius;
        v.box = c->prev_bounds;
        v.centre_x = c->prev_centre_offset_x;
        v.centre_y = c->prev_centre_offset_y;
        v.source = DRAW_PREVIOUS;
    } else {
        v.x = c->x;
        v.y = c->y;
        v.region = c->region;
        v.shape = c->collision_shape;
        v.radius = c->radius;
        v.box = c->bounds;
        v.centre_x = c->centre_offset_x;
        v.centre_y = c->centre_offset_y;
        v.source = DRAW_CURRENT;
    }
    return v;
}

// Opaque by the depth of the mode: in 8 bits any non-zero index, above it
// anything but the mask colour.
int pixel_opaque(BITMAP* bmp, int depth, int x, int y) {
    switch (depth) {
        case 8:
            return bmp->line[y][x] != 0;
        case 15:
        case 16:
            return ((uint16_t*)bmp->line[y])[x] != (uint16_t)mask_color;
        case 24: {
            const unsigned char* p = bmp->line[y] + x * 3;
            int v = p[0] | (p[1] << 8) | (p[2] << 16);
            return v != mask_color;
        }
        case 32:
            return (int)((uint32_t*)bmp->line[y])[x] != mask_color;
        default:
            return 0;
    }
}

// A rectangle of scratch positions, edges included.
struct CAREA {
    int x0, y0, x1, y1;
};

// The part of r that holds pixels opaque by the rule of pixel_opaque;
// false when there is none.
template <typename T>
bool opaque_part_of_rows(BITMAP* a, const CAREA& r, T mask, CAREA* out) {
    CAREA o = {r.x1 + 1, -1, r.x0 - 1, -1};
    for (int y = r.y0; y <= r.y1; y++) {
        const T* row = (const T*)a->line[y];
        int x0 = r.x0, x1 = r.x1;
        while (x0 <= x1 && row[x0] == mask) x0++;
        if (x0 > x1) continue;
        while (row[x1] == mask) x1--;
        if (o.y0 < 0) o.y0 = y;
        o.y1 = y;
        if (x0 < o.x0) o.x0 = x0;
        if (x1 > o.x1) o.x1 = x1;
    }
    *out = o;
    return o.y0 >= 0;
}

bool opaque_part(BITMAP* a, int depth, const CAREA& r, CAREA* out) {
    switch (depth) {
        case 8:
            return opaque_part_of_rows<uint8_t>(a, r, 0, out);
        case 15:
        case 16:
            return opaque_part_of_rows<uint16_t>(a, r, (uint16_t)mask_color, out);
        case 32:
            return opaque_part_of_rows<uint32_t>(a, r, (uint32_t)mask_color, out);
        default: {
            CAREA o = {r.x1 + 1, -1, r.x0 - 1, -1};
            for (int y = r.y0; y <= r.y1; y++)
                for (int x = r.x0; x <= r.x1; x++)
                    if (pixel_opaque(a, depth, x, y)) {
                        if (o.y0 < 0) o.y0 = y;
                        o.y1 = y;
                        if (x < o.x0) o.x0 = x;
                        if (x > o.x1) o.x1 = x;
                    }
            *out = o;
            return o.y0 >= 0;
        }
    }
}

// Whether some position of r is opaque in both bitmaps, by the rule of
// pixel_opaque; rows of the common depths are read directly.
template <typename T>
bool shared_in_rows(BITMAP* a, BITMAP* b, const CAREA& r, T mask) {
    for (int y = r.y0; y <= r.y1; y++) {
        const T* ra = (const T*)a->line[y];
        const T* rb = (const T*)b->line[y];
        for (int x = r.x0; x <= r.x1; x++)
            if (ra[x] != mask && rb[x] != mask) return true;
    }
    return false;
}

bool any_shared_pixel(BITMAP* a, BITMAP* b, int depth, const CAREA& r) {
    switch (depth) {
        case 8:
            return shared_in_rows<uint8_t>(a, b, r, 0);
        case 15:
        case 16:
            return shared_in_rows<uint16_t>(a, b, r, (uint16_t)mask_color);
        case 32:
            return shared_in_rows<uint32_t>(a, b, r, (uint32_t)mask_color);
        default:
            for (int y = r.y0; y <= r.y1; y++)
                for (int x = r.x0; x <= r.x1; x++)
                    if (pixel_opaque(a, depth, x, y) && pixel_opaque(b, depth, x, y)) return true;
            return false;
    }
}

// r of a memory bitmap set to the mask colour, as rectfill would set it,
// and the bitmap's clip rectangle set to r: the drawing that follows puts
// nothing outside it.
void clear_and_clip(BITMAP* bmp, int depth, const CAREA& r) {
    set_clip_rect(bmp, r.x0, r.y0, r.x1, r.y1);
    set_clip_state(bmp, TRUE);
    const int n = r.x1 - r.x0 + 1;
    for (int y = r.y0; y <= r.y1; y++) {
        uint8_t* row = bmp->line[y];
        switch (depth) {
            case 8:
                memset(row + r.x0, (uint8_t)mask_color, n);
                break;
            case 15:
            case 16:
                std::fill_n((uint16_t*)row + r.x0, n, (uint16_t)mask_color);
                break;
            case 24:
                for (uint8_t* p = row + 3 * r.x0; p < row + 3 * (r.x0 + n); p += 3) {
                    p[0] = (uint8_t)mask_color;
                    p[1] = (uint8_t)(mask_color >> 8);
                    p[2] = (uint8_t)(mask_color >> 16);
                }
                break;
            default:
                std::fill_n((uint32_t*)row + r.x0, n, (uint32_t)mask_color);
                break;
        }
    }
}

// Bitmaps in the mode's depth of at least w x h; remade (grown, never
// shrunk) when the first is too small. 0 when they cannot be made.
int prepare_collision_scratch(int depth, int w, int h) {
    BITMAP* a = scratch_self;
    BITMAP* b = scratch_other;
    if (a && b && a->w >= w && a->h >= h && bitmap_color_depth(a) == depth &&
        bitmap_color_depth(b) == depth)
        return 1;
    int nw = w, nh = h;
    if (a && bitmap_color_depth(a) == depth) {
        if (a->w > nw) nw = a->w;
        if (a->h > nh) nh = a->h;
    }
    destroy_query_scratch_pair();
    if ((int64_t)nw * nh > SCRATCH_BYTE_LIMIT / bytes_per_pixel(depth)) return 0;
    scratch_self = create_bitmap_ex(depth, nw, nh);
    scratch_other = create_bitmap_ex(depth, nw, nh);
    if (!scratch_self || !scratch_other) {
        destroy_query_scratch_pair();
        return 0;
    }
    return 1;
}

enum PIXEL_RESULT { PIXEL_MISS, PIXEL_HIT, PIXEL_FAILED };

// Draws both processes into the scratch bitmaps over the area they share
// and looks for a position where both are opaque.
PIXEL_RESULT pixel_test(CPROCESS* self, CPROCESS* c, int c_source, const CBOUNDS& a,
                        const CBOUNDS& b) {
    int64_t left = a.x0 > b.x0 ? a.x0 : b.x0;
    int64_t top = a.y0 > b.y0 ? a.y0 : b.y0;
    int64_t right = a.x1 < b.x1 ? a.x1 : b.x1;
    int64_t bottom = a.y1 < b.y1 ? a.y1 : b.y1;
    int64_t w64 = right - left + 1, h64 = bottom - top + 1;
    if (w64 <= 0 || h64 <= 0) return PIXEL_MISS;
    if (w64 > INT32_MAX || h64 > INT32_MAX) return PIXEL_FAILED;
    int w = (int)w64, h = (int)h64;
    int depth = current_depth;
    if (!depth_is_valid(depth)) return PIXEL_MISS;
    if (!prepare_collision_scratch(depth, w, h)) return PIXEL_FAILED;
    BITMAP* sa = scratch_self;
    BITMAP* sb = scratch_other;
    // Only the area is read back, so only the area is cleared and drawn:
    // whatever an earlier, larger test left around it is never looked at.
    // Allegro's sprite routines put the same pixels inside a clip rectangle
    // as without one (a test compares the two), so the other process needs
    // drawing only where self came out opaque, and not at all when self
    // left the whole area transparent.
    CAREA area = {0, 0, w - 1, h - 1}, part;
    clear_and_clip(sa, depth, area);
    draw_process(self, sa, DRAW_PREVIOUS, (int)left, (int)top);
    if (!opaque_part(sa, depth, area, &part)) return PIXEL_MISS;
    clear_and_clip(sb, depth, part);
    draw_process(c, sb, c_source, (int)left, (int)top);
    return any_shared_pixel(sa, sb, depth, part) ? PIXEL_HIT : PIXEL_MISS;
}

int boxes_overlap(const CBOUNDS& a, const CBOUNDS& b) {
    return b.x1 >= a.x0 && a.x1 >= b.x0 && b.y1 >= a.y0 && a.y1 >= b.y0;
}

// The sum of a position and its centre offset, wrapping as the grid does.
int centre_of(int v, int offset) {
    return (int)((uint32_t)v + (uint32_t)offset);
}

enum CANDIDATE_RESULT { CANDIDATE_SKIP, CANDIDATE_HIT, CANDIDATE_FAILED };

// One find_collision: self's values, taken once, and the test of one
// candidate of the snapshot.
struct COLLISION_QUERY {
    CPROCESS* self;
    const char* pattern;
    int exact;
    int self_shape;
    const CBOUNDS& self_box;
    int self_cx, self_cy;
    bool ready;

    COLLISION_QUERY(CPROCESS* s, const char* pat, int ex)
        : self(s),
          pattern(pat),
          exact(ex),
          self_shape(s->collision_shape),
          self_box(s->prev_bounds),
          self_cx(centre_of(s->prev_x, s->prev_centre_offset_x)),
          self_cy(centre_of(s->prev_y, s->prev_centre_offset_y)),
          ready((s->state_bits & STATE_RESUMED) != 0) {}

    CANDIDATE_RESULT test(CPROCESS* c) const {
        if (!c || c == self) return CANDIDATE_SKIP;
        // Every test but the pixel one is free of effects, so their order
        // changes no result: the ones that turn most candidates away and
        // read the fewest cache lines of the candidate go first (its state
        // bits and previous box lie together), the name test last.
        const uint8_t bits = c->state_bits;
        if ((bits & (STATE_FRAMED | STATE_RESUMED)) != (STATE_FRAMED | STATE_RESUMED))
            return CANDIDATE_SKIP;
        const bool ran = (bits & STATE_HAS_RUN) != 0;
        const bool circles = self_shape == SHAPE_CIRCLE &&
                             (ran ? c->prev_collision_shape : c->collision_shape) == SHAPE_CIRCLE;
        if (!circles && !boxes_overlap(self_box, ran ? c->prev_bounds : c->bounds))
            return CANDIDATE_SKIP;
        if (c->status == STATUS_DEAD || c->status == STATUS_ASLEEP) return CANDIDATE_SKIP;

        SEEN v = seen_values(c);
        if (v.region != self->prev_region) return CANDIDATE_SKIP;
        if (circles) {
            int d = approx_distance(self_cx, self_cy, centre_of(v.x, v.centre_x),
                                    centre_of(v.y, v.centre_y));
            if ((int64_t)d > (int64_t)self->prev_radius + v.radius) return CANDIDATE_SKIP;
        }
        if (!type_pattern(c->type_name, pattern, exact)) return CANDIDATE_SKIP;

        if (!circles && (self_shape == SHAPE_PIXEL || v.shape == SHAPE_PIXEL)) {
            PIXEL_RESULT r = pixel_test(self, c, v.source, self_box, v.box);
            if (r == PIXEL_FAILED) return CANDIDATE_FAILED;
            if (r == PIXEL_MISS) return CANDIDATE_SKIP;
        }
        return CANDIDATE_HIT;
    }

    CPROCESS* hit(int slot) const {
        self->collision_cursor = slot;
        store_cursor_pattern(self->collision_cursor_type, pattern);
        return process_table.slots[slot];
    }
};

}  // namespace

// ------------------------------------------------------- public functions

int approx_distance(int x0, int y0, int x1, int y1) {
    int64_t dx = (int64_t)x1 - x0, dy = (int64_t)y1 - y0;
    if (dx < 0) dx = -dx;
    if (dy < 0) dy = -dy;
    int64_t m = dx < dy ? dx : dy;
    int64_t d = dx + dy - (m >> 1) - (m >> 2) + (m >> 3) + (m >> 4);
    return clamp_int(d);
}

const char* process_type_name(CPROCESS* p) {
    return p ? p->type_name : NULL;
}

CPROCESS* find_collision(CPROCESS* self, const char* pattern, int exact) {
    if (!self || !pattern) return NULL;
    if (process_table.draw_snapshot.first_slot < 0) return NULL;
    if (!pattern_fits(pattern)) return NULL;

    COLLISION_QUERY q(self, pattern, exact);
    int slot = walk_start(self->collision_cursor, self->collision_cursor_type, pattern, exact);
    // The grid's candidates are every entry the walk could hit, in snapshot
    // order: walking them from the same start gives the same answers, the
    // same pixel tests and the same cursor.
    CCANDIDATES cand;
    const int start_rank = q.ready && slot_in_range(slot) && broad_phase_candidates(self, &cand)
                               ? broad_phase_rank(slot)
                               : -1;
    if (start_rank >= 0) {
        cand.bits[start_rank >> 6] &= ~(uint64_t)0 << (start_rank & 63);
        for (int w = start_rank >> 6; w < CANDIDATE_WORDS; w++)
            for (uint64_t bits = cand.bits[w]; bits; bits &= bits - 1) {
                int hit_slot = broad_phase_slot(w * 64 + __builtin_ctzll(bits));
                CANDIDATE_RESULT r = q.test(process_table.slots[hit_slot]);
                if (r == CANDIDATE_FAILED) return NULL;
                if (r == CANDIDATE_HIT) return q.hit(hit_slot);
            }
        self->collision_cursor = -1;
        return NULL;
    }

    int steps = 0;
    // The walk waits on each candidate's memory: ask for the candidates a
    // few steps ahead early.
    int ahead = slot;
    for (int k = 0; k < COLLISION_PREFETCH && slot_in_range(ahead); k++)
        ahead = next_in_snapshot(ahead);
    for (; q.ready && slot_in_range(slot) && steps < MAX_PROCESSES;
         slot = next_in_snapshot(slot), steps++) {
        if (slot_in_range(ahead)) {
            if (const CPROCESS* p = process_table.slots[ahead]) __builtin_prefetch(&p->state_bits);
            ahead = next_in_snapshot(ahead);
        }
        CANDIDATE_RESULT r = q.test(process_table.slots[slot]);
        if (r == CANDIDATE_FAILED) return NULL;
        if (r == CANDIDATE_HIT) return q.hit(slot);
    }
    self->collision_cursor = -1;
    return NULL;
}

CPROCESS* find_collision_partial(CPROCESS* self, const char* pattern) {
    return find_collision(self, pattern, 0);
}

CPROCESS* find_process_by_type(CPROCESS* self, const char* pattern, int exact) {
    if (!self || !pattern) return NULL;
    if (process_table.draw_snapshot.first_slot < 0) return NULL;
    if (!pattern_fits(pattern)) return NULL;

    int steps = 0;
    int slot = walk_start(self->search_cursor, self->search_cursor_type, pattern, exact);
    for (; slot_in_range(slot) && steps < MAX_PROCESSES; slot = next_in_snapshot(slot), steps++) {
        CPROCESS* c = process_table.slots[slot];
        if (!c || !type_pattern(c->type_name, pattern, exact)) continue;
        self->search_cursor = slot;
        store_cursor_pattern(self->search_cursor_type, pattern);
        return c;
    }
    self->search_cursor = -1;
    return find_queued_by_type(&spawn_queue, pattern, exact);
}

CPROCESS* find_process_by_type_partial(CPROCESS* self, const char* pattern) {
    return find_process_by_type(self, pattern, 0);
}

void send_signal(CPROCESS* p, int signal) {
    if (!p) return;
    p->status = (uint8_t)signal;
    if (signal < SIGNAL_WITH_DESCENDANTS) return;
    const uint8_t status = (uint8_t)(signal - SIGNAL_WITH_DESCENDANTS);
    // Down the youngest-child links and across the older siblings; an own
    // stack rather than the parent links, so only p's subtree is reached.
    std::vector<CPROCESS*> todo(1, p);
    while (!todo.empty()) {
        CPROCESS* c = todo.back();
        todo.pop_back();
        c->status = status;
        for (CPROCESS* k = c->youngest_child; k;) {
            todo.push_back(k);
            CPROCESS* older = k->older_sibling;
            k = older == k ? NULL : older;
        }
    }
}

void send_signal_to_type_ex(const char* pattern, int signal, int exact) {
    if (!pattern || !pattern_fits(pattern)) return;
    int plain = signal >= SIGNAL_WITH_DESCENDANTS ? signal - SIGNAL_WITH_DESCENDANTS : signal;
    signal_queued_by_type(&spawn_queue, pattern, (uint8_t)plain, exact);
    int steps = 0;
    for (int slot = process_table.draw_snapshot.first_slot;
         slot_in_range(slot) && steps < MAX_PROCESSES; slot = next_in_snapshot(slot), steps++) {
        CPROCESS* c = process_table.slots[slot];
        if (c && type_pattern(c->type_name, pattern, exact)) send_signal(c, signal);
    }
}

void send_signal_to_type(const char* pattern, int signal) {
    send_signal_to_type_ex(pattern, signal, 0);
}

void kill_all_others(CPROCESS* self) {
    if (!self) return;
    kill_all_but(&process_table, self);
    destroy_queued(&spawn_queue);
}

CPROCESS* mouse_over_process(CPROCESS* p) {
    if (!p || mouse_state.graphic <= 0) return NULL;
    if (process_table.draw_snapshot.first_slot < 0) return NULL;
    const int mx = mouse_state.x, my = mouse_state.y;
    // Only the front-most box under the pointer counts, and only when it is
    // p's: p's own pixel there decides.
    CPROCESS* front = NULL;
    int steps = 0;
    for (int slot = process_table.draw_snapshot.first_slot;
         slot_in_range(slot) && steps < MAX_PROCESSES; slot = next_in_snapshot(slot), steps++) {
        CPROCESS* c = process_table.slots[slot];
        if (!c) continue;
        const CBOUNDS& b = c->prev_bounds;
        if (mx >= b.x0 && mx <= b.x1 && my >= b.y0 && my <= b.y1) front = c;
    }
    if (front != p) return NULL;
    int depth = current_depth;
    if (!depth_is_valid(depth)) return NULL;
    if (mouse_scratch && bitmap_color_depth(mouse_scratch) != depth) {
        destroy_bitmap(mouse_scratch);
        mouse_scratch = NULL;
    }
    if (!mouse_scratch) mouse_scratch = create_bitmap_ex(depth, 1, 1);
    if (!mouse_scratch) return NULL;
    clear_to_color(mouse_scratch, mask_color);
    draw_process(p, mouse_scratch, DRAW_PREVIOUS, mx, my);
    return pixel_opaque(mouse_scratch, depth, 0, 0) ? p : NULL;
}
