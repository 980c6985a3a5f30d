// The main window's commands, driven through their buttons, menu actions
// and toolbar actions headless, with scripted prompts and scripted windows.

#include "tests/common/WindowFixture.h"
#include "tests/common/RunFixtures.h"
#include "tests/common/StudyBytes.h"
#include "analysis/frmContDelayVsAvg.h"
#include "analysis/frmPlotRunSpeedProfileHoriz.h"

#include <cstring>
#include "analysis/frmPrint.h"
#include "studydesk/CounterCommands.h"
#include "platform/Help.h"
#include "platform/Shell.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmPrefs.h"
#include "studydesk/frmSelectRuns.h"
#include "studydesk/frmSelectStudy.h"
#include "studydesk/frmStudySaveAs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QtTest/QTest>
#include <freexl.h>

#include <cerrno>
#include <cstring>

using namespace modMain;

namespace {

// The row background the grid gives an entry that holds control-delay results, e.g. run C with its
// 30 s, or R2 once its lines are dragged.
constexpr std::uint32_t kGreen = 0xC0FFC0;
// The row background for an entry without results yet, such as runs just added through the chooser
// or runs never edited.
constexpr std::uint32_t kPink = 0xC0C0FF;

// One sheet of an .xls file as an independent reader sees it: texts, or
// "#<number>" for number cells, "" for empty ones.
struct Sheet {
    // Set only when worksheet 0 could be selected and its dimensions read, so a false value means
    // rows is empty.
    bool ok = false;
    // Filled from the workbook info; the return code is ignored, so it stays 0 if that query
    // fails.
    unsigned sheets = 0;
    QString name;
    // One list per sheet row, each holding exactly the sheet's column count of cells, unreadable
    // cells included.
    std::vector<QStringList> rows;
};
// Reads only worksheet 0 through FreeXL, independently of the code that wrote the file. If the
// file cannot be opened, the returned Sheet has ok false and no name, sheets or rows. Each cell
// becomes one string, so comparing rows with QStringList literals also checks each cell's type.
Sheet ReadXls(const QString& path) {
    Sheet s;
    const void* h = nullptr;
    // The path goes through QFile::encodeName because the C API takes a local 8-bit file name; on
    // failure nothing was opened, so the function returns without closing.
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) return s;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &s.sheets);
    const char* name = nullptr;
    unsigned rows = 0;
    unsigned short cols = 0;
    // The name is kept only when the call succeeds and hands back a non-null pointer; otherwise it
    // stays empty.
    if (freexl_get_worksheet_name(h, 0, &name) == FREEXL_OK && name) s.name = QString::fromUtf8(name);
    // Dimensions refer to the active worksheet, so sheet 0 has to be selected before they are
    // read.
    if (freexl_select_active_worksheet(h, 0) == FREEXL_OK &&
        freexl_worksheet_dimensions(h, &rows, &cols) == FREEXL_OK) {
        s.ok = true;
        for (unsigned r = 0; r < rows; ++r) {
            QStringList line;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                // A failed read still adds a cell, so the row keeps its column count and the
                // failure shows up in the comparison.
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) {
                    line << QStringLiteral("<error>");
                } else if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT) {
                    line << QString::fromUtf8(v.value.text_value);
                } else if (v.type == FREEXL_CELL_DOUBLE) {
                    // Number cells get a '#' prefix, so an expected "1200" can only match a text
                    // cell; QString::number prints 1200.0 as "1200".
                    line << QStringLiteral("#") + QString::number(v.value.double_value);
                } else if (v.type == FREEXL_CELL_INT) {
                    line << QStringLiteral("#") + QString::number(v.value.int_value);
                } else {
                    // Blank and any other cell types read as an empty string, which is how a run
                    // without an LOS grade is expected.
                    line << QString();
                }
            }
            s.rows.push_back(line);
        }
    }
    // Reached on every path after a successful open, whether or not the sheet could be read.
    freexl_close(h);
    return s;
}

// Each test opens the main window through Open and then drives it by clicks, triggers and toolbar
// positions. It checks the results in the global study state, the grid, the files in the group
// folder, and the logs of the base fixture's scripted prompts and windows.
class MainCommandsTest : public ProgramFixture {
protected:
    frmMain& Open() {
        // The settings are written before the window is shown; the window instance is the one the
        // registry holds.
        WriteSettings(false, true);
        WindowRegistry::Show<frmMain>();
        return WindowRegistry::Get<frmMain>();
    }

    // A run with samples (31 seconds, 943 feet, a 6-second stop at 309 feet)
    // of the given date, in the test group.
    void WriteTracedRun(const QString& name, int day, int hour) {
        // Starting from EmptyRun keeps fields of an earlier run from reaching this run's file.
        CurRun = EmptyRun;
        CurRun.SampleCount = 31;
        CurRun.CalConstant = 1000;
        const std::vector<std::int16_t> p = TestSupport::RunSPulses();
        RunPulses = p;
        // One default sample record per pulse keeps RunSamples and RunPulses the same length
        // before ScanRunEvents runs over them.
        RunSamples.assign(p.size(), RunSampleRecord{});
        ScanRunEvents();
        // Each run gets a June 2008 date; the grid later shows it as, e.g., "06/14/08".
        CurRun.RunDate = RecordCodec::DateSerial(2008, 6, day);
        CurRun.RunTime = RecordCodec::TimeSerial(hour, 0, 0);
        ASSERT_TRUE(WriteRunFile(group(), name));
        // The current run is emptied again once the file is written, so the window under test
        // starts from an empty run.
        CurRun = EmptyRun;
    }

