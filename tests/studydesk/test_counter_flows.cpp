// The counter import flows end to end, headless: the counter dump fed over a
// pseudo-terminal, the chooser, the filing screen and the new study, from
// the start-up screen and from the main window's commands.

#include "studydesk/CounterCommands.h"
#include "intake/ModUpload.h"
#include "intake/frmDeleteTempRuns.h"
#include "intake/frmDeleteZKDFiles.h"
#include "intake/frmReadZKD.h"
#include "intake/frmUploadData.h"
#include "intake/frmUploadSelectZKD.h"
#include "platform/Grid.h"
#include "platform/SerialPorts.h"
#include "tests/common/SerialTestSupport.h"
#include "tests/common/WindowFixture.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmStartUp.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QGroupBox>
#include <QPushButton>

#include <functional>

using namespace modMain;
using modUpload::ProcessZKDData;
using modUpload::ReadZKDCounter;
using SerialTestSupport::PseudoTerminal;

namespace {

// Two counter runs and the end mark.
const QByteArray kDump =
    "T,001,001,SITE,0830,062308,1000,012 000,013 005,011 128,END\r\n"
    ":,001,002,SITE,0845,062308,1000,010 000,009 000,0\r\n::::::::::::::::::::";

// Fixture for the counter flows. Each test starts with the main window shown, its counter commands
// connected, port 3 mapped to a fresh pseudo-terminal, and the temp-run and field-data folders
// inside the test's temporary directory. A one-run study "Kept" is saved and loaded and shown;
// every flow must either leave it alone or replace it with a new blank study.
class CounterFlowTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        NewLine();
        // Empties the flow table before Install runs, so no flow installed by an earlier test is
        // still in place.
        frmStartUp::ImportFlows() = {};
        CounterCommands::Install();
        WriteSettings(false);
        main = &WindowRegistry::Get<frmMain>();
        // Connects the commands before the window is shown, so the menu and toolbar actions the
        // tests trigger already reach the counter flows.
        CounterCommands::ConnectMainWindow(*main);
        WindowRegistry::Show<frmMain>();
        // Port 3 is the number NewLine maps to the pseudo-terminal's slave device, so the dump
        // window opens the fake line.
        Prefs.CommPortNumber = 3;
        Prefs.BaudRate = 9600;
        // Both paths end in "/" because the tests build file names by plain concatenation, as in
        // FieldDataPath + "Old.zkd".
        TempRunsPath = tmp.file("Temp/");
        FieldDataPath = tmp.file("Field Data Files/");
        StudyGroupRootPath = root();
        WriteRun("R1", 6, 15, 8, 0, 500);
        // The last argument saves the study, so the flows find nothing unsaved and ask no question
        // unless a test changes the study.
        MakeStudy("Kept", {{"R1", 0, 0, 0, 0, ""}}, true);
        StudyLoadedFlag = true;  // as after loading: the window shows every field
        main->ShowStudy();
    }
    void TearDown() override {
        frmStartUp::ImportFlows() = {};
        ProgramFixture::TearDown();
    }

    // A fresh line for the counter (a dump window closes its line's port).
    void NewLine() {
        // Assigning a new terminal destroys the previous one, whose port a finished dump window
        // has already closed.
        pty = std::make_unique<PseudoTerminal>();
        // An ASSERT inside a helper ends only the helper; the failure is still recorded against
        // the test.
        ASSERT_TRUE(pty->ok());
        SerialPorts::SetDevice(3, pty->slave);
    }

    // The counter's part: Begin, the dump, and the window closing itself.
    std::function<void(frmReadZKD&)> Dump() {
        // The returned script plays the counter for one dump window: it starts the read, sends
        // kDump and waits until the window has closed itself.
        return [this](frmReadZKD& w) {
            // Begin is clicked before any byte is sent, so the window is reading when the dump
            // arrives.
            w.cmdBegin->click();
            ASSERT_TRUE(pty->Send(kDump));
            // Waits on the dialog's finished signal until the window is no longer open; the dump
            // window is expected to close on its own once it sees the end mark.
            EXPECT_TRUE(SerialTestSupport::WaitFor(
                &w, &QDialog::finished, [&] { return !WindowRegistry::IsOpen(&w); }));
        };
    }
    static void Quit(frmReadZKD& w) { w.CmdQuit->click(); }
    static void FilingOk(frmUploadData& w) { w.BtnUploadOk->click(); }
    static void FilingCancel(frmUploadData& w) { w.btnUploadCancel->click(); }

    // Lists only the .rd2 files, sorted by name, so comparisons with a fixed list do not depend on
    // directory order.
    QStringList TempRuns() const {
        return QDir(TempRunsPath).entryList({"*.rd2"}, QDir::Files, QDir::Name);
    }
    // Checks both the globals and the window's name box, so a flow that changed the study without
    // redrawing the window still fails.
    void ExpectKeptStudy() {
        EXPECT_EQ(CurrentStudyName, "Kept");
        EXPECT_EQ(CurrentStudyGroupPath, group());
        EXPECT_EQ(Study.NumRuns, 1);
        EXPECT_EQ(main->txtStudyName->text(), "Kept");
    }

    std::unique_ptr<PseudoTerminal> pty;
    frmMain* main = nullptr;
};

