// A main for the benchmarks that, after the usual report, prints each
// figure as min / median / max over the repetitions (5 unless
// --benchmark_repetitions says otherwise), as a ratio to its reference
// measured in the same run, and the target it is held against. The
// repetitions of all benchmarks run interleaved in random order, so that a
// figure and its reference see the same load; each ratio pairs the n-th
// repetition of the figure with the n-th of its reference. Nothing is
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
    // a counter of the benchmark (counter), target on its median; with a
    // reference benchmark, also the ratio to the reference's same counter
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

    // Seconds per iteration of each repetition, in the order they ran;
    // empty when the benchmark did not run.
    std::vector<double> seconds(const char* name, bool cpu) const {
        auto it = samples_.find(name);
        if (it == samples_.end()) return {};
        return cpu ? it->second.cpu : it->second.real;
    }
    std::vector<double> counter(const char* name, const char* counter) const {
        auto it = samples_.find(name);
        if (it == samples_.end()) return {};
        auto c = it->second.counters.find(counter);
        return c == it->second.counters.end() ? std::vector<double>() : c->second;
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
    int errors_ = 0;
    std::map<std::string, Sample> samples_;
};

struct Spread {
    double min, median, max;
};

inline Spread spread(std::vector<double> v) {
    if (v.empty()) return {-1, -1, -1};
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double m = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), m, v.back()};
}

// v[i] * scale / reference[i], repetition by repetition.
inline std::vector<double> paired(const std::vector<double>& v,
                                  const std::vector<double>& reference, double scale = 1) {
    std::vector<double> out;
    for (size_t i = 0; i < v.size() && i < reference.size(); i++)
        if (reference[i] > 0) out.push_back(v[i] * scale / reference[i]);
    return out;
}

inline std::vector<double> scaled(std::vector<double> v, double k) {
    for (double& x : v) x *= k;
    return v;
}

// "1.23 / 1.40 / 1.62", each value printed with fmt.
inline std::string spread_text(const Spread& s, const char* fmt) {
    char a[32], b[32], c[32];
    snprintf(a, sizeof a, fmt, s.min);
    snprintf(b, sizeof b, fmt, s.median);
    snprintf(c, sizeof c, fmt, s.max);
    return std::string(a) + " / " + b + " / " + c;
}

// "target < 25 %: met" for the median, or nothing when the figure has no
// target.
inline std::string target_text(double value, const Figure& f, const char* unit) {
    if (f.target <= 0) return "";
    bool met = f.at_most ? value <= f.target : value < f.target;
    char out[128];
    snprintf(out, sizeof out, "  target %s %g%s: %s", f.at_most ? "<=" : "<", f.target, unit,
             met ? "met" : "MISSED");
    return out;
}

inline void print_figures(const FigureReporter& rep, const std::vector<Figure>& figures) {
    printf("\nFigures, min / median / max over the repetitions (%ld cores):\n",
           sysconf(_SC_NPROCESSORS_ONLN));
    for (const Figure& f : figures) {
        std::vector<double> t = rep.seconds(f.benchmark, f.cpu_time);
        std::vector<double> ref =
            f.reference ? rep.seconds(f.reference, f.cpu_time) : std::vector<double>();
        if (t.empty() || (f.reference && ref.empty())) {
            printf("  %-30s not run\n", f.label);
            continue;
        }
        Spread ms = spread(scaled(t, 1e3));
        switch (f.kind) {
            case FIGURE_RATIO: {
                Spread r = spread(paired(t, ref));
                printf("  %-30s %s %s (%s ms; reference %s ms)%s\n", f.label,
                       spread_text(r, "%.3f").c_str(), f.unit, spread_text(ms, "%.4f").c_str(),
                       spread_text(spread(scaled(ref, 1e3)), "%.4f").c_str(),
                       target_text(r.median, f, "").c_str());
                break;
            }
            case FIGURE_SHARE: {
                Spread r = spread(scaled(t, 100 / f.reference_seconds));
                printf("  %-30s %s %% %s (%s ms)%s\n", f.label, spread_text(r, "%.2f").c_str(),
                       f.unit, spread_text(ms, "%.3f").c_str(),
                       target_text(r.median, f, " %").c_str());
                break;
            }
            case FIGURE_TIME: {
                printf("  %-30s %s ms", f.label, spread_text(ms, "%.3f").c_str());
                if (f.reference)
                    printf(" = %s x %s", spread_text(spread(paired(t, ref)), "%.2f").c_str(),
                           f.unit);
                printf("%s\n", target_text(ms.median, f, " ms").c_str());
                break;
            }
            case FIGURE_COUNTER: {
                std::vector<double> v = rep.counter(f.benchmark, f.counter);
                Spread c = spread(v);
                printf("  %-30s %s %s", f.label, spread_text(c, "%.2f").c_str(), f.unit);
                if (f.reference)
                    printf(
                        " = %s x the reference's",
                        spread_text(spread(paired(v, rep.counter(f.reference, f.counter))), "%.3f")
                            .c_str());
                printf("%s\n",
                       target_text(c.median, f, (std::string(" ") + f.unit).c_str()).c_str());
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
    bool has_repetitions = false, has_interleaving = false;
    for (int i = 1; i < argc; i++) {
        if (strncmp(argv[i], "--benchmark_repetitions", 23) == 0) has_repetitions = true;
        if (strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0)
            has_interleaving = true;
    }
    static char default_repetitions[] = "--benchmark_repetitions=5";
    static char default_interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!has_repetitions) args.insert(args.begin() + 1, default_repetitions);
    if (!has_interleaving) args.insert(args.begin() + 1, default_interleaving);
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
