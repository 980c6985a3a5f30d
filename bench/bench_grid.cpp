// The grid at real sizes: loading and sorting a point grid, and the row by
// row repairs of a day of one-second points with redraw off.
//
// Run each alone for its own peak memory, e.g.
//   bench_grid --benchmark_filter=FillAndSort --benchmark_repetitions=5

#include "bench/BenchSupport.h"
#include "platform/Grid.h"

#include <random>

namespace {

// Ten columns shaped like a point grid: Run, Dir, Node, Date, Time, Speed,
// Heading, Latitude, Longitude, Quality.
void SetUpColumns(GridModel& g) {
    g.SetMaxCols(10);
    g.SetColKind(1, Grid::CellKind::Integer);
    g.SetColKind(3, Grid::CellKind::Integer);
    g.SetColKind(6, Grid::CellKind::Decimal1);
    g.SetColKind(8, Grid::CellKind::Decimal6);
    g.SetColKind(9, Grid::CellKind::Decimal6);
    g.SetColKind(10, Grid::CellKind::Integer);
}

void FillRow(GridModel& g, int r, int run, int second, std::mt19937& rng) {
    static const QString dirs[] = {"SB", "NB", "WB", "EB"};
    g.SetNumber(1, r, run);
    g.SetText(2, r, dirs[run % 4]);
    g.SetNumber(3, r, run % 7);
    g.SetText(4, r, QStringLiteral("03/%1/2008").arg(7 + run % 3, 2, 10, QLatin1Char('0')));
    g.SetText(5, r, QStringLiteral("%1:%2:%3")
                        .arg(second / 3600 % 24, 2, 10, QLatin1Char('0'))
                        .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                        .arg(second % 60, 2, 10, QLatin1Char('0')));
    g.SetNumber(6, r, static_cast<double>(rng() % 700) / 10.0);
    g.SetText(7, r, QString::number(rng() % 3600 / 10.0, 'f', 1));
    g.SetNumber(8, r, 42.0 + static_cast<double>(rng() % 100000) / 1e6);
    g.SetNumber(9, r, -83.0 - static_cast<double>(rng() % 100000) / 1e6);
    g.SetNumber(10, r, 1);
}

}  // namespace

// 100,000 rows x 10 columns loaded in shuffled order, then sorted by date,
// time and run as the point windows do.
static void FillAndSort(benchmark::State& state, bool sort) {
    const int rows = 100000;
    std::vector<int> order(rows);
    for (int i = 0; i < rows; ++i) order[static_cast<std::size_t>(i)] = i;
    std::mt19937 shuffleRng(7);
    std::shuffle(order.begin(), order.end(), shuffleRng);
    for (auto _ : state) {
        std::mt19937 rng(1);
        GridModel g;
        SetUpColumns(g);
        g.SetRedraw(false);
        g.SetMaxRows(rows);
        for (int r = 1; r <= rows; ++r) {
            const int i = order[static_cast<std::size_t>(r - 1)];
            FillRow(g, r, 1 + i / 900, 36000 + i, rng);
        }
        if (sort) g.Sort(4, 5, 1);
        g.SetRedraw(true);
        benchmark::DoNotOptimize(g.Text(5, 1));
    }
    ReportPeakMemory(state);
}
static void BM_FillAndSort100k(benchmark::State& state) { FillAndSort(state, true); }
BENCHMARK(BM_FillAndSort100k)->Unit(benchmark::kMillisecond);
// The same load alone, to tell the sort's share.
static void BM_Fill100k(benchmark::State& state) { FillAndSort(state, false); }
BENCHMARK(BM_Fill100k)->Unit(benchmark::kMillisecond);

// 10,000 single-row edits (5,000 inserts of a filled row, 5,000 deletes) at
// random places of an 86,400-row grid with redraw off; the grid is built
// outside the timing.
static void BM_InsertDelete86400(benchmark::State& state) {
    const int rows = 86400;
    for (auto _ : state) {
        state.PauseTiming();
        std::mt19937 rng(3);
        auto g = std::make_unique<GridModel>();
        SetUpColumns(*g);
        g->SetMaxRows(rows);
        for (int r = 1; r <= rows; ++r) FillRow(*g, r, 1 + r / 900, 36000 + r, rng);
        std::mt19937 pick(5);
        state.ResumeTiming();

        g->SetRedraw(false);
        for (int k = 0; k < 5000; ++k) {
            const int at = 1 + static_cast<int>(pick() % static_cast<unsigned>(g->MaxRows()));
            g->InsertRow(at);
            g->SetNumber(1, at, 1);
            g->SetText(5, at, QStringLiteral("10:00:01"));
            for (int c = 6; c <= 10; ++c) g->SetNumber(c, at, -1);
            const int del = 1 + static_cast<int>(pick() % static_cast<unsigned>(g->MaxRows()));
            g->DeleteRow(del);
            g->SetMaxRows(g->MaxRows() - 1);
        }
        g->SetRedraw(true);
        benchmark::DoNotOptimize(g->Text(1, 1));

        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_InsertDelete86400)->Unit(benchmark::kMillisecond);
