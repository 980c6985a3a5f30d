#include "analysis/frmPlotRunSpeedProfileHoriz.h"

#include "platform/Palette.h"
#include "platform/Twips.h"
#include "platform/WrapButton.h"

#include "platform/Prompts.h"
#include "platform/RecordText.h"
#include "workspace/ListTexts.h"
#include "workspace/ModMain.h"
#include "workspace/StudyFigures.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace SpeedProfile;

namespace {

constexpr auto& TwRect = Drawing::TwipsRectToPixels;
QString Css(std::uint32_t bgr) {
    return QStringLiteral("background-color: %1;").arg(Drawing::FromColorRef(bgr).name());
}
using Palette::kLightGreen;
using Palette::kLightRed;
constexpr std::uint32_t kFrameGrey = Palette::kLightGrey;

// The window's inner area. The note below the plot (why no control delay
// can be computed, what does not count, what the opening worked out again)
// has a strip of its own across the window below the axis title and the
// button frame, which makes the window taller than the plot and its frames
// need.
constexpr int kInnerWidth = 7560;
constexpr int kNoteLeft = 120, kNoteTop = 7020, kNoteWidth = 7320, kNoteHeight = 1260;
constexpr int kInnerHeight = kNoteTop + kNoteHeight + 60;

using RecordCodec::RoundToInteger;

StudyRunEntry* EntryAt(int index) {
    if (index < 1 || index > modMain::Study.NumRuns ||
        static_cast<std::size_t>(index) >= modMain::StudyRuns.size())
        return nullptr;
    return &modMain::StudyRuns[static_cast<std::size_t>(index)];
}

// The running distance in feet at the sample a time-mode line on `second`
// stands for, in the run shown.
std::int32_t FeetAtSecond(std::int32_t second) {
    return ControlDelay::DistanceAtSecond(modMain::CurRun, modMain::RunPulses, second);
}

// Whether study entry `index` is the run `name`. The study's names hold up
// to 80 characters, the run header's only 32, so the entry is checked
// against the name the run was opened with.
bool EntryCarries(int index, const QString& name) {
    const StudyRunEntry* e = EntryAt(index);
    return e && e->RunFileName.Trimmed() == RecordCodec::TrimBlanks(name);
}

// An entry's figures as the note names them: "48 s D, stop 46", or
// "no delay, stop 3" for an entry without a grade.
QString FiguresText(const StudyRunEntry& e) {
    const QString grade = RecordCodec::TrimBlanks(RecordText::Shown(e.LOSGrade));
    const QString delay = grade.isEmpty() ? QStringLiteral("no delay")
                                          : QStringLiteral("%1 s %2").arg(e.ControlDelay).arg(grade);
    return delay + QStringLiteral(", stop %1").arg(e.StopDelay);
}

// Hands the ideal-speed box's presses and keystrokes to the window; a
// keystroke the window takes care of itself goes no further.
class IdealSpeedBoxFilter : public QObject {
public:
    IdealSpeedBoxFilter(QObject* parent, std::function<void()> click,
                        std::function<bool(QKeyEvent*)> key)
        : QObject(parent), click_(std::move(click)), key_(std::move(key)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) click_();
        if (e->type() == QEvent::KeyPress) return key_(static_cast<QKeyEvent*>(e));
        return false;
    }

private:
    std::function<void()> click_;
    std::function<bool(QKeyEvent*)> key_;
};

}  // namespace

