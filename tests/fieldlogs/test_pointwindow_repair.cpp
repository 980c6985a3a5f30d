// The point windows with their repair wired in: the activation's passes,
// Find and Fix All through the button, Cancel while it runs, Delete Row.

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/frmGPSOBDViewData.h"
#include "fieldlogs/frmGPSViewData.h"
#include "fieldlogs/frmOBDViewData.h"
#include "platform/HandheldDb.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/WindowRegistry.h"
#include "tests/fieldlogs/PointFixtures.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"
#include "workspace/Records.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <numeric>

using namespace PointFiles;
using RecordCodec::DateSerial;
using RecordCodec::TimeSerial;
namespace C = PointGridColumns;

namespace {

// A point of run 1 on 3/3/2007, the given second past 08:00:00, with a fix.
GPSPoint PointAt(int second, float mph) {
    GPSPoint p;
    p.Run = 1;
    p.DateTime = DateSerial(2007, 3, 3) + TimeSerial(8, 0, second);
    p.Speed = mph;
    p.Node = 1;
    p.Quality = 1;
    return p;
}

// The same as an OBD-II point.
OBDPoint ObdAt(int second, float mph) {
    OBDPoint p;
    p.Run = 1;
    p.Node = 1;
    p.DateTime = DateSerial(2007, 3, 3) + TimeSerial(8, 0, second);
    p.Speed = mph;
    return p;
}

// The prefix of a point file written by a logger of that version.
PointFilePrefix Prefix(std::int16_t majorVersion, double dataDate) {
    PointFilePrefix pre;
    pre.MajorVersion = majorVersion;
    pre.DataDate = dataDate;
    return pre;
}

// An OBD-II point file of these points, dated 3 March 2007.
QByteArray ObdFile(const std::vector<OBDPoint>& pts) {
    return BuildObdFile(Prefix(2, DateSerial(2007, 3, 3)), {}, pts);
}

// A combined point of run 7, the given second past 10:00:00, with a fix.
GPSOBDPoint CombinedAt(int second, float obdMph, float gpsMph) {
    GPSOBDPoint p;
    p.Run = 7;
    p.Node = 1;
    p.Time = TimeSerial(10, 0, second);
    p.OBDSpeed = obdMph;
    p.GPSSpeed = gpsMph;
    p.Latitude = 45.5;
    p.Longitude = -122.6;
    p.HDOP = 1;
    p.Quality = 1;
    p.SatsUsed = 6;
    return p;
}

// A combined point file of these points, dated 16 June 2024.
QByteArray CombinedFile(const std::vector<GPSOBDPoint>& pts) {
    return BuildGpsObdFile(Prefix(1, DateSerial(2024, 6, 16)), {}, pts);
}

struct PointRepairWindowTest : ::testing::Test {
    TestSupport::TempFolder tmp;
    Prompts::ScriptedPrompts prompts;
    void SetUp() override {
        modMain::ScreenWidthPixels = 1024;
        modMain::GPSFromPDA = modMain::PDAFileIsPDB = false;
        modMain::GPSDataReady = true;
        // 08:00:00 and 08:00:03: two seconds are missing.
        PointFixtures::ChooseGpsFile(tmp, "trip", {PointAt(0, 10), PointAt(3, 13)});
    }
    void TearDown() override { WindowRegistry::DestroyAll(); }
};

}  // namespace

namespace {

// The feet of each second of a run file in the temporary runs folder.
std::vector<int> FeetPerSecond(const QString& name) {
    RunHeader h;
    EXPECT_TRUE(modMain::ReadRunFile(h, modMain::TempRunsPath, name, true)) << name.toStdString();
    std::vector<int> feet;
    for (int s = 1; s <= h.SampleCount && s < static_cast<int>(modMain::RunPulses.size()); ++s)
        feet.push_back(modMain::RunPulses[s] & 0xFF);
    return feet;
}

struct PointRepairRunTest : ::testing::Test {
    TestSupport::TempFolder tmp;
    Prompts::ScriptedPrompts prompts;
    WindowRegistry::ScriptedWindows windows;
    void SetUp() override {
        modMain::ScreenWidthPixels = 1024;
        modMain::GPSFromPDA = modMain::PDAFileIsPDB = false;
        modMain::TempRunsPath = tmp.file("Temp/");
        ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
    }
    void TearDown() override { WindowRegistry::DestroyAll(); }
};

// The open cell editor of a grid (the one not on its way out).
QLineEdit* OpenEditor(GridView* view) {
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
        if (!e->isHidden()) return e;
    return nullptr;
}

}  // namespace

TEST_F(PointRepairRunTest, FixAllEndsBesideNegativeSpeedsAndTheRunKeepsThem) {
    // Four points, 20, -6, -6 and 20 mph, with six seconds between the two
    // -6: the one-row-per-second pass makes five missing speeds of them.
    PointFixtures::ChooseGpsFile(tmp, "four", {PointAt(0, 20), PointAt(1, -6), PointAt(7, -6), PointAt(8, 20)});
    modMain::GPSDataReady = true;
    windows.On<frmGPSViewData>([](frmGPSViewData& w) {
        GridModel& g = w.Points();
        ASSERT_EQ(g.MaxRows(), 9);
        w.btnFindAndFixAll->click();  // returns: the loop ends
        EXPECT_FALSE(w.FixAllRunning);
        for (int r = 3; r <= 7; ++r) {
            EXPECT_EQ(g.Value(C::Gps::kSpeed, r), -1) << r;
            EXPECT_EQ(g.BackColour(C::Gps::kSpeed, r), PointGridRepair::kLightRed) << r;
        }
        EXPECT_EQ(w.OkColour(), PointWindows::kOkMissing);
        EXPECT_TRUE(WindowRegistry::IsOpen(&w));
        w.BtnOk->click();
    });
    WindowRegistry::ShowModal<frmGPSViewData>();
    EXPECT_TRUE(modMain::GPSDataReady);
    EXPECT_TRUE(prompts.log.empty()) << prompts.Texts().join("|").toStdString();  // its own file
    // 20 mph is 29 feet a second; -6 and the missing seconds move nothing.
    EXPECT_EQ(FeetPerSecond("four-R001"), (std::vector<int>{29, 0, 0, 0, 0, 0, 0, 0, 29}));
}

// A recording with speeds logged below zero, its point file rewritten by OK
// and read again: the second import gives the very same run, and the point
// file stays as the first OK wrote it (a logged -6 is no missing speed).
TEST_F(PointRepairRunTest, ARewrittenRecordingReadAgainGivesTheSameRun) {
    // 20 mph, -6, -6, six seconds not logged, 20 mph.
    const int seconds[] = {0, 1, 2, 9};
    const float mph[] = {20, -6, -6, 20};
    for (const bool gps : {true, false}) {
        SCOPED_TRACE(gps ? "GPS" : "OBD-II");
        QString file, run;
        if (gps) {
            std::vector<GPSPoint> pts;
            for (int i = 0; i < 4; ++i) pts.push_back(PointAt(seconds[i], mph[i]));
            PointFixtures::ChooseGpsFile(tmp, "gps", pts);
            file = tmp.file("gps.gd2");
            run = "gps-R001";
        } else {
            std::vector<OBDPoint> pts;
            for (int i = 0; i < 4; ++i) pts.push_back(ObdAt(seconds[i], mph[i]));
            file = tmp.file("obd.odf");
            ASSERT_TRUE(TestSupport::WriteAll(file, ObdFile(pts)));
            modMain::OBDDataPath = tmp.path();
            modMain::OBDFileName = "obd";
            modMain::OBDFileExt = ".odf";
            modMain::OBDFromPDA = false;
            run = "obd-R001";
        }
        auto importOnce = [&] {
            QDir(modMain::TempRunsPath).removeRecursively();
            EXPECT_TRUE(QDir().mkpath(modMain::TempRunsPath));
            auto fixAllThenOk = [](PointGridWindow& w) {
                EXPECT_EQ(w.Points().MaxRows(), 10);
                w.btnFindAndFixAll->click();
                w.BtnOk->click();
            };
            if (gps) {
                modMain::GPSDataReady = true;
                windows.On<frmGPSViewData>(fixAllThenOk);
                WindowRegistry::ShowModal<frmGPSViewData>();
            } else {
                modMain::OBDDataReady = true;
                windows.On<frmOBDViewData>(fixAllThenOk);
                WindowRegistry::ShowModal<frmOBDViewData>();
            }
            return TestSupport::ReadAll(modMain::TempRunsPath + run + ".rd2");
        };
        const QByteArray firstRun = importOnce();
        const QByteArray firstRewrite = TestSupport::ReadAll(file);
        EXPECT_EQ(FeetPerSecond(run), (std::vector<int>{29, 0, 0, 0, 0, 0, 0, 0, 0, 29}));
        const QByteArray secondRun = importOnce();
        EXPECT_FALSE(firstRun.isEmpty());
        EXPECT_EQ(secondRun, firstRun);
        EXPECT_EQ(TestSupport::ReadAll(file), firstRewrite);
        PointFile f;
        ASSERT_EQ(ReadPointFile(file, gps ? PointFileKind::GPS : PointFileKind::OBD, f), ReadStatus::Ok);
        const float speed = gps ? f.gps.at(1).Speed : f.obd.at(1).Speed;
        EXPECT_EQ(speed, -6.0f);
    }
}

