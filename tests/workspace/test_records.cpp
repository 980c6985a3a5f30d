// Record layouts against hand-written byte fixtures.

#include "tests/common/TestSupport.h"
#include "workspace/Records.h"

#include <cmath>
#include <vector>

using namespace TestSupport;

namespace {

// Encode starts from kSize zero bytes and lets Write fill them, so the buffer is exactly one
// record long.
template <typename R>
QByteArray Encode(const R& r) {
    QByteArray b(static_cast<int>(R::kSize), '\0');
    r.Write(reinterpret_cast<unsigned char*>(b.data()));
    return b;
}

// Decode reads from the first byte; each test passes a fixture loaded with the record's kSize.
template <typename R>
R Decode(const QByteArray& b) {
    R r;
    r.Read(reinterpret_cast<const unsigned char*>(b.constData()));
    return r;
}

// Fixtures are hex text files under the test data folder's records/, each named after its record.
QByteArray Fixture(const char* name, std::size_t size) {
    return HexFixture(DataFolder() + QStringLiteral("records/") + QLatin1String(name) +
                          QStringLiteral(".hex"),
                      static_cast<int>(size));
}

}  // namespace

// These are the record sizes on disk; the run-file tests rely on 8448 for a header and on 46-byte
// sample records, 48 with the pulse word before each.
TEST(Records, SizesAreTheFileSizes) {
    EXPECT_EQ(RunHeader::kSize, 8448u);
    EXPECT_EQ(RunSampleRecord::kSize, 46u);
    EXPECT_EQ(StudyHeader::kSize, 320u);
    EXPECT_EQ(StudyRunEntry::kSize, 128u);
    EXPECT_EQ(PrefsRecord::kSize, 878u);
}

// Decoding and then encoding must reproduce the fixture byte for byte, so no field is lost or
// moved.
TEST(Records, RunHeaderFieldsAtTheirOffsets) {
    const QByteArray bytes = Fixture("RunHeader", RunHeader::kSize);
    RunHeader h = Decode<RunHeader>(bytes);
    EXPECT_EQ(h.Version, 1);
    EXPECT_EQ(h.RunName.Trimmed(), QStringLiteral("RUN1"));
    EXPECT_EQ(h.RunDate, 2.0);
    EXPECT_EQ(h.RunTime, 0.5);
    EXPECT_EQ(h.SampleCount, 600);
    EXPECT_EQ(h.CountNumber, 3);
    EXPECT_EQ(h.RunNumber, 7);
    EXPECT_EQ(h.SiteCode.Trimmed(), QStringLiteral("S1"));
    EXPECT_EQ(h.CalConstant, 1000);
    EXPECT_EQ(h.Reserved2, 0x1234);
    EXPECT_EQ(h.BeforeOrAfter, 1);  // a Boolean stored as 1 stays 1
    EXPECT_EQ(h.RunType, -1);
    EXPECT_EQ(h.Length, 5280);
    EXPECT_EQ(h.Duration, 600);
    EXPECT_EQ(h.NumberOfSections, 3);
    EXPECT_EQ(h.DelayEventCount, 1);
    EXPECT_EQ(h.DelayKeyName[2].Trimmed(), QStringLiteral("Movement 1"));
    // Slot 1 was never written in the fixture, unlike slot 2.
    EXPECT_TRUE(h.DelayKeyName[1].IsNeverAssigned());
    EXPECT_EQ(h.DelayKeyUsed[2], -1);
    EXPECT_EQ(h.DelayEventPos[1], 300);
    EXPECT_EQ(h.DelayEventKey[1], 2);
    EXPECT_EQ(h.NodeName[1].Trimmed(), QStringLiteral("Elm St"));
    EXPECT_EQ(h.NodeDist[2], 100);
    EXPECT_EQ(h.NodeDist[191], 1);
    EXPECT_EQ(h.Notes.Trimmed(), QStringLiteral("N"));
    EXPECT_EQ(Encode(h), bytes);
}

// Fields left unset here must encode to the fixture's remaining bytes, so outside the listed
// fields the fixture holds a default record.
TEST(Records, RunHeaderBuiltByHandMatchesFixture) {
    RunHeader h;
    h.Version = 1;
    h.RunName.Assign(QStringLiteral("RUN1"));
    h.RunDate = 2.0;
    h.RunTime = 0.5;
    h.SampleCount = 600;
    h.CountNumber = 3;
    h.RunNumber = 7;
    h.SiteCode.Assign(QStringLiteral("S1"));
    h.CalConstant = 1000;
    h.Reserved2 = 0x1234;
    h.BeforeOrAfter = 1;
    h.RunType = -1;
    h.Length = 5280;
    h.Duration = 600;
    h.NumberOfSections = 3;
    h.DelayEventCount = 1;
    h.DelayKeyName[2].Assign(QStringLiteral("Movement 1"));
    h.DelayKeyUsed[2] = -1;
    h.DelayEventPos[1] = 300;
    h.DelayEventKey[1] = 2;
    h.NodeName[1].Assign(QStringLiteral("Elm St"));
    h.NodeDist[2] = 100;
    h.NodeDist[191] = 1;
    h.Notes.Assign(QStringLiteral("N"));
    EXPECT_EQ(Encode(h), Fixture("RunHeader", RunHeader::kSize));
}

