#include "studydesk/frmMain.h"

#include "platform/FilePaths.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/RecordText.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"
#include "workspace/Settings.h"
#include "analysis/ModReports.h"
#include "studydesk/frmPrefs.h"
#include "studydesk/frmStudySaveAs.h"
#include "studydesk/frmSelectRuns.h"
#include "studydesk/frmSelectStudy.h"
#include "studydesk/frmStartUp.h"
#include "analysis/frmContDelayVsAvg.h"
#include "analysis/frmPlotRunSpeedProfileHoriz.h"
#include "analysis/frmPrint.h"
#include "intake/FlowFiling.h"
#include "platform/Environment.h"
#include "platform/Help.h"
#include "platform/Shell.h"
#include "platform/SpreadsheetExport.h"
#include "platform/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

#include <limits>

using namespace modMain;

namespace {

constexpr std::uint32_t kGreen = Palette::kLightGreen;  // analysed run
constexpr std::uint32_t kPink = Palette::kLightRed;     // every other run

// Window design positions are in twips.
constexpr auto& Px = Drawing::TwipsToPixels;

bool g_exitRunning = false;

QString StudyFilePath(const QString& folder, const QString& name) {
    const auto p = FilePaths::BuildPath(folder, name, modMain::kStudyFileExt);
    return p ? *p : QString();
}

QLabel* Title(const QString& text, QWidget* parent, int x, int y, int w) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(Px(x), Px(y), Px(w), 18);
    return l;
}