TEST_F(PointRepairRunTest, HInTheCellEditorThenFixAllFillEveryGapOfTheCombinedGrid) {
    // Ten seconds of run 7: OBD-II speeds missing at 10:00:01-02, GPS speeds
    // at 10:00:06-07; both speeds rise by 1 mph a second from 30.
    std::vector<GPSOBDPoint> pts;
    for (int s = 0; s < 10; ++s)
        pts.push_back(CombinedAt(s, (s == 1 || s == 2) ? -1.0f : 30.0f + s,
                                 (s == 6 || s == 7) ? -1.0f : 30.0f + s));
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Both.ddf"), CombinedFile(pts)));
    modMain::GPSOBDDataPath = tmp.path();
    modMain::GPSOBDFileName = "Both";
    modMain::GPSOBDDataReady = true;
    namespace G = C::GpsObd;
    windows.On<frmGPSOBDViewData>([](frmGPSOBDViewData& w) {
        GridModel& g = w.Points();
        ASSERT_EQ(g.MaxRows(), 10);
        EXPECT_EQ(w.OkColour(), PointWindows::kOkMissing);
        // Find Next stops at the GPS gap and leaves its cell in edit mode.
        w.btnFindMissingData->click();
        EXPECT_EQ(g.ActiveRow(), 7);
        QLineEdit* editor = OpenEditor(w.vaData);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "-1.0");
        QTest::keyClick(editor, 'h');
        EXPECT_NE(editor->text(), "h");
        EXPECT_EQ(g.Value(G::kGpsSpeed, 7), 36);
        EXPECT_EQ(g.Value(G::kGpsSpeed, 8), 37);
        EXPECT_EQ(g.Value(G::kObdSpeed, 2), -1);  // "H" searches GPS Speed
        EXPECT_EQ(w.OkColour(), PointWindows::kOkMissing);
        // An editor the key left open keeps the filled value when it closes.
        QLineEdit* open = OpenEditor(w.vaData);
        ASSERT_NE(open, nullptr);
        QTest::keyClick(open, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(OpenEditor(w.vaData), nullptr);
        EXPECT_EQ(g.Value(G::kGpsSpeed, 7), 36);

        w.btnFindAndFixAll->click();
        for (int r = 1; r <= 10; ++r) {
            EXPECT_EQ(g.Value(G::kObdSpeed, r), 29 + r) << r;
            EXPECT_EQ(g.Value(G::kGpsSpeed, r), 29 + r) << r;
        }
        EXPECT_EQ(w.OkColour(), PointWindows::kOkClear);
        w.BtnOk->click();
    });
    WindowRegistry::ShowModal<frmGPSOBDViewData>();
    EXPECT_TRUE(modMain::GPSOBDDataReady);
    // 30 to 39 mph, a second each, in both runs.
    const std::vector<int> feet{44, 45, 47, 48, 50, 51, 53, 54, 56, 57};
    EXPECT_EQ(FeetPerSecond("Both-OBD-R07"), feet);
    EXPECT_EQ(FeetPerSecond("Both-GPS-R07"), feet);
}

namespace {

// What lies inside a combined recording's gap of OBD-II speeds.
struct GapCase {
    const char* name;
    std::vector<int> gpsMissing;  // seconds whose GPS speed is missing
    std::vector<int> noFix;       // seconds without a satellite fix
};

// A steady 30 mph drive of twelve seconds, run 7; the OBD-II speed is
// missing from second 3 to second 7.
QByteArray SteadyCombinedFile(const GapCase& c) {
    auto in = [](const std::vector<int>& v, int s) { return std::find(v.begin(), v.end(), s) != v.end(); };
    std::vector<GPSOBDPoint> pts;
    for (int s = 0; s < 12; ++s) {
        pts.push_back(CombinedAt(s, (s >= 3 && s <= 7) ? -1.0f : 30.0f, in(c.gpsMissing, s) ? -1.0f : 30.0f));
        if (in(c.noFix, s)) pts.back().Quality = 0;
    }
    return CombinedFile(pts);
}

}  // namespace

// However the combined window's search meets a gap of OBD-II speeds (at a
// missing GPS speed or a point without a fix inside it, or at its first
// row), the gap is filled whole, along the line from the last logged speed
// above it to the first below: a steady drive stays steady.
TEST_F(PointRepairRunTest, ACombinedGapIsFilledWholeWhereverTheSearchMeetsIt) {
    const GapCase cases[] = {
        {"GPS gap inside the OBD-II gap", {5, 6}, {}},
        {"point without a fix inside the OBD-II gap", {}, {5}},
        {"GPS gap at the OBD-II gap's first row", {3, 4}, {}},
    };
    namespace G = C::GpsObd;
    for (const GapCase& c : cases) {
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (byKey ? ", key h" : ", Find Next and Calculate Speed"));
            QDir(modMain::TempRunsPath).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
            ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Steady.ddf"), SteadyCombinedFile(c)));
            modMain::GPSOBDDataPath = tmp.path();
            modMain::GPSOBDFileName = "Steady";
            modMain::GPSOBDDataReady = true;
            windows.On<frmGPSOBDViewData>([byKey](frmGPSOBDViewData& w) {
                GridModel& g = w.Points();
                ASSERT_EQ(g.MaxRows(), 12);
                if (byKey) {
                    w.vaData->setFocus();
                    QTest::keyClick(w.vaData, 'h');
                } else {
                    w.btnFindMissingData->click();
                    w.btnCalcSpeed->click();
                }
                for (int r = 1; r <= 12; ++r) {
                    EXPECT_EQ(g.Value(G::kObdSpeed, r), 30) << r;
                    EXPECT_EQ(g.Value(G::kGpsSpeed, r), 30) << r;
                }
                w.btnFindAndFixAll->click();
                EXPECT_EQ(w.OkColour(), PointWindows::kOkClear);
                w.BtnOk->click();
            });
            WindowRegistry::ShowModal<frmGPSOBDViewData>();
            // 30 mph is 44 feet in every second of both runs, and 30 mph in
            // every point written back.
            EXPECT_EQ(FeetPerSecond("Steady-OBD-R07"), std::vector<int>(12, 44));
            EXPECT_EQ(FeetPerSecond("Steady-GPS-R07"), std::vector<int>(12, 44));
            PointFile f;
            ASSERT_EQ(ReadPointFile(tmp.file("Steady.ddf"), PointFileKind::GPSOBD, f), ReadStatus::Ok);
            ASSERT_EQ(f.gpsobd.size(), 12u);
            for (const GPSOBDPoint& p : f.gpsobd) {
                EXPECT_EQ(p.OBDSpeed, 30.0f);
                EXPECT_EQ(p.GPSSpeed, 30.0f);
            }
        }
    }
}

