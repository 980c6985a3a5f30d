#include "analysis/ControlDelay.h"

#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ControlDelay {

namespace {

bool MetricOn() { return modMain::Prefs.MetricUnits == RecordCodec::kTrue; }

using RecordCodec::RoundToLong;

// A difference of two Longs, stopping at a Long's ends.
std::int32_t ClampedDifference(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        a - b, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

Result CalcControlDelay(const RunHeader& run, const std::vector<std::int16_t>& pulses,
                        const PrefsRecord& prefs, StudyRunEntry& entry, Section& section) {
    Result r;
    // Samples 1 to SampleCount - 1 are walked, never past the pulses held.
    const std::int64_t held = static_cast<std::int64_t>(pulses.size()) - 1;
    const std::int32_t last =
        static_cast<std::int32_t>(std::min<std::int64_t>(run.SampleCount - 1, held));
    r.lastSecond = last;
    if (last < 1) return r;

    const double speedFactor = prefs.SpeedFactor;
    const float threshold = static_cast<float>(prefs.StopSpeedThreshold);
    const std::int16_t cal = run.CalConstant;
    auto feetOf = [&](std::int32_t i) {
        return modMain::PulsesToDistance(static_cast<std::uint16_t>(pulses[i]) & 255, cal);
    };
    auto speedOf = [&](std::int32_t feet) { return static_cast<float>(speedFactor * feet); };

    entry.StopDelay = 0;
    float startSpeed = 0, endSpeed = 0;
    std::int32_t d = 0;  // running distance, feet
    std::int32_t i = 1;
    std::int32_t feet = 0;

    // The start sample.
    bool found = false;
    for (;;) {
        feet = feetOf(i);
        d += feet;
        if (!section.timeMode ? d >= entry.ContDelayStart : i >= section.startSecond) {
            found = true;
            break;
        }
        if (i >= last) break;
        ++i;
    }
    if (!found) r.startClamped = true;
    if (!section.timeMode || !found) section.startSecond = i;
    if (section.timeMode || !found) entry.ContDelayStart = d;
    startSpeed = speedOf(feet);

    // Through the section; the start sample's feet are already counted.
    found = false;
    for (bool first = true;; first = false) {
        if (!first) {
            feet = feetOf(i);
            d += feet;
        }
        const float v = speedOf(feet);
        if (v <= threshold) ++entry.StopDelay;
        if (!section.timeMode ? d >= entry.ContDelayEnd : i >= section.endSecond) {
            found = true;
            break;
        }
        if (i >= last) break;
        ++i;
    }
    if (!found) r.endClamped = true;
    if (!section.timeMode || !found) section.endSecond = i;
    if (section.timeMode || !found) entry.ContDelayEnd = d;
    endSpeed = speedOf(feet);

    // Ideal speed.
    float ideal;
    if (entry.IdealSpeed != 0) {
        ideal = static_cast<float>(entry.IdealSpeed);
    } else {
        ideal = static_cast<float>((static_cast<double>(startSpeed) + endSpeed) / 2.0);
        entry.MeanSpotSpeed = RoundToLong(ideal);
    }
    r.ideal = ideal;

    r.elapsed = ClampedDifference(section.endSecond, section.startSecond);
    if (!(ideal > 0)) {
        // No free-flow time without a speed: no delay, no grade.
        r.status = Status::NoIdealSpeed;
        entry.ControlDelay = 0;
        entry.LOSGrade.Assign(QStringLiteral(" "));
        return r;
    }
    const double dist = static_cast<double>(entry.ContDelayEnd) - entry.ContDelayStart;
    r.freeFlow = RoundToLong(dist / ((5280.0 / 3600.0) * static_cast<double>(ideal)));
    entry.ControlDelay = ClampedDifference(r.elapsed, r.freeFlow);
    entry.LOSGrade.Assign(modMain::LOSGradeLetter(entry.ControlDelay));
    r.status = Status::Computed;
    return r;
}

std::int16_t IdealSpeedBoxValue(float idealMph) {
    return RecordCodec::RoundToInteger(static_cast<double>(modMain::MphToUnits(idealMph)));
}

std::int32_t DisplaySpeedToMph(double value) {
    return MetricOn() ? RoundToLong(value / 1.609) : RoundToLong(value);
}

std::int32_t DisplayDistanceToFeet(double value) {
    return MetricOn() ? RoundToLong(value * 3.2808) : RoundToLong(value);
}

}  // namespace ControlDelay
