// The shape of the GPS and OBD-II import flows, with stand-in source
// windows: chooser, point-grid window, filing screen, new study.

#include "intake/PointFlows.h"
#include "intake/frmUploadData.h"
#include "tests/common/WindowFixture.h"
#include "studydesk/frmMain.h"

#include <QDialog>
#include <QPushButton>

using namespace modMain;

namespace {

// Stand-ins that set the ready flag as the real windows do: Select / OK
// leave it True, anything else False.
class StubChooser : public QDialog {
    Q_OBJECT
public:
    // Sets the ready flag before accepting, as a chooser does on Select.
    void Select() {
        GPSDataReady = true;
        accept();
    }
    // Any close other than an accept clears the ready flag.
    void closeEvent(QCloseEvent* e) override {
        if (result() != Accepted) GPSDataReady = false;
        QDialog::closeEvent(e);
    }
};
class StubGrid : public QDialog {
    Q_OBJECT
public:
    // Accepts without touching the flag, so the flag keeps whatever the chooser left.
    void Ok() { accept(); }
    void closeEvent(QCloseEvent* e) override {
        if (result() != Accepted) GPSDataReady = false;
        QDialog::closeEvent(e);
    }
};

class PointFlowTest : public ProgramFixture {
protected:
    // Opens the main window on "Kept" with one run, so each test can see whether the flow replaced
    // it with a new study.
    void SetUp() override {
        ProgramFixture::SetUp();
        WriteSettings(false);
        main = &WindowRegistry::Get<frmMain>();
        WindowRegistry::Show<frmMain>();
        TempRunsPath = tmp.file("Temp/");
        StudyGroupRootPath = root();
        WriteRun("R1", 6, 15, 8, 0, 500);
        MakeStudy("Kept", {{"R1", 0, 0, 0, 0, ""}}, true);
        StudyLoadedFlag = true;
        main->ShowStudy();
    }
    void Flow() { modUpload::RunPointFlow<StubChooser, StubGrid>(GPSDataReady, &GPSFromPDA, true); }

    frmMain* main = nullptr;
};

TEST_F(PointFlowTest, OkAllTheWayFilesTheRunsAndStartsANewStudy) {
    bool fromPdaWhenGridOpened = false;
    windows->On<StubChooser>([](StubChooser& w) { w.Select(); });
    windows->On<StubGrid>([&](StubGrid& w) {
        fromPdaWhenGridOpened = GPSFromPDA;
        w.Ok();
    });
    windows->On<frmUploadData>([](frmUploadData& w) { w.BtnUploadOk->click(); });
    // Starts false so that the check below shows the flow set it.
    TempRunsOnly = false;
    Flow();
    EXPECT_EQ(windows->shown, (QStringList{"StubChooser", "StubGrid", "frmUploadData"}));
    EXPECT_TRUE(fromPdaWhenGridOpened);
    EXPECT_TRUE(TempRunsOnly);
    EXPECT_TRUE(UploadDone);
    // The runs were filed, so a new, empty "blank" study replaces "Kept".
    EXPECT_EQ(CurrentStudyName, "blank");
    EXPECT_EQ(Study.NumRuns, 0);
}

TEST_F(PointFlowTest, CancelAtAnyStepLeavesTheStudyAndEarlierFlagsCountForNothing) {
    struct Case {
        const char* what;
        std::function<void(WindowRegistry::ScriptedWindows&)> script;
        QStringList shown;
    };
    const Case cases[] = {
        {"chooser closed", [](auto&) {}, {"StubChooser"}},
        {"grid closed",
         [](auto& s) { s.template On<StubChooser>([](StubChooser& w) { w.Select(); }); },
         {"StubChooser", "StubGrid"}},
        {"filing screen cancelled",
         [](auto& s) {
             s.template On<StubChooser>([](StubChooser& w) { w.Select(); });
             s.template On<StubGrid>([](StubGrid& w) { w.Ok(); });
             s.template On<frmUploadData>([](frmUploadData& w) { w.btnUploadCancel->click(); });
         },
         {"StubChooser", "StubGrid", "frmUploadData"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no scripts and an empty list of shown windows, so unscripted
        // windows close at once.
        windows->scripts.clear();
        windows->shown.clear();
        c.script(*windows);
        // Flags left true by an earlier import must be cleared by the flow and not read as a new
        // result.
        GPSDataReady = true;  // left by an earlier import
        UploadDone = true;
        Flow();
        EXPECT_EQ(windows->shown, c.shown);
        EXPECT_FALSE(UploadDone);
        EXPECT_EQ(CurrentStudyName, "Kept");
        // Cancelling at any step keeps "Kept" and its one run.
        EXPECT_EQ(Study.NumRuns, 1);
    }
}

TEST_F(PointFlowTest, ChooserThatLeavesTheFlagAloneOpensNothingFurther) {
    // A chooser that sets nothing: the flag the flow cleared stays False.
    windows->On<StubChooser>([](StubChooser&) {});
    // The flow must clear this before the chooser opens, or the stale true would open the grid.
    GPSDataReady = true;
    Flow();
    EXPECT_EQ(windows->shown, (QStringList{"StubChooser"}));
}

}  // namespace

#include "test_point_flows.moc"
