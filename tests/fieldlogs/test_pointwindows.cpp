// The point windows: layout by screen width, activation, export, Cancel,
// closing, Help and the combined window's "H" key.

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/frmGPSOBDViewData.h"
#include "fieldlogs/frmGPSViewData.h"
#include "fieldlogs/frmOBDViewData.h"
#include "platform/HandheldDb.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/SpreadsheetExport.h"
#include "platform/WindowRegistry.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QGroupBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace PointFiles;
using RecordCodec::DateSerial;
using RecordCodec::TimeSerial;
namespace C = PointGridColumns;

namespace {

struct PointWindowTest : ::testing::Test {
    TestSupport::TempFolder tmp;
    Prompts::ScriptedPrompts prompts;
    void SetUp() override {
        modMain::ScreenWidthPixels = 1024;
        modMain::GPSFromPDA = modMain::OBDFromPDA = modMain::PDAFileIsPDB = false;
        modMain::GPSDataReady = modMain::OBDDataReady = modMain::GPSOBDDataReady = true;
    }
    void TearDown() override { WindowRegistry::DestroyAll(); }

    void WriteGpsFile(const QString& name, const std::vector<GPSPoint>& pts) {
        PointFilePrefix pre;
        pre.MajorVersion = 2;
        pre.DataDate = DateSerial(2007, 3, 3);
        ASSERT_TRUE(TestSupport::WriteAll(tmp.file(name + ".gd2"), BuildGpsFile(pre, {}, pts)));
        modMain::GPSDataPath = tmp.path();
        modMain::GPSFileName = name;
        modMain::GPSFileExt = ".gd2";
    }
};

GPSPoint At(std::int16_t run, int h, int m, int s) {
    GPSPoint p;
    p.Run = run;
    p.DateTime = DateSerial(2007, 3, 3) + TimeSerial(h, m, s);
    p.Speed = 10;
    p.Node = 1;
    return p;
}

}  // namespace

TEST(PointWindowLayout, BandsOfScreenWidth) {
    using PointWindows::LayoutForScreen;
    const auto narrow = LayoutForScreen(800, false);
    EXPECT_EQ(narrow.windowWidth, 8988);
    EXPECT_EQ(narrow.windowHeight, 5928);
    EXPECT_EQ(narrow.frameWidth, 8652);
    EXPECT_EQ(narrow.frameHeight, 3504);
    EXPECT_EQ(narrow.gridWidth, 8412);
    EXPECT_EQ(narrow.gridHeight, 3144);
    EXPECT_EQ(narrow.dateTitleLeft, 6840);
    EXPECT_EQ(narrow.dateLeft, 7920);
    EXPECT_EQ(narrow.okLeft, 3000);
    EXPECT_EQ(narrow.cancelLeft, 4320);
    EXPECT_EQ(narrow.okTop, 5928 - 900 - 120);
    EXPECT_EQ(narrow.optionsTop, 5928 - 1980);
    EXPECT_EQ(narrow.optionsLeft, 120 + 8652 - 2772);
    EXPECT_EQ(narrow.deleteLeft, 240 + 1150);
    EXPECT_EQ(narrow.exportTop, 5928 - 900 - 480);

    const auto wide = LayoutForScreen(1280, false);
    EXPECT_EQ(wide.windowWidth, 12092);
    EXPECT_EQ(wide.okLeft, 4864);
    for (int w : {1024, 1279, 1600, 640, 0}) {
        const auto l = LayoutForScreen(w, false);
        EXPECT_EQ(l.windowWidth, 10044) << w;
        EXPECT_EQ(l.windowHeight, 8556) << w;
        EXPECT_EQ(l.dateTitleLeft, 7920) << w;
    }
    const auto combined = LayoutForScreen(1024, true);
    EXPECT_EQ(combined.optionsLeft, 0 + 9708 - 2772);
    EXPECT_EQ(combined.helpLeft, 120);
    EXPECT_EQ(combined.deleteLeft, 1270);
}

TEST_F(PointWindowTest, GpsWindowLoadsAndSortsByDateTimeRun) {
    WriteGpsFile("trip", {At(2, 8, 0, 1), At(1, 8, 0, 1), At(1, 8, 0, 0)});
    ASSERT_TRUE(WindowRegistry::Load<frmGPSViewData>());
    auto& w = WindowRegistry::Get<frmGPSViewData>();
    EXPECT_EQ(w.windowTitle(), "GPS Data");
    EXPECT_EQ(w.MaxGapRows, 10);
    EXPECT_EQ(w.SearchStartRow, 1);
    ASSERT_TRUE(w.Form_Activate());
    GridModel& g = w.Points();
    ASSERT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(g.Text(C::Gps::kTime, 1), "08:00:00");
    EXPECT_EQ(g.Text(C::Gps::kRun, 2), "1");
    EXPECT_EQ(g.Text(C::Gps::kRun, 3), "2");
    EXPECT_EQ(w.lblStudyName->text(), "trip");
    EXPECT_EQ(w.lblStudyDate->text(), "03/03/07");
    EXPECT_EQ(w.Prefix.DataDate, DateSerial(2007, 3, 3));
    EXPECT_TRUE(g.Redraw());
    // A second activation does not load again.
    g.SetText(C::Gps::kRun, 1, "7");
    EXPECT_TRUE(w.Form_Activate());
    EXPECT_EQ(g.Text(C::Gps::kRun, 1), "7");
}

