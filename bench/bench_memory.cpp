// Peak resident memory of a headless run of the real game: from the program's
// start through the loading into the level, then 1000 frames of the level,
// beside the peak of the same start-up that stops before the game (Allegro
// and the harness alone). Each repetition is a child process of its own, so
// that no other run adds to its peak; the parent reads the child's peak when
// it has ended.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_figures.h"
#include "bench_level_util.h"

namespace {

// Runs child() in a child process; its peak resident memory in MB, or -1
// when it failed.
template <class F>
double child_peak_mb(F child) {
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) _exit(child() ? 0 : 1);
    if (pid < 0) return -1;
    int status = 0;
    rusage u;
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return u.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void measure(benchmark::State& state, bool level) {
    double peak = -1;
    for (auto _ : state) {
        peak = child_peak_mb([level] {
            if (!level) {
                game_test::start();
                return true;
            }
            if (!bench::enter_level()) return false;
            for (int frames = 0; frames < 1000; frames++)
                if (!game_test::frame()) return false;
            return true;
        });
    }
    if (peak < 0)
        state.SkipWithError(level ? "the level did not run 1000 frames"
                                  : "the harness did not start");
    state.counters["peak_rss_MB"] = peak;
}

void BM_PeakMemoryStartOnly(benchmark::State& state) {
    measure(state, false);
}
BENCHMARK(BM_PeakMemoryStartOnly)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakMemoryLevel1000Frames(benchmark::State& state) {
    measure(state, true);
}
BENCHMARK(BM_PeakMemoryLevel1000Frames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench::Figure> figures = {
        {"peak resident memory", bench::FIGURE_COUNTER, "BM_PeakMemoryLevel1000Frames",
         "BM_PeakMemoryStartOnly", 0, "MB", 48, false, false, "peak_rss_MB"},
    };
    return bench::run_with_figures(argc, argv, figures);
}
