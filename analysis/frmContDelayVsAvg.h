#pragma once
// frmContDelayVsAvg: the modeless chart of the open study's control delays,
// one red dot per run in study order and the running average as a black line
// with dots. Drawn once, when the window loads, from Study.NumRuns and the
// ControlDelay of StudyRuns(1..NumRuns); it does not follow later changes.
// Opened by the main window's "View Control Delay Plot" button:
//
//     WindowRegistry::Show<frmContDelayVsAvg>();
//
// The drawing goes onto a Drawing::Surface, so the same picture is painted on
// the screen and rendered to an image.

#include "analysis/ContDelayChart.h"
#include "platform/DrawingSurface.h"
#include "platform/WindowRegistry.h"

#include <QWidget>

class QPushButton;

class frmContDelayVsAvg : public QWidget, public WindowRegistry::Form {
    Q_OBJECT
public:
    explicit frmContDelayVsAvg(QWidget* parent = nullptr);

    void Form_Load() override;
    void btnExit_Click();

    // ---- what the window shows --------------------------------------------
    const ContDelayChart::Layout& Chart() const { return layout_; }
    const Drawing::Surface& Surface() const { return surface_; }
    QImage RenderImage() const;  // the whole window's drawing
    QPushButton* ExitButton() const { return btnExit_; }
    // Captions of the visible run-number and delay labels.
    QStringList RunNumberCaptions() const;
    QStringList DelayCaptions() const;

    static constexpr int kWidthTwips = 11600;
    static constexpr int kHeightTwips = 7000;

private:
    void DrawAxes();
    void FillPlotBackground();
    void PlotDelays();
    void PlotRunningAverage();
    void DrawLegend();

    Drawing::Surface surface_;
    Drawing::SurfaceWidget* canvas_ = nullptr;
    QPushButton* btnExit_ = nullptr;
    ContDelayChart::Layout layout_;
    std::size_t backgroundMark_ = 0;
    std::size_t firstXLabel_ = 0;
    std::size_t firstYLabel_ = 0;
};