TEST_F(PointRepairWindowTest, SpeedsTypedIntoTheCellsTurnOkGreen) {
    modMain::GPSDataReady = true;
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSViewData>([](frmGPSViewData& w) {
        EXPECT_EQ(w.OkColour(), PointWindows::kOkMissing);
        for (const char* typed : {"11", "12"}) {
            w.btnFindMissingData->click();  // the cell opens for typing
            QLineEdit* editor = OpenEditor(w.vaGPSData);
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, typed);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();  // the editor commits on its way out
        }
        EXPECT_EQ(w.Points().Value(C::Gps::kSpeed, 2), 11);
        EXPECT_EQ(w.Points().Value(C::Gps::kSpeed, 3), 12);
        EXPECT_EQ(w.OkColour(), PointWindows::kOkClear);
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmGPSViewData>();
}

namespace {

// Opens the cell's editor as a person does, with a double click.
QLineEdit* EditCell(GridView* view, int col, int row) {
    const QModelIndex i = view->model()->index(row - 1, col - 1);
    view->scrollTo(i);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
    return OpenEditor(view);
}

}  // namespace

// The editor of a number cell takes only what the cell can hold.
TEST_F(PointRepairWindowTest, ANumberCellTakesOnlyANumber) {
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSViewData>([](frmGPSViewData& w) {
        GridModel& g = w.Points();
        ASSERT_EQ(g.MaxRows(), 4);
        struct Case {
            int col;
            const char* typed;
            const char* shown;
        };
        const Case cases[] = {
            {C::Gps::kSpeed, "abc", "10.0"},      // letters are refused: the cell keeps its speed
            {C::Gps::kSpeed, "12.34", "12.3"},    // one decimal, as the column shows
            {C::Gps::kSpeed, "-4x.5", "-4.5"},
            {C::Gps::kSpeed, "1.2.3", "1.2"},     // one decimal point
            {C::Gps::kQuality, "3.5", "35"},      // a whole number has no point
            {C::Gps::kLatitude, "45.1234567", "45.123456"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            QLineEdit* editor = EditCell(w.vaGPSData, c.col, 1);
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, c.typed);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_EQ(g.Text(c.col, 1), c.shown);
            // What "abc" left behind is the speed as it was, not an empty cell.
            if (QString(c.typed) == "abc") {
                EXPECT_TRUE(g.HasNumber(c.col, 1));
            }
            g.SetNumber(C::Gps::kSpeed, 1, 10);
        }
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmGPSViewData>();
}

// A speed cell the user empties (Delete) is a missing speed: marked light
// red, OK light red, and in the run and the rewritten point file as -1,
// the missing value, not a standstill of 0 mph (nor, in the combined grid,
// the speed of the second before).
TEST_F(PointRepairRunTest, ASpeedCellEmptiedByTheUserIsAMissingSpeed) {
    // Three seconds at 30 mph.
    std::vector<GPSPoint> gpsPts;
    std::vector<OBDPoint> obdPts;
    std::vector<GPSOBDPoint> bothPts;
    for (int s = 0; s < 3; ++s) {
        gpsPts.push_back(PointAt(s, 30));
        obdPts.push_back(ObdAt(s, 30));
        bothPts.push_back(CombinedAt(s, 30, 30));
    }
    PointFixtures::ChooseGpsFile(tmp, "g", gpsPts);
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("o.odf"), ObdFile(obdPts)));
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("b.ddf"), CombinedFile(bothPts)));
    modMain::OBDDataPath = modMain::GPSOBDDataPath = tmp.path();
    modMain::OBDFileName = "o";
    modMain::OBDFileExt = ".odf";
    modMain::OBDFromPDA = false;
    modMain::GPSOBDFileName = "b";

    auto emptySecondSpeed = [](PointGridWindow& w, GridView* view, int col) {
        GridModel& g = w.Points();
        ASSERT_EQ(g.MaxRows(), 3);
        EXPECT_EQ(w.OkColour(), PointWindows::kOkClear);
        QLineEdit* editor = EditCell(view, col, 2);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(g.Text(col, 2), "");
        EXPECT_EQ(g.BackColour(col, 2), PointGridRepair::kLightRed);
        EXPECT_EQ(w.OkColour(), PointWindows::kOkMissing);
        w.BtnOk->click();
    };
    modMain::GPSDataReady = modMain::OBDDataReady = modMain::GPSOBDDataReady = true;
    windows.On<frmGPSViewData>([&](frmGPSViewData& w) { emptySecondSpeed(w, w.vaGPSData, C::Gps::kSpeed); });
    WindowRegistry::ShowModal<frmGPSViewData>();
    windows.On<frmOBDViewData>([&](frmOBDViewData& w) { emptySecondSpeed(w, w.vaOBDData, C::Obd::kSpeed); });
    WindowRegistry::ShowModal<frmOBDViewData>();
    windows.On<frmGPSOBDViewData>(
        [&](frmGPSOBDViewData& w) { emptySecondSpeed(w, w.vaData, C::GpsObd::kObdSpeed); });
    WindowRegistry::ShowModal<frmGPSOBDViewData>();

    for (const char* run : {"g-R001", "o-R001", "b-OBD-R07"}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(FeetPerSecond(run), (std::vector<int>{44, 0, 44}));
        if (QString(run) != "b-OBD-R07") {
            EXPECT_EQ(modMain::RunSamples[2].Speed, -1.0f);
        }
    }
    EXPECT_EQ(FeetPerSecond("b-GPS-R07"), (std::vector<int>{44, 44, 44}));
    PointFile f;
    ASSERT_EQ(ReadPointFile(tmp.file("g.gd2"), PointFileKind::GPS, f), ReadStatus::Ok);
    EXPECT_EQ(f.gps.at(1).Speed, -1.0f);
    ASSERT_EQ(ReadPointFile(tmp.file("o.odf"), PointFileKind::OBD, f), ReadStatus::Ok);
    EXPECT_EQ(f.obd.at(1).Speed, -1.0f);
    ASSERT_EQ(ReadPointFile(tmp.file("b.ddf"), PointFileKind::GPSOBD, f), ReadStatus::Ok);
    EXPECT_EQ(f.gpsobd.at(1).OBDSpeed, -1.0f);
    EXPECT_EQ(f.gpsobd.at(1).GPSSpeed, 30.0f);
}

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
    // Speed 0 at 08:00:00 and -2 at 08:00:02: the second between borders a
    // negative speed, so Find and Fix All passes it over once and it stays
    // marked missing, rather than being filled and found again for ever.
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
    EXPECT_EQ(g.Value(C::Gps::kSpeed, 2), -1);
    EXPECT_FALSE(w.FixAllRunning);
    w.BtnOk->click();
    RunHeader h;
    ASSERT_TRUE(modMain::ReadRunFile(h, modMain::TempRunsPath, "GPSData-R001", true));
    ASSERT_EQ(h.SampleCount, 3);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(modMain::RunPulses[std::size_t(k)] & 0xFF, 0) << k;
}

