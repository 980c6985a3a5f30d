// The point windows with their repair wired in: the activation's passes,
// Find and Fix All through the button, Cancel while it runs, Delete Row.

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/frmGPSViewData.h"
#include "platform/HandheldDb.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/WindowRegistry.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"
#include "workspace/Records.h"

#include <QDir>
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

TEST_F(PointRepairWindowTest, GapPositionsComeFromLoggedNeighboursIntoTheRunFile) {
    // 08:00:00 at a position, 08:00:01 without one, 08:00:04 at a position:
    // the rows of 08:00:02 and 08:00:03 lie between the two logged positions.
    modMain::TempRunsPath = tmp.file("Temp/");
    ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
    std::vector<GPSPoint> pts;
    const struct { int s; double lat, lon; } logged[] = {{0, 45.0, -122.0}, {1, -1, -1}, {4, 45.4, -122.4}};
    for (const auto& l : logged) {
        GPSPoint p;
        p.Run = 1;
        p.DateTime = DateSerial(2007, 3, 3) + TimeSerial(8, 0, l.s);
        p.Speed = 30;
        p.Quality = 1;
        p.Latitude = l.lat;
        p.Longitude = l.lon;
        pts.push_back(p);
    }
    PointFilePrefix pre;
    pre.MajorVersion = 2;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("trip.gd2"), BuildGpsFile(pre, {}, pts)));

    ASSERT_TRUE(WindowRegistry::Load<frmGPSViewData>());
    auto& w = WindowRegistry::Get<frmGPSViewData>();
    ASSERT_TRUE(w.Form_Activate());
    GridModel& g = w.Points();
    ASSERT_EQ(g.MaxRows(), 5);
    w.btnFindAndFixAll->click();
    const double lat[] = {45.0, -1, 45.2, 45.3, 45.4}, lon[] = {-122.0, -1, -122.2, -122.3, -122.4};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_NEAR(g.Value(C::Gps::kLatitude, r), lat[r - 1], 1e-9) << r;
        EXPECT_NEAR(g.Value(C::Gps::kLongitude, r), lon[r - 1], 1e-9) << r;
    }
    w.BtnOk->click();
    RunHeader h;
    ASSERT_TRUE(modMain::ReadRunFile(h, modMain::TempRunsPath, "trip-R001", true));
    ASSERT_EQ(h.SampleCount, 5);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(modMain::RunPulses[std::size_t(k)] & 0xFF, 44) << k;
        EXPECT_NEAR(modMain::RunSamples[std::size_t(k)].Latitude, lat[k - 1], 1e-9) << k;
        EXPECT_NEAR(modMain::RunSamples[std::size_t(k)].Longitude, lon[k - 1], 1e-9) << k;
    }
}

TEST_F(PointRepairWindowTest, FixAllEndsOnAHandheldTableWithANegativeSpeedBelowAGap) {
    // Speed 0 at 08:00:00 and -2 at 08:00:02: the second between is filled
    // once with 0, not with a value that reads as missing and is found again.
    modMain::TempRunsPath = tmp.file("Temp/");
    ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
    using HandheldDb::FieldType;
    using HandheldDb::FieldValue;
    const std::vector<FieldType> types = {FieldType::Date,   FieldType::Long, FieldType::Long,
                                          FieldType::Single, FieldType::Single, FieldType::Long,
                                          FieldType::Long,   FieldType::Long, FieldType::Long};
    std::vector<std::vector<FieldValue>> records;
    for (int s : {0, 2})
        records.push_back({FieldValue::Date(DateSerial(2007, 3, 3) + TimeSerial(8, 0, s)),
                           FieldValue::Long(45301234), FieldValue::Long(122301234),
                           FieldValue::Single(s == 0 ? 0.0f : -2.0f), FieldValue::Single(0.9f),
                           FieldValue::Long(8), FieldValue::Long(2), FieldValue::Long(1),
                           FieldValue::Long(1)});
    ASSERT_TRUE(HandheldDb::WritePdb(tmp.file("GPSData.pdb"), "GPSData", types, records));
    modMain::GPSFromPDA = modMain::PDAFileIsPDB = true;
    modMain::GPSFileName = "GPSData";

    ASSERT_TRUE(WindowRegistry::Load<frmGPSViewData>());
    auto& w = WindowRegistry::Get<frmGPSViewData>();
    ASSERT_TRUE(w.Form_Activate());
    GridModel& g = w.Points();
    ASSERT_EQ(g.MaxRows(), 3);
    w.btnFindAndFixAll->click();
    EXPECT_EQ(g.Value(C::Gps::kSpeed, 2), 0);
    EXPECT_FALSE(w.FixAllRunning);
    w.BtnOk->click();
    RunHeader h;
    ASSERT_TRUE(modMain::ReadRunFile(h, modMain::TempRunsPath, "GPSData-R001", true));
    ASSERT_EQ(h.SampleCount, 3);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(modMain::RunPulses[std::size_t(k)] & 0xFF, 0) << k;
}
