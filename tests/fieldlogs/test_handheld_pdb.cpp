// Our ".pdb" databases, the unpacking helpers, the hour offset and the
// handheld loaders over ".pdb" files written by our own writer.

#include "fieldlogs/HandheldPoints.h"
#include "platform/HandheldDb.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"

#include <cstdlib>
#include <ctime>

using namespace HandheldPoints;
using namespace HandheldDb;
using RecordCodec::DateSerial;
using RecordCodec::TimeSerial;

namespace {
// The nine GPS field types as the writer stores them: a date, two longs for the packed latitude
// and longitude, two singles for speed and HDOP, then four longs. The plain and packed layouts
// read those four longs differently.
const std::vector<FieldType> kGpsTypes = {FieldType::Date,   FieldType::Long,   FieldType::Long,
                                          FieldType::Single, FieldType::Single, FieldType::Long,
                                          FieldType::Long,   FieldType::Long,   FieldType::Long};
// The four OBD field types: a date, a single speed, and two longs.
const std::vector<FieldType> kObdTypes = {FieldType::Date, FieldType::Single, FieldType::Long,
                                          FieldType::Long};

// A GPS record with a fixed position, speed 25.5 and HDOP 0.9. Only the time and the last four
// longs vary, and those are the fields the layouts interpret differently.
std::vector<FieldValue> GpsRecord(double when, std::int32_t f5, std::int32_t f6, std::int32_t f7,
                                  std::int32_t f8) {
    return {FieldValue::Date(when), FieldValue::Long(45301234), FieldValue::Long(122301234),
            FieldValue::Single(25.5f), FieldValue::Single(0.9f), FieldValue::Long(f5),
            FieldValue::Long(f6),      FieldValue::Long(f7),     FieldValue::Long(f8)};
}
}  // namespace

// Per the expected values, the hour is the part above the last five digits, the run is the two
// digits above the last three, and the node is the last three. So 1405012 gives 14, 5 and 12, and
// its negative gives all three parts negative.
TEST(HandheldUnpacking, SplitsAsTheLoggersPackThem) {
    std::int32_t run, hour, node, dir, high, low;
    float heading;
    const struct { std::int32_t v, hour, run, node; } times[] = {
        {1405012, 14, 5, 12}, {5003, 0, 5, 3}, {701001, 7, 1, 1}, {-1405012, -14, -5, -12}};
    for (const auto& c : times) {
        SplitTimeLong(c.v, run, hour, node);
        EXPECT_EQ(hour, c.hour);
        EXPECT_EQ(run, c.run);
        EXPECT_EQ(node, c.node);
    }
    // The digits above the last four give the direction, and the last four give the heading in
    // tenths of a degree. So 21234 is direction 2 at 123.4.
    SplitDirHeading(21234, dir, heading);
    EXPECT_EQ(dir, 2);
    EXPECT_EQ(heading, 123.4f);
    // With nothing above the last four digits, 1804 gives direction 0 and heading 180.4.
    SplitDirHeading(1804, dir, heading);
    EXPECT_EQ(dir, 0);
    EXPECT_EQ(heading, 180.4f);
    // 7002 splits into thousands 7 and remainder 2. The packed layout uses this split for
    // satellites and quality.
    SplitThousands(7002, high, low);
    EXPECT_EQ(high, 7);
    EXPECT_EQ(low, 2);
}

