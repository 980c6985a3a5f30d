// The run event scan, pulse-to-distance, display units and LOS grades.

#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <cmath>
#include <utility>
#include <vector>

using namespace modMain;

namespace {

// One pulse word: pulses, a delay key (bits 8-14) and a node mark (bit 15).
std::int16_t W(int pulses, int key = 0, bool node = false) {
    // The pulse count is masked to its low 8 bits and the key to 7 bits before shifting, so W(300)
    // packs only 44 pulses. W(5, 16) gives 0x1005, and N(4, 12) gives 0x8C04, which is negative as
    // an int16 because bit 15 is its sign bit.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(
        (pulses & 0xFF) | ((key & 0x7F) << 8) | (node ? 0x8000 : 0)));
}
// Shorthand for a word that carries the node mark.
std::int16_t N(int pulses, int key = 0) { return W(pulses, key, true); }

// Fills RunPulses from second 1 on and sets the header fields a builder sets.
void BuildRun(std::int32_t sampleCount, std::int16_t calConstant,
              const std::vector<std::int16_t>& words) {
    // The globals are reset and the header restarts from EmptyRun, so nothing from an earlier test
    // reaches the scan.
    ResetState();
    CurRun = EmptyRun;
    CurRun.SampleCount = sampleCount;
    CurRun.CalConstant = calConstant;
    // Index 0 is a placeholder, so the word for second n sits at RunPulses[n]. Seconds beyond the
    // given words are simply absent from the vector.
    RunPulses.assign(1, 0);
    RunPulses.insert(RunPulses.end(), words.begin(), words.end());
}

// Expected scan results for one run; each case name states the rule that row pins down.
struct ScanCase {
    const char* what;
    std::int32_t sampleCount;
    std::int16_t calConstant;
    std::vector<std::int16_t> words;  // seconds 1.. (may be fewer than sampleCount)
    std::int32_t length;
    // Its size is the expected NumberOfSections, and its entries are raw pulse sums that
    // CalConstant does not convert.
    std::vector<std::int32_t> nodeDist;  // NodeDist(1..NumberOfSections)
    // Delay key presses in order, each at the running count up to and including the press's own
    // second.
    std::vector<std::pair<std::int32_t, int>> events;  // (position, key)
    // Keys whose DelayKeyUsed flag must be -1 and whose name must be the default one.
    std::vector<int> keysUsed;
};

// Traced for "two marks make four nodes": seconds 1 to 4 are scanned, since the last second never
// is. The mark in second 2 closes a section of 1 + 2 = 3 pulses, the mark in second 4 closes one
// of 3 + 4 = 7, and an empty closing section follows. So sections number marks + 2, and Length is
// 10. With CalConstant 1500, 3 pulses give 4.5, which rounds to the even 4.
const std::vector<ScanCase> kScanCases = {
    {"no node marks", 4, 1000, {W(10), W(20), W(30), W(40)}, 60, {0, 60}, {}, {}},
    {"node mark in the first second", 4, 1000, {N(5), W(7), W(8), W(99)}, 20, {0, 5, 15}, {}, {}},
    {"two marks make four nodes", 5, 1000, {W(1), N(2), W(3), N(4), W(200)}, 10,
     {0, 3, 7, 0}, {}, {}},
    {"mark and pulses in the last second count nowhere", 3, 1000, {W(10), W(20), N(50)}, 30,
     {0, 30}, {}, {}},
    {"node mark with key bits is a node only", 3, 1000, {N(4, 12), W(6), W(0)}, 10, {0, 4, 6},
     {}, {}},
    {"keys 1 to 32 count, 0 and 33 to 127 do not", 7, 1000,
     {W(3, 2), W(4, 32), W(5, 33), W(6, 127), W(7, 1), W(8, 0), W(9, 5)}, 33, {0, 33},
     {{3, 2}, {7, 32}, {25, 1}}, {1, 2, 32}},
    {"a key press position includes its own second", 3, 1000, {W(10), W(5, 16), W(1)}, 15,
     {0, 15}, {{15, 16}}, {16}},
    {"SampleCount 0 scans second 1", 0, 1000, {W(9, 16)}, 9, {0, 9}, {{9, 16}}, {16}},
    {"SampleCount 1 scans second 1", 1, 1000, {N(12)}, 12, {0, 12, 0}, {}, {}},
    {"CalConstant 1500 rounds halves to even", 4, 1500, {W(1), W(1), W(1), W(0)}, 4, {0, 3},
     {}, {}},
    {"CalConstant 1234", 8, 1234, {W(1), W(1), W(1), W(1), W(1), W(1), W(1), W(0)}, 9, {0, 7},
     {}, {}},
    {"CalConstant 0 gives no length", 3, 0, {W(100), W(100), W(0)}, 0, {0, 200}, {}, {}},
    {"seconds past the end of RunPulses read as 0", 10, 1000, {W(10), N(20), W(30, 3)}, 60,
     {0, 30, 30}, {{60, 3}}, {3}},
    {"no samples at all", 0, 1000, {}, 0, {0, 0}, {}, {}},
};

