// The point windows' shared shell.

#include "fieldlogs/PointGridWindow.h"

#include "platform/BusyCursor.h"
#include "platform/FilePaths.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "platform/SpreadsheetExport.h"
#include "platform/Twips.h"
#include "workspace/ModMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>

namespace PointWindows {

Layout LayoutForScreen(int screenWidthPixels, bool combined) {
    Layout l{};
    int dateTitleLeft = 7920, okLeft = 3840;
    l.windowWidth = 10044;
    l.windowHeight = 8556;
    if (screenWidthPixels >= 800 && screenWidthPixels <= 1023) {
        l.windowWidth = 8988;
        l.windowHeight = 5928;
        dateTitleLeft = 6840;
        okLeft = 3000;
    } else if (screenWidthPixels >= 1280 && screenWidthPixels <= 1599) {
        l.windowWidth = 12092;
        l.windowHeight = 10604;
        dateTitleLeft = 9968;
        okLeft = 4864;
    }
    const int frameLeft = combined ? 0 : 120;
    l.helpLeft = combined ? 120 : 240;
    l.frameHeight = l.windowHeight - 2424;
    l.frameWidth = l.windowWidth - 336;
    l.gridHeight = l.frameHeight - 360;
    l.gridWidth = l.frameWidth - 240;
    l.dateTitleLeft = dateTitleLeft;
    l.dateLeft = dateTitleLeft + 1080;
    l.optionsTop = l.windowHeight - 1980;
    l.optionsLeft = frameLeft + l.frameWidth - 2772;
    l.helpTop = l.windowHeight - 900;
    l.okLeft = okLeft;
    l.okTop = l.helpTop - 120;
    l.cancelLeft = l.okLeft + 1320;
    l.cancelTop = l.okTop;
    l.deleteTop = l.helpTop;
    l.deleteLeft = l.helpLeft + 1150;
    l.exportTop = l.helpTop - 480;
    l.exportLeft = l.helpLeft;
    return l;
}

}  // namespace PointWindows

namespace {

constexpr auto& px = Drawing::TwipsToPixels;

}  // namespace

