// A day of GPS points at 1 Hz (86,400 records, about 4 MB): read the file
// and write it back.

#include "BenchSupport.h"

#include "fieldlogs/PointFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace PointFiles;

namespace {
std::vector<GPSPoint> ADayOfPoints() {
    std::vector<GPSPoint> pts(86400);
    for (int i = 0; i < 86400; ++i) {
        GPSPoint& p = pts[std::size_t(i)];
        p.Run = static_cast<std::int16_t>(1 + i / 600);
        p.Quality = 2;
        p.Speed = float(i % 45);
        p.Heading = float(i % 360);
        p.DateTime = 39217.0 + i / 86400.0;
        p.Latitude = 45.5 + i * 1e-6;
        p.Longitude = -122.6 - i * 1e-6;
        p.SatsUsed = 8;
        p.HDOP = 0.9f;
        p.Node = static_cast<std::int16_t>(1 + (i % 600) / 100);
        p.DelayNo = -1;
        p.DirCode = static_cast<std::int16_t>(1 + (i / 600) % 4);
    }
    return pts;
}

void BM_ReadAndWriteBackADayOfGpsPoints(benchmark::State& state) {
    QTemporaryDir dir;
    const QString in = dir.filePath("day.gd2");
    const QString out = dir.filePath("day-out.gd2");
    if (!RewriteGpsPointFile(in, 39217.0, PointFileHeader{}, ADayOfPoints())) {
        state.SkipWithError("could not write the input file");
        return;
    }
    for (auto _ : state) {
        PointFile f;
        if (ReadPointFile(in, PointFileKind::GPS, f) != ReadStatus::Ok || f.gps.size() != 86400) {
            state.SkipWithError("read failed");
            return;
        }
        if (!RewriteGpsPointFile(out, f.prefix.DataDate, f.header, f.gps)) {
            state.SkipWithError("write failed");
            return;
        }
    }
    state.counters["file_MiB"] = double(kDataOffset + 86400 * kRecordSize) / (1024.0 * 1024.0);
    ReportPeakMemory(state);
}
BENCHMARK(BM_ReadAndWriteBackADayOfGpsPoints)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
