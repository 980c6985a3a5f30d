// Encoding and decoding of the run header.

#include "bench/BenchSupport.h"
#include "workspace/Records.h"

#include <vector>

// Times one encode of a run header, with its run name and sample count set once, into a kSize-byte
// buffer, then a decode of those bytes into a fresh header, and calls ReportPeakMemory after the
// loop.
static void BM_RunHeaderRoundTrip(benchmark::State& state) {
    RunHeader h;
    h.RunName.Assign(QStringLiteral("Main St NB 001"));
    h.SampleCount = 600;
    std::vector<unsigned char> buf(RunHeader::kSize);
    for (auto _ : state) {
        h.Write(buf.data());
        RunHeader r;
        r.Read(buf.data());
        benchmark::DoNotOptimize(r);
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_RunHeaderRoundTrip);