QLabel* Figure(QWidget* parent, int x, int y, int w) {
    auto* l = new QLabel(parent);
    l->setGeometry(Px(x), Px(y), Px(w), 20);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// A study file that could not be written: the user is told, nothing in
// memory claims the save.
void ReportSaveFailure(const QString& studyName, const QString& folder,
                       const StudySaveResult& failure) {
    const QString name = RecordCodec::TrimBlanks(studyName);
    Prompts::MsgBox(
        name.isEmpty()
            ? QStringLiteral("The study has no name, so it was not saved. Give it a name in "
                             "the Name box and save it again.")
            : QStringLiteral("The study \"%1\" could not be saved in \"%2\" (%3). The file "
                             "was not saved and any earlier copy is unchanged; please save it "
                             "again or under another name.")
                  .arg(name, folder, StudySaveText(failure)),
        Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

// Index (1..run count) of the study entry carrying `name`, a run name as the
// grid shows it, trimmed; 0 when none does.
int EntryOfRun(const QString& name) {
    return StudyView::EntryOfRun(StudyRuns, Study.NumRuns, name, StudyView::RunNameBlanks::BothEnds);
}

// The grid row of each study entry (element i for entry i, 0 when no row
// shows it): rows are tied to entries by name, and where one run name
// carries several entries (an older or hand-made study file), the k-th of
// them in study order goes with the k-th row of that name from the top.
std::vector<int> RowsOfEntries(const GridModel& g) {
    std::vector<QString> rowNames(static_cast<std::size_t>(g.MaxRows()) + 1);
    for (int r = 1; r <= g.MaxRows(); ++r)
        rowNames[static_cast<std::size_t>(r)] = RecordCodec::TrimBlanks(g.Text(1, r));
    return StudyView::RowsOfEntries(StudyRuns, Study.NumRuns, rowNames);
}

// The study entry grid row `row` shows, by the same tie as the row colours;
// 0 when none. Every command on a highlighted row acts on this entry.
int EntryOfRow(const GridModel& g, int row) {
    const std::vector<int> rowOf = RowsOfEntries(g);
    for (std::size_t i = 1; i < rowOf.size(); ++i)
        if (rowOf[i] == row) return static_cast<int>(i);
    return 0;
}

// StudyRunNames runs alongside StudyRuns (entries 0..run count).
void AlignRunNames() {
    const std::size_t n = StudyRuns.size();
    const std::size_t had = StudyRunNames.size();
    StudyRunNames.resize(n);
    for (std::size_t i = std::max<std::size_t>(had, 1); i < n; ++i)
        StudyRunNames[i] = StudyRuns[i].RunFileName.RTrimmed();
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Korvane"));
    BuildMenus();
    BuildToolBar();
    BuildStudyView();
    // The save-as dialog writes the new name and group into this window, and
    // the report prints the stop-delay figures as this window shows them.
    StudySaveAs::ShowInMainWindow = [this](const QString& name, const QString& caption) {
        txtStudyName->setText(name);
        FrStudyDetails->setTitle(caption);
    };
    modReports::SetFiguresSource([this] {
        const StopFigures f = StopDelayFigures();
        return modReports::ShownFigures{f.stopSpdThreshold, f.avgStopDelay, f.control2StopRatio};
    });
    // A completed import offers the open study for saving before the new
    // "blank" study replaces it.
    modUpload::SetOfferToSaveBeforeReplace([] { return OfferOpenStudyForSaving(); });
}

frmMain::~frmMain() {
    StudySaveAs::ShowInMainWindow = nullptr;
    modReports::SetFiguresSource(nullptr);
}

// ---- construction --------------------------------------------------------------

void frmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto item = [](QMenu* m, const QString& caption, const QKeySequence& key = {}) {
        QAction* a = m->addAction(caption);
        if (!key.isEmpty()) a->setShortcut(key);
        a->setEnabled(false);  // enabled where its command is connected
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    mnuStartNewStudy = item(file, QStringLiteral("Start a &New Study"), QKeySequence(QStringLiteral("Ctrl+N")));
    mnuOpenExistingStudy = item(file, QStringLiteral("Open &Existing Study"), QKeySequence(QStringLiteral("Ctrl+E")));
    file->addSeparator();
    mnuSaveStudyNow = item(file, QStringLiteral("&Save Study Now"), QKeySequence(QStringLiteral("Ctrl+S")));
    mnuSaveStudyAs = item(file, QStringLiteral("Save Study As..."));
    file->addSeparator();
    mnuReadZKD = item(file, QStringLiteral("&Read ZKD Counter"), QKeySequence(QStringLiteral("Ctrl+R")));
    mnuProcessTempRuns = item(file, QStringLiteral("Process Runs in Temp Folder"));
    mnuProcessSextanData = item(file, QStringLiteral("Process Sextan Data"));
    mnuProcessQuorvinData = item(file, QStringLiteral("Process Quorvin Data"));
    mnuProcessTorvekData = item(file, QStringLiteral("Process Torvek Data"));
    mnuProcessDreskelData = item(file, QStringLiteral("Process Dreskel Data"));
    file->addSeparator();
    mnuPrintReport = item(file, QStringLiteral("&Print Report"), QKeySequence(QStringLiteral("Ctrl+P")));
    file->addSeparator();
    mnuPreferences = item(file, QStringLiteral("Preferences"));
    file->addSeparator();
    mnuStartUp = item(file, QStringLiteral("StartUp Options"));
    file->addSeparator();
    mnuFileExit = item(file, QStringLiteral("E&xit"), QKeySequence(QStringLiteral("Ctrl+X")));

    QMenu* view = bar->addMenu(QStringLiteral("View"));
    mnuStudyStats = item(view, QStringLiteral("Study Statistics"));
    view->addSeparator();

    QMenu* util = bar->addMenu(QStringLiteral("Utilities"));
    mnuClearTempFolder = item(util, QStringLiteral("Delete Runs in Temp Folder"));
    mnuClearZKDDataFolder = item(util, QStringLiteral("Delete Data Files in ZKD Data Folder"));
    util->addSeparator();
    mnuSSExport = item(util, QStringLiteral("Export to Excel"));

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    mnuHelpIndex = item(help, QStringLiteral("Help Topics"));
    help->addSeparator();
    mnuSupportSite = item(help, QStringLiteral("Support Site"));
    help->addSeparator();
    mnuHelpAbout = item(help, QStringLiteral("About Korvane"));

    // The commands of this window: start-up options and exit.
    mnuStartUp->setEnabled(true);
    connect(mnuStartUp, &QAction::triggered, this, [this] { mnuStartUp_Click(); });
    mnuFileExit->setEnabled(true);
    connect(mnuFileExit, &QAction::triggered, this, [this] { mnuFileExit_Click(); });

    const std::pair<QAction*, void (frmMain::*)()> commands[] = {
        {mnuStartNewStudy, &frmMain::mnuStartNewStudy_Click},
        {mnuOpenExistingStudy, &frmMain::mnuOpenExistingStudy_Click},
        {mnuSaveStudyNow, &frmMain::mnuSaveStudyNow_Click},
        {mnuSaveStudyAs, &frmMain::mnuSaveStudyAs_Click},
        {mnuPrintReport, &frmMain::mnuPrintReport_Click},
        {mnuPreferences, &frmMain::mnuPreferences_Click},
        {mnuStudyStats, &frmMain::mnuStudyStats_Click},
        {mnuSSExport, &frmMain::mnuSSExport_Click},
        {mnuHelpIndex, &frmMain::mnuHelpIndex_Click},
        {mnuSupportSite, &frmMain::mnuSupportSite_Click},
        {mnuHelpAbout, &frmMain::mnuHelpAbout_Click},
    };
    for (const auto& [action, handler] : commands) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    }

    // The GPS and OBD-II imports are not part of this version: they stay
    // visibly disabled and say so.
    file->setToolTipsVisible(true);
    for (QAction* a : {mnuProcessSextanData, mnuProcessQuorvinData, mnuProcessTorvekData,
                       mnuProcessDreskelData}) {
        a->setEnabled(false);
        a->setToolTip(QStringLiteral("Not available in this version."));
        a->setStatusTip(a->toolTip());
    }
}

void frmMain::BuildToolBar() {
    tbrToolBar = addToolBar(QStringLiteral("Toolbar"));
    tbrToolBar->setMovable(false);
    struct B {
        int pos;
        const char* caption;
        const char* tip;
    };
    const B buttons[] = {
        {1, "New", "Start a New study."},
        {2, "Open", ""},
        {3, "Save", "Save data to current study"},
        {5, "Read", "Read ZKD counter  and process travel time data"},
        {7, "Edit Run", ""},
        {9, "Print", "Print the study and/or run statistics and plots"},
        {11, "Prefs", "View or edit the system preferences."},
        {13, "StartUp", "Show Start Up Options"},
        {15, "Internet", "Visit the Korvane support web site."},
    };
    int pos = 1;
    for (const B& b : buttons) {
        while (pos < b.pos) {
            tbrToolBar->addSeparator();
            ++pos;
        }
        QAction* a = tbrToolBar->addAction(QString::fromLatin1(b.caption));
        a->setToolTip(QString::fromLatin1(b.tip));
        a->setEnabled(false);
        tbrButton[static_cast<std::size_t>(b.pos)] = a;
        ++pos;
    }
    // Every position with a command of this window reports its click.
    // Position 5 (Read) goes with the counter-read command and stays as it is
    // until that command is connected.
    for (int p : {1, 2, 3, 7, 9, 11, 13, 15}) {
        QAction* a = tbrButton[static_cast<std::size_t>(p)];
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, p] { tbrToolBar_ButtonClick(p); });
    }
}

