// The laptop point-file choosers: what the list shows for each file, and what
// Select, Cancel and the close box hand over.

#include "fieldlogs/LaptopFileList.h"
#include "fieldlogs/PointFiles.h"
#include "fieldlogs/frmGPSViewData.h"
#include "fieldlogs/frmLaptopSelect.h"
#include "platform/Environment.h"
#include "platform/Grid.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/WindowRegistry.h"
#include "tests/common/FieldFolderTest.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>

#include <functional>

using namespace PointFiles;
using namespace TestSupport;
namespace Col = LaptopFileList::Col;


namespace {

// The reference day handed to FillFileGrid and FixMissingDate, so a row whose stored date counts
// as missing shows this day (05/17/2026 in the expectations below) and not the real clock's date.
const QDate kToday = FieldFolderTest::kToday;

// Adds the day serial and the time-of-day serial, so one double carries both the date and the time
// that the list later splits into its Date and time columns.
double At(int y, int mo, int d, int h, int mi) {
    return RecordCodec::DateSerial(y, mo, d) + RecordCodec::TimeSerial(h, mi, 0);
}

// Only the major version and the data date vary between tests; the minor version is always 0 and
// the marker is fixed, so a difference between two rows comes from these two values or from the
// points.
PointFilePrefix Prefix(std::int16_t major, double date) {
    PointFilePrefix p;
    p.MajorVersion = major;
    p.MinorVersion = 0;
    p.DataDate = date;
    p.Marker = {'X', 'X'};
    return p;
}

using RunTimes = std::initializer_list<std::pair<int, double>>;

// One point per (run, time), the time in the field `time`.
template <class Point>
std::vector<Point> PointsAt(RunTimes runTimes, double Point::*time) {
    // The pointer-to-member lets one loop fill GPSPoint::DateTime, GPSPointV1::DateTime,
    // OBDPoint::DateTime or GPSOBDPoint::Time. Points keep the order given, so a test can put runs
    // and times out of order on purpose, and every other field keeps its default value.
    std::vector<Point> pts;
    for (auto [run, t] : runTimes) {
        Point p;
        p.Run = std::int16_t(run);
        p.*time = t;
        pts.push_back(p);
    }
    return pts;
}

// A version-2 GPS file with one point per (run, time).
QByteArray GpsFile(std::int16_t major, double date, RunTimes runTimes) {
    // The header is always default-built, so only the prefix and the points decide what the row
    // shows.
    return BuildGpsFile(Prefix(major, date), PointFileHeader{},
                        PointsAt(runTimes, &GPSPoint::DateTime));
}

// A version-1 GPS file: its records lie in the version-1 layout.
QByteArray GpsV1File(double date, RunTimes runTimes) {
    // Builds a file with no points, then appends each version-1 record by hand: each record is
    // kRecordSize zeroed bytes that GPSPointV1::Write fills in, so bytes Write leaves alone stay
    // zero and the file length grows by exactly one record per point.
    QByteArray b = BuildGpsFile(Prefix(1, date), PointFileHeader{}, {});
    for (const GPSPointV1& v : PointsAt(runTimes, &GPSPointV1::DateTime)) {
        QByteArray r(kRecordSize, '\0');
        v.Write(reinterpret_cast<unsigned char*>(r.data()));
        b += r;
    }
    return b;
}

// The major version is a parameter so version-1 OBD-II files can be made with the same builder, as
// ObdVersion1FilesSummariseLikeVersion2 does.
QByteArray ObdFile(std::int16_t major, double date, RunTimes runTimes) {
    return BuildObdFile(Prefix(major, date), PointFileHeader{},
                        PointsAt(runTimes, &OBDPoint::DateTime));
}

// Always major version 2 with data date 0: the combined list has no Ver or Date column, so neither
// value is varied here.
QByteArray ComboFile(RunTimes runTimes) {
    return BuildGpsObdFile(Prefix(2, 0), PointFileHeader{}, PointsAt(runTimes, &GPSOBDPoint::Time));
}

// Columns are 1-based up to MaxCols, and row 0 is the heading row, so Row(g, 0) gives the column
// titles and Row(g, 1) the first file.
QStringList Row(const GridModel& g, int row) {
    QStringList out;
    for (int c = 1; c <= g.MaxCols(); ++c) out << g.Text(c, row);
    return out;
}

// FieldFolderTest supplies the field folder, Put and kToday; 800 pixels puts every chooser window
// opened here in the designed layout band that ScreenWidthBands pins.
class LaptopChooserTest : public FieldFolderTest {
protected:
    void SetUp() override {
        FieldFolderTest::SetUp();
        modMain::ScreenWidthPixels = 800;
    }
};

}  // namespace

