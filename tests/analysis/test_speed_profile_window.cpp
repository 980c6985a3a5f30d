// The speed-profile window, headless: opening a run by its study entry,
// dragging the lines (handlers take twips, 15 to a pixel), the close check.
#include "analysis/frmPlotRunSpeedProfileHoriz.h"
#include "platform/Prompts.h"
#include "platform/WindowRegistry.h"
#include "tests/common/RunFixtures.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"
#include "workspace/StudyFigures.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace SpeedProfile;

namespace {

// Run S of the computation tests: 31 seconds, a 6-second stop at 309 feet;
// Length 943 feet, so the scale is 100 feet per division (5.2 twips a foot).
void WriteRunS(const QString& folder, const QString& name) {
    modMain::CurRun = modMain::EmptyRun;
    modMain::CurRun.SampleCount = 31;
    modMain::CurRun.CalConstant = 1000;
    const std::vector<std::int16_t> p = TestSupport::RunSPulses();
    modMain::RunPulses = p;
    modMain::RunSamples.assign(p.size(), RunSampleRecord{});
    modMain::ScanRunEvents();
    ASSERT_TRUE(modMain::WriteRunFile(folder, name));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        modMain::ResetState();
        modMain::Prefs = PrefsRecord{};
        modMain::Prefs.SpeedFactor = static_cast<float>(3600.0 / 5280.0);
        modMain::SpeedUnitLabel = "MPH";
        WriteRunS(tmp.path(), "R1");
        modMain::CurRun = modMain::EmptyRun;
        modMain::Study.NumRuns = 2;
        modMain::StudyRuns.assign(3, StudyRunEntry{});
        modMain::StudyRuns[1].RunFileName.Assign("Other");
        modMain::StudyRuns[2].RunFileName.Assign("R1");
    }
    void TearDown() override {
        WindowRegistry::DestroyAll();
        modMain::ResetState();
        modMain::Prefs = PrefsRecord{};
    }
    // Opens R1 and runs `body` with the open window (a window the body
    // leaves open is then closed as the user would, through its close check).
    bool Open(const std::function<void(frmPlotRunSpeedProfileHoriz&)>& body,
              const QString& name = "R1") {
        windows.scripts.clear();  // a window that never opened left its script
        windows.On<frmPlotRunSpeedProfileHoriz>(body);
        QString n = name;
        return modMain::ShowRunPlot(tmp.path(), n);
    }
    static void Drag(frmPlotRunSpeedProfileHoriz& w, double from, double to) {
        w.Form_MouseDown(1, 0, from, 3000);
        w.Form_MouseMove(1, 0, to, 3000);
        w.Form_MouseUp(1, 0, to, 3000);
    }
    StudyRunEntry& entry() { return modMain::StudyRuns[2]; }

    TestSupport::TempFolder tmp;
    Prompts::ScriptedPrompts prompts;
    WindowRegistry::ScriptedWindows windows;
};

}  // namespace

