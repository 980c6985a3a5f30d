// Loading points into the point grids: laptop files and handheld databases.

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointGridLoad.h"
#include "platform/Environment.h"
#include "platform/HandheldDb.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace PointFiles;
using namespace PointGridLoad;
namespace C = PointGridColumns;
using HandheldDb::FieldType;
using HandheldDb::FieldValue;
using RecordCodec::DateSerial;
using RecordCodec::TimeSerial;

namespace {

struct Today {
    Today() { Environment::Override().now = QDateTime(QDate(2026, 5, 17), QTime(9, 0)); }
    ~Today() { Environment::ResetOverrides(); }
};

PointFilePrefix Prefix(int major, double dataDate) {
    PointFilePrefix p;
    p.MajorVersion = static_cast<std::int16_t>(major);
    p.DataDate = dataDate;
    return p;
}

GPSPoint Gps(std::int16_t run, double when, float speed) {
    GPSPoint p;
    p.Run = run;
    p.Quality = 1;
    p.Speed = speed;
    p.Heading = 90.25f;
    p.DateTime = when;
    p.Latitude = 45.50205666;
    p.Longitude = -122.50205666;
    p.SatsUsed = 7;
    p.HDOP = 1.25f;
    p.Node = 3;
    p.DelayNo = 0;
    p.DirCode = 2;
    return p;
}


}  // namespace

TEST(PointGridLoad, GpsFileFillsOneRowPerPointInItsTexts) {
    Today today;
    TestSupport::TempFolder tmp;
    const double day = DateSerial(2007, 3, 3);
    std::vector<GPSPoint> pts = {Gps(1, day + TimeSerial(21, 5, 3), -1.0f),
                                 Gps(1, TimeSerial(14, 5, 9), 23.46f),
                                 Gps(2, day + TimeSerial(21, 5, 5), 0.0f)};
    pts[1].DelayNo = -1;
    pts[1].DirCode = 0;
    pts[2].DelayNo = 4;
    pts[2].DirCode = -1;
    PointFileHeader header{};
    header[0] = 0xAB;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Trip 1.gd2"), BuildGpsFile(Prefix(2, day), header, pts)));

    GridModel g;
    C::SetUpColumns(g, C::PointGrid::Gps);
    g.SetMaxRows(0);
    const LoadResult r = LoadGpsFile(g, tmp.path(), " Trip 1", ".gd2");
    // (a blank before the name is part of the file's name; the label trims it)
    EXPECT_EQ(r.rowsLoaded, 0);  // no file " Trip 1.gd2"
    const LoadResult ok = LoadGpsFile(g, tmp.path(), "Trip 1", ".gd2");
    ASSERT_EQ(g.MaxRows(), 3);
    EXPECT_TRUE(ok.sourceLoaded);
    EXPECT_EQ(ok.studyName, "Trip 1");
    EXPECT_EQ(ok.studyDate, "03/03/07");
    EXPECT_EQ(ok.header[0], 0xAB);
    EXPECT_EQ(ok.prefix.DataDate, day);
    EXPECT_TRUE(g.Redraw());

    const char* row1[] = {"1", "NB", "3", "03/03/2007", "21:05:03", "-1.0", "90.3", "",
                          "45.502057", "-122.502057", "1.30", "1", "7"};
    for (int c = 1; c <= 13; ++c) EXPECT_EQ(g.Text(c, 1), row1[c - 1]) << "column " << c;
    EXPECT_EQ(g.Value(C::Gps::kSpeed, 1), -1.0);
    EXPECT_EQ(g.Text(C::Gps::kDate, 2), "05/17/2026");  // a time of day alone: today
    EXPECT_EQ(g.Text(C::Gps::kTime, 2), "14:05:09");
    EXPECT_EQ(g.Text(C::Gps::kSpeed, 2), "23.5");
    EXPECT_EQ(g.Text(C::Gps::kDelayNo, 2), "");
    EXPECT_EQ(g.Text(C::Gps::kDir, 2), "");
    EXPECT_EQ(g.Text(C::Gps::kDelayNo, 3), "4");
    EXPECT_EQ(g.Text(C::Gps::kDir, 3), "");
}

