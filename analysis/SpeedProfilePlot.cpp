/*
 * Draws the speed profile of the run held in modMain::CurRun and RunPulses onto a Drawing::Surface
 * in twips, against cumulative distance or against sample index (time mode). ChoosePlotScale and
 * SetupScrollBar derive the scale factors and scroll range from the run's length or duration.
 * Trace walks the pulse samples, draws a polyline clipped between PlotLeft and ClipRight and
 * collects the same points in shade_. PlaceControlLines then positions the section lines, and
 * ShadeUnderCurve fills under the trace. The window sets the public fields (mode, offsets, scale)
 * before calling Redraw, which runs the trace, the grid and the node marks in that order.
 */
#include "analysis/SpeedProfilePlot.h"

#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"

#include <algorithm>
#include <cmath>

namespace SpeedProfile {

using Drawing::FromColorRef;

namespace {

using RecordCodec::RoundToInteger;
using RecordCodec::RoundToLong;

// Gives 0 for an index outside RunPulses, so the trace loop can ask for any index without checking
// bounds.
std::int16_t PulseWord(std::int32_t i) {
    const auto& p = modMain::RunPulses;
    return i >= 0 && static_cast<std::size_t>(i) < p.size() ? p[static_cast<std::size_t>(i)] : 0;
}

// Candidate units per grid division, ascending. ChoosePlotScale takes the first one larger than a
// tenth of the run, so ten divisions cover the run.
const std::int32_t kScales[] = {5, 10, 20, 30, 40, 50, 100, 200, 500, 750, 1000, 2000};

}  // namespace

// 21 labels: distance labels at 0..10 and speed labels at kSpdLabel0 + 1..10 = 11..20, so the two
// ranges never overlap. Three line controls: kLine1, kLine2 and kLine3.
Plot::Plot(Drawing::Surface& surface) : surface_(surface) {
    surface_.Labels().resize(21);
    surface_.Lines().resize(3);
}

void Plot::SetupGeometry(bool metric) {
    // Speed per grid division, so the speed labels read 20..200 when metric and 10..100 otherwise.
    SpeedStep = metric ? 20 : 10;
    surface_.SetBackColor(FromColorRef(kBackColour));
    auto& labels = surface_.Labels();
    for (int k = 0; k <= 10; ++k) {
        labels[kDistGridLine0 + k].top = 6000;
        labels[kDistGridLine0 + k].width = 492;
        labels[kDistGridLine0 + k].height = 252;
    }
    for (int k = 1; k <= 10; ++k) {
        labels[kSpdLabel0 + k].left = 120;
        labels[kSpdLabel0 + k].width = 492;
        labels[kSpdLabel0 + k].height = 252;
    }
    const QColor blue = FromColorRef(kControlLineColour);
    auto& lines = surface_.Lines();
    // kLine1 and kLine2 start as the vertical lines at the left and right borders. kLine3 is the
    // horizontal ideal-speed line on the bottom, hidden until a control delay is computed.
    lines[kLine1] = {700, 5900, 700, 700, true, blue, 2};
    lines[kLine2] = {5900, 5900, 5900, 700, true, blue, 2};
    lines[kLine3] = {700, 5900, 5900, 5900, false, blue, 2};
}

// Example: a run of 1500 display units gives v = 150, and the first scale above it is 200.
// TwipsPerUnit is then 520 / 200 = 2.6. With SpeedStep 10, TwipsPerSpeedUnit is 5200 / 10 / 10 =
// 52.
void Plot::ChoosePlotScale(std::int32_t& scale) {
    double v;
    if (!TimeMode)
        v = modMain::FeetToUnits(modMain::CurRun.Length) / 10;
    else
        v = modMain::CurRun.Duration / 10.0;
    // Used when v is 2000 or more; the comparison is strict, so v = 200 picks 500.
    scale = 5000;
    for (std::int32_t s : kScales) {
        if (s > v) {
            scale = s;
            break;
        }
    }
    TwipsPerUnit = static_cast<float>(static_cast<double>(GridSpacing) / scale);
    TwipsPerSpeedUnit = static_cast<float>((PlotBottom - PlotTop) / 10.0 / SpeedStep);
}

// The bar is switched off when the whole run drawn at TwipsPerUnit is narrower than ClipRight.
void Plot::SetupScrollBar() {
    HScroll1.on = true;
    const std::int32_t total = !TimeMode ? modMain::CurRun.Length : modMain::CurRun.Duration;
    const std::int32_t width = RoundToLong(static_cast<double>(total) * TwipsPerUnit);
    if (width < ClipRight) HScroll1.on = false;
    HScroll1.min = 0;
    const std::int32_t upd = std::max<std::int32_t>(1, UnitsPerDivision);
    // The last start that still shows 8 divisions, rounded down to a whole division. It is divided
    // by 10 because HScroll1_Change multiplies the position by 10. Example: total 3000, upd 100
    // gives span 2200 and max 220. A run shorter than 8 divisions gives a negative max, which
    // ApplyScrollBar raises to min.
    const std::int64_t span = (static_cast<std::int64_t>(total) - 8LL * upd) / upd * upd;
    HScroll1.max = RoundToInteger(span / 10.0);
    HScroll1.largeChange = RoundToInteger(10.0 * upd / 10.0);
    HScroll1.smallChange = upd > 10 ? RoundToInteger(upd / 10.0) : 1;
}

// Example in distance mode: TwipsPerUnit 2.6 and a section end 100 units past DistOffset give 700
// + 260 = 960.
float Plot::SectionX(std::int32_t u) const {
    if (!TimeMode)
        return static_cast<float>(
            TwipsPerUnit * static_cast<double>(modMain::FeetToUnits(static_cast<double>(u) - DistOffset)) +
            PlotLeft);
    return static_cast<float>(TwipsPerUnit * (static_cast<double>(u) - TimeOffset) + PlotLeft);
}

void Plot::PlotSpeedVsDistance() { Trace(false); }
void Plot::PlotSpeedVsTime() { Trace(true); }

// Starts at sample 1. Each sample's low byte gives the feet covered in that sample, and
// speedFactor turns those feet into mph. In distance mode x is the cumulative feet; in time mode
// it is the sample index.
void Plot::Trace(bool timeMode) {
    const RunHeader& run = modMain::CurRun;
    const double speedFactor = modMain::Prefs.SpeedFactor;
    const QColor black = Qt::black;
    surface_.SetLineWidth(2);
    // Records the surface's position so that ShadeUnderCurve can lay the fill beneath everything
    // drawn from here on.
    shadeMark_ = surface_.Mark();
    shade_.clear();

    std::int32_t px = 0, py = 0;
    std::int64_t cumFeet = 0;
    std::int32_t i = 1;
    double reach = 0;
    // Height where the segment from (px, py) to (x, y) crosses PlotLeft. Example: (600, 5000) to
    // (800, 4000) gives 4000 + (1000)(-100)/200 = 4500.
    auto cutLeft = [&](std::int32_t x, std::int32_t y) {
        const double v = y + (static_cast<double>(y) - py) * (static_cast<double>(PlotLeft) - x) /
                                 (static_cast<double>(x) - px);
        return RoundToLong(static_cast<float>(v));
    };
    for (;;) {
        const std::int16_t w = PulseWord(i);
        const std::int32_t feet = modMain::PulsesToDistance(w & 255, run.CalConstant);
        const std::int16_t mph = RoundToInteger(speedFactor * feet);
        const float s = modMain::MphToUnits(mph);
        std::int32_t y = RoundToLong(PlotBottom - static_cast<double>(s) * TwipsPerSpeedUnit);
        // A speed of 0 is drawn 20 twips above the bottom border rather than on it.
        if (y == PlotBottom) y = PlotBottom - 20;
        std::int32_t x;
        if (!timeMode) {
            cumFeet += feet;
            x = RoundToLong(TwipsPerUnit *
                              static_cast<double>(modMain::FeetToUnits(
                                  static_cast<double>(cumFeet - DistOffset))) +
                          PlotLeft);
        } else {
            x = RoundToLong(TwipsPerUnit * (static_cast<double>(i) - TimeOffset) + PlotLeft);
            // Bit 0x8000 flags the node sample; the last flagged sample's x is kept for
            // DrawTimeNodeMarker.
            if (w & 0x8000) {
                NodeMarkX = x;
                NodeMarkSeen = true;
            }
        }
        if (x >= PlotLeft && x <= ClipRight) {
            // A zero px or py means no earlier point has been drawn, so the trace begins with a
            // flat run in from the left border at this height.
            if (px == 0 || py == 0) {
                surface_.Line(PlotLeft, y, x, y, black);
                shade_ << QPointF(PlotLeft, y) << QPointF(x, y);
            } else if (px >= PlotLeft) {
                surface_.Line(px, py, x, y, black);
                shade_ << QPointF(x, y);
            } else {
                const std::int32_t yL = cutLeft(x, y);
                surface_.Line(PlotLeft, yL, x, y, black);
                shade_ << QPointF(PlotLeft, yL) << QPointF(x, y);
            }
        } else if (x > ClipRight) {
            if (px <= PlotLeft) {
                const std::int32_t yL = cutLeft(x, y);
                px = PlotLeft;
                py = yL;
            }
            const float yR =
                static_cast<float>(y - (static_cast<double>(y) - py) *
                                           (static_cast<double>(x) - ClipRight) /
                                           (static_cast<double>(x) - px));
            surface_.Line(px, py, ClipRight, yR);
            if (shade_.isEmpty()) shade_ << QPointF(px, py);
            shade_ << QPointF(ClipRight, yR);
            px = ClipRight;
            py = RoundToLong(yR);
            reach = timeMode ? static_cast<double>(i) : static_cast<double>(cumFeet);
            break;
        }
        px = x;
        py = y;
        // The walk ends at sample SampleCount - 1, and reach is then the whole run.
        if (i + 1 < run.SampleCount) {
            ++i;
        } else {
            reach = timeMode ? static_cast<double>(std::max(run.SampleCount, i))
                             : static_cast<double>(cumFeet);
            break;
        }
    }
    // Drops a vertical line from the trace's last point to the bottom border, closing the profile.
    surface_.Line(px, py, px, PlotBottom, black);

    std::int32_t u1, u2, offset;
    if (!timeMode) {
        // Index 0 or one past StudyRuns gives no entry, and both ends are then 0, which counts as
        // not set.
        const StudyRunEntry* e =
            EntryIndex > 0 && static_cast<std::size_t>(EntryIndex) < modMain::StudyRuns.size()
                ? &modMain::StudyRuns[static_cast<std::size_t>(EntryIndex)]
                : nullptr;
        u1 = e ? e->ContDelayStart : 0;
        u2 = e ? e->ContDelayEnd : 0;
        offset = DistOffset;
    } else {
        u1 = StartSecond;
        u2 = EndSecond;
        offset = TimeOffset;
    }
    PlaceControlLines(u1, u2, offset, reach, px);
}

// A line is hidden when its end falls before the view's offset or beyond the walked reach.
// Otherwise it stands at SectionX of that end.
void Plot::PlaceControlLines(std::int32_t u1, std::int32_t u2, std::int32_t offset, double reach,
                             double px) {
    auto& lines = surface_.Lines();
    auto place = [&](Drawing::LineControl& l, std::int32_t u) {
        if (u < offset || u > reach) {
            l.visible = false;
        } else {
            l.visible = true;
            l.x1 = l.x2 = SectionX(u);
        }
    };
    // A line whose end is not set stays where it is (the left line at the
    // left edge is the handle for setting the start), and in view: a hidden
    // line cannot be grabbed, and one hidden by an earlier view would stay
    // out of reach.
    if (u1 != 0) {
        place(lines[kLine1], u1);
    } else if (!lines[kLine1].visible) {
        lines[kLine1].visible = true;
        lines[kLine1].x1 = lines[kLine1].x2 = PlotLeft;
    }
    // With no end set, the right line stands at the trace's last point and onSectionEndSet is not
    // called, so the window is not armed.
    if (u2 == 0) {
        lines[kLine2].x1 = lines[kLine2].x2 = px;
        lines[kLine2].visible = true;
        ShadeUnderCurve();
        return;
    }
    place(lines[kLine2], u2);
    if (onSectionEndSet) onSectionEndSet();
    ShadeUnderCurve();
}

void Plot::ShadeUnderCurve() {
    surface_.SetLineWidth(1);
    const QColor black = Qt::black;
    surface_.Line(PlotLeft, PlotBottom, PlotRight, PlotBottom, black);
    surface_.Line(PlotLeft, PlotBottom, PlotLeft, PlotTop, black);
    surface_.Line(PlotRight, PlotBottom, PlotRight, PlotTop, black);
    // The area under the trace, bounded as the borders and the trace bound
    // it, filled beneath the lines drawn since the trace began.
    if (!shade_.isEmpty()) {
        surface_.FillUnder(shade_, PlotBottom, FromColorRef(kShadeColour), shadeMark_);
        shade_.clear();
    }
}

// Vertical lines fall every 520 twips from x = 700; k = 0 is skipped because the left border is
// drawn there. Example: with upd 200 and base 0, the captions read 0, 200, …, 2000.
void Plot::DrawGrid() {
    surface_.SetLineWidth(1);
    const QColor grey = FromColorRef(kGridColour);
    auto& labels = surface_.Labels();
    const std::int32_t base = !TimeMode ? modMain::FeetToUnits(DistOffset) : TimeOffset;
    for (int k = 0; k <= 10; ++k) {
        const int x = PlotLeft + k * GridSpacing;
        if (k >= 1) surface_.Line(x, PlotBottom, x, PlotTop, grey);
        labels[kDistGridLine0 + k].left = x - 275;
        labels[kDistGridLine0 + k].caption =
            QString::number(static_cast<std::int64_t>(UnitsPerDivision) * k + base);
    }
    for (int k = 1; k <= 10; ++k) {
        const int y = PlotBottom - k * GridSpacing;
        surface_.Line(PlotLeft, y, PlotRight, y, grey);
        labels[kSpdLabel0 + k].top = y - 100;
        labels[kSpdLabel0 + k].caption = QString::number(SpeedStep * k);
    }
}

// Sums each NodeDist entry from index 2 up to NumberOfSections - 1 (and within the vector). Each
// node is drawn from the bottom border up to y = (5900 - 700) / 2 = 2600, and only while it lies
// inside the plot.
void Plot::DrawNodeLines() {
    surface_.SetLineWidth(5);
    const QColor blue = FromColorRef(kNodeColour);
    const RunHeader& run = modMain::CurRun;
    const int top = (PlotBottom - PlotTop) / 2;
    std::int64_t c = 0;
    const int last = std::min<int>(run.NumberOfSections - 1, static_cast<int>(run.NodeDist.size()) - 1);
    for (int n = 2; n <= last; ++n) {
        c += modMain::PulsesToDistance(run.NodeDist[static_cast<std::size_t>(n)], run.CalConstant);
        const double x =
            static_cast<double>(PlotLeft) +
            modMain::FeetToUnits(TwipsPerUnit * static_cast<double>(c - DistOffset));
        if (x >= PlotLeft && x < ClipRight) surface_.Line(x, PlotBottom, x, top, blue);
    }
}

// Clearing the flag means the next redraw shows a marker only if its trace finds the bit again.
void Plot::DrawTimeNodeMarker() {
    surface_.SetLineWidth(5);
    if (NodeMarkSeen) {
        if (NodeMarkX >= PlotLeft && NodeMarkX < ClipRight)
            surface_.Line(NodeMarkX, PlotBottom, NodeMarkX, (PlotBottom - PlotTop) / 2,
                          FromColorRef(kNodeColour));
        NodeMarkSeen = false;
    }
}

// The trace must come first: it sets the shade mark, places the control lines and, in time mode,
// records NodeMarkX for the marker.
void Plot::Redraw() {
    if (!TimeMode) {
        PlotSpeedVsDistance();
        DrawGrid();
        DrawNodeLines();
    } else {
        PlotSpeedVsTime();
        DrawGrid();
        DrawTimeNodeMarker();
    }
}

}  // namespace SpeedProfile