// AddHours must treat every day as exactly 24 hours, with no local-time conversion.
TEST(HandheldUnpacking, AddHoursIsCalendarArithmetic) {
    // Even with a daylight-saving zone set, hours are plain hours.
    const char* old = std::getenv("TZ");
    // The old TZ is copied to bytes, because the pointer getenv returned may not survive setenv.
    const QByteArray saved = old ? QByteArray(old) : QByteArray();
    // The zone keeps daylight saving, so arithmetic through local time could shift a result by an
    // hour.
    setenv("TZ", "America/Los_Angeles", 1);
    tzset();
    // The cases cross a month end, a year end, and a day boundary. Going back 19 hours from 04:00
    // gives 09:00 the day before. Before serial 0 the fraction counts the other way: 01:00 minus
    // two hours is 23:00 on day -1, stored as -1 - 23/24, about -1.9583.
    const struct { double from; int hours; double to; } cases[] = {
        {DateSerial(2007, 3, 11) + TimeSerial(1, 30, 0), 1, DateSerial(2007, 3, 11) + TimeSerial(2, 30, 0)},
        {DateSerial(2007, 3, 31) + TimeSerial(23, 30, 5), 1, DateSerial(2007, 4, 1) + TimeSerial(0, 30, 5)},
        {DateSerial(2008, 1, 1) + TimeSerial(3, 0, 0), -7, DateSerial(2007, 12, 31) + TimeSerial(20, 0, 0)},
        {DateSerial(2007, 5, 15) + TimeSerial(14, 41, 12), -7, DateSerial(2007, 5, 15) + TimeSerial(7, 41, 12)},
        {DateSerial(2007, 5, 15) + TimeSerial(4, 0, 0), -19, DateSerial(2007, 5, 14) + TimeSerial(9, 0, 0)},
        {TimeSerial(1, 0, 0), -2, -1.0 - TimeSerial(23, 0, 0)},  // before the day-count origin
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(AddHours(c.from, c.hours), c.to) << c.from;
    // TZ is restored, or removed if it was unset, and tzset rereads it before the remaining
    // checks.
    if (old) setenv("TZ", saved.constData(), 1);
    else unsetenv("TZ");
    tzset();
    // HourOf reads the hour from the time fraction, so the last second of a day is still hour 23.
    EXPECT_EQ(HourOf(DateSerial(2007, 5, 15) + TimeSerial(23, 59, 59)), 23);
    // TimeOfDayOnly drops the date part and leaves the fraction for 14:05:09.
    EXPECT_EQ(PointFiles::TimeOfDayOnly(DateSerial(2007, 3, 3) + TimeSerial(14, 5, 9)), TimeSerial(14, 5, 9));
}

// Writes three records whose values are all built from their index i, then reads the middle record
// back. Record 1 must give 39218.5, -1999999999, 1.5 and -1.
TEST(PdbFormat, WrittenDatabaseReadsBack) {
    TestSupport::TempFolder tmp;
    const std::vector<FieldType> types = {FieldType::Date, FieldType::Long, FieldType::Single,
                                          FieldType::Integer, FieldType::Double};
    std::vector<std::vector<FieldValue>> recs;
    for (int i = 0; i < 3; ++i)
        recs.push_back({FieldValue::Date(39217.5 + i), FieldValue::Long(-2000000000 + i),
                        FieldValue::Single(1.5f * i), FieldValue::Integer(std::int16_t(-i)),
                        FieldValue::Double(0.1 * i)});
    ASSERT_TRUE(WritePdb(tmp.file("db.pdb"), "Trips_1", types, recs));
    PdbStatus st;
    // Open is given the name without .pdb and finds db.pdb. On failure, PdbStatusText turns the
    // status into the assert message.
    auto db = PdbFile::Open(tmp.file("db"), &st);
    ASSERT_TRUE(db) << PdbStatusText(st, "db").toStdString();
    EXPECT_EQ(st, PdbStatus::Ok);
    EXPECT_EQ(db->TableName(), "Trips_1");
    EXPECT_EQ(db->RecordCount(), 3);
    EXPECT_EQ(db->FieldCount(), 5);
    ASSERT_TRUE(db->MoveFirst());
    ASSERT_TRUE(db->MoveNext());
    double d;
    std::int32_t l;
    std::int16_t n;
    float f;
    ASSERT_TRUE(db->GetDate(0, d));
    EXPECT_EQ(d, 39218.5);
    ASSERT_TRUE(db->GetLong(1, l));
    EXPECT_EQ(l, -1999999999);
    ASSERT_TRUE(db->GetSingle(2, f));
    EXPECT_EQ(f, 1.5f);
    ASSERT_TRUE(db->GetInteger(3, n));
    EXPECT_EQ(n, -1);
    EXPECT_FALSE(db->GetInteger(1, n));  // does not fit 16 bits
    // A five-field table has no field 5, so the read fails.
    EXPECT_FALSE(db->GetLong(5, l));
    ASSERT_TRUE(db->MoveLast());
    ASSERT_TRUE(db->GetLong(1, l));
    EXPECT_EQ(l, -1999999998);
    EXPECT_FALSE(db->MoveNext());
    EXPECT_TRUE(db->Eof());
    EXPECT_FALSE(db->GetLong(1, l));
}

// Every byte sequence other than a correctly built file is refused. The status tells whether it
// was empty, of another format, damaged, or of another version.
TEST(PdbFormat, ReaderRefusesEveryOtherFile) {
    TestSupport::TempFolder tmp;
    QByteArray good;
    // This one valid file is the base every damaged case is made from, so it must load first.
    ASSERT_TRUE(BuildPdb("GPSData", kGpsTypes, {GpsRecord(39217.5, 8, 2, 1, 1)}, good));
    ASSERT_TRUE(PdbFile::FromBytes(good));

    // A Palm-style database: 32-byte name, attributes, type and creator.
    QByteArray palm(200, '\0');
    palm.replace(0, 7, "GPSData");
    palm.replace(60, 8, "DATAQRVN");
    auto patched = [&](int offset, char value) {
        QByteArray b = good;
        b[offset] = value;
        return b;
    };
    // Flipping one bit of the last byte changes the stored checksum, which fills the file's last
    // four bytes. The checksum check alone must catch this.
    QByteArray badCrc = good;
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 1);
    // A changed header with its checksum made right again still fails its own checks.
    auto rechecked = [&](QByteArray b) {
        auto* p = reinterpret_cast<unsigned char*>(b.data());
        RecordCodec::PutI32(p + b.size() - 4,
                            std::int32_t(Crc32(p, std::size_t(b.size() - 4))));
        return b;
    };
    // The status depends on how far reading gets. No bytes is Empty, and a start unlike the format
    // is NotOurFormat. A matching start with any inconsistency is Corrupt, and only the version
    // case is BadVersion. The record-data case keeps the old checksum, so that check refuses it.
    const struct { const char* what; QByteArray bytes; PdbStatus status; } cases[] = {
        {"empty", QByteArray(), PdbStatus::Empty},
        {"palm", palm, PdbStatus::NotOurFormat},
        {"text", QByteArray("GPSData\r\n1,2,3\r\n"), PdbStatus::NotOurFormat},
        {"magic only", good.left(8), PdbStatus::Corrupt},
        {"truncated", good.left(good.size() - 5), PdbStatus::Corrupt},
        {"longer", good + QByteArray(3, '\0'), PdbStatus::Corrupt},
        {"checksum", badCrc, PdbStatus::Corrupt},
        {"record data", patched(60, 'x'), PdbStatus::Corrupt},
        {"version", rechecked(patched(8, 2)), PdbStatus::BadVersion},
        {"no fields", rechecked(patched(10, 0)), PdbStatus::Corrupt},
        {"count too big", rechecked(patched(12, 2)), PdbStatus::Corrupt},
        {"count huge", rechecked(patched(15, char(0x7F))), PdbStatus::Corrupt},
        {"field type", rechecked(patched(48, 9)), PdbStatus::Corrupt},
        {"table name", rechecked(patched(18, '/')), PdbStatus::Corrupt},
        {"name tail", rechecked(patched(40, 'A')), PdbStatus::Corrupt},
    };
    for (const auto& c : cases) {
        // st starts as Ok, which shows that FromBytes wrote the failing status itself.
        PdbStatus st = PdbStatus::Ok;
        EXPECT_FALSE(PdbFile::FromBytes(c.bytes, &st)) << c.what;
        EXPECT_EQ(st, c.status) << c.what;
    }
    // On disk: a missing file, a folder, and a foreign file.
    PdbStatus st;
    EXPECT_FALSE(PdbFile::Open(tmp.file("absent"), &st));
    EXPECT_EQ(st, PdbStatus::NotFound);
    // A folder named dir.pdb exists but cannot be read as a file, so the status is Unreadable
    // rather than NotFound.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("dir.pdb"));
    EXPECT_FALSE(PdbFile::Open(tmp.file("dir"), &st));
    EXPECT_EQ(st, PdbStatus::Unreadable);
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("GPSData.pdb"), palm));
    // Through the GPS loader, the format status stays available in open.pdb, and its text says the
    // file was not read.
    const GpsLoad foreign = LoadPdaPdbGps(tmp.path(), "GPSData");
    st = foreign.open.pdb;
    EXPECT_FALSE(foreign.loaded);
    EXPECT_EQ(st, PdbStatus::NotOurFormat);
    EXPECT_TRUE(PdbStatusText(st, "GPSData.pdb").contains("not read"));
}

