#pragma once
// Column layout of the three point grids: vaGPSData (GPS window), vaOBDData
// (OBD-II window) and vaData (GPS+OBD-II window). Column numbers count from 1,
// as GridModel addresses them; row 0 holds the header texts.
//
// The loaders, the one-row-per-second pass, the speed repair and the
// conversion into runs all address cells through these names.

#include "platform/Grid.h"

#include <QString>
#include <span>

namespace PointGridColumns {

// One column's design settings.
struct ColumnSpec {
    int col;
    const char* header;
    double width;          // character units; 0 keeps the grid's default width
    Grid::CellKind kind;
    double lo, hi;         // range of a numeric kind (ignored for Text)
    const char* widest = nullptr;  // a text the column always shows whole
};

// vaGPSData, 13 columns.
namespace Gps {
constexpr int kRun = 1;
constexpr int kDir = 2;
constexpr int kNode = 3;
constexpr int kDate = 4;
constexpr int kTime = 5;
constexpr int kSpeed = 6;
constexpr int kHeading = 7;
constexpr int kDelayNo = 8;
constexpr int kLatitude = 9;
constexpr int kLongitude = 10;
constexpr int kHdop = 11;
constexpr int kQuality = 12;
constexpr int kSatsUsed = 13;
constexpr int kColumnCount = 13;
}  // namespace Gps

// vaOBDData, 7 columns: the GPS grid's first seven headers, with "Delay #"
// moved up to column 7.
namespace Obd {
constexpr int kRun = 1;
constexpr int kDir = 2;
constexpr int kNode = 3;
constexpr int kDate = 4;
constexpr int kTime = 5;
constexpr int kSpeed = 6;
constexpr int kDelayNo = 7;
constexpr int kColumnCount = 7;
}  // namespace Obd

// vaData, 10 columns (no direction, date, heading or delay number).
namespace GpsObd {
constexpr int kRun = 1;
constexpr int kNode = 2;
constexpr int kTime = 3;
constexpr int kObdSpeed = 4;
constexpr int kGpsSpeed = 5;
constexpr int kLatitude = 6;
constexpr int kLongitude = 7;
constexpr int kHdop = 8;
constexpr int kQuality = 9;
constexpr int kSatsUsed = 10;
constexpr int kColumnCount = 10;
}  // namespace GpsObd

enum class PointGrid { Gps, Obd, GpsObd };

// The column table of one grid, in column order.
std::span<const ColumnSpec> Columns(PointGrid grid);

// Gives a grid its columns: count, headers, widths and cell kinds. Rows are
// left as they are.
void SetUpColumns(GridModel& grid, PointGrid which);

}  // namespace PointGridColumns