    // The row of the grid showing a run; 0 when none.
    static int RowOf(frmMain& m, const QString& name) {
        // Grid rows count from 1, and row 0 is the header. Column 1 holds the name with a leading
        // blank, so it is trimmed before the comparison.
        GridModel& g = m.RunGrid();
        for (int r = 1; r <= g.MaxRows(); ++r)
            if (RecordCodec::TrimBlanks(g.Text(1, r)) == name) return r;
        return 0;
    }
    // Returns names untrimmed, so expected lists carry the leading blank, e.g. " A".
    static QStringList Column1(frmMain& m) {
        QStringList out;
        for (int r = 1; r <= m.RunGrid().MaxRows(); ++r) out << m.RunGrid().Text(1, r);
        return out;
    }
    // Returns the study's own entry order, which can differ from the grid's sorted order. Each
    // item is "file=name" with the file name trimmed, since it is stored padded to 80 characters.
    static QStringList StudyOrder() {
        QStringList out;
        for (int i = 1; i <= Study.NumRuns; ++i)
            out << StudyRuns[static_cast<std::size_t>(i)].RunFileName.Trimmed() + QLatin1Char('=') +
                       StudyRunNames[static_cast<std::size_t>(i)];
        return out;
    }
    // Picks runs in the run chooser by name and presses Select.
    void ChooseRuns(const QStringList& names) {
        // Scripts the next run chooser: clicking column 1 of a row picks that run, and Select
        // closes the chooser.
        windows->On<frmSelectRuns>([names](frmSelectRuns& w) {
            for (int r = 1; r <= w.Grid().MaxRows(); ++r)
                if (names.contains(SelectRuns::RowName(w.Grid(), r))) w.Grid().UserClick(1, r);
            w.BtnSelect->click();
        });
    }
    QStringList FilesOf(const QString& folder) const {
        // Hidden files are listed too and the list is sorted by name, so a leftover temporary file
        // shows up in comparisons.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

}  // namespace

TEST_F(MainCommandsTest, MenusToolbarAndButtonsAsDesigned) {
    frmMain& m = Open();
    struct Item {
        QAction* action;
        const char* caption;
        const char* shortcut;
        bool enabled;
    } items[] = {
        {m.mnuStartNewStudy, "Start a &New Study", "Ctrl+N", true},
        {m.mnuOpenExistingStudy, "Open &Existing Study", "Ctrl+E", true},
        {m.mnuSaveStudyNow, "&Save Study Now", "Ctrl+S", true},
        {m.mnuSaveStudyAs, "Save Study As...", "", true},
        {m.mnuProcessSextanData, "Process Sextan Data", "", false},
        {m.mnuProcessQuorvinData, "Process Quorvin Data", "", false},
        {m.mnuProcessTorvekData, "Process Torvek Data", "", false},
        {m.mnuProcessDreskelData, "Process Dreskel Data", "", false},
        {m.mnuPrintReport, "&Print Report", "Ctrl+P", true},
        {m.mnuPreferences, "Preferences", "", true},
        {m.mnuStartUp, "StartUp Options", "", true},
        {m.mnuFileExit, "E&xit", "Ctrl+X", true},
        {m.mnuStudyStats, "Study Statistics", "", true},
        {m.mnuSSExport, "Export to Excel", "", true},
        {m.mnuHelpIndex, "Help Topics", "", true},
        {m.mnuSupportSite, "Support Site", "", true},
        {m.mnuHelpAbout, "About Korvane", "", true},
    };
    // Checks each menu action's caption (with its & accelerator), shortcut text and enabled state
    // against the table.
    for (const Item& i : items) {
        EXPECT_EQ(i.action->text(), QString::fromLatin1(i.caption));
        EXPECT_EQ(i.action->shortcut().toString(), QString::fromLatin1(i.shortcut)) << i.caption;
        EXPECT_EQ(i.action->isEnabled(), i.enabled) << i.caption;
        // An import of this version's absence says so.
        if (!i.enabled) {
            EXPECT_EQ(i.action->toolTip(), QStringLiteral("Not available in this version."));
        }
    }
    // The toolbar: 15 positions, separators at the even positions 4 to 14.
    const QList<QAction*> bar = m.tbrToolBar->actions();
    ASSERT_EQ(bar.size(), 15);
    for (int p = 1; p <= 15; ++p) {
        // The action list is 0-based, while tbrButton is indexed by toolbar position from 1.
        QAction* a = bar[p - 1];
        // Positions 4, 6, 8, 10, 12 and 14 are separators; the buttons sit at 1, 2, 3, 5, 7, 9,
        // 11, 13 and 15.
        const bool separator = p >= 4 && p % 2 == 0;
        EXPECT_EQ(a->isSeparator(), separator) << p;
        if (!separator) { EXPECT_EQ(m.tbrButton[static_cast<std::size_t>(p)], a) << p; }
    }
    EXPECT_EQ(m.tbrButton[1]->toolTip(), QStringLiteral("Start a New study."));
    EXPECT_EQ(m.tbrButton[5]->toolTip(),
              QStringLiteral("Read ZKD counter  and process travel time data"));
    // Position 5 is left out of this enabled check.
    for (int p : {1, 2, 3, 7, 9, 11, 13, 15}) EXPECT_TRUE(m.tbrButton[static_cast<std::size_t>(p)]->isEnabled()) << p;
    for (QPushButton* b : {m.BtnAddRun, m.BtnDeleteRun, m.BtnShowDetails, m.btnContDelayVsAvg})
        EXPECT_TRUE(b->isEnabled());
}

TEST_F(MainCommandsTest, ToolbarPositionsRunTheirCommands) {
    frmMain& m = Open();
    // Records each shell request made while it lives; the support-site position is checked through
    // its calls.
    Shell::RecordingShell shell;
    // Separators and an empty study's Edit Run do nothing.
    for (int p : {4, 6, 8, 10, 12, 14, 7}) m.tbrToolBar_ButtonClick(p);
    EXPECT_TRUE(prompts->log.empty());
    EXPECT_TRUE(windows->shown.isEmpty());
    // A position without a command answers that it does not work yet.
    for (int p : {0, 16}) m.tbrToolBar_ButtonClick(p);
    // Each click outside 1 to 15 logs a beep and then the message, so two clicks give four
    // entries, and log[1] is the first message.
    EXPECT_EQ(prompts->Texts(), (QStringList{"<beep>", "This feature is not working yet.", "<beep>",
                                             "This feature is not working yet."}));
    EXPECT_EQ(prompts->log[1].buttons, Prompts::Buttons::OK);
    EXPECT_EQ(prompts->log[1].icon, Prompts::Icon::None);
    prompts->log.clear();
    // The buttons themselves, as the user clicks them.
    m.tbrButton[9]->trigger();
    m.tbrButton[11]->trigger();
    m.tbrButton[2]->trigger();
    // Windows are logged in the order they were shown, which follows the trigger order 9, 11, 2.
    EXPECT_EQ(windows->shown, (QStringList{"frmPrint", "frmPrefs", "frmSelectStudy"}));
    m.tbrButton[15]->trigger();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].target, QString::fromLatin1(frmMain::kSupportSiteUrl));
    // The study details frame is still visible after the support site opens.
    EXPECT_TRUE(m.FrStudyDetails->isVisible());
    // Save on an empty study: the validation message only.
    m.tbrButton[3]->trigger();
    EXPECT_EQ(prompts->log.size(), 1u);
    EXPECT_TRUE(prompts->LastText().startsWith("You need to select one or more runs"));
    // Position 5 runs the counter read once that command is connected.
    windows->shown.clear();
    // Until CounterCommands connects, position 5 shows nothing; afterwards the first window shown
    // is frmReadZKD.
    m.tbrToolBar_ButtonClick(5);
    EXPECT_TRUE(windows->shown.isEmpty());
    CounterCommands::ConnectMainWindow(m);
    m.tbrToolBar_ButtonClick(5);
    EXPECT_EQ(windows->shown.value(0), "frmReadZKD");
}

