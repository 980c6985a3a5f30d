// The GPS and OBD-II import flows end to end, headless: a point file or a
// handheld database chosen, its points shown, OK turning them into runs in
// the temporary runs folder, the filing screen and the new study; started
// from the start-up screen (buttons and keys) and the main window's menu.

#include "fieldlogs/PdaChooser.h"
#include "fieldlogs/PocketPcLink.h"
#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointsToRuns.h"
#include "fieldlogs/frmCalveroGPSSelect.h"
#include "fieldlogs/frmGPSOBDViewData.h"
#include "fieldlogs/frmGPSPDASelect.h"
#include "fieldlogs/frmGPSViewData.h"
#include "fieldlogs/frmLaptopSelect.h"
#include "fieldlogs/frmOBDPDASelect.h"
#include "fieldlogs/frmOBDViewData.h"
#include "intake/ModUpload.h"
#include "studydesk/PointCommands.h"
#include "intake/frmUploadData.h"
#include "platform/Grid.h"
#include "platform/HandheldDb.h"
#include "platform/RecordCodec.h"
#include "tests/common/WindowFixture.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmStartUp.h"

#include <QDateTime>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace modMain;
namespace rapi = modWinCERAPIConnectionHandler;
using RecordCodec::DateSerial;
using RecordCodec::TimeSerial;

namespace {

// Every test starts from the main window showing a study named "Kept" with its one run R1. A flow
// that ends without filing must leave that study in place, which ExpectKeptStudy checks. A flow
// that files must replace it with the "blank" study, which ExpectNewStudy checks.
class GpsObdFlowTest : public ProgramFixture {
protected:
    // The order matters. The program-wide registries are reset and the point commands are
    // installed before the main window is fetched and connected. The folders are pointed into the
    // temporary tree before any file or study is written under them.
    void SetUp() override {
        ProgramFixture::SetUp();
        // Resetting here and again in TearDown keeps one test's handheld connection state from
        // reaching the next.
        rapi::ResetForTests();
        // The installed delay ignores its argument and returns at once, so the chooser never
        // waits. TearDown passes nullptr to remove it.
        PdaChooser::SetDelayForTests([](int) {});
        // Registered import flows are cleared on both entry and exit, so no flow from an earlier
        // test is picked up by the start-up screen.
        frmStartUp::ImportFlows() = {};
        PointCommands::Install();
        WriteSettings(false);
        main = &WindowRegistry::Get<frmMain>();
        PointCommands::ConnectMainWindow(*main);
        WindowRegistry::Show<frmMain>();
        ScreenWidthPixels = 1024;
        // Each folder path ends in a slash because file names are appended to it directly, as in
        // FieldDataPath + name.
        TempRunsPath = tmp.file("Temp/");
        FieldDataPath = tmp.file("Field Data Files/");
        StudyGroupRootPath = root();
        // R1 must exist on disk before MakeStudy lists it. This gives the kept study the NumRuns
        // of 1 that ExpectKeptStudy checks.
        WriteRun("R1", 6, 15, 8, 0, 500);
        MakeStudy("Kept", {{"R1", 0, 0, 0, 0, ""}}, true);
        // The study is marked loaded and shown, so the main window starts with "Kept" on screen
        // before any flow runs.
        StudyLoadedFlag = true;
        main->ShowStudy();
    }
    // Undoes SetUp's global hooks before the base TearDown removes the temporary tree.
    void TearDown() override {
        frmStartUp::ImportFlows() = {};
        PdaChooser::SetDelayForTests(nullptr);
        rapi::ResetForTests();
        ProgramFixture::TearDown();
    }

    // The prefix of a point file written by a logger of that version.
    static PointFiles::PointFilePrefix Prefix(int majorVersion, double dataDate) {
        PointFiles::PointFilePrefix prefix;
        prefix.MajorVersion = static_cast<std::int16_t>(majorVersion);
        prefix.DataDate = dataDate;
        prefix.Marker = {'X', 'X'};
        return prefix;
    }
    // ASSERT_TRUE here returns only from this helper, not from the calling test. A failed write
    // then shows up later as a missing or unreadable file.
    void WritePointFile(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(TestSupport::WriteAll(FieldDataPath + name, bytes));
    }

