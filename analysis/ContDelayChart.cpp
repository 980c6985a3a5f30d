#include "analysis/ContDelayChart.h"

#include "platform/RecordCodec.h"

#include <algorithm>
#include <cmath>

namespace ContDelayChart {

using RecordCodec::RoundHalfEven;

std::vector<float> RunningAverages(const std::vector<std::int32_t>& delays) {
    std::vector<float> out;
    out.reserve(delays.size());
    long long sum = 0;
    for (std::size_t i = 0; i < delays.size(); ++i) {
        sum += delays[i];
        out.push_back(static_cast<float>(double(sum) / double(i + 1)));
    }
    return out;
}

Layout ComputeLayout(const std::vector<std::int32_t>& delays) {
    Layout L;
    const long long n = static_cast<long long>(delays.size());
    L.xStep = static_cast<float>(L.chartRight - L.chartLeft) / static_cast<float>(n + 1);

    long long maxDelay = 0;
    for (std::int32_t d : delays) maxDelay = std::max<long long>(maxDelay, d);
    // The next multiple of 10 above the largest delay (30 gives 40, 0 gives 10).
    L.yMax = (maxDelay / 10 + 1) * 10;
    const int height = L.chartBottom - L.chartTop;
    L.yScale = static_cast<float>(height) / static_cast<float>(L.yMax);
    L.yValueStep = static_cast<float>(L.yMax) / 10.0f;
    L.yDivision = static_cast<int>(RoundHalfEven(height / 10.0));

    for (long long i = 1; i <= n; ++i) {
        const float x = static_cast<float>(i) * L.xStep + static_cast<float>(L.chartLeft);
        L.runX.push_back(RoundHalfEven(x));
    }

    // Run numbers for runs 1 to 50; delay values only when there are runs.
    for (long long k = 0; k < std::min<long long>(n, 50); ++k)
        L.runLabels.push_back({L.runX[static_cast<std::size_t>(k)] - 175, QString::number(k + 1)});
    for (int j = 0; j < 10; ++j) {
        const long long y = L.chartBottom - static_cast<long long>(j + 1) * L.yDivision;
        L.delayTickY.push_back(y);
        if (n > 0)
            // yMax is a multiple of 10: the values are exact whole numbers,
            // also where a Single step would lose digits.
            L.delayLabels.push_back({y - 100, QString::number((j + 1) * (L.yMax / 10))});
    }

    for (long long i = 0; i < n; ++i) {
        long long y = RoundHalfEven(L.chartBottom - double(L.yScale) * delays[i]);
        if (y > L.chartBottom) y = L.chartBottom;
        L.dots.push_back({L.runX[static_cast<std::size_t>(i)], y});
    }

    L.runningAverage = RunningAverages(delays);
    for (long long i = 0; i < n; ++i) {
        // Single arithmetic, as the average and the scale are held.
        const float avg = L.runningAverage[static_cast<std::size_t>(i)];
        const float y = static_cast<float>(L.chartBottom) - avg * L.yScale;
        L.averagePoints.push_back({L.runX[static_cast<std::size_t>(i)], RoundHalfEven(y)});
    }
    return L;
}

}  // namespace ContDelayChart
