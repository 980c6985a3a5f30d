// Run files: layout, reading, writing over, deleting, and refusing bad
// files and names without touching the run in memory.

#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace modMain;
using namespace TestSupport;
using RecordCodec::GetI16;
using RecordCodec::GetI32;
using RecordCodec::PutI32;

namespace {

// A run of `seconds` seconds in memory, with recognisable words and records.
void MakeRun(std::int32_t seconds, int seed = 1) {
    // Every second gets values built from i and seed, so a run read back from the wrong file or
    // the wrong second does not compare equal. Arrays have seconds + 1 entries with index 0
    // unused, and the & 0x7FFF keeps each pulse word non-negative.
    CurRun = EmptyRun;
    CurRun.SampleCount = seconds;
    CurRun.CalConstant = 1000;
    CurRun.RunNumber = static_cast<std::int16_t>(seed);
    CurRun.SiteCode.Assign(QStringLiteral("0"));
    CurRun.RunName.Assign(QStringLiteral("stored name"));
    RunPulses.assign(static_cast<std::size_t>(seconds) + 1, 0);
    RunSamples.assign(static_cast<std::size_t>(seconds) + 1, RunSampleRecord{});
    for (std::int32_t i = 1; i <= seconds; ++i) {
        RunPulses[i] = static_cast<std::int16_t>((i * 7 + seed) & 0x7FFF);
        RunSamples[i].Latitude = 40.0 + i / 1000.0 + seed;
        RunSamples[i].Speed = static_cast<float>(i % 60);
        RunSamples[i].Node = static_cast<std::int16_t>(i / 100);
        RunSamples[i].DelayNo = static_cast<std::int16_t>(seed);
    }
}

// A sound run in memory that a failed read must leave alone.
struct Sentinel {
    RunHeader header;
    std::vector<std::int16_t> pulses;
    std::vector<RunSampleRecord> samples;
    // Builds a 5-second run with seed 9 and a name no file in these tests carries, then snapshots
    // the header and both arrays.
    Sentinel() {
        MakeRun(5, 9);
        CurRun.RunName.Assign(QStringLiteral("in memory"));
        header = CurRun;
        pulses = RunPulses;
        samples = RunSamples;
    }
    // Compares the globals with the snapshot; a refused read must leave all three exactly as they
    // were.
    void ExpectUnchanged() const {
        EXPECT_EQ(CurRun, header);
        EXPECT_EQ(RunPulses, pulses);
        EXPECT_EQ(RunSamples, samples);
    }
};

// Each test starts from ResetState. The scripted prompts record every message box (text, title,
// buttons), so tests can count and read them without a user.
class RunFile : public ::testing::Test {
protected:
    void SetUp() override { ResetState(); }
    TempFolder dir;
    Prompts::ScriptedPrompts prompts;
};

// The writer sets Version to 1 whatever it held before and takes RunName from the file name. The
// file is an 8448-byte header followed by 48 bytes per second: the 2-byte pulse word, then the
// sample record. The header holds an int16 version at offset 0, a 32-byte space-padded name at 2
// and an int32 SampleCount at 50.
TEST_F(RunFile, WritesTheLayoutAndReadsItBack) {
    MakeRun(3);
    CurRun.Version = 7;
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("Main NB 1")));
    EXPECT_EQ(CurRun.Version, 1);
    EXPECT_EQ(CurRun.RunName.Trimmed(), QStringLiteral("Main NB 1"));

    const QByteArray bytes = ReadAll(dir.file(QStringLiteral("Main NB 1.rd2")));
    // 3 seconds: 8448 + 144 = 8592 bytes.
    ASSERT_EQ(bytes.size(), 8448 + 3 * 48);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    EXPECT_EQ(GetI16(p + 0), 1);
    EXPECT_EQ(QByteArray(bytes.constData() + 2, 32), QByteArray("Main NB 1").leftJustified(32, ' '));
    EXPECT_EQ(GetI32(p + 50), 3);
    for (int i = 1; i <= 3; ++i) {
        const unsigned char* s = p + 8448 + (i - 1) * 48;
        EXPECT_EQ(GetI16(s), RunPulses[i]);
        RunSampleRecord r;
        r.Read(s + 2);
        EXPECT_EQ(r, RunSamples[i]);
    }

    const RunHeader written = CurRun;
    const auto pulses = RunPulses;
    const auto samples = RunSamples;
    // Reading back into cleared state must reproduce the header and arrays exactly and raise no
    // prompt.
    ResetState();
    ASSERT_TRUE(ReadRunFile(CurRun, dir.path(), QStringLiteral("Main NB 1"), true));
    EXPECT_EQ(CurRun, written);
    EXPECT_EQ(RunPulses, pulses);
    EXPECT_EQ(RunSamples, samples);
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

