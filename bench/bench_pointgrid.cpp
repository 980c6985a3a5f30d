// A day of GPS points at 1 Hz (86,400 records) loaded into the GPS point
// grid, and the same followed by the window's sort (each run's points
// together, runs by their time: a day already in that order is not moved;
// a day with one wrong clock reading is put in order whole); and the memory
// a loaded day takes.
//
// Run each alone, in a process of its own, e.g.
//   bench_pointgrid --benchmark_filter=BM_MemoryOfALoadedDay

#include "BenchPoints.h"
#include "BenchSupport.h"

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointGridLoad.h"
#include "fieldlogs/PointGridRepair.h"

#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace PointFiles;

namespace {
// `glitch`: the day's middle point two hours ahead, a wrong clock reading
// that puts the rows out of order (the sort then puts every row in place).
void Run(benchmark::State& state, bool sort, bool glitch = false) {
    QTemporaryDir dir;
    std::vector<GPSPoint> points = ADayOfGpsPoints(0.25f, 7);
    if (glitch) points[43200].DateTime += 2.0 / 24.0;
    if (!RewriteGpsPointFile(dir.filePath("day.gd2"), 39217.0, PointFileHeader{}, points)) {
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
            if (grid.MaxRows() != 86400 - (glitch ? 1 : 0)) {
                state.SkipWithError("the sort kept other rows");
                return;
            }
        }
        benchmark::DoNotOptimize(grid.Text(6, 86400));
    }
    ReportPeakMemory(state);
}

void BM_LoadADayOfGpsPointsIntoTheGrid(benchmark::State& state) { Run(state, false); }
void BM_LoadAndSortADayOfGpsPoints(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_LoadADayOfGpsPointsIntoTheGrid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BM_LoadAndSortADayOfGpsPoints)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
void BM_LoadAndSortADayWithAWrongReading(benchmark::State& state) { Run(state, true, true); }
BENCHMARK(BM_LoadAndSortADayWithAWrongReading)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

// How much this process's peak resident size grows while it loads a day into
// the grid: the grid itself and whatever the load holds on the way. The
// input file is written by a child process, so that writing it leaves no
// high-water mark here that would hide the load's own.
void BM_MemoryOfALoadedDay(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("day.gd2");
    const pid_t child = fork();
    if (child == 0)
        _exit(RewriteGpsPointFile(path, 39217.0, PointFileHeader{}, ADayOfGpsPoints(0.25f, 7)) ? 0 : 1);
    int status = 1;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("could not write the input file");
        return;
    }
    const long before = PeakResidentKiB();
    GridModel grid;
    PointGridColumns::SetUpColumns(grid, PointGridColumns::PointGrid::Gps);
    const auto r = PointGridLoad::LoadGpsFile(grid, dir.path() + "/", "day", ".gd2");
    const long after = PeakResidentKiB();
    if (r.rowsLoaded != 86400) {
        state.SkipWithError("load failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(grid.Text(6, 86400));
    state.counters["grown_MiB"] = static_cast<double>(after - before) / 1024.0;
    state.counters["bytes_per_row"] = static_cast<double>(after - before) * 1024.0 / 86400.0;
    ReportPeakMemory(state);
}
BENCHMARK(BM_MemoryOfALoadedDay)->Iterations(1);
}  // namespace