class ScanTable : public ::testing::TestWithParam<ScanCase> {};

// Checks every field the scan derives, including the unused tails of the node and event tables,
// which must stay 0 as EmptyRun left them.
TEST_P(ScanTable, DerivesEverySummaryField) {
    const ScanCase& c = GetParam();
    BuildRun(c.sampleCount, c.calConstant, c.words);
    ScanRunEvents();

    EXPECT_EQ(CurRun.Length, c.length);
    // Duration is SampleCount narrowed to 16 bits.
    EXPECT_EQ(CurRun.Duration, static_cast<std::int16_t>(c.sampleCount));
    // ASSERT stops the test here, so the per-node checks below never run against a wrong section
    // count.
    ASSERT_EQ(CurRun.NumberOfSections, static_cast<std::int16_t>(c.nodeDist.size()));
    for (std::size_t n = 1; n <= c.nodeDist.size(); ++n)
        EXPECT_EQ(CurRun.NodeDist[n], c.nodeDist[n - 1]) << "node " << n;
    // Node entries past the last section, up to 64, must still be zero.
    for (std::size_t n = c.nodeDist.size() + 1; n <= 64; ++n)
        EXPECT_EQ(CurRun.NodeDist[n], 0) << "node " << n;

    ASSERT_EQ(CurRun.DelayEventCount, static_cast<std::int16_t>(c.events.size()));
    // All 32 event slots are checked: used slots against the case, the rest for 0.
    for (std::size_t j = 1; j <= 32; ++j) {
        if (j <= c.events.size()) {
            EXPECT_EQ(CurRun.DelayEventPos[j], c.events[j - 1].first) << "event " << j;
            EXPECT_EQ(CurRun.DelayEventKey[j], c.events[j - 1].second) << "event " << j;
        } else {
            EXPECT_EQ(CurRun.DelayEventPos[j], 0) << "event " << j;
            EXPECT_EQ(CurRun.DelayEventKey[j], 0) << "event " << j;
        }
    }
    for (int k = 1; k <= 32; ++k) {
        const bool used = std::find(c.keysUsed.begin(), c.keysUsed.end(), k) != c.keysUsed.end();
        // A used key's flag is -1 and an unused one 0. Names are stored padded with spaces to 32
        // characters, and they are blank for unused keys.
        EXPECT_EQ(CurRun.DelayKeyUsed[k], used ? -1 : 0) << "key " << k;
        const QString name = used ? DefaultDelayKeyName(k) : QString();
        EXPECT_EQ(CurRun.DelayKeyName[k].Value(), name.leftJustified(32, QLatin1Char(' ')))
            << "key " << k;
    }
}