// A 0-second run is the header alone. Reading it with loadData set replaces the 10-word RunPulses
// with arrays holding just the unused index 0.
TEST_F(RunFile, ZeroSecondsAndHeaderOnlyReads) {
    MakeRun(0);
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("empty")));
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("empty.rd2"))).size(), 8448);
    RunPulses.assign(10, 3);
    ASSERT_TRUE(ReadRunFile(CurRun, dir.path(), QStringLiteral("empty"), true));
    EXPECT_EQ(RunPulses.size(), 1u);
    EXPECT_EQ(RunSamples.size(), 1u);

    // A header-only read into a record of its own leaves the arrays alone.
    MakeRun(4);
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("four")));
    const RunHeader inMemory = CurRun;
    MakeRun(2, 5);
    const auto pulses = RunPulses;
    RunHeader report;
    // With loadData false only the given header is filled; the global arrays and CurRun stay as
    // MakeRun(2, 5) left them.
    ASSERT_TRUE(ReadRunFile(report, dir.path(), QStringLiteral("four"), false));
    EXPECT_EQ(report.SampleCount, 4);
    EXPECT_EQ(report, inMemory);
    EXPECT_EQ(RunPulses, pulses);
    EXPECT_EQ(CurRun.SampleCount, 2);
}

// The file keeps the full 39-character name while RunName holds its first 32. After a rename, the
// header's stored name is ignored, and RunName comes from the new file name, padded to 32.
TEST_F(RunFile, NameComesFromTheFileName) {
    MakeRun(1);
    const QString longName = QStringLiteral("A name of forty characters, or near it.");
    ASSERT_EQ(longName.size(), 39);
    ASSERT_TRUE(WriteRunFile(dir.path(), longName));
    EXPECT_TRUE(QFile::exists(dir.file(longName + QStringLiteral(".rd2"))));
    EXPECT_EQ(CurRun.RunName.Value(), longName.left(32));

    ASSERT_TRUE(QFile::rename(dir.file(longName + QStringLiteral(".rd2")),
                              dir.file(QStringLiteral("Renamed.rd2"))));
    ASSERT_TRUE(ReadRunFile(CurRun, dir.path(), QStringLiteral("Renamed"), true));
    EXPECT_EQ(CurRun.RunName.Value(), QStringLiteral("Renamed").leftJustified(32, QLatin1Char(' ')));
}

// Writing 10 seconds over a 600-second file must shrink it to 8448 + 480 = 8928 bytes, so no tail
// of the old run survives to be read.
TEST_F(RunFile, WritingOverALongerFileLeavesExactlyTheNewRun) {
    MakeRun(600, 1);
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("run")));
    MakeRun(10, 2);
    const auto pulses = RunPulses;
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("run")));
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("run.rd2"))).size(), 8448 + 10 * 48);
    ResetState();
    ASSERT_TRUE(ReadRunFile(CurRun, dir.path(), QStringLiteral("run"), true));
    EXPECT_EQ(RunPulses, pulses);
}

// 1000 stray bytes after the data are ignored. SampleCount in the header decides how much is read,
// giving 5 + 1 entries.
TEST_F(RunFile, ALongerFileThanAnnouncedIsReadAsAnnounced) {
    MakeRun(5, 3);
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("run")));
    const auto pulses = RunPulses;
    const QString path = dir.file(QStringLiteral("run.rd2"));
    ASSERT_TRUE(WriteAll(path, ReadAll(path) + QByteArray(1000, '\x55')));
    ResetState();
    ASSERT_TRUE(ReadRunFile(CurRun, dir.path(), QStringLiteral("run"), true));
    EXPECT_EQ(RunPulses, pulses);
    EXPECT_EQ(RunSamples.size(), 6u);
}

