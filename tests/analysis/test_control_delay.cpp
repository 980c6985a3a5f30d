// The control-delay computation on small hand-made runs, with every result
// worked out by hand below.
#include "analysis/ControlDelay.h"
#include "workspace/StudyFigures.h"
#include "tests/common/RunFixtures.h"
#include "workspace/ModMain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using ControlDelay::Section;
using ControlDelay::Status;

namespace {

constexpr float kSpeedFactor = static_cast<float>(3600.0 / 5280.0);

// Run S: CalConstant 1000 (1 pulse = 1 foot), 31 seconds, a stop.
// The walk uses seconds 1..30; second 31 counts only in the duration.
//
//  second | feet | mph (0.681818 x feet) | running distance D
//  1-6    |  44  | 30.0                  | 44, 88, 132, 176, 220, 264
//  7      |  30  | 20.4545               | 294
//  8      |  15  | 10.2273               | 309
//  9-14   |   0  |  0                    | 309 (stopped, 6 seconds)
//  15     |  10  |  6.8182               | 319
//  16     |  22  | 15.0                  | 341
//  17     |  30  | 20.4545               | 371
//  18-30  |  44  | 30.0                  | 415, 459, 503, 547, 591, 635, 679,
//         |      |                       | 723, 767, 811, 855, 899, 943
//  31     |  44  | (not walked)          |
using TestSupport::RunSPulses;

// Run N: CalConstant 1234 (factor 1.2339999675750732), 41 seconds, no stop.
// Each second is rounded on its own:
//   36 pulses -> 44.42 -> 44 ft (30.0 mph); 24 pulses -> 29.62 -> 30 ft (20.45 mph)
//  seconds 1-10: 36 pulses, D = 44 x i (440 at 10)
//  seconds 11-20: 24 pulses, D = 440 + 30 x (i - 10) (740 at 20)
//  seconds 21-41: 36 pulses, D = 740 + 44 x (i - 20) (1620 at 40)
// The walk reaches 1620 feet, while the run's Length from all 1320 pulses of
// seconds 1-40 in one rounding is 1320 x 1.234 = 1628.88 -> 1629 feet.
std::vector<std::int16_t> RunNPulses() {
    std::vector<std::int16_t> p{0};
    for (int i = 1; i <= 41; ++i) p.push_back(i >= 11 && i <= 20 ? 24 : 36);
    return p;
}

using TestSupport::RunEPulses;

// Run T (TestSupport::RunTPulses): starts stopped, stops at seconds 10-13 and
// ends in a stop; its trace ends at 690 feet, reached in second 23 at 20.45 mph.
using TestSupport::RunTPulses;

// Run R: CalConstant 1000, 12 seconds; eight seconds of 44 feet, then 35 and
// 30 feet: D = 44 ... 352, 387, 417, 461.
std::vector<std::int16_t> RunRPulses() { return {0, 44, 44, 44, 44, 44, 44, 44, 44, 35, 30, 44, 44}; }

// Run Q: CalConstant 1000, 5 seconds of 44, 44, 31, 44 feet (30, 30, 21.14,
// 30 mph): D = 44, 88, 119, 163.
std::vector<std::int16_t> RunQPulses() { return {0, 44, 44, 31, 44, 44}; }

RunHeader Header(std::int32_t samples, std::int16_t cal) {
    RunHeader h;
    h.SampleCount = samples;
    h.CalConstant = cal;
    return h;
}

PrefsRecord Settings(std::int16_t threshold) {
    PrefsRecord p;
    p.SpeedFactor = kSpeedFactor;
    p.StopSpeedThreshold = threshold;
    return p;
}

struct Case {
    const char* name;
    char run;  // 'S', 'N', 'E', 'T', 'R', 'Q'
    bool timeMode;
    std::int32_t start, end;  // feet (distance mode) or seconds (time mode)
    std::int32_t idealSet;
    std::int16_t threshold;
    // expected
    std::int32_t startSecond, endSecond, contStart, contEnd;
    std::int32_t stopDelay, meanSpot, elapsed, freeFlow, controlDelay;
    const char* grade;
    bool startClamped, endClamped;
    // The ideal speed the figures were computed with when none is set, where
    // it is not the mean spot speed (metric units: the box's km/h back in mph).
    std::int32_t idealFromMean = -1;
    bool metric = false;
};

// Hand computation per case: free-flow = distance / (1.46667 x ideal), rounded
// halves to even; control delay = elapsed - free-flow.
//
//  case          | start smp (D)  | end smp (D)     | stops         | ideal      | elapsed | free-flow            | delay
//  S dist 100-700| 3 (132)        | 25 (723)        | 9-14 = 6      | 30 (30,30) | 22      | 600/44 = 13.64 -> 14 | 8 A
//  S thr 7       |  as above      |                 | + 15 (6.8)= 7 |            |         |                      | 8 A
//  S thr 11      |  as above      |                 | + 8 (10.2)= 8 |            |         |                      | 8 A
//  S ideal 40    |  as above      |                 | 6             | 40 set     | 22      | 600/58.67 = 10.23->10| 12 B
//  S ideal 10    |  as above      |                 | 6             | 10 set     | 22      | 600/14.67 = 40.9 -> 41| -19 A
//  S time 5-20   | 5 (220)        | 20 (503)        | 6             | 30         | 15      | 283/44 = 6.43 -> 6   | 9 A
//  S time 0-10   | 1 (44)         | 10 (309)        | 9,10 = 2      | (30+0)/2=15| 10      | 265/22 = 12.05 -> 12 | -2 A
//  S half-even   | 3 (132)        | 5 (220)         | 0             | 30         | 2       | 110/44 = 2.5 -> 2    | 0 A
//  S dist 0-44   | 1 (44)         | 1 (44)          | 0             | 30         | 0       | 44/44 = 1            | -1 A
//  S time 35-40  | clamped 30(943)| clamped 30 (943)| 0             | 30         | 0       | 0                    | 0 A
//  N dist 200-1629| 5 (220)       | clamped 40(1620)| 0             | 30         | 35      | 1420/44 = 32.27 -> 32| 3 A
//  N time 10-41  | 10 (440)       | clamped 40(1620)| 0             | 30         | 30      | 1180/44 = 26.82 -> 27| 3 A
//  N dist 5000-6000| clamped 40 (1620) both       | 0             | 30         | 0       | 0                    | 0 A
//  E dist 80-250 | 2 (88)         | 11 (261)        | 5,6,7 = 3     | 30         | 9       | 170/44 = 3.86 -> 4   | 5 A
//  E time 2-11   | 2 (88)         | 11 (261)        | 3             | 30         | 9       | 173/44 = 3.93 -> 4   | 5 A
//  E ideal 25    | 2              | 11              | 3             | 25 set     | 9       | 170/36.67 = 4.64 -> 5| 4 A
//  E thr 7       | 2              | 11              | 5,6,7,8 = 4   | 30         | 9       | 4                    | 5 A
//  S stopped 9-14| 9 (309)        | 14 (309)        | 6             | 0 -> none  | 5       | -                    | - blank
//
// Ends beyond the samples, and a mean spot speed with a fraction: the ideal
// speed is the mean rounded as the ideal-speed box stores it, so the same
// section computed again with that stored speed gives the same figures.
//  T dist 100-1000| 5 (132)       | clamped to 690: 23 (690), not the stopped 26 | 10-13 = 4 | (30+20.45)/2 -> 25 | 18 | 590/36.67 = 16.09 -> 16 | 2 A
//  T dist 100-690 |  as above, not clamped
//  T dist 0-1000 | 1 (0)          | clamped 23 (690)| 1,2,10-13 = 6 | (0+20.45)/2 -> 10 | 22 | 690/14.67 = 47.05 -> 47 | -25 A
//  T time 3-40   | 3 (44)         | clamped 26 (690)| 10-13,24-26=7 | (30+0)/2 = 15 | 23      | 646/22 = 29.36 -> 29 | -6 A
//  R dist 30-417 | 1 (44)         | 10 (417)        | 0             | 25.23 -> 25 | 9       | 387/36.67 = 10.55 -> 11 | -2 A
//                  (the unrounded 25.23 would give 387/37.0 = 10.46 -> 10 and -1, then -2 the second time)
//  Q dist 0-119  | 1 (44)         | 3 (119)         | 0             | (30+21.14)/2 = 25.57 -> 26 | 2 | 119/38.13 = 3.12 -> 3 | -1 A
//  Q metric      |  as above; the box shows 41.14 km/h as 41, stored as 41/1.609 = 25.48 -> 25 mph: 119/36.67 = 3.25 -> 3 | -1 A
const Case kCases[] = {
    {"S dist 100-700", 'S', false, 100, 700, 0, 0, 3, 25, 100, 700, 6, 30, 22, 14, 8, "A", false, false},
    {"S threshold 7", 'S', false, 100, 700, 0, 7, 3, 25, 100, 700, 7, 30, 22, 14, 8, "A", false, false},
    {"S threshold 11", 'S', false, 100, 700, 0, 11, 3, 25, 100, 700, 8, 30, 22, 14, 8, "A", false, false},
    {"S ideal 40", 'S', false, 100, 700, 40, 0, 3, 25, 100, 700, 6, -7, 22, 10, 12, "B", false, false},
    {"S ideal 10", 'S', false, 100, 700, 10, 0, 3, 25, 100, 700, 6, -7, 22, 41, -19, "A", false, false},
    {"S time 5-20", 'S', true, 5, 20, 0, 0, 5, 20, 220, 503, 6, 30, 15, 6, 9, "A", false, false},
    {"S time 0-10", 'S', true, 0, 10, 0, 0, 0, 10, 44, 309, 2, 15, 10, 12, -2, "A", false, false},
    {"S half to even", 'S', false, 100, 210, 0, 0, 3, 5, 100, 210, 0, 30, 2, 2, 0, "A", false, false},
    {"S end within first", 'S', false, 0, 44, 0, 0, 1, 1, 0, 44, 0, 30, 0, 1, -1, "A", false, false},
    {"S time beyond end", 'S', true, 35, 40, 0, 0, 30, 30, 943, 943, 0, 30, 0, 0, 0, "A", true, true},
    {"N dist to Length", 'N', false, 200, 1629, 0, 0, 5, 40, 200, 1620, 0, 30, 35, 32, 3, "A", false, true},
    {"N time to Duration", 'N', true, 10, 41, 0, 0, 10, 40, 440, 1620, 0, 30, 30, 27, 3, "A", false, true},
    {"N dist beyond end", 'N', false, 5000, 6000, 0, 0, 40, 40, 1620, 1620, 0, 30, 0, 0, 0, "A", true, true},
    {"E dist 80-250", 'E', false, 80, 250, 0, 0, 2, 11, 80, 250, 3, 30, 9, 4, 5, "A", false, false},
    {"E time 2-11", 'E', true, 2, 11, 0, 0, 2, 11, 88, 261, 3, 30, 9, 4, 5, "A", false, false},
    {"E ideal 25", 'E', false, 80, 250, 25, 0, 2, 11, 80, 250, 3, -7, 9, 5, 4, "A", false, false},
    {"E threshold 7", 'E', false, 80, 250, 0, 7, 2, 11, 80, 250, 4, 30, 9, 4, 5, "A", false, false},
    {"T dist past the trace", 'T', false, 100, 1000, 0, 0, 5, 23, 100, 690, 4, 25, 18, 16, 2, "A", false, true},
    {"T dist to the trace end", 'T', false, 100, 690, 0, 0, 5, 23, 100, 690, 4, 25, 18, 16, 2, "A", false, false},
    {"T dist stopped at the start, past the trace", 'T', false, 0, 1000, 0, 0, 1, 23, 0, 690, 6, 10, 22, 47, -25, "A", false, true},
    {"T time past the samples", 'T', true, 3, 40, 0, 0, 3, 26, 44, 690, 7, 15, 23, 29, -6, "A", false, true},
    {"R mean with a fraction", 'R', false, 30, 417, 0, 0, 1, 10, 30, 417, 0, 25, 9, 11, -2, "A", false, false},
    {"Q feet", 'Q', false, 0, 119, 0, 0, 1, 3, 0, 119, 0, 26, 2, 3, -1, "A", false, false},
    {"Q metric", 'Q', false, 0, 119, 0, 0, 1, 3, 0, 119, 0, 26, 2, 3, -1, "A", false, false, 25, true},
};

}  // namespace

