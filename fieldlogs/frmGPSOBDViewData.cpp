// The combined GPS+OBD-II point window.

#include "fieldlogs/frmGPSOBDViewData.h"

#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointsToRuns.h"
#include "fieldlogs/PointGridLoad.h"
#include "platform/BusyCursor.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "workspace/ModMain.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

frmGPSOBDViewData::frmGPSOBDViewData()
    : PointGridWindow(PointGridColumns::PointGrid::GpsObd, QStringLiteral("GPS-OBD Data")) {
    vaData = grid_;
    frGPSData = frData;
    // The window sees key presses before the control that has the focus,
    // the grid's cell editor included (it is made only when a cell is
    // edited, so no filter on the controls made now would reach it).
    qApp->installEventFilter(this);
}

bool frmGPSOBDViewData::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text == QLatin1String("H") || text == QLatin1String("h")) {
            Form_KeyPress(text.at(0).unicode());
            return true;  // typed into a speed cell it would read as 0
        }
    }
    return PointGridWindow::eventFilter(watched, event);
}

void frmGPSOBDViewData::finishCellEdit() {
    // Editors are children of the grid's viewport while they are open.
    QAbstractItemDelegate* delegate = vaData->itemDelegate();
    for (QWidget* editor : vaData->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (editor->isHidden()) continue;
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void frmGPSOBDViewData::Form_KeyPress(int keyAscii) {
    if (keyAscii != 'H' && keyAscii != 'h') return;
    // Find and Fix All owns the grid while it runs.
    if (FixAllRunning) return;
    finishCellEdit();
    PointGridRepair::RepairState st = RepairStateNow();
    {
        const BusyCursor busy;  // the whole grid, with no input meanwhile
        PointGridRepair::RepeatFindAndCalc(Points(), st);
    }
    KeepRepairState(st);
}

void frmGPSOBDViewData::LoadSource() {
    TakeLoadResult(PointGridLoad::LoadGpsObdFile(Points(), modMain::GPSOBDDataPath,
                                                 modMain::GPSOBDFileName));
    LoadedFrom = FilePaths::BuildPath(FilePaths::WithSlash(modMain::GPSOBDDataPath),
                                      modMain::GPSOBDFileName, QStringLiteral(".ddf"))
                     .value_or(QString());
}

void frmGPSOBDViewData::PrepareAfterLoad() {
    PrepareRows();
}

bool frmGPSOBDViewData::ConvertAndSave() {
    // Every run into the temporary runs folder, then the point file written
    // back from the grid; failures have been told, and the runs written
    // stay for the filing screen, so the window closes either way.
    PointsToRuns::FinishGpsObdGrid(Points(), Prefix, Header, LoadedFrom);
    return true;
}

bool& frmGPSOBDViewData::ReadyFlag() const { return modMain::GPSOBDDataReady; }
QString frmGPSOBDViewData::SourceFolder() const { return modMain::GPSOBDDataPath; }
QString frmGPSOBDViewData::SourceName() const { return modMain::GPSOBDFileName; }
