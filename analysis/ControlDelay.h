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
    NoSamples,     // the run has fewer than 2 seconds: nothing was written
};

struct Result {
    Status status = Status::NoSamples;
    float ideal = 0;             // mph, unrounded, as the computation took it
    std::int32_t elapsed = 0;    // seconds from the start sample to the end sample
    std::int32_t freeFlow = 0;   // seconds at the ideal speed, rounded
    std::int32_t lastSecond = 0; // last sample the walk can reach (SampleCount - 1)
    bool startClamped = false;   // the start lay beyond the walk: set to lastSecond
    bool endClamped = false;     // the end lay beyond the walk: set to lastSecond
};

// Walks samples 1 to SampleCount - 1 once and writes StopDelay, the section
// end of the other mode, MeanSpotSpeed (only when no ideal speed is set),
// ControlDelay and LOSGrade into `entry`.
//
// A section end the walk does not reach is clamped to the last second
// reached, its distance to the running distance there. When the ideal speed
// is not above 0 the free-flow time is undefined: ControlDelay becomes 0 and
// LOSGrade blank, which keeps the run out of the study figures (see
// StudyFigures::CountsInStudyFigures). A run of fewer than 2 seconds changes nothing.
Result CalcControlDelay(const RunHeader& run, const std::vector<std::int16_t>& pulses,
                        const PrefsRecord& prefs, StudyRunEntry& entry, Section& section);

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