class ControlDelayTest : public ::testing::Test {
protected:
    void SetUp() override { modMain::Prefs = PrefsRecord{}; }
    void TearDown() override { modMain::Prefs = PrefsRecord{}; }
};

TEST_F(ControlDelayTest, HandComputedSections) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int16_t> pulses;
        RunHeader run;
        switch (c.run) {
            case 'S': pulses = RunSPulses(); run = Header(31, 1000); break;
            case 'N': pulses = RunNPulses(); run = Header(41, 1234); break;
            case 'T': pulses = RunTPulses(); run = Header(27, 1000); break;
            case 'R': pulses = RunRPulses(); run = Header(12, 1000); break;
            case 'Q': pulses = RunQPulses(); run = Header(5, 1000); break;
            default: pulses = RunEPulses(); run = Header(12, 1000); break;
        }
        modMain::Prefs.MetricUnits = c.metric ? -1 : 0;
        StudyRunEntry e;
        e.MeanSpotSpeed = -7;  // stays when an ideal speed is set
        e.IdealSpeed = c.idealSet;
        Section s;
        s.timeMode = c.timeMode;
        if (c.timeMode) {
            s.startSecond = c.start;
            s.endSecond = c.end;
            e.ContDelayStart = 12345;  // overwritten from the walk
            e.ContDelayEnd = 12345;
        } else {
            e.ContDelayStart = c.start;
            e.ContDelayEnd = c.end;
            s.startSecond = 777;  // overwritten from the walk
            s.endSecond = 777;
        }
        e.StopDelay = 99;
        auto r = ControlDelay::CalcControlDelay(run, pulses, Settings(c.threshold), e, s);
        EXPECT_EQ(r.status, Status::Computed);
        if (!c.timeMode || c.startClamped) { EXPECT_EQ(s.startSecond, c.startSecond); }
        EXPECT_EQ(s.endSecond, c.endSecond);
        if (c.timeMode) {
            // Time mode finds the distances of its seconds and stores no section end.
            EXPECT_EQ(r.startDistance, c.contStart);
            EXPECT_EQ(r.endDistance, c.contEnd);
            EXPECT_EQ(e.ContDelayStart, 12345);
            EXPECT_EQ(e.ContDelayEnd, 12345);
        } else {
            EXPECT_EQ(e.ContDelayStart, c.contStart);
            EXPECT_EQ(e.ContDelayEnd, c.contEnd);
        }
        EXPECT_EQ(e.StopDelay, c.stopDelay);
        EXPECT_EQ(e.MeanSpotSpeed, c.meanSpot);
        EXPECT_EQ(r.elapsed, c.elapsed);
        EXPECT_EQ(r.freeFlow, c.freeFlow);
        EXPECT_EQ(e.ControlDelay, c.controlDelay);
        EXPECT_EQ(e.LOSGrade.Value(), QString(c.grade));
        EXPECT_EQ(r.startClamped, c.startClamped);
        EXPECT_EQ(r.endClamped, c.endClamped);
        EXPECT_EQ(e.IdealSpeed, c.idealSet);  // the box, not the computation, stores it
        EXPECT_EQ(r.idealFromMean, c.idealSet == 0);
        EXPECT_EQ(r.idealMph, c.idealSet != 0        ? c.idealSet
                              : c.idealFromMean >= 0 ? c.idealFromMean
                                                     : c.meanSpot);

        // Computed again with nothing moved, the ideal speed stored as the box
        // stores it: the same figures, nothing written differently.
        if (r.idealFromMean) e.IdealSpeed = r.idealMph;
        const StudyRunEntry stored = e;
        const Section kept = s;
        const auto again = ControlDelay::CalcControlDelay(run, pulses, Settings(c.threshold), e, s);
        EXPECT_EQ(e, stored);
        EXPECT_EQ(s.startSecond, kept.startSecond);
        EXPECT_EQ(s.endSecond, kept.endSecond);
        EXPECT_EQ(again.idealMph, r.idealMph);
        EXPECT_EQ(again.elapsed, r.elapsed);
        EXPECT_EQ(again.freeFlow, r.freeFlow);
        EXPECT_EQ(again.startDistance, r.startDistance);
        EXPECT_EQ(again.endDistance, r.endDistance);
        EXPECT_FALSE(again.startClamped || again.endClamped);
    }
}