TEST_F(WindowTest, DragBothLinesArmsAndStoresResults) {
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        EXPECT_EQ(w.plot().UnitsPerDivision, 100);
        EXPECT_EQ(w.plot().EntryIndex, 2);
        EXPECT_FALSE(w.BtnPlotSpeedExit->isEnabled());
        EXPECT_TRUE(w.txtEditRunName->isReadOnly());
        EXPECT_EQ(w.windowTitle(), "Data Plot for R1");
        // 75 twips from Line1 (x 700) does not grab it; 74 does.
        w.Form_MouseDown(1, 0, 775, 3000);
        EXPECT_EQ(w.DragMode, 0);
        EXPECT_FALSE(modMain::StudyChanged);
        // Left line to 100 feet: x = 700 + 100 x 5.2 = 1220.
        w.Form_MouseDown(1, 0, 774, 3000);
        EXPECT_EQ(w.DragMode, 1);
        EXPECT_TRUE(modMain::StudyChanged);
        w.Form_MouseMove(1, 0, 1220, 3000);
        w.Form_MouseUp(1, 0, 1220, 3000);
        EXPECT_EQ(entry().ContDelayStart, 100);
        EXPECT_EQ(w.DragCount, 1);
        // Right line (at the trace's end, x 5604) to 700 feet: x 4340.
        EXPECT_NEAR(w.surface().Lines()[kLine2].x1, 5604, 0.5);
        Drag(w, 5600, 4340);
        EXPECT_EQ(w.DragCount, 999);
        EXPECT_TRUE(w.BtnPlotSpeedExit->isEnabled());
        EXPECT_EQ(w.lblContDelay->text(), " 8");
        EXPECT_EQ(w.lblLOS->text(), "A");
        EXPECT_EQ(w.txtIdealSpeed->text(), "30");
        EXPECT_TRUE(w.surface().Lines()[kLine3].visible);
        EXPECT_DOUBLE_EQ(w.surface().Lines()[kLine3].y1, 4340);
        EXPECT_TRUE(w.Form_QueryUnload());  // armed: no question
    }));
    EXPECT_TRUE(prompts.Texts().isEmpty());
    // Hand computation (run S, 100 to 700 feet): start second 3, end second 25,
    // elapsed 22, free-flow 600 / 44 = 13.6 -> 14, delay 8, stops 6.
    EXPECT_EQ(entry().ContDelayStart, 100);
    EXPECT_EQ(entry().ContDelayEnd, 700);
    EXPECT_EQ(entry().ControlDelay, 8);
    EXPECT_EQ(entry().StopDelay, 6);
    EXPECT_EQ(entry().MeanSpotSpeed, 30);
    EXPECT_EQ(entry().IdealSpeed, 30);
    EXPECT_EQ(entry().LOSGrade.Value(), "A");
    EXPECT_EQ(modMain::StudyRuns[1].ControlDelay, 0);  // the other run untouched
}

TEST_F(WindowTest, StoredSectionOpensArmedAndRecomputes) {
    entry().ContDelayStart = 100;
    entry().ContDelayEnd = 700;
    entry().IdealSpeed = 40;
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        EXPECT_EQ(w.DragCount, 999);
        EXPECT_TRUE(w.BtnPlotSpeedExit->isEnabled());
        // 600 / 58.67 = 10.2 -> 10; 22 - 10 = 12, "B".
        EXPECT_EQ(w.lblContDelay->text(), " 12");
        EXPECT_EQ(w.lblLOS->text(), "B");
        EXPECT_EQ(w.plot().StartSecond, 3);
        EXPECT_EQ(w.plot().EndSecond, 25);
        // Time mode shows the same section (seconds 3 to 25) and stores nothing.
        w.btnToggleSpdTime_Click();
        EXPECT_EQ(w.plot().StartSecond, 3);
        EXPECT_EQ(w.plot().EndSecond, 25);
        EXPECT_EQ(entry().ContDelayStart, 100);
        EXPECT_EQ(entry().ContDelayEnd, 700);
        // The right line pushed to the right edge stands for the run's end:
        // second 31, clamped to the last second walked (30, 943 feet).
        w.Form_MouseDown(1, 0, w.surface().Lines()[kLine2].x1, 3000);
        w.Form_MouseMove(1, 0, 6000, 3000);
        w.surface().Lines()[kLine2].x1 = 5900;
        w.Form_MouseMove(1, 0, 6000, 3000);
        w.Form_MouseUp(1, 0, 6000, 3000);
        EXPECT_EQ(w.plot().EndSecond, 30);
        EXPECT_EQ(entry().ContDelayEnd, 943);
        EXPECT_TRUE(w.Form_QueryUnload());
    }));
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

TEST_F(WindowTest, LeftLineAtLeftEdgeLeavesRunUnanalysed) {
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        Drag(w, 650, 600);  // grabbed at the edge; it cannot move left of it
        EXPECT_EQ(w.surface().Lines()[kLine1].x1, 700);
        Drag(w, 5600, 4340);
        EXPECT_EQ(w.DragCount, 999);
    }));
    EXPECT_EQ(entry().ContDelayStart, 0);
    EXPECT_EQ(entry().ContDelayEnd, 700);
    EXPECT_FALSE(StudyFigures::CountsInStudyFigures(entry()));
}

