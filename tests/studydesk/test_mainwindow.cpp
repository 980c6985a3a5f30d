// Program start, the main window's study view and the exit sequence, driven
// headless through the prompt and window seams.

#include "tests/common/WindowFixture.h"
#include "analysis/ModReports.h"
#include "platform/PrintDocument.h"
#include "studydesk/frmIntro.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmPrefs.h"
#include "studydesk/frmStartUp.h"
#include "studydesk/frmStudySaveAs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace modMain;

namespace {

// Calls the timer handler directly instead of waiting on the real one-second timer, then reads the
// status label. Ticks add up across calls on the same window, so the counts in the tests below are
// running totals.
QString StatusAfterTicks(frmIntro& w, int ticks) {
    for (int i = 0; i < ticks; ++i) w.tmrTimer_Timer();
    return w.lblStatus->text();
}

}  // namespace

// Adds nothing to ProgramFixture; the tests use its settings and study writers and its recorders
// of shown windows (windows), prompts (prompts) and program exits (exits).
class StartTest : public ProgramFixture {};

TEST_F(StartTest, SplashCountsDownThenOpensTheMainWindow) {
    // False turns the start-up screen off, so the countdown leads straight to the empty study.
    WriteSettings(false);
    frmIntro* splash = WindowRegistry::Show<frmIntro>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->lblStatus->text(), QStringLiteral("Click anywhere to clear form or wait n seconds."));
    EXPECT_EQ(splash->lblversion->text(), QStringLiteral("v") + Environment::VersionText());
    EXPECT_TRUE(splash->tmrTimer.isActive());
    EXPECT_EQ(splash->tmrTimer.interval(), 1000);
    // One tick leaves 9 seconds; the count is padded to two characters, which is where the double
    // space before the 9 comes from.
    EXPECT_EQ(StatusAfterTicks(*splash, 1), QStringLiteral("Click anywhere to clear form or wait  9 seconds."));
    // Eight more ticks, nine in all, leave 1 second, and the main window must still be closed at
    // that point.
    EXPECT_EQ(StatusAfterTicks(*splash, 8), QStringLiteral("Click anywhere to clear form or wait  1 seconds."));
    EXPECT_FALSE(WindowRegistry::IsOpen<frmMain>());
    // The tenth tick reaches 0: the timer stops, the splash closes and the main window opens, in
    // that order of checks.
    EXPECT_EQ(StatusAfterTicks(*splash, 1), QStringLiteral("Click anywhere to clear form or wait  0 seconds."));
    EXPECT_FALSE(splash->tmrTimer.isActive());
    EXPECT_FALSE(WindowRegistry::IsOpen<frmIntro>());
    ASSERT_TRUE(WindowRegistry::IsOpen<frmMain>());
    EXPECT_EQ(CurrentStudyName, QStringLiteral("blank"));
    // With the start-up screen off: the empty study, "NB" and "Through".
    frmMain& m = WindowRegistry::Get<frmMain>();
    EXPECT_TRUE(m.FrStudyDetails->isVisible());
    EXPECT_EQ(m.txtStudyName->text(), QStringLiteral("blank"));
    EXPECT_EQ(m.RunGrid().MaxRows(), 0);
    // No scripted window was shown, so neither the preferences nor the start-up screen appeared on
    // this path.
    EXPECT_TRUE(windows->shown.isEmpty());
}

TEST_F(StartTest, AClickOpensTheMainWindowOnce) {
    WriteSettings(false);
    frmIntro* splash = WindowRegistry::Show<frmIntro>();
    ASSERT_NE(splash, nullptr);
    // A click is simulated by Dismiss, which must stop the countdown and open the main window at
    // once.
    splash->Dismiss();
    EXPECT_TRUE(WindowRegistry::IsOpen<frmMain>());
    EXPECT_FALSE(splash->tmrTimer.isActive());
    // The window count after the first dismissal is the baseline; a second Dismiss must not add
    // another main window.
    const auto open = WindowRegistry::OpenWindows().size();
    splash->Dismiss();
    EXPECT_EQ(WindowRegistry::OpenWindows().size(), open);
}

