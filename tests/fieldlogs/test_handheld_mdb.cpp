// The handheld loaders over real Access databases, through libmdb.

#include "fieldlogs/HandheldPoints.h"
#include "platform/HandheldDb.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"
#include "tests/fieldlogs/DamagedMdb.h"

#include <QFile>

#include <clocale>

using namespace HandheldPoints;
using HandheldDb::MdbDatabase;
using HandheldDb::MdbStatus;
using PointFiles::GPSPoint;
using RecordCodec::DateSerial;
using RecordCodec::TimeSerial;

namespace {
// Each database these tests read in place sits in the shared test data folder under mdb/. The
// loaders take this folder plus a bare name without the extension.
QString MdbFolder() { return TestSupport::DataFolder() + QStringLiteral("mdb/"); }

// Date and time serials add, so May15(7, 41, 12) is the serial day of 15 May 2007 plus 7:41:12 as
// a fraction of a day. Every expected row in this file lies on that day.
double May15(int h, int m, int s) { return DateSerial(2007, 5, 15) + TimeSerial(h, m, s); }

// One expected point. index is its position in the loaded list, and each other field is compared
// with the GPSPoint member of the same meaning.
struct GpsRow {
    int index;
    int run, dir, node;
    double time;
    double lat, lon;
    float speed, hdop;
    int sats, quality;
};
// Rows of the plain database as the loader must deliver them.
std::vector<GpsRow> PlainRows() {
    // Five samples out of the forty points, spread over three runs. Run 3's points carry direction
    // -1.
    return {
    {0, 1, 2, 1, May15(7, 41, 12), 45.5192933, -122.6416267, 31.2f, 0.9f, 8, 2},
    {16, 1, 2, 2, May15(7, 41, 28), 45.5200217, -122.6416300, 17.9f, 0.8f, 9, 2},
    {18, 2, 4, 1, May15(7, 44, 3), 45.5199733, -122.6423383, 27.4f, 0.8f, 9, 2},
    {30, 3, -1, 1, May15(7, 46, 40), 45.5205600, -122.6417067, 28.9f, 1.3f, 7, 1},
    {39, 3, -1, 2, May15(7, 46, 49), 45.5194983, -122.6417050, 30.2f, 1.2f, 7, 1},
    };
}
}  // namespace

// Fields are addressed by zero-based position. Reads outside 0..FieldCount-1, or past the last
// record, fail. Move counts from the current record, so ten moves from the first land on index 10.
TEST(HandheldMdb, AdapterReadsFieldsByPositionAndMoves) {
    MdbDatabase db;
    ASSERT_TRUE(db.Open(MdbFolder() + "GPSData.mdb"));
    auto* t = db.OpenRecordset("GPSData");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RecordCount(), 40);
    EXPECT_EQ(t->FieldCount(), 9);
    ASSERT_TRUE(t->MoveFirst());
    double d = 0;
    std::int32_t l = 0;
    float f = 0;
    ASSERT_TRUE(t->GetDate(0, d));
    EXPECT_DOUBLE_EQ(d, May15(7, 41, 12));
    ASSERT_TRUE(t->GetLong(1, l));
    // Field 1 is the raw latitude as a long. Read as 45 degrees and 31.1576 minutes, it gives 45 +
    // 31.1576 / 60 = 45.5192933, the latitude PlainRows expects for point 0.
    EXPECT_EQ(l, 45311576);
    ASSERT_TRUE(t->GetSingle(3, f));
    EXPECT_EQ(f, 31.2f);
    EXPECT_FALSE(t->GetLong(9, l));  // no such field
    EXPECT_FALSE(t->GetLong(-1, l));

    ASSERT_TRUE(t->Move(10));  // onto the eleventh record
    ASSERT_TRUE(t->GetDate(0, d));
    // Index 10 is ten seconds after the first point's 7:41:12.
    EXPECT_DOUBLE_EQ(d, May15(7, 41, 22));

    ASSERT_TRUE(t->MoveLast());
    ASSERT_TRUE(t->GetLong(8, l));
    EXPECT_EQ(l, 3);
    ASSERT_TRUE(t->GetDate(0, d));
    EXPECT_DOUBLE_EQ(d, May15(7, 46, 49));
    // MoveNext from the last record fails and leaves the cursor at Eof, where every field read
    // fails as well.
    EXPECT_FALSE(t->MoveNext());
    EXPECT_TRUE(t->Eof());
    EXPECT_FALSE(t->GetLong(8, l));

    // Forty moves from the first record pass the end.
    t->MoveFirst();
    int seen = 0;
    // Counting the steps until Eof checks that the walk visits each record once, matching
    // RecordCount.
    while (!t->Eof()) {
        ++seen;
        t->MoveNext();
    }
    EXPECT_EQ(seen, 40);
}

