// The temporary-run clean-up.

#include "intake/frmDeleteTempRuns.h"

#include "platform/FilePaths.h"
#include "platform/Palette.h"
#include "platform/RecordCodec.h"
#include "platform/Twips.h"
#include "workspace/ListTexts.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>

namespace DeleteTempRuns {

namespace {
// One space, put before each listed run name and before the count in the frame caption.
const QString kBlank = QStringLiteral(" ");
}

QString RunCountCaption(int count, const QString& folder) {
    return kBlank + QString::number(count) + QStringLiteral(" Runs in Temp Path: ") + folder;
}

// The header and width arrays are indexed c - 1 because grid columns start at 1 and row 0 is the
// header; kColFile (6) is both the column count and the last column, so the hidden file name sits
// at the far right.
void SetUpGrid(GridModel& grid) {
    grid.SetMode(Grid::Mode::Multi);
    grid.SetMaxCols(kColFile);
    const char* headers[] = {"Name", "Date", "Time", "Length", "Duration", "File"};
    const double widths[] = {20, 6, 6, 6, 6, 10};
    for (int c = 1; c <= kColFile; ++c) {
        grid.SetText(c, 0, QString::fromLatin1(headers[c - 1]));
        grid.SetColWidth(c, widths[c - 1]);
    }
    grid.SetColHidden(kColFile, true);
}

int FillTempRunList(GridModel& grid, const QString& folder, QString* listedOnce) {
    grid.SetRedraw(false);
    // Zero rows first, then exactly one row per listed run; the rows are filled in listing order
    // and sorted only afterwards.
    grid.SetMaxRows(0);
    const std::vector<FilePaths::ListedFile> runs = modMain::ListRunFiles(folder);
    grid.SetMaxRows(static_cast<int>(runs.size()));
    int row = 0;
    for (const FilePaths::ListedFile& run : runs) {
        ++row;
        const QString& name = run.stem;
        grid.SetText(1, row, kBlank + name);
        grid.SetText(kColFile, row, run.fileName);
        // A header that cannot be read leaves the row's cells blank, never
        // the figures of the run listed before it.
        if (!modMain::ReadRunFile(modMain::CurRun, folder, name, false)) continue;
        // h is the shared modMain::CurRun, which ReadRunFile has just filled; after the loop
        // CurRun holds the last header read.
        const RunHeader& h = modMain::CurRun;
        grid.SetText(2, row, ListTexts::ShortDateText(h.RunDate));
        grid.SetText(3, row, ListTexts::HourMinuteText(h.RunTime));
        // Length passes through modMain::FeetToUnits before it is shown; Duration is shown
        // unconverted.
        grid.SetText(4, row, QString::number(modMain::FeetToUnits(h.Length)));
        grid.SetText(5, row, QString::number(h.Duration));
    }
    // The default order is Date, then Name, then Time (columns 2, 1, 3); redraw stays off until
    // after the sort.
    modMain::SortGrid(grid, 2, 1, 3);
    grid.SetRedraw(true);
    // The text comes from the same runs list as the grid rows; telling the user is left to the
    // caller.
    if (listedOnce) *listedOnce = modMain::RunsListedOnceText(folder, runs);
    return grid.MaxRows();
}

void SortOnHeader(GridModel& grid, int col) {
    switch (col) {
    case 1: modMain::SortGrid(grid, 1, 2, 3); break;
    case 2: modMain::SortGrid(grid, 2, 3, 1); break;
    case 3: modMain::SortGrid(grid, 3, 1, 2); break;
    default: break;
    }
}

bool TakeSelectedRows(GridModel& grid, QStringList& pending) {
    // Returning false with nothing touched lets the caller skip redrawing the caption.
    if (grid.SelectedCount() == 0) return false;
    grid.SetRedraw(false);
    int row = 1;
    // Removing a row moves the next one into the same index, so row only advances past unselected
    // rows. Example: rows 1-4 with 2 and 3 selected: row 1 is kept, row 2 is taken (old 3 moves to
    // 2), row 2 is taken again, old 4 now at row 2 is kept, and the loop ends once the selected
    // count is 0.
    while (grid.SelectedCount() > 0 && row <= grid.MaxRows()) {
        if (grid.IsRowSelected(row)) {
            pending << grid.Text(kColFile, row);
            grid.RemoveRow(row);  // the next row moves up into this place
        } else {
            ++row;
        }
    }
    grid.SetRedraw(true);
    return true;
}

void DeletePending(const QString& folder, const QStringList& pending) {
    QStringList names;
    for (const QString& name : pending) {
        // Names come from the folder's own listing of run files.
        if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
            !FilePaths::HasExtension(name, modMain::kRunFileExt))
            continue;
        names << name;
    }
    // Only names that do not start with a dot, contain no '/' and carry the run-file extension are
    // passed to RemoveFiles; an empty pending list still makes the call, with no names.
    FilePaths::RemoveFiles(folder, names);
}

}  // namespace DeleteTempRuns

