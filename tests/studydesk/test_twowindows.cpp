// One study open in two copies of the program. The test drives window B in
// this process; window A is a second process of this test program running
// the real windows on the same folders. Neither window writes over what the
// other saved without asking, and neither asks about a change it did not
// make; an exit writes back to the settings only what its window changed.

#include "tests/common/GridClicks.h"
#include "tests/common/WindowFixture.h"
#include "workspace/Settings.h"
#include "intake/frmUploadData.h"
#include "studydesk/CounterCommands.h"
#include "studydesk/frmIntro.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmPrefs.h"
#include "studydesk/frmSelectStudy.h"
#include "studydesk/frmStartUp.h"
#include "studydesk/frmStudySaveAs.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace modMain;
using Prompts::Answer;

namespace {

QString SaveNow(const QString& name) {
    return QStringLiteral("Do you want to save study: %1\n in Study Group: North ?").arg(name);
}
const QString kSaveNowPM = SaveNow(QStringLiteral("PM"));
const QString kChanged =
    QStringLiteral("One or more study parameters have changed.\n     Do you want to save the study?");
QString ChangedOutside(const QString& name) {
    return QStringLiteral("The study \"%1\" was changed outside this window since it was opened "
                          "or last saved here. Replace it with this window's study?")
        .arg(name);
}
const QString kChangedOutside = ChangedOutside(QStringLiteral("PM"));
const QString kHeading = QStringLiteral("Northside Traffic Office");

// ---- window A: the second copy ------------------------------------------------

// A copy of the program on the test's folders, its questions scripted and
// its exit recorded.
struct SecondProgram {
    explicit SecondProgram(const QString& folder) { UseProgramFolder(folder); }
    ~SecondProgram() { WindowRegistry::DestroyAll(); }
    Prompts::ScriptedPrompts prompts;
    WindowRegistry::ScriptedWindows windows;
    WindowRegistry::ExitRecorder exits;

    // Started as a user starts it on a study file (a double click on it).
    frmMain& OpenStudy(const QString& path) {
        Environment::SetArguments({path});
        WindowRegistry::Show<frmIntro>();
        return WindowRegistry::Get<frmMain>();
    }
    // The exit, and whether everything asked on the way was `expected`.
    int Exit(frmMain& m, const QStringList& expected) {
        m.mnuFileExit->trigger();
        if (prompts.Texts() == expected && exits.calls == 1) return 0;
        std::fprintf(stderr, "asked: %s\nexits: %d\n",
                     prompts.Texts().join(QStringLiteral(" | ")).toLocal8Bit().constData(),
                     exits.calls);
        return 1;
    }
};

// args: test folder, study file. Types a line into the notes, Save Study Now,
// Yes; exit.
int SavesNewNotes(const QStringList& args) {
    SecondProgram a(args.value(0));
    frmMain& m = a.OpenStudy(args.value(1));
    m.StudyNotes->moveCursor(QTextCursor::End);
    QTest::keyClicks(m.StudyNotes, QStringLiteral(" - recounted by A"));
    a.prompts.answers = {Answer::Yes};
    m.mnuSaveStudyNow->trigger();
    return a.Exit(m, {SaveNow(QFileInfo(args.value(1)).completeBaseName())});
}
const TestSupport::SecondCopy kSavesNewNotes("saves-new-notes", SavesNewNotes);

// args: test folder, another study's file. Save Study As "PM" in the same
// group, replacing the study there (Yes); exit.
int SavesAnotherStudyAsPM(const QStringList& args) {
    SecondProgram a(args.value(0));
    frmMain& m = a.OpenStudy(args.value(1));
    a.windows.On<frmStudySaveAs>([](frmStudySaveAs& w) {
        w.TxtNewStudyName->clear();
        QTest::keyClicks(w.TxtNewStudyName, QStringLiteral("PM"));
        QTest::mouseClick(w.BtnOk, Qt::LeftButton);
    });
    a.prompts.answers = {Answer::Yes};
    m.mnuSaveStudyAs->trigger();
    return a.Exit(m, {QStringLiteral("Another study named \"PM\" is already saved in Study Group: "
                                     "North\nDo you want to replace that study with this one?")});
}
const TestSupport::SecondCopy kSavesAnotherStudyAsPM("saves-another-study-as-pm", SavesAnotherStudyAsPM);

// args: test folder. Preferences: the first report heading typed anew, OK;
// exit.
int SavesAReportHeading(const QStringList& args) {
    SecondProgram a(args.value(0));
    WindowRegistry::Show<frmMain>();
    frmMain& m = WindowRegistry::Get<frmMain>();
    a.windows.On<frmPrefs>([](frmPrefs& w) {
        w.txtReportHeading[1]->clear();
        QTest::keyClicks(w.txtReportHeading[1], kHeading);
        QTest::mouseClick(w.BtnOk, Qt::LeftButton);
    });
    m.mnuPreferences->trigger();
    return a.Exit(m, {});
}
const TestSupport::SecondCopy kSavesAReportHeading("saves-a-report-heading", SavesAReportHeading);

// ---- window B: this process -----------------------------------------------------

class TwoWindowsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        WriteSettings(false);
        WriteRun(QStringLiteral("R1"), 6, 15, 7, 30, 1500);
        MakeStudy(QStringLiteral("PM"), {{"R1", 100, 900, 25, 6, "C"}}, true);
        MakeStudy(QStringLiteral("AM"), {{"R1", 0, 0, 0, 0, ""}}, true);
        ResetState();
    }
    QString pm() const { return group() + QStringLiteral("PM.ld2"); }

    // Window B, opened on PM before window A does anything.
    frmMain& OpenB() {
        Environment::SetArguments({pm()});
        WindowRegistry::Show<frmIntro>();
        return WindowRegistry::Get<frmMain>();
    }
    // Window A runs `routine` to its end; its study file afterwards.
    QByteArray RunA(const char* routine, const QStringList& more = {}) {
        QString said;
        const int code =
            TestSupport::RunSecondCopy(QString::fromLatin1(routine), QStringList{tmp.path()} + more, &said);
        EXPECT_EQ(code, 0) << said.toStdString();
        return TestSupport::ReadAll(pm());
    }
    QByteArray SavedByA() {
        const QByteArray before = TestSupport::ReadAll(pm());
        const QByteArray after = RunA("saves-new-notes", {pm()});
        EXPECT_NE(after, before);
        EXPECT_TRUE(after.contains("recounted by A"));
        return after;
    }
};