// Opening the file and finding a table fail separately. A readable file without the table opens
// with Ok, and only OpenRecordset turns the status to NoTable.
TEST(HandheldMdb, WrongTableMissingFileAndForeignFileDoNotOpen) {
    MdbDatabase db;
    ASSERT_TRUE(db.Open(MdbFolder() + "wrong-table.mdb"));
    EXPECT_EQ(db.Status(), MdbStatus::Ok);
    EXPECT_EQ(db.OpenRecordset("GPSData"), nullptr);
    EXPECT_EQ(db.Status(), MdbStatus::NoTable);
    EXPECT_EQ(db.OpenRecordset("OBDData"), nullptr);
    EXPECT_NE(db.OpenRecordset("points"), nullptr);  // names compare as Access does
    // A successful OpenRecordset sets the status back to Ok after the earlier NoTable.
    EXPECT_EQ(db.Status(), MdbStatus::Ok);

    TestSupport::TempFolder tmp;
    MdbDatabase none;
    // One object is reused for each failed open, and each failure leaves it NotOpened.
    // OpenRecordset on an unopened database returns null and keeps that status.
    EXPECT_FALSE(none.Open(tmp.file("absent.mdb")));
    EXPECT_EQ(none.Status(), MdbStatus::NotOpened);
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("junk.mdb"), QByteArray(5000, 'x')));
    EXPECT_FALSE(none.Open(tmp.file("junk.mdb")));
    EXPECT_EQ(none.Status(), MdbStatus::NotOpened);
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("tiny.mdb"), QByteArray("\0\1\0\0", 4)));
    EXPECT_FALSE(none.Open(tmp.file("tiny.mdb")));
    EXPECT_EQ(none.Status(), MdbStatus::NotOpened);
    EXPECT_EQ(none.OpenRecordset("GPSData"), nullptr);
    EXPECT_EQ(none.Status(), MdbStatus::NotOpened);
}

// Every damage in kDamages must end in Damaged. Either Open fails because the catalog cannot be
// read, or Open succeeds and only the GPSData table fails to open.
TEST(HandheldMdb, DamagedDatabaseIsToldAsDamagedAndTheProgramGoesOn) {
    TestSupport::TempFolder tmp;
    const QString file = tmp.file("Trip.mdb");
    for (const DamagedMdb::Damage& damage : DamagedMdb::kDamages) {
        SCOPED_TRACE(damage.what);
        DamagedMdb::WriteDamaged(damage, file);
        MdbDatabase db;
        if (damage.catalogReads) {
            ASSERT_TRUE(db.Open(file));
            EXPECT_EQ(db.OpenRecordset("GPSData"), nullptr);
        } else {
            EXPECT_FALSE(db.Open(file));
            EXPECT_FALSE(db.IsOpen());
        }
        EXPECT_EQ(db.Status(), MdbStatus::Damaged);

        // The loaders say so, naming the database.
        const GpsLoad gps = LoadPdaMdbGps(tmp.path(), "Trip");
        EXPECT_FALSE(gps.loaded);
        EXPECT_TRUE(gps.points.empty());
        EXPECT_EQ(gps.open.status, LoadStatus::Damaged);
        EXPECT_EQ(OpenStatusText(gps.open), "The database " + file + " is damaged or incomplete.");
        // The OBD-II table is looked for in the catalog alone.
        const ObdLoad obd = LoadPdaMdbObd(tmp.path(), "Trip");
        EXPECT_FALSE(obd.loaded);
        // OBDData is looked up in the catalog alone. So a readable catalog without that table
        // gives NoTable rather than Damaged.
        EXPECT_EQ(obd.open.status, damage.catalogReads ? LoadStatus::NoTable : LoadStatus::Damaged);

        // The same database then reads a good file.
        ASSERT_TRUE(db.Open(MdbFolder() + "GPSData.mdb"));
        auto* t = db.OpenRecordset("GPSData");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->RecordCount(), 40);
        EXPECT_EQ(db.Status(), MdbStatus::Ok);
    }
}