frmPlotRunSpeedProfileHoriz::frmPlotRunSpeedProfileHoriz(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setFixedSize(Drawing::TwipsToPixels(kInnerWidth), Drawing::TwipsToPixels(kInnerHeight));
    canvas_ = new Drawing::SurfaceWidget(&surface_, this);
    canvas_->setGeometry(0, 0, width(), height());
    canvas_->mouseDown = [this](int b, int s, double x, double y) { Form_MouseDown(b, s, x, y); };
    canvas_->mouseMove = [this](int b, int s, double x, double y) { Form_MouseMove(b, s, x, y); };
    canvas_->mouseUp = [this](int b, int s, double x, double y) { Form_MouseUp(b, s, x, y); };

    auto* lblEditRunName = new QLabel(QStringLiteral("Edit Run Name"), this);
    lblEditRunName->setGeometry(TwRect(120, 60, 1380, 288));
    txtEditRunName = new QLineEdit(this);
    txtEditRunName->setGeometry(TwRect(1560, 60, 4212, 288));
    txtEditRunName->setReadOnly(true);  // a rename here would break the group's other studies

    auto* fr1 = new QLabel(this);
    fr1->setGeometry(TwRect(6120, 60, 1332, 4452));
    fr1->setStyleSheet(Css(kFrameGrey));
    auto at1 = [](int top, int h) { return TwRect(6240, 60 + top, 1092, h); };
    auto* plotScale0 = new QLabel(QStringLiteral(" Scale: "), this);
    plotScale0->setGeometry(at1(240, 252));
    cmbPlotScaleList = new QComboBox(this);
    cmbPlotScaleList->setGeometry(at1(480, 300));
    PlotScaleUnit = new QLabel(this);
    PlotScaleUnit->setGeometry(at1(800, 252));
    auto* lblSetContPts = new QLabel(QStringLiteral("Click and Drag vertical lines to set Control Delay"), this);
    lblSetContPts->setWordWrap(true);
    lblSetContPts->setGeometry(TwRect(6180, 1260, 1260, 1000));  // the frame's width: reads whole
    auto* lblIdealSpeed = new QLabel(QStringLiteral("Ideal Speed"), this);
    lblIdealSpeed->setGeometry(at1(2280, 252));
    txtIdealSpeed = new QLineEdit(this);
    txtIdealSpeed->setGeometry(at1(2520, 300));
    txtIdealSpeed->setAlignment(Qt::AlignCenter);
    // Up to three digits typed; the program's own text may carry a leading blank.
    txtIdealSpeed->setMaxLength(4);
    txtIdealSpeed->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(" ?[0-9]{0,3}")), txtIdealSpeed));
    auto* lblContDelayT = new QLabel(QStringLiteral("Control Delay (s)"), this);
    // Two lines, to the frame's edges, so the caption reads whole.
    lblContDelayT->setWordWrap(true);
    lblContDelayT->setGeometry(TwRect(6180, 2940, 1260, 500));
    lblContDelay = new QLabel(this);
    lblContDelay->setGeometry(at1(3396, 300));
    auto* lblLOST = new QLabel(QStringLiteral("LOS"), this);
    lblLOST->setGeometry(at1(3840, 252));
    lblLOS = new QLabel(this);
    lblLOS->setGeometry(at1(4080, 300));
    lblDelayNote = new QLabel(this);
    lblDelayNote->setWordWrap(true);
    lblDelayNote->setGeometry(TwRect(kNoteLeft, kNoteTop, kNoteWidth, kNoteHeight));

    auto* fr2 = new QLabel(this);
    fr2->setGeometry(TwRect(6120, 4560, 1332, 2412));
    fr2->setStyleSheet(Css(kFrameGrey));
    btnToggleSpdTime = new WrapButton(QStringLiteral("Plot Speed vs Time"), this);
    btnToggleSpdTime->setGeometry(TwRect(6240, 4800, 1092, 492));
    BtnPlotSpeedExit = new QPushButton(QStringLiteral("Save / Exit"), this);
    BtnPlotSpeedExit->setGeometry(TwRect(6240, 6000, 1092, 492));
    BtnPlotSpeedExit->setToolTip(QStringLiteral("Exit the plot and go back to the Main Screen"));
    auto* cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    cmdHelp->setGeometry(TwRect(6360, 6600, 852, 252));

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setGeometry(TwRect(600, 6360, 5292, 252));
    lblSpdAxis = new QLabel(this);
    lblSpdAxis->setGeometry(TwRect(120, 600, 492, 252));
    YAxisLabel0 = new QLabel(QStringLiteral("Distance"), this);
    YAxisLabel0->setGeometry(TwRect(3000, 6600, 1200, 252));
    setStyleSheet(QStringLiteral("QDialog, QLabel { %1 }").arg(Css(SpeedProfile::kBackColour)));
    fr1->setStyleSheet(Css(kFrameGrey));
    fr2->setStyleSheet(Css(kFrameGrey));
    for (QWidget* w : {fr1, fr2}) w->lower();
    canvas_->lower();

    // No button of this window is pressed by Enter: Enter in the ideal-speed
    // box would otherwise switch the mode or close the window.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(cmbPlotScaleList, qOverload<int>(&QComboBox::activated), this,
            [this](int) { cmbPlotScaleList_Click(); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) {
        if (!loading_) HScroll1_Change(v);
    });
    connect(btnToggleSpdTime, &QPushButton::clicked, this, [this] { btnToggleSpdTime_Click(); });
    connect(txtIdealSpeed, &QLineEdit::textChanged, this, [this] { txtIdealSpeed_Change(); });
    txtIdealSpeed->installEventFilter(new IdealSpeedBoxFilter(
        this, [this] { txtIdealSpeed_Click(); }, [this](QKeyEvent* k) { return txtIdealSpeed_KeyPress(k); }));
    // Text the box refuses by other ways than the keyboard (its menu's Paste)
    // is not dropped without a word either.
    connect(txtIdealSpeed, &QLineEdit::inputRejected, this, [] { Prompts::Beep(); });
    connect(BtnPlotSpeedExit, &QPushButton::clicked, this, [this] { BtnPlotSpeedExit_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });

    plot_.onSectionEndSet = [this] {
        BtnPlotSpeedExit->setEnabled(true);
        BtnPlotSpeedExit->setStyleSheet(Css(kLightGreen));
        CalcControlDelay();
    };
}

