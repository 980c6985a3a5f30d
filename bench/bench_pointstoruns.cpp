// A day of GPS points at 1 Hz (86,400 grid rows, 144 runs of 600 seconds):
// convert the grid into run files and write the point file back from it
// (and the rewrite alone).

#include "BenchSupport.h"

#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointsToRuns.h"
#include "platform/Grid.h"
#include "workspace/ModMain.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

void FillADay(GridModel& g) {
    g.SetRedraw(false);
    PointGridColumns::SetUpColumns(g, PointGridColumns::PointGrid::Gps);
    const char* dirs[] = {"SB", "NB", "WB", "EB"};
    g.SetMaxRows(86400);
    for (int i = 0; i < 86400; ++i) {
        const int r = i + 1;
        g.SetNumber(1, r, 1 + i / 600);
        g.SetText(2, r, QLatin1String(dirs[(i / 600) % 4]));
        g.SetNumber(3, r, 1 + (i % 600) / 100);
        g.SetText(4, r, QStringLiteral("06/15/2024"));
        g.SetText(5, r, QStringLiteral("%1:%2:%3")
                            .arg(i / 3600, 2, 10, QLatin1Char('0'))
                            .arg((i / 60) % 60, 2, 10, QLatin1Char('0'))
                            .arg(i % 60, 2, 10, QLatin1Char('0')));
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

}  // namespace