PointGridWindow::PointGridWindow(PointGridColumns::PointGrid grid, const QString& caption)
    : gridKind_(grid), combined_(grid == PointGridColumns::PointGrid::GpsObd) {
    setWindowTitle(caption);
    setModal(true);
    Palette::FillBackground(this, Palette::kLightGrey);

    lblStudyNameTitle = new QLabel(QStringLiteral(" Name "), this);
    lblStudyName = new QLabel(QStringLiteral(" Name "), this);
    lblStudyDateTitle = new QLabel(QStringLiteral(" Study Date"), this);
    lblStudyDate = new QLabel(QStringLiteral(" Date"), this);
    for (QLabel* title : {lblStudyNameTitle, lblStudyDateTitle}) {
        Palette::FillBackground(title, Palette::kMidBlue);
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, pal.color(QPalette::HighlightedText));
        title->setPalette(pal);
    }
    Palette::FillBackground(lblStudyName, Palette::kLightCyan);
    Palette::FillBackground(lblStudyDate, Palette::kLightCyan);

    frData = new QGroupBox(this);
    grid_ = new GridView(frData);
    frMissingSpeedOptions = new QGroupBox(QStringLiteral("Missing Speed Options"), this);
    btnFindMissingData = new QPushButton(QStringLiteral("Find Next Missing Speed"), frMissingSpeedOptions);
    btnCalcSpeed = new QPushButton(QStringLiteral("Calculate Speed"), frMissingSpeedOptions);
    btnFindAndFixAll = new QPushButton(QStringLiteral("Find and Fix All Speeds"), frMissingSpeedOptions);
    btnExport2Excel = new QPushButton(QStringLiteral("Export"), this);
    btnExport2Excel->setToolTip(QStringLiteral("Export gps data to Excel spreadsheet"));
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    btnDeleteRow = new QPushButton(QStringLiteral("Delete Row"), this);
    BtnOk = new QPushButton(QStringLiteral("Ok"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* b : {btnFindMissingData, btnCalcSpeed, btnFindAndFixAll, btnExport2Excel,
                           cmdHelp, btnDeleteRow, BtnOk, BtnCancel})
        b->setAutoDefault(false);

    PointGridColumns::SetUpColumns(Points(), grid);
    Points().SetMaxRows(0);

    connect(btnFindMissingData, &QPushButton::clicked, this, [this] { btnFindMissingData_Click(); });
    connect(btnCalcSpeed, &QPushButton::clicked, this, [this] { btnCalcSpeed_Click(); });
    connect(btnFindAndFixAll, &QPushButton::clicked, this, [this] { btnFindAndFixAll_Click(); });
    connect(btnExport2Excel, &QPushButton::clicked, this, [this] { btnExport2Excel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(btnDeleteRow, &QPushButton::clicked, this, [this] { btnDeleteRow_Click(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOk_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancel_Click(); });

    // A speed the user types in (or empties) changes what is missing.
    connect(&Points(), &GridModel::CellEdited, this, [this](int col, int row) {
        PointGridRepair::MarkEditedCell(Points(), gridKind_, col, row);
        RefreshOkColour();
    });

    placeDesigned();
    SetOkColour(PointWindows::kOkClear);
}

PointGridWindow::~PointGridWindow() = default;

void PointGridWindow::placeDesigned() {
    // Designed places that SizeToScreen leaves alone.
    const int labelTop = combined_ ? 0 : 120;
    lblStudyNameTitle->setGeometry(px(combined_ ? 0 : 120), px(labelTop), px(612), px(252));
    lblStudyName->setGeometry(px(combined_ ? 840 : 960), px(labelTop), px(3132), px(252));
    lblStudyDateTitle->setGeometry(px(combined_ ? 7800 : 7920), px(labelTop), px(972), px(252));
    lblStudyDate->setGeometry(px(combined_ ? 8880 : 9000), px(labelTop), px(852), px(252));
    frData->setGeometry(px(combined_ ? 0 : 120), px(combined_ ? 240 : 360), px(9732),
                        px(combined_ ? 6012 : 5892));
    grid_->setGeometry(px(120), px(240), px(9492), px(combined_ ? 5652 : 5532));
    frMissingSpeedOptions->setGeometry(px(combined_ ? 6960 : 7080), px(6360), px(2772), px(1332));
    btnFindMissingData->setGeometry(px(120), px(240), px(2532), px(252));
    btnCalcSpeed->setGeometry(px(120), px(600), px(2532), px(252));
    btnFindAndFixAll->setGeometry(px(120), px(960), px(2532), px(252));
    resize(px(combined_ ? 9828 : 9948), px(combined_ ? 7800 : 7836));
}

void PointGridWindow::SizeToScreen() {
    const PointWindows::Layout l = PointWindows::LayoutForScreen(modMain::ScreenWidthPixels, combined_);
    resize(px(l.windowWidth), px(l.windowHeight));
    frData->setGeometry(frData->x(), frData->y(), px(l.frameWidth), px(l.frameHeight));
    grid_->setGeometry(grid_->x(), grid_->y(), px(l.gridWidth), px(l.gridHeight));
    lblStudyDateTitle->move(px(l.dateTitleLeft), lblStudyDateTitle->y());
    lblStudyDate->move(px(l.dateLeft), lblStudyDate->y());
    frMissingSpeedOptions->move(px(l.optionsLeft), px(l.optionsTop));
    cmdHelp->setGeometry(px(l.helpLeft), px(l.helpTop), px(732), px(252));
    BtnOk->setGeometry(px(l.okLeft), px(l.okTop), px(852), px(372));
    BtnCancel->setGeometry(px(l.cancelLeft), px(l.cancelTop), px(852), px(372));
    btnDeleteRow->setGeometry(px(l.deleteLeft), px(l.deleteTop), px(1212), px(252));
    btnExport2Excel->setGeometry(px(l.exportLeft), px(l.exportTop), px(732), px(252));
}

void PointGridWindow::Form_Load() {
    MaxGapRows = 10;
    SearchStartRow = 1;
    CancelRequested = false;
    FixAllRunning = false;
    FixAllMode = false;
    EndReached = false;
    UnfilledSeconds = 0;
    LeftOut = PointGridRepair::LeftOutPoints{};
    OkCompleted = false;
    activated_ = false;
    SourceLoaded = true;
    Prefix = PointFiles::PointFilePrefix{};
    Header = PointFiles::PointFileHeader{};
    LoadedFrom.clear();
    // A window opened again starts from an empty grid: rows of an earlier
    // source must never be shown (or turned into runs) for this one.
    Points().SetMaxRows(0);
    lblStudyName->setText(QStringLiteral(" Name "));
    lblStudyDate->setText(QStringLiteral(" Date"));
    SetOkColour(PointWindows::kOkClear);
    SizeToScreen();
}

void PointGridWindow::Form_Unload() {
    // Any close but the one a completed Ok makes is a Cancel.
    if (!OkCompleted) ReadyFlag() = false;
}

bool PointGridWindow::Form_Activate() {
    if (activated_) return true;
    activated_ = true;
    SourceLoaded = true;
    loadText_.clear();
    noPointsText_.clear();
    preparedText_.clear();
    {
        // A day of points takes a moment: the wait cursor meanwhile, and the
        // grid painted once, when it is ready.
        const BusyCursor busy;
        GridModel& g = Points();
        const bool redraw = g.Redraw();
        g.SetRedraw(false);
        LoadSource();
        // A source that gave no point leaves nothing to show or convert:
        // the window says why, or that it holds no points, and closes.
        if (g.MaxRows() == 0) {
            SourceLoaded = false;
            if (loadText_.isEmpty()) loadText_ = noPointsText_;
        }
        if (SourceLoaded) PrepareAfterLoad();
        g.SetRedraw(redraw);
    }
    if (!loadText_.isEmpty()) Prompts::MsgBox(loadText_, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
    if (!SourceLoaded) return false;
    if (!preparedText_.isEmpty())
        Prompts::MsgBox(preparedText_, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
    return true;
}

void PointGridWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous() || activated_) return;
    if (!Form_Activate()) {
        // Nothing to show: close through Cancel once the show has finished
        // (a dialog closed while it is being shown would leave its modal loop
        // waiting).
        QMetaObject::invokeMethod(this, [this] { BtnCancel_Click(); }, Qt::QueuedConnection);
    }
}

void PointGridWindow::TakeLoadResult(const PointGridLoad::LoadResult& r) {
    if (r.labelsSet) {
        lblStudyName->setText(r.studyName);
        if (r.sourceLoaded) lblStudyDate->setText(r.studyDate);
    }
    SourceLoaded = r.sourceLoaded;
    // Told once the load is over (Form_Activate).
    loadText_ = PointGridLoad::LoadText(r);
    noPointsText_ = PointGridLoad::NoPointsText(r);
    if (r.sourceLoaded) {
        Prefix = r.prefix;
        Header = r.header;
    }
}

QString PointGridWindow::ExportPath() const {
    return FilePaths::BuildPath(FilePaths::WithSlash(SourceFolder()), SourceName(), QStringLiteral(".xls"))
        .value_or(QString());
}

void PointGridWindow::btnExport2Excel_Click() {
    const QString path = ExportPath();
    bool ok = false;
    if (!path.isEmpty()) {
        const BusyCursor busy;
        ok = SpreadsheetExport::WriteXls(path, Points(), QString()).ok();
    }
    if (ok) {
        Prompts::MsgBox(QStringLiteral("Excel File Successfully Exported."));
    } else {
        Prompts::Beep();
        Prompts::MsgBox(QStringLiteral("Problem Exporting File. Contact Technical Support."));
    }
}

void PointGridWindow::BtnOk_Click() {
    // The window must not close under a running Find and Fix All.
    if (FixAllRunning) return;
    {
        const BusyCursor busy;  // a day's runs and point file
        if (!ConvertAndSave()) return;
    }
    OkCompleted = true;
    accept();
}

void PointGridWindow::BtnCancel_Click() {
    ReadyFlag() = false;
    CancelRequested = true;
    // While Find and Fix All runs, it reads CancelRequested after each step
    // and closes the window itself.
    if (!FixAllRunning) QDialog::reject();
}

void PointGridWindow::reject() { BtnCancel_Click(); }

void PointGridWindow::closeEvent(QCloseEvent* e) {
    if (OkCompleted) {
        QDialog::closeEvent(e);
        return;
    }
    // The title bar's close is Cancel.
    ReadyFlag() = false;
    CancelRequested = true;
    if (FixAllRunning) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void PointGridWindow::cmdHelp_Click() { modMain::ShowHelp(PointWindows::kHelpContext); }

void PointGridWindow::SetOkColour(std::uint32_t bgr) {
    okColour_ = bgr;
    const QColor c = Grid::ColourFromBgr(bgr);
    BtnOk->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

// ---- missing-speed repair and row deletion -----------------------------
// The repair steps work on Points() and the window members above. While
// Find and Fix All runs, the other repair buttons, Delete Row and Ok do
// nothing: the loop owns the grid until it ends.

PointGridRepair::RepairState PointGridWindow::RepairStateNow() const {
    PointGridRepair::RepairState st;
    st.SearchStartRow = SearchStartRow;
    st.MaxGapRows = MaxGapRows;
    st.CancelRequested = CancelRequested;
    st.FixAllRunning = FixAllRunning;
    st.FixAllMode = FixAllMode;
    st.EndReached = EndReached;
    st.UnfilledSeconds = UnfilledSeconds;
    st.OkColour = okColour_;
    return st;
}

void PointGridWindow::KeepRepairState(const PointGridRepair::RepairState& st) {
    SearchStartRow = st.SearchStartRow;
    MaxGapRows = st.MaxGapRows;
    CancelRequested = CancelRequested || st.CancelRequested;
    FixAllRunning = st.FixAllRunning;
    FixAllMode = st.FixAllMode;
    EndReached = st.EndReached;
    UnfilledSeconds = st.UnfilledSeconds;
    if (st.OkColour != okColour_) SetOkColour(st.OkColour);
}

void PointGridWindow::PrepareRows() {
    PointGridRepair::RepairState st = RepairStateNow();
    const PointGridRepair::SecondsResult prepared = PointGridRepair::PrepareLoadedGrid(Points(), gridKind_, st);
    KeepRepairState(st);
    LeftOut = prepared.leftOut;
    preparedText_ = PointGridRepair::PreparedRowsText(prepared);
}

void PointGridWindow::RefreshOkColour() {
    // Find and Fix All sets the colour itself when it ends.
    if (FixAllRunning) return;
    PointGridRepair::RepairState st = RepairStateNow();
    PointGridRepair::SetOkColourFromGrid(Points(), gridKind_, st);
    KeepRepairState(st);
}

void PointGridWindow::btnFindMissingData_Click() {
    if (FixAllRunning) return;
    PointGridRepair::RepairState st = RepairStateNow();
    if (gridKind_ == PointGridColumns::PointGrid::GpsObd)
        PointGridRepair::FindNextMissingGpsOrNoFix(Points(), st);
    else
        PointGridRepair::FindNextMissingSpeed(Points(), gridKind_, st);
    KeepRepairState(st);
}

void PointGridWindow::btnCalcSpeed_Click() {
    if (FixAllRunning) return;
    PointGridRepair::RepairState st = RepairStateNow();
    PointGridRepair::CalcMissingSpeeds(Points(), gridKind_, st);
    KeepRepairState(st);
}

void PointGridWindow::btnFindAndFixAll_Click() {
    if (FixAllRunning) return;
    PointGridRepair::RepairState st = RepairStateNow();
    FixAllRunning = true;
    // The wait cursor over the window while the loop runs, but not over
    // Cancel, which still works: pending events run after each step, and
    // Cancel sets CancelRequested here.
    setCursor(Qt::WaitCursor);
    BtnCancel->setCursor(Qt::ArrowCursor);
    // The grid moves to each gap as the loop goes, but is shown (and Cancel
    // looked at) after the first step and then only every
    // kFixAllShowEveryMs: painting the window at every step would take most
    // of the loop's time.
    QElapsedTimer sinceShown;
    const bool cancelled = PointGridRepair::FindAndFixAll(Points(), gridKind_, st, [&] {
        if (sinceShown.isValid() && sinceShown.elapsed() < PointWindows::kFixAllShowEveryMs) return;
        if (st.OkColour != OkColour()) SetOkColour(st.OkColour);
        QCoreApplication::processEvents();
        st.CancelRequested = st.CancelRequested || CancelRequested;
        sinceShown.start();
    });
    unsetCursor();
    BtnCancel->unsetCursor();
    KeepRepairState(st);
    FixAllRunning = false;
    if (cancelled) BtnCancel_Click();  // clears the ready flag and closes
}

void PointGridWindow::btnDeleteRow_Click() {
    if (FixAllRunning) return;
    PointGridRepair::RepairState st = RepairStateNow();
    PointGridRepair::DeleteActiveRow(Points(), gridKind_, st);
    KeepRepairState(st);
}