// Damage libmdb reads on without a word: the loader refuses the database
// as damaged or incomplete, with no point, or delivers every record that
// could be read (the good ones, as the intact database gives them) and
// says how they differ from the count the table announces.
TEST(HandheldMdb, DamagedCopiesAreRefusedOrGiveTheRecordsThatCouldBeRead) {
    // The intact database's forty points are the reference that every damaged copy's points are
    // matched against.
    const GpsLoad good = LoadPdaMdbGps(MdbFolder(), "GPSData");
    ASSERT_EQ(good.points.size(), 40u);
    TestSupport::TempFolder tmp;
    const QString file = tmp.file("Trip.mdb");
    for (const DamagedMdb::ReadDamage& damage : DamagedMdb::kReadDamages) {
        SCOPED_TRACE(damage.what);
        DamagedMdb::WriteDamaged(damage, file);
        const GpsLoad load = LoadPdaMdbGps(tmp.path(), "Trip");
        // A read count of 0 means the copy must be refused outright, with the same wording
        // HandheldDb uses for a damaged file.
        if (damage.read == 0) {
            EXPECT_FALSE(load.loaded);
            EXPECT_TRUE(load.points.empty());
            EXPECT_EQ(load.open.status, LoadStatus::Damaged);
            EXPECT_EQ(OpenStatusText(load.open), HandheldDb::DamagedText(file));
            continue;
        }
        ASSERT_TRUE(load.loaded) << OpenStatusText(load.open).toStdString();
        EXPECT_EQ(load.open.status, LoadStatus::Ok);
        // recordCount holds what the table announces. This can be more or fewer than the points
        // actually delivered.
        EXPECT_EQ(load.recordCount, damage.announced);
        ASSERT_EQ(long(load.points.size()), damage.read);
        // Every point is one of the intact database's, in its order.
        std::size_t at = 0;
        // at is never reset, so each point must match an intact point later than the previous
        // match. The delivered points must form an in-order subsequence of the intact ones; a
        // point that is not found runs at to the end and fails.
        for (const GPSPoint& p : load.points) {
            while (at < good.points.size() && !(good.points[at] == p)) ++at;
            EXPECT_LT(at, good.points.size()) << "a point the intact database does not give";
        }
        // Two wordings are used. When fewer records are read than announced, the text says "X of
        // its Y records"; when more are read, it says "announces Y records, but X". For example,
        // 30 read of 31 announced takes the first form.
        const QString expected =
            damage.read < damage.announced
                ? QStringLiteral("The database %1 is damaged or incomplete: %2 of its %3 records "
                                 "could be read.")
                      .arg(file)
                      .arg(damage.read)
                      .arg(damage.announced)
                : QStringLiteral("The database %1 is damaged or incomplete: it announces %2 "
                                 "records, but %3 could be read.")
                      .arg(file)
                      .arg(damage.announced)
                      .arg(damage.read);
        EXPECT_EQ(OpenStatusText(load.open), expected);
    }
    // The intact databases have nothing to tell.
    EXPECT_EQ(OpenStatusText(good.open), "");
    EXPECT_EQ(OpenStatusText(LoadPdaMdbObd(MdbFolder(), "OBDData").open), "");

    // The OBD-II logger's database, cut short at a page's end and with a
    // record count over its records.
    const QByteArray obd = TestSupport::ReadAll(MdbFolder() + "OBDData.mdb");
    // Cutting the file after 27 whole pages leaves an OBD table that cannot be read. The result
    // must be Damaged, not a shorter load.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Obd.mdb"), obd.left(27 * DamagedMdb::kPageSize)));
    EXPECT_EQ(LoadPdaMdbObd(tmp.path(), "Obd").open.status, LoadStatus::Damaged);
    QByteArray recounted = obd;
    // Writes 31 as the 16-bit record count in the table definition page, one more than the 30
    // records present. The loader then delivers all 30 and words the gap in the first form.
    DamagedMdb::Put16(recounted, DamagedMdb::kGpsTableDefinitionPage * DamagedMdb::kPageSize +
                                     DamagedMdb::kRecordCountAt, 31);
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Obd.mdb"), recounted));
    const ObdLoad counted = LoadPdaMdbObd(tmp.path(), "Obd");
    ASSERT_TRUE(counted.loaded);
    EXPECT_EQ(counted.points.size(), 30u);
    EXPECT_TRUE(OpenStatusText(counted.open).endsWith(": 30 of its 31 records could be read."))
        << OpenStatusText(counted.open).toStdString();
}

