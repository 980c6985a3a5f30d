// Counter run extraction: run files, names, pulse words and bad input.

#include "intake/ZkdExtract.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"
#include "tests/common/TwoCopies.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <vector>

using namespace ZkdExtract;
using ZkdFile::ZKDPoint;
using ZkdFile::ZKDRecord;

namespace {

// Each test points the temporary runs folder and the field data folder into its own temporary
// folder and names the counter file DUMP. ExtractZKDRuns then reads Field/DUMP.zkd and writes run
// files into Temp/. ResetState before and after each test keeps module state from passing from one
// test to the next.
class ZkdExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        modMain::ResetState();
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("Temp")));
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("Field")));
        modMain::TempRunsPath = tmp.path() + QStringLiteral("Temp/");
        modMain::FieldDataPath = tmp.path() + QStringLiteral("Field/");
        modMain::ZKDFileName = QStringLiteral("DUMP");
    }
    void TearDown() override { modMain::ResetState(); }

    // Writes the counter file that the extraction reads. The ASSERT inside ends only this helper,
    // not the calling test.
    void PutCounterFile(const QByteArray& bytes) {
        ASSERT_TRUE(TestSupport::WriteAll(modMain::FieldDataPath + QStringLiteral("DUMP.zkd"), bytes));
    }
    void PutFixture(const char* name) {
        PutCounterFile(TestSupport::ReadAll(TestSupport::DataFolder() + QStringLiteral("zkd/") + name));
    }
    // Lists hidden entries and folders too, so a stray file or folder left by the extraction shows
    // in the count.
    QStringList TempFiles() const {
        return QDir(modMain::TempRunsPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                     QDir::Name);
    }
    // Reads a written run with its data.
    RunHeader ReadRun(const QString& name) {
        // Reading with true also fills modMain::RunPulses and RunSamples, which later checks read
        // after this returns.
        RunHeader h;
        EXPECT_TRUE(modMain::ReadRunFile(h, modMain::TempRunsPath, name, true)) << name.toStdString();
        return h;
    }

    TestSupport::TempFolder tmp;
    Prompts::ScriptedPrompts prompts;
};

