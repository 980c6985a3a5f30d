// The GPS text-file chooser.

#include "fieldlogs/frmCalveroGPSSelect.h"

#include "fieldlogs/CalveroText.h"
#include "fieldlogs/LaptopFileList.h"
#include "platform/BusyCursor.h"
#include "platform/Environment.h"
#include "platform/FilePaths.h"
#include "platform/FolderTree.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/Twips.h"
#include "workspace/ListTexts.h"
#include "workspace/ModMain.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>

namespace CalveroSelect {

QStringList ListTextFiles(const QString& folder) {
    return FilePaths::FilesWithExtension(folder, QStringLiteral(".txt"));
}

// The sixth column, File, must follow the five headed columns, since the static_assert fixes it at
// 6; it holds the name on disk that Select reads back.
void SetUpGrid(GridModel& grid) {
    grid.SetMode(Grid::Mode::Single);
    static_assert(Col::File == 6);
    LaptopFileList::SetUpColumns(
        grid, {{"File Name", 16}, {"Date", 8}, {"Start", 6}, {"End", 6}, {"# Runs", 6}});
}

int FillFileGrid(GridModel& grid, const QString& folder) {
    const QString base = FilePaths::WithSlash(folder);
    // Rows are added one at a time from zero, and the count stops at LaptopFileList::kMaxRows
    // however many files the folder holds.
    grid.SetRedraw(false);
    grid.SetMaxRows(0);
    int rows = 0;
    for (const QString& file : ListTextFiles(base)) {
        if (rows >= LaptopFileList::kMaxRows) break;
        ++rows;
        grid.SetMaxRows(rows);
        // Dropping the last four characters removes ".txt", so "route7.txt" shows as " route7" in
        // the Name column.
        grid.SetText(Col::Name, rows, QLatin1Char(' ') + file.left(file.size() - 4));
        grid.SetText(Col::File, rows, file);
        const CalveroText::TextSummary s = CalveroText::ReadTextSummary(base + file);
        // An unreadable file keeps its row, with its name and blank summary cells.
        if (!s.read) continue;
        grid.SetText(Col::Date, rows, s.date);
        grid.SetText(Col::Start, rows, s.start);
        grid.SetText(Col::End, rows, s.end);
        grid.SetText(Col::Runs, rows, ListTexts::NumberText(s.runs));
    }
    // Making row 1 active lets Select work without a click; an empty folder leaves no listed row,
    // and Select then beeps.
    if (rows > 0) {
        grid.SetActiveCell(1, 1);
        grid.SelectRow(1);
    }
    grid.SetRedraw(true);
    return rows;
}

}  // namespace CalveroSelect

