#pragma once
// The filing screen: the runs in the temporary runs folder, renamed by a
// template, deleted, or moved into a study group under the study-group
// root. The last window of every import flow; modal.
//
// Results for the flow: OK sets modMain::UploadDone and makes
// modMain::CurrentStudyName "blank"; Cancel and every other close leave
// UploadDone False. What was done to run files stays either way.

#include "intake/Filing.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QString>

class FolderTree;
class GridView;
class GridModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmUploadData : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    explicit frmUploadData(QWidget* parent = nullptr);

    void Form_Load() override;
    void Form_Unload() override;

    // Handlers.
    void BtnEditTemplate_Click();
    void btnRename_Click();
    void BtnDelete_Click();
    void btnMoveRuns_Click();
    void btnStudyGroupDetails_Click();
    void TxtStudyGroup_LostFocus();  // also Enter in the box
    void treSDFPath_SelectionChange(const QString& folder, bool byUser);
    void BtnUploadOk_Click();
    void btnUploadCancel_Click();
    void cmdHelp_Click();

    void FillRunList();
    void ArrangeControls();

    // Window state.
    QString SelectedGroupPath;  // ends with '/'
    bool TreeReady = false;
    Filing::RenameState Renaming;
    GridModel& Runs();

    // Controls.
    QPlainTextEdit* txtQuickDirections;
    QGroupBox* frQuickDirections;
    QGroupBox* frTemplate;
    QLabel* lblBaseName;
    QLineEdit* txtTemplateBaseName;
    QLabel* lblDir;
    QLineEdit* txtTemplateDir;
    QLabel* lblRunNumber;
    QLineEdit* txtTemplateRunNumber;
    QPushButton* BtnEditTemplate;
    QGroupBox* frRunList;
    GridView* vaSelRuns;
    QPushButton* btnRename;
    QPushButton* BtnDelete;
    QGroupBox* frStudyGroups;
    FolderTree* treSDFPath;
    QGroupBox* frCurrentStudyGroup;
    QLineEdit* TxtStudyGroup;
    QPushButton* btnStudyGroupDetails;
    QPushButton* btnMoveRuns;
    QPushButton* BtnUploadOk;
    QPushButton* btnUploadCancel;
    QPushButton* cmdHelp;

protected:
    void reject() override;  // Escape and the window's close box: Cancel

private:
    void ShowRenameState();
    // The open study's group when it lies under the study-group root, else
    // the root: where the tree starts, and the study's folder after OK.
    static QString StartingGroup();
    bool okPressed_ = false;
};
