// find_collision tests its candidates in the order that costs least: every
// answer and every cursor must still be the one of the plain walk that tests
// each candidate step by step in the documented order.
#include <random>

#include "loop_test_util.h"

namespace {

// The documented walk, step by step, with scratch bitmaps of its own that
// take the two drawings unclipped.
struct Reference {
    BITMAP* a = NULL;
    BITMAP* b = NULL;
    ~Reference() {
        if (a) destroy_bitmap(a);
        if (b) destroy_bitmap(b);
    }

    bool pixels(CPROCESS* self, CPROCESS* c, int c_source, const CBOUNDS& s, const CBOUNDS& o) {
        int left = std::max(s.x0, o.x0), top = std::max(s.y0, o.y0);
        int w = std::min(s.x1, o.x1) - left + 1, h = std::min(s.y1, o.y1) - top + 1;
        if (a) destroy_bitmap(a);
        if (b) destroy_bitmap(b);
        // Drawn whole, with a margin wider than any sprite of the scenes
        // around the area, and read in the area only.
        const int M = 64;
        a = create_bitmap(w + 2 * M, h + 2 * M);
        b = create_bitmap(w + 2 * M, h + 2 * M);
        clear_to_color(a, mask_color);
        clear_to_color(b, mask_color);
        draw_process(self, a, DRAW_PREVIOUS, left - M, top - M);
        draw_process(c, b, c_source, left - M, top - M);
        for (int y = M; y < M + h; y++)
            for (int x = M; x < M + w; x++)
                if (getpixel(a, x, y) != mask_color && getpixel(b, x, y) != mask_color) return true;
        return false;
    }