TEST_F(MainCommandsTest, AddRunsAppendsPinkEntriesAndSkipsRunsAlreadyInTheStudy) {
    frmMain& m = Open();
    // Arguments are name, month, day, hour, minute and length in feet, as the export test reads
    // them back from the grid.
    WriteRun("C", 6, 15, 9, 0, 1000);
    WriteRun("A", 6, 15, 7, 0, 1000);
    WriteRun("B", 6, 15, 8, 0, 1000);
    WriteRun("E", 6, 14, 8, 0, 1000);
    WriteRun("D", 6, 16, 8, 0, 1000);
    MakeStudy("Three", {{"C", 100, 900, 30, 10, "C"}, {"A", 100, 900, 5, 1, "A"}, {"B", 0, 0, 0, 0, ""}},
              true);
    m.ShowStudy();
    m.txtStreetName->setText("Typed St");

    // Cancelled chooser: nothing changes, no refresh.
    m.BtnAddRun->click();
    EXPECT_EQ(windows->unscripted, QStringList{"frmSelectRuns"});
    EXPECT_EQ(Study.NumRuns, 3);
    // The typed street reaches the study even though the chooser was cancelled.
    EXPECT_EQ(Study.StreetName.Trimmed(), "Typed St");  // the fields were stored first

    // E and D are appended as D then E, so the order of the names passed in does not set the order
    // of the new entries.
    ChooseRuns({"E", "D"});
    m.BtnAddRun->click();
    ASSERT_EQ(Study.NumRuns, 5);
    EXPECT_EQ(StudyOrder(), (QStringList{"C=C", "A=A", "B=B", "D=D", "E=E"}));
    EXPECT_EQ(StudyRuns[4].ControlDelay, 0);
    // New entries store the run file name padded to 80 characters.
    EXPECT_EQ(StudyRuns[4].RunFileName.Value().size(), 80);
    // The grid is sorted by name whatever the study's entry order, so the new D and E land in rows
    // 4 and 5.
    EXPECT_EQ(Column1(m), (QStringList{" A", " B", " C", " D", " E"}));
    EXPECT_EQ(m.RunGrid().BackColour(-1, 4), kPink);
    EXPECT_EQ(m.RunGrid().BackColour(-1, 5), kPink);
    EXPECT_EQ(m.RunGrid().BackColour(-1, 3), kGreen);
    // Column 5 shows the control delay; row 3 is run C with its stored 30 s.
    EXPECT_EQ(m.RunGrid().Text(5, 3), "30");

    // A name the study holds already is not added a second time.
    windows->On<frmSelectRuns>([](frmSelectRuns& w) {
        w.SelectPressed = true;
        SelectedRunNames = {QString(), "A", "F", "F"};
        w.accept();
    });
    m.BtnAddRun->click();
    EXPECT_EQ(StudyOrder(), (QStringList{"C=C", "A=A", "B=B", "D=D", "E=E", "F=F"}));
    EXPECT_TRUE(prompts->Said("Missing Run File: F"));
}

