// Feeds arbitrary bytes to the counter data file reader and to the date and
// time conversions of what it reads. Any crash, sanitizer report, endless
// loop or broken invariant is a fault.

#include "intake/ModUpload.h"
#include "intake/ZkdFile.h"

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
    }
    if (reader.ReadRecord(rec) != r) std::abort();
    return 0;
}