TEST_F(PointWindowTest, NarrowScreenShrinksTheWindowAndItsGrid) {
    modMain::ScreenWidthPixels = 800;
    ASSERT_TRUE(WindowRegistry::Load<frmOBDViewData>());
    auto& w = WindowRegistry::Get<frmOBDViewData>();
    EXPECT_EQ(w.size(), QSize(8988 / 15, 5928 / 15));
    EXPECT_EQ(w.frOBDData->size(), QSize(8652 / 15, 3504 / 15));
    EXPECT_EQ(w.vaOBDData->size(), QSize(8412 / 15, 3144 / 15));
    EXPECT_EQ(w.BtnOk->x(), 3000 / 15);
    EXPECT_EQ(w.BtnCancel->x(), 4320 / 15);
    EXPECT_EQ(w.Points().MaxCols(), 7);
}

TEST_F(PointWindowTest, ReopenedWindowNeverShowsTheLastSourcesRows) {
    WriteGpsFile("trip", {At(1, 8, 0, 0), At(1, 8, 0, 1)});
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSViewData>([](frmGPSViewData& w) { EXPECT_EQ(w.Points().MaxRows(), 2); });
    WindowRegistry::ShowModal<frmGPSViewData>();
    // The next source is a file that cannot be read: no rows at all.
    modMain::GPSFileName = "gone";
    int rows = -1;
    windows.On<frmGPSViewData>([&](frmGPSViewData& w) { rows = w.Points().MaxRows(); });
    WindowRegistry::ShowModal<frmGPSViewData>();
    EXPECT_EQ(rows, 0);
}

TEST_F(PointWindowTest, EmptyHandheldDatabaseClosesThroughCancelWithoutAMessage) {
    ASSERT_TRUE(HandheldDb::WritePdb(tmp.file("GPSData.pdb"), "GPSData",
                                     {HandheldDb::FieldType::Date, HandheldDb::FieldType::Long}, {}));
    modMain::GPSFromPDA = modMain::PDAFileIsPDB = true;
    modMain::GPSDataPath = tmp.path();
    modMain::GPSFileName = "GPSData";
    WindowRegistry::ScriptedWindows windows;
    bool loaded = true;
    windows.On<frmGPSViewData>([&](frmGPSViewData& w) {
        loaded = w.SourceLoaded;
        QCoreApplication::processEvents();  // the queued Cancel
        EXPECT_FALSE(WindowRegistry::IsOpen(&w));
    });
    WindowRegistry::ShowModal<frmGPSViewData>();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(modMain::GPSDataReady);
    EXPECT_TRUE(prompts.log.empty());
}

