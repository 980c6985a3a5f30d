// Version-1 run files: the header read at its own offsets, and the
// conversion into an ordinary run file, checked byte for byte against a
// hand-made file; conversions that would write over a file are refused.

#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"
#include "workspace/OldRunFile.h"
#include "workspace/RunFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstring>
#include <functional>

using namespace modMain;
using namespace TestSupport;
using RecordCodec::PutI16;
using RecordCodec::PutI32;

namespace {

const QString kName = QStringLiteral("Old Run");
// The second word has its top bit set, so it is negative as int16; the read and conversion tests
// expect it back unchanged.
const std::int16_t kPulses[] = {0x0011, static_cast<std::int16_t>(0x8022), 0x0033};

// 3840 bytes is the version-1 header: the damaged-bytes cases treat 3839 bytes as shorter than a
// header and 3840 as a whole one.
QByteArray V1Header() { return HexFixture(DataFolder() + "records/RunHeaderV1.hex", 3840); }

// The hand-made header followed by its three pulse words.
QByteArray V1File() {
    // Each pulse word takes two bytes, so the file is 3840 + 3 * 2 = 3846 bytes, and the case cut
    // at 3845 loses half of the last word.
    QByteArray b = V1Header();
    for (std::int16_t w : kPulses) {
        unsigned char p[2];
        PutI16(p, w);
        b.append(reinterpret_cast<const char*>(p), 2);
    }
    return b;
}

// A run in memory whose every byte differs from what a conversion builds.
void FillCurRun() {
    // CurRun, RunPulses and RunSamples are the shared run in memory. Values go into fields a
    // version-1 file has no place for, and the arrays get contents, so a test can tell which parts
    // a read or a conversion replaced; SampleCount 2 matches the three pulse entries, one more
    // than the count.
    CurRun = EmptyRun;
    CurRun.Reserved1.Assign(QStringLiteral("LEFTOVER"));
    CurRun.Reserved6.Assign(QStringLiteral("LO"));
    CurRun.NodeName[0].Assign(QStringLiteral("node zero"));
    CurRun.NodeName[65].Assign(QStringLiteral("node 65"));
    CurRun.NodeDist[0] = 11;
    CurRun.NodeDist[191] = 191;
    CurRun.SampleCount = 2;
    RunPulses = {0, 5, 6};
    RunSamples.assign(3, RunSampleRecord{});
    RunSamples[1].Speed = 30;
}

// prompts captures what would be shown to the user in prompts.log, which the tests check to tell
// the reader's own messages from silent results. Path joins dir.path(), which ends in '/', with
// the run name and an extension; Put writes the version-1 file as "Old Run.rdf".
class OldRunFile : public ::testing::Test {
protected:
    void SetUp() override { ResetState(); }
    QString Path(const QString& ext) const { return dir.path() + kName + ext; }
    void Put(const QByteArray& bytes) { ASSERT_TRUE(WriteAll(Path(".rdf"), bytes)); }
    TempFolder dir;
    Prompts::ScriptedPrompts prompts;
};

TEST_F(OldRunFile, ReadsEveryFieldIntoItsRunHeaderField) {
    Put(V1File());
    FillCurRun();
    // The last argument false reads the header alone, so RunPulses and RunSamples keep what
    // FillCurRun set.
    ASSERT_TRUE(ReadOldRunFile(CurRun, dir.path(), kName, false));
    EXPECT_EQ(prompts.log.size(), 0u);

    // The header read gives Version 2, while the converted run in
    // ConvertsByteForByteAndKeepsTheOldFileAsRdx has Version 1.
    EXPECT_EQ(CurRun.Version, 2);
    // The run name comes from kName padded with blanks to 32 characters.
    EXPECT_EQ(CurRun.RunName.Value(), kName.leftJustified(32, ' '));
    EXPECT_EQ(CurRun.RunDate, 36526.0);
    EXPECT_EQ(CurRun.RunTime, 0.75);
    EXPECT_EQ(CurRun.SampleCount, 3);
    EXPECT_EQ(CurRun.CountNumber, 5);
    EXPECT_EQ(CurRun.RunNumber, 9);
    EXPECT_EQ(CurRun.SiteCode.Trimmed(), QStringLiteral("SITE7"));
    EXPECT_EQ(CurRun.CalConstant, 1056);
    EXPECT_EQ(CurRun.Reserved2, 0x1234);
    EXPECT_EQ(CurRun.Reserved3, 0x5678);
    EXPECT_EQ(CurRun.BeforeOrAfter, -1);
    EXPECT_EQ(CurRun.RunType, 0);
    EXPECT_EQ(CurRun.Length, 2640);
    EXPECT_EQ(CurRun.Duration, 95);
    EXPECT_EQ(CurRun.NumberOfSections, 4);
    EXPECT_EQ(CurRun.Reserved4, 0x01020304);
    EXPECT_EQ(CurRun.Reserved5, 0);
    EXPECT_EQ(CurRun.DelayEventCount, 2);
    EXPECT_EQ(CurRun.DelayKeyName[1].Trimmed(), QStringLiteral("Stop"));
    EXPECT_EQ(CurRun.DelayKeyName[32].Trimmed(), QStringLiteral("K32"));
    EXPECT_EQ(CurRun.DelayKeyUsed[32], -1);
    EXPECT_EQ(CurRun.DelayEventPos[2], 0x12345);
    EXPECT_EQ(CurRun.DelayEventKey[2], 32);
    EXPECT_EQ(CurRun.NodeName[1].Trimmed(), QStringLiteral("First Ave"));
    EXPECT_EQ(CurRun.NodeName[2].Trimmed(), QStringLiteral("Second St"));
    EXPECT_EQ(CurRun.NodeName[64].Trimmed(), QStringLiteral("Node64"));
    EXPECT_EQ(CurRun.NodeDist[1], 1000);
    // A distance is read as a full 32-bit value, high word included.
    EXPECT_EQ(CurRun.NodeDist[64], 0x7FFF0001);
    EXPECT_EQ(CurRun.Notes.Trimmed(), QString::fromUtf8("old notes\u00E9\u0081"));
    // Fields version 1 does not have keep what the record held.
    EXPECT_EQ(CurRun.Reserved1.Trimmed(), QStringLiteral("LEFTOVER"));
    EXPECT_EQ(CurRun.Reserved6.Value(), QStringLiteral("LO"));
    EXPECT_EQ(CurRun.NodeName[0].Trimmed(), QStringLiteral("node zero"));
    EXPECT_EQ(CurRun.NodeName[65].Trimmed(), QStringLiteral("node 65"));
    EXPECT_EQ(CurRun.NodeDist[191], 191);
    // Header alone: the data in memory is untouched.
    EXPECT_EQ(RunPulses, (std::vector<std::int16_t>{0, 5, 6}));
    EXPECT_EQ(RunSamples[1].Speed, 30.0f);
}

// With the data loaded, RunPulses gets a leading 0 before the three words, SampleCount + 1 entries
// in all, and RunSamples is replaced by four default records.
TEST_F(OldRunFile, ReadsThePulseWordsWithEmptyRecords) {
    Put(V1File());
    FillCurRun();
    ASSERT_TRUE(ReadOldRunFile(CurRun, dir.path(), kName, true));
    EXPECT_EQ(RunPulses, (std::vector<std::int16_t>{0, 0x0011, kPulses[1], 0x0033}));
    EXPECT_EQ(RunSamples, std::vector<RunSampleRecord>(4));
}

// With SampleCount at offset 50 set to 0 the header alone is a whole file. Version 1 stores node
// k's name at 1408 + 32 * (k - 1) and its distance at 3456 + 4 * (k - 1); the converted file holds
// them at 1408 + 32 * k and 7552 + 4 * k, so node 1's name moves from 1408 to 1440 and its
// distance from 3456 to 7556, and slot 0 stays zero.
TEST_F(OldRunFile, AllSixtyFourNodesKeepTheirNumbers) {
    QByteArray b = V1Header();
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    PutI32(p + 50, 0);
    for (int k = 1; k <= 64; ++k) {
        const QByteArray name = QStringLiteral("Node %1").arg(k).toLatin1().leftJustified(32, ' ');
        std::memcpy(p + 1408 + 32 * (k - 1), name.constData(), 32);
        PutI32(p + 3456 + 4 * (k - 1), 100 * k + 1);
    }
    Put(b);
    ASSERT_EQ(ConvertOldRunFile(CurRun, dir.path(), kName).status, ConvertResult::Converted);

    const QByteArray out = ReadAll(Path(".rd2"));
    // 8448 bytes is RunHeader::kSize, so a run of no seconds has nothing after its header.
    ASSERT_EQ(out.size(), 8448);  // no seconds: the header alone
    const auto* q = reinterpret_cast<const unsigned char*>(out.constData());
    for (int k = 1; k <= 64; ++k) {
        EXPECT_EQ(QByteArray(out.constData() + 1408 + 32 * k, 32),
                  QStringLiteral("Node %1").arg(k).toLatin1().leftJustified(32, ' '))
            << "node " << k;
        EXPECT_EQ(RecordCodec::GetI32(q + 7552 + 4 * k), 100 * k + 1) << "node " << k;
    }
    EXPECT_EQ(QByteArray(out.constData() + 1408, 32), QByteArray(32, '\0'));  // node 0
}

TEST_F(OldRunFile, ConvertsByteForByteAndKeepsTheOldFileAsRdx) {
    const QByteArray original = V1File();
    Put(original);
    FillCurRun();  // nothing of this run may reach the new file
    ASSERT_EQ(ConvertOldRunFile(CurRun, dir.path(), kName).status, ConvertResult::Converted);
    EXPECT_EQ(prompts.log.size(), 0u);

    // Each second in the new file takes 48 bytes, the pulse word in the first two and zeros in the
    // 46 of a RunSampleRecord after it; with three words the file is 8448 + 3 * 48 = 8592 bytes.
    QByteArray expected = HexFixture(DataFolder() + "records/RunHeaderV1Converted.hex", 8448);
    for (std::int16_t w : kPulses) {
        unsigned char p[48] = {};
        PutI16(p, w);
        expected.append(reinterpret_cast<const char*>(p), 48);
    }
    const QByteArray written = ReadAll(Path(".rd2"));
    ASSERT_EQ(written.size(), 8448 + 3 * 48);
    // Comparing byte by byte names the first differing offset instead of printing both arrays.
    for (int i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i], expected[i]) << "first difference at byte " << i;