void frmMain::BuildStudyView() {
    auto* central = new QWidget(this);
    setCentralWidget(central);

    FrStudyDetails = new QGroupBox(QStringLiteral("Study Details"), central);
    FrStudyDetails->setGeometry(Px(120), Px(60), Px(11900), Px(8000));

    Title(QStringLiteral(" Name "), FrStudyDetails, 120, 300, 900);
    txtStudyName = new QLineEdit(FrStudyDetails);
    txtStudyName->setGeometry(Px(1050), Px(270), Px(4200), 22);
    txtStudyName->installEventFilter(this);
    RecordText::RefuseUnstorable(txtStudyName);

    Title(QStringLiteral("Street Name "), FrStudyDetails, 5500, 300, 1200);
    txtStreetName = new QLineEdit(FrStudyDetails);
    txtStreetName->setGeometry(Px(6750), Px(270), Px(4950), 22);
    txtStreetName->setMaxLength(40);
    RecordText::RefuseUnstorable(txtStreetName);

    Title(QStringLiteral(" Notes"), FrStudyDetails, 120, 750, 900);
    StudyNotes = new QPlainTextEdit(FrStudyDetails);
    StudyNotes->setGeometry(Px(1050), Px(720), Px(4200), Px(1150));
    StudyNotes->installEventFilter(this);
    RecordText::LimitNotes(StudyNotes, static_cast<int>(decltype(Study.StudyNotes)::size));

    Title(QStringLiteral("Critical Lane"), FrStudyDetails, 5500, 800, 1200);
    cmbCritLane = new QComboBox(FrStudyDetails);
    cmbCritLane->setGeometry(Px(6750), Px(770), Px(2000), 22);
    Title(QStringLiteral("Direction"), FrStudyDetails, 5500, 1300, 1200);
    cmbDir = new QComboBox(FrStudyDetails);
    cmbDir->setGeometry(Px(6750), Px(1270), Px(2000), 22);

    FrRunInfo = new QGroupBox(QStringLiteral("Runs Used in This Study"), FrStudyDetails);
    FrRunInfo->setGeometry(Px(120), Px(kRunFrameTop), Px(11660), Px(2150));
    vaRunList = new GridView(FrRunInfo);
    vaRunList->setGeometry(Px(120), Px(kGridTop), Px(11420), Px(1350));
    BtnAddRun = new QPushButton(QStringLiteral("Add Run(s)"), FrRunInfo);
    BtnAddRun->setToolTip(QStringLiteral("Add run(s) after highlighted run."));
    BtnDeleteRun = new QPushButton(QStringLiteral("Remove Run"), FrRunInfo);
    BtnDeleteRun->setToolTip(QStringLiteral("Delete highlighted run."));
    BtnShowDetails = new QPushButton(QStringLiteral("Edit Control Points"), FrRunInfo);
    BtnShowDetails->setToolTip(QStringLiteral("Show all parameters of highlighted run."));
    int x = 1500;
    for (QPushButton* b : {BtnShowDetails, BtnAddRun, BtnDeleteRun}) {
        b->setGeometry(Px(x), 0, Px(2400), 24);
        b->setEnabled(false);  // enabled where its command is connected
        x += 3000;
    }

    frStudySummary = new QGroupBox(QStringLiteral("Study Summary"), FrStudyDetails);
    frStudySummary->setGeometry(Px(120), Px(4204), Px(11660), Px(1700));
    Title(QStringLiteral("Avg. Control Delay (sec)"), frStudySummary, 120, 300, 2600);
    lblAvgContDelay = Figure(frStudySummary, 120, 600, 1800);
    Title(QStringLiteral("LOS Grade"), frStudySummary, 2800, 300, 1400);
    lblLOSGrade = Figure(frStudySummary, 2800, 600, 1200);

    frStopDelayStats = new QGroupBox(QStringLiteral("Stop Delay Statistics"), frStudySummary);
    frStopDelayStats->setGeometry(Px(4400), Px(150), Px(5500), Px(1450));
    Title(QStringLiteral("Stop Speed Threshold"), frStopDelayStats, 120, 300, 1700);
    txtStopSpdThreshold = new QLineEdit(frStopDelayStats);
    txtStopSpdThreshold->setGeometry(Px(120), Px(650), Px(1400), 22);
    txtStopSpdThreshold->setReadOnly(true);
    Title(QStringLiteral("Avg. Stop Delay"), frStopDelayStats, 1900, 300, 1500);
    lblAvgStopDelay = Figure(frStopDelayStats, 1900, 650, 1400);
    lblControl2StopRatio = Figure(frStopDelayStats, 3500, 650, 1400);
    {
        // Too long for one line over its figure: two lines, ending just
        // above it, to the frame's right edge.
        QLabel* t = Title(QStringLiteral("Ratio of Control to Stop Delay"), frStopDelayStats, 3500,
                          300, 1950);
        t->setWordWrap(true);
        const int w = frStopDelayStats->width() - t->x() - 4;
        const int h = t->heightForWidth(w);
        t->setGeometry(t->x(), std::max(2, lblControl2StopRatio->y() - h - 1), w, h);
    }

    btnContDelayVsAvg = new QPushButton(QStringLiteral("View Control Delay Plot"), frStudySummary);
    btnContDelayVsAvg->setGeometry(Px(120), Px(1050), Px(3900), 24);
    btnContDelayVsAvg->setEnabled(false);  // enabled where its command is connected
    cmdHelp = new QPushButton(QStringLiteral("Help"), frStudySummary);
    cmdHelp->setGeometry(Px(10200), Px(1050), Px(1300), 24);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });

    vaRunList->Model().SetMode(Grid::Mode::Row);

    connect(BtnAddRun, &QPushButton::clicked, this, [this] { BtnAddRun_Click(); });
    connect(BtnDeleteRun, &QPushButton::clicked, this, [this] { BtnDeleteRun_Click(); });
    connect(BtnShowDetails, &QPushButton::clicked, this, [this] { BtnShowDetails_Click(); });
    connect(btnContDelayVsAvg, &QPushButton::clicked, this, [this] { btnContDelayVsAvg_Click(); });
    for (QPushButton* b : {BtnAddRun, BtnDeleteRun, BtnShowDetails, btnContDelayVsAvg})
        b->setEnabled(true);
    connect(&vaRunList->Model(), &GridModel::DblClick, this,
            [this](int col, int row) { vaRunList_DblClick(col, row); });
}