TEST(PointGridLoad, LaptopFilesThatCannotBeReadGiveNoRows) {
    TestSupport::TempFolder tmp;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("short.gd2"), QByteArray(100, '\0')));
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("secret.gd2"), BuildGpsFile(Prefix(2, 1), {}, {Gps(1, 1, 1)})));
    GridModel g;
    C::SetUpColumns(g, C::PointGrid::Gps);
    for (const char* name : {"missing", "short", "../secret", ""}) {
        g.SetMaxRows(0);
        const LoadResult r = LoadGpsFile(g, tmp.path() + "sub/", name, ".gd2");
        EXPECT_TRUE(r.sourceLoaded) << name;
        EXPECT_EQ(g.MaxRows(), 0) << name;
        EXPECT_EQ(r.studyDate, "") << name;
    }
    // A file with a header but no points leaves the grid as it was.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("none.gd2"),
                                      BuildGpsFile(Prefix(2, 0), {}, {}) + QByteArray(48, '\0')));
    const LoadResult r = LoadGpsFile(g, tmp.path(), "none", ".gd2");
    EXPECT_EQ(g.MaxRows(), 0);
    EXPECT_EQ(r.studyDate, "12/30/99");  // a DataDate of 0
}

TEST(PointGridLoad, ObdAndCombinedFiles) {
    Today today;
    TestSupport::TempFolder tmp;
    const double day = DateSerial(2007, 3, 3);
    OBDPoint o{5, 31.25f, day + TimeSerial(8, 0, 1), 12, 3, 4};
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("car.od2"), BuildObdFile(Prefix(2, day), {}, {o, o})));
    GridModel g;
    C::SetUpColumns(g, C::PointGrid::Obd);
    const LoadResult r = LoadObdFile(g, tmp.path(), "car", ".od2");
    ASSERT_EQ(g.MaxRows(), 2);
    const char* row[] = {"5", "EB", "12", "03/03/2007", "08:00:01", "31.3", "3"};
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(g.Text(c, 1), row[c - 1]) << "column " << c;
    EXPECT_EQ(r.studyDate, "03/03/07");

    GPSOBDPoint d;
    d.Run = 2;
    d.Quality = 1;
    d.GPSSpeed = 20.5f;
    d.OBDSpeed = -1.0f;
    d.Time = TimeSerial(21, 5, 3);
    d.Latitude = 45.5;
    d.Longitude = 122.5;  // as stored: no sign rule in this file
    d.SatsUsed = 6;
    d.HDOP = 0.75f;
    d.Node = 9;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("both.ddf"), BuildGpsObdFile(Prefix(1, day), {}, {d})));
    GridModel b;
    C::SetUpColumns(b, C::PointGrid::GpsObd);
    const LoadResult rb = LoadGpsObdFile(b, tmp.path(), "both");
    ASSERT_EQ(b.MaxRows(), 1);
    const char* brow[] = {"2", "9", "21:05:03", "-1.0", "20.5", "45.5", "122.5", "0.75", "1", "6"};
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(b.Text(c, 1), brow[c - 1]) << "column " << c;
    EXPECT_EQ(rb.studyDate, "03/03/07");
    EXPECT_EQ(rb.prefix.MajorVersion, 1);
}

namespace {
const std::vector<FieldType> kObdTypes = {FieldType::Date, FieldType::Single, FieldType::Long,
                                          FieldType::Long};
const std::vector<FieldType> kGpsTypes = {FieldType::Date,   FieldType::Long,   FieldType::Long,
                                          FieldType::Single, FieldType::Single, FieldType::Long,
                                          FieldType::Long,   FieldType::Long,   FieldType::Long};
}  // namespace

