#pragma once
// "Select Calvero GPS File": the Calvero GPS text files (".txt") of any
// folder, each with its date, the times of its first and last fix and its
// number of runs. Select converts the chosen file into a laptop GPS point
// file (".gdf", same folder and name) and hands that file over in
// GPSDataPath, GPSFileName, GPSFileExt and GPSDataReady; every other way
// out leaves GPSDataReady false.
//
// An existing ".gdf" of that name that an earlier conversion wrote is
// replaced; a logger's own ".gdf" only when the user agrees. The listing and
// the conversion are CalveroText's.

#include "platform/Grid.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QString>

class FolderTree;
class QGroupBox;
class QPushButton;

namespace CalveroSelect {
inline constexpr int kHelpContext = 62;

// List columns; the sixth, hidden, holds the file's name on disk.
namespace Col {
inline constexpr int Name = 1;
inline constexpr int Date = 2;
inline constexpr int Start = 3;
inline constexpr int End = 4;
inline constexpr int Runs = 5;
inline constexpr int File = 6;
}  // namespace Col

// The ordinary, not hidden ".txt" files (any case) of a folder, by name.
QStringList ListTextFiles(const QString& folder);
void SetUpGrid(GridModel& grid);
// Lists and summarises the folder (at most 32767 rows); a file that cannot
// be read keeps its name and blank cells. Returns the number of rows.
int FillFileGrid(GridModel& grid, const QString& folder);
}  // namespace CalveroSelect

class frmCalveroGPSSelect : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    frmCalveroGPSSelect();

    void Form_Load() override;
    void Form_Unload() override;
    void FillFileGrid();
    void ClearFileGrid();
    void treCalveroGPSPath_SelectionChange(const QString& folder, bool byUser);
    void BtnSelect_Click();
    void BtnCancel_Click();
    void cmdHelp_Click();

    GridModel& Files() { return vaCalveroGPSFile->Model(); }

    // Controls.
    FolderTree* treCalveroGPSPath;
    QGroupBox* Frame1;
    GridView* vaCalveroGPSFile;
    QPushButton* BtnSelect;
    QPushButton* BtnCancel;
    QPushButton* cmdHelp;

    // State.
    QString BrowsePath;
    bool FormLoaded = false;
    bool SelectPressed = false;
};
