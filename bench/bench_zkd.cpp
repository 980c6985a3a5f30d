// Extraction of a 5 MB counter data file (400 runs) into run files,
// against writing the same run files' bytes directly.
//   bench_zkd --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/BenchSupport.h"
#include "intake/ZkdExtract.h"
#include "intake/ZkdFile.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "workspace/ModMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// 400 runs of 1600 points, 640,000 points in all.
constexpr int kRuns = 400;
constexpr int kSecondsPerRun = 1600;

// Builds the counter text: for each run a header line, its points ten to a line, and "END". Run r
// = 9 gives the header ":,002,002,SITE0009,1609,061508,1234", and every eighth run (r % 8 == 0)
// starts with "T".
QByteArray MakeCounterFile() {
    QByteArray out;
    // About 8 bytes a point (seven characters and a separator) plus 300 for each run's header and
    // END line.
    out.reserve(kRuns * (kSecondsPerRun * 8 + 300));
    char buf[64];
    for (int r = 0; r < kRuns; ++r) {
        std::snprintf(buf, sizeof buf, "%s,%03d,%03d,SITE%04d,%02d%02d,061508,1234\r\n",
                      (r % 8 == 0) ? "T" : ":", r / 8 + 1, r % 8 + 1, r % 50, 7 + r % 10, r % 60);
        out += buf;
        for (int s = 1; s <= kSecondsPerRun; ++s) {
            int event = 0;
            // Second 200 gets event 128. Other multiples of 97 get 1 + s % 5, so s = 97 gives 3.
            if (s % 200 == 0) event = 128;
            else if (s % 97 == 0) event = 1 + s % 5;
            // Ten points to a line, no comma at the line end (a comma there
            // would give an empty token and close the run).
            std::snprintf(buf, sizeof buf, "%03d %03d", (s * 7 + r) % 40, event);
            out += buf;
            out += (s % 10 == 0) ? "\r\n" : ",";
        }
        out += "END\r\n";
    }
    // One line of colons follows the last run.
    out += "::::::::::::::::::::\r\n";
    return out;
}

// Writes the counter text to Field/BENCH.zkd in a temporary folder and points FieldDataPath and
// ZKDFileName at it.
struct Setup {
    QTemporaryDir dir;
    QByteArray text = MakeCounterFile();
    Setup() {
        QDir(dir.path()).mkpath("Field");
        QFile f(dir.path() + "/Field/BENCH.zkd");
        f.open(QIODevice::WriteOnly);
        f.write(text);
        f.close();
        modMain::FieldDataPath = dir.path() + "/Field/";
        modMain::ZKDFileName = "BENCH";
    }
};

// Built on first use only, then shared by every benchmark here.
Setup& S() {
    static Setup s;
    return s;
}

// Empties and recreates Temp<n> under the temporary folder and makes it TempRunsPath, so each
// extraction writes into an empty folder.
void FreshTempFolder(int n) {
    const QString path = S().dir.path() + QStringLiteral("/Temp%1/").arg(n);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    modMain::TempRunsPath = path;
}

// Parses the in-memory text with no file access, counting points (640,000 for a full pass).
void BM_ReadCounterFile(benchmark::State& state) {
    const QByteArray& text = S().text;
    for (auto _ : state) {
        ZkdFile::Reader reader(text.constData(), static_cast<std::size_t>(text.size()));
        ZkdFile::ZKDRecord rec;
        std::int64_t points = 0;
        while (reader.ReadRecord(rec) == ZkdFile::ReadResult::Record) points += rec.PointCount;
        benchmark::DoNotOptimize(points);
    }
    // One whole counter file per iteration, so the report shows a throughput.
    state.SetBytesProcessed(state.iterations() * S().text.size());
    ReportPeakMemory(state);
}
BENCHMARK(BM_ReadCounterFile)->Unit(benchmark::kMillisecond);

void BM_ExtractCounterFile(benchmark::State& state) {
    // The prompts object is alive for every extraction in the loop.
    Prompts::ScriptedPrompts prompts;
    int n = 0;
    for (auto _ : state) {
        // Clearing the folder is kept out of the timing.
        state.PauseTiming();
        // n++ % 2 alternates between Temp0 and Temp1.
        FreshTempFolder(n++ % 2);
        state.ResumeTiming();
        const ZkdExtract::Result res = ZkdExtract::ExtractZKDRuns();
        // A complete extraction gives one name per run, 400.
        if (!res.ok || res.runNames.size() != kRuns) state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(state.iterations() * S().text.size());
    state.counters["counter_file_MiB"] = static_cast<double>(S().text.size()) / (1024.0 * 1024.0);
    ReportPeakMemory(state);
}
// Wall-clock time, since most of the work is file writing.
BENCHMARK(BM_ExtractCounterFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same run files' bytes, taken from one extraction, written the way the
// run writer writes (one atomic file write each).
void BM_WriteSameRunFiles(benchmark::State& state) {
    Prompts::ScriptedPrompts prompts;
    // Temp9 is apart from the Temp0 and Temp1 the loop clears, so the extracted files read below
    // are not removed first.
    FreshTempFolder(9);
    const ZkdExtract::Result res = ZkdExtract::ExtractZKDRuns();
    std::vector<std::pair<QString, QByteArray>> files;
    // Every run file's bytes are held in memory, so the loop times writing only.
    for (const QString& name : res.runNames) {
        QFile f(modMain::TempRunsPath + name + ".rd2");
        f.open(QIODevice::ReadOnly);
        files.emplace_back(name, f.readAll());
    }
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshTempFolder(n++ % 2);
        state.ResumeTiming();
        for (const auto& [name, bytes] : files) {
            if (!FilePaths::WriteFileAtomically(modMain::TempRunsPath + name + ".rd2", bytes))
                state.SkipWithError("write failed");
        }
    }
    // The total size of the run files, reported in MiB beside the timing.
    std::int64_t total = 0;
    for (const auto& f : files) total += f.second.size();
    state.counters["run_file_MiB"] = static_cast<double>(total) / (1024.0 * 1024.0);
    ReportPeakMemory(state);
}
BENCHMARK(BM_WriteSameRunFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