QString frmPlotRunSpeedProfileHoriz::RunName() const {
    return runName_.isEmpty() ? RecordText::Shown(modMain::CurRun.RunName) : runName_;
}

void frmPlotRunSpeedProfileHoriz::Form_Load() {
    RedrawOnly = false;
    loaded_ = LoadPlot();
    if (!loaded_) {
        // Closed again before it was ever shown. QWidget::close() on a hidden
        // window that was shown before sends no close event, so the close
        // is sent directly; closeEvent lets an unloaded window go unchecked.
        QCloseEvent ev;
        QCoreApplication::sendEvent(this, &ev);
    }
}

bool frmPlotRunSpeedProfileHoriz::LoadPlot() {
    if (RedrawOnly) {
        Redraw();
        return true;
    }
    BtnPlotSpeedExit->setEnabled(false);
    BtnPlotSpeedExit->setStyleSheet(Css(kLightRed));
    txtEditRunName->setText(RunName());
    metric_ = modMain::Prefs.MetricUnits == RecordCodec::kTrue;
    PlotScaleUnit->setText(metric_ ? QStringLiteral("Meters") : QStringLiteral("Feet"));
    YAxisLabel0->setText(QStringLiteral("Distance"));
    btnToggleSpdTime->setText(QStringLiteral("Plot Speed vs Time"));
    cmbPlotScaleList->clear();
    for (const char* s : {"5", "10", "20", "30", "40", "50", "100", "200", "500", "750", "1000",
                          "2000", "5000", "10000", "20000"})
        cmbPlotScaleList->addItem(QString::fromLatin1(s));
    surface_.Clear();
    plot_.SetupGeometry(metric_);
    setWindowTitle(QStringLiteral("Data Plot for ") + RunName());
    lblContDelay->clear();
    lblLOS->clear();
    computeNote_.clear();
    viewNote_.clear();
    openingStored_.clear();
    ShowNote();
    PutIdealSpeedText(QString(), false);
    // The entry the opener chose, which must be this run's: a study may
    // hold one run name more than once, so it is not looked up by name.
    plot_.EntryIndex = EntryCarries(entryIndex_, RunName()) ? entryIndex_ : 0;
    if (!EntryAt(plot_.EntryIndex) || modMain::CurRun.SampleCount < 2) return false;
    // The figures as stored, to tell the user when the opening works out
    // others for the stored section.
    const StudyRunEntry stored = *EntryAt(plot_.EntryIndex);
    DragMode = 0;
    computedIdeal_ = EntryAt(plot_.EntryIndex)->IdealSpeed;
    plot_.DistOffset = 0;
    plot_.TimeOffset = 0;
    plot_.TimeMode = false;
    plot_.StartSecond = 0;
    plot_.EndSecond = 0;
    plot_.ChoosePlotScale(plot_.UnitsPerDivision);
    cmbPlotScaleList->setCurrentText(QString::number(plot_.UnitsPerDivision));
    cmbPlotScaleList_Click();
    lblSpdAxis->setText(modMain::SpeedUnitLabel);
    DragCount = 0;
    surface_.Clear();
    Redraw();
    ResetScrollBar();
    // Opening never changes the stored figures without a word: the figures
    // worked out now for the stored section (another stop speed threshold,
    // a time-mode end inside a stop, a file edited elsewhere) are the ones
    // kept, and the note names both.
    if (DragCount == 999) {
        const QString before = FiguresText(stored);
        if (before != FiguresText(*EntryAt(plot_.EntryIndex))) openingStored_ = before;
        ShowNote();
    }
    return true;
}

void frmPlotRunSpeedProfileHoriz::Redraw() {
    plot_.Redraw();
    ApplyScrollBar();
    ShowViewNote();
    canvas_->update();
}

void frmPlotRunSpeedProfileHoriz::ShowViewNote() {
    // A section that starts at the start of the run while the view starts
    // later: its left line is hidden, or at the left edge as the handle for
    // setting the start, which is not where the section starts.
    viewNote_.clear();
    if (const StudyRunEntry* e = EntryAt(plot_.EntryIndex)) {
        const bool runStart = e->ContDelayStart <= FeetAtSecond(1) &&
                              (!plot_.TimeMode || plot_.StartSecond <= 1);
        const bool leftOfView = plot_.TimeMode ? plot_.TimeOffset > plot_.StartSecond
                                               : plot_.DistOffset > e->ContDelayStart;
        if (runStart && leftOfView)
            viewNote_ = QStringLiteral("The section starts at the start of the run, left of this view.");
    }
    ShowNote();
}

