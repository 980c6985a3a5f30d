// The study report of a 200-run study: building it (each run's header read
// from its file) and writing it as a PDF file. Reports the page count beside
// the timings; run by hand.

#include "analysis/ModReports.h"
#include "bench/BenchSupport.h"
#include "platform/PrintDocument.h"
#include "workspace/ModMain.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Runs are numbered 1 to kRuns, so the per-run vectors below get kRuns + 1 slots, and slot 0
// carries only an LOS grade.
constexpr int kRuns = 200;

// Sets the global modMain study state and writes one run file per run into a temporary folder that
// exists as long as this object does.
struct Study200 {
    QTemporaryDir dir;
    QString folder;

    Study200() {
        folder = dir.path() + QLatin1Char('/');
        // The preferences and study fields are assigned after ResetState, so the report sees these
        // values and not whatever the reset leaves.
        modMain::ResetState();
        modMain::Prefs.EnableStopDelay = -1;
        modMain::Prefs.ShowPageNumbers = -1;
        modMain::Prefs.ReportHeading[1].Assign(QStringLiteral("City of Benchmark"));
        modMain::Prefs.ReportHeading[2].Assign(QStringLiteral("Traffic Engineering"));
        modMain::Prefs.ReportHeading[3].Assign(QStringLiteral("Corridor travel-time study"));
        modMain::Study.StudyName.Assign(QStringLiteral("Main St 200"));
        modMain::Study.NumRuns = kRuns;
        modMain::Study.StudyAvgDelay = 27;
        modMain::Study.StudyNotes.Assign(QStringLiteral("Two hundred runs over four weeks."));
        modMain::StudyRuns.assign(kRuns + 1, StudyRunEntry{});
        modMain::StudyRunNames.assign(kRuns + 1, QString());
        modMain::StudyRuns[0].LOSGrade.Assign(QStringLiteral("C"));
        modMain::CurrentStudyGroupPath = folder;
        for (int r = 1; r <= kRuns; ++r) {
            const QString name = QStringLiteral("Main St NB %1").arg(r, 3, 10, QLatin1Char('0'));
            // Each run starts from EmptyRun. RunDate advances once every eight runs (r = 7 gives
            // 46000, r = 8 gives 46001). RunTime is (7 + r % 10) / 24, so r = 3 gives 10 / 24,
            // hour 10 of the day.
            modMain::CurRun = modMain::EmptyRun;
            modMain::CurRun.RunDate = 46000 + r / 8;
            modMain::CurRun.RunTime = (7 + r % 10) / 24.0;
            modMain::CurRun.Length = 2000 + r;
            // One pulse and one sample each, so a file is little more than its header, which is
            // what the report reads.
            modMain::RunPulses.assign(1, 0);
            modMain::RunSamples.assign(1, RunSampleRecord{});
            // Setup runs outside any benchmark's State, so a failed write can only stop the
            // process, not skip a benchmark.
            if (!modMain::WriteRunFile(folder, name)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(name));
                std::abort();
            }
            StudyRunEntry& e = modMain::StudyRuns[r];
            e.RunFileName.Assign(name);
            e.ContDelayStart = 100;
            e.ContDelayEnd = 5000;
            // ControlDelay spans 10 to 49 and StopDelay spans 0 to 14, so the study averages see
            // varied values.
            e.ControlDelay = 10 + r % 40;
            e.LOSGrade.Assign(QStringLiteral("C"));
            e.StopDelay = r % 15;
            modMain::StudyRunNames[r] = name;
        }
    }
};

// The function-local static builds the study on the first call only and shares it between both
// benchmarks.
Study200& Study() {
    static Study200 s;
    return s;
}

void BM_Report200ToPdf(benchmark::State& state) {
    Study200& s = Study();
    const QString pdf = s.folder + QStringLiteral("Main St 200.pdf");
    int pages = 0;
    for (auto _ : state) {
        PrintDoc::Document doc;
        // A new Document and freshly computed figures on every iteration, so both are inside the
        // timing.
        modReports::PrintStudyReport(doc, modReports::ComputeShownFigures());
        const PrintDoc::OutputResult written = doc.WritePdf(pdf);
        if (!written.ok()) state.SkipWithError(qPrintable(PrintDoc::OutputStatusText(written)));
        // Only the last iteration's page count survives, and it is reported as the "pages"
        // counter.
        pages = doc.PageCount();
    }
    state.counters["pages"] = pages;
    ReportPeakMemory(state);
}
BENCHMARK(BM_Report200ToPdf)->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_Report200BuildOnly(benchmark::State& state) {
    // Called only to build the shared study before timing starts. Without WritePdf, this loop
    // against BM_Report200ToPdf separates building from writing.
    Study();
    for (auto _ : state) {
        PrintDoc::Document doc;
        modReports::PrintStudyReport(doc, modReports::ComputeShownFigures());
        benchmark::DoNotOptimize(doc.PageCount());
    }
}
BENCHMARK(BM_Report200BuildOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