// A saves the study (Save Study Now, or Save As from another study onto its
// name); B, untouched, exits: nothing to ask, even with a reflex Yes ready,
// and A's study stays as A saved it.
TEST_F(TwoWindowsTest, UntouchedWindowExitsWithoutAskingAndKeepsTheOthersSave) {
    struct Case {
        const char* routine;
        QString studyOfA;
    };
    for (const Case& c : {Case{"saves-new-notes", pm()},
                          Case{"saves-another-study-as-pm", group() + QStringLiteral("AM.ld2")}}) {
        SCOPED_TRACE(c.routine);
        TearDown();
        SetUp();
        frmMain& b = OpenB();
        const QByteArray before = TestSupport::ReadAll(pm());
        const QByteArray byA = RunA(c.routine, {c.studyOfA});
        ASSERT_NE(byA, before);

        prompts->defaultAnswer = Answer::Yes;
        b.mnuFileExit->trigger();
        EXPECT_TRUE(prompts->log.empty()) << prompts->Texts().join(" | ").toStdString();
        EXPECT_EQ(exits->calls, 1);
        EXPECT_TRUE(TestSupport::ReadAll(pm()) == byA) << "A's study was replaced";
    }
}

// B writes over its own file after A saved there: Yes to B's own save
// question, then the question about A's save, whose Enter answers No. No
// keeps A's file and gives up the save and what asked for it (the exit, a
// new study); Save Study Now and Save As onto its own name, untouched, ask
// the same. A later Yes replaces it.
TEST_F(TwoWindowsTest, WindowIsAskedBeforeItReplacesTheOthersSave) {
    frmMain& b = OpenB();
    const QByteArray byA = SavedByA();
    prompts->answerBox = TestSupport::PressEnter;

    // Save Study Now, nothing changed in B.
    prompts->answers = {Answer::Yes};
    b.mnuSaveStudyNow->trigger();
    EXPECT_EQ(prompts->Texts(), (QStringList{kSaveNowPM, kChangedOutside}));
    EXPECT_EQ(prompts->log.back().buttons, Prompts::Buttons::YesNoDefaultNo);
    EXPECT_TRUE(TestSupport::ReadAll(pm()) == byA) << "A's study was replaced";

    // Save As onto its own name, the same.
    prompts->log.clear();
    windows->On<frmStudySaveAs>([](frmStudySaveAs& w) {
        EXPECT_EQ(w.TxtNewStudyName->text(), QStringLiteral("PM"));
        QTest::mouseClick(w.BtnOk, Qt::LeftButton);
        EXPECT_FALSE(w.Saved());
        QTest::mouseClick(w.BtnCancel, Qt::LeftButton);
    });
    b.mnuSaveStudyAs->trigger();
    EXPECT_EQ(prompts->Texts(), QStringList{kChangedOutside});
    EXPECT_TRUE(TestSupport::ReadAll(pm()) == byA) << "A's study was replaced";

    // B's own notes, then the exit and a new study: both given up.
    b.StudyNotes->moveCursor(QTextCursor::End);
    QTest::keyClicks(b.StudyNotes, QStringLiteral(" - checked by B"));
    for (QAction* command : {b.mnuFileExit, b.mnuStartNewStudy}) {
        SCOPED_TRACE(command->text().toStdString());
        prompts->log.clear();
        prompts->answers = {Answer::Yes};
        command->trigger();
        EXPECT_EQ(prompts->Texts(), (QStringList{kChanged, kChangedOutside}));
        EXPECT_TRUE(TestSupport::ReadAll(pm()) == byA) << "A's study was replaced";
        EXPECT_EQ(exits->calls, 0);
        EXPECT_TRUE(b.StudyNotes->toPlainText().endsWith(QStringLiteral(" - checked by B")));
        EXPECT_EQ(CurrentStudyName, QStringLiteral("PM"));
        EXPECT_EQ(Study.NumRuns, 1);
    }

    // Yes to both: B's study replaces A's, and the exit goes on.
    prompts->log.clear();
    prompts->answers = {Answer::Yes, Answer::Yes};
    b.mnuFileExit->trigger();
    EXPECT_EQ(prompts->Texts(), (QStringList{kChanged, kChangedOutside}));
    EXPECT_EQ(exits->calls, 1);
    const QByteArray byB = TestSupport::ReadAll(pm());
    EXPECT_TRUE(byB.contains("checked by B"));
    EXPECT_FALSE(byB.contains("recounted by A"));
}