// An end not set yet (0) is worked out as the trace end, the last sample the
// walk reaches, as a line placed there gives, and is left unset; a section
// stored the wrong way round (its start after its end) is no section, in
// either mode: no delay, no grade, no stopped seconds, nothing else written.
// Run T:
//  distance 100 to (690): samples 5 to 23, 18 s, stops 10-13; ideal
//    (30 + 20.45) / 2 -> 25; 590 / 36.67 = 16.1 -> 16: 2 s "A"
//  time 3 to (26): samples 3 to 26, 23 s, stops 10-13 and 24-26; ideal
//    (30 + 0) / 2 = 15; 646 / 22 = 29.4 -> 29: -6 s "A"
TEST_F(ControlDelayTest, AnUnsetEndIsTheTraceEndAndAReversedSectionIsNone) {
    struct {
        const char* name;
        bool timeMode;
        std::int32_t contStart, contEnd, startSecond, endSecond;  // as stored / as the window holds them
        Status status;
        std::int32_t sectionStart, sectionEnd;  // the window's seconds afterwards
        std::int32_t stops, elapsed, delay;
        const char* grade;
    } cases[] = {
        {"distance mode, end not set", false, 100, 0, 777, 777, Status::Computed, 5, 23, 4, 18, 2, "A"},
        {"time mode, end not set", true, 44, 0, 3, 0, Status::Computed, 3, 0, 7, 23, -6, "A"},
        {"distance mode, start after the end", false, 600, 100, 777, 777, Status::Reversed, 777, 777, 0, 0, 0, " "},
        {"time mode, start stored after the end", true, 600, 100, 3, 20, Status::Reversed, 3, 20, 0, 0, 0, " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pulses = RunTPulses();
        StudyRunEntry e;
        e.ContDelayStart = c.contStart;
        e.ContDelayEnd = c.contEnd;
        e.MeanSpotSpeed = -7;
        e.StopDelay = 99;
        e.ControlDelay = 25;
        e.LOSGrade.Assign("C");
        Section s{c.timeMode, c.startSecond, c.endSecond};
        const auto r = ControlDelay::CalcControlDelay(Header(27, 1000), pulses, Settings(0), e, s);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.endUnset, c.contEnd == 0);
        EXPECT_FALSE(r.endClamped);
        EXPECT_EQ(e.ContDelayStart, c.contStart);
        EXPECT_EQ(e.ContDelayEnd, c.contEnd);  // an end not set stays so
        EXPECT_EQ(s.startSecond, c.sectionStart);
        EXPECT_EQ(s.endSecond, c.sectionEnd);
        EXPECT_EQ(e.StopDelay, c.stops);
        EXPECT_EQ(r.elapsed, c.elapsed);
        EXPECT_EQ(e.ControlDelay, c.delay);
        EXPECT_EQ(e.LOSGrade.Value(), QString(c.grade));
        EXPECT_EQ(e.IdealSpeed, 0);
        if (c.status == Status::Reversed) {
            EXPECT_EQ(e.MeanSpotSpeed, -7);
            EXPECT_FALSE(r.idealFromMean);
            EXPECT_FALSE(StudyFigures::CountsInStudyFigures(e));
        }
    }
}