TEST_F(StartTest, CommandLineStudyOpensAtOnce) {
    WriteSettings(true);  // the start-up screen is skipped all the same
    WriteRun(QStringLiteral("R1"), 6, 15, 7, 30, 1500);
    // The final true writes the study file into the group folder, which the command line then
    // loads; the run tuple gives control delay 25, stop delay 6 and grade "C".
    MakeStudy(QStringLiteral("AM Peak"), {{"R1", 100, 900, 25, 6, "C"}}, true);
    // Clears the in-memory study so that everything asserted below has to come from the file.
    ResetState();
    // A path with a space split into two arguments, as a shell would pass it; the program has to
    // rejoin them into "AM Peak".
    Environment::SetArguments({group() + QStringLiteral("AM"), QStringLiteral("Peak.ld2")});

    // A null result means the splash was never created: the study opens without a countdown.
    EXPECT_EQ(WindowRegistry::Show<frmIntro>(), nullptr);  // never shown
    EXPECT_TRUE(OpenedFromCommandLine);
    EXPECT_EQ(CurrentStudyGroupPath, group());
    EXPECT_EQ(CurrentStudyName, QStringLiteral("AM Peak"));
    ASSERT_TRUE(WindowRegistry::IsOpen<frmMain>());
    frmMain& m = WindowRegistry::Get<frmMain>();
    EXPECT_EQ(m.RunGrid().MaxRows(), 1);
    // Run names show with a leading space in the first column.
    EXPECT_EQ(m.RunGrid().Text(1, 1), QStringLiteral(" R1"));
    EXPECT_EQ(m.txtStreetName->text(), QStringLiteral("Main St"));
    EXPECT_EQ(m.cmbDir->currentText(), QStringLiteral("SB"));
    EXPECT_EQ(m.cmbCritLane->currentText(), QStringLiteral("Left"));
    EXPECT_TRUE(windows->shown.isEmpty());  // no start-up screen, no preferences
}

// A study path typed in a terminal, relative to the folder the program was
// started in: the study opens from there, and the settings remember its
// folder whole, so that Open Most Recent finds it from anywhere.
TEST_F(StartTest, CommandLineStudyRelativeToTheWorkingFolderIsRememberedWhole) {
    WriteSettings(false);
    WriteRun(QStringLiteral("R1"), 6, 15, 7, 30, 1500);
    MakeStudy(QStringLiteral("PM"), {{"R1", 100, 900, 25, 6, "C"}}, true);
    ResetState();
    // The two arguments rejoin into one relative path with a "./" segment; the check below expects
    // the stored folder to equal group(), so the path must be resolved against the working folder
    // and the "./" dropped.
    Environment::SetArguments({QStringLiteral("Study"), QStringLiteral("Groups/./North/PM.ld2")});

    EXPECT_EQ(WindowRegistry::Show<frmIntro>(), nullptr);
    EXPECT_EQ(CurrentStudyGroupPath, group());
    EXPECT_EQ(CurrentStudyName, QStringLiteral("PM"));
    EXPECT_EQ(Study.NumRuns, 1);
    // File > Exit runs the exit sequence, which writes the settings file read back below.
    WindowRegistry::Get<frmMain>().mnuFileExit->trigger();
    ASSERT_EQ(exits->calls, 1);
    const QByteArray settings = TestSupport::ReadAll(settingsFile());
    // The folder sits in an 80-byte field padded with spaces, so the full resolved path is
    // compared padded to that width.
    EXPECT_EQ(settings.mid(320, 80), group().toUtf8().leftJustified(80, ' '));  // LastStudyGroupPath
}

