// The control-delay chart's figures: running averages, axis scale, dot and
// label positions, as tables of cases.

#include "analysis/ContDelayChart.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ContDelayChart;

TEST(ContDelayChart, RunningAverages) {
    struct Case {
        std::vector<std::int32_t> delays;
        std::vector<float> averages;
    } cases[] = {
        {{}, {}},
        {{25}, {25.0f}},
        {{10, 20, 30}, {10.0f, 15.0f, 20.0f}},
        {{10, 11}, {10.0f, 10.5f}},
        {{-5, 5, 3}, {-5.0f, 0.0f, 1.0f}},
        {{1, 2, 2}, {1.0f, 1.5f, 5.0f / 3.0f}},
        // The sum does not overflow 32 bits.
        {{INT_MAX, INT_MAX}, {float(INT_MAX), float(INT_MAX)}},
    };
    for (const Case& c : cases) {
        const std::vector<float> got = RunningAverages(c.delays);
        ASSERT_EQ(got.size(), c.averages.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.averages[i]) << i;
    }
}

TEST(ContDelayChart, ScaleDotsAndAveragePoints) {
    struct Case {
        std::vector<std::int32_t> delays;
        float xStep;
        long long yMax;
        float yScale;
        std::vector<Point> dots;
        std::vector<Point> averages;
    } cases[] = {
        {{}, 8000.0f, 10, 600.0f, {}, {}},
        {{25}, 4000.0f, 30, 200.0f, {{5452, 1252}}, {{5452, 1252}}},
        {{10, 20, 30}, 2000.0f, 40, 150.0f,
         {{3452, 4752}, {5452, 3252}, {7452, 1752}},
         {{3452, 4752}, {5452, 4002}, {7452, 3252}}},
        // A negative delay sits on the axis; a negative average lies below it.
        {{-5}, 4000.0f, 10, 600.0f, {{5452, 6252}}, {{5452, 9252}}},
        // A largest delay of exactly 30 takes the axis to 40; 29 to 30.
        {{30}, 4000.0f, 40, 150.0f, {{5452, 1752}}, {{5452, 1752}}},
        {{29}, 4000.0f, 30, 200.0f, {{5452, 452}}, {{5452, 452}}},
    };
    for (const Case& c : cases) {
        const Layout L = ComputeLayout(c.delays);
        SCOPED_TRACE(c.delays.size());
        EXPECT_FLOAT_EQ(L.xStep, c.xStep);
        EXPECT_EQ(L.yMax, c.yMax);
        EXPECT_FLOAT_EQ(L.yScale, c.yScale);
        EXPECT_EQ(L.yDivision, 600);
        EXPECT_EQ(L.dots, c.dots);
        EXPECT_EQ(L.averagePoints, c.averages);
    }
}

TEST(ContDelayChart, AxisLabels) {
    // No runs: no labels at all, but the ten delay ticks.
    Layout L = ComputeLayout({});
    EXPECT_TRUE(L.runLabels.empty());
    EXPECT_TRUE(L.delayLabels.empty());
    ASSERT_EQ(L.delayTickY.size(), 10u);
    EXPECT_EQ(L.delayTickY.front(), 5652);
    EXPECT_EQ(L.delayTickY.back(), 252);

    L = ComputeLayout({25});
    ASSERT_EQ(L.runLabels.size(), 1u);
    EXPECT_EQ(L.runLabels[0], (AxisLabel{5277, QStringLiteral("1")}));
    ASSERT_EQ(L.delayLabels.size(), 10u);
    EXPECT_EQ(L.delayLabels.front(), (AxisLabel{5552, QStringLiteral("3")}));
    EXPECT_EQ(L.delayLabels.back(), (AxisLabel{152, QStringLiteral("30")}));

    // 60 runs: numbers under the first 50 only; every run has its dot.
    std::vector<std::int32_t> sixty(60, 12);
    L = ComputeLayout(sixty);
    ASSERT_EQ(L.runLabels.size(), 50u);
    EXPECT_EQ(L.runLabels.back().caption, QStringLiteral("50"));
    EXPECT_EQ(L.dots.size(), 60u);
    EXPECT_EQ(L.runX.back(), 9321);  // 60 * 8000/61 + 1452 = 9320.85...
}

TEST(ContDelayChart, HugeDelaysStayFinite) {
    const Layout L = ComputeLayout({INT_MAX, INT_MIN, 0});
    EXPECT_EQ(L.yMax, (static_cast<long long>(INT_MAX) / 10 + 1) * 10);
    EXPECT_EQ(L.dots[1].y, 6252);      // far below: on the axis
    EXPECT_GE(L.dots[0].y, 252 - 1);   // the largest reaches the top
    EXPECT_EQ(L.delayLabels.back().caption, QString::number(L.yMax));
}