GridModel& frmMain::RunGrid() { return vaRunList->Model(); }

// ---- start ---------------------------------------------------------------------

void frmMain::Form_Load() {
    if (!OpenedFromCommandLine) {
        LoadPreferences();
        CurrentStudyName = QStringLiteral("blank");
        // Laid out and placed before it stands behind the dialogs that follow.
        ensurePolished();  // menu and toolbar heights as they will be shown
        LayoutMainWindow();
        PlaceOnScreen();
        show();
        PlaceOnScreen();  // again with the window frame, now that it has one
        if (FirstRun) {
            FrStudyDetails->hide();
            Prompts::MsgBox(QStringLiteral("The Preferences screen will now be loaded so you can "
                                           "check the settings.\nThis is the only time you will "
                                           "have to do this."));
            WindowRegistry::ShowModal<frmPrefs>();
            FrStudyDetails->show();
        }
        if (Prefs.UseStartUpWizard) StartUpLoop();
    }
    RecordText::Fill(txtStreetName, Study.StreetName);
    cmbCritLane->clear();
    cmbCritLane->addItems({QStringLiteral("Through"), QStringLiteral("Shared Left"),
                           QStringLiteral("Left"), QStringLiteral("Shared Right"),
                           QStringLiteral("Right")});
    FillList(cmbCritLane, Study.CriticalLane, laneFill_);
    cmbDir->clear();
    cmbDir->addItems(
        {QStringLiteral("NB"), QStringLiteral("SB"), QStringLiteral("EB"), QStringLiteral("WB")});
    FillList(cmbDir, Study.Direction, dirFill_);
    frStopDelayStats->setVisible(Prefs.EnableStopDelay != 0);
    ShowStudy();
    LayoutMainWindow();
    if (!isVisible()) PlaceOnScreen();
}

void frmMain::PlaceOnScreen() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) move(StudyView::CentredOrigin(frameGeometry().size(), s->availableGeometry()));
}

void frmMain::StartUpLoop() {
    FrStudyDetails->hide();
    do {
        WindowRegistry::ShowModal<frmStartUp>();
        if (WindowRegistry::Exiting()) return;
    } while (!StartUpChoiceMade);
    FrStudyDetails->show();
}

void frmMain::mnuStartUp_Click() {
    StartUpLoop();
    if (WindowRegistry::Exiting()) return;
    ShowStudy();
}

// ---- exit ----------------------------------------------------------------------

void frmMain::mnuFileExit_Click() { ExitSequence(); }

void frmMain::closeEvent(QCloseEvent* e) {
    if (g_exitRunning || WindowRegistry::Exiting()) {
        e->accept();
        return;
    }
    ExitSequence();
    // Still here: the exit was given up (a wanted save failed), or a test
    // recorded it.
    if (WindowRegistry::Exiting()) e->accept();
    else e->ignore();
}

