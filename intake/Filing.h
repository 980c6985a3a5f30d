#pragma once
// Filing temporary runs: the run lists of the filing screen and of the
// study-group run list, the rename template with its undo, and the delete
// and move of run files. Plain functions over a GridModel and folders; the
// windows only call them and show what they return.
//
// Every row of a run list keeps the run's name (its file name less the
// extension, which may be spelt in any letter case) in a hidden column, so
// Delete, Rename and Move act on that run's file as found on disk, never on
// a name rebuilt from a cell text that may be cut or trimmed.

#include "platform/FilePaths.h"
#include "platform/Palette.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class GridModel;
struct RunHeader;

namespace Filing {

// ---- run lists -------------------------------------------------------------
inline constexpr int kRunListCols = 9;
inline constexpr int kFileCol = 10;  // hidden: the run's file name
inline constexpr std::uint32_t kBandYellow = Palette::kLightYellow;
inline constexpr std::uint32_t kBandBlue = Palette::kLightBlue;

// Nine visible columns with their headers and the given widths (character
// units), and the hidden file-name column.
void SetUpRunGrid(GridModel& grid, const std::vector<double>& widths);

// Fills one row: the Name cell is a blank and the file name; the other
// cells come from the header, or stay blank when there is none.
void FillRow(GridModel& grid, int row, const QString& fileName, const RunHeader* header);

// The grid holds one row per run of the folder (modMain::ListRunFiles), in
// listing order, each header read into modMain::CurRun (header only). A run
// whose header cannot be read keeps its name and blank cells. Returns what
// the user is to be told about runs with more than one file
// (modMain::RunsListedOnceText), empty when there is nothing to tell.
QString FillRunList(GridModel& grid, const QString& folder);

// The run file name a row stands for.
QString FileNameOf(const GridModel& grid, int row);
// The row of a file name, 0 when none.
int RowOfFile(const GridModel& grid, const QString& fileName);

// Study number of a run name: the number at characters 2 to 4 (0 when none).
int StudyNumberOf(const QString& runName);

// Paints whole rows in alternating bands: the colour switches at every row
// whose study number differs from the row before it (0 before the first).
void BandRows(GridModel& grid);

// ---- rename template and undo ----------------------------------------------
struct Template {
    QString BaseName;   // up to 20 characters
    QString Dir;        // exactly 2 characters
    QString RunNumber;  // exactly 3 characters
};

// The template from the boxes' texts: base name cut to 20, direction and run
// number cut or padded with blanks to 2 and 3 characters.
Template ReadTemplate(const QString& baseBox, const QString& dirBox, const QString& runBox);

// Base name (blanks at both ends removed) & "-" & direction & "-" & run
// number; blanks at the end of the whole name are dropped, so a short run
// number cannot leave a file name that ends in a blank.
QString NewRunName(const Template& t);

// The run number after n: its value + 1 with leading zeros, last 3 digits
// ("001" -> "002", "099" -> "100", "999" -> "000", no digits -> "001").
QString NextRunNumber(const QString& n);

enum class RenameMode { Rename, Undo };

// What the rename button stands for, and the names the last Rename changed.
struct RenameState {
    RenameMode mode = RenameMode::Rename;
    struct Remembered {
        QString cellText;  // the Name cell before the renaming
        QString fileName;  // the file name before the renaming
    };
    std::map<QString, Remembered> remembered;  // by the run's new file name

    void Reset() {
        mode = RenameMode::Rename;
        remembered.clear();
    }
};

enum class Outcome {
    Done,         // the operation ran (see failures)
    NoBaseName,   // the base-name box is empty
    NoSelection,  // no row selected
    BadName,      // the template gives a name no file can have (see refusedName)
};

enum class Operation { Rename, Undo, Delete, Move };

// Why one run was left as it was.
enum class RunFailure {
    NameRefused,   // Rename: the new name (detail) is no file name
    FileMissing,   // Rename, Undo: the run's file is missing
    NameTaken,     // Rename, Undo: a run of the new name (detail) exists
    RenameFailed,  // Rename, Undo: the system refused (detail: its reason)
    DeleteFailed,  // Delete: the file could not be deleted (detail: why)
    CopyFailed,    // Move: the copy failed or differs; the source is kept (detail: why)
    SourceKept,    // Move: copied, but the source could not be deleted (detail: why)
    SourceGone,    // Move: no longer in the temporary runs folder (detail: why its copy
                   // stays in the group, when it does)
};
struct FailedRun {
    QString name;  // the run's file name
    RunFailure failure = RunFailure::FileMissing;
    QString detail;
};
// The line that names a failed run and why.
QString FailedRunText(const FailedRun& run);

struct Result {
    Operation operation = Operation::Rename;
    Outcome outcome = Outcome::Done;
    int done = 0;          // runs the operation acted on
    QStringList clashes;   // Move: Name cells of runs that exist in the group
    std::vector<FailedRun> failures;  // the runs that failed, in row order
    QString refusedName;   // BadName: the name the template gives
};

// FailedRunText of each failed run, in order.
QStringList FailureLines(const Result& res);
// The one message for the user about a result: the refused name, or the
// runs that failed under a line saying what failed. Empty when none.
QString ResultText(const Result& res);

// Rename: the selected rows, from the top, get the template's names with the
// run number stepping. A run whose file is missing or whose new name is
// taken keeps its row and cell. Any renamed run arms the undo.
Result Rename(GridModel& grid, const QString& folder, const Template& t, RenameState& state);

// Undo: the selected rows the last Rename changed get their old names back.
// Rows it did not change are left alone. The state goes back to Rename and
// the other remembered names are forgotten.
Result Undo(GridModel& grid, const QString& folder, RenameState& state);

// Delete: the run files of the selected rows (a missing file counts as
// deleted). Deleted rows are removed and the rest sorted again; a row whose
// file could not be deleted stays, deselected.
Result Delete(GridModel& grid, const QString& folder, RenameState& state);

// ---- moving into a study group ---------------------------------------------

// The folder of a study group typed by the user (blanks trimmed): the root
// and the group's relative path, each component checked as a file name.
// An empty group or a refused name is refused; FilePaths::SubFolderText
// words why.
FilePaths::SubFolderResult StudyGroupFolder(const QString& root, const QString& group);

enum class MoveResult {
    Moved,          // copied, the copy verified, the source deleted
    SourceMissing,  // nothing to move
    CopyFailed,     // the target exists or the copy failed or differs; source kept
    SourceKept,     // copied, but the source could not be deleted
    SourceGone,     // the source went while it was being moved (another window moved or
                    // deleted it): nothing was moved, its copy was removed again
};

// Copies source to destination (never over an existing entry), checks that
// the copy holds the same bytes, forces the copy and the destination's
// folder to the disk, and only then deletes the source and forces its
// folder to the disk. For CopyFailed and SourceKept, `why` gets the reason;
// for SourceGone, why the copy it made could not be removed again, if it
// could not.
MoveResult MoveFile(const QString& source, const QString& destination, QString* why = nullptr);

// Move: each selected row's run goes from tempFolder into target (which
// must exist). A run whose name exists there is a clash: its row stays,
// deselected. A row whose copy failed stays, deselected. Moved rows and rows
// whose temporary file was missing are removed; so are the rows of runs that
// went from the temporary runs folder while they were moved (SourceGone),
// which are told as failures. The selection is cleared
// and the rename state goes back to Rename.
Result Move(GridModel& grid, const QString& tempFolder, const QString& target,
            RenameState& state);

}  // namespace Filing
