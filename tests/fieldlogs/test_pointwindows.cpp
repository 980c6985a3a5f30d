// The point windows: layout by screen width, activation, export, Cancel,
// closing, Help and the combined window's "H" key.

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/frmLaptopSelect.h"
#include "fieldlogs/frmGPSOBDViewData.h"
#include "fieldlogs/frmGPSPDASelect.h"
#include "fieldlogs/frmGPSViewData.h"
#include "fieldlogs/frmOBDViewData.h"
#include "platform/HandheldDb.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/SpreadsheetExport.h"
#include "platform/WindowRegistry.h"
#include "tests/fieldlogs/DamagedMdb.h"
#include "tests/fieldlogs/PointFixtures.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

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
        PointFixtures::ChooseGpsFile(tmp, name, pts);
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

// The Date and Time cells read whole at any row count: an hour of points
// (more rows than the grid measures one by one) still shows every date and
// every second.
TEST_F(PointWindowTest, DatesAndTimesReadWholeInALongGrid) {
    for (const int rows : {20, 3600}) {
        SCOPED_TRACE(rows);
        std::vector<GPSPoint> pts;
        for (int s = 0; s < rows; ++s) {
            GPSPoint p = At(1, 23, 0, 0);
            p.DateTime = DateSerial(2026, 12, 31) + TimeSerial(23, 0, 0) + s / 86400.0;
            pts.push_back(p);
        }
        WriteGpsFile("hour", pts);
        ASSERT_TRUE(WindowRegistry::Load<frmGPSViewData>());
        auto& w = WindowRegistry::Get<frmGPSViewData>();
        ASSERT_TRUE(w.Form_Activate());
        ASSERT_EQ(w.Points().MaxRows(), rows);
        GridView* view = w.vaGPSData;
        // The room a cell leaves for its text, as the item views draw it.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QFontMetrics fm(view->font());
        // The last row: 12/31/2026 and, in the long grid, 23:59:59.
        for (const int col : {C::Gps::kDate, C::Gps::kTime}) {
            const QString text = w.Points().Text(col, rows);
            EXPECT_LE(fm.horizontalAdvance(text), view->columnWidth(col - 1) - 2 * margin) << col;
        }
        WindowRegistry::DestroyAll();
    }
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

// Every source that gives no point says so at Select in its real chooser,
// which stays open, so another source can be chosen at once (Cancel then
// ends the flow as usual): an empty point file, a picture renamed as one, a
// point file whose first record has run 0 (a run of 0 ends a file's data)
// and a handheld database without records, for each of the three point
// windows. A window opened on such a source all the same (the file changed
// since) says so too and closes as Cancel does: an empty grid has nothing
// to repair or convert.
TEST_F(PointWindowTest, EverySourceThatGivesNoPointSaysSoAndCloses) {
    PointFiles::PointFilePrefix pre;
    pre.MajorVersion = 2;
    pre.DataDate = DateSerial(2007, 3, 3);
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + QByteArray(2000, '\0');
    OBDPoint obd;
    obd.DateTime = DateSerial(2007, 3, 3) + TimeSerial(8, 0, 0);
    OBDPoint obdRun1 = obd;
    obdRun1.Run = 1;
    GPSOBDPoint both;
    GPSOBDPoint bothRun1 = both;
    bothRun1.Run = 1;
    enum class Window { Gps, Obd, Combined };
    struct Case {
        const char* what;
        Window window;
        QString file;
        QByteArray bytes;
        bool handheld;
    };
    const Case cases[] = {
        {"an empty file", Window::Gps, "empty.gd2", QByteArray(), false},
        {"a picture renamed", Window::Gps, "pic.gd2", picture, false},
        {"a first record of run 0", Window::Gps, "trip.gd2",
         BuildGpsFile(pre, {}, {At(0, 8, 0, 0), At(1, 8, 0, 1), At(1, 8, 0, 2)}), false},
        {"a handheld database without records", Window::Gps, "GPSData.pdb", QByteArray(), true},
        {"OBD-II: a picture renamed", Window::Obd, "pic.od2", picture, false},
        {"OBD-II: a first record of run 0", Window::Obd, "trip.od2",
         BuildObdFile(pre, {}, {obd, obdRun1}), false},
        {"combined: an empty file", Window::Combined, "empty.ddf", QByteArray(), false},
        {"combined: a picture renamed", Window::Combined, "pic.ddf", picture, false},
        {"combined: a first record of run 0", Window::Combined, "trip.ddf",
         BuildGpsObdFile(pre, {}, {both, bothRun1}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempFolder field;
        if (c.handheld) {
            ASSERT_TRUE(HandheldDb::WritePdb(field.file(c.file), "GPSData",
                                             {HandheldDb::FieldType::Date, HandheldDb::FieldType::Long}, {}));
        } else {
            ASSERT_TRUE(TestSupport::WriteAll(field.file(c.file), c.bytes));
        }
        const QString name = c.file.left(c.file.size() - 4);
        const QString ext = c.file.right(4);
        const QString said = (c.handheld ? "The database " : "The point file ") + field.file(c.file) +
                             (c.bytes.isEmpty() && !c.handheld ? " holds no points (it is shorter than 320 bytes)."
                                                               : " holds no points.");
        modMain::FieldDataPath = field.path();
        modMain::GPSFromPDA = c.handheld;
        modMain::PDAFileIsPDB = c.handheld;
        modMain::GPSDataReady = modMain::OBDDataReady = modMain::GPSOBDDataReady = false;
        bool& ready = c.window == Window::Gps   ? modMain::GPSDataReady
                      : c.window == Window::Obd ? modMain::OBDDataReady
                                                : modMain::GPSOBDDataReady;
        prompts.log.clear();
        prompts.defaultAnswer = Prompts::Answer::No;  // the handheld chooser's offer to copy
        WindowRegistry::ScriptedWindows windows;
        // Select in the chooser: the source is named, and the chooser stays
        // open with its list until Cancel.
        auto select = [&](QDialog& w, GridView* list, QPushButton* selectButton, QPushButton* cancel) {
            ASSERT_EQ(list->Model().MaxRows(), 1) << w.windowTitle().toStdString();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->Model().index(0, 0)).center());
            prompts.log.clear();
            selectButton->click();
            EXPECT_EQ(prompts.Texts(), QStringList{said});
            if (!prompts.log.empty()) {
                EXPECT_EQ(prompts.log.back().icon, Prompts::Icon::Exclamation);
            }
            EXPECT_TRUE(WindowRegistry::IsOpen(&w));
            EXPECT_FALSE(ready);
            EXPECT_EQ(list->Model().MaxRows(), 1);
            cancel->click();
        };
        // The point window opened on the source all the same.
        bool loaded = true;
        auto choose = [&](auto* chooser, auto* window) {
            using Chooser = std::remove_pointer_t<decltype(chooser)>;
            using Form = std::remove_pointer_t<decltype(window)>;
            windows.On<Chooser>([&](Chooser& w) {
                if constexpr (std::is_base_of_v<PdaSelectForm, Chooser>)
                    select(w, w.grid, w.BtnSelect, w.BtnCancel);
                else
                    select(w, w.FileGrid, w.BtnSelect, w.BtnCancel);
            });
            WindowRegistry::ShowModal<Chooser>();
            EXPECT_FALSE(ready);
            ready = true;
            prompts.log.clear();
            windows.On<Form>([&](Form& w) {
                loaded = w.SourceLoaded;
                QCoreApplication::processEvents();  // the queued Cancel
                EXPECT_FALSE(WindowRegistry::IsOpen(&w));
            });
            WindowRegistry::ShowModal<Form>();
        };
        if (c.handheld) {
            modMain::GPSDataPath = field.path();
            modMain::GPSFileName = name;
            choose(static_cast<frmGPSPDASelect*>(nullptr), static_cast<frmGPSViewData*>(nullptr));
        } else if (c.window == Window::Gps) {
            modMain::GPSDataPath = field.path();
            modMain::GPSFileName = name;
            modMain::GPSFileExt = ext;
            choose(static_cast<frmGPSLaptopSelect*>(nullptr), static_cast<frmGPSViewData*>(nullptr));
        } else if (c.window == Window::Obd) {
            modMain::OBDDataPath = field.path();
            modMain::OBDFileName = name;
            modMain::OBDFileExt = ext;
            choose(static_cast<frmOBDLaptopSelect*>(nullptr), static_cast<frmOBDViewData*>(nullptr));
        } else {
            modMain::GPSOBDDataPath = field.path();
            modMain::GPSOBDFileName = name;
            choose(static_cast<frmGPSOBDSelect*>(nullptr), static_cast<frmGPSOBDViewData*>(nullptr));
        }
        if (HasFatalFailure()) return;
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(ready);
        ASSERT_EQ(prompts.Texts(), QStringList{said});
        EXPECT_EQ(prompts.log.back().icon, Prompts::Icon::Exclamation);
        EXPECT_FALSE(prompts.log.back().busy);  // told once the wait cursor is gone
    }
}

TEST_F(PointWindowTest, CancelAndCloseClearTheReadyFlag) {
    PointFiles::PointFilePrefix pre;
    pre.MajorVersion = 2;
    GPSOBDPoint both;
    both.Run = 1;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("trip.ddf"), BuildGpsObdFile(pre, {}, {both})));
    modMain::GPSOBDDataPath = tmp.path();
    modMain::GPSOBDFileName = "trip";
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSOBDViewData>([](frmGPSOBDViewData& w) {
        EXPECT_EQ(w.windowTitle(), "GPS-OBD Data");
        EXPECT_TRUE(w.SourceLoaded);
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmGPSOBDViewData>();
    EXPECT_FALSE(modMain::GPSOBDDataReady);
    EXPECT_FALSE(WindowRegistry::IsOpen<frmGPSOBDViewData>());

    // The title bar's close is Cancel too (the script leaves it open).
    OBDPoint obd;
    obd.Run = 1;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("trip.od2"), BuildObdFile(pre, {}, {obd})));
    modMain::OBDDataPath = tmp.path();
    modMain::OBDFileName = "trip";
    modMain::OBDFileExt = ".od2";
    windows.On<frmOBDViewData>([](frmOBDViewData& w) { EXPECT_EQ(w.windowTitle(), "OBD Data"); });
    WindowRegistry::ShowModal<frmOBDViewData>();
    EXPECT_FALSE(modMain::OBDDataReady);
    EXPECT_TRUE(modMain::GPSDataReady);  // the other sources' flags are left alone
    EXPECT_TRUE(prompts.log.empty());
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

