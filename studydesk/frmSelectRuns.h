#pragma once
// The run chooser "Select Runs": the run files of a folder, old and new,
// listed with their headers; the chosen names go back to the main window in
// modMain::SelectedRunNames ("blank" alone when nothing is to be added).
//
// The main window opens it with WindowRegistry::ShowModal<frmSelectRuns>()
// and then reads SelectedRunNames and CurrentStudyGroupPath, which Select
// sets to the browsed folder when it hands back at least one run.
//
// The work is done by the plain functions of namespace SelectRuns, which
// the tests call on a GridModel without any window.

#include "platform/Grid.h"
#include "platform/Palette.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class FolderTree;
class QCloseEvent;
class QPushButton;

namespace SelectRuns {

// Light pink, 0x00BBGGRR: a run the open study already holds.
inline constexpr std::uint32_t kInStudyColour = Palette::kLightRed;
inline constexpr int kHelpContext = 22;

struct RunFileEntry {
    QString name;   // the file name less its extension, as on disk
    bool version1;  // ".rdf" (else ".rd2")
};

// Every run of the folder's ".rd2" files, then of its ".rdf" files, each
// kind sorted by name, the extension in any case (modMain::ListRunFiles).
// Hidden files are left out. listedOnce, when given, receives what the user
// is to be told about runs with more than one file.
std::vector<RunFileEntry> ListRunFiles(const QString& folder, QString* listedOnce = nullptr);

// Sets up the grid's nine columns (headers, widths, multiple selection).
void SetUpGrid(GridModel& grid);

// Lists the folder's runs: one row per run file with the cells of its
// header (read into CurRun), sorted on columns 1, 2, 3; a file whose header
// cannot be read, or whose name no run can be opened by, shows its name and
// version with blank cells. Then marks the open study's runs. Returns what
// the user is to be told about runs with more than one file (empty when
// nothing). unusable, when given, receives the words for every run file
// whose name cannot be used (a blank at either end, a character outside
// Windows-1252, a name that is not valid UTF-8 and so has no row), one line
// each (empty when none).
QString FillRunGrid(GridModel& grid, const QString& folder, QString* unusable = nullptr);

// Gives every row whose name equals a run of the open study (exactly,
// case-sensitive) the pink background.
void MarkStudyRuns(GridModel& grid);

bool IsMarked(const GridModel& grid, int row);
bool IsVersion1Row(const GridModel& grid, int row);
// Cell 1 less the blank the list puts before the name: the name as on disk.
QString RowName(const GridModel& grid, int row);

// What Select does with the selected rows, from the top: a marked row is
// never taken; a name a study entry cannot hold (a character outside
// Windows-1252, over 80 characters, a blank at either end) is not taken,
// and all such names are told in one message at the end; a version-1 row is converted first (at once, or
// after the question, as the settings say) and is taken only when its
// conversion succeeded; a name already taken is not taken twice. Returns
// the names taken, in row order.
std::vector<QString> TakeSelectedRuns(const GridModel& grid, const QString& folder);

}  // namespace SelectRuns

class frmSelectRuns : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    frmSelectRuns();

    void Form_Load() override;
    void FillRunGrid();
    bool IsVersion1Row(int row) const;
    void BtnSelect_Click();
    void BtnCancel_Click();
    void vaSelRuns_Click(int col, int row);
    void treSelectRuns_SelectionChange(const QString& folder, bool byUser);
    void cmdHelp_Click();
    void ArrangeControls();

    GridModel& Grid() { return vaSelRuns->Model(); }

    // Controls.
    FolderTree* treSelectRuns;
    GridView* vaSelRuns;
    QPushButton* BtnSelect;
    QPushButton* BtnCancel;
    QPushButton* cmdHelp;

    // State, reset at each opening.
    QString BrowsedFolder;
    bool LoadDone = false;
    bool SelectPressed = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Form_Unload() override;
};