TEST_F(WindowTest, CloseCheckRetryKeepsCancelCloses) {
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        prompts.answers = {Prompts::Answer::Retry, Prompts::Answer::Cancel};
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(WindowRegistry::IsOpen(&w));
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(WindowRegistry::IsOpen(&w));
    }));
    ASSERT_EQ(prompts.log.size(), 2u);
    EXPECT_EQ(prompts.log[0].text, "Please Click-and-Drag both blue lines on the graph.");
    EXPECT_EQ(prompts.log[0].buttons, Prompts::Buttons::RetryCancel);
    EXPECT_EQ(prompts.log[0].icon, Prompts::Icon::None);
    EXPECT_EQ(prompts.log[0].title, "Korvane");
}

TEST_F(WindowTest, IdealSpeedBoxAndLine) {
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        Drag(w, 774, 1220);
        Drag(w, 5600, 4340);
        // The ideal-speed line dragged to y 4340 is 30 mph... to y 3820, 40 mph.
        w.Form_MouseDown(1, 0, 3000, 4340);
        EXPECT_EQ(w.DragMode, 3);
        w.Form_MouseMove(1, 0, 3000, 3820);
        w.Form_MouseUp(1, 0, 3000, 3820);
        EXPECT_EQ(entry().IdealSpeed, 40);
        EXPECT_EQ(entry().ControlDelay, 12);
        EXPECT_EQ(w.txtIdealSpeed->text(), "40");
        // Not a number: refused, nothing stored.
        w.txtIdealSpeed->setText("4x");
        EXPECT_EQ(entry().IdealSpeed, 40);
        // Texts the number conversion takes for no finite number are refused as well.
        for (const char* typed : {"nan", "inf", "-inf"}) {
            w.txtIdealSpeed->selectAll();
            QTest::keyClicks(w.txtIdealSpeed, typed);
            EXPECT_EQ(entry().IdealSpeed, 40) << typed;
        }
        // Emptied: shows "0", the line drops to the axis, no ideal speed.
        w.txtIdealSpeed->setText("");
        EXPECT_EQ(w.txtIdealSpeed->text(), "0");
        EXPECT_EQ(entry().IdealSpeed, 0);
        EXPECT_DOUBLE_EQ(w.surface().Lines()[kLine3].y1, 5900);
    }));
}

TEST_F(WindowTest, MetricUnits) {
    modMain::Prefs.MetricUnits = -1;
    modMain::SpeedUnitLabel = "KPH";
    entry().ContDelayStart = 100;
    entry().ContDelayEnd = 700;
    entry().IdealSpeed = 70;
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        // 70 mph = 112.63 km/h: the box shows all three digits.
        EXPECT_EQ(w.txtIdealSpeed->text(), "113");
        EXPECT_EQ(entry().IdealSpeed, 70);  // 113 / 1.609 = 70.2
        // 60 km/h on the line: y = 5900 - 60 x 26 = 4340; stored as 37 mph.
        w.Form_MouseDown(1, 0, 3000, w.surface().Lines()[kLine3].y1);
        w.Form_MouseMove(1, 0, 3000, 4340);
        w.Form_MouseUp(1, 0, 3000, 4340);
        EXPECT_EQ(entry().IdealSpeed, 37);
        // Metres on the mouse: 943 ft = 287 m gives scale 30 m; x 2000 is 75 m.
        EXPECT_EQ(w.plot().UnitsPerDivision, 30);
        w.Form_MouseDown(1, 0, w.surface().Lines()[kLine1].x1, 3000);
        w.Form_MouseMove(1, 0, 2000, 3000);
        w.Form_MouseUp(1, 0, 2000, 3000);
        EXPECT_EQ(entry().ContDelayStart, 246);  // 1300 / 520 x 30 = 75 m -> 246.06 ft
        w.btnToggleSpdTime_Click();
        w.btnToggleSpdTime_Click();
        EXPECT_EQ(w.PlotScaleUnit->text(), "Meters");
    }));
}