// A missing file and a directory named like the run file both give the same Missing Run File
// message, with the program title and an OK button. Each read raises one prompt and leaves the run
// in memory as it was.
TEST_F(RunFile, MissingFileGivesTheMessageAndKeepsTheRun) {
    const Sentinel before;
    for (const QString& name : {QStringLiteral("Nowhere 1"), QStringLiteral("Hidden")}) {
        if (name == QLatin1String("Hidden")) {  // a directory of that name is no run file
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Hidden.rd2")));
        }
        EXPECT_FALSE(ReadRunFile(CurRun, dir.path(), name, true));
        ASSERT_FALSE(prompts.log.empty());
        EXPECT_EQ(prompts.log.back().text, QStringLiteral("Missing Run File: ") + name);
        EXPECT_EQ(prompts.log.back().title, Prompts::ProgramTitle());
        EXPECT_EQ(prompts.log.back().buttons, Prompts::Buttons::OK);
        before.ExpectUnchanged();
    }
    EXPECT_EQ(prompts.log.size(), 2u);
}

// One way of damaging a sound 4-second file.
struct BadFile {
    const char* what;
    int size;               // bytes kept of a sound 4-second run (-1: all)
    std::int64_t announce;  // SampleCount written into the header (or none)
};

class BadRunFile : public RunFile, public ::testing::WithParamInterface<BadFile> {};

// Both whole and header-only reads refuse each file with exactly one prompt naming its full path.
// That prompt's text matches what RunFileStatusText makes of a silent read of the same file. So
// even a header-only read rejects a file whose data falls short.
TEST_P(BadRunFile, IsRefusedByNameAndKeepsTheRun) {
    const BadFile& b = GetParam();
    MakeRun(4);
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("bad")));
    const QString path = dir.file(QStringLiteral("bad.rd2"));
    QByteArray bytes = ReadAll(path);
    // INT64_MIN keeps the count as written; any other value replaces the count at offset 50 before
    // the bytes are truncated.
    if (b.announce != INT64_MIN)
        PutI32(reinterpret_cast<unsigned char*>(bytes.data()) + 50,
               static_cast<std::int32_t>(b.announce));
    if (b.size >= 0) bytes.truncate(b.size);
    ASSERT_TRUE(WriteAll(path, bytes));

    const Sentinel before;
    for (bool loadData : {true, false}) {
        prompts.log.clear();
        EXPECT_FALSE(ReadRunFile(CurRun, dir.path(), QStringLiteral("bad"), loadData)) << loadData;
        ASSERT_EQ(prompts.log.size(), 1u);
        EXPECT_TRUE(prompts.LastText().contains(path)) << prompts.LastText().toStdString();
        const RunFileResult found = ReadRunFileSilently(CurRun, dir.path(), "bad", loadData);
        EXPECT_EQ(RunFileStatusText(found, dir.path(), "bad"), prompts.LastText());
        before.ExpectUnchanged();
    }
}

