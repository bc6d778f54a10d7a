// Collisions, searches and signals between processes, stepped frame by frame
// through the real table operations.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "query_test_util.h"

namespace {

using Hits = std::vector<CPROCESS*>;

// Every call of find_collision with pattern until NULL, plus the NULL.
Hits all_collisions(CPROCESS* self, const char* pattern) {
    Hits out;
    for (int i = 0; i < 8; i++) {
        CPROCESS* c = find_collision(self, pattern, 0);
        out.push_back(c);
        if (!c) break;
    }
    return out;
}

TEST(ApproxDistance, KnownValuesAndExtremes) {
    struct {
        int x0, y0, x1, y1, want;
    } cases[] = {
        {0, 0, 3, 4, 6},     {0, 0, 16, 16, 23}, {7, 7, 7, 7, 0}, {3, 4, 0, 0, 6},  // symmetric
        {-10, 0, 10, 0, 20},                                                        // one axis only
        {0, 0, 100, 1, 101},  // m = 1 adds nothing after the shifts
    };
    for (const auto& c : cases)
        EXPECT_EQ(approx_distance(c.x0, c.y0, c.x1, c.y1), c.want)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    // Differences beyond int saturate instead of overflowing.
    EXPECT_EQ(approx_distance(INT_MIN, INT_MIN, INT_MAX, INT_MAX), INT_MAX);
    EXPECT_EQ(approx_distance(INT_MIN, 0, INT_MAX, 0), INT_MAX);
}

TEST_F(QueryTest, TypeNameAccessors) {
    Actor* a = new Actor("mal_vaiven");
    EXPECT_STREQ(process_type_name(a), "mal_vaiven");
    EXPECT_EQ(process_type_name(NULL), nullptr);
    std::string longer(80, 'q');
    set_process_type_name(a, longer.c_str());
    EXPECT_EQ(strlen(process_type_name(a)), (size_t)TYPE_NAME_SIZE - 1);
}

// Three boxes over self: three hits in snapshot order, then NULL; the next
// frame starts from the first again.
TEST_F(QueryTest, SuccessiveHitsInOneFrameThenFreshStartNextFrame) {
    int g = solid(10, 10, makecol16(255, 0, 0));
    ASSERT_EQ(g, SYSTEM_CODE_BASE);
    Actor* a = new Actor("mal_a", 100, 100, g, SHAPE_BOX, 30);
    Actor* b = new Actor("mal_b", 104, 100, g, SHAPE_BOX, 20);
    Actor* c = new Actor("mal_c", 100, 106, g, SHAPE_BOX, 10);
    new Actor("mal_far", 300, 300, g, SHAPE_BOX, 15);
    Actor* self = new Actor("control", 102, 102, g, SHAPE_BOX, 0);
    std::vector<Hits> frames;
    self->each_frame = [&](Actor* me) { frames.push_back(all_collisions(me, "mal_")); };
    run_frames(4);
    // First run: self has not resumed. Later runs: self runs last, after
    // every candidate resumed.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], (Hits{nullptr}));
    EXPECT_EQ(frames[1], (Hits{a, b, c, nullptr}));
    EXPECT_EQ(frames[2], (Hits{a, b, c, nullptr}));
}

TEST_F(QueryTest, CursorContinuesOnlyForAPatternTheLastOneContains) {
    int g = solid(10, 10, makecol16(255, 0, 0));
    Actor* ctl = new Actor("control", 100, 100, g, SHAPE_BOX, 50);
    Actor* m1 = new Actor("mal_1", 100, 100, g, SHAPE_BOX, 40);
    Actor* m2 = new Actor("mal_2", 100, 100, g, SHAPE_BOX, 30);
    Actor* self = new Actor("disparo", 100, 100, g, SHAPE_BOX, 0);
    run_frames(3);
    EXPECT_EQ(find_collision(self, "mal_", 0), m1);
    EXPECT_STREQ(self->collision_cursor_type, "mal_");
    EXPECT_EQ(find_collision(self, "mal", 0), m2);  // "mal_" contains "mal": go on
    EXPECT_EQ(find_collision(self, "mal", 0), nullptr);
    EXPECT_EQ(self->collision_cursor, -1);
    EXPECT_EQ(find_collision(self, "mal_", 0), m1);
    // "control" is not in "mal_": back to the head, where control stands.
    EXPECT_EQ(find_collision(self, "control", 0), ctl);
    // "mal" does not contain "mal_": a fresh walk.
    EXPECT_EQ(find_collision(self, "mal", 0), m1);
    EXPECT_EQ(find_collision(self, "mal_", 0), m1);
    // Exact matching asks for equal names.
    EXPECT_EQ(find_collision(self, "mal_2", 1), m2);
    EXPECT_EQ(find_collision(self, "mal_", 1), nullptr);
    // An empty pattern matches everything but never continues a walk.
    EXPECT_EQ(find_collision(self, "", 0), ctl);
    EXPECT_EQ(find_collision(self, "", 0), ctl);
    EXPECT_EQ(find_collision(self, "", 1), nullptr);
    // The frame point resets the cursor.
    EXPECT_EQ(find_collision(self, "mal_", 0), m1);
    EXPECT_EQ(find_collision(self, "", 0), m2);  // "mal_" contains "": go on
    run_frames(1);
    EXPECT_EQ(self->collision_cursor, -1);
}

TEST_F(QueryTest, CirclesSkipTheBoxTestAndCircleWithBoxIsABoxTest) {
    int g = solid(10, 10, makecol16(255, 0, 0));
    // Radii of 20 set by the bodies: the boxes (10 x 10, 30 apart) miss, but
    // the approximate distance 30 is within 20 + 20.
    Actor* far = new Actor("mal_far", 130, 100, g, SHAPE_CIRCLE, 10);
    far->each_frame = [](Actor* me) { me->radius = 20; };
    Actor* self = new Actor("control", 100, 100, g, SHAPE_CIRCLE, 0);
    self->each_frame = [](Actor* me) { me->radius = 20; };
    run_frames(4);
    EXPECT_EQ(self->prev_radius, 20);
    EXPECT_EQ(far->prev_radius, 20);
    EXPECT_EQ(find_collision(self, "mal_", 0), far);
    // A box candidate at the same place: boxes decide, and they miss.
    far->status = STATUS_DEAD;
    Actor* box = new Actor("mal_box", 130, 100, g, SHAPE_BOX, 10);
    run_frames(3);
    ASSERT_TRUE(box->state_bits & STATE_RESUMED);
    EXPECT_EQ(find_collision(self, "mal_", 0), nullptr);
    // Corner to corner: as circles (radius 5 each, 14 apart) they would
    // miss; the boxes touch at (105, 105).
    self->each_frame = [](Actor* me) { me->radius = 5; };
    box->each_frame = [](Actor* me) { me->x = 110, me->y = 110; };
    run_frames(2);
    EXPECT_EQ(box->prev_bounds.x0, 105);
    EXPECT_EQ(box->prev_bounds.y0, 105);
    EXPECT_EQ(self->prev_radius + box->prev_radius, 10);
    EXPECT_EQ(approx_distance(100, 100, 110, 110), 14);
    EXPECT_EQ(find_collision(self, "mal_", 0), box);
}

TEST_F(QueryTest, BoxesSharingAnEdgeCollide) {
    int g = solid(10, 10, makecol16(255, 0, 0));
    Actor* right = new Actor("mal_r", 110, 100, g, SHAPE_BOX, 10);  // x0 105 = self x1
    Actor* below = new Actor("mal_b", 100, 110, g, SHAPE_BOX, 5);   // y0 105 = self y1
    new Actor("mal_gap", 111, 111, g, SHAPE_BOX, 1);                // one past: x0 106
    Actor* self = new Actor("control", 100, 100, g, SHAPE_BOX, 0);
    run_frames(3);
    EXPECT_EQ(self->prev_bounds.x1, 105);
    EXPECT_EQ(right->prev_bounds.x0, 105);
    EXPECT_EQ(all_collisions(self, "mal_"), (Hits{right, below, nullptr}));
}

TEST_F(QueryTest, AsleepIsNeverACandidateFrozenIs) {
    int g = solid(10, 10, makecol16(255, 0, 0));
    Actor* asleep = new Actor("mal_s", 100, 100, g, SHAPE_BOX, 10);
    Actor* frozen = new Actor("mal_f", 100, 100, g, SHAPE_BOX, 5);
    Actor* self = new Actor("control", 100, 100, g, SHAPE_BOX, 0);
    run_frames(3);
    send_signal(asleep, STATUS_ASLEEP);
    send_signal(frozen, STATUS_FROZEN);
    run_frames(1);
    EXPECT_EQ(all_collisions(self, "mal_"), (Hits{frozen, nullptr}));
    // Dead ones are passed over too, though still in the snapshot.
    frozen->status = STATUS_DEAD;
    EXPECT_EQ(find_collision(self, "mal_", 0), nullptr);
}

// Another body changes a process while it is asleep or frozen. While it does
// not run, others see it where it last resumed; in the frame it wakes its box
// is made again in full for its new place and picture (corners too, which the
// fast path would keep), and a process that runs after it hits it there.
TEST_F(QueryTest, ProcessChangedWhileItDidNotRunIsHitWhereItIsOnWaking) {
    const int square = solid(20, 20, makecol16(255, 0, 0));
    const int wide = solid(40, 10, makecol16(0, 255, 0));
    const int dot = solid(4, 4, makecol16(0, 0, 255));
    struct Case {
        const char* what;
        int status, graphic_before;
        int x, size, angle, graphic;  // what the other body sets
        int probe_x, probe_y;         // inside the new box only
        CBOUNDS want;
    } cases[] = {
        {"moved asleep", STATUS_ASLEEP, square, 152, 100, 0, square, 150, 100, {142, 90, 162, 110}},
        {"moved frozen", STATUS_FROZEN, square, 152, 100, 0, square, 150, 100, {142, 90, 162, 110}},
        {"resized asleep",
         STATUS_ASLEEP,
         square,
         100,
         200,
         0,
         square,
         116,
         116,
         {80, 80, 120, 120}},
        {"new graphic frozen",
         STATUS_FROZEN,
         square,
         100,
         100,
         0,
         wide,
         116,
         100,
         {80, 95, 120, 105}},
        {"turned asleep", STATUS_ASLEEP, wide, 100, 100, 90000, wide, 100, 116, {95, 80, 105, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine_records();
        Actor* t = new Actor("mal_t", 100, 100, c.graphic_before, SHAPE_BOX, 10, 0);
        Actor* probe = new Actor("control", c.probe_x, c.probe_y, dot, SHAPE_BOX, 0, -5);
        CPROCESS* hit = NULL;
        probe->each_frame = [&](Actor* me) { hit = find_collision(me, "mal_", 0); };
        run_frames(3);
        ASSERT_EQ(hit, nullptr);  // the probe lies outside the old box
        send_signal(t, c.status);
        run_frames(1);
        t->x = c.x;
        t->size = c.size;
        t->angle = c.angle;
        t->graphic = c.graphic;
        run_frames(2);
        EXPECT_EQ(hit, nullptr);  // not running: seen where it last resumed
        send_signal(t, STATUS_AWAKE);
        run_frames(1);
        EXPECT_EQ(hit, t);
        for (const CBOUNDS& b : {t->bounds, t->prev_bounds}) {
            EXPECT_EQ(b.x0, c.want.x0);
            EXPECT_EQ(b.y0, c.want.y0);
            EXPECT_EQ(b.x1, c.want.x1);
            EXPECT_EQ(b.y1, c.want.y1);
        }
        EXPECT_EQ(t->prev_x, c.x);
        int left = INT_MAX, top = INT_MAX;
        for (const CPOINT& k : t->corners) {
            left = std::min(left, k.x);
            top = std::min(top, k.y);
        }
        EXPECT_EQ(left, c.want.x0);
        EXPECT_EQ(top, c.want.y0);
    }
}

// Until its first resume a process finds nothing and nobody finds it.
TEST_F(QueryTest, NoHitsBeforeTheFirstResume) {
    int g = solid(10, 10, makecol16(255, 0, 0));
    Actor* old = new Actor("mal_old", 100, 100, g, SHAPE_BOX, 10);
    run_frames(3);
    // The newcomer runs before self (priority 5 against -5).
    std::vector<Hits> by_new, by_self;
    Actor* fresh = new Actor("mal_new", 100, 100, g, SHAPE_BOX, 5, 5);
    fresh->each_frame = [&](Actor* me) { by_new.push_back(all_collisions(me, "mal_")); };
    Actor* self = new Actor("control", 100, 100, g, SHAPE_BOX, 0, -5);
    self->each_frame = [&](Actor* me) { by_self.push_back(all_collisions(me, "mal_")); };
    run_frames(1);  // both enter the table
    EXPECT_TRUE(by_new.empty());
    run_frames(1);  // first runs: neither has resumed
    EXPECT_EQ(by_new.back(), (Hits{nullptr}));
    EXPECT_EQ(by_self.back(), (Hits{nullptr}));
    run_frames(1);  // the newcomer resumes before self does
    EXPECT_EQ(by_new.back(), (Hits{old, nullptr}));
    EXPECT_EQ(by_self.back(), (Hits{old, fresh, nullptr}));
}

TEST_F(QueryTest, ProcessWithoutAFramePointIsNotFound) {
    int g = solid(10, 10, makecol16(255, 0, 0));
    // A process made in this frame is only in the spawn queue, and one that
    // has run once has no resume yet.
    Actor* self = new Actor("control", 100, 100, g, SHAPE_BOX, 0);
    run_frames(3);
    Actor* late = new Actor("mal_late", 100, 100, g, SHAPE_BOX, 5);
    EXPECT_EQ(find_collision(self, "mal_", 0), nullptr);
    end_frame();
    EXPECT_EQ(find_collision(self, "mal_", 0), nullptr);  // in the table, never run
    late->status = STATUS_AWAKE;
    step_frame();  // ran once: framed, not resumed
    EXPECT_TRUE(late->state_bits & STATE_FRAMED);
    EXPECT_FALSE(late->state_bits & STATE_RESUMED);
    EXPECT_EQ(find_collision(self, "mal_", 0), nullptr);
    step_frame();
    EXPECT_EQ(find_collision(self, "mal_", 0), late);
}

TEST_F(QueryTest, RegionMustMatch) {
    int g = solid(10, 10, makecol16(255, 0, 0));
    Actor* other = new Actor("mal_r", 100, 100, g, SHAPE_BOX, 10);
    other->region = 2;
    Actor* self = new Actor("control", 100, 100, g, SHAPE_BOX, 0);
    run_frames(3);
    EXPECT_EQ(find_collision(self, "mal_", 0), nullptr);
    self->region = 2;
    run_frames(1);
    EXPECT_EQ(find_collision(self, "mal_", 0), other);
}

TEST_F(QueryTest, NullAndOverlongPatternsFindNothingAndStoreNothing) {
    int g = solid(10, 10, makecol16(255, 0, 0));
    std::string name49(49, 'n');
    Actor* other = new Actor(name49.c_str(), 100, 100, g, SHAPE_BOX, 10);
    Actor* self = new Actor("control", 100, 100, g, SHAPE_BOX, 0);
    run_frames(3);
    EXPECT_EQ(find_collision(NULL, "n", 0), nullptr);
    EXPECT_EQ(find_collision(self, NULL, 0), nullptr);
    EXPECT_EQ(find_process_by_type(self, NULL, 0), nullptr);
    EXPECT_EQ(find_process_by_type(NULL, "n", 0), nullptr);
    // 49 characters fit and are stored whole.
    EXPECT_EQ(find_collision(self, name49.c_str(), 1), other);
    EXPECT_EQ(std::string(self->collision_cursor_type), name49);
    EXPECT_EQ(find_process_by_type(self, name49.c_str(), 1), other);
    EXPECT_EQ(std::string(self->search_cursor_type), name49);
    // 50 and more match no name and leave the cursors alone.
    std::string name80(80, 'n');
    EXPECT_EQ(find_collision(self, name80.c_str(), 0), nullptr);
    EXPECT_EQ(find_process_by_type(self, name80.c_str(), 0), nullptr);
    EXPECT_EQ(std::string(self->collision_cursor_type), name49);
    EXPECT_EQ(std::string(self->search_cursor_type), name49);
    send_signal_to_type(name80.c_str(), STATUS_DEAD);
    EXPECT_EQ(other->status, STATUS_AWAKE);
    send_signal_to_type(NULL, STATUS_DEAD);
    EXPECT_EQ(other->status, STATUS_AWAKE);
}

TEST_F(QueryTest, FindByTypeWalksAnyStatusAndIncludesSelf) {
    Actor* c1 = new Actor("control", 0, 0, 0, SHAPE_BOX, 10);
    Actor* other = new Actor("mal_x", 0, 0, 0, SHAPE_BOX, 5);
    run_frames(1);
    other->status = STATUS_ASLEEP;
    EXPECT_EQ(find_process_by_type(c1, "control", 0), c1);
    EXPECT_EQ(find_process_by_type(c1, "control", 0), nullptr);
    EXPECT_EQ(find_process_by_type(c1, "mal_", 0), other);
    EXPECT_EQ(find_process_by_type_partial(c1, "ontr"), c1);
    EXPECT_EQ(find_process_by_type(c1, "ontr", 1), nullptr);
}

TEST_F(QueryTest, FindByTypeFallsBackToTheSpawnQueue) {
    Actor* self = new Actor("nivel1", 0, 0, 0, SHAPE_BOX, 10);
    Actor* old = new Actor("mal_old", 0, 0, 0, SHAPE_BOX, 5);
    run_frames(1);
    Actor* q1 = new Actor("mal_q1");
    Actor* q2 = new Actor("mal_q2");
    // Snapshot matches first; a queue hit leaves the search cursor at -1,
    // so the snapshot's match comes again before the next queued one.
    EXPECT_EQ(find_process_by_type(self, "mal_", 0), old);
    EXPECT_EQ(find_process_by_type(self, "mal_", 0), q1);
    EXPECT_EQ(self->search_cursor, -1);
    EXPECT_EQ(find_process_by_type(self, "mal_", 0), old);
    EXPECT_EQ(find_process_by_type(self, "mal_", 0), q2);
    EXPECT_EQ(find_process_by_type(self, "mal_", 0), old);
    EXPECT_EQ(find_process_by_type(self, "mal_", 0), nullptr);
    // Only queued ones match: a loop that asks until NULL ends.
    int found = 0;
    while (find_process_by_type(self, "mal_q", 0) && found < 10) found++;
    EXPECT_EQ(found, 2);
    // An empty snapshot does not look into the queue at all.
    end_frame();
    reset_engine_records();
    Actor* lone = new Actor("mal_lone");
    EXPECT_EQ(find_process_by_type(lone, "mal_", 0), nullptr);
}

// R with children A and B; A has A1 and A2, B has B1. A signal 102 to A puts
// exactly A's subtree to sleep.
TEST_F(QueryTest, SignalWithDescendantsReachesExactlyTheSubtree) {
    Actor *A = NULL, *B = NULL, *A1 = NULL, *A2 = NULL, *B1 = NULL, *A1x = NULL;
    Actor* R = new Actor("root");
    R->each_frame = [&](Actor* me) {
        if (me->runs != 1) return;
        A = new Actor("a");
        A->each_frame = [&](Actor* a) {
            if (a->runs != 1) return;
            A1 = new Actor("a1");
            A1->each_frame = [&](Actor* a1) {
                if (a1->runs == 1) A1x = new Actor("a1x");
            };
            A2 = new Actor("a2");
        };
        B = new Actor("b");
        B->each_frame = [&](Actor* b) {
            if (b->runs == 1) B1 = new Actor("b1");
        };
    };
    run_frames(5);
    ASSERT_TRUE(A && B && A1 && A2 && B1 && A1x);
    EXPECT_EQ(A->parent, R);
    EXPECT_EQ(A1x->parent, A1);
    send_signal(A, SIGNAL_WITH_DESCENDANTS + STATUS_ASLEEP);
    for (Actor* p : {A, A1, A2, A1x}) EXPECT_EQ(p->status, STATUS_ASLEEP) << p->type_name;
    for (Actor* p : {R, B, B1}) EXPECT_EQ(p->status, STATUS_AWAKE) << p->type_name;
    // A plain signal touches only its target.
    send_signal(B, STATUS_FROZEN);
    EXPECT_EQ(B->status, STATUS_FROZEN);
    EXPECT_EQ(B1->status, STATUS_AWAKE);
    // Any value is stored; 100 and above give value - 100 to the whole tree.
    send_signal(R, SIGNAL_WITH_DESCENDANTS + STATUS_AWAKE);
    for (Actor* p : {R, A, B, A1, A2, B1, A1x}) EXPECT_EQ(p->status, STATUS_AWAKE);
    send_signal(A2, 77);
    EXPECT_EQ(A2->status, 77);
    send_signal(NULL, 0);  // nothing
}

TEST_F(QueryTest, TypeSignalReachesProcessesCreatedThisFrame) {
    std::vector<Actor*> made;
    Actor* old = new Actor("mal_old", 0, 0, 0, SHAPE_BOX, 0);
    Actor* spawner = new Actor("nivel1", 0, 0, 0, SHAPE_BOX, 0, 9);
    spawner->each_frame = [&](Actor* me) {
        if (me->runs != 2) return;  // its second run, in the third frame
        made.push_back(new Actor("mal_new"));
        made.push_back(new Actor("corazon"));
        send_signal_to_type("mal_", STATUS_DEAD);
    };
    run_frames(3);
    ASSERT_EQ(made.size(), 2u);
    Actor* killed = made[0];
    Actor* spared = made[1];
    // Killed in the queue: it enters the table dead and the same upkeep
    // destroys it; it never ran. The old one dies too.
    EXPECT_TRUE(Actor::destroyed().count(killed));
    EXPECT_TRUE(Actor::destroyed().count(old));
    EXPECT_FALSE(Actor::destroyed().count(spared));
    EXPECT_EQ(spared->runs, 0);
    run_frames(1);
    EXPECT_EQ(spared->runs, 1);
}

TEST_F(QueryTest, TypeSignalWithDescendantsGivesQueuedOnesThePlainStatus) {
    Actor* spawner = new Actor("nivel1");
    Actor* made = NULL;
    spawner->each_frame = [&](Actor* me) {
        if (me->runs != 2) return;  // its second run, in the third frame
        made = new Actor("boca");
        send_signal_to_type_ex("boca", SIGNAL_WITH_DESCENDANTS + STATUS_FROZEN, 1);
    };
    run_frames(3);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->status, STATUS_FROZEN);
}

// A process killed earlier in the frame is still in the snapshot: a later
// type signal gives it the new status, and a wake keeps it alive.
TEST_F(QueryTest, LaterTypeSignalRevivesADeadProcessOfTheSameFrame) {
    Actor* shot = new Actor("disparo");
    run_frames(1);
    send_signal(shot, STATUS_DEAD);
    send_signal_to_type("disparo", STATUS_ASLEEP);
    send_signal_to_type("disparo", STATUS_AWAKE);
    EXPECT_EQ(shot->status, STATUS_AWAKE);
    end_frame();
    EXPECT_FALSE(Actor::destroyed().count(shot));
}

TEST_F(QueryTest, KillAllOthersKillsTheTableAndDestroysTheQueueAtOnce) {
    Actor* root = new Actor("root", 0, 0, 0, SHAPE_BOX, 0, -512);
    Actor* a = new Actor("control");
    Actor* b = new Actor("mal_x");
    run_frames(1);
    Actor* queued = new Actor("humo");
    kill_all_others(root);
    EXPECT_TRUE(Actor::destroyed().count(queued));  // at once, never to run
    EXPECT_EQ(spawn_queue.pending_count, 0);
    EXPECT_EQ(a->status, STATUS_DEAD);
    EXPECT_EQ(b->status, STATUS_DEAD);
    EXPECT_EQ(root->status, STATUS_AWAKE);
    end_frame();
    EXPECT_TRUE(Actor::destroyed().count(a));
    EXPECT_TRUE(Actor::destroyed().count(b));
    EXPECT_EQ(list_names(process_table.draw_list), (std::vector<std::string>{"root"}));
    kill_all_others(NULL);  // nothing
    EXPECT_EQ(root->status, STATUS_AWAKE);
}

}  // namespace
