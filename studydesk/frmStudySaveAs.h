#pragma once
// The save-as dialog "Save Study": saves the open study under a new name in
// any study group below the study-group root, can create a new group, and
// brings the study's run files along into the group.
//
// The main window opens it with WindowRegistry::ShowModal<frmStudySaveAs>()
// after storing its fields into the study. On a successful "Ok" the dialog
// calls StudySaveAs::ShowInMainWindow (which the main window sets once) with
// the new study name and the caption for its study-details frame;
// frmStudySaveAs::Saved() tells afterwards whether the study was saved.
//
// The work is done by the plain functions of namespace StudySaveAs, which
// the tests call without any window.

#include "platform/Grid.h"
#include "platform/WindowRegistry.h"
#include "workspace/Records.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class FolderTree;
class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace StudySaveAs {

inline constexpr int kHelpContext = 60;
inline constexpr int kStudyNameCapacity = 32;  // the study header's StudyName

// Set by the main window: shows the new study name in its name box and the
// caption (" Study Group: " and the group's name) on its details frame.
inline std::function<void(const QString& studyName, const QString& detailsCaption)>
    ShowInMainWindow;

// The root test at opening: a study folder that does not lie below the
// study-group root (or none at all) becomes the root. Returns the folder.
QString RootTest();

// The Study Group box's text for a folder: its path below the root, empty
// for the root itself and for a folder outside the root.
QString GroupBoxText(const QString& folder);

// The ordinary ".ld2" files of the folder, by name, without the extension.
std::vector<QString> ListStudyNames(const QString& folder);

struct StudySummary {
    bool ok = false;
    StudyHeader header;
    std::vector<QString> runNames;  // 1..NumRuns
};
// Reads a listed study without touching the open one.
StudySummary ReadSummary(const QString& folder, const QString& name);

void SetUpGrid(GridModel& grid);
// One row per study of the folder: " " & name, created date, run count
// (blank cells when the study cannot be read).
void FillStudyGrid(GridModel& grid, const QString& folder);

enum class GroupResult { Unchanged, Exists, Refused, Created, Failed };
// Creates the study group typed into the Study Group box (a path below the
// root, such as "North" or "North/Sub", each part a valid name) and makes
// it the browsed folder. The root itself when the text is empty. Tells the
// user when the group exists already, the name is refused or the folder
// cannot be made.
GroupResult CreateStudyGroup(const QString& text, QString& browsedFolder);

// The open study's own file: the one it was loaded from or last saved to in
// this session. A file that merely carries its name is another study's.
bool IsOpenStudyFile(const QString& path);
// Whether the open study may be written as <folder><name>.ld2: yes when
// nothing is there, or when that is its own file as this window read or last
// wrote it (or its own file is gone); its own file written since by another
// window only when the user answers Yes to "The study ... was changed outside
// this window ... Replace it with this window's study?"; another study's file
// only when the user answers Yes to "Another study named ... Do you want to
// replace that study with this one?". Both questions default to No.
bool MayWriteStudyFile(const QString& folder, const QString& name);

// What "Ok" saves: the open study as <folder><name>.ld2, after every one of
// its run files is present in the folder (copied from openingFolder where
// missing). A different run file of the same name already in the folder
// stops the save, and so does No to replacing another study's file of that
// name (MayWriteStudyFile). Only when everything succeeded do Study.StudyName,
// CurrentStudyName and CurrentStudyGroupPath change; otherwise the user is
// told what failed and the run files copied by this save are removed again.
[[nodiscard]] bool SaveStudyAs(const QString& folder, const QString& nameText,
                               const QString& openingFolder);

}  // namespace StudySaveAs

class frmStudySaveAs : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    frmStudySaveAs();

    void Form_Load() override;
    void FillStudyGrid();
    void FillStudyDetails();
    void ShowStudyDetails(const QString& name);
    void vaSelStudy_Click(int col, int row);
    void vaSelStudy_DblClick(int col, int row);
    void ChkBoxShowDetails_Click();
    void TxtNewStudyName_KeyPress(int keyAscii);
    void TxtNewStudyName_DblClick();
    void TxtStudyGroup_KeyPress(int keyAscii);
    void TxtStudyGroup_LostFocus();
    void treStudyPath_SelectionChange(const QString& folder, bool byUser);
    void BtnOk_Click();
    void BtnCancel_Click();
    void cmdHelp_Click();
    void ArrangeControls();

    GridModel& Grid() { return vaSelStudy->Model(); }
    bool Saved() const { return saved_; }

    // Controls.
    FolderTree* treStudyPath;
    GridView* vaSelStudy;
    QGroupBox* FrStudyList;
    QGroupBox* FrStudyName;
    QLineEdit* TxtNewStudyName;
    QGroupBox* FrStudyGroupPath;
    QLineEdit* TxtStudyGroup;
    QGroupBox* FrStudyDetails;
    QLabel* LblNotesTitle;
    QLabel* LblStudyNotes;
    QLabel* LblRunTitles;
    QListWidget* ListBoxRunTitles;
    QCheckBox* ChkBoxShowDetails;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    QPushButton* cmdHelp;

    // State, reset at each opening.
    QString OpeningFolder;
    QString BrowsedFolder;
    bool LoadDone = false;
    StudySaveAs::StudySummary ListedStudy;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CommitStudyGroup();  // the box's group; false when it is not the browsed folder
    bool saved_ = false;
};
