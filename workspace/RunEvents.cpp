// What a run's pulse words say: the scan that fills a new run's summary
// fields, pulse-to-distance, display units and level-of-service grades.
//
// A pulse word: bits 0-7 pulses of that second; bit 15 a node mark; with
// bit 15 clear, bits 8-14 the delay key pressed (1-32; others ignored).

#include "workspace/ModMain.h"

#include "platform/RecordCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace modMain {

namespace {

constexpr int kDelayKeys = 32;
constexpr int kMaxNodes = 64;

bool MetricOn() { return Prefs.MetricUnits == RecordCodec::kTrue; }

}  // namespace

void GetSampleCount(std::int32_t& count) { count = CurRun.SampleCount; }

void ScanRunEvents() {
    RunHeader& run = CurRun;
    run.DelayEventCount = 0;
    for (int k = 1; k <= kDelayKeys; ++k) {
        run.DelayKeyUsed[k] = RecordCodec::kFalse;
        run.DelayKeyName[k].Assign(QString());
        run.NodeDist[k] = 0;
    }
    run.NodeDist[1] = 0;

    std::int32_t node = 1;
    std::int32_t sectionPulses = 0;
    std::int32_t totalPulses = 0;

    // Seconds 1 to SampleCount - 1 are scanned (at least second 1); the last
    // second counts only in the duration. A second past the end of RunPulses
    // reads as 0, which changes nothing, so the walk stops there.
    const std::int64_t last = std::max<std::int64_t>(1, std::int64_t{run.SampleCount} - 1);
    const std::int64_t held = static_cast<std::int64_t>(RunPulses.size()) - 1;
    const std::int64_t stop = std::min(last, held);
    for (std::int64_t i = 1; i <= stop; ++i) {
        const auto w = static_cast<std::uint16_t>(RunPulses[static_cast<std::size_t>(i)]);
        const std::int32_t pulses = w & 0xFF;
        sectionPulses += pulses;
        totalPulses += pulses;
        if (w & 0x8000) {
            ++node;
            if (node <= kMaxNodes) run.NodeDist[static_cast<std::size_t>(node)] = sectionPulses;
            sectionPulses = 0;
        } else {
            const int key = (w >> 8) & 0x7F;
            if (key >= 1 && key <= kDelayKeys) {
                if (run.DelayEventCount < kDelayKeys) ++run.DelayEventCount;
                run.DelayKeyUsed[key] = RecordCodec::kTrue;
                run.DelayEventPos[run.DelayEventCount] = totalPulses;
                run.DelayEventKey[run.DelayEventCount] = static_cast<std::int16_t>(key);
                run.DelayKeyName[key].Assign(DefaultDelayKeyName(key));
            }
        }
    }

    ++node;  // the end of the run closes the last section
    if (node <= kMaxNodes) run.NodeDist[static_cast<std::size_t>(node)] = sectionPulses;
    run.NumberOfSections = static_cast<std::int16_t>(std::min(node, kMaxNodes));

    run.Length = PulsesToDistance(totalPulses, run.CalConstant);
    std::int32_t count = 0;
    GetSampleCount(count);
    run.Duration = static_cast<std::int16_t>(count);
}

std::int32_t PulsesToDistance(std::int32_t pulses, std::int16_t calConstant) {
    const float factor = RecordCodec::ToSingle(static_cast<double>(calConstant) / 1000.0);
    return RecordCodec::RoundToLong(static_cast<double>(factor) * static_cast<double>(pulses));
}

// A whole number of feet or metres; values beyond a Long stop at its ends.
std::int32_t FeetToUnits(double value) {
    return RecordCodec::RoundToLong(MetricOn() ? value * 0.3048 : value);
}

float MphToUnits(double value) {
    return RecordCodec::ToSingle(MetricOn() ? value * 1.609 : value);
}

QString LOSGradeLetter(std::int32_t delay) {
    if (delay < 10) return QStringLiteral("A");
    if (delay < 20) return QStringLiteral("B");
    if (delay < 35) return QStringLiteral("C");
    if (delay < 55) return QStringLiteral("D");
    if (delay < 80) return QStringLiteral("E");
    return QStringLiteral("F");
}

void SetLOSGrade(std::int32_t delay, int index) {
    // Callers pass an entry of the open study; anything else is left alone.
    if (index < 0 || static_cast<std::size_t>(index) >= StudyRuns.size()) return;
    StudyRuns[static_cast<std::size_t>(index)].LOSGrade.Assign(LOSGradeLetter(delay));
}

QString DefaultDelayKeyName(int key) {
    switch (key) {
    case 2: return QStringLiteral("Movement 1");
    case 3: return QStringLiteral("Movement 2");
    case 4: return QStringLiteral("Movement 3");
    case 6: return QStringLiteral("U-Turn");
    case 7: return QStringLiteral("Right Turn");
    case 8: return QStringLiteral("Left Turn");
    case 9: return QStringLiteral("Delay 4");
    case 10: return QStringLiteral("Delay 3");
    case 11: return QStringLiteral("Delay 2");
    case 12: return QStringLiteral("Delay 1");
    case 13: return QStringLiteral("Peds");
    case 14: return QStringLiteral("Stop Sign");
    case 15: return QStringLiteral("Congestion");
    case 16: return QStringLiteral("Signal");
    default: return QString();
    }
}

}  // namespace modMain