TEST_F(PointWindowTest, EachLoadDecidesWhichColumnsShow) {
    // One window object, two sources: the first has no directions, headings,
    // delay presses, HDOP or satellites; the second has them all.
    std::vector<GPSPoint> bare{At(1, 8, 0, 0), At(1, 8, 0, 1)};
    for (GPSPoint& p : bare) {
        p.DelayNo = -1;
        p.Heading = 0;
    }
    std::vector<GPSPoint> full = bare;
    for (GPSPoint& p : full) {
        p.DirCode = 2;
        p.Heading = 90;
        p.DelayNo = 3;
        p.HDOP = 1.2f;
        p.SatsUsed = 7;
    }
    WriteGpsFile("bare", bare);
    WriteGpsFile("full", full);
    const int optional[] = {C::Gps::kDir, C::Gps::kHeading, C::Gps::kDelayNo, C::Gps::kHdop,
                            C::Gps::kSatsUsed};
    WindowRegistry::ScriptedWindows windows;
    const frmGPSViewData* first = nullptr;
    for (const char* name : {"bare", "full", "bare"}) {
        SCOPED_TRACE(name);
        modMain::GPSFileName = name;
        const bool hidden = QString(name) == "bare";
        windows.On<frmGPSViewData>([&](frmGPSViewData& w) {
            if (!first) first = &w;
            EXPECT_EQ(&w, first);  // the same window object each time
            for (int col : optional) {
                EXPECT_EQ(w.Points().IsColHidden(col), hidden) << col;
                EXPECT_EQ(w.vaGPSData->isColumnHidden(col - 1), hidden) << col;
            }
            w.BtnCancel->click();
        });
        WindowRegistry::ShowModal<frmGPSViewData>();
    }

    // The OBD-II window's Dir and Delay # the same way.
    std::vector<OBDPoint> obd(2);
    for (int i = 0; i < 2; ++i) {
        obd[i].Run = 1;
        obd[i].DateTime = DateSerial(2007, 3, 3) + TimeSerial(8, 0, i);
        obd[i].Speed = 10;
        obd[i].DelayNo = -1;
    }
    PointFilePrefix pre;
    pre.MajorVersion = 2;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("bare.od2"), BuildObdFile(pre, {}, obd)));
    for (OBDPoint& p : obd) {
        p.DirCode = 1;
        p.DelayNo = 2;
    }
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("full.od2"), BuildObdFile(pre, {}, obd)));
    modMain::OBDDataPath = tmp.path();
    modMain::OBDFileExt = ".od2";
    for (const char* name : {"bare", "full"}) {
        modMain::OBDFileName = name;
        const bool hidden = QString(name) == "bare";
        windows.On<frmOBDViewData>([&](frmOBDViewData& w) {
            EXPECT_EQ(w.Points().IsColHidden(C::Obd::kDir), hidden) << name;
            EXPECT_EQ(w.Points().IsColHidden(C::Obd::kDelayNo), hidden) << name;
            w.BtnCancel->click();
        });
        WindowRegistry::ShowModal<frmOBDViewData>();
    }
}

