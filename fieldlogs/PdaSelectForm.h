#pragma once
// The window both Pocket PC choosers share: the offer to copy the logger's
// database from the handheld, the folder tree, the database list and
// Select / Cancel / Help. frmGPSPDASelect and frmOBDPDASelect give it their
// logger.
//
// Opening (Form_Load): the hand-over folder becomes the field data folder,
// the transfer alert is asked, on Yes the database is copied, the folder is
// listed. Select hands the active row over; any other close counts as
// Cancel and clears the ready flag.

#include "fieldlogs/PdaChooser.h"
#include "platform/Grid.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QString>

class FolderTree;
class QGroupBox;
class QPushButton;

class PdaSelectForm : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    explicit PdaSelectForm(PdaChooser::Logger logger);

    void Form_Load() override;
    void Form_Unload() override;

    void CopyDatabaseFromPDA();
    void DelayXMsec(int ms) { PdaChooser::DelayXMsec(ms); }
    void FillFileGrid();
    void ClearFileGrid();
    void SizeFormToScreen();
    void Tree_SelectionChange(const QString& folder, bool byUser);
    void BtnSelect_Click();
    void BtnCancel_Click();
    void cmdHelp_Click();

    GridModel& Files() { return grid->Model(); }
    PdaChooser::Logger LoggerKind() const { return logger_; }

    // Controls.
    QGroupBox* Frame1;
    FolderTree* tree;
    GridView* grid;
    QPushButton* BtnSelect;
    QPushButton* BtnCancel;
    QPushButton* cmdHelp;

    // State.
    QString CurrentFolder;
    bool Loaded = false;
    bool SelectPressed = false;

private:
    PdaChooser::Logger logger_;
};