// Run headers hold names and site codes as fixed-width texts padded with blanks; this builds that
// padding, for example "MAIN" plus 28 blanks for a 32-character field.
QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Turns a 16-bit pattern into the signed word the pulse buffer stores, so 0x800C compares equal to
// -32756.
std::int16_t W(unsigned v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

TEST_F(ZkdExtraction, NormalFileBecomesOneRunFilePerRecord) {
    PutFixture("normal.zkd");
    const Result res = ExtractZKDRuns();
    EXPECT_TRUE(res.ok);
    EXPECT_FALSE(res.endedEarly);
    EXPECT_TRUE(ResultText(res).isEmpty()) << ResultText(res).toStdString();
    EXPECT_EQ(prompts.log.size(), 0u);
    // Each name is S, the study, R, the run, a dash, the site padded to eight characters, a dash
    // and the first free suffix.
    const QStringList names = {"S001R001-MAIN    -1", "S001R002-MAIN    -1", "S002R001-ELM     -1"};
    EXPECT_EQ(res.runNames, names);
    EXPECT_EQ(TempFiles(), QStringList({names[0] + ".rd2", names[1] + ".rd2", names[2] + ".rd2"}));

    // Run 1: three sections, two delay keys.
    RunHeader h = ReadRun(names[0]);
    EXPECT_EQ(h.Version, 1);
    // The stored name is the 19-character file name plus 13 blanks, which makes 32.
    EXPECT_EQ(h.RunName.Value(), names[0] + Blanks(13));
    EXPECT_EQ(h.RunDate, RecordCodec::DateSerial(2008, 6, 15));
    EXPECT_EQ(h.RunTime, RecordCodec::TimeSerial(8, 30, 0));
    EXPECT_EQ(h.CountNumber, 1);
    EXPECT_EQ(h.RunNumber, 1);
    EXPECT_EQ(h.SiteCode.Value(), QStringLiteral("MAIN") + Blanks(28));
    EXPECT_EQ(h.CalConstant, 1234);
    EXPECT_EQ(h.SampleCount, 10);
    EXPECT_EQ(h.Duration, 10);
    EXPECT_EQ(h.BeforeOrAfter, -1);
    EXPECT_EQ(h.RunType, -1);
    // Three words carry event codes of 128 or more, and the run has at least three sections. The
    // two codes under 128, 5 and then 3, become the delay keys in the order they are met.
    EXPECT_GE(h.NumberOfSections, 3);
    EXPECT_EQ(h.DelayEventCount, 2);
    EXPECT_EQ(h.DelayEventKey[1], 5);
    EXPECT_EQ(h.DelayEventKey[2], 3);
    EXPECT_GT(h.Length, 0);
    EXPECT_TRUE(h.Notes.IsNeverAssigned());
    EXPECT_TRUE(h.NodeName[1].IsNeverAssigned());
    // Each word holds the pulse count in its low byte and the event in its high byte: 14 + 5 * 256
    // is 14 pulses with event 5, and 0x800C is 12 pulses with only the top bit set. Index 0 is a
    // placeholder because the buffer counts seconds from 1.
    const std::vector<std::int16_t> words = {0,  10, 11, W(0x800C), 13, 14 + 5 * 256,
                                             15, W(0x8010), 17, 18 + 3 * 256, W(0x8013)};
    ASSERT_GE(modMain::RunPulses.size(), words.size());
    // Compares seconds 1 to 10, the run's ten samples, and leaves out the unused index 0.
    EXPECT_EQ(std::vector<std::int16_t>(modMain::RunPulses.begin() + 1, modMain::RunPulses.begin() + 11),
              std::vector<std::int16_t>(words.begin() + 1, words.end()));
    // The counter supplies no sample records, so each of the ten is default-constructed.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(modMain::RunSamples[i], RunSampleRecord{});
    // The file holds exactly a header and ten seconds of data as RunFileSize reckons it, with
    // nothing after them.
    EXPECT_EQ(QFileInfo(modMain::TempRunsPath + names[0] + ".rd2").size(),
              static_cast<qint64>(modMain::RunFileSize(10)));

    // Run 2: marker ":", same study.
    h = ReadRun(names[1]);
    EXPECT_EQ(h.RunNumber, 2);
    EXPECT_EQ(h.RunTime, RecordCodec::TimeSerial(8, 45, 0));
    EXPECT_EQ(h.SampleCount, 5);
    EXPECT_EQ(h.DelayEventCount, 0);

    // Run 3: no node marks (secondary), a calibration over 10000, 1999.
    h = ReadRun(names[2]);
    // Run 3 belongs to study 2. Its calibration of 10001 is over 10000 and is stored as 0 without
    // being reported, unlike a negative calibration, and its year 99 becomes 1999.
    EXPECT_EQ(h.CountNumber, 2);
    EXPECT_EQ(h.CalConstant, 0);
    EXPECT_EQ(h.RunDate, RecordCodec::DateSerial(1999, 12, 31));
    EXPECT_EQ(h.RunTime, RecordCodec::TimeSerial(13, 0, 0));
    // With no event of 128 or more, the run has fewer than three sections and RunType 0.
    EXPECT_LT(h.NumberOfSections, 3);
    EXPECT_EQ(h.RunType, 0);
    EXPECT_EQ(h.BeforeOrAfter, -1);
    EXPECT_EQ(h.SampleCount, 2);
    EXPECT_EQ(h.Length, 0);
}

// Extracting the LF copy into the same folder finds the -1 names taken, so each run gets -2. Apart
// from that name, the header and the data must match the CR LF extraction.
TEST_F(ZkdExtraction, LfFileGivesTheSameRunFiles) {
    PutFixture("normal.zkd");
    const Result crlf = ExtractZKDRuns();
    std::vector<QByteArray> first;
    for (const QString& n : crlf.runNames) first.push_back(TestSupport::ReadAll(modMain::TempRunsPath + n + ".rd2"));
    PutFixture("normal-lf.zkd");
    const Result lf = ExtractZKDRuns();
    ASSERT_EQ(lf.runNames.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QByteArray second = TestSupport::ReadAll(modMain::TempRunsPath + lf.runNames[i] + ".rd2");
        // Only the names differ (suffix -2).
        EXPECT_TRUE(lf.runNames[i].endsWith("-2"));
        RunHeader a, b;
        a.Read(reinterpret_cast<const unsigned char*>(first[i].constData()));
        b.Read(reinterpret_cast<const unsigned char*>(second.constData()));
        // Copying the name across lets the header comparison check every other field.
        b.RunName = a.RunName;
        EXPECT_EQ(a, b);
        // Everything after the header must match byte for byte.
        EXPECT_EQ(first[i].mid(RunHeader::kSize), second.mid(RunHeader::kSize));
    }
}

// Counter files laid out in the ways counters and people write them give
// the runs their tokens say: each layout must give the same run files, byte
// for byte, as the three runs written on one line.
TEST_F(ZkdExtraction, LayoutsGiveTheRunsTheirTokensSay) {
    // A record is a marker (T or :), the study, run, site, time HHMM, date MMDDYY and calibration,
    // followed by points of pulse count and event.
    const QByteArray r1 = "T,001,001,MAIN,0830,061508,1234";
    const QByteArray p1a = "010 000,011 000,012 129,013 000,014 005";
    const QByteArray p1b = "015 000,016 128,017 000,018 003,019 200";
    const QByteArray r2 = ":,001,002,MAIN,0845,061508,1234";
    const QByteArray p2 = "020 000,021 128,022 000,023 128,024 000";
    const QByteArray r3 = "T,002,001,ELM,1300,123199,10001";
    const QByteArray p3 = "005 000,006 000";
    // The end mark is exactly twenty colons.
    const QByteArray end = "::::::::::::::::::::";
    // This is the reference: all three runs on one line, each closed by a token that is not a
    // point (END, X, ZZ).
    const QByteArray oneLine = r1 + "," + p1a + "," + p1b + ",END," + r2 + "," + p2 + ",X," + r3 +
                               "," + p3 + ",ZZ," + end;
    // Each run is on its own line ending in a comma, with no closing token, so the next marker or
    // the end mark must close it. blank is inserted before each later record.
    auto perLine = [&](const QByteArray& eol, const QByteArray& blank) {
        return r1 + "," + p1a + "," + p1b + "," + eol + blank + r2 + "," + p2 + "," + eol + blank +
               r3 + "," + p3 + "," + eol + blank + end + eol;
    };
    // Every record and every point is on its own line with no commas, so line ends alone separate
    // the tokens.
    auto broken = [&](const QByteArray& eol, const QByteArray& blank) {
        return r1 + eol + p1a + eol + p1b + eol + "END" + eol + blank + r2 + eol + p2 + eol + "X" +
               eol + blank + r3 + eol + p3 + eol + "ZZ" + eol + blank + end + eol;
    };
    struct C {
        const char* what;
        QByteArray text;
    };
    const std::vector<C> cases = {
        {"one record per line with a trailing comma (CR LF)", perLine("\r\n", "")},
        {"one record per line with a trailing comma (LF)", perLine("\n", "")},
        {"one record per line with a trailing comma (CR)", perLine("\r", "")},
        {"one record per line, blank lines between", perLine("\r\n", "\r\n  \r\n")},
        {"points broken over lines without trailing commas", broken("\r\n", "")},
        {"points broken over lines, LF", broken("\n", "")},
        {"points broken over lines, blank lines between", broken("\r\n", "\r\n")},
        {"blank lines before the first record", "\r\n\r\n" + oneLine},
    };

    // Each extraction gets a fresh temporary runs folder, so names start again at -1 and can match
    // the reference. The files are read before t removes the folder.
    auto extract = [&](const QByteArray& text, std::vector<QByteArray>& files) {
        TestSupport::TempFolder t;
        modMain::TempRunsPath = t.path();
        PutCounterFile(text);
        const Result res = ExtractZKDRuns();
        for (const QString& n : res.runNames)
            files.push_back(TestSupport::ReadAll(modMain::TempRunsPath + n + ".rd2"));
        return res;
    };
    std::vector<QByteArray> expected;
    const Result ref = extract(oneLine, expected);
    ASSERT_EQ(ref.runNames, QStringList({"S001R001-MAIN    -1", "S001R002-MAIN    -1",
                                         "S002R001-ELM     -1"}));
    for (const auto& c : cases) {
        prompts.log.clear();
        std::vector<QByteArray> got;
        const Result res = extract(c.text, got);
        EXPECT_TRUE(res.ok) << c.what;
        EXPECT_FALSE(res.endedEarly) << c.what;
        EXPECT_EQ(prompts.log.size(), 0u) << c.what << ": " << ResultText(res).toStdString();
        EXPECT_EQ(res.runNames, ref.runNames) << c.what;
        EXPECT_EQ(got, expected) << c.what;
    }

    // A quoted site code holding a comma, followed by a comma, is one token.
    std::vector<QByteArray> quoted;
    // The quoted site code keeps its comma. E closes the run after its two points, and the end
    // mark follows on the next line.
    const Result q = extract("T,001,001,\"MA,IN\",0830,061508,1234,010 000,011 128,E,\r\n" + end, quoted);
    EXPECT_TRUE(q.ok);
    ASSERT_EQ(quoted.size(), 1u);
    RunHeader h;
    h.Read(reinterpret_cast<const unsigned char*>(quoted[0].constData()));
    // The header keeps MA,IN without its quotes, padded to 32 characters.
    EXPECT_EQ(h.SiteCode.Value(), "MA,IN" + Blanks(27));
    EXPECT_EQ(h.RunTime, RecordCodec::TimeSerial(8, 30, 0));
    EXPECT_EQ(h.CalConstant, 1234);
    EXPECT_EQ(h.SampleCount, 2);
}

// Two records alike in study, run and site share a base name, so the second gets -2. A second
// extraction of the same file continues with -3 and -4.
TEST_F(ZkdExtraction, SameNamesGetNextSuffixAndNothingIsOverwritten) {
    const QByteArray twice = "T,001,001,MAIN,0830,061508,1000,001 000,E,"
                             "T,001,001,MAIN,0830,061508,1000,002 000,003 000,E,"
                             "::::::::::::::::::::";
    PutCounterFile(twice);
    const QString base = QStringLiteral("S001R001-MAIN    -");
    EXPECT_EQ(ExtractZKDRuns().runNames, QStringList({base + "1", base + "2"}));
    const QByteArray before = TestSupport::ReadAll(modMain::TempRunsPath + base + "1.rd2");
    EXPECT_EQ(ExtractZKDRuns().runNames, QStringList({base + "3", base + "4"}));
    // The earlier -1 file is left unchanged.
    EXPECT_EQ(TestSupport::ReadAll(modMain::TempRunsPath + base + "1.rd2"), before);
    EXPECT_EQ(ReadRun(base + "4").SampleCount, 2);
    // The file stays where it was.
    EXPECT_TRUE(QFileInfo::exists(modMain::FieldDataPath + "DUMP.zkd"));
}

// MakeUniqueRunName replaces the name's last character until no .rd2 of that name exists. A digit
// under 9 goes up by one, a 9 becomes 10, and any other character becomes 1. So with A-19 taken
// the result is A-110, not A-20, and AB gives A1.
TEST_F(ZkdExtraction, UniqueNameRule) {
    struct C {
        QStringList existing;
        QString name, expected;
    };
    const std::vector<C> cases = {
        {{}, "A-1", "A-1"},
        {{"A-1", "A-2"}, "A-1", "A-3"},
        {{"A-9"}, "A-9", "A-10"},
        {{"A-10"}, "A-10", "A-11"},
        {{"A-19"}, "A-19", "A-110"},
        {{"AB"}, "AB", "A1"},
    };
    for (const auto& c : cases) {
        TestSupport::TempFolder t;
        modMain::TempRunsPath = t.path();
        // A file of the name marks it as taken, whatever the file holds.
        for (const QString& e : c.existing) ASSERT_TRUE(TestSupport::WriteAll(t.file(e + ".rd2"), "x"));
        QString name = c.name;
        ASSERT_TRUE(MakeUniqueRunName(name)) << c.name.toStdString();
        EXPECT_EQ(name, c.expected);
    }
    // A folder or a dangling link of the name counts as taken.
    TestSupport::TempFolder t;
    modMain::TempRunsPath = t.path();
    // A folder named B-1.rd2 and a link named B-2.rd2 whose target is missing both block their
    // names, so the rule ends at B-3.
    ASSERT_TRUE(QDir(t.path()).mkdir("B-1.rd2"));
    ASSERT_TRUE(QFile::link(t.file("nowhere"), t.file("B-2.rd2")));
    QString name = "B-1";
    ASSERT_TRUE(MakeUniqueRunName(name));
    EXPECT_EQ(name, "B-3");
    // No free name within 80 characters: refused, name kept.
    QString longName = QString(79, QLatin1Char('L')) + "9";
    // 79 Ls and a 9 make 80 characters. The next name would end in 10 and be 81 characters long,
    // so no name is free, the call fails and the name is kept.
    ASSERT_TRUE(TestSupport::WriteAll(t.file(longName + ".rd2"), "x"));
    QString n = longName;
    EXPECT_FALSE(MakeUniqueRunName(n));
    EXPECT_EQ(n, longName);
}

// PulseWord clamps the pulse count into 0 to 255 and counts it when out of range: 300 gives 255
// and -5 gives 0. An event of 128 or more stores only the top bit, so 200 gives 0x800C. A negative
// event stores no event and is counted.
TEST(ZkdPulseWords, FromPoints) {
    struct C {
        int pulses, event;
        unsigned word;
        int outOfRange, negative;
    };
    const std::vector<C> cases = {
        {12, 0, 12, 0, 0},           {12, 5, 0x050C, 0, 0},      {12, 128, 0x800C, 0, 0},
        {12, 200, 0x800C, 0, 0},     {0, 0, 0, 0, 0},            {255, 127, 0x7FFF, 0, 0},
        {300, 0, 255, 1, 0},         {-5, 3, 0x0300, 1, 0},      {12, -3, 12, 0, 1},
        {999, 999, 0x80FF, 1, 0},    {12, 33, 12 + 33 * 256, 0, 0},
    };
    for (const auto& c : cases) {
        Adjustments adj;
        EXPECT_EQ(PulseWord(ZKDPoint{c.pulses, c.event}, adj), W(c.word)) << c.pulses << " " << c.event;
        EXPECT_EQ(adj.pulsesOutOfRange, c.outOfRange);
        EXPECT_EQ(adj.negativeEvents, c.negative);
    }
}

// FillZKDPulses sizes the buffer to the next whole thousand above the point count, plus one: 999
// points give 1001 and 1000 points give 2001. Index 0 becomes 0, the seconds sit at 1 to the point
// count, and the slot after the last second is 0.
TEST(ZkdPulseWords, BufferGrowsInStepsOfThousand) {
    for (const auto& [points, size] : std::vector<std::pair<int, std::size_t>>{
             {0, 1001}, {999, 1001}, {1000, 2001}, {1001, 2001}, {32766, 33001}}) {
        ZKDRecord rec;
        rec.Points.assign(static_cast<std::size_t>(points), ZKDPoint{1, 0});
        rec.PointCount = points;
        // The non-zero starting contents show that index 0 and the slot after the data are
        // overwritten rather than kept.
        std::vector<std::int16_t> pulses{1, 2, 3};
        Adjustments adj;
        FillZKDPulses(rec, pulses, adj);
        EXPECT_EQ(pulses.size(), size) << points;
        EXPECT_EQ(pulses[0], 0);
        if (points) { EXPECT_EQ(pulses[static_cast<std::size_t>(points)], 1); }
        EXPECT_EQ(pulses[static_cast<std::size_t>(points) + 1], 0);
    }
}

TEST(ZkdHeader, FieldValues) {
    ZKDRecord rec;
    rec.StudyNumber = "7  ";
    rec.RunNumber = "012";
    rec.SiteCode = "ELM     ";
    rec.RunTime = "2359";
    rec.RunDate = "022900";
    // Calibrations from 0 to 10000 are kept. Larger ones and negative ones are stored as 0, but
    // only negative ones are listed in badCal.
    const std::vector<std::pair<std::int32_t, std::int16_t>> cals = {
        {10000, 10000}, {10001, 0}, {0, 0}, {1, 1}, {-1, 0}, {2147483647, 0}};
    for (const auto& [cal, stored] : cals) {
        rec.CalConstant = cal;
        RunHeader h;
        // Notes set beforehand is cleared by FillZKDHeader.
        h.Notes.Assign("old");
        Adjustments adj;
        FillZKDHeader(rec, "NAME", h, adj);
        EXPECT_EQ(h.CalConstant, stored) << cal;
        EXPECT_EQ(adj.badCal.size(), cal < 0 ? 1 : 0) << cal;
        EXPECT_TRUE(h.Notes.IsNeverAssigned());
        // A study of "7" followed by blanks reads as 7, and "012" reads as 12.
        EXPECT_EQ(h.CountNumber, 7);
        EXPECT_EQ(h.RunNumber, 12);
        EXPECT_EQ(h.RunDate, RecordCodec::DateSerial(2000, 2, 29));
        EXPECT_EQ(h.RunTime, RecordCodec::TimeSerial(23, 59, 0));
        EXPECT_EQ(h.RunName.Value(), "NAME" + Blanks(28));
    }
    // The run name joins the texts as read, the study with its blanks, and ends with the suffix
    // -1.
    EXPECT_EQ(ZKDRunName(rec), "S7  R012-ELM     -1");
}

// Each bad input: the runs written, whether the extraction counts as done,
// and what the one message says.
TEST_F(ZkdExtraction, BadInputTable) {
    // A valid record head that ends in a comma, so points or a closing token can follow it.
    const QByteArray head = "T,001,001,SITE,0830,061508,1000,";
    const QByteArray end = "::::::::::::::::::::";
    QByteArray tooLong = head;
    // Three points more than one run may hold.
    for (int i = 0; i < ZkdFile::kMaxPoints + 3; ++i) tooLong += "001 000,";
    tooLong += "E," + end;
    struct C {
        const char* what;
        QByteArray text;
        int runs;
        bool ok;
        QStringList said;  // parts of the message
    };
    // An empty file still counts as done. A record whose points run into the end of the file with
    // no closing token is not written and is called incomplete, while the run before it is kept.
    const std::vector<C> cases = {
        {"empty file", "", 0, true, {"ended before its end mark", "0 whole runs"}},
        {"no end mark", head + "001 000,E\r\n", 1, true, {"ended before its end mark", "1 whole run read before that point was extracted"}},
        {"cut in a record", head + "E," + head + "001 000,002 000", 1, true, {"incomplete run"}},
        {"pulses over 255", head + "300 000,E," + end, 1, true, {"1 second had a pulse count outside 0 to 255"}},
        {"negative event", head + "012 -05,E," + end, 1, true, {"negative event code"}},
        {"too many points", tooLong, 1, true, {"1 run was longer than 32766 seconds and was cut to its first 32766 seconds"}},
        {"bad date", "T,001,001,SITE,0830,133108,1000,E," + end, 1, true, {"valid date"}},
        {"bad time", "T,001,001,SITE,2500,061508,1000,E," + end, 1, true, {"valid start time"}},
        {"negative calibration", "T,001,001,SITE,0830,061508,-5,E," + end, 1, true, {"negative calibration"}},
        {"study number no number", "T,A1B,001,SITE,0830,061508,5,E," + end, 1, true, {"not a whole number"}},
    };
    for (const auto& c : cases) {
        TestSupport::TempFolder t;
        modMain::TempRunsPath = t.path();
        PutCounterFile(c.text);
        prompts.log.clear();
        auto& p = prompts;
        const Result res = ExtractZKDRuns();
        EXPECT_EQ(res.runNames.size(), c.runs) << c.what;
        EXPECT_EQ(res.ok, c.ok) << c.what;
        // Whatever goes wrong, exactly one message is shown, and it is the ResultText of the
        // result.
        ASSERT_EQ(p.log.size(), 1u) << c.what;
        EXPECT_EQ(p.LastText(), ResultText(res));
        for (const QString& s : c.said)
            EXPECT_TRUE(ResultText(res).contains(s)) << c.what << ": " << ResultText(res).toStdString();
        // The files in the folder match the runs reported, so a run the extraction gave up on
        // leaves no file.
        EXPECT_EQ(QDir(t.path()).entryList(QDir::Files).size(), c.runs) << c.what;
    }
}

// However a complete dump ends after its end mark (nothing, the line end,
// the counter's trailing blanks, a DOS Ctrl-Z), every run is extracted and
// nothing is said. Twenty-one colons are no end mark: the runs before them
// are all there, and the message says only that the end mark is missing.
TEST_F(ZkdExtraction, EveryEndingOfACompleteFileGivesAllRuns) {
    QByteArray runs;
    // Four complete runs, each closed by E and a line end.
    for (const char* run : {"001", "002", "003", "004"})
        runs += QByteArray("T,001,") + run + ",SITE,0830,061508,1000,012 000,013 005,011 128,E\r\n";
    const QByteArray end = "::::::::::::::::::::";
    struct C {
        const char* what;
        QByteArray ending;
        bool endMark;
    };
    // Line ends, blanks and a Ctrl-Z after the end mark are ignored. A twenty-first colon stops
    // the mark from being one, and the file then counts as ending early.
    const std::vector<C> cases = {
        {"nothing", end, true},
        {"CR LF", end + "\r\n", true},
        {"blanks", end + "     ", true},
        {"blanks and CR LF", end + "   \r\n", true},
        {"Ctrl-Z", end + "\x1a", true},
        {"CR LF and Ctrl-Z", end + "\r\n\x1a", true},
        {"21 colons", end + ":", false},
        {"21 colons and CR LF", end + ":\r\n", false},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempFolder t;
        modMain::TempRunsPath = t.path();
        PutCounterFile(runs + c.ending);
        prompts.log.clear();
        const Result res = ExtractZKDRuns();
        EXPECT_TRUE(res.ok);
        EXPECT_EQ(res.runNames.size(), 4);
        EXPECT_EQ(QDir(t.path()).entryList(QDir::Files).size(), 4);
        // Ending early is only reported: ok stays true and all four runs are still written.
        EXPECT_EQ(res.endedEarly, !c.endMark);
        EXPECT_FALSE(res.cutInside);
        if (c.endMark) {
            EXPECT_TRUE(prompts.log.empty()) << prompts.Texts().join("|").toStdString();
        } else {
            ASSERT_EQ(prompts.log.size(), 1u);
            // Four runs take the plural wording, "runs ... were extracted".
            EXPECT_EQ(prompts.LastText(),
                      "The counter data file \"" + modMain::FieldDataPath +
                          "DUMP.zkd\" ended before its end mark. 4 whole runs read before that "
                          "point were extracted.");
        }
        // A missing end mark after complete runs is never called an incomplete run.
        for (const QString& text : prompts.Texts()) EXPECT_FALSE(text.contains("incomplete")) << c.what;
    }
}

// Every count message agrees with its count: one second or run is "it",
// several are "them".
TEST(ZkdExtractAdjustments, CountMessagesAgreeWithTheirCounts) {
    struct C {
        const char* what;
        Adjustments adj;
        QString said;
    };
    // Builds an Adjustments with one field changed and the rest left at their defaults.
    auto with = [](auto change) {
        Adjustments a;
        change(a);
        return a;
    };
    // Counts of seconds use second or seconds, and counts of runs use run or runs with was or were
    // and it or them. Run lists quote each name, separated by commas.
    const std::vector<C> cases = {
        {"one negative event", with([](Adjustments& a) { a.negativeEvents = 1; }),
         "1 second had a negative event code; no event was stored for it."},
        {"two negative events", with([](Adjustments& a) { a.negativeEvents = 2; }),
         "2 seconds had a negative event code; no event was stored for them."},
        {"one pulse count", with([](Adjustments& a) { a.pulsesOutOfRange = 1; }),
         "1 second had a pulse count outside 0 to 255; the nearest of 0 and 255 was stored."},
        {"three pulse counts", with([](Adjustments& a) { a.pulsesOutOfRange = 3; }),
         "3 seconds had a pulse count outside 0 to 255; the nearest of 0 and 255 was stored."},
        {"one long run", with([](Adjustments& a) { a.tooLong << "A"; }),
         "1 run was longer than 32766 seconds and was cut to its first 32766 seconds: \"A\"."},
        {"two long runs", with([](Adjustments& a) { a.tooLong << "A" << "B"; }),
         "2 runs were longer than 32766 seconds and were cut to their first 32766 seconds: \"A\", \"B\"."},
        {"one bad date", with([](Adjustments& a) { a.badDates << "A"; }),
         "1 run had no valid date (MMDDYY) and was given no date: \"A\"."},
        {"two bad dates", with([](Adjustments& a) { a.badDates << "A" << "B"; }),
         "2 runs had no valid date (MMDDYY) and were given no date: \"A\", \"B\"."},
        {"one bad time", with([](Adjustments& a) { a.badTimes << "A"; }),
         "1 run had no valid start time (HHMM) and was given no time: \"A\"."},
        {"one bad calibration", with([](Adjustments& a) { a.badCal << "A"; }),
         "1 run had a negative calibration constant and was given 0: \"A\"."},
        {"two bad calibrations", with([](Adjustments& a) { a.badCal << "A" << "B"; }),
         "2 runs had a negative calibration constant and were given 0: \"A\", \"B\"."},
        {"one bad number", with([](Adjustments& a) { a.badNumbers << "A"; }),
         "1 run has a study or run number that is not a whole number; it was numbered by"},
        {"two bad numbers", with([](Adjustments& a) { a.badNumbers << "A" << "B"; }),
         "2 runs have a study or run number that is not a whole number; they were numbered by"},
    };
    // Only the start of Describe is compared, so anything it adds after the sentence is allowed.
    for (const C& c : cases) EXPECT_TRUE(c.adj.Describe().startsWith(c.said)) << c.what << ": " << c.adj.Describe().toStdString();
}

// A study or run number that is not a whole number: what is stored and
// what the message says about it agree.
TEST_F(ZkdExtraction, NumbersThatAreNoWholeNumbersAreStoredAsSaid) {
    struct C {
        const char* study;
        const char* run;
        int countNumber, runNumber;
    };
    // 1.7 rounds to 2, 1e1 reads as 10, and A1B begins with no number, giving 0. 2.5 gives 2 and
    // 3.5 gives 4, so halves go to the even neighbour. 9E9 is stored as 32767, the largest 16-bit
    // value.
    const std::vector<C> cases = {
        {"1.7", "001", 2, 1}, {"1e1", "002", 10, 2}, {"A1B", "003", 0, 3},
        {"001", "2.5", 1, 2}, {"001", "3.5", 1, 4},  {"9E9", "001", 32767, 1},
    };
    for (const auto& c : cases) {
        TestSupport::TempFolder t;
        modMain::TempRunsPath = t.path();
        PutCounterFile(QByteArray("T,") + c.study + "," + c.run + ",SITE,0830,061508,5,E," +
                       "::::::::::::::::::::");
        prompts.log.clear();
        const Result res = ExtractZKDRuns();
        ASSERT_EQ(res.runNames.size(), 1) << c.study;
        const RunHeader h = ReadRun(res.runNames[0]);
        EXPECT_EQ(h.CountNumber, c.countNumber) << c.study;
        EXPECT_EQ(h.RunNumber, c.runNumber) << c.run;
        ASSERT_EQ(prompts.log.size(), 1u);
        EXPECT_TRUE(prompts.LastText().contains(
            "numbered by the number it begins with, rounded to the nearest whole number"))
            << prompts.LastText().toStdString();
        EXPECT_FALSE(prompts.LastText().contains("leading digits"));
    }
}

TEST_F(ZkdExtraction, AdjustedValuesAreStoredSafely) {
    // Time 2500 and date 133108 are invalid, and the calibration -5 is negative. Pulse count 300
    // is too high, 012 -05 has a negative event, and -12 129 has both a negative pulse count and
    // an event of 128 or more.
    QByteArray text = "T,001,001,SITE,2500,133108,-5,300 000,012 -05,-12 129,E,::::::::::::::::::::";
    PutCounterFile(text);
    const Result res = ExtractZKDRuns();
    ASSERT_EQ(res.runNames.size(), 1);
    const RunHeader h = ReadRun(res.runNames[0]);
    EXPECT_EQ(h.RunDate, 0.0);
    EXPECT_EQ(h.RunTime, 0.0);
    EXPECT_EQ(h.CalConstant, 0);
    // 300 is clamped to 255.
    EXPECT_EQ(modMain::RunPulses[1], 255);
    // The negative event is dropped and the 12 pulses are kept.
    EXPECT_EQ(modMain::RunPulses[2], 12);
    // -12 is clamped to 0, and event 129 leaves only the top bit.
    EXPECT_EQ(modMain::RunPulses[3], W(0x8000));
    // Two clamped counts, 300 and -12, and one negative event.
    EXPECT_EQ(res.adjusted.pulsesOutOfRange, 2);
    EXPECT_EQ(res.adjusted.negativeEvents, 1);
}

TEST_F(ZkdExtraction, OverlongRunKeepsItsFirstSecondsAndTheNextRunStaysInStep) {
    QByteArray text = "T,001,001,SITE,0830,061508,1000,";
    // Two points past the limit, each of 2 pulses.
    for (int i = 0; i < ZkdFile::kMaxPoints + 2; ++i) text += "002 000,";
    text += "E,T,001,002,SITE,0830,061508,1000,003 000,E,::::::::::::::::::::";
    PutCounterFile(text);
    const Result res = ExtractZKDRuns();
    ASSERT_EQ(res.runNames.size(), 2);
    // The extra points are dropped rather than read as the start of the next record.
    EXPECT_EQ(ReadRun(res.runNames[0]).SampleCount, ZkdFile::kMaxPoints);
    const RunHeader second = ReadRun(res.runNames[1]);
    EXPECT_EQ(second.RunNumber, 2);
    EXPECT_EQ(second.SampleCount, 1);
    // ReadRun loaded the second run's data, whose one second counts 3 pulses.
    EXPECT_EQ(modMain::RunPulses[1], 3);
}

TEST_F(ZkdExtraction, NamesFromTheFileStayInTheTemporaryFolder) {
    // Site codes that would climb out of the folder, hide the file, or hold
    // characters a name may not have; a quoted one with a line end.
    const QByteArray text = "T,001,001,../../x,0830,061508,1000,E,"
                            "T,..,001,a:b*c?d|,0830,061508,1000,E,"
                            "T,001,002,\"A\r\n\\<>\",0830,061508,1000,E,"
                            "T,.00,/,SITE,0830,061508,1000,E,"
                            "::::::::::::::::::::";
    PutCounterFile(text);
    const Result res = ExtractZKDRuns();
    EXPECT_TRUE(res.ok);
    // Characters a name may not hold, slashes among them, become _, while dots stay. The quoted
    // CR, LF, backslash, < and > become five underscores. The study and run are padded to three
    // characters and the site to eight.
    EXPECT_EQ(res.runNames, QStringList({"S001R001-.._.._x -1", "S.. R001-a_b_c_d_-1",
                                         "S001R002-A_____  -1", "S.00R_  -SITE    -1"}));
    for (const QString& n : res.runNames) {
        // FilePaths::CheckName accepts each name.
        EXPECT_TRUE(FilePaths::CheckName(n).ok()) << n.toStdString();
        EXPECT_TRUE(QFileInfo::exists(modMain::TempRunsPath + n + ".rd2")) << n.toStdString();
    }
    EXPECT_EQ(TempFiles().size(), 4);
    // Nothing besides Field and Temp appeared in the test folder, so no name led outside it.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Field", "Temp"}));
    // The header keeps the site code as the counter sent it.
    EXPECT_EQ(ReadRun(res.runNames[0]).SiteCode.Value(), "../../x" + Blanks(25));
}

// Each way the counter file or the target folder cannot be used stops the extraction with ok false
// and exactly one message.
TEST_F(ZkdExtraction, MissingUnreadableOrUnwritableStopsWithOneMessage) {
    // Missing file.
    {
        // Nothing has been written to the field folder yet, so the counter file does not exist.
        prompts.log.clear();
        auto& p = prompts;
        const Result res = ExtractZKDRuns();
        EXPECT_FALSE(res.ok);
        ASSERT_EQ(p.log.size(), 1u);
        EXPECT_TRUE(p.LastText().contains(modMain::FieldDataPath + "DUMP.zkd"));
        EXPECT_TRUE(p.LastText().contains("was not found"));
    }
    // A link that leads nowhere: to itself (a loop), or to a file that is
    // gone. It is there, so it is not "not found".
    for (const QString& target : {modMain::FieldDataPath + "DUMP.zkd", tmp.file("gone.zkd")}) {
        // The link is made at the counter file's own path. Its target is either the link itself or
        // a file that was never made.
        ASSERT_TRUE(QFile::link(target, modMain::FieldDataPath + "DUMP.zkd"));
        prompts.log.clear();
        auto& p = prompts;
        const Result res = ExtractZKDRuns();
        EXPECT_FALSE(res.ok);
        // BrokenLink sets these cases apart from a missing file.
        EXPECT_EQ(res.status, ExtractStatus::BrokenLink);
        ASSERT_EQ(p.log.size(), 1u);
        EXPECT_EQ(p.LastText(), "The counter data file \"" + modMain::FieldDataPath +
                                    "DUMP.zkd\" is a link that leads to no file (its target is "
                                    "missing, or the link leads back to itself). No runs were extracted.");
        // The link is removed so the next target can be linked at the same path.
        ASSERT_TRUE(QFile::remove(modMain::FieldDataPath + "DUMP.zkd"));
    }
    // A folder in place of the file.
    {
        // A folder with the counter file's name cannot be read as the file.
        ASSERT_TRUE(QDir(modMain::FieldDataPath).mkdir("DUMP.zkd"));
        prompts.log.clear();
        auto& p = prompts;
        EXPECT_FALSE(ExtractZKDRuns().ok);
        EXPECT_EQ(p.log.size(), 1u);
        ASSERT_TRUE(QDir(modMain::FieldDataPath).rmdir("DUMP.zkd"));
    }
    // A file name that is no name.
    {
        // A file name that leads out of the field folder is refused.
        modMain::ZKDFileName = "../DUMP";
        prompts.log.clear();
        auto& p = prompts;
        EXPECT_FALSE(ExtractZKDRuns().ok);
        EXPECT_EQ(p.log.size(), 1u);
        modMain::ZKDFileName = "DUMP";
    }
    // The temporary runs folder lies under a regular file: the first write
    // fails and the extraction stops there.
    {
        PutFixture("normal.zkd");
        ASSERT_TRUE(TestSupport::WriteAll(tmp.file("plain"), "x"));
        // A folder cannot be made under a regular file, so writing the first run fails.
        modMain::TempRunsPath = tmp.path() + "plain/Temp/";
        prompts.log.clear();
        auto& p = prompts;
        const Result res = ExtractZKDRuns();
        EXPECT_FALSE(res.ok);
        EXPECT_TRUE(res.runNames.isEmpty());
        ASSERT_EQ(p.log.size(), 1u);
        EXPECT_TRUE(p.LastText().contains("S001R001-MAIN    -1.rd2")) << p.LastText().toStdString();
        // The message names the run file that failed and says that no run was extracted before it.
        EXPECT_TRUE(p.LastText().contains("stopped after 0 runs"));
    }
}

TEST_F(ZkdExtraction, ExtensionInAnotherCaseIsFoundAndNoTempFolderWritesNothing) {
    // The file is found although its extension is in upper case.
    ASSERT_TRUE(TestSupport::WriteAll(modMain::FieldDataPath + "DUMP.ZKD",
                                      "T,001,001,SITE,0830,061508,1000,E,::::::::::::::::::::"));
    EXPECT_EQ(ExtractZKDRuns().runNames.size(), 1);

    // An empty temporary runs path is refused, and no run file appears in the working directory.
    modMain::TempRunsPath.clear();
    prompts.log.clear();
    auto& p = prompts;
    EXPECT_FALSE(ExtractZKDRuns().ok);
    EXPECT_EQ(p.log.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists("S001R001-SITE    -1.rd2"));
}

TEST_F(ZkdExtraction, EndMarkFirstWritesNoRun) {
    // The record after the end mark is never read.
    PutCounterFile("::::::::::::::::::::\r\nT,001,001,SITE,0830,061508,1000,001 000,E,");
    const Result res = ExtractZKDRuns();
    EXPECT_TRUE(res.ok);
    EXPECT_TRUE(res.runNames.isEmpty());
    // Nothing is reported either.
    EXPECT_TRUE(ResultText(res).isEmpty());
    EXPECT_TRUE(TempFiles().isEmpty());
}

}  // namespace