namespace {

// Selects a cell as a person does, with a click.
void ClickCell(GridView* view, int col, int row) {
    const QModelIndex i = view->model()->index(row - 1, col - 1);
    view->scrollTo(i);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
}

// A drive of `seconds` points of one run from hh:mm:00 on 3/3/2007, 30 mph.
std::vector<GPSPoint> Drive(std::int16_t run, int h, int m, int seconds) {
    std::vector<GPSPoint> pts;
    for (int s = 0; s < seconds; ++s) {
        GPSPoint p = PointAt(0, 30);
        p.Run = run;
        p.DateTime = DateSerial(2007, 3, 3) + TimeSerial(h, m, 0) + s / 86400.0;
        pts.push_back(p);
    }
    return pts;
}

std::vector<GPSPoint> operator+(std::vector<GPSPoint> a, const std::vector<GPSPoint>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The points with the clock of point `index` moved by `seconds`.
std::vector<GPSPoint> Jumped(std::vector<GPSPoint> pts, std::size_t index, int seconds) {
    pts.at(index).DateTime += seconds / 86400.0;
    return pts;
}

// The run files in the temporary runs folder, "name seconds", in the order
// of their texts.
QStringList RunsWritten() {
    QStringList runs;
    for (const QString& file : QDir(modMain::TempRunsPath).entryList({"*.rd2"}, QDir::Files, QDir::Name)) {
        const QString name = file.chopped(4);
        RunHeader h;
        EXPECT_TRUE(modMain::ReadRunFile(h, modMain::TempRunsPath, name, true)) << name.toStdString();
        runs << QStringLiteral("%1 %2").arg(name).arg(h.SampleCount);
    }
    runs.sort();
    return runs;
}

}  // namespace

// Delete or Backspace on a selected speed cell empties it, with no editor
// opened: a missing speed, as a cell emptied in its editor is (marked light
// red, OK light red, -1 in the run and in the rewritten point file).
TEST_F(PointRepairRunTest, DeleteOrBackspaceOnASelectedSpeedCellEmptiesIt) {
    std::vector<GPSPoint> gpsPts;
    std::vector<GPSOBDPoint> bothPts;
    for (int s = 0; s < 3; ++s) {
        gpsPts.push_back(PointAt(s, 30));
        bothPts.push_back(CombinedAt(s, 30, 30));
    }
    const struct Case {
        const char* what;
        Qt::Key key;
        bool combined;
    } cases[] = {
        {"Delete", Qt::Key_Delete, false},
        {"Backspace", Qt::Key_Backspace, false},
        {"Backspace, combined window", Qt::Key_Backspace, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(modMain::TempRunsPath).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
        auto emptySecondSpeed = [&c](PointGridWindow& w, int col) {
            GridModel& g = w.Points();
            ASSERT_EQ(g.MaxRows(), 3);
            EXPECT_EQ(w.OkColour(), PointWindows::kOkClear);
            GridView* view = w.PointView();
            ClickCell(view, col, 2);
            QTest::keyClick(view, c.key);
            EXPECT_EQ(OpenEditor(view), nullptr);
            EXPECT_EQ(g.Text(col, 2), "");
            EXPECT_EQ(g.BackColour(col, 2), PointGridRepair::kLightRed);
            EXPECT_EQ(w.OkColour(), PointWindows::kOkMissing);
            // The second's time is no number cell: the key leaves it.
            const int timeCol = c.combined ? C::GpsObd::kTime : C::Gps::kTime;
            ClickCell(view, timeCol, 2);
            QTest::keyClick(view, Qt::Key_Delete);
            EXPECT_FALSE(g.Text(timeCol, 2).isEmpty());
            w.BtnOk->click();
        };
        if (c.combined) {
            ASSERT_TRUE(TestSupport::WriteAll(tmp.file("b.ddf"), CombinedFile(bothPts)));
            modMain::GPSOBDDataPath = tmp.path();
            modMain::GPSOBDFileName = "b";
            modMain::GPSOBDDataReady = true;
            windows.On<frmGPSOBDViewData>([&](frmGPSOBDViewData& w) { emptySecondSpeed(w, C::GpsObd::kObdSpeed); });
            WindowRegistry::ShowModal<frmGPSOBDViewData>();
            EXPECT_TRUE(modMain::GPSOBDDataReady);
            EXPECT_EQ(FeetPerSecond("b-OBD-R07"), (std::vector<int>{44, 0, 44}));
            PointFile f;
            ASSERT_EQ(ReadPointFile(tmp.file("b.ddf"), PointFileKind::GPSOBD, f), ReadStatus::Ok);
            EXPECT_EQ(f.gpsobd.at(1).OBDSpeed, -1.0f);
            EXPECT_EQ(f.gpsobd.at(1).GPSSpeed, 30.0f);
        } else {
            PointFixtures::ChooseGpsFile(tmp, "g", gpsPts);
            modMain::GPSDataReady = true;
            windows.On<frmGPSViewData>([&](frmGPSViewData& w) { emptySecondSpeed(w, C::Gps::kSpeed); });
            WindowRegistry::ShowModal<frmGPSViewData>();
            EXPECT_TRUE(modMain::GPSDataReady);
            EXPECT_EQ(FeetPerSecond("g-R001"), (std::vector<int>{44, 0, 44}));
            EXPECT_EQ(modMain::RunSamples[2].Speed, -1.0f);
            PointFile f;
            ASSERT_EQ(ReadPointFile(tmp.file("g.gd2"), PointFileKind::GPS, f), ReadStatus::Ok);
            EXPECT_EQ(f.gps.at(1).Speed, -1.0f);
        }
    }
}

// Find and Fix All opens each gap's first cell for typing, as Find Next does,
// and then fills the gap: the filled speeds stay on the straight line, to
// the last digit the grid keeps, when the editor closes (at the next gap, or
// on Enter), in the runs and in the rewritten point file. Nothing of the
// fill passes through the editor's one-decimal text.
TEST_F(PointRepairRunTest, FixAllKeepsTheStraightLineWhereTheCellEditorStoodOpen) {
    // 10 mph, two seconds missing, 20 mph; 20 mph, two missing, 30 mph.
    PointFixtures::ChooseGpsFile(tmp, "line", {PointAt(0, 10), PointAt(3, 20), PointAt(4, 20), PointAt(7, 30)});
    // The line as the fill computes it, in single precision.
    auto on = [](float a, float b, int k) { return a + float(k) * ((b - a) / 3.0f); };
    const float line[] = {10, on(10, 20, 1), on(10, 20, 2), 20, 20, on(20, 30, 1), on(20, 30, 2), 30};
    ASSERT_NE(line[1], 13.3f);  // a text of one decimal would not hold it
    modMain::GPSDataReady = true;
    windows.On<frmGPSViewData>([&](frmGPSViewData& w) {
        GridModel& g = w.Points();
        ASSERT_EQ(g.MaxRows(), 8);
        w.btnFindAndFixAll->click();
        // The last gap's first cell may still stand open: Enter closes it.
        if (QLineEdit* editor = OpenEditor(w.vaGPSData)) {
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(OpenEditor(w.vaGPSData), nullptr);
        for (int r = 1; r <= 8; ++r) EXPECT_EQ(g.Value(C::Gps::kSpeed, r), double(line[r - 1])) << r;
        EXPECT_EQ(w.OkColour(), PointWindows::kOkClear);
        w.BtnOk->click();
    });
    WindowRegistry::ShowModal<frmGPSViewData>();
    RunHeader h;
    ASSERT_TRUE(modMain::ReadRunFile(h, modMain::TempRunsPath, "line-R001", true));
    ASSERT_EQ(h.SampleCount, 8);
    PointFile f;
    ASSERT_EQ(ReadPointFile(tmp.file("line.gd2"), PointFileKind::GPS, f), ReadStatus::Ok);
    ASSERT_EQ(f.gps.size(), 8u);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(modMain::RunSamples[std::size_t(k)].Speed, line[k - 1]) << k;
        EXPECT_EQ(f.gps[std::size_t(k - 1)].Speed, line[k - 1]) << k;
    }
}

// A point keeps to its run, whatever its clock said: the runs Ok writes from
// the GPS and the OBD-II window, with their seconds. A point more than an
// hour from the rest of its run costs that point (its second is filled as
// missing), and no other run is cut; a point less than an hour away stays
// in its run. A run number used again later is a run of its own.
TEST_F(PointRepairRunTest, APointKeepsToItsRunWhereverItsClockJumped) {
    constexpr int kHour = 3600;
    const std::vector<GPSPoint> first = Drive(1, 8, 0, 60), second = Drive(2, 10, 0, 60);
    struct Case {
        const char* what;
        std::vector<GPSPoint> points;
        QStringList runs;
    } cases[] = {
        {"a point of run 1 two hours ahead, inside run 2", Jumped(first, 30, 2 * kHour) + second,
         {"trip-R001 60", "trip-R002 60"}},
        {"a point of run 2 two hours back, inside run 1", first + Jumped(second, 30, -2 * kHour),
         {"trip-R001 60", "trip-R002 60"}},
        {"a point of run 2 two hours back, before the rest of its run",
         first + Jumped(Drive(2, 11, 0, 60), 30, -2 * kHour), {"trip-R001 60", "trip-R002 60"}},
        {"two points of run 1 a day ahead, after every run",
         Jumped(Jumped(Drive(1, 8, 0, 300), 10, 24 * kHour), 279, 24 * kHour) + second,
         {"trip-R001 300", "trip-R002 60"}},
        {"a point of run 1 half an hour ahead stays, leaving a gap",
         Jumped(first, 30, kHour / 2) + second, {"trip-R001 1831", "trip-R002 60"}},
        {"run 1 driven again hours later", first + Drive(2, 9, 0, 60) + Drive(1, 14, 0, 60),
         {"trip-R001 60", "trip-R001-2 60", "trip-R002 60"}},
        {"a run of three hours", Drive(1, 8, 0, 3 * kHour) + Drive(2, 12, 0, 60),
         {"trip-R001 10800", "trip-R002 60"}},
    };
    for (const bool gps : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(gps ? "GPS: " : "OBD-II: ") + c.what);
            QDir(modMain::TempRunsPath).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
            auto ok = [](PointGridWindow& w) { w.BtnOk->click(); };
            if (gps) {
                PointFixtures::ChooseGpsFile(tmp, "trip", c.points);
                modMain::GPSDataReady = true;
                windows.On<frmGPSViewData>(ok);
                WindowRegistry::ShowModal<frmGPSViewData>();
            } else {
                std::vector<OBDPoint> pts;
                for (const GPSPoint& p : c.points) {
                    OBDPoint o = ObdAt(0, p.Speed);
                    o.Run = p.Run;
                    o.DateTime = p.DateTime;
                    pts.push_back(o);
                }
                ASSERT_TRUE(TestSupport::WriteAll(tmp.file("trip.odf"), ObdFile(pts)));
                modMain::OBDDataPath = tmp.path();
                modMain::OBDFileName = "trip";
                modMain::OBDFileExt = ".odf";
                modMain::OBDFromPDA = false;
                modMain::OBDDataReady = true;
                windows.On<frmOBDViewData>(ok);
                WindowRegistry::ShowModal<frmOBDViewData>();
            }
            EXPECT_EQ(RunsWritten(), c.runs);
        }
    }
}