TEST_F(MainCommandsTest, RemoveRunOfASortedGridKeepsEachRunsResults) {
    frmMain& m = Open();
    for (const char* n : {"C", "A", "B"}) WriteRun(n, 6, 15, 8, 0, 1000);
    MakeStudy("Three", {{"C", 100, 900, 30, 10, "C"}, {"A", 100, 900, 5, 1, "A"}, {"B", 100, 900, 60, 20, "E"}},
              true);
    m.ShowStudy();
    ASSERT_EQ(Column1(m), (QStringList{" A", " B", " C"}));
    // Grid row 1 is A, while A is study entry 2, so Remove has to map the row to its entry rather
    // than use the row number.
    m.RunGrid().UserClick(1, 1);  // A
    m.BtnDeleteRun->click();
    EXPECT_EQ(StudyOrder(), (QStringList{"C=C", "B=B"}));
    // The remaining entries keep their own results: C keeps 30 and B keeps 60.
    EXPECT_EQ(StudyRuns[1].ControlDelay, 30);
    EXPECT_EQ(StudyRuns[2].ControlDelay, 60);
    EXPECT_EQ(Column1(m), (QStringList{" B", " C"}));
    EXPECT_EQ(m.RunGrid().Text(5, 1), "60");
    EXPECT_EQ(m.RunGrid().Text(5, 2), "30");
    // The average is (30 + 60) / 2 = 45, and the label shows it with a leading blank.
    EXPECT_EQ(m.lblAvgContDelay->text(), " 45");
    EXPECT_TRUE(FileExists(group() + "A.rd2"));  // no file is deleted
    EXPECT_TRUE(prompts->log.empty());

    // No active row: nothing happens.
    m.RunGrid().SetActiveCell(1, 0);
    m.BtnDeleteRun->click();
    m.BtnShowDetails->click();
    EXPECT_EQ(Study.NumRuns, 2);
    EXPECT_TRUE(windows->shown.isEmpty());

    // No runs: Remove only refreshes, Edit does nothing.
    MakeStudy("Empty", {}, false);
    m.BtnDeleteRun->click();
    EXPECT_EQ(m.RunGrid().MaxRows(), 0);
    m.BtnShowDetails->click();
    EXPECT_TRUE(windows->shown.isEmpty());
}

TEST_F(MainCommandsTest, EditControlPointsWritesTheRowsOwnEntry) {
    frmMain& m = Open();
    // The runs are written out of name order, so the grid shows R1, R2, R3 while the study holds
    // R3, R1, R2, and grid row 2 (R2) is entry 3.
    WriteTracedRun("R3", 15, 9);
    WriteTracedRun("R1", 15, 7);
    WriteTracedRun("R2", 15, 8);
    MakeStudy("Three", {{"R3", 0, 0, 0, 0, ""}, {"R1", 0, 0, 0, 0, ""}, {"R2", 0, 0, 0, 0, ""}}, true);
    m.ShowStudy();
    ASSERT_EQ(Column1(m), (QStringList{" R1", " R2", " R3"}));
    // A copy of every entry, used to prove that only entry 3 changes.
    const auto before = StudyRuns;
    // Drag both lines: 100 to 700 feet of the run gives control delay 8.
    windows->On<frmPlotRunSpeedProfileHoriz>([](frmPlotRunSpeedProfileHoriz& w) {
        EXPECT_EQ(w.windowTitle(), "Data Plot for R2");
        // Each drag is press, move and release at y 3000: the left line goes from x 774 to 1220
        // and the right line from x 5600 to 4340.
        for (auto [from, to] : {std::pair{774.0, 1220.0}, std::pair{5600.0, 4340.0}}) {
            w.Form_MouseDown(1, 0, from, 3000);
            w.Form_MouseMove(1, 0, to, 3000);
            w.Form_MouseUp(1, 0, to, 3000);
        }
        w.BtnPlotSpeedExit->click();
    });
    m.RunGrid().UserClick(1, 2);
    m.BtnShowDetails->click();
    EXPECT_EQ(windows->shown, QStringList{"frmPlotRunSpeedProfileHoriz"});
    // Entry 3 is R2, the run on grid row 2.
    EXPECT_EQ(StudyRuns[3].ControlDelay, 8);
    EXPECT_EQ(StudyRuns[3].ContDelayStart, 100);
    EXPECT_EQ(StudyRuns[3].ContDelayEnd, 700);
    EXPECT_EQ(StudyRuns[1], before[1]);
    EXPECT_EQ(StudyRuns[2], before[2]);
    EXPECT_EQ(StudyOrder(), (QStringList{"R3=R3", "R1=R1", "R2=R2"}));
    EXPECT_EQ(RowOf(m, "R2"), 2);
    EXPECT_EQ(m.RunGrid().Text(5, 2), "8");
    EXPECT_EQ(m.RunGrid().BackColour(-1, 2), kGreen);
    // R1 has no results, so its row stays pink.
    EXPECT_EQ(m.RunGrid().BackColour(-1, 1), kPink);
    // Entries without results are left out of the average, so R2's 8 s stands alone.
    EXPECT_EQ(m.lblAvgContDelay->text(), " 8");

    // The toolbar's Edit Run does the same on the active row.
    m.RunGrid().UserClick(1, 3);
    m.tbrToolBar_ButtonClick(7);
    EXPECT_EQ(windows->shown.size(), 2);  // unscripted: closed at once
    EXPECT_EQ(StudyRuns[1].ContDelayStart, 0);
}

