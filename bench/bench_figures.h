// A main for the benchmarks that, after the usual report, prints each
// figure beside its reference measured in the same run: the median over
// the repetitions (5 unless --benchmark_repetitions says otherwise), the
// ratio, and the target it is held against. Nothing is asserted.
#pragma once

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace bench {

enum FigureKind {
    // time / reference benchmark's time, target on the ratio
    FIGURE_RATIO,
    // time / a fixed span of time (reference_seconds), shown in percent,
    // target on the share (in percent)
    FIGURE_SHARE,
    // time in milliseconds, target in milliseconds; the reference benchmark
    // is shown beside it
    FIGURE_TIME,
    // a counter of the benchmark (counter), target on its value
    FIGURE_COUNTER,
};

struct Figure {
    const char* label;
    FigureKind kind;
    const char* benchmark;  // function name of the measured benchmark
    const char* reference;  // function name of the reference, or NULL
    double reference_seconds;
    const char* unit;  // how the ratio or value is named
    double target;     // met when the figure is below it (or equal, with at_most)
    bool at_most;
    bool cpu_time;           // CPU time instead of wall time
    const char* counter;     // FIGURE_COUNTER
};

class FigureReporter : public benchmark::ConsoleReporter {
  public:
    FigureReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& r : runs) {
            bool aggregate = r.run_type == Run::RT_Aggregate;
            if (r.error_occurred) errors_++;
            if (!aggregate && !r.error_occurred && r.iterations > 0) {
                Sample& s = samples_[r.run_name.function_name];
                s.real.push_back(r.real_accumulated_time / (double)r.iterations);
                s.cpu.push_back(r.cpu_accumulated_time / (double)r.iterations);
                for (const auto& c : r.counters) s.counters[c.first].push_back(c.second.value);
            }
            // Repeated benchmarks show their aggregates, single runs themselves.
            if (aggregate || r.repetitions <= 1) shown.push_back(r);
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }

    // Median over the repetitions; -1 when the benchmark did not run.
    double seconds(const char* name, bool cpu) const {
        auto it = samples_.find(name);
        if (it == samples_.end()) return -1;
        return median(cpu ? it->second.cpu : it->second.real);
    }
    double counter(const char* name, const char* counter) const {
        auto it = samples_.find(name);
        if (it == samples_.end()) return -1;
        auto c = it->second.counters.find(counter);
        return c == it->second.counters.end() ? -1 : median(c->second);
    }
    int errors() const { return errors_; }
    size_t repetitions(const char* name) const {
        auto it = samples_.find(name);
        return it == samples_.end() ? 0 : it->second.real.size();
    }

  private:
    struct Sample {
        std::vector<double> real, cpu;
        std::map<std::string, std::vector<double>> counters;
    };
    static double median(std::vector<double> v) {
        if (v.empty()) return -1;
        std::sort(v.begin(), v.end());
        size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    int errors_ = 0;
    std::map<std::string, Sample> samples_;
};

// "target < 25 %: met", or nothing when the figure has no target.
inline std::string target_text(double value, const Figure& f, const char* unit) {
    if (f.target <= 0) return "";
    bool met = f.at_most ? value <= f.target : value < f.target;
    char out[128];
    snprintf(out, sizeof out, "  target %s %g%s: %s", f.at_most ? "<=" : "<", f.target, unit,
             met ? "met" : "MISSED");
    return out;
}

inline void print_figures(const FigureReporter& rep, const std::vector<Figure>& figures) {
    printf("\nFigures (medians; %ld cores):\n", sysconf(_SC_NPROCESSORS_ONLN));
    for (const Figure& f : figures) {
        double t = rep.seconds(f.benchmark, f.cpu_time);
        if (t < 0) {
            printf("  %-30s not run\n", f.label);
            continue;
        }
        double ref = f.reference ? rep.seconds(f.reference, f.cpu_time) : f.reference_seconds;
        switch (f.kind) {
            case FIGURE_RATIO:
                if (ref <= 0) break;
                printf("  %-30s %10.4f ms = %8.3f %s (%.4f ms each)%s\n", f.label, t * 1e3,
                       t / ref, f.unit, ref * 1e3, target_text(t / ref, f, "").c_str());
                break;
            case FIGURE_SHARE:
                if (ref <= 0) break;
                printf("  %-30s %10.4f ms = %7.3f %% %s%s\n", f.label, t * 1e3, 100 * t / ref,
                       f.unit, target_text(100 * t / ref, f, " %").c_str());
                break;
            case FIGURE_TIME:
                printf("  %-30s %10.4f ms", f.label, t * 1e3);
                if (ref > 0) printf(" = %.2f x %s (%.4f ms)", t / ref, f.unit, ref * 1e3);
                printf("%s\n", target_text(t * 1e3, f, " ms").c_str());
                break;
            case FIGURE_COUNTER: {
                double v = rep.counter(f.benchmark, f.counter);
                printf("  %-30s %10.2f %s%s\n", f.label, v, f.unit,
                       target_text(v, f, "").c_str());
                break;
            }
        }
    }
    fflush(stdout);
}

// Runs the benchmarks and prints the figures; the exit status says only
// whether every benchmark could run (a missed target is no failure).
inline int run_with_figures(int argc, char** argv, const std::vector<Figure>& figures) {
    std::vector<char*> args(argv, argv + argc);
    bool has_repetitions = false;
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], "--benchmark_repetitions", 23) == 0) has_repetitions = true;
    static char default_repetitions[] = "--benchmark_repetitions=5";
    if (!has_repetitions) args.insert(args.begin() + 1, default_repetitions);
    int n = (int)args.size();
    args.push_back(NULL);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_figures(reporter, figures);
    benchmark::Shutdown();
    return reporter.errors() ? 1 : 0;
}

}  // namespace bench