    // A laptop GPS point file: two runs of three seconds each.
    void WriteGpsFile(const QString& name) {
        std::vector<PointFiles::GPSPoint> pts;
        for (int run : {1, 2})
            for (int s = 0; s < 3; ++s) {
                PointFiles::GPSPoint p;
                p.Run = static_cast<std::int16_t>(run);
                p.DirCode = 2;
                p.Node = static_cast<std::int16_t>(1 + s / 2);
                p.DateTime = DateSerial(2024, 6, 15) + TimeSerial(8, run * 10, s);
                p.Speed = 30;
                p.Heading = 90;
                p.DelayNo = -1;
                p.Latitude = 45.5;
                p.Longitude = -122.6;
                p.SatsUsed = 7;
                p.HDOP = 1;
                p.Quality = 1;
                pts.push_back(p);
            }
        WritePointFile(name, PointFiles::BuildGpsFile(Prefix(2, DateSerial(2024, 6, 15)), {}, pts));
    }
    // Four points of run 3, 09:00:00 to 09:00:03. They become the single run Trip-SB-R003 in the
    // Torvek test.
    void WriteObdFile(const QString& name) {
        std::vector<PointFiles::OBDPoint> pts;
        for (int s = 0; s < 4; ++s) {
            PointFiles::OBDPoint p;
            p.Run = 3;
            p.Speed = 45;
            p.DateTime = DateSerial(2024, 6, 15) + TimeSerial(9, 0, s);
            p.Node = 1;
            p.DelayNo = -1;
            p.DirCode = 1;
            pts.push_back(p);
        }
        WritePointFile(name, PointFiles::BuildObdFile(Prefix(2, DateSerial(2024, 6, 15)), {}, pts));
    }
    // The combined points carry only a time of day. The date comes from the prefix, which is
    // version 1 and dated 16 June. Both points are run 7, so the flow yields one GPS run and one
    // OBD run, each named R07.
    void WriteCombinedFile(const QString& name) {
        std::vector<PointFiles::GPSOBDPoint> pts;
        for (int s = 0; s < 2; ++s) {
            PointFiles::GPSOBDPoint p;
            p.Run = 7;
            p.Node = 1;
            p.Time = TimeSerial(10, 0, s);
            p.OBDSpeed = 60;
            p.GPSSpeed = 59;
            p.Latitude = 45.5;
            p.Longitude = -122.6;
            p.HDOP = 1;
            p.Quality = 1;
            p.SatsUsed = 6;
            pts.push_back(p);
        }
        WritePointFile(name, PointFiles::BuildGpsObdFile(Prefix(1, DateSerial(2024, 6, 16)), {}, pts));
    }

    // Lists only the .rd2 run files, sorted by name, so tests can compare against a fixed list.
    QStringList TempRuns() const {
        return QDir(TempRunsPath).entryList({"*.rd2"}, QDir::Files, QDir::Name);
    }
    static void FilingOk(frmUploadData& w) { w.BtnUploadOk->click(); }
    void ExpectKeptStudy() {
        EXPECT_EQ(CurrentStudyName, "Kept");
        EXPECT_EQ(Study.NumRuns, 1);
    }
    void ExpectNewStudy() {
        EXPECT_TRUE(UploadDone);
        EXPECT_EQ(CurrentStudyName, "blank");
        EXPECT_EQ(Study.NumRuns, 0);
    }