// A study file may hold one run name twice (an older or hand-made file):
// every command on the highlighted row acts on that row's own entry, the
// entry the row colours go by. Study order R1 (12 s "B"), Alpha, R1 (20 s
// "C"); the grid shows Alpha, R1, R1, so row 3 is entry 3. Each command on
// row 3 changes entry 3 alone, in the saved study file.
TEST_F(MainCommandsTest, RowCommandsActOnTheRowsOwnEntryWhereANameIsHeldTwice) {
    frmMain& m = Open();
    WriteTracedRun("R1", 15, 7);
    WriteTracedRun("Alpha", 15, 8);
    const QString file = group() + "Twice.ld2";
    // Rebuilds the three-entry study before each command, so every command starts from the same
    // entries, and returns the file's bytes as the baseline.
    auto study = [&] {
        MakeStudy("Twice", {{"R1", 100, 900, 12, 2, "B"}, {"Alpha", 0, 0, 0, 0, ""},
                            {"R1", 100, 900, 20, 3, "C"}},
                  true);
        m.ShowStudy();
        EXPECT_EQ(Column1(m), (QStringList{" Alpha", " R1", " R1"}));
        return TestSupport::ReadAll(file);
    };
    // Answers Yes to the save question and returns the bytes written.
    auto save = [&] {
        prompts->answers = {Prompts::Answer::Yes};
        m.mnuSaveStudyNow->trigger();
        return TestSupport::ReadAll(file);
    };
    using TestSupport::EntryOnDisk;
    // Three routes into the same edit: the button, a double-click on a data cell, and toolbar
    // position 7.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"Edit Control Points", [&] { QTest::mouseClick(m.BtnShowDetails, Qt::LeftButton); }},
        {"double-click on the row", [&] { m.RunGrid().UserDblClick(3, 3); }},
        {"the toolbar's Edit Run", [&] { m.tbrButton[7]->trigger(); }},
    };
    for (const auto& [command, run] : edits) {
        SCOPED_TRACE(command);
        const QByteArray before = study();
        // The run's section 100 to 900 feet; the right line to 700 feet
        // (x 4340): 22 s less 600 / 44 = 13.6 -> 14: 8 s "A".
        windows->On<frmPlotRunSpeedProfileHoriz>([](frmPlotRunSpeedProfileHoriz& w) {
            // The plot is bound to entry 3, not to the first entry named R1; the note shows that
            // entry's stored 20 s and grade C.
            EXPECT_EQ(w.plot().EntryIndex, 3);
            EXPECT_TRUE(w.lblDelayNote->text().startsWith("Stored: 20 s C, stop 3."))
                << w.lblDelayNote->text().toStdString();
            // The right line is dragged from wherever it currently sits to x 4340, which is 700
            // feet.
            const double x = w.surface().Lines()[SpeedProfile::kLine2].x1;
            w.Form_MouseDown(1, 0, x, 3000);
            w.Form_MouseMove(1, 0, 4340, 3000);
            w.Form_MouseUp(1, 0, 4340, 3000);
            QTest::mouseClick(w.BtnPlotSpeedExit, Qt::LeftButton);
        });
        m.RunGrid().UserClick(1, 3);
        run();
        EXPECT_TRUE(windows->unscripted.isEmpty());
        // Row 2 is R1 entry 1 and still shows 12; row 3 shows the new 8.
        EXPECT_EQ((QStringList{m.RunGrid().Text(5, 2), m.RunGrid().Text(5, 3)}),
                  (QStringList{"12", "8"}));
        const QByteArray after = save();
        // Entries 1 and 2 are compared byte for byte as saved, so the edit cannot have reached
        // them.
        EXPECT_EQ(EntryOnDisk(after, 1), EntryOnDisk(before, 1));
        EXPECT_EQ(EntryOnDisk(after, 2), EntryOnDisk(before, 2));
        const TestSupport::SavedEntry third = EntryOnDisk(after, 3);
        EXPECT_EQ(third.contDelayStart, 100);
        EXPECT_EQ(third.contDelayEnd, 700);
        EXPECT_EQ(third.controlDelay, 8);
        EXPECT_EQ(third.losGrade, 'A');
        EXPECT_EQ(m.lblAvgContDelay->text(), " 10");  // (12 + 8) / 2
    }

    // Remove Run on row 3 removes entry 3: R1 (12 s "B") and Alpha stay.
    const QByteArray before = study();
    m.RunGrid().UserClick(1, 3);
    QTest::mouseClick(m.BtnDeleteRun, Qt::LeftButton);
    EXPECT_EQ(Column1(m), (QStringList{" Alpha", " R1"}));
    EXPECT_EQ(m.RunGrid().Text(5, 2), "12");
    const QByteArray after = save();
    // The saved file announces two entries, and they match the first two entries before the
    // removal.
    EXPECT_EQ(TestSupport::EntriesAnnounced(after), 2);
    EXPECT_EQ(EntryOnDisk(after, 1), EntryOnDisk(before, 1));
    EXPECT_EQ(EntryOnDisk(after, 2), EntryOnDisk(before, 2));
    // Only R1's 12 s is left with results, since Alpha has none.
    EXPECT_EQ(m.lblAvgContDelay->text(), " 12");
}

// A run name of 40 characters (the run header keeps only 32): Edit Control
// Points opens it, its results land in its own entry, and the study and the
// grid keep the whole name.
TEST_F(MainCommandsTest, EditControlPointsOnALongRunName) {
    frmMain& m = Open();
    const char* longName = "Main Street NB AM Peak Travel Run 000017";
    // Guards the length the test relies on: eight characters past what the run header keeps.
    ASSERT_EQ(std::strlen(longName), 40u);
    WriteTracedRun(longName, 15, 7);
    WriteTracedRun("Short", 15, 8);
    MakeStudy("Long", {{longName, 0, 0, 0, 0, ""}, {"Short", 0, 0, 0, 0, ""}}, true);
    m.ShowStudy();
    windows->On<frmPlotRunSpeedProfileHoriz>([&](frmPlotRunSpeedProfileHoriz& w) {
        // The plot title carries all 40 characters, not the header's 32.
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Data Plot for ") + longName);
        for (auto [from, to] : {std::pair{774.0, 1220.0}, std::pair{5600.0, 4340.0}}) {
            w.Form_MouseDown(1, 0, from, 3000);
            w.Form_MouseMove(1, 0, to, 3000);
            w.Form_MouseUp(1, 0, to, 3000);
        }
        w.BtnPlotSpeedExit->click();
    });
    // Looked up by name because the grid is sorted, so the row does not follow the entry order.
    const int row = RowOf(m, longName);
    ASSERT_GT(row, 0);
    m.RunGrid().UserClick(1, row);
    m.BtnShowDetails->click();
    EXPECT_TRUE(prompts->log.empty()) << prompts->LastText().toStdString();
    EXPECT_TRUE(windows->unscripted.isEmpty());
    EXPECT_EQ(StudyRuns[1].ControlDelay, 8);
    EXPECT_EQ(StudyRuns[1].ContDelayStart, 100);
    EXPECT_EQ(StudyRuns[1].ContDelayEnd, 700);
    // RTrimmed removes the padding to 80 characters; the full name survives in the entry.
    EXPECT_EQ(StudyRuns[1].RunFileName.RTrimmed(), QString::fromLatin1(longName));
    EXPECT_EQ(StudyRunNames[1], QString::fromLatin1(longName));
    EXPECT_EQ(m.RunGrid().Text(1, RowOf(m, longName)), QStringLiteral(" ") + longName);
    EXPECT_EQ(m.RunGrid().Text(5, RowOf(m, longName)), "8");
    EXPECT_EQ(m.lblAvgContDelay->text(), " 8");
}

