// The dump's rules without a window: the byte filter, the end mark across
// reads, dump file names and the instruction texts.

#include "intake/ZkdDump.h"
#include "tests/common/TestSupport.h"

#include <vector>

using namespace ZkdDump;

// KeepReceived drops every byte below 32 except LF and CR, keeping order; DEL and 0xFF pass. Fed
// all 256 bytes in order, the result starts "\n\r" because LF (10) precedes CR (13).
TEST(ZkdDumpFilter, KeepsBlankUpwardsAndLineEndsOnly) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    QByteArray expected("\n\r");
    for (int b = 32; b < 256; ++b) expected.append(static_cast<char>(b));
    EXPECT_EQ(KeepReceived(all), expected);
    EXPECT_EQ(KeepReceived(QByteArray("\0\t\x1b\x7f\xff", 5)), QByteArray("\x7f\xff"));
    EXPECT_TRUE(KeepReceived(QByteArray("\0\x01\x1f", 3)).isEmpty());
}

// EndMarkWatch counts colons in a row across Feed calls. Twenty in a row are seen however the
// reads split them, and stay seen after later bytes. Any other byte between colons, even a blank,
// restarts the count. Bytes that KeepReceived drops never reach the watch, so they cannot break a
// run.
TEST(ZkdDumpEndMark, FoundWhereverItFallsAcrossReads) {
    const QByteArray c10(10, ':'), c19(19, ':'), c20(20, ':');
    const struct {
        const char* name;
        std::vector<QByteArray> reads;
        bool seen;
    } table[] = {
        {"whole", {c20}, true},
        {"split in two", {"T,1,2\r\n" + c10, c10 + "\r\n"}, true},
        {"one colon per read", std::vector<QByteArray>(20, ":"), true},
        {"followed by many bytes in one read", {"x" + c20 + QByteArray(500, 'y')}, true},
        {"followed by more reads", {c20, QByteArray(100, 'z'), "abc"}, true},
        {"nineteen", {c19}, false},
        {"nineteen, broken, one", {c19 + "x" + ":"}, false},
        {"split and broken by a blank", {c10, " " + c10}, false},
        {"dropped bytes do not break it", {KeepReceived(c10 + QByteArray("\0\t", 2)), c10}, true},
        {"nothing", {}, false},
    };
    for (const auto& row : table) {
        EndMarkWatch watch;
        for (const QByteArray& r : row.reads) watch.Feed(r);
        EXPECT_EQ(watch.Seen(), row.seen) << row.name;
    }
    EndMarkWatch watch;
    watch.Feed(c20);
    // Reset clears both the seen flag and the colon count.
    watch.Reset();
    EXPECT_FALSE(watch.Seen());
    EXPECT_EQ(watch.ColonsInRow(), 0);
}

// NextDumpName raises only the last digit, with 9 written as 10 in its place. So "a-9" gives
// "a-10", but "a-19" gives "a-110", not "a-20".
TEST(ZkdDumpNames, BaseNameAndItsSuccessors) {
    EXPECT_EQ(DumpBaseName(QDate(2008, 6, 23)), "!Tarnvelde-06-23-08-1");
    EXPECT_EQ(DumpBaseName(QDate(2031, 1, 5)), "!Tarnvelde-01-05-31-1");
    const struct { const char* from; const char* to; } table[] = {
        {"a-1", "a-2"}, {"a-9", "a-10"}, {"a-10", "a-11"}, {"a-19", "a-110"}, {"a-110", "a-111"}};
    for (const auto& row : table) EXPECT_EQ(NextDumpName(row.from), row.to) << row.from;
}

// A clash is a .zkd entry of the same name in any letter case. Names are tried along
// NextDumpName's successors, so with -1 to -10 present the answer is -11.
TEST(ZkdDumpNames, UniqueNameSkipsExistingFilesInAnyCase) {
    TestSupport::TempFolder folder;
    const QString base = "!Tarnvelde-06-23-08-1";
    EXPECT_EQ(MakeUniqueDumpName(folder.path(), base), base);

    ASSERT_TRUE(TestSupport::WriteAll(folder.file("!TARNVELDE-06-23-08-1.ZKD"), "x"));
    EXPECT_TRUE(DumpFileExists(folder.path(), base));
    EXPECT_EQ(MakeUniqueDumpName(folder.path(), base), "!Tarnvelde-06-23-08-2");

    for (int n = 2; n <= 10; ++n)
        ASSERT_TRUE(TestSupport::WriteAll(folder.file(QString("!Tarnvelde-06-23-08-%1.zkd").arg(n)), "x"));
    EXPECT_EQ(MakeUniqueDumpName(folder.path(), base), "!Tarnvelde-06-23-08-11");

    // Another extension or a longer name is no clash.
    TestSupport::TempFolder other;
    ASSERT_TRUE(TestSupport::WriteAll(other.file("!Tarnvelde-06-23-08-1.rd2"), "x"));
    ASSERT_TRUE(TestSupport::WriteAll(other.file("!Tarnvelde-06-23-08-12.zkd"), "x"));
    EXPECT_EQ(MakeUniqueDumpName(other.path(), base), base);
}

TEST(ZkdDumpInstructions, TheThreeStates) {
    // The port number and baud rate are filled into the set-up text, and lines end with CR LF.
    EXPECT_EQ(InstructionText(Instructions::SetUp, 3, 19200),
              "Turn on the Velko counter and plug the serial cable into COM3.\r\n"
              "Make sure the baud rate on the counter is set to 19200,\r\n"
              "then press the Begin pushbutton above.");
    EXPECT_EQ(InstructionText(Instructions::Waiting, 3, 19200),
              "Begin dumping the Velko counter by selecting DUMP then\r\n"
              "LOCAL then BEGIN from the counter menu.\r\n"
              "[Click SETUP to change baud rate and/or comm port settings.]");
    EXPECT_EQ(InstructionText(Instructions::Reading, 3, 19200),
              "Reading data from the counter, please wait...");
}