    frmMain* main = nullptr;
};

// The handlers registered with windows->On answer the windows in the order they open.
// windows->shown records the class names as they appear.
TEST_F(GpsObdFlowTest, SextanButtonTurnsALaptopFileIntoRunsAndFilesThem) {
    WriteGpsFile("Main St.gd2");
    int listed = 0;
    windows->On<frmStartUp>([](frmStartUp& w) {
        ASSERT_TRUE(w.cmdProcessSextanData->isEnabled());
        w.cmdProcessSextanData->click();
    });
    windows->On<frmGPSLaptopSelect>([](frmGPSLaptopSelect& w) { w.BtnSelect->click(); });
    windows->On<frmGPSViewData>([](frmGPSViewData& w) {
        EXPECT_FALSE(GPSFromPDA);
        EXPECT_EQ(w.Points().MaxRows(), 6);
        // Row 6 is the last of six rows, run 2's third second. Both runs survive, so the filing
        // screen still lists 2, and the file written back holds 5 points.
        w.Points().RemoveRow(6);  // the user deletes a row
        w.BtnOk->click();
    });
    windows->On<frmUploadData>([&](frmUploadData& w) {
        EXPECT_TRUE(TempRunsOnly);
        listed = w.Runs().MaxRows();
        FilingOk(w);
    });
    // Both flags are cleared first, so the checks below prove that this flow set them.
    StartUpChoiceMade = false;
    TempRunsOnly = false;
    main->StartUpLoop();
    EXPECT_EQ(windows->shown, (QStringList{"frmStartUp", "frmGPSLaptopSelect", "frmGPSViewData",
                                           "frmUploadData"}));
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(StartUpChoiceMade);
    ExpectNewStudy();
    // The point file was written back from the grid, less the deleted row.
    PointFiles::PointFile f;
    ASSERT_EQ(PointFiles::ReadPointFile(FieldDataPath + "Main St.gd2", PointFiles::PointFileKind::GPS, f),
              PointFiles::ReadStatus::Ok);
    EXPECT_EQ(f.gps.size(), 5u);
}

// Each pass restores the logger's own T.gd2 and empties the runs folder, then imports T.txt and
// answers the replace question differently. The three answers are No, Yes, and Enter. Enter queues
// no answer, so answerBox presses Enter on the real box.
TEST_F(GpsObdFlowTest, ATextImportAsksBeforeReplacingTheLoggersOwnPointFile) {
    // T.txt beside the logger's own T.gd2 of another drive.
    auto fix = [](const char* time) {
        // Builds one text fix line with the given hhmmss. The three fixes are one second apart,
        // and a "$s" marker line comes before them.
        return "$G 061508 " + QByteArray(time) + "  45.50206  -122.502    44.0\r\n";
    };
    WritePointFile("T.txt", "$s\r\n" + fix("080000") + fix("080001") + fix("080002"));
    WriteGpsFile("T.gd2");
    const QByteArray loggers = TestSupport::ReadAll(FieldDataPath + "T.gd2");
    const QString question = PointsToRuns::ReplaceOtherFileQuestion(FieldDataPath + "T.gd2");
    EXPECT_TRUE(question.contains(FieldDataPath + "T.gd2"));
    // Enter answers the real question: its default button is No.
    for (Prompts::Answer answer : {Prompts::Answer::No, Prompts::Answer::Yes, Prompts::Answer::OK}) {
        const bool enter = answer == Prompts::Answer::OK;
        SCOPED_TRACE(enter ? "Enter" : answer == Prompts::Answer::Yes ? "Yes" : "No");
        ASSERT_TRUE(TestSupport::WriteAll(FieldDataPath + "T.gd2", loggers));
        QDir(TempRunsPath).removeRecursively();
        QDir().mkpath(TempRunsPath);
        prompts->log.clear();
        prompts->answers.clear();
        if (!enter) prompts->answers = {answer};
        prompts->answerBox = enter ? TestSupport::PressEnter : std::function<void(QMessageBox&)>();
        windows->shown.clear();
        // Form_KeyPress returns true when the key starts a flow; here 'B' opens the text-file
        // chooser.
        windows->On<frmStartUp>([](frmStartUp& w) { EXPECT_TRUE(w.Form_KeyPress(QChar('B'))); });
        windows->On<frmCalveroGPSSelect>([](frmCalveroGPSSelect& w) {
            ASSERT_EQ(w.Files().MaxRows(), 1);
            // Clicks the only listed file's cell before Select, since the chooser lists exactly
            // one row.
            w.Files().UserClick(1, 1);
            w.BtnSelect->click();
        });
        windows->On<frmGPSViewData>([](frmGPSViewData& w) {
            EXPECT_EQ(w.Points().MaxRows(), 3);
            w.BtnOk->click();
        });
        // Filing is cancelled, so the start-up screen returns. The second start-up handler then
        // reopens "Kept" through MostRecentBut, using LastStudyGroupPath and LastStudyName set
        // below.
        windows->On<frmUploadData>([](frmUploadData& w) { w.btnUploadCancel->click(); });
        windows->On<frmStartUp>([](frmStartUp& w) { w.MostRecentBut->click(); });
        LastStudyGroupPath = group();
        LastStudyName = "Kept";
        StartUpChoiceMade = false;
        main->StartUpLoop();
        EXPECT_EQ(windows->shown, (QStringList{"frmStartUp", "frmCalveroGPSSelect", "frmGPSViewData",
                                               "frmUploadData", "frmStartUp"}));
        ASSERT_EQ(prompts->Count(Prompts::Kind::MessageBox), 1);
        EXPECT_EQ(prompts->log[0].text, question);
        EXPECT_EQ(prompts->log[0].buttons, Prompts::Buttons::YesNoDefaultNo);
        // The runs are made either way.
        EXPECT_EQ(TempRuns(), QStringList({"T-R001.rd2"}));
        PointFiles::PointFile f;
        ASSERT_EQ(PointFiles::ReadPointFile(FieldDataPath + "T.gd2", PointFiles::PointFileKind::GPS, f),
                  PointFiles::ReadStatus::Ok);
        // Only Yes replaces the logger's file, which then holds the three text fixes. No and Enter
        // must leave its bytes identical.
        if (answer != Prompts::Answer::Yes)
            EXPECT_EQ(TestSupport::ReadAll(FieldDataPath + "T.gd2"), loggers);
        else
            EXPECT_EQ(f.gps.size(), 3u);
    }
}

// Started from the menu rather than the start-up screen, so no start-up window appears in the
// shown list.
TEST_F(GpsObdFlowTest, TorvekMenuItemMakesOneRunAndCancelledFilingKeepsTheStudy) {
    WriteObdFile("Trip.od2");
    bool hidden = false;
    // Records whether the study details frame was hidden while the chooser was open. The checks
    // after the flow require it to be hidden then and visible again afterwards.
    windows->On<frmOBDLaptopSelect>([&](frmOBDLaptopSelect& w) {
        hidden = !main->FrStudyDetails->isVisible();
        w.BtnSelect->click();
    });
    windows->On<frmOBDViewData>([](frmOBDViewData& w) { w.BtnOk->click(); });
    windows->On<frmUploadData>([&](frmUploadData& w) {
        EXPECT_EQ(w.Runs().MaxRows(), 1);
        w.btnUploadCancel->click();
    });
    main->mnuProcessTorvekData->trigger();
    EXPECT_EQ(windows->shown, (QStringList{"frmOBDLaptopSelect", "frmOBDViewData", "frmUploadData"}));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(main->FrStudyDetails->isVisible());
    // Cancelling the filing screen deletes no runs: the one run stays in the temporary folder, and
    // the point file is still rewritten as Trip.odf.
    EXPECT_EQ(TempRuns(), QStringList({"Trip-SB-R003.rd2"}));
    EXPECT_TRUE(QFile::exists(FieldDataPath + "Trip.odf"));  // the rewrite
    EXPECT_FALSE(UploadDone);
    ExpectKeptStudy();
}

TEST_F(GpsObdFlowTest, KeyPBuildsBothSpeedRunsFromACombinedFile) {
    WriteCombinedFile("Both.ddf");
    // Lowercase 'p' is accepted as the key for the combined flow.
    windows->On<frmStartUp>([](frmStartUp& w) { EXPECT_TRUE(w.Form_KeyPress(QChar('p'))); });
    windows->On<frmGPSOBDSelect>([](frmGPSOBDSelect& w) { w.BtnSelect->click(); });
    windows->On<frmGPSOBDViewData>([](frmGPSOBDViewData& w) { w.BtnOk->click(); });
    windows->On<frmUploadData>(FilingOk);
    StartUpChoiceMade = false;
    main->StartUpLoop();
    EXPECT_EQ(windows->shown, (QStringList{"frmStartUp", "frmGPSOBDSelect", "frmGPSOBDViewData",
                                           "frmUploadData"}));
    // the filing screen's OK files nothing it was not told to: the runs stay
    EXPECT_EQ(TempRuns(), QStringList({"Both-GPS-R07.rd2", "Both-OBD-R07.rd2"}));
    ExpectNewStudy();
}

// Uses the database files copied from the test data folder. The first half files a GPS import; the
// second half cancels an OBD import at its points window.
TEST_F(GpsObdFlowTest, QuorvinAndDreskelReadTheHandheldDatabasesInTheFieldFolder) {
    const QString mdb = TestSupport::DataFolder() + "mdb/";
    ASSERT_TRUE(QFile::copy(mdb + "GPSData.mdb", FieldDataPath + "GPSData.mdb"));
    ASSERT_TRUE(QFile::copy(mdb + "OBDData.mdb", FieldDataPath + "OBDData.mdb"));
    int gpsRows = 0, obdRows = 0;
    // "No" to the question about the cradle: the folder's databases are listed.
    windows->On<frmGPSPDASelect>([](frmGPSPDASelect& w) { w.BtnSelect->click(); });
    windows->On<frmGPSViewData>([&](frmGPSViewData& w) {
        EXPECT_TRUE(GPSFromPDA);
        gpsRows = w.Points().MaxRows();
        w.BtnOk->click();
    });
    windows->On<frmUploadData>(FilingOk);
    main->mnuProcessQuorvinData->trigger();
    EXPECT_EQ(windows->shown, (QStringList{"frmGPSPDASelect", "frmGPSViewData", "frmUploadData"}));
    EXPECT_GT(gpsRows, 0);
    EXPECT_FALSE(TempRuns().isEmpty());
    // The rewritten point file takes the database's base name, GPSData.gd2, in the same folder.
    EXPECT_TRUE(QFile::exists(FieldDataPath + "GPSData.gd2"));  // beside the database
    ExpectNewStudy();
    EXPECT_EQ(main->txtStudyName->text(), "blank");  // the main window shows the new study

    // Clears only the shown list. The second flow must clear UploadDone, which the first half left
    // true, and must write no OBDData.odf, since it stopped before OK.
    windows->shown.clear();
    windows->On<frmOBDPDASelect>([](frmOBDPDASelect& w) { w.BtnSelect->click(); });
    windows->On<frmOBDViewData>([&](frmOBDViewData& w) {
        EXPECT_TRUE(OBDFromPDA);
        obdRows = w.Points().MaxRows();
        w.BtnCancel->click();
    });
    main->mnuProcessDreskelData->trigger();
    EXPECT_EQ(windows->shown, (QStringList{"frmOBDPDASelect", "frmOBDViewData"}));
    EXPECT_GT(obdRows, 0);
    EXPECT_FALSE(UploadDone);
    EXPECT_FALSE(QFile::exists(FieldDataPath + "OBDData.odf"));
}

// UploadDone and GPSDataReady start true, as if left by an earlier filing. The flow must clear
// UploadDone even though every window is closed without OK.
TEST_F(GpsObdFlowTest, CancelledWindowsEndTheFlowAndTheStartUpScreenComesBack) {
    WriteGpsFile("Main St.gd2");
    const QByteArray before = TestSupport::ReadAll(FieldDataPath + "Main St.gd2");
    UploadDone = true;  // left by an earlier completed filing
    GPSDataReady = true;
    windows->On<frmStartUp>([](frmStartUp& w) { EXPECT_TRUE(w.Form_KeyPress(QChar('B'))); });
    // The handler presses nothing, so the chooser ends as if closed by the window system. The
    // start-up screen then comes back for the next choice.
    windows->On<frmCalveroGPSSelect>([](frmCalveroGPSSelect&) {});  // closed by the window system
    windows->On<frmStartUp>([](frmStartUp& w) { w.cmdProcessSextanData->click(); });
    windows->On<frmGPSLaptopSelect>([](frmGPSLaptopSelect& w) { w.BtnSelect->click(); });
    windows->On<frmGPSViewData>([](frmGPSViewData& w) { w.BtnCancel->click(); });
    windows->On<frmStartUp>([](frmStartUp& w) { w.MostRecentBut->click(); });
    LastStudyGroupPath = group();
    LastStudyName = "Kept";
    StartUpChoiceMade = false;
    main->StartUpLoop();
    EXPECT_EQ(windows->shown, (QStringList{"frmStartUp", "frmCalveroGPSSelect", "frmStartUp",
                                           "frmGPSLaptopSelect", "frmGPSViewData", "frmStartUp"}));
    EXPECT_FALSE(UploadDone);
    EXPECT_TRUE(TempRuns().isEmpty());
    EXPECT_EQ(TestSupport::ReadAll(FieldDataPath + "Main St.gd2"), before);  // Cancel rewrote nothing
    ExpectKeptStudy();
}

namespace {

// A GPS text fix line: 44 characters, then the line end given.
QByteArray FixLine(int h, int m, int s, const char* speedFps, const char* end) {
    return QString::asprintf("$G 123126 %02d%02d%02d  45.50000  -122.500  %6s", h, m, s, speedFps).toLatin1() + end;
}

// The feet of each second of a run file in the temporary runs folder.
std::vector<int> RunFeet(const QString& name, RunHeader& h) {
    std::vector<int> feet;
    if (!ReadRunFile(h, TempRunsPath, name, true)) {
        ADD_FAILURE() << "no run " << name.toStdString();
        return feet;
    }
    for (int k = 1; k <= h.SampleCount; ++k) feet.push_back(RunPulses[std::size_t(k)] & 0xFF);
    return feet;
}

}  // namespace

// The clock is set to 31 December 2026, the same day as the fixes' date field. Run 1's times that
// wrap past midnight must land on 1 January 2027.
TEST_F(GpsObdFlowTest, GpsTextFileSavedOnLinuxRunsThroughMidnightIntoWholeRuns) {
    // Line ends of LF alone; a fix before the first run marker; run 1 is 20
    // fixes from 23:59:50 to 00:00:09 at 44 ft/s, run 2 follows after midnight.
    Environment::Override().now = QDateTime(QDate(2026, 12, 31), QTime(9, 0));
    // The fix logged before "$s,1" belongs to no run and is not shown. That leaves 20 + 2 = 22
    // rows out of 23 fix lines.
    QByteArray text = "header\n" + FixLine(23, 59, 49, "44.0", "\n") + "$s,1\n";
    for (int i = 0; i < 20; ++i) {
        // Wraps at 86400 seconds. For i = 10 the sum is 86400, which gives 00:00:00; i = 19 gives
        // 00:00:09.
        const int t = (23 * 3600 + 59 * 60 + 50 + i) % 86400;
        text += FixLine(t / 3600, t / 60 % 60, t % 60, "44.0", "\n");
    }
    text += "$s,2\n" + FixLine(0, 10, 0, "22.0", "\n") + FixLine(0, 10, 1, "22.0", "\n");
    WritePointFile("Night.txt", text);

    int listed = 0;
    windows->On<frmCalveroGPSSelect>([](frmCalveroGPSSelect& w) {
        // The chooser's fifth column shows " 2" for this file, which has two run markers.
        EXPECT_EQ(w.Files().Text(5, 1), " 2");
        w.BtnSelect->click();
    });
    windows->On<frmGPSViewData>([](frmGPSViewData& w) {
        GridModel& g = w.Points();
        ASSERT_EQ(g.MaxRows(), 22);
        EXPECT_EQ(g.Text(4, 1) + " " + g.Text(5, 1), "12/31/2026 23:59:50");
        // Row 11 is i = 10, the first fix after midnight, so its date has moved on to 01/01/2027.
        EXPECT_EQ(g.Text(4, 11) + " " + g.Text(5, 11), "01/01/2027 00:00:00");
        EXPECT_EQ(g.Text(4, 20) + " " + g.Text(5, 20), "01/01/2027 00:00:09");
        EXPECT_EQ(g.Text(1, 21), "2");
        EXPECT_EQ(w.OkColour(), PointWindows::kOkClear);
        w.BtnOk->click();
    });
    windows->On<frmUploadData>([&](frmUploadData& w) {
        listed = w.Runs().MaxRows();
        w.btnUploadCancel->click();
    });
    modUpload::ProcessCalveroData();
    EXPECT_EQ(windows->shown, (QStringList{"frmCalveroGPSSelect", "frmGPSViewData", "frmUploadData"}));
    EXPECT_EQ(listed, 2);
    RunHeader h;
    // Each of run 1's 20 seconds holds 44. The run keeps the date and time of its first fix,
    // 23:59:50 on 31 December.
    EXPECT_EQ(RunFeet("Night-R001", h), std::vector<int>(20, 44));
    EXPECT_EQ(h.RunDate, DateSerial(2026, 12, 31));
    EXPECT_EQ(h.RunTime, TimeSerial(23, 59, 50));
    EXPECT_EQ(RunFeet("Night-R002", h), std::vector<int>(2, 22));
    EXPECT_EQ(h.RunDate, DateSerial(2027, 1, 1));
    // The point file written back carries the days the times passed into.
    PointFiles::PointFile f;
    ASSERT_EQ(PointFiles::ReadPointFile(FieldDataPath + "Night.gd2", PointFiles::PointFileKind::GPS, f),
              PointFiles::ReadStatus::Ok);
    ASSERT_EQ(f.gps.size(), 22u);
    EXPECT_EQ(f.gps[9].DateTime, DateSerial(2026, 12, 31) + TimeSerial(23, 59, 59));
    // Index 9 is i = 9, at 23:59:59 on 31 December; index 10 is midnight of the next day.
    EXPECT_EQ(f.gps[10].DateTime, DateSerial(2027, 1, 1));
}

// A handheld OBD-II ".pdb" keeps each point's time of day alone: its runs
// and its rewritten point file carry the database's own date of its first
// point (the date its label shows), a day later past midnight; never the
// day of the import.
TEST_F(GpsObdFlowTest, DreskelDatabaseRunsCarryTheSurveysDatesNotTheImportDay) {
    // The clock is set to a day far from the survey, so a run dated by the import day would fail
    // the date checks.
    Environment::Override().now = QDateTime(QDate(2026, 5, 17), QTime(9, 0));
    using HandheldDb::FieldType;
    using HandheldDb::FieldValue;
    // Dates are day serials. TimeSerial adds the fraction of a day, so each point's value holds
    // both its date and its time.
    const double march3 = DateSerial(2007, 3, 3), march4 = DateSerial(2007, 3, 4);
    // Run 1 from 23:59:58 on 3 March past midnight, run 2 at 08:00 on 4 March.
    const struct { double when; int run; } points[] = {
        {march3 + TimeSerial(23, 59, 58), 1}, {march3 + TimeSerial(23, 59, 59), 1},
        {march4 + TimeSerial(0, 0, 0), 1},    {march4 + TimeSerial(0, 0, 1), 1},
        {march4 + TimeSerial(8, 0, 0), 2},    {march4 + TimeSerial(8, 0, 1), 2},
    };
    std::vector<std::vector<FieldValue>> records;
    for (const auto& p : points)
        records.push_back({FieldValue::Date(p.when), FieldValue::Single(30), FieldValue::Long(1),
                           FieldValue::Long(p.run)});
    // Each record holds a date-time, a speed of 30, a field fixed at 1, and the run number.
    ASSERT_TRUE(HandheldDb::WritePdb(FieldDataPath + "OBDData.pdb", "OBDData",
                                     {FieldType::Date, FieldType::Single, FieldType::Long, FieldType::Long},
                                     records));
    windows->On<frmOBDPDASelect>([](frmOBDPDASelect& w) {
        ASSERT_EQ(w.Files().MaxRows(), 1);
        w.BtnSelect->click();
    });
    windows->On<frmOBDViewData>([](frmOBDViewData& w) {
        GridModel& g = w.Points();
        ASSERT_EQ(g.MaxRows(), 6);
        EXPECT_EQ(w.lblStudyDate->text(), "03/03/07");
        EXPECT_EQ(g.Text(4, 1) + " " + g.Text(5, 1), "03/03/2007 23:59:58");
        EXPECT_EQ(g.Text(4, 3) + " " + g.Text(5, 3), "03/04/2007 00:00:00");
        EXPECT_EQ(g.Text(4, 6) + " " + g.Text(5, 6), "03/04/2007 08:00:01");
        w.BtnOk->click();
    });
    windows->On<frmUploadData>([](frmUploadData& w) { w.btnUploadCancel->click(); });
    main->mnuProcessDreskelData->trigger();
    EXPECT_EQ(windows->shown, (QStringList{"frmOBDPDASelect", "frmOBDViewData", "frmUploadData"}));
    RunHeader h;
    // 44 equals the stored speed of 30 converted from miles per hour to feet per second (30 × 5280
    // / 3600). Run 1's four points start on 3 March even though two of them fall on 4 March.
    EXPECT_EQ(RunFeet("OBDData-R001", h), std::vector<int>(4, 44));
    EXPECT_EQ(h.RunDate, march3);
    EXPECT_EQ(h.RunTime, TimeSerial(23, 59, 58));
    EXPECT_EQ(RunFeet("OBDData-R002", h), std::vector<int>(2, 44));
    EXPECT_EQ(h.RunDate, march4);
    // The point file written beside the database carries the same dates.
    PointFiles::PointFile f;
    ASSERT_EQ(PointFiles::ReadPointFile(FieldDataPath + "OBDData.odf", PointFiles::PointFileKind::OBD, f),
              PointFiles::ReadStatus::Ok);
    // The rewritten file's prefix date is 4 March, while the label shows 3 March. The per-point
    // checks below therefore compare full date-times.
    EXPECT_EQ(f.prefix.DataDate, march4);
    ASSERT_EQ(f.obd.size(), std::size(points));
    for (std::size_t i = 0; i < f.obd.size(); ++i)
        EXPECT_NEAR(f.obd[i].DateTime, points[i].when, 0.5 / 86400) << i;
}

// One point of a handheld OBD-II ".pdb" logged two hours late just before
// midnight (23:59:54, then 01:59:55, then 23:59:56) is a wrong clock
// reading: it costs itself alone (its second is filled as missing), and
// every other point keeps its date: run 1 on 14 May across midnight, run 2
// on 15 May. When the late point is the database's first record, the label
// and the runs take the date the others have without it. The opening
// message tells of the point left out.
TEST_F(GpsObdFlowTest, ALatePointBeforeMidnightMovesNoDateInADreskelDatabase) {
    using HandheldDb::FieldType;
    using HandheldDb::FieldValue;
    // Builds run 1 as 60 one-second points from 23:59:48 on 14 May. Index 7, which would be
    // 23:59:55, is moved to 01:59:55 on 15 May. Run 2 is 60 points from 08:00:00 on 15 May.
    const double may14 = DateSerial(2026, 5, 14), may15 = DateSerial(2026, 5, 15);
    // Run 1: 23:59:48 to 00:00:47, its point of 23:59:55 read as 01:59:55;
    // run 2: 08:00:00 to 08:00:59.
    struct Point {
        double when;
        int run;
    };
    std::vector<Point> all;
    for (int s = 0; s < 60; ++s) all.push_back({may14 + TimeSerial(23, 59, 48) + s / 86400.0, 1});
    all[7].when = may15 + TimeSerial(1, 59, 55);
    for (int s = 0; s < 60; ++s) all.push_back({may15 + TimeSerial(8, 0, s), 2});
    // Starts at the late point, index 7. Run 1 then keeps indices 8 to 59: 52 points from
    // 23:59:56, which gives the second case's counts and start time.
    const std::vector<Point> lateFirst(all.begin() + 7, all.end());
    struct Case {
        const char* what;
        std::vector<Point> points;
        int run1Seconds, run1Logged;
        double run1Time;
    };
    const Case cases[] = {
        {"the late point inside run 1", all, 60, 59, TimeSerial(23, 59, 48)},
        {"the late point first in the database", lateFirst, 52, 52, TimeSerial(23, 59, 56)},
    };
    // Each case rewrites the same database. The runs folder is emptied first, so the case reads
    // only its own OBDData-R001 and R002.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(TempRunsPath).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(TempRunsPath));
        std::vector<std::vector<FieldValue>> records;
        for (const Point& p : c.points)
            records.push_back({FieldValue::Date(p.when), FieldValue::Single(30), FieldValue::Long(1),
                               FieldValue::Long(p.run)});
        ASSERT_TRUE(HandheldDb::WritePdb(FieldDataPath + "OBDData.pdb", "OBDData",
                                         {FieldType::Date, FieldType::Single, FieldType::Long, FieldType::Long},
                                         records));
        prompts->log.clear();
        windows->On<frmOBDPDASelect>([](frmOBDPDASelect& w) { w.BtnSelect->click(); });
        windows->On<frmOBDViewData>([](frmOBDViewData& w) {
            EXPECT_EQ(w.lblStudyDate->text(), "05/14/26");
            w.BtnOk->click();
        });
        windows->On<frmUploadData>([](frmUploadData& w) { w.btnUploadCancel->click(); });
        main->mnuProcessDreskelData->trigger();
        // The chooser's offer to copy from the handheld, then the message.
        EXPECT_EQ(prompts->Texts().filter("left out"),
                  QStringList{"1 point was left out as a wrong clock reading: its time lies more than an hour "
                              "from the points logged before and after it (run 1)."});
        RunHeader h;
        std::vector<int> run1(std::size_t(c.run1Seconds), 44);
        // With the late point inside run 1, the run still spans 60 seconds but has only 59 points.
        // The late point's slot, second 7, reads 0.
        if (c.run1Logged < c.run1Seconds) run1[7] = 0;  // the late point's second
        EXPECT_EQ(RunFeet("OBDData-R001", h), run1);
        EXPECT_EQ(h.RunDate, may14);
        EXPECT_EQ(h.RunTime, c.run1Time);
        EXPECT_EQ(RunFeet("OBDData-R002", h), std::vector<int>(60, 44));
        EXPECT_EQ(h.RunDate, may15);
    }
}