TEST_F(PointWindowTest, CancelAndCloseClearTheReadyFlag) {
    modMain::GPSOBDDataPath = tmp.path();
    modMain::GPSOBDFileName = "none";
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSOBDViewData>([](frmGPSOBDViewData& w) {
        EXPECT_EQ(w.windowTitle(), "GPS-OBD Data");
        EXPECT_TRUE(w.SourceLoaded);  // a file that cannot be read keeps the window open
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmGPSOBDViewData>();
    EXPECT_FALSE(modMain::GPSOBDDataReady);
    EXPECT_FALSE(WindowRegistry::IsOpen<frmGPSOBDViewData>());

    // The title bar's close is Cancel too (the script leaves it open).
    modMain::OBDDataPath = tmp.path();
    modMain::OBDFileName = "none";
    modMain::OBDFileExt = ".od2";
    windows.On<frmOBDViewData>([](frmOBDViewData& w) { EXPECT_EQ(w.windowTitle(), "OBD Data"); });
    WindowRegistry::ShowModal<frmOBDViewData>();
    EXPECT_FALSE(modMain::OBDDataReady);
    EXPECT_TRUE(modMain::GPSDataReady);  // the other sources' flags are left alone
}

TEST_F(PointWindowTest, CancelWhileFixAllRunsLeavesTheClosingToTheLoop) {
    WriteGpsFile("trip", {At(1, 8, 0, 0)});
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSViewData>([](frmGPSViewData& w) {
        w.FixAllRunning = true;
        w.BtnCancel_Click();
        EXPECT_TRUE(w.CancelRequested);
        EXPECT_FALSE(modMain::GPSDataReady);
        EXPECT_TRUE(WindowRegistry::IsOpen(&w));
        w.close();  // the title bar while the loop runs: refused as well
        EXPECT_TRUE(WindowRegistry::IsOpen(&w));
        w.FixAllRunning = false;  // the loop ends and closes the window
        w.reject();
    });
    WindowRegistry::ShowModal<frmGPSViewData>();
    EXPECT_FALSE(WindowRegistry::IsOpen<frmGPSViewData>());
    EXPECT_FALSE(modMain::GPSDataReady);
}

TEST_F(PointWindowTest, ExportWritesTheSourceNameAsXls) {
    WriteGpsFile("trip", {At(1, 8, 0, 0), At(1, 8, 0, 1)});
    ASSERT_TRUE(WindowRegistry::Load<frmGPSViewData>());
    auto& w = WindowRegistry::Get<frmGPSViewData>();
    ASSERT_TRUE(w.Form_Activate());
    w.btnExport2Excel->click();
    EXPECT_TRUE(QFileInfo::exists(tmp.file("trip.xls")));
    EXPECT_EQ(prompts.Texts(), QStringList{"Excel File Successfully Exported."});
    EXPECT_EQ(prompts.log.back().icon, Prompts::Icon::None);
    EXPECT_EQ(w.Points().MaxRows(), 2);

    // A folder that cannot hold the file: a beep and the problem message;
    // the grid stays.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("plain"), "x"));
    modMain::GPSDataPath = tmp.file("plain/");
    w.btnExport2Excel_Click();
    EXPECT_EQ(prompts.Beeps(), 1);
    EXPECT_EQ(prompts.LastText(), "Problem Exporting File. Contact Technical Support.");
    EXPECT_EQ(w.Points().MaxRows(), 2);
    // A name that would leave the folder is refused the same way.
    modMain::GPSDataPath = tmp.path();
    modMain::GPSFileName = "../trip";
    w.btnExport2Excel_Click();
    EXPECT_EQ(prompts.Beeps(), 2);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "../trip.xls"));
}

TEST_F(PointWindowTest, HelpShowsThePointWindowsPage) {
    ASSERT_TRUE(WindowRegistry::Load<frmOBDViewData>());
    WindowRegistry::Get<frmOBDViewData>().cmdHelp->click();
    EXPECT_TRUE(Help::CurrentPage().endsWith("point-windows.html")) << Help::CurrentPage().toStdString();
}

namespace {
// A combined window whose repair steps are scripted: each Calculate Speed
// either clears the marking after a number of calls or changes nothing.
class ScriptedRepairWindow : public frmGPSOBDViewData {
public:
    int finds = 0, calcs = 0;
    int clearAfter = -1;       // calls until the Ok button turns green; -1 never
    bool changesGrid = false;  // each calculation writes a cell
    void btnFindMissingData_Click() override { ++finds; }
    void btnCalcSpeed_Click() override {
        ++calcs;
        EXPECT_TRUE(FixAllMode);
        if (changesGrid) Points().SetNumber(C::GpsObd::kGpsSpeed, 1, calcs);
        SetOkColour(calcs == clearAfter ? PointWindows::kOkClear : PointWindows::kOkMissing);
    }
};
}  // namespace

TEST_F(PointWindowTest, HKeyRepeatsUntilGreenOrNothingChanges) {
    ScriptedRepairWindow w;
    w.Form_Load();
    w.Points().SetMaxRows(50);
    // Already fixed: one repetition.
    w.clearAfter = 1;
    w.Form_KeyPress('h');
    EXPECT_EQ(w.calcs, 1);
    EXPECT_FALSE(w.FixAllMode);
    // Repairs that go on until the marking clears.
    w.calcs = 0;
    w.clearAfter = 5;
    w.changesGrid = true;
    w.Form_KeyPress('H');
    EXPECT_EQ(w.calcs, 5);
    // A gap that cannot be filled: the repetition stops instead of running for ever.
    w.calcs = 0;
    w.clearAfter = -1;
    w.changesGrid = false;
    w.Form_KeyPress('h');
    EXPECT_EQ(w.calcs, 1);
    // Other keys do nothing.
    w.Form_KeyPress('x');
    EXPECT_EQ(w.calcs, 1);
    // A key typed into the grid reaches the window first.
    w.show();
    w.vaData->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_H, Qt::NoModifier, "h");
    QCoreApplication::sendEvent(w.vaData, &press);
    EXPECT_EQ(w.calcs, 2);
}