// B's own saves ask nothing more: a second Save Study Now after its first,
// and a save after the file was taken away (it is written again).
TEST_F(TwoWindowsTest, OwnFileAsLeftOrGoneIsWrittenWithoutTheQuestion) {
    frmMain& b = OpenB();
    b.StudyNotes->moveCursor(QTextCursor::End);
    QTest::keyClicks(b.StudyNotes, QStringLiteral(" - checked by B"));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        prompts->log.clear();
        prompts->answers = {Answer::Yes};
        b.mnuSaveStudyNow->trigger();
        EXPECT_EQ(prompts->Texts(), QStringList{kSaveNowPM});
        EXPECT_TRUE(TestSupport::ReadAll(pm()).contains("checked by B"));
    }
    ASSERT_TRUE(QFile::remove(pm()));
    prompts->log.clear();
    prompts->answers = {Answer::Yes};
    b.mnuSaveStudyNow->trigger();
    EXPECT_EQ(prompts->Texts(), QStringList{kSaveNowPM});
    EXPECT_TRUE(TestSupport::ReadAll(pm()).contains("checked by B"));
}

// A saves a report heading in Preferences and exits; B exits afterwards. The
// settings keep A's heading, and B's exit leaves B's study as the most
// recent one.
TEST_F(TwoWindowsTest, PreferencesSavedInOneWindowSurviveTheOthersExit) {
    frmMain& b = OpenB();
    const QByteArray before = TestSupport::ReadAll(settingsFile());
    ASSERT_EQ(before.size(), 878);
    ASSERT_TRUE(before.mid(686, 64).startsWith("Organization Title Goes Here"));
    (void)RunA("saves-a-report-heading");
    const QByteArray byA = TestSupport::ReadAll(settingsFile());
    ASSERT_EQ(byA.mid(686, 64), kHeading.toLatin1().leftJustified(64, ' '));

    b.mnuFileExit->trigger();
    EXPECT_EQ(exits->calls, 1);
    const QByteArray after = TestSupport::ReadAll(settingsFile());
    ASSERT_EQ(after.size(), 878);
    EXPECT_EQ(after.mid(686, 64), kHeading.toLatin1().leftJustified(64, ' '));
    EXPECT_EQ(after.mid(320, 80), group().toLatin1().leftJustified(80, ' '));  // LastStudyGroupPath
    EXPECT_EQ(after.mid(400, 80), QByteArray("PM").leftJustified(80, ' '));    // LastStudyName
    // Apart from the most recent study, B changed nothing: the rest is A's.
    QByteArray expected = byA;
    expected.replace(320, 80, after.mid(320, 80));
    expected.replace(400, 80, after.mid(400, 80));
    expected.replace(480, 160, after.mid(480, 160));  // the current study, B's
    int differs = 0;
    while (differs < expected.size() && after.at(differs) == expected.at(differs)) ++differs;
    EXPECT_EQ(differs, expected.size()) << "first differing byte";
}