TEST_F(MainCommandsTest, GridDoubleClickSortsOnHeadersAndEditsElsewhere) {
    frmMain& m = Open();
    // The dates differ, so date order (Zed, Mid, Alpha) is the reverse of name order.
    WriteTracedRun("Zed", 14, 9);    // earliest date
    WriteTracedRun("Alpha", 16, 7);  // latest date
    WriteTracedRun("Mid", 15, 8);
    MakeStudy("Three", {{"Zed", 0, 0, 0, 0, ""}, {"Alpha", 0, 0, 0, 0, ""}, {"Mid", 0, 0, 0, 0, ""}}, true);
    m.ShowStudy();
    ASSERT_EQ(Column1(m), (QStringList{" Alpha", " Mid", " Zed"}));
    // Double-clicking column 2's header sorts by date: Zed on the 14th, Mid on the 15th, Alpha on
    // the 16th.
    m.RunGrid().UserDblClick(2, 0);
    EXPECT_EQ(Column1(m), (QStringList{" Zed", " Mid", " Alpha"}));
    EXPECT_EQ(m.RunGrid().Text(2, 1), "06/14/08");
    // Column 1's header restores name order, and header clicks open no window.
    m.RunGrid().UserDblClick(1, 0);
    EXPECT_EQ(Column1(m), (QStringList{" Alpha", " Mid", " Zed"}));
    EXPECT_TRUE(windows->shown.isEmpty());
    // Column 5's header: the speed profile of the active row.
    m.RunGrid().UserClick(1, 2);
    windows->On<frmPlotRunSpeedProfileHoriz>([](frmPlotRunSpeedProfileHoriz& w) {
        EXPECT_EQ(w.windowTitle(), "Data Plot for Mid");
        w.DragCount = 999;  // leave without the line question
    });
    m.RunGrid().UserDblClick(5, 0);
    // A data row: that row becomes active and its run is shown.
    windows->On<frmPlotRunSpeedProfileHoriz>([](frmPlotRunSpeedProfileHoriz& w) {
        EXPECT_EQ(w.windowTitle(), "Data Plot for Zed");
        w.DragCount = 999;
    });
    // Double-clicking column 3 of row 3 makes Zed active and opens its plot.
    m.RunGrid().UserDblClick(3, 3);
    // Exactly two plots opened, both scripted, and no prompt was logged.
    EXPECT_EQ(windows->shown.size(), 2);
    EXPECT_TRUE(windows->unscripted.isEmpty());
    EXPECT_TRUE(prompts->log.empty());
}

TEST_F(MainCommandsTest, SaveStudyNowAsksAndTheExitCheckFollowsTheFile) {
    frmMain& m = Open();
    WriteRun("A", 6, 15, 7, 0, 1000);
    MakeStudy("Peak", {{"A", 100, 900, 30, 10, "C"}}, false);
    m.ShowStudy();
    const QString file = group() + "Peak.ld2";

    // No: the file is not written, and the study counts as unsaved.
    prompts->answers = {Prompts::Answer::No};
    m.mnuSaveStudyNow->trigger();
    ASSERT_EQ(prompts->log.size(), 1u);
    EXPECT_EQ(prompts->log[0].text, "Do you want to save study: Peak\n in Study Group: North ?");
    EXPECT_EQ(prompts->log[0].buttons, Prompts::Buttons::YesNo);
    EXPECT_EQ(prompts->log[0].icon, Prompts::Icon::None);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(m.CheckStudySaved(), frmMain::SaveAnswer::Declined);  // still asked at exit

    prompts->log.clear();
    prompts->answers = {Prompts::Answer::Yes};
    // The padded name is trimmed, so the current study name becomes "Peak".
    m.txtStudyName->setText("  Peak  ");
    m.mnuSaveStudyNow->trigger();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(CurrentStudyName, "Peak");
    EXPECT_FALSE(SkipSaveCheck);
    // After a successful save the exit check asks nothing.
    EXPECT_EQ(m.CheckStudySaved(), frmMain::SaveAnswer::NotAsked);
    EXPECT_EQ(prompts->log.size(), 1u);
    // A later change brings the exit's question back.
    m.txtStreetName->setText("Changed St");
    // Copies the changed field into the study, which makes the exit check ask again.
    m.StoreStudyFields();
    prompts->answers = {Prompts::Answer::No};
    EXPECT_EQ(m.CheckStudySaved(), frmMain::SaveAnswer::Declined);

    // A failed save is reported and claims nothing.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("plain"), "x"));
    CurrentStudyGroupPath = tmp.file("plain/sub/");
    m.txtStudyName->setText("Other");
    prompts->log.clear();
    prompts->answers = {Prompts::Answer::Yes};
    m.mnuSaveStudyNow->trigger();
    // Two entries: the save question, then the error with an exclamation icon.
    ASSERT_EQ(prompts->log.size(), 2u);
    EXPECT_TRUE(prompts->log[1].text.startsWith("The study \"Other\" could not be saved"));
    EXPECT_EQ(prompts->log[1].icon, Prompts::Icon::Exclamation);
}

