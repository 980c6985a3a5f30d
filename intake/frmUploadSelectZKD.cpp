// The counter-file chooser.

#include "intake/frmUploadSelectZKD.h"

#include "intake/ZkdFileList.h"
#include "platform/FolderTree.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "workspace/ModMain.h"
#include "workspace/Settings.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>

// Builds the controls and sets up both grids once. Form_Load sets up the file grid again on every
// showing.
frmUploadSelectZKD::frmUploadSelectZKD() {
    setWindowTitle(QStringLiteral("Select ZKD Data"));
    setModal(true);
    Palette::FillBackground(this, Palette::kLightGrey);

    Frame1 = new QGroupBox(this);
    treZKDPath = new FolderTree(Frame1);
    vaSelZKDFile = new GridView(Frame1);
    FrFileDetails = new QGroupBox(QStringLiteral("File Details"), Frame1);
    vaStudyInfo = new GridView(FrFileDetails);
    BtnSelect = new QPushButton(QStringLiteral("Select"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    // Select is the default button, so Enter presses it.
    BtnSelect->setDefault(true);

    ZkdFileList::SetUpFileGrid(Files(), 20);
    ZkdFileList::SetUpStudyGrid(Studies(), false);

    connect(BtnSelect, &QPushButton::clicked, this, [this] { BtnSelect_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    // A click on any cell of the file grid shows the studies of the file grid's active row.
    connect(&Files(), &GridModel::Click, this,
            [this](int col, int row) { vaSelZKDFile_Click(col, row); });
    connect(treZKDPath, &FolderTree::SelectionChange, this,
            [this](const QString& folder, bool byUser) {
                treZKDPath_SelectionChange(folder, byUser);
            });
}

void frmUploadSelectZKD::Form_Load() {
    // Both flags are reset on each showing. With FormLoaded false, the selection changes that
    // SetRootFolder and SetSelectedFolder raise below are ignored by treZKDPath_SelectionChange.
    SelectPressed = false;
    FormLoaded = false;
    // Until Select is pressed, the window hands over nothing.
    modMain::ZKDFileReady = false;
    // Laid out first, so the tree scrolls the selected folder into its
    // final view.
    ArrangeControls();
    QCoreApplication::processEvents();
    treZKDPath->SetRootFolder(QStringLiteral("/"));
    treZKDPath->SetSelectedFolder(modMain::FieldDataPath);
    // A folder that is gone is not stood in for by another: nothing is
    // selected, and the user browses to the files.
    const bool folderFound = modMain::DirExists(modMain::FieldDataPath);
    if (!folderFound) treZKDPath->ClearSelectedFolder();
    // BrowsePath takes the saved folder even when that folder is missing. The list is filled from
    // it, and the grids are then cut to zero rows below.
    BrowsePath = modMain::FieldDataPath;
    FormLoaded = true;
    ZkdFileList::SetUpFileGrid(Files(), 20);
    FillFileList();
    if (!folderFound) {
        // No rows of a folder listed before stand over the missing one.
        Files().SetMaxRows(0);
        Studies().SetMaxRows(0);
        Prompts::MsgBox(modMain::FieldDataPath.isEmpty()
                            ? QStringLiteral("No field data folder is set. Choose the folder that holds "
                                             "the counter data files in the folder tree.")
                            : QStringLiteral("The field data folder \"%1\" no longer exists. Choose the "
                                             "folder that holds the counter data files in the folder tree.")
                                  .arg(modMain::FieldDataPath),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation);
    }
}

void frmUploadSelectZKD::Form_Unload() {
    // A close without Select, such as the close box or Escape, clears the hand-over flag. After
    // Select the flag stays set.
    if (!SelectPressed) modMain::ZKDFileReady = false;
}

void frmUploadSelectZKD::FillFileList() {
    ZkdFileList::FillFileList(Files(), Studies(), BrowsePath);
}

void frmUploadSelectZKD::FillStudyInfo(int row) {
    ZkdFileList::ShowStudiesOfRow(Files(), Studies(), BrowsePath, row);
}

void frmUploadSelectZKD::ClearGrids() {
    Files().ClearBlock(-1, -1, -1, -1);
    Studies().ClearBlock(-1, -1, -1, -1);
}

void frmUploadSelectZKD::treZKDPath_SelectionChange(const QString& folder, bool byUser) {
    // Changes made before loading finishes, and changes the code makes itself (byUser false),
    // leave the lists as they are.
    if (!FormLoaded || !byUser) return;
    QCoreApplication::processEvents();
    // A folder picked in the tree always ends with '/' here; for example, "/data/zkd" becomes
    // "/data/zkd/". Select copies this form into FieldDataPath.
    BrowsePath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Both grids are cleared before the refill, so rows from the folder shown before don't linger.
    ClearGrids();
    FillFileList();
}

void frmUploadSelectZKD::vaSelZKDFile_Click(int /*col*/, int /*row*/) {
    // Any cell, the header row included: the studies of the active row.
    FillStudyInfo(Files().ActiveRow());
}

void frmUploadSelectZKD::BtnSelect_Click() {
    const int row = Files().ActiveRow();
    if (ZkdFileList::RowFile(Files(), row).isEmpty()) {
        // No file in focus (an empty folder): nothing to hand over.
        Prompts::Beep();
        return;
    }
    // The folder goes into the settings: one they cannot hold is refused
    // here, before anything is handed over.
    if (!modMain::CheckSettingsFolder(BrowsePath)) return;
    // The file on disk, never a name pieced together from the visible text
    // (" Trip.zkd", or "Dual.ZKD" beside "Dual.zkd").
    modMain::FieldDataPath = BrowsePath;
    modMain::ZKDFileName = ZkdFileList::RowBaseName(Files(), row);
    modMain::ZKDFileExt = ZkdFileList::RowExtension(Files(), row);
    // The ready flag is set only after all three values are in place. SelectPressed keeps
    // Form_Unload from clearing the flag again.
    modMain::ZKDFileReady = true;
    SelectPressed = true;
    accept();
}

void frmUploadSelectZKD::BtnCancel_Click() {
    // The flag is cleared here as well as in Form_Unload, before the dialog closes.
    modMain::ZKDFileReady = false;
    reject();
}

void frmUploadSelectZKD::cmdHelp_Click() { modMain::ShowHelp(UploadSelectZKD::kHelpContext); }

void frmUploadSelectZKD::ArrangeControls() {
    // Sizes and places in twips.
    constexpr auto& px = Drawing::TwipsToPixels;
    const int screen = modMain::ScreenWidthPixels;
    // Screens 800 to 1023 pixels wide get an 8292-twip-wide window with a 3000-twip tree. Other
    // screens get 10500 twips with a tree of 10500 / 2 + 200 = 5450.
    const bool smallBand = screen >= 800 && screen <= 1023;
    int width, height, treeWidth, selectLeft;
    if (smallBand) {
        width = 8292;
        height = 5076 + 400;
        treeWidth = 3000;
        selectLeft = 3240;
    } else {
        width = 10500;
        height = 6600;
        treeWidth = width / 2 + 200;
        selectLeft = 4150;
    }
    const int frameLeft = 120, frameTop = 60;
    const int frameHeight = height - 1100, frameWidth = width - 330;
    const int treeLeft = 120, treeTop = 240;
    const int treeHeight = frameHeight - 240 - 60;
    const int gridLeft = treeLeft + treeWidth + 120;
    // The file grid is never narrower than 600 twips. On the wide layout: frameWidth 10170,
    // gridLeft 120 + 5450 + 120 = 5690, so gridWidth 10170 - 5690 - 120 = 4360.
    const int gridWidth = std::max(600, frameWidth - gridLeft - 120);
    // The tree's height is shared by the file grid and the details frame. On the wide layout:
    // treeHeight 6600 - 1100 - 300 = 5200, so gridHeight 2480 and detailsTop 240 + 2480 + 120 =
    // 2840.
    const int gridHeight = treeHeight / 2 - 120;
    const int detailsTop = treeTop + gridHeight + 120;
    const int detailsHeight = gridHeight;
    const int studyHeight = detailsHeight - 330;
    const int buttonTop = frameTop + frameHeight + 120, buttonWidth = 1215, buttonHeight = 375;

    // The window is 400 twips shorter than `height`, which takes back the 400 added for the small
    // band. The small-band window is therefore 5076 twips tall.
    resize(px(width), px(height - 400));
    Frame1->setGeometry(px(frameLeft), px(frameTop), px(frameWidth), px(frameHeight));
    treZKDPath->setGeometry(px(treeLeft), px(treeTop), px(treeWidth), px(treeHeight));
    vaSelZKDFile->setGeometry(px(gridLeft), px(treeTop), px(gridWidth), px(gridHeight));
    FrFileDetails->setGeometry(px(gridLeft), px(detailsTop), px(gridWidth), px(detailsHeight));
    vaStudyInfo->setGeometry(px(120), px(240), px(gridWidth - 240), px(studyHeight));
    BtnSelect->setGeometry(px(selectLeft), px(buttonTop), px(buttonWidth), px(buttonHeight));
    BtnCancel->setGeometry(px(selectLeft + 1320), px(buttonTop), px(buttonWidth), px(buttonHeight));
    // Help is right-aligned, 220 twips in from the window's right edge.
    cmdHelp->setGeometry(px(width - buttonWidth - 220), px(buttonTop), px(buttonWidth),
                         px(buttonHeight));
}