TEST_F(CounterFlowTest, CounterReadFilesItsRunsAndStartsANewStudy) {
    int filed = 0;
    // Scripts are registered per window type and run when that window is shown.
    windows->On<frmReadZKD>(Dump());
    windows->On<frmUploadData>([&](frmUploadData& w) {
        filed = w.Runs().MaxRows();  // the new dump's two runs, extracted
        // The study details frame stays hidden while the filing screen is open.
        EXPECT_FALSE(main->FrStudyDetails->isVisible());
        FilingOk(w);
    });
    TempRunsOnly = true;  // left by an earlier import of other data
    // Triggering the menu item runs the whole read flow; it returns only after every scripted
    // window has closed.
    main->mnuReadZKD->trigger();
    EXPECT_EQ(windows->shown, (QStringList{"frmReadZKD", "frmUploadData"}));
    EXPECT_EQ(filed, 2);
    // Reading from the counter clears the flag, so the filing screen extracts the new dump's runs
    // rather than only listing the temp folder.
    EXPECT_FALSE(TempRunsOnly);
    EXPECT_TRUE(UploadDone);
    // After a confirmed filing the kept study is replaced by a new one named "blank" with no runs,
    // and the window shows it.
    EXPECT_EQ(CurrentStudyName, "blank");
    EXPECT_EQ(Study.NumRuns, 0);
    EXPECT_EQ(main->txtStudyName->text(), "blank");
    EXPECT_TRUE(main->FrStudyDetails->isVisible());
    // The saved study had nothing unsaved: no question.
    EXPECT_TRUE(prompts->log.empty()) << prompts->Texts().join("|").toStdString();
}

// The counter sends its end mark followed by blanks and a line end, all in
// one read: the dump is complete, every run is filed and no word says
// otherwise. The file keeps what arrived, blanks included.
TEST_F(CounterFlowTest, EndMarkWithTrailingBlanksInOneReadIsACompleteDump) {
    // Example: sent is kDump followed by five blanks and "\r\n", written to the terminal in one
    // call.
    const QByteArray sent = kDump + "     \r\n";
    int filed = 0;
    windows->On<frmReadZKD>([&](frmReadZKD& w) {
        w.cmdBegin->click();
        ASSERT_TRUE(pty->Send(sent));
        EXPECT_TRUE(SerialTestSupport::WaitFor(&w, &QDialog::finished,
                                               [&] { return !WindowRegistry::IsOpen(&w); }));
    });
    windows->On<frmUploadData>([&](frmUploadData& w) {
        filed = w.Runs().MaxRows();
        FilingOk(w);
    });
    main->mnuReadZKD->trigger();
    EXPECT_EQ(windows->shown, (QStringList{"frmReadZKD", "frmUploadData"}));
    EXPECT_EQ(filed, 2);
    // One .rd2 file per run in the dump, named from the run's own fields.
    EXPECT_EQ(TempRuns(), (QStringList{"S001R001-SITE    -1.rd2", "S001R002-SITE    -1.rd2"}));
    EXPECT_TRUE(prompts->log.empty()) << prompts->Texts().join("|").toStdString();
    // What the dump wrote: every byte that arrived up to the tick that saw
    // the end mark (the line may hand the read over in pieces).
    const QByteArray file = TestSupport::ReadAll(FieldDataPath + ZKDFileName + ".zkd");
    // The file must hold all of kDump and may hold some or all of the trailing bytes, depending on
    // how the reads were split; nothing beyond what was sent is allowed.
    EXPECT_TRUE(file.startsWith(kDump) && sent.startsWith(file)) << file.toStdString();
}

