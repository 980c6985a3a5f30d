// Point grids into run files: runs cut at every change of run number, the
// pulse words and sample records, names that never replace a run, and the
// point file written back from the grid.

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointText.h"
#include "fieldlogs/PointsToRuns.h"
#include "platform/FilePaths.h"
#include "platform/Grid.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"
#include "tests/common/TwoCopies.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

#include <QDir>

#include <vector>

using namespace PointsToRuns;
using Grid::CellKind;
using RecordCodec::DateSerial;
using RecordCodec::TimeSerial;

namespace {

// One GPS row as the loaders write it.
struct GpsRow {
    // The run number of column 1. A change in it from one row to the next starts a new run file.
    int run;
    const char* dir;
    int node;
    const char* date;
    const char* time;
    double speed;
    // These defaults are the values for heading, Delay # and the position columns 7 to 13. An
    // empty Delay # cell is read back as DelayNo -1.
    const char* heading = "90.4";
    const char* delay = "";
    double lat = 45.5, lon = -122.6, hdop = 1.2;
    int quality = 1, sats = 7;
};

// Gives columns 1 to cols the kinds of the GPS layout. cols must not pass 13, the length of kinds.
// The OBD tests pass 7, so column 7 there is the Text column that holds Delay #.
void GpsColumns(GridModel& g, int cols = 13) {
    g.SetMaxCols(cols);
    const CellKind kinds[] = {CellKind::Integer, CellKind::Text,     CellKind::Integer,
                              CellKind::Text,    CellKind::Text,     CellKind::Decimal1,
                              CellKind::Text,    CellKind::Text,     CellKind::Decimal6,
                              CellKind::Decimal6, CellKind::Decimal2, CellKind::Integer,
                              CellKind::Integer};
    for (int c = 1; c <= cols; ++c) g.SetColKind(c, kinds[c - 1]);
}

// Appends one row at MaxRows()+1, so rows are numbered from 1. An OBD row ends at column 7, which
// takes the delay in place of the heading, and columns 8 to 13 are left unset.
void AddGpsRow(GridModel& g, const GpsRow& r, bool obd = false) {
    const int row = g.MaxRows() + 1;
    g.SetMaxRows(row);
    g.SetNumber(1, row, r.run);
    g.SetText(2, row, QString::fromLatin1(r.dir));
    g.SetNumber(3, row, r.node);
    g.SetText(4, row, QString::fromLatin1(r.date));
    g.SetText(5, row, QString::fromLatin1(r.time));
    g.SetNumber(6, row, r.speed);
    if (obd) {
        g.SetText(7, row, QString::fromLatin1(r.delay));
        return;
    }
    g.SetText(7, row, QString::fromLatin1(r.heading));
    g.SetText(8, row, QString::fromLatin1(r.delay));
    g.SetNumber(9, row, r.lat);
    g.SetNumber(10, row, r.lon);
    g.SetNumber(11, row, r.hdop);
    g.SetNumber(12, row, r.quality);
    g.SetNumber(13, row, r.sats);
}

class PointsToRunsTest : public ::testing::Test {
protected:
    // Every test starts from reset modMain globals and an empty temporary runs folder. The path
    // ends in "/" because run files are named by plain joining, as TempRunsPath + name + ".rd2".
    void SetUp() override {
        modMain::ResetState();
        modMain::TempRunsPath = tmp.file("Temp/");
        ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
    }
    // The reset is done again here, so paths and run buffers changed by one test do not reach the
    // next.
    void TearDown() override { modMain::ResetState(); }

    // Reads a run file back whole.
    RunHeader Read(const QString& name) {
        // Only the header is returned. The read leaves the run's pulses and sample records in
        // modMain::RunPulses and modMain::RunSamples, both indexed from 1, so each Read replaces
        // what the previous Read left there.
        RunHeader h;
        EXPECT_TRUE(modMain::ReadRunFile(h, modMain::TempRunsPath, name, true)) << name.toStdString();
        return h;
    }
    // Takes a run name with a one-byte placeholder file. Later checks that the file still reads
    // "x" show that no run replaced it.
    void Touch(const QString& name) {
        ASSERT_TRUE(TestSupport::WriteAll(modMain::TempRunsPath + name + ".rd2", "x"));
    }

    TestSupport::TempFolder tmp;
};

}  // namespace