// ---- the list --------------------------------------------------------------

TEST_F(LaptopChooserTest, GpsListShowsVersion2FilesFirstWithTheirSummaries) {
    const double date = RecordCodec::DateSerial(2008, 6, 15);
    // Runs 1, 3, 0, 2: the highest is shown, and Run 0 does not end the reading.
    Put("trip1.gd2", GpsFile(2, date, {{1, At(2008, 6, 15, 8, 30)}, {3, At(2008, 6, 15, 9, 45)},
                                       {0, At(2008, 6, 15, 10, 5)}, {2, At(2008, 6, 15, 9, 0)}}));
    // A converted file: ".gdf" with MajorVersion 2, read as version 2.
    Put("trip1.gdf", GpsFile(2, RecordCodec::DateSerial(2000, 12, 30), {{1, At(1899, 12, 30, 7, 5)}}));
    // A logger's version-1 file, found in any case.
    Put("TRIP2.GDF", GpsV1File(0, {{2, At(2008, 1, 2, 13, 0)}, {1, At(2008, 1, 2, 13, 59)}}));
    // A dot file, a file with another extension, a file that is all extension and a subfolder
    // named like a point file are each left out, which is why the count below is 3.
    Put(".hidden.gd2", GpsFile(2, date, {{1, 0}}));
    Put("notes.txt", "x");
    Put(".gd2", GpsFile(2, date, {{1, 0}}));  // no name before the extension
    ASSERT_TRUE(QDir(folder).mkdir("folder.gd2"));

    GridModel grid;
    LaptopFileList::SetUpGrid(grid, PointFileKind::GPS);
    // FillFileGrid returns the number of file rows it wrote, not counting the heading row.
    ASSERT_EQ(LaptopFileList::FillFileGrid(grid, folder, PointFileKind::GPS, kToday), 3);
    EXPECT_EQ(Row(grid, 0), QStringList({"File Name", "Date", "Start Time", "End Time", "# Runs",
                                         "Ver", "File"}));
    // The hidden File column keeps the name exactly as found on disk; the windows read it back
    // from there when Select is clicked.
    EXPECT_TRUE(grid.IsColHidden(Col::File));
    // End Time 10:05 is the time of the Run 0 record, not that of the last record (09:00), and #
    // Runs is the highest run, 3. The file name shows without its extension and after a leading
    // blank.
    EXPECT_EQ(Row(grid, 1), QStringList({" trip1", "06/15/2008", "08:30", "10:05", " 3", "2",
                                         "trip1.gd2"}));
    // DataDate 0 counts as missing and is shown as kToday; an upper-case extension is found just
    // as a lower-case one.
    EXPECT_EQ(Row(grid, 2), QStringList({" TRIP2", "05/17/2026", "13:00", "13:59", " 2", "1",
                                         "TRIP2.GDF"}));
    // A data date of 12/30/2000 is shown as stored, and a time with no day part still shows as
    // 07:05.
    EXPECT_EQ(Row(grid, 3), QStringList({" trip1", "12/30/2000", "07:05", "07:05", " 1", "1",
                                         "trip1.gdf"}));
    // The first file row is made active, so Select with no click picks row 1.
    EXPECT_EQ(grid.ActiveRow(), 1);

    // A folder without point files: no rows, also after one that had files.
    TempFolder empty;
    // Refilling after a folder that had files leaves no rows behind, and an empty path lists
    // nothing rather than the working folder.
    EXPECT_EQ(LaptopFileList::FillFileGrid(grid, empty.path(), PointFileKind::GPS, kToday), 0);
    EXPECT_EQ(grid.MaxRows(), 0);
    EXPECT_EQ(LaptopFileList::FillFileGrid(grid, QString(), PointFileKind::GPS, kToday), 0);
}