    EXPECT_FALSE(QFile::exists(Path(".rdf")));
    // The old file survives only under the .rdx extension, with its bytes unchanged.
    EXPECT_EQ(ReadAll(Path(".rdx")), original);
    // Converting the bytes alone gives the same file.
    QByteArray fromBytes;
    ASSERT_TRUE(ConvertOldRunBytes(original, kName, fromBytes));
    EXPECT_EQ(fromBytes, written);

    // The converted run is the one in memory.
    EXPECT_EQ(CurRun.Version, 1);
    EXPECT_EQ(CurRun.NodeName[2].Trimmed(), QStringLiteral("Second St"));
    EXPECT_TRUE(CurRun.NodeName[65].IsNeverAssigned());
    EXPECT_EQ(RunPulses, (std::vector<std::int16_t>{0, 0x0011, kPulses[1], 0x0033}));
    // Reading the written file back must give exactly the run left in memory.
    RunHeader again;
    ASSERT_TRUE(ReadRunFile(again, dir.path(), kName, true));
    EXPECT_EQ(again, CurRun);
}

// A version-1 run copied from Windows as "Old Run.RDF" is listed, read and
// converted by its name on disk; the old file is kept as ".rdx".
TEST_F(OldRunFile, ConvertsAFileWhoseExtensionIsInCapitals) {
    const QByteArray original = V1File();
    ASSERT_TRUE(WriteAll(Path(".RDF"), original));
    RunHeader h;
    ASSERT_TRUE(ReadOldRunFile(h, dir.path(), kName, false));
    ASSERT_EQ(ConvertOldRunFile(CurRun, dir.path(), kName).status, ConvertResult::Converted);
    EXPECT_EQ(prompts.log.size(), 0u);
    // The listing, sorted by name, holds only the lower-case .rd2 and .rdx, so the capitalised
    // .RDF is gone rather than copied.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{kName + ".rd2", kName + ".rdx"}));
    EXPECT_EQ(ReadAll(Path(".rdx")), original);
}

