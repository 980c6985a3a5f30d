/*
 * Each point grid's column design is kept here as a constant ColumnSpec table. Columns picks one
 * of the tables. SetUpColumns walks that table in column order and applies the column count, the
 * row-0 headers, the widths, the widest texts and the cell kinds to a GridModel.
 */
#include "fieldlogs/PointGridColumns.h"

namespace PointGridColumns {

namespace {

using Grid::CellKind;
// Numeric columns accept from the negated limit up to the limit. For example, Speed takes
// -99999999.9 to 99999999.9, and Latitude and Longitude take ±999.999999.
constexpr double kInt = 99999999.0;
constexpr double kDec1 = 99999999.9;
constexpr double kDec2 = 99999999.99;
constexpr double kDeg = 999.999999;
// The widest date and time a point grid shows: the seconds the repairs work
// on must never be cut off, however many rows the grid holds.
constexpr const char* kWidestDate = "12/31/2026";
constexpr const char* kWidestTime = "23:59:59";

constexpr ColumnSpec kGps[] = {
    {Gps::kRun, "Run", 6.4, CellKind::Integer, -kInt, kInt},
    {Gps::kDir, "Dir", 4.5, CellKind::Text, 0, 0},
    {Gps::kNode, "Node", 5.2, CellKind::Integer, -kInt, kInt},
    {Gps::kDate, "Date", 0, CellKind::Text, 0, 0, kWidestDate},
    {Gps::kTime, "Time", 6.79, CellKind::Text, 0, 0, kWidestTime},
    {Gps::kSpeed, "Speed", 7.1, CellKind::Decimal1, -kDec1, kDec1},
    {Gps::kHeading, "Heading", 5.79, CellKind::Text, 0, 0},
    {Gps::kDelayNo, "Delay #", 5.6, CellKind::Text, 0, 0},
    {Gps::kLatitude, "Latitude", 11.8, CellKind::Decimal6, -kDeg, kDeg},
    {Gps::kLongitude, "Longitude", 11.08, CellKind::Decimal6, -kDeg, kDeg},
    {Gps::kHdop, "HDOP", 6.2, CellKind::Decimal2, -kDec2, kDec2},
    {Gps::kQuality, "Quality", 6.29, CellKind::Integer, -kInt, kInt},
    {Gps::kSatsUsed, "Sat Used", 7.1, CellKind::Integer, -kInt, kInt},
};

constexpr ColumnSpec kObd[] = {
    {Obd::kRun, "Run", 6.4, CellKind::Integer, -kInt, kInt},
    {Obd::kDir, "Dir", 4.5, CellKind::Text, 0, 0},
    {Obd::kNode, "Node", 5.2, CellKind::Integer, -kInt, kInt},
    {Obd::kDate, "Date", 0, CellKind::Text, 0, 0, kWidestDate},
    {Obd::kTime, "Time", 6.79, CellKind::Text, 0, 0, kWidestTime},
    {Obd::kSpeed, "Speed", 7.1, CellKind::Decimal1, -kDec1, kDec1},
    {Obd::kDelayNo, "Delay #", 5.6, CellKind::Text, 0, 0},
};

// This grid's Latitude and Longitude columns are Text with no range, unlike the GPS grid's
// Decimal6 columns. OBD Speed alone is held to ±999.9.
constexpr ColumnSpec kGpsObd[] = {
    {GpsObd::kRun, "Run", 6.4, CellKind::Integer, -kInt, kInt},
    {GpsObd::kNode, "Node", 5.2, CellKind::Integer, -kInt, kInt},
    {GpsObd::kTime, "Time", 12.0, CellKind::Text, 0, 0, kWidestTime},
    {GpsObd::kObdSpeed, "OBD Speed", 8.9, CellKind::Decimal1, -999.9, 999.9},
    {GpsObd::kGpsSpeed, "GPS Speed", 8.8, CellKind::Decimal1, -kDec1, kDec1},
    {GpsObd::kLatitude, "Latitude", 11.8, CellKind::Text, 0, 0},
    {GpsObd::kLongitude, "Longitude", 12.08, CellKind::Text, 0, 0},
    {GpsObd::kHdop, "HDOP", 6.2, CellKind::Decimal2, -kDec2, kDec2},
    {GpsObd::kQuality, "Quality", 6.29, CellKind::Integer, -kInt, kInt},
    {GpsObd::kSatsUsed, "Sat Used", 7.1, CellKind::Integer, -kInt, kInt},
};

}  // namespace

std::span<const ColumnSpec> Columns(PointGrid grid) {
    switch (grid) {
    case PointGrid::Gps: return kGps;
    case PointGrid::Obd: return kObd;
    case PointGrid::GpsObd: return kGpsObd;
    }
    // This line is reached only for a PointGrid value outside the three enumerators, and it falls
    // back to the GPS table.
    return kGps;
}

void SetUpColumns(GridModel& grid, PointGrid which) {
    const auto cols = Columns(which);
    // The column count comes from the table's size (13, 7 or 10), so every column number in the
    // table must lie within it.
    grid.SetMaxCols(static_cast<int>(cols.size()));
    for (const ColumnSpec& c : cols) {
        grid.SetText(c.col, 0, QString::fromLatin1(c.header));
        // A width of 0, as on both Date columns, skips SetColWidth and keeps the grid's default
        // width.
        if (c.width > 0) grid.SetColWidth(c.col, c.width);
        // A column without a widest text is given an empty QString rather than being left
        // untouched.
        grid.SetColWidestText(c.col, c.widest ? QString::fromLatin1(c.widest) : QString());
        // Text columns get no range; numeric kinds pass their lo and hi.
        if (c.kind == Grid::CellKind::Text)
            grid.SetColKind(c.col, c.kind);
        else
            grid.SetColKind(c.col, c.kind, c.lo, c.hi);
    }
}

}  // namespace PointGridColumns