// In the plain layout each value has its own column. No hour offset applies, and Heading and
// DelayNo stay -1.
TEST(HandheldMdb, PlainGpsDatabaseGivesItsPoints) {
    GpsLoad load = LoadPdaMdbGps(MdbFolder(), "GPSData");
    ASSERT_TRUE(load.loaded);
    EXPECT_FALSE(load.packed);
    EXPECT_EQ(load.hourOffset, 0);
    ASSERT_EQ(load.points.size(), 40u);
    for (const auto& r : PlainRows()) {
        SCOPED_TRACE(r.index);
        const GPSPoint& p = load.points[std::size_t(r.index)];
        EXPECT_EQ(p.Run, r.run);
        EXPECT_EQ(p.DirCode, r.dir);
        EXPECT_EQ(p.Node, r.node);
        EXPECT_DOUBLE_EQ(p.DateTime, r.time);
        EXPECT_NEAR(p.Latitude, r.lat, 5e-8);
        EXPECT_NEAR(p.Longitude, r.lon, 5e-8);
        EXPECT_EQ(p.Speed, r.speed);
        EXPECT_EQ(p.HDOP, r.hdop);
        EXPECT_EQ(p.SatsUsed, r.sats);
        EXPECT_EQ(p.Quality, r.quality);
        EXPECT_EQ(p.Heading, -1.0f);
        EXPECT_EQ(p.DelayNo, -1);
    }
}

// After the loader applies the -7 hour offset to the packed copy, every time and every shared
// value matches the plain copy. Point 0, for example, comes out at 7:41:12 in both.
TEST(HandheldMdb, PackedGpsDatabaseIsShiftedByItsHourOffset) {
    GpsLoad plain = LoadPdaMdbGps(MdbFolder(), "GPSData");
    GpsLoad packed = LoadPdaMdbGps(MdbFolder(), "GPSData-packed");
    ASSERT_TRUE(packed.loaded);
    EXPECT_TRUE(packed.packed);
    EXPECT_EQ(packed.hourOffset, -7);
    ASSERT_EQ(packed.points.size(), 40u);
    ASSERT_EQ(plain.points.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const GPSPoint& a = plain.points[i];
        const GPSPoint& b = packed.points[i];
        EXPECT_DOUBLE_EQ(b.DateTime, a.DateTime);  // the shown times agree
        EXPECT_EQ(b.Latitude, a.Latitude);
        EXPECT_EQ(b.Longitude, a.Longitude);
        EXPECT_EQ(b.Speed, a.Speed);
        EXPECT_EQ(b.Run, a.Run);
        EXPECT_EQ(b.Node, a.Node);
        EXPECT_EQ(b.SatsUsed, a.SatsUsed);
        EXPECT_EQ(b.Quality, a.Quality);
    }
    // These packed-only values come from split longs. Point 30's heading of 180.4 with DirCode 0
    // is what SplitDirHeading gives for 1804.
    EXPECT_EQ(packed.points[0].DirCode, 2);
    EXPECT_EQ(packed.points[0].Heading, 0.6f);
    EXPECT_EQ(packed.points[2].Heading, 359.8f);
    EXPECT_EQ(packed.points[9].DelayNo, 1);
    EXPECT_EQ(packed.points[10].DelayNo, 0);
    EXPECT_EQ(packed.points[23].DelayNo, 2);
    EXPECT_EQ(packed.points[18].DirCode, 4);
    EXPECT_EQ(packed.points[18].Heading, 90.2f);
    EXPECT_EQ(packed.points[30].DirCode, 0);  // heading alone: no direction
    EXPECT_EQ(packed.points[30].Heading, 180.4f);
}

// Unlike the .pdb OBD loader, which keeps only the time of day, this loader keeps the full date
// with each time.
TEST(HandheldMdb, ObdDatabaseKeepsItsDates) {
    ObdLoad load = LoadPdaMdbObd(MdbFolder(), "OBDData");
    ASSERT_TRUE(load.loaded);
    ASSERT_EQ(load.points.size(), 30u);
    struct Row { int i, run, dir, node; double time; float speed; };
    const Row rows[] = {
        {0, 1, 3, 1, May15(8, 12, 5), 32.3f},
        {9, 1, 3, 1, May15(8, 12, 14), 0.0f},
        {14, 1, 3, 2, May15(8, 12, 19), 11.8f},
        {16, 2, -1, 1, May15(8, 15, 31), 28.0f},
        {27, 2, -1, 3, May15(8, 15, 42), 29.8f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.i);
        const auto& p = load.points[std::size_t(r.i)];
        EXPECT_EQ(p.Run, r.run);
        EXPECT_EQ(p.DirCode, r.dir);
        EXPECT_EQ(p.Node, r.node);
        EXPECT_DOUBLE_EQ(p.DateTime, r.time);
        EXPECT_EQ(p.Speed, r.speed);
        EXPECT_EQ(p.DelayNo, -1);
    }
}