// Each case is traced as mph × 5280 / 3600, rounded to the nearest foot: 30 → 44, 45 → 66, 0.3 →
// 0.44 → 0, 0.4 → 0.59 → 1. A missing speed of -1 gives 0. The top is held at 255: 174 → 255.2 →
// 255, and 200 → 293 is cut to 255.
TEST(PointsToRunsFeet, SpeedBecomesFeetPerSecond) {
    const struct { double mph; int feet; } cases[] = {
        {30, 44}, {45, 66}, {60, 88}, {0.3, 0}, {0.4, 1}, {0, 0},
        // a missing speed moves nothing; the pulse count keeps to its 8 bits
        {-1, 0}, {174.0, 255}, {200, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(FeetInOneSecond(c.mph), c.feet) << c.mph;
}

// The source is trimmed. A direction code of 1 to 4 adds "-SB", "-NB", "-WB" or "-EB", and any
// other code adds nothing. The run number keeps three digits (1234 → "R234"). Combined names take
// "OBD" or "GPS" and two digits (107 → "R07"). DirToCode matches exactly and is case-sensitive, so
// "nb" and "NB " both give 0.
TEST(PointsToRunsNames, NamesFromSourceDirectionAndRun) {
    EXPECT_EQ(RunName(" Main St AM ", 2, 7), "Main St AM-NB-R007");
    EXPECT_EQ(RunName("Main St AM", 0, 12), "Main St AM-R012");
    EXPECT_EQ(RunName("Main St AM", 5, 12), "Main St AM-R012");
    EXPECT_EQ(RunName("X", 4, 1234), "X-EB-R234");
    EXPECT_EQ(CombinedRunName(" Trip", true, 7), "Trip-OBD-R07");
    EXPECT_EQ(CombinedRunName("Trip", false, 107), "Trip-GPS-R07");
    const struct { const char* text; int code; } dirs[] = {
        {"SB", 1}, {"NB", 2}, {"WB", 3}, {"EB", 4}, {"nb", 0}, {"", 0}, {"NB ", 0}};
    for (const auto& d : dirs) EXPECT_EQ(PointText::DirToCode(d.text), d.code) << d.text;
}

// The order of the rule is the name itself, then "-2", then "-a" through "-z". An existing file is
// never overwritten; the next free name is taken instead.
TEST_F(PointsToRunsTest, ClashesTakeTwoThenLettersAndNeverReplace) {
    const QString& t = modMain::TempRunsPath;
    EXPECT_EQ(UniqueRunName(t, "X-NB-R001"), "X-NB-R001");
    Touch("X-NB-R001");
    EXPECT_EQ(UniqueRunName(t, "X-NB-R001"), "X-NB-R001-2");
    Touch("X-NB-R001-2");
    EXPECT_EQ(UniqueRunName(t, "X-NB-R001"), "X-NB-R001-a");
    Touch("X-NB-R001-a");
    EXPECT_EQ(UniqueRunName(t, "X-NB-R001"), "X-NB-R001-b");

    // A 32-character name is cut to 30 before "-2" is added, so the result stays 32 long. A
    // 33-character name gets "-2" with nothing cut.
    const QString n32 = QString(24, QLatin1Char('A')) + "-NB-R001";  // 32 characters
    ASSERT_EQ(n32.size(), 32);
    Touch(n32);
    EXPECT_EQ(UniqueRunName(t, n32), n32.left(30) + "-2");
    const QString n33 = "B" + n32;
    Touch(n33);
    EXPECT_EQ(UniqueRunName(t, n33), n33 + "-2");

    Touch("Y");
    Touch("Y-2");
    for (char c = 'a'; c <= 'z'; ++c) Touch(QStringLiteral("Y-") + QLatin1Char(c));
    // When the base, "-2" and all 26 letters are taken, an empty string is returned, meaning no
    // name is left.
    EXPECT_EQ(UniqueRunName(t, "Y"), QString());
}

// Rows 1 to 3 form run 1 NB and row 4 is run 2 SB. Row 5 goes back to run 1 with no direction, so
// it is a third run named "Main St-R001", which does not clash with the NB name.
TEST_F(PointsToRunsTest, GpsGridBecomesOneRunPerStretchOfRunNumbers) {
    GridModel g;
    GpsColumns(g);
    AddGpsRow(g, {1, "NB", 1, "06/15/2024", "08:30:00", 30, "90.5", "", 45.1, -122.1, 1.5, 2, 8});
    AddGpsRow(g, {1, "NB", 1, "06/15/2024", "08:30:01", 45, "91.5", "3"});
    AddGpsRow(g, {1, "NB", 2, "06/15/2024", "08:30:02", 60});
    AddGpsRow(g, {2, "SB", 0, "06/16/2024", "09:00:00", 0.4});
    AddGpsRow(g, {1, "", 1, "06/17/2024", "10:00:00", -1});

    const Outcome out = ConvertGridToRuns(g, PointGrid::Gps, "Main St");
    EXPECT_TRUE(out.notSaved.empty()) << NotSavedLines(out).join("\n").toStdString();
    ASSERT_EQ(out.written, QStringList({"Main St-NB-R001", "Main St-SB-R002", "Main St-R001"}));
    // This is the date of the last run written, not the earliest date in the grid.
    EXPECT_EQ(out.lastRunDate, DateSerial(2024, 6, 17));

    // The header takes its date and start time from the run's first row. Duration and SampleCount
    // both equal the number of rows, one second each.
    RunHeader h = Read("Main St-NB-R001");
    EXPECT_EQ(h.SampleCount, 3);
    EXPECT_EQ(h.RunNumber, 1);
    EXPECT_EQ(h.RunDate, DateSerial(2024, 6, 15));
    EXPECT_DOUBLE_EQ(h.RunTime, TimeSerial(8, 30, 0));
    EXPECT_EQ(h.CalConstant, 1000);
    EXPECT_EQ(h.CountNumber, 0);
    EXPECT_EQ(h.SiteCode.Value(), QString("0") + QString(31, ' '));
    EXPECT_EQ(h.BeforeOrAfter, RecordCodec::kTrue);
    EXPECT_EQ(h.RunType, RecordCodec::kFalse);  // two node marks
    EXPECT_EQ(h.Version, 1);
    EXPECT_EQ(h.Duration, 3);
    ASSERT_GE(modMain::RunPulses.size(), 4u);
    // Bit 15 marks a row whose node differs from the previous one, and the first row of a run
    // counts as a change when its node is not 0. Feet sit in the low bits: 30 mph → 0x8000|44, 45
    // mph on the same node → 66, and node 2 at 60 mph → 0x8000|88. That makes two marks, so
    // RunType is kFalse.
    EXPECT_EQ(static_cast<std::uint16_t>(modMain::RunPulses[1]), 0x8000u | 44u);  // first node mark
    EXPECT_EQ(modMain::RunPulses[2], 66);
    EXPECT_EQ(static_cast<std::uint16_t>(modMain::RunPulses[3]), 0x8000u | 88u);
    const RunSampleRecord& s1 = modMain::RunSamples[1];
    EXPECT_DOUBLE_EQ(s1.Latitude, 45.1);
    EXPECT_DOUBLE_EQ(s1.Longitude, -122.1);
    EXPECT_EQ(s1.SatsUsed, 8);
    EXPECT_FLOAT_EQ(s1.HDOP, 1.5f);
    EXPECT_EQ(s1.Quality, 2);
    EXPECT_FLOAT_EQ(s1.Speed, 30.0f);
    // 90.5 → 90 and 91.5 → 92, so headings round half to even.
    EXPECT_EQ(s1.Heading, 90);  // 90.5 halves to even
    EXPECT_EQ(s1.Node, 1);
    EXPECT_EQ(s1.DelayNo, -1);  // empty Delay # cell
    EXPECT_EQ(modMain::RunSamples[2].Heading, 92);
    EXPECT_EQ(modMain::RunSamples[2].DelayNo, 3);

    // A node of 0 on the first row carries no mark; a run of one row.
    h = Read("Main St-SB-R002");
    EXPECT_EQ(h.SampleCount, 1);
    EXPECT_EQ(modMain::RunPulses[1], 1);
    EXPECT_EQ(h.RunDate, DateSerial(2024, 6, 16));

    // The missing speed moves 0 feet and makes no node mark of its own; the
    // record keeps the sentinel.
    h = Read("Main St-R001");
    // Row 5 is on node 1 and is the run's first row, so it gets the mark. Its missing speed adds 0
    // feet, giving plain 0x8000, while the sample record keeps -1.
    EXPECT_EQ(static_cast<std::uint16_t>(modMain::RunPulses[1]), 0x8000u);
    EXPECT_FLOAT_EQ(modMain::RunSamples[1].Speed, -1.0f);
}

// The third row returns to run 1 after run 2, so it is cut into its own run. It gets the same base
// name as the first stretch and takes "-2".
TEST_F(PointsToRunsTest, RunNumberThatComesBackClashesWithTheFirst) {
    GridModel g;
    GpsColumns(g);
    for (int run : {1, 2, 1}) AddGpsRow(g, {run, "WB", 1, "06/15/2024", "08:00:00", 10});
    const Outcome out = ConvertGridToRuns(g, PointGrid::Gps, "X");
    EXPECT_EQ(out.written, QStringList({"X-WB-R001", "X-WB-R002", "X-WB-R001-2"}));
}

// Run 1 changes node three times (1, 2, 3), so RunType is kTrue. Run 2 has two marks and stays
// kFalse. The type is decided for each run on its own.
TEST_F(PointsToRunsTest, ThreeNodeMarksMakeAPrimaryRunInEveryRun) {
    GridModel g;
    GpsColumns(g);
    // run 1: nodes 1,2,3 (three marks); run 2: nodes 1,2 (two marks)
    for (int n : {1, 2, 3}) AddGpsRow(g, {1, "NB", n, "06/15/2024", "08:00:00", 10});
    for (int n : {1, 2}) AddGpsRow(g, {2, "NB", n, "06/15/2024", "08:10:00", 10});
    ASSERT_EQ(ConvertGridToRuns(g, PointGrid::Gps, "X").written.size(), 2);
    EXPECT_EQ(Read("X-NB-R001").RunType, RecordCodec::kTrue);
    EXPECT_EQ(Read("X-NB-R002").RunType, RecordCodec::kFalse);
}

// In row 2 the Run, Node and Delay # cells are empty or cannot be read, so the values of row 1
// carry over: run 3, node 4, delay 5. Because the node does not change, there is no mark: 10 mph →
// 14.67 → 15 feet.
TEST_F(PointsToRunsTest, CellsThatDoNotConvertKeepTheEarlierValue) {
    GridModel g;
    GpsColumns(g);
    AddGpsRow(g, {3, "EB", 4, "06/15/2024", "08:00:00", 10, "0", "5"});
    AddGpsRow(g, {3, "EB", 4, "06/15/2024", "08:00:01", 10, "0", "x"});
    g.SetText(1, 2, "");  // empty Run: still run 3
    g.SetText(3, 2, "");  // empty Node: still node 4
    const Outcome out = ConvertGridToRuns(g, PointGrid::Gps, "K");
    ASSERT_EQ(out.written, QStringList({"K-EB-R003"}));
    EXPECT_EQ(Read("K-EB-R003").SampleCount, 2);
    EXPECT_EQ(modMain::RunSamples[2].Node, 4);
    EXPECT_EQ(modMain::RunSamples[2].DelayNo, 5);
    EXPECT_EQ(modMain::RunPulses[2], 15);
}

// For an OBD grid the sample record holds only Speed, Node and DelayNo. Every other field equals a
// default RunSampleRecord, and an empty delay still becomes -1.
TEST_F(PointsToRunsTest, ObdGridKeepsSpeedNodeAndDelayOnly) {
    GridModel g;
    GpsColumns(g, 7);
    AddGpsRow(g, {4, "SB", 2, "06/15/2024", "08:00:00", 30, "", "2"}, true);
    AddGpsRow(g, {4, "SB", 2, "06/15/2024", "08:00:01", 31, "", ""}, true);
    const Outcome out = ConvertGridToRuns(g, PointGrid::Obd, "Obd");
    ASSERT_EQ(out.written, QStringList({"Obd-SB-R004"}));
    Read("Obd-SB-R004");
    RunSampleRecord want;
    want.Speed = 30;
    want.Node = 2;
    want.DelayNo = 2;
    EXPECT_EQ(modMain::RunSamples[1], want);
    EXPECT_EQ(modMain::RunSamples[2].DelayNo, -1);
}

// The combined layout is run, node, time, OBD speed and GPS speed in columns 1 to 5. Runs 7 and
// 107 both shorten to "R07", so the second of each set takes "-2".
TEST_F(PointsToRunsTest, CombinedGridMakesTwoRunSetsWithEmptyRecords) {
    GridModel g;
    g.SetMaxCols(10);
    const struct { const char* run; const char* node; const char* time; const char* obd; const char* gps; } rows[] = {
        {"7", "1", "08:00:00", "30", "29.6"},
        {"7", "2", "08:00:01", "45", "-1"},
        {"107", "1", "08:05:00", "60", "60"},
    };
    for (const auto& r : rows) {
        const int row = g.MaxRows() + 1;
        g.SetMaxRows(row);
        g.SetText(1, row, r.run);
        g.SetText(2, row, r.node);
        g.SetText(3, row, r.time);
        g.SetText(4, row, r.obd);
        g.SetText(5, row, r.gps);
    }
    const double dataDate = DateSerial(2023, 3, 2);
    // The grid has no date column, so dataDate becomes the run date. The last argument picks the
    // OBD speeds (true) or the GPS speeds (false).
    Outcome obd = ConvertGridToRuns(g, "Trip", true, dataDate);
    Outcome gps = ConvertGridToRuns(g, "Trip", false, dataDate);
    EXPECT_EQ(obd.written, QStringList({"Trip-OBD-R07", "Trip-OBD-R07-2"}));
    EXPECT_EQ(gps.written, QStringList({"Trip-GPS-R07", "Trip-GPS-R07-2"}));

    RunHeader h = Read("Trip-OBD-R07");
    EXPECT_EQ(h.RunDate, dataDate);
    EXPECT_DOUBLE_EQ(h.RunTime, TimeSerial(8, 0, 0));
    // OBD speeds 30 → 44 and 45 → 66 both carry marks, because the node goes 1 and then 2. The
    // sample records stay default, since the combined rows have no per-sample fields for them.
    EXPECT_EQ(static_cast<std::uint16_t>(modMain::RunPulses[1]), 0x8000u | 44u);
    EXPECT_EQ(static_cast<std::uint16_t>(modMain::RunPulses[2]), 0x8000u | 66u);
    EXPECT_EQ(modMain::RunSamples[1], RunSampleRecord{});
    Read("Trip-GPS-R07");
    // The GPS speed of 29.6 gives 43.41 → 43. The speed of -1 on node 2 gives a mark with 0 feet.
    EXPECT_EQ(static_cast<std::uint16_t>(modMain::RunPulses[1]), 0x8000u | 43u);
    EXPECT_EQ(static_cast<std::uint16_t>(modMain::RunPulses[2]), 0x8000u);  // missing: 0 feet
    // The header keeps the full run number 107, even though the name carries only "07".
    EXPECT_EQ(Read("Trip-GPS-R07-2").RunNumber, 107);
}

// Run 1 has every name of its rule taken, so it lands in notSaved and conversion goes on with run
// 2. The placeholder is left unchanged.
TEST_F(PointsToRunsTest, RunsThatCannotBeWrittenAreReportedAndTheRestGoOn) {
    GridModel g;
    GpsColumns(g);
    AddGpsRow(g, {1, "NB", 1, "06/15/2024", "08:00:00", 10});
    AddGpsRow(g, {2, "NB", 1, "06/15/2024", "08:00:00", 10});
    Touch("A-NB-R001");
    Touch("A-NB-R001-2");
    for (char c = 'a'; c <= 'z'; ++c) Touch(QStringLiteral("A-NB-R001-") + QLatin1Char(c));
    Outcome out = ConvertGridToRuns(g, PointGrid::Gps, "A");
    EXPECT_EQ(out.written, QStringList({"A-NB-R002"}));
    ASSERT_EQ(out.notSaved.size(), 1u);
    EXPECT_TRUE(SavedRunText(out.notSaved[0]).contains("A-NB-R001"))
        << SavedRunText(out.notSaved[0]).toStdString();
    EXPECT_EQ(TestSupport::ReadAll(modMain::TempRunsPath + "A-NB-R001.rd2"), "x");

    // A temporary runs "folder" that is a file: every run fails, no crash.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("plain"), "x"));
    // The folder path runs through an ordinary file, so each write fails. Both runs are reported,
    // and the problems text is not empty.
    modMain::TempRunsPath = tmp.file("plain/");
    out = ConvertGridToRuns(g, PointGrid::Gps, "A");
    EXPECT_TRUE(out.written.isEmpty());
    EXPECT_EQ(out.notSaved.size(), 2u);
    EXPECT_FALSE(ProblemsText(NotSavedLines(out)).isEmpty());

    // A source name no file name may hold is made into one that stays in
    // the temporary runs folder.
    modMain::TempRunsPath = tmp.file("Temp/");
    // The "../" in the source name must not lead out of the folder. Names hold no '/', every file
    // lands in TempRunsPath, and nothing appears one level up. A ':' becomes '_'.
    out = ConvertGridToRuns(g, PointGrid::Gps, "../up");
    EXPECT_TRUE(out.notSaved.empty());
    ASSERT_EQ(out.written.size(), 2);
    for (const QString& n : out.written) {
        EXPECT_FALSE(n.contains('/')) << n.toStdString();
        EXPECT_TRUE(QFile::exists(modMain::TempRunsPath + n + ".rd2"));
    }
    EXPECT_FALSE(QFile::exists(tmp.file("up-NB-R001.rd2")));
    EXPECT_EQ(RunName("a:b", 0, 1), "a_b-R001");
}

// A single run number over kMaxSecondsPerRun + 5 rows is split after kMaxSecondsPerRun samples.
// The 5 rows left go into a further run, which takes the next name of the rule, "-2".
TEST_F(PointsToRunsTest, RunLongerThanARunFileHoldsGoesOnInAFurtherRun) {
    GridModel g;
    GpsColumns(g);
    g.SetRedraw(false);
    const int rows = kMaxSecondsPerRun + 5;
    g.SetMaxRows(rows);
    for (int r = 1; r <= rows; ++r) {
        g.SetNumber(1, r, 9);
        g.SetNumber(3, r, 1);
        g.SetText(4, r, "06/15/2024");
        g.SetText(5, r, "08:00:00");
        g.SetNumber(6, r, 10);
    }
    const Outcome out = ConvertGridToRuns(g, PointGrid::Gps, "Long");
    ASSERT_EQ(out.written, QStringList({"Long-R009", "Long-R009-2"}));
    EXPECT_EQ(Read("Long-R009").SampleCount, kMaxSecondsPerRun);
    EXPECT_EQ(Read("Long-R009-2").SampleCount, 5);
}

// An empty grid leaves anyRun false and creates no file in the runs folder.
TEST_F(PointsToRunsTest, EmptyGridWritesNothing) {
    GridModel g;
    GpsColumns(g);
    const Outcome out = ConvertGridToRuns(g, PointGrid::Gps, "E");
    EXPECT_FALSE(out.anyRun);
    EXPECT_TRUE(out.written.isEmpty());
    EXPECT_TRUE(QDir(modMain::TempRunsPath).isEmpty());

    const QString path = tmp.file("E.gd2");
    ASSERT_TRUE(TestSupport::WriteAll(path, "old"));
    // Saving a point file with no rows is refused with a status that has text, and the existing
    // file keeps its old bytes.
    const RewriteStatus status = SaveGpsFile(g, path, 0, {});
    EXPECT_NE(status, RewriteStatus::Ok);
    EXPECT_FALSE(RewriteStatusText(status, path).isEmpty());
    EXPECT_EQ(TestSupport::ReadAll(path), "old");
}

// Row 2 is deleted before saving, so only rows 1 and 3 reach the file, and its "XX" direction is
// never looked at. Emptied speed and latitude cells are written as -1.
TEST_F(PointsToRunsTest, GpsFileIsRewrittenFromTheGridRows) {
    GridModel g;
    GpsColumns(g);
    AddGpsRow(g, {1, "NB", 1, "06/15/2024", "08:30:00", 30, "90.5", "", 45.1, -122.1, 1.5, 2, 8});
    AddGpsRow(g, {1, "XX", 2, "06/15/2024", "08:30:01", 45, "", "3", 45.2, -122.2, 0.9, 1, 6});
    AddGpsRow(g, {2, "SB", 1, "06/16/2024", "09:00:00", 12});
    g.SetText(6, 3, "");  // an emptied speed is written missing
    g.SetText(9, 3, "");
    g.RemoveRow(2);  // a deleted row is gone from the file

    PointFiles::PointFileHeader header{};
    // The header bytes are written back exactly as passed in. Filling them with one value makes
    // any change visible.
    header.fill(0x41);
    const QString path = tmp.file("Src.gd2");
    // The old file is 2000 bytes long. The size check below shows the save leaves none of its tail
    // behind.
    ASSERT_TRUE(TestSupport::WriteAll(path, QByteArray(2000, 'z')));
    RewriteStatus status = SaveGpsFile(g, path, DateSerial(2024, 6, 16), header);
    ASSERT_EQ(status, RewriteStatus::Ok) << RewriteStatusText(status, path).toStdString();

    PointFiles::PointFile f;
    ASSERT_EQ(PointFiles::ReadPointFile(path, PointFiles::PointFileKind::GPS, f),
              PointFiles::ReadStatus::Ok);
    EXPECT_EQ(f.prefix.MajorVersion, 2);
    EXPECT_EQ(f.prefix.DataDate, DateSerial(2024, 6, 16));
    EXPECT_EQ(f.header, header);
    ASSERT_EQ(f.gps.size(), 2u);
    const PointFiles::GPSPoint& a = f.gps[0];
    EXPECT_EQ(a.Run, 1);
    EXPECT_EQ(a.DirCode, 2);
    EXPECT_EQ(a.Node, 1);
    EXPECT_DOUBLE_EQ(a.DateTime, DateSerial(2024, 6, 15) + TimeSerial(8, 30, 0));
    EXPECT_FLOAT_EQ(a.Speed, 30.0f);
    // The point file keeps the heading as the float 90.5, while the run sample rounded it to 90.
    EXPECT_FLOAT_EQ(a.Heading, 90.5f);
    EXPECT_EQ(a.DelayNo, -1);
    EXPECT_DOUBLE_EQ(a.Latitude, 45.1);
    EXPECT_DOUBLE_EQ(a.Longitude, -122.1);
    EXPECT_FLOAT_EQ(a.HDOP, 1.5f);
    EXPECT_EQ(a.Quality, 2);
    EXPECT_EQ(a.SatsUsed, 8);
    const PointFiles::GPSPoint& b = f.gps[1];
    EXPECT_EQ(b.Run, 2);
    EXPECT_EQ(b.DirCode, 1);
    EXPECT_FLOAT_EQ(b.Speed, -1.0f);
    EXPECT_DOUBLE_EQ(b.Latitude, -1.0);
    // File length is kDataOffset plus one kRecordSize for each remaining row, here 2.
    EXPECT_EQ(TestSupport::ReadAll(path).size(), PointFiles::kDataOffset + 2 * PointFiles::kRecordSize);

    // A file that cannot be written is reported and nothing half-written is left.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("file"), "x"));
    // The target's folder is an ordinary file, so the save fails, and the status text names the
    // path.
    status = SaveGpsFile(g, tmp.file("file/Src.gd2"), 0, header);
    EXPECT_NE(status, RewriteStatus::Ok);
    const QString error = RewriteStatusText(status, tmp.file("file/Src.gd2"));
    EXPECT_TRUE(error.contains("file/Src.gd2")) << error.toStdString();
}

TEST_F(PointsToRunsTest, ObdAndCombinedFilesAreRewrittenFromTheGridRows) {
    GridModel obd;
    GpsColumns(obd, 7);
    // OBD layout: "WB" → DirCode 3 and 7 → DelayNo. Date and time join as DateSerial + TimeSerial,
    // and every other field stays at its default, as the full equality check below shows.
    AddGpsRow(obd, {5, "WB", 3, "01/02/2025", "23:59:59", 22.5, "", "7"}, true);
    const QString obdPath = tmp.file("O.odf");
    ASSERT_EQ(SaveObdFile(obd, obdPath, DateSerial(2025, 1, 2), {}), RewriteStatus::Ok);
    PointFiles::PointFile f;
    ASSERT_EQ(PointFiles::ReadPointFile(obdPath, PointFiles::PointFileKind::OBD, f),
              PointFiles::ReadStatus::Ok);
    ASSERT_EQ(f.obd.size(), 1u);
    PointFiles::OBDPoint want;
    want.Run = 5;
    want.Speed = 22.5f;
    want.DateTime = DateSerial(2025, 1, 2) + TimeSerial(23, 59, 59);
    want.Node = 3;
    want.DelayNo = 7;
    want.DirCode = 3;
    EXPECT_EQ(f.obd[0], want);

    GridModel c;
    c.SetMaxCols(10);
    c.SetMaxRows(1);
    // Combined columns: run, node, time, OBD speed, GPS speed, latitude, longitude, then three
    // more, with SatsUsed last. An empty GPS speed is written as -1.
    const char* cells[] = {"7", "2", "08:00:05", "31.5", "", "45.25", "-122.5", "1.1", "1", "9"};
    for (int col = 1; col <= 10; ++col) c.SetText(col, 1, cells[col - 1]);
    PointFiles::PointFilePrefix prefix;
    prefix.MajorVersion = 1;
    prefix.MinorVersion = 3;
    prefix.DataDate = DateSerial(2023, 3, 2);
    const QString ddf = tmp.file("C.ddf");
    // The prefix is passed in whole, and its minor version and data date survive the save.
    ASSERT_EQ(SaveGpsObdFile(c, ddf, prefix, {}), RewriteStatus::Ok);
    ASSERT_EQ(PointFiles::ReadPointFile(ddf, PointFiles::PointFileKind::GPSOBD, f),
              PointFiles::ReadStatus::Ok);
    EXPECT_EQ(f.prefix.MinorVersion, 3);
    EXPECT_EQ(f.prefix.DataDate, prefix.DataDate);
    ASSERT_EQ(f.gpsobd.size(), 1u);
    const PointFiles::GPSOBDPoint& p = f.gpsobd[0];
    EXPECT_EQ(p.Run, 7);
    EXPECT_EQ(p.Node, 2);
    EXPECT_DOUBLE_EQ(p.Time, TimeSerial(8, 0, 5));
    EXPECT_FLOAT_EQ(p.OBDSpeed, 31.5f);
    EXPECT_FLOAT_EQ(p.GPSSpeed, -1.0f);  // empty speed: missing
    EXPECT_DOUBLE_EQ(p.Latitude, 45.25);
    EXPECT_EQ(p.SatsUsed, 9);
}

// Dates are month/day/year, and a two-digit year 24 reads as 2024. Month 13, 30 February, dashes,
// letters and a two-part date are refused.
TEST(PointsToRunsCellText, DatesAndTimesOfTheGridCells) {
    double d = -5;
    EXPECT_TRUE(ParseCellDate("06/15/2024", d));
    EXPECT_EQ(d, DateSerial(2024, 6, 15));
    EXPECT_TRUE(ParseCellDate("6/5/24", d));
    EXPECT_EQ(d, DateSerial(2024, 6, 5));
    // A refused date leaves the output as it was (-5), so a caller can keep the earlier value.
    for (const char* bad : {"", "13/01/2024", "02/30/2024", "06-15-2024", "a/b/c", "1/2"}) {
        d = -5;
        EXPECT_FALSE(ParseCellDate(bad, d)) << bad;
        EXPECT_EQ(d, -5);
    }
    // Times take hours:minutes with optional seconds, so "8:05" reads as 08:05:00. Hour 24, minute
    // 60, letters and four parts are refused, and t stays as it was.
    double t = -5;
    EXPECT_TRUE(ParseCellTime("23:59:59", t));
    EXPECT_DOUBLE_EQ(t, TimeSerial(23, 59, 59));
    EXPECT_TRUE(ParseCellTime("8:05", t));
    EXPECT_DOUBLE_EQ(t, TimeSerial(8, 5, 0));
    for (const char* bad : {"", "24:00:00", "12:60", "x:y:z", "1:2:3:4"}) {
        t = -5;
        EXPECT_FALSE(ParseCellTime(bad, t)) << bad;
        EXPECT_EQ(t, -5);
    }
}

// ScriptedPrompts records each message instead of showing it. An empty log means the first OK told
// the user nothing.
TEST_F(PointsToRunsTest, OkConvertsThenRewritesTheSourceAndTellsOfFailures) {
    Prompts::ScriptedPrompts prompts;
    GridModel g;
    GpsColumns(g);
    AddGpsRow(g, {1, "NB", 1, "06/15/2024", "08:00:00", 10});
    AddGpsRow(g, {2, "NB", 1, "06/16/2024", "08:00:00", 10});
    modMain::GPSDataPath = tmp.path();
    modMain::GPSFileName = "Trip";
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Trip.gdf"), "source"));  // a ".gdf" source stays

    // The runs are written first. Then GPSDataPath + GPSFileName + ".gd2" is written, with the
    // last run's date as DataDate. The ".gdf" source is left as it was, and grid redraw is back on
    // afterwards.
    Outcome out = FinishGpsGrid(g, {});
    EXPECT_EQ(out.written, QStringList({"Trip-NB-R001", "Trip-NB-R002"}));
    EXPECT_TRUE(prompts.log.empty()) << prompts.Texts().join("|").toStdString();
    EXPECT_TRUE(g.Redraw());
    PointFiles::PointFile f;
    ASSERT_EQ(PointFiles::ReadPointFile(tmp.file("Trip.gd2"), PointFiles::PointFileKind::GPS, f),
              PointFiles::ReadStatus::Ok);
    EXPECT_EQ(f.prefix.DataDate, DateSerial(2024, 6, 16));  // the last run's date
    EXPECT_EQ(TestSupport::ReadAll(tmp.file("Trip.gdf")), "source");

    // Second OK on the same grid: new names, never replaced; a source folder
    // that cannot take the file is told in the one message.
    modMain::GPSDataPath = tmp.file("Trip.gdf/");
    out = FinishGpsGrid(g, {});
    EXPECT_EQ(out.written, QStringList({"Trip-NB-R001-2", "Trip-NB-R002-2"}));
    ASSERT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1);
    EXPECT_TRUE(prompts.LastText().contains("could not be rewritten")) << prompts.LastText().toStdString();

    // The combined window: both sets of runs, then the ".ddf" file.
    GridModel c;
    c.SetMaxCols(10);
    c.SetMaxRows(1);
    const char* cells[] = {"3", "1", "08:00:00", "20", "21", "45", "-122", "1", "1", "5"};
    for (int col = 1; col <= 10; ++col) c.SetText(col, 1, cells[col - 1]);
    modMain::GPSOBDDataPath = tmp.path();
    modMain::GPSOBDFileName = "Both";
    PointFiles::PointFilePrefix prefix;
    prefix.MajorVersion = 2;
    // The OBD runs are written before the GPS runs, and then "Both.ddf". The message count stays
    // at 1, so this success added no message.
    out = FinishGpsObdGrid(c, prefix, {});
    EXPECT_EQ(out.written, QStringList({"Both-OBD-R03", "Both-GPS-R03"}));
    EXPECT_TRUE(QFile::exists(tmp.file("Both.ddf")));
    EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1);
}