TEST_F(WindowTest, RunsThatCannotBeShownChangeNothing) {
    // The run read before stays in memory when the next one is missing.
    ASSERT_TRUE(Open([](frmPlotRunSpeedProfileHoriz&) {}));
    prompts.answers = {Prompts::Answer::Cancel};
    bool shown = false;
    EXPECT_FALSE(Open([&](frmPlotRunSpeedProfileHoriz&) { shown = true; }, "Gone"));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(prompts.Said("Missing Run File: Gone"));
    EXPECT_EQ(modMain::CurRun.RunName.RTrimmed(), "R1");

    // A run of the folder that is not in the study: no entry is written.
    WriteRunS(tmp.path(), "Stray");
    const auto before = modMain::StudyRuns;
    EXPECT_FALSE(Open([&](frmPlotRunSpeedProfileHoriz&) { shown = true; }, "Stray"));
    EXPECT_FALSE(shown);
    EXPECT_EQ(modMain::StudyRuns, before);
    EXPECT_TRUE(prompts.LastText().contains("not in the open study"));

    // A run of one second, opened after R1: R1 stays in memory with its samples.
    modMain::CurRun = modMain::EmptyRun;
    modMain::CurRun.SampleCount = 1;
    modMain::CurRun.CalConstant = 1000;
    modMain::RunPulses = {0, 44};
    modMain::RunSamples.assign(2, RunSampleRecord{});
    modMain::ScanRunEvents();
    ASSERT_TRUE(modMain::WriteRunFile(tmp.path(), "Short"));
    ASSERT_TRUE(Open([](frmPlotRunSpeedProfileHoriz& w) { w.DragCount = 999; }));
    const RunHeader keptRun = modMain::CurRun;
    const auto keptPulses = modMain::RunPulses;
    ASSERT_EQ(keptRun.SampleCount, 31);
    EXPECT_FALSE(Open([&](frmPlotRunSpeedProfileHoriz&) { shown = true; }, "Short"));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(prompts.LastText().contains("fewer than 2 seconds"));
    EXPECT_EQ(modMain::StudyRuns, before);
    EXPECT_EQ(modMain::CurRun, keptRun);
    EXPECT_EQ(modMain::RunPulses, keptPulses);
}

namespace {
// Sends a mouse event to whatever widget lies under window pixel `at`, as
// the window system would.
void SendMouse(QWidget& window, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QWidget* target = window.childAt(at);
    if (!target) target = &window;
    const QPointF local = target->mapFrom(&window, QPointF(at));
    const Qt::MouseButton button =
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, window.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}
}  // namespace

// The lines are dragged with the real mouse: the events reach the plot
// through whatever widgets lie over it.
TEST_F(WindowTest, LinesFollowTheRealMouse) {
    ASSERT_TRUE(Open([](frmPlotRunSpeedProfileHoriz& w) {
        const double x = w.surface().Lines()[kLine1].x1;
        const QPoint from(int(x / 15), 3000 / 15);
        const QPoint to(int(1220 / 15), 3000 / 15);
        SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
        SendMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
        SendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
        EXPECT_NEAR(w.surface().Lines()[kLine1].x1, 1220, 15);
        EXPECT_EQ(w.DragCount, 1);
    }));
}

namespace {
// Presses and releases the left button at window pixel `at`, without moving.
void Click(QWidget& window, QPoint at) {
    SendMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(window, QEvent::MouseButtonRelease, at, Qt::NoButton);
}
QPoint Pixel(double xTwips, double yTwips) { return QPoint(int(xTwips / 15), int(yTwips / 15)); }
}  // namespace

// Enter typed in the ideal-speed box takes the speed and presses no button:
// the mode stays, the window stays open and the section stays where it was.
TEST_F(WindowTest, EnterInIdealSpeedBoxPressesNoButton) {
    entry().ContDelayStart = 100;
    entry().ContDelayEnd = 700;
    entry().IdealSpeed = 40;
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        for (QPushButton* b : w.findChildren<QPushButton*>()) {
            EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
            EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
        }
        w.txtIdealSpeed->setFocus();
        w.txtIdealSpeed->selectAll();
        QTest::keyClicks(w.txtIdealSpeed, "30");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(w.txtIdealSpeed, key);
            EXPECT_TRUE(WindowRegistry::IsOpen(&w));
            EXPECT_FALSE(w.plot().TimeMode);
            EXPECT_EQ(w.btnToggleSpdTime->text(), "Plot Speed vs Time");
        }
        EXPECT_EQ(entry().IdealSpeed, 30);
        EXPECT_EQ(entry().ContDelayStart, 100);
        EXPECT_EQ(entry().ContDelayEnd, 700);
        // The next computation (a click on the plot) takes the typed speed.
        Click(w, Pixel(3000, 1000));
        EXPECT_EQ(w.lblContDelay->text(), " 8");
    }));
    EXPECT_EQ(entry().ControlDelay, 8);
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