// Announced counts of 5 (one past the 4 seconds held), -1, 32768 and the largest int32 are each
// refused.
INSTANTIATE_TEST_SUITE_P(
    Files, BadRunFile,
    ::testing::Values(BadFile{"empty", 0, INT64_MIN}, BadFile{"header cut short", 100, INT64_MIN},
                      BadFile{"one byte short of a header", 8447, INT64_MIN},
                      BadFile{"header without its data", 8448, INT64_MIN},
                      BadFile{"last second cut short", 8448 + 4 * 48 - 1, INT64_MIN},
                      BadFile{"count beyond the data", -1, 5},
                      BadFile{"negative count", -1, -1},
                      BadFile{"count too large for a run", -1, 32768},
                      BadFile{"largest Long", -1, 0x7FFFFFFF}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Damaged files handed over as bytes: each is refused with its status and
// leaves the run in memory alone, without a word to the user, and the same
// bytes read from a file give the same status and the same words.
TEST_F(RunFile, DamagedBytesAreRefusedAsTheSameFileIs) {
    // BuildRunFile yields the same bytes the writer stores: 8448 + 4 x 48 = 8640. The cases fix
    // the order of checks. Bytes short of a full header give ShorterThanHeader. A count below 0 or
    // above 32767 gives CountOutOfRange, even when the data is also short. Otherwise, data short
    // of the count gives EndsEarly. Extra bytes, fewer seconds than the data and any version
    // number are accepted.
    MakeRun(4);
    CurRun.Version = 1;
    const QByteArray sound = BuildRunFile(CurRun, RunPulses, RunSamples);
    ASSERT_EQ(sound.size(), 8448 + 4 * 48);
    // Marks a case that keeps the count the writer stored.
    constexpr std::int64_t kAsWritten = INT64_MIN;
    struct Case {
        const char* what;
        int keep;               // bytes kept of the sound file (-1: all)
        std::int64_t announce;  // SampleCount put at offset 50
        RunFileStatus status;
        int extra = 0;          // bytes added after the data
        std::int16_t version = 1;
    };
    const Case cases[] = {
        {"empty", 0, kAsWritten, RunFileStatus::ShorterThanHeader},
        {"cut inside the name", 20, kAsWritten, RunFileStatus::ShorterThanHeader},
        {"cut inside the count", 52, kAsWritten, RunFileStatus::ShorterThanHeader},
        {"one byte short of a header", 8447, kAsWritten, RunFileStatus::ShorterThanHeader},
        {"header without its data", 8448, kAsWritten, RunFileStatus::EndsEarly},
        {"cut inside the first second", 8448 + 10, kAsWritten, RunFileStatus::EndsEarly},
        {"last second one byte short", 8448 + 4 * 48 - 1, kAsWritten, RunFileStatus::EndsEarly},
        {"count one past the data", -1, 5, RunFileStatus::EndsEarly},
        {"largest run without its data", -1, 32767, RunFileStatus::EndsEarly},
        {"negative count", -1, -1, RunFileStatus::CountOutOfRange},
        {"count too large for a run", -1, 32768, RunFileStatus::CountOutOfRange},
        {"smallest Long", -1, INT32_MIN, RunFileStatus::CountOutOfRange},
        {"largest Long", -1, 0x7FFFFFFF, RunFileStatus::CountOutOfRange},
        {"header alone of no seconds", 8448, 0, RunFileStatus::Ok},
        {"fewer seconds than the data", -1, 2, RunFileStatus::Ok},
        {"bytes after the data", -1, kAsWritten, RunFileStatus::Ok, 100},
        {"a version of its own", -1, kAsWritten, RunFileStatus::Ok, 0, 99},
    };
    const QString name = QStringLiteral("bad");
    for (const Case& c : cases) {
        // The version and count are patched before truncating, so a short keep can cut through the
        // patched count: 52 bytes ends inside the int32 at offsets 50 to 53.
        QByteArray bytes = sound + QByteArray(c.extra, '\x55');
        auto* p = reinterpret_cast<unsigned char*>(bytes.data());
        RecordCodec::PutI16(p, c.version);
        if (c.announce != kAsWritten) PutI32(p + 50, static_cast<std::int32_t>(c.announce));
        if (c.keep >= 0) bytes.truncate(c.keep);
        ASSERT_TRUE(WriteAll(dir.file(name + ".rd2"), bytes));

        // Each damaged file is parsed from bytes and read from disk, both header-only and whole,
        // each time from a fresh sentinel.
        for (bool loadData : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (loadData ? ", whole" : ", header only"));
            const Sentinel before;
            const RunFileResult fromBytes = ParseRunFile(bytes, CurRun, name, loadData);
            EXPECT_EQ(fromBytes.status, c.status);
            // A refused parse leaves all three globals as they were. An accepted one takes the
            // version as stored and names the run after the file. It sizes the arrays to
            // SampleCount + 1 only when loadData is set.
            if (!fromBytes) {
                before.ExpectUnchanged();
            } else {
                EXPECT_EQ(CurRun.Version, c.version);
                EXPECT_EQ(CurRun.RunName.Trimmed(), name);
                const std::size_t held =
                    loadData ? std::size_t(CurRun.SampleCount) + 1 : before.pulses.size();
                EXPECT_EQ(RunPulses.size(), held);
                EXPECT_EQ(RunSamples.size(), held);
            }
            // Kept to compare with the file read below, which starts over from a fresh sentinel.
            const RunHeader afterBytes = CurRun;
            const auto pulses = RunPulses;
            const auto samples = RunSamples;

            const Sentinel again;
            const RunFileResult fromFile = ReadRunFileSilently(CurRun, dir.path(), name, loadData);
            // Reading the same bytes from disk must give the same status and the same words, and
            // on success the same globals. Refusals name the file's full path.
            EXPECT_EQ(fromFile.status, fromBytes.status);
            EXPECT_EQ(RunFileStatusText(fromFile, dir.path(), name),
                      RunFileStatusText(fromBytes, dir.path(), name));
            if (!fromFile) {
                again.ExpectUnchanged();
                EXPECT_TRUE(RunFileStatusText(fromFile, dir.path(), name)
                                .startsWith("The run file \"" + dir.file(name + ".rd2")));
            } else {
                EXPECT_EQ(CurRun, afterBytes);
                EXPECT_EQ(RunPulses, pulses);
                EXPECT_EQ(RunSamples, samples);
            }
        }
    }
    // ParseRunFile and the silent reads raise no prompt at all.
    EXPECT_TRUE(prompts.log.empty());
}

// Names that leave the folder, are empty or "..", or hold a colon or non-ASCII letters are each
// refused alike. A read raises one prompt; a write fails; a delete fails with a non-empty status
// text. The target one folder up survives and sub stays empty, so no refused write left a file
// behind.
TEST_F(RunFile, UnsafeNamesAreRefused) {
    MakeRun(2);
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("target")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString sub = dir.file(QStringLiteral("sub/"));
    const Sentinel before;
    for (const QString& name : {QStringLiteral("../target"), QStringLiteral(""),
                                QStringLiteral(".."), QStringLiteral("a:b"),
                                QStringLiteral("Łódź 1")}) {
        prompts.log.clear();
        EXPECT_FALSE(ReadRunFile(CurRun, sub, name, true)) << name.toStdString();
        EXPECT_EQ(prompts.log.size(), 1u);
        before.ExpectUnchanged();
        EXPECT_FALSE(WriteRunFile(sub, name)) << name.toStdString();
        const RunFileResult deleted = DeleteRunFile(sub, name);
        EXPECT_FALSE(deleted) << name.toStdString();
        EXPECT_FALSE(RunFileStatusText(deleted, sub, name).isEmpty());
    }
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("target.rd2"))));
    EXPECT_EQ(QDir(sub).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);

    // A name the study entry cannot hold is not written either.
    EXPECT_FALSE(WriteRunFile(dir.path(), QString(81, QLatin1Char('x'))));
    // 80 characters is the longest name accepted; 81 is refused just above.
    EXPECT_TRUE(WriteRunFile(dir.path(), QString(80, QLatin1Char('x'))));
}