TEST(PointGridLoad, HandheldDatabases) {
    Today today;
    TestSupport::TempFolder tmp;
    const double when = DateSerial(2007, 3, 3) + TimeSerial(14, 5, 9);
    ASSERT_TRUE(HandheldDb::WritePdb(
        tmp.file("OBDData.pdb"), "OBDData", kObdTypes,
        {{FieldValue::Date(when), FieldValue::Single(30.25f), FieldValue::Long(3002), FieldValue::Long(4)},
         {FieldValue::Date(when + TimeSerial(0, 0, 1)), FieldValue::Single(31.0f), FieldValue::Long(2),
          FieldValue::Long(4)}}));
    GridModel g;
    C::SetUpColumns(g, C::PointGrid::Obd);
    const LoadResult r = LoadPdaPdbObd(g, tmp.path(), "OBDData");
    ASSERT_TRUE(r.sourceLoaded);
    ASSERT_EQ(g.MaxRows(), 2);
    // The database's own date in the label and in the cells (the points
    // carry a time of day alone; the first one's date is the survey's day),
    // not today's date.
    EXPECT_EQ(r.studyDate, "03/03/07");
    EXPECT_EQ(r.prefix.DataDate, DateSerial(2007, 3, 3));
    EXPECT_EQ(g.Text(C::Obd::kDate, 1), "03/03/2007");
    EXPECT_EQ(g.Text(C::Obd::kDate, 2), "03/03/2007");
    EXPECT_EQ(g.Text(C::Obd::kTime, 1), "14:05:09");
    EXPECT_EQ(g.Text(C::Obd::kDir, 1), "WB");
    EXPECT_EQ(g.Text(C::Obd::kSpeed, 1), "30.3");  // the number, in the cell's one decimal
    EXPECT_EQ(g.Text(C::Obd::kDelayNo, 1), "");
    EXPECT_TRUE(g.Redraw());

    const double day = DateSerial(2007, 5, 15);
    ASSERT_TRUE(HandheldDb::WritePdb(
        tmp.file("GPSData.pdb"), "GPSData", kGpsTypes,
        {{FieldValue::Date(day + TimeSerial(23, 59, 59)), FieldValue::Long(45301234),
          FieldValue::Long(122301234), FieldValue::Single(25.5f), FieldValue::Single(0.9f),
          FieldValue::Long(8), FieldValue::Long(2), FieldValue::Long(2600), FieldValue::Long(1)}}));
    GridModel gg;
    C::SetUpColumns(gg, C::PointGrid::Gps);
    const LoadResult rg = LoadPdaPdbGps(gg, tmp.path(), "GPSData");
    ASSERT_EQ(gg.MaxRows(), 1);
    EXPECT_EQ(rg.studyDate, "05/15/07");
    const char* row[] = {"1", "NB", "600", "05/15/2007", "23:59:59", "25.5", "-1.0", "",
                         "45.502057", "-122.502057", "0.90", "2", "8"};
    for (int c = 1; c <= 13; ++c) EXPECT_EQ(gg.Text(c, 1), row[c - 1]) << "column " << c;

    // An empty table, a missing database: not loaded, and the grid stays.
    ASSERT_TRUE(HandheldDb::WritePdb(tmp.file("empty.pdb"), "OBDData", kObdTypes, {}));
    for (const char* name : {"empty", "missing"}) {
        const LoadResult e = LoadPdaPdbObd(g, tmp.path(), name);
        EXPECT_FALSE(e.sourceLoaded) << name;
        EXPECT_EQ(g.MaxRows(), 2) << name;
        EXPECT_EQ(g.Text(C::Obd::kTime, 1), "14:05:09");
    }
    EXPECT_FALSE(LoadPdaMdbGps(gg, tmp.path(), "nothing").sourceLoaded);
    EXPECT_EQ(gg.MaxRows(), 1);
}

