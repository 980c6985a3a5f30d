#include "studydesk/frmSelectStudy.h"

#include "platform/FilePaths.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "platform/RecordText.h"
#include "platform/Twips.h"
#include "workspace/ListTexts.h"
#include "workspace/ModMain.h"
#include "workspace/Settings.h"
#include "workspace/StudyView.h"
#include "studydesk/frmMain.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace modMain;

namespace {

constexpr auto& Px = Drawing::TwipsToPixels;

}  // namespace

frmSelectStudy::frmSelectStudy(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Korvane - Select Study"));
    Palette::FillBackground(this, Palette::kLightGreen);

    frSelectStudy = new QGroupBox(QStringLiteral("Select Study"), this);
    treStudyFiles = new FolderTree(frSelectStudy);
    vaSelStudy = new GridView(frSelectStudy);
    FrStudyDetails = new QGroupBox(QStringLiteral("Study Details"), frSelectStudy);
    auto* notesTitle = new QLabel(QStringLiteral(" Notes"), FrStudyDetails);
    notesTitle->setGeometry(8, 18, 200, 16);
    LblStudyNotes = new QLabel(FrStudyDetails);
    LblStudyNotes->setWordWrap(true);
    LblStudyNotes->setTextFormat(Qt::PlainText);
    LblStudyNotes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* titlesTitle = new QLabel(QStringLiteral(" Run Titles"), FrStudyDetails);
    titlesTitle->setObjectName(QStringLiteral("runTitlesLabel"));
    ListBoxRunTitles = new QListWidget(FrStudyDetails);
    ChkBoxShowDetails = new QCheckBox(QStringLiteral("Show Details?"), frSelectStudy);
    ChkBoxShowDetails->setChecked(true);
    BtnOk = new QPushButton(QStringLiteral("Select"), frSelectStudy);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), frSelectStudy);
    cmdHelp = new QPushButton(QStringLiteral("Help"), frSelectStudy);
    for (QPushButton* b : {BtnOk, BtnCancel, cmdHelp}) b->setAutoDefault(false);

    StudyGrid().SetMode(Grid::Mode::Single);
    connect(&StudyGrid(), &GridModel::Click, this, [this](int c, int r) { vaSelStudy_Click(c, r); });
    connect(&StudyGrid(), &GridModel::ActiveCellChanged, this,
            [this](int c, int r) { vaSelStudy_ActiveCellChanged(c, r); });
    connect(&StudyGrid(), &GridModel::DblClick, this,
            [this](int c, int r) { vaSelStudy_DblClick(c, r); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOk_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(ChkBoxShowDetails, &QCheckBox::clicked, this, [this] { ChkBoxShowDetails_Click(); });
    connect(treStudyFiles, &FolderTree::SelectionChange, this,
            [this](const QString& f, bool byUser) { treStudyFiles_SelectionChange(f, byUser); });
}

GridModel& frmSelectStudy::StudyGrid() { return vaSelStudy->Model(); }

void frmSelectStudy::Form_Load() {
    LoadDone = false;
    SavedStudyGroupPath = CurrentStudyGroupPath;
    SavedStudyName = CurrentStudyName;
    QCoreApplication::processEvents();
    treStudyFiles->SetRootFolder(QStringLiteral("/"));
    if (!CurrentStudyGroupPath.isEmpty()) treStudyFiles->SetSelectedFolder(CurrentStudyGroupPath);
    BrowsedFolder = CurrentStudyGroupPath;
    LoadDone = true;
    ChkBoxShowDetails->setChecked(true);  // at every opening, details shown
    FrStudyDetails->setVisible(true);
    // The open study's own name, when its file's name differs only in blanks
    // at its ends; the close box leaves this.
    CurrentStudyName = StudyView::OwnName(RecordText::Shown(Study.StudyName), SavedStudyName);
    GridModel& g = StudyGrid();
    g.SetMode(Grid::Mode::Single);
    g.SetMaxCols(3);
    g.SetColWidth(1, 20);
    g.SetColWidth(2, 6);
    g.SetColWidth(3, 6);
    g.SetText(1, 0, QStringLiteral("Name"));
    g.SetText(2, 0, QStringLiteral("Date"));
    g.SetText(3, 0, QStringLiteral("Runs"));
    FillStudyGrid();
    ArrangeControls();
}

void frmSelectStudy::FillStudyGrid() {
    GridModel& g = StudyGrid();
    fillingGrid_ = true;
    g.SetRedraw(false);
    g.ClearSelection();
    g.SetMaxRows(0);
    // Ordinary files named *.ld2 (exactly as the program writes them), by name.
    QStringList names;
    if (!BrowsedFolder.isEmpty()) {
        const QDir dir(BrowsedFolder);
        const QStringList files =
            dir.entryList({QStringLiteral("*") + modMain::kStudyFileExt}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            if (!f.endsWith(modMain::kStudyFileExt) || f.startsWith(QLatin1Char('.'))) continue;
            g.InsertRow(g.MaxRows() + 1);
            names << f.left(f.size() - 4);
            g.SetText(1, g.MaxRows(), QStringLiteral(" ") + names.back());
        }
    }
    FillStudyDetails();
    int selected = 0;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        if (ListTexts::NameInListCell(g.Text(1, r)) == CurrentStudyName) {
            g.SelectRow(r);
            g.SetActiveCell(1, r);
            selected = r;
            break;
        }
    }
    g.SetRedraw(true);
    // The keys move on from the selected row.
    if (selected > 0) vaSelStudy->setCurrentIndex(g.index(selected - 1, 0));
    fillingGrid_ = false;
    // The details are those of the selected study, which Select opens; with
    // no row selected there are none.
    shownRow_ = -1;
    if (ChkBoxShowDetails->isChecked()) ShowSelectedStudyDetails();
    // Listed with the reason they cannot be opened, all in one message: such
    // a name would not come back from the settings as it is, and a name
    // that is not UTF-8 text cannot be opened at all (it has no row).
    if (const QString unusable = FilePaths::UnusableNamesText(
            names, FilePaths::UndecodableFiles(BrowsedFolder, modMain::kStudyFileExt, Qt::CaseSensitive));
        !unusable.isEmpty())
        Prompts::MsgBox(unusable + QLatin1Char('\n') + QStringLiteral("Such a study cannot be opened."),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

void frmSelectStudy::ShowSelectedStudyDetails() {
    const int row = StudyGrid().FirstSelectedRow();
    // A click on a new row both moves the active cell and clicks: the study
    // is read (and a damaged one reported) once.
    if (row == shownRow_) return;
    shownRow_ = row;
    if (row > 0) {
        ShowStudyDetails(ListTexts::NameInListCell(StudyGrid().Text(1, row)));
    } else {
        LblStudyNotes->clear();
        ListBoxRunTitles->clear();
    }
}

void frmSelectStudy::FillStudyDetails() {
    GridModel& g = StudyGrid();
    for (int r = 1; r <= g.MaxRows(); ++r) {
        StudyHeader header;
        std::vector<QString> titles;
        // A name no study can be opened by is not read (the listing says why).
        const QString name = ListTexts::NameInListCell(g.Text(1, r));
        if (!FilePaths::CheckName(name).ok() || !ReadStudySummary(BrowsedFolder, name, header, titles))
            continue;
        g.SetText(2, r, ListTexts::StudyDateText(header.CreatedDate, ListTexts::StudyDateForm::FullYear));
        g.SetText(3, r, QString::number(header.NumRuns));
    }
}

void frmSelectStudy::ShowStudyDetails(const QString& name) {
    StudyHeader header;
    std::vector<QString> titles;
    ListBoxRunTitles->clear();
    if (!FilePaths::CheckName(name).ok() || !ReadStudySummary(BrowsedFolder, name, header, titles)) {
        LblStudyNotes->clear();
        return;
    }
    LblStudyNotes->setText(RecordText::ShownNotes(header.StudyNotes));
    for (int i = 1; i <= header.NumRuns && static_cast<std::size_t>(i) < titles.size(); ++i)
        ListBoxRunTitles->addItem(QStringLiteral(" ") +
                                  RecordText::Shown(titles[static_cast<std::size_t>(i)]));
}

void frmSelectStudy::vaSelStudy_Click(int, int) {
    if (ChkBoxShowDetails->isChecked()) ShowSelectedStudyDetails();
}

void frmSelectStudy::vaSelStudy_ActiveCellChanged(int, int) {
    // However the selection moved (keys, mouse, a typed letter), the details
    // follow it.
    if (!fillingGrid_ && ChkBoxShowDetails->isChecked()) ShowSelectedStudyDetails();
}

void frmSelectStudy::vaSelStudy_DblClick(int, int row) {
    if (row < 1) return;
    BtnOk_Click();
}

void frmSelectStudy::BtnOk_Click() {
    const int row = StudyGrid().FirstSelectedRow();
    if (row < 1) return;  // nothing chosen yet: Select waits for a row
    const QString name = ListTexts::NameInListCell(StudyGrid().Text(1, row));
    const QString folder = BrowsedFolder;
    // The study's name and folder go into the settings: ones they cannot
    // hold as they are (a blank at either end among them) would come back
    // changed, and the study out of reach or another study in its place.
    // They are refused before anything is offered for saving or loaded.
    if (const FilePaths::NameCheck check = FilePaths::CheckStoredName(
            name, static_cast<int>(decltype(Prefs.LastStudyName)::size));
        !check.ok()) {
        Prompts::MsgBox(FilePaths::NameCheckText(check, name), Prompts::Buttons::OK,
                        Prompts::Icon::Exclamation);
        return;
    }
    if (!CheckSettingsFolder(folder)) return;
    // The open study may hold unsaved work: offer to save it under the name
    // and folder it had when the chooser opened.
    CurrentStudyName = SavedStudyName;
    CurrentStudyGroupPath = SavedStudyGroupPath;
    if (!frmMain::OfferOpenStudyForSaving()) return;  // the save failed; the chooser stays open
    CurrentStudyName = name;
    CurrentStudyGroupPath = folder;
    (void)LoadStudy(CurrentStudyGroupPath, CurrentStudyName);  // a missing file: beep, new study
    accept();
}

void frmSelectStudy::BtnCancel_Click() {
    CurrentStudyName = SavedStudyName;
    CurrentStudyGroupPath = SavedStudyGroupPath;
    reject();
}

void frmSelectStudy::ChkBoxShowDetails_Click() {
    if (ChkBoxShowDetails->isChecked()) {
        FrStudyDetails->show();
        ShowSelectedStudyDetails();
    } else {
        FrStudyDetails->hide();
    }
}

void frmSelectStudy::treStudyFiles_SelectionChange(const QString& folder, bool byUser) {
    if (!LoadDone || !byUser) return;
    QCoreApplication::processEvents();
    BrowsedFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    FillStudyGrid();
}

void frmSelectStudy::cmdHelp_Click() { ShowHelp(35); }

void frmSelectStudy::ArrangeControls() {
    const int w = ScreenWidthPixels;
    int winW = 8832, winH = 5220, treeW = 4000, selectLeft = 3700;
    if (!(w >= 800 && w <= 1023)) {
        winW = 10500;
        winH = 6600;
        treeW = 4500;
        selectLeft = 4150;
    }
    resize(Px(winW), Px(winH));
    const int fw = winW - 330, fh = winH - 768;
    frSelectStudy->setGeometry(Px(120), Px(120), Px(fw), Px(fh));
    const int treeH = fh / 2;
    const int treeL = 120, treeT = 300;
    treStudyFiles->setGeometry(Px(treeL), Px(treeT), Px(treeW), Px(treeH));
    const int gridL = treeL + treeW + 50;
    vaSelStudy->setGeometry(Px(gridL), Px(treeT), Px(fw - 120 - gridL), Px(treeH));
    const int detW = fw - 240;
    const int detT = treeT + treeH + 120;
    const int chkH = 350;
    const int chkT = fh - 120 - chkH;
    FrStudyDetails->setGeometry(Px((fw - detW) / 2), Px(detT), Px(detW), Px(chkT - 60 - detT));
    const int dh = Px(chkT - 60 - detT);
    LblStudyNotes->setGeometry(8, 36, Px(detW) / 2 - 16, dh - 44);
    if (auto* t = FrStudyDetails->findChild<QLabel*>(QStringLiteral("runTitlesLabel")))
        t->setGeometry(Px(detW) / 2, 18, 200, 16);
    ListBoxRunTitles->setGeometry(Px(detW) / 2, 36, Px(detW) / 2 - 8, dh - 44);
    ChkBoxShowDetails->setGeometry(Px(treeL), Px(chkT), Px(1800), Px(chkH));
    BtnOk->setGeometry(Px(selectLeft), Px(chkT), Px(1200), Px(chkH));
    BtnCancel->setGeometry(Px(selectLeft + 1320), Px(chkT), Px(1200), Px(chkH));
    cmdHelp->setGeometry(Px(fw - 120 - 1200), Px(chkT), Px(1200), Px(chkH));
}