// A grid the user emptied with Delete Row: Ok makes no run and leaves the
// point file as it was, or makes none when the file has gone meanwhile.
TEST_F(PointWindowTest, OkOnAnEmptyGridSaysWhatHappened) {
    struct Case {
        const char* what;
        bool fileStays;
        QString text;
    } cases[] = {
        {"the file gone meanwhile", false,
         "No point file was written and no runs were made: the grid holds no points."},
        {"the file still there", true, "was left as it was: the grid holds no points."},
    };
    modMain::TempRunsPath = tmp.file("Temp/");
    ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.log.clear();
        WriteGpsFile("trip", {At(1, 8, 0, 0)});
        const QByteArray existing = TestSupport::ReadAll(tmp.file("trip.gd2"));
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmGPSViewData>([&](frmGPSViewData& w) {
            ASSERT_EQ(w.Points().MaxRows(), 1);
            w.Points().SetActiveCell(1, 1);
            w.btnDeleteRow->click();
            EXPECT_EQ(w.Points().MaxRows(), 0);
            if (!c.fileStays) { ASSERT_TRUE(QFile::remove(tmp.file("trip.gd2"))); }
            prompts.log.clear();
            w.BtnOk->click();
        });
        WindowRegistry::ShowModal<frmGPSViewData>();
        ASSERT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1);
        EXPECT_TRUE(prompts.LastText().endsWith(c.text)) << prompts.LastText().toStdString();
        EXPECT_EQ(QFileInfo::exists(tmp.file("trip.gd2")), c.fileStays);
        if (c.fileStays) { EXPECT_EQ(TestSupport::ReadAll(tmp.file("trip.gd2")), existing); }
        EXPECT_TRUE(QDir(modMain::TempRunsPath).isEmpty());
    }
}

