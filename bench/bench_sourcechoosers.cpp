// The choosers' heaviest work: a day of GPS fixes at 1 Hz (86,400 fix lines,
// about 4 MB of text) converted into a point file, a 16 MB text file without
// line ends, and the summary the laptop chooser reads from a day-long point
// file (86,400 records).

#include "BenchSupport.h"

#include "fieldlogs/CalveroText.h"
#include "fieldlogs/LaptopFileList.h"
#include "fieldlogs/PointFiles.h"
#include "platform/Grid.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace PointFiles;

namespace {

QByteArray ADayOfFixLines() {
    QByteArray text;
    text.reserve(86400 * 46 + 2000 * 8);
    for (int i = 0; i < 86400; ++i) {
        if (i % 600 == 0) text += "$s,run\r\n";
        if (i % 100 == 50) text += "$XA\r\n";
        const int h = i / 3600, m = i / 60 % 60, s = i % 60;
        char line[64];
        std::snprintf(line, sizeof line, "$G 061508 %02d%02d%02d  %8.5f  %8.3f  %6.1f\r\n", h, m, s,
                      45.5 + i * 1e-6, -122.6 - i * 1e-6, double(i % 60));
        text += line;
    }
    return text;
}

void BM_ConvertADayOfGpsText(benchmark::State& state) {
    QTemporaryDir dir;
    const QString txt = dir.filePath("day.txt");
    const QString gdf = dir.filePath("day.gdf");
    QFile f(txt);
    if (!f.open(QIODevice::WriteOnly) || f.write(ADayOfFixLines()) < 0) {
        state.SkipWithError("could not write the text file");
        return;
    }
    f.close();
    for (auto _ : state) {
        if (CalveroText::ConvertTextToGdf(txt, gdf, 46000.0) != CalveroText::ConvertStatus::Ok)
            state.SkipWithError("conversion failed");
        const auto summary = CalveroText::ReadTextSummary(txt);
        benchmark::DoNotOptimize(summary.runs);
    }
    if (QFile(gdf).size() != kDataOffset + 86400 * kRecordSize)
        state.SkipWithError("not every fix became a point");
    ReportPeakMemory(state);
}
BENCHMARK(BM_ConvertADayOfGpsText)->Unit(benchmark::kMillisecond)->Repetitions(5);

// A 16 MB GPS text file with no line end at all: one line, read in one pass
// and held only by its first characters, summarised and then refused as
// holding no points (nothing is written). Peak memory stays that of the
// program, not of the file.
void BM_ReadAGpsTextFileWithoutLineEnds(benchmark::State& state) {
    QTemporaryDir dir;
    const QString txt = dir.filePath("flat.txt");
    QFile f(txt);
    QByteArray line = "$G 061508 080000  45.50000  -122.500    44.0";
    line = line.repeated(16 * 1024 * 1024 / line.size());
    if (!f.open(QIODevice::WriteOnly) || f.write(line) != line.size()) {
        state.SkipWithError("could not write the text file");
        return;
    }
    f.close();
    line = QByteArray();
    for (auto _ : state) {
        const auto summary = CalveroText::ReadTextSummary(txt);
        if (!summary.read || summary.date != QLatin1String("06/15/08") || !summary.start.isEmpty())
            state.SkipWithError("wrong summary");
        if (CalveroText::ConvertTextToGdf(txt, dir.filePath("flat.gdf"), 46000.0) !=
            CalveroText::ConvertStatus::NoPoints)
            state.SkipWithError("a text without points was not refused");
    }
    if (QFile::exists(dir.filePath("flat.gdf"))) state.SkipWithError("a point file from no fix");
    ReportPeakMemory(state);
}
BENCHMARK(BM_ReadAGpsTextFileWithoutLineEnds)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_ListADayLongPointFile(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<GPSPoint> pts(86400);
    for (int i = 0; i < 86400; ++i) {
        pts[std::size_t(i)].Run = static_cast<std::int16_t>(1 + i / 600);
        pts[std::size_t(i)].DateTime = 39217.0 + i / 86400.0;
    }
    if (!RewriteGpsPointFile(dir.filePath("day.gd2"), 39217.0, PointFileHeader{}, pts)) {
        state.SkipWithError("could not write the point file");
        return;
    }
    GridModel grid;
    LaptopFileList::SetUpGrid(grid, PointFileKind::GPS);
    for (auto _ : state) {
        const int rows = LaptopFileList::FillFileGrid(grid, dir.path(), PointFileKind::GPS,
                                                      QDate(2026, 5, 17));
        if (rows != 1 || grid.Text(5, 1) != QLatin1String(" 144"))
            state.SkipWithError("wrong summary");
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_ListADayLongPointFile)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