// Refused: an empty name, a name with a space, no fields, a record with fewer values than fields,
// and 70000 in a 16-bit Integer field. A table with no records is accepted.
TEST(PdbFormat, WriterRefusesWhatTheFormatCannotHold) {
    QByteArray out;
    EXPECT_FALSE(BuildPdb("", kObdTypes, {}, out));
    EXPECT_FALSE(BuildPdb("GPS Data", kObdTypes, {}, out));
    EXPECT_FALSE(BuildPdb("OBDData", {}, {}, out));
    EXPECT_FALSE(BuildPdb("OBDData", kObdTypes, {{FieldValue::Date(1)}}, out));  // too few values
    EXPECT_FALSE(BuildPdb("OBDData", {FieldType::Integer}, {{FieldValue::Long(70000)}}, out));
    EXPECT_TRUE(BuildPdb("OBDData", kObdTypes, {}, out));
    TestSupport::TempFolder tmp;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("plain"), "x"));
    // A path whose parent is an ordinary file cannot be created, so WritePdb fails.
    EXPECT_FALSE(WritePdb(tmp.file("plain/OBDData.pdb"), "OBDData", kObdTypes, {}));
}

// In the plain layout the last four longs are satellites, quality, direction with node, and run.
// So 2600 splits into direction 2 and node 600.
TEST(HandheldPdbLoad, PlainGpsLayout) {
    TestSupport::TempFolder tmp;
    const double day = DateSerial(2007, 5, 15);
    ASSERT_TRUE(WritePdb(tmp.file("GPSData.pdb"), "GPSData", kGpsTypes,
                         {GpsRecord(day + TimeSerial(7, 0, 0), 8, 2, 2600, 1),
                          GpsRecord(day + TimeSerial(7, 0, 1), 9, 1, 999, 2)}));
    GpsLoad load = LoadPdaPdbGps(tmp.path(), "GPSData");
    ASSERT_TRUE(load.loaded);
    EXPECT_FALSE(load.packed);
    ASSERT_EQ(load.points.size(), 2u);
    const auto& a = load.points[0];
    EXPECT_EQ(a.DirCode, 2);
    EXPECT_EQ(a.Node, 600);
    EXPECT_EQ(a.Run, 1);
    EXPECT_EQ(a.SatsUsed, 8);
    EXPECT_EQ(a.Quality, 2);
    EXPECT_EQ(a.Heading, -1.0f);
    EXPECT_EQ(a.DelayNo, -1);
    // 45301234 and 122301234 are read as degrees and minutes: 45 + 30.1234 / 60 = 45.5020567. The
    // longitude is made negative.
    EXPECT_NEAR(a.Latitude, 45.5020567, 5e-8);
    EXPECT_NEAR(a.Longitude, -122.5020567, 5e-8);
    EXPECT_EQ(a.DateTime, day + TimeSerial(7, 0, 0));
    // 999 has no thousands part, so its direction is -1 and the whole value is the node.
    EXPECT_EQ(load.points[1].DirCode, -1);
    EXPECT_EQ(load.points[1].Node, 999);
}

