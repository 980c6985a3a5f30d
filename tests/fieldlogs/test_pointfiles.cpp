// Laptop point files: reading both record versions, coordinates, the end of
// the data, the writers' rules and byte-exact round trips.

#include "fieldlogs/PointFiles.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"

#include <cmath>

using namespace PointFiles;
using namespace RecordCodec;

namespace {
// Builds a path to a named fixture in the pointfiles subfolder of the shared test data folder. The
// tests read these fixtures with ReadPointFile and, for byte comparison, with
// TestSupport::ReadAll.
QString Fixture(const char* name) {
    return TestSupport::DataFolder() + QStringLiteral("pointfiles/") + QLatin1String(name);
}

// A file built byte by byte from the record offsets: prefix, a header of
// 0x5A bytes, then `records` records of 48 zero bytes for the test to fill.
QByteArray Blank(std::int16_t major, int records) {
    // The whole buffer starts zeroed. Bytes 2 to 5 of the prefix stay 0, and every record stays
    // all zero until the test writes into it, so a record left untouched has Run 0.
    QByteArray b(kDataOffset + records * kRecordSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    PutI16(p, major);
    // The data date is a double at offset 6, and the marker bytes follow it at 14 and 15.
    PutF64(p + 6, 39217.0);
    p[14] = 'X';
    p[15] = 'X';
    // Fills the 256-byte header at offset 16 with 0x5A, so a read can be checked to hand the
    // header back unchanged.
    std::memset(p + 16, 0x5A, 256);
    return b;
}
// Gives a pointer to record i with no bounds check, so callers keep i below the record count they
// passed to Blank. The pointer stays valid only until the buffer grows; the append in the Run-0
// test comes after every write through it.
unsigned char* Rec(QByteArray& b, int i) {
    return reinterpret_cast<unsigned char*>(b.data()) + kDataOffset + i * kRecordSize;
}
}  // namespace

TEST(PointFileCoordinates, NmeaTextIsRoundedToFourDecimals) {
    const struct { double v; const char* text; } cases[] = {
        {4530.0, "4530.0"}, {4530.1234, "4530.1234"}, {4530.12345, "4530.1235"},
        {4530.1, "4530.1"}, {12230.99999, "12231.0"}, {0.0, "0.0"}, {0.00004, "0.0"},
        {45301234 / 10000.0, "4530.1234"},
    };
    for (const auto& c : cases) EXPECT_EQ(NmeaText(c.v), QLatin1String(c.text)) << c.v;
}

// Converts ddmm.mmmm to degrees: 4530.1234 gives 45 + 30.1234/60 = 45.5020567. Longitudes come
// back negated even from a negative input (-8530.1234 gives -85.5020567), and -1 passes through
// unchanged as the missing mark.
TEST(PointFileCoordinates, NmeaFormsBecomeDegrees) {
    const struct { double v; double lat; double lon; } cases[] = {
        {4530.1234, 45.5020567, -45.5020567},
        {12230.1234, 12.0 + 230.123 / 60.0, -122.5020567},
        {8530.1234, 85.5020567, -85.5020567},
        {-8530.1234, -8.0 + 530.123 / 60.0, -85.5020567},
        {10000.0, 10.0, -100.0},
        {4530.0, 45.5, -45.5},
        {-1.0, -1.0, -1.0},
        {45301234 / 10000.0, 45.5020567, -45.5020567},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(NmeaLatToDegrees(c.v), c.lat, 5e-8) << c.v;
        EXPECT_NEAR(NmeaLonToDegrees(c.v), c.lon, 5e-8) << c.v;
    }
    // Checks that whole degrees come back exact, not just within the tolerance.
    EXPECT_EQ(NmeaLonToDegrees(10000.0), -100.0);
}

// The version-2 GPS record is 48 bytes: Run and Quality as i16, Speed and Heading as f32, then
// DateTime, Latitude and Longitude as f64, SatsUsed i16, HDOP f32, and Node, DelayNo and DirCode
// as i16. A stored longitude above 1 is negated (122.5 gives -122.5, 1.5 gives -1.5); values of 1
// or less are kept as stored.
TEST(PointFileRead, Version2GpsRecordAndLongitudeSign) {
    const struct { double stored, loaded; } cases[] = {
        {122.5, -122.5}, {-122.5, -122.5}, {1.0, 1.0}, {0.5, 0.5}, {-1.0, -1.0}, {1.5, -1.5},
    };
    // Every record gets Run 7, so none of them ends the data early.
    QByteArray b = Blank(2, int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        unsigned char* r = Rec(b, i);
        PutI16(r + 0, 7);
        PutI16(r + 2, 2);
        PutF32(r + 4, 31.5f);
        PutF32(r + 8, 90.5f);
        PutF64(r + 12, 39217.25);
        PutF64(r + 20, 45.5);
        PutF64(r + 28, cases[i].stored);
        PutI16(r + 36, 8);
        PutF32(r + 38, 0.9f);
        PutI16(r + 42, 3);
        PutI16(r + 44, 4);
        PutI16(r + 46, 2);
    }
    PointFile f;
    ASSERT_EQ(ParsePointFile(b, PointFileKind::GPS, f), ReadStatus::Ok);
    EXPECT_FALSE(f.version1);
    ASSERT_EQ(f.gps.size(), std::size(cases));
    const GPSPoint& p = f.gps[0];
    EXPECT_EQ(p.Run, 7);
    EXPECT_EQ(p.Quality, 2);
    EXPECT_EQ(p.Speed, 31.5f);
    EXPECT_EQ(p.Heading, 90.5f);
    EXPECT_EQ(p.DateTime, 39217.25);
    EXPECT_EQ(p.Latitude, 45.5);
    EXPECT_EQ(p.SatsUsed, 8);
    EXPECT_EQ(p.HDOP, 0.9f);
    EXPECT_EQ(p.Node, 3);
    EXPECT_EQ(p.DelayNo, 4);
    EXPECT_EQ(p.DirCode, 2);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(f.gps[i].Longitude, cases[i].loaded) << cases[i].stored;
    // The header comes back byte for byte, so a rewrite can reuse it.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(f.header[std::size_t(i)], 0x5A);
}

// In version 1 the date sits at record offset 8, and latitude and longitude are in NMEA form at 16
// and 24. In version 2 those same bytes fall on Heading and later fields. Only versions 0 and 1
// choose the old layout; 2, 3 and -5 all read as version 2.
TEST(PointFileRead, MajorVersionChoosesTheRecordLayout) {
    // The same bytes read as version 1 for MajorVersion 0 and 1, else as 2.
    for (std::int16_t major : {0, 1, 2, 3, -5}) {
        QByteArray b = Blank(major, 1);
        unsigned char* r = Rec(b, 0);
        PutI16(r, 4);
        PutF32(r + 4, 20.0f);
        PutF64(r + 8, 4530.1234);    // version 1: DateTime; version 2: Heading and more
        PutF64(r + 16, 4530.1234);   // version 1: Latitude
        PutF64(r + 24, 12230.1234);  // version 1: Longitude
        PointFile f;
        ASSERT_EQ(ParsePointFile(b, PointFileKind::GPS, f), ReadStatus::Ok);
        ASSERT_EQ(f.gps.size(), 1u);
        const bool v1 = major == 0 || major == 1;
        EXPECT_EQ(f.version1, v1) << major;
        // A version-1 read converts the NMEA positions, so 12230.1234 becomes -122.5020567. It
        // sets Heading, DelayNo and DirCode to -1 because version 1 has no fields for them.
        if (v1) {
            EXPECT_NEAR(f.gps[0].Latitude, 45.5020567, 5e-8);
            EXPECT_NEAR(f.gps[0].Longitude, -122.5020567, 5e-8);
            EXPECT_EQ(f.gps[0].Heading, -1.0f);
            EXPECT_EQ(f.gps[0].DelayNo, -1);
            EXPECT_EQ(f.gps[0].DirCode, -1);
        }
    }
    // An OBD-II file with MajorVersion 1 holds version-1 records.
    QByteArray b = Blank(1, 1);
    // The version-1 OBD record holds Run at 0, Speed f32 at 2, DateTime f64 at 6 and Node at 14.
    unsigned char* r = Rec(b, 0);
    PutI16(r, 3);
    PutF32(r + 2, 12.5f);
    PutF64(r + 6, 39217.5);
    PutI16(r + 14, 6);
    PutI16(r + 16, 2);  // reserved in version 1: not a delay button
    PutI16(r + 18, 4);  // reserved in version 1: not a direction
    PointFile f;
    ASSERT_EQ(ParsePointFile(b, PointFileKind::OBD, f), ReadStatus::Ok);
    ASSERT_EQ(f.obd.size(), 1u);
    // The values 2 and 4 in the reserved slots are dropped, and the last two fields read -1.
    EXPECT_EQ(f.obd[0], (OBDPoint{3, 12.5f, 39217.5, 6, -1, -1}));
}

// The fixture holds four version-1 records, and the third has Run 0. Its prefix numbers and a
// marker other than "XX" are read as they stand.
TEST(PointFileRead, Version1FixtureIsNormalised) {
    PointFile f;
    ASSERT_EQ(ReadPointFile(Fixture("version1.gdf"), PointFileKind::GPS, f), ReadStatus::Ok);
    EXPECT_TRUE(f.version1);
    EXPECT_EQ(f.prefix.MinorVersion, 5);
    EXPECT_EQ(f.prefix.Revision, 3);
    EXPECT_EQ(f.prefix.Marker[0], 'A');  // any marker is accepted
    ASSERT_EQ(f.gps.size(), 2u);         // the third record has Run 0
    EXPECT_NEAR(f.gps[0].Latitude, 45.5020567, 5e-8);
    EXPECT_NEAR(f.gps[0].Longitude, -122.5020567, 5e-8);
    EXPECT_EQ(f.gps[1].Latitude, -1.0);
    EXPECT_EQ(f.gps[1].Longitude, -1.0);
    EXPECT_EQ(f.gps[1].Node, 2);
    EXPECT_EQ(f.gps[1].HDOP, 1.1f);

    // AllRecords reads past the Run-0 record and returns every whole record.
    PointFile all;
    ASSERT_EQ(ReadPointFile(Fixture("version1.gdf"), PointFileKind::GPS, all, ReadMode::AllRecords),
              ReadStatus::Ok);
    EXPECT_EQ(all.gps.size(), 4u);
}

// Three records with Run 0 in the middle one, plus 47 bytes, which is one short of a record. The
// partial record is counted in trailingBytes and never becomes a point.
TEST(PointFileRead, RunZeroEndsTheDataAndPartialRecordsAreIgnored) {
    QByteArray b = Blank(2, 3);
    PutI16(Rec(b, 0), 1);
    PutI16(Rec(b, 2), 1);  // the second record has Run 0
    b.append(QByteArray(47, '\x01'));
    for (auto kind : {PointFileKind::GPS, PointFileKind::OBD, PointFileKind::GPSOBD}) {
        PointFile f;
        ASSERT_EQ(ParsePointFile(b, kind, f), ReadStatus::Ok);
        EXPECT_EQ(f.PointCount(), 1u);
        EXPECT_EQ(f.trailingBytes, 47);
        // Parses into the same PointFile again. It ends with 3 points, not 4, so a parse replaces
        // what the object held.
        ASSERT_EQ(ParsePointFile(b, kind, f, ReadMode::AllRecords), ReadStatus::Ok);
        EXPECT_EQ(f.PointCount(), 3u);
    }
}

// A read that hands its points over a stretch at a time hands over the
// points a whole read gives, in order, and stops where the data ends, also
// in the middle of a stretch; the file and the bytes alike.
TEST(PointFileRead, StretchesHandOverThePointsAWholeReadGives) {
    // The record count covers two full stretches and part of a third. Run cycles through 1 to 7
    // and is never 0, and DateTime rises by one second per record, so each point is distinct and
    // the order is checked.
    const int records = int(2 * kStretchRecords + 300);
    QByteArray b = Blank(2, records);
    for (int i = 0; i < records; ++i) {
        PutI16(Rec(b, i), std::int16_t(1 + i % 7));
        PutF64(Rec(b, i) + 12, 39217.0 + i / 86400.0);
    }
    // The Run-0 record sits in the middle of the second stretch. StopAtRunZero must end there;
    // AllRecords must run on into the third stretch.
    PutI16(Rec(b, int(kStretchRecords) + 5), 0);  // the data ends in the second stretch
    TestSupport::TempFolder tmp;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("day.gd2"), b));
    for (const ReadMode mode : {ReadMode::StopAtRunZero, ReadMode::AllRecords}) {
        PointFile whole;
        ASSERT_EQ(ParsePointFile(b, PointFileKind::GPS, whole, mode), ReadStatus::Ok);
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "file" : "bytes");
            std::vector<GPSPoint> handed;
            std::vector<std::size_t> sizes;
            PointFile rest;
            // The callback takes each stretch as it is handed over. Afterwards rest holds no
            // points but still holds the prefix, so no point is handed over twice.
            const StretchReader take = [&](PointFile& stretch) {
                sizes.push_back(stretch.gps.size());
                handed.insert(handed.end(), stretch.gps.begin(), stretch.gps.end());
            };
            ASSERT_EQ(fromFile ? ReadPointFile(tmp.file("day.gd2"), PointFileKind::GPS, rest, mode, take)
                               : ParsePointFile(b, PointFileKind::GPS, rest, mode, take),
                      ReadStatus::Ok);
            EXPECT_EQ(handed, whole.gps);
            EXPECT_TRUE(rest.gps.empty());
            EXPECT_EQ(rest.prefix.DataDate, whole.prefix.DataDate);
            // No stretch holds more than kStretchRecords points.
            for (std::size_t n : sizes) EXPECT_LE(n, std::size_t(kStretchRecords));
        }
    }
}

