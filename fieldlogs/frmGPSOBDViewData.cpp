// The combined GPS+OBD-II point window.

#include "fieldlogs/frmGPSOBDViewData.h"

#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointsToRuns.h"
#include "fieldlogs/PointGridLoad.h"
#include "platform/Prompts.h"
#include "workspace/ModMain.h"

#include <QEvent>
#include <QKeyEvent>

frmGPSOBDViewData::frmGPSOBDViewData()
    : PointGridWindow(PointGridColumns::PointGrid::GpsObd, QStringLiteral("GPS-OBD Data")) {
    vaData = grid_;
    frGPSData = frData;
    // The window sees key presses before the control that has the focus.
    for (QWidget* w : findChildren<QWidget*>()) watchKeys(w);
    GridModel& g = Points();
    auto count = [this] { ++changes_; };
    connect(&g, &QAbstractItemModel::dataChanged, this, count);
    connect(&g, &QAbstractItemModel::rowsRemoved, this, count);
    connect(&g, &QAbstractItemModel::rowsInserted, this, count);
    connect(&g, &QAbstractItemModel::modelReset, this, count);
}

void frmGPSOBDViewData::watchKeys(QWidget* w) { w->installEventFilter(this); }

bool frmGPSOBDViewData::eventFilter(QObject* watched, QEvent* event) {
    // Acted on once, at the control that has the focus (a key it does not
    // take travels on through its parents).
    if (event->type() == QEvent::KeyPress && watched == focusWidget()) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1) Form_KeyPress(text.at(0).unicode());
    }
    return PointGridWindow::eventFilter(watched, event);  // never consumed
}

void frmGPSOBDViewData::keyPressEvent(QKeyEvent* e) {
    // Keys with no child in focus reach the window itself.
    const QWidget* focus = focusWidget();
    if ((!focus || focus == this) && e->text().size() == 1) Form_KeyPress(e->text().at(0).unicode());
    PointGridWindow::keyPressEvent(e);
}

void frmGPSOBDViewData::Form_KeyPress(int keyAscii) {
    if (keyAscii != 'H' && keyAscii != 'h') return;
    // Repeats until no speed is marked missing. A repetition that changes
    // nothing in the grid and does not move the search would be repeated
    // for ever (a gap too long to fill), so the loop ends there too; and
    // never more often than there are rows.
    long guard = static_cast<long>(Points().MaxRows()) + 1;
    do {
        const long changesBefore = changes_;
        const int startBefore = SearchStartRow;
        FixAllMode = true;
        btnFindMissingData_Click();
        btnCalcSpeed_Click();
        FixAllMode = false;
        if (OkColour() == PointWindows::kOkClear) break;
        if (changes_ == changesBefore && SearchStartRow == startBefore) break;
    } while (--guard > 0);
}

void frmGPSOBDViewData::LoadSource() {
    TakeLoadResult(PointGridLoad::LoadGpsObdFile(Points(), modMain::GPSOBDDataPath,
                                                 modMain::GPSOBDFileName));
}

void frmGPSOBDViewData::PrepareAfterLoad() {
    GridModel& g = Points();
    PointGridRepair::SortPoints(g, PointGridColumns::PointGrid::GpsObd);
    PointGridRepair::FillMissingSeconds(g, PointGridColumns::PointGrid::GpsObd);
    PointGridRepair::RepairState st = RepairStateNow();
    PointGridRepair::ColourRuns(g, st);
    KeepRepairState(st);
}

bool frmGPSOBDViewData::ConvertAndSave() {
    // Every run into the temporary runs folder, then the point file written
    // back from the grid; failures have been told, and the runs written
    // stay for the filing screen, so the window closes either way.
    PointsToRuns::FinishGpsObdGrid(Points(), Prefix, Header);
    return true;
}

bool& frmGPSOBDViewData::ReadyFlag() const { return modMain::GPSOBDDataReady; }
QString frmGPSOBDViewData::SourceFolder() const { return modMain::GPSOBDDataPath; }
QString frmGPSOBDViewData::SourceName() const { return modMain::GPSOBDFileName; }