TEST_F(PointsToRunsTest, OkRewritesTheFileItReadAndAsksBeforeAnyOther) {
    GridModel g;
    GpsColumns(g);
    AddGpsRow(g, {1, "NB", 1, "06/15/2024", "08:00:00", 10});
    modMain::GPSDataPath = tmp.path();
    modMain::GPSFileName = "Trip";
    const QByteArray old = PointFiles::BuildGpsFile(PointFiles::PointFilePrefix{2, 0, 0, 39000, {'X', 'X'}},
                                                    {}, {PointFiles::GPSPoint{}, PointFiles::GPSPoint{}});
    struct Case {
        const char* what;
        QString loadedFrom;           // relative to the folder; empty: a handheld database
        std::vector<Prompts::Answer> answers;
        bool asked, replaced;
    } cases[] = {
        {"the file it was read from, spelt as on Windows", "Trip.GD2", {}, false, true},
        {"a database's grid beside an older point file, kept", "", {Prompts::Answer::No}, true, false},
        {"the same, replaced", "", {Prompts::Answer::Yes}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Trip.GD2"), old));
        Prompts::ScriptedPrompts prompts;
        prompts.answers.assign(c.answers.begin(), c.answers.end());
        FinishGpsGrid(g, {}, c.loadedFrom.isEmpty() ? QString() : tmp.file(c.loadedFrom));
        EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), c.asked ? 1 : 0);
        if (c.asked) { EXPECT_EQ(prompts.LastText(), ReplaceOtherFileQuestion(tmp.file("Trip.GD2"))); }
        // Whatever the answer, no lower-case "Trip.gd2" appears next to "Trip.GD2".
        EXPECT_FALSE(QFile::exists(tmp.file("Trip.gd2")));  // no second file beside it
        const QByteArray now = TestSupport::ReadAll(tmp.file("Trip.GD2"));
        EXPECT_EQ(now != old, c.replaced);
    }
}