TEST_F(ControlDelayTest, TimeModeStartAtLeftEdgeCountsFromZero) {
    // Left line at the left edge: StartSecond 0; start sample 1; elapsed from 0.
    auto pulses = RunSPulses();
    StudyRunEntry e;
    Section s{true, 0, 10};
    auto r = ControlDelay::CalcControlDelay(Header(31, 1000), pulses, Settings(0), e, s);
    EXPECT_EQ(s.startSecond, 0);
    EXPECT_EQ(r.startDistance, 44);
    EXPECT_EQ(ControlDelay::DistanceAtSecond(Header(31, 1000), pulses, 0), 44);
    EXPECT_EQ(r.elapsed, 10);
}

TEST_F(ControlDelayTest, IdealSpeedOfZeroGivesNoDelay) {
    // Stopped at both ends (seconds 9 and 14 of run S): mean spot speed 0.
    auto pulses = RunSPulses();
    StudyRunEntry e;
    e.ControlDelay = 55;
    e.LOSGrade.Assign("E");
    Section s{true, 9, 14};
    auto r = ControlDelay::CalcControlDelay(Header(31, 1000), pulses, Settings(0), e, s);
    EXPECT_EQ(r.status, Status::NoIdealSpeed);
    EXPECT_EQ(r.ideal, 0.0f);
    EXPECT_EQ(r.startDistance, 309);
    EXPECT_EQ(r.endDistance, 309);
    EXPECT_EQ(e.StopDelay, 6);
    EXPECT_EQ(e.MeanSpotSpeed, 0);
    EXPECT_EQ(e.ControlDelay, 0);
    EXPECT_EQ(e.LOSGrade.Value(), " ");
    EXPECT_FALSE(StudyFigures::CountsInStudyFigures(e));

    // A negative ideal speed is no better.
    e.IdealSpeed = -5;
    s = Section{false, 0, 0};
    e.ContDelayStart = 100;
    e.ContDelayEnd = 700;
    r = ControlDelay::CalcControlDelay(Header(31, 1000), pulses, Settings(0), e, s);
    EXPECT_EQ(r.status, Status::NoIdealSpeed);
    EXPECT_EQ(e.LOSGrade.Value(), " ");
}