namespace {

// A counter file of `runs` records of one second each; record i (from 1)
// counts i pulses, and the first has no valid date.
QByteArray NumberedCounterFile(int runs) {
    QByteArray text;
    // The arg calls fill %1, %2 and %3 in turn: the run number, the date and the pulse count, with
    // both numbers padded to three digits. Month 13 makes the first record's date invalid.
    for (int i = 1; i <= runs; ++i)
        text += QStringLiteral("T,001,%1,MAINSTRT,0830,%2,1000,%3 000,E,\r\n")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .arg(i == 1 ? QStringLiteral("133108") : QStringLiteral("061508"))
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .toLatin1();
    return text + "::::::::::::::::::::\r\n";
}

// One copy's extraction: the runs it reports, then what it would tell.
QStringList CopyExtracts() {
    // The runs reported come first. If ResultText is not empty, it is added as a last line with
    // its line breaks turned into |.
    const Result res = ExtractZKDRunsSilently();
    QStringList lines = res.runNames;
    if (const QString told = ResultText(res); !told.isEmpty())
        lines << QStringLiteral("told: ") + QString(told).replace(QLatin1Char('\n'), QLatin1Char('|'));
    return lines;
}

}  // namespace

// Two copies of the program extract the same counter file into one
// temporary runs folder. The first has written its first run and forced it
// to the disk when the second extracts the whole file; then the first goes
// on. No run replaces another: the first copy's first run takes the next
// name of the rule ("-1" -> "-2") as it is put in place, in its header as in
// its file name, and so does what it tells of the run; its later runs find
// the second's names taken beforehand.
TEST_F(ZkdExtraction, TwoCopiesExtractingOneFileNeverReplaceEachOthersRuns) {
    constexpr int kRuns = 4;
    PutCounterFile(NumberedCounterFile(kRuns));
    // Both copies run CopyExtracts on the same counter file and the same temporary runs folder;
    // r.first and r.second hold the lines each one returned.
    const TwoCopies::Reports r = TwoCopies::Run(CopyExtracts, CopyExtracts, QStringLiteral(".rd2"));
    ASSERT_TRUE(r.bothEnded);
    ASSERT_TRUE(r.firstWaited);
    auto names = [](const QString& last) {
        QStringList n;
        for (int i = 1; i <= kRuns; ++i)
            n << QStringLiteral("S001R%1-MAINSTRT-").arg(i, 3, 10, QLatin1Char('0')) + last;
        return n;
    };
    const QString noDate = QStringLiteral("told: Some values in \"%1\" could not be stored as read:|"
                                          "1 run had no valid date (MMDDYY) and was given no date: \"%2\".")
                               .arg(modMain::FieldDataPath + "DUMP.zkd");
    // The second copy writes every run under its -1 name, and its message names its own first run.
    EXPECT_EQ(r.second, names("1") << noDate.arg("S001R001-MAINSTRT-1"));
    // The first copy reports -2 for every run, including the one it had written before the second
    // copy ran, and its message names that -2 name.
    EXPECT_EQ(r.first, names("2") << noDate.arg("S001R001-MAINSTRT-2"));
    for (const QString& last : {QStringLiteral("1"), QStringLiteral("2")}) {
        const QStringList written = names(last);
        for (int i = 0; i < kRuns; ++i) {
            SCOPED_TRACE(written[i].toStdString());
            const RunHeader h = ReadRun(written[i]);
            // The name inside each header matches its file name, so the new suffix reached the
            // header as well.
            EXPECT_EQ(h.RunName.Trimmed(), written[i]);
            EXPECT_EQ(h.RunNumber, i + 1);
            ASSERT_EQ(h.SampleCount, 1);
            // Run i holds i pulses, so a file holding another run's data would fail here.
            EXPECT_EQ(modMain::RunPulses[1], i + 1);
        }
    }
    // Eight files mean no run replaced another.
    EXPECT_EQ(TempFiles().size(), 2 * kRuns);
}

