#pragma once
// The point grids' repair passes, as plain functions over the grid model:
//   * FillMissingSeconds brings the rows of every run to one per second;
//   * the run bands, the marking of missing speeds and points without a fix,
//     and the Missing Speed Options buttons (find, calculate, find and fix
//     all), Delete Row and the combined window's "H" key.
// The windows keep a RepairState each and paint the OK button in
// RepairState::OkColour after every call.
//
// A value cell holds the missing-value sentinel when the number at the start
// of its text is -1 ("-1", "-1.0"); a number cell left empty counts as
// missing too. Row numbers are the grid's own (from 1).

#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointText.h"
#include "platform/Palette.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace PointGridRepair {

// Which of the three point grids a pass works on: vaGPSData, vaOBDData, vaData.
using PointGrid = PointGridColumns::PointGrid;

// Colours, 0x00BBGGRR.
using Palette::kLightRed;       // a cell to repair; OK: something missing
using Palette::kLightGreen;     // a filled cell; OK: nothing missing
using PointText::kLightCyan;    // run band
using PointText::kLightYellow;  // run band

// The text a time cell holds for a point logged without a time.
inline constexpr const char* kNoTimeText = "12:00:00 AM";

// What a point window keeps for the repair between button presses.
struct RepairState {
    int SearchStartRow = 1;   // where the next search for a missing speed starts
    int MaxGapRows = 10;      // longest gap Find and Fix All fills
    bool CancelRequested = false;
    bool FixAllRunning = false;
    bool FixAllMode = false;  // Calculate Speed passes over gaps longer than MaxGapRows
    bool EndReached = false;  // the last marking ran to the last row without stopping
    // Seconds of gaps the one-row-per-second pass left unfilled: while there
    // are any, OK stays light red whatever else is filled.
    long long UnfilledSeconds = 0;
    std::uint32_t OkColour = kLightGreen;  // the OK button's status colour
};

// ---- order and one row per second -------------------------------------------

// The points a window leaves out as it prepares its rows, and why, with the
// run numbers they belonged to.
struct LeftOutPoints {
    struct Reason {
        long long count = 0;
        std::vector<long long> runs;  // ascending, each once
        void Add(long long run);
    };
    Reason wrongClock;      // wrong clock readings (SortPoints)
    Reason repeatedSecond;  // a second logged again (FillMissingSeconds)
    Reason noTime;          // a point without a time inside a run (FillMissingSeconds)
    long long Count() const { return wrongClock.count + repeatedSecond.count + noTime.count; }
    void Add(const LeftOutPoints& other);
};

// Puts the rows in order as the window's activation does, by values rather
// than by cell texts; rows already in that order are left where they are.
//
// A run is a stretch of rows of one run number in the grid's present order,
// the source's (a number that comes back after another is another run, and
// a row marked as a run's start begins one too): two stretches of one
// number are never merged. In each stretch the wrong clock readings are
// found by the points logged before and after them (ClockReadings) and
// taken out; no other point is taken out for its time. Its other points go
// in time order; of two on one second, the one whose neighbours in the
// source agree with its time comes first (the earlier in the source when
// both do), so that the one-row-per-second pass keeps it. Where two points
// that follow lie more than an hour (ClockReadings::kMaxStep) apart, the run
// ends and what follows is a run of its own. Each run's first row is marked
// as a run's start (GridModel::RowMark); runs follow each other by their
// median time, so one wrong point cannot move a run. A row marked as having
// no time (kNoTimeText) stays beside the point logged before it in its run
// (before the run's first point when it came first), for the pass to give
// it a time or leave it out. Other rows whose date or time does not read
// come last, by their cells (date, time, run; the GPS+OBD grid: run, node,
// time). Where every row has its time and no run overlaps another in time,
// this is the order of date, time and run.
//
// The GPS+OBD grid has times of day alone: they are first given their days
// over the rows in the grid's present order, a day added each time the
// time goes back by more than twelve hours from the point before, counted
// without the wrong clock readings.
//
// Returns the points taken out (wrong clock readings).
LeftOutPoints SortPoints(GridModel& grid, PointGrid kind);

// The order in which Ok writes the rows back to the point file, as grid
// rows (from 1): the grid's own order, except that a run right after a run
// of the same number is written after the next run of another number (or,
// where that cannot be, the run of another number before them is written
// after the first of them), so that the file, read again, gives the same
// runs (points of one number that follow each other in a file are one
// stretch, judged and put in order together). In a file of times of day, a
// run goes before another only where its days are then counted as they are
// now. Empty when the grid's own order is that order.
std::vector<int> RewriteOrder(const GridModel& grid, PointGrid kind);

