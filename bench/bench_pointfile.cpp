// A day of GPS points at 1 Hz (86,400 records, about 4 MB): read the file
// and write it back.

#include "BenchPoints.h"
#include "BenchSupport.h"

#include "fieldlogs/PointFiles.h"

#include <QTemporaryDir>

using namespace PointFiles;

namespace {
void BM_ReadAndWriteBackADayOfGpsPoints(benchmark::State& state) {
    QTemporaryDir dir;
    const QString in = dir.filePath("day.gd2");
    const QString out = dir.filePath("day-out.gd2");
    // The input is written once, before the timed loop, with date 39217 and a default header.
    if (!RewriteGpsPointFile(in, 39217.0, PointFileHeader{}, ADayOfGpsPoints())) {
        state.SkipWithError("could not write the input file");
        return;
    }
    for (auto _ : state) {
        PointFile f;
        // A status other than Ok, or any count but 86,400, ends the run.
        if (ReadPointFile(in, PointFileKind::GPS, f) != ReadStatus::Ok || f.gps.size() != 86400) {
            state.SkipWithError("read failed");
            return;
        }
        // The date and header just read are written back, so the output matches the input.
        if (!RewriteGpsPointFile(out, f.prefix.DataDate, f.header, f.gps)) {
            state.SkipWithError("write failed");
            return;
        }
    }
    // The size comes from the data offset plus 86,400 records of the fixed record size.
    state.counters["file_MiB"] = double(kDataOffset + 86400 * kRecordSize) / (1024.0 * 1024.0);
    ReportPeakMemory(state);
}
BENCHMARK(BM_ReadAndWriteBackADayOfGpsPoints)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
}  // namespace