TEST_F(CounterFlowTest, ChosenCounterFileIsFiledFromTheStartUpScreen) {
    // The extension is in upper case here; the chooser still lists the file and the flow keeps
    // only its base name "Old".
    ASSERT_TRUE(TestSupport::WriteAll(FieldDataPath + "Old.ZKD", kDump));
    windows->On<frmStartUp>([](frmStartUp& w) { w.cmdProcessZKDDataBut->click(); });
    windows->On<frmUploadSelectZKD>([](frmUploadSelectZKD& w) {
        // The single row is the only file in the field-data folder.
        ASSERT_EQ(w.Files().MaxRows(), 1);
        w.BtnSelect->click();
    });
    windows->On<frmUploadData>(FilingOk);
    TempRunsOnly = true;  // the button clears it: the chooser opens
    StartUpChoiceMade = false;
    // StartUpLoop shows the start-up screen and runs the chosen flow; the scripts above drive each
    // window in turn.
    main->StartUpLoop();
    EXPECT_EQ(windows->shown, (QStringList{"frmStartUp", "frmUploadSelectZKD", "frmUploadData"}));
    EXPECT_EQ(ZKDFileName, "Old");
    EXPECT_EQ(TempRuns().size(), 2);
    EXPECT_TRUE(StartUpChoiceMade);
    EXPECT_EQ(CurrentStudyName, "blank");
}

TEST_F(CounterFlowTest, TempRunsOnlySkipsTheChooserAndExtractsNothing) {
    ASSERT_TRUE(TestSupport::WriteAll(FieldDataPath + "Old.zkd", kDump));
    // Names the dump file as if a previous read had produced it.
    ZKDFileName = "Old";
    main->mnuProcessTempRuns->trigger();  // filing screen closed by the window system
    EXPECT_EQ(windows->shown, (QStringList{"frmUploadData"}));
    // Nothing is extracted from Old.zkd while TempRunsOnly is still set by the fixture's state,
    // and the temp folder holds no runs to list.
    EXPECT_TRUE(TempRuns().isEmpty());
    // Closing the filing screen without OK leaves no confirmed filing.
    EXPECT_FALSE(UploadDone);
    ExpectKeptStudy();
}

