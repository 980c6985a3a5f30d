#pragma once
// The counter-file chooser "Select ZKD Data": the counter data files of any
// folder, each with its date and studies, and the studies of the file in
// focus. Select hands the file over to the counter flow in FieldDataPath,
// ZKDFileName (the base name of the file on disk), ZKDFileExt (its
// extension as on disk) and ZKDFileReady; every other way out leaves
// ZKDFileReady false. A folder the settings cannot hold is refused with a
// message.
//
// Opened with WindowRegistry::ShowModal<frmUploadSelectZKD>() by
// modUpload::ProcessZKDData. The listing work is ZkdFileList's.

#include "platform/Grid.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QString>

class FolderTree;
class QGroupBox;
class QPushButton;

namespace UploadSelectZKD {
inline constexpr int kHelpContext = 41;
}

class frmUploadSelectZKD : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    frmUploadSelectZKD();

    void Form_Load() override;
    void Form_Unload() override;
    void FillFileList();
    void FillStudyInfo(int row);
    void ClearGrids();
    void treZKDPath_SelectionChange(const QString& folder, bool byUser);
    void vaSelZKDFile_Click(int col, int row);
    void BtnSelect_Click();
    void BtnCancel_Click();
    void cmdHelp_Click();
    void ArrangeControls();

    GridModel& Files() { return vaSelZKDFile->Model(); }
    GridModel& Studies() { return vaStudyInfo->Model(); }

    // Controls.
    QGroupBox* Frame1;
    FolderTree* treZKDPath;
    GridView* vaSelZKDFile;
    QGroupBox* FrFileDetails;
    GridView* vaStudyInfo;
    QPushButton* BtnSelect;
    QPushButton* BtnCancel;
    QPushButton* cmdHelp;

    // State.
    QString BrowsePath;
    bool FormLoaded = false;
    bool SelectPressed = false;
};
