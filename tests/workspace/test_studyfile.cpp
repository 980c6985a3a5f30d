// The study file: saving, loading, summaries, new studies and damaged files.

#include "platform/Environment.h"
#include "platform/Prompts.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"
#include "workspace/StudyFile.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

using namespace TestSupport;
using namespace modMain;

namespace {

// Fixture for the study file tests: it clears the shared modMain study state and the Environment
// overrides before and after each test, so the globals Study, StudyRuns and StudyRunNames never
// leak between tests.
class StudyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        Environment::ResetOverrides();
        // A fixed clock makes the CreatedDate that NewStudy stamps predictable; the 10:30 time of
        // day is dropped, as the check in NewStudyClearsOnlyWhatItOwns shows.
        Environment::Override().now = QDateTime(QDate(2024, 3, 15), QTime(10, 30));
        ASSERT_TRUE(tmp.ok());
    }
    void TearDown() override {
        ResetState();
        Environment::ResetOverrides();
    }

    // An open study of two runs, as the main window would leave it.
    void MakeTwoRunStudy() {
        // NewStudy first, so the header starts from its defaults and only the fields set below
        // differ from a fresh study.
        NewStudy();
        Study.StudyName.Assign(QStringLiteral("Main St AM"));
        Study.StudyNotes.Assign(QStringLiteral("peak hour"));
        Study.StreetName.Assign(QStringLiteral("Main St"));
        Study.Direction = 2;
        Study.CriticalLane = 1;
        Study.StudyAvgDelay = 12.0f;
        Study.StudyLOS.Assign(QStringLiteral("B"));
        Study.NumRuns = 2;
        // StudyRuns is used from index 1: slot 0 stays an empty entry, so two runs need a size of
        // 3, matching the NumRuns of 2 set just above.
        StudyRuns.resize(3);
        StudyRuns[1].RunFileName.Assign(QStringLiteral("RUN A"));
        StudyRuns[1].ContDelayStart = 100;
        StudyRuns[1].ContDelayEnd = 900;
        StudyRuns[1].ControlDelay = 14;
        StudyRuns[1].LOSGrade.Assign(QStringLiteral("B"));
        // The trailing blanks here are what the load trims off when it fills StudyRunNames.
        StudyRuns[2].RunFileName.Assign(QStringLiteral("RUN B   "));
        StudyRuns[2].IdealSpeed = 35;
        StudyRuns[2].StopDelay = 4;
    }

    // Builds a raw study file: a header announcing numRuns, then entriesPresent entries named R1,
    // R2 and so on, then extra zero bytes; the count and the entries are independent, so damaged
    // files can be made, e.g. StudyBytes(3, 2) announces three runs but holds 320 + 2 * 128 bytes.
    QByteArray StudyBytes(int numRuns, int entriesPresent, int extra = 0) {
        StudyHeader h;
        h.Version = 1;
        h.StudyName.Assign(QStringLiteral("Damaged"));
        // The count is 16 bits, so the tests' extremes -32768 and 32767 pass through unchanged.
        h.NumRuns = static_cast<std::int16_t>(numRuns);
        QByteArray b(static_cast<int>(StudyHeader::kSize + StudyRunEntry::kSize * entriesPresent) +
                         extra,
                     '\0');
        auto* p = reinterpret_cast<unsigned char*>(b.data());
        h.Write(p);
        for (int i = 0; i < entriesPresent; ++i) {
            StudyRunEntry e;
            e.RunFileName.Assign(QStringLiteral("R%1").arg(i + 1));
            // Entry i sits right after the header at i entry sizes, so entry 0 of the file becomes
            // run 1 when loaded.
            e.Write(p + StudyHeader::kSize + StudyRunEntry::kSize * i);
        }
        return b;
    }

    TempFolder tmp;
    Prompts::ScriptedPrompts prompts;
};

}  // namespace