TEST_F(ControlDelayTest, RunsTooShortChangeNothing) {
    StudyRunEntry e;
    e.ContDelayStart = 10;
    e.ContDelayEnd = 20;
    e.StopDelay = 3;
    e.ControlDelay = 7;
    const StudyRunEntry before = e;
    Section s;
    for (std::int32_t count : {0, 1}) {
        std::vector<std::int16_t> pulses{0, 44};
        auto r = ControlDelay::CalcControlDelay(Header(count, 1000), pulses, Settings(0), e, s);
        EXPECT_EQ(r.status, Status::NoSamples);
        EXPECT_EQ(e, before);
    }
    // A header announcing more seconds than the pulses held walks only those held.
    std::vector<std::int16_t> pulses{0, 44, 44, 44};
    s = Section{false, 0, 0};
    e.ContDelayEnd = 10000;
    auto r = ControlDelay::CalcControlDelay(Header(500, 1000), pulses, Settings(0), e, s);
    EXPECT_EQ(r.lastSecond, 3);
    EXPECT_EQ(s.endSecond, 3);
}

TEST_F(ControlDelayTest, DisplayUnits) {
    // Feet and mph: the values themselves.
    EXPECT_EQ(ControlDelay::IdealSpeedBoxValue(30.0f), 30);
    EXPECT_EQ(ControlDelay::DisplaySpeedToMph(35), 35);
    EXPECT_EQ(ControlDelay::DisplayDistanceToFeet(500.0), 500);
    // Metric: 30 mph = 48.27 km/h -> box 48 -> 48 / 1.609 = 29.83 -> 30 mph.
    modMain::Prefs.MetricUnits = -1;
    EXPECT_EQ(ControlDelay::IdealSpeedBoxValue(30.0f), 48);
    EXPECT_EQ(ControlDelay::DisplaySpeedToMph(48), 30);
    EXPECT_EQ(ControlDelay::DisplaySpeedToMph(60), 37);      // 37.29
    EXPECT_EQ(ControlDelay::IdealSpeedBoxValue(70.0f), 113);  // 112.63
    EXPECT_EQ(ControlDelay::DisplayDistanceToFeet(125.0), 410);  // 410.1
}

