#pragma once

// Helpers the benchmarks share: raw SQLite steps that abort with the error when
// the data a benchmark builds cannot be written (a benchmark over half a data
// set measures nothing), the timing of ours and a baseline in interleaved
// pairs, and a console reporter that keeps each benchmark's time so that
// main() can print ratios between them.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err);
        std::abort();
    }
}

inline sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::abort();
    }
    return st;
}

/// Runs an insert or update to its end and resets it for the next bindings.
inline void step(sqlite3* db, sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::abort();
    }
    sqlite3_reset(st);
}

/// The processor time this thread has spent: the time it waited for a
/// processor that others held is not counted, which on a shared machine is
/// most of the noise of a wall clock.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// The processor seconds `f` takes on this thread.
inline double secondsOf(const std::function<void()>& f) {
    const double start = threadSeconds();
    f();
    return threadSeconds() - start;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// Ours and the baseline timed in turns (ours, baseline, ours, …): a burst of
/// load from others then falls on both sides of a pair, or on one pair among
/// many, instead of on one whole series. Reported as the median of the pairs'
/// ratios with their smallest and largest.
struct Pairs {
    std::vector<double> ours, raw, ratios;
    void add(double o, double r) {
        ours.push_back(o);
        raw.push_back(r);
        ratios.push_back(o / r);
    }
    /// Sets the benchmark's counters and prints the line: `what`, the median
    /// times, the median ratio [smallest - largest] and the target.
    void report(benchmark::State& state, const char* what, double target) const {
        if (ratios.empty())
            return;
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        state.counters["ratio"] = median(ratios);
        state.counters["ratio_min"] = *low;
        state.counters["ratio_max"] = *high;
        state.counters["ours_ms"] = median(ours) * 1e3;
        state.counters["raw_ms"] = median(raw) * 1e3;
        std::printf("%s: %.1f ms, baseline %.1f ms, median ratio %.2f [%.2f - %.2f] of %zu interleaved "
                    "pairs (target <= %.1f)\n",
                    what, median(ours) * 1e3, median(raw) * 1e3, median(ratios), *low, *high, ratios.size(),
                    target);
    }
};

/// The console reporter, keeping each benchmark's adjusted real time by name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace bench