// The same side by side, many runs, several times: every run either copy
// reports is there with its own name and pulses, and none is reported by
// both.
TEST_F(ZkdExtraction, TwoCopiesExtractingSideBySideKeepEveryRunTheyReport) {
    constexpr int kRuns = 60;
    PutCounterFile(NumberedCounterFile(kRuns));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Each round uses a fresh folder, so the names start again at -1.
        modMain::TempRunsPath = tmp.path() + QStringLiteral("Temp%1/").arg(round);
        ASSERT_TRUE(QDir().mkpath(modMain::TempRunsPath));
        const TwoCopies::Reports r = TwoCopies::Run(CopyExtracts, CopyExtracts, QString());
        ASSERT_TRUE(r.bothEnded);
        int wrong = 0;
        QSet<QString> reported;
        for (const QStringList& lines : {r.first, r.second}) {
            // Sixty run names plus the line about the first run's date.
            ASSERT_EQ(lines.size(), kRuns + 1) << lines.join("\n").toStdString();  // and the date line
            for (int i = 0; i < kRuns; ++i) {
                reported.insert(lines[i]);
                RunHeader h;
                // A run is counted as wrong if it cannot be read, if its header name differs from
                // the name reported, or if its number or pulses belong to another run.
                if (!modMain::ReadRunFileSilently(h, modMain::TempRunsPath, lines[i], true).ok() ||
                    h.RunName.Trimmed() != lines[i] || h.RunNumber != i + 1 || h.SampleCount != 1 ||
                    modMain::RunPulses[1] != i + 1)
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "runs reported that are missing or hold another's";
        // 120 distinct names mean no name was reported by both copies.
        EXPECT_EQ(reported.size(), 2 * kRuns) << "runs reported by both copies";
        EXPECT_EQ(TempFiles().size(), 2 * kRuns);
    }
}
