#pragma once
// The control-delay computation of a run: the one place that produces a run's
// control delay, stop delay and LOS grade. A plain function over the run, its
// pulses, the settings, the run's study entry and the section as the
// speed-profile window holds it; the window shows what it returns.
//
// All arithmetic is in feet, seconds and miles per hour whatever the unit
// setting; only the window converts to display units.

#include "workspace/Records.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace ControlDelay {

// The window's section state: which end the user set (distance mode: the
// entry's ContDelayStart/End; time mode: these seconds) and the seconds the
// computation finds for a distance section.
struct Section {
    bool timeMode = false;
    std::int32_t startSecond = 0;
    std::int32_t endSecond = 0;
};

enum class Status {
    Computed,      // the entry holds a control delay and a grade
    NoIdealSpeed,  // the ideal speed is not above 0: no delay, grade blank
    Reversed,      // the stored start lies after the stored end: no delay, grade blank
    NoSamples,     // the run has fewer than 2 seconds: nothing was written
};

struct Result {
    Status status = Status::NoSamples;
    // The ideal speed the figures were computed with, whole mph: the run's
    // own, or, when it has none, the mean of the two spot speeds as the
    // ideal-speed box shows and stores it (idealFromMean).
    std::int32_t idealMph = 0;
    float ideal = 0;             // idealMph as the computation used it
    bool idealFromMean = false;  // the run had no ideal speed: idealMph is to be stored
    std::int32_t elapsed = 0;    // seconds from the start sample to the end sample
    std::int32_t freeFlow = 0;   // seconds at the ideal speed, rounded
    std::int32_t lastSecond = 0; // last sample the walk can reach (SampleCount - 1)
    // Running distance in feet at the start and end samples.
    std::int32_t startDistance = 0;
    std::int32_t endDistance = 0;
    bool startClamped = false;   // the start lay beyond the walk: taken as the walk's end
    bool endClamped = false;     // the end lay beyond the walk: taken as the walk's end
    // The end was not set (0 feet in distance mode, second 0 in time mode):
    // the figures run to the trace end, the last sample the walk reaches,
    // and the end is left unset.
    bool endUnset = false;
};

// Walks samples 1 to SampleCount - 1 and writes StopDelay, MeanSpotSpeed
// (only when no ideal speed is set), ControlDelay and LOSGrade into `entry`.
//
// Distance mode: the section is the entry's ContDelayStart/End; the start
// and end samples go into `section`. An end beyond the last distance the
// samples cover is that last distance (written into the entry), found by the
// same walk as a line placed there, so the end sample is the one that
// reached it, never a stopped second after it. An end still 0 (not set) is
// worked out the same way as that last distance, but stays 0.
// Time mode: the section is `section`'s seconds; the entry's section ends
// are not written (the window stores the end of a line the user moved, see
// DistanceAtSecond). A second beyond the last sample is that last sample
// (written into `section`); an end second still 0 is worked out as the last
// sample and stays 0. The elapsed time counts from the seconds set, the
// distance between the running distances at the samples found.
//
// A stored section whose start lies after its end (ContDelayStart >
// ContDelayEnd, the end set), in either mode, is no section: StopDelay and
// ControlDelay become 0 and LOSGrade blank, nothing else is written.
//
// Without an ideal speed set on the run, the ideal speed is the mean of the
// two spot speeds rounded as the ideal-speed box stores it, so computing the
// same section again gives the same figures. When the ideal speed is not
// above 0 the free-flow time is undefined: ControlDelay becomes 0 and
// LOSGrade blank, which keeps the run out of the study figures (see
// StudyFigures::CountsInStudyFigures). A run of fewer than 2 seconds changes nothing.
Result CalcControlDelay(const RunHeader& run, const std::vector<std::int16_t>& pulses,
                        const PrefsRecord& prefs, StudyRunEntry& entry, Section& section);

// The last sample a walk reaches: SampleCount - 1, never past the pulses
// held; 0 for a run of fewer than 2 seconds.
std::int32_t LastWalkedSecond(const RunHeader& run, const std::vector<std::int16_t>& pulses);

// The running distance in feet at the sample a time-mode line on `second`
// stands for: the first of samples 1 to SampleCount - 1 at or after it (the
// last of them for a later second). 0 for a run of fewer than 2 seconds.
std::int32_t DistanceAtSecond(const RunHeader& run, const std::vector<std::int16_t>& pulses,
                              std::int32_t second);

// The second a distance-mode section end of `feet` stands for, as the
// computation's walk finds it: the first of samples 1 to SampleCount - 1
// whose running distance reaches it (the last of them for a farther
// distance). 0 for a run of fewer than 2 seconds.
std::int32_t SecondAtDistance(const RunHeader& run, const std::vector<std::int16_t>& pulses,
                              std::int32_t feet);

// The whole number the ideal-speed box shows for an ideal speed in mph:
// the speed in display units (modMain::MphToUnits) rounded to a 16-bit value.
std::int16_t IdealSpeedBoxValue(float idealMph);

// A display-unit speed typed or dragged, in whole mph for the study entry
// (km/h / 1.609 rounded with metric units on).
std::int32_t DisplaySpeedToMph(double value);

// A display-unit distance of the mouse, in whole feet for the study entry
// (metres x 3.2808 rounded with metric units on).
std::int32_t DisplayDistanceToFeet(double value);

}  // namespace ControlDelay