TEST_F(PointWindowTest, OkOnAFullDiskSavesWhatFitsWholeAndNamesWhatDidNot) {
    // Runs of 5, 600 and 5 seconds, saved with the rewritten point file as
    // one batch while no file may grow past 20,000 bytes: the short runs
    // (8,688 bytes) are saved whole, the long one (37,248) and the point
    // file (29,552) stay as they were, and the one message names both, the
    // point file first.
    std::vector<GPSPoint> pts;
    for (int i = 0; i < 610; ++i) {
        const std::int16_t run = i < 5 ? 1 : i < 605 ? 2 : 3;
        pts.push_back(At(run, 8 + i / 3600, (i / 60) % 60, i % 60));
    }
    WriteGpsFile("trip", pts);
    const QByteArray old = TestSupport::ReadAll(tmp.file("trip.gd2"));
    modMain::TempRunsPath = tmp.file("Temp/");
    ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSViewData>([](frmGPSViewData& w) {
        ASSERT_EQ(w.Points().MaxRows(), 610);
        TestSupport::FullDisk full(20000);
        ASSERT_TRUE(full.ok());
        w.BtnOk->click();
    });
    WindowRegistry::ShowModal<frmGPSViewData>();

    ASSERT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1);
    const QStringList lines = prompts.LastText().split('\n');
    ASSERT_EQ(lines.size(), 2) << prompts.LastText().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("The point file \"%1\" could not be rewritten; it is as it was before.")
                            .arg(tmp.file("trip.gd2")));
    EXPECT_TRUE(lines[1].contains("trip-R002") && lines[1].contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << lines[1].toStdString();
    EXPECT_EQ(TestSupport::ReadAll(tmp.file("trip.gd2")), old);
    EXPECT_EQ(TestSupport::AllEntries(modMain::TempRunsPath), (QStringList{"trip-R001.rd2", "trip-R003.rd2"}));
    for (const char* name : {"trip-R001", "trip-R003"}) {
        RunHeader h;
        EXPECT_TRUE(modMain::ReadRunFileSilently(h, modMain::TempRunsPath, name, true)) << name;
        EXPECT_EQ(h.SampleCount, 5) << name;
    }
    EXPECT_EQ(TestSupport::AllEntries(tmp.path()), (QStringList{"Temp", "trip.gd2"}));  // no temporaries
}

