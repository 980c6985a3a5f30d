/*
 * Charts each study run's ControlDelay as a dot, with the running average drawn as a line with
 * dots, a legend and an Exit button. Form_Load reads the run count and the delays once and passes
 * them to ContDelayChart::ComputeLayout. The resulting layout holds every position and caption.
 * Form_Load then rebuilds the surface's line controls and labels and draws the outline, ticks,
 * background, dots, average and legend in a fixed order. The caption accessors read labels back
 * from the indexes DrawAxes recorded.
 */
#include "analysis/frmContDelayVsAvg.h"

#include "platform/Palette.h"
#include "platform/Twips.h"
#include "workspace/ModMain.h"

#include <QPushButton>

#include <algorithm>

using Drawing::FromColorRef;

namespace {

constexpr std::uint32_t kBackground = Palette::kLightGrey;
constexpr std::uint32_t kPlotFill = Palette::kLightYellow;
constexpr std::uint32_t kRunDot = 0x000000FF;      // red
constexpr std::uint32_t kAverageDot = Palette::kMidBlue;
constexpr std::uint32_t kLegendAverageDot = 0x00FF0000;  // blue

// The legend frame (left, top, width, height); its controls are placed
// relative to its top-left corner.
constexpr double kLegendLeft = 9840, kLegendTop = 120, kLegendWidth = 1572, kLegendHeight = 6732;

// An average far off the chart: the segment is cut where it leaves a band
// well beyond the window, keeping its direction, so the painter never gets
// coordinates it cannot hold.
constexpr double kFar = 1.0e6;
// For each limit in turn, a segment with both ends beyond it is dropped. Otherwise the outer end
// is slid along the segment to the limit. The division is never by zero, because that end is
// beyond the limit and the other is not. Example: (0, 0) to (10, 3e6) against 1e6 gives t = 2/3,
// and the end becomes (3.33, 1e6).
bool ClipSegment(double& x1, double& y1, double& x2, double& y2) {
    auto cut = [](double& xa, double& ya, double xb, double yb, double limit) {
        const double t = (limit - ya) / (yb - ya);
        xa = xa + t * (xb - xa);
        ya = limit;
    };
    for (double limit : {-kFar, kFar}) {
        const bool out1 = limit < 0 ? y1 < limit : y1 > limit;
        const bool out2 = limit < 0 ? y2 < limit : y2 > limit;
        if (out1 && out2) return false;
        if (out1) cut(x1, y1, x2, y2, limit);
        if (out2) cut(x2, y2, x1, y1, limit);
    }
    return true;
}

constexpr auto& Px = Drawing::TwipsToPixelsRounded;

Drawing::Label MakeLabel(double left, double top, double width, double height,
                         const QString& caption, int flags) {
    Drawing::Label l;
    l.left = left;
    l.top = top;
    l.width = width;
    l.height = height;
    l.caption = caption;
    l.flags = flags;
    return l;
}

}  // namespace

frmContDelayVsAvg::frmContDelayVsAvg(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmContDelayVsAvg"));
    setWindowTitle(QStringLiteral("Control Delays & Running Avg. for Current Study"));
    // 11600 × 7000 twips, converted to pixels; the size is fixed, since the layout is in absolute
    // twips.
    setFixedSize(Px(kWidthTwips), Px(kHeightTwips));
    surface_.SetBackColor(FromColorRef(kBackground));
    // The canvas covers the whole window; the Exit button, created later, is stacked above it.
    canvas_ = new Drawing::SurfaceWidget(&surface_, this);
    canvas_->setGeometry(0, 0, width(), height());

    btnExit_ = new QPushButton(QStringLiteral("Exit"), this);
    // Placed relative to the legend frame: 120 twips in and 6240 down.
    btnExit_->setGeometry(Px(kLegendLeft + 120), Px(kLegendTop + 6240), Px(1332), Px(372));
    btnExit_->setStyleSheet(QStringLiteral("background-color: %1;")
                                .arg(FromColorRef(0x00C0C0C0).name()));
    connect(btnExit_, &QPushButton::clicked, this, &frmContDelayVsAvg::btnExit_Click);
}

void frmContDelayVsAvg::btnExit_Click() { close(); }

void frmContDelayVsAvg::Form_Load() {
    using modMain::Study;
    using modMain::StudyRuns;
    // The study is read once, here.
    const int n = std::max(0, std::min<int>(Study.NumRuns, static_cast<int>(StudyRuns.size()) - 1));
    std::vector<std::int32_t> delays;
    delays.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) delays.push_back(StudyRuns[static_cast<std::size_t>(i)].ControlDelay);
    layout_ = ContDelayChart::ComputeLayout(delays);

    // Clearing first means a second load rebuilds the drawing rather than appending to it.
    surface_.Clear();
    surface_.Labels().clear();
    surface_.Lines().clear();

    // The axes (line controls) and the design-time labels.
    Drawing::LineControl xAxis{1452, 6252, 9452, 6252, true, Qt::black, 2};
    Drawing::LineControl yAxis{1452, 6252, 1452, 252, true, Qt::black, 2};
    surface_.Lines() = {xAxis, yAxis};
    surface_.Labels().push_back(MakeLabel(125, 2880, 804, 840, QStringLiteral("Control Delay (sec.)"),
                                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap));
    surface_.Labels().push_back(MakeLabel(5040, 6600, 1260, 240, QStringLiteral("Run Number"),
                                          Qt::AlignLeft | Qt::AlignTop));

    // The chart's outline, then the procedures in their order.
    backgroundMark_ = surface_.Mark();
    // The mark taken just before the outline lets FillPlotBackground put its fill beneath the
    // outline and the ticks.
    surface_.SetLineWidth(1);
    surface_.Rect(layout_.chartLeft, layout_.chartTop, layout_.chartRight - layout_.chartLeft,
                  layout_.chartBottom - layout_.chartTop, Qt::black, false);
    // The fill goes in at the mark, beneath what came before it. The dots and the average come
    // after it, so they sit on top.
    DrawAxes();
    FillPlotBackground();
    PlotDelays();
    PlotRunningAverage();
    DrawLegend();
    canvas_->update();
}

