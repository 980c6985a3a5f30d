#pragma once
// The laptop loggers' point files of a folder as the three laptop choosers
// list them: one row per file, with a summary read from the file itself
// (highest run number, time of the first point, latest point time and, for
// GPS and OBD-II files, the file's date and a version digit taken from the
// extension).
//
// Every grid has one more column than it shows: a hidden column with the
// file's name as found on disk ("TRIP.GD2"), so the hand-over never pieces a
// name together from the visible text.

#include "fieldlogs/PointFiles.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <optional>

class GridModel;

namespace LaptopFileList {

// Rows are 16-bit numbers in the loggers' own program: no listing holds more.
inline constexpr int kMaxRows = 32767;

// Columns of the GPS and OBD-II grids.
namespace Col {
inline constexpr int Name = 1;
inline constexpr int Date = 2;
inline constexpr int Start = 3;
inline constexpr int End = 4;
inline constexpr int Runs = 5;
inline constexpr int Ver = 6;
inline constexpr int File = 7;  // hidden: the name on disk
}  // namespace Col
// Columns of the combined grid.
namespace ComboCol {
inline constexpr int Name = 1;
inline constexpr int Start = 2;
inline constexpr int End = 3;
inline constexpr int Runs = 4;
inline constexpr int File = 5;  // hidden: the name on disk
}  // namespace ComboCol

// The two extensions of a kind, in listing order: ".gd2" ".gdf", ".od2"
// ".odf", or ".ddf" alone.
QStringList Extensions(PointFiles::PointFileKind kind);

// What a summary found in one file.
struct LogSummary {
    bool read = false;        // the file held at least one whole point record
    std::int16_t highestRun = 0;
    double fileDate = 0;      // the prefix's DataDate
    double firstTime = 0;     // DateTime (Time) of the first record
    double latestTime = 0;    // the latest DateTime (Time) of the file
};
// Reads every whole record of the file (a Run of 0 does not end it). A file
// that cannot be read, or holds no whole record, gives read = false.
LogSummary ReadLogSummary(const QString& path, PointFiles::PointFileKind kind);

// A prefix without a date (30 December before 2000, the zero date among
// them) means today.
double FixMissingDate(double date, const QDate& today);

// "mm/dd/yyyy" and "hh:mm" of a day count; "" for a value no date can hold.
QString FormatDate(double days);
QString FormatTime(double days);
// Numbers show as ListTexts::NumberText (" 3").

// The visible columns' headers and widths from column 1 on, then one hidden
// column headed "File" for the name on disk. The grid gets exactly these
// columns.
struct ColumnHead {
    const char* header;
    double width;
};
void SetUpColumns(GridModel& grid, std::initializer_list<ColumnHead> visible);

// Sets up the grid of a kind: whole-row selection, the visible columns with
// their headers and widths, the hidden name column.
void SetUpGrid(GridModel& grid, PointFiles::PointFileKind kind);
// Lists and summarises the folder into the grid (its rows become exactly the
// files found, at most kMaxRows): for GPS and OBD-II all files of the first
// extension, then those of the second, each group by name. A file that
// cannot be summarised keeps its name and blank cells. The active cell goes
// to row 1. Returns the number of rows.
int FillFileGrid(GridModel& grid, const QString& folder, PointFiles::PointFileKind kind,
                 const QDate& today);

// The name on disk of a row ("" for a row out of range or left blank).
QString RowFile(const GridModel& grid, PointFiles::PointFileKind kind, int row);

// What Select hands over for a row: the name without its extension and the
// extension as found on disk (".gd2", ".GDF", ...). Nothing for a row
// without a file.
struct Choice {
    QString name;
    QString ext;
};
std::optional<Choice> ChoiceOfRow(const GridModel& grid, PointFiles::PointFileKind kind, int row);

// The file folder & base & ext as found on disk, in any case of the
// extension (an exact match first). "" when there is none. The combined
// window hands over no extension: its loader finds "TRIP.DDF" through here.
QString PathOnDisk(const QString& folder, const QString& base, const QString& ext);

}  // namespace LaptopFileList
