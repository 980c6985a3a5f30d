// Reading a study group of 500 runs of 600 seconds: the headers alone (as
// the run lists do) and every run with its data (as the report and the
// chart do). Run each benchmark in a process of its own for its peak
// memory, e.g. --benchmark_filter=Headers.

#include "bench/BenchSupport.h"
#include "workspace/ModMain.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// 500 runs of 600 one-second samples, 300,000 seconds in all.
constexpr int kRuns = 500;
constexpr int kSeconds = 600;

// Writes every run file through the global CurRun, RunPulses and RunSamples, keeping the names in
// the order written.
struct StudyGroup {
    QTemporaryDir dir;
    QString folder;
    std::vector<QString> names;

    StudyGroup() {
        folder = dir.path() + QLatin1Char('/');
        for (int r = 1; r <= kRuns; ++r) {
            modMain::CurRun = modMain::EmptyRun;
            modMain::CurRun.SampleCount = kSeconds;
            modMain::CurRun.CalConstant = 1000;
            // kSeconds + 1 slots: the data uses indices 1 to kSeconds.
            modMain::RunPulses.assign(kSeconds + 1, 0);
            modMain::RunSamples.assign(kSeconds + 1, RunSampleRecord{});
            for (int i = 1; i <= kSeconds; ++i) {
                // Pulses run from 40 to 69. Every 97th second (97, 194 … 582, six per run) also
                // gets bit 0x8000, which makes the 16-bit value negative.
                modMain::RunPulses[i] = static_cast<std::int16_t>(40 + (i + r) % 30);
                if (i % 97 == 0) modMain::RunPulses[i] |= static_cast<std::int16_t>(0x8000);
                modMain::RunSamples[i].Speed = static_cast<float>((i + r) % 45);
                modMain::RunSamples[i].Latitude = 40.0 + i * 1e-5;
            }
            // Called once the pulses and samples are filled, before the file is written.
            modMain::ScanRunEvents();
            const QString name = QStringLiteral("Main St NB %1").arg(r, 3, 10, QLatin1Char('0'));
            if (!modMain::WriteRunFile(folder, name)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(name));
                std::abort();
            }
            names.push_back(name);
        }
        // The last run's data would otherwise stay in the globals that the benchmarks read into.
        modMain::ResetState();
    }
};

StudyGroup& Group() {
    static StudyGroup g;
    return g;
}

// Header-only reads (false) into one local header, summing SampleCount so the reads are not
// optimised away; a full pass sums 500 × 600 = 300,000.
void BM_ReadHeaders500(benchmark::State& state) {
    StudyGroup& g = Group();
    RunHeader header;
    for (auto _ : state) {
        std::int64_t seconds = 0;
        for (const QString& name : g.names) {
            if (!modMain::ReadRunFile(header, g.folder, name, false)) state.SkipWithError("read");
            seconds += header.SampleCount;
        }
        benchmark::DoNotOptimize(seconds);
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_ReadHeaders500)->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Full reads into the global CurRun. After each load, RunPulses[kSeconds] holds that run's last
// pulse, 40 + (600 + r) % 30.
void BM_ReadRunsWithData500(benchmark::State& state) {
    StudyGroup& g = Group();
    for (auto _ : state) {
        std::int64_t pulses = 0;
        for (const QString& name : g.names) {
            if (!modMain::ReadRunFile(modMain::CurRun, g.folder, name, true))
                state.SkipWithError("read");
            pulses += modMain::RunPulses[kSeconds];
        }
        benchmark::DoNotOptimize(pulses);
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_ReadRunsWithData500)->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
