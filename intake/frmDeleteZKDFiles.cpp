// The counter-file clean-up.

#include "intake/frmDeleteZKDFiles.h"

#include "intake/ZkdFileList.h"
#include "platform/FilePaths.h"
#include "platform/Palette.h"
#include "platform/Twips.h"
#include "workspace/ModMain.h"

#include <QGroupBox>
#include <QPalette>
#include <QPushButton>

#include <algorithm>

namespace DeleteZKDFiles {

QString FileCountCaption(int count, const QString& folder) {
    return QStringLiteral(" ") + QString::number(count) +
           QStringLiteral(" Files in Field Data Path: ") + folder;
}

// Works on the active cell's row, not on any selection; RowFile gives "" for a header, blank or
// out-of-range row, which stops here before anything changes.
bool MarkActiveRow(GridModel& files, QStringList& pending) {
    const int row = files.ActiveRow();
    const QString file = ZkdFileList::RowFile(files, row);
    if (file.isEmpty()) return false;
    pending << file;
    files.RemoveRow(row);
    // After the removal the same index names the next file, or lies past the end when the last row
    // went. Example: 5 rows, active 5 removed leaves 4 rows and next = min(5, 4) = 4; active 2
    // removed gives next 2; the only row removed leaves 0 rows, next 0, and no active cell is set.
    const int next = std::min(row, files.MaxRows());
    if (next >= 1) files.SetActiveCell(1, next);
    return true;
}

void SortOnHeader(GridModel& files, int col) {
    // A Name header click sorts by name, date, studies; a Date header click by date, studies,
    // name.
    if (col == ZkdFileList::kColName)
        modMain::SortGrid(files, 1, 2, 3);
    else if (col == ZkdFileList::kColDate)
        modMain::SortGrid(files, 2, 3, 1);
}

void DeletePending(const QString& folder, const QStringList& pending) {
    QStringList names;
    for (const QString& name : pending) {
        // Names come from the folder's own listing; anything else is no
        // file of this list.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QStringLiteral(".") ||
            name == QStringLiteral(".."))
            continue;
        names << name;
    }
    // The surviving names go on in the order they were marked; without '/' and other than "." or
    // "..", each one names a single entry directly inside folder.
    FilePaths::RemoveFiles(folder, names);
}

}  // namespace DeleteZKDFiles

