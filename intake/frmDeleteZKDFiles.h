#pragma once
// The counter-file clean-up "Select ZKD Data Files To Delete": the counter
// data files of the field data folder with their studies. Marking a file
// (Delete Selected File, or a double click in the file grid) only takes it
// off the list; Ok deletes the marked files and the temporary files that
// saves killed in the middle left in the folder; Cancel or any other close
// deletes nothing.
//
// Opened with WindowRegistry::ShowModal<frmDeleteZKDFiles>() by the main
// window's Utilities menu. The work is done by the plain functions of
// namespace DeleteZKDFiles and ZkdFileList.

#include "platform/Grid.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QGroupBox;
class QPushButton;

namespace DeleteZKDFiles {

inline constexpr int kHelpContext = 56;

// " 3 Files in Field Data Path: /data/Field/"
QString FileCountCaption(int count, const QString& folder);

// Takes the active row's file off the list and appends its name on disk to
// pending. A row out of range or without a file (an empty list) is left
// alone and false returned. Afterwards the active cell stands on the row
// that took the removed one's place, or on the new last row.
bool MarkActiveRow(GridModel& files, QStringList& pending);

// A click on the header of column 1 sorts by columns 1, 2, 3; of column 2
// by 2, 3, 1; any other column does nothing.
void SortOnHeader(GridModel& files, int col);

// Deletes folder + each pending name, in order, then the folder's leftover
// temporaries of killed saves (FilePaths::RemoveLeftoverTemporaries). Only
// ordinary files (or links) of the folder itself are touched; every failure
// is passed over.
void DeletePending(const QString& folder, const QStringList& pending);

}  // namespace DeleteZKDFiles

class frmDeleteZKDFiles : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    frmDeleteZKDFiles();

    void Form_Load() override;
    void FillFileList();
    void FillStudyInfo(int row);
    void ShowFileCount(int count);
    void vaSelZKDFile_Click(int col, int row);
    void vaSelZKDFile_DblClick(int col, int row);
    void btnDeleteSelected_Click();
    void BtnOk_Click();
    void BtnCancel_Click();
    void cmdHelp_Click();
    void ArrangeControls();

    GridModel& Files() { return vaSelZKDFile->Model(); }
    GridModel& Studies() { return vaStudyInfo->Model(); }

    // Controls.
    QGroupBox* frBorder;
    QGroupBox* frZKDFiles;
    GridView* vaSelZKDFile;
    QPushButton* btnDeleteSelected;
    QGroupBox* FrFileDetails;
    GridView* vaStudyInfo;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    QPushButton* cmdHelp;

    // State, reset at each opening.
    QString BrowsePath;
    QStringList PendingDeletes;  // names on disk, in the order marked
    bool DeleteDone = false;
};
