// A main for the benchmarks that, after the usual report, prints each
// figure beside its reference measured in the same run: minimum, median
// and maximum over the repetitions (5 unless --benchmark_repetitions says
// otherwise), the ratio, and the target it is held against. Nothing is
// asserted.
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
    bool cpu_time;        // CPU time instead of wall time
    const char* counter;  // FIGURE_COUNTER
};

struct Spread {
    double min = -1, median = -1, max = -1;
    Spread scaled(double k) const { return {min * k, median * k, max * k}; }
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
    double seconds(const char* name, bool cpu) const { return spread(name, cpu).median; }
    double counter(const char* name, const char* counter) const {
        return counter_spread(name, counter).median;
    }
    // Minimum, median and maximum over the repetitions; all -1 when the
    // benchmark did not run.
    Spread spread(const char* name, bool cpu) const {
        auto it = samples_.find(name);
        if (it == samples_.end()) return Spread();
        return spread_of(cpu ? it->second.cpu : it->second.real);
    }
    Spread counter_spread(const char* name, const char* counter) const {
        auto it = samples_.find(name);
        if (it == samples_.end()) return Spread();
        auto c = it->second.counters.find(counter);
        return c == it->second.counters.end() ? Spread() : spread_of(c->second);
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
    static Spread spread_of(std::vector<double> v) {
        if (v.empty()) return Spread();
        std::sort(v.begin(), v.end());
        size_t n = v.size();
        return {v[0], n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v[n - 1]};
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

// "1.20 / 1.35 / 1.80" with the given format for each.
inline std::string spread_text(const Spread& s, const char* format) {
    char one[3][48];
    snprintf(one[0], sizeof one[0], format, s.min);
    snprintf(one[1], sizeof one[1], format, s.median);
    snprintf(one[2], sizeof one[2], format, s.max);
    return std::string(one[0]) + " / " + one[1] + " / " + one[2];
}

// Each figure as min / median / max over the repetitions; a ratio takes
// every repetition of the figure against the median of its reference from
// the same run, whose own spread is shown beside it. Targets are held
// against the median.
inline void print_figures(const FigureReporter& rep, const std::vector<Figure>& figures) {
    printf("\nFigures (min / median / max over the repetitions; %ld cores):\n",
           sysconf(_SC_NPROCESSORS_ONLN));
    for (const Figure& f : figures) {
        Spread t = rep.spread(f.benchmark, f.cpu_time);
        if (t.median < 0) {
            printf("  %-30s not run\n", f.label);
            continue;
        }
        Spread ref = f.reference ? rep.spread(f.reference, f.cpu_time) : Spread();
        double ref_median = f.reference ? ref.median : f.reference_seconds;
        switch (f.kind) {
            case FIGURE_RATIO: {
                if (ref_median <= 0) break;
                Spread r = t.scaled(1 / ref_median);
                printf("  %-30s %s ms = %s %s (reference %s ms)%s\n", f.label,
                       spread_text(t.scaled(1e3), "%.4f").c_str(), spread_text(r, "%.3f").c_str(),
                       f.unit, spread_text(ref.scaled(1e3), "%.4f").c_str(),
                       target_text(r.median, f, "").c_str());
                break;
            }
            case FIGURE_SHARE: {
                if (ref_median <= 0) break;
                Spread r = t.scaled(100 / ref_median);
                printf("  %-30s %s ms = %s %% %s%s\n", f.label,
                       spread_text(t.scaled(1e3), "%.4f").c_str(), spread_text(r, "%.2f").c_str(),
                       f.unit, target_text(r.median, f, " %").c_str());
                break;
            }
            case FIGURE_TIME:
                printf("  %-30s %s ms", f.label, spread_text(t.scaled(1e3), "%.4f").c_str());
                if (ref_median > 0)
                    printf(" = %s x %s (%s ms)",
                           spread_text(t.scaled(1 / ref_median), "%.2f").c_str(), f.unit,
                           spread_text(ref.scaled(1e3), "%.4f").c_str());
                printf("%s\n", target_text(t.median * 1e3, f, " ms").c_str());
                break;
            case FIGURE_COUNTER: {
                Spread v = rep.counter_spread(f.benchmark, f.counter);
                printf("  %-30s %s %s%s\n", f.label, spread_text(v, "%.2f").c_str(), f.unit,
                       target_text(v.median, f, "").c_str());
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
