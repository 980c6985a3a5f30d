// A day of GPS points at 1 Hz (86,400 records) loaded into the GPS point
// grid, and the same followed by the window's sort by Date, Time, Run.

#include "BenchSupport.h"

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointGridLoad.h"
#include "workspace/ModMain.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace PointFiles;

namespace {
std::vector<GPSPoint> ADayOfPoints() {
    std::vector<GPSPoint> pts(86400);
    for (int i = 0; i < 86400; ++i) {
        GPSPoint& p = pts[std::size_t(i)];
        p.Run = static_cast<std::int16_t>(1 + i / 600);
        p.Quality = 2;
        p.Speed = float(i % 45) + 0.25f;
        p.Heading = float(i % 360);
        p.DateTime = 39217.0 + i / 86400.0;
        p.Latitude = 45.5 + i * 1e-6;
        p.Longitude = -122.6 - i * 1e-6;
        p.SatsUsed = 8;
        p.HDOP = 0.9f;
        p.Node = static_cast<std::int16_t>(1 + (i % 600) / 100);
        p.DelayNo = static_cast<std::int16_t>(i % 7 == 0 ? 2 : -1);
        p.DirCode = static_cast<std::int16_t>(1 + (i / 600) % 4);
    }
    return pts;
}

void Run(benchmark::State& state, bool sort) {
    QTemporaryDir dir;
    if (!RewriteGpsPointFile(dir.filePath("day.gd2"), 39217.0, PointFileHeader{}, ADayOfPoints())) {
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
            modMain::SortGrid(grid, PointGridColumns::Gps::kDate, PointGridColumns::Gps::kTime,
                              PointGridColumns::Gps::kRun);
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

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