// A RunPulses of 10 entries holds seconds 0 to 9 only, one short for SampleCount 10, and counts of
// 32768 and -1 are out of range. Each refusal writes no file, leaves Version at 0 and raises no
// prompt.
TEST_F(RunFile, WriterRefusesARunItCannotStore) {
    MakeRun(10);
    RunPulses.resize(10);  // one second short of what the header announces
    EXPECT_FALSE(WriteRunFile(dir.path(), QStringLiteral("short")));
    MakeRun(3);
    CurRun.SampleCount = 32768;
    EXPECT_FALSE(WriteRunFile(dir.path(), QStringLiteral("long")));
    CurRun.SampleCount = -1;
    EXPECT_FALSE(WriteRunFile(dir.path(), QStringLiteral("negative")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(CurRun.Version, 0);  // unchanged by a refused write
    EXPECT_TRUE(prompts.log.empty());  // the caller reports it

    // Arrays larger than the run are fine: only seconds 1 to SampleCount count.
    MakeRun(3);
    // Entries past SampleCount are not written: the file holds 3 seconds, 8592 bytes.
    RunPulses.resize(50, 0x1234);
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("roomy")));
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("roomy.rd2"))).size(), 8448 + 3 * 48);
}

// The good 1-second file must survive any failed overwrite byte for byte.
TEST_F(RunFile, AFailedWriteLeavesTheOldFileWhole) {
    MakeRun(1, 4);
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("run")));
    const QString path = dir.file(QStringLiteral("run.rd2"));
    const QByteArray old = ReadAll(path);

    // The disk is full: in the middle of writing a 600-second run, and
    // before a 2-second run (8,544 bytes, held in a write buffer until the
    // file is closed) is even half written.
    struct Case { std::int32_t seconds; long room; };
    // The 600-second run needs 8448 + 28800 = 37248 bytes, so 9000 bytes of room stops it
    // mid-write. 4000 bytes stops the 2-second run before its buffered 8544 bytes land. Either way
    // the write fails and the message names the path. The old file is untouched, no other entry is
    // left in the folder, and the header in memory keeps Version 0 and its name.
    for (const Case c : {Case{600, 9000}, Case{2, 4000}}) {
        SCOPED_TRACE(c.seconds);
        MakeRun(c.seconds, 5);
        CurRun.Version = 0;
        CurRun.RunName.Assign(QStringLiteral("kept"));
        RunFileResult written;
        {
            TestSupport::FullDisk full(c.room);
            ASSERT_TRUE(full.ok());
            written = WriteRunFile(dir.path(), QStringLiteral("run"));
        }
        EXPECT_FALSE(written);
        const QString said = RunFileStatusText(written, dir.path(), QStringLiteral("run"));
        EXPECT_TRUE(said.startsWith("The run file \"" + path + "\" was not saved: "))
            << said.toStdString();
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(TestSupport::AllEntries(dir.path()), QStringList{QStringLiteral("run.rd2")});
        EXPECT_EQ(CurRun.Version, 0);
        EXPECT_EQ(CurRun.RunName.Trimmed(), QStringLiteral("kept"));
    }

    // A folder that cannot exist: its parent is a regular file.
    EXPECT_FALSE(WriteRunFile(path + QStringLiteral("/"), QStringLiteral("run")));
    EXPECT_EQ(ReadAll(path), old);
}