namespace {

constexpr int kHour = 3600;

// `count` points of run `run` from `start` seconds past midnight on
// 3/3/2007, one a second, at `mph`.
std::vector<GPSPoint> DriveFrom(std::int16_t run, int start, int count, float mph = 30) {
    std::vector<GPSPoint> pts;
    for (int s = 0; s < count; ++s) {
        GPSPoint p = PointAt(0, mph);
        p.Run = run;
        p.DateTime = DateSerial(2007, 3, 3) + (start + s) / 86400.0;
        pts.push_back(p);
    }
    return pts;
}

constexpr int At8 = 8 * kHour;

// The run files in the temporary runs folder as "name seconds feet" (the
// feet of every second added up), in the order of their texts.
QStringList RunsWithFeet() {
    QStringList runs;
    for (const QString& file : QDir(modMain::TempRunsPath).entryList({"*.rd2"}, QDir::Files, QDir::Name)) {
        const QString name = file.chopped(4);
        const std::vector<int> feet = FeetPerSecond(name);
        runs << QStringLiteral("%1 %2 %3").arg(name).arg(feet.size()).arg(std::accumulate(feet.begin(), feet.end(), 0));
    }
    runs.sort();
    return runs;
}

// "name seconds feet" of a run of `seconds` seconds, `logged` of them at 30
// mph (44 feet) and the others filled as missing (0 feet).
QString RunLine(const QString& name, int seconds, int logged) {
    return QStringLiteral("%1 %2 %3").arg(name).arg(seconds).arg(logged * 44);
}

// The points (GPS points; in the OBD-II window each as an OBD-II point of
// its run, time and speed) opened in the GPS or the OBD-II window from a
// laptop point file named "trip", `during` run in the window, then Ok.
// Returns the number of points in the point file Ok wrote.
template <class During>
int OkInWindow(PointRepairRunTest& t, bool gps, const std::vector<GPSPoint>& points, const During& during) {
    QDir(modMain::TempRunsPath).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(modMain::TempRunsPath));
    t.prompts.log.clear();
    auto ok = [&](PointGridWindow& w) {
        during(w);
        w.BtnOk->click();
    };
    PointFile f;
    if (gps) {
        PointFixtures::ChooseGpsFile(t.tmp, "trip", points);
        modMain::GPSDataReady = true;
        t.windows.On<frmGPSViewData>(ok);
        WindowRegistry::ShowModal<frmGPSViewData>();
        EXPECT_TRUE(modMain::GPSDataReady);
        EXPECT_EQ(ReadPointFile(t.tmp.file("trip.gd2"), PointFileKind::GPS, f), ReadStatus::Ok);
        return static_cast<int>(f.gps.size());
    }
    std::vector<OBDPoint> pts;
    for (const GPSPoint& p : points) {
        OBDPoint o = ObdAt(0, p.Speed);
        o.Run = p.Run;
        o.DateTime = p.DateTime;
        pts.push_back(o);
    }
    EXPECT_TRUE(TestSupport::WriteAll(t.tmp.file("trip.odf"), ObdFile(pts)));
    modMain::OBDDataPath = t.tmp.path();
    modMain::OBDFileName = "trip";
    modMain::OBDFileExt = ".odf";
    modMain::OBDFromPDA = false;
    modMain::OBDDataReady = true;
    t.windows.On<frmOBDViewData>(ok);
    WindowRegistry::ShowModal<frmOBDViewData>();
    EXPECT_TRUE(modMain::OBDDataReady);
    EXPECT_EQ(ReadPointFile(t.tmp.file("trip.odf"), PointFileKind::OBD, f), ReadStatus::Ok);
    return static_cast<int>(f.obd.size());
}

int OkInWindow(PointRepairRunTest& t, bool gps, const std::vector<GPSPoint>& points) {
    return OkInWindow(t, gps, points, [](PointGridWindow&) {});
}

}  // namespace

// A break in logging keeps both drives: a run number whose points step by
// more than an hour (3,601 seconds) and go on from there is two runs, with
// nothing filled between them and no point left out; two stretches of one
// number are two runs even where the sort sets them side by side. A step
// of 3,601 seconds, and a pause of half an hour, are still filled. The runs
// Ok writes from the GPS and the OBD-II window (names, seconds, feet), the
// point file it rewrites (every row), and no message on opening.
TEST_F(PointRepairRunTest, ABreakInLoggingKeepsBothDrives) {
    struct Case {
        const char* what;
        std::vector<GPSPoint> points;
        QStringList runs;
        int rows;  // in the rewritten point file
    };
    const Case cases[] = {
        {"a run number again hours later, nothing between",
         DriveFrom(1, At8, 300) + DriveFrom(1, 12 * kHour, 200),
         {RunLine("trip-R001", 300, 300), RunLine("trip-R001-2", 200, 200)}, 500},
        {"a 70-minute pause inside a run of 4,800 points",
         DriveFrom(1, At8, 3000) + DriveFrom(1, At8 + 2999 + 70 * 60 + 1, 1800),
         {RunLine("trip-R001", 3000, 3000), RunLine("trip-R001-2", 1800, 1800)}, 4800},
        {"a clock that steps two hours ahead for the last part of a run",
         DriveFrom(1, At8, 600) + DriveFrom(1, At8 + 600 + 2 * kHour, 140),
         {RunLine("trip-R001", 600, 600), RunLine("trip-R001-2", 140, 140)}, 740},
        {"run numbers 1, 2, 1 out of time order",
         DriveFrom(1, At8, 60) + DriveFrom(2, 15 * kHour, 60) + DriveFrom(1, 12 * kHour, 60),
         {RunLine("trip-R001", 60, 60), RunLine("trip-R001-2", 60, 60), RunLine("trip-R002", 60, 60)}, 180},
        {"run numbers 1, 2, 1, the second run 1 half an hour after the first",
         DriveFrom(1, At8, 60) + DriveFrom(2, 15 * kHour, 60) + DriveFrom(1, At8 + 59 + 1800, 60),
         {RunLine("trip-R001", 60, 60), RunLine("trip-R001-2", 60, 60), RunLine("trip-R002", 60, 60)}, 180},
        {"a half-hour pause inside one stretch is filled",
         DriveFrom(1, At8, 60) + DriveFrom(1, At8 + 59 + 1800, 60), {RunLine("trip-R001", 60 + 1799 + 60, 120)},
         1919},
        {"a step of 3,601 seconds is filled", DriveFrom(1, At8, 60) + DriveFrom(1, At8 + 59 + 3601, 60),
         {RunLine("trip-R001", 60 + 3600 + 60, 120)}, 3720},
        {"a step of 3,602 seconds is two runs", DriveFrom(1, At8, 60) + DriveFrom(1, At8 + 59 + 3602, 60),
         {RunLine("trip-R001", 60, 60), RunLine("trip-R001-2", 60, 60)}, 120},
        {"a stretch of two points two hours apart",
         DriveFrom(1, At8, 1) + DriveFrom(1, At8 + 2 * kHour, 1) + DriveFrom(2, 12 * kHour, 60),
         {RunLine("trip-R001", 1, 1), RunLine("trip-R001-2", 1, 1), RunLine("trip-R002", 60, 60)}, 62},
    };
    for (const bool gps : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(gps ? "GPS: " : "OBD-II: ") + c.what);
            const int rows = OkInWindow(*this, gps, c.points);
            EXPECT_EQ(RunsWithFeet(), c.runs);
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(prompts.Texts(), QStringList());
        }
    }
}