TEST_F(LaptopChooserTest, FilesWithoutAWholeRecordKeepTheirNameAndBlankCells) {
    Put("empty.od2", QByteArray());
    Put("header.od2", ObdFile(2, 39000, {}));
    QByteArray cut = ObdFile(2, 39000, {{4, At(2008, 6, 15, 8, 0)}});
    // 47 bytes is less than one record, so the summary comes from the one whole record only.
    Put("trailing.od2", cut + QByteArray(47, '\x7f'));  // half a record more: ignored
    GridModel grid;
    LaptopFileList::SetUpGrid(grid, PointFileKind::OBD);
    ASSERT_EQ(LaptopFileList::FillFileGrid(grid, folder, PointFileKind::OBD, kToday), 3);
    // A zero-byte file and a file ending after its header both stay listed; only the name and the
    // hidden File column are filled, every summary cell left blank.
    EXPECT_EQ(Row(grid, 1), QStringList({" empty", "", "", "", "", "", "empty.od2"}));
    EXPECT_EQ(Row(grid, 2), QStringList({" header", "", "", "", "", "", "header.od2"}));
    // DataDate 39000 shows as 10/10/2006, Run 4 gives # Runs 4, and start and end are the one
    // point's time.
    EXPECT_EQ(Row(grid, 3), QStringList({" trailing", "10/10/2006", "08:00", "08:00", " 4", "2",
                                         "trailing.od2"}));
}

TEST_F(LaptopChooserTest, ObdVersion1FilesSummariseLikeVersion2) {
    // Run and DateTime lie at the same places in both OBD-II layouts.
    Put("old.odf", ObdFile(1, 0, {{2, At(2007, 3, 4, 6, 1)}, {5, At(2007, 3, 4, 6, 40)}}));
    GridModel grid;
    LaptopFileList::SetUpGrid(grid, PointFileKind::OBD);
    ASSERT_EQ(LaptopFileList::FillFileGrid(grid, folder, PointFileKind::OBD, kToday), 1);
    // DataDate 0 again becomes kToday; # Runs is the higher of runs 2 and 5, and Ver shows 1.
    EXPECT_EQ(Row(grid, 1), QStringList({" old", "05/17/2026", "06:01", "06:40", " 5", "1",
                                         "old.odf"}));
}

TEST_F(LaptopChooserTest, CombinedListShowsDateTimesAndNoVersion) {
    // Times with no day part are shown as time of day only; one.DDF's time carries a date, so its
    // cells show the date as well.
    Put("study.ddf", ComboFile({{1, RecordCodec::TimeSerial(8, 0, 5)},
                                {2, RecordCodec::TimeSerial(8, 20, 0)}}));
    Put("one.DDF", ComboFile({{0, At(2008, 6, 15, 7, 0)}}));
    GridModel grid;
    LaptopFileList::SetUpGrid(grid, PointFileKind::GPSOBD);
    ASSERT_EQ(LaptopFileList::FillFileGrid(grid, folder, PointFileKind::GPSOBD, kToday), 2);
    EXPECT_EQ(Row(grid, 0), QStringList({"File Name", "Start Time", "End Time", "# Runs", "File"}));
    // A file whose only point has Run 0 shows # Runs 0.
    EXPECT_EQ(Row(grid, 1), QStringList({" one", "06/15/2008 07:00:00", "06/15/2008 07:00:00", " 0",
                                         "one.DDF"}));
    EXPECT_EQ(Row(grid, 2), QStringList({" study", "08:00:05", "08:20:00", " 2", "study.ddf"}));
    // PathOnDisk matches the extension in any case and returns the name as it lies on disk; the
    // name part must match case exactly, so "ONE" finds nothing and yields an empty string.
    EXPECT_EQ(LaptopFileList::PathOnDisk(folder, "one", ".ddf"), folder + "one.DDF");
    EXPECT_EQ(LaptopFileList::PathOnDisk(folder, "study", ".ddf"), folder + "study.ddf");
    EXPECT_EQ(LaptopFileList::PathOnDisk(folder, "ONE", ".ddf"), QString());
}

TEST(LaptopFileListText, NullDateMeansToday) {
    const double today = RecordCodec::DateSerial(2026, 5, 17);
    // Day 0 and 12/30/1999, with or without a time of day, count as missing and become today;
    // 12/30/2000 and 12/31/1899 are kept as they are. NaN passes through unchanged and formats as
    // an empty cell.
    const struct { double date; double shown; } cases[] = {
        {0, today},
        {RecordCodec::DateSerial(1999, 12, 30), today},
        {RecordCodec::DateSerial(1999, 12, 30) + 0.5, today},
        {RecordCodec::DateSerial(2000, 12, 30), RecordCodec::DateSerial(2000, 12, 30)},
        {RecordCodec::DateSerial(1899, 12, 31), RecordCodec::DateSerial(1899, 12, 31)},
        {std::nan(""), std::nan("")},
    };
    for (const auto& c : cases) {
        const double got = LaptopFileList::FixMissingDate(c.date, kToday);
        if (std::isnan(c.shown)) {
            EXPECT_TRUE(std::isnan(got));
            EXPECT_EQ(LaptopFileList::FormatDate(got), QString());
        } else {
            EXPECT_EQ(got, c.shown) << c.date;
        }
    }
    // A time far out of range formats as an empty string rather than as a time.
    EXPECT_EQ(LaptopFileList::FormatTime(1e300), QString());
}

