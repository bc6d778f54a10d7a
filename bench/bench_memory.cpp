// Peak resident memory of a headless run of the real game: from the program's
// start through the loading into the level, then 1000 frames of the level.
// A program of its own, so that no other benchmark adds to its peak.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench_figures.h"
#include "bench_level_util.h"

namespace {

void BM_PeakMemoryLevel1000Frames(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        if (!bench::enter_level()) {
            state.SkipWithError("the level did not start");
            return;
        }
        for (frames = 0; frames < 1000 && game_test::frame(); frames++) {
        }
    }
    if (frames < 1000) state.SkipWithError("the frame loop ended early");
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MB"] = u.ru_maxrss / 1024.0;  // kilobytes on Linux
}
BENCHMARK(BM_PeakMemoryLevel1000Frames)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench::Figure> figures = {
        {"peak resident memory", bench::FIGURE_COUNTER, "BM_PeakMemoryLevel1000Frames", NULL, 0,
         "MB", 48, false, false, "peak_rss_MB"},
    };
    return bench::run_with_figures(argc, argv, figures);
}
