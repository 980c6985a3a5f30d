// The run chooser: lists a folder's runs, marks the study's own, converts
// chosen version-1 runs and hands the names to the main window.

#include "studydesk/frmSelectRuns.h"

#include "platform/FilePaths.h"
#include "platform/FolderTree.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/RecordText.h"
#include "platform/Twips.h"
#include "workspace/ListTexts.h"
#include "workspace/ModMain.h"
#include "workspace/OldRunFile.h"
#include "workspace/RunFile.h"
#include "workspace/Settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>

#include <algorithm>


namespace SelectRuns {

namespace {

const QString kBlank = QStringLiteral("blank");

struct Column {
    const char* header;
    double width;
};
const Column kColumns[] = {{"Name", 20},    {"Ver", 4},   {"Date", 6},
                           {"Time", 6},     {"Length", 6}, {"Duration", 6},
                           {"Nodes", 6},    {"Before/After", 8}, {"Notes", 20}};

void PutHeaderCells(GridModel& grid, int row, const RunHeader& h) {
    grid.SetText(3, row, ListTexts::ShortDateText(h.RunDate));
    grid.SetText(4, row, ListTexts::HourMinuteText(h.RunTime));
    grid.SetText(5, row, QString::number(modMain::FeetToUnits(h.Length)));
    grid.SetText(6, row, QString::number(h.Duration));
    grid.SetText(7, row, QString::number(h.NumberOfSections));
    grid.SetText(8, row, h.BeforeOrAfter == RecordCodec::kTrue ? QStringLiteral("Before")
                                                               : QStringLiteral("After"));
    grid.SetText(9, row, QStringLiteral(" ") + RecordText::Shown(h.Notes));
}

}  // namespace

std::vector<RunFileEntry> ListRunFiles(const QString& folder, QString* listedOnce) {
    std::vector<RunFileEntry> out;
    if (listedOnce) listedOnce->clear();
    if (folder.isEmpty()) return out;  // never the process's own folder
    const auto current = modMain::ListRunFiles(folder);
    const auto old = modMain::ListRunFiles(folder, modMain::kOldRunFileExt);
    // The names as on disk: "R9 .rd2" trimmed would be the run "R9", another file.
    for (const FilePaths::ListedFile& f : current) out.push_back({f.stem, false});
    for (const FilePaths::ListedFile& f : old) out.push_back({f.stem, true});
    if (listedOnce) {
        QStringList texts;
        for (const auto* listing : {&current, &old})
            if (QString t = modMain::RunsListedOnceText(folder, *listing); !t.isEmpty()) texts << t;
        *listedOnce = texts.join(QLatin1Char('\n'));
    }
    return out;
}

void SetUpGrid(GridModel& grid) {
    grid.SetMode(Grid::Mode::Multi);
    grid.SetMaxCols(9);
    for (int c = 1; c <= 9; ++c) {
        grid.SetText(c, 0, QString::fromLatin1(kColumns[c - 1].header));
        grid.SetColWidth(c, kColumns[c - 1].width);
    }
}

QString FillRunGrid(GridModel& grid, const QString& folder, QString* unusable) {
    grid.SetRedraw(false);
    QString listedOnce;
    const std::vector<RunFileEntry> files = ListRunFiles(folder, &listedOnce);
    grid.SetMaxRows(0);
    grid.SetMaxRows(static_cast<int>(files.size()));
    int row = 0;
    QStringList names;
    for (const RunFileEntry& f : files) {
        ++row;
        names << f.name;
        grid.SetText(1, row, QStringLiteral(" ") + f.name);
        grid.SetText(2, row, f.version1 ? QStringLiteral("1") : QStringLiteral("2"));
        // A header that cannot be read leaves its cells blank: never the
        // figures of the run read before it. A name no run can be opened by
        // is not read at all: the listing's one message says why.
        const bool read =
            FilePaths::CheckName(f.name).ok() &&
            (f.version1 ? modMain::ReadOldRunFile(modMain::CurRun, folder, f.name, false)
                        : modMain::ReadRunFile(modMain::CurRun, folder, f.name, false));
        if (read) PutHeaderCells(grid, row, modMain::CurRun);
    }
    modMain::SortGrid(grid, 1, 2, 3);
    MarkStudyRuns(grid);
    grid.SetRedraw(true);
    if (unusable) {
        names.removeDuplicates();  // an old and a new file of one name
        QStringList undecodable = FilePaths::UndecodableFiles(folder, modMain::kRunFileExt) +
                                  FilePaths::UndecodableFiles(folder, modMain::kOldRunFileExt);
        undecodable.removeDuplicates();
        *unusable = FilePaths::UnusableNamesText(names, undecodable);
    }
    return listedOnce;
}

void MarkStudyRuns(GridModel& grid) {
    const int count = std::min<int>(modMain::Study.NumRuns,
                                    static_cast<int>(modMain::StudyRunNames.size()) - 1);
    for (int j = 1; j <= count; ++j) {
        const QString name = RecordCodec::RTrimBlanks(modMain::StudyRunNames[j]);
        // Every matching row: two rows of one name (an old and a new run
        // file) must both stay out of the study.
        for (int row = 1; row <= grid.MaxRows(); ++row)
            if (RowName(grid, row) == name) grid.SetBackColour(-1, row, kInStudyColour);
    }
}

bool IsMarked(const GridModel& grid, int row) {
    return grid.BackColour(-1, row) == kInStudyColour;
}

bool IsVersion1Row(const GridModel& grid, int row) { return grid.Value(2, row) == 1; }

QString RowName(const GridModel& grid, int row) {
    return ListTexts::NameInListCell(grid.Text(1, row));
}

std::vector<QString> TakeSelectedRuns(const GridModel& grid, const QString& folder) {
    std::vector<QString> taken;
    QStringList refused;  // told once, in one message, after the rest
    const bool automatic = modMain::Prefs.ConvertVer1Automatically != 0;
    for (int row : grid.SelectedRows()) {
        if (IsMarked(grid, row)) continue;  // already in the study
        const QString name = RowName(grid, row);
        if (std::find(taken.begin(), taken.end(), name) != taken.end()) continue;
        // A name the study's entry cannot hold as it is would come back
        // changed (a blank at either end lost: another file's name) and its
        // run out of reach: it is refused, the rest go on.
        if (const FilePaths::NameCheck check =
                FilePaths::CheckStoredName(name, modMain::kRunNameCapacity);
            !check.ok()) {
            refused << FilePaths::NameCheckText(check, name);
            continue;
        }
        if (IsVersion1Row(grid, row)) {
            if (!automatic &&
                Prompts::MsgBox(QStringLiteral("Do you want to convert Ver 1 run file ") + name +
                                    QStringLiteral(" to a Ver 2 run file?"),
                                Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
                continue;
            const modMain::ConvertOutcome r =
                modMain::ConvertOldRunFile(modMain::CurRun, folder, name);
            if (!r.ok()) {
                // The conversion tells of a missing or damaged file itself.
                if (r.status != modMain::ConvertResult::ReadFailed)
                    Prompts::MsgBox(modMain::ConvertOutcomeText(r, folder, name),
                                    Prompts::Buttons::OK, Prompts::Icon::Exclamation);
                continue;
            }
            if (!automatic)
                Prompts::MsgBox(QStringLiteral("Ver 1 run file ") + name +
                                    QStringLiteral(" (.rdf) converted to a Ver 2 run file (.rd2).") +
                                    QStringLiteral("\r\n") +
                                    QStringLiteral("The original .rdf file was renamed to an .rdx file."),
                                Prompts::Buttons::OK);
        }
        taken.push_back(name);
    }
    if (!refused.isEmpty())
        Prompts::MsgBox(refused.join(QLatin1Char('\n')) + QLatin1Char('\n') +
                            (refused.size() == 1
                                 ? QStringLiteral("The run is not added to the study.")
                                 : QStringLiteral("These runs are not added to the study.")),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation);
    return taken;
}

}  // namespace SelectRuns

// ---- the window ------------------------------------------------------------

frmSelectRuns::frmSelectRuns() {
    setWindowTitle(QStringLiteral("Select Runs"));
    setModal(true);
    Palette::FillBackground(this, Palette::kLightGrey);

    treSelectRuns = new FolderTree(this);
    vaSelRuns = new GridView(this);
    BtnSelect = new QPushButton(QStringLiteral("Select"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);

    connect(BtnSelect, &QPushButton::clicked, this, [this] { BtnSelect_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(&vaSelRuns->Model(), &GridModel::Click, this,
            [this](int col, int row) { vaSelRuns_Click(col, row); });
    connect(treSelectRuns, &FolderTree::SelectionChange, this,
            [this](const QString& folder, bool byUser) {
                treSelectRuns_SelectionChange(folder, byUser);
            });
}

void frmSelectRuns::Form_Load() {
    SelectPressed = false;
    LoadDone = false;
    // Any way out but Select hands back "blank".
    modMain::SelectedRunNames = {QString(), QStringLiteral("blank")};
    QCoreApplication::processEvents();
    treSelectRuns->SetRootFolder(QStringLiteral("/"));
    treSelectRuns->SetSelectedFolder(modMain::CurrentStudyGroupPath);
    BrowsedFolder = modMain::CurrentStudyGroupPath;
    LoadDone = true;
    SelectRuns::SetUpGrid(Grid());
    FillRunGrid();
    ArrangeControls();
}

void frmSelectRuns::FillRunGrid() {
    QString unusable;
    const QString listedOnce = SelectRuns::FillRunGrid(Grid(), BrowsedFolder, &unusable);
    if (unusable.isEmpty()) {
        modMain::TellRunsListedOnce(listedOnce);
        return;
    }
    // One message for the listing: the files of one run, then the names
    // that cannot be used.
    Prompts::MsgBox((listedOnce.isEmpty() ? QString() : listedOnce + QLatin1Char('\n')) + unusable +
                        QLatin1Char('\n') + QStringLiteral("Such a run cannot be added to a study."),
                    Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

bool frmSelectRuns::IsVersion1Row(int row) const {
    return SelectRuns::IsVersion1Row(vaSelRuns->Model(), row);
}

void frmSelectRuns::BtnSelect_Click() {
    if (Grid().SelectedCount() == 0) {
        SelectPressed = true;
        modMain::SelectedRunNames = {QString(), QStringLiteral("blank")};
        accept();
        return;
    }
    // The folder becomes the study's folder, which the settings keep: one
    // they cannot hold is refused here, before any run is taken.
    if (!modMain::CheckSettingsFolder(BrowsedFolder)) return;
    SelectPressed = true;
    const std::vector<QString> names = SelectRuns::TakeSelectedRuns(Grid(), BrowsedFolder);
    // The study follows its runs into the folder only when a run comes from
    // there; with every row refused it stays where it is, with its runs.
    if (!names.empty()) modMain::CurrentStudyGroupPath = BrowsedFolder;
    modMain::SelectedRunNames.assign(1, QString());
    if (names.empty())
        modMain::SelectedRunNames.push_back(QStringLiteral("blank"));
    else
        modMain::SelectedRunNames.insert(modMain::SelectedRunNames.end(), names.begin(),
                                         names.end());
    accept();
}

void frmSelectRuns::BtnCancel_Click() {
    modMain::SelectedRunNames = {QString(), QStringLiteral("blank")};
    SelectPressed = false;
    reject();
}

void frmSelectRuns::vaSelRuns_Click(int /*col*/, int row) {
    if (row < 1 || row > Grid().MaxRows()) return;
    if (SelectRuns::IsMarked(Grid(), row)) {
        Prompts::Beep();
        Grid().SelectRow(row, false);
    }
}

void frmSelectRuns::treSelectRuns_SelectionChange(const QString& folder, bool byUser) {
    if (!LoadDone || !byUser) return;
    QCoreApplication::processEvents();
    BrowsedFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    FillRunGrid();
}

void frmSelectRuns::cmdHelp_Click() { modMain::ShowHelp(SelectRuns::kHelpContext); }

void frmSelectRuns::ArrangeControls() {
    // Sizes and places in twips.
    constexpr auto& px = Drawing::TwipsToPixels;
    const int screen = modMain::ScreenWidthPixels;
    int width, height, treeWidth;
    if (screen >= 800 && screen <= 1023) {
        width = 7656;
        height = 5400;
        treeWidth = 2520;
    } else {
        width = 10700;
        height = 6600;
        treeWidth = width / 3;
    }
    const int treeLeft = 120, treeTop = 120;
    const int treeHeight = height - 1000;
    const int gridHeight = treeHeight - 50;
    const int gridLeft = treeLeft + treeWidth + 120;
    const int gridWidth = width - gridLeft - 200;
    const int buttonTop = height - 840, buttonWidth = 1215, buttonHeight = 375;
    resize(px(width), px(height));
    treSelectRuns->setGeometry(px(treeLeft), px(treeTop), px(treeWidth), px(treeHeight));
    vaSelRuns->setGeometry(px(gridLeft), px(treeTop), px(gridWidth), px(gridHeight));
    BtnSelect->setGeometry(px(gridLeft), px(buttonTop), px(buttonWidth), px(buttonHeight));
    BtnCancel->setGeometry(px(gridLeft + 1320), px(buttonTop), px(buttonWidth), px(buttonHeight));
    cmdHelp->setGeometry(px(width - 240 - buttonWidth), px(buttonTop), px(buttonWidth),
                         px(buttonHeight));
}

void frmSelectRuns::Form_Unload() {
    if (!SelectPressed) modMain::SelectedRunNames = {QString(), QStringLiteral("blank")};
}

void frmSelectRuns::closeEvent(QCloseEvent* e) {
    Form_Unload();
    QDialog::closeEvent(e);
}

void frmSelectRuns::reject() {
    Form_Unload();
    QDialog::reject();
}