TEST_F(MainCommandsTest, SaveStudyNowOnAFullDiskSaysSoAndKeepsTheFile) {
    frmMain& m = Open();
    WriteRun("A", 6, 15, 7, 0, 1000);
    MakeStudy("Peak", {{"A", 100, 900, 30, 10, "C"}}, false);
    m.ShowStudy();
    const QString file = group() + "Peak.ld2";
    prompts->answers = {Prompts::Answer::Yes};
    m.mnuSaveStudyNow->trigger();
    const QByteArray saved = TestSupport::ReadAll(file);
    ASSERT_FALSE(saved.isEmpty());

    // Select all and type, so the text is replaced the way a user would do it.
    m.txtStreetName->selectAll();
    QTest::keyClicks(m.txtStreetName, "Elm St");
    prompts->log.clear();
    prompts->answers = {Prompts::Answer::Yes};
    {
        TestSupport::FullDisk full(100);  // the study file is far smaller than a write buffer
        ASSERT_TRUE(full.ok());
        m.mnuSaveStudyNow->trigger();
    }
    ASSERT_EQ(prompts->log.size(), 2u);
    // The message includes the system's own text for EFBIG, followed by the promise that any
    // earlier copy is unchanged.
    EXPECT_EQ(prompts->log[1].text,
              "The study \"Peak\" could not be saved in \"" + group() + "\" (" +
                  QString::fromLocal8Bit(std::strerror(EFBIG)) +
                  "). The file was not saved and any earlier copy is unchanged; please save it "
                  "again or under another name.");
    // The file from the first save is byte-identical after the failed write.
    EXPECT_EQ(TestSupport::ReadAll(file), saved);
    // No entry named "Peak.ld2." plus a suffix is left in the group folder.
    EXPECT_FALSE(TestSupport::AllEntries(group()).join(' ').contains("Peak.ld2."));
    // The change is still unsaved: the exit asks about it.
    prompts->answers = {Prompts::Answer::No};
    EXPECT_EQ(m.CheckStudySaved(), frmMain::SaveAnswer::Declined);
}

TEST_F(MainCommandsTest, NewAndOpenKeepUnsavedWorkUntilTheUserDecides) {
    frmMain& m = Open();
    WriteRun("A", 6, 15, 7, 0, 1000);
    WriteRun("B", 6, 15, 8, 0, 1000);
    MakeStudy("Peak", {{"A", 100, 900, 30, 10, "C"}}, true);
    m.ShowStudy();
    // Runs added and not saved; Open cancelled keeps them.
    ChooseRuns({"B"});
    m.BtnAddRun->click();
    ASSERT_EQ(Study.NumRuns, 2);
    // The study chooser is unscripted, so it closes as a cancel; nothing is asked and the unsaved
    // runs remain.
    m.mnuOpenExistingStudy->trigger();
    EXPECT_EQ(windows->unscripted, QStringList{"frmSelectStudy"});
    EXPECT_EQ(Study.NumRuns, 2);
    EXPECT_EQ(Column1(m), (QStringList{" A", " B"}));
    EXPECT_EQ(CurrentStudyName, "Peak");
    EXPECT_TRUE(prompts->log.empty());

    // New: the exit's question first; Yes saves under the old name.
    prompts->answers = {Prompts::Answer::Yes};
    m.mnuStartNewStudy->trigger();
    ASSERT_EQ(prompts->log.size(), 1u);
    EXPECT_TRUE(prompts->log[0].text.startsWith("One or more study parameters have changed."));
    StudyHeader h;
    std::vector<QString> names;
    // The file on disk holds both runs, so Yes saved the added run B under the old name.
    ASSERT_TRUE(ReadStudySummary(group(), "Peak", h, names));
    EXPECT_EQ(h.NumRuns, 2);
    // The new study starts empty in the study, the name box and the grid.
    EXPECT_EQ(Study.NumRuns, 0);
    EXPECT_EQ(CurrentStudyName, "");
    EXPECT_EQ(m.txtStudyName->text(), "");
    EXPECT_EQ(m.RunGrid().MaxRows(), 0);

    // A never-saved study without a name: Yes fails, the study stays.
    ChooseRuns({"A"});
    m.BtnAddRun->click();
    prompts->log.clear();
    prompts->answers = {Prompts::Answer::Yes};
    // Position 1 is Start a New Study, the same command as the menu action.
    m.tbrToolBar_ButtonClick(1);
    // The question, then the error, because a study without a name cannot be saved.
    ASSERT_EQ(prompts->log.size(), 2u);
    EXPECT_TRUE(prompts->log[1].text.startsWith("The study has no name"));
    EXPECT_EQ(Study.NumRuns, 1);
    // No: the study is replaced without saving.
    prompts->answers = {Prompts::Answer::No};
    m.mnuStartNewStudy->trigger();
    EXPECT_EQ(Study.NumRuns, 0);
}