TEST(Records, RunSampleRecordFieldsAtTheirOffsets) {
    const QByteArray bytes = Fixture("RunSampleRecord", RunSampleRecord::kSize);
    RunSampleRecord r = Decode<RunSampleRecord>(bytes);
    EXPECT_EQ(r.Latitude, 42.0);
    EXPECT_EQ(r.Longitude, -85.0);
    EXPECT_EQ(r.SatsUsed, 7);
    EXPECT_EQ(r.HDOP, 1.5f);
    EXPECT_EQ(r.Quality, 1);
    EXPECT_EQ(r.Speed, 30.0f);
    EXPECT_EQ(r.Heading, 90);
    EXPECT_EQ(r.Node, 2);
    EXPECT_EQ(r.Reserved2, 5);
    EXPECT_EQ(r.DelayNo, 3);
    EXPECT_EQ(r.Reserved3, 32767);
    // Reserved bytes are kept as raw bytes and round-trip unchanged.
    EXPECT_EQ(r.Reserved1[0], 0xAA);
    EXPECT_EQ(r.Reserved1[7], 0xBB);
    EXPECT_EQ(Encode(r), bytes);
}

TEST(Records, StudyHeaderFieldsAtTheirOffsets) {
    const QByteArray bytes = Fixture("StudyHeader", StudyHeader::kSize);
    StudyHeader s = Decode<StudyHeader>(bytes);
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(s.StudyName.Trimmed(), QStringLiteral("Main"));
    EXPECT_EQ(s.CreatedDate, 44800.0);
    EXPECT_EQ(s.NumRuns, 2);
    EXPECT_TRUE(s.Reserved1.IsNeverAssigned());
    EXPECT_EQ(s.StudyNotes.Trimmed(), QStringLiteral("Note"));
    EXPECT_EQ(s.StreetName.Trimmed(), QStringLiteral("Elm"));
    EXPECT_EQ(s.Direction, 1);
    EXPECT_EQ(s.StudyAvgDelay, 23.0f);
    EXPECT_EQ(s.StudyLOS.Value(), QStringLiteral("C"));
    EXPECT_EQ(s.Reserved3[0], 0x11);
    EXPECT_EQ(s.Reserved3[1], 0x22);
    EXPECT_EQ(s.CriticalLane, -1);
    EXPECT_EQ(Encode(s), bytes);
}

TEST(Records, StudyRunEntryFieldsAtTheirOffsets) {
    const QByteArray bytes = Fixture("StudyRunEntry", StudyRunEntry::kSize);
    StudyRunEntry e = Decode<StudyRunEntry>(bytes);
    EXPECT_EQ(e.RunFileName.RTrimmed(), QStringLiteral("R1"));
    EXPECT_EQ(e.ContDelayStart, 100);
    EXPECT_EQ(e.ContDelayEnd, 2000);
    EXPECT_EQ(e.MeanSpotSpeed, 30);
    EXPECT_EQ(e.IdealSpeed, 35);
    EXPECT_EQ(e.ControlDelay, -10);
    EXPECT_EQ(e.LOSGrade.Value(), QStringLiteral("A"));
    EXPECT_EQ(e.StopDelay, 12);
    EXPECT_EQ(Encode(e), bytes);
}

TEST(Records, PrefsRecordFieldsAtTheirOffsets) {
    const QByteArray bytes = Fixture("PrefsRecord", PrefsRecord::kSize);
    PrefsRecord p = Decode<PrefsRecord>(bytes);
    EXPECT_EQ(p.TempRunsPath.Trimmed(), QStringLiteral("/t/"));
    EXPECT_EQ(p.StudyGroupRootPath.Trimmed(), QStringLiteral("/s/"));
    EXPECT_EQ(p.FieldDataPath.Trimmed(), QStringLiteral("/f/"));
    // A never-assigned text reads as 80 NUL characters, not as "".
    EXPECT_EQ(p.ZKDFileName.Trimmed(), QString(80, QChar(0)));
    // Trimmed empties this text, unlike the NUL-filled one above.
    EXPECT_EQ(p.LastStudyName.Trimmed(), QString());
    EXPECT_EQ(p.UseStartUpWizard, -1);
    // The factor is compared exactly with the float of 3600 / 5280.
    EXPECT_EQ(p.SpeedFactor, static_cast<float>(3600.0 / 5280.0));
    EXPECT_EQ(p.EnableStopDelay, 0);
    EXPECT_EQ(p.StopSpeedThreshold, 5);
    EXPECT_EQ(p.CommPortNumber, 3);
    EXPECT_EQ(p.BaudRate, 9600);
    EXPECT_EQ(p.MetricUnits, -1);
    EXPECT_EQ(p.ConvertVer1Automatically, -1);
    EXPECT_EQ(p.Reserved2, 9);
    EXPECT_EQ(p.ReportHeading[1].Trimmed(), QStringLiteral("Org"));
    EXPECT_EQ(p.ReportHeading[2].Trimmed(), QStringLiteral("H2"));
    // The heading's last character is '!', read from the untrimmed value.
    EXPECT_EQ(p.ReportHeading[3].Value().right(1), QStringLiteral("!"));
    EXPECT_EQ(Encode(p), bytes);
}

// A default RunHeader encodes as all zero bytes. Assigning an empty string differs from never
// assigning: StudyName at offset 2 becomes 32 blanks, while the 128 bytes at offset 56, a text
// left unassigned, stay NUL.
TEST(Records, NeverAssignedTextsStayZeroBytes) {
    RunHeader h;
    const QByteArray b = Encode(h);
    EXPECT_EQ(b, QByteArray(static_cast<int>(RunHeader::kSize), '\0'));
    StudyHeader s;
    s.StudyName.Assign(QString());  // assigned empty: blanks
    const QByteArray sb = Encode(s);
    EXPECT_EQ(sb.mid(2, 32), QByteArray(32, ' '));
    EXPECT_EQ(sb.mid(56, 128), QByteArray(128, '\0'));
}
