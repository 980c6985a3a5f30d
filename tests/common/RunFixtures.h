#pragma once
// Hand-computed runs the control-delay, speed-profile and main window tests
// share.
//
// Run S: CalConstant 1000, 31 seconds, 943 feet walked, a 6-second stop
// (seconds 9-14) at 309 feet.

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

// Run E: CalConstant 1000, 12 seconds, a 3-second stop (seconds 5-7);
// pulses 44 44 30 15 0 0 0 10 30 44 44 44, running distances
// 44 88 118 133 133 133 133 143 173 217 261 (305 at second 12, not walked).
inline std::vector<std::int16_t> RunEPulses() {
    return {0, 44, 44, 30, 15, 0, 0, 0, 10, 30, 44, 44, 44};
}

// Run T: CalConstant 1000, 27 seconds; it starts stopped, stops in the middle
// and ends in a stop. The walk uses seconds 1-26 (690 feet, also its Length).
//
//  second | feet | mph     | running distance
//  1-2    |   0  |  0      | 0
//  3-8    |  44  | 30.0    | 44, 88, 132, 176, 220, 264
//  9      |  22  | 15.0    | 286
//  10-13  |   0  |  0      | 286 (stopped)
//  14     |  22  | 15.0    | 308
//  15-22  |  44  | 30.0    | 352, 396, 440, 484, 528, 572, 616, 660
//  23     |  30  | 20.4545 | 690: the end of the trace
//  24-27  |   0  |  0      | 690 (stopped to the end; 27 is not walked)
inline std::vector<std::int16_t> RunTPulses() {
    std::vector<std::int16_t> p{0, 0, 0};
    for (int i = 3; i <= 8; ++i) p.push_back(44);
    p.push_back(22);
    for (int i = 10; i <= 13; ++i) p.push_back(0);
    p.push_back(22);
    for (int i = 15; i <= 22; ++i) p.push_back(44);
    p.push_back(30);
    for (int i = 24; i <= 27; ++i) p.push_back(0);
    return p;
}

// Run Q: CalConstant 1000, 201 seconds, a queue: the vehicle slows, stands
// still for 90 seconds and drives on. The walk uses seconds 1-200 (4704 feet,
// also its Length); Duration 201.
//
//  second  | feet | mph     | running distance
//  1-56    |  44  | 30.0    | 44 ... 2464
//  57      |  30  | 20.4545 | 2494
//  58      |  10  | 6.8182  | 2504
//  59      |   4  | 2.7273  | 2508
//  60-149  |   0  | 0       | 2508 (stopped)
//  150     |  10  | 6.8182  | 2518
//  151     |  30  | 20.4545 | 2548
//  152-200 |  44  | 30.0    | 2592 ... 4704
inline std::vector<std::int16_t> RunQPulses() {
    std::vector<std::int16_t> p{0};
    for (int i = 1; i <= 56; ++i) p.push_back(44);
    for (std::int16_t f : {30, 10, 4}) p.push_back(f);
    for (int i = 60; i <= 149; ++i) p.push_back(0);
    for (std::int16_t f : {10, 30}) p.push_back(f);
    for (int i = 152; i <= 201; ++i) p.push_back(44);
    return p;
}

}  // namespace TestSupport