TEST_F(CounterFlowTest, QuitOrCancelAtEachStepLeavesTheStudyAlone) {
    struct Case {
        const char* what;
        std::function<void()> flow;
        std::function<void(WindowRegistry::ScriptedWindows&)> script;
        QStringList shown;
    };
    // Five cases, each ending at a different window without a confirmed filing: Quit, a dump
    // window closed by the window system, Cancel after a full dump, Cancel in the chooser, and a
    // filing screen closed by the window system after a choice.
    const Case cases[] = {
        {"Quit in the dump window", [] { ReadZKDCounter(); },
         [](auto& s) { s.template On<frmReadZKD>(Quit); }, {"frmReadZKD"}},
        {"dump window closed by the window system", [] { ReadZKDCounter(); },
         [](auto&) {}, {"frmReadZKD"}},
        {"Cancel in the filing screen after a dump", [] { ReadZKDCounter(); },
         [&](auto& s) {
             // This case captures by reference because Dump is a member that needs this.
             s.template On<frmReadZKD>(Dump());
             s.template On<frmUploadData>(FilingCancel);
         },
         {"frmReadZKD", "frmUploadData"}},
        {"Cancel in the chooser",
         [] {
             // With TempRunsOnly cleared, ProcessZKDData opens the chooser first.
             TempRunsOnly = false;
             ProcessZKDData();
         },
         [](auto& s) { s.template On<frmUploadSelectZKD>([](auto& w) { w.BtnCancel->click(); }); },
         {"frmUploadSelectZKD"}},
        {"filing screen closed by the window system after a choice",
         [] {
             TempRunsOnly = false;
             ProcessZKDData();
         },
         [](auto& s) { s.template On<frmUploadSelectZKD>([](auto& w) { w.BtnSelect->click(); }); },
         {"frmUploadSelectZKD", "frmUploadData"}},
    };
    // Written once, so both chooser cases find the same single file.
    ASSERT_TRUE(TestSupport::WriteAll(FieldDataPath + "Old.zkd", kDump));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRegistry::ScriptedWindows& script = *windows;
        // The same scripted windows serve every case, so scripts and the shown list are cleared
        // before each one.
        script.scripts.clear();
        script.shown.clear();
        c.script(script);
        // Both flags start set so each case shows that its exit path clears UploadDone rather than
        // keeping an earlier filing's value.
        UploadDone = true;  // left by an earlier completed filing
        ZKDFileReady = true;
        c.flow();
        EXPECT_EQ(script.shown, c.shown);
        EXPECT_FALSE(UploadDone);
        ExpectKeptStudy();
        EXPECT_TRUE(prompts->log.empty());
        // Each case gets a fresh line, because a dump window closes its line's port and the next
        // case would otherwise open a closed device.
        NewLine();
    }
}

TEST_F(CounterFlowTest, QuitAfterAnEarlierFilingShowsTheStartUpScreenAgain) {
    UploadDone = true;  // an earlier flow's filing was confirmed
    ZKDFileReady = true;
    // The three start-up screen scripts run in the order they are registered, one per showing of
    // the screen.
    windows->On<frmStartUp>([](frmStartUp& w) { w.ReadZKDBut->click(); });
    windows->On<frmReadZKD>(Quit);
    windows->On<frmStartUp>([](frmStartUp& w) { w.cmdProcessZKDDataBut->click(); });
    windows->On<frmUploadSelectZKD>([](frmUploadSelectZKD& w) { w.BtnCancel->click(); });
    // Most Recent ends the loop by reopening the study named in LastStudyGroupPath and
    // LastStudyName, set just below to "Kept".
    windows->On<frmStartUp>([](frmStartUp& w) { w.MostRecentBut->click(); });
    LastStudyGroupPath = group();
    LastStudyName = "Kept";
    StartUpChoiceMade = false;
    main->StartUpLoop();
    EXPECT_EQ(windows->shown, (QStringList{"frmStartUp", "frmReadZKD", "frmStartUp",
                                           "frmUploadSelectZKD", "frmStartUp"}));
    // Quitting the dump window clears the earlier filing's flag, so the loop shows the start-up
    // screen again instead of ending.
    EXPECT_FALSE(UploadDone);
    ExpectKeptStudy();
}