TEST_F(MainCommandsTest, SaveAsPreferencesStatisticsReportAndChart) {
    frmMain& m = Open();
    WriteRun("A", 6, 15, 7, 0, 1000);
    MakeStudy("Peak", {{"A", 100, 900, 30, 10, "C"}}, true);
    m.ShowStudy();
    m.txtStreetName->setText("Typed Ave");
    bool saveAsShown = false;
    // The script types the new name and presses OK.
    windows->On<frmStudySaveAs>([&](frmStudySaveAs& w) {
        saveAsShown = true;
        w.TxtNewStudyName->setText("Copy");
        w.BtnOk->click();
    });
    m.mnuSaveStudyAs->trigger();
    EXPECT_TRUE(saveAsShown);
    // The file the dialog wrote holds what the window showed; the dialog
    // put the new name into the window.
    StudyHeader h;
    std::vector<QString> names;
    ASSERT_TRUE(ReadStudySummary(group(), "Copy", h, names));
    EXPECT_EQ(h.StreetName.Trimmed(), "Typed Ave");
    EXPECT_EQ(m.txtStudyName->text(), "Copy");

    bool hidden = false;
    // While Preferences is open the details frame is hidden; it is shown again afterwards.
    windows->On<frmPrefs>([&](frmPrefs&) { hidden = m.FrStudyDetails->isHidden(); });
    m.mnuPreferences->trigger();
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(m.FrStudyDetails->isHidden());

    m.txtStudyName->setText("");
    // Statistics needs a study name; without one only the message appears.
    m.mnuStudyStats->trigger();
    EXPECT_TRUE(prompts->LastText().startsWith("You need to give this study a name"));
    m.txtStudyName->setText("Peak");
    prompts->log.clear();
    m.mnuStudyStats->trigger();
    EXPECT_TRUE(prompts->log.empty());
    EXPECT_FALSE(m.FrStudyDetails->isHidden());

    m.mnuPrintReport->trigger();
    EXPECT_TRUE(windows->shown.contains("frmPrint"));

    // The chart is modeless, one instance, read when it opens.
    m.btnContDelayVsAvg->click();
    frmContDelayVsAvg* chart = WindowRegistry::Find<frmContDelayVsAvg>();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(WindowRegistry::IsOpen(chart));
    m.btnContDelayVsAvg->click();
    // A second click reuses the open chart, and modeless charts do not appear in the scripted
    // windows log.
    EXPECT_EQ(WindowRegistry::Find<frmContDelayVsAvg>(), chart);
    EXPECT_FALSE(windows->shown.contains("frmContDelayVsAvg"));
}

TEST_F(MainCommandsTest, HelpSupportSiteAndAbout) {
    frmMain& m = Open();
    m.mnuHelpIndex->trigger();
    // The help page is the help folder joined to the contents file.
    EXPECT_EQ(Help::CurrentPage(), Help::HelpFolder() + Help::ContentsFile());

    Shell::RecordingShell shell;
    shell.result = false;  // the desktop's failure is not reported
    m.mnuSupportSite->trigger();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].kind, Shell::Call::Kind::Url);
    // The support site opens as a URL request on an https address.
    EXPECT_TRUE(shell.calls[0].target.startsWith("https://"));
    EXPECT_FALSE(m.FrStudyDetails->isHidden());

    m.mnuHelpAbout->trigger();
    ASSERT_EQ(prompts->log.size(), 1u);
    // The About text places the version parts after fixed runs of blanks, with an information icon
    // and an OK button.
    EXPECT_EQ(prompts->log[0].text,
              QStringLiteral("                Korvane\n                       Version %1.%2.%3")
                  .arg(Environment::VersionMajor())
                  .arg(Environment::VersionMinor())
                  .arg(Environment::VersionRevision()));
    EXPECT_EQ(prompts->log[0].icon, Prompts::Icon::Information);
    EXPECT_EQ(prompts->log[0].buttons, Prompts::Buttons::OK);
    // VersionText joins the same three parts with dots.
    EXPECT_EQ(Environment::VersionText(), QStringLiteral("%1.%2.%3")
                                              .arg(Environment::VersionMajor())
                                              .arg(Environment::VersionMinor())
                                              .arg(Environment::VersionRevision()));
}

TEST_F(MainCommandsTest, ExportWritesTheGridAsShownAndNothingWhenCancelled) {
    frmMain& m = Open();
    // Beta is dated after Alpha and Alpha is longer, so each column's value can be told apart in
    // the sheet.
    WriteRun("Beta", 6, 15, 8, 5, 1000);
    WriteRun("Alpha", 6, 14, 17, 30, 1200);
    MakeStudy("Peak", {{"Beta", 100, 900, 30, 10, "C"}, {"Alpha", 0, 0, 0, 0, ""}}, true);
    m.ShowStudy();
    const QStringList before = FilesOf(group());

    // Cancelled: nothing written anywhere.
    m.mnuSSExport->trigger();
    ASSERT_EQ(prompts->log.size(), 1u);
    EXPECT_EQ(prompts->log[0].kind, Prompts::Kind::SaveFile);
    EXPECT_EQ(prompts->log[0].dir, group() + "Peak.xls");
    EXPECT_EQ(prompts->log[0].filter, "Excel Spreadsheet files (*.xls)");
    EXPECT_EQ(FilesOf(group()), before);

    // Chosen without an extension: ".xls" is added.
    prompts->files = {group() + "Runs"};
    m.mnuSSExport->trigger();
    const Sheet s = ReadXls(group() + "Runs.xls");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.sheets, 1u);
    EXPECT_EQ(s.name, "Sheet1");
    // One header row plus one row per run, in the grid's name order.
    ASSERT_EQ(s.rows.size(), 3u);
    // No cell carries the '#' prefix, so every cell, numbers included, was written as text.
    EXPECT_EQ(s.rows[0], (QStringList{"Run Title", "Start Date", "Start Time", "Length\n(ft)",
                                      "Control Delay (sec)", "LOS Grade", "Stop Delay"}));
    // Alpha has no results: delay "0", an empty grade, and a stop delay with a leading blank.
    EXPECT_EQ(s.rows[1], (QStringList{" Alpha", "06/14/08", "17:30", "1200", "0", "", " 0"}));
    EXPECT_EQ(s.rows[2], (QStringList{" Beta", "06/15/08", "08:05", "1000", "30", "C", " 10"}));
    // Only the two save dialogs are logged.
    EXPECT_EQ(prompts->log.size(), 2u);  // no message on success

    // A file that cannot be written is reported; no file appears.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("plain"), "x"));
    prompts->files = {tmp.file("plain/Runs.xls")};
    m.mnuSSExport->trigger();
    // Entry 2 is the third save dialog and entry 3 is the error.
    ASSERT_EQ(prompts->log.size(), 4u);
    EXPECT_TRUE(prompts->log[3].text.startsWith("The run list could not be exported to \"" +
                                                tmp.file("plain/Runs.xls") + "\""));
    EXPECT_EQ(prompts->log[3].icon, Prompts::Icon::Exclamation);
}