// Switching to time mode, rescaling there, clicking the plot and switching
// back change no stored figure; a line moved in time mode stores the distance
// of its new second and leaves the other end as it was.
TEST_F(WindowTest, TimeModeStoresOnlyTheLineThatMoved) {
    entry().ContDelayStart = 100;
    entry().ContDelayEnd = 700;
    entry().IdealSpeed = 30;
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        // 100 to 700 feet: seconds 3 to 25, 22 s less 600 / 44 = 13.6 -> 14: 8 s.
        EXPECT_EQ(w.lblContDelay->text(), " 8");
        QTest::mouseClick(w.btnToggleSpdTime, Qt::LeftButton);
        ASSERT_TRUE(w.plot().TimeMode);
        EXPECT_EQ(w.lblContDelay->text(), " 8");
        w.cmbPlotScaleList->setFocus();
        QTest::keyClick(w.cmbPlotScaleList, Qt::Key_Down);  // 10 s a division
        EXPECT_EQ(w.plot().UnitsPerDivision, 10);
        Click(w, Pixel(3000, 1000));                         // away from every line
        Click(w, Pixel(w.surface().Lines()[kLine2].x1, 3000));  // grabbed, not moved
        EXPECT_EQ(entry().ContDelayStart, 100);
        EXPECT_EQ(entry().ContDelayEnd, 700);
        EXPECT_EQ(entry().ControlDelay, 8);
        EXPECT_EQ(w.lblContDelay->text(), " 8");

        // The left line to second 16 (x = 700 + 16 x 52): 341 feet.
        const double x1 = w.surface().Lines()[kLine1].x1;
        EXPECT_NEAR(x1, 700 + 3 * 52, 0.5);
        SendMouse(w, QEvent::MouseButtonPress, Pixel(x1, 3000), Qt::LeftButton);
        SendMouse(w, QEvent::MouseMove, Pixel(700 + 16 * 52, 3000), Qt::LeftButton);
        SendMouse(w, QEvent::MouseButtonRelease, Pixel(700 + 16 * 52, 3000), Qt::NoButton);
        EXPECT_EQ(w.plot().StartSecond, 16);
        EXPECT_EQ(entry().ContDelayStart, 341);
        EXPECT_EQ(entry().ContDelayEnd, 700);
        // Seconds 16 to 25: 9 s less 359 / 44 = 8.2 -> 8: 1 s.
        EXPECT_EQ(entry().ControlDelay, 1);

        QTest::mouseClick(w.btnToggleSpdTime, Qt::LeftButton);
        EXPECT_FALSE(w.plot().TimeMode);
        EXPECT_EQ(w.lblContDelay->text(), " 1");
    }));
    EXPECT_EQ(entry().ContDelayStart, 341);
    EXPECT_EQ(entry().ContDelayEnd, 700);
    EXPECT_EQ(entry().ControlDelay, 1);
}

// A study entry's run name may be longer than the 32 characters of the run
// header: the run opens by its full name, its results are stored in its own
// entry, and the name handed back is the full one.
TEST_F(WindowTest, LongRunNameOpensAndKeepsItsName) {
    const QString longName = "Main Street NB AM Peak Travel Run 000017";
    ASSERT_EQ(longName.size(), 40);
    WriteRunS(tmp.path(), longName);
    modMain::CurRun = modMain::EmptyRun;
    modMain::StudyRuns[1].RunFileName.Assign(longName);
    QString name = longName;
    windows.On<frmPlotRunSpeedProfileHoriz>([&](frmPlotRunSpeedProfileHoriz& w) {
        EXPECT_EQ(w.plot().EntryIndex, 1);
        EXPECT_EQ(w.windowTitle(), "Data Plot for " + longName);
        EXPECT_EQ(w.txtEditRunName->text(), longName);
        Drag(w, 774, 1220);
        Drag(w, 5600, 4340);
    });
    ASSERT_TRUE(modMain::ShowRunPlot(tmp.path(), name));
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.LastText().toStdString();
    EXPECT_EQ(name, longName);
    const StudyRunEntry& e = modMain::StudyRuns[1];
    EXPECT_EQ(e.RunFileName.RTrimmed(), longName);
    EXPECT_EQ(e.ContDelayStart, 100);
    EXPECT_EQ(e.ContDelayEnd, 700);
    EXPECT_EQ(e.ControlDelay, 8);
    EXPECT_EQ(e.LOSGrade.Value(), "A");
    EXPECT_EQ(entry().ControlDelay, 0);  // R1's entry untouched
}

