#pragma once
// Turning the rows of a point grid into run files, and writing the grid back
// over its point file.
//
// The rows are cut into runs at every change of the Run cell and at every
// row marked as a run's start (GridModel::RowMark); each run becomes one run
// file in the temporary runs folder (modMain::TempRunsPath), built in the
// shared CurRun / RunPulses / RunSamples and written by
// modMain::WriteRunFile after modMain::ScanRunEvents. Each row is one second:
// its pulse word holds the feet moved in that second (speed in mph x 5280 /
// 3600, rounded halves to even) with bit 15 set where the node number
// changes; its sample record holds the row's GPS or OBD-II values.
//
// A run never replaces a run file already in the temporary runs folder: a
// clash takes "-2", then "-a", then "-b" .. "-z"; when all are taken the run
// is not written and the outcome says so. A name taken after it was chosen
// (another copy of the program saving runs into the same folder) is found
// as the run is put in place, and the run takes the next name of the rule,
// in its header as in its file name.
//
// OK's conversion saves its run files and the rewritten point file as one
// batch (FilePaths::SaveBatch): each is forced to the disk with the others,
// and each is afterwards its whole new or its whole old self.

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridColumns.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class GridModel;
namespace FilePaths { class SaveBatch; }

namespace PointsToRuns {

// Which point grid the rows come from (its column layout).
using PointGrid = PointGridColumns::PointGrid;

// A run that reaches this many seconds is closed and the rows after it go on
// in a further run of the same number: a run file holds at most 32767.
constexpr std::int32_t kMaxSecondsPerRun = 32767;

// What became of one run.
enum class SaveStatus {
    Written,
    NoFreeName,   // every name with -2 and -a to -z is taken in the temporary runs folder
    WriteFailed,  // the run file could not be written
};
struct SavedRun {
    SaveStatus status = SaveStatus::Written;
    QString name;  // Written: the name written; NoFreeName: the name as built
    QString why;   // WriteFailed: why, as the run-file writer tells it
};
// One sentence about a run that was not written (empty for Written).
QString SavedRunText(const SavedRun& run);

// What one conversion did.
struct Outcome {
    QStringList written;             // names of the run files written, in order
    QStringList builtAs;             // the name each of them was built with, in the same order
    std::vector<SavedRun> notSaved;  // the runs that were not written, in order
    bool anyRun = false;             // the grid had at least one data row
    double lastRunDate = 0;          // the date of the last run's first row (day count)
};
// SavedRunText of each run that was not written, in order.
QStringList NotSavedLines(const Outcome& out);

// The feet moved in one second at `mph`: rounded halves to even; a missing
// (negative) speed moves 0 feet and a speed of 174.2 mph or more is held at
// 255 feet, so that the pulse word's upper bits keep their own meaning.
// The GPS and OBD-II grids work in single precision, the combined grid in
// double precision.
std::int16_t FeetInOneSecond(double mph, bool single = true);

// Run names: the source name, blanks trimmed (a character no file name may
// hold becomes '_'). `directionCode` 1..4 adds "-SB" etc.; the run number's
// last three digits follow "-R".
QString RunName(const QString& sourceName, std::int16_t directionCode, std::int32_t run);
// The combined grid's runs: "-OBD" or "-GPS", then "-R" and two digits.
QString CombinedRunName(const QString& sourceName, bool useObdName, std::int32_t run);

// The name a new run takes in `folder` so that it replaces no file: the name
// itself when free; else (a name of exactly 32 characters first cut to 30)
// the name with "-2"; else "-a", "-b" .. "-z" in place of "-2". Empty when
// every one is taken. A name `batch` was given for a run file is taken
// too, whether or not that file could be saved: one name, one run.
QString UniqueRunName(const QString& folder, const QString& name,
                      const FilePaths::SaveBatch* batch = nullptr);
// The name a run built as `name` takes when `taken`, one of its names, was
// found taken as the run was put in place: the next of those names that is
// free as UniqueRunName judges it; empty when none is left.
QString NextRunName(const QString& folder, const QString& name, const QString& taken,
                    const FilePaths::SaveBatch* batch = nullptr);

// Fills CurRun's header for the run held in RunPulses / RunSamples (seconds
// 1..seconds), scans its events, finds its unique name in TempRunsPath and
// writes it (into `batch` when one is given).
struct FinishedRun {
    QString name;          // as built from the source name and run number
    std::int32_t runNumber = 0;
    double runDate = 0;    // whole days
    double runTime = 0;    // fraction of a day
    std::int32_t seconds = 0;
    int nodeCount = 0;     // node marks in the run: 3 or more = primary
};
SavedRun SaveRun(const FinishedRun& run, FilePaths::SaveBatch* batch = nullptr);
// The GPS and OBD-II windows save their runs the same way.
inline SavedRun SaveGpsRun(const FinishedRun& run) { return SaveRun(run); }
inline SavedRun SaveObdRun(const FinishedRun& run) { return SaveRun(run); }

// Every run of a GPS or OBD-II grid (`kind` Gps or Obd), named after
// `sourceName`. The runs are in place on return; given a batch, they are
// added to it instead, and the caller commits it (CommitRuns).
Outcome ConvertGridToRuns(const GridModel& grid, PointGrid kind, const QString& sourceName,
                          FilePaths::SaveBatch* batch = nullptr);
// The runs of one speed column of the combined grid: the OBD-II speed
// (runs named "-OBD") or the GPS speed ("-GPS"). `dataDate` is the point
// file's date, every run's RunDate.
Outcome ConvertGridToRuns(const GridModel& grid, const QString& sourceName, bool UseObdName,
                          double dataDate, FilePaths::SaveBatch* batch = nullptr);
// Commits `batch`: a run of `out` that could not be put in place moves from
// its written runs to those not saved. Returns the paths of the other files
// that could not be put in place.
QStringList CommitRuns(FilePaths::SaveBatch& batch, Outcome& out);

// ---- the point file rewritten from the grid --------------------------------
// Each builds one record per data row in grid order (runs of one number
// side by side written apart: PointGridRepair::RewriteOrder) and replaces `path`
// whole (a failed write leaves the old file), or adds it to `batch`. A grid
// without data rows writes nothing (a point file needs at least one point).

enum class RewriteStatus {
    Ok,
    NoPointsFileKept,  // the grid holds no points: the file there was left as it was
    NoPointsNoFile,    // the grid holds no points and there is no file: nothing was made
    WriteFailed,       // the file could not be rewritten; it is as it was before
};
// Plain words for a rewrite's status, naming the file (empty for Ok).
QString RewriteStatusText(RewriteStatus status, const QString& path);

// ".gd2": version 2.0.0, `dataDate` (the last run's date), the header as
// loaded.
[[nodiscard]] RewriteStatus SaveGpsFile(const GridModel& grid, const QString& path,
                                        double dataDate, const PointFiles::PointFileHeader& header,
                                        FilePaths::SaveBatch* batch = nullptr);
// ".odf": the same for OBD-II records.
[[nodiscard]] RewriteStatus SaveObdFile(const GridModel& grid, const QString& path,
                                        double dataDate, const PointFiles::PointFileHeader& header,
                                        FilePaths::SaveBatch* batch = nullptr);
// ".ddf": the version numbers and DataDate as loaded.
[[nodiscard]] RewriteStatus SaveGpsObdFile(const GridModel& grid, const QString& path,
                                           const PointFiles::PointFilePrefix& asRead,
                                           const PointFiles::PointFileHeader& header,
                                           FilePaths::SaveBatch* batch = nullptr);

// One message for the user about runs that could not be written and a point
// file that could not be rewritten; empty when there is nothing to say.
QString ProblemsText(const QStringList& problems);

// ---- what OK does in the three windows -------------------------------------
// The conversion into runs, then the rewrite of the point file named by the
// shared source values (GPSDataPath & GPSFileName & ".gd2"; OBDDataPath &
// OBDFileName & ".odf"; GPSOBDDataPath & GPSOBDFileName & ".ddf"). Runs that
// could not be written and a point file that could not be rewritten are told
// in one message box; the runs that were written stay for the filing screen.
// Returns the outcome of the conversion (both of them, in the combined
// window, "-OBD" first). The grid's redrawing is off while it is read.
//
// `loadedFrom` is the point file the grid was read from (empty for a
// handheld database). A point file other than that one (a logger's own
// recording of another drive beside a converted text file, say) is replaced
// only when the user answers Yes to a question naming it; No keeps it and
// skips the rewrite alone.
Outcome FinishGpsGrid(GridModel& grid, const PointFiles::PointFileHeader& header,
                      const QString& loadedFrom = QString());
Outcome FinishObdGrid(GridModel& grid, const PointFiles::PointFileHeader& header,
                      const QString& loadedFrom = QString());
Outcome FinishGpsObdGrid(GridModel& grid, const PointFiles::PointFilePrefix& asRead,
                         const PointFiles::PointFileHeader& header,
                         const QString& loadedFrom = QString());

// The question before a rewrite replaces `path`, a file the grid was not
// read from.
QString ReplaceOtherFileQuestion(const QString& path);

// Cell texts as the grids hold them: "mm/dd/yyyy" (also one-digit pieces
// and two-digit years) and "hh:mm:ss" or "hh:mm". False for anything else.
bool ParseCellDate(const QString& text, double& days);
bool ParseCellTime(const QString& text, double& dayFraction);
// The same of a grid cell, read from the date-time it keeps where it keeps
// one (a loaded point's date and time), else from its text.
bool CellDate(const GridModel& grid, int col, int row, double& days);
bool CellTime(const GridModel& grid, int col, int row, double& dayFraction);

}  // namespace PointsToRuns
