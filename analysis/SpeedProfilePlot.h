#pragma once
// The speed-profile drawing of the run in modMain::CurRun / RunPulses: the
// scale choice, the scroll-bar range, the speed trace with its clipping, the
// control lines placed from the stored section, the shading under the
// trace, the grid with its axis labels and the node marks. It draws on a
// Drawing::Surface in twips; the speed-profile window owns it and calls its
// procedures in the order of a redraw.

#include "platform/DrawingSurface.h"
#include "platform/Palette.h"

#include <cstdint>
#include <functional>

namespace SpeedProfile {

// Plot geometry, twips.
constexpr int PlotLeft = 700;
constexpr int PlotRight = 5900;
constexpr int PlotTop = 700;
constexpr int PlotBottom = 5900;
constexpr std::int32_t ClipRight = 5900;
constexpr std::int32_t GridSpacing = 520;

// Colours, Windows colour values.
constexpr std::uint32_t kControlLineColour = Palette::kMidBlue;
constexpr std::uint32_t kGridColour = 0x00808080;
constexpr std::uint32_t kShadeColour = Palette::kLightGrey;
constexpr std::uint32_t kNodeColour = 0x00FF0000;
constexpr std::uint32_t kBackColour = Palette::kLightYellow;

// Indexes of the surface's labels and line controls.
constexpr int kDistGridLine0 = 0;   // DistGridLine(0..10)
constexpr int kSpdLabel0 = 10;      // SpdLabel(k) = kSpdLabel0 + k, k = 1..10
constexpr int kLine1 = 0, kLine2 = 1, kLine3 = 2;

struct ScrollBar {
    bool on = false;
    int min = 0, max = 0, largeChange = 1, smallChange = 1;
};

class Plot {
public:
    explicit Plot(Drawing::Surface& surface);

    // Window state the drawing reads and writes.
    int SpeedStep = 10;
    bool TimeMode = false;
    std::int32_t UnitsPerDivision = 5;
    float TwipsPerUnit = 104.0f;
    float TwipsPerSpeedUnit = 52.0f;
    std::int32_t DistOffset = 0;
    std::int32_t TimeOffset = 0;
    int EntryIndex = 0;
    std::int32_t StartSecond = 0;
    std::int32_t EndSecond = 0;
    std::int32_t NodeMarkX = 0;
    bool NodeMarkSeen = false;
    ScrollBar HScroll1;

    // Called when a redraw finds the section end set: the window arms its
    // exit button and runs the control-delay computation.
    std::function<void()> onSectionEndSet;

    // Sets the geometry-dependent state, labels and line controls (opening).
    void SetupGeometry(bool metric);
    void ChoosePlotScale(std::int32_t& scale);
    void SetupScrollBar();
    void PlotSpeedVsDistance();
    void PlotSpeedVsTime();
    void ShadeUnderCurve();
    void DrawGrid();
    void DrawNodeLines();
    void DrawTimeNodeMarker();
    // A whole redraw in the current mode, on a cleared surface.
    void Redraw();

    // x of a stored section end (feet, or seconds in time mode).
    float SectionX(std::int32_t u) const;

    Drawing::Surface& surface() { return surface_; }

private:
    void Trace(bool timeMode);
    void PlaceControlLines(std::int32_t u1, std::int32_t u2, std::int32_t offset, double reach,
                           double px);

    Drawing::Surface& surface_;
    std::size_t shadeMark_ = 0;
    QPolygonF shade_;  // twips: the area under the trace
};

}  // namespace SpeedProfile
