// Feeds arbitrary bytes to the GPS text import: the summary its file list
// shows, the conversion into points, and the whole conversion into a point
// file that must read back as the points converted.
//
// Input: 1 selector byte (bit 0: also convert into a file), then the text.

#include "fieldlogs/CalveroText.h"
#include "fieldlogs/PointFiles.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const QByteArray text = FuzzSupport::Bytes(data + 1, size - 1);
    const CalveroText::TextSummary summary = CalveroText::SummariseText(text);
    if (!summary.read || summary.runs < 0) __builtin_trap();
    std::vector<PointFiles::GPSPoint> points;
    const bool converted = CalveroText::ConvertText(text, points);
    if (!(data[0] & 1)) return 0;

    Prompts::ScriptedPrompts prompts;
    FuzzSupport::EmptyFolder();
    FuzzSupport::Write(QStringLiteral("t.txt"), text.constData(), std::size_t(text.size()));
    const QString& folder = FuzzSupport::Folder();
    const auto status = CalveroText::ConvertTextToGdf(folder + QStringLiteral("t.txt"),
                                                      folder + QStringLiteral("t.gdf"), 40000.0);
    // A text without points is told as such, and nothing is written.
    if ((status == CalveroText::ConvertStatus::Ok) != (converted && !points.empty()))
        __builtin_trap();
    if (!converted || points.empty()) return 0;
    PointFiles::PointFile back;
    if (PointFiles::ReadPointFile(folder + QStringLiteral("t.gdf"), PointFiles::PointFileKind::GPS,
                                  back, PointFiles::ReadMode::AllRecords) !=
            PointFiles::ReadStatus::Ok ||
        back.gps.size() != points.size())
        __builtin_trap();
    return 0;
}
