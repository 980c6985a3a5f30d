// The start-up screen, the preferences dialog and the study chooser.

#include "tests/common/WindowFixture.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmPrefs.h"
#include "studydesk/frmSelectStudy.h"
#include "studydesk/frmStartUp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <cerrno>
#include <cstring>

using namespace modMain;

// Start-up screen tests; each test writes and loads its own settings.
class StartUpTest : public ProgramFixture {};

TEST_F(StartUpTest, LoadShowsTheMostRecentStudyAndTheSwitch) {
    // The settings' result is ignored; the fixture's files are expected to load.
    WriteSettings(true);
    (void)LoadPreferences();
    ASSERT_TRUE(WindowRegistry::Load<frmStartUp>());
    frmStartUp& s = WindowRegistry::Get<frmStartUp>();
    // Most Recent is disabled while LastStudyName is empty.
    EXPECT_FALSE(s.MostRecentBut->isEnabled());
    EXPECT_EQ(s.lblLastStudyName->text(), QString());
    // The "do not show again" box mirrors UseStartUpWizard: it is unchecked here and checked once
    // the value is 0.
    EXPECT_FALSE(s.chkDoNotShowAgain->isChecked());
    // Import flows not in this build: their buttons are disabled.
    for (QPushButton* b : {s.ReadZKDBut, s.cmdProcessZKDDataBut, s.cmdProcessTempRuns,
                           s.cmdProcessSextanData, s.cmdProcessQuorvinData,
                           s.cmdProcessTorvekData, s.cmdProcessDreskelData})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    StartUpChoiceMade = false;
    // The key is taken, but no import flow is installed in this test, so nothing starts and the
    // screen stays open.
    EXPECT_TRUE(s.Form_KeyPress(QLatin1Char('b')));  // taken, but no flow runs
    EXPECT_FALSE(StartUpChoiceMade);
    EXPECT_TRUE(WindowRegistry::IsOpen<frmStartUp>());
    // Closed so that the next Load fills the screen again from the changed globals.
    s.close();

    LastStudyName = QStringLiteral("AM Peak");
    Prefs.UseStartUpWizard = 0;
    ASSERT_TRUE(WindowRegistry::Load<frmStartUp>());
    EXPECT_TRUE(s.MostRecentBut->isEnabled());
    EXPECT_EQ(s.lblLastStudyName->text(), QStringLiteral("AM Peak"));
    EXPECT_TRUE(s.chkDoNotShowAgain->isChecked());
}

TEST_F(StartUpTest, InstalledFlowRunsAndItsOutcomeEndsTheLoop) {
    WriteSettings(true);
    (void)LoadPreferences();
    int runs = 0;
    // Only this flow is installed; the lambda marks the filing as done so the start-up loop can
    // end.
    frmStartUp::ImportFlows().ProcessZKDData = [&] {
        ++runs;
        UploadDone = true;
    };
    ASSERT_TRUE(WindowRegistry::Load<frmStartUp>());
    frmStartUp& s = WindowRegistry::Get<frmStartUp>();
    // The temp-runs button is enabled because it runs the installed ProcessZKDData flow.
    EXPECT_TRUE(s.cmdProcessTempRuns->isEnabled());
    // The handler sets TempRunsOnly and then runs the flow once, as the expectations below show.
    s.cmdProcessTempRuns_Click();
    // Removed at once, because the installed lambda refers to this test's local counter.
    frmStartUp::ImportFlows() = {};
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(TempRunsOnly);
    EXPECT_TRUE(StartUpChoiceMade);
    // A done filing is a choice: the screen closes itself.
    EXPECT_FALSE(WindowRegistry::IsOpen<frmStartUp>());
}

TEST_F(StartUpTest, PreferencesReloadKeepsTheOpenStudy) {
    WriteSettings(true);
    (void)LoadPreferences();
    CurrentStudyGroupPath = group();
    CurrentStudyName = QStringLiteral("Open One");
    // A value that differs from the settings file, to show that opening the preferences reloads
    // it.
    TempRunsPath = QStringLiteral("/changed/");
    // The script presses nothing, so the dialog closes without OK.
    windows->On<frmPrefs>([](frmPrefs&) {});  // cancelled
    ASSERT_TRUE(WindowRegistry::Load<frmStartUp>());
    WindowRegistry::Get<frmStartUp>().EditPreferencesBut_Click();
    EXPECT_EQ(CurrentStudyGroupPath, group());
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Open One"));
    // After the dialog, preferences are reloaded from the file, while the open study's name and
    // folder are kept.
    EXPECT_EQ(TempRunsPath, tmp.file(QStringLiteral("Temp/")));  // reloaded from the file
    EXPECT_FALSE(StartUpChoiceMade);
    EXPECT_EQ(windows->shown, QStringList{QStringLiteral("frmPrefs")});
}