    CPROCESS* find(CPROCESS* self, const char* pattern, int exact) {
        const CSLOTLIST& snap = process_table.draw_snapshot;
        if (snap.first_slot < 0) return NULL;
        int slot = snap.first_slot;
        if (self->collision_cursor != -1 && self->collision_cursor_type[0] &&
            type_pattern(self->collision_cursor_type, pattern, exact))
            slot = snap.next_slot[self->collision_cursor];
        for (; slot != -1; slot = snap.next_slot[slot]) {
            CPROCESS* c = process_table.slots[slot];
            if (c->status == STATUS_DEAD || c->status == STATUS_ASLEEP) continue;
            if (!(c->state_bits & STATE_FRAMED) || !(c->state_bits & STATE_RESUMED)) continue;
            if (!(self->state_bits & STATE_RESUMED)) continue;
            if (c == self) continue;
            if (!type_pattern(c->type_name, pattern, exact)) continue;
            bool ran = c->state_bits & STATE_HAS_RUN;
            int cx = ran ? c->prev_x : c->x, cy = ran ? c->prev_y : c->y;
            int region = ran ? c->prev_region : c->region;
            int shape = ran ? c->prev_collision_shape : c->collision_shape;
            int radius = ran ? c->prev_radius : c->radius;
            CBOUNDS box = ran ? c->prev_bounds : c->bounds;
            int ox = ran ? c->prev_centre_offset_x : c->centre_offset_x;
            int oy = ran ? c->prev_centre_offset_y : c->centre_offset_y;
            if (region != self->prev_region) continue;
            if (self->collision_shape == SHAPE_CIRCLE && shape == SHAPE_CIRCLE) {
                int d =
                    approx_distance(self->prev_x + self->prev_centre_offset_x,
                                    self->prev_y + self->prev_centre_offset_y, cx + ox, cy + oy);
                if (d > self->prev_radius + radius) continue;
            } else {
                const CBOUNDS& s = self->prev_bounds;
                if (!(box.x1 >= s.x0 && s.x1 >= box.x0 && box.y1 >= s.y0 && s.y1 >= box.y0))
                    continue;
                if ((self->collision_shape == SHAPE_PIXEL || shape == SHAPE_PIXEL) &&
                    !pixels(self, c, ran ? DRAW_PREVIOUS : DRAW_CURRENT, s, box))
                    continue;
            }
            self->collision_cursor = slot;
            snprintf(self->collision_cursor_type, TYPE_NAME_SIZE, "%s", pattern);
            return c;
        }
        self->collision_cursor = -1;
        return NULL;
    }
};

const char* const NAMES[] = {"mal_a", "mal_b", "control", "disparo", "boca"};
const char* const PATTERNS[] = {"mal_", "mal", "control", "", "a", "mal_b", "zzz"};

class FastPathQueryTest : public DrawTest {
  protected:
    // Graphics 1 to 4: filled ellipses of four sizes, each on its mask.
    void give_ellipses() {
        const int sizes[4][2] = {{8, 8}, {32, 32}, {40, 34}, {21, 13}};
        for (int code = 1; code <= 4; code++) {
            BITMAP* b = create_bitmap(sizes[code - 1][0], sizes[code - 1][1]);
            clear_to_color(b, mask_color);
            ellipsefill(b, b->w / 2, b->h / 2, b->w / 2 - 1, b->h / 3, makecol(200, 90, 10));
            give(code, b);
        }
    }
};

TEST_F(FastPathQueryTest, EveryAnswerAndCursorIsThePlainWalks) {
    std::mt19937 rng(99);
    give_ellipses();
    Reference ref;
    int compared = 0, hits = 0;
    for (int scene = 0; scene < 12; scene++) {
        reset_engine_records();
        std::vector<CSITTER*> all;
        auto spawn = [&](int n) {
            for (int i = 0; i < n; i++) {
                CSITTER* p = new CSITTER();
                p->graphic = 1 + (int)(rng() % 4);
                p->x = (int)(rng() % 200);
                p->y = (int)(rng() % 150);
                p->size = std::initializer_list<int>{100, 100, 50, 150}.begin()[rng() % 4];
                p->angle = rng() % 6 == 0 ? 45000 : 0;
                p->flags = (uint8_t)std::initializer_list<int>{0, 1, 2, 3, 13}.begin()[rng() % 5];
                p->collision_shape = (uint8_t)(rng() % 3);
                p->region = (uint8_t)(rng() % 4 == 0 ? 1 : 0);
                process_enter(p, NAMES[rng() % 5]);
                all.push_back(p);
            }
        };
        spawn(60);
        for (int f = 0; f < 3; f++) {
            step_bodies();
            for (CSITTER* p : all) {  // move between frames: current and previous differ
                p->x += (int)(rng() % 9) - 4;
                p->y += (int)(rng() % 9) - 4;
            }
            if (f == 2) spawn(8);  // framed but not yet resumed
            end_frame();
        }
        step_bodies();
        for (CSITTER* p : all) {
            int r = (int)(rng() % 10);
            if (r == 0) p->status = STATUS_DEAD;
            if (r == 1) p->status = STATUS_ASLEEP;
            if (r == 2) p->status = STATUS_FROZEN;
        }
        for (CSITTER* self : all) {
            self->collision_cursor = -1;
            for (int call = 0; call < 8; call++) {
                const char* pattern = PATTERNS[rng() % 7];
                int exact = rng() % 4 == 0;
                int cursor = self->collision_cursor;
                char cursor_type[TYPE_NAME_SIZE];
                memcpy(cursor_type, self->collision_cursor_type, TYPE_NAME_SIZE);
                CPROCESS* want = ref.find(self, pattern, exact);
                int want_cursor = self->collision_cursor;
                std::string want_type = self->collision_cursor_type;
                self->collision_cursor = cursor;
                memcpy(self->collision_cursor_type, cursor_type, TYPE_NAME_SIZE);
                CPROCESS* got = find_collision(self, pattern, exact);
                ASSERT_EQ(want, got) << "scene " << scene << " pattern " << pattern;
                ASSERT_EQ(want_cursor, self->collision_cursor);
                ASSERT_EQ(want_type, self->collision_cursor_type);
                compared++;
                hits += got != NULL;
            }
        }
    }
    // Enough of both answers to mean something.
    EXPECT_GT(hits, compared / 10);
    EXPECT_GT(compared - hits, compared / 10);
    reset_engine_records();
}

// The pixel test draws into its scratch only the part of the area it reads,
// by a clip rectangle; the pixels there must be those of a drawing that is not
// clipped at all, for every size, turn, mirror and position, by both the
// plain and the rotating sprite routines, in every depth.
TEST_F(FastPathQueryTest, DrawingClippedToTheAreaPutsTheUnclippedPixels) {
    std::mt19937 rng(7);
    const int MARGIN = 200;
    for (int depth : {8, 16, 32}) {
        BITMAP* whole = create_bitmap_ex(depth, 2 * MARGIN + 64, 2 * MARGIN + 64);
        BITMAP* clipped = create_bitmap_ex(depth, 96, 96);
        const int mask = bitmap_mask_color(whole);
        int differing = 0, drawn = 0;
        for (int round = 0; round < 1000; round++) {
            int sw = 1 + (int)(rng() % 48), sh = 1 + (int)(rng() % 48);
            BITMAP* sprite = create_bitmap_ex(depth, sw, sh);
            for (int y = 0; y < sh; y++)
                for (int x = 0; x < sw; x++)
                    putpixel(sprite, x, y, rng() % 4 == 0 ? mask : (int)(1 + rng() % 200));
            destroy_graphic_set(&resources.collections[0]);
            give(1, sprite);
            CSITTER p;
            p.collection = 1;
            p.graphic = 1;
            p.x = (int)(rng() % 100);
            p.y = (int)(rng() % 100);
            p.size = std::initializer_list<int>{100, 100, 50, 150, 33, 270}.begin()[rng() % 6];
            p.angle = std::initializer_list<int>{0, 0, 90000, 180000, -45000, (int)(rng() % 360000)}
                          .begin()[rng() % 6];
            p.flags = (uint8_t)(rng() % 4);
            compute_bounds(&p);
            // An area somewhere around the sprite, as two boxes overlap.
            int left = p.bounds.x0 + (int)(rng() % 60) - 30;
            int top = p.bounds.y0 + (int)(rng() % 60) - 30;
            int w = 1 + (int)(rng() % 64), h = 1 + (int)(rng() % 64);
            // The clip rectangle anywhere in the bitmap, not only at its corner.
            int ox = (int)(rng() % 32), oy = (int)(rng() % 32);
            draw_fast_paths = (uint8_t)(rng() % 2);
            // Only what is compared needs clearing.
            rectfill(whole, MARGIN, MARGIN, MARGIN + w - 1, MARGIN + h - 1, mask);
            draw_process(&p, whole, DRAW_CURRENT, left - MARGIN, top - MARGIN);
            set_clip_rect(clipped, ox, oy, ox + w - 1, oy + h - 1);
            rectfill(clipped, ox, oy, ox + w - 1, oy + h - 1, mask);
            draw_process(&p, clipped, DRAW_CURRENT, left - ox, top - oy);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    int a = getpixel(whole, MARGIN + x, MARGIN + y);
                    differing += a != getpixel(clipped, ox + x, oy + y);
                    drawn += a != mask;
                }
        }
        draw_fast_paths = 1;
        EXPECT_EQ(0, differing) << depth << " bits";
        EXPECT_GT(drawn, 50000) << depth << " bits";
        destroy_bitmap(whole);
        destroy_bitmap(clipped);
    }
}