TEST_F(StudyFileTest, SaveThenLoadGivesTheStudyBack) {
    MakeTwoRunStudy();
    // The expected header is the open study with Version 1, since the save writes that version
    // whatever Study held.
    const StudyHeader savedHeader = [] { StudyHeader h = Study; h.Version = 1; return h; }();
    const auto savedRuns = StudyRuns;
    ASSERT_TRUE(SaveStudy(tmp.path(), QStringLiteral("Main St AM")));
    const QByteArray bytes = ReadAll(tmp.file(QStringLiteral("Main St AM.ld2")));
    // Only the announced runs are written, not the unused slot 0: 320 header bytes plus 2 entries
    // of 128 gives 576.
    ASSERT_EQ(bytes.size(), 320 + 2 * 128);
    EXPECT_EQ(bytes[0], '\x01');  // Version written as 1
    EXPECT_EQ(bytes[1], '\x00');
    EXPECT_EQ(bytes.mid(320, 5), QByteArray("RUN A"));

    ResetState();
    // Stale values set before the load, so the checks below prove the load replaces StudyRunNames
    // and clears StudyChanged.
    StudyChanged = true;
    StudyRunNames = {QString(), QStringLiteral("old")};
    ASSERT_TRUE(LoadStudy(tmp.path(), QStringLiteral("Main St AM")));
    EXPECT_EQ(Study, savedHeader);
    ASSERT_EQ(StudyRuns.size(), 3u);
    EXPECT_EQ(StudyRuns[1], savedRuns[1]);
    EXPECT_EQ(StudyRuns[2], savedRuns[2]);
    ASSERT_EQ(StudyRunNames.size(), 3u);
    EXPECT_EQ(StudyRunNames[1], QStringLiteral("RUN A"));
    EXPECT_EQ(StudyRunNames[2], QStringLiteral("RUN B"));  // trailing blanks removed
    EXPECT_FALSE(StudyChanged);
    EXPECT_TRUE(StudyLoadedFlag);
    EXPECT_EQ(prompts.log.size(), 0u);
}

TEST_F(StudyFileTest, StudyWithoutRunsIsJustItsHeader) {
    NewStudy();
    ASSERT_TRUE(SaveStudy(tmp.path(), QStringLiteral("Empty")));
    EXPECT_EQ(ReadAll(tmp.file(QStringLiteral("Empty.ld2"))).size(), 320);
    ASSERT_TRUE(LoadStudy(tmp.path(), QStringLiteral("Empty")));
    // A study with no runs still loads with the unused slot 0, so both lists hold one element.
    EXPECT_EQ(StudyRuns.size(), 1u);
    EXPECT_EQ(StudyRunNames.size(), 1u);
}

TEST_F(StudyFileTest, SavingOverALongerStudyLeavesExactlyTheNewLength) {
    // The old file holds five entries, 320 + 5 * 128 = 960 bytes; the save of two runs must cut it
    // to 576 rather than leave old entries behind.
    ASSERT_TRUE(WriteAll(tmp.file(QStringLiteral("S.ld2")), StudyBytes(5, 5)));
    MakeTwoRunStudy();
    ASSERT_TRUE(SaveStudy(tmp.path(), QStringLiteral("S")));
    EXPECT_EQ(ReadAll(tmp.file(QStringLiteral("S.ld2"))).size(), 320 + 2 * 128);
}

TEST_F(StudyFileTest, RefusedSavesWriteNothingAndKeepTheOldFile) {
    const QByteArray old = StudyBytes(1, 1);
    ASSERT_TRUE(WriteAll(tmp.file(QStringLiteral("S.ld2")), old));
    ASSERT_TRUE(WriteAll(tmp.file(QStringLiteral("plainfile")), "x"));
    MakeTwoRunStudy();
    EXPECT_FALSE(SaveStudy(tmp.path(), QString()));                        // no name
    EXPECT_FALSE(SaveStudy(tmp.path(), QStringLiteral("../S")));           // leaves its folder
    // The folder path runs through a regular file, so no file can be created inside it.
    EXPECT_FALSE(SaveStudy(tmp.file(QStringLiteral("plainfile/")), QStringLiteral("S")));  // no folder
    // Three runs announced while StudyRuns holds entries only at 1 and 2: the save refuses rather
    // than read past the list.
    Study.NumRuns = 3;  // more runs announced than the study holds
    EXPECT_FALSE(SaveStudy(tmp.path(), QStringLiteral("S")));
    EXPECT_EQ(ReadAll(tmp.file(QStringLiteral("S.ld2"))), old);
    // The empty name must not have produced a file made of the extension alone.
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral(".ld2"))));
    EXPECT_EQ(prompts.log.size(), 0u);  // the callers report a failed save
}

