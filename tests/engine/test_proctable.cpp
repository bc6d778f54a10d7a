// The process table, its lists, the spawn queue and family links.
#include <string>
#include <vector>

#include "engine_test_util.h"

namespace {

// A process that counts its runs and yields every frame; with lifetime >= 0
// it leaves its loop after that many frames and returns without a frame
// point.
class Probe : public CPROCESS {
  public:
    // Each key and its prev_ copy get the same value, so that the first upkeep sees no change of
    // depth or priority to re-sort for.
    explicit Probe(const char* name, int z_ = 0, int priority_ = 0) {
        z = prev_z = z_;
        priority = prev_priority = priority_;
        process_enter(this, name);
    }
    // The counter and the lifetime are members because the body is left at each yield and entered
    // again the next frame. The run is counted before the lifetime is tested, so a lifetime of 2
    // gives three runs: two that yield and one that leaves the loop.
    void body() override {
        BODY_BEGIN;
        for (;;) {
            runs++;
            if (lifetime == 0) break;
            if (lifetime > 0) lifetime--;
            frame_yield;
        }
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
    int runs = 0;
    int lifetime = -1;
};

using V = std::vector<std::string>;

TEST_F(EngineTest, NewcomersOfOneFrameKeepCreationOrderAheadOfOlderEqualKeys) {
    new Probe("old1");
    new Probe("old2");
    end_frame();
    new Probe("A");
    new Probe("B");
    new Probe("C");
    // The three newcomers still wait in the spawn queue; they join the lists at the end of the
    // frame.
    EXPECT_EQ(list_names(process_table.draw_list), (V{"old1", "old2"}));
    end_frame();
    EXPECT_EQ(list_names(process_table.draw_list), (V{"A", "B", "C", "old1", "old2"}));
    EXPECT_EQ(list_names(process_table.execution_list), (V{"A", "B", "C", "old1", "old2"}));
    EXPECT_EQ(list_names(process_table.draw_snapshot), (V{"A", "B", "C", "old1", "old2"}));
}

TEST_F(EngineTest, ListsSortByDescendingKey) {
    // The second argument is the depth and the third the priority. They are chosen to give
    // opposite orders, so a list sorted by the wrong key would show.
    new Probe("z5", 5, 1);
    new Probe("z-3", -3, 9);
    new Probe("z20", 20, -4);
    end_frame();
    EXPECT_EQ(list_names(process_table.draw_list), (V{"z20", "z5", "z-3"}));
    EXPECT_EQ(list_names(process_table.execution_list), (V{"z-3", "z5", "z20"}));
}

TEST_F(EngineTest, ChangedDepthGoesBeforeEqualKeysAtUpkeep) {
    Probe* a = new Probe("a", 5);
    Probe* b = new Probe("b", 10);
    end_frame();
    EXPECT_EQ(list_names(process_table.draw_list), (V{"b", "a"}));
    // The depth now differs from prev_z, so upkeep takes b out and puts it back ahead of a, which
    // has the same key. The order looks the same as before, and the refresh bit is what shows that
    // the change was noticed.
    b->z = 5;
    end_frame();
    EXPECT_EQ(list_names(process_table.draw_list), (V{"b", "a"}));
    EXPECT_TRUE(b->state_bits & STATE_REFRESH_Z);
    // Not re-sorted again once the next resume took z into prev_z.
    frame_resume(b);
    EXPECT_EQ(b->prev_z, 5);
    a->z = 5;  // a changes too: it now goes before b
    // The depth of a was 5 all along; a false previous value is enough to make upkeep treat it as
    // changed.
    a->prev_z = 7;
    end_frame();
    EXPECT_EQ(list_names(process_table.draw_list), (V{"a", "b"}));
}

TEST_F(EngineTest, UndrawnProcessesStandOutOfOrder) {
    Probe* u = new Probe("undrawn", 100);
    u->coord_space = COORDS_UNDRAWN;
    end_frame();
    new Probe("high", 200);
    end_frame();
    // The newcomer passes over the undrawn head.
    EXPECT_EQ(list_names(process_table.draw_list), (V{"undrawn", "high"}));
    // An undrawn process keeps its key when its z changes...
    u->z = 500;
    end_frame();
    EXPECT_EQ(list_names(process_table.draw_list), (V{"undrawn", "high"}));
    // The list keeps its own copy of the key, so the 100 from the time of entry stays although z
    // is now 500.
    EXPECT_EQ(process_table.draw_list.sort_key[process_table.draw_list.first_slot], 100);
    // ...and is drawn at its old place once it is drawable, until z changes.
    u->coord_space = COORDS_SCREEN;
    // Equal values hide the change to 500 from upkeep, so becoming drawable does not by itself
    // move the process.
    u->prev_z = u->z;
    end_frame();
    EXPECT_EQ(list_names(process_table.draw_list), (V{"undrawn", "high"}));
    u->z = 150;
    end_frame();
    EXPECT_EQ(list_names(process_table.draw_list), (V{"high", "undrawn"}));
}

TEST_F(EngineTest, DeadProcessesLeaveAtUpkeepAndSlotsAreReusedLastFreedFirst) {
    Probe* p[5];
    for (int i = 0; i < 5; i++) p[i] = new Probe(("p" + std::to_string(i)).c_str());
    end_frame();
    // The slots must be looked up before the kill, since upkeep empties them and frees the
    // processes.
    int slot1 = -1, slot3 = -1;
    for (int s = 0; s < 5; s++) {
        if (process_table.slots[s] == p[1]) slot1 = s;
        if (process_table.slots[s] == p[3]) slot3 = s;
    }
    p[1]->status = STATUS_DEAD;
    p[3]->status = STATUS_DEAD;
    end_frame();
    EXPECT_EQ(process_table.live_count, 3);
    EXPECT_EQ(process_table.slots[slot1], nullptr);
    // The upkeep walks the draw snapshot: p1 then p3 freed, so p3's slot is on top.
    Probe* n1 = new Probe("n1");
    end_frame();
    EXPECT_EQ(process_table.slots[slot3], n1);
    Probe* n2 = new Probe("n2");
    end_frame();
    EXPECT_EQ(process_table.slots[slot1], n2);
    new Probe("n3");
    end_frame();
    // Two freed slots went to n1 and n2, so the table still used five; n3 finds no freed slot and
    // takes the sixth.
    EXPECT_EQ(process_table.next_new_slot, 6);
}

TEST_F(EngineTest, TableFullDestroysNewcomers) {
    Probe* parent = new Probe("parent");
    end_frame();
    // With the parent this makes exactly 1024 processes, a full table.
    for (int i = 0; i < 1023; i++) new Probe("filler");
    end_frame();
    ASSERT_EQ(process_table.live_count, 1024);
    // The parent entered an empty table alone and so has slot 0. A process created while this
    // index is set becomes a child of the one in that slot; -1 means that no body is running.
    current_process_slot = 0;  // created from the parent's body
    ASSERT_EQ(process_table.slots[0], parent);
    Probe* late = new Probe("late");
    current_process_slot = -1;
    EXPECT_EQ(parent->youngest_child, late);
    end_frame();
    EXPECT_EQ(process_table.live_count, 1024);
    // By now late has been destroyed, so the pointer may be compared but not followed.
    EXPECT_NE(parent->youngest_child, late);  // unlinked before it was destroyed
    for (int s = 0; s < MAX_PROCESSES; s++) EXPECT_NE(process_table.slots[s], (CPROCESS*)late);
}

TEST_F(EngineTest, FiveNewcomersWith1022LiveKeepTheTwoCreatedLast) {
    // This leaves two free slots for five newcomers.
    for (int i = 0; i < 1022; i++) new Probe("filler");
    end_frame();
    for (int i = 0; i < 5; i++) new Probe(("new" + std::to_string(i)).c_str());
    end_frame();
    EXPECT_EQ(process_table.live_count, 1024);
    V names = list_names(process_table.draw_list);
    // The two that stay are the last created, yet they stand in creation order. This fits a queue
    // worked from its newest entry back: new4 goes in first, then new3 is put before its equal.
    EXPECT_EQ(names[0], "new3");
    EXPECT_EQ(names[1], "new4");
    EXPECT_EQ(names[2], "filler");
}

TEST_F(EngineTest, Process1025OfOneFrameNeverRunsAndLeavesItsParentsList) {
    Probe* parent = new Probe("parent");
    end_frame();
    current_process_slot = 0;
    // These fill the queue to its limit, so the next process goes to the overflow record instead.
    // It is linked to its parent like the others, and must be unlinked again when it is dropped.
    for (int i = 0; i < 1024; i++) new Probe("kid");
    Probe* extra = new Probe("extra");
    current_process_slot = -1;
    EXPECT_EQ(spawn_queue.pending_count, 1024);
    ASSERT_NE(spawn_queue.overflow, nullptr);
    EXPECT_EQ(spawn_queue.overflow->process, extra);
    EXPECT_EQ(parent->youngest_child, extra);
    end_frame();
    EXPECT_EQ(spawn_queue.overflow, nullptr);
    EXPECT_EQ(process_table.live_count, 1024);  // parent + 1023 of the kids
    EXPECT_NE(parent->youngest_child, extra);
    // Walk the parent's list: only live kids are in it.
    int listed = 0;
    for (CPROCESS* c = parent->youngest_child; c; c = c->older_sibling) {
        EXPECT_EQ(c->parent, parent);
        listed++;
        // The oldest child names itself as its older sibling, so the walk has to stop here or it
        // would never end.
        if (c->older_sibling == c) break;
    }
    EXPECT_EQ(listed, 1023);
}

TEST_F(EngineTest, QueueSearchReturnsMatchesInTurnThenNullThenStartsAgain) {
    new Probe("mal_vaiven");
    new Probe("control");
    new Probe("mal_salta");
    // The queue keeps a cursor on the last match, and each call goes on behind it. A search that
    // finds nothing more returns null and clears the way for a fresh start. The last argument
    // chooses between a part of the name (0) and the whole name (1).
    CPROCESS* first = find_queued_by_type(&spawn_queue, "mal_", 0);
    CPROCESS* second = find_queued_by_type(&spawn_queue, "mal_", 0);
    EXPECT_STREQ(first->type_name, "mal_vaiven");
    EXPECT_STREQ(second->type_name, "mal_salta");
    EXPECT_EQ(find_queued_by_type(&spawn_queue, "mal_", 0), nullptr);
    EXPECT_EQ(find_queued_by_type(&spawn_queue, "mal_", 0), first);
    // A pattern the cursor's name contains goes on from the cursor.
    EXPECT_EQ(find_queued_by_type(&spawn_queue, "mal_v", 0), nullptr);
    // The failed search before this one reset the cursor, so the search begins at the front again.
    EXPECT_EQ(find_queued_by_type(&spawn_queue, "ma", 0), first);
    EXPECT_EQ(find_queued_by_type(&spawn_queue, "mal_salta", 1), second);
    // As a part of the name this would match two processes, but as a whole name it matches none.
    EXPECT_EQ(find_queued_by_type(&spawn_queue, "mal", 1), nullptr);
    end_frame();
    // Upkeep empties the queue, so a cursor kept past it would point at a process that is no
    // longer queued.
    EXPECT_EQ(spawn_queue.cursor_process, nullptr);
    EXPECT_EQ(find_queued_by_type(&spawn_queue, "mal_", 0), nullptr);
}

TEST_F(EngineTest, ProcessKilledWhileQueuedNeverRuns) {
    Probe* victim = new Probe("mal_salta");
    Probe* other = new Probe("control");
    // The signal reaches processes that are not in the table yet. Upkeep then drops the dead one
    // instead of giving it a slot, which leaves a live count of 1.
    signal_queued_by_type(&spawn_queue, "mal_", STATUS_DEAD, 0);
    end_frame();
    EXPECT_EQ(process_table.live_count, 1);
    EXPECT_EQ(list_names(process_table.draw_list), V{"control"});
    step_frame();
    EXPECT_EQ(other->runs, 1);
    (void)victim;
}

TEST_F(EngineTest, BodiesRunInPriorityOrderFromTheFrameAfterCreation) {
    // A local class cannot use its function's ordinary variables, so the log is static. It is
    // cleared because a static keeps its contents if the test is run again in the same program.
    static std::vector<std::string> order;
    order.clear();
    class Logger : public Probe {
      public:
        Logger(const char* n, int pri) : Probe(n, 0, pri) {}
        void body() override {
            // This stands before the resume code of Probe::body, so it logs every call of the body
            // and not just the first.
            order.push_back(type_name);
            Probe::body();
        }
    };
    new Logger("low", -1);
    new Logger("high", 10);
    new Logger("mid", 0);
    end_frame();
    // Ending the frame lets the processes into the table but runs no body.
    EXPECT_TRUE(order.empty());
    step_frame();
    EXPECT_EQ(order, (V{"high", "mid", "low"}));
}

TEST_F(EngineTest, FrozenAndAsleepBodiesStayAtTheirFramePoint) {
    Probe* p = new Probe("p");
    end_frame();
    step_frame();
    EXPECT_EQ(p->runs, 1);
    EXPECT_EQ(p->frame_percent, 100);
    // While the process is frozen or asleep its body must not be entered, so the place to resume
    // at and the frame state have to stay exactly as the last yield left them.
    int point = p->resume_point;
    for (uint8_t st : {(uint8_t)STATUS_FROZEN, (uint8_t)STATUS_ASLEEP}) {
        p->status = st;
        step_frame();
        step_frame();
        EXPECT_EQ(p->runs, 1);
        EXPECT_EQ(p->resume_point, point);
        EXPECT_EQ(p->frame_percent, 100);
        EXPECT_EQ(p->resume_code, 1);
    }
    p->status = STATUS_AWAKE;
    step_frame();
    EXPECT_EQ(p->runs, 2);
}

TEST_F(EngineTest, BodyThatReturnsAfterYieldingIsDeadAtTheNextRunPass) {
    Probe* p = new Probe("p");
    // Two frames end in a yield; in the third the body finds 0 and returns.
    p->lifetime = 2;
    Probe* keep = new Probe("keep");
    end_frame();
    step_frame();  // runs 1
    step_frame();  // runs 2
    step_frame();  // runs 3: leaves its loop and returns without a frame point
    EXPECT_EQ(p->runs, 3);
    // Returning does not change the status. It is the next run pass that notices that no frame
    // point was reached.
    EXPECT_EQ(p->status, STATUS_AWAKE);
    // Without the upkeep p stays in the table, so its fields can still be read; end_frame below
    // removes it.
    step_bodies();  // marked dead before its body is called
    EXPECT_EQ(p->status, STATUS_DEAD);
    EXPECT_EQ(p->runs, 3);
    end_frame();
    EXPECT_EQ(list_names(process_table.draw_list), V{"keep"});
    (void)keep;
}

TEST_F(EngineTest, BodyWithoutAnyFramePointStartsAgainEveryFrame) {
    class NoFrame : public CPROCESS {
      public:
        NoFrame() { process_enter(this, "noframe"); }
        void body() override { runs++; }
        void draw_hook(BITMAP*) override {}
        int runs = 0;
    };
    NoFrame* p = new NoFrame;
    end_frame();
    for (int i = 0; i < 3; i++) step_frame();
    EXPECT_EQ(p->runs, 3);
    EXPECT_EQ(p->status, STATUS_AWAKE);
    // Neither bit is set because this body never yielded. That is the difference from the test
    // above, where a body that had yielded before returned without a frame point and was marked
    // dead.
    EXPECT_FALSE(p->state_bits & (STATE_FRAMED | STATE_HAS_RUN));
}

TEST_F(EngineTest, RootEntersTheTableAtOnceWithPriorityMinus512) {
    class RealRoot : public CPROCESS {
      public:
        RealRoot() { process_enter_root(this, "vexo_program"); }
        void body() override {}
        void draw_hook(BITMAP*) override {}
    };
    RealRoot* r = new RealRoot;
    // No end_frame is needed: the root passes by the spawn queue. As lists sort by descending key,
    // its low priority puts it behind any process with a higher one.
    EXPECT_EQ(process_table.live_count, 1);
    EXPECT_EQ(r->priority, -512);
    EXPECT_EQ(r->parent, nullptr);
    EXPECT_EQ(spawn_queue.pending_count, 0);
}

// ---------------------------------------------------------------- families

struct Family : EngineTest {
    // Makes a child of parent the way a body does.
    Probe* child_of(Probe* parent, const char* name) {
        // The parent may still be queued, and only a process in the table has a slot to stand in
        // as the running one. The second end_frame does the same for the child, which can then be
        // a parent itself. No bodies run here, so the family changes only as the test says.
        end_frame();
        int slot = -1;
        for (int s = 0; s < MAX_PROCESSES; s++)
            if (process_table.slots[s] == parent) slot = s;
        current_process_slot = slot;
        Probe* c = new Probe(name);
        current_process_slot = -1;
        end_frame();
        return c;
    }
};

TEST_F(Family, ChildrenListFromYoungestToOldest) {
    Probe* P = new Probe("P");
    Probe* a = child_of(P, "a");
    Probe* b = child_of(P, "b");
    Probe* c = child_of(P, "c");
    EXPECT_EQ(P->youngest_child, c);
    EXPECT_EQ(c->older_sibling, b);
    EXPECT_EQ(b->older_sibling, a);
    // Both ends of the list point to themselves and not to null: the oldest through older_sibling,
    // the youngest through younger_sibling.
    EXPECT_EQ(a->older_sibling, a);
    EXPECT_EQ(a->younger_sibling, b);
    EXPECT_EQ(c->younger_sibling, c);
    EXPECT_EQ(a->parent, P);
}

TEST_F(Family, OnlyChildHandsItsChildrenToTheParent) {
    Probe* P = new Probe("P");
    Probe* p = child_of(P, "p");
    Probe* g1 = child_of(p, "g1");
    Probe* g2 = child_of(p, "g2");
    // As p has no siblings, its whole list takes its place: g2 becomes the youngest child of P and
    // both get P as parent.
    p->status = STATUS_DEAD;
    end_frame();
    EXPECT_EQ(P->youngest_child, g2);
    EXPECT_EQ(g2->parent, P);
    EXPECT_EQ(g1->parent, P);
}

TEST_F(Family, YoungestWithOlderSiblingsLeavesOrphansOutOfTheList) {
    Probe* P = new Probe("P");
    Probe* o = child_of(P, "o");
    Probe* p = child_of(P, "p");
    Probe* g = child_of(p, "g");
    p->status = STATUS_DEAD;
    end_frame();
    // Here the list of P already has another member, so o moves up to youngest and is now both
    // ends of the list. The child of p cannot be reached from P.
    EXPECT_EQ(P->youngest_child, o);
    EXPECT_EQ(o->younger_sibling, o);
    EXPECT_EQ(g->parent, P);  // the grandparent, but not in its list
    EXPECT_EQ(o->older_sibling, o);
}

TEST_F(Family, MiddleAndOldestChildrenCloseTheGap) {
    Probe* P = new Probe("P");
    Probe* a = child_of(P, "a");
    Probe* b = child_of(P, "b");
    Probe* c = child_of(P, "c");
    // A middle child leaves by joining its two neighbours. When the oldest then goes, c is alone
    // and has to point to itself on the older side too.
    b->status = STATUS_DEAD;
    end_frame();
    EXPECT_EQ(c->older_sibling, a);
    EXPECT_EQ(a->younger_sibling, c);
    a->status = STATUS_DEAD;
    end_frame();
    EXPECT_EQ(c->older_sibling, c);
    EXPECT_EQ(P->youngest_child, c);
}

TEST_F(Family, OrphanNeverOverwritesItsNewParentsList) {
    // A block (with siblings) makes a pickup and dies: the pickup is an
    // orphan of the level. The pickup makes an effect and dies: the level's
    // real children must stay its children.
    Probe* level = new Probe("nivel1");
    // A sibling on each side makes the block a middle child, so its death leaves the pickup out of
    // the level's list.
    Probe* older = child_of(level, "older");
    Probe* block = child_of(level, "romper");
    Probe* younger = child_of(level, "younger");
    Probe* pickup = child_of(block, "canflechas");
    block->status = STATUS_DEAD;
    end_frame();
    EXPECT_EQ(pickup->parent, level);
    EXPECT_EQ(level->youngest_child, younger);
    Probe* effect = child_of(pickup, "boca");
    // The pickup has no siblings, just like an only child. Handing its children on as for a listed
    // only child would put the effect over the level's youngest_child and lose the real children.
    pickup->status = STATUS_DEAD;
    end_frame();
    EXPECT_EQ(level->youngest_child, younger);
    EXPECT_EQ(younger->older_sibling, older);
    EXPECT_EQ(effect->parent, level);
}

TEST_F(Family, DyingParentHandsEvenUnlistedOrphansOn) {
    Probe* root = new Probe("root");
    Probe* level = child_of(root, "nivel1");
    Probe* sib = child_of(level, "sib");
    Probe* block = child_of(level, "romper");
    Probe* pickup = child_of(block, "canflechas");
    block->status = STATUS_DEAD;
    end_frame();
    ASSERT_EQ(pickup->parent, level);
    // The level's list holds only sib by now. The pickup is tied to the level by its parent
    // pointer alone, so a walk through the list would miss it.
    level->status = STATUS_DEAD;
    end_frame();
    EXPECT_EQ(pickup->parent, root);  // not left pointing at the freed level
    EXPECT_EQ(sib->parent, root);
    pickup->status = STATUS_DEAD;
    end_frame();  // its unlink must not touch freed memory (ASan checks)
}

TEST_F(Family, TypeNamesStayInsideTheirField) {
    std::string longname(80, 'x');
    Probe* p = new Probe(longname.c_str());
    // The name of 80 letters is cut to leave room for the closing zero. The whole-name match with
    // 49 letters below shows that 49 are kept, and 50 do not fit even as a part.
    EXPECT_EQ(strlen(p->type_name), (size_t)TYPE_NAME_SIZE - 1);
    EXPECT_TRUE(type_pattern(p->type_name, std::string(49, 'x').c_str(), 1));
    EXPECT_FALSE(type_pattern(p->type_name, std::string(50, 'x').c_str(), 0));
}

// ---------------------------------------------------------------- defaults

TEST(Process, NewProcessDefaults) {
    // This test does not use the EngineTest fixture, so it clears the shared records itself,
    // before and after.
    reset_engine_records();
    Probe* p = new Probe("p");
    EXPECT_EQ(p->collection, 1);
    EXPECT_EQ(p->size, 100);
    EXPECT_EQ(p->alpha, 127);
    EXPECT_EQ(p->status, STATUS_AWAKE);
    // A cursor of -1 with an empty type name is the state before any search.
    EXPECT_EQ(p->collision_cursor, -1);
    EXPECT_EQ(p->search_cursor, -1);
    EXPECT_STREQ(p->collision_cursor_type, "");
    EXPECT_STREQ(p->search_cursor_type, "");
    EXPECT_EQ(p->state_bits, 7);
    EXPECT_EQ(p->angle, 0);
    EXPECT_EQ(p->graphic, 0);
    EXPECT_EQ(p->flags, 0);
    EXPECT_EQ(p->frame_percent, 0);
    EXPECT_EQ(p->direction_table, nullptr);
    EXPECT_EQ(p->parent, nullptr);
    // The previous values start equal to the current ones, not at zero, so a new process shows no
    // change.
    EXPECT_EQ(p->prev_size, 100);
    EXPECT_EQ(p->prev_collection, 1);
    reset_engine_records();
}

TEST(IdStack, LastFreedFirst) {
    CIDSTACK st;
    // Popping returns the id plus one, which leaves 0 free to mean an empty stack even though 0 is
    // itself a valid id. So 7 comes back as 8, then 4 as 5.
    EXPECT_EQ(pop_free_id(&st), 0);
    push_free_id(&st, 4);
    push_free_id(&st, 7);
    EXPECT_EQ(pop_free_id(&st), 8);
    EXPECT_EQ(pop_free_id(&st), 5);
    EXPECT_EQ(pop_free_id(&st), 0);
    // Ids 0 to 1023 fill the stack and 1024 to 1099 are dropped. The top is therefore 1023, which
    // pops as 1024.
    for (int i = 0; i < 1100; i++) push_free_id(&st, i);
    EXPECT_EQ(st.top, 1024);  // a full stack drops the id
    EXPECT_EQ(pop_free_id(&st), 1024);
}

}  // namespace
