// The enemies: patrol and jump figures, hits, deaths.
#include <vector>

#include "actors_util.h"
#include "effects.h"
#include "enemies.h"

namespace {

using namespace actors;
using game_test::count_listed;
using game_test::find_listed;
using game_test::frame;

class Enemies : public ActorTest {};

struct Pose {
    int x, y, flags, graphic;
};

// The poses of p after each of its first n body runs (index 1 = first run).
std::vector<Pose> trace(CPROCESS* p, int n) {
    std::vector<Pose> poses(1, Pose{p->x, p->y, p->flags, p->graphic});
    frame();  // enters the lists
    for (int k = 1; k <= n; k++) {
        frame();
        poses.push_back(Pose{p->x, p->y, p->flags, p->graphic});
    }
    return poses;
}

// ---------------------------------------------------------------- paths

TEST_F(Enemies, VaivenTurnsAtItsBoundsAndBobsItsSecondPicture) {
    mal_vaiven* e = new mal_vaiven(1, 200, 195, 1, 120, 225, 4, 3, 1);
    std::vector<Pose> p = trace(e, 60);
    EXPECT_EQ(p[1].x, 196);
    EXPECT_EQ(p[2].x, 192);
    EXPECT_EQ(p[20].x, 120);
    EXPECT_EQ(p[20].flags, 0);
    EXPECT_EQ(p[21].x, 120);  // turned below 120 and came back in the same frame
    EXPECT_EQ(p[21].flags, FLAG_MIRROR_H);
    for (int k = 22; k <= 48; k++) EXPECT_EQ(p[k].x, p[k - 1].x + 4);
    EXPECT_EQ(p[48].x, 228);
    EXPECT_EQ(p[48].flags, FLAG_MIRROR_H);
    EXPECT_EQ(p[49].x, 224);
    EXPECT_EQ(p[49].flags, 0);
    // The first picture for two frames, then three frames each; the second
    // drawn bob (3) pixels higher.
    const int pictures[9] = {1, 1, 2, 2, 2, 1, 1, 1, 2};
    for (int k = 1; k <= 9; k++) {
        EXPECT_EQ(p[k].graphic, pictures[k - 1]) << "frame " << k;
        EXPECT_EQ(p[k].y, pictures[k - 1] == 2 ? 192 : 195) << "frame " << k;
    }
}

TEST_F(Enemies, SubebajaTurnsAtItsBoundsAndIsNeverMirrored) {
    mal_subebaja* e = new mal_subebaja(11, 300, 200, 2, 200, 280, 4, 2);
    std::vector<Pose> p = trace(e, 100);
    int lo = 1000, hi = -1000;
    for (int k = 1; k <= 100; k++) {
        EXPECT_EQ(p[k].flags, 0);
        EXPECT_EQ(p[k].x, 300);
        lo = std::min(lo, p[k].y);
        hi = std::max(hi, p[k].y);
    }
    EXPECT_EQ(p[1].y, 204);
    EXPECT_EQ(hi, 284);  // past max_y, turned from the next frame
    EXPECT_EQ(lo, 200);  // past min_y, back down in the same frame
}

// A jumper's pattern ends back at (x0, y0) and then repeats exactly.
void check_period(const std::vector<Pose>& p, int period, int x0, int y0) {
    EXPECT_EQ(p[period].x, x0);
    EXPECT_EQ(p[period].y, y0);
    for (int k = 1; k + period < (int)p.size(); k++) {
        EXPECT_EQ(p[k + period].x, p[k].x) << "frame " << k;
        EXPECT_EQ(p[k + period].y, p[k].y) << "frame " << k;
        EXPECT_EQ(p[k + period].flags, p[k].flags) << "frame " << k;
    }
}

TEST_F(Enemies, SaltaRepeatsEvery79Frames) {
    const int x0 = 500, y0 = 222;
    std::vector<Pose> p = trace(new mal_salta(9, x0, y0, 5), 200);
    EXPECT_EQ(p[1].y, y0 - 8);
    EXPECT_EQ(p[9].y, y0 - 72);
    EXPECT_EQ(p[10].y, y0 - 72);  // the rise passed its limit and came 8 back
    EXPECT_EQ(p[19].y, y0);
    EXPECT_EQ(p[20].y, y0);
    EXPECT_EQ(p[19].x, x0);
    EXPECT_EQ(p[20].x, x0 - 7);
    EXPECT_EQ(p[30].x, x0 - 77);
    for (int k = 1; k <= 79; k++)
        EXPECT_EQ(p[k].flags, k >= 40 ? FLAG_MIRROR_H : 0) << "frame " << k;
    check_period(p, 79, x0, y0);
    EXPECT_EQ(p[80].y, y0 - 8);  // phase 1 again
}

TEST_F(Enemies, Salta2RepeatsEvery119Frames) {
    const int x0 = 3425, y0 = 562;
    std::vector<Pose> p = trace(new mal_salta2(9, x0, y0, 20), 300);
    EXPECT_EQ(p[69].x, x0 - 146);
    EXPECT_EQ(p[70].x, x0 - 146);
    EXPECT_EQ(p[69].y, y0 - 72);
    EXPECT_EQ(p[70].y, y0 - 72);
    EXPECT_EQ(p[69].flags, 0);
    EXPECT_EQ(p[70].flags, FLAG_MIRROR_H);
    check_period(p, 119, x0, y0);
}

// ---------------------------------------------------------------- hits

// A walker that stands where it is put, with the given hits.
mal_vaiven* target(int x, int y, int hits) {
    return new mal_vaiven(5, x, y, 0, 0, 4000, 0, 0, hits);
}

TEST_F(Enemies, TakesAtMostOneShotPerFrame) {
    mal_vaiven* e = target(180, 150, 5);
    new shot_owner(150, 150, 1);
    fire_shot();
    fire_shot();
    ASSERT_EQ(shots_alive, 2);
    int hits = 5;
    for (int f = 0; f < 8; f++) {
        frame();
        EXPECT_GE(e->hits, hits - 1) << "frame " << f;
        EXPECT_EQ(shots_alive, 2 - (5 - e->hits));
        hits = e->hits;
    }
    EXPECT_EQ(e->hits, 3);
    EXPECT_EQ(shots_alive, 0);
    EXPECT_EQ(count_listed("disparo"), 0);
}

TEST_F(Enemies, OneShotOverTwoEnemiesIsTakenOnce) {
    mal_vaiven* a = target(180, 150, 3);
    mal_vaiven* b = target(182, 150, 3);
    new shot_owner(150, 150, 1);
    fire_shot();
    for (int f = 0; f < 8; f++) frame();
    EXPECT_EQ(a->hits + b->hits, 5);
    EXPECT_EQ(shots_alive, 0);
    EXPECT_EQ(count_listed("numero"), 1);
}

TEST_F(Enemies, EachHitShowsTheHitsLeftAndTheLastOneAnEnemyDeath) {
    struct Case {
        int hits;
        int numero_number;  // 0: none
    } cases[] = {{1, 0}, {2, 1}, {25, 24}};
    for (const Case& t : cases) {
        game_test::reset();
        load_all();
        clear_map();
        // Walking left 4 px a frame into the shot.
        mal_vaiven* e = new mal_vaiven(5, 230, 150, 1, 0, 4000, 4, 0, t.hits);
        new shot_owner(150, 150, 1);
        fire_shot();
        int x_before = e->x;
        bool hit = false;
        for (int f = 0; f < 8 && !hit; f++) {
            x_before = e->x;
            frame();
            hit = shots_alive == 0;
        }
        ASSERT_TRUE(hit) << "hits " << t.hits;
        if (t.numero_number) {
            EXPECT_EQ(count_listed("mal_vaiven"), 1);
            EXPECT_EQ(count_listed("muerte"), 0);
            numero* n = static_cast<numero*>(find_listed("numero"));
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->number, t.numero_number);
            EXPECT_EQ(n->x, x_before);  // where the enemy stood before this frame's move
            EXPECT_EQ(e->x, x_before - 4);
        } else {
            EXPECT_EQ(count_listed("mal_vaiven"), 0);
            EXPECT_EQ(count_listed("numero"), 0);
            CPROCESS* m = find_listed("muerte");
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->x, x_before);
            EXPECT_EQ(m->y, 150);
        }
    }
}

}  // namespace