// ---- the windows -----------------------------------------------------------

TEST_F(LaptopChooserTest, GpsSelectHandsTheChosenFileOver) {
    // The other folder holds the same file name under two extensions, so the row picked below
    // decides which extension is handed over.
    TempFolder other;
    Put("trip1.gd2", GpsFile(2, 39000, {{1, At(2008, 6, 15, 8, 30)}}));
    ASSERT_TRUE(WriteAll(other.path() + "trip1.gd2", GpsFile(2, 39000, {{1, 0.5}})));
    ASSERT_TRUE(WriteAll(other.path() + "trip1.GDF", GpsFile(2, 39000, {{1, 0.5}})));
    // A path from elsewhere, to show that opening the chooser resets GPSDataPath to the field data
    // folder.
    modMain::GPSDataPath = "/elsewhere/";
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSLaptopSelect>([&](frmGPSLaptopSelect& w) {
        EXPECT_EQ(w.windowTitle(), "Select GPS Data");
        EXPECT_EQ(modMain::GPSDataPath, folder);  // opening starts at the field data folder
        EXPECT_EQ(w.Files().MaxRows(), 1);
        w.cmdHelp->click();
        EXPECT_TRUE(Help::CurrentPage().endsWith("/source-choosers.html"));
        // A folder change with false as the second argument counts as made by the program and is
        // ignored: BrowsePath stays on the field folder.
        w.treGPSPath_SelectionChange(QDir::cleanPath(other.path()), false);  // not the user's
        EXPECT_EQ(w.BrowsePath, folder);
        // Listing a folder reads every file in it: the wait cursor meanwhile.
        std::vector<int> cursors;
        // Samples the override cursor at each model reset, that is, at the moment the grid is
        // refilled.
        const auto watch = QObject::connect(&w.Files(), &QAbstractItemModel::modelReset, [&] {
            const QCursor* c = QGuiApplication::overrideCursor();
            cursors.push_back(c ? c->shape() : -1);
        });
        w.treGPSPath_SelectionChange(QDir::cleanPath(other.path()), true);
        QObject::disconnect(watch);
        // One reset under the wait cursor: the grid is filled once, not cleared and shown empty
        // first.
        EXPECT_EQ(cursors, std::vector<int>{Qt::WaitCursor});  // the list shown once, filled
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(w.BrowsePath, other.path());
        ASSERT_EQ(w.Files().MaxRows(), 2);
        EXPECT_EQ(modMain::GPSDataPath, folder);  // the browsed folder only reaches it on Select
        // Row 2 of the other folder is trip1.GDF, which is why the extension handed over below is
        // ".GDF".
        w.Files().UserClick(1, 2);
        w.BtnSelect->click();
    });
    WindowRegistry::ShowModal<frmGPSLaptopSelect>();
    // Select sets the ready flag and copies the browsed folder, the bare name and the on-disk
    // extension into the globals; FieldDataPath keeps the folder the chooser opened on.
    EXPECT_TRUE(modMain::GPSDataReady);
    EXPECT_EQ(modMain::GPSDataPath, other.path());
    EXPECT_EQ(modMain::GPSFileName, "trip1");
    EXPECT_EQ(modMain::GPSFileExt, ".GDF");  // the name as found on disk
    EXPECT_EQ(modMain::FieldDataPath, folder);
}