TEST(HandheldPdbLoad, PackedLayoutAndItsHourOffset) {
    TestSupport::TempFolder tmp;
    const double day = DateSerial(2007, 5, 15);
    // Each record gets the time f0Hour:10:i, the packed longs 21234 and 7002, and the time long
    // f8. Its DelayNo field is 2 on record 3 and 0 on the rest.
    auto write = [&](const char* name, int records, int f0Hour, std::int32_t f8) {
        std::vector<std::vector<FieldValue>> recs;
        for (int i = 0; i < records; ++i)
            recs.push_back(GpsRecord(day + TimeSerial(f0Hour, 10, i), 21234, 7002, i == 3 ? 2 : 0, f8));
        ASSERT_TRUE(WritePdb(tmp.file(QString(name) + ".pdb"), "GPSData", kGpsTypes, recs));
    };
    write("eleven", 11, 9, 1403002);  // packed hour 14 over field-0 hour 9: +5
    write("ten", 10, 9, 1403002);     // no eleventh record: offset 0
    write("late", 12, 23, 403002);    // packed hour 4 over 23: -19, not reduced

    GpsLoad load = LoadPdaPdbGps(tmp.path(), "eleven");
    ASSERT_TRUE(load.loaded);
    EXPECT_TRUE(load.packed);
    EXPECT_EQ(load.hourOffset, 5);
    ASSERT_EQ(load.points.size(), 11u);
    // 09:10:00 plus the offset of 5 hours gives 14:10:00 for the first point.
    EXPECT_EQ(load.points[0].DateTime, day + TimeSerial(14, 10, 0));
    // Record 3 shows every packed split. 21234 gives direction 2 and heading 123.4, and 7002 gives
    // 7 satellites and quality 2. Its delay field is 2, and 1403002 gives run 3 and node 2.
    const auto& p = load.points[3];
    EXPECT_EQ(p.DirCode, 2);
    EXPECT_EQ(p.Heading, 123.4f);
    EXPECT_EQ(p.SatsUsed, 7);
    EXPECT_EQ(p.Quality, 2);
    EXPECT_EQ(p.DelayNo, 2);
    EXPECT_EQ(p.Run, 3);
    EXPECT_EQ(p.Node, 2);

    GpsLoad ten = LoadPdaPdbGps(tmp.path(), "ten");
    EXPECT_EQ(ten.hourOffset, 0);
    ASSERT_EQ(ten.points.size(), 10u);
    // With offset 0, the stored field-0 time is kept unchanged.
    EXPECT_EQ(ten.points[0].DateTime, day + TimeSerial(9, 10, 0));

    GpsLoad late = LoadPdaPdbGps(tmp.path(), "late");
    EXPECT_EQ(late.hourOffset, -19);
    // 23:10 moved back 19 hours is 04:10 on the same day.
    EXPECT_EQ(late.points[0].DateTime, day + TimeSerial(4, 10, 0));
}