namespace {

// A grid of one second per run, in the order given: run numbers and the
// speed that marks each run as this copy's.
struct MarkedRun {
    // A speed that is distinct for each copy and row lets a run read back show which copy and row
    // wrote it.
    int run;
    double speed;
};
void FillMarkedGrid(GridModel& g, const std::vector<MarkedRun>& runs) {
    GpsColumns(g);
    for (const MarkedRun& r : runs) AddGpsRow(g, {r.run, "NB", 1, "06/15/2024", "08:00:00", r.speed});
}

// One copy's OK on its own grid, its point file in a folder of its own:
// the names it reports written, then whatever it told the user.
QStringList CopyPressesOk(const std::vector<MarkedRun>& runs, const QString& sourceFolder) {
    Prompts::ScriptedPrompts prompts;
    GridModel g;
    FillMarkedGrid(g, runs);
    modMain::GPSDataPath = sourceFolder;
    modMain::GPSFileName = QStringLiteral("Trip");
    const Outcome out = FinishGpsGrid(g, {}, sourceFolder + QStringLiteral("Trip.gd2"));
    QStringList lines = out.written;
    for (const QString& line : prompts.Texts()) lines << QStringLiteral("told: ") + line;
    return lines;
}

}  // namespace

// Two copies of the program press OK at once, their runs going into one
// temporary runs folder. The first copy has written its runs and forced
// them to the disk, their names chosen, when the second makes runs of the
// same names and puts them in place; then the first goes on. No run
// replaces another: each of the first copy's takes the next name of the
// rule ("-2", "-a", ...) that is free, in its header as in its file name,
// and every run either copy reports written is on disk with its own points.
TEST_F(PointsToRunsTest, TwoCopiesPressingOkIntoOneFolderNeverReplaceEachOthersRuns) {
    // Both copies use the same run numbers in the same order, so their names clash, and only the
    // speeds tell them apart.
    const std::vector<MarkedRun> mine = {{1, 11}, {2, 12}, {1, 13}};
    const std::vector<MarkedRun> theirs = {{1, 21}, {2, 22}, {1, 23}};
    ASSERT_TRUE(QDir().mkpath(tmp.file("First")) && QDir().mkpath(tmp.file("Second")));
    const TwoCopies::Reports r = TwoCopies::Run(
        [&] { return CopyPressesOk(mine, tmp.file("First/")); },
        [&] { return CopyPressesOk(theirs, tmp.file("Second/")); }, QStringLiteral(".rd2"));
    // firstWaited confirms that the first copy was held at the point described above, so the clash
    // really took place.
    ASSERT_TRUE(r.bothEnded);
    ASSERT_TRUE(r.firstWaited);
    // The second copy finds the names free, and its third run, R001 again, takes "-2". The first
    // copy then finds R001 and R001-2 taken and takes "-a". Its R002 takes "-2", and its second
    // R001 takes "-b".
    EXPECT_EQ(r.second, QStringList({"Trip-NB-R001", "Trip-NB-R002", "Trip-NB-R001-2"}));
    EXPECT_EQ(r.first, QStringList({"Trip-NB-R001-a", "Trip-NB-R002-2", "Trip-NB-R001-b"}));

    // A run counts only if the name inside its header, its run number and its one speed all match
    // the name that was reported. That catches a file renamed after its header was written.
    auto check = [&](const QStringList& written, const std::vector<MarkedRun>& runs) {
        ASSERT_EQ(written.size(), static_cast<qsizetype>(runs.size()));
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(written[i].toStdString());
            const RunHeader h = Read(written[i]);
            EXPECT_EQ(h.RunName.Trimmed(), written[i]);
            EXPECT_EQ(h.RunNumber, runs[i].run);
            ASSERT_EQ(h.SampleCount, 1);
            EXPECT_EQ(modMain::RunSamples[1].Speed, runs[i].speed);
        }
    };
    check(r.first, mine);
    check(r.second, theirs);
    // Six files, three from each copy, show that no extra or leftover file stayed in the folder.
    EXPECT_EQ(TestSupport::AllEntries(modMain::TempRunsPath).size(), 6);
}