// Two runs of one number that the sort sets side by side stay two: the
// run bands change colour where the second begins, Find and Fix All fills
// nothing across it, Delete Row on its first row leaves the next row to
// begin it, and Ok writes two runs.
TEST_F(PointRepairRunTest, TwoRunsOfOneNumberSideBySideStayTwo) {
    // Run 1 at 08:00, run 2 at 15:00, run 1 again at 08:31, each 60 s; the
    // speeds of the first run's last three seconds and of the third's first
    // three are missing: a gap of six rows across the start of a run, which
    // Find and Fix All fills as any other.
    std::vector<GPSPoint> first = DriveFrom(1, At8, 60), third = DriveFrom(1, At8 + 31 * 60, 60);
    for (int s : {57, 58, 59}) first[std::size_t(s)].Speed = -1;
    for (int s : {0, 1, 2}) third[std::size_t(s)].Speed = -1;
    const std::vector<GPSPoint> points = first + DriveFrom(2, 15 * kHour, 60) + third;
    for (const bool gps : {true, false}) {
        SCOPED_TRACE(gps ? "GPS" : "OBD-II");
        const int rows = OkInWindow(*this, gps, points, [&](PointGridWindow& w) {
            GridModel& g = w.Points();
            ASSERT_EQ(g.MaxRows(), 180);
            EXPECT_EQ(g.Text(C::Gps::kRun, 61), "1");
            EXPECT_EQ(g.Text(C::Gps::kTime, 60) + " " + g.Text(C::Gps::kTime, 61), "08:00:59 08:31:00");
            EXPECT_EQ(g.BackColour(C::Gps::kRun, 60), PointGridRepair::kLightYellow);
            EXPECT_EQ(g.BackColour(C::Gps::kRun, 61), PointGridRepair::kLightCyan);
            EXPECT_EQ(g.BackColour(C::Gps::kRun, 121), PointGridRepair::kLightYellow);
            const C::PointGrid kind = gps ? C::PointGrid::Gps : C::PointGrid::Obd;
            w.btnFindAndFixAll->click();
            for (int r : {58, 59, 60, 61, 62, 63}) EXPECT_EQ(g.Value(C::Gps::kSpeed, r), 30) << r;
            EXPECT_TRUE(PointGridRepair::StartsRun(g, kind, 61));
            EXPECT_FALSE(PointGridRepair::StartsRun(g, kind, 62));
            g.SetActiveCell(C::Gps::kSpeed, 61);
            w.btnDeleteRow->click();
            EXPECT_EQ(g.Text(C::Gps::kTime, 61), "08:31:01");
            EXPECT_TRUE(PointGridRepair::StartsRun(g, kind, 61));
        });
        EXPECT_EQ(RunsWithFeet(), QStringList({RunLine("trip-R001", 60, 60), RunLine("trip-R001-2", 59, 59),
                                               RunLine("trip-R002", 60, 60)}));
        EXPECT_EQ(rows, 179);
    }
}

// A wrong clock reading is judged by the points logged around it: a single
// point, or a block of two or three, more than an hour from the points
// before and after it, or a point at a run's end more than an hour from the
// rest, is left out, and only it (its second is filled as missing); the
// run keeps every other point and nothing else is cut. Of two points on one
// second, the one whose neighbours agree with its time stays. The runs Ok
// writes from the GPS and the OBD-II window, the rewritten point file, and
// the opening message's count.
TEST_F(PointRepairRunTest, AWrongClockReadingCostsOnlyItsOwnPoint) {
    constexpr int kDay = 24 * kHour;
    const std::vector<GPSPoint> run1 = DriveFrom(1, At8, 300), run2 = DriveFrom(2, 10 * kHour, 60);
    auto jumped = [](std::vector<GPSPoint> pts, std::initializer_list<std::size_t> at, int seconds) {
        for (std::size_t i : at) pts.at(i) = Jumped(pts, i, seconds).at(i);
        return pts;
    };
    // A 3-hour run with its point 1000 two hours ahead, on a second it
    // logged itself, at 60 mph.
    std::vector<GPSPoint> long1 = jumped(DriveFrom(1, At8, 3 * kHour), {1000}, 2 * kHour);
    long1[1000].Speed = 60;
    // A point half a minute ahead, on a second of its own run, at 60 mph.
    std::vector<GPSPoint> early = jumped(run1, {100}, 30);
    early[100].Speed = 60;
    const QString r2 = RunLine("trip-R002", 60, 60);
    struct Case {
        const char* what;
        std::vector<GPSPoint> points;
        QStringList runs;
        long long wrong, repeated;
    };
    const Case cases[] = {
        {"two hours ahead inside its run", jumped(run1, {150}, 2 * kHour) + run2,
         {RunLine("trip-R001", 300, 299), r2}, 1, 0},
        {"two hours back inside its run", jumped(run1, {150}, -2 * kHour) + run2,
         {RunLine("trip-R001", 300, 299), r2}, 1, 0},
        {"a day ahead inside its run", jumped(run1, {150}, kDay) + run2, {RunLine("trip-R001", 300, 299), r2}, 1, 0},
        {"two hours ahead, first in its run", jumped(run1, {0}, 2 * kHour) + run2,
         {RunLine("trip-R001", 299, 299), r2}, 1, 0},
        {"two hours back, first in its run", jumped(run1, {0}, -2 * kHour) + run2,
         {RunLine("trip-R001", 299, 299), r2}, 1, 0},
        {"a day ahead, last in its run", jumped(run1, {299}, kDay) + run2, {RunLine("trip-R001", 299, 299), r2}, 1, 0},
        {"two hours back, last in its run", jumped(run1, {299}, -2 * kHour) + run2,
         {RunLine("trip-R001", 299, 299), r2}, 1, 0},
        {"two points side by side", jumped(run1, {150, 151}, 2 * kHour) + run2, {RunLine("trip-R001", 300, 298), r2},
         2, 0},
        {"three points side by side", jumped(run1, {150, 151, 152}, 2 * kHour) + run2,
         {RunLine("trip-R001", 300, 297), r2}, 3, 0},
        {"two points a day ahead, six points apart", jumped(run1, {150, 156}, kDay) + run2,
         {RunLine("trip-R001", 300, 298), r2}, 2, 0},
        {"a glitch right after a break", run1 + jumped(DriveFrom(1, 12 * kHour, 200), {1}, 2 * kHour) + run2,
         {RunLine("trip-R001", 300, 300), RunLine("trip-R001-2", 200, 199), r2}, 1, 0},
        {"a glitch first after a break", run1 + jumped(DriveFrom(1, 12 * kHour, 200), {0}, 2 * kHour) + run2,
         {RunLine("trip-R001", 300, 300), RunLine("trip-R001-2", 199, 199), r2}, 1, 0},
        {"a glitch inside its own three-hour run, on a second it logged", long1,
         {RunLine("trip-R001", 3 * kHour, 3 * kHour - 1)}, 1, 0},
        {"half a minute ahead, on a second its run logged", early + run2, {RunLine("trip-R001", 300, 299), r2}, 0, 1},
    };
    for (const bool gps : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(gps ? "GPS: " : "OBD-II: ") + c.what);
            const int rows = OkInWindow(*this, gps, c.points, [&](PointGridWindow& w) {
                EXPECT_EQ(w.LeftOut.wrongClock.count, c.wrong);
                EXPECT_EQ(w.LeftOut.repeatedSecond.count, c.repeated);
            });
            EXPECT_EQ(RunsWithFeet(), c.runs);
            int seconds = 0;
            for (const QString& run : c.runs) seconds += run.section(' ', 1, 1).toInt();
            EXPECT_EQ(rows, seconds);
            // The one message on opening counts them.
            ASSERT_EQ(prompts.Texts().size(), 1);
            const QString count = QString::number(c.wrong + c.repeated);
            EXPECT_TRUE(prompts.LastText().startsWith(count + (c.wrong + c.repeated == 1 ? " point was left out as "
                                                                                        : " points were left out as ")))
                << prompts.LastText().toStdString();
            EXPECT_TRUE(prompts.LastText().endsWith("(run 1)."));
        }
    }
    // The logged point of a second a wrong reading claimed is the one kept.
    OkInWindow(*this, true, long1);
    EXPECT_EQ(FeetPerSecond("trip-R001").at(2 * kHour + 1000), 44);
    EXPECT_EQ(FeetPerSecond("trip-R001").at(1000), 0);
    OkInWindow(*this, true, early);
    EXPECT_EQ(FeetPerSecond("trip-R001").at(130), 44);
}