void frmPlotRunSpeedProfileHoriz::DropOpeningNote() {
    if (openingStored_.isEmpty()) return;
    openingStored_.clear();
    ShowNote();
}

void frmPlotRunSpeedProfileHoriz::ShowNote() {
    QStringList parts;
    for (const QString* p : {&computeNote_, &viewNote_})
        if (!p->isEmpty()) parts << *p;
    // The figures the opening worked out, while the user has changed nothing
    // of the section or the speed: those now shown (a mode switch works them
    // out from the seconds), named beside those stored while they differ.
    if (const StudyRunEntry* e = EntryAt(plot_.EntryIndex); e && !openingStored_.isEmpty()) {
        const QString now = FiguresText(*e);
        if (now != openingStored_)
            parts << QStringLiteral("Stored: %1. Worked out again now: %2. Closing the window keeps "
                                    "the figures now shown.")
                         .arg(openingStored_, now);
    }
    lblDelayNote->setText(parts.join(QLatin1Char(' ')));
}

void frmPlotRunSpeedProfileHoriz::ApplyScrollBar() {
    loading_ = true;
    const auto& s = plot_.HScroll1;
    HScroll1->setEnabled(s.on);
    if (s.on) {
        HScroll1->setRange(s.min, std::max(s.min, s.max));
        HScroll1->setPageStep(s.largeChange);
        HScroll1->setSingleStep(s.smallChange);
    }
    loading_ = false;
}

void frmPlotRunSpeedProfileHoriz::ResetScrollBar() {
    loading_ = true;
    HScroll1->setValue(HScroll1->minimum());
    loading_ = false;
}

void frmPlotRunSpeedProfileHoriz::cmbPlotScaleList_Click() {
    bool ok = false;
    const double v = cmbPlotScaleList->currentText().toDouble(&ok);
    const auto upd = static_cast<std::int32_t>(std::nearbyint(v));
    if (!ok || upd <= 0) return;
    plot_.UnitsPerDivision = upd;
    plot_.TwipsPerUnit = static_cast<float>(static_cast<double>(GridSpacing) / upd);
    plot_.SetupScrollBar();
    surface_.Clear();
    RedrawOnly = true;
    LoadPlot();
}

void frmPlotRunSpeedProfileHoriz::HScroll1_Change(int position) {
    const std::int32_t upd = plot_.UnitsPerDivision;
    std::int64_t v = 10LL * position;
    const std::int32_t total = plot_.TimeMode ? modMain::CurRun.Duration : modMain::CurRun.Length;
    if (v > total - 10LL * upd) v = total - 8LL * upd;
    const auto offset = static_cast<std::int32_t>(v / upd * upd);
    if (plot_.TimeMode)
        plot_.TimeOffset = offset;
    else
        plot_.DistOffset = offset;
    surface_.Clear();
    RedrawOnly = true;
    LoadPlot();
}

void frmPlotRunSpeedProfileHoriz::btnToggleSpdTime_Click() {
    if (!plot_.TimeMode) {
        SecondsFromStoredEnds();
        plot_.TimeMode = true;
        btnToggleSpdTime->setText(QStringLiteral("Plot Speed vs Dist."));
        YAxisLabel0->setText(QStringLiteral("Time (s)"));
        PlotScaleUnit->setText(QStringLiteral("Secs."));
    } else {
        plot_.TimeMode = false;
        btnToggleSpdTime->setText(QStringLiteral("Plot Speed vs Time"));
        YAxisLabel0->setText(QStringLiteral("Distance"));
        PlotScaleUnit->setText(metric_ ? QStringLiteral("Meters") : QStringLiteral("Feet"));
    }
    plot_.DistOffset = 0;
    plot_.TimeOffset = 0;
    surface_.Clear();
    plot_.ChoosePlotScale(plot_.UnitsPerDivision);
    cmbPlotScaleList->setCurrentText(QString::number(plot_.UnitsPerDivision));
    RedrawOnly = true;
    LoadPlot();
    cmbPlotScaleList_Click();
    ResetScrollBar();  // the view starts at the start again, and so does the bar
}

void frmPlotRunSpeedProfileHoriz::SecondsFromStoredEnds() {
    // The section carries into time mode. A computation in distance mode
    // sets the seconds; a line dragged before the first one has stored only
    // its distance, so its second is found here as the computation finds it.
    // A second that already stands for the distance stored keeps its place
    // (one inside a stop among them); an end second of 0 stands for an end
    // not set, so a stored end is never left on it.
    const StudyRunEntry* e = EntryAt(plot_.EntryIndex);
    if (!e) return;
    const auto carry = [](std::int32_t feet, std::int32_t& second, std::int32_t lowest) {
        if (feet != 0 && (second < lowest || FeetAtSecond(second) != feet))
            second = ControlDelay::SecondAtDistance(modMain::CurRun, modMain::RunPulses, feet);
    };
    carry(e->ContDelayStart, plot_.StartSecond, 0);
    carry(e->ContDelayEnd, plot_.EndSecond, 1);
}