frmCalveroGPSSelect::frmCalveroGPSSelect() {
    setWindowTitle(QStringLiteral("Select Calvero GPS File"));
    setModal(true);
    Palette::FillBackground(this, Palette::kLightGrey);

    treCalveroGPSPath = new FolderTree(this);
    Frame1 = new QGroupBox(this);
    vaCalveroGPSFile = new GridView(Frame1);
    BtnSelect = new QPushButton(QStringLiteral("Select"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    BtnSelect->setDefault(true);
    CalveroSelect::SetUpGrid(Files());

    // The design size (twips): the window has no layout by screen width.
    constexpr auto& px = Drawing::TwipsToPixels;
    constexpr auto& rect = Drawing::TwipsRectToPixels;
    setFixedSize(px(8292), px(4968));
    treCalveroGPSPath->setGeometry(rect(120, 120, 2652, 4200));
    Frame1->setGeometry(rect(2880, 60, 5292, 4260));
    vaCalveroGPSFile->setGeometry(rect(120, 180, 5052, 3960));
    BtnSelect->setGeometry(rect(3000, 4500, 852, 372));
    BtnCancel->setGeometry(rect(4320, 4500, 852, 372));
    cmdHelp->setGeometry(rect(7320, 4500, 732, 372));

    connect(BtnSelect, &QPushButton::clicked, this, [this] { BtnSelect_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(treCalveroGPSPath, &FolderTree::SelectionChange, this,
            [this](const QString& folder, bool byUser) {
                treCalveroGPSPath_SelectionChange(folder, byUser);
            });
}

// FormLoaded stays false while the tree's folder is set, so the selection handler does not fill
// the grid before the single fill at the end. Clearing SelectPressed lets Form_Unload report that
// no file was chosen unless Select succeeds.
void frmCalveroGPSSelect::Form_Load() {
    SelectPressed = false;
    FormLoaded = false;
    modMain::GPSDataPath = modMain::FieldDataPath;
    BrowsePath = modMain::FieldDataPath;
    treCalveroGPSPath->SetRootFolder(QStringLiteral("/"));
    treCalveroGPSPath->SetSelectedFolder(BrowsePath);
    FormLoaded = true;
    CalveroSelect::SetUpGrid(Files());
    FillFileGrid();
}

void frmCalveroGPSSelect::Form_Unload() {
    // GPSDataReady is left true only after a successful Select.
    if (!SelectPressed) modMain::GPSDataReady = false;
}

void frmCalveroGPSSelect::FillFileGrid() {
    const BusyCursor busy;  // every text file of the folder is read for its summary
    CalveroSelect::FillFileGrid(Files(), BrowsePath);
}

void frmCalveroGPSSelect::ClearFileGrid() { Files().ClearBlock(-1, -1, -1, -1); }

void frmCalveroGPSSelect::treCalveroGPSPath_SelectionChange(const QString& folder, bool byUser) {
    // Changes made by code or during loading are ignored. BrowsePath always gets a trailing '/',
    // because Select and the grid fill join it directly to a file name.
    if (!FormLoaded || !byUser) return;
    BrowsePath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    ClearFileGrid();
    FillFileGrid();
}

void frmCalveroGPSSelect::BtnSelect_Click() {
    // ActiveRow may lie outside the listed rows, so only rows 1..MaxRows are read; any other row
    // gives an empty name.
    const int row = Files().ActiveRow();
    const QString file =
        row >= 1 && row <= Files().MaxRows() ? Files().Text(CalveroSelect::Col::File, row) : QString();
    if (file.isEmpty()) {
        Prompts::Beep();  // no file listed: nothing to convert
        return;
    }
    const QString name = file.left(file.size() - 4);
    // BuildPath gives no path when the name cannot form a file name; the message then says why,
    // using CheckName.
    const auto gdfPath = FilePaths::BuildPath(BrowsePath, name, QStringLiteral(".gdf"));
    if (!gdfPath) {
        Prompts::MsgBox(FilePaths::NameCheckText(FilePaths::CheckName(name), name),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation);
        return;
    }
    const QFileInfo existing(*gdfPath);
    // A ".gdf" written by an earlier conversion is replaced silently; any other ".gdf" needs a
    // Yes, and the default answer is No.
    if (existing.isFile() && !CalveroText::IsConvertedFile(*gdfPath)) {
        const auto answer = Prompts::MsgBox(
            QStringLiteral("The point file %1.gdf already exists and was not made from a GPS "
                           "text file.\nReplace it with the points of %2?")
                .arg(name, file),
            Prompts::Buttons::YesNoDefaultNo, Prompts::Icon::Exclamation);
        if (answer != Prompts::Answer::Yes) return;
    }
    const QDate today = Environment::Today();
    CalveroText::ConvertStatus status{};
    {
        const BusyCursor busy;  // a day of fixes is some megabytes of text
        // The conversion is stamped with today's date as a day serial.
        status = CalveroText::ConvertTextToGdf(BrowsePath + file, *gdfPath,
                                               RecordCodec::DateSerial(today.year(), today.month(), today.day()));
    }
    const QString failure = CalveroText::ConvertStatusText(status, BrowsePath + file, *gdfPath);
    // ConvertStatusText is empty only for a successful conversion; any other status is shown and
    // the dialog stays open.
    if (!failure.isEmpty()) {
        Prompts::MsgBox(failure, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
        return;
    }
    modMain::GPSDataPath = BrowsePath;
    modMain::GPSFileName = name;
    modMain::GPSFileExt = QStringLiteral(".gdf");
    modMain::GPSDataReady = true;
    // SelectPressed is set before accept() so that Form_Unload does not clear GPSDataReady.
    SelectPressed = true;
    accept();
}

void frmCalveroGPSSelect::BtnCancel_Click() {
    modMain::GPSDataReady = false;
    reject();
}

void frmCalveroGPSSelect::cmdHelp_Click() { modMain::ShowHelp(CalveroSelect::kHelpContext); }
