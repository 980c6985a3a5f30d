// The speed-profile drawing: scale, scroll bar, and a rendered run checked on
// probe pixels.
#include "analysis/SpeedProfilePlot.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SpeedProfile;

namespace {

class PlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        modMain::ResetState();
        modMain::Prefs = PrefsRecord{};
        modMain::Prefs.SpeedFactor = static_cast<float>(3600.0 / 5280.0);
        modMain::CurRun = RunHeader{};
        modMain::StudyRuns.assign(2, StudyRunEntry{});
    }
    void TearDown() override { modMain::ResetState(); modMain::Prefs = PrefsRecord{}; }

    Drawing::Surface surface;
};

}  // namespace

TEST_F(PlotTest, ScaleChoice) {
    Plot plot(surface);
    plot.SetupGeometry(false);
    struct { std::int32_t length; std::int32_t scale; } feet[] = {
        {49, 5}, {50, 10}, {1000, 200}, {19999, 2000}, {20000, 5000}, {200000, 5000}};
    for (auto c : feet) {
        modMain::CurRun.Length = c.length;
        std::int32_t s = 0;
        plot.ChoosePlotScale(s);
        EXPECT_EQ(s, c.scale) << c.length;
    }
    modMain::CurRun.Length = 200;
    plot.ChoosePlotScale(plot.UnitsPerDivision);
    modMain::CurRun.Length = 750;
    plot.ChoosePlotScale(plot.UnitsPerDivision);
    EXPECT_EQ(plot.UnitsPerDivision, 100);
    EXPECT_FLOAT_EQ(plot.TwipsPerUnit, 5.2f);
    EXPECT_FLOAT_EQ(plot.TwipsPerSpeedUnit, 52.0f);

    plot.TimeMode = true;
    for (auto c : {std::pair{49, 5}, std::pair{50, 10}, std::pair{120, 20}}) {
        modMain::CurRun.Duration = static_cast<std::int16_t>(c.first);
        std::int32_t s = 0;
        plot.ChoosePlotScale(s);
        EXPECT_EQ(s, c.second) << c.first;
    }
    modMain::Prefs.MetricUnits = -1;
    plot.TimeMode = false;
    plot.SetupGeometry(true);
    modMain::CurRun.Length = 1000;  // 305 m, v 30
    std::int32_t s = 0;
    plot.ChoosePlotScale(s);
    EXPECT_EQ(s, 40);
    EXPECT_FLOAT_EQ(plot.TwipsPerSpeedUnit, 26.0f);
}

TEST_F(PlotTest, ScrollBar) {
    Plot plot(surface);
    plot.SetupGeometry(false);
    struct { std::int32_t length, scale; bool on; int max, large, small; } cases[] = {
        {10000, 200, true, 840, 200, 20},
        {10000, 10, true, 992, 10, 1},
        {1234, 200, false, -20, 200, 20},
    };
    for (auto c : cases) {
        modMain::CurRun.Length = c.length;
        plot.UnitsPerDivision = c.scale;
        plot.TwipsPerUnit = static_cast<float>(520.0 / c.scale);
        plot.SetupScrollBar();
        EXPECT_EQ(plot.HScroll1.on, c.on);
        EXPECT_EQ(plot.HScroll1.max, c.max);
        EXPECT_EQ(plot.HScroll1.largeChange, c.large);
        EXPECT_EQ(plot.HScroll1.smallChange, c.small);
    }
}

