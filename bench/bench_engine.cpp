// Engine benchmarks, each beside its reference measured in the same run:
//  - a frame of 1024 live processes (32 x 32 sprites, mixed flags and
//    sizes, half in scroll coordinates, each calling find_collision once a
//    frame) beside a plain full-buffer blit, and as a share of the 33.3 ms
//    frame budget at 30 frames per second;
//  - one pixel-exact find_collision of two overlapping 40 x 34 sprites,
//    beside a plain full-buffer blit;
//  - loading all of DAT/ (nine collections, eleven sounds), beside reading
//    the same files' bytes.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <vector>

#include "bench_figures.h"
#include "bench_util.h"
#include "engine.h"

namespace {

enum {
    SPRITE_CODES = 4,  // codes 1..4: 32 x 32 sprites
    CODE_WIDE_A = 10,  // 40 x 34 sprites of the collision benchmark
    CODE_WIDE_B = 11,
    CODE_SCROLL = 100,  // the scroll's back plane
    PROCESS_COUNT = 1024,
};

const int COLLECTION = 1;

// Sprites with a transparent border and holes, like the game's: a disc, a
// ring, a diamond and a box with a cut corner.
BITMAP* make_sprite(int kind, int w, int h) {
    BITMAP* b = create_bitmap(w, h);
    clear_to_color(b, bitmap_mask_color(b));
    int c1 = makecol(200, 120, 40), c2 = makecol(40, 160, 220);
    switch (kind) {
        case 0:
            ellipsefill(b, w / 2, h / 2, w / 2 - 2, h / 2 - 2, c1);
            break;
        case 1:
            ellipsefill(b, w / 2, h / 2, w / 2 - 1, h / 2 - 1, c2);
            ellipsefill(b, w / 2, h / 2, w / 4, h / 4, bitmap_mask_color(b));
            break;
        case 2: {
            int pts[8] = {w / 2, 0, w - 1, h / 2, w / 2, h - 1, 0, h / 2};
            polygon(b, 4, pts, c1);
            break;
        }
        default:
            rectfill(b, 3, 3, w - 4, h - 4, c2);
            rectfill(b, w / 2, 0, w - 1, h / 3, bitmap_mask_color(b));
            break;
    }
    return b;
}

void load_graphics() {
    static bool done = false;
    if (done) return;
    done = true;
    CGRAPHICSET* set = &resources.collections[COLLECTION - 1];
    for (int k = 0; k < SPRITE_CODES; k++) store_graphic(set, 1 + k, make_sprite(k, 32, 32));
    store_graphic(set, CODE_WIDE_A, make_sprite(0, 40, 34));
    store_graphic(set, CODE_WIDE_B, make_sprite(2, 40, 34));
    BITMAP* plane = create_bitmap(1280, 640);
    for (int y = 0; y < 640; y += 16)
        for (int x = 0; x < 1280; x += 16)
            rectfill(plane, x, y, x + 15, y + 15, makecol((x / 5) & 255, (y / 3) & 255, 90));
    store_graphic(set, CODE_SCROLL, plane);
    resources.collection_count = COLLECTION;
    resources.collection_loaded[COLLECTION - 1] = 1;
    resources.regions[1] = {0, 0, 640, 320};
}

// A sprite that drifts and bounces, and asks once a frame whether it
// touches a process of the other kind.
class mover : public CPROCESS {
  public:
    mover(int i, int px, int py) : vx(1 + i % 3), vy(1 + (i / 3) % 2), look_for(NULL) {
        x = px;
        y = py;
        z = i % 17;
        priority = i % 5;
        graphic = 1 + i % SPRITE_CODES;
        static const int flag_mix[8] = {0, 1, 2, 3, 0, 1, FLAG_TRANSLUCENT, FLAG_OWN_ALPHA};
        flags = flag_mix[i % 8];
        alpha = 160;
        blend_mode = BLEND_ADD;
        static const int size_mix[4] = {100, 100, 50, 150};
        size = size_mix[(i / 8) % 4];
        static const int shape_mix[4] = {SHAPE_PIXEL, SHAPE_PIXEL, SHAPE_BOX, SHAPE_CIRCLE};
        collision_shape = shape_mix[(i / 2) % 4];
        if (i % 2) {
            coord_space = COORDS_SCROLL;
            region = 1;
        }
        look_for = i % 4 < 2 ? "bench_b" : "bench_a";
        process_enter(this, i % 4 < 2 ? "bench_a" : "bench_b");
    }
    void body() override {
        BODY_BEGIN;
        for (;;) {
            x += vx;
            y += vy;
            if (x < 0 || x > (coord_space == COORDS_SCROLL ? 1280 : 640)) vx = -vx;
            if (y < 0 || y > (coord_space == COORDS_SCROLL ? 640 : 480)) vy = -vy;
            hits += find_collision(this, look_for, 0) != NULL;
            frame_yield;
        }
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}