TEST(PointGridLoad, TimesOfDayAloneTakeADayEachTimeTheyGoBackMoreThanTwelveHours) {
    Today today;  // 05/17/2026
    TestSupport::TempFolder tmp;
    const struct { double when; const char* date; } points[] = {
        {TimeSerial(23, 59, 59), "05/17/2026"},
        {TimeSerial(0, 0, 0), "05/18/2026"},    // midnight passed
        {TimeSerial(11, 0, 0), "05/18/2026"},
        {TimeSerial(10, 0, 0), "05/18/2026"},   // an hour back: the same day
        {TimeSerial(23, 0, 0), "05/18/2026"},
        {TimeSerial(10, 59, 59), "05/19/2026"}, // 12 hours and a second back
        {TimeSerial(22, 59, 59), "05/19/2026"},
        {TimeSerial(10, 59, 59), "05/19/2026"}, // exactly 12 hours back
        {DateSerial(2007, 3, 3) + TimeSerial(1, 0, 0), "03/03/2007"},  // a dated point keeps its date
    };
    // Each point is a run of its own here, so that none is judged against
    // the others as a wrong clock reading.
    std::vector<GPSPoint> pts;
    for (const auto& p : points) pts.push_back(Gps(static_cast<std::int16_t>(pts.size() + 1), p.when, 30));
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("night.gdf"), BuildGpsFile(Prefix(2, 0), {}, pts)));
    GridModel g;
    C::SetUpColumns(g, C::PointGrid::Gps);
    (void)LoadGpsFile(g, tmp.path(), "night", ".gdf");
    ASSERT_EQ(g.MaxRows(), int(std::size(points)));
    for (int r = 1; r <= g.MaxRows(); ++r) EXPECT_EQ(g.Text(C::Gps::kDate, r), points[r - 1].date) << r;

    // A handheld OBD-II ".pdb" keeps the time of day alone: the same rule,
    // from the date of its first point (of 2031 too: the date is its own,
    // not the two-digit label read back, which would say 1931).
    const double day = DateSerial(2031, 3, 3);
    ASSERT_TRUE(HandheldDb::WritePdb(
        tmp.file("OBDData.pdb"), "OBDData", kObdTypes,
        {{FieldValue::Date(day + TimeSerial(23, 59, 59)), FieldValue::Single(30), FieldValue::Long(1),
          FieldValue::Long(1)},
         {FieldValue::Date(day + 1 + TimeSerial(0, 0, 1)), FieldValue::Single(30), FieldValue::Long(1),
          FieldValue::Long(1)}}));
    GridModel o;
    C::SetUpColumns(o, C::PointGrid::Obd);
    const LoadResult r = LoadPdaPdbObd(o, tmp.path(), "OBDData");
    ASSERT_TRUE(r.sourceLoaded);
    EXPECT_EQ(r.studyDate, "03/03/31");
    EXPECT_EQ(o.Text(C::Obd::kDate, 1), "03/03/2031");
    EXPECT_EQ(o.Text(C::Obd::kDate, 2), "03/04/2031");
}

