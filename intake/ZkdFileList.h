#pragma once
// The counter data files of a folder as the counter-file chooser and the
// counter-file clean-up list them: one row per file with the date of its
// last record and its number of studies, and a second grid with the studies
// of one file.
//
// The file grid has a fourth, hidden column with the file's name as found on
// disk ("TRIP.ZKD"): every later step (studies, hand-over, deletion) works on
// that name, never on a name pieced together from the visible text.
//
// Every file is read whole into memory (up to kLargestListedFile bytes) and
// parsed by ZkdFile::Reader; a damaged or cut-off file is listed with what
// could be read before the damage.

#include <QString>
#include <QStringList>

class GridModel;

namespace ZkdFileList {

// Files larger than this are listed with blank cells, never read.
inline constexpr qint64 kLargestListedFile = qint64(256) * 1024 * 1024;

// File grid columns.
inline constexpr int kColName = 1;
inline constexpr int kColDate = 2;
inline constexpr int kColStudies = 3;
inline constexpr int kColFile = 4;  // hidden: the name on disk

// The ordinary, not hidden files of the folder whose names end in ".zkd" in
// any case, sorted by name. An empty folder text lists nothing.
QStringList ListCounterFiles(const QString& folder);

// What counting a file's studies found.
struct FileSummary {
    bool read = false;       // the file could be opened and read
    bool anyRecord = false;  // at least one whole record
    int studies = 0;         // records that begin a study (first compared with 0)
    QString lastRunDate;     // RunDate of the last record ("MMDDYY")
};
FileSummary CountStudies(const QString& path);

// Whole-row selection, the three visible columns (name width as given: the
// chooser passes 20, the clean-up 22; date 9.5, studies 6) and the hidden
// file column.
void SetUpFileGrid(GridModel& files, double nameWidth);
// Columns "Study", "Site Code", "Date / Time", "Runs", widths 5, 8, 18, 4.
void SetUpStudyGrid(GridModel& studies, bool readOnly);

// Lists the folder's counter files. When at least one is found: one row per
// file (the grid's rows become exactly these), each with its date and
// studies, the active cell on row 1, and the studies of row 1's file in the
// study grid. When none is found nothing changes. Returns the number of
// files found.
int FillFileList(GridModel& files, GridModel& studies, const QString& folder);

// The studies of one counter file, one row per study, the row being the
// study number. The study grid is emptied first, so nothing of a file shown
// before stays. A row is only written from a record of this file; study
// numbers below 1 are passed over (row 0 is the header).
void FillStudyInfo(GridModel& studies, const QString& path);

// The studies of the file in a row of the file grid; an empty study grid
// when the row holds no file.
void ShowStudiesOfRow(const GridModel& files, GridModel& studies, const QString& folder, int row);

// The name on disk of a row ("" for a row out of range or left blank).
QString RowFile(const GridModel& files, int row);
// The name on disk of a row without its extension, and that extension as it
// stands on disk (".zkd", ".ZKD"); "" for a row out of range or left blank.
QString RowBaseName(const GridModel& files, int row);
QString RowExtension(const GridModel& files, int row);

}  // namespace ZkdFileList
