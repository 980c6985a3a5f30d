#pragma once
// Peak resident memory of this process, reported beside the timings.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

inline long PeakResidentKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

inline void ReportPeakMemory(benchmark::State& state) {
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024.0;
}
