#pragma once
// The points the point-file benchmarks work on: a day at 1 Hz.

#include "fieldlogs/PointFiles.h"

#include <cstdint>
#include <vector>

// 86,400 GPS points from 39217.0, one a second: runs of 600 seconds in turn
// SB, NB, WB, EB, six nodes a run, speeds 0..44 mph (plus `speedFraction`)
// and, where `delayEvery` > 0, delay button 2 on every delayEvery-th point
// (else none).
inline std::vector<PointFiles::GPSPoint> ADayOfGpsPoints(float speedFraction = 0.0f,
                                                         int delayEvery = 0) {
    std::vector<PointFiles::GPSPoint> pts(86400);
    for (int i = 0; i < 86400; ++i) {
        PointFiles::GPSPoint& p = pts[std::size_t(i)];
        p.Run = static_cast<std::int16_t>(1 + i / 600);
        p.Quality = 2;
        p.Speed = float(i % 45) + speedFraction;
        p.Heading = float(i % 360);
        p.DateTime = 39217.0 + i / 86400.0;
        p.Latitude = 45.5 + i * 1e-6;
        p.Longitude = -122.6 - i * 1e-6;
        p.SatsUsed = 8;
        p.HDOP = 0.9f;
        p.Node = static_cast<std::int16_t>(1 + (i % 600) / 100);
        p.DelayNo = static_cast<std::int16_t>(delayEvery > 0 && i % delayEvery == 0 ? 2 : -1);
        p.DirCode = static_cast<std::int16_t>(1 + (i / 600) % 4);
    }
    return pts;
}
