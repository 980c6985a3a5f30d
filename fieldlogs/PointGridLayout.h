#pragma once
// The columns of the three point grids that the conversion into runs and the
// point-file rewrite read, and the text conversions they share.

#include <QString>
#include <cstdint>

namespace PointGridLayout {

// GPS grid (13 columns) and OBD-II grid (its first 7).
constexpr int kRun = 1;
constexpr int kDir = 2;
constexpr int kNode = 3;
constexpr int kDate = 4;
constexpr int kTime = 5;
constexpr int kSpeed = 6;
constexpr int kHeading = 7;   // GPS
constexpr int kGpsDelay = 8;  // GPS "Delay #"
constexpr int kObdDelay = 7;  // OBD-II "Delay #"
constexpr int kLatitude = 9;
constexpr int kLongitude = 10;
constexpr int kHdop = 11;
constexpr int kQuality = 12;
constexpr int kSatsUsed = 13;

// Combined GPS+OBD-II grid (10 columns).
constexpr int kCombinedRun = 1;
constexpr int kCombinedNode = 2;
constexpr int kCombinedTime = 3;
constexpr int kCombinedObdSpeed = 4;
constexpr int kCombinedGpsSpeed = 5;
constexpr int kCombinedLatitude = 6;
constexpr int kCombinedLongitude = 7;
constexpr int kCombinedHdop = 8;
constexpr int kCombinedQuality = 9;
constexpr int kCombinedSatsUsed = 10;

// "SB" 1, "NB" 2, "WB" 3, "EB" 4 (exact), anything else 0.
std::int16_t DirToCode(const QString& text);
// 1..4 to "SB".."EB", anything else "".
QString CodeToDir(std::int16_t code);
// "" gives -1; a whole number -32768..32767 (a fraction rounded halves to
// even) gives itself. False, `out` untouched, for any other text.
bool ParseDelayNumber(const QString& text, std::int16_t& out);

}  // namespace PointGridLayout