// The date part is dropped, so each point holds 14:05:09 alone. In the first record, 3002 splits
// into 3 and 2 and the last long, 4, is the run. In the second, 7 has no thousands part, giving -1
// where the first point had 3.
TEST(HandheldPdbLoad, ObdKeepsTheTimeOfDayAlone) {
    TestSupport::TempFolder tmp;
    const double when = DateSerial(2007, 3, 3) + TimeSerial(14, 5, 9);
    ASSERT_TRUE(WritePdb(tmp.file("OBDData.pdb"), "OBDData", kObdTypes,
                         {{FieldValue::Date(when), FieldValue::Single(30.5f), FieldValue::Long(3002),
                           FieldValue::Long(4)},
                          {FieldValue::Date(when), FieldValue::Single(0.0f), FieldValue::Long(7),
                           FieldValue::Long(70000)}}));
    ObdLoad load = LoadPdaPdbObd(tmp.path(), "OBDData");
    ASSERT_TRUE(load.loaded);
    ASSERT_EQ(load.points.size(), 2u);
    EXPECT_EQ(load.points[0], (PointFiles::OBDPoint{4, 30.5f, TimeSerial(14, 5, 9), 2, -1, 3}));
    // A run number too large for the point keeps the previous point's run.
    EXPECT_EQ(load.points[1], (PointFiles::OBDPoint{4, 0.0f, TimeSerial(14, 5, 9), 7, -1, -1}));
    // The GPS loader refuses an OBD-II database, and an empty table loads nothing.
    EXPECT_FALSE(LoadPdaPdbGps(tmp.path(), "OBDData").loaded);
    ASSERT_TRUE(WritePdb(tmp.file("empty.pdb"), "OBDData", kObdTypes, {}));
    // A valid file whose table has no records still gives loaded false.
    EXPECT_FALSE(LoadPdaPdbObd(tmp.path(), "empty").loaded);
}