double frmPlotRunSpeedProfileHoriz::LineValue(double x) const {
    return (x - PlotLeft) / static_cast<double>(GridSpacing) * plot_.UnitsPerDivision;
}

void frmPlotRunSpeedProfileHoriz::Form_MouseDown(int button, int, double x, double y) {
    if (button != 1) return;
    auto& lines = surface_.Lines();
    auto& l1 = lines[kLine1];
    auto& l2 = lines[kLine2];
    auto& l3 = lines[kLine3];
    // Only a line the user can see is grabbed: a line scrolled out of view
    // keeps the x where it last stood, and a press there finds nothing. A
    // grabbed line stays where it stands until the pointer moves: the move
    // is what stores its new end, so a press and release alone leave the
    // line on the section it stands for.
    bool grabbed = false;
    if (l1.visible && l1.x1 - 75 < x && x < l1.x1 + 75) {
        DragMode = 1;
        grabbed = true;
        modMain::StudyChanged = true;
    }
    if (l2.visible && l2.x1 - 75 < x && x < l2.x1 + 75) {
        DragMode = 2;
        grabbed = true;
        modMain::StudyChanged = true;
    }
    if (l3.visible && l3.y1 - 75 < y && y < l3.y1 + 75) {
        DragMode = 3;
        grabbed = true;
        modMain::StudyChanged = true;
    }
    // A line grabbed changes the section or the speed: the figures of the
    // opening are no longer the ones worked out. A press that grabs nothing
    // changes nothing, and the note stays.
    if (grabbed) DropOpeningNote();
    canvas_->update();
}

void frmPlotRunSpeedProfileHoriz::Form_MouseMove(int, int, double x, double y) {
    StudyRunEntry* e = EntryAt(plot_.EntryIndex);
    if (!e) return;
    auto& lines = surface_.Lines();
    auto& l1 = lines[kLine1];
    auto& l2 = lines[kLine2];
    auto& l3 = lines[kLine3];
    // In time mode a line stands for a second; the study keeps the section in
    // feet, so a line that moves to another second stores the running
    // distance at the sample that second stands for (FeetAtSecond). A line
    // left on its second keeps its stored distance.
    bool wrote = false;  // the moved line wrote its section end
    if (DragMode == 1) {
        if (x > PlotLeft && x < l2.x1) l1.x1 = l1.x2 = x;
        if (l1.x1 <= PlotLeft) {
            // The start of the run: second 0, whose sample is the first.
            plot_.StartSecond = 0;
            e->ContDelayStart = plot_.TimeMode ? FeetAtSecond(0) : 0;
            wrote = true;
        } else if (!plot_.TimeMode) {
            e->ContDelayStart = plot_.DistOffset + ControlDelay::DisplayDistanceToFeet(LineValue(l1.x1));
        } else {
            const auto second =
                static_cast<std::int32_t>(std::nearbyint(plot_.TimeOffset + LineValue(l1.x1)));
            if (second != plot_.StartSecond) {
                plot_.StartSecond = second;
                e->ContDelayStart = FeetAtSecond(second);
                wrote = true;
            }
        }
    } else if (DragMode == 2) {
        if (x < PlotRight && x > l1.x1) l2.x1 = l2.x2 = x;
        if (l2.x1 >= PlotRight) {
            // The end of the run.
            plot_.EndSecond = modMain::CurRun.Duration;
            e->ContDelayEnd = plot_.TimeMode ? FeetAtSecond(plot_.EndSecond) : modMain::CurRun.Length;
            wrote = true;
        } else if (!plot_.TimeMode) {
            // An end of 0 is an end not set: a right line on the run's first
            // foot stands for 1 foot, and on its first second for second 1.
            e->ContDelayEnd = std::max<std::int32_t>(
                1, plot_.DistOffset + ControlDelay::DisplayDistanceToFeet(LineValue(l2.x1)));
        } else {
            const auto second = std::max<std::int32_t>(
                1, static_cast<std::int32_t>(std::nearbyint(plot_.TimeOffset + LineValue(l2.x1))));
            if (second != plot_.EndSecond) {
                plot_.EndSecond = second;
                e->ContDelayEnd = FeetAtSecond(second);
                wrote = true;
            }
        }
    } else if (DragMode == 3) {
        if (PlotTop < y && y < PlotBottom) {
            l3.y1 = l3.y2 = y;
            const float s = static_cast<float>((PlotBottom - y) / plot_.TwipsPerSpeedUnit);
            PutIdealSpeedText(QStringLiteral(" ") + QString::number(RoundToInteger(s)), true);
            e->IdealSpeed = ControlDelay::DisplaySpeedToMph(s);
        }
    }
    if (wrote && plot_.TimeMode) StoreUnsetEndsFromSeconds(*e);
    if (DragMode != 0 && DragCount == 999) CalcControlDelay();
    if (DragMode == 1) ShowViewNote();
    canvas_->update();
}