// Each failure gives its own status and leaves the caller's five points untouched.
TEST(PointFileRead, MissingShortAndFolderPathsGiveNoPoints) {
    TestSupport::TempFolder tmp;
    PointFile f;
    f.gps.resize(5);  // a failed read leaves what the caller held
    EXPECT_EQ(ReadPointFile(tmp.file("none.gd2"), PointFileKind::GPS, f), ReadStatus::NotFound);
    EXPECT_FALSE(QFile::exists(tmp.file("none.gd2")));  // reading never creates a file
    // Cutting the one-record blank by one byte leaves it below the smallest accepted file, which
    // gives TooShort.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("short.gd2"), Blank(2, 1).left(319)));
    EXPECT_EQ(ReadPointFile(tmp.file("short.gd2"), PointFileKind::GPS, f), ReadStatus::TooShort);
    // A folder path exists but cannot be read as a file, which gives Unreadable.
    EXPECT_EQ(ReadPointFile(tmp.path(), PointFileKind::GPS, f), ReadStatus::Unreadable);
    EXPECT_EQ(f.gps.size(), 5u);
    EXPECT_FALSE(ReadStatusText(ReadStatus::TooShort, "a.gd2").isEmpty());
}

// Combined-file longitudes are kept as stored: 122.5 stays positive, unlike in a version-2 GPS
// read.
TEST(PointFileRead, CombinedFileKeepsItsLongitudes) {
    PointFile f;
    ASSERT_EQ(ReadPointFile(Fixture("written.ddf"), PointFileKind::GPSOBD, f), ReadStatus::Ok);
    ASSERT_EQ(f.gpsobd.size(), 2u);
    EXPECT_EQ(f.gpsobd[0].Longitude, 122.5);
    EXPECT_EQ(f.gpsobd[0].OBDSpeed, 30.5f);
    EXPECT_EQ(f.gpsobd[0].GPSSpeed, 31.0f);
    EXPECT_EQ(f.gpsobd[1].Node, 2);
    EXPECT_EQ(f.prefix.MajorVersion, 3);
}

