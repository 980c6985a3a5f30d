// The laptop point-file choosers.

#include "fieldlogs/frmLaptopSelect.h"

#include "fieldlogs/PointGridLoad.h"
#include "platform/BusyCursor.h"
#include "platform/Environment.h"
#include "platform/FilePaths.h"
#include "platform/FolderTree.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "workspace/ModMain.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>

using PointFiles::PointFileKind;

namespace LaptopSelect {

// Starts from the designed twip positions, picks a window size for the screen width, then derives
// every box from that size, so a designed value survives only where the derived one equals it. For
// example, GPS at 900 pixels gives a window of 8388 by 5352 and a frame of 8052 by 4452, as
// designed. The tree height is 4452 - 240 - 240 = 3972, the grid left is 240 + 2652 + 120 = 3012,
// and the grid width is 8052 - 3012 - 200 = 4840.
Layout LayoutFor(PointFileKind kind, int screen) {
    const bool combined = kind == PointFileKind::GPSOBD;
    const bool gps = kind == PointFileKind::GPS;
    Layout l;
    // Designed positions.
    l.frame = combined ? QRect(120, 0, 8172, 4452) : QRect(120, 0, 8052, 4452);
    l.tree = combined ? QRect(120, 240, 2652, 4080) : QRect(240, 240, 2652, 4080);
    l.grid = QRect(2880, 240, 5052, 4092);
    l.select = QRect(combined ? 2880 : 3000, 4560, 852, 252);
    l.cancel = QRect(combined ? 4200 : 4320, 4560, 852, 252);
    l.help = QRect(combined ? 7320 : 7440, 4560, 732, 252);

    // Only widths from 800 to 1023 pixels keep the designed size; narrower and wider screens both
    // take the fixed 10700 by 6600 window below.
    if (screen >= 800 && screen <= 1023) {
        // The designed client area, with the frame's borders and title bar.
        const int clientW = gps ? 8292 : (combined ? 8364 : 8388);
        const int clientH = combined ? 4944 : 4968;
        l.windowWidth = clientW + 96;
        l.windowHeight = clientH + 384;
    } else {
        l.windowWidth = 10700;
        l.windowHeight = 6600;
        // On the fixed window the tree takes a third of the width: 10700 / 3 = 3566 twips in
        // integer division.
        l.tree.setWidth(l.windowWidth / 3);
    }
    // The frame leaves 900 twips under it for the buttons and 216 at its right; the tree and grid
    // heights follow from it, with the grid 100 short of the tree.
    l.frame.setHeight(l.windowHeight - 900);
    l.frame.setWidth(l.windowWidth - l.frame.left() - 216);
    l.tree.setHeight(l.frame.height() - l.tree.top() - 240);
    l.grid.setHeight(l.tree.height() - 100);
    // The grid starts at the tree's right edge, with a 120-twip gap only for the GPS kind, and
    // stops 200 (GPS) or 120 twips short of the frame's right.
    l.grid.moveLeft(l.tree.left() + l.tree.width() + (gps ? 120 : 0));
    l.grid.setWidth(l.frame.width() - l.grid.left() - (gps ? 200 : 120));
    // Buttons sit 840 twips above the window's bottom: Select under the grid's left edge, Cancel
    // 1320 to its right, and Help 240 from the window's right edge.
    l.select.moveTo(l.grid.left(), l.windowHeight - 840);
    l.cancel.moveTo(l.select.left() + 1320, l.select.top());
    l.help.moveTo(l.windowWidth - l.help.width() - 240, l.select.top());
    return l;
}

}  // namespace LaptopSelect