// Twenty points of run 4 carry only times of day, 23:59:50 to 00:00:09. The prefix date is 31
// December.
TEST_F(GpsObdFlowTest, CombinedFileThroughMidnightKeepsBothHalvesOfItsRun) {
    std::vector<PointFiles::GPSOBDPoint> pts;
    for (int i = 0; i < 20; ++i) {
        PointFiles::GPSOBDPoint p;
        p.Run = 4;
        p.Node = 1;
        p.Time = i < 10 ? TimeSerial(23, 59, 50 + i) : TimeSerial(0, 0, i - 10);  // times of day alone
        p.OBDSpeed = 30;
        p.GPSSpeed = 15;
        p.Latitude = 45.5;
        p.Longitude = -122.6;
        p.Quality = 1;
        pts.push_back(p);
    }
    WritePointFile("Late.ddf", PointFiles::BuildGpsObdFile(Prefix(2, DateSerial(2026, 12, 31)), {}, pts));
    windows->On<frmGPSOBDSelect>([](frmGPSOBDSelect& w) { w.BtnSelect->click(); });
    windows->On<frmGPSOBDViewData>([](frmGPSOBDViewData& w) {
        ASSERT_EQ(w.Points().MaxRows(), 20);
        EXPECT_EQ(w.Points().Text(3, 1), "23:59:50");
        EXPECT_EQ(w.Points().Text(3, 20), "00:00:09");
        w.BtnOk->click();
    });
    windows->On<frmUploadData>([](frmUploadData& w) { w.btnUploadCancel->click(); });
    modUpload::ProcessGPSOBDData();
    RunHeader h;
    // Both runs must keep all 20 seconds across midnight. The OBD speed of 30 gives 44 and the GPS
    // speed of 15 gives 22, each converted from miles per hour to feet per second.
    std::vector<int> obd(20, 44), gps(20, 22);
    EXPECT_EQ(RunFeet("Late-OBD-R04", h), obd);
    EXPECT_EQ(RunFeet("Late-GPS-R04", h), gps);
}

