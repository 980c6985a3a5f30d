// The Pocket PC choosers.

#include "fieldlogs/PdaSelectForm.h"

#include "fieldlogs/PointGridLoad.h"
#include "fieldlogs/frmGPSPDASelect.h"
#include "fieldlogs/frmOBDPDASelect.h"

#include "platform/BusyCursor.h"
#include "platform/FilePaths.h"
#include "platform/FolderTree.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "workspace/ModMain.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>

// Caption, grid columns, and later the folder, name and ready flag all come from the logger's
// entry in PdaChooser, so the GPS and OBD choosers differ only in the logger passed in.
PdaSelectForm::PdaSelectForm(PdaChooser::Logger logger) : logger_(logger) {
    setWindowTitle(PdaChooser::Info(logger).caption);
    setModal(true);
    Frame1 = new QGroupBox(this);
    Palette::FillBackground(Frame1, Palette::kLightGrey);
    tree = new FolderTree(Frame1);
    grid = new GridView(Frame1);
    BtnSelect = new QPushButton(QStringLiteral("Select"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    BtnSelect->setDefault(true);
    PdaChooser::SetUpFileGrid(Files(), logger_);

    connect(BtnSelect, &QPushButton::clicked, this, [this] { BtnSelect_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(tree, &FolderTree::SelectionChange, this,
            [this](const QString& folder, bool byUser) { Tree_SelectionChange(folder, byUser); });
}

// Same order as the laptop choosers: Loaded stays false while the tree is pointed at the folder,
// so its selection events do not fill the grid.
void PdaSelectForm::Form_Load() {
    const PdaChooser::LoggerInfo& info = PdaChooser::Info(logger_);
    SelectPressed = false;
    Loaded = false;
    *info.dataPath = modMain::FieldDataPath;
    QCoreApplication::processEvents();
    tree->SetRootFolder(QStringLiteral("/"));
    tree->SetSelectedFolder(*info.dataPath);
    CurrentFolder = *info.dataPath;
    Loaded = true;
    PdaChooser::SetUpFileGrid(Files(), logger_);
    // OfferCopy runs before FillFileGrid, so the list is read only after it returns.
    PdaChooser::OfferCopy(logger_, *info.dataPath);
    FillFileGrid();
    SizeFormToScreen();
}

void PdaSelectForm::Form_Unload() {
    // Every close but Select counts as Cancel.
    if (!SelectPressed) *PdaChooser::Info(logger_).dataReady = false;
}

void PdaSelectForm::CopyDatabaseFromPDA() {
    // The copy goes to the logger's data path, which Form_Load set to the field data folder, not
    // to the folder browsed now.
    PdaChooser::CopyDatabaseFromPDA(logger_, *PdaChooser::Info(logger_).dataPath);
}

void PdaSelectForm::FillFileGrid() {
    const BusyCursor busy;  // every database of the folder is read for its summary
    PdaChooser::FillFileGrid(Files(), logger_, CurrentFolder);
}

void PdaSelectForm::ClearFileGrid() { PdaChooser::ClearFileGrid(Files()); }

void PdaSelectForm::Tree_SelectionChange(const QString& folder, bool byUser) {
    if (!Loaded || !byUser) return;
    QCoreApplication::processEvents();
    // CurrentFolder is kept with a trailing slash before the list is read from it.
    CurrentFolder = FilePaths::WithSlash(folder);
    ClearFileGrid();
    FillFileGrid();
}

void PdaSelectForm::BtnSelect_Click() {
    // RowChoice leaves c.ok false when the active row holds no database.
    const PdaChooser::Choice c = PdaChooser::RowChoice(Files(), Files().ActiveRow());
    if (!c.ok) {
        // No database in the active row (an empty list): nothing to hand over.
        Prompts::Beep();
        return;
    }
    // A database without records is told here, as a point file without
    // points is in the laptop choosers: another may be chosen at once.
    const QString file = Files().Text(PdaChooser::kColFile, Files().ActiveRow());
    PdaChooser::Summary summary;
    {
        const BusyCursor busy;  // the database is read again: it may have changed
        summary = c.isPdb ? PdaChooser::ReadPdbSummary(logger_, CurrentFolder, file)
                          : PdaChooser::ReadMdbSummary(logger_, CurrentFolder, file);
    }
    // Only a database that opens and has no records is stopped; one whose open fails goes on to
    // the hand-over.
    if (summary.open.ok() && !summary.hasRecords) {
        Prompts::MsgBox(PointGridLoad::NoPointsText(summary.open.file, true), Prompts::Buttons::OK,
                        Prompts::Icon::Exclamation);
        FillFileGrid();
        return;
    }
    const PdaChooser::LoggerInfo& info = PdaChooser::Info(logger_);
    *info.dataPath = CurrentFolder;
    *info.fileName = c.name;
    *info.dataReady = true;
    // One flag is shared by both loggers: the view windows read it to choose the .pdb or .mdb
    // loader, so it is set on every Select.
    modMain::PDAFileIsPDB = c.isPdb;
    // Set before accept; Form_Unload clears the ready flag when it is not.
    SelectPressed = true;
    accept();
}

void PdaSelectForm::BtnCancel_Click() {
    *PdaChooser::Info(logger_).dataReady = false;
    reject();
}

void PdaSelectForm::cmdHelp_Click() { modMain::ShowHelp(PdaChooser::kHelpContext); }

void PdaSelectForm::SizeFormToScreen() {
    const PdaChooser::Layout l = PdaChooser::ComputeLayout(logger_, modMain::ScreenWidthPixels);
    // Each twip value is converted on its own; the window size less the border constants gives the
    // client size that resize sets.
    constexpr auto& px = Drawing::TwipsToPixels;
    resize(px(l.windowWidth - PdaChooser::kBorderWidthTwips),
           px(l.windowHeight - PdaChooser::kBorderHeightTwips));
    Frame1->setGeometry(px(l.frameLeft), px(l.frameTop), px(l.frameWidth), px(l.frameHeight));
    tree->setGeometry(px(l.treeLeft), px(l.treeTop), px(l.treeWidth), px(l.treeHeight));
    grid->setGeometry(px(l.gridLeft), px(l.gridTop), px(l.gridWidth), px(l.gridHeight));
    BtnSelect->setGeometry(px(l.selectLeft), px(l.selectTop), px(l.selectWidth), px(l.buttonHeight));
    BtnCancel->setGeometry(px(l.cancelLeft), px(l.cancelTop), px(l.cancelWidth), px(l.buttonHeight));
    cmdHelp->setGeometry(px(l.helpLeft), px(l.helpTop), px(l.helpWidth), px(l.buttonHeight));
}

// The logger value picks the caption, folder, file name and ready flag this chooser uses.
frmGPSPDASelect::frmGPSPDASelect() : PdaSelectForm(PdaChooser::Logger::Gps) {}

frmOBDPDASelect::frmOBDPDASelect() : PdaSelectForm(PdaChooser::Logger::Obd) {}
