// Stand-ins for workspace routines that are still being built on another
// branch, so these tests link meanwhile. Weak: the real definitions win as
// soon as they are linked. Delete this file once the workspace has them.
#include "workspace/ModMain.h"

#include <cmath>

namespace modMain {

__attribute__((weak)) std::int32_t PulsesToDistance(std::int32_t pulses, std::int16_t calConstant) {
    const float factor = static_cast<float>(calConstant / 1000.0);
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(factor) * pulses));
}

__attribute__((weak)) float MphToUnits(double value) {
    return Prefs.MetricUnits == -1 ? static_cast<float>(value * 1.609) : static_cast<float>(value);
}

__attribute__((weak)) std::int32_t FeetToUnits(double value) {
    return static_cast<std::int32_t>(
        std::nearbyint(Prefs.MetricUnits == -1 ? value * 0.3048 : value));
}

__attribute__((weak)) QString LOSGradeLetter(std::int32_t delay) {
    if (delay < 10) return "A";
    if (delay < 20) return "B";
    if (delay < 35) return "C";
    if (delay < 55) return "D";
    if (delay < 80) return "E";
    return "F";
}

}  // namespace modMain