// Opening another study and filing runs write B's study over its own file
// first, when B says so: after A's save, they ask the same question, and No
// keeps A's file and gives up the command (the chooser stays for another
// choice; the study stays open, unreplaced).
TEST_F(TwoWindowsTest, OpenAndFilingAreGivenUpWhenTheOthersSaveIsKept) {
    frmMain& b = OpenB();
    CounterCommands::Install();
    CounterCommands::ConnectMainWindow(b);
    const QByteArray byA = SavedByA();
    b.StudyNotes->moveCursor(QTextCursor::End);
    QTest::keyClicks(b.StudyNotes, QStringLiteral(" - checked by B"));
    prompts->answerBox = TestSupport::PressEnter;

    bool chooserStayed = false;
    windows->On<frmSelectStudy>([&](frmSelectStudy& c) {
        const GridModel& g = c.StudyGrid();
        int row = 0;
        for (int r = 1; r <= g.MaxRows(); ++r)
            if (g.Text(1, r) == QStringLiteral(" AM")) row = r;
        ASSERT_GT(row, 0);
        TestSupport::ClickRow(c.vaSelStudy, row);
        prompts->log.clear();
        prompts->answers = {Answer::Yes};
        QTest::mouseClick(c.BtnOk, Qt::LeftButton);
        chooserStayed = WindowRegistry::IsOpen<frmSelectStudy>();
        QTest::mouseClick(c.BtnCancel, Qt::LeftButton);
    });
    b.mnuOpenExistingStudy->trigger();
    EXPECT_TRUE(chooserStayed);
    EXPECT_EQ(prompts->Texts(), (QStringList{kChanged, kChangedOutside}));
    EXPECT_TRUE(TestSupport::ReadAll(pm()) == byA) << "A's study was replaced";
    EXPECT_EQ(CurrentStudyName, QStringLiteral("PM"));
    EXPECT_TRUE(b.StudyNotes->toPlainText().endsWith(QStringLiteral(" - checked by B")));

    // A run waiting in the temporary runs folder, filed with OK.
    CurRun = EmptyRun;
    CurRun.CalConstant = 1000;
    ASSERT_TRUE(WriteRunFile(TempRunsPath, QStringLiteral("T1")));
    windows->On<frmUploadData>([](frmUploadData& w) { QTest::mouseClick(w.BtnUploadOk, Qt::LeftButton); });
    prompts->log.clear();
    prompts->answers = {Answer::Yes};
    b.mnuProcessTempRuns->trigger();
    EXPECT_EQ(prompts->Texts(), (QStringList{kChanged, kChangedOutside}));
    EXPECT_TRUE(TestSupport::ReadAll(pm()) == byA) << "A's study was replaced";
    EXPECT_EQ(CurrentStudyName, QStringLiteral("PM"));
    EXPECT_EQ(CurrentStudyGroupPath, group());
    EXPECT_EQ(Study.NumRuns, 1);
    EXPECT_TRUE(b.StudyNotes->toPlainText().endsWith(QStringLiteral(" - checked by B")));
    frmStartUp::ImportFlows() = {};
}