TEST_F(LaptopChooserTest, ObdAndCombinedSelectHandTheirOwnValuesOver) {
    Put("trip one.od2", ObdFile(2, 39000, {{1, 0.25}}));
    Put("trip one.ddf", ComboFile({{1, 0.25}}));
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmOBDLaptopSelect>([](frmOBDLaptopSelect& w) {
        EXPECT_EQ(w.windowTitle(), "Select OBD Data");
        // The name cell keeps its leading blank, yet the name handed over below has none.
        EXPECT_EQ(w.vaSelOBDFile->Model().Text(1, 1), " trip one");
        // No row is clicked, so Select takes the active first row.
        w.BtnSelect->click();
    });
    windows.On<frmGPSOBDSelect>([](frmGPSOBDSelect& w) {
        EXPECT_EQ(w.windowTitle(), "Select GPS-Torvek Study");
        // The combined chooser's grid has five columns, with no Date or Ver column.
        EXPECT_EQ(w.vaSelGPSOBDFile->Model().MaxCols(), 5);
        w.BtnSelect->click();
    });
    WindowRegistry::ShowModal<frmOBDLaptopSelect>();
    EXPECT_TRUE(modMain::OBDDataReady);
    EXPECT_EQ(modMain::OBDDataPath, folder);
    EXPECT_EQ(modMain::OBDFileName, "trip one");
    EXPECT_EQ(modMain::OBDFileExt, ".od2");
    WindowRegistry::ShowModal<frmGPSOBDSelect>();
    EXPECT_TRUE(modMain::GPSOBDDataReady);
    EXPECT_EQ(modMain::GPSOBDDataPath, folder);
    EXPECT_EQ(modMain::GPSOBDFileName, "trip one");
}

// Select reads the chosen file, and the point window it leads to shows
// those very points without reading the file again; a file that changed on
// disk in between is read again.
TEST_F(LaptopChooserTest, TheWindowShowsThePointsSelectRead) {
    const double date = RecordCodec::DateSerial(2008, 6, 15);
    // Cleared before each round, so the view window works from the laptop file chosen here.
    modMain::GPSFromPDA = false;
    for (const bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "changed since" : "as Select read it");
        Put("trip.gd2", GpsFile(2, date, {{1, At(2008, 6, 15, 8, 30)}}));
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmGPSLaptopSelect>([](frmGPSLaptopSelect& w) { w.BtnSelect->click(); });
        WindowRegistry::ShowModal<frmGPSLaptopSelect>();
        ASSERT_TRUE(modMain::GPSDataReady);
        // The same length under the same time stamp, unless touched: only a
        // second read would see run 7.
        const QString path = folder + "trip.gd2";
        // The time stamp is taken before the rewrite so it can be put back, leaving length and
        // stamp as Select saw them unless the round moves it five seconds on.
        const QDateTime stamp = QFileInfo(path).lastModified();
        // Same layout and point count as before, so only the run number differs: 1 before, 7
        // after.
        Put("trip.gd2", GpsFile(2, date, {{7, At(2008, 6, 15, 8, 30)}}));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(touched ? stamp.addSecs(5) : stamp, QFileDevice::FileModificationTime));
        file.close();
        QString run;
        windows.On<frmGPSViewData>([&](frmGPSViewData& w) {
            run = w.Points().Text(1, 1);
            w.BtnCancel->click();
        });
        WindowRegistry::ShowModal<frmGPSViewData>();
        // Run 1 means the points Select read were reused; run 7 means the changed file was read
        // again.
        EXPECT_EQ(run, touched ? "7" : "1");
    }
}