// Extensions match in any case: gd2 and gdf mean GPS, od2 and odf mean OBD, and ddf means GPSOBD.
// The kind is checked only when the call returns true.
TEST(PointFileKinds, ExtensionsInAnyCase) {
    PointFileKind k;
    const struct { const char* name; bool ok; PointFileKind kind; } cases[] = {
        {"a.gd2", true, PointFileKind::GPS},   {"TRIP.GDF", true, PointFileKind::GPS},
        {"x.od2", true, PointFileKind::OBD},   {"x.Odf", true, PointFileKind::OBD},
        {"x.ddf", true, PointFileKind::GPSOBD}, {"x.txt", false, PointFileKind::GPS},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(KindFromExtension(c.name, k), c.ok) << c.name;
        if (c.ok) { EXPECT_EQ(k, c.kind) << c.name; }
    }
}

// Reading and then rewriting a file already in the written form must give identical bytes. The GPS
// and OBD writers take only the data date; the combined writer takes the whole prefix.
TEST(PointFileWrite, WrittenFormRoundTripsByteForByte) {
    TestSupport::TempFolder tmp;
    const struct { const char* name; PointFileKind kind; } files[] = {
        {"written.gd2", PointFileKind::GPS},
        {"written.odf", PointFileKind::OBD},
        {"written.ddf", PointFileKind::GPSOBD},
    };
    for (const auto& c : files) {
        SCOPED_TRACE(c.name);
        const QByteArray original = TestSupport::ReadAll(Fixture(c.name));
        ASSERT_GT(original.size(), kMinPointFileSize);
        PointFile f;
        ASSERT_EQ(ReadPointFile(Fixture(c.name), c.kind, f), ReadStatus::Ok);
        const QString out = tmp.file(c.name);
        bool ok = false;
        switch (c.kind) {
        case PointFileKind::GPS:
            ok = RewriteGpsPointFile(out, f.prefix.DataDate, f.header, f.gps);
            break;
        case PointFileKind::OBD:
            ok = RewriteObdPointFile(out, f.prefix.DataDate, f.header, f.obd);
            break;
        case PointFileKind::GPSOBD:
            ok = RewriteGpsObdPointFile(out, f.prefix, f.header, f.gpsobd);
            break;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(TestSupport::ReadAll(out), original);
    }
}

// A GPS rewrite writes version 2.0.0, the marker "XX", the date it is given and the header it is
// given, whatever the source held.
TEST(PointFileWrite, RewritesNormaliseVersionMarkerAndMissingValues) {
    TestSupport::TempFolder tmp;
    // A version-1 file comes back as version 2, marker "XX", header kept.
    PointFile v1;
    ASSERT_EQ(ReadPointFile(Fixture("version1.gdf"), PointFileKind::GPS, v1), ReadStatus::Ok);
    std::vector<GPSPoint> pts = v1.gps;
    pts[0].Speed = std::nanf("");
    pts[0].Heading = std::nanf("");
    pts[1].Speed = -6.0f;  // logged below zero
    pts[1].Heading = -3.0f;
    pts[1].DelayNo = 0;
    pts[1].DirCode = 7;
    const QString path = tmp.file("trip.gd2");
    // Fills the target with 5000 bytes so the test can show a rewrite replaces the old file's
    // contents rather than overwriting in place.
    ASSERT_TRUE(TestSupport::WriteAll(path, QByteArray(5000, '\x77')));  // an older, longer file
    ASSERT_TRUE(RewriteGpsPointFile(path, 39300.0, v1.header, pts));
    const QByteArray b = TestSupport::ReadAll(path);
    ASSERT_EQ(b.size(), kDataOffset + 2 * kRecordSize);  // nothing of the old file remains
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    EXPECT_EQ(GetI16(p), 2);
    EXPECT_EQ(GetI16(p + 2), 0);
    EXPECT_EQ(GetI16(p + 4), 0);
    EXPECT_EQ(GetF64(p + 6), 39300.0);
    EXPECT_EQ(p[14], 'X');
    EXPECT_EQ(p[15], 'X');
    EXPECT_EQ(b.mid(16, 256), QByteArray(reinterpret_cast<const char*>(v1.header.data()), 256));
    const unsigned char* r0 = p + kDataOffset;
    const unsigned char* r1 = r0 + kRecordSize;
    // A NaN speed or heading is written as -1, and a logged negative value is written as it is.
    // DelayNo of -1 or 0 is written as -1, and DirCode of -1 or 7 is written as 0.
    EXPECT_EQ(GetF32(r0 + 4), -1.0f);   // missing speed
    EXPECT_EQ(GetF32(r0 + 8), -1.0f);   // missing heading
    EXPECT_EQ(GetI16(r0 + 44), -1);     // no delay button (from version 1)
    EXPECT_EQ(GetI16(r0 + 46), 0);      // no direction
    EXPECT_EQ(GetF32(r1 + 4), -6.0f);   // a logged negative speed stays as logged
    EXPECT_EQ(GetF32(r1 + 8), -3.0f);   // and so does a heading
    EXPECT_EQ(GetI16(r1 + 44), -1);
    EXPECT_EQ(GetI16(r1 + 46), 0);
    EXPECT_EQ(GetF64(r1 + 20), -1.0);   // missing latitude stays -1

    // OBD-II: an ".odf" rewrite holds version-2 records with zero reserved bytes.
    QByteArray ob = Blank(1, 1);
    // A version-1 OBD file with its reserved bytes 16 to 47 set to 0xEE. The rewrite must not
    // carry those bytes over.
    PutI16(Rec(ob, 0), 2);
    std::memset(Rec(ob, 0) + 16, 0xEE, 32);
    PointFile o;
    ASSERT_EQ(ParsePointFile(ob, PointFileKind::OBD, o), ReadStatus::Ok);
    ASSERT_TRUE(RewriteObdPointFile(tmp.file("trip.odf"), 39217.0, o.header, o.obd));
    const QByteArray ow = TestSupport::ReadAll(tmp.file("trip.odf"));
    // One record makes the file exactly kMinPointFileSize. Its version is 2, DelayNo is -1 and
    // DirCode is 0, and the remaining 28 bytes are zero.
    ASSERT_EQ(ow.size(), kMinPointFileSize);
    const auto* orec = reinterpret_cast<const unsigned char*>(ow.constData()) + kDataOffset;
    EXPECT_EQ(GetI16(reinterpret_cast<const unsigned char*>(ow.constData())), 2);
    EXPECT_EQ(GetI16(orec + 16), -1);
    EXPECT_EQ(GetI16(orec + 18), 0);
    EXPECT_EQ(ow.mid(kDataOffset + 20, 28), QByteArray(28, '\0'));
}

// The combined writer keeps the major, minor and revision it is given but always writes the marker
// "XX".
TEST(PointFileWrite, CombinedRewriteKeepsVersionsAndWritesTimeOfDay) {
    TestSupport::TempFolder tmp;
    PointFilePrefix asRead;
    asRead.MajorVersion = 5;
    asRead.MinorVersion = 6;
    asRead.Revision = 7;
    asRead.DataDate = 39217.0;
    asRead.Marker = {'Q', 'Q'};
    // The point's date-and-time value holds a date plus a time of day. Read back, only the time of
    // day remains.
    GPSOBDPoint p{1, 2, 30.0f, 29.0f, 39217.0 + TimeSerial(14, 5, 9), 45.5, 122.5, 8, 0.9f, 1};
    ASSERT_TRUE(RewriteGpsObdPointFile(tmp.file("c.ddf"), asRead, PointFileHeader{}, {p}));
    PointFile f;
    ASSERT_EQ(ReadPointFile(tmp.file("c.ddf"), PointFileKind::GPSOBD, f), ReadStatus::Ok);
    EXPECT_EQ(f.prefix.MajorVersion, 5);
    EXPECT_EQ(f.prefix.MinorVersion, 6);
    EXPECT_EQ(f.prefix.Revision, 7);
    EXPECT_EQ(f.prefix.Marker[0], 'X');
    ASSERT_EQ(f.gpsobd.size(), 1u);
    EXPECT_EQ(f.gpsobd[0].Time, TimeSerial(14, 5, 9));
    EXPECT_EQ(f.gpsobd[0].Longitude, 122.5);
}

// A converted GPS file is written as version 2.1.0 with the given date and an all-zero header.
// Heading 45, DelayNo 2 and DirCode 3 all read back as 0.
TEST(PointFileWrite, ConvertedGpsFileAndFailedWrites) {
    TestSupport::TempFolder tmp;
    GPSPoint p;
    p.Run = 1;
    p.Heading = 45.0f;
    p.DelayNo = 2;
    p.DirCode = 3;
    ASSERT_TRUE(WriteConvertedGpsFile(tmp.file("t.gdf"), 39500.0, {p}));
    PointFile f;
    ASSERT_EQ(ReadPointFile(tmp.file("t.gdf"), PointFileKind::GPS, f), ReadStatus::Ok);
    EXPECT_EQ(f.prefix.MajorVersion, 2);
    EXPECT_EQ(f.prefix.MinorVersion, 1);
    EXPECT_EQ(f.prefix.Revision, 0);
    EXPECT_EQ(f.prefix.DataDate, 39500.0);
    EXPECT_EQ(f.header, PointFileHeader{});
    ASSERT_EQ(f.gps.size(), 1u);
    EXPECT_EQ(f.gps[0].Heading, 0.0f);
    EXPECT_EQ(f.gps[0].DelayNo, 0);
    EXPECT_EQ(f.gps[0].DirCode, 0);

    // A folder that is a regular file: the write fails and says so.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("plain"), "x"));
    // A path below a regular file cannot be created, and the writer returns false instead of
    // throwing.
    EXPECT_FALSE(RewriteGpsPointFile(tmp.file("plain/t.gd2"), 0, PointFileHeader{}, {p}));
}