// Whether a row begins a run: the first row, a row marked as a run's start,
// or one whose run number differs from the row above.
bool StartsRun(const GridModel& grid, PointGrid kind, int row);

// The most rows the one-row-per-second pass inserts into a grid, whatever
// the points: three days of seconds. A small file of runs far apart cannot
// make it grow without bound.
inline constexpr long long kMaxInsertedRows = 259200;

// What the pass left unfilled: gaps that would have made a run longer than
// a run file holds (32767 seconds) or taken the rows inserted past
// kMaxInsertedRows.
struct SecondsResult {
    long long unfilledSeconds = 0;
    std::vector<int> rowsAfterUnfilledGaps;  // the point below each such gap, from the top
    long long insertedRows = 0;              // rows the pass inserted for missing seconds
    // The points left out: by the pass (repeated seconds, points without a
    // time inside a run), and by PrepareLoadedGrid's sort before it.
    LeftOutPoints leftOut;
};

// Makes the rows of every run follow each other at one-second steps: leading
// points without a time get times counted back from the first timed point,
// missing seconds inside a run are inserted with -1 in every value column,
// a repeated second and a point without a time inside a run are removed,
// and the pass goes on to the last row, in all three grids. A point more
// than an hour (ClockReadings::kMaxStep) from the point before it, either
// way, is never removed: its run ends there, and the point begins a run of
// its own, marked as a run's start. Nothing is inserted or removed across
// the start of a run. Runs on a grid sorted by SortPoints. Rows are
// compared by date and time where both have a date (GPS and OBD-II grids);
// otherwise by time of day, a time more than twelve hours earlier counting
// as the next day's. A gap is not filled when the run would then be longer
// than a run file holds (32767 seconds), nor when the rows inserted would
// pass kMaxInsertedRows; no logged point is removed for either, and the
// result says what was left. Leaves the current column at the time column.
SecondsResult FillMissingSeconds(GridModel& grid, PointGrid kind);

// After the run bands: the time cell of the point below each gap the pass
// left unfilled turns light red, and OK stays light red while any is left.
void MarkUnfilledGaps(GridModel& grid, PointGrid kind, const SecondsResult& result,
                      RepairState& st);
// What the window tells the user about the gaps left unfilled (empty when
// there are none).
QString UnfilledGapsText(long long seconds);
// What the window tells the user about the points left out, a sentence per
// reason with the runs they belonged to (empty when none was).
QString LeftOutText(const LeftOutPoints& leftOut);
// The one message a window gives on opening about its prepared rows: the
// points left out, then the gaps left unfilled; empty when there is
// nothing to tell.
QString PreparedRowsText(const SecondsResult& result);

// Seconds of the day of a time text ("hh:mm:ss", "h:mm:ss AM", or a date
// and time "MM/dd/yyyy hh:mm:ss"); -1 when the text holds no time.
int TimeTextSeconds(const QString& text);

// ---- run bands and marking ---------------------------------------------------

// Light yellow becomes light cyan; any other colour becomes light yellow.
using PointText::ToggleRunColour;

// Whether a value cell holds the missing value: -1, or a number cell left
// empty (one the user emptied).
bool IsSentinel(const GridModel& grid, int col, int row);
// After the user wrote a cell: a speed left missing turns light red, as the
// markings colour it.
void MarkEditedCell(GridModel& grid, PointGrid kind, int col, int row);

// Alternating run bands over whole rows (a band for each run, StartsRun),
// then the marking of missing speeds from row 1, then (GPS and OBD-II
// grids) the optional columns hidden when this grid has no data in them and
// shown when it has.
// The GPS+OBD grid (ColourRuns) marks from SearchStartRow and hides nothing.
void ColourRunsAndHideEmptyColumns(GridModel& grid, PointGrid kind, RepairState& st);
void ColourRuns(GridModel& grid, RepairState& st);

// What a point window does to a grid it has just loaded: SortPoints,
// FillMissingSeconds, the run bands and markings above, then
// MarkUnfilledGaps. Returns what the one-row-per-second pass left unfilled
// and every point the sort and the pass left out.
SecondsResult PrepareLoadedGrid(GridModel& grid, PointGrid kind, RepairState& st);