// The grid is set up here for the kind and again in Form_Load; tree selection changes reach
// FolderSelectionChange, which ignores them until the load ends.
PointFileChooser::PointFileChooser(PointFileKind kind, const QString& caption) : kind_(kind) {
    setWindowTitle(caption);
    setModal(true);
    Palette::FillBackground(this, Palette::kLightGrey);

    Frame1 = new QGroupBox(this);
    Palette::FillBackground(Frame1, Palette::kLightGrey);
    Tree = new FolderTree(Frame1);
    FileGrid = new GridView(Frame1);
    BtnSelect = new QPushButton(QStringLiteral("Select"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    BtnSelect->setDefault(true);
    LaptopFileList::SetUpGrid(Files(), kind_);

    connect(BtnSelect, &QPushButton::clicked, this, [this] { BtnSelect_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(Tree, &FolderTree::SelectionChange, this,
            [this](const QString& folder, bool byUser) { FolderSelectionChange(folder, byUser); });
}

GridModel& PointFileChooser::Files() { return FileGrid->Model(); }

// FormLoaded stays false while the tree is rooted and pointed at the folder, so selection changes
// the tree raises then do not fill the grid; the grid is filled once at the end.
void PointFileChooser::Form_Load() {
    SelectPressed = false;
    PointGridLoad::ForgetChosenFile();
    FormLoaded = false;
    // Every opening starts in the field data folder, overwriting the kind's folder from any
    // earlier choice.
    DataPath() = modMain::FieldDataPath;
    QCoreApplication::processEvents();
    Tree->SetRootFolder(QStringLiteral("/"));
    Tree->SetSelectedFolder(DataPath());
    BrowsePath = DataPath();
    FormLoaded = true;
    LaptopFileList::SetUpGrid(Files(), kind_);
    FillFileGrid();
    SizeFormToScreen();
}

void PointFileChooser::Form_Unload() {
    // The close box, like Cancel, hands nothing over.
    if (!SelectPressed) DataReady() = false;
}

void PointFileChooser::FillFileGrid() {
    const BusyCursor busy;  // every file of the folder is read for its summary
    LaptopFileList::FillFileGrid(Files(), BrowsePath, kind_, Environment::Today());
}

void PointFileChooser::ClearFileGrid() { Files().ClearBlock(-1, -1, -1, -1); }

// Only changes the user makes after the load refill the list.
void PointFileChooser::FolderSelectionChange(const QString& folder, bool byUser) {
    if (!FormLoaded || !byUser) return;
    QCoreApplication::processEvents();
    // The trailing '/' matters: BtnSelect_Click falls back to BrowsePath + name + ext for the
    // shown path, so "/data/day1" becomes "/data/day1/".
    BrowsePath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    ClearFileGrid();
    FillFileGrid();
}

void PointFileChooser::BtnSelect_Click() {
    // ChoiceOfRow gives nothing when the active row holds no file, as in an empty list.
    const auto choice = LaptopFileList::ChoiceOfRow(Files(), kind_, Files().ActiveRow());
    if (!choice) {
        // No file listed: nothing to hand over.
        Prompts::Beep();
        return;
    }
    // A file that cannot be read (damaged, or gone since the list was
    // made) is named with the reason, and the chooser stays open on the
    // folder as it is now: an empty grid would say nothing.
    const auto path = FilePaths::BuildPath(BrowsePath, choice->name, choice->ext);
    // When BuildPath gives no path, the status below stays NotFound and the message names this
    // plain concatenation.
    const QString shown = path.value_or(BrowsePath + choice->name + choice->ext);
    // The file is read here once, into the rows the window that shows it
    // takes: a day of points takes a moment.
    PointFiles::ReadStatus status = PointFiles::ReadStatus::NotFound;
    int points = 0;
    if (path) {
        const BusyCursor busy;
        // points receives the count read, so a file that reads without error but holds no point is
        // caught below.
        status = PointGridLoad::ChoosePointFile(*path, kind_, &points);
    }
    // A file that gives no point (a picture renamed as one, a first record
    // of run 0) is told here too: another file may be chosen at once.
    if (status != PointFiles::ReadStatus::Ok || points == 0) {
        Prompts::MsgBox(status != PointFiles::ReadStatus::Ok ? PointFiles::ReadStatusText(status, shown)
                                                             : PointGridLoad::NoPointsText(shown, false),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation);
        // The list is read again so it shows the folder as it is now.
        FillFileGrid();
        return;
    }
    // Folder, name and extension are handed over before the ready flag is set; SelectPressed is
    // set last before accept, and Form_Unload keeps the flag only when it is set.
    DataPath() = BrowsePath;
    HandOver(*choice);
    DataReady() = true;
    SelectPressed = true;
    accept();
}

void PointFileChooser::BtnCancel_Click() {
    // Cancel clears the flag itself rather than leaving it to Form_Unload.
    DataReady() = false;
    reject();
}

void PointFileChooser::cmdHelp_Click() { modMain::ShowHelp(LaptopSelect::kHelpContext); }

void PointFileChooser::SizeFormToScreen() {
    // The layout is keyed by screen width in pixels, while every box is in twips and converted by
    // px.
    const LaptopSelect::Layout l = LaptopSelect::LayoutFor(kind_, modMain::ScreenWidthPixels);
    auto px = [](const QRect& r) { return Drawing::TwipsRectToPixels(r.left(), r.top(), r.width(), r.height()); };
    // The outer size less the frame's borders and title bar.
    resize(Drawing::TwipsToPixels(l.windowWidth - 96), Drawing::TwipsToPixels(l.windowHeight - 384));
    Frame1->setGeometry(px(l.frame));
    Tree->setGeometry(px(l.tree));
    FileGrid->setGeometry(px(l.grid));
    BtnSelect->setGeometry(px(l.select));
    BtnCancel->setGeometry(px(l.cancel));
    cmdHelp->setGeometry(px(l.help));
}

// ---- the three windows ---------------------------------------------------

frmGPSLaptopSelect::frmGPSLaptopSelect()
    : PointFileChooser(PointFileKind::GPS, QStringLiteral("Select GPS Data")),
      treGPSPath(Tree),
      vaSelGPSFile(FileGrid) {}
QString& frmGPSLaptopSelect::DataPath() { return modMain::GPSDataPath; }
bool& frmGPSLaptopSelect::DataReady() { return modMain::GPSDataReady; }
void frmGPSLaptopSelect::HandOver(const LaptopFileList::Choice& c) {
    modMain::GPSFileName = c.name;
    modMain::GPSFileExt = c.ext;
}

frmOBDLaptopSelect::frmOBDLaptopSelect()
    : PointFileChooser(PointFileKind::OBD, QStringLiteral("Select OBD Data")),
      treOBDPath(Tree),
      vaSelOBDFile(FileGrid) {}
QString& frmOBDLaptopSelect::DataPath() { return modMain::OBDDataPath; }
bool& frmOBDLaptopSelect::DataReady() { return modMain::OBDDataReady; }
void frmOBDLaptopSelect::HandOver(const LaptopFileList::Choice& c) {
    modMain::OBDFileName = c.name;
    modMain::OBDFileExt = c.ext;
}

frmGPSOBDSelect::frmGPSOBDSelect()
    : PointFileChooser(PointFileKind::GPSOBD, QStringLiteral("Select GPS-Torvek Study")),
      treGPSOBDPath(Tree),
      vaSelGPSOBDFile(FileGrid) {}
QString& frmGPSOBDSelect::DataPath() { return modMain::GPSOBDDataPath; }
bool& frmGPSOBDSelect::DataReady() { return modMain::GPSOBDDataReady; }
void frmGPSOBDSelect::HandOver(const LaptopFileList::Choice& c) {
    // Unlike the GPS and OBD choosers, only the file name is handed over here.
    modMain::GPSOBDFileName = c.name;
}