// Neither a path kept inside quote characters nor the bare word "ld2" counts as a study path; both
// must fall back to the normal countdown start.
TEST_F(StartTest, CommandLineThatIsNoStudyPath) {
    WriteSettings(false);
    for (const QStringList& args : {QStringList{QStringLiteral("\"") + group() + QStringLiteral("AM.ld2\"")},
                                    QStringList{QStringLiteral("ld2")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        // Each case starts with no windows and cleared state, so the first case's splash cannot
        // satisfy the second.
        WindowRegistry::DestroyAll();
        ResetState();
        Environment::SetArguments(args);
        frmIntro* splash = WindowRegistry::Show<frmIntro>();
        ASSERT_NE(splash, nullptr);  // the normal start: the splash counts down
        EXPECT_TRUE(splash->tmrTimer.isActive());
        EXPECT_FALSE(OpenedFromCommandLine);
    }
}

// A study whose folder the settings cannot store, or whose name its file
// cannot hold, is refused with the reason, and the normal start follows;
// nothing of it reaches the settings ("Łąka" would come back as "??ka").
TEST_F(StartTest, CommandLineStudyThatCannotBeStoredIsRefused) {
    const QString polishGroup = root() + QStringLiteral("\u0141\u0105ka/");
    const QString longGroup = root() + QString(80, QLatin1Char('x')) + QLatin1Char('/');
    // 33 characters, one over the 32 that a study name may have.
    const QString longName = QString(33, QLatin1Char('N'));
    struct Case {
        QString folder, name, said;
    };
    const Case cases[] = {
        {polishGroup, QStringLiteral("PM"),
         QStringLiteral("The folder \"") + polishGroup +
             QStringLiteral("\" contains characters that the settings cannot store.")},
        {longGroup, QStringLiteral("PM"),
         QStringLiteral("The folder \"") + longGroup +
             QStringLiteral("\" is longer than 80 characters, which the settings cannot store.")},
        {group(), QStringLiteral("\u0141\u00f3d\u017a"),
         QStringLiteral("The name \"\u0141\u00f3d\u017a\" cannot be used: it contains characters "
                        "that cannot be stored.")},
        {group(), longName,
         QStringLiteral("The name \"") + longName +
             QStringLiteral("\" cannot be used: it is longer than 32 characters.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        // Re-runs the fixture between cases so each starts from fresh files and state.
        TearDown();
        SetUp();
        WriteSettings(false);
        // Settings bytes taken before the attempt, so the later comparison shows the refused study
        // wrote nothing into them.
        const QByteArray settings = TestSupport::ReadAll(settingsFile());
        WriteRun(QStringLiteral("R1"), 6, 15, 7, 30, 1500);
        MakeStudy(QStringLiteral("PM"), {{"R1", 100, 900, 25, 6, "C"}}, true);
        ASSERT_TRUE(QDir().mkpath(c.folder));
        // Puts the study file under the case's folder and name; the guard skips the copy when the
        // target would be the original file itself.
        if (c.folder + c.name != group() + QStringLiteral("PM")) {
            ASSERT_TRUE(QFile::copy(group() + "PM.ld2", c.folder + c.name + ".ld2"));
        }
        ResetState();
        Environment::SetArguments({c.folder + c.name + QStringLiteral(".ld2")});

        frmIntro* splash = WindowRegistry::Show<frmIntro>();
        ASSERT_NE(splash, nullptr);  // the normal start: the splash counts down
        EXPECT_TRUE(splash->tmrTimer.isActive());
        // Exactly one prompt, and it gives the reason for refusing.
        EXPECT_EQ(prompts->Texts(), QStringList{c.said});
        EXPECT_FALSE(OpenedFromCommandLine);
        // Nothing was loaded, so dismissing the splash leaves the empty "blank" study.
        splash->Dismiss();
        ASSERT_TRUE(WindowRegistry::IsOpen<frmMain>());
        EXPECT_EQ(CurrentStudyName, QStringLiteral("blank"));
        EXPECT_EQ(Study.NumRuns, 0);
        WindowRegistry::Get<frmMain>().mnuFileExit->trigger();
        EXPECT_EQ(exits->calls, 1);
        const QByteArray after = TestSupport::ReadAll(settingsFile());
        EXPECT_EQ(after.mid(320, 160), settings.mid(320, 160));  // the most recent study
        // An unstorable character would be written as '?', so no '?' may appear anywhere in the
        // first 640 bytes.
        EXPECT_FALSE(after.left(640).contains('?'));  // the folder and name fields
    }
}

TEST_F(StartTest, CommandLineWithoutFolderUsesTheSettingsStudy) {
    // Writes "Kept" with one run to disk, so that loading it later gives one run.
    MakeStudy(QStringLiteral("Kept"), {{"R1", 0, 0, 0, 0, ""}}, true);
    ResetState();
    WriteSettings(false);
    (void)LoadPreferences();
    CurrentStudyGroupPath = group();
    CurrentStudyName = QStringLiteral("Kept");
    // Stores "Kept" as the current study in the settings; ResetState then clears memory, so only
    // the settings can supply it.
    ASSERT_TRUE(SavePreferences());
    ResetState();
    // A bare file name with no folder: it is not opened, and the study named in the settings loads
    // instead.
    Environment::SetArguments({QStringLiteral("Other.ld2")});
    WindowRegistry::Show<frmIntro>();
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Kept"));
    EXPECT_EQ(Study.NumRuns, 1);
}

TEST_F(StartTest, FirstRunShowsTheMessageAndThePreferences) {
    bool detailsHidden = false;
    // Scripted handlers run when a window of that type is shown; this one checks the details frame
    // while the preferences are up.
    windows->On<frmPrefs>([&](frmPrefs&) {
        detailsHidden = !WindowRegistry::Get<frmMain>().FrStudyDetails->isVisible();
    });
    // Choosing a new travel-time study ends the start-up screen; without it the screen would come
    // back.
    windows->On<frmStartUp>([](frmStartUp& w) { w.NewTravelTimeBut_Click(); });
    // No settings were written, which is what makes this the first run.
    WindowRegistry::Show<frmMain>();
    EXPECT_TRUE(FirstRun);
    EXPECT_TRUE(prompts->Said(QStringLiteral("The Preferences screen will now be loaded so you can check the settings.\nThis is the only time you will have to do this.")));
    EXPECT_EQ(windows->shown, (QStringList{QStringLiteral("frmPrefs"), QStringLiteral("frmStartUp")}));
    EXPECT_TRUE(detailsHidden);
    EXPECT_TRUE(WindowRegistry::Get<frmMain>().FrStudyDetails->isVisible());
    EXPECT_EQ(CurrentStudyName, QStringLiteral("blank"));
    EXPECT_FALSE(QFile::exists(settingsFile()));  // the preferences were cancelled
}

TEST_F(StartTest, StartUpScreenComesBackUntilAChoiceIsMade) {
    WriteSettings(true);
    windows->On<frmStartUp>([](frmStartUp& w) { w.cmdHelp_Click(); });  // stays open, then closed
    // Closed without a choice, so the start-up screen is shown a third time.
    windows->On<frmStartUp>([](frmStartUp&) {});
    windows->On<frmStartUp>([](frmStartUp& w) { w.NewTravelTimeBut_Click(); });
    WindowRegistry::Show<frmMain>();
    // Three scripts were queued and each showing used the next one in turn, so three showings used
    // all of them.
    EXPECT_EQ(windows->shown.count(QStringLiteral("frmStartUp")), 3);
    EXPECT_TRUE(StartUpChoiceMade);
    EXPECT_TRUE(WindowRegistry::Get<frmMain>().FrStudyDetails->isVisible());
}

class MainWindowTest : public ProgramFixture {
protected:
    frmMain& Open() {
        // Start-up screen off; the second true turns on the stop-delay display, which
        // StopDelayOffHidesTheFrameAndColumn turns off.
        WriteSettings(false, true);
        WindowRegistry::Show<frmMain>();
        return WindowRegistry::Get<frmMain>();
    }
};

TEST_F(MainWindowTest, StudyOrderKeptWhenTheGridIsSorted) {
    frmMain& m = Open();
    // For run B the grid below shows "06/15/08", "08:00" and "1000"; B comes first in the study
    // but later in time than A.
    WriteRun(QStringLiteral("B"), 6, 15, 8, 0, 1000);
    WriteRun(QStringLiteral("A"), 6, 15, 7, 0, 1200);
    MakeStudy(QStringLiteral("Two"), {{"B", 100, 900, 30, 10, "C"}, {"A", 0, 0, 0, 0, ""}}, false);
    // Marks a study as loaded, so ShowStudy fills the details from it.
    StudyLoadedFlag = true;
    m.ShowStudy();
    GridModel& g = m.RunGrid();
    ASSERT_EQ(g.MaxRows(), 2);
    // The grid sorts by time, so A (7:00) takes row 1 even though the study lists B first.
    EXPECT_EQ(g.Text(1, 1), QStringLiteral(" A"));
    EXPECT_EQ(g.Text(5, 1), QStringLiteral("0"));
    // A has no results, so its row is pink; B has results, so its row is green.
    EXPECT_EQ(g.BackColour(-1, 1), 0xC0C0FFu);  // pink
    EXPECT_EQ(g.Text(1, 2), QStringLiteral(" B"));
    EXPECT_EQ(g.Text(2, 2), QStringLiteral("06/15/08"));
    EXPECT_EQ(g.Text(3, 2), QStringLiteral("08:00"));
    EXPECT_EQ(g.Text(4, 2), QStringLiteral("1000"));
    EXPECT_EQ(g.Text(5, 2), QStringLiteral("30"));
    EXPECT_EQ(g.Text(6, 2), QStringLiteral("C"));
    EXPECT_EQ(g.Text(7, 2), QStringLiteral(" 10"));
    EXPECT_EQ(g.BackColour(-1, 2), 0xC0FFC0u);  // green
    EXPECT_EQ(g.Text(4, 0), QStringLiteral("Length\n(ft)"));
    // The study keeps its own order, also in its file.
    EXPECT_EQ(StudyRunNames[1], QStringLiteral("B"));
    EXPECT_EQ(StudyRuns[1].RunFileName.Trimmed(), QStringLiteral("B"));
    // Copies the window's fields into the study before saving it.
    m.StoreStudyFields();
    ASSERT_TRUE(SaveStudy(group(), QStringLiteral("Two")));
    StudyHeader h;
    std::vector<QString> names;
    ASSERT_TRUE(ReadStudySummary(group(), QStringLiteral("Two"), h, names));
    EXPECT_EQ(names[1], QStringLiteral("B"));
    // Sorting again by date and time, then a refresh: each row keeps its own results.
    SortGrid(g, 2, 3, 1);
    m.ColourRunRows();
    EXPECT_EQ(g.Text(1, 1), QStringLiteral(" A"));
    EXPECT_EQ(g.BackColour(-1, 1), 0xC0C0FFu);
    // Summary from the analysed run alone.
    EXPECT_EQ(m.lblAvgContDelay->text(), QStringLiteral(" 30"));
    EXPECT_EQ(m.lblLOSGrade->text(), QStringLiteral("C"));
    EXPECT_EQ(m.lblAvgStopDelay->text(), QStringLiteral(" 10"));
    // A ratio of 30 to 10 gives 3, which is shown as "3.".
    EXPECT_EQ(m.lblControl2StopRatio->text(), QStringLiteral("3."));
    EXPECT_EQ(m.txtStopSpdThreshold->text(), QStringLiteral("7"));
    EXPECT_EQ(Study.StudyAvgDelay, 30.0f);
    EXPECT_EQ(Study.StudyLOS.Value(), QStringLiteral("C"));
    const frmMain::StopFigures f = m.StopDelayFigures();
    EXPECT_EQ(f.avgStopDelay, QStringLiteral(" 10"));
    EXPECT_EQ(f.control2StopRatio, QStringLiteral("3."));
}

TEST_F(MainWindowTest, ReportAndSaveAsReachTheWindow) {
    frmMain& m = Open();
    MakeStudy(QStringLiteral("One"), {{"A", 100, 900, 30, 12, "C"}}, false);
    m.ShowStudy();
    // The report figures must be read from the window's labels and not worked out again, so a
    // hand-set label text has to come through unchanged.
    m.lblControl2StopRatio->setText(QStringLiteral("as shown"));
    const modReports::ShownFigures f = modReports::CurrentFigures();
    EXPECT_EQ(f.stopSpdThreshold, QStringLiteral("7"));
    EXPECT_EQ(f.avgStopDelay, QStringLiteral(" 12"));
    EXPECT_EQ(f.control2StopRatio, QStringLiteral("as shown"));
    // The save-as screen reaches the main window through this hook, which must already be set once
    // the window is open.
    ASSERT_TRUE(StudySaveAs::ShowInMainWindow);
    StudySaveAs::ShowInMainWindow(QStringLiteral("New Name"), QStringLiteral(" Study Group: South"));
    EXPECT_EQ(m.txtStudyName->text(), QStringLiteral("New Name"));
    EXPECT_EQ(m.FrStudyDetails->title(), QStringLiteral(" Study Group: South"));
}

TEST_F(MainWindowTest, NoAnalysedRunLeavesEmptyFiguresAndStoresNone) {
    frmMain& m = Open();
    WriteRun(QStringLiteral("A"), 6, 15, 7, 0, 1200);
    MakeStudy(QStringLiteral("One"), {{"A", 100, 900, 40, 10, "D"}}, false);
    m.ShowStudy();
    EXPECT_EQ(m.lblAvgContDelay->text(), QStringLiteral(" 40"));
    // A zero end drops the run from the analysed set, so the same study is shown again without any
    // results.
    StudyRuns[1].ContDelayEnd = 0;  // no longer analysed
    m.ShowStudy();
    EXPECT_EQ(m.RunGrid().BackColour(-1, 1), 0xC0C0FFu);
    for (QLabel* l : {m.lblAvgContDelay, m.lblLOSGrade, m.lblAvgStopDelay, m.lblControl2StopRatio})
        EXPECT_EQ(l->text(), QString());
    // With no analysed run the study's figures are reset to zero and a blank grade and not left at
    // 40 and D.
    EXPECT_EQ(Study.StudyAvgDelay, 0.0f);
    EXPECT_EQ(Study.StudyLOS.Value(), QStringLiteral(" "));
    EXPECT_EQ(StudyRuns[0].LOSGrade.Value(), QStringLiteral(" "));
}

// The report counts the same runs as the main window's averages: a study
// whose only marked run has no delay (ideal speed 0, no grade) shows empty
// figures in both, never "0.0" in the report.
TEST_F(MainWindowTest, ReportCountsTheSameRunsAsTheMainWindow) {
    frmMain& m = Open();
    WriteRun(QStringLiteral("A"), 6, 15, 7, 0, 1200);
    WriteRun(QStringLiteral("B"), 6, 15, 8, 0, 1200);
    // Run A has stop delay 3 but control delay 0 and a blank grade, so it is marked without having
    // a delay.
    MakeStudy(QStringLiteral("One"), {{"A", 100, 900, 0, 3, " "}, {"B", 0, 0, 0, 0, ""}}, false);
    m.ShowStudy();
    EXPECT_EQ(m.RunGrid().BackColour(-1, 1), 0xC0FFC0u);  // marked: green
    for (QLabel* l : {m.lblAvgContDelay, m.lblLOSGrade, m.lblAvgStopDelay, m.lblControl2StopRatio})
        EXPECT_EQ(l->text(), QString());

    // Builds the study report and returns the "Avg Control Delay" caption together with the text
    // that comes after it on page 1.
    auto figureCells = [] {
        PrintDoc::Document doc;
        modReports::PrintStudyReport(doc);
        // The caption and what follows it on the "Study Results" row.
        QStringList texts;
        for (const PrintDoc::Item& item : doc.PageAt(1).items)
            if (const auto* t = std::get_if<PrintDoc::TextItem>(&item)) texts << t->text;
        const int at = static_cast<int>(texts.indexOf(QStringLiteral("Avg Control Delay")));
        EXPECT_GE(at, 0);
        return texts.mid(at, 2);
    };
    // With no figure, the next text is already the "LOS Grade" caption, so the value cell is
    // simply absent.
    EXPECT_EQ(figureCells(), (QStringList{"Avg Control Delay", "LOS Grade"}));

    // Once the run has a delay both show it.
    StudyRuns[1].ControlDelay = 23;
    StudyRuns[1].LOSGrade.Assign(QStringLiteral("C"));
    m.ShowStudy();
    EXPECT_EQ(m.lblAvgContDelay->text(), QStringLiteral(" 23"));
    // The report gives the delay to one decimal, "23.0", while the label shows " 23".
    EXPECT_EQ(figureCells(), (QStringList{"Avg Control Delay", "23.0"}));
}

TEST_F(MainWindowTest, MissingRunFileRowShowsNameAndBlanks) {
    frmMain& m = Open();
    WriteRun(QStringLiteral("A"), 6, 15, 7, 0, 1200);
    // "Gone" has no run file; its stored control delay 5 still shows in column 5.
    MakeStudy(QStringLiteral("One"), {{"A", 0, 0, 0, 0, ""}, {"Gone", 0, 0, 5, 1, "A"}}, false);
    m.ShowStudy();
    GridModel& g = m.RunGrid();
    ASSERT_EQ(g.MaxRows(), 2);
    EXPECT_EQ(g.Text(1, 2), QStringLiteral(" Gone"));
    // The date, time and length come from the run file, so they stay empty for a missing file.
    EXPECT_EQ(g.Text(2, 2), QString());
    EXPECT_EQ(g.Text(3, 2), QString());
    EXPECT_EQ(g.Text(4, 2), QString());
    EXPECT_EQ(g.Text(5, 2), QStringLiteral("5"));
    EXPECT_TRUE(prompts->Said(QStringLiteral("Missing Run File: Gone")));
}

TEST_F(MainWindowTest, DetailsShownFromANewStudyOnlyAndStoredOnRequest) {
    frmMain& m = Open();
    MakeStudy(QStringLiteral("One"), {}, false);
    StudyLoadedFlag = true;
    m.ShowStudy();
    EXPECT_EQ(m.txtStreetName->text(), QStringLiteral("Main St"));
    m.txtStreetName->setText(QStringLiteral("Typed Ave"));
    m.cmbDir->setCurrentIndex(3);
    // Showing the same study again must keep what the user typed; only a newly loaded study
    // refills the fields.
    m.ShowStudy();  // the same study: what the user typed stays
    EXPECT_EQ(m.txtStreetName->text(), QStringLiteral("Typed Ave"));
    m.txtStudyName->setText(QStringLiteral("Renamed"));
    // Copies the typed street, the direction index and the name into the study, and the name into
    // CurrentStudyName too.
    m.StoreStudyFields();
    EXPECT_EQ(Study.StreetName.Trimmed(), QStringLiteral("Typed Ave"));
    EXPECT_EQ(Study.Direction, 3);
    EXPECT_EQ(Study.StudyName.Trimmed(), QStringLiteral("Renamed"));
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Renamed"));
    // The stop-delay column shows because Open turns the stop-delay display on.
    EXPECT_FALSE(m.RunGrid().IsColHidden(7));
}

TEST_F(MainWindowTest, ValidationMessages) {
    frmMain& m = Open();
    MakeStudy(QStringLiteral("One"), {}, false);
    m.ShowStudy();
    m.txtStudyName->setText(QString());
    bool ok = true;
    // No runs are checked first: the empty name gives no message of its own, so only one text is
    // logged.
    m.ValidateStudy(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(prompts->Texts(), QStringList{QStringLiteral("You need to select one or more runs before continuing.\nClick the Add Runs buttons in the center window.")});
    MakeStudy(QStringLiteral("One"), {{"A", 0, 0, 0, 0, ""}}, false);
    // A name made only of spaces counts as no name.
    m.txtStudyName->setText(QStringLiteral("   "));
    m.ValidateStudy(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(prompts->LastText(), QStringLiteral("You need to give this study a name before continuing.\nClick in the Name input box and enter a name."));
}

TEST_F(MainWindowTest, LayoutFollowsTheScreenWidth) {
    Environment::Override().screenWidth = 800;
    frmMain& m = Open();
    EXPECT_EQ(ScreenWidthPixels, 800);
    // 6000 layout units come out as a 400-pixel frame, a factor of 15 at this width.
    EXPECT_EQ(m.CurrentLayout().detailsHeight, 6000);
    EXPECT_EQ(m.FrStudyDetails->height(), 400);
}

TEST_F(MainWindowTest, StopDelayOffHidesTheFrameAndColumn) {
    // The second false turns the stop-delay display off.
    WriteSettings(false, false);
    WindowRegistry::Show<frmMain>();
    frmMain& m = WindowRegistry::Get<frmMain>();
    EXPECT_TRUE(m.frStopDelayStats->isHidden());
    EXPECT_TRUE(m.RunGrid().IsColHidden(7));
}

// ---- the exit sequence ------------------------------------------------------

class ExitTest : public MainWindowTest {};

TEST_F(ExitTest, ClosingTheWindowRunsTheSequenceOnce) {
    frmMain& m = Open();
    WriteRun(QStringLiteral("A"), 6, 15, 7, 0, 1200);
    MakeStudy(QStringLiteral("Unsaved"), {{"A", 0, 0, 0, 0, ""}}, false);
    m.ShowStudy();
    // Removed first, so the check below shows that the exit sequence wrote the settings again.
    QFile::remove(settingsFile());
    // No to the save question: the study file must not be written, though the program still exits.
    prompts->answers = {Prompts::Answer::No};
    m.close();
    EXPECT_EQ(exits->calls, 1);
    EXPECT_EQ(prompts->Count(Prompts::Kind::MessageBox), 1);
    EXPECT_EQ(prompts->log.back().text, QStringLiteral("This study has not been saved yet.\n  Do you want to save the study?"));
    EXPECT_EQ(prompts->log.back().title, QString());
    EXPECT_EQ(prompts->log.back().icon, Prompts::Icon::Exclamation);
    EXPECT_FALSE(QFile::exists(group() + QStringLiteral("Unsaved.ld2")));
    ASSERT_TRUE(QFile::exists(settingsFile()));  // written
    // An unsaved study's name is still remembered as the last study.
    EXPECT_EQ(LastStudyName, QStringLiteral("Unsaved"));
    // A second request (File > Exit, or the window closing again) does nothing.
    QFile::remove(settingsFile());
    // The sequence has already run, so this call must neither write the settings nor ask again.
    m.mnuFileExit_Click();
    EXPECT_FALSE(QFile::exists(settingsFile()));
    EXPECT_EQ(prompts->Count(Prompts::Kind::MessageBox), 1);
}

TEST_F(ExitTest, SaveQuestionOnlyWhenSomethingEditedChanged) {
    frmMain& m = Open();
    WriteRun(QStringLiteral("A"), 6, 15, 7, 0, 1200);
    MakeStudy(QStringLiteral("Saved"), {{"A", 100, 900, 12, 2, "B"}}, false);
    m.ShowStudy();  // the study's figures are recomputed ...
    m.StoreStudyFields();
    ASSERT_TRUE(SaveStudy(group(), QStringLiteral("Saved")));
    // Figures worked out by ShowStudy do not count as changes, so no question is asked.
    Study.StudyAvgDelay = 99;  // ... and recomputed figures are no change
    EXPECT_EQ(m.CheckStudySaved(), frmMain::SaveAnswer::NotAsked);
    // A street name typed: the question, and Yes saves it.
    m.txtStreetName->setText(QStringLiteral("Elm"));
    m.StoreStudyFields();
    prompts->answers = {Prompts::Answer::Yes};
    // Yes saves the study, after which the next check has nothing left to ask.
    EXPECT_EQ(m.CheckStudySaved(), frmMain::SaveAnswer::Saved);
    EXPECT_EQ(prompts->LastText(), QStringLiteral("One or more study parameters have changed.\n     Do you want to save the study?"));
    EXPECT_EQ(m.CheckStudySaved(), frmMain::SaveAnswer::NotAsked);
    // A changed run result counts too.
    StudyRuns[1].ControlDelay = 13;
    prompts->answers = {Prompts::Answer::No};
    EXPECT_EQ(m.CheckStudySaved(), frmMain::SaveAnswer::Declined);
}

TEST_F(ExitTest, NewEmptyStudyIsNotOfferedForSaving) {
    frmMain& m = Open();
    m.mnuFileExit_Click();
    EXPECT_EQ(exits->calls, 1);
    EXPECT_EQ(prompts->Count(Prompts::Kind::MessageBox), 0);
    // The empty "blank" study is neither offered for saving nor stored as the last study.
    EXPECT_TRUE(LastStudyName.isEmpty());  // "blank" is not remembered
}

TEST_F(ExitTest, FailedSaveKeepsTheProgramOpen) {
    frmMain& m = Open();
    WriteRun(QStringLiteral("A"), 6, 15, 7, 0, 1200);
    MakeStudy(QStringLiteral("X"), {{"A", 0, 0, 0, 0, ""}}, false);
    m.ShowStudy();
    // With no name the save fails, so answering Yes has to keep the program open.
    m.txtStudyName->setText(QString());  // no name: it cannot be saved
    prompts->answers = {Prompts::Answer::Yes};
    m.mnuFileExit_Click();
    EXPECT_EQ(exits->calls, 0);
    EXPECT_TRUE(WindowRegistry::IsOpen<frmMain>());
    EXPECT_TRUE(prompts->LastText().startsWith(QStringLiteral("The study has no name")));
    // Answering No then ends the program.
    prompts->answers = {Prompts::Answer::No};
    m.mnuFileExit_Click();
    EXPECT_EQ(exits->calls, 1);
}

// At the first start-up screen no study exists yet: Exit asks nothing.
TEST_F(ExitTest, StartUpExitStoresTheBoxAndAsksNothingBeforeAStudy) {
    WriteSettings(true);
    WriteRun(QStringLiteral("A"), 6, 15, 7, 0, 1200);
    windows->On<frmStartUp>([](frmStartUp& w) {
        // The box is ticked before Cancel, and the reload below shows that exiting stored it.
        w.chkDoNotShowAgain->setChecked(true);
        w.CancelBut_Click();
    });
    WindowRegistry::Show<frmMain>();
    EXPECT_EQ(exits->calls, 1);
    EXPECT_EQ(prompts->Count(Prompts::Kind::MessageBox), 0);
    // Reloads the settings from disk, so the check reads what the exit sequence wrote.
    ResetState();
    (void)LoadPreferences();
    EXPECT_EQ(Prefs.UseStartUpWizard, 0);
}