// Ticks extend 35 twips each side of the axes. firstXLabel_ and firstYLabel_ record where each
// group of labels begins, for RunNumberCaptions and DelayCaptions.
void frmContDelayVsAvg::DrawAxes() {
    surface_.SetLineWidth(1);
    for (long long x : layout_.runX)
        surface_.Line(x, layout_.chartBottom - 35, x, layout_.chartBottom + 35, Qt::black);
    // Run numbers for runs 1 to 50 (labels of runs that do not exist stay hidden).
    firstXLabel_ = surface_.Labels().size();
    for (const auto& l : layout_.runLabels)
        surface_.Labels().push_back(
            MakeLabel(double(l.pos), 6360, 348, 192, l.caption, Qt::AlignHCenter | Qt::AlignTop));
    for (long long y : layout_.delayTickY)
        surface_.Line(layout_.chartLeft - 35, y, layout_.chartLeft + 35, y, Qt::black);
    firstYLabel_ = surface_.Labels().size();
    for (const auto& l : layout_.delayLabels)
        surface_.Labels().push_back(
            MakeLabel(960, double(l.pos), 348, 192, l.caption, Qt::AlignLeft | Qt::AlignTop));
}

void frmContDelayVsAvg::FillPlotBackground() {
    // The area inside the black outline, under everything drawn so far: what
    // a fill from a point inside up to the black border covers.
    const QRectF inside(layout_.chartLeft, layout_.chartTop, layout_.chartRight - layout_.chartLeft,
                        layout_.chartBottom - layout_.chartTop);
    surface_.FillPolygon(QPolygonF(inside), FromColorRef(kPlotFill), backgroundMark_);
}

void frmContDelayVsAvg::PlotDelays() {
    surface_.SetLineWidth(6);
    // The line width set just before sets the dot size.
    for (const auto& d : layout_.dots) surface_.Dot(double(d.x), double(d.y), FromColorRef(kRunDot));
}

void frmContDelayVsAvg::PlotRunningAverage() {
    const auto& pts = layout_.averagePoints;
    surface_.SetLineWidth(2);
    for (std::size_t i = 2; i < pts.size(); ++i) {  // from the third run on
        double x1 = double(pts[i - 1].x), y1 = double(pts[i - 1].y);
        double x2 = double(pts[i].x), y2 = double(pts[i].y);
        // A segment wholly beyond ±kFar is skipped; one that crosses the limit is drawn only up to
        // it.
        if (ClipSegment(x1, y1, x2, y2)) surface_.Line(x1, y1, x2, y2, Qt::black);
    }
    // The dots are drawn after all the segments so they sit on top. A point beyond ±kFar gets no
    // dot, since there is nothing to cut it to.
    surface_.SetLineWidth(6);
    for (std::size_t i = 2; i < pts.size(); ++i)
        if (pts[i].y > -kFar && pts[i].y < kFar)
            surface_.Dot(double(pts[i].x), double(pts[i].y), FromColorRef(kAverageDot));
}

// Everything is placed relative to L and T. The frame starts 100 twips lower than the "Legend"
// caption's top, so the caption sits on its upper edge.
void frmContDelayVsAvg::DrawLegend() {
    const double L = kLegendLeft, T = kLegendTop;
    surface_.SetLineWidth(1);
    surface_.Rect(L, T + 100, kLegendWidth, kLegendHeight - 100, QColor(128, 128, 128), false);
    surface_.Labels().push_back(
        MakeLabel(L + 120, T, 700, 200, QStringLiteral("Legend"), Qt::AlignLeft | Qt::AlignTop));
    surface_.SetLineWidth(10);
    surface_.Dot(L + 804, T + 1200, FromColorRef(kRunDot));
    surface_.Labels().push_back(MakeLabel(L + 240, T + 1440, 1140, 432,
                                          QStringLiteral("Control Delay Values"),
                                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap));
    surface_.SetLineWidth(3);
    surface_.Line(L + 504, T + 3360, L + 1116, T + 3360, Qt::black);
    surface_.SetLineWidth(10);
    surface_.Dot(L + 804, T + 3360, FromColorRef(kLegendAverageDot));
    surface_.Labels().push_back(MakeLabel(L + 240, T + 3720, 1140, 672,
                                          QStringLiteral("Running Avg. of Control Delay"),
                                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap));
}

// Renders at the window's own pixel size.
QImage frmContDelayVsAvg::RenderImage() const { return surface_.Render(Px(kWidthTwips), Px(kHeightTwips)); }

// Reads back the labels DrawAxes appended from firstXLabel_, as many as runLabels holds.
QStringList frmContDelayVsAvg::RunNumberCaptions() const {
    QStringList out;
    for (std::size_t i = firstXLabel_; i < firstXLabel_ + layout_.runLabels.size(); ++i)
        out << surface_.Labels()[i].caption;
    return out;
}

QStringList frmContDelayVsAvg::DelayCaptions() const {
    QStringList out;
    for (std::size_t i = firstYLabel_; i < firstYLabel_ + layout_.delayLabels.size(); ++i)
        out << surface_.Labels()[i].caption;
    return out;
}