TEST_F(StudyFileTest, NewStudyClearsOnlyWhatItOwns) {
    MakeTwoRunStudy();
    StudyRunNames = {QString(), QStringLiteral("RUN A"), QStringLiteral("RUN B")};
    StudyChanged = true;
    StudyLoadedFlag = false;
    CurrentStudyGroupPath = QStringLiteral("/data/SG/North/");
    CurrentStudyName = QStringLiteral("Main St AM");
    NewStudy();
    EXPECT_EQ(Study.StudyName.Value(), QString(32, QLatin1Char(' ')));
    EXPECT_EQ(Study.StudyNotes.Value(), QString(128, QLatin1Char(' ')));
    EXPECT_EQ(Study.CreatedDate, 45366.0);  // 15 March 2024, no time of day
    EXPECT_EQ(Study.NumRuns, 0);
    EXPECT_EQ(Study.Direction, -1);
    EXPECT_EQ(Study.CriticalLane, -1);
    EXPECT_EQ(Study.StreetName.Trimmed(), QStringLiteral("Main St"));  // kept
    EXPECT_EQ(Study.StudyLOS.Value(), QStringLiteral("B"));             // kept
    ASSERT_EQ(StudyRuns.size(), 1u);
    EXPECT_EQ(StudyRuns[0], StudyRunEntry{});
    EXPECT_EQ(StudyRunNames.size(), 3u);  // not touched
    EXPECT_TRUE(StudyChanged);            // not touched
    EXPECT_TRUE(StudyLoadedFlag);
    EXPECT_EQ(CurrentStudyGroupPath, QStringLiteral("/data/SG/North/"));
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Main St AM"));
}

// After ResetState no study group is current, so NewStudy falls back on the root folder from the
// settings, with the leading blanks of the stored field dropped.
TEST_F(StudyFileTest, NewStudyWithoutAGroupTakesTheRootFromTheSettings) {
    Prefs.StudyGroupRootPath.Assign(QStringLiteral("  /data/SG/"));
    CurrentStudyName = QStringLiteral("left over");
    NewStudy();
    EXPECT_EQ(CurrentStudyGroupPath, QStringLiteral("/data/SG/"));
    EXPECT_EQ(CurrentStudyName, QString());
}

// A missing study gives only a beep, not a message box, and the fresh study keeps the name the
// caller asked for.
TEST_F(StudyFileTest, MissingStudyBeepsAndStartsANewOneUnderTheCallersName) {
    MakeTwoRunStudy();
    CurrentStudyGroupPath = tmp.path();
    CurrentStudyName = QStringLiteral("Gone");
    EXPECT_FALSE(LoadStudy(tmp.path(), QStringLiteral("Gone")));
    EXPECT_EQ(prompts.Beeps(), 1);
    EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), 0);
    EXPECT_EQ(Study.NumRuns, 0);
    EXPECT_EQ(StudyRuns.size(), 1u);
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Gone"));
    // A folder named like a study file is no study file.
    ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("Dir.ld2"))));
    // Opening a folder as a study fails the same way as a missing file, so the beep count rises to
    // two.
    EXPECT_FALSE(LoadStudy(tmp.path(), QStringLiteral("Dir")));
    EXPECT_EQ(prompts.Beeps(), 2);
}

TEST_F(StudyFileTest, LongerFileIsReadAsAnnounced) {
    // The file announces two runs but holds three entries and 17 more bytes: only the announced
    // two are read, so the names hold slot 0 plus R1 and R2.
    ASSERT_TRUE(WriteAll(tmp.file(QStringLiteral("Long.ld2")), StudyBytes(2, 3, 17)));
    ASSERT_TRUE(LoadStudy(tmp.path(), QStringLiteral("Long")));
    EXPECT_EQ(Study.NumRuns, 2);
    ASSERT_EQ(StudyRunNames.size(), 3u);
    EXPECT_EQ(StudyRunNames[2], QStringLiteral("R2"));
}