frmDeleteTempRuns::frmDeleteTempRuns() {
    setWindowTitle(QStringLiteral("Select Temp Runs To Delete"));
    setModal(true);
    Palette::FillBackground(this, Palette::kLightGrey);

    frRunList = new QGroupBox(this);
    vaSelRuns = new GridView(frRunList);
    BtnDelete = new QPushButton(QStringLiteral("Delete Selected Runs"), frRunList);
    btnSelectAll = new QPushButton(QStringLiteral("Select All"), frRunList);
    BtnOk = new QPushButton(QStringLiteral("Ok"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);

    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDelete_Click(); });
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAll_Click(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOk_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(&Grid(), &GridModel::Click, this,
            [this](int col, int row) { vaSelRuns_Click(col, row); });
}

void frmDeleteTempRuns::Form_Load() {
    // Names pending from an earlier opening are dropped, so each opening starts with nothing
    // marked.
    PendingDeletes.clear();
    Folder = modMain::TempRunsPath;
    DeleteTempRuns::SetUpGrid(Grid());
    FillTempRunList();
    ArrangeControls();
}

void frmDeleteTempRuns::FillTempRunList() {
    QString listedOnce;
    ShowRunCount(DeleteTempRuns::FillTempRunList(Grid(), Folder, &listedOnce));
    modMain::TellRunsListedOnce(listedOnce);
}

// Called after listing and after rows are taken off, so the caption shows the grid's current row
// count, not the number of runs still on disk.
void frmDeleteTempRuns::ShowRunCount(int count) {
    frRunList->setTitle(DeleteTempRuns::RunCountCaption(count, Folder));
}

void frmDeleteTempRuns::vaSelRuns_Click(int col, int row) {
    // Only a click on row 0, the header, does anything here; clicks on data rows are ignored by
    // this handler.
    if (row == 0) DeleteTempRuns::SortOnHeader(Grid(), col);
}

void frmDeleteTempRuns::BtnDelete_Click() {
    if (!DeleteTempRuns::TakeSelectedRows(Grid(), PendingDeletes)) return;
    ShowRunCount(Grid().MaxRows());
}

void frmDeleteTempRuns::btnSelectAll_Click() {
    for (int row = 1; row <= Grid().MaxRows(); ++row) Grid().SelectRow(row, true);
}

void frmDeleteTempRuns::BtnOk_Click() {
    // Rows still selected are taken off first so they join PendingDeletes; files are deleted only
    // here, and the list is cleared afterwards so no name is deleted twice.
    if (Grid().SelectedCount() > 0) BtnDelete_Click();
    DeleteTempRuns::DeletePending(Folder, PendingDeletes);
    PendingDeletes.clear();
    accept();
}

void frmDeleteTempRuns::BtnCancel_Click() {
    PendingDeletes.clear();
    reject();
}

void frmDeleteTempRuns::cmdHelp_Click() { modMain::ShowHelp(DeleteTempRuns::kHelpContext); }

void frmDeleteTempRuns::ArrangeControls() {
    constexpr auto& px = Drawing::TwipsToPixels;
    const int screen = modMain::ScreenWidthPixels;
    const int width = 6576;
    // Height in twips: 6736 for screens 800 to 1023 pixels wide, else 8000. Example at 1000
    // pixels: frameHeight 6736 - 120 - 1000 = 5616, gridHeight 5616 - 240 - 480 = 4896, the two
    // frame buttons at 240 + 4896 + 120 = 5256 inside the frame, Help at 120 + 5616 + 200 = 5936,
    // Ok and Cancel 120 higher at 5816.
    const int height = (screen >= 800 && screen <= 1023) ? 6336 + 400 : 8000;
    const int frameTop = 120, frameHeight = height - frameTop - 1000;
    const int gridTop = 240, gridHeight = frameHeight - gridTop - 480;
    const int deleteTop = gridTop + gridHeight + 120;
    const int helpTop = frameTop + frameHeight + 200;
    const int okTop = helpTop + 252 - 372;

    // The window is sized 400 twips shorter than height, while the button positions are computed
    // from the full height.
    resize(px(width), px(height - 400));
    frRunList->setGeometry(px(120), px(frameTop), px(6372), px(frameHeight));
    vaSelRuns->setGeometry(px(120), px(gridTop), px(6132), px(gridHeight));
    BtnDelete->setGeometry(px(120), px(deleteTop), px(2052), px(252 + 60));
    btnSelectAll->setGeometry(px(5040), px(deleteTop), px(1212), px(252 + 60));
    cmdHelp->setGeometry(px(120), px(helpTop), px(732), px(252 + 60));
    BtnOk->setGeometry(px(2040), px(okTop), px(852), px(372));
    BtnCancel->setGeometry(px(3480), px(okTop), px(852), px(372));
}