void frmMain::ExitSequence() {
    if (g_exitRunning || WindowRegistry::Exiting()) return;
    g_exitRunning = true;
    // Every way out offers the open study for saving, the start-up screen's
    // Exit too; before the window has shown a study there is nothing to offer.
    if (!OfferOpenStudyForSaving()) {
        // Nothing is lost: the program stays open for another try.
        g_exitRunning = false;
        return;
    }
    const QString name = RecordCodec::TrimBlanks(CurrentStudyName);
    // Written back: what this window changed, and the study it leaves as
    // the most recent one; whatever another copy of the program saved
    // meanwhile stays.
    RecentStudy recent = RecentStudy::IfChanged;
    // A name with a blank at either end would come back from the settings
    // trimmed, the name of another file: the most recent study stays the
    // one before.
    if (!name.isEmpty() && name != QStringLiteral("blank") && name == CurrentStudyName) {
        LastStudyGroupPath = CurrentStudyGroupPath;
        LastStudyName = CurrentStudyName;
        recent = RecentStudy::Write;
    }
    if (const SettingsSaveResult saved = SavePreferences(recent); !saved)
        Prompts::MsgBox(QStringLiteral("The settings were not saved to \"%1\" (%2); the changes "
                                       "made in this session are not kept.")
                            .arg(SettingsFileToWrite(), SettingsSaveText(saved)),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation);
    SkipSaveCheck = true;
    ExitProgram();
    g_exitRunning = false;  // reached only when a test records the exit
}

frmMain::SaveAnswer frmMain::CheckStudySaved() {
    if (SkipSaveCheck) return SaveAnswer::NotAsked;
    const QString path = StudyFilePath(CurrentStudyGroupPath, CurrentStudyName);
    // A study with a file of its own is compared with what this window read
    // from it or last wrote there, not with what the file holds now (another
    // copy of the program may have saved it since). A new study, or one
    // whose file is gone, has nothing to compare and nothing to save until
    // it holds runs, whatever files of its name exist.
    const bool hasFile = StudySaveAs::IsOpenStudyFile(path) && FileExists(path);
    const StudyView::FileState state =
        StudyView::CompareWithSaved(hasFile ? &OpenStudySaved : nullptr, Study, StudyRuns);
    QString question;
    switch (state) {
    case StudyView::FileState::Same:
    case StudyView::FileState::NoFileEmpty:
        StudyChanged = false;
        return SaveAnswer::NotAsked;
    case StudyView::FileState::NoFile:
        question = QStringLiteral("This study has not been saved yet.\n  Do you want to save the study?");
        break;
    case StudyView::FileState::Changed:
        StudyChanged = true;
        question = QStringLiteral(
            "One or more study parameters have changed.\n     Do you want to save the study?");
        break;
    }
    if (Prompts::MsgBox(question, Prompts::Buttons::YesNo, Prompts::Icon::Exclamation,
                        QString()) != Prompts::Answer::Yes)
        return SaveAnswer::Declined;
    if (!StudySaveAs::MayWriteStudyFile(CurrentStudyGroupPath, CurrentStudyName))
        return SaveAnswer::Failed;  // the other study's file is kept, and so is this study
    if (const StudySaveResult saved = SaveStudy(CurrentStudyGroupPath, CurrentStudyName); !saved) {
        ReportSaveFailure(CurrentStudyName, CurrentStudyGroupPath, saved);
        return SaveAnswer::Failed;
    }
    StudyChanged = false;
    return SaveAnswer::Saved;
}

bool frmMain::OfferToSaveBeforeReplace() {
    if (shown_) StoreStudyFields();
    return CheckStudySaved() != SaveAnswer::Failed;
}

bool frmMain::OfferOpenStudyForSaving() {
    frmMain* main = WindowRegistry::Find<frmMain>();
    return !main || main->OfferToSaveBeforeReplace();
}

// ---- the study view ----------------------------------------------------------

void frmMain::ShowStudy() {
    FrStudyDetails->setTitle(QStringLiteral(" Study Group: ") +
                             GetStudyGroupName(CurrentStudyGroupPath));
    txtStudyName->setText(CurrentStudyName);
    RecordText::Fill(StudyNotes, Study.StudyNotes);
    if (StudyLoadedFlag) {
        RecordText::Fill(txtStreetName, Study.StreetName);
        FillList(cmbCritLane, Study.CriticalLane, laneFill_);
        FillList(cmbDir, Study.Direction, dirFill_);
        StudyLoadedFlag = false;
    }

    const int n = std::max<int>(0, std::min<int>(Study.NumRuns,
                                                 static_cast<int>(StudyRuns.size()) - 1));
    GridModel& g = RunGrid();
    g.SetRedraw(false);
    g.SetMode(Grid::Mode::Row);
    g.SetMaxCols(7);
    g.SetMaxRows(0);
    g.SetMaxRows(n);
    g.SetHeaderHeight(20);
    const double widths[] = {22, 8, 6, 6, 9, 6, 6};
    for (int c = 1; c <= 7; ++c) g.SetColWidth(c, widths[c - 1]);
    g.SetText(1, 0, QStringLiteral("Run Title"));
    g.SetText(2, 0, QStringLiteral("Start Date"));
    g.SetText(3, 0, QStringLiteral("Start Time"));
    g.SetText(4, 0, QStringLiteral("Length\n(") + LengthUnitLabel + QStringLiteral(")"));
    g.SetText(5, 0, QStringLiteral("Control Delay (sec)"));
    g.SetText(6, 0, QStringLiteral("LOS Grade"));
    g.SetText(7, 0, QStringLiteral("Stop Delay"));
    if (!Prefs.EnableStopDelay) g.SetColHidden(7, true);

    for (int i = 1; i <= n; ++i) {
        g.SetRow(i);
        FillRunRow(i);
    }
    SortGrid(g, 1, 2, 3);
    ColourRunRows();
    g.SetRedraw(true);

    ShowSummary();
    shown_ = true;
}

