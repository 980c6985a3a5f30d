// Feeds arbitrary bytes to the counter data file reader and builds each
// record's run in memory (names, header, pulse words, event scan) as the
// extraction does, without writing files.
//
// With build-fuzz configured as fuzz/CMakeLists.txt shows:
//   cmake --build build-fuzz --target fuzz_zkd
//   mkdir -p /tmp/zkd-corpus
//   build-fuzz/fuzz/fuzz_zkd -dict=fuzz/zkd.dict -max_total_time=180 /tmp/zkd-corpus fuzz/corpus/zkd
// Any crash, sanitizer report, endless loop or broken invariant is a fault.

#include "intake/ModUpload.h"
#include "intake/ZkdExtract.h"
#include "intake/ZkdFile.h"
#include "platform/FilePaths.h"
#include "workspace/ModMain.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ZkdFile;
    Reader reader(reinterpret_cast<const char*>(data), size);
    ZKDRecord rec;
    StudyTracker studies;
    std::size_t records = 0;
    ReadResult r;
    while ((r = reader.ReadRecord(rec)) == ReadResult::Record) {
        // Every record uses at least seven tokens, each at least one byte.
        if (++records > size) std::abort();
        if (rec.StudyNumber.size() != kStudyNumberWidth || rec.RunNumber.size() != kRunNumberWidth ||
            rec.SiteCode.size() != kSiteCodeWidth || rec.RunTime.size() != kRunTimeWidth ||
            rec.RunDate.size() != kRunDateWidth)
            std::abort();
        if (rec.Points.size() > static_cast<std::size_t>(kMaxPoints) ||
            rec.Points.size() > static_cast<std::size_t>(rec.PointCount))
            std::abort();
        studies.BeginsStudy(rec);
        double d = 0;
        (void)modUpload::FormatMMDDYY(rec.RunDate, d);
        (void)modUpload::FormatHHMM(rec.RunTime, d);

        const QString name = ZkdExtract::ZKDRunName(rec);
        if (!FilePaths::CheckName(name).ok()) std::abort();
        ZkdExtract::Adjustments adj;
        ZkdExtract::BuildZKDRun(rec, name, adj);
        const auto& run = modMain::CurRun;
        if (run.SampleCount < 0 || run.SampleCount > kMaxPoints ||
            modMain::RunPulses.size() <= static_cast<std::size_t>(run.SampleCount) ||
            modMain::RunSamples.size() != static_cast<std::size_t>(run.SampleCount) + 1 ||
            run.CalConstant < 0 || run.CalConstant > 10000)
            std::abort();
        (void)adj.Describe();
    }
    if (reader.ReadRecord(rec) != r) std::abort();
    return 0;
}