// Settings and sections as a damaged file or a fuzzed run can hold them: every
// result is a defined number, clamped to a Long where it cannot fit.
TEST_F(ControlDelayTest, ExtremeValuesGiveDefinedResults) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct {
        const char* name;
        float speedFactor;
        Section section;
        std::int32_t ideal;
        Status status;
        std::int32_t meanSpot, elapsed, freeFlow, controlDelay;
    } cases[] = {
        // Run S, 100 to 700 feet: samples 3 to 25, 22 seconds, 600 feet.
        {"speed factor NaN", nan, {false, 0, 0}, 0, Status::NoIdealSpeed, 0, 22, 0, 0},
        {"speed factor infinite", inf, {false, 0, 0}, 0, Status::Computed, kMax, 22, 0, 22},
        {"speed factor huge", 3e38f, {false, 0, 0}, 0, Status::Computed, kMax, 22, 0, 22},
        // A mean spot speed that rounds to 0 is stored as no ideal speed: no delay.
        {"speed factor tiny", 1e-38f, {false, 0, 0}, 0, Status::NoIdealSpeed, 0, 22, 0, 0},
        {"ideal speed largest Long", kSpeedFactor, {false, 0, 0}, kMax, Status::Computed, 0, 22, 0, 22},
        {"ideal speed smallest Long", kSpeedFactor, {false, 0, 0}, kMin, Status::NoIdealSpeed, 0, 22, 0, 0},
        // Time mode from the smallest Long to second 22: 22 - (-2147483648) stops at the
        // largest Long; 44 to 591 feet at 30 mph, 547 / 44 = 12.4 -> 12 seconds free flow.
        {"time section from smallest Long", kSpeedFactor, {true, kMin, 22}, 0, Status::Computed, 30,
         kMax, 12, kMax - 12},
        // From the largest Long (clamped to second 30) back to the smallest: stops at its end.
        {"time section to smallest Long", kSpeedFactor, {true, kMax, kMin}, 0, Status::Computed, 30,
         kMin, 0, kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pulses = RunSPulses();
        PrefsRecord prefs = Settings(0);
        prefs.SpeedFactor = c.speedFactor;
        StudyRunEntry e;
        e.ContDelayStart = 100;
        e.ContDelayEnd = 700;
        e.IdealSpeed = c.ideal;
        Section s = c.section;
        const auto r = ControlDelay::CalcControlDelay(Header(31, 1000), pulses, prefs, e, s);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(e.MeanSpotSpeed, c.meanSpot);
        EXPECT_EQ(r.elapsed, c.elapsed);
        if (c.status == Status::Computed) {
            EXPECT_EQ(r.freeFlow, c.freeFlow);
            EXPECT_EQ(e.ControlDelay, c.controlDelay);
        }
    }
    // The ideal-speed box of a speed that is no number, or too large for it.
    EXPECT_EQ(ControlDelay::IdealSpeedBoxValue(nan), 0);
    EXPECT_EQ(ControlDelay::IdealSpeedBoxValue(inf), 32767);
    EXPECT_EQ(ControlDelay::IdealSpeedBoxValue(-inf), -32768);
    EXPECT_EQ(ControlDelay::DisplaySpeedToMph(1e300), kMax);
    EXPECT_EQ(ControlDelay::DisplayDistanceToFeet(-1e300), kMin);
    EXPECT_EQ(ControlDelay::DisplayDistanceToFeet(std::nan("")), 0);
}