    static long hits;

  private:
    int vx, vy;
    const char* look_for;
};
long mover::hits = 0;

void start_movers() {
    bench::start_headless();
    load_graphics();
    bench::reset_processes();
    close_scroll(0);
    open_scroll(0, COLLECTION, CODE_SCROLL, 0, 1, 0);
    scrolls[0].back_x = 100;
    scrolls[0].back_y = 50;
    srand(11);
    for (int i = 0; i < PROCESS_COUNT; i++) {
        int wide = i % 2 ? 1280 : 640, high = i % 2 ? 640 : 480;
        new mover(i, rand() % wide, rand() % high);
    }
    bench::frame();  // the processes enter the table
    bench::frame();  // and reach their first frame point
    bench::frame();
}

// ---------------------------------------------------------------- reference

void BM_FullBufferBlit(benchmark::State& state) {
    bench::start_headless();
    BITMAP* source = create_bitmap(640, 480);
    clear_to_color(source, makecol(10, 20, 30));
    for (auto _ : state) {
        blit(source, back_buffer, 0, 0, 0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
    destroy_bitmap(source);
}
BENCHMARK(BM_FullBufferBlit);

// ---------------------------------------------------------------- 1024 processes

// With range 0 every sprite goes through the rotate-and-scale routine, as
// before the engine's fast path: the same pictures, slower.
void BM_Frame1024Processes(benchmark::State& state) {
    draw_fast_paths = state.range(0) != 0;
    start_movers();
    mover::hits = 0;
    long frames = 0;
    for (auto _ : state) {
        bench::frame();
        benchmark::ClobberMemory();
        frames++;
    }
    state.counters["live"] = process_table.live_count;
    state.counters["hits_per_frame"] = frames ? (double)mover::hits / frames : 0;
    bench::reset_processes();
    close_scroll(0);
    draw_fast_paths = 1;
}
BENCHMARK(BM_Frame1024Processes)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_Frame1024ProcessesRotatingOnly(benchmark::State& state) {
    BM_Frame1024Processes(state);
}
BENCHMARK(BM_Frame1024ProcessesRotatingOnly)->Arg(0)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- one collision

class still : public CPROCESS {
  public:
    still(int px, int py, int code, const char* name) {
        x = px;
        y = py;
        graphic = code;
        process_enter(this, name);
    }
    void body() override {
        BODY_BEGIN;
        for (;;) frame_yield;
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

// Two 40 x 34 sprites whose boxes overlap by 20 x 17 pixels; the test scans
// the shared area until it meets a pixel both cover.
void BM_FindCollisionPixel40x34(benchmark::State& state) {
    draw_fast_paths = state.range(0) != 0;
    bench::start_headless();
    load_graphics();
    bench::reset_processes();
    CPROCESS* self = new still(300, 200, CODE_WIDE_A, "seeker");
    new still(320, 217, CODE_WIDE_B, "target");
    bench::frame();  // both enter the table
    bench::frame();  // reach their frame point
    bench::frame();  // and go on from it
    if (!find_collision(self, "target", 0)) state.SkipWithError("the sprites do not touch");
    for (auto _ : state) {
        self->collision_cursor = -1;
        benchmark::DoNotOptimize(find_collision(self, "target", 0));
    }
    bench::reset_processes();
    draw_fast_paths = 1;
}
BENCHMARK(BM_FindCollisionPixel40x34)->Arg(1);
void BM_FindCollisionPixel40x34RotatingOnly(benchmark::State& state) {
    BM_FindCollisionPixel40x34(state);
}
BENCHMARK(BM_FindCollisionPixel40x34RotatingOnly)->Arg(0);

// ---------------------------------------------------------------- DAT/

const char* const COLLECTION_FILES[] = {"Int.fpg", "Pro.fpg", "Mar.fpg", "Dra.fpg",  "Boc.fpg",
                                        "Arm.fpg", "Obj.fpg", "Num.fpg", "Niv01.fpg"};
const char* const SOUND_FILES[] = {"disp.wav", "romp.wav", "come.wav", "vida.wav",
                                   "anda.wav", "salt.wav", "ripp.wav", "mue1.wav",
                                   "mue2.wav", "mue3.wav", "paja.wav"};

std::string dat(const char* name) {
    return std::string(DAT_DIR) + "/" + name;
}

// What the files hold, read whole: the floor under any loader.
void BM_ReadDatBytes(benchmark::State& state) {
    std::vector<char> buf(1 << 20);
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const char* const* names : {COLLECTION_FILES, SOUND_FILES}) {
            int count = names == COLLECTION_FILES ? 9 : 11;
            for (int i = 0; i < count; i++) {
                FILE* f = fopen(dat(names[i]).c_str(), "rb");
                if (!f) continue;
                size_t n;
                while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) total += n;
                fclose(f);
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["bytes"] = (double)total;
}
BENCHMARK(BM_ReadDatBytes)->Unit(benchmark::kMillisecond);

// The nine collections and eleven sounds the game loads, as the engine's
// loaders read them in a 16-bit mode; released again outside the timing.
void BM_LoadDat(benchmark::State& state) {
    bench::start_headless();
    int ids[20];
    for (auto _ : state) {
        int n = 0;
        for (const char* name : COLLECTION_FILES) ids[n++] = load_fpg(dat(name).c_str());
        for (const char* name : SOUND_FILES) ids[n++] = load_sound(dat(name).c_str(), 0);
        state.PauseTiming();
        for (int i = 0; i < 20; i++) {
            if (!ids[i]) state.SkipWithError("a DAT/ file did not load");
            if (i < 9)
                unload_fpg(ids[i]);
            else
                unload_sound(ids[i]);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDat)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    using bench::Figure;
    std::vector<Figure> figures = {
        {"1024-process frame", bench::FIGURE_RATIO, "BM_Frame1024Processes", "BM_FullBufferBlit", 0,
         "full-buffer blits", 200, true, false, NULL},
        {"1024-process frame, budget", bench::FIGURE_SHARE, "BM_Frame1024Processes", NULL, 1.0 / 30,
         "of the 33.3 ms frame budget", 0, false, false, NULL},
        {"1024-process frame, rotating", bench::FIGURE_RATIO, "BM_Frame1024ProcessesRotatingOnly",
         "BM_FullBufferBlit", 0, "full-buffer blits", 0, false, false, NULL},
        {"pixel find_collision 40x34", bench::FIGURE_RATIO, "BM_FindCollisionPixel40x34",
         "BM_FullBufferBlit", 0, "full-buffer blits", 0, false, false, NULL},
        {"pixel find_collision, rotating", bench::FIGURE_RATIO,
         "BM_FindCollisionPixel40x34RotatingOnly", "BM_FullBufferBlit", 0, "full-buffer blits", 0,
         false, false, NULL},
        {"load all of DAT/", bench::FIGURE_TIME, "BM_LoadDat", "BM_ReadDatBytes", 0,
         "reading its bytes", 100, false, false, NULL},
    };
    return bench::run_with_figures(argc, argv, figures);
}