void frmMain::ShowSummary() {
    if (StudyRuns.empty()) StudyRuns.resize(1);
    const int n = std::max<int>(0, Study.NumRuns);
    summary_ = StudyView::ComputeSummary(StudyRuns, n);
    lblAvgContDelay->setText(summary_.avgContDelayText);
    lblLOSGrade->setText(summary_.gradeText);
    if (summary_.counted > 0) {
        Study.StudyAvgDelay = static_cast<float>(summary_.avgControlDelay);
        SetLOSGrade(summary_.avgControlDelay, 0);
        Study.StudyLOS.Assign(StudyRuns[0].LOSGrade.Value().left(1));
    } else {
        // No run counts: no average, and a blank grade, stored with the study.
        Study.StudyAvgDelay = 0;
        StudyRuns[0].LOSGrade.Assign(QString());
        Study.StudyLOS.Assign(QString());
    }
    txtStopSpdThreshold->setText(QString::number(Prefs.StopSpeedThreshold));
    lblAvgStopDelay->setText(summary_.avgStopDelayText);
    lblControl2StopRatio->setText(summary_.ratioText);
}

void frmMain::FillRunRow(int i) {
    GridModel& g = RunGrid();
    const int row = g.Row();
    if (i < 1 || static_cast<std::size_t>(i) >= StudyRuns.size() || row < 1 || row > g.MaxRows())
        return;
    const QString name = static_cast<std::size_t>(i) < StudyRunNames.size()
                             ? StudyRunNames[static_cast<std::size_t>(i)]
                             : StudyRuns[static_cast<std::size_t>(i)].RunFileName.RTrimmed();
    const bool read = ReadRunFile(CurRun, CurrentStudyGroupPath, RecordCodec::TrimBlanks(name), false);
    const StudyView::RunRowTexts t = StudyView::RowTexts(
        name, read ? &CurRun : nullptr, StudyRuns[static_cast<std::size_t>(i)],
        read ? FeetToUnits(CurRun.Length) : 0);
    g.SetText(1, row, t.title);
    g.SetText(2, row, t.date);
    g.SetText(3, row, t.time);
    g.SetText(4, row, t.length);
    g.SetText(5, row, t.controlDelay);
    g.SetText(6, row, t.grade);
    g.SetText(7, row, t.stopDelay);
}

void frmMain::ColourRunRows() {
    GridModel& g = RunGrid();
    // Each row by its own entry, also where one run name carries several.
    const std::vector<int> rowOf = RowsOfEntries(g);
    for (std::size_t i = 1; i < rowOf.size(); ++i)
        if (rowOf[i] > 0)
            g.SetBackColour(-1, rowOf[i], StudyView::IsAnalysed(StudyRuns[i]) ? kGreen : kPink);
}

void frmMain::StoreStudyFields() {
    (void)TakeStudyName();  // CurrentStudyName: the name the box shows
    Study.StudyName.Assign(CurrentStudyName);
    RecordText::Store(StudyNotes, Study.StudyNotes);
    RecordText::Store(txtStreetName, Study.StreetName);
    // A lane or direction the user has not changed keeps its stored value,
    // also one the lists do not hold.
    Study.CriticalLane = StudyView::ListChoiceToStore(laneFill_, cmbCritLane->currentIndex());
    Study.Direction = StudyView::ListChoiceToStore(dirFill_, cmbDir->currentIndex());
}

void frmMain::FillList(QComboBox* list, std::int16_t stored, StudyView::ListFill& fill) {
    fill = StudyView::FillListChoice(stored, list->count());
    list->setCurrentIndex(fill.shown);
}

void frmMain::ClearStudyDisplay() {
    CurrentStudyName.clear();
    Study.StudyNotes.Assign(QString());
    Study.StreetName.Assign(QString());
    RecordText::Fill(txtStreetName, Study.StreetName);
    FillList(cmbCritLane, -1, laneFill_);
    FillList(cmbDir, -1, dirFill_);
    lblAvgContDelay->clear();
    lblLOSGrade->clear();
    lblAvgStopDelay->clear();
    lblControl2StopRatio->clear();
}

void frmMain::ValidateStudy(bool& ok) {
    ok = true;
    if (Study.NumRuns <= 0) {
        ok = false;
        Prompts::MsgBox(QStringLiteral("You need to select one or more runs before continuing.\n"
                                       "Click the Add Runs buttons in the center window."));
        return;
    }
    if (RecordCodec::TrimBlanks(txtStudyName->text()).isEmpty()) {
        ok = false;
        Prompts::MsgBox(QStringLiteral("You need to give this study a name before continuing.\n"
                                       "Click in the Name input box and enter a name."));
    }
}