// The opening message: the points left out and why, with the runs they
// belonged to, in the words given; nothing when nothing was left out.
TEST_F(PointRepairRunTest, TheOpeningMessageCountsThePointsLeftOutWithTheirRuns) {
    const std::vector<GPSPoint> points = Jumped(DriveFrom(3, At8, 60), 30, 2 * kHour) +
                                         DriveFrom(5, 9 * kHour, 60) +
                                         Jumped(DriveFrom(7, 10 * kHour, 60), 20, -2 * kHour);
    OkInWindow(*this, true, points);
    ASSERT_EQ(prompts.Texts(),
              QStringList{"2 points were left out as wrong clock readings: their times lie more than an hour "
                          "from the points logged before and after them (runs 3 and 7)."});
    EXPECT_EQ(prompts.log.back().icon, Prompts::Icon::Exclamation);

    std::vector<GPSPoint> twice = DriveFrom(4, At8, 60);
    twice.insert(twice.begin() + 10, twice[10]);
    OkInWindow(*this, true, twice);
    EXPECT_EQ(prompts.Texts(), QStringList{"1 point was left out as a repeated second: another point of its "
                                           "run was logged in the same second (run 4)."});
    OkInWindow(*this, true, DriveFrom(4, At8, 60));
    EXPECT_EQ(prompts.Texts(), QStringList());
}

// The combined window puts its points in order as the GPS window does and
// keeps the same rules: run numbers 1, 2, 1 hours apart are three runs; a
// repeated second costs that point and the pass goes on (a later gap is
// still filled); a point two hours ahead costs only itself; a gap of more
// than an hour ends a run. Both sets of runs Ok writes ("-OBD" and "-GPS"),
// the rewritten point file and the opening message.
TEST_F(PointRepairRunTest, TheCombinedWindowFollowsTheSameRules) {
    auto drive = [](std::int16_t run, int start, int count) {
        std::vector<GPSOBDPoint> pts;
        for (int s = 0; s < count; ++s) {
            GPSOBDPoint p = CombinedAt(0, 30, 30);
            p.Run = run;
            p.Time = (start + s) / 86400.0;
            pts.push_back(p);
        }
        return pts;
    };
    auto join = [](std::vector<std::vector<GPSOBDPoint>> parts) {
        std::vector<GPSOBDPoint> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    std::vector<GPSOBDPoint> repeated = drive(7, 16 * kHour, 300);
    repeated.insert(repeated.begin() + 100, repeated[100]);
    std::vector<GPSOBDPoint> gap = drive(8, 17 * kHour, 210);
    gap.erase(gap.begin() + 100, gap.begin() + 110);
    std::vector<GPSOBDPoint> glitch = drive(9, 18 * kHour, 300);
    glitch[50].Time += 2 * kHour / 86400.0;
    const std::vector<GPSOBDPoint> points =
        join({drive(1, 6 * kHour, 60), drive(2, 14 * kHour, 60), drive(1, 9 * kHour, 60), repeated, gap, glitch,
              drive(10, 19 * kHour, 60), drive(10, 20 * kHour + 30 * 60, 60)});
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Trip.ddf"), CombinedFile(points)));
    modMain::GPSOBDDataPath = tmp.path();
    modMain::GPSOBDFileName = "Trip";
    modMain::GPSOBDDataReady = true;
    windows.On<frmGPSOBDViewData>([](frmGPSOBDViewData& w) { w.BtnOk->click(); });
    WindowRegistry::ShowModal<frmGPSOBDViewData>();
    EXPECT_TRUE(modMain::GPSOBDDataReady);

    QStringList runs;
    for (const char* speed : {"OBD", "GPS"}) {
        const QString base = QStringLiteral("Trip-%1-R").arg(QLatin1String(speed));
        runs << RunLine(base + "01", 60, 60) << RunLine(base + "01-2", 60, 60) << RunLine(base + "02", 60, 60)
             << RunLine(base + "07", 300, 300) << RunLine(base + "08", 210, 200)
             << RunLine(base + "09", 300, 299) << RunLine(base + "10", 60, 60)
             << RunLine(base + "10-2", 60, 60);
    }
    runs.sort();
    EXPECT_EQ(RunsWithFeet(), runs);
    PointFile f;
    ASSERT_EQ(ReadPointFile(tmp.file("Trip.ddf"), PointFileKind::GPSOBD, f), ReadStatus::Ok);
    EXPECT_EQ(f.gpsobd.size(), 3 * 60u + 300 + 210 + 300 + 2 * 60);
    EXPECT_EQ(prompts.Texts(),
              QStringList{"1 point was left out as a wrong clock reading: its time lies more than an hour "
                          "from the points logged before and after it (run 9).\n"
                          "1 point was left out as a repeated second: another point of its run was logged "
                          "in the same second (run 7)."});
}

namespace {

// Opens the point file Ok last wrote ("trip") again in the GPS or the OBD-II
// window and presses Ok. Returns the number of points in the point file Ok
// then wrote.
int ReopenAndOk(PointRepairRunTest& t, bool gps) {
    QDir(modMain::TempRunsPath).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(modMain::TempRunsPath));
    t.prompts.log.clear();
    auto ok = [](PointGridWindow& w) { w.BtnOk->click(); };
    PointFile f;
    if (gps) {
        modMain::GPSDataReady = true;
        t.windows.On<frmGPSViewData>(ok);
        WindowRegistry::ShowModal<frmGPSViewData>();
        EXPECT_EQ(ReadPointFile(t.tmp.file("trip.gd2"), PointFileKind::GPS, f), ReadStatus::Ok);
        return static_cast<int>(f.gps.size());
    }
    modMain::OBDDataReady = true;
    t.windows.On<frmOBDViewData>(ok);
    WindowRegistry::ShowModal<frmOBDViewData>();
    EXPECT_EQ(ReadPointFile(t.tmp.file("trip.odf"), PointFileKind::OBD, f), ReadStatus::Ok);
    return static_cast<int>(f.obd.size());
}

}  // namespace

