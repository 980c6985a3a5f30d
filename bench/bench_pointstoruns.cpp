// A day of GPS points at 1 Hz (86,400 grid rows, 144 runs of 600 seconds):
// convert the grid into run files and write the point file back from it
// (and the rewrite alone); and OK's conversion of one day against four days
// into one folder, which should take about four times as long. Run each size
// in a fresh process, so that one does not hand its memory to the next:
//   bench_pointstoruns --benchmark_filter=BM_OkConvertsDaysIntoOneFolder/1/
//   bench_pointstoruns --benchmark_filter=BM_OkConvertsDaysIntoOneFolder/4/

#include "BenchSupport.h"

#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointsToRuns.h"
#include "platform/Grid.h"
#include "platform/Prompts.h"
#include "workspace/ModMain.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// `days` days of points, one a second, in runs of 600 seconds.
void FillDays(GridModel& g, int days) {
    g.SetRedraw(false);
    PointGridColumns::SetUpColumns(g, PointGridColumns::PointGrid::Gps);
    const char* dirs[] = {"SB", "NB", "WB", "EB"};
    const int rows = days * 86400;
    g.SetMaxRows(rows);
    for (int i = 0; i < rows; ++i) {
        const int r = i + 1;
        const int s = i % 86400;
        g.SetNumber(1, r, 1 + i / 600);
        g.SetText(2, r, QLatin1String(dirs[(i / 600) % 4]));
        g.SetNumber(3, r, 1 + (i % 600) / 100);
        g.SetText(4, r, QStringLiteral("06/%1/2024").arg(15 + i / 86400));
        g.SetText(5, r, QStringLiteral("%1:%2:%3")
                            .arg(s / 3600, 2, 10, QLatin1Char('0'))
                            .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                            .arg(s % 60, 2, 10, QLatin1Char('0')));
        g.SetNumber(6, r, i % 45);
        g.SetText(7, r, QString::number(i % 360) + QStringLiteral(".0"));
        g.SetText(8, r, i % 97 == 0 ? QStringLiteral("2") : QString());
        g.SetNumber(9, r, 45.5 + i * 1e-6);
        g.SetNumber(10, r, -122.6 - i * 1e-6);
        g.SetNumber(11, r, 0.9);
        g.SetNumber(12, r, 2);
        g.SetNumber(13, r, 8);
    }
    g.SetRedraw(true);
}

void FillADay(GridModel& g) { FillDays(g, 1); }

void BM_ConvertADayOfGpsRowsIntoRuns(benchmark::State& state) {
    GridModel grid;
    FillADay(grid);
    QTemporaryDir dir;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString temp = dir.filePath(QStringLiteral("Temp%1/").arg(runs));
        QDir().mkpath(temp);
        modMain::TempRunsPath = temp;
        state.ResumeTiming();
        const PointsToRuns::Outcome out =
            PointsToRuns::ConvertGridToRuns(grid, PointsToRuns::PointGrid::Gps, QStringLiteral("Day"));
        if (out.written.size() != 144 || !out.notSaved.empty() ||
            PointsToRuns::SaveGpsFile(grid, dir.filePath(QStringLiteral("Day.gd2")),
                                      out.lastRunDate, {}) != PointsToRuns::RewriteStatus::Ok) {
            state.SkipWithError("conversion failed");
            return;
        }
        ++runs;
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_ConvertADayOfGpsRowsIntoRuns)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

// The rewrite alone: 86,400 records from the grid.
void BM_RewriteADayOfGpsRows(benchmark::State& state) {
    GridModel grid;
    FillADay(grid);
    QTemporaryDir dir;
    for (auto _ : state) {
        if (PointsToRuns::SaveGpsFile(grid, dir.filePath(QStringLiteral("Day.gd2")), 45458.0, {}) !=
            PointsToRuns::RewriteStatus::Ok) {
            state.SkipWithError("rewrite failed");
            return;
        }
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_RewriteADayOfGpsRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What OK does in the GPS window: every run of `days` days into one
// temporary runs folder, then the point file rewritten. Each repetition
// starts from an empty folder.
void BM_OkConvertsDaysIntoOneFolder(benchmark::State& state) {
    const int days = static_cast<int>(state.range(0));
    GridModel grid;
    FillDays(grid, days);
    QTemporaryDir dir;
    Prompts::ScriptedPrompts prompts;  // a question or a message would fail the run
    modMain::GPSDataPath = dir.path() + QLatin1Char('/');
    modMain::GPSFileName = QStringLiteral("Days");
    const QString pointFile = modMain::GPSDataPath + QStringLiteral("Days.gd2");
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        modMain::TempRunsPath = dir.filePath(QStringLiteral("Temp%1/").arg(pass++));
        QDir().mkpath(modMain::TempRunsPath);
        state.ResumeTiming();
        const PointsToRuns::Outcome out = PointsToRuns::FinishGpsGrid(grid, {}, pointFile);
        if (out.written.size() != 144 * days || !out.notSaved.empty() || !prompts.log.empty()) {
            state.SkipWithError("conversion failed");
            return;
        }
    }
    state.counters["runs"] = 144.0 * days;
    ReportPeakMemory(state);
}
BENCHMARK(BM_OkConvertsDaysIntoOneFolder)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

}  // namespace