TEST_F(StudyFileTest, DamagedStudyFilesAreRefusedAndLeftAlone) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"header cut short", StudyBytes(0, 0).left(319)},
        {"fewer entries than announced", StudyBytes(3, 2)},
        {"last entry cut short", StudyBytes(2, 2).left(320 + 128 + 100)},
        {"negative run count", StudyBytes(-1, 1)},
        {"count with the top bit set", StudyBytes(-32768, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = tmp.file(QStringLiteral("Bad.ld2"));
        ASSERT_TRUE(WriteAll(path, c.bytes));

        prompts.log.clear();
        // Each case starts from an open two-run study, so the checks below show that a refused
        // load replaces it.
        MakeTwoRunStudy();
        CurrentStudyGroupPath = tmp.path();
        CurrentStudyName = QStringLiteral("Bad");
        StudyChanged = true;
        EXPECT_FALSE(LoadStudy(tmp.path(), QStringLiteral("Bad")));
        // A damaged file, unlike a missing one, gets exactly one message box, and its text names
        // the path.
        ASSERT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1);
        EXPECT_TRUE(prompts.LastText().contains(path));
        // A new unnamed study replaces the old one, so no later save can
        // write over the refused file.
        EXPECT_EQ(CurrentStudyName, QStringLiteral("blank"));
        EXPECT_EQ(Study.NumRuns, 0);
        EXPECT_EQ(StudyRuns.size(), 1u);

        // The summary reader refuses the same file with a second message and leaves its outputs as
        // they were: the count 7 and the single name.
        StudyHeader header;
        header.NumRuns = 7;
        std::vector<QString> names{QStringLiteral("keep")};
        EXPECT_FALSE(ReadStudySummary(tmp.path(), QStringLiteral("Bad"), header, names));
        EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), 2);
        EXPECT_EQ(header.NumRuns, 7);
        EXPECT_EQ(names, std::vector<QString>{QStringLiteral("keep")});

        EXPECT_EQ(ReadAll(path), c.bytes);  // never touched
        // The replacing study has no file name, so a save with an empty name is refused and the
        // damaged file stays as read above.
        EXPECT_FALSE(SaveStudy(tmp.path(), QString()));
    }
}

TEST_F(StudyFileTest, SummaryListsRunNamesWithoutTouchingTheOpenStudy) {
    MakeTwoRunStudy();
    // Names in the summary are the first 32 characters, then trimmed: two leading blanks plus 30
    // characters make 32, so the summary shows the 30 without the cut-off tail.
    StudyRuns[1].RunFileName.Assign(QStringLiteral("  A run name that is longer than thirty-two"));
    ASSERT_TRUE(SaveStudy(tmp.path(), QStringLiteral("Sum")));
    const StudyHeader open = Study;
    const auto openRuns = StudyRuns;

    StudyHeader header;
    std::vector<QString> names;
    ASSERT_TRUE(ReadStudySummary(tmp.path(), QStringLiteral("Sum"), header, names));
    EXPECT_EQ(header.NumRuns, 2);
    EXPECT_EQ(header.StudyNotes.Trimmed(), QStringLiteral("peak hour"));
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], QStringLiteral("A run name that is longer than"));  // first 32, trimmed
    EXPECT_EQ(names[2], QStringLiteral("RUN B"));
    EXPECT_EQ(Study, open);
    EXPECT_EQ(StudyRuns, openRuns);

    // Missing: a beep, and nothing changes.
    EXPECT_FALSE(ReadStudySummary(tmp.path(), QStringLiteral("None"), header, names));
    EXPECT_EQ(prompts.Beeps(), 1);
    EXPECT_EQ(header.NumRuns, 2);
    EXPECT_EQ(names.size(), 3u);
}

