#pragma once
// Loading points into the point grids: one row per point, in the cell texts
// of PointText, laid out as PointGridColumns says. Each loader fills the
// grid and reports what the window shows beside it (its name and date
// labels) and keeps for the rewrite of the point file (prefix and header).
//
// Laptop files never fail: a missing, short or unreadable file gives no
// rows (fileStatus says why). Handheld databases without records (or that
// cannot be read) leave the grid as it was and report sourceLoaded = false;
// `handheld` says whether the database could be read, and how its records
// differ from its count (HandheldPoints::OpenStatusText words it). A
// source that gave no row is told with LoadText, or else NoPointsText.

#include "fieldlogs/HandheldPoints.h"
#include "fieldlogs/PointFiles.h"
#include "platform/Grid.h"

#include <QString>

#include <vector>

namespace PointGridLoad {

struct LoadResult {
    bool sourceLoaded = true;       // false: a handheld database with no records
    bool labelsSet = false;         // studyName/studyDate hold the labels' new texts
    QString studyName;              // lblStudyName
    QString studyDate;              // lblStudyDate, "MM/DD/YY"
    PointFiles::PointFilePrefix prefix;  // handheld sources: DataDate only
    PointFiles::PointFileHeader header{};  // zeros for a handheld source
    int rowsLoaded = 0;
    // Laptop files: how the file read (NotFound also for a name no file may have).
    PointFiles::ReadStatus fileStatus = PointFiles::ReadStatus::Ok;
    // Handheld databases: whether the database and its table could be read.
    HandheldPoints::OpenStatus handheld;
    // The source as the messages name it (the file's path), and whether it
    // is a handheld database.
    QString source;
    bool database = false;
};

// What the window tells of a load before it shows its rows: why a laptop
// file could not be read, why a handheld database gave no points or how
// many of its records it gave. Empty when there is nothing to tell.
QString LoadText(const LoadResult& r);
// The words for a source that gave no point at all: "The point file <path>
// holds no points." (or "The database <path> ...").
QString NoPointsText(const LoadResult& r);
QString NoPointsText(const QString& source, bool database);

// A laptop point file read for a point window, its points handed to
// `stretch` a stretch at a time: the one place such a file is read into a
// window, whether its chooser's Select reads it or the window itself does.
PointFiles::ReadStatus ReadLaptopFile(const QString& path, PointFiles::PointFileKind kind,
                                      PointFiles::PointFile& file,
                                      const PointFiles::StretchReader& stretch);
// Select in a laptop chooser: reads the chosen file (ReadLaptopFile) into
// grid rows and, when it reads and gives at least one point, keeps them for
// the window the chooser opens, whose load then takes these rows instead of
// reading the file again. They are kept until a load takes or passes them
// over, or another file is chosen; a file changed on disk since is read
// again. `points` (when given) receives the number of points read.
PointFiles::ReadStatus ChoosePointFile(const QString& path, PointFiles::PointFileKind kind,
                                       int* points = nullptr);
void ForgetChosenFile();

// Laptop point files: <folder><name><ext> (ext with its dot).
LoadResult LoadGpsFile(GridModel& grid, const QString& folder, const QString& name,
                       const QString& ext);
LoadResult LoadObdFile(GridModel& grid, const QString& folder, const QString& name,
                       const QString& ext);
// <folder><name>.ddf
LoadResult LoadGpsObdFile(GridModel& grid, const QString& folder, const QString& name);
// The same over a file's bytes already in memory; `name` gives the labels.
LoadResult ParseGpsFile(GridModel& grid, const QString& name, const QByteArray& bytes);
LoadResult ParseObdFile(GridModel& grid, const QString& name, const QByteArray& bytes);
LoadResult ParseGpsObdFile(GridModel& grid, const QString& name, const QByteArray& bytes);

// Handheld databases <folder><name>.mdb / .pdb.
LoadResult LoadPdaMdbGps(GridModel& grid, const QString& folder, const QString& name);
LoadResult LoadPdaPdbGps(GridModel& grid, const QString& folder, const QString& name);
LoadResult LoadPdaMdbObd(GridModel& grid, const QString& folder, const QString& name);
LoadResult LoadPdaPdbObd(GridModel& grid, const QString& folder, const QString& name);
// A ".pdb" database's bytes already in memory; `name` gives the labels and
// names the database in its status. (The ".mdb" form is read through
// mdbtools, which reads files only.)
LoadResult ParsePdaPdbGps(GridModel& grid, const QString& name, const QByteArray& bytes);
LoadResult ParsePdaPdbObd(GridModel& grid, const QString& name, const QByteArray& bytes);

// The row writers the loaders use (row must exist). `handheld` writes the
// speed as a number instead of its "#0.0" text. A point that carries a time
// of day alone shows today's date plus `laterDays` (PointText's
// MidnightCounter, counted over the source in its own order).
void WriteGpsRow(GridModel& grid, int row, const PointFiles::GPSPoint& p, bool handheld,
                 int laterDays = 0);
void WriteObdRow(GridModel& grid, int row, const PointFiles::OBDPoint& p, bool handheld,
                 int laterDays = 0);
void WriteGpsObdRow(GridModel& grid, int row, const PointFiles::GPSOBDPoint& p);

}  // namespace PointGridLoad
