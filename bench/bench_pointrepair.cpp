// A day of one-second GPS points (86,400 seconds, 24 runs) logged with gaps:
// the one-row-per-second pass that brings it back to 86,400 rows, the run
// bands with the marking, and Find and Fix All over every gap.
//
// Run each alone for its own peak memory, e.g.
//   bench_pointrepair --benchmark_filter=FillMissingSeconds --benchmark_repetitions=5

#include "bench/BenchSupport.h"
#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridLoad.h"
#include "fieldlogs/PointGridRepair.h"
#include "platform/Grid.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <random>

using namespace PointGridRepair;

namespace {

constexpr int kSeconds = 86400;

QString Hms(int s) {
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// One run per hour; about one second in twelve is lost, in gaps of 1 to 14
// seconds, and one point in 500 is logged twice.
std::unique_ptr<GridModel> LoggedDay() {
    std::mt19937 rng(11);
    auto g = std::make_unique<GridModel>();
    PointGridColumns::SetUpColumns(*g, PointGrid::Gps);
    g->SetRedraw(false);
    g->SetMaxRows(kSeconds);
    int r = 0;
    for (int s = 0; s < kSeconds; ++s) {
        const bool runStart = s % 3600 == 0;
        if (!runStart && rng() % 120 == 0) {
            s += static_cast<int>(rng() % 14);  // a gap (the last second of it is logged)
            if (s >= kSeconds || s % 3600 == 0) continue;
        }
        const int copies = rng() % 500 == 0 ? 2 : 1;
        for (int c = 0; c < copies && r < kSeconds; ++c) {
            ++r;
            g->SetNumber(1, r, 1 + s / 3600);
            g->SetText(2, r, QStringLiteral("NB"));
            g->SetNumber(3, r, s / 600 % 6);
            g->SetText(4, r, QStringLiteral("03/07/2008"));
            g->SetText(5, r, Hms(s));
            g->SetNumber(6, r, rng() % 40 == 0 ? -1.0 : static_cast<double>(rng() % 600) / 10.0);
            g->SetText(7, r, QStringLiteral("90.0"));
            g->SetNumber(9, r, 45.5 + s * 1e-6);
            g->SetNumber(10, r, -122.5 - s * 1e-6);
            g->SetNumber(11, r, 1.1);
            g->SetNumber(12, r, 1);
            g->SetNumber(13, r, 8);
        }
    }
    g->SetMaxRows(r);
    g->SetRedraw(true);
    return g;
}

}  // namespace

static void BM_FillMissingSeconds(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = LoggedDay();
        state.ResumeTiming();
        FillMissingSeconds(*g, PointGrid::Gps);
        rows = g->MaxRows();
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.counters["rows_after"] = rows;
    ReportPeakMemory(state);
}
BENCHMARK(BM_FillMissingSeconds)->Unit(benchmark::kMillisecond);

// The bands and the marking from row 1, as the activation runs them after
// the pass, with redraw off around both.
static void BM_ColourRunsAndMark(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto g = LoggedDay();
        FillMissingSeconds(*g, PointGrid::Gps);
        RepairState st;
        state.ResumeTiming();
        g->SetRedraw(false);
        ColourRunsAndHideEmptyColumns(*g, PointGrid::Gps, st);
        g->SetRedraw(true);
        benchmark::DoNotOptimize(st.OkColour);
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_ColourRunsAndMark)->Unit(benchmark::kMillisecond);

// Find and Fix All over the whole day's gaps (thousands of them).
static void BM_FindAndFixAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto g = LoggedDay();
        FillMissingSeconds(*g, PointGrid::Gps);
        RepairState st;
        ColourRunsAndHideEmptyColumns(*g, PointGrid::Gps, st);
        g->SetVisibleRows(25);
        state.ResumeTiming();
        FindAndFixAll(*g, PointGrid::Gps, st, {});
        benchmark::DoNotOptimize(st.OkColour);
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_FindAndFixAll)->Unit(benchmark::kMillisecond);