// The texts of the window read whole: the "Control Delay (s)" caption, the
// instruction, and the explanation shown when no delay can be computed, which
// no other control covers.
TEST_F(WindowTest, CaptionAndNoDelayNoteReadWhole) {
    // A recording in which the vehicle never moved: both spot speeds are 0,
    // so there is no ideal speed and no delay.
    modMain::CurRun = modMain::EmptyRun;
    modMain::CurRun.SampleCount = 13;
    modMain::CurRun.CalConstant = 1000;
    modMain::RunPulses.assign(14, 0);
    modMain::RunSamples.assign(modMain::RunPulses.size(), RunSampleRecord{});
    modMain::ScanRunEvents();
    ASSERT_TRUE(modMain::WriteRunFile(tmp.path(), "R1"));
    entry().ContDelayStart = 0;
    entry().ContDelayEnd = 5000;
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        ASSERT_FALSE(w.lblDelayNote->text().isEmpty());
        EXPECT_TRUE(w.lblContDelay->text().isEmpty());
        std::vector<QLabel*> check{w.lblDelayNote};
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->text() == "Control Delay (s)" ||
                l->text() == "Click and Drag vertical lines to set Control Delay")
                check.push_back(l);
        ASSERT_EQ(check.size(), 3u);
        for (QLabel* l : check) {
            const int need = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
            EXPECT_LE(need, l->height()) << l->text().toStdString();
            if (!l->wordWrap()) { EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString(); }
            EXPECT_TRUE(w.rect().contains(l->geometry())) << l->text().toStdString();
        }
        // Nothing else lies over the note.
        for (QWidget* c : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c == w.lblDelayNote || !c->isVisible() || c->geometry().contains(w.rect())) continue;
            EXPECT_FALSE(c->geometry().intersects(w.lblDelayNote->geometry()))
                << c->metaObject()->className() << " " << c->objectName().toStdString();
        }
    }));
}

// Each opening shows the start of the run with the scroll bar at its start,
// so the first click on its arrow moves one step, not from where the last
// opening left it.
TEST_F(WindowTest, EachOpeningStartsScrolledToTheStart) {
    modMain::CurRun = modMain::EmptyRun;
    modMain::CurRun.SampleCount = 301;
    modMain::CurRun.CalConstant = 1000;
    modMain::RunPulses.assign(302, 44);
    modMain::RunPulses[0] = 0;
    modMain::RunSamples.assign(modMain::RunPulses.size(), RunSampleRecord{});
    modMain::ScanRunEvents();
    ASSERT_TRUE(modMain::WriteRunFile(tmp.path(), "R1"));
    auto scale200 = [](frmPlotRunSpeedProfileHoriz& w) {
        w.cmbPlotScaleList->setFocus();
        while (w.plot().UnitsPerDivision != 200) QTest::keyClick(w.cmbPlotScaleList, Qt::Key_Up);
        ASSERT_TRUE(w.HScroll1->isEnabled());
    };
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        scale200(w);
        w.HScroll1->triggerAction(QAbstractSlider::SliderToMaximum);
        EXPECT_GT(w.plot().DistOffset, 10000);
        w.DragCount = 999;
    }));
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        EXPECT_EQ(w.plot().DistOffset, 0);
        EXPECT_EQ(w.HScroll1->value(), w.HScroll1->minimum());
        scale200(w);
        w.HScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(w.plot().DistOffset, 200);  // one step: one division
        // The mode switch starts at the start too, the bar with it.
        QTest::mouseClick(w.btnToggleSpdTime, Qt::LeftButton);
        EXPECT_EQ(w.plot().TimeOffset, 0);
        EXPECT_EQ(w.HScroll1->value(), w.HScroll1->minimum());
        w.DragCount = 999;
    }));
}