// The same without a pause, both copies running side by side, many runs
// each, several times: every run reported written is there with its own
// points, and none is reported by both.
TEST_F(PointsToRunsTest, TwoCopiesPressingOkSideBySideKeepEveryRunTheyReport) {
    // Run numbers 1 to 20 each come up three times, so every copy clashes with itself as well as
    // with the other.
    constexpr int kRuns = 60;
    std::vector<MarkedRun> mine, theirs;
    for (int i = 0; i < kRuns; ++i) {
        mine.push_back({i % 20 + 1, 100.0 + i});  // each run number three times
        theirs.push_back({i % 20 + 1, 200.0 + i});
    }
    ASSERT_TRUE(QDir().mkpath(tmp.file("First")) && QDir().mkpath(tmp.file("Second")));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // A fresh folder each round makes every round start from free names.
        modMain::TempRunsPath = tmp.file(QStringLiteral("Temp%1/").arg(round));
        ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
        const TwoCopies::Reports r = TwoCopies::Run(
            [&] { return CopyPressesOk(mine, tmp.file("First/")); },
            [&] { return CopyPressesOk(theirs, tmp.file("Second/")); }, QString());
        ASSERT_TRUE(r.bothEnded);
        ASSERT_EQ(r.first.size(), kRuns) << r.first.join("\n").toStdString();
        ASSERT_EQ(r.second.size(), kRuns) << r.second.join("\n").toStdString();
        int wrong = 0;
        // Failures are counted instead of being asserted one by one, so a bad round gives one
        // count instead of 120 messages.
        for (const auto& [written, runs] : {std::pair{r.first, mine}, std::pair{r.second, theirs}}) {
            for (int i = 0; i < kRuns; ++i) {
                RunHeader h;
                const bool read = modMain::ReadRunFileSilently(h, modMain::TempRunsPath, written[i], true).ok();
                if (!read || h.RunName.Trimmed() != written[i] || h.SampleCount != 1 ||
                    modMain::RunSamples[1].Speed != static_cast<float>(runs[i].speed))
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "runs reported written that are missing or hold another's points";
        // Exactly 2 × kRuns entries: every reported run, and nothing more.
        EXPECT_EQ(TestSupport::AllEntries(modMain::TempRunsPath).size(), 2 * kRuns);
    }
}

// Every name of a run's rule taken by another copy after the run's name was
// chosen: the run is reported not saved by the name it was built with, and
// nothing of it, nor of the other copy's runs, is changed or left behind.
TEST_F(PointsToRunsTest, ARunWhoseEveryNameIsTakenMeanwhileIsReportedNotSaved) {
    GridModel g;
    GpsColumns(g);
    AddGpsRow(g, {1, "NB", 1, "06/15/2024", "08:00:00", 10});
    QStringList theirs = {"X-NB-R001", "X-NB-R001-2"};
    for (char c = 'a'; c <= 'z'; ++c) theirs << QStringLiteral("X-NB-R001-") + QLatin1Char(c);
    bool taken = false;
    // The hook runs once, after the run file has been synced and its name chosen, but before it is
    // put in place. At that point it takes the base name and all 27 suffixed names.
    FilePaths::SetDiskWatch([&](const FilePaths::DiskEvent& e) {
        if (taken || e.step != FilePaths::DiskStep::FileSynced) return;
        taken = true;
        for (const QString& name : theirs) Touch(name);
    });
    const Outcome out = ConvertGridToRuns(g, PointGrid::Gps, "X");
    FilePaths::SetDiskWatch({});
    ASSERT_TRUE(taken);
    EXPECT_TRUE(out.written.isEmpty());
    // The report uses the name the run was built with and lists the suffixes it tried.
    EXPECT_EQ(NotSavedLines(out),
              QStringList{"The run \"X-NB-R001\" was not saved: the temporary runs folder already holds "
                          "runs of that name with -2 and -a to -z."});
    QStringList files;
    for (const QString& name : theirs) files << name + ".rd2";
    files.sort();
    // The folder holds exactly the 28 placeholders, each still "x", so the failed run left no file
    // and replaced none.
    EXPECT_EQ(TestSupport::AllEntries(modMain::TempRunsPath), files);
    for (const QString& name : theirs) EXPECT_EQ(TestSupport::ReadAll(modMain::TempRunsPath + name + ".rd2"), "x");
}
