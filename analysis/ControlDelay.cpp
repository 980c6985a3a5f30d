#include "analysis/ControlDelay.h"

#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"
#include "workspace/StudyFigures.h"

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

// What one pass over the samples found: the start and end samples, and the
// stopped seconds from the one to the other.
struct Walk {
    bool startFound = false, endFound = false;
    std::int32_t startSample = 0, endSample = 0;
    std::int32_t startDistance = 0, endDistance = 0;
    float startSpeed = 0, endSpeed = 0;
    std::int32_t stops = 0;
    // Running distance where the walk stopped: when an end was not found,
    // the last distance the samples cover.
    std::int32_t lastDistance = 0;
};

}  // namespace

std::int32_t LastWalkedSecond(const RunHeader& run, const std::vector<std::int16_t>& pulses) {
    const std::int64_t held = static_cast<std::int64_t>(pulses.size()) - 1;
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(0, std::min<std::int64_t>(run.SampleCount - 1, held)));
}

Result CalcControlDelay(const RunHeader& run, const std::vector<std::int16_t>& pulses,
                        const PrefsRecord& prefs, StudyRunEntry& entry, Section& section) {
    Result r;
    const std::int32_t last = LastWalkedSecond(run, pulses);
    r.lastSecond = last;
    if (last < 1) return r;

    const double speedFactor = prefs.SpeedFactor;
    const float threshold = static_cast<float>(prefs.StopSpeedThreshold);
    const std::int16_t cal = run.CalConstant;
    const bool timeMode = section.timeMode;
    auto feetOf = [&](std::int32_t i) {
        return modMain::PulsesToDistance(static_cast<std::uint16_t>(pulses[i]) & 255, cal);
    };
    auto speedOf = [&](std::int32_t feet) { return static_cast<float>(speedFactor * feet); };
    auto reached = [&](std::int32_t i, std::int32_t d, std::int32_t target) {
        return timeMode ? i >= target : d >= target;
    };
    // One pass from sample 1: the start sample, then on through the section
    // (the start sample included) to the end sample.
    auto walk = [&](std::int32_t startTarget, std::int32_t endTarget) {
        Walk w;
        std::int32_t d = 0;  // running distance, feet
        for (std::int32_t i = 1;; ++i) {
            const std::int32_t feet = feetOf(i);
            const float v = speedOf(feet);
            d += feet;
            w.lastDistance = d;
            if (!w.startFound && reached(i, d, startTarget)) {
                w.startFound = true;
                w.startSample = i;
                w.startDistance = d;
                w.startSpeed = v;
            }
            if (w.startFound) {
                if (v <= threshold) ++w.stops;
                if (reached(i, d, endTarget)) {
                    w.endFound = true;
                    w.endSample = i;
                    w.endDistance = d;
                    w.endSpeed = v;
                    return w;
                }
            }
            if (i >= last) return w;
        }
    };

    // A stored section the wrong way round (a file edited elsewhere) has no
    // length to work a delay out for; a line the user moves cannot pass the
    // other, which puts it in order again.
    if (StudyFigures::SectionReversed(entry)) {
        r.status = Status::Reversed;
        r.idealMph = entry.IdealSpeed;
        r.ideal = static_cast<float>(r.idealMph);
        entry.StopDelay = 0;
        entry.ControlDelay = 0;
        entry.LOSGrade.Assign(QStringLiteral(" "));
        return r;
    }

    Walk w;
    // The section's feet as worked out (distance mode): an end not set is the
    // trace end, which is not written.
    std::int32_t startFeet = entry.ContDelayStart, endFeet = entry.ContDelayEnd;
    if (timeMode) {
        // A second past the samples is the last sample the walk reaches, and
        // so is an end not set yet.
        if (section.startSecond > last) {
            section.startSecond = last;
            r.startClamped = true;
        }
        std::int32_t endSecond = section.endSecond;
        if (endSecond == 0) {
            endSecond = last;
            r.endUnset = true;
        } else if (endSecond > last) {
            section.endSecond = endSecond = last;
            r.endClamped = true;
        }
        w = walk(section.startSecond, endSecond);
        r.elapsed = ClampedDifference(endSecond, section.startSecond);
    } else {
        r.endUnset = endFeet == 0;
        if (r.endUnset) endFeet = std::numeric_limits<std::int32_t>::max();
        w = walk(startFeet, endFeet);
        if (!w.startFound || !w.endFound) {
            // An end beyond the samples is the last distance they cover, found
            // by the same walk as a line placed there: the sample that reached
            // it, not a stopped second after it.
            if (startFeet > w.lastDistance) {
                entry.ContDelayStart = startFeet = w.lastDistance;
                r.startClamped = true;
            }
            if (endFeet > w.lastDistance) {
                endFeet = w.lastDistance;
                if (!r.endUnset) {
                    entry.ContDelayEnd = endFeet;
                    r.endClamped = true;
                }
            }
            w = walk(startFeet, endFeet);
        }
        section.startSecond = w.startSample;
        section.endSecond = w.endSample;
        r.elapsed = ClampedDifference(section.endSecond, section.startSecond);
    }
    entry.StopDelay = w.stops;
    r.startDistance = w.startDistance;
    r.endDistance = w.endDistance;

    // Ideal speed: the run's own, else the mean of the two spot speeds, taken
    // as the box will store it so that a second computation cannot differ.
    if (entry.IdealSpeed != 0) {
        r.idealMph = entry.IdealSpeed;
    } else {
        const float mean = static_cast<float>((static_cast<double>(w.startSpeed) + w.endSpeed) / 2.0);
        entry.MeanSpotSpeed = RoundToLong(mean);
        r.idealMph = DisplaySpeedToMph(IdealSpeedBoxValue(mean));
        r.idealFromMean = true;
    }
    r.ideal = static_cast<float>(r.idealMph);

    if (!(r.ideal > 0)) {
        // No free-flow time without a speed: no delay, no grade.
        r.status = Status::NoIdealSpeed;
        entry.ControlDelay = 0;
        entry.LOSGrade.Assign(QStringLiteral(" "));
        return r;
    }
    // Distance mode: the section as set; time mode: as the samples found cover it.
    const double dist = timeMode
                            ? static_cast<double>(w.endDistance) - w.startDistance
                            : static_cast<double>(endFeet) - startFeet;
    r.freeFlow = RoundToLong(dist / ((5280.0 / 3600.0) * static_cast<double>(r.ideal)));
    entry.ControlDelay = ClampedDifference(r.elapsed, r.freeFlow);
    entry.LOSGrade.Assign(modMain::LOSGradeLetter(entry.ControlDelay));
    r.status = Status::Computed;
    return r;
}

