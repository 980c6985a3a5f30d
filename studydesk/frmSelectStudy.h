#pragma once
// frmSelectStudy: the study chooser ("Korvane - Select Study"). A folder
// tree, the studies of the chosen folder with their creation date and run
// count, and the notes and run titles of the selected study, which follow
// the selection however it moves. Select opens the study of the selected
// row; Cancel puts the name and folder back.

#include "platform/FolderTree.h"
#include "platform/Grid.h"
#include "platform/WindowRegistry.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

class frmSelectStudy : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    explicit frmSelectStudy(QWidget* parent = nullptr);

    void Form_Load() override;
    void FillStudyGrid();
    void FillStudyDetails();
    void ShowStudyDetails(const QString& name);
    void vaSelStudy_Click(int col, int row);
    // The selection moved by a key, a click or the program.
    void vaSelStudy_ActiveCellChanged(int col, int row);
    // The notes and run titles of the selected row's study; none without a
    // selected row.
    void ShowSelectedStudyDetails();
    void vaSelStudy_DblClick(int col, int row);
    void BtnOk_Click();
    void BtnCancel_Click();
    void ChkBoxShowDetails_Click();
    void treStudyFiles_SelectionChange(const QString& folder, bool byUser);
    void cmdHelp_Click();
    void ArrangeControls();

    GridModel& StudyGrid();

    QString BrowsedFolder;
    bool LoadDone = false;
    QString SavedStudyGroupPath;
    QString SavedStudyName;

    QGroupBox* frSelectStudy;
    FolderTree* treStudyFiles;
    GridView* vaSelStudy;
    QGroupBox* FrStudyDetails;
    QLabel* LblStudyNotes;
    QListWidget* ListBoxRunTitles;
    QCheckBox* ChkBoxShowDetails;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    QPushButton* cmdHelp;

private:
    bool fillingGrid_ = false;  // FillStudyGrid shows the details once at its end
    int shownRow_ = -1;         // the row whose study the details show (0: none)
};
