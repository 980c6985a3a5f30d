// Opening a study of 500 runs in the main window: from the call that shows
// the study to the run grid being filled, sorted and coloured and the
// summary computed. Every row reads its run's header from the run file.

#include "bench/BenchSupport.h"
#include "platform/Environment.h"
#include "platform/Prompts.h"
#include "workspace/ModMain.h"
#include "studydesk/frmMain.h"

#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr int kRuns = 500;
constexpr int kSeconds = 600;

// Writes 500 run files into a temporary folder and fills modMain so ShowStudy finds them; the
// folder goes away with the object.
struct Study500 {
    QTemporaryDir dir;
    QString folder;

    Study500() {
        folder = dir.path() + QLatin1Char('/');
        modMain::ResetState();
        // Slot 0 is a placeholder, so run r sits at index r in both lists.
        modMain::StudyRuns.assign(1, StudyRunEntry{});
        modMain::StudyRunNames.assign(1, QString());
        for (int r = 1; r <= kRuns; ++r) {
            // The names are out of run order, so the grid's sort has work to do: r = 1 gives "Run
            // 919" and r = 2 gives 15838 % 1000 = 838, "Run 838". Because 919 and 1000 share no
            // factor, the names are distinct for r up to 1000.
            const QString name = QStringLiteral("Run %1").arg((r * 7919) % 1000, 3, 10, QLatin1Char('0'));
            modMain::CurRun = modMain::EmptyRun;
            modMain::CurRun.SampleCount = kSeconds;
            modMain::CurRun.CalConstant = 1000;
            modMain::CurRun.RunDate = RecordCodec::DateSerial(2008, 6, 1 + r % 28);
            modMain::CurRun.RunTime = RecordCodec::TimeSerial(7 + r % 10, r % 60, 0);
            modMain::CurRun.Length = 1000 + r;
            modMain::RunPulses.assign(kSeconds + 1, 40);
            modMain::RunSamples.assign(kSeconds + 1, RunSampleRecord{});
            // A run file that fails to write would make the timing meaningless, so the benchmark
            // stops.
            if (!modMain::WriteRunFile(folder, name)) std::abort();
            StudyRunEntry e;
            e.RunFileName.Assign(name);
            // Two runs in three (r % 3 not 0) get delay results; every third keeps an empty entry.
            if (r % 3) {
                e.ContDelayStart = 100;
                e.ContDelayEnd = 900;
                e.IdealSpeed = 30;
                e.ControlDelay = 10 + r % 50;
                e.StopDelay = r % 20;
                e.LOSGrade.Assign(modMain::LOSGradeLetter(e.ControlDelay));
            }
            modMain::StudyRuns.push_back(e);
            modMain::StudyRunNames.push_back(name);
        }
        modMain::Study.NumRuns = kRuns;
        modMain::CurrentStudyGroupPath = folder;
        modMain::CurrentStudyName = QStringLiteral("Bench");
        modMain::Prefs.EnableStopDelay = -1;
        modMain::LengthUnitLabel = QStringLiteral("ft");
    }
};

void BM_OpenStudy500(benchmark::State& state) {
    Study500 s;
    Prompts::ScriptedPrompts quiet;
    frmMain w;
    w.show();
    for (auto _ : state) {
        // The flag is set again before each timed ShowStudy.
        modMain::StudyLoadedFlag = true;
        w.ShowStudy();
        benchmark::DoNotOptimize(w.RunGrid().Text(1, kRuns));
    }
    // Checked after timing: the grid must hold exactly one row per run.
    if (w.RunGrid().MaxRows() != kRuns) state.SkipWithError("grid not filled");
    ReportPeakMemory(state);
}
BENCHMARK(BM_OpenStudy500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