namespace {
// The sample a section line stands for: the first of samples 1 to the last
// one walked at which `reached(sample, running distance in feet)` holds, the
// last one when none does; with its running distance. {0, 0} for a run of
// fewer than 2 seconds.
struct Sample {
    std::int32_t second = 0, feet = 0;
};
template <class Reached>
Sample SampleReached(const RunHeader& run, const std::vector<std::int16_t>& pulses, Reached reached) {
    const std::int32_t last = LastWalkedSecond(run, pulses);
    Sample s;
    for (std::int32_t i = 1; i <= last; ++i) {
        s = {i, s.feet + modMain::PulsesToDistance(static_cast<std::uint16_t>(pulses[i]) & 255,
                                                   run.CalConstant)};
        if (reached(s)) break;
    }
    return s;
}
}  // namespace

std::int32_t DistanceAtSecond(const RunHeader& run, const std::vector<std::int16_t>& pulses,
                              std::int32_t second) {
    return SampleReached(run, pulses, [&](const Sample& s) { return s.second >= second; }).feet;
}

std::int32_t SecondAtDistance(const RunHeader& run, const std::vector<std::int16_t>& pulses,
                              std::int32_t feet) {
    return SampleReached(run, pulses, [&](const Sample& s) { return s.feet >= feet; }).second;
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