void frmPlotRunSpeedProfileHoriz::StoreUnsetEndsFromSeconds(StudyRunEntry& e) {
    // The study keeps the section in feet, and an end stored as 0 counts as
    // not set. The lines stand on seconds, so the section stored is the one
    // shown: a start on second 0 or 1 is the distance after the first second,
    // an end on no second yet is the last sample the walk reaches, and the
    // figures are worked out with that end too.
    if (e.ContDelayStart == 0) e.ContDelayStart = FeetAtSecond(plot_.StartSecond);
    if (e.ContDelayEnd == 0) {
        if (plot_.EndSecond == 0)
            plot_.EndSecond = ControlDelay::LastWalkedSecond(modMain::CurRun, modMain::RunPulses);
        e.ContDelayEnd = FeetAtSecond(plot_.EndSecond);
    }
}

void frmPlotRunSpeedProfileHoriz::Form_MouseUp(int button, int, double, double) {
    if (button == 1) {
        if (DragMode == 1 || DragMode == 2) {
            DragMode = 0;
            if (DragCount < 2) ++DragCount;
        } else if (DragMode == 3) {
            DragMode = 0;
        }
    }
    if (DragCount >= 2) {
        DragCount = 999;
        BtnPlotSpeedExit->setStyleSheet(Css(kLightGreen));
        BtnPlotSpeedExit->setEnabled(true);
        CalcControlDelay();
    }
    canvas_->update();
}

void frmPlotRunSpeedProfileHoriz::txtIdealSpeed_Change() {
    StudyRunEntry* e = EntryAt(plot_.EntryIndex);
    if (!e) return;
    auto& l3 = surface_.Lines()[kLine3];
    const QString text = RecordCodec::TrimBlanks(txtIdealSpeed->text());
    std::int32_t value = 0;
    if (text.isEmpty()) {
        if (txtIdealSpeed->text() != QStringLiteral("0")) {
            PutIdealSpeedText(QStringLiteral("0"), true);  // handled as a change of its own
            return;
        }
        l3.y1 = l3.y2 = PlotBottom;
    } else {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v)) return;  // not a number: refused, nothing stored
        value = RoundToInteger(v);
        l3.y1 = l3.y2 = PlotBottom - value * static_cast<double>(plot_.TwipsPerSpeedUnit);
    }
    e->IdealSpeed = ControlDelay::DisplaySpeedToMph(value);
    // A typed speed is worked out before the window closes: the figures of
    // the opening are no longer the ones the closing keeps.
    DropOpeningNote();
    canvas_->update();
}

void frmPlotRunSpeedProfileHoriz::txtIdealSpeed_Click() { modMain::StudyChanged = true; }