void frmMain::LayoutMainWindow() {
    layout_ = StudyView::ComputeLayout(ScreenWidthPixels, kRunFrameTop, kGridTop);
    const QRect d = FrStudyDetails->geometry();
    FrStudyDetails->setGeometry(d.x(), d.y(), d.width(), Px(layout_.detailsHeight));
    const QRect r = FrRunInfo->geometry();
    FrRunInfo->setGeometry(r.x(), r.y(), r.width(), Px(layout_.runFrameHeight));
    const QRect v = vaRunList->geometry();
    vaRunList->setGeometry(v.x(), v.y(), v.width(), Px(layout_.gridHeight));
    for (QPushButton* b : {BtnShowDetails, BtnAddRun, BtnDeleteRun})
        b->move(b->x(), Px(layout_.buttonsTop));
    frStudySummary->move(frStudySummary->x(), Px(layout_.summaryTop));
    const int h = menuBar()->sizeHint().height() + tbrToolBar->sizeHint().height() +
                  Px(layout_.detailsHeight) + Px(240);
    resize(Px(12140), h);
}

void frmMain::txtStudyName_LostFocus() { (void)TakeStudyName(); }

bool frmMain::TakeStudyName() {
    // The name the study has already (a file's own name, also one that
    // begins or ends with a blank) is kept as it is.
    const QString name =
        StudyView::OwnName(RecordCodec::TrimBlanks(txtStudyName->text()), CurrentStudyName);
    if (!name.isEmpty() && name != CurrentStudyName) {
        const FilePaths::NameCheck check =
            FilePaths::CheckName(name, StudySaveAs::kStudyNameCapacity);
        if (!check.ok()) {
            const QString kept = CurrentStudyName;
            txtStudyName->setText(kept);  // first, so that the message's focus change finds it
            Prompts::MsgBox(FilePaths::NameCheckText(check, name) + QLatin1Char('\n') +
                                (RecordCodec::TrimBlanks(kept).isEmpty()
                                     ? QStringLiteral("The study has no name yet.")
                                     : QStringLiteral("The study keeps the name \"%1\".").arg(kept)),
                            Prompts::Buttons::OK, Prompts::Icon::Exclamation);
            return false;
        }
    }
    if (txtStudyName->text() != name) txtStudyName->setText(name);
    CurrentStudyName = name;
    return true;
}

void frmMain::StudyNotes_LostFocus() { RecordText::Store(StudyNotes, Study.StudyNotes); }

void frmMain::cmdHelp_Click() { ShowHelp(5); }

frmMain::StopFigures frmMain::StopDelayFigures() const {
    return {txtStopSpdThreshold->text(), lblAvgStopDelay->text(), lblControl2StopRatio->text()};
}

bool frmMain::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        if (watched == txtStudyName) txtStudyName_LostFocus();
        else if (watched == StudyNotes) StudyNotes_LostFocus();
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---- commands ------------------------------------------------------------------

void frmMain::BtnAddRun_Click() {
    StoreStudyFields();
    WindowRegistry::ShowModal<frmSelectRuns>();
    if (SelectedRunNames.size() < 2 || SelectedRunNames[1] == QStringLiteral("blank")) return;
    if (StudyRuns.empty()) StudyRuns.resize(1);
    const int m = std::max<int>(0, std::min<int>(Study.NumRuns, static_cast<int>(StudyRuns.size()) - 1));
    StudyRuns.resize(static_cast<std::size_t>(m) + 1);
    AlignRunNames();
    for (std::size_t j = 1; j < SelectedRunNames.size(); ++j) {
        const QString& name = SelectedRunNames[j];
        // A run the study holds already is not added twice (its results
        // would be split over two entries of one name).
        if (name.isEmpty() || EntryOfRun(RecordCodec::TrimBlanks(name)) > 0) continue;
        if (Study.NumRuns >= std::numeric_limits<std::int16_t>::max()) break;
        StudyRunEntry e;
        e.RunFileName.Assign(name);
        StudyRuns.push_back(e);
        StudyRunNames.push_back(name);
        Study.NumRuns = static_cast<std::int16_t>(StudyRuns.size() - 1);
    }
    ShowStudy();
}

void frmMain::BtnDeleteRun_Click() {
    if (Study.NumRuns <= 0) {
        ShowStudy();
        return;
    }
    GridModel& g = RunGrid();
    const int row = g.ActiveRow();
    if (row < 1 || row > g.MaxRows()) return;  // no active row: nothing to remove
    const int i = EntryOfRow(g, row);  // the row's own entry, before the row goes
    g.RemoveRow(row);
    if (i > 0) {
        AlignRunNames();
        StudyRuns.erase(StudyRuns.begin() + i);
        StudyRunNames.erase(StudyRunNames.begin() + i);
        Study.NumRuns = static_cast<std::int16_t>(Study.NumRuns - 1);
    }
    ShowStudy();
}

void frmMain::BtnShowDetails_Click() {
    if (Study.NumRuns <= 0) return;
    GridModel& g = RunGrid();
    const int r = g.ActiveRow();
    if (r < 1 || r > g.MaxRows()) return;  // no active row: nothing to edit
    QString name = RecordCodec::TrimBlanks(g.Text(1, r));
    const int k = EntryOfRow(g, r);  // the row's own entry: a name may be held twice
    if (!ShowRunPlot(CurrentStudyGroupPath, name, k)) return;  // told why; nothing changed
    g.SetText(1, r, QStringLiteral(" ") + name);
    if (k > 0) {
        AlignRunNames();
        StudyRunNames[static_cast<std::size_t>(k)] = name;
        g.SetRow(r);
        FillRunRow(k);
    }
    ColourRunRows();
    ShowStudy();
}