frmDeleteZKDFiles::frmDeleteZKDFiles() {
    setWindowTitle(QStringLiteral("Select ZKD Data Files To Delete"));
    setModal(true);
    Palette::FillBackground(this, Palette::kLightGrey);

    frBorder = new QGroupBox(this);
    frZKDFiles = new QGroupBox(QStringLiteral("ZKD Data Files"), frBorder);
    vaSelZKDFile = new GridView(frZKDFiles);
    btnDeleteSelected = new QPushButton(QStringLiteral("Delete Selected File"), frZKDFiles);
    // Only the Delete button gets the light-cyan face, converted by Grid::ColourFromBgr.
    QPalette cyan = btnDeleteSelected->palette();
    cyan.setColor(QPalette::Button, Grid::ColourFromBgr(Palette::kLightCyan));
    btnDeleteSelected->setPalette(cyan);
    FrFileDetails = new QGroupBox(QStringLiteral("ZKD Data File Details"), frBorder);
    vaStudyInfo = new GridView(FrFileDetails);
    BtnOk = new QPushButton(QStringLiteral("Ok"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);

    connect(btnDeleteSelected, &QPushButton::clicked, this, [this] { btnDeleteSelected_Click(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOk_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(&Files(), &GridModel::Click, this,
            [this](int col, int row) { vaSelZKDFile_Click(col, row); });
    connect(&Files(), &GridModel::DblClick, this,
            [this](int col, int row) { vaSelZKDFile_DblClick(col, row); });
}

void frmDeleteZKDFiles::Form_Load() {
    // Reset at each opening: nothing marked, and DeleteDone false until Ok runs.
    PendingDeletes.clear();
    DeleteDone = false;
    BrowsePath = modMain::FieldDataPath;
    // Both grids are cut to no rows and the caption blanked before listing: when the folder holds
    // no counter file FillFileList changes nothing, so these empty grids and the blank caption are
    // what stay.
    Files().SetMaxRows(0);
    Studies().SetMaxRows(0);
    frBorder->setTitle(QString());
    // The name column is 22 wide here, against 20 in the chooser; the study grid is read-only
    // because this dialog only deletes files.
    ZkdFileList::SetUpFileGrid(Files(), 22);
    ZkdFileList::SetUpStudyGrid(Studies(), true);
    FillFileList();
    ArrangeControls();
}

void frmDeleteZKDFiles::FillFileList() {
    const int n = ZkdFileList::FillFileList(Files(), Studies(), BrowsePath);
    // With no file found the caption keeps the blank title set by Form_Load.
    if (n > 0) ShowFileCount(Files().MaxRows());
}

void frmDeleteZKDFiles::FillStudyInfo(int row) {
    ZkdFileList::ShowStudiesOfRow(Files(), Studies(), BrowsePath, row);
    // A wider site code than any shown before: the window makes room.
    if (vaStudyInfo->FullWidth() > vaStudyInfo->width()) ArrangeControls();
}

void frmDeleteZKDFiles::ShowFileCount(int count) {
    frBorder->setTitle(DeleteZKDFiles::FileCountCaption(count, BrowsePath));
}

void frmDeleteZKDFiles::vaSelZKDFile_Click(int col, int row) {
    if (row == 0) {
        DeleteZKDFiles::SortOnHeader(Files(), col);
        return;  // the study grid stays as it was
    }
    // The study grid follows the active row, not the row argument of the click.
    FillStudyInfo(Files().ActiveRow());
}

void frmDeleteZKDFiles::vaSelZKDFile_DblClick(int /*col*/, int /*row*/) {
    // A double click marks the active row's file exactly as the Delete Selected File button does;
    // the clicked cell itself is not used.
    btnDeleteSelected_Click();
}

void frmDeleteZKDFiles::btnDeleteSelected_Click() {
    if (!DeleteZKDFiles::MarkActiveRow(Files(), PendingDeletes)) return;
    // After a mark the study grid shows the file now on the active row, or is emptied when that
    // row holds no file, and the caption count drops by one.
    FillStudyInfo(Files().ActiveRow());
    ShowFileCount(Files().MaxRows());
}

void frmDeleteZKDFiles::BtnOk_Click() {
    // Files are deleted only here; DeleteDone records that Ok ran, even when nothing was marked.
    DeleteZKDFiles::DeletePending(BrowsePath, PendingDeletes);
    PendingDeletes.clear();
    DeleteDone = true;
    accept();
}

void frmDeleteZKDFiles::BtnCancel_Click() {
    PendingDeletes.clear();
    reject();
}

void frmDeleteZKDFiles::cmdHelp_Click() { modMain::ShowHelp(DeleteZKDFiles::kHelpContext); }

void frmDeleteZKDFiles::ArrangeControls() {
    constexpr auto& px = Drawing::TwipsToPixels;
    const int screen = modMain::ScreenWidthPixels;
    // Twips. The window height of the layout rules counts the title bar
    // (400): the client area is the designed 8760 x 5664, or 8556 - 400
    // high in the larger bands. The width stays as designed unless the
    // grids need more to show every column whole (the designed width was
    // drawn for another grid and font).
    const int designedWidth = 8760;
    const int clientHeight = (screen >= 800 && screen <= 1023) ? 5664 : 8556 - 400;
    const int windowHeight = clientHeight + 400;
    const int buttonWidth = 1215, buttonHeight = 375;
    const int borderLeft = 120, borderTop = 60;
    // Example for a 1000-pixel screen: clientHeight 5664, windowHeight 6064, borderHeight 4964,
    // filesHeight 4604, gridHeight 3964, Help at 5164 and Ok and Cancel at 5044. Other screens get
    // 8156, 8556, 7456, 7096, 6456, 7656 and 7536.
    const int borderHeight = windowHeight - 1100;
    const int filesTop = 300, filesHeight = borderHeight - 360;
    const int gridTop = 240, gridHeight = filesHeight - 640;
    const int helpTop = windowHeight - 900;
    const int okTop = helpTop - 120;

    // Widths in pixels from here: each frame as designed, or wider when its
    // grid needs it.
    const int designedFrame = px((designedWidth - 240) / 2 - 120);
    const int filesWidth = std::max(designedFrame, vaSelZKDFile->FullWidth() + px(240));
    // The details frame takes what the designed width leaves after the files frame and the
    // margins, or its grid's full width plus 240 twips, whichever is larger.
    const int detailsWidth = std::max(px(designedWidth - 240) - px(120) - designedFrame - px(240),
                                      vaStudyInfo->FullWidth() + px(240));
    const int detailsLeft = px(120) + filesWidth + px(120);
    const int borderWidth = detailsLeft + detailsWidth + px(120);
    // The window can grow past the designed width but is never made narrower than it.
    const int width = std::max(px(designedWidth), px(borderLeft) + borderWidth + px(120));

    resize(width, px(clientHeight));
    frBorder->setGeometry(px(borderLeft), px(borderTop), borderWidth, px(borderHeight));
    frZKDFiles->setGeometry(px(120), px(filesTop), filesWidth, px(filesHeight));

    // "Delete Selected File" shows whole, in whatever font: as large as its
    // text needs, inside its frame, with the grid above it giving way.
    const QSize need = btnDeleteSelected->sizeHint();
    const int inner = frZKDFiles->height() - 4;  // above the frame's bottom line
    // At least 2400 twips or the text's size hint, but never wider than the files frame less its
    // two 120-twip margins.
    const int deleteWidth = std::min(std::max(px(2400), need.width()), filesWidth - 2 * px(120));
    const int deleteHeight = std::max(px(300), need.height());
    int deleteTop = px(gridTop + gridHeight + 50);
    // A button that would cross the frame's bottom line is lifted so that it ends at inner.
    if (deleteTop + deleteHeight > inner) deleteTop = inner - deleteHeight;
    // The grid keeps its designed height, or shrinks to leave 50 twips above a lifted button.
    const int gridPx = std::min(px(gridHeight), deleteTop - px(gridTop) - px(50));
    vaSelZKDFile->setGeometry(px(120), px(gridTop), filesWidth - px(240), gridPx);
    btnDeleteSelected->setGeometry(px(120), deleteTop, deleteWidth, deleteHeight);

    FrFileDetails->setGeometry(detailsLeft, px(filesTop), detailsWidth, px(filesHeight));
    // The study grid is the frame height less 360 twips; the button adjustments on the left do not
    // affect it.
    vaStudyInfo->setGeometry(px(120), px(gridTop), detailsWidth - px(240), px(filesHeight - 360));
    // Help is right-aligned with the border frame, whose width can grow, so it moves with that
    // frame.
    cmdHelp->setGeometry(px(borderLeft) + borderWidth - px(buttonWidth), px(helpTop), px(buttonWidth),
                         px(buttonHeight));
    BtnOk->setGeometry(px(borderLeft), px(okTop), px(buttonWidth), px(buttonHeight));
    BtnCancel->setGeometry(px(borderLeft + 1320), px(okTop), px(buttonWidth), px(buttonHeight));
}