TEST_F(StartUpTest, MostRecentStudyOffersToSaveTheOpenOne) {
    WriteSettings(false);
    WriteRun(QStringLiteral("A"), 6, 15, 7, 0, 1200);
    MakeStudy(QStringLiteral("Recent"), {{"A", 0, 0, 0, 0, ""}}, true);
    // Clears the in-memory state, so Recent exists only on disk.
    ResetState();
    WindowRegistry::Show<frmMain>();
    frmMain& m = WindowRegistry::Get<frmMain>();
    // False leaves "Work" unsaved, so leaving it must raise the save question.
    MakeStudy(QStringLiteral("Work"), {{"A", 0, 0, 0, 0, ""}}, false);
    m.ShowStudy();
    LastStudyGroupPath = group();
    LastStudyName = QStringLiteral("Recent");
    // Yes to the save question.
    prompts->answers = {Prompts::Answer::Yes};
    windows->On<frmStartUp>([](frmStartUp& w) { w.MostRecentBut_Click(); });
    // Opens the start-up screen from the main window's menu; the script chooses Most Recent.
    m.mnuStartUp_Click();
    EXPECT_TRUE(prompts->Said(QStringLiteral("This study has not been saved yet.\n  Do you want to save the study?")));
    // The open study is saved under its own name before Recent is loaded in its place.
    EXPECT_TRUE(QFile::exists(group() + QStringLiteral("Work.ld2")));  // saved under its own name
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Recent"));
    EXPECT_EQ(m.txtStudyName->text(), QStringLiteral("Recent"));
    EXPECT_TRUE(StartUpChoiceMade);
}

class PrefsTest : public ProgramFixture {
protected:
    // Writes and loads settings, then shows the dialog.
    frmPrefs& OpenPrefs() {
        WriteSettings(true);
        (void)LoadPreferences();
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_NE(WindowRegistry::Show<frmPrefs>(), nullptr);
        return WindowRegistry::Get<frmPrefs>();
    }
};