// A point of a drive logged two hours late just before midnight (23:59:54,
// then 01:59:55, then 23:59:56) is a wrong clock reading: it lies the short
// way round the clock from the points around it, two hours after them, and
// every other point keeps the day it has without it. The same when the
// wrong reading is the first point of the source: the points after it are
// dated as though it were not there (today's date for a GPS file of times
// of day; the day before a ".pdb" database's own first date, and the label
// with them).
TEST(PointGridLoad, AWrongClockReadingAddsNoDayToTheOtherPoints) {
    Today today;  // 05/17/2026
    TestSupport::TempFolder tmp;
    // Run 1 from 23:59:50 across midnight, its sixth point two hours late;
    // run 2 the next morning.
    std::vector<double> times;
    for (int s = 0; s < 40; ++s) times.push_back(TimeSerial(23, 59, 50) + s / 86400.0 - (s >= 10 ? 1 : 0));
    times[5] = TimeSerial(1, 59, 55);
    auto dates = [](const GridModel& g) {
        QStringList d;
        for (int r = 1; r <= g.MaxRows(); ++r) d << g.Text(C::Gps::kDate, r);
        return d;
    };
    struct Case {
        const char* what;
        std::vector<double> times;  // run 1, then two points of run 2 at 08:00
        QStringList dates;
    };
    QStringList laterGlitch, firstGlitch;
    for (int s = 0; s < 40; ++s) laterGlitch << (s < 10 ? "05/17/2026" : "05/18/2026");
    laterGlitch[5] = "05/18/2026";  // the wrong reading itself: two hours after 23:59:54
    laterGlitch << "05/18/2026" << "05/18/2026";
    std::vector<double> first(times.begin() + 5, times.end());
    for (int s = 5; s < 40; ++s) firstGlitch << (s < 10 && s != 5 ? "05/17/2026" : "05/18/2026");
    firstGlitch << "05/18/2026" << "05/18/2026";
    const Case cases[] = {
        {"a wrong reading inside run 1", times, laterGlitch},
        {"a wrong reading first in the source", first, firstGlitch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GPSPoint> pts;
        for (double t : c.times) pts.push_back(Gps(1, t, 30));
        for (int s = 0; s < 2; ++s) pts.push_back(Gps(2, TimeSerial(8, 0, s), 30));
        ASSERT_TRUE(TestSupport::WriteAll(tmp.file("night.gdf"), BuildGpsFile(Prefix(2, 0), {}, pts)));
        GridModel g;
        C::SetUpColumns(g, C::PointGrid::Gps);
        (void)LoadGpsFile(g, tmp.path(), "night", ".gdf");
        EXPECT_EQ(dates(g), c.dates);

        // The same points in a ".pdb" database of the OBD-II logger, whose
        // first record carries its date: 05/18/2031 for the wrong reading
        // (01:59:55), 05/17/2031 for a good first point.
        std::vector<std::vector<FieldValue>> records;
        const double firstDay = DateSerial(2031, 5, 17) + (c.times.front() < 0.5 ? 1 : 0);
        for (std::size_t i = 0; i < pts.size(); ++i)
            records.push_back({FieldValue::Date((i == 0 ? firstDay : 0) + PointFiles::TimeOfDayOnly(pts[i].DateTime)),
                               FieldValue::Single(30), FieldValue::Long(1), FieldValue::Long(pts[i].Run)});
        ASSERT_TRUE(HandheldDb::WritePdb(tmp.file("OBDData.pdb"), "OBDData", kObdTypes, records));
        GridModel o;
        C::SetUpColumns(o, C::PointGrid::Obd);
        const LoadResult r = LoadPdaPdbObd(o, tmp.path(), "OBDData");
        ASSERT_TRUE(r.sourceLoaded);
        EXPECT_EQ(r.studyDate, "05/17/31");
        QStringList expected = c.dates;
        expected.replaceInStrings("2026", "2031");
        EXPECT_EQ(dates(o), expected);
    }
}

// Damaged point files fed as bytes: each says why it gave no rows, and the
// path entry reads the same bytes from a file the same way.
TEST(PointGridLoad, DamagedLaptopFilesFedAsBytes) {
    TestSupport::TempFolder tmp;
    const double day = DateSerial(2007, 3, 3);
    GPSOBDPoint d;
    d.Run = 2;
    d.Node = 9;
    d.Time = TimeSerial(21, 5, 3);
    const OBDPoint o{5, 31.25f, day + TimeSerial(8, 0, 1), 12, 3, 4};
    const struct {
        const char* kind;
        QByteArray good;  // two points
        LoadResult (*parse)(GridModel&, const QString&, const QByteArray&);
        LoadResult (*load)(GridModel&, const QString&, const QString&);
        C::PointGrid grid;
    } kinds[] = {
        {"gps", BuildGpsFile(Prefix(2, day), {}, {Gps(1, day, 20), Gps(1, day, 21)}), ParseGpsFile,
         [](GridModel& g, const QString& f, const QString& n) { return LoadGpsFile(g, f, n, ".gd2"); },
         C::PointGrid::Gps},
        {"obd", BuildObdFile(Prefix(2, day), {}, {o, o}), ParseObdFile,
         [](GridModel& g, const QString& f, const QString& n) { return LoadObdFile(g, f, n, ".od2"); },
         C::PointGrid::Obd},
        {"gpsobd", BuildGpsObdFile(Prefix(1, day), {}, {d, d}), ParseGpsObdFile,
         [](GridModel& g, const QString& f, const QString& n) { return LoadGpsObdFile(g, f, n); },
         C::PointGrid::GpsObd},
    };
    for (const auto& k : kinds) {
        const QByteArray& good = k.good;
        QByteArray huge = good;
        huge[0] = char(0xFF);  // MajorVersion 0x7FFF: not a version-1 file
        huge[1] = char(0x7F);
        const struct { const char* what; QByteArray bytes; ReadStatus status; int rows; } cases[] = {
            {"empty", QByteArray(), ReadStatus::TooShort, 0},
            {"prefix only", good.left(kPrefixSize), ReadStatus::TooShort, 0},
            {"header cut", good.left(kDataOffset - 1), ReadStatus::TooShort, 0},
            {"header, no whole record", good.left(kMinPointFileSize - 1), ReadStatus::TooShort, 0},
            {"one whole record", good.left(kMinPointFileSize), ReadStatus::Ok, 1},
            {"a cut record after two", good + QByteArray(kRecordSize - 1, '\x01'), ReadStatus::Ok, 2},
            {"unknown version", huge, ReadStatus::Ok, 2},
        };
        for (const auto& c : cases) {
            GridModel g;
            C::SetUpColumns(g, k.grid);
            const LoadResult r = k.parse(g, "Trip", c.bytes);
            EXPECT_EQ(r.fileStatus, c.status) << k.kind << ": " << c.what;
            EXPECT_TRUE(r.sourceLoaded) << k.kind << ": " << c.what;
            EXPECT_EQ(r.studyName, "Trip") << k.kind << ": " << c.what;
            EXPECT_EQ(r.rowsLoaded, c.rows) << k.kind << ": " << c.what;
            EXPECT_EQ(g.MaxRows(), c.rows) << k.kind << ": " << c.what;
            EXPECT_TRUE(HandheldPoints::OpenStatusText(r.handheld).isEmpty()) << k.kind << ": " << c.what;

            const QString name = QString::fromLatin1(k.kind);
            const QString ext = k.grid == C::PointGrid::Gps   ? ".gd2"
                                : k.grid == C::PointGrid::Obd ? ".od2"
                                                              : ".ddf";
            ASSERT_TRUE(TestSupport::WriteAll(tmp.file(name + ext), c.bytes));
            GridModel fromFile;
            C::SetUpColumns(fromFile, k.grid);
            const LoadResult f = k.load(fromFile, tmp.path(), name);
            EXPECT_EQ(f.fileStatus, c.status) << k.kind << ": " << c.what << " (file)";
            EXPECT_EQ(fromFile.MaxRows(), c.rows) << k.kind << ": " << c.what << " (file)";
        }
    }
}

// Damaged handheld databases fed as bytes: refused with the reason the
// window words, naming the database, and the grid keeps what it showed.
TEST(PointGridLoad, DamagedHandheldDatabasesFedAsBytes) {
    Today today;
    using HandheldPoints::LoadStatus;
    using HandheldDb::PdbStatus;
    const double when = DateSerial(2007, 3, 3) + TimeSerial(14, 5, 9);
    const std::vector<FieldValue> obdRecord = {FieldValue::Date(when), FieldValue::Single(30.25f),
                                               FieldValue::Long(3002), FieldValue::Long(4)};
    const std::vector<FieldValue> gpsRecord = {
        FieldValue::Date(when),   FieldValue::Long(45301234), FieldValue::Long(122301234),
        FieldValue::Single(25.5f), FieldValue::Single(0.9f),  FieldValue::Long(8),
        FieldValue::Long(2),       FieldValue::Long(2600),    FieldValue::Long(1)};
    auto build = [](const char* table, const std::vector<FieldType>& types,
                    const std::vector<std::vector<FieldValue>>& records) {
        QByteArray out;
        EXPECT_TRUE(HandheldDb::BuildPdb(table, types, records, out));
        return out;
    };
    const QByteArray gpsDb = build("GPSData", kGpsTypes, {gpsRecord});
    const QByteArray obdDb = build("OBDData", kObdTypes, {obdRecord});
    // A changed byte with the checksum made right again, so that the header's
    // own checks are reached.
    auto patched = [](QByteArray b, int offset, char value) {
        b[offset] = value;
        auto* p = reinterpret_cast<unsigned char*>(b.data());
        RecordCodec::PutI32(p + b.size() - 4,
                            std::int32_t(HandheldDb::Crc32(p, std::size_t(b.size() - 4))));
        return b;
    };
    auto badCrc = [](QByteArray b) {
        b[b.size() - 1] = char(b.at(b.size() - 1) ^ 1);
        return b;
    };
    QByteArray palm(200, '\0');  // a logger's own database
    palm.replace(0, 7, "GPSData");
    palm.replace(60, 8, "DATAQRVN");

    const struct {
        const char* kind;
        QByteArray good, other;  // a database of this logger, and of the other one
        QByteArray empty;        // this logger's table without records
        LoadResult (*parse)(GridModel&, const QString&, const QByteArray&);
        C::PointGrid grid;
        const char* table;
    } kinds[] = {
        {"gps", gpsDb, obdDb, build("GPSData", kGpsTypes, {}), ParsePdaPdbGps, C::PointGrid::Gps,
         "GPSData"},
        {"obd", obdDb, gpsDb, build("OBDData", kObdTypes, {}), ParsePdaPdbObd, C::PointGrid::Obd,
         "OBDData"},
    };
    for (const auto& k : kinds) {
        const struct {
            const char* what;
            QByteArray bytes;
            LoadStatus status;
            PdbStatus pdb;
            const char* says;
        } cases[] = {
            {"logger's own", palm, LoadStatus::PdbRefused, PdbStatus::NotOurFormat, "own .pdb files are not read"},
            {"text", QByteArray("GPSData\r\n1,2\r\n"), LoadStatus::PdbRefused, PdbStatus::NotOurFormat, "not read"},
            {"newer version", patched(k.good, 8, 2), LoadStatus::PdbRefused, PdbStatus::BadVersion, "newer version"},
            {"no fields", patched(k.good, 10, 0), LoadStatus::PdbRefused, PdbStatus::Corrupt, "damaged or incomplete"},
            {"count past the end", patched(k.good, 12, 9), LoadStatus::PdbRefused, PdbStatus::Corrupt, "damaged"},
            {"bad table name", patched(k.good, 18, '/'), LoadStatus::PdbRefused, PdbStatus::Corrupt, "damaged"},
            {"checksum", badCrc(k.good), LoadStatus::PdbRefused, PdbStatus::Corrupt, "damaged"},
            {"header cut", k.good.left(HandheldDb::kPdbHeaderSize - 1), LoadStatus::PdbRefused, PdbStatus::Corrupt, "damaged"},
            {"the other logger's table", k.other, LoadStatus::NoTable, PdbStatus::Ok, "holds no table"},
        };
        for (const auto& c : cases) {
            GridModel g;
            C::SetUpColumns(g, k.grid);
            g.SetMaxRows(2);
            g.SetText(C::Gps::kRun, 1, "7");
            const LoadResult r = k.parse(g, "Trip", c.bytes);
            EXPECT_FALSE(r.sourceLoaded) << k.kind << ": " << c.what;
            EXPECT_EQ(r.handheld.status, c.status) << k.kind << ": " << c.what;
            EXPECT_EQ(r.handheld.pdb, c.pdb) << k.kind << ": " << c.what;
            const QString text = HandheldPoints::OpenStatusText(r.handheld);
            EXPECT_TRUE(text.contains("Trip") && text.contains(c.says))
                << k.kind << ": " << c.what << ": " << text.toStdString();
            EXPECT_EQ(g.MaxRows(), 2) << k.kind << ": " << c.what;
            EXPECT_EQ(g.Text(C::Gps::kRun, 1), "7") << k.kind << ": " << c.what;
        }
        // A table without records is no fault: nothing to say, nothing loaded.
        GridModel g;
        C::SetUpColumns(g, k.grid);
        const LoadResult none = k.parse(g, "Trip", k.empty);
        EXPECT_FALSE(none.sourceLoaded) << k.kind;
        EXPECT_TRUE(none.handheld.ok()) << k.kind;
        EXPECT_TRUE(HandheldPoints::OpenStatusText(none.handheld).isEmpty()) << k.kind;
        // The good database loads its one point.
        const LoadResult r = k.parse(g, "Trip", k.good);
        EXPECT_TRUE(r.sourceLoaded) << k.kind;
        EXPECT_TRUE(r.handheld.ok()) << k.kind;
        EXPECT_EQ(g.MaxRows(), 1) << k.kind;
        EXPECT_EQ(r.studyDate, "03/03/07") << k.kind;
    }
}