// The point file Ok rewrites reads again as the runs Ok wrote: two runs of
// one number that the grid sets side by side (a second drive of run 1 half
// an hour after the first, a short one hours later, one whose times overlap
// the first's) stay two runs when the file is opened again, with no point
// left out and nothing filled between them. Ok from the GPS and the OBD-II
// window, then Ok again on the rewritten file: the same runs (names,
// seconds, feet), the same points, and no message either time.
TEST_F(PointRepairRunTest, TheRewrittenPointFileReadsAgainAsTheSameRuns) {
    struct Case {
        const char* what;
        std::vector<GPSPoint> points;
        QStringList runs;
        int rows;
    };
    const Case cases[] = {
        {"run numbers 1, 2, 1, the second run 1 half an hour after the first",
         DriveFrom(1, At8, 300) + DriveFrom(2, 9 * kHour, 60) + DriveFrom(1, At8 + 35 * 60, 300),
         {RunLine("trip-R001", 300, 300), RunLine("trip-R001-2", 300, 300), RunLine("trip-R002", 60, 60)}, 660},
        {"run numbers 1, 2, 1, the second run 1 five points four hours later",
         DriveFrom(1, At8, 300) + DriveFrom(2, 15 * kHour, 60) + DriveFrom(1, 12 * kHour, 5),
         {RunLine("trip-R001", 300, 300), RunLine("trip-R001-2", 5, 5), RunLine("trip-R002", 60, 60)}, 365},
        {"run numbers 1, 2, 1, the second run 1 overlapping the first",
         DriveFrom(1, At8, 300) + DriveFrom(2, 9 * kHour, 60) + DriveFrom(1, At8 + 200, 300),
         {RunLine("trip-R001", 300, 300), RunLine("trip-R001-2", 300, 300), RunLine("trip-R002", 60, 60)}, 660},
        {"run numbers 1, 2, 1, 3, 1, each run 1 ten minutes after the one before",
         DriveFrom(1, At8, 60) + DriveFrom(2, 9 * kHour, 60) + DriveFrom(1, At8 + 10 * 60, 60) +
             DriveFrom(3, 10 * kHour, 60) + DriveFrom(1, At8 + 20 * 60, 60),
         {RunLine("trip-R001", 60, 60), RunLine("trip-R001-2", 60, 60), RunLine("trip-R001-a", 60, 60),
          RunLine("trip-R002", 60, 60), RunLine("trip-R003", 60, 60)},
         300},
    };
    for (const bool gps : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(gps ? "GPS: " : "OBD-II: ") + c.what);
            EXPECT_EQ(OkInWindow(*this, gps, c.points), c.rows);
            EXPECT_EQ(RunsWithFeet(), c.runs);
            EXPECT_EQ(prompts.Texts(), QStringList());
            EXPECT_EQ(ReopenAndOk(*this, gps), c.rows);
            EXPECT_EQ(RunsWithFeet(), c.runs);
            EXPECT_EQ(prompts.Texts(), QStringList());
        }
    }
}

// The combined window's rewrite likewise: two runs of number 1 half an hour
// apart, with run 2 between them in the file, are three runs when the
// rewritten file is opened again, also where the only run that can go
// between them in the file without changing the days of its times of day
// is the one before them (run 3 twelve and a half hours after them).
TEST_F(PointRepairRunTest, TheRewrittenCombinedFileReadsAgainAsTheSameRuns) {
    struct Drive {
        int run, start;
    };
    struct Case {
        const char* what;
        std::vector<Drive> drives;
        std::vector<const char*> runs;
    };
    const Case cases[] = {
        {"run 2 after them", {{1, 8 * kHour}, {2, 9 * kHour}, {1, 8 * kHour + 35 * 60}}, {"01", "01-2", "02"}},
        {"run 2 before them, run 3 in the evening",
         {{1, 8 * kHour}, {2, 7 * kHour}, {1, 8 * kHour + 35 * 60}, {3, 21 * kHour}},
         {"01", "01-2", "02", "03"}},
    };
    modMain::GPSOBDDataPath = tmp.path();
    modMain::GPSOBDFileName = "Trip";
    for (const Case& c : cases) {
        std::vector<GPSOBDPoint> points;
        for (const Drive& d : c.drives) {
            for (int s = 0; s < 120; ++s) {
                GPSOBDPoint p = CombinedAt(0, 30, 30);
                p.Run = static_cast<std::int16_t>(d.run);
                p.Time = (d.start + s) / 86400.0;
                points.push_back(p);
            }
        }
        ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Trip.ddf"), CombinedFile(points)));
        QStringList runs;
        for (const char* speed : {"OBD", "GPS"})
            for (const char* run : c.runs)
                runs << RunLine(QStringLiteral("Trip-%1-R%2").arg(QLatin1String(speed), QLatin1String(run)), 120, 120);
        runs.sort();
        for (const char* round : {"first Ok", "Ok on the rewritten file"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + round);
            QDir(modMain::TempRunsPath).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
            prompts.log.clear();
            modMain::GPSOBDDataReady = true;
            windows.On<frmGPSOBDViewData>([](frmGPSOBDViewData& w) { w.BtnOk->click(); });
            WindowRegistry::ShowModal<frmGPSOBDViewData>();
            EXPECT_TRUE(modMain::GPSOBDDataReady);
            EXPECT_EQ(RunsWithFeet(), runs);
            EXPECT_EQ(prompts.Texts(), QStringList());
            PointFile f;
            ASSERT_EQ(ReadPointFile(tmp.file("Trip.ddf"), PointFileKind::GPSOBD, f), ReadStatus::Ok);
            EXPECT_EQ(f.gpsobd.size(), points.size());
        }
    }
}

// Delete Row on the last row of a run that stood between two drives of
// one number leaves them side by side: they stay two runs (the bands
// change colour where the second begins, Ok writes two), and the rewritten
// file opened again gives the same runs.
TEST_F(PointRepairRunTest, DeletingTheRunBetweenTwoDrivesOfOneNumberKeepsThemTwo) {
    // Run 1 at 08:00, run 2 one point at 08:20, run 1 again at 08:35, run 3
    // at 09:00, its tenth speed missing.
    std::vector<GPSPoint> points = DriveFrom(1, At8, 60) + DriveFrom(2, At8 + 20 * 60, 1) +
                                   DriveFrom(1, At8 + 35 * 60, 60) + DriveFrom(3, 9 * kHour, 60);
    points[130].Speed = -1;
    const QStringList runs{RunLine("trip-R001", 60, 60), RunLine("trip-R001-2", 60, 60),
                           RunLine("trip-R003", 60, 59)};
    for (const bool gps : {true, false}) {
        SCOPED_TRACE(gps ? "GPS" : "OBD-II");
        const int rows = OkInWindow(*this, gps, points, [&](PointGridWindow& w) {
            GridModel& g = w.Points();
            ASSERT_EQ(g.MaxRows(), 181);
            EXPECT_EQ(g.Text(C::Gps::kRun, 61), "2");
            ClickCell(w.PointView(), C::Gps::kSpeed, 61);
            w.btnDeleteRow->click();
            ASSERT_EQ(g.MaxRows(), 180);
            EXPECT_EQ(g.Text(C::Gps::kRun, 61) + " " + g.Text(C::Gps::kTime, 61), "1 08:35:00");
            EXPECT_TRUE(PointGridRepair::StartsRun(g, gps ? C::PointGrid::Gps : C::PointGrid::Obd, 61));
            // The bands change colour where each run begins, whole rows; a
            // missing speed stays marked.
            for (int r : {61, 121}) {
                EXPECT_NE(g.BackColour(C::Gps::kRun, r), g.BackColour(C::Gps::kRun, r - 1)) << r;
                EXPECT_EQ(g.BackColour(C::Gps::kTime, r), g.BackColour(C::Gps::kRun, r)) << r;
            }
            EXPECT_EQ(g.BackColour(C::Gps::kSpeed, 130), PointGridRepair::kLightRed);
            EXPECT_NE(g.BackColour(C::Gps::kTime, 130), PointGridRepair::kLightRed);
        });
        EXPECT_EQ(RunsWithFeet(), runs);
        EXPECT_EQ(rows, 180);
        EXPECT_EQ(ReopenAndOk(*this, gps), 180);
        EXPECT_EQ(RunsWithFeet(), runs);
        EXPECT_EQ(prompts.Texts(), QStringList());
    }
}
