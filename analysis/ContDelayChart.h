#pragma once
// The control-delay chart's figures: where each run's dot, the running
// average and the axis labels stand, in twips (x to the right, y downwards),
// computed from the study's control delays alone so that they can be checked
// without a window.

#include <QString>

#include <cstdint>
#include <vector>

namespace ContDelayChart {

struct Point {
    long long x = 0;
    long long y = 0;
    bool operator==(const Point&) const = default;
};

struct AxisLabel {
    long long pos = 0;  // left (run numbers) or top (delay values)
    QString caption;
    bool operator==(const AxisLabel&) const = default;
};

struct Layout {
    int chartLeft = 1452;
    int chartRight = 9452;
    int chartBottom = 6252;
    int chartTop = 252;
    float xStep = 0;       // twips between runs
    long long yMax = 0;    // top of the delay axis, seconds
    float yScale = 0;      // twips per second of delay
    float yValueStep = 0;  // seconds per delay division
    int yDivision = 0;     // twips per delay division

    std::vector<long long> runX;         // x of run i at [i - 1]
    std::vector<Point> dots;             // one per run, negative delays on the axis
    std::vector<float> runningAverage;   // average after run i at [i - 1]
    std::vector<Point> averagePoints;    // one per run, not limited to the axis
    std::vector<AxisLabel> runLabels;    // runs 1 to 50 at most
    std::vector<AxisLabel> delayLabels;  // ten, from the bottom up; none without runs
    std::vector<long long> delayTickY;   // ten tick heights, from the bottom up
};

// The running average after each run: sum of the delays so far (64-bit, so
// no study can overflow it) over the number of runs, held as a Single.
std::vector<float> RunningAverages(const std::vector<std::int32_t>& delays);

// Everything the chart draws for these control delays, in study order.
Layout ComputeLayout(const std::vector<std::int32_t>& delays);

}  // namespace ContDelayChart
