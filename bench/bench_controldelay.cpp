// A two-hour run (7,200 seconds): the control-delay computation over the
// whole run, and a full-width redraw of the speed profile into an image.
#include "BenchSupport.h"
#include "analysis/ControlDelay.h"
#include "analysis/SpeedProfilePlot.h"
#include "workspace/ModMain.h"

#include <benchmark/benchmark.h>

namespace {

// Rebuilds a 7,200-second run in modMain's shared state; both benchmarks call it first because
// they read that state.
void MakeRun() {
    modMain::CurRun = modMain::EmptyRun;
    modMain::CurRun.SampleCount = 7200;
    modMain::CurRun.CalConstant = 1234;
    modMain::RunPulses.assign(7201, 0);
    for (int i = 1; i <= 7200; ++i) {
        // For example, i = 30 (phase 30) gives 20 + (210 % 25) = 30 pulses, while i = 95 (phase
        // 95) gives 0.
        const int phase = i % 120;  // drive 90 s, stop 30 s
        std::int16_t w = phase < 90 ? static_cast<std::int16_t>(20 + (i * 7) % 25) : 0;
        // At i = 600 the phase is 0 and 4200 % 25 is 0, so the word is 20 with the high bit set,
        // 0x8014.
        if (i % 600 == 0) w |= static_cast<std::int16_t>(0x8000);
        modMain::RunPulses[i] = w;
    }
    modMain::RunSamples.assign(7201, RunSampleRecord{});
    // Runs after the pulses and samples are filled; CurRun.Length is read below for the section
    // end, so it is taken as it stands after this call.
    modMain::ScanRunEvents();
    modMain::Prefs.SpeedFactor = static_cast<float>(3600.0 / 5280.0);
    modMain::Study.NumRuns = 1;
    // Slot 0 is left unused, so the single run sits at index 1.
    modMain::StudyRuns.assign(2, StudyRunEntry{});
    modMain::StudyRuns[1].ContDelayStart = 1;
    modMain::StudyRuns[1].ContDelayEnd = modMain::CurRun.Length;
}

void BM_ComputeWholeRun(benchmark::State& state) {
    MakeRun();
    for (auto _ : state) {
        // A fresh copy each iteration means nothing the call may write into its entry carries over
        // to the next timing.
        StudyRunEntry e = modMain::StudyRuns[1];
        ControlDelay::Section s;
        auto r = ControlDelay::CalcControlDelay(modMain::CurRun, modMain::RunPulses, modMain::Prefs, e, s);
        benchmark::DoNotOptimize(r);
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_ComputeWholeRun)->Unit(benchmark::kMillisecond);

// The whole run in view (time mode, 1000 s a division): every second drawn.
void BM_RedrawFullWidthToImage(benchmark::State& state) {
    MakeRun();
    Drawing::Surface surface;
    SpeedProfile::Plot plot(surface);
    plot.EntryIndex = 1;
    plot.SetupGeometry(false);
    plot.TimeMode = true;
    plot.UnitsPerDivision = 1000;
    plot.TwipsPerUnit = 0.52f;
    plot.EndSecond = 7000;
    plot.StartSecond = 10;
    // If the plot reports a section end during a redraw, the delay is recomputed over
    // StartSecond..EndSecond, using the shared entry rather than a copy.
    plot.onSectionEndSet = [&] {
        ControlDelay::Section s{true, plot.StartSecond, plot.EndSecond};
        ControlDelay::CalcControlDelay(modMain::CurRun, modMain::RunPulses, modMain::Prefs,
                                       modMain::StudyRuns[1], s);
    };
    for (auto _ : state) {
        // The surface is cleared each iteration, so items don't pile up; the count reported below
        // is therefore from one redraw.
        surface.Clear();
        plot.Redraw();
        QImage img = surface.Render(504, 470);
        benchmark::DoNotOptimize(img.bits());
    }
    state.counters["items"] = static_cast<double>(surface.ItemCount());
    ReportPeakMemory(state);
}
BENCHMARK(BM_RedrawFullWidthToImage)->Unit(benchmark::kMillisecond);

}  // namespace