TEST_F(PointWindowTest, AHandheldDatabaseThatCannotBeReadIsNamedWithWhy) {
    // A logger's own ".pdb", one of ours cut short, and a database of the
    // other logger.
    ASSERT_TRUE(HandheldDb::WritePdb(tmp.file("ours.pdb"), "GPSData",
                                     {HandheldDb::FieldType::Date, HandheldDb::FieldType::Long},
                                     {{HandheldDb::FieldValue::Date(39000), HandheldDb::FieldValue::Long(1)}}));
    const QByteArray ours = TestSupport::ReadAll(tmp.file("ours.pdb"));
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Logger.pdb"), QByteArray("DATAxxxx").repeated(20)));
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Cut.pdb"), ours.left(ours.size() - 3)));
    // Access databases whose damage crashes libmdb itself.
    int n = 0;
    for (const DamagedMdb::Damage& damage : DamagedMdb::kDamages)
        DamagedMdb::WriteDamaged(damage, tmp.file(QStringLiteral("Broken%1.mdb").arg(++n)));
    struct Case {
        const char* name;
        const char* ext;
        bool obd;
        QString why;
    } cases[] = {
        {"Logger", ".pdb", false, "the loggers' own .pdb files are not read"},
        {"Cut", ".pdb", false, "is damaged or incomplete"},
        {"ours", ".pdb", true, "holds no table OBDData"},
        {"Broken1", ".mdb", false, " is damaged or incomplete."},
        {"Broken1", ".mdb", true, " is damaged or incomplete."},
        {"Broken2", ".mdb", false, " is damaged or incomplete."},
        {"Broken3", ".mdb", false, " is damaged or incomplete."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.log.clear();
        modMain::GPSFromPDA = modMain::OBDFromPDA = true;
        modMain::PDAFileIsPDB = QString(c.ext) == ".pdb";
        modMain::GPSDataPath = modMain::OBDDataPath = tmp.path();
        modMain::GPSFileName = modMain::OBDFileName = c.name;
        modMain::GPSDataReady = modMain::OBDDataReady = true;
        WindowRegistry::ScriptedWindows windows;
        auto script = [](PointGridWindow& w) {
            EXPECT_FALSE(w.SourceLoaded);
            QCoreApplication::processEvents();  // the queued Cancel
            EXPECT_FALSE(WindowRegistry::IsOpen(&w));
        };
        if (c.obd) {
            windows.On<frmOBDViewData>(script);
            WindowRegistry::ShowModal<frmOBDViewData>();
            EXPECT_FALSE(modMain::OBDDataReady);
        } else {
            windows.On<frmGPSViewData>(script);
            WindowRegistry::ShowModal<frmGPSViewData>();
            EXPECT_FALSE(modMain::GPSDataReady);
        }
        ASSERT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1);
        EXPECT_TRUE(prompts.LastText().contains(tmp.file(QString(c.name) + c.ext)))
            << prompts.LastText().toStdString();
        EXPECT_TRUE(prompts.LastText().contains(c.why)) << prompts.LastText().toStdString();
        EXPECT_EQ(prompts.log.back().icon, Prompts::Icon::Exclamation);
    }
}