// Only the first five fields are written. Run, node and satellites stay 0, and direction and delay
// stay -1.
TEST(HandheldPdbLoad, TooFewFieldsKeepPreviousValues) {
    TestSupport::TempFolder tmp;
    const std::vector<FieldType> five(kGpsTypes.begin(), kGpsTypes.begin() + 5);
    ASSERT_TRUE(WritePdb(tmp.file("GPSData.pdb"), "GPSData", five,
                         {{FieldValue::Date(39217.25), FieldValue::Long(45301234),
                           FieldValue::Long(122301234), FieldValue::Single(12.0f),
                           FieldValue::Single(1.0f)}}));
    GpsLoad load = LoadPdaPdbGps(tmp.path(), "GPSData");
    ASSERT_TRUE(load.loaded);
    ASSERT_EQ(load.points.size(), 1u);
    const auto& p = load.points[0];
    EXPECT_EQ(p.Speed, 12.0f);
    EXPECT_EQ(p.Run, 0);
    EXPECT_EQ(p.Node, 0);
    EXPECT_EQ(p.SatsUsed, 0);
    EXPECT_EQ(p.DirCode, -1);
    EXPECT_EQ(p.DelayNo, -1);
}

// A field stored as a type of another kind than the table gives it is
// damage (a whole number of any width and, where a number is wanted, any
// number type serve); such a database gives no points at all. A 0-byte
// file is empty, not a file of another format.
TEST(HandheldPdbLoad, AFieldOfAnotherKindMakesTheDatabaseDamaged) {
    TestSupport::TempFolder tmp;
    const double when = DateSerial(2007, 5, 15) + TimeSerial(7, 0, 0);
    struct Case {
        const char* what;
        int field;
        FieldType type;
        bool damaged;
    } cases[] = {
        {"a date stored as a number", 0, FieldType::Double, true},
        {"a latitude stored as a Single", 1, FieldType::Single, true},
        {"a run number stored as a Double", 8, FieldType::Double, true},
        {"a run number stored as a date", 8, FieldType::Date, true},
        {"a speed stored as a date", 3, FieldType::Date, true},
        {"a run number stored as an Integer", 8, FieldType::Integer, false},
        {"a speed stored as a Long", 3, FieldType::Long, false},
        {"an HDOP stored as a Double", 4, FieldType::Double, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FieldType> types = kGpsTypes;
        types[std::size_t(c.field)] = c.type;
        // The writer stores each value in its field's type.
        const std::vector<FieldValue> record = GpsRecord(when, 8, 2, 1, 3);
        // The two records are identical, so an accepted database must give exactly two points.
        ASSERT_TRUE(WritePdb(tmp.file("GPSData.pdb"), "GPSData", types, {record, record}));
        const GpsLoad load = LoadPdaPdbGps(tmp.path(), "GPSData");
        EXPECT_EQ(load.loaded, !c.damaged);
        EXPECT_EQ(load.points.size(), c.damaged ? 0u : 2u);
        EXPECT_EQ(load.open.status, c.damaged ? LoadStatus::Damaged : LoadStatus::Ok);
        // A refused file carries the DamagedText wording. An accepted one carries no message at
        // all.
        EXPECT_EQ(OpenStatusText(load.open),
                  c.damaged ? DamagedText(tmp.file("GPSData.pdb")) : QString());
    }
    // The OBD loader follows the same rule: a speed stored as a date is damage.
    std::vector<FieldType> obd = kObdTypes;
    obd[1] = FieldType::Date;  // the speed
    ASSERT_TRUE(WritePdb(tmp.file("OBDData.pdb"), "OBDData", obd,
                         {{FieldValue::Date(when), FieldValue::Date(30.5), FieldValue::Long(1),
                           FieldValue::Long(1)}}));
    EXPECT_EQ(LoadPdaPdbObd(tmp.path(), "OBDData").open.status, LoadStatus::Damaged);

    // A zero-byte file gets status Empty and its own "is empty." message, not NotOurFormat.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("Cut.pdb"), QByteArray()));
    const GpsLoad empty = LoadPdaPdbGps(tmp.path(), "Cut");
    EXPECT_FALSE(empty.loaded);
    EXPECT_EQ(empty.open.pdb, PdbStatus::Empty);
    EXPECT_EQ(OpenStatusText(empty.open), "The database " + tmp.file("Cut.pdb") + " is empty.");
}