// A process that, each frame, stirs the scene (moves itself and others,
// changes its shape, region, z or graphic, kills, puts to sleep, wakes,
// creates processes) and then asks find_collision with a run of patterns,
// once by the plain walk and once through the grid, from the same cursor.
struct Scene;
class CPROBER : public CPROCESS {
  public:
    explicit CPROBER(Scene* s);
    void body() override;
    void draw_hook(BITMAP*) override {}
    Scene* scene;
};

struct Scene {
    std::mt19937 rng;
    std::vector<CPROBER*> all;  // every prober ever made; dead ones are NULL
    int compared = 0, hits = 0, mismatches = 0;
    std::string first_mismatch;
    explicit Scene(unsigned seed) : rng(seed) {}
    int pick(int n) { return (int)(rng() % (unsigned)n); }
    CPROBER* any_other() {
        for (int tries = 0; tries < 4; tries++) {
            CPROBER* p = all[pick((int)all.size())];
            if (p) return p;
        }
        return NULL;
    }
    void forget(CPROBER* p) {
        for (CPROBER*& q : all)
            if (q == p) q = NULL;
    }
};

CPROBER::CPROBER(Scene* s) : scene(s) {
    graphic = 1 + s->pick(4);
    x = s->pick(320);
    y = s->pick(240);
    z = s->pick(5);
    priority = s->pick(5);
    size = std::initializer_list<int>{100, 100, 50, 150}.begin()[s->pick(4)];
    angle = s->pick(6) == 0 ? 45000 : 0;
    flags = (uint8_t)std::initializer_list<int>{0, 1, 2, 3, 13}.begin()[s->pick(5)];
    collision_shape = (uint8_t)s->pick(3);
    region = (uint8_t)(s->pick(4) == 0 ? 1 : 0);
    process_enter(this, NAMES[s->pick(5)]);
    s->all.push_back(this);
}

