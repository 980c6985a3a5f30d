// The control-delay chart window: drawn once from the study when it loads,
// checked on probe pixels of its rendered picture.

#include "analysis/frmContDelayVsAvg.h"

#include "platform/WindowRegistry.h"
#include "tests/analysis/ReportFixture.h"
#include "workspace/ModMain.h"

#include <QPushButton>

#include <climits>

namespace {

void SetDelays(const std::vector<std::int32_t>& delays) {
    modMain::ResetState();
    modMain::Study.NumRuns = static_cast<std::int16_t>(delays.size());
    modMain::StudyRuns.assign(delays.size() + 1, StudyRunEntry{});
    for (std::size_t i = 0; i < delays.size(); ++i) modMain::StudyRuns[i + 1].ControlDelay = delays[i];
}

QColor At(const QImage& img, double xTwips, double yTwips) {
    return img.pixelColor(static_cast<int>(xTwips / 15.0), static_cast<int>(yTwips / 15.0));
}

const QColor kYellow(255, 255, 192);
const QColor kGrey(224, 224, 224);
const QColor kRed(255, 0, 0);
const QColor kAverage(0, 128, 192);

}  // namespace

TEST(ContDelayWindow, ThreeRunsDrawDotsAverageAndLabels) {
    SetDelays({10, 20, 30});
    frmContDelayVsAvg win;
    win.Form_Load();
    EXPECT_EQ(win.windowTitle(), QStringLiteral("Control Delays & Running Avg. for Current Study"));
    EXPECT_EQ(win.RunNumberCaptions(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(win.DelayCaptions(),
              (QStringList{"4", "8", "12", "16", "20", "24", "28", "32", "36", "40"}));

    const QImage img = win.RenderImage();
    img.save(ReportFixture::PictureFolder() + QStringLiteral("contdelay_three_runs.png"));
    EXPECT_EQ(At(img, 1452 + 50, 6252 - 50), kYellow);  // inside the chart
    EXPECT_EQ(At(img, 600, 600), kGrey);                // the window's background
    EXPECT_EQ(At(img, 3452, 4752), kRed);
    EXPECT_EQ(At(img, 5452, 3252), kRed);
    EXPECT_EQ(At(img, 7452, 1752), kRed);
    EXPECT_EQ(At(img, 7452, 3252), kAverage);  // the one average dot
    EXPECT_EQ(At(img, 6452, 3627), Qt::black);  // halfway along the average line
    EXPECT_EQ(At(img, 4452, 4377), kYellow);    // no line before the second run
}

TEST(ContDelayWindow, NoRunsGiveAnEmptyYellowChart) {
    SetDelays({});
    frmContDelayVsAvg win;
    win.Form_Load();
    EXPECT_TRUE(win.RunNumberCaptions().isEmpty());
    EXPECT_TRUE(win.DelayCaptions().isEmpty());
    const QImage img = win.RenderImage();
    EXPECT_EQ(At(img, 5452, 3252), kYellow);
    EXPECT_EQ(At(img, 1452, 5652), Qt::black);  // a delay tick on the axis
}

TEST(ContDelayWindow, DrawnOnceAndAnewAfterReopening) {
    SetDelays({25});
    frmContDelayVsAvg win;
    win.show();
    win.Form_Load();
    const QImage before = win.RenderImage();
    EXPECT_EQ(At(before, 5452, 1252), kRed);

    // A later change of the study does not reach the open chart.
    modMain::StudyRuns[1].ControlDelay = 5;
    EXPECT_EQ(win.RenderImage(), before);

    win.ExitButton()->click();
    EXPECT_FALSE(win.isVisible());
    win.show();
    win.Form_Load();
    EXPECT_EQ(win.Chart().yMax, 10);
    EXPECT_EQ(At(win.RenderImage(), 5452, 3252), kRed);
}

TEST(ContDelayWindow, ManyRunsAndExtremeDelays) {
    std::vector<std::int32_t> delays(60, 12);
    delays[5] = -5;
    SetDelays(delays);
    frmContDelayVsAvg win;
    win.Form_Load();
    EXPECT_EQ(win.RunNumberCaptions().size(), 50);
    EXPECT_EQ(win.RunNumberCaptions().last(), QStringLiteral("50"));
    EXPECT_EQ(At(win.RenderImage(), double(win.Chart().runX[5]), 6252 - 20), kRed);  // on the axis, under the axis line

    SetDelays({INT_MIN, INT_MIN, INT_MIN, 40});
    win.Form_Load();
    const QImage img = win.RenderImage();  // draws without trouble
    img.save(ReportFixture::PictureFolder() + QStringLiteral("contdelay_extreme.png"));
    EXPECT_EQ(At(img, double(win.Chart().runX[3]), double(win.Chart().dots[3].y)), kRed);
}

// Modeless through the registry: showing it again while open brings the same,
// unchanged chart forward; after Exit it is drawn anew.
TEST(ContDelayWindow, ShownAgainWhileOpenKeepsItsChart) {
    SetDelays({25});
    frmContDelayVsAvg* first = WindowRegistry::Show<frmContDelayVsAvg>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->Chart().yMax, 30);

    modMain::StudyRuns[1].ControlDelay = 45;
    EXPECT_EQ(WindowRegistry::Show<frmContDelayVsAvg>(), first);
    EXPECT_EQ(first->Chart().yMax, 30);

    first->ExitButton()->click();
    EXPECT_FALSE(WindowRegistry::IsOpen<frmContDelayVsAvg>());
    EXPECT_EQ(WindowRegistry::Show<frmContDelayVsAvg>(), first);
    EXPECT_EQ(first->Chart().yMax, 50);
    WindowRegistry::DestroyAll();
}
