#pragma once
// The temporary-run clean-up "Select Temp Runs To Delete": the run files of
// the temporary runs folder with their headers. Delete Selected Runs only
// takes the selected rows off the list; Ok deletes those runs and the runs
// of rows still selected, and the temporary files that saves killed in the
// middle left in the folder; Cancel or any other close deletes nothing.
//
// Opened with WindowRegistry::ShowModal<frmDeleteTempRuns>() by the main
// window's Utilities menu. The work is done by the plain functions of
// namespace DeleteTempRuns, which tests call on a GridModel.

#include "platform/Grid.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QGroupBox;
class QPushButton;

namespace DeleteTempRuns {

inline constexpr int kHelpContext = 57;
inline constexpr int kColFile = 6;  // hidden: the run file's name on disk

// " 2 Runs in Temp Path: /data/Temp/"
QString RunCountCaption(int count, const QString& folder);

// Multiple selection, columns Name, Date, Time, Length, Duration (widths
// 20, 6, 6, 6, 6) and the hidden file column.
void SetUpGrid(GridModel& grid);

// One row per run of the folder (modMain::ListRunFiles: the extension in
// any case, each run once, the hidden column holding the file that opens)
// with its header's date, time, length and duration (each header read into
// CurRun); a run whose header cannot be read keeps its name and blank
// cells. Sorted by Date, Name, Time. Returns the number of rows; listedOnce,
// when given, receives what the user is to be told about runs with more
// than one file (modMain::RunsListedOnceText).
int FillTempRunList(GridModel& grid, const QString& folder, QString* listedOnce = nullptr);

// Header click: column 1 sorts by Name, Date, Time; 2 by Date, Time, Name;
// 3 by Time, Name, Date; other columns do nothing.
void SortOnHeader(GridModel& grid, int col);

// Takes every selected row off the grid, appending its file name to
// pending, top to bottom. False (nothing changed) when no row is selected.
bool TakeSelectedRows(GridModel& grid, QStringList& pending);

// Deletes folder + each pending name (run files of the folder only, the
// extension in any case), then the folder's leftover temporaries of killed
// saves (FilePaths::RemoveLeftoverTemporaries); every failure is passed over.
void DeletePending(const QString& folder, const QStringList& pending);

}  // namespace DeleteTempRuns

class frmDeleteTempRuns : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    frmDeleteTempRuns();

    void Form_Load() override;
    void FillTempRunList();
    void ShowRunCount(int count);
    void vaSelRuns_Click(int col, int row);
    void BtnDelete_Click();
    void btnSelectAll_Click();
    void BtnOk_Click();
    void BtnCancel_Click();
    void cmdHelp_Click();
    void ArrangeControls();

    GridModel& Grid() { return vaSelRuns->Model(); }

    // Controls.
    QGroupBox* frRunList;
    GridView* vaSelRuns;
    QPushButton* BtnDelete;
    QPushButton* btnSelectAll;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    QPushButton* cmdHelp;

    // State, reset at each opening.
    QString Folder;
    QStringList PendingDeletes;  // file names, in the order taken off
};