TEST_F(LaptopChooserTest, EveryOtherWayOutLeavesTheReadyFlagFalse) {
    TempFolder empty;
    // beeps counts those from one window; the three windows each run the script, so the total
    // checked is three times as many.
    struct Case {
        const char* what;
        std::function<void(PointFileChooser&)> script;
        int beeps;
        const char* why = nullptr;  // the message naming the file, with why
    };
    // Select on a listed file that can no longer be read: the chooser says
    // so and stays open; the user cancels.
    auto selectAfter = [](std::function<void(const QString&)> harm) {
        return [harm](PointFileChooser& w) {
            // The file of row 1 is the browsed folder plus the name in the hidden File column for
            // this chooser's kind.
            const QString path = w.BrowsePath + LaptopFileList::RowFile(w.Files(), w.Kind(), 1);
            harm(path);
            w.BtnSelect->click();
            EXPECT_TRUE(w.isVisible());
            w.BtnCancel->click();
        };
    };
    const Case cases[] = {
        {"Cancel", [](PointFileChooser& w) { w.BtnCancel->click(); }, 0},
        {"closed by the window system", [](PointFileChooser&) {}, 0},
        {"Select with no file in the folder",
         [&](PointFileChooser& w) {
             // The base-class call, so one script drives all three choosers; true marks the change
             // as the user's.
             w.FolderSelectionChange(QDir::cleanPath(empty.path()), true);
             EXPECT_EQ(w.Files().MaxRows(), 0);
             w.BtnSelect->click();  // beeps; the window stays
             EXPECT_TRUE(w.isVisible());
         },
         1},
        {"Select on a file deleted since it was listed",
         selectAfter([](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }), 0,
         "does not exist."},
        {"Select on a damaged file",
         selectAfter([](const QString& path) { ASSERT_TRUE(WriteAll(path, QByteArray(100, 'x'))); }), 0,
         "holds no points (it is shorter than 320 bytes)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewritten each round because the previous round may have deleted or overwritten them.
        Put("a.gd2", GpsFile(2, 39000, {{1, 0.25}}));
        Put("a.od2", ObdFile(2, 39000, {{1, 0.25}}));
        Put("a.ddf", ComboFile({{1, 0.25}}));
        // Left by an earlier flow.
        modMain::GPSDataReady = modMain::OBDDataReady = modMain::GPSOBDDataReady = true;
        modMain::GPSFileName = modMain::OBDFileName = modMain::GPSOBDFileName = "earlier";
        Prompts::ScriptedPrompts prompts;
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmGPSLaptopSelect>([&](frmGPSLaptopSelect& w) { c.script(w); });
        windows.On<frmOBDLaptopSelect>([&](frmOBDLaptopSelect& w) { c.script(w); });
        windows.On<frmGPSOBDSelect>([&](frmGPSOBDSelect& w) { c.script(w); });
        WindowRegistry::ShowModal<frmGPSLaptopSelect>();
        WindowRegistry::ShowModal<frmOBDLaptopSelect>();
        WindowRegistry::ShowModal<frmGPSOBDSelect>();
        EXPECT_FALSE(modMain::GPSDataReady);
        EXPECT_FALSE(modMain::OBDDataReady);
        EXPECT_FALSE(modMain::GPSOBDDataReady);
        EXPECT_EQ(modMain::GPSFileName, "earlier");
        EXPECT_EQ(modMain::OBDFileName, "earlier");
        EXPECT_EQ(modMain::GPSOBDFileName, "earlier");
        EXPECT_EQ(prompts.Beeps(), 3 * c.beeps);
        if (c.why) {
            // One message per chooser, in opening order, each naming the full path with the reason
            // appended.
            EXPECT_EQ(prompts.Texts(), (QStringList{"The point file " + folder + "a.gd2 " + c.why,
                                                    "The point file " + folder + "a.od2 " + c.why,
                                                    "The point file " + folder + "a.ddf " + c.why}));
        } else {
            EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), 0);
        }
    }
}

TEST(LaptopChooserLayout, ScreenWidthBands) {
    // Widths 800 to 1023 use the designed positions; 640, 1024 and wider all use the one larger
    // layout.
    const struct { int screen; bool designed; } cases[] = {
        {800, true}, {1023, true}, {640, false}, {1024, false}, {1280, false}, {1920, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const auto l = LaptopSelect::LayoutFor(PointFileKind::GPS, c.screen);
        if (c.designed) {
            // The designed positions come out again.
            EXPECT_EQ(l.frame, QRect(120, 0, 8052, 4452));
            EXPECT_EQ(l.tree.width(), 2652);
            EXPECT_EQ(l.grid.left(), 3012);
        } else {
            // Outside the designed band the GPS laptop chooser keeps one size, even at 1920, with
            // the tree a third of the window width.
            EXPECT_EQ(l.windowWidth, 10700);
            EXPECT_EQ(l.windowHeight, 6600);
            EXPECT_EQ(l.tree.width(), 10700 / 3);
            EXPECT_EQ(l.frame.height(), 5700);
            EXPECT_EQ(l.select.top(), 5760);
        }
        // Cancel sits a fixed 1320 units right of Select, and Help a fixed distance in from the
        // right edge, in every band.
        EXPECT_EQ(l.cancel.left(), l.select.left() + 1320);
        EXPECT_EQ(l.help.left(), l.windowWidth - 732 - 240);
    }
    // The OBD-II grid starts where the tree ends and stops 120 short of the frame's right edge.
    const auto obd = LaptopSelect::LayoutFor(PointFileKind::OBD, 1024);
    EXPECT_EQ(obd.grid.left(), obd.tree.left() + obd.tree.width());
    EXPECT_EQ(obd.grid.width(), obd.frame.width() - obd.grid.left() - 120);
}