// GPS and OBD-II grids: sentinel speed cells turn light red, from row 1 or
// from SearchStartRow, stopping at the first one unless fromStart. The
// GPS+OBD grid marks both speed columns from SearchStartRow without stopping
// (fromStart is not used). Sets OkColour for the whole grid, whatever rows
// the scan covered.
void MarkMissingSpeeds(GridModel& grid, PointGrid kind, RepairState& st, bool fromStart);
// GPS and GPS+OBD grids: Quality cells reading 0 from SearchStartRow on turn
// light red. A point without a fix still has its speed, so OkColour stays.
void MarkNoFixRows(GridModel& grid, PointGrid kind, RepairState& st);

// Whether a missing speed that the conversion would turn into distance is
// left anywhere in the grid: Speed (GPS and OBD-II grids), OBD Speed or GPS
// Speed (GPS+OBD grid).
bool AnyMissingSpeed(const GridModel& grid, PointGrid kind);
// OkColour light red while AnyMissingSpeed, else light green.
void SetOkColourFromGrid(const GridModel& grid, PointGrid kind, RepairState& st);

// Tests of the optional columns (GPS grid; the OBD-II grid has Delay # and Dir).
bool HasDelayNumbers(const GridModel& grid, PointGrid kind);
bool HasDirections(const GridModel& grid);
bool HasHeadings(const GridModel& grid);
bool HasHdop(const GridModel& grid);
bool HasSatellites(const GridModel& grid);

// ---- the repair buttons ------------------------------------------------------

// From SearchStartRow, the first sentinel cell of the searched speed column
// (the OBD Speed column in the GPS+OBD grid) becomes the active cell in edit
// mode, four rows from the top; the current row stays there. False without a
// hit (nothing is shown, the current row lies past the last row).
bool FindNextMissingSpeed(GridModel& grid, PointGrid kind, RepairState& st);
// The GPS+OBD window's Find Next Missing Speed button: the first row from
// SearchStartRow whose GPS Speed is missing or whose Quality reads 0.
bool FindNextMissingGpsOrNoFix(GridModel& grid, RepairState& st);

// Fills the gap of sentinel speeds that the current row lies in, the whole
// of it whatever row of it the search stopped at, by linear interpolation
// between the last speed above it and the first below it (a negative speed
// on either side counts as 0), and the further columns over the same rows. In
// FixAllMode a gap longer than MaxGapRows, or one beside a negative speed,
// is passed over: it stays marked and SearchStartRow moves below it. The
// GPS+OBD grid then marks both speed columns; every grid sets OkColour.
// Returns the number of cells filled.
int CalcMissingSpeeds(GridModel& grid, PointGrid kind, RepairState& st);
// The further columns over rows startRow..startRow+count-1: GPS grid
// Latitude and Longitude (light green); GPS+OBD grid GPS Speed and Latitude,
// each over its own whole gap that startRow lies in (count is not used),
// not coloured.
// Positions (-1 or 0 is none) are interpolated between the nearest logged
// positions above and below within the run (StartsRun), or copied from the one side
// that has one; a logged position is kept. Returns the cells filled.
int InterpolateNeighbourColumns(GridModel& grid, PointGrid kind, int startRow, int count);

// Find and Fix All Speeds: the search of the speed column (OBD Speed in the
// GPS+OBD grid) and Calculate Speed in Fix-All mode, from row 1 down to the
// last row, each gap once; then the marking of what is left, with OkColour
// for the whole grid, and SearchStartRow back at 1. processEvents lets the
// window's pending events run after each search and each calculation (Cancel
// sets st.CancelRequested). Returns true when it ended through Cancel: the
// window then clears its ready flag and closes.
bool FindAndFixAll(GridModel& grid, PointGrid kind, RepairState& st,
                   const std::function<void()>& processEvents);

// The GPS+OBD window's "H" key: Find Next Missing Speed (button search) and
// Calculate Speed in Fix-All mode, from row 1 down to the last row, each hit
// once; then as Find and Fix All, the marking and OkColour.
void RepeatFindAndCalc(GridModel& grid, RepairState& st);

// Delete Row: the active cell's row goes, the active cell stays on that row
// number in edit mode, then the marking runs again. The row deleted first
// in its run hands its mark as a run's start to the row that takes its
// place, and a run's only row leaves the next run's first row marked, so
// two runs of one number stay two; the run bands below change colour where
// the row left two runs of one colour side by side. Nothing on an empty
// grid.
void DeleteActiveRow(GridModel& grid, PointGrid kind, RepairState& st);

}  // namespace PointGridRepair