// Damaged files handed over as bytes: the reader and the conversion refuse
// each with its status and leave the run in memory alone, without a word to
// the user, and the same bytes read from a file give the same status and the
// same words.
TEST_F(OldRunFile, DamagedBytesAreRefusedAsTheSameFileIs) {
    // kAsWritten marks a case that keeps the count already in the fixture; a 64-bit field keeps it
    // apart from every 32-bit count, INT32_MIN included.
    constexpr std::int64_t kAsWritten = INT64_MIN;
    struct Case {
        const char* what;
        int keep;               // bytes kept of the sound file (-1: all)
        std::int64_t announce;  // SampleCount put at offset 50
        RunFileStatus status;
    };
    // The count at offset 50 is four bytes and each pulse word two, so with count 3 a whole file
    // is 3846 bytes. Count 4 asks for 3848 and ends early, count 1 leaves two words unread and is
    // Ok, and counts below 0 or above 32767 are out of range. One status serves both header-only
    // and whole reads, so the length is checked even when the data is not loaded.
    const Case cases[] = {
        {"empty", 0, kAsWritten, RunFileStatus::ShorterThanHeader},
        {"cut inside the count", 52, kAsWritten, RunFileStatus::ShorterThanHeader},
        {"cut inside the node table", 3000, kAsWritten, RunFileStatus::ShorterThanHeader},
        {"one byte short of a header", 3839, kAsWritten, RunFileStatus::ShorterThanHeader},
        {"header without its pulse words", 3840, kAsWritten, RunFileStatus::EndsEarly},
        {"last pulse word one byte short", 3845, kAsWritten, RunFileStatus::EndsEarly},
        {"count one past the data", -1, 4, RunFileStatus::EndsEarly},
        {"negative count", -1, -1, RunFileStatus::CountOutOfRange},
        {"count too large for a run", -1, 32768, RunFileStatus::CountOutOfRange},
        {"smallest Long", -1, INT32_MIN, RunFileStatus::CountOutOfRange},
        {"header alone of no seconds", 3840, 0, RunFileStatus::Ok},
        {"fewer seconds than the data", -1, 1, RunFileStatus::Ok},
    };
    for (const Case& c : cases) {
        // The count is written before the cut, so a file cut at 52 bytes keeps only part of it.
        QByteArray bytes = V1File();
        if (c.announce != kAsWritten)
            PutI32(reinterpret_cast<unsigned char*>(bytes.data()) + 50,
                   static_cast<std::int32_t>(c.announce));
        if (c.keep >= 0) bytes.truncate(c.keep);
        Put(bytes);

        for (bool loadData : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (loadData ? ", whole" : ", header only"));
            FillCurRun();
            const RunHeader run = CurRun;
            const auto pulses = RunPulses;
            const auto samples = RunSamples;
            // A refusal must leave the run and both arrays as they were; a success that loads the
            // data gives SampleCount + 1 pulse entries and as many default sample records.
            const RunFileResult fromBytes = ParseOldRunFile(bytes, CurRun, kName, loadData);
            EXPECT_EQ(fromBytes.status, c.status);
            if (!fromBytes) {
                EXPECT_EQ(CurRun, run);
                EXPECT_EQ(RunPulses, pulses);
                EXPECT_EQ(RunSamples, samples);
            } else if (loadData) {
                EXPECT_EQ(RunPulses.size(), std::size_t(CurRun.SampleCount) + 1);
                EXPECT_EQ(RunSamples, std::vector<RunSampleRecord>(RunPulses.size()));
            }
            // The state after the bytes are parsed is the yardstick for the file read below.
            const RunHeader afterBytes = CurRun;
            const auto pulsesAfterBytes = RunPulses;
            const auto samplesAfterBytes = RunSamples;

            FillCurRun();
            // Reading the same bytes from disk without a prompt must reach the same status, the
            // same text and the same run in memory.
            const RunFileResult fromFile =
                ReadOldRunFileSilently(CurRun, dir.path(), kName, loadData);
            EXPECT_EQ(fromFile.status, fromBytes.status);
            const QString said = OldRunFileStatusText(fromFile, dir.path(), kName);
            EXPECT_EQ(said, OldRunFileStatusText(fromBytes, dir.path(), kName));
            // A refusal's text names the .rdf file by its full path.
            if (!fromFile) {
                EXPECT_TRUE(said.startsWith("The version 1 run file \"" + Path(".rdf") + "\""))
                    << said.toStdString();
            }
            EXPECT_EQ(CurRun, afterBytes);
            EXPECT_EQ(RunPulses, pulsesAfterBytes);
            EXPECT_EQ(RunSamples, samplesAfterBytes);
        }

        // The conversion takes the same bytes and touches nothing in memory.
        SCOPED_TRACE(std::string(c.what) + ", converted");
        FillCurRun();
        const RunHeader run = CurRun;
        const auto pulses = RunPulses;
        QByteArray rd2 = "untouched";
        // On refusal the output buffer keeps its old contents; on success it parses back as a run
        // of announce seconds, e.g. 8448 + 48 * 1 = 8496 bytes when the count is 1.
        const RunFileResult converted = ConvertOldRunBytes(bytes, kName, rd2);
        EXPECT_EQ(converted.status, c.status);
        EXPECT_EQ(CurRun, run);
        EXPECT_EQ(RunPulses, pulses);
        if (!converted) {
            EXPECT_EQ(rd2, QByteArray("untouched"));
        } else {
            RunHeader back;
            ASSERT_TRUE(ParseRunFile(rd2, back, kName, true));
            EXPECT_EQ(back.SampleCount, c.announce);
            EXPECT_EQ(rd2.size(), 8448 + 48 * c.announce);
        }
    }
    // None of the parses, reads or conversions above has shown the user anything.
    EXPECT_TRUE(prompts.log.empty());
}

