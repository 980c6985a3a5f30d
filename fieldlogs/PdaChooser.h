#pragma once
// The work of the Pocket PC choosers (frmGPSPDASelect, frmOBDPDASelect):
// copying a logger's database from the handheld into the field data folder,
// listing the logger databases of a folder with their first and last time
// and number of runs, and reading the chosen row back.
//
// The file grid has a sixth, hidden column with the file's name as found on
// disk ("TRIP.MDB"): the summary is read from that file, never from a name
// pieced together from the visible text.

#include "fieldlogs/HandheldPoints.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class GridModel;

namespace PdaChooser {

enum class Logger { Gps, Obd };

// What tells the two choosers apart.
struct LoggerInfo {
    QString caption;       // window caption
    QString loggerName;    // "Quorvin" / "Dreskel"
    QString deviceFile;    // full path on the device
    QString desktopFile;   // name of the copy in the field data folder
    QString table;         // table of the databases
    double timeWidth;      // width of the Start and End columns
    // The hand-over values of the chooser.
    QString* dataPath;
    QString* fileName;
    bool* dataReady;
};
const LoggerInfo& Info(Logger logger);

inline constexpr int kHelpContext = 62;

// File grid columns.
inline constexpr int kColName = 1;
inline constexpr int kColStart = 2;
inline constexpr int kColEnd = 3;
inline constexpr int kColRuns = 4;
inline constexpr int kColType = 5;
inline constexpr int kColFile = 6;  // hidden: the name on disk

// Whole-row selection, five visible columns with their headers and widths,
// and the hidden file column; no data rows.
void SetUpFileGrid(GridModel& files, Logger logger);

// Texts of the boxes.
QString TransferAlertText(Logger logger);
QString ConnectErrorText();
QString CopyErrorText(std::int32_t code);
inline const QString kTransferAlertTitle = QStringLiteral("Pocket-PC Data Transfer Alert");
inline const QString kConnectErrorTitle = QStringLiteral("Error Connecting to PDA");
inline const QString kCopyErrorTitle = QStringLiteral("Error Copying Files");

// Asks whether to copy the logger's database from the handheld; on Yes
// copies it into `folder` (replacing an older copy whole). When the folder
// holds such a copy, No is the question's default button. Returns whether
// the user answered Yes.
bool OfferCopy(Logger logger, const QString& folder);
// Connects, copies the device file to folder + desktop file, and reports a
// failed connect or copy in a box; after a good copy waits a second while
// windows repaint. The wait cursor shows while it looks for the handheld,
// copies and waits.
void CopyDatabaseFromPDA(Logger logger, const QString& folder);
void ShowConnectError();
void ShowCopyError();

// Waits `ms` milliseconds, processing window events (at least once), but
// none of the user's: clicks, keys and close boxes meanwhile are dropped.
void DelayXMsec(int ms);
// Test seam: replaces the wait (nullptr puts the real one back).
void SetDelayForTests(std::function<void(int)> delay);

// One database's summary, taken from the points the point window loads
// from it, so that the list and the window agree.
struct Summary {
    bool opened = false;      // database and table could be read
    bool hasRecords = false;  // the table gave points
    std::int32_t runs = 0;    // the last point's run
    bool haveStart = false, haveEnd = false;
    double start = 0, end = 0;  // the first and last points', to the whole second
    // Whether the database and its table could be read (file: the path).
    HandheldPoints::OpenStatus open;
};
// `file` is the name on disk in `folder`. Neither shows a message: the
// listing tells every database it could not read in one box.
Summary ReadMdbSummary(Logger logger, const QString& folder, const QString& file);
Summary ReadPdbSummary(Logger logger, const QString& folder, const QString& file);
// The listing's line for a database that could not be opened: "unable to
// open <path>" with why in brackets when known. Empty for Ok.
QString UnableToOpenText(const HandheldPoints::OpenStatus& open);

// The ordinary, not hidden files of a folder whose names end in `ext`
// (".mdb") in any case and are usable names, sorted by name.
QStringList ListDatabases(const QString& folder, const QString& ext);

// Lists the databases of `folder`: the ".mdb" ones that hold records, then
// every ".pdb" one. The grid's rows become exactly these. Databases that
// could not be opened are named in one box, one line each. Returns the
// count.
int FillFileGrid(GridModel& files, Logger logger, const QString& folder);
// Empties the texts of every cell below the header.
void ClearFileGrid(GridModel& files);

// The chosen row: its name (the base name of the file on disk, blanks and
// all) and whether it is
// a ".pdb" database. `ok` is false for a row that holds no database.
struct Choice {
    bool ok = false;
    QString name;
    bool isPdb = false;
};
Choice RowChoice(const GridModel& files, int row);

// Window layout in twips for a screen width (outer window size, controls in
// client coordinates; tree and grid inside the frame).
struct Layout {
    int windowWidth, windowHeight;
    int frameLeft, frameTop, frameWidth, frameHeight;
    int treeLeft, treeTop, treeWidth, treeHeight;
    int gridLeft, gridTop, gridWidth, gridHeight;
    int selectLeft, selectTop, cancelLeft, cancelTop, helpLeft, helpTop;
    int selectWidth, cancelWidth, helpWidth, buttonHeight;
};
// The window's frame: outer size less client size.
inline constexpr int kBorderWidthTwips = 120;
inline constexpr int kBorderHeightTwips = 420;
Layout ComputeLayout(Logger logger, long screenWidthPixels);

}  // namespace PdaChooser