TEST_F(PrefsTest, LoadShowsTheSettings) {
    // Creating this file makes port 3's device exist in the test's tree.
    QFile(tmp.file(QStringLiteral("dev/ttyUSB2"))).open(QIODevice::WriteOnly);  // port 3 exists
    frmPrefs& p = OpenPrefs();
    EXPECT_EQ(p.txtFilePath[1]->text(), TempRunsPath);
    EXPECT_EQ(p.txtFilePath[2]->text(), StudyGroupRootPath);
    EXPECT_EQ(p.txtFilePath[3]->text(), FieldDataPath);
    EXPECT_TRUE(p.OptUseStartUpWizard[0]->isChecked());
    EXPECT_TRUE(p.optUnits[0]->isChecked());
    EXPECT_TRUE(p.optVer1[0]->isChecked());
    EXPECT_TRUE(p.optEnableStopDelay[1]->isChecked());
    EXPECT_EQ(p.txtStopSpeed->text(), QStringLiteral("7"));
    // The baud box always offers eight rates.
    EXPECT_EQ(p.cmbBaudRate->count(), 8);
    EXPECT_EQ(p.cmbBaudRate->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(p.cmbCommPort->currentText(), QStringLiteral("1"));
    EXPECT_EQ(p.txtReportHeading[1]->text(), QStringLiteral("Organization Title Goes Here"));
    EXPECT_TRUE(p.chkRepOpt0->isChecked());
    EXPECT_EQ(p.Pref->tabText(0), QStringLiteral("Path Options"));
    EXPECT_TRUE(p.TreeReady);
}

TEST_F(PrefsTest, PortBoxColoursAndStoredPort) {
    frmPrefs& p = OpenPrefs();
    // Maps port 3 to a device file created on the next line.
    SerialPorts::SetDevice(3, tmp.file(QStringLiteral("dev/fake3")));
    QFile(tmp.file(QStringLiteral("dev/fake3"))).open(QIODevice::WriteOnly);
    // The box is red because port 1, shown at load, has no device in the test's tree.
    EXPECT_TRUE(p.PortBoxRed());  // port 1 has no device here
    p.cmbCommPort->setEditText(QStringLiteral("3"));
    // Typing a number updates ChosenPort at once, whether or not that port has a device.
    EXPECT_EQ(p.ChosenPort, 3);
    p.cmbCommPort->setEditText(QStringLiteral("99"));
    EXPECT_EQ(p.ChosenPort, 99);
    EXPECT_TRUE(p.PortBoxRed());
    // Typed baud text is not taken; only a choice from the list counts.
    p.cmbBaudRate->setEditText(QStringLiteral("12345"));  // typed: not taken
    // Example: choosing index 2 stores 14400, as checked below.
    p.cmbBaudRate_Click(2);
    p.BtnOk_Click();
    EXPECT_EQ(Prefs.CommPortNumber, 99);
    EXPECT_EQ(Prefs.BaudRate, 14400);
    // OK writes the settings file.
    EXPECT_TRUE(QFile::exists(settingsFile()));
}

TEST_F(PrefsTest, OkStoresTheValues) {
    struct Case {
        const char* stop;
        std::int16_t stored;
    };
    // Example values: the text is rounded down, so "12.9" gives 12 and "-2.5" gives -3; blanks
    // around a number are ignored. Text that is not a number, empty text, and 40000, which is
    // above the int16 maximum of 32767, all keep the loaded 7.
    for (const Case& c : {Case{"12.9", 12}, Case{"-2.5", -3}, Case{" 15 ", 15}, Case{"fast", 7},
                          Case{"", 7}, Case{"40000", 7}}) {
        SCOPED_TRACE(c.stop);
        frmPrefs& p = OpenPrefs();
        p.txtStopSpeed->setText(QString::fromLatin1(c.stop));
        // The second units button switches the labels to KPH and m.
        p.optUnits[1]->setChecked(true);
        // The second wizard button stores 0.
        p.OptUseStartUpWizard[1]->setChecked(true);
        // The heading keeps its leading blanks in storage; only its trimmed view drops them.
        p.txtReportHeading[2]->setText(QStringLiteral("  City of Elm"));
        // A folder typed without a final "/" is stored with one added.
        p.txtFilePath[1]->setText(tmp.file(QStringLiteral("NewTemp")));
        p.BtnOk_Click();
        EXPECT_EQ(Prefs.StopSpeedThreshold, c.stored);
        EXPECT_EQ(SpeedUnitLabel, QStringLiteral("KPH"));
        EXPECT_EQ(LengthUnitLabel, QStringLiteral("m"));
        EXPECT_EQ(Prefs.UseStartUpWizard, 0);
        EXPECT_EQ(Prefs.ReportHeading[2].Trimmed(), QStringLiteral("City of Elm"));
        EXPECT_EQ(Prefs.ReportHeading[2].Value().left(4), QStringLiteral("  Ci"));
        EXPECT_EQ(TempRunsPath, tmp.file(QStringLiteral("NewTemp/")));
        EXPECT_FALSE(WindowRegistry::IsOpen<frmPrefs>());
        // Each case starts again from freshly written and loaded settings.
        ResetState();
    }
}

TEST_F(PrefsTest, OkOnAFullDiskSaysTheSettingsWereNotSaved) {
    frmPrefs& p = OpenPrefs();
    const QByteArray before = TestSupport::ReadAll(settingsFile());
    // The file's size is checked, so the 500-byte limit below is sure to be smaller than the file.
    ASSERT_EQ(before.size(), 878);
    p.txtReportHeading[2]->selectAll();
    // Types into the box as a user would, so the change goes through the box's own signals.
    QTest::keyClicks(p.txtReportHeading[2], "City of Elm");
    {
        // Files larger than 500 bytes fail with EFBIG while this object is alive; the 878-byte
        // settings file fits a write buffer, so the failure comes when the data is written out.
        TestSupport::FullDisk full(500);  // the 878-byte file fits a write buffer
        ASSERT_TRUE(full.ok());
        QTest::mouseClick(p.BtnOk, Qt::LeftButton);
    }
    ASSERT_EQ(prompts->log.size(), 1u);
    // The message names the file and the system's text for EFBIG, and says the values still apply
    // until the program ends.
    EXPECT_EQ(prompts->log[0].text, "The settings were not saved to \"" + settingsFile() + "\" (" +
                                        QString::fromLocal8Bit(std::strerror(EFBIG)) +
                                        "). They are in effect until the program ends.");
    // The failed save leaves the old file exactly as it was.
    EXPECT_EQ(TestSupport::ReadAll(settingsFile()), before);
    // The folder still holds just its one file, so no partial or temporary file is left beside it.
    EXPECT_EQ(TestSupport::AllEntries(tmp.file(QStringLiteral("prog"))), QStringList{"Korvane.bin"});
    // The new heading is in effect in memory even though it was not saved.
    EXPECT_EQ(Prefs.ReportHeading[2].Trimmed(), QStringLiteral("City of Elm"));  // in effect
}

TEST_F(PrefsTest, RootChangeIsAnnouncedAndTakesEffectLater) {
    frmPrefs& p = OpenPrefs();
    const QString oldRoot = StudyGroupRootPath;
    // Confirming the same root raises no message.
    p.txtFilePath[2]->setText(oldRoot);
    p.BtnOk_Click();
    EXPECT_EQ(prompts->Count(Prompts::Kind::MessageBox), 0);
    // Reopened because OK closed the dialog.
    ASSERT_NE(WindowRegistry::Show<frmPrefs>(), nullptr);
    p.txtFilePath[2]->setText(tmp.file(QStringLiteral("Other")));
    p.BtnOk_Click();
    EXPECT_TRUE(prompts->Said(QStringLiteral("The Study Group Root Path has been changed. The new path won't go into effect until the next time the program is run.")));
    // The root in use stays the old one until the next start, while the stored value already holds
    // the new path with a final "/".
    EXPECT_EQ(StudyGroupRootPath, oldRoot);
    EXPECT_EQ(Prefs.StudyGroupRootPath.Trimmed(), tmp.file(QStringLiteral("Other/")));
}

TEST_F(PrefsTest, TreeFillsTheMarkedBoxAndCancelStoresNothing) {
    frmPrefs& p = OpenPrefs();
    const PrefsRecord before = Prefs;
    // No path box has been marked yet, so a user's choice in the tree only beeps.
    p.trePrefs_SelectionChange(QStringLiteral("/srv"), true);  // no box marked: a beep only
    EXPECT_EQ(prompts->Beeps(), 1);
    EXPECT_EQ(p.txtFilePath[3]->text(), FieldDataPath);
    // Focus marks box 3 as the one the tree fills, shown by its yellow colour.
    p.txtFilePath_GotFocus(3);
    EXPECT_TRUE(p.PathBoxYellow(3));
    EXPECT_FALSE(p.PathBoxYellow(1));
    p.trePrefs_SelectionChange(QStringLiteral("/srv"), true);
    EXPECT_EQ(p.txtFilePath[3]->text(), QStringLiteral("/srv/"));
    // A change not made by the user is ignored, so the box keeps "/srv/".
    p.trePrefs_SelectionChange(QStringLiteral("/tmp"), false);  // not by the user
    EXPECT_EQ(p.txtFilePath[3]->text(), QStringLiteral("/srv/"));
    // Removed so the check below shows that Cancel writes nothing.
    QFile::remove(settingsFile());
    p.BtnCancel_Click();
    EXPECT_EQ(Prefs, before);
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

TEST_F(PrefsTest, FolderTheSettingsCannotHoldIsRefused) {
    frmPrefs& p = OpenPrefs();
    // Example: a 101-character path, "/" followed by 100 x's, which the settings cannot hold.
    p.txtFilePath[1]->setText(QStringLiteral("/") + QString(100, QLatin1Char('x')));
    // Removed so the check below shows that nothing was saved.
    QFile::remove(settingsFile());
    p.BtnOk_Click();
    // The refused dialog stays open with one message box.
    EXPECT_TRUE(WindowRegistry::IsOpen<frmPrefs>());
    EXPECT_EQ(prompts->Count(Prompts::Kind::MessageBox), 1);
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

class ChooserTest : public ProgramFixture {
protected:
    // Two saved studies, Beta with two runs and Alpha with one, plus a text file that is not a
    // study; the in-memory state is then reset to a new "blank" study in the same folder.
    void SetUp() override {
        ProgramFixture::SetUp();
        WriteSettings(false);
        (void)LoadPreferences();
        WriteRun(QStringLiteral("R1"), 6, 15, 7, 0, 1000);
        MakeStudy(QStringLiteral("Beta"), {{"R1", 0, 0, 0, 0, ""}, {"R2", 0, 0, 0, 0, ""}}, true);
        MakeStudy(QStringLiteral("Alpha"), {{"R1", 0, 0, 0, 0, ""}}, true);
        // A file that is not a study, so the chooser must skip it.
        QFile(group() + QStringLiteral("notes.txt")).open(QIODevice::WriteOnly);
        ResetState();
        (void)LoadPreferences();
        NewStudy();
        CurrentStudyGroupPath = group();
        CurrentStudyName = QStringLiteral("blank");
    }
};

TEST_F(ChooserTest, ListsTheFolderStudiesWithTheirDetails) {
    ASSERT_NE(WindowRegistry::Show<frmSelectStudy>(), nullptr);
    frmSelectStudy& c = WindowRegistry::Get<frmSelectStudy>();
    GridModel& g = c.StudyGrid();
    ASSERT_EQ(g.MaxRows(), 2);
    // The grid is addressed as column, row from 1; rows are sorted by name, so Alpha is first
    // though Beta was made first, and names carry a leading blank.
    EXPECT_EQ(g.Text(1, 1), QStringLiteral(" Alpha"));
    // Column 3 holds the run count.
    EXPECT_EQ(g.Text(3, 1), QStringLiteral("1"));
    EXPECT_EQ(g.Text(1, 2), QStringLiteral(" Beta"));
    EXPECT_EQ(g.Text(3, 2), QStringLiteral("2"));
    EXPECT_FALSE(g.Text(2, 1).isEmpty());
    EXPECT_EQ(g.SelectedCount(), 0);  // the new study matches no row
    // Opening the chooser clears the current study's name.
    EXPECT_EQ(CurrentStudyName, QString());
    // No row is selected: the details show no study.
    EXPECT_EQ(c.LblStudyNotes->text(), QString());
    EXPECT_EQ(c.ListBoxRunTitles->count(), 0);
    // A click shows the clicked study's.
    g.UserClick(1, 1);
    EXPECT_TRUE(c.LblStudyNotes->text().startsWith(QStringLiteral("Morning peak")));
    ASSERT_EQ(c.ListBoxRunTitles->count(), 1);
    EXPECT_EQ(c.ListBoxRunTitles->item(0)->text(), QStringLiteral(" R1"));
    // With no row selected, the chooser's OK does nothing.
    g.ClearSelection();
    // Select waits for a row; Cancel puts "blank" back.
    c.BtnOk_Click();
    EXPECT_TRUE(WindowRegistry::IsOpen<frmSelectStudy>());
    // Cancel puts back the blank study and its folder.
    c.BtnCancel_Click();
    EXPECT_EQ(CurrentStudyName, QStringLiteral("blank"));
    EXPECT_EQ(CurrentStudyGroupPath, group());
    EXPECT_EQ(Study.NumRuns, 0);
}

TEST_F(ChooserTest, SelectOpensTheClickedStudy) {
    ASSERT_NE(WindowRegistry::Show<frmSelectStudy>(), nullptr);
    frmSelectStudy& c = WindowRegistry::Get<frmSelectStudy>();
    // Row 2 is Beta, with two runs.
    c.StudyGrid().UserClick(1, 2);
    ASSERT_EQ(c.ListBoxRunTitles->count(), 2);
    c.ChkBoxShowDetails->setChecked(false);
    // The handler is called directly, since setChecked alone is not taken as a click here.
    c.ChkBoxShowDetails_Click();
    EXPECT_TRUE(c.FrStudyDetails->isHidden());
    c.BtnOk_Click();
    EXPECT_FALSE(WindowRegistry::IsOpen<frmSelectStudy>());
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Beta"));
    EXPECT_EQ(CurrentStudyGroupPath, group());
    EXPECT_EQ(Study.NumRuns, 2);
    // Run names are indexed from 1, so [2] is Beta's second run.
    EXPECT_EQ(StudyRunNames[2], QStringLiteral("R2"));
}

TEST_F(ChooserTest, OpenStudyRowIsSelectedAndAnEmptyFolderListsNothing) {
    // Loads Beta, so the chooser must select its row on opening.
    ASSERT_TRUE(LoadStudy(group(), QStringLiteral("Beta")));
    CurrentStudyName = QStringLiteral("Beta");
    ASSERT_NE(WindowRegistry::Show<frmSelectStudy>(), nullptr);
    frmSelectStudy& c = WindowRegistry::Get<frmSelectStudy>();
    EXPECT_EQ(c.StudyGrid().FirstSelectedRow(), 2);
    EXPECT_EQ(c.ListBoxRunTitles->count(), 2);  // the details are the selected study's
    QDir().mkpath(root() + QStringLiteral("Empty"));
    // Browsing to a folder with no studies empties the grid and the details.
    c.treStudyFiles_SelectionChange(root() + QStringLiteral("Empty"), true);
    // The browsed folder is stored with a final "/".
    EXPECT_EQ(c.BrowsedFolder, root() + QStringLiteral("Empty/"));
    EXPECT_EQ(c.StudyGrid().MaxRows(), 0);
    EXPECT_EQ(c.ListBoxRunTitles->count(), 0);
}

// A study folder the settings cannot hold (they keep the open study's
// folder in 80 bytes of Windows-1252) is refused at Select with a message.
TEST_F(ChooserTest, AFolderTheSettingsCannotHoldIsRefused) {
    // cleanPath removes the final "/", so base.size() counts no separator.
    const QString base = QDir::cleanPath(root());
    // Example: the length is base.size() + 1 + (81 - base.size() - 2) + 1 = 81 characters, one
    // more than the settings hold.
    const QString tooLong = base + "/" + QString(81 - base.size() - 2, QLatin1Char('g')) + "/";
    // These letters include ones with no Windows-1252 code.
    const QString foreign = base + "/\u0141\u00f3d\u017a/";
    for (const QString& folder : {tooLong, foreign}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(LoadStudy(group(), QStringLiteral("Beta")));
        // Copies Beta into the folder that cannot be stored, so the chooser lists it there.
        ASSERT_TRUE(SaveStudy(folder, QStringLiteral("Beta")));
        // Back to a blank study in the fixture's folder before each attempt.
        NewStudy();
        CurrentStudyGroupPath = group();
        CurrentStudyName = QStringLiteral("blank");
        // Clears the log so the count below holds only the refusal.
        prompts->log.clear();
        ASSERT_NE(WindowRegistry::Show<frmSelectStudy>(), nullptr);
        frmSelectStudy& c = WindowRegistry::Get<frmSelectStudy>();
        c.treStudyFiles_SelectionChange(folder, true);
        ASSERT_EQ(c.StudyGrid().MaxRows(), 1);
        c.StudyGrid().UserClick(1, 1);
        // Select is refused: the chooser stays open with one message and no study is loaded.
        c.BtnOk_Click();
        EXPECT_TRUE(WindowRegistry::IsOpen<frmSelectStudy>());
        EXPECT_EQ(prompts->Count(Prompts::Kind::MessageBox), 1);
        EXPECT_TRUE(prompts->LastText().contains("settings cannot store"));
        EXPECT_EQ(Study.NumRuns, 0);
        c.BtnCancel_Click();
        // Cancel restores the blank study's folder.
        EXPECT_EQ(CurrentStudyGroupPath, group());
    }
}

TEST_F(StartUpTest, ExistingStudyCancelledEndsTheLoop) {
    WriteSettings(true);
    // The scripts choose an existing study and then cancel the chooser.
    windows->On<frmStartUp>([](frmStartUp& w) { w.ExistingBut_Click(); });
    windows->On<frmSelectStudy>([](frmSelectStudy& c) { c.BtnCancel_Click(); });
    // Showing the main window with these settings runs the start-up screen first.
    WindowRegistry::Show<frmMain>();
    EXPECT_EQ(windows->shown, (QStringList{QStringLiteral("frmStartUp"), QStringLiteral("frmSelectStudy")}));
    EXPECT_EQ(CurrentStudyName, QStringLiteral("blank"));
    // Cancelling the chooser still counts as a choice: the loop ends with the blank study.
    EXPECT_TRUE(StartUpChoiceMade);
}