bool frmPlotRunSpeedProfileHoriz::txtIdealSpeed_KeyPress(QKeyEvent* k) {
    // What the keystroke puts in: the character typed, or the clipboard's
    // text for the paste keys (Ctrl+V, Shift+Insert).
    QString typed;
    if (k->matches(QKeySequence::Paste)) {
        typed = QGuiApplication::clipboard()->text();
    } else {
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        typed = k->text();
        if (typed.size() != 1 || !typed[0].isPrint()) return false;  // editing keys
    }
    QLineEdit* box = txtIdealSpeed;
    const QString text = box->text();
    // A "0" the box put in (emptied, or a speed of 0 shown) stands for no
    // speed typed: the first digits typed or pasted take its place, wherever
    // the caret stands, so that emptying the box and typing 100 gives 100.
    const bool digits = !typed.isEmpty() && std::all_of(typed.cbegin(), typed.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    const bool overOwnZero =
        digits && text == idealPutIn_ && RecordCodec::TrimBlanks(text) == QStringLiteral("0");
    // A keystroke the box cannot take (a fourth digit, a letter, a paste
    // that does not fit) leaves the text as it was, and says so.
    QString after = overOwnZero ? QString() : text;
    int at = overOwnZero ? 0 : box->cursorPosition();
    if (!overOwnZero && box->hasSelectedText()) {
        at = box->selectionStart();
        after.remove(at, box->selectedText().size());
    }
    after.insert(at, typed);
    int pos = at + static_cast<int>(typed.size());
    const bool tooLong = after.size() > box->maxLength();
    if (tooLong || (box->validator() && box->validator()->validate(after, pos) == QValidator::Invalid)) {
        Prompts::Beep();
        return true;
    }
    if (overOwnZero) box->selectAll();  // typed or pasted over the selection
    return false;
}

void frmPlotRunSpeedProfileHoriz::PutIdealSpeedText(const QString& text, bool asChange) {
    idealPutIn_ = text;
    if (asChange) {
        txtIdealSpeed->setText(text);
    } else {
        const QSignalBlocker block(txtIdealSpeed);
        txtIdealSpeed->setText(text);
    }
}

void frmPlotRunSpeedProfileHoriz::BtnPlotSpeedExit_Click() { close(); }

void frmPlotRunSpeedProfileHoriz::cmdHelp_Click() { modMain::ShowHelp(48); }

bool frmPlotRunSpeedProfileHoriz::Form_QueryUnload() {
    if (!loaded_) return true;  // nothing was shown: nothing to check
    if (DragCount < 2) {
        // A line held while the window is asked to close (Escape, the close
        // box) is let go where it stands; that is not one of the two
        // releases that arm the window. Whatever the answer, no line follows
        // the pointer until the user presses on one again.
        DragMode = 0;
        const auto a = Prompts::MsgBox(QStringLiteral("Please Click-and-Drag both blue lines on the graph."),
                                       Prompts::Buttons::RetryCancel, Prompts::Icon::None,
                                       Prompts::ProgramTitle(), this);
        if (a == Prompts::Answer::Retry) return false;
    }
    // The figures stored are those of the ideal speed stored: one typed
    // since the last computation is computed with before the window closes.
    // A drag the closing cuts short ends as a release does, which fixes an
    // ideal speed taken from the spot speeds.
    if (DragCount == 999) {
        const bool dragging = DragMode != 0;
        DragMode = 0;
        const StudyRunEntry* e = EntryAt(plot_.EntryIndex);
        if (e && (dragging || e->IdealSpeed != computedIdeal_)) CalcControlDelay();
    }
    RedrawOnly = false;
    // The run name box is read-only: CurRun.RunName stays as read.
    return true;
}

void frmPlotRunSpeedProfileHoriz::closeEvent(QCloseEvent* e) {
    if (Form_QueryUnload())
        e->accept();
    else
        e->ignore();
}

void frmPlotRunSpeedProfileHoriz::reject() {
    if (Form_QueryUnload()) QDialog::reject();
}

void frmPlotRunSpeedProfileHoriz::CalcControlDelay() {
    StudyRunEntry* e = EntryAt(plot_.EntryIndex);
    if (!e) return;
    DragCount = 999;
    auto& lines = surface_.Lines();
    auto& l3 = lines[kLine3];
    l3.visible = true;
    // Distance mode computes from the stored section (feet), time mode from
    // the seconds the lines stand on. Neither writes a section end, except
    // one that lay beyond the samples: a line moved in time mode stored its
    // end when it was dragged (Form_MouseMove).
    ControlDelay::Section s{plot_.TimeMode, plot_.StartSecond, plot_.EndSecond};
    const auto r = ControlDelay::CalcControlDelay(modMain::CurRun, modMain::RunPulses, modMain::Prefs, *e, s);
    plot_.StartSecond = s.startSecond;
    plot_.EndSecond = s.endSecond;
    if (r.status == ControlDelay::Status::NoSamples) return;
    // A section end taken as the end of the samples: its line stands there.
    auto placeAt = [&](Drawing::LineControl& l, std::int32_t u) {
        const float x = plot_.SectionX(u);
        if (x >= PlotLeft && x <= PlotRight) l.x1 = l.x2 = x;
    };
    if (r.startClamped) placeAt(lines[kLine1], plot_.TimeMode ? s.startSecond : e->ContDelayStart);
    if (r.endClamped) placeAt(lines[kLine2], plot_.TimeMode ? s.endSecond : e->ContDelayEnd);
    // The ideal speed taken from the spot speeds becomes the run's own, as
    // the box shows it, where the line is released: while a line is dragged
    // the figures use the mean at its current ends and fix nothing, so the
    // same release point gives the same figures whatever the drag's path.
    if (r.idealFromMean && DragMode == 0) e->IdealSpeed = r.idealMph;
    computedIdeal_ = e->IdealSpeed;
    ShowIdealSpeed(r.idealMph);
    l3.y1 = l3.y2 = static_cast<float>(PlotBottom - modMain::MphToUnits(r.ideal) *
                                                         static_cast<double>(plot_.TwipsPerSpeedUnit));
    QStringList notes;
    if (r.status == ControlDelay::Status::Computed) {
        lblContDelay->setText(ListTexts::NumberText(e->ControlDelay));
        lblLOS->setText(RecordText::Shown(e->LOSGrade));
        // No delay is shown as if it counted when it does not.
        if (!StudyFigures::CountsInStudyFigures(*e))
            notes << (e->ContDelayEnd != 0
                          ? QStringLiteral("This delay does not count in the study's averages, since a "
                                           "section that starts at 0 counts as not marked.")
                      : e->ContDelayStart != 0
                          ? QStringLiteral("This delay does not count in the study's averages, since "
                                           "the section's end is not set.")
                          : QStringLiteral("This delay does not count in the study's averages, since "
                                           "neither end of the section is set."));
    } else if (r.status == ControlDelay::Status::Reversed) {
        lblContDelay->clear();
        lblLOS->clear();
        const QString unit = metric_ ? QStringLiteral("m") : QStringLiteral("ft");
        notes << QStringLiteral("No control delay: the section's stored ends are reversed: its start, "
                                "%1 %3, lies after its end, %2 %3. Move a blue line to put the "
                                "section in order.")
                     .arg(modMain::FeetToUnits(e->ContDelayStart))
                     .arg(modMain::FeetToUnits(e->ContDelayEnd))
                     .arg(unit);
    } else {
        lblContDelay->clear();
        lblLOS->clear();
        if (r.idealMph < 0)
            notes << QStringLiteral("No control delay: the ideal speed stored for this run is below 0 "
                                    "(%1 %2). Type an ideal speed.")
                         .arg(SpeedText(r.idealMph), modMain::SpeedUnitLabel);
        else
            notes << QStringLiteral(
                "No control delay: the ideal speed is 0 (stopped at both ends of the section). "
                "Type an ideal speed or move a blue line.");
    }
    if (r.idealMph > 0 && txtIdealSpeed->text().isEmpty())
        notes << QStringLiteral("The ideal speed stored for this run, %1 %2, is too large for the "
                                "Ideal Speed box; it is kept as it is until you type another.")
                     .arg(SpeedText(r.idealMph), modMain::SpeedUnitLabel);
    computeNote_ = notes.join(QLatin1Char(' '));
    ShowNote();
    canvas_->update();
}

QString frmPlotRunSpeedProfileHoriz::SpeedText(std::int32_t mph) const {
    // The whole value in display units, however large.
    const double shown = metric_ ? std::nearbyint(mph * 1.609) : static_cast<double>(mph);
    return QString::number(shown, 'f', 0);
}

void frmPlotRunSpeedProfileHoriz::ShowIdealSpeed(std::int32_t mph) {
    // The program's own text is not a change the box stores. A speed the box
    // cannot show whole (below 0, or more digits than it holds) leaves it
    // empty; the note says what is stored.
    const QString text = QString::number(ControlDelay::IdealSpeedBoxValue(static_cast<float>(mph)));
    PutIdealSpeedText(mph >= 0 && text.size() <= txtIdealSpeed->maxLength() ? text : QString(), false);
}

QImage frmPlotRunSpeedProfileHoriz::RenderPlot() const {
    return surface_.Render(Drawing::TwipsToPixels(kInnerWidth), Drawing::TwipsToPixels(kInnerHeight));
}

namespace modMain {

bool ShowRunPlot(const QString& folder, QString& name, int entryIndex) {
    // The run read before stays in memory unless this one can be shown.
    const RunHeader keptRun = CurRun;
    std::vector<std::int16_t> keptPulses = RunPulses;
    std::vector<RunSampleRecord> keptSamples = RunSamples;
    const auto giveBack = [&] {
        CurRun = keptRun;
        RunPulses = std::move(keptPulses);
        RunSamples = std::move(keptSamples);
    };
    if (!ReadRunFile(CurRun, folder, name, true)) return false;  // the reader told the user
    if (CurRun.SampleCount < 2) {
        giveBack();
        Prompts::MsgBox(QStringLiteral("The run ") + name +
                        QStringLiteral(" has fewer than 2 seconds of data and cannot be plotted."));
        return false;
    }
    auto& w = WindowRegistry::Get<frmPlotRunSpeedProfileHoriz>();
    w.SetRunName(RecordCodec::TrimBlanks(name));
    w.SetEntryIndex(entryIndex);
    WindowRegistry::ShowModal<frmPlotRunSpeedProfileHoriz>();
    const frmPlotRunSpeedProfileHoriz* window = WindowRegistry::Find<frmPlotRunSpeedProfileHoriz>();
    if (!window || !window->Loaded()) {
        giveBack();
        Prompts::MsgBox(QStringLiteral("The run ") + name +
                        QStringLiteral(" is not in the open study, so its control points cannot be set."));
        return false;
    }
    // The run name is not edited here (the box is read-only): the study keeps
    // the name it listed, all of it, not the 32 characters of the run header.
    return true;
}

}  // namespace modMain