void frmMain::vaRunList_DblClick(int col, int row) {
    if (row == 0 && col == 1) {
        SortGrid(RunGrid(), 1, 2, 3);
    } else if (row == 0 && col == 2) {
        SortGrid(RunGrid(), 2, 3, 1);
    } else {
        BtnShowDetails_Click();
    }
}

void frmMain::btnContDelayVsAvg_Click() { WindowRegistry::Show<frmContDelayVsAvg>(); }

void frmMain::tbrToolBar_ButtonClick(int button) {
    switch (button) {
    case 1: mnuStartNewStudy_Click(); break;
    case 2: mnuOpenExistingStudy_Click(); break;
    case 3: mnuSaveStudyNow_Click(); break;
    case 5: mnuReadZKD->trigger(); break;  // the counter-read command, once connected
    case 7: BtnShowDetails_Click(); break;
    case 9: mnuPrintReport_Click(); break;
    case 11: mnuPreferences_Click(); break;
    case 13: mnuStartUp_Click(); break;
    case 15: mnuSupportSite_Click(); break;
    case 4: case 6: case 8: case 10: case 12: case 14:
        break;  // separators
    default:
        Prompts::Beep();
        Prompts::MsgBox(QStringLiteral("This feature is not working yet."));
        break;
    }
}

void frmMain::mnuStartNewStudy_Click() {
    if (!OfferToSaveBeforeReplace()) return;  // a wanted save failed: keep the study
    NewStudy();
    ClearStudyDisplay();
    ShowStudy();
}

void frmMain::mnuOpenExistingStudy_Click() {
    // The chooser's OK offers to save the open study before it loads another.
    WindowRegistry::ShowModal<frmSelectStudy>();
    if (!CurrentStudyName.isEmpty()) ShowStudy();
}

void frmMain::mnuSaveStudyNow_Click() {
    bool ok = false;
    ValidateStudy(ok);
    if (!ok) return;
    if (!TakeStudyName()) return;  // a name the study cannot carry (the user was told)
    StoreStudyFields();
    // The name the file will have, as the name box now shows it.
    const QString name = CurrentStudyName;
    QString folder = CurrentStudyGroupPath;
    const QString question = QStringLiteral("Do you want to save study: ") + name +
                             QStringLiteral("\n in Study Group: ") + GetStudyGroupName(folder) +
                             QStringLiteral(" ?");
    if (Prompts::MsgBox(question, Prompts::Buttons::YesNo, Prompts::Icon::None) !=
        Prompts::Answer::Yes)
        return;
    if (!StudySaveAs::MayWriteStudyFile(CurrentStudyGroupPath, name)) return;
    if (const StudySaveResult saved = SaveStudy(CurrentStudyGroupPath, name); !saved) {
        ReportSaveFailure(name, CurrentStudyGroupPath, saved);
        return;
    }
    // The exit's save check compares with the study as saved now, so it
    // asks again only after a later change.
    StudyChanged = false;
}

void frmMain::mnuSaveStudyAs_Click() {
    StoreStudyFields();
    WindowRegistry::ShowModal<frmStudySaveAs>();
}

void frmMain::mnuPrintReport_Click() { WindowRegistry::ShowModal<frmPrint>(); }

void frmMain::mnuPreferences_Click() {
    FrStudyDetails->hide();
    WindowRegistry::ShowModal<frmPrefs>();
    FrStudyDetails->show();
}

void frmMain::mnuStudyStats_Click() {
    StoreStudyFields();
    bool ok = false;
    ValidateStudy(ok);
    if (!ok) return;
    FrStudyDetails->hide();
    StoreStudyFields();
    FrStudyDetails->show();
}

void frmMain::mnuSSExport_Click() {
    QString start = CurrentStudyGroupPath;
    if (const auto p = FilePaths::BuildPath(CurrentStudyGroupPath, CurrentStudyName,
                                            QStringLiteral(".xls")))
        start = *p;
    QString path = Prompts::GetSaveFileName(QStringLiteral("Save As"), start,
                                            QStringLiteral("Excel Spreadsheet files (*.xls)"), this);
    if (path.isEmpty()) return;  // cancelled: nothing is written
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xls");
    const SpreadsheetExport::ExportResult exported =
        SpreadsheetExport::WriteXls(path, RunGrid(), QStringLiteral("Sheet1"));
    if (!exported.ok())
        Prompts::MsgBox(QStringLiteral("The run list could not be exported to \"%1\": %2")
                            .arg(path, SpreadsheetExport::ExportStatusText(exported, path)),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

void frmMain::mnuHelpIndex_Click() { Help::ShowHelpTopics(); }

void frmMain::mnuSupportSite_Click() {
    FrStudyDetails->hide();
    (void)Shell::OpenUrl(QString::fromLatin1(kSupportSiteUrl));
    FrStudyDetails->show();
}

void frmMain::mnuHelpAbout_Click() {
    Prompts::MsgBox(QStringLiteral("                Korvane\n                       Version ") +
                        QString::number(Environment::VersionMajor()) + QLatin1Char('.') +
                        QString::number(Environment::VersionMinor()) + QLatin1Char('.') +
                        QString::number(Environment::VersionRevision()),
                    Prompts::Buttons::OK, Prompts::Icon::Information);
}