// Each failure gives loaded false: an empty table, a missing table for either loader, a GPS-only
// database given to the OBD loader, a missing file, and a name with path parts.
TEST(HandheldMdb, FailingDatabasesLoadNothing) {
    EXPECT_FALSE(LoadPdaMdbGps(MdbFolder(), "empty-GPSData").loaded);
    EXPECT_FALSE(LoadPdaMdbGps(MdbFolder(), "wrong-table").loaded);
    EXPECT_FALSE(LoadPdaMdbObd(MdbFolder(), "wrong-table").loaded);
    EXPECT_FALSE(LoadPdaMdbObd(MdbFolder(), "GPSData").loaded);  // no OBDData table
    EXPECT_FALSE(LoadPdaMdbGps(MdbFolder(), "absent").loaded);
    // ../mdb/GPSData would name the same file that loads above, yet it is refused because it has
    // path parts.
    EXPECT_FALSE(LoadPdaMdbGps(MdbFolder(), "../mdb/GPSData").loaded);  // a name, never a path
}

// Columns the database lacks leave their members at the first point's starting values. That is 0
// for SatsUsed, Quality, Node and Run, and -1 for DirCode, Heading and DelayNo; no earlier point
// ever sets them.
TEST(HandheldMdb, MissingColumnsKeepThePreviousValues) {
    GpsLoad load = LoadPdaMdbGps(MdbFolder(), "few-columns");
    ASSERT_TRUE(load.loaded);
    EXPECT_FALSE(load.packed);
    ASSERT_EQ(load.points.size(), 40u);
    for (const auto& r : PlainRows()) {
        SCOPED_TRACE(r.index);
        const GPSPoint& p = load.points[std::size_t(r.index)];
        EXPECT_DOUBLE_EQ(p.DateTime, r.time);
        EXPECT_NEAR(p.Latitude, r.lat, 5e-8);
        EXPECT_EQ(p.Speed, r.speed);
        EXPECT_EQ(p.HDOP, r.hdop);
        EXPECT_EQ(p.SatsUsed, 0);
        EXPECT_EQ(p.Quality, 0);
        EXPECT_EQ(p.Node, 0);
        EXPECT_EQ(p.Run, 0);
        EXPECT_EQ(p.DirCode, -1);
        EXPECT_EQ(p.Heading, -1.0f);
        EXPECT_EQ(p.DelayNo, -1);
    }
}

TEST(HandheldMdb, NumbersDoNotFollowTheUserLocale) {
    // A locale with a decimal comma must not change what is read: one the
    // system has, else the one the build makes (tests/CMakeLists.txt).
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    // LOCPATH is saved together with whether it was set at all, so an unset variable is restored
    // as unset rather than as empty.
    const bool hadLocPath = qEnvironmentVariableIsSet("LOCPATH");
    const QByteArray locPath = qgetenv("LOCPATH");
    if (!chosen) {
        // When no installed locale fits, the C library is pointed at the locale folder the build
        // generates, and de_DE.UTF-8 is tried again.
        qputenv("LOCPATH", KORVANE_TEST_LOCALES);
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) chosen = "de_DE.UTF-8";
    }
    if (chosen) { EXPECT_STREQ(std::localeconv()->decimal_point, ",") << chosen; }
    GpsLoad load = LoadPdaMdbGps(MdbFolder(), "GPSData");
    // The locale and LOCPATH are restored before any ASSERT, so a failing check cannot leave later
    // tests running under a decimal-comma locale.
    std::setlocale(LC_NUMERIC, "C");
    if (hadLocPath)
        qputenv("LOCPATH", locPath);
    else
        qunsetenv("LOCPATH");
    ASSERT_EQ(load.points.size(), 40u);
    EXPECT_EQ(load.points[0].Speed, 31.2f);
    EXPECT_EQ(load.points[0].HDOP, 0.9f);
    // The values are checked even without a comma locale. The skip is only recorded afterwards,
    // because a run in the C locale shows nothing about locale handling.
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma installed";
}
