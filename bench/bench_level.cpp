// A frame of the real level after the player has entered (run pass, list
// upkeep, draw pass into the 640 x 480 16-bit memory back buffer, headless,
// real DAT/), beside one plain full-buffer blit measured in the same run.
#include <benchmark/benchmark.h>

#include "bench_figures.h"
#include "bench_level_util.h"

namespace {

void BM_FullBufferBlit(benchmark::State& state) {
    if (!bench::enter_level()) {
        state.SkipWithError("the level did not start");
        return;
    }
    BITMAP* source = create_bitmap(640, 480);
    clear_to_color(source, makecol(10, 20, 30));
    for (auto _ : state) {
        blit(source, back_buffer, 0, 0, 0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
    destroy_bitmap(source);
}
BENCHMARK(BM_FullBufferBlit);

// The player stands on the first screen while the level's processes run.
// The second variant draws every sprite with the rotate-and-scale routine,
// as the engine did before its fast path: the same pictures, slower.
void BM_LevelFrame(benchmark::State& state) {
    draw_fast_paths = state.range(0) != 0;
    if (!bench::enter_level()) {
        state.SkipWithError("the level did not start");
        return;
    }
    for (auto _ : state) {
        if (!game_test::frame()) {
            state.SkipWithError("the frame loop would have ended");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.counters["processes"] = process_table.live_count;
    draw_fast_paths = 1;
}
BENCHMARK(BM_LevelFrame)->Arg(1);
void BM_LevelFrameRotatingOnly(benchmark::State& state) {
    BM_LevelFrame(state);
}
BENCHMARK(BM_LevelFrameRotatingOnly)->Arg(0);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench::Figure> figures = {
        {"level frame", bench::FIGURE_RATIO, "BM_LevelFrame", "BM_FullBufferBlit", 0,
         "full-buffer blits", 5, true, false, NULL},
        {"level frame, rotating only", bench::FIGURE_RATIO, "BM_LevelFrameRotatingOnly",
         "BM_FullBufferBlit", 0, "full-buffer blits", 0, true, false, NULL},
    };
    return bench::run_with_figures(argc, argv, figures);
}