// The what strings hold spaces, which gtest parameter names may not contain, so cases are named by
// their index.
INSTANTIATE_TEST_SUITE_P(Runs, ScanTable, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Forty one-pulse seconds carry keys alternating 12 (odd p) and 13 (even p), so press p lies at
// position p. The count stops at 32. Slots 1 to 31 keep presses 1 to 31, and each later press
// overwrites slot 32, ending with press 40 under key 13.
TEST(ScanRunEvents, PressesAfterThe32ndOverwriteEntry32) {
    std::vector<std::int16_t> words;
    for (int p = 1; p <= 40; ++p) words.push_back(W(1, p % 2 ? 12 : 13));
    words.push_back(W(0));  // the unscanned last second
    BuildRun(41, 1000, words);
    ScanRunEvents();
    EXPECT_EQ(CurRun.DelayEventCount, 32);
    EXPECT_EQ(CurRun.DelayEventPos[31], 31);
    EXPECT_EQ(CurRun.DelayEventKey[31], 12);
    EXPECT_EQ(CurRun.DelayEventPos[32], 40);  // the 40th press
    EXPECT_EQ(CurRun.DelayEventKey[32], 13);
    EXPECT_EQ(CurRun.DelayKeyUsed[12], -1);
    EXPECT_EQ(CurRun.DelayKeyUsed[13], -1);
    EXPECT_EQ(CurRun.DelayKeyName[13].Trimmed(), QStringLiteral("Peds"));
}

// Each mark m carries m % 200 + 1 pulses, which is m + 1 here. The marks are followed by one
// 5-pulse second and the unscanned last second. With 62 marks, node 1 is the start, nodes 2 to 63
// come from marks and node 64 is the closing section. With 63 or 70 marks the table is full before
// the closing section.
TEST(ScanRunEvents, NodeTableStopsAt64Nodes) {
    for (int marks : {62, 63, 70}) {
        std::vector<std::int16_t> words;
        for (int m = 1; m <= marks; ++m) words.push_back(N(m % 200 + 1));
        words.push_back(W(5));
        words.push_back(W(0));
        BuildRun(static_cast<std::int32_t>(words.size()), 1000, words);
        ScanRunEvents();
        SCOPED_TRACE(marks);
        EXPECT_EQ(CurRun.NumberOfSections, 64);
        std::int32_t all = 5;
        for (int m = 1; m <= marks; ++m) all += m % 200 + 1;
        EXPECT_EQ(CurRun.Length, all);  // every pulse counts in the length
        // Node n holds the pulses of mark n - 1, up to node 64.
        for (int n = 2; n <= 64 && n - 1 <= marks; ++n)
            EXPECT_EQ(CurRun.NodeDist[n], (n - 1) % 200 + 1) << "node " << n;
        if (marks == 62) { EXPECT_EQ(CurRun.NodeDist[64], 5); }  // the closing section
        // Nothing spills past the 64th entry.
        EXPECT_EQ(CurRun.NodeDist[65], 0);
    }
}

// Fills slots the scan must leave alone: an event slot beyond the new count, node entries 0 and
// 40, a node name and the notes. It also fills slots the scan must clear: node entry 20 and the
// used flag of a key this run never presses.
TEST(ScanRunEvents, ClearsOnlyWhatItWrites) {
    BuildRun(3, 1000, {W(1, 2), W(1), W(0)});
    CurRun.DelayEventPos[5] = 77;
    CurRun.DelayEventKey[5] = 9;
    CurRun.NodeDist[0] = 11;
    CurRun.NodeDist[20] = 12;  // cleared: entries 1 to 32
    CurRun.NodeDist[40] = 13;  // kept
    CurRun.NodeName[3].Assign(QStringLiteral("Elm St"));
    CurRun.DelayKeyUsed[30] = -1;
    CurRun.Notes.Assign(QStringLiteral("kept"));
    ScanRunEvents();
    EXPECT_EQ(CurRun.DelayEventCount, 1);
    EXPECT_EQ(CurRun.DelayEventPos[5], 77);
    EXPECT_EQ(CurRun.DelayEventKey[5], 9);
    EXPECT_EQ(CurRun.NodeDist[0], 11);
    EXPECT_EQ(CurRun.NodeDist[20], 0);
    EXPECT_EQ(CurRun.NodeDist[40], 13);
    EXPECT_EQ(CurRun.NodeName[3].Trimmed(), QStringLiteral("Elm St"));
    EXPECT_EQ(CurRun.DelayKeyUsed[30], 0);
    EXPECT_EQ(CurRun.Notes.Trimmed(), QStringLiteral("kept"));
    // The scan leaves Version as EmptyRun set it.
    EXPECT_EQ(CurRun.Version, 0);
}

// 32767, the largest int16, comes back whole through the 32-bit out parameter.
TEST(ScanRunEvents, GetSampleCountGivesTheHeaderCount) {
    ResetState();
    CurRun.SampleCount = 32767;
    std::int32_t n = -1;
    GetSampleCount(n);
    EXPECT_EQ(n, 32767);
}

// Distance is pulses times CalConstant / 1000, rounded half to even. 3 x 1.5 = 4.5 gives 4, 5 x
// 1.5 = 7.5 gives 8, and 7 x 1.234 = 8.638 gives 9. A zero constant gives 0, and a negative one
// gives a negative distance.
TEST(Units, PulsesToDistance) {
    struct C { std::int32_t pulses; std::int16_t cal; std::int32_t feet; };
    for (const C& c : std::vector<C>{{3, 1500, 4}, {5, 1500, 8}, {7, 1234, 9}, {1000, 1234, 1234},
                                      {12345, 1000, 12345}, {99, 0, 0}, {0, 1500, 0},
                                      {10, -1000, -10}})
        EXPECT_EQ(PulsesToDistance(c.pulses, c.cal), c.feet) << c.pulses << " x " << c.cal;
    // The factor is rounded to single precision before it is applied.
    EXPECT_EQ(static_cast<double>(static_cast<float>(1234 / 1000.0)), 1.2339999675750732);
}

// Only MetricUnits == -1 converts. The metric results match feet x 0.3048 rounded half to even:
// 625 ft (190.5 m) goes to 190 and 1875 ft (571.5 m) to 572. In feet the value is only rounded the
// same way, 2.5 to 2 and 3.5 to 4.
TEST(Units, FeetToUnits) {
    ResetState();
    Prefs.MetricUnits = -1;
    for (auto [feet, metres] : std::vector<std::pair<double, std::int32_t>>{
             {1, 0}, {2, 1}, {625, 190}, {1875, 572}, {1000, 305}})
        EXPECT_EQ(FeetToUnits(feet), metres) << feet;
    Prefs.MetricUnits = 0;
    EXPECT_EQ(FeetToUnits(2.5), 2);
    EXPECT_EQ(FeetToUnits(3.5), 4);
    EXPECT_EQ(FeetToUnits(1000), 1000);
    Prefs.MetricUnits = 1;  // only -1 counts as metric
    EXPECT_EQ(FeetToUnits(1000), 1000);
}

// Metric speed is mph times 1.609, computed in double and returned as float, hence the exact
// comparison with the cast product. In feet mode the input comes back unchanged as a float.
TEST(Units, MphToUnits) {
    ResetState();
    Prefs.MetricUnits = -1;
    EXPECT_EQ(MphToUnits(30), static_cast<float>(30 * 1.609));
    EXPECT_FLOAT_EQ(MphToUnits(30), 48.27f);
    Prefs.MetricUnits = 0;
    EXPECT_EQ(MphToUnits(30.1), 30.1f);
    Prefs.MetricUnits = 1;
    EXPECT_EQ(MphToUnits(30), 30.0f);
}

// StudyRuns gets three entries, so indexes 0 to 2 are valid. The table fixes the band edges: below
// 10 is A, 10 to 19 B, 20 to 34 C, 35 to 54 D, 55 to 79 E and 80 or more F. Negatives count as A.
TEST(LOSGrade, Boundaries) {
    ResetState();
    StudyRuns.resize(3);
    const std::vector<std::pair<std::int32_t, const char*>> grades = {
        {9, "A"},  {10, "B"}, {19, "B"}, {20, "C"}, {34, "C"}, {35, "D"}, {54, "D"},
        {55, "E"}, {79, "E"}, {80, "F"}, {-5, "A"}, {100000, "F"}, {0, "A"}};
    for (auto [delay, letter] : grades) {
        EXPECT_EQ(LOSGradeLetter(delay), QLatin1String(letter)) << delay;
        // SetLOSGrade stores the same letter LOSGradeLetter returns into the study entry at that
        // index.
        SetLOSGrade(delay, 2);
        EXPECT_EQ(StudyRuns[2].LOSGrade.Value(), QLatin1String(letter)) << delay;
    }
    SetLOSGrade(50, 0);  // the scratch entry the summary reads back
    EXPECT_EQ(StudyRuns[0].LOSGrade.Value(), QStringLiteral("D"));
    // Entry 1 is never written, so the calls leave other entries alone.
    EXPECT_TRUE(StudyRuns[1].LOSGrade.IsNeverAssigned());
    SetLOSGrade(50, 3);  // outside the study: nothing happens
    SetLOSGrade(50, -1);
    // Out-of-range indexes neither write nor grow the vector.
    EXPECT_EQ(StudyRuns.size(), 3u);
}

// Keys 2 to 4 and 6 to 16 have default names. Key 1, key 5, keys 17 to 32 and any out-of-range key
// give an empty name.
TEST(DefaultDelayKeyName, Table) {
    const std::vector<std::pair<int, const char*>> names = {
        {1, ""},           {2, "Movement 1"}, {3, "Movement 2"}, {4, "Movement 3"},
        {5, ""},           {6, "U-Turn"},     {7, "Right Turn"}, {8, "Left Turn"},
        {9, "Delay 4"},    {10, "Delay 3"},   {11, "Delay 2"},   {12, "Delay 1"},
        {13, "Peds"},      {14, "Stop Sign"}, {15, "Congestion"}, {16, "Signal"},
        {17, ""},          {32, ""},          {0, ""},           {-2, ""}, {33, ""}};
    for (auto [key, name] : names) EXPECT_EQ(DefaultDelayKeyName(key), QLatin1String(name)) << key;
}

}  // namespace