// run.rd2 in North is a symbolic link to a file in elsewhere, and reads through it work. Writing
// the run to North must replace the link with a regular 5-second file of 8448 + 240 = 8688 bytes.
// The linked file must stay as it was.
TEST_F(RunFile, ARunInAStudyGroupThatLinksElsewhereIsReplacedNotWrittenThrough) {
    QDir().mkpath(dir.file(QStringLiteral("elsewhere")));
    QDir().mkpath(dir.file(QStringLiteral("North")));
    MakeRun(3, 4);
    ASSERT_TRUE(WriteRunFile(dir.file(QStringLiteral("elsewhere/")), QStringLiteral("run")));
    const QString outside = dir.file(QStringLiteral("elsewhere/run.rd2"));
    const QByteArray before = ReadAll(outside);
    const QString inGroup = dir.file(QStringLiteral("North/run.rd2"));
    ASSERT_TRUE(QFile::link(outside, inGroup));
    RunHeader seen;
    ASSERT_TRUE(ReadRunFile(seen, dir.file(QStringLiteral("North/")), QStringLiteral("run"), false));

    MakeRun(5, 6);
    ASSERT_TRUE(WriteRunFile(dir.file(QStringLiteral("North/")), QStringLiteral("run")));
    EXPECT_EQ(ReadAll(outside), before);
    EXPECT_FALSE(QFileInfo(inGroup).isSymLink());
    EXPECT_EQ(QFileInfo(inGroup).size(), 8448 + 5 * 48);
}

// Deleting removes only the .rd2 file of that name and keeps a file that shares the stem. It
// succeeds again when the file is already gone, all without a prompt.
TEST_F(RunFile, DeleteRemovesOnlyTheRunFile) {
    MakeRun(1);
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("gone")));
    ASSERT_TRUE(WriteAll(dir.file(QStringLiteral("gone.rdf")), "other"));
    EXPECT_TRUE(DeleteRunFile(dir.path(), QStringLiteral("gone")));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("gone.rd2"))));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("gone.rdf"))));
    EXPECT_TRUE(DeleteRunFile(dir.path(), QStringLiteral("gone")));  // nothing left to do
    EXPECT_TRUE(prompts.log.empty());
}