// Combined point files loaded, sorted and brought to one row per second as
// their window does. A file of 2,000 bytes (36 points): one run number
// spanning twenty days, one of points two hours apart, and 18 runs of two
// points nine hours apart; a file of 17,552 bytes (360 points): 180 runs of
// two points nine hours apart. Points more than an hour apart are runs of
// their own, so none of these adds a row any more; they stay to show that
// what a small file cannot push past bounds the pass.
namespace {
enum class Spread { TwentyDays, TwoHours, TwoPointRuns };

// Writes `points` as the combined file `stem`.ddf in `dir`, then times its
// load, sort and one-row-per-second pass as the combined window does them;
// the rows the grid then holds (-1 when the file could not be written).
int TimeCombinedWindowPreparation(benchmark::State& state, const QTemporaryDir& dir,
                                  const QString& stem,
                                  const std::vector<PointFiles::GPSOBDPoint>& points,
                                  QByteArray& bytes) {
    PointFiles::PointFilePrefix prefix;
    prefix.MajorVersion = 2;
    bytes = PointFiles::BuildGpsObdFile(prefix, {}, points);
    QFile f(dir.filePath(stem + ".ddf"));
    if (bytes.size() != PointFiles::kDataOffset + qsizetype(points.size()) * PointFiles::kRecordSize ||
        !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        state.SkipWithError("could not write the point file");
        return -1;
    }
    f.close();
    int rows = 0;
    for (auto _ : state) {
        GridModel g;
        PointGridColumns::SetUpColumns(g, PointGrid::GpsObd);
        (void)PointGridLoad::LoadGpsObdFile(g, dir.path() + "/", stem);
        SortPoints(g, PointGrid::GpsObd);
        FillMissingSeconds(g, PointGrid::GpsObd);
        rows = g.MaxRows();
    }
    return rows;
}

void CombinedFile(benchmark::State& state, Spread spread, int points) {
    QTemporaryDir dir;
    std::vector<PointFiles::GPSOBDPoint> pts(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        PointFiles::GPSOBDPoint& p = pts[std::size_t(i)];
        p.Run = static_cast<std::int16_t>(spread == Spread::TwoPointRuns ? 1 + i / 2 : 1);
        p.Node = 1;
        switch (spread) {
        case Spread::TwentyDays: p.Time = 20.0 * i / (points - 1); break;
        case Spread::TwoHours: p.Time = 7200.0 * i / 86400.0; break;
        case Spread::TwoPointRuns: p.Time = (i % 2 ? 32766.0 : 0.0) / 86400.0; break;
        }
        p.OBDSpeed = 30;
        p.GPSSpeed = 30;
    }
    QByteArray bytes;
    const int rows = TimeCombinedWindowPreparation(state, dir, QStringLiteral("span"), pts, bytes);
    if (rows < 0) return;
    state.counters["file_bytes"] = bytes.size();
    state.counters["rows_after"] = rows;
    ReportPeakMemory(state);
}
}  // namespace

static void BM_CombinedFileOfOneRunOverTwentyDays(benchmark::State& state) {
    CombinedFile(state, Spread::TwentyDays, 36);
}
BENCHMARK(BM_CombinedFileOfOneRunOverTwentyDays)->Unit(benchmark::kMillisecond);
static void BM_CombinedFileOfOneRunTwoHoursApart(benchmark::State& state) {
    CombinedFile(state, Spread::TwoHours, 36);
}
BENCHMARK(BM_CombinedFileOfOneRunTwoHoursApart)->Unit(benchmark::kMillisecond);
static void BM_CombinedFileOfTwoPointRuns(benchmark::State& state) {
    CombinedFile(state, Spread::TwoPointRuns, 36);
}
BENCHMARK(BM_CombinedFileOfTwoPointRuns)->Unit(benchmark::kMillisecond);
// The 17.5 KB file: run it alone, it is the one that tells whether the pass
// is bounded by what the file cannot push past.
static void BM_CombinedFileOf180TwoPointRuns(benchmark::State& state) {
    CombinedFile(state, Spread::TwoPointRuns, 360);
}
BENCHMARK(BM_CombinedFileOf180TwoPointRuns)->Unit(benchmark::kMillisecond)->Iterations(1);

// A day of combined points at 1 Hz (86,400 records, runs of 600 seconds,
// times of day alone) loaded, sorted and brought to one row per second, as
// the combined window does: its times are given their days first.
static void BM_CombinedDayLoadedSortedAndFilled(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<PointFiles::GPSOBDPoint> pts(86400);
    for (int i = 0; i < 86400; ++i) {
        PointFiles::GPSOBDPoint& p = pts[std::size_t(i)];
        p.Run = static_cast<std::int16_t>(1 + i / 600);
        p.Node = static_cast<std::int16_t>(1 + (i % 600) / 100);
        p.Time = i / 86400.0;
        p.OBDSpeed = static_cast<float>(i % 45);
        p.GPSSpeed = static_cast<float>(i % 44);
        p.Latitude = 45.5 + i * 1e-6;
        p.Longitude = -122.6 - i * 1e-6;
        p.HDOP = 0.9f;
        p.Quality = 2;
        p.SatsUsed = 8;
    }
    QByteArray bytes;
    const int rows = TimeCombinedWindowPreparation(state, dir, QStringLiteral("day"), pts, bytes);
    if (rows < 0) return;
    if (rows != 86400) state.SkipWithError("rows were added or lost");
    state.counters["rows_after"] = rows;
    ReportPeakMemory(state);
}
BENCHMARK(BM_CombinedDayLoadedSortedAndFilled)->Unit(benchmark::kMillisecond)->Repetitions(5);