void CPROBER::body() {
    Scene& s = *scene;
    BODY_BEGIN;
    for (;;) {
        x += s.pick(9) - 4;
        y += s.pick(9) - 4;
        if (s.pick(30) == 0) x += s.pick(400) - 200;  // a jump across the grid
        if (s.pick(40) == 0) collision_shape = (uint8_t)s.pick(3);
        if (s.pick(60) == 0) region = (uint8_t)(1 - region);
        if (s.pick(40) == 0) z = s.pick(5);
        if (s.pick(60) == 0) graphic = 1 + s.pick(4);
        if (s.pick(50) == 0) {
            // Another process moved and its box made again before it runs,
            // as a frame point after a move while asleep does.
            if (CPROBER* o = s.any_other()) {
                o->x += s.pick(200) - 100;
                o->y += s.pick(200) - 100;
                compute_bounds(o);
            }
        }
        if (s.pick(40) == 0)
            if (CPROBER* o = s.any_other()) o->status = (uint8_t)s.pick(4);  // any status
        if (s.pick(30) == 0) new CPROBER(&s);
        for (int call = 0; call < 4; call++) {
            const char* pattern = PATTERNS[s.pick(7)];
            int exact = s.pick(4) == 0;
            int cursor = collision_cursor;
            char cursor_type[TYPE_NAME_SIZE];
            memcpy(cursor_type, collision_cursor_type, TYPE_NAME_SIZE);
            collision_broad_phase = 0;
            CPROCESS* want = find_collision(this, pattern, exact);
            collision_broad_phase = 1;
            int want_cursor = collision_cursor;
            std::string want_type = collision_cursor_type;
            collision_cursor = cursor;
            memcpy(collision_cursor_type, cursor_type, TYPE_NAME_SIZE);
            CPROCESS* got = find_collision(this, pattern, exact);
            s.compared++;
            s.hits += got != NULL;
            if ((want != got || want_cursor != collision_cursor ||
                 want_type != collision_cursor_type) &&
                s.mismatches++ == 0)
                s.first_mismatch =
                    std::string("pattern '") + pattern + "' from cursor " + std::to_string(cursor);
        }
        frame_yield;
    }
    BODY_END;
}

TEST_F(FastPathQueryTest, TheGridGivesThePlainWalksAnswersAndCursorsFrameAfterFrame) {
    give_ellipses();
    unsigned long answered = broad_phase_answers;
    for (unsigned seed = 1; seed <= 3; seed++) {
        reset_engine_records();
        Scene scene(seed);
        for (int i = 0; i < 90 + 40 * (int)seed; i++) new CPROBER(&scene);
        for (int frame = 0; frame < 20; frame++) {
            step_bodies();
            // The dead leave at the upkeep; their slots go to newcomers.
            for (CPROBER*& p : scene.all)
                if (p && p->status == STATUS_DEAD) p = NULL;
            end_frame();
        }
        ASSERT_EQ(0, scene.mismatches) << "seed " << seed << ": " << scene.first_mismatch;
        EXPECT_GT(scene.hits, scene.compared / 20);
        EXPECT_GT(scene.compared - scene.hits, scene.compared / 20);
    }
    EXPECT_GT(broad_phase_answers, answered);  // the grid did answer
    reset_engine_records();
}

}  // namespace
