// Feeds arbitrary point-file bytes through the repair pipeline of the point
// windows, with the functions the windows call in the order they call them:
// load into a real grid, sort, one row per second, run colours and the
// marking of missing speeds, then Find and Fix All Speeds.
//
// Input: 1 selector byte (its value modulo 3 picks the laptop point file:
// 0 GPS, 1 OBD-II, 2 GPS+OBD-II, as fuzz_pointgrid), then the file's bytes.
//
// Checks, besides crashes and sanitizer reports: Find and Fix All ends
// within two steps per row (one search and one calculation, each followed
// by the window's pending events), moving down only; it is never taken for
// a Cancel; afterwards the search starts at row 1 again, the OK colour says
// whether a missing speed (or a gap the one-row-per-second pass left) is
// left, and Find and Fix All adds or removes no row; the one-row-per-second
// pass adds no more than its bound.
//
// With build-fuzz configured as fuzz/CMakeLists.txt shows:
//   cmake --build build-fuzz --target fuzz_pointrepair
//   mkdir -p /tmp/pointrepair-corpus
//   build-fuzz/fuzz/fuzz_pointrepair -max_len=120000 -max_total_time=600 \
//       /tmp/pointrepair-corpus fuzz/corpus/pointrepair

#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointGridLoad.h"
#include "fieldlogs/PointGridRepair.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Grid.h"
#include "platform/Prompts.h"

#include <cstddef>
#include <cstdint>

using PointGridColumns::PointGrid;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const QByteArray bytes = FuzzSupport::Bytes(data + 1, size - 1);
    Prompts::ScriptedPrompts prompts;
    const QString name = QStringLiteral("p");

    GridModel grid;
    PointGrid kind = PointGrid::Gps;
    PointGridLoad::LoadResult loaded;
    switch (data[0] % 3) {
    case 0:
        kind = PointGrid::Gps;
        loaded = PointGridLoad::ParseGpsFile(grid, name, bytes);
        break;
    case 1:
        kind = PointGrid::Obd;
        loaded = PointGridLoad::ParseObdFile(grid, name, bytes);
        break;
    default:
        kind = PointGrid::GpsObd;
        loaded = PointGridLoad::ParseGpsObdFile(grid, name, bytes);
        break;
    }
    if (!loaded.sourceLoaded || loaded.rowsLoaded < 0) return 0;

    // As the windows prepare a grid after loading it.
    PointGridRepair::RepairState st;  // the window's own start: gaps of up to 10 rows
    const auto seconds = PointGridRepair::PrepareLoadedGrid(grid, kind, st);
    if (grid.MaxRows() > loaded.rowsLoaded + PointGridRepair::kMaxInsertedRows) __builtin_trap();
    // Every point that is not in the grid was left out and told.
    if (grid.MaxRows() != loaded.rowsLoaded - seconds.leftOut.Count() + seconds.insertedRows)
        __builtin_trap();

    // Find and Fix All Speeds, with a step counter where the window lets its
    // pending events run.
    const int rows = grid.MaxRows();
    const long long bound = 2LL * rows + 2;
    long long steps = 0;
    int lastRow = 0;
    const bool cancelled = PointGridRepair::FindAndFixAll(grid, kind, st, [&] {
        if (++steps > bound) __builtin_trap();  // no end in sight
        // Each search (the odd steps) starts below the row the one before it
        // stopped at: it never goes back up.
        if (steps % 2 == 1) {
            if (grid.Row() < lastRow) __builtin_trap();
            lastRow = grid.Row();
        }
    });
    if (cancelled || st.CancelRequested || st.FixAllRunning) __builtin_trap();
    if (st.SearchStartRow != 1) __builtin_trap();
    if (grid.MaxRows() != rows) __builtin_trap();
    // OK is red while a missing speed or a gap the pass left is there.
    const bool missing = PointGridRepair::AnyMissingSpeed(grid, kind) || seconds.unfilledSeconds > 0;
    if (st.OkColour != (missing ? PointGridRepair::kLightRed : PointGridRepair::kLightGreen))
        __builtin_trap();
    return 0;
}