// Two copies of the program converting the same run. Another copy makes
// "Old Run.rd2" after this conversion looked for one: here the moment the
// converted run has been forced to the disk, before it gets its name. The
// conversion never replaces that file: it is refused as when the file was
// there before, and nothing of either is lost. And when the other copy's
// conversion went on from this one's ".rd2" and kept the old file as
// ".rdx" first, the run is converted; its ".rd2" stays.
TEST_F(OldRunFile, AConversionNeverReplacesARunFileMadeMeanwhile) {
    const QByteArray original = V1File();
    QByteArray converted;
    // converted holds the bytes a conversion writes, compared with the .rd2 of the case that
    // succeeds.
    ASSERT_TRUE(ConvertOldRunBytes(original, kName, converted));
    // at names the disk step at which the other copy acts, and result the status this copy's
    // conversion must then give.
    struct Case {
        const char* what;
        FilePaths::DiskStep at;
        std::function<void()> otherCopy;
        ConvertResult result;
    } cases[] = {
        {"a run file of the name made meanwhile", FilePaths::DiskStep::FileSynced,
         [&] { ASSERT_TRUE(WriteAll(Path(".rd2"), "another copy's run")); }, ConvertResult::TargetExists},
        {"the other conversion kept the old file", FilePaths::DiskStep::FolderSynced,
         [&] { ASSERT_TRUE(QFile::rename(Path(".rdf"), Path(".rdx"))); }, ConvertResult::Converted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every file of the last case, hidden ones included, is removed so each case starts from
        // the .rdf alone.
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(dir.file(f));
        Put(original);
        FillCurRun();
        const RunHeader before = CurRun;
        bool done = false;
        // The watch is called at each disk step of the conversion; done makes the other copy act
        // once, at the first event of step c.at.
        FilePaths::SetDiskWatch([&](const FilePaths::DiskEvent& e) {
            if (done || e.step != c.at) return;
            done = true;
            c.otherCopy();
        });
        const ConvertOutcome outcome = ConvertOldRunFile(CurRun, dir.path(), kName);
        // Clearing the watch right after the conversion keeps later file operations from calling
        // it, and done proves the step was reached.
        FilePaths::SetDiskWatch({});
        ASSERT_TRUE(done);
        EXPECT_EQ(outcome.status, c.result);
        EXPECT_TRUE(prompts.log.empty());
        if (c.result == ConvertResult::TargetExists) {
            EXPECT_EQ(ConvertOutcomeText(outcome, dir.path(), kName),
                      "Ver 1 run file Old Run was not converted: the file \"" + Path(".rd2") +
                          "\" already exists. Both files were left as they are.");
            EXPECT_EQ(ReadAll(Path(".rd2")), "another copy's run");
            EXPECT_EQ(ReadAll(Path(".rdf")), original);
            // The folder holds the two run files and nothing else, so no temporary file is left
            // behind.
            EXPECT_EQ(AllEntries(dir.path()), (QStringList{kName + ".rd2", kName + ".rdf"}));
            EXPECT_EQ(CurRun, before);
        } else {
            EXPECT_EQ(ReadAll(Path(".rd2")), converted);
            EXPECT_EQ(ReadAll(Path(".rdx")), original);
            EXPECT_EQ(AllEntries(dir.path()), (QStringList{kName + ".rd2", kName + ".rdx"}));
            EXPECT_EQ(CurRun.NodeName[2].Trimmed(), QStringLiteral("Second St"));
        }
    }
}

// Bad files and refused conversions: the user is told, nothing on disk or in
// memory changes.
TEST_F(OldRunFile, RefusesWithoutChangingAnything) {
    struct Case {
        const char* what;
        QString name;
        std::function<void(const QString& folder, const QString& name)> prepare;
        ConvertResult result;
        QString said;  // start of the message the user sees
    };
    // An 81-character name, whose conversion is expected to fail on writing.
    const QString longName = QString(81, QLatin1Char('n'));
    auto putFile = [](const QString& folder, const QString& name, const QByteArray& b) {
        ASSERT_TRUE(WriteAll(folder + name + ".rdf", b));
    };
    // A missing, short or badly counted file fails on reading, a name with ".." is refused, and an
    // existing .rd2 or .rdx in either case of letters, even a folder named .rdx, stops the
    // conversion as TargetExists.
    const std::vector<Case> cases = {
        {"missing file", kName, [](const QString&, const QString&) {}, ConvertResult::ReadFailed,
         "Missing Run File: Old Run"},
        {"shorter than its header", kName,
         [&](const QString& d, const QString& n) { putFile(d, n, V1Header().left(3000)); }, ConvertResult::ReadFailed,
         "The version 1 run file"},
        {"shorter than its seconds", kName,
         [&](const QString& d, const QString& n) { putFile(d, n, V1File().chopped(1)); }, ConvertResult::ReadFailed,
         "The version 1 run file"},
        {"a count no run holds", kName,
         [&](const QString& d, const QString& n) {
             QByteArray b = V1File();
             PutI32(reinterpret_cast<unsigned char*>(b.data()) + 50, -1);
             putFile(d, n, b);
         },
         ConvertResult::ReadFailed, "The version 1 run file"},
        {"unsafe name", QStringLiteral("../Old Run"), [](const QString&, const QString&) {},
         ConvertResult::ReadFailed, "The name \"../Old Run\" cannot be used"},
        {"rd2 exists", kName,
         [&](const QString& d, const QString& n) {
             putFile(d, n, V1File());
             WriteAll(d + n + ".rd2", "existing run");
         },
         ConvertResult::TargetExists, "Ver 1 run file Old Run was not converted"},
        {"rd2 exists with its extension in capitals", kName,
         [&](const QString& d, const QString& n) {
             putFile(d, n, V1File());
             WriteAll(d + n + ".RD2", "existing run");
         },
         ConvertResult::TargetExists, "Ver 1 run file Old Run was not converted: the file \""},
        {"RDX exists", kName,
         [&](const QString& d, const QString& n) {
             putFile(d, n, V1File());
             WriteAll(d + n + ".RDX", "older copy");
         },
         ConvertResult::TargetExists, "Ver 1 run file Old Run was not converted"},
        {"rdx exists", kName,
         [&](const QString& d, const QString& n) {
             putFile(d, n, V1File());
             WriteAll(d + n + ".rdx", "older copy");
         },
         ConvertResult::TargetExists, "Ver 1 run file Old Run was not converted"},
        {"a stopped conversion's rd2, and an rdx", kName,
         [&](const QString& d, const QString& n) {
             // Even a .rd2 equal to what this conversion would write is refused while an .rdx also
             // exists.
             putFile(d, n, V1File());
             QByteArray rd2;
             ASSERT_TRUE(ConvertOldRunBytes(V1File(), n, rd2));
             WriteAll(d + n + ".rd2", rd2);
             WriteAll(d + n + ".rdx", "older copy");
         },
         ConvertResult::TargetExists, "Ver 1 run file Old Run was not converted"},
        {"rdx is a folder", kName,
         [&](const QString& d, const QString& n) {
             putFile(d, n, V1File());
             QDir(d).mkdir(n + ".rdx");
         },
         ConvertResult::TargetExists, "Ver 1 run file Old Run was not converted"},
        {"name too long for a study", longName, [&](const QString& d, const QString& n) { putFile(d, n, V1File()); },
         ConvertResult::WriteFailed, "Ver 1 run file nnn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps one case's files out of the next.
        TempFolder fresh;
        const QString d = fresh.path();
        c.prepare(d, c.name);
        // The folder's entries and each file's bytes are recorded, so any rename, new file or
        // rewrite shows below; folders are skipped when comparing contents.
        const QStringList before = QDir(d).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QMap<QString, QByteArray> contents;
        for (const QString& f : before) contents[f] = ReadAll(d + f);

        FillCurRun();
        const RunHeader run = CurRun;
        const auto pulses = RunPulses;
        const auto samples = RunSamples;
        // The log is cleared so only this case's messages are counted.
        prompts.log.clear();

        const ConvertOutcome outcome = ConvertOldRunFile(CurRun, d, c.name);
        EXPECT_EQ(outcome.status, c.result);
        // A read failure is announced by the reader, once; the other results are left to the
        // caller, who gets the text from ConvertOutcomeText.
        if (c.result == ConvertResult::ReadFailed) {
            // The reader tells the user itself.
            ASSERT_EQ(prompts.log.size(), 1u);
            EXPECT_TRUE(prompts.LastText().startsWith(c.said)) << prompts.LastText().toStdString();
        } else {
            // The caller tells the user.
            EXPECT_EQ(prompts.log.size(), 0u);
            const QString said = ConvertOutcomeText(outcome, d, c.name);
            EXPECT_TRUE(said.startsWith(c.said)) << said.toStdString();
        }
        EXPECT_EQ(QDir(d).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        for (const QString& f : before)
            if (QFileInfo(d + f).isFile()) { EXPECT_EQ(ReadAll(d + f), contents[f]) << f.toStdString(); }
        EXPECT_EQ(CurRun, run);
        EXPECT_EQ(RunPulses, pulses);
        EXPECT_EQ(RunSamples, samples);
    }
}

}  // namespace