// The bytes entries answer with a status and stay silent; the path reader
// gives the same answer for the same bytes on disk. Neither touches the open
// study, nor what it was given to fill, unless the file is whole.
TEST_F(StudyFileTest, DamagedHeadersFedAsBytes) {
    // Makes a file with no runs announced and the given number of entries, reads its header back,
    // applies the change and writes it in place, so only the changed header fields differ from
    // StudyBytes.
    const auto withHeader = [&](auto change, int entriesPresent) {
        QByteArray b = StudyBytes(0, entriesPresent);
        StudyHeader h;
        h.Read(reinterpret_cast<const unsigned char*>(b.constData()));
        change(h);
        h.Write(reinterpret_cast<unsigned char*>(b.data()));
        return b;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One run announced with one entry present, but with a NaN date, an infinite delay and the
    // smallest and largest 16-bit codes.
    const QByteArray oddNumbers = withHeader(
        [&](StudyHeader& h) {
            h.NumRuns = 1;
            h.CreatedDate = nan;
            h.StudyAvgDelay = std::numeric_limits<float>::infinity();
            h.Direction = -32768;
            h.CriticalLane = 32767;
        },
        1);
    using S = StudyReadStatus;
    struct Case {
        const char* what;
        QByteArray bytes;
        S status;
        int runs;  // entries read, for Ok
    };
    // The lengths 42 and 43 cut just before and inside the two-byte run count; 32767 is a valid
    // count with too few entries, so it reads as RunsShort, while any negative count is
    // BadRunCount.
    const Case cases[] = {
        {"no bytes", QByteArray(), S::HeaderShort, 0},
        {"cut before the run count", StudyBytes(0, 0).left(42), S::HeaderShort, 0},
        {"cut inside the run count", StudyBytes(0, 0).left(43), S::HeaderShort, 0},
        {"header one byte short", StudyBytes(0, 0).left(319), S::HeaderShort, 0},
        {"header alone, no runs", StudyBytes(0, 0), S::Ok, 0},
        {"header alone, one run announced", StudyBytes(1, 0), S::RunsShort, 0},
        {"fewer entries than announced", StudyBytes(3, 2), S::RunsShort, 0},
        {"last entry one byte short", StudyBytes(2, 2).left(320 + 2 * 128 - 1), S::RunsShort, 0},
        {"largest count, two entries", StudyBytes(32767, 2), S::RunsShort, 0},
        {"count -1", StudyBytes(-1, 1), S::BadRunCount, 0},
        {"count with the top bit set", StudyBytes(-32768, 3), S::BadRunCount, 0},
        {"entries after the announced ones", StudyBytes(1, 3, 5), S::Ok, 1},
        {"NaN date, infinite delay, extreme codes", oddNumbers, S::Ok, 1},
    };
    const QString path = tmp.file(QStringLiteral("Bytes.ld2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeTwoRunStudy();
        const StudyHeader openStudy = Study;
        const auto openRuns = StudyRuns;

        // Pre-filled with a count of 9 and two entries, so a refused parse can be seen to leave it
        // alone.
        StudyImage image;
        image.header.NumRuns = 9;
        image.entries.resize(2);
        EXPECT_EQ(ParseStudyFile(c.bytes, image), c.status);
        StudyHeader header;
        header.NumRuns = 7;
        std::vector<QString> names{QStringLiteral("keep")};
        EXPECT_EQ(ParseStudySummary(c.bytes, header, names), c.status);
        ASSERT_TRUE(WriteAll(path, c.bytes));
        StudyImage fromDisk;
        // The folder-and-name reader must give the same status as the byte parsers for the same
        // bytes.
        EXPECT_EQ(ReadStudyFile(tmp.path(), QStringLiteral("Bytes"), fromDisk), c.status);
        EXPECT_EQ(ReadAll(path), c.bytes);

        EXPECT_EQ(Study, openStudy);
        EXPECT_EQ(StudyRuns, openRuns);
        EXPECT_EQ(prompts.log.size(), 0u);
        if (c.status != S::Ok) {
            EXPECT_EQ(image.header.NumRuns, 9);
            EXPECT_EQ(image.entries.size(), 2u);
            EXPECT_EQ(header.NumRuns, 7);
            EXPECT_EQ(names, std::vector<QString>{QStringLiteral("keep")});
            EXPECT_EQ(StudyReadStatusText(c.status, path),
                      "The study file \"" + path +
                          "\" is damaged or incomplete and cannot be opened. The file was left "
                          "as it is.");
            continue;
        }
        // The entries and names hold slot 0 as well as the runs read, so one more than the runs.
        const auto n = static_cast<std::size_t>(c.runs) + 1;
        ASSERT_EQ(image.entries.size(), n);
        EXPECT_EQ(names.size(), n);
        // Numbers are taken as they stand, never mended: the study builds
        // back into the bytes it came from.
        const QByteArray announced = c.bytes.left(320 + 128 * c.runs);
        EXPECT_EQ(BuildStudyFile(image.header, image.entries), announced);
        EXPECT_EQ(BuildStudyFile(fromDisk.header, fromDisk.entries), announced);
    }
    StudyImage odd;
    ASSERT_EQ(ParseStudyFile(oddNumbers, odd), S::Ok);
    EXPECT_TRUE(std::isnan(odd.header.CreatedDate));
    EXPECT_TRUE(std::isinf(odd.header.StudyAvgDelay));
    EXPECT_EQ(odd.header.Direction, -32768);
}

// The path reader reports NotFound for a missing file, a folder, or a name that leaves its folder,
// and HeaderShort for a 5-byte file; all of this without any prompt.
TEST_F(StudyFileTest, ReadersTellMissingFromDamaged) {
    struct Case {
        const char* what;
        QString folder, name;
        StudyReadStatus status;
    };
    ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("Dir.ld2"))));
    ASSERT_TRUE(WriteAll(tmp.file(QStringLiteral("Short.ld2")), "short"));
    const Case cases[] = {
        {"no such file", tmp.path(), QStringLiteral("Gone"), StudyReadStatus::NotFound},
        {"a folder named like a study", tmp.path(), QStringLiteral("Dir"), StudyReadStatus::NotFound},
        {"a name that leaves its folder", tmp.path(), QStringLiteral("../x"), StudyReadStatus::NotFound},
        {"a short file", tmp.path(), QStringLiteral("Short"), StudyReadStatus::HeaderShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StudyImage image;
        EXPECT_EQ(ReadStudyFile(c.folder, c.name, image), c.status);
    }
    EXPECT_EQ(prompts.log.size(), 0u);
}

