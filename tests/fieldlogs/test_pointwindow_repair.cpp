// The point windows with their repair wired in: the activation's passes,
// Find and Fix All through the button, Cancel while it runs, Delete Row.

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/frmGPSViewData.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/WindowRegistry.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QMetaObject>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace PointFiles;
using RecordCodec::DateSerial;
using RecordCodec::TimeSerial;
namespace C = PointGridColumns;

namespace {

struct PointRepairWindowTest : ::testing::Test {
    TestSupport::TempFolder tmp;
    Prompts::ScriptedPrompts prompts;
    void SetUp() override {
        modMain::ScreenWidthPixels = 1024;
        modMain::GPSFromPDA = modMain::PDAFileIsPDB = false;
        modMain::GPSDataReady = true;
        // 08:00:00 and 08:00:03: two seconds are missing.
        std::vector<GPSPoint> pts;
        for (int s : {0, 3}) {
            GPSPoint p;
            p.Run = 1;
            p.DateTime = DateSerial(2007, 3, 3) + TimeSerial(8, 0, s);
            p.Speed = 10 + s;
            p.Node = 1;
            p.Quality = 1;
            pts.push_back(p);
        }
        PointFilePrefix pre;
        pre.MajorVersion = 2;
        pre.DataDate = DateSerial(2007, 3, 3);
        ASSERT_TRUE(TestSupport::WriteAll(tmp.file("trip.gd2"), BuildGpsFile(pre, {}, pts)));
        modMain::GPSDataPath = tmp.path();
        modMain::GPSFileName = "trip";
        modMain::GPSFileExt = ".gd2";
    }
    void TearDown() override { WindowRegistry::DestroyAll(); }
};

}  // namespace

TEST_F(PointRepairWindowTest, ActivationFillsSecondsMarksAndFixAllRepairs) {
    ASSERT_TRUE(WindowRegistry::Load<frmGPSViewData>());
    auto& w = WindowRegistry::Get<frmGPSViewData>();
    ASSERT_TRUE(w.Form_Activate());
    GridModel& g = w.Points();
    ASSERT_EQ(g.MaxRows(), 4);
    EXPECT_EQ(g.Text(C::Gps::kTime, 2), "08:00:01");
    EXPECT_EQ(g.BackColour(C::Gps::kSpeed, 2), PointGridRepair::kLightRed);
    EXPECT_EQ(w.OkColour(), PointWindows::kOkMissing);
    EXPECT_TRUE(g.Redraw());

    w.btnFindAndFixAll->click();
    EXPECT_EQ(g.Value(C::Gps::kSpeed, 2), 11);
    EXPECT_EQ(g.Value(C::Gps::kSpeed, 3), 12);
    EXPECT_EQ(w.OkColour(), PointWindows::kOkClear);
    EXPECT_EQ(w.SearchStartRow, 1);
    EXPECT_FALSE(w.FixAllRunning);

    // Delete Row takes the active cell's row and marks again.
    g.SetActiveCell(C::Gps::kSpeed, 1);
    w.btnDeleteRow->click();
    EXPECT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(g.Text(C::Gps::kTime, 1), "08:00:01");
}

TEST_F(PointRepairWindowTest, FindThenCalculateThroughTheButtons) {
    ASSERT_TRUE(WindowRegistry::Load<frmGPSViewData>());
    auto& w = WindowRegistry::Get<frmGPSViewData>();
    ASSERT_TRUE(w.Form_Activate());
    w.btnFindMissingData->click();
    EXPECT_EQ(w.Points().ActiveRow(), 2);
    w.btnCalcSpeed->click();
    EXPECT_EQ(w.Points().Value(C::Gps::kSpeed, 3), 12);
    EXPECT_EQ(w.Points().BackColour(C::Gps::kSpeed, 3), PointGridRepair::kLightGreen);
}

TEST_F(PointRepairWindowTest, CancelDuringFixAllClosesAfterTheCurrentStep) {
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSViewData>([](frmGPSViewData& w) {
        // Cancel is pressed while the loop lets pending events run.
        QMetaObject::invokeMethod(&w, [&w] { w.BtnCancel_Click(); }, Qt::QueuedConnection);
        w.btnFindAndFixAll_Click();
        EXPECT_EQ(w.Points().Value(C::Gps::kSpeed, 2), -1);  // no calculation followed
    });
    WindowRegistry::ShowModal<frmGPSViewData>();
    EXPECT_FALSE(WindowRegistry::IsOpen<frmGPSViewData>());
    EXPECT_FALSE(modMain::GPSDataReady);
}
