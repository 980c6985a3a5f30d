#pragma once
// Run S, the hand-computed run the control-delay, speed-profile and main
// window tests share: CalConstant 1000, 31 seconds, 943 feet walked, a
// 6-second stop (seconds 9-14) at 309 feet.

#include <cstdint>
#include <vector>

namespace TestSupport {

inline std::vector<std::int16_t> RunSPulses() {
    std::vector<std::int16_t> p{0};
    for (int i = 1; i <= 6; ++i) p.push_back(44);
    p.push_back(30);
    p.push_back(15);
    for (int i = 9; i <= 14; ++i) p.push_back(0);
    p.push_back(10);
    p.push_back(22);
    p.push_back(30);
    for (int i = 18; i <= 31; ++i) p.push_back(44);
    return p;
}

}  // namespace TestSupport
