// A day of GPS points at 1 Hz (86,400 records) loaded into the GPS point
// grid, and the same followed by the window's sort by date, time and run.

#include "BenchPoints.h"
#include "BenchSupport.h"

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointGridLoad.h"
#include "fieldlogs/PointGridRepair.h"

#include <QTemporaryDir>

using namespace PointFiles;

namespace {
void Run(benchmark::State& state, bool sort) {
    QTemporaryDir dir;
    if (!RewriteGpsPointFile(dir.filePath("day.gd2"), 39217.0, PointFileHeader{}, ADayOfGpsPoints(0.25f, 7))) {
        state.SkipWithError("could not write the input file");
        return;
    }
    for (auto _ : state) {
        GridModel grid;
        PointGridColumns::SetUpColumns(grid, PointGridColumns::PointGrid::Gps);
        const auto r = PointGridLoad::LoadGpsFile(grid, dir.path() + "/", "day", ".gd2");
        if (r.rowsLoaded != 86400) {
            state.SkipWithError("load failed");
            return;
        }
        if (sort) {
            grid.SetRedraw(false);
            PointGridRepair::SortPoints(grid, PointGridColumns::PointGrid::Gps);
            grid.SetRedraw(true);
        }
        benchmark::DoNotOptimize(grid.Text(6, 86400));
    }
    ReportPeakMemory(state);
}

void BM_LoadADayOfGpsPointsIntoTheGrid(benchmark::State& state) { Run(state, false); }
void BM_LoadAndSortADayOfGpsPoints(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_LoadADayOfGpsPointsIntoTheGrid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BM_LoadAndSortADayOfGpsPoints)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
}  // namespace