TEST_F(CounterFlowTest, UnsavedStudyIsOfferedUnderItsNameAndFolderAtTheStart) {
    ASSERT_TRUE(TestSupport::WriteAll(FieldDataPath + "Old.zkd", kDump));
    main->StudyNotes->setPlainText("Changed notes");
    // Calling the lost-focus handler directly marks the study as changed, the same as when the
    // notes box loses focus.
    main->StudyNotes_LostFocus();
    windows->On<frmUploadSelectZKD>([](frmUploadSelectZKD& w) { w.BtnSelect->click(); });
    windows->On<frmUploadData>([&](frmUploadData& w) {
        // Filing into another group moves the open study's folder.
        CurrentStudyGroupPath = root() + "South/";
        FilingOk(w);
    });
    // The one scripted answer is Yes to the question about saving the changed study.
    prompts->answers = {Prompts::Answer::Yes};
    TempRunsOnly = false;
    ProcessZKDData();
    // Exactly one message box: the save question, with no failure after it.
    ASSERT_EQ(prompts->Count(Prompts::Kind::MessageBox), 1);
    StudyHeader saved;
    std::vector<QString> names;
    // The changed study is saved in its old folder under "Kept", even though the open study's
    // folder was moved during filing.
    ASSERT_TRUE(ReadStudySummary(group(), "Kept", saved, names));
    EXPECT_EQ(saved.StudyNotes.Trimmed(), "Changed notes");
    // The new blank study is not written into the moved folder; it only takes that folder as its
    // own.
    EXPECT_FALSE(QFile::exists(root() + "South/blank.ld2"));
    EXPECT_TRUE(UploadDone);
    EXPECT_EQ(CurrentStudyName, "blank");
    EXPECT_EQ(CurrentStudyGroupPath, root() + "South/");
    EXPECT_EQ(Study.NumRuns, 0);
}

TEST_F(CounterFlowTest, AFailedSaveKeepsTheStudyOpen) {
    // The study's folder lies under a regular file: the save cannot succeed.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("plain"), "x"));
    // Example: "plain" is a regular file, so "plain/Lost.ld2" cannot be created.
    CurrentStudyGroupPath = tmp.file("plain/");
    CurrentStudyName = "Lost";
    main->ShowStudy();
    // Clears the log so the count below holds only the prompts from this flow.
    prompts->log.clear();
    windows->On<frmUploadData>(FilingOk);
    prompts->answers = {Prompts::Answer::Yes};
    TempRunsOnly = true;
    ProcessZKDData();
    // At least two message boxes: the save question answered Yes, then the report that the save
    // failed.
    EXPECT_GE(prompts->Count(Prompts::Kind::MessageBox), 2);  // the question, the failure
    EXPECT_FALSE(UploadDone);
    EXPECT_EQ(CurrentStudyName, "Lost");
    EXPECT_EQ(CurrentStudyGroupPath, tmp.file("plain/"));
    // The study is not replaced after the failed save: its one run and its name and folder stay as
    // they were.
    EXPECT_EQ(Study.NumRuns, 1);
}

TEST_F(CounterFlowTest, MainWindowCommandsAreConnected) {
    // tbrButton[5] is expected to open the dump window, as the shown list below checks.
    for (QAction* a : {main->mnuReadZKD, main->tbrButton[5], main->mnuProcessTempRuns,
                       main->mnuClearTempFolder, main->mnuClearZKDDataFolder})
        EXPECT_TRUE(a->isEnabled());
    bool hidden = false;
    windows->On<frmReadZKD>([&](frmReadZKD& w) {
        // Read while the dump window is open: the study details are hidden during the read.
        hidden = !main->FrStudyDetails->isVisible();
        Quit(w);
    });
    windows->On<frmDeleteTempRuns>([&](frmDeleteTempRuns& w) { w.BtnCancel->click(); });
    windows->On<frmDeleteZKDFiles>([&](frmDeleteZKDFiles& w) { w.BtnCancel->click(); });
    main->tbrButton[5]->trigger();
    main->mnuClearTempFolder->trigger();
    main->mnuClearZKDDataFolder->trigger();
    EXPECT_EQ(windows->shown, (QStringList{"frmReadZKD", "frmDeleteTempRuns", "frmDeleteZKDFiles"}));
    EXPECT_TRUE(hidden);
    // Quitting the dump window shows the study details again.
    EXPECT_TRUE(main->FrStudyDetails->isVisible());
    ExpectKeptStudy();
}

}  // namespace