// A small combined file of runs of points an hour apart (3,600 seconds
// missing between each two): each run fits in a run file, but filling them
// all would add more than three days of rows. The pass adds at most three
// days of seconds, removes no logged point, leaves the other gaps unfilled
// with the point after each marked, keeps OK red and says how many seconds
// were left, in the one message that also tells of a wrong clock reading
// (a point of the last run twelve hours off) left out.
TEST_F(PointWindowTest, CombinedRunsFarApartAddNoMoreRowsThanTheRuleAllows) {
    constexpr int kRuns = 12;          // 6,032 bytes
    constexpr int kPoints = 10;        // a run's points, 3,601 seconds apart
    constexpr int kGap = 3600 * (kPoints - 1);  // seconds missing in a run
    std::vector<GPSOBDPoint> pts;
    for (int run = 1; run <= kRuns; ++run) {
        for (int k = 0; k < kPoints; ++k) {
            GPSOBDPoint p;
            p.Run = static_cast<std::int16_t>(run);
            p.Node = 1;
            p.Time = k * 3601 / 86400.0;
            p.OBDSpeed = p.GPSSpeed = 30;
            pts.push_back(p);
        }
    }
    GPSOBDPoint glitch = pts[pts.size() - 6];
    glitch.Time += 0.5;
    pts.insert(pts.end() - 5, glitch);
    PointFilePrefix pre;
    pre.MajorVersion = 2;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("far.ddf"), BuildGpsObdFile(pre, {}, pts)));
    modMain::GPSOBDDataPath = tmp.path();
    modMain::GPSOBDFileName = "far";
    ASSERT_TRUE(WindowRegistry::Load<frmGPSOBDViewData>());
    auto& w = WindowRegistry::Get<frmGPSOBDViewData>();
    ASSERT_TRUE(w.Form_Activate());
    const GridModel& g = w.Points();

    const int filledRuns = static_cast<int>(PointGridRepair::kMaxInsertedRows / kGap);  // 8
    EXPECT_EQ(g.MaxRows(), kPoints * kRuns + filledRuns * kGap);
    EXPECT_LE(g.MaxRows() - kPoints * kRuns, PointGridRepair::kMaxInsertedRows);
    int logged = 0;
    for (int r = 1; r <= g.MaxRows(); ++r) logged += g.Value(C::GpsObd::kObdSpeed, r) == 30;
    EXPECT_EQ(logged, kPoints * kRuns);
    // The first unfilled run: its second point follows its first, marked.
    const int firstOpen = filledRuns * (kGap + kPoints) + 2;
    EXPECT_EQ(g.Text(C::GpsObd::kRun, firstOpen), QString::number(filledRuns + 1));
    EXPECT_EQ(g.Text(C::GpsObd::kTime, firstOpen), "01:00:01");
    EXPECT_EQ(g.BackColour(C::GpsObd::kTime, firstOpen), PointGridRepair::kLightRed);
    EXPECT_NE(g.BackColour(C::GpsObd::kTime, firstOpen - 1), PointGridRepair::kLightRed);
    EXPECT_EQ(w.OkColour(), PointWindows::kOkMissing);
    ASSERT_EQ(prompts.Texts().size(), 1);
    EXPECT_EQ(prompts.LastText(),
              "1 point was left out as a wrong clock reading: its time lies more than an hour from the "
              "points logged before and after it (run 12).\n\n" +
                  PointGridRepair::UnfilledGapsText(qint64(kRuns - filledRuns) * kGap));
    EXPECT_TRUE(prompts.LastText().contains(QStringLiteral("Gaps of 129600 seconds")));
    EXPECT_FALSE(prompts.log.back().busy);  // told once the grid is ready

    // With every missing speed of the grid filled in, OK stays red: the
    // gaps are still there.
    GridModel& edit = w.Points();
    for (int r = 1; r <= edit.MaxRows(); ++r)
        for (int c : {C::GpsObd::kObdSpeed, C::GpsObd::kGpsSpeed}) edit.SetNumber(c, r, 30);
    w.RefreshOkColour();
    EXPECT_FALSE(PointGridRepair::AnyMissingSpeed(g, C::PointGrid::GpsObd));
    EXPECT_EQ(w.OkColour(), PointWindows::kOkMissing);
}