TEST_F(StudyFileTest, FailedSavesSayWhy) {
    using S = StudySaveStatus;
    struct Case {
        const char* what;
        QString folder, name;
        int runsAnnounced;
        S status;
        QString words;
    };
    const Case cases[] = {
        {"a name that leaves its folder", tmp.path(), QStringLiteral("../S"), 2, S::BadName,
         QStringLiteral("the name cannot be used")},
        {"more runs announced than held", tmp.path(), QStringLiteral("S"), 3, S::RunsDamaged,
         QStringLiteral("its list of runs is damaged")},
        {"a negative run count", tmp.path(), QStringLiteral("S"), -1, S::RunsDamaged,
         QStringLiteral("its list of runs is damaged")},
        {"a folder that does not exist", tmp.file(QStringLiteral("none/")), QStringLiteral("S"), 2,
         S::WriteFailed, QString::fromLocal8Bit(std::strerror(ENOENT))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeTwoRunStudy();
        // The case's count overrides the two runs MakeTwoRunStudy announced, so 3 asks for more
        // than StudyRuns holds and -1 makes the count negative.
        Study.NumRuns = static_cast<std::int16_t>(c.runsAnnounced);
        const StudySaveResult saved = SaveStudy(c.folder, c.name);
        EXPECT_EQ(saved.status, c.status);
        EXPECT_EQ(StudySaveText(saved), c.words);
        // No failed save leaves a study file recorded as open.
        EXPECT_TRUE(OpenStudyFile.isEmpty());
    }
    // None of the refused saves left anything in the temporary folder, not even the missing "none"
    // folder.
    EXPECT_EQ(AllEntries(tmp.path()), QStringList{});
    EXPECT_EQ(prompts.log.size(), 0u);
}
