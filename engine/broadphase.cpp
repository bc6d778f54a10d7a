// The collision grid. What find_collision reads of a candidate (its
// previous-frame box, circle and region) changes only at the candidate's
// frame point, so the grid files each process under the union of what it
// has now and what its next frame point can give it, and a frame point
// that leaves the filed cells (or region) after all makes that process
// "loose": a candidate of every query until the grid is built again. The
// grid is built at the first query after the snapshot changed, so it sees
// the boxes the draw pass left.
#include "broadphase.h"

#include <string.h>

#include "core.h"
#include "process.h"
#include "proctable.h"

// ---------------------------------------------------------------- state

uint8_t collision_broad_phase = 1;
unsigned long broad_phase_answers = 0;

namespace {

enum {
    GRID_CELLS = 32,     // at most this many cells a side
    MIN_CELL_SHIFT = 4,  // cells of at least 16 x 16 pixels
    // Below this many processes the plain walk costs less than building.
    MIN_PROCESSES = 64,
    REGION_COUNT = 256,
};

// Geometry beyond this is never filed (its process is loose) nor queried
// (the plain walk answers): inside it no sum or distance comes near the
// int range, so the grid's tests are exact bounds of the walk's.
const int64_t COORD_LIMIT = (int64_t)1 << 29;

enum GRID_STATE { GRID_STALE, GRID_PLAIN, GRID_READY };

struct CRECT64 {
    int64_t x0, y0, x1, y1;
};

struct CCELLRANGE {
    int16_t x0, y0, x1, y1;
};

struct CGRID {
    int state = GRID_STALE;
    int16_t rank[MAX_PROCESSES];
    int16_t slot_at[MAX_PROCESSES];
    int64_t origin_x, origin_y;
    int shift_x, shift_y, cols, rows;
    CCELLRANGE filed[MAX_PROCESSES];         // by slot
    uint8_t filed_region[MAX_PROCESSES][2];  // by slot
    uint64_t loose[CANDIDATE_WORDS];
    uint64_t cells[GRID_CELLS * GRID_CELLS][CANDIDATE_WORDS];
    uint64_t region_bits[REGION_COUNT][CANDIDATE_WORDS];
    uint8_t region_used[REGION_COUNT];
};
CGRID grid;

// ---------------------------------------------------------------- helpers

// The sum the walk forms for a centre, with the wrap made explicit.
int wrap_add(int a, int b) {
    return (int)((uint32_t)a + (uint32_t)b);
}

CRECT64 empty_rect() {
    return {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
}

// Adds the span a..b (either order) to r along one axis pair.
void add_span(int64_t a, int64_t b, int64_t* lo, int64_t* hi) {
    if (a > b) {
        int64_t t = a;
        a = b;
        b = t;
    }
    if (a < *lo) *lo = a;
    if (b > *hi) *hi = b;
}

void add_box(CRECT64* r, const CBOUNDS& b) {
    add_span(b.x0, b.x1, &r->x0, &r->x1);
    add_span(b.y0, b.y1, &r->y0, &r->y1);
}

// The square of centre (cx, cy) and half-side radius: two circles meet by
// approx_distance only where their squares overlap, since that distance is
// never below the larger of |dx| and |dy|.
void add_circle(CRECT64* r, int cx, int cy, int radius) {
    add_span((int64_t)cx - radius, (int64_t)cx + radius, &r->x0, &r->x1);
    add_span((int64_t)cy - radius, (int64_t)cy + radius, &r->y0, &r->y1);
}

bool within_limit(const CRECT64& r) {
    return r.x0 > -COORD_LIMIT && r.y0 > -COORD_LIMIT && r.x1 < COORD_LIMIT && r.y1 < COORD_LIMIT;
}

// What the walk reads of p once it has reached a frame point.
CRECT64 previous_reach(const CPROCESS* p) {
    CRECT64 r = empty_rect();
    add_box(&r, p->prev_bounds);
    if (p->prev_collision_shape == SHAPE_CIRCLE)
        add_circle(&r, wrap_add(p->prev_x, p->prev_centre_offset_x),
                   wrap_add(p->prev_y, p->prev_centre_offset_y), p->prev_radius);
    return r;
}

int cell_of(int64_t v, int64_t origin, int shift, int count) {
    if (v <= origin) return 0;
    int64_t c = (v - origin) >> shift;
    return c >= count ? count - 1 : (int)c;
}

CCELLRANGE cells_of(const CRECT64& r) {
    return {(int16_t)cell_of(r.x0, grid.origin_x, grid.shift_x, grid.cols),
            (int16_t)cell_of(r.y0, grid.origin_y, grid.shift_y, grid.rows),
            (int16_t)cell_of(r.x1, grid.origin_x, grid.shift_x, grid.cols),
            (int16_t)cell_of(r.y1, grid.origin_y, grid.shift_y, grid.rows)};
}

void set_bit(uint64_t* words, int r) {
    words[r >> 6] |= (uint64_t)1 << (r & 63);
}

int shift_for(int64_t span) {
    int shift = MIN_CELL_SHIFT;
    while ((span >> shift) >= GRID_CELLS) shift++;
    return shift;
}

void rebuild() {
    grid.state = GRID_PLAIN;
    memset(grid.rank, 0xFF, sizeof grid.rank);
    const CSLOTLIST& snap = process_table.draw_snapshot;
    int n = 0;
    for (int s = snap.first_slot; s != -1; s = snap.next_slot[s]) {
        // A list the walk would leave early (a slot out of range or met
        // twice) is left to the walk.
        if (s < 0 || s >= MAX_PROCESSES || grid.rank[s] != -1) return;
        grid.rank[s] = (int16_t)n;
        grid.slot_at[n++] = (int16_t)s;
    }
    if (n < MIN_PROCESSES) return;

    // The reach of every entry: what the walk may read of it until the grid
    // is built again, if nothing but its own frame point changes it.
    static CRECT64 reach[MAX_PROCESSES];
    static bool loose[MAX_PROCESSES];
    CRECT64 all = empty_rect();
    for (int r = 0; r < n; r++) {
        const CPROCESS* p = process_table.slots[grid.slot_at[r]];
        loose[r] = false;
        reach[r] = empty_rect();
        if (!p) continue;  // never a candidate, and no insert without a new grid
        const uint8_t bits = p->state_bits;
        // Hittable without having reached a frame point means the walk reads
        // current members, which bodies change at will.
        if ((bits & (STATE_FRAMED | STATE_RESUMED)) && !(bits & STATE_HAS_RUN)) {
            loose[r] = true;
            continue;
        }
        CRECT64 q = (bits & STATE_RESUMED) ? previous_reach(p) : empty_rect();
        // The next frame point copies the current members.
        add_box(&q, p->bounds);
        if (p->collision_shape == SHAPE_CIRCLE) {
            int lo = p->x < p->prev_x ? p->x : p->prev_x;
            int hi = p->x < p->prev_x ? p->prev_x : p->x;
            int ylo = p->y < p->prev_y ? p->y : p->prev_y;
            int yhi = p->y < p->prev_y ? p->prev_y : p->y;
            add_circle(&q, wrap_add(lo, p->centre_offset_x), wrap_add(ylo, p->centre_offset_y),
                       p->radius);
            add_circle(&q, wrap_add(hi, p->centre_offset_x), wrap_add(yhi, p->centre_offset_y),
                       p->radius);
        }
        if (!within_limit(q)) {
            loose[r] = true;
            continue;
        }
        reach[r] = q;
        if (q.x0 < all.x0) all.x0 = q.x0;
        if (q.y0 < all.y0) all.y0 = q.y0;
        if (q.x1 > all.x1) all.x1 = q.x1;
        if (q.y1 > all.y1) all.y1 = q.y1;
    }
    if (all.x0 > all.x1) all = {0, 0, 0, 0};
    grid.origin_x = all.x0;
    grid.origin_y = all.y0;
    grid.shift_x = shift_for(all.x1 - all.x0);
    grid.shift_y = shift_for(all.y1 - all.y0);
    grid.cols = (int)((all.x1 - all.x0) >> grid.shift_x) + 1;
    grid.rows = (int)((all.y1 - all.y0) >> grid.shift_y) + 1;

    memset(grid.loose, 0, sizeof grid.loose);
    memset(grid.cells, 0, sizeof grid.cells[0] * grid.cols * grid.rows);
    for (int i = 0; i < REGION_COUNT; i++)
        if (grid.region_used[i]) {
            memset(grid.region_bits[i], 0, sizeof grid.region_bits[i]);
            grid.region_used[i] = 0;
        }
    for (int r = 0; r < n; r++) {
        const int s = grid.slot_at[r];
        const CPROCESS* p = process_table.slots[s];
        if (!p) continue;
        if (loose[r]) {
            set_bit(grid.loose, r);
            continue;
        }
        CCELLRANGE c = cells_of(reach[r]);
        grid.filed[s] = c;
        for (int y = c.y0; y <= c.y1; y++)
            for (int x = c.x0; x <= c.x1; x++) set_bit(grid.cells[y * grid.cols + x], r);
        const uint8_t regions[2] = {p->prev_region, p->region};
        for (uint8_t g : regions) {
            set_bit(grid.region_bits[g], r);
            grid.region_used[g] = 1;
        }
        grid.filed_region[s][0] = regions[0];
        grid.filed_region[s][1] = regions[1];
    }
    grid.state = GRID_READY;
}

}  // namespace

// ---------------------------------------------------------------- public

void broad_phase_forget() {
    grid.state = GRID_STALE;
}

int broad_phase_rank(int slot) {
    return slot >= 0 && slot < MAX_PROCESSES ? grid.rank[slot] : -1;
}

int broad_phase_slot(int rank) {
    return grid.slot_at[rank];
}

void broad_phase_note_resume(const CPROCESS* p) {
    if (grid.state != GRID_READY) return;
    const int s = current_process_slot;
    if (s < 0 || s >= MAX_PROCESSES || process_table.slots[s] != p) {
        // Not a body at its own frame point: no slot to check it by.
        grid.state = GRID_STALE;
        return;
    }
    const int r = grid.rank[s];
    if (r < 0 || (grid.loose[r >> 6] >> (r & 63)) & 1) return;
    CRECT64 q = previous_reach(p);
    bool inside = within_limit(q);
    if (inside) {
        CCELLRANGE c = cells_of(q);
        const CCELLRANGE& f = grid.filed[s];
        inside = c.x0 >= f.x0 && c.y0 >= f.y0 && c.x1 <= f.x1 && c.y1 <= f.y1 &&
                 (p->prev_region == grid.filed_region[s][0] ||
                  p->prev_region == grid.filed_region[s][1]);
    }
    if (!inside) set_bit(grid.loose, r);
}

int broad_phase_candidates(const CPROCESS* self, CCANDIDATES* out) {
    if (!collision_broad_phase) return 0;
    if (grid.state == GRID_STALE) rebuild();
    if (grid.state != GRID_READY) return 0;
    CRECT64 q = empty_rect();
    add_box(&q, self->prev_bounds);
    if (self->collision_shape == SHAPE_CIRCLE)
        add_circle(&q, wrap_add(self->prev_x, self->prev_centre_offset_x),
                   wrap_add(self->prev_y, self->prev_centre_offset_y), self->prev_radius);
    if (!within_limit(q)) return 0;
    CCELLRANGE c = cells_of(q);
    uint64_t any[CANDIDATE_WORDS] = {};
    for (int y = c.y0; y <= c.y1; y++)
        for (int x = c.x0; x <= c.x1; x++) {
            const uint64_t* cell = grid.cells[y * grid.cols + x];
            for (int w = 0; w < CANDIDATE_WORDS; w++) any[w] |= cell[w];
        }
    const uint64_t* in_region = grid.region_bits[self->prev_region];
    for (int w = 0; w < CANDIDATE_WORDS; w++)
        out->bits[w] = (any[w] & in_region[w]) | grid.loose[w];
    broad_phase_answers++;
    return 1;
}
