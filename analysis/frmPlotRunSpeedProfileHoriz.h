#pragma once
// The speed-profile window: one run's speed trace on which the user drags the
// two control lines that bound the control-delay section and the ideal-speed
// line, and sees the run's control delay and LOS grade, which it writes into
// the run's study entry. Opened modally by modMain::ShowRunPlot, through
// WindowRegistry::ShowModal (tests script it with ScriptedWindows).

#include "analysis/ControlDelay.h"
#include "analysis/SpeedProfilePlot.h"
#include "platform/DrawingSurface.h"
#include "platform/WindowRegistry.h"

#include <QDialog>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class frmPlotRunSpeedProfileHoriz : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    explicit frmPlotRunSpeedProfileHoriz(QWidget* parent = nullptr);

    // Opening: shows the run in CurRun (LoadPlot); when it cannot be shown
    // the window closes again at once, without the close check.
    void Form_Load() override;
    // Opening and redrawing. False when the run cannot be shown (fewer than
    // 2 seconds, or its study entry is not one of the open study's entries
    // carrying its name): nothing was written.
    bool LoadPlot();
    // Whether the last opening showed the run.
    bool Loaded() const { return loaded_; }
    // The name the run is opened by: its study entry's run file name, up to
    // 80 characters (CurRun.RunName holds only the first 32). Without one,
    // the name in CurRun.
    void SetRunName(const QString& name) { runName_ = name; }
    QString RunName() const;
    // The study entry (1..run count) the run is opened for and the window
    // writes into: the entry of the row the user chose, since a study may
    // hold one run name more than once.
    void SetEntryIndex(int index) { entryIndex_ = index; }

    // Mouse handlers, x and y in twips; button 1 = left.
    void Form_MouseDown(int button, int shift, double x, double y);
    void Form_MouseMove(int button, int shift, double x, double y);
    void Form_MouseUp(int button, int shift, double x, double y);
    void cmbPlotScaleList_Click();
    void HScroll1_Change(int position);
    void btnToggleSpdTime_Click();
    void txtIdealSpeed_Change();
    void txtIdealSpeed_Click();
    // A keystroke in the ideal-speed box; true when the window took care of
    // it and the box is not to see it.
    bool txtIdealSpeed_KeyPress(QKeyEvent* k);
    void BtnPlotSpeedExit_Click();
    void cmdHelp_Click();
    // The close check: true when the window may close.
    bool Form_QueryUnload();

    void CalcControlDelay();

    // State of the window.
    bool RedrawOnly = false;
    int DragMode = 0;
    int DragCount = 0;
    SpeedProfile::Plot& plot() { return plot_; }
    Drawing::Surface& surface() { return surface_; }

    // Controls, for the opener and tests.
    QLineEdit* txtEditRunName;
    QComboBox* cmbPlotScaleList;
    QLineEdit* txtIdealSpeed;
    QLabel* lblContDelay;
    QLabel* lblLOS;
    // What the figures shown do not tell: why no delay could be computed,
    // that they do not count in the study's averages, where the section
    // starts when that is left of the view, and the figures stored before
    // the window worked them out again on opening.
    QLabel* lblDelayNote;
    QPushButton* btnToggleSpdTime;
    QPushButton* BtnPlotSpeedExit;
    QScrollBar* HScroll1;
    QLabel* PlotScaleUnit;  // PlotScale(1)
    QLabel* YAxisLabel0;
    QLabel* lblSpdAxis;

    // The whole window painted into an image (the plot surface alone).
    QImage RenderPlot() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    double LineValue(double x) const;
    void ApplyScrollBar();
    void ResetScrollBar();
    void Redraw();
    // The ideal-speed box showing `mph` in display units, as the program's
    // own text (not stored as a change).
    void ShowIdealSpeed(std::int32_t mph);
    // A speed in whole mph as a whole number of display units, however large.
    QString SpeedText(std::int32_t mph) const;
    // Time mode: a line that wrote its section end writes an end still
    // stored as 0 as well, from the seconds the lines stand on.
    void StoreUnsetEndsFromSeconds(StudyRunEntry& e);
    // Entering time mode: the seconds of the section ends stored in feet.
    void SecondsFromStoredEnds();
    // The note below the plot, from its parts; its part about the view.
    void ShowNote();
    void ShowViewNote();
    // The note's part of the opening goes once the user grabs a line or
    // types an ideal speed.
    void DropOpeningNote();
    // The ideal-speed box showing the program's own text, handled as a
    // change of the box (stored) or not.
    void PutIdealSpeedText(const QString& text, bool asChange);

    Drawing::Surface surface_;
    SpeedProfile::Plot plot_{surface_};
    Drawing::SurfaceWidget* canvas_;
    bool metric_ = false;
    bool loading_ = false;
    bool loaded_ = false;
    QString runName_;
    int entryIndex_ = 0;
    // Parts of the note below the plot: of the last computation and of the
    // view; and the figures stored before the opening worked them out again,
    // named until the user grabs a line or types a speed.
    QString computeNote_, viewNote_, openingStored_;
    // The text the program last put in the ideal-speed box.
    QString idealPutIn_;
    // The run's ideal speed (whole mph) that the figures shown were computed with.
    std::int32_t computedIdeal_ = 0;
};

namespace modMain {
// Shows the run `name` of `folder` in the speed-profile window, modally, for
// study entry `entryIndex` (1..run count), which must carry that name: the
// window writes the section and the results into that entry. Hands back in
// `name` the run's name as the window leaves it. False, with a message, when
// the run cannot be shown: nothing changes, and the run read before (CurRun
// and its samples) stays in memory.
bool ShowRunPlot(const QString& folder, QString& name, int entryIndex);
}  // namespace modMain