// Run files copied from Windows carry ".RD2" or ".Rd2": each is read,
// rewritten and deleted by the name it has on disk, and no run is ever
// written beside another spelling of its name.
TEST_F(RunFile, ExtensionInAnyCaseIsTheRunOfThatName) {
    // Each run is written as tmp.rd2 and renamed to its spelling. The seed is the code of the
    // file's lowercase first letter, so RunNumber tells which file a read found.
    const QStringList files = {"a.rd2", "B.RD2", "c.Rd2"};
    for (const QString& f : files) {
        MakeRun(2, int(f.front().toLower().unicode()));
        ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("tmp")));
        ASSERT_TRUE(QFile::rename(dir.file(QStringLiteral("tmp.rd2")), dir.file(f)));
    }
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        const QString name = f.left(1);
        // RunFilePath resolves the stem to the spelling on disk, and RunNameTaken counts that name
        // as taken.
        EXPECT_EQ(RunFilePath(dir.path(), name), dir.file(f));
        EXPECT_TRUE(RunNameTaken(dir.path(), name));
        RunHeader h;
        ASSERT_TRUE(ReadRunFile(h, dir.path(), name, true));
        EXPECT_EQ(h.RunNumber, int(f.front().toLower().unicode()));
        EXPECT_EQ(h.RunName.Trimmed(), name);
        // Written again: the file of that name is replaced, none is added.
        MakeRun(4, 1);
        ASSERT_TRUE(WriteRunFile(dir.path(), name));
        // The rewrite replaced the existing spelling: its size is now that of a 4-second run.
        EXPECT_EQ(QFileInfo(dir.file(f)).size(), qint64(RunFileSize(4)));
    }
    // Name order here follows character codes, so "B.RD2" comes before "a.rd2". ListRunFiles
    // returns the same order, and with one file per run RunsListedOnceText has nothing to report.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"B.RD2", "a.rd2", "c.Rd2"}));
    std::vector<QString> listed;
    for (const FilePaths::ListedFile& f : ListRunFiles(dir.path())) listed.push_back(f.fileName);
    EXPECT_EQ(listed, (std::vector<QString>{"B.RD2", "a.rd2", "c.Rd2"}));
    EXPECT_TRUE(RunsListedOnceText(dir.path(), ListRunFiles(dir.path())).isEmpty());

    // A missing run is named as before; the messages name the file on disk.
    ASSERT_TRUE(WriteAll(dir.file(QStringLiteral("d.RD2")), "short"));
    // d.RD2 is too short to be a run file, so its read error names that spelling. e has no file at
    // all and gets the plain Missing Run File message.
    RunHeader h;
    EXPECT_FALSE(ReadRunFile(h, dir.path(), QStringLiteral("d"), false));
    EXPECT_TRUE(prompts.LastText().startsWith("The run file \"" + dir.file("d.RD2") + "\" cannot be read"))
        << prompts.LastText().toStdString();
    EXPECT_FALSE(ReadRunFile(h, dir.path(), QStringLiteral("e"), false));
    EXPECT_EQ(prompts.LastText(), "Missing Run File: e");

    // Deleting by stem removes each file under its own spelling and leaves only d.RD2.
    for (const QString& f : files) EXPECT_TRUE(DeleteRunFile(dir.path(), f.left(1)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"d.RD2"});
}

// Where both spellings are there, the run is listed once, "x.rd2" opens,
// and the list's words say so.
TEST_F(RunFile, BothSpellingsAreListedOnceAndTheExactOneOpens) {
    // x.rd2 is a sound run and x.RD2 is junk; y has two junk spellings and no lowercase one. The
    // list holds one entry per run, and x resolves to x.rd2 and opens. The text names, for each
    // run, the file that opens and the one not used.
    MakeRun(1, 1);
    ASSERT_TRUE(WriteRunFile(dir.path(), QStringLiteral("x")));
    ASSERT_TRUE(WriteAll(dir.file(QStringLiteral("x.RD2")), "another run"));
    ASSERT_TRUE(WriteAll(dir.file(QStringLiteral("y.Rd2")), "y"));
    ASSERT_TRUE(WriteAll(dir.file(QStringLiteral("y.RD2")), "y"));
    const auto listed = ListRunFiles(dir.path());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].stem, "x");
    EXPECT_EQ(RunFilePath(dir.path(), QStringLiteral("x")), dir.file(QStringLiteral("x.rd2")));
    RunHeader h;
    EXPECT_TRUE(ReadRunFile(h, dir.path(), QStringLiteral("x"), false));
    EXPECT_EQ(RunsListedOnceText(dir.path(), listed),
              "The folder \"" + dir.path() +
                  "\" holds more than one file for some runs, their names differing only in the "
                  "letter case of the extension. Each run is listed once:\n"
                  "\"x\" opens \"x.rd2\"; \"x.RD2\" is not used.\n"
                  "\"y\" opens \"y.RD2\"; \"y.Rd2\" is not used.");
}

}  // namespace