// After Save As onto another name, the study's own file is the new one: a
// save of the old file by A is no concern of B's, and a save of the new one
// is.
TEST_F(TwoWindowsTest, AfterSaveAsTheNewFileIsTheOneCompared) {
    frmMain& b = OpenB();
    windows->On<frmStudySaveAs>([](frmStudySaveAs& w) {
        w.TxtNewStudyName->clear();
        QTest::keyClicks(w.TxtNewStudyName, QStringLiteral("PM2"));
        QTest::mouseClick(w.BtnOk, Qt::LeftButton);
    });
    b.mnuSaveStudyAs->trigger();
    const QString pm2 = group() + QStringLiteral("PM2.ld2");
    ASSERT_TRUE(QFileInfo::exists(pm2));
    ASSERT_TRUE(prompts->log.empty()) << prompts->Texts().join(" | ").toStdString();
    const QByteArray byA = SavedByA();  // A saves the old file, PM

    b.StudyNotes->moveCursor(QTextCursor::End);
    QTest::keyClicks(b.StudyNotes, QStringLiteral(" - checked by B"));
    prompts->answerBox = TestSupport::PressEnter;
    prompts->answers = {Answer::Yes};
    b.mnuSaveStudyNow->trigger();
    EXPECT_EQ(prompts->Texts(), QStringList{SaveNow(QStringLiteral("PM2"))});
    EXPECT_TRUE(TestSupport::ReadAll(pm2).contains("checked by B"));
    EXPECT_TRUE(TestSupport::ReadAll(pm()) == byA) << "A's study was replaced";

    // A saves PM2 now: B's next save asks.
    QString said;
    ASSERT_EQ(TestSupport::RunSecondCopy(QStringLiteral("saves-new-notes"), {tmp.path(), pm2}, &said), 0)
        << said.toStdString();
    const QByteArray pm2ByA = TestSupport::ReadAll(pm2);
    ASSERT_TRUE(pm2ByA.contains("recounted by A"));
    prompts->log.clear();
    prompts->answers = {Answer::Yes};
    b.mnuSaveStudyNow->trigger();
    EXPECT_EQ(prompts->Texts(),
              (QStringList{SaveNow(QStringLiteral("PM2")), ChangedOutside(QStringLiteral("PM2"))}));
    EXPECT_TRUE(TestSupport::ReadAll(pm2) == pm2ByA) << "A's study was replaced";
}

// Preferences saved in both windows: each keeps what it changed, the later
// save of one field wins, and B's exit undoes none of A's.
TEST_F(TwoWindowsTest, PreferencesSavedInBothWindowsKeepEachOnesChanges) {
    frmMain& b = OpenB();
    auto preferences = [&](const std::function<void(frmPrefs&)>& edit) {
        windows->On<frmPrefs>([edit](frmPrefs& w) {
            edit(w);
            QTest::mouseClick(w.BtnOk, Qt::LeftButton);
        });
        b.mnuPreferences->trigger();
    };
    const QString unitB = QStringLiteral("Traffic Unit B");
    preferences([&](frmPrefs& w) {
        w.txtReportHeading[2]->clear();
        QTest::keyClicks(w.txtReportHeading[2], unitB);
        w.txtReportHeading[1]->clear();
        QTest::keyClicks(w.txtReportHeading[1], QStringLiteral("Heading by B, replaced by A"));
    });
    (void)RunA("saves-a-report-heading");
    preferences([](frmPrefs& w) {
        w.txtStopSpeed->clear();
        QTest::keyClicks(w.txtStopSpeed, QStringLiteral("5"));
    });
    b.mnuFileExit->trigger();
    ASSERT_EQ(exits->calls, 1);
    EXPECT_TRUE(prompts->log.empty()) << prompts->Texts().join(" | ").toStdString();

    PrefsRecord saved;
    ASSERT_EQ(ReadPreferencesFile(settingsFile(), saved), SettingsReadStatus::Ok);
    EXPECT_EQ(saved.ReportHeading[1].Trimmed(), kHeading);
    EXPECT_EQ(saved.ReportHeading[2].Trimmed(), unitB);
    EXPECT_EQ(saved.StopSpeedThreshold, 5);
    EXPECT_EQ(saved.LastStudyName.Trimmed(), QStringLiteral("PM"));
}

}  // namespace