// A run of 12 seconds, CalConstant 1000: 44 44 30 15 0 0 0 10 30 44 44 44 feet;
// running distance 44 88 118 133 133 133 133 143 173 217 261 (305).
// Scale 30 feet per division (Length 261 -> v 26): 17.333 twips per foot.
// Sample 1: x = 700 + 44 x 17.333 = 1463, 30 mph -> y = 5900 - 30 x 52 = 4340.
// A node after 100 feet: x = 700 + 1733 = 2433, from y 5900 up to 2600.
// Section 88 to 217 feet: Line1 at x 2225.3, Line2 at x 4461.3.
TEST_F(PlotTest, RenderedRunProbePixels) {
    modMain::RunPulses = {0, 44, 44, 30, 15, 0, 0, 0, 10, 30, 44, 44, 44};
    modMain::RunPulses[3] |= static_cast<std::int16_t>(0x8000);
    modMain::CurRun.SampleCount = 12;
    modMain::CurRun.CalConstant = 1000;
    modMain::CurRun.Length = 261;
    modMain::CurRun.Duration = 12;
    modMain::CurRun.NumberOfSections = 3;
    modMain::CurRun.NodeDist[2] = 100;
    modMain::CurRun.NodeDist[3] = 161;
    modMain::StudyRuns[1].ContDelayStart = 88;
    modMain::StudyRuns[1].ContDelayEnd = 217;

    Plot plot(surface);
    plot.EntryIndex = 1;
    plot.SetupGeometry(false);
    plot.ChoosePlotScale(plot.UnitsPerDivision);
    ASSERT_EQ(plot.UnitsPerDivision, 30);
    int armed = 0;
    plot.onSectionEndSet = [&] { ++armed; };
    plot.Redraw();
    EXPECT_EQ(armed, 1);

    const auto& lines = surface.Lines();
    EXPECT_NEAR(lines[kLine1].x1, 700 + 88 * (520.0 / 30), 0.01);
    EXPECT_NEAR(lines[kLine2].x1, 700 + 217 * (520.0 / 30), 0.01);
    EXPECT_TRUE(lines[kLine1].visible && lines[kLine2].visible);
    EXPECT_EQ(surface.Labels()[kDistGridLine0 + 10].caption, "300");
    EXPECT_EQ(surface.Labels()[kDistGridLine0 + 0].left, 425);
    EXPECT_EQ(surface.Labels()[kSpdLabel0 + 1].top, 5280);

    const QImage img = surface.Render(504, 470);
    TestSupport::TempFolder tmp;
    ASSERT_TRUE(img.save(tmp.file("plot.png")));
    const QImage png(tmp.file("plot.png"));
    ASSERT_FALSE(png.isNull());
    auto at = [&](double xTw, double yTw) {
        return QColor(png.pixel(static_cast<int>(xTw / 15), static_cast<int>(yTw / 15)));
    };
    const QColor shade = Drawing::FromColorRef(kShadeColour);
    const QColor back = Drawing::FromColorRef(kBackColour);
    const QColor blue = Drawing::FromColorRef(kControlLineColour);
    const QColor node = Drawing::FromColorRef(kNodeColour);
    // Under the level 30 mph stretch, above the axis: shaded; above the trace: background.
    EXPECT_EQ(at(1100, 5000), shade);
    EXPECT_EQ(at(1100, 3800), back);
    // 30 mph lies on the grid line k = 3, drawn over the trace; the trace
    // drops straight down at 133 feet (x 3005) from 10 mph to the stop.
    EXPECT_EQ(at(1000, 4340), Drawing::FromColorRef(kGridColour));
    EXPECT_EQ(at(3005, 5600), QColor(Qt::black));
    // The node line, blue, over the shading.
    EXPECT_EQ(at(2433, 5500), node);
    EXPECT_EQ(at(2433, 2700), node);
    // The control lines, blue-green, above the trace.
    EXPECT_EQ(at(lines[kLine1].x1, 1500), blue);
    EXPECT_EQ(at(lines[kLine2].x1, 1500), blue);
    // A grid line (x 700 + 520) above the trace is grey, and stays whole in the shade.
    EXPECT_EQ(at(1220, 2000), Drawing::FromColorRef(kGridColour));
    EXPECT_EQ(at(1220, 5500), Drawing::FromColorRef(kGridColour));
    // The left border is black; right of the trace's end (x 700 + 261 x 17.33 = 5224) nothing is shaded.
    EXPECT_EQ(at(700, 5000), QColor(Qt::black));
    EXPECT_EQ(at(5500, 5500), back);
}

TEST_F(PlotTest, TraceClippedAtTheRightEdgeAndNoShadeOutOfView) {
    // 100 seconds of 44 feet in time mode at scale 5 s: sample 11 lies at
    // x 700 + 11 x 104 = 1844; the trace leaves the plot at sample 51 (x 6004).
    modMain::RunPulses.assign(101, 44);
    modMain::CurRun.SampleCount = 100;
    modMain::CurRun.CalConstant = 1000;
    modMain::CurRun.Duration = 100;
    modMain::RunPulses[40] |= static_cast<std::int16_t>(0x8000);
    modMain::RunPulses[80] |= static_cast<std::int16_t>(0x8000);
    Plot plot(surface);
    plot.EntryIndex = 1;
    plot.SetupGeometry(false);
    plot.TimeMode = true;
    plot.UnitsPerDivision = 5;
    plot.TwipsPerUnit = 104.0f;
    plot.Redraw();
    // The trace stopped at sample 51: the marker of second 80 was never seen,
    // the one of second 40 stands at x 700 + 40 x 104 = 4860.
    EXPECT_FALSE(plot.NodeMarkSeen);
    EXPECT_EQ(plot.NodeMarkX, 4860);
    // Line2 at the right-edge crossing.
    EXPECT_DOUBLE_EQ(surface.Lines()[kLine2].x1, 5900);

    // Scrolled past the run: nothing of the trace in view, nothing shaded.
    surface.Clear();
    plot.TimeOffset = 200;
    plot.Redraw();
    const QImage img = surface.Render(504, 470);
    EXPECT_EQ(QColor(img.pixel(200, 380)), Drawing::FromColorRef(kBackColour));
}

// What a damaged run or settings file can hold: the drawing takes every value
// to a defined place (clamped to the plot's number range) and renders.
TEST_F(PlotTest, ExtremeValuesDrawDefined) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const float speedFactors[] = {std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 3e38f, -3e38f, 1e-38f};
    for (float factor : speedFactors) {
        for (std::int16_t cal : {std::int16_t(-32768), std::int16_t(32767)}) {
            SCOPED_TRACE(testing::Message() << "speed factor " << factor << ", cal " << cal);
            modMain::Prefs.SpeedFactor = factor;
            modMain::RunPulses.assign(40, static_cast<std::int16_t>(0x80FF));
            modMain::CurRun.SampleCount = 39;
            modMain::CurRun.CalConstant = cal;
            modMain::CurRun.Length = kMax;
            modMain::CurRun.Duration = 32767;
            modMain::CurRun.NumberOfSections = 64;
            for (auto& d : modMain::CurRun.NodeDist) d = kMax;
            modMain::StudyRuns[1].ContDelayStart = kMin;
            modMain::StudyRuns[1].ContDelayEnd = kMax;
            Plot plot(surface);
            plot.EntryIndex = 1;
            plot.StartSecond = kMin;
            plot.EndSecond = kMax;
            plot.SetupGeometry(false);
            for (bool timeMode : {false, true}) {
                plot.TimeMode = timeMode;
                plot.ChoosePlotScale(plot.UnitsPerDivision);
                plot.SetupScrollBar();
                plot.DistOffset = kMin;
                plot.TimeOffset = kMax;
                plot.Redraw();
                EXPECT_FALSE(surface.Render(100, 100).isNull());
                surface.Clear();
            }
        }
    }
}