// The load shows the wait cursor until its grid is painted; Find and Fix All
// shows it over the window but not over Cancel, which still ends the loop
// after its current step and closes the window; OK shows it while the runs
// and the point file are written, and every box asked meanwhile shows the
// ordinary cursor.
TEST_F(PointWindowTest, LongStepsShowTheWaitCursorAndCancelStillWorks) {
    // A day's hour of points, one second in five missing.
    std::vector<GPSPoint> pts;
    for (int s = 0; s < 3600; ++s)
        if (s % 5 != 2) pts.push_back(At(1, 8, s / 60, s % 60));
    WriteGpsFile("hour", pts);
    ASSERT_TRUE(WindowRegistry::Load<frmGPSViewData>());
    auto& first = WindowRegistry::Get<frmGPSViewData>();
    std::vector<int> atPaint;
    QObject::connect(&first.Points(), &QAbstractItemModel::modelReset, [&] {
        const QCursor* c = QGuiApplication::overrideCursor();
        atPaint.push_back(c ? c->shape() : -1);
    });
    ASSERT_TRUE(first.Form_Activate());
    EXPECT_EQ(atPaint, std::vector<int>{Qt::WaitCursor});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    WindowRegistry::DestroyAll();

    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSViewData>([](frmGPSViewData& w) {
        ASSERT_EQ(w.Points().MaxRows(), 3600);
        int steps = 0, windowCursor = -1, cancelCursor = -1;
        QTimer::singleShot(0, [&] {
            steps = w.SearchStartRow;
            windowCursor = w.cursor().shape();
            cancelCursor = w.BtnCancel->cursor().shape();
            QTest::mouseClick(w.BtnCancel, Qt::LeftButton);
        });
        w.btnFindAndFixAll->click();
        EXPECT_EQ(windowCursor, Qt::WaitCursor);
        EXPECT_EQ(cancelCursor, Qt::ArrowCursor);
        EXPECT_GT(steps, 0);
        EXPECT_FALSE(WindowRegistry::IsOpen(&w));  // Cancel ended the loop and closed it
        EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    });
    WindowRegistry::ShowModal<frmGPSViewData>();
    EXPECT_FALSE(modMain::GPSDataReady);
    // Most gaps were left: the loop stopped at the first step.
    EXPECT_TRUE(prompts.log.empty());

    // OK over a file that is not the one loaded: its question is asked with
    // the ordinary cursor while the wait cursor is up for the step.
    modMain::GPSDataReady = true;
    modMain::TempRunsPath = tmp.file("Temp/");
    ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
    modMain::GPSFileExt = ".gdf";
    ASSERT_TRUE(QFile::copy(tmp.file("hour.gd2"), tmp.file("hour.gdf")));
    int questionCursor = -1;
    prompts.answerBox = [&](QMessageBox& box) {
        questionCursor = QGuiApplication::overrideCursor()->shape();
        QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
    };
    windows.On<frmGPSViewData>([](frmGPSViewData& w) { w.BtnOk->click(); });
    WindowRegistry::ShowModal<frmGPSViewData>();
    ASSERT_EQ(prompts.log.size(), 1u);
    EXPECT_EQ(prompts.log[0].buttons, Prompts::Buttons::YesNoDefaultNo);
    EXPECT_TRUE(prompts.log[0].busy);
    EXPECT_EQ(questionCursor, Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(modMain::TempRunsPath + "hour-R001.rd2"));
}
