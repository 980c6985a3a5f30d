#pragma once
// The columns of the three point grids that the conversion into runs and the
// point-file rewrite read, and the text conversions they share, under the
// short names the conversion uses.

#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointText.h"

#include <QString>
#include <cstdint>

namespace PointGridLayout {

// GPS grid (13 columns) and OBD-II grid (its first 7, "Delay #" in 7).
constexpr int kRun = PointGridColumns::Gps::kRun;
constexpr int kDir = PointGridColumns::Gps::kDir;
constexpr int kNode = PointGridColumns::Gps::kNode;
constexpr int kDate = PointGridColumns::Gps::kDate;
constexpr int kTime = PointGridColumns::Gps::kTime;
constexpr int kSpeed = PointGridColumns::Gps::kSpeed;
constexpr int kHeading = PointGridColumns::Gps::kHeading;
constexpr int kGpsDelay = PointGridColumns::Gps::kDelayNo;
constexpr int kObdDelay = PointGridColumns::Obd::kDelayNo;
constexpr int kLatitude = PointGridColumns::Gps::kLatitude;
constexpr int kLongitude = PointGridColumns::Gps::kLongitude;
constexpr int kHdop = PointGridColumns::Gps::kHdop;
constexpr int kQuality = PointGridColumns::Gps::kQuality;
constexpr int kSatsUsed = PointGridColumns::Gps::kSatsUsed;
static_assert(PointGridColumns::Obd::kRun == kRun && PointGridColumns::Obd::kDir == kDir &&
              PointGridColumns::Obd::kNode == kNode && PointGridColumns::Obd::kDate == kDate &&
              PointGridColumns::Obd::kTime == kTime && PointGridColumns::Obd::kSpeed == kSpeed);

// Combined GPS+OBD-II grid (10 columns).
constexpr int kCombinedRun = PointGridColumns::GpsObd::kRun;
constexpr int kCombinedNode = PointGridColumns::GpsObd::kNode;
constexpr int kCombinedTime = PointGridColumns::GpsObd::kTime;
constexpr int kCombinedObdSpeed = PointGridColumns::GpsObd::kObdSpeed;
constexpr int kCombinedGpsSpeed = PointGridColumns::GpsObd::kGpsSpeed;
constexpr int kCombinedLatitude = PointGridColumns::GpsObd::kLatitude;
constexpr int kCombinedLongitude = PointGridColumns::GpsObd::kLongitude;
constexpr int kCombinedHdop = PointGridColumns::GpsObd::kHdop;
constexpr int kCombinedQuality = PointGridColumns::GpsObd::kQuality;
constexpr int kCombinedSatsUsed = PointGridColumns::GpsObd::kSatsUsed;

inline std::int16_t DirToCode(const QString& text) { return PointText::DirToCode(text); }
inline QString CodeToDir(std::int16_t code) { return PointText::CodeToDir(code); }
// "" gives -1. False, `out` untouched, for a text that is no 16-bit number.
inline bool ParseDelayNumber(const QString& text, std::int16_t& out) {
    const std::optional<std::int16_t> v = PointText::ParseDelayNumber(text);
    if (!v) return false;
    out = *v;
    return true;
}

}  // namespace PointGridLayout