// OK on a disk that fills part way: twelve drives of ten minutes and the
// point file cannot be written, a last second of run 6 (its number come
// back) can. The one message leads with the point file, however many runs
// failed; the run that failed keeps its name, so the second of run 6 that
// was saved is named apart from it, on disk and in the filing screen.
TEST_F(GpsObdFlowTest, OkOnADiskThatFillsPartWayTellsThePointFileFirstAndLendsNoName) {
    std::vector<PointFiles::GPSPoint> pts;
    auto add = [&](int run, int second) {
        PointFiles::GPSPoint p;
        p.Run = static_cast<std::int16_t>(run);
        p.Node = 1;
        p.DateTime = DateSerial(2024, 6, 15) + TimeSerial(8, 0, 0) + second / 86400.0;
        p.Speed = 30;
        p.Quality = 1;
        pts.push_back(p);
    };
    // Twelve runs of 600 seconds give 7200 points. The extra point at second 7200 comes after run
    // 12 but carries run 6, so it forms a separate one-second run, making 7201 rows.
    constexpr int kRuns = 12, kSeconds = 600;
    for (int run = 1; run <= kRuns; ++run)
        for (int s = 0; s < kSeconds; ++s) add(run, (run - 1) * kSeconds + s);
    add(6, kRuns * kSeconds);
    WritePointFile("trip.gd2", PointFiles::BuildGpsFile(Prefix(2, DateSerial(2024, 6, 15)), {}, pts));
    const QByteArray old = TestSupport::ReadAll(FieldDataPath + "trip.gd2");

    QStringList listed;
    windows->On<frmGPSLaptopSelect>([](frmGPSLaptopSelect& w) { w.BtnSelect->click(); });
    windows->On<frmGPSViewData>([](frmGPSViewData& w) {
        ASSERT_EQ(w.Points().MaxRows(), kRuns * kSeconds + 1);
        // A run of ten minutes takes some 37 KB, one of a second 4 KB.
        TestSupport::FullDisk full(20000);
        ASSERT_TRUE(full.ok());
        w.BtnOk->click();
    });
    windows->On<frmUploadData>([&](frmUploadData& w) {
        for (int r = 1; r <= w.Runs().MaxRows(); ++r) listed << w.Runs().Text(1, r);
        w.btnUploadCancel->click();
    });
    main->mnuProcessSextanData->trigger();
    EXPECT_EQ(windows->shown, (QStringList{"frmGPSLaptopSelect", "frmGPSViewData", "frmUploadData"}));

    const QStringList boxes = prompts->Texts();
    ASSERT_EQ(boxes.size(), 1) << boxes.join("|").toStdString();
    const QStringList lines = boxes[0].split('\n');
    // 11 lines: the point file first, then 9 run lines, then one line counting the other 3 of the
    // 12 failed runs.
    ASSERT_EQ(lines.size(), 11) << boxes[0].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("The point file \"%1\" could not be rewritten; it is as it was before.")
                            .arg(FieldDataPath + "trip.gd2"));
    for (int run = 1; run <= 9; ++run)
        EXPECT_TRUE(lines[run].startsWith(QStringLiteral("The run file \"%1trip-R%2.rd2\" was not saved")
                                              .arg(TempRunsPath)
                                              .arg(run, 3, 10, QLatin1Char('0'))))
            << lines[run].toStdString();
    EXPECT_EQ(lines[10], "... and 3 more.");
    EXPECT_EQ(TestSupport::ReadAll(FieldDataPath + "trip.gd2"), old);

    // The second of run 6 is the one run saved, under a name of its own.
    EXPECT_EQ(TempRuns(), QStringList{"trip-R006-2.rd2"});
    EXPECT_EQ(listed, QStringList{" trip-R006-2"});
    RunHeader h;
    ASSERT_TRUE(ReadRunFileSilently(h, TempRunsPath, "trip-R006-2", true));
    EXPECT_EQ(h.SampleCount, 1);
}

// Each of the four import menu items must be enabled. Its tooltip must be empty or equal to its
// text with the '&' mnemonic marks removed.
TEST_F(GpsObdFlowTest, FileMenuItemsAreEnabledAndNoLongerSayTheyAreMissing) {
    for (QAction* a : {main->mnuProcessSextanData, main->mnuProcessQuorvinData,
                       main->mnuProcessTorvekData, main->mnuProcessDreskelData}) {
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        EXPECT_TRUE(a->toolTip().isEmpty() || a->toolTip() == a->text().remove('&'))
            << a->toolTip().toStdString();
    }
}

}  // namespace
