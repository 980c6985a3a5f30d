#pragma once
// The runs already filed in one study group: the group named in the filing
// screen's study-group box. Read-only; OK closes it.

#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QString>

class GridView;
class GridModel;
class QGroupBox;
class QPushButton;

class frmUploadRunList : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    explicit frmUploadRunList(QWidget* parent = nullptr);

    void Form_Load() override;
    void FillRunList();
    void ArrangeControls();
    void BtnUploadOk_Click();

    GridModel& Runs();
    QString Folder;  // the group's folder; empty when the group names none

    QGroupBox* frRunList;
    GridView* vaShowRuns;
    QPushButton* BtnUploadOk;
};
