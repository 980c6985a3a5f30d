// The speed-profile window, headless: opening a run by its study entry,
// dragging the lines (handlers take twips, 15 to a pixel), the close check.
#include "analysis/frmPlotRunSpeedProfileHoriz.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/WindowRegistry.h"
#include "tests/common/RunFixtures.h"
#include "tests/common/StudyBytes.h"
#include "tests/common/TestSupport.h"
#include "workspace/ListTexts.h"
#include "workspace/ModMain.h"
#include "workspace/StudyFigures.h"
#include "workspace/StudyView.h"

#include <QApplication>
#include <QClipboard>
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
void WriteRun(const QString& folder, const QString& name, const std::vector<std::int16_t>& p) {
    modMain::CurRun = modMain::EmptyRun;
    modMain::CurRun.SampleCount = static_cast<std::int32_t>(p.size()) - 1;
    modMain::CurRun.CalConstant = 1000;
    modMain::RunPulses = p;
    modMain::RunSamples.assign(p.size(), RunSampleRecord{});
    modMain::ScanRunEvents();
    ASSERT_TRUE(modMain::WriteRunFile(folder, name));
}
void WriteRunS(const QString& folder, const QString& name) {
    WriteRun(folder, name, TestSupport::RunSPulses());
}

using TestSupport::EntryOnDisk;
using TestSupport::SavedEntry;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        modMain::ResetState();
        modMain::Prefs = PrefsRecord{};
        modMain::Prefs.SpeedFactor = static_cast<float>(3600.0 / 5280.0);
        UseUnits(false);
        WriteRunS(tmp.path(), "R1");
        modMain::CurRun = modMain::EmptyRun;
        modMain::Study.NumRuns = 2;
        modMain::StudyRuns.assign(3, StudyRunEntry{});
        modMain::StudyRuns[1].RunFileName.Assign("Other");
        modMain::StudyRuns[2].RunFileName.Assign("R1");
    }
    // The study's units, as the settings and the unit label give them.
    static void UseUnits(bool metric) {
        modMain::Prefs.MetricUnits = metric ? -1 : 0;
        modMain::SpeedUnitLabel = metric ? "KPH" : "MPH";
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
        return modMain::ShowRunPlot(tmp.path(), n, EntryNamed(name));
    }
    // The first study entry of that name, as a main-window row of it opens it; 0 when none.
    static int EntryNamed(const QString& name) {
        return StudyView::EntryOfRun(modMain::StudyRuns, modMain::Study.NumRuns, name,
                                     StudyView::RunNameBlanks::BothEnds);
    }
    static void Drag(frmPlotRunSpeedProfileHoriz& w, double from, double to) {
        w.Form_MouseDown(1, 0, from, 3000);
        w.Form_MouseMove(1, 0, to, 3000);
        w.Form_MouseUp(1, 0, to, 3000);
    }
    StudyRunEntry& entry() { return modMain::StudyRuns[2]; }
    // Saves the open study as the user would and reads R1's entry back from the file.
    SavedEntry Saved() {
        if (!modMain::SaveStudy(tmp.path(), QStringLiteral("Saved"))) ADD_FAILURE() << "not saved";
        return EntryOnDisk(TestSupport::ReadAll(tmp.file(QStringLiteral("Saved.ld2"))), 2);
    }
    // Save / Exit, clicked.
    static void SaveExit(frmPlotRunSpeedProfileHoriz& w) {
        ASSERT_TRUE(w.BtnPlotSpeedExit->isEnabled());
        QTest::mouseClick(w.BtnPlotSpeedExit, Qt::LeftButton);
        EXPECT_FALSE(WindowRegistry::IsOpen(&w));
    }
    // A fresh entry for R1 with this section and ideal speed.
    void SetEntry(std::int32_t start, std::int32_t end, std::int32_t ideal) {
        entry() = StudyRunEntry{};
        entry().RunFileName.Assign("R1");
        entry().ContDelayStart = start;
        entry().ContDelayEnd = end;
        entry().IdealSpeed = ideal;
    }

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
    UseUnits(true);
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
// back change no stored section end; time mode shows the figures of the
// seconds its lines stand on; a line moved in time mode stores the distance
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
        // Seconds 3 to 25 cover 132 to 723 feet: 22 s less 591 / 44 = 13.4 -> 13: 9 s.
        EXPECT_EQ(w.lblContDelay->text(), " 9");
        w.cmbPlotScaleList->setFocus();
        QTest::keyClick(w.cmbPlotScaleList, Qt::Key_Down);  // 10 s a division
        EXPECT_EQ(w.plot().UnitsPerDivision, 10);
        Click(w, Pixel(3000, 1000));                         // away from every line
        Click(w, Pixel(w.surface().Lines()[kLine2].x1, 3000));  // grabbed, not moved
        EXPECT_EQ(entry().ContDelayStart, 100);
        EXPECT_EQ(entry().ContDelayEnd, 700);
        EXPECT_EQ(entry().ControlDelay, 9);
        EXPECT_EQ(w.lblContDelay->text(), " 9");

        // The left line to second 16 (x = 700 + 16 x 52): 341 feet.
        const double x1 = w.surface().Lines()[kLine1].x1;
        EXPECT_NEAR(x1, 700 + 3 * 52, 0.5);
        SendMouse(w, QEvent::MouseButtonPress, Pixel(x1, 3000), Qt::LeftButton);
        SendMouse(w, QEvent::MouseMove, Pixel(700 + 16 * 52, 3000), Qt::LeftButton);
        SendMouse(w, QEvent::MouseButtonRelease, Pixel(700 + 16 * 52, 3000), Qt::NoButton);
        EXPECT_EQ(w.plot().StartSecond, 16);
        EXPECT_EQ(entry().ContDelayStart, 341);
        EXPECT_EQ(entry().ContDelayEnd, 700);
        // Seconds 16 to 25: 9 s less 382 / 44 = 8.7 -> 9: 0 s.
        EXPECT_EQ(entry().ControlDelay, 0);

        // Back in distance mode, 341 to 700 feet: seconds 16 to 25, 9 s less
        // 359 / 44 = 8.2 -> 8: 1 s.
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
    ASSERT_TRUE(modMain::ShowRunPlot(tmp.path(), name, 1));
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

// Time mode works from the seconds the lines stand on, on run E (a stop at
// seconds 5-7, ideal speed 30). The section is stored from distance mode as
// 80 to 250 feet, which time mode shows as seconds 2 to 11; the right line is
// then dragged onto a second (at 5 s a division, 104 twips a second). The
// figures are those of the seconds drawn, before and after a redraw, on the
// screen and in the saved study; a mode switch afterwards stores no end.
//
//  case                | seconds  | elapsed | stops   | feet of the seconds | free-flow            | delay
//  inside the stop     | 2 to 6   | 4       | 5, 6    | 88 to 133           | 45 / 44 = 1.02 -> 1  | 3
//  just after the stop | 2 to 8   | 6       | 5, 6, 7 | 88 to 143           | 55 / 44 = 1.25 -> 1  | 5
//  on a moving second  | 2 to 10  | 8       | 5, 6, 7 | 88 to 217           | 129 / 44 = 2.93 -> 3 | 5
//  left line at the    | 0 to 10  | 10      | 5, 6, 7 | 44 (after second 1) | 173 / 44 = 3.93 -> 4 | 6
//  left edge (run unanalysed, both lines dragged in time mode)
TEST_F(WindowTest, TimeModeFiguresAreThoseOfTheSecondsDrawn) {
    struct {
        const char* name;
        bool leftEdge;
        std::int32_t second;
        std::int32_t startSecond, elapsed, stops, delay, contStart, contEnd;
    } cases[] = {
        {"inside the stop", false, 6, 2, 4, 2, 3, 80, 133},
        {"just after the stop", false, 8, 2, 6, 3, 5, 80, 143},
        {"on a moving second", false, 10, 2, 8, 3, 5, 80, 217},
        {"left line at the left edge", true, 10, 0, 10, 3, 6, 44, 217},
    };
    WriteRun(tmp.path(), "R1", TestSupport::RunEPulses());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.leftEdge)
            SetEntry(0, 0, 30);
        else
            SetEntry(80, 250, 30);
        ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
            QTest::mouseClick(w.btnToggleSpdTime, Qt::LeftButton);
            ASSERT_TRUE(w.plot().TimeMode);
            ASSERT_EQ(w.plot().UnitsPerDivision, 5);
            if (c.leftEdge) {
                Drag(w, 650, 600);  // grabbed at the edge, held there
                EXPECT_EQ(w.plot().StartSecond, 0);
            } else {
                // Seconds 2 to 11 cover 88 to 261 feet: 9 s less 173 / 44 = 3.9 -> 4: 5 s.
                EXPECT_EQ(w.plot().StartSecond, 2);
                EXPECT_EQ(w.plot().EndSecond, 11);
                EXPECT_EQ(w.lblContDelay->text(), " 5");
            }
            const double from = w.surface().Lines()[kLine2].x1;
            const double to = 700 + 104.0 * c.second;
            w.Form_MouseDown(1, 0, from, 3000);
            w.Form_MouseMove(1, 0, (from + to) / 2, 3000);
            w.Form_MouseMove(1, 0, to, 3000);
            w.Form_MouseUp(1, 0, to, 3000);
            ASSERT_EQ(w.DragCount, 999);
            auto check = [&](const char* when) {
                SCOPED_TRACE(when);
                EXPECT_EQ(w.plot().StartSecond, c.startSecond);
                EXPECT_EQ(w.plot().EndSecond, c.second);
                EXPECT_EQ(w.plot().EndSecond - w.plot().StartSecond, c.elapsed);
                EXPECT_EQ(entry().StopDelay, c.stops);
                EXPECT_EQ(entry().ControlDelay, c.delay);
                EXPECT_EQ(w.lblContDelay->text(), ListTexts::NumberText(c.delay));
                EXPECT_EQ(w.lblLOS->text(), "A");
                EXPECT_EQ(entry().ContDelayStart, c.contStart);
                EXPECT_EQ(entry().ContDelayEnd, c.contEnd);
                EXPECT_NEAR(w.surface().Lines()[kLine2].x1,
                            PlotLeft + w.plot().TwipsPerUnit * c.second, 0.5);
            };
            check("after the drag");
            // A redraw in time mode: the scale one step down, 10 s a division.
            w.cmbPlotScaleList->setFocus();
            QTest::keyClick(w.cmbPlotScaleList, Qt::Key_Down);
            ASSERT_EQ(w.plot().UnitsPerDivision, 10);
            check("after a redraw");
            SaveExit(w);
        }));
        const SavedEntry saved = Saved();
        EXPECT_EQ(saved.contDelayStart, c.contStart);
        EXPECT_EQ(saved.contDelayEnd, c.contEnd);
        EXPECT_EQ(saved.idealSpeed, 30);
        EXPECT_EQ(saved.controlDelay, c.delay);
        EXPECT_EQ(saved.losGrade, 'A');
        EXPECT_EQ(saved.stopDelay, c.stops);

        // Opened again: a trip to time mode and back stores no section end and
        // gives back the distance-mode figures the window opened with.
        ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
            const QString opened = w.lblContDelay->text();
            const StudyRunEntry before = entry();
            for (bool toTime : {true, false}) {
                QTest::mouseClick(w.btnToggleSpdTime, Qt::LeftButton);
                ASSERT_EQ(w.plot().TimeMode, toTime);
                EXPECT_EQ(entry().ContDelayStart, c.contStart);
                EXPECT_EQ(entry().ContDelayEnd, c.contEnd);
            }
            EXPECT_EQ(w.lblContDelay->text(), opened);
            EXPECT_EQ(entry(), before);
            SaveExit(w);
        }));
    }
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.LastText().toStdString();
}

// Run T ends in a stop: its trace ends at 690 feet (x 4288 at 100 feet a
// division), reached in second 23, after which the vehicle stands still.
// However the right line comes to the end of the run, the section is 100 to
// 690 feet: seconds 5 to 23, 18 s; the ideal speed the mean of 30 and 20.45
// mph, 25; 590 / 36.67 = 16.1 -> 16 s free flow; delay 2; stops 10-13.
TEST_F(WindowTest, ASectionEndPastTheTraceIsTheTraceEnd) {
    enum Action { PastTheTrace, AtTheTraceEnd, ReleasedAgain, StoredPastTheTrace };
    struct {
        const char* name;
        Action action;
    } cases[] = {
        {"right line dragged past the trace", PastTheTrace},
        {"right line dragged to the trace end", AtTheTraceEnd},
        {"past the trace, then a second release with nothing moved", ReleasedAgain},
        {"stored past the trace, opened", StoredPastTheTrace},
    };
    WriteRun(tmp.path(), "R1", TestSupport::RunTPulses());
    constexpr double kTraceEnd = 700 + 690 * 5.2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetEntry(100, c.action == StoredPastTheTrace ? 1000 : 0, 0);
        ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
            ASSERT_EQ(w.plot().UnitsPerDivision, 100);
            auto& lines = w.surface().Lines();
            if (c.action != StoredPastTheTrace) {
                EXPECT_NEAR(lines[kLine2].x1, kTraceEnd, 0.5);
                // The left line grabbed and let go where it is (100 feet).
                w.Form_MouseDown(1, 0, 1220, 3000);
                w.Form_MouseUp(1, 0, 1220, 3000);
                const double to = c.action == AtTheTraceEnd ? kTraceEnd : 5000;
                w.Form_MouseDown(1, 0, lines[kLine2].x1, 3000);
                w.Form_MouseMove(1, 0, to, 3000);
                w.Form_MouseUp(1, 0, to, 3000);
                ASSERT_EQ(w.DragCount, 999);
                if (c.action == ReleasedAgain) {
                    w.Form_MouseDown(1, 0, lines[kLine2].x1, 3000);
                    w.Form_MouseUp(1, 0, lines[kLine2].x1, 3000);
                }
            }
            EXPECT_NEAR(lines[kLine2].x1, kTraceEnd, 0.5);
            EXPECT_EQ(w.lblContDelay->text(), " 2");
            EXPECT_EQ(w.lblLOS->text(), "A");
            EXPECT_EQ(w.txtIdealSpeed->text(), "25");
            EXPECT_EQ(w.plot().EndSecond, 23);
            SaveExit(w);
        }));
        const SavedEntry saved = Saved();
        EXPECT_EQ(saved.contDelayStart, 100);
        EXPECT_EQ(saved.contDelayEnd, 690);
        EXPECT_EQ(saved.meanSpotSpeed, 25);
        EXPECT_EQ(saved.idealSpeed, 25);
        EXPECT_EQ(saved.controlDelay, 2);
        EXPECT_EQ(saved.losGrade, 'A');
        EXPECT_EQ(saved.stopDelay, 4);
    }
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.LastText().toStdString();
}

// An ideal speed typed into the box and Save / Exit clicked: the figures
// stored are computed with the ideal speed stored. Run S, 100 to 700 feet,
// seconds 3 to 25 (22 s, 600 feet), opened with 30 mph: delay 8.
TEST_F(WindowTest, SaveExitStoresTheFiguresOfTheIdealSpeedInTheBox) {
    struct {
        const char* typed;
        std::int32_t ideal, delay;
        char grade;
    } cases[] = {
        {"25", 25, 6, 'A'},   // 600 / 36.67 = 16.4 -> 16
        {"40", 40, 12, 'B'},  // 600 / 58.67 = 10.2 -> 10
        {"", 30, 8, 'A'},     // emptied: the mean of the spot speeds again, 30
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        SetEntry(100, 700, 30);
        ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
            EXPECT_EQ(w.lblContDelay->text(), " 8");
            QTest::mouseClick(w.txtIdealSpeed, Qt::LeftButton);
            w.txtIdealSpeed->selectAll();
            QTest::keyClick(w.txtIdealSpeed, Qt::Key_Backspace);
            QTest::keyClicks(w.txtIdealSpeed, c.typed);
            EXPECT_EQ(w.lblContDelay->text(), " 8");  // typing does not compute
            SaveExit(w);
        }));
        const SavedEntry saved = Saved();
        EXPECT_EQ(saved.idealSpeed, c.ideal);
        EXPECT_EQ(saved.controlDelay, c.delay);
        EXPECT_EQ(saved.losGrade, c.grade);
        // Opened again, the window shows what was stored.
        ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
            EXPECT_EQ(w.lblContDelay->text(), ListTexts::NumberText(c.delay));
            EXPECT_EQ(w.txtIdealSpeed->text(), QString::number(c.ideal));
            SaveExit(w);
        }));
    }
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.LastText().toStdString();
}

// A stored ideal speed the box cannot show is kept as it is: a number too
// long for it is shown whole in the note, a negative one is said to be below
// 0; the box stays empty and stores nothing until the user types.
TEST_F(WindowTest, AnIdealSpeedTheBoxCannotShowIsKept) {
    struct {
        std::int32_t ideal;
        const char* note;
        const char* delay;  // run S, 100 to 700 feet: 22 s less no free-flow time
        char grade;
    } cases[] = {
        {2147483647, "2147483647 MPH", " 22", 'C'},
        {-5, "below 0 (-5 MPH)", "", ' '},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ideal);
        SetEntry(100, 700, c.ideal);
        ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
            EXPECT_EQ(w.txtIdealSpeed->text(), "");
            EXPECT_TRUE(w.lblDelayNote->text().contains(QString::fromLatin1(c.note)))
                << w.lblDelayNote->text().toStdString();
            EXPECT_FALSE(w.lblDelayNote->text().contains("ideal speed is 0"));
            EXPECT_LE(w.lblDelayNote->heightForWidth(w.lblDelayNote->width()),
                      w.lblDelayNote->height());  // read whole
            EXPECT_EQ(w.lblContDelay->text(), QString::fromLatin1(c.delay));
            EXPECT_EQ(entry().IdealSpeed, c.ideal);
            Click(w, Pixel(3000, 1000));  // a click on the plot computes again
            EXPECT_EQ(entry().IdealSpeed, c.ideal);
            SaveExit(w);
        }));
        const SavedEntry saved = Saved();
        EXPECT_EQ(saved.idealSpeed, c.ideal);
        EXPECT_EQ(saved.losGrade, c.grade);
    }
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.LastText().toStdString();
}

// A section that starts at 0: the left line, hidden while time mode shows a
// later stretch of the run (second 1 is left of the view), stands at the left
// edge again back in distance mode, where it is the handle for setting the
// start, and can be grabbed there.
TEST_F(WindowTest, TheLeftLineOfAStartAt0IsAlwaysInReach) {
    WriteRun(tmp.path(), "R1", TestSupport::RunQPulses());
    SetEntry(0, 2490, 30);
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        EXPECT_EQ(w.plot().StartSecond, 1);
        QTest::mouseClick(w.btnToggleSpdTime, Qt::LeftButton);
        w.cmbPlotScaleList->setFocus();
        while (w.plot().UnitsPerDivision != 10) QTest::keyClick(w.cmbPlotScaleList, Qt::Key_Up);
        w.HScroll1->setValue(2);  // seconds 20 on
        ASSERT_EQ(w.plot().TimeOffset, 20);
        EXPECT_FALSE(w.surface().Lines()[kLine1].visible);
        QTest::mouseClick(w.btnToggleSpdTime, Qt::LeftButton);
        ASSERT_FALSE(w.plot().TimeMode);
        EXPECT_TRUE(w.surface().Lines()[kLine1].visible);
        EXPECT_EQ(w.surface().Lines()[kLine1].x1, PlotLeft);
        Drag(w, PlotLeft, PlotLeft + 1000 * 1.04);  // 500 feet a division: 1000 feet
        EXPECT_EQ(entry().ContDelayStart, 1000);
        SaveExit(w);
    }));
    EXPECT_EQ(Saved().contDelayStart, 1000);
}

// Emptying the ideal-speed box with Backspace leaves the "0" the box puts
// in; the first digit typed takes its place wherever the caret stands, so
// 100 typed reads 100 and is stored: 100 mph, or 100 km/h = 62 mph. A fourth
// digit cannot be taken: a beep, and the box keeps its text. Run S, 100 to
// 700 feet (seconds 3 to 25, 22 s): 600 / 146.67 = 4.1 -> 4: 18 s "B" at
// 100 mph; 600 / 90.93 = 6.6 -> 7: 15 s "B" at 62 mph.
TEST_F(WindowTest, AnEmptiedIdealSpeedBoxTakesTheSpeedTyped) {
    struct {
        const char* name;
        bool metric, caretFirst;
        const char* opened;  // the box as opened, for 30 mph
        std::int32_t ideal, delay;
    } cases[] = {
        {"mph", false, false, "30", 100, 18},
        {"km/h", true, false, "48", 62, 15},
        {"mph, the caret moved before the 0", false, true, "30", 100, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseUnits(c.metric);
        SetEntry(100, 700, 30);
        const int beeps = prompts.Beeps();
        ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
            QLineEdit* box = w.txtIdealSpeed;
            ASSERT_EQ(box->text(), c.opened);
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_End);
            for (int i = 0; i < 5 && box->text() != "0"; ++i) QTest::keyClick(box, Qt::Key_Backspace);
            ASSERT_EQ(box->text(), "0");
            EXPECT_EQ(box->cursorPosition(), 1);
            EXPECT_EQ(entry().IdealSpeed, 0);
            if (c.caretFirst) QTest::keyClick(box, Qt::Key_Home);
            QTest::keyClicks(box, "100");
            EXPECT_EQ(box->text(), "100");
            EXPECT_EQ(entry().IdealSpeed, c.ideal);
            EXPECT_EQ(prompts.Beeps(), beeps);
            QTest::keyClick(box, Qt::Key_5);  // a fourth digit
            EXPECT_EQ(box->text(), "100");
            EXPECT_EQ(entry().IdealSpeed, c.ideal);
            EXPECT_EQ(prompts.Beeps(), beeps + 1);
            SaveExit(w);
        }));
        const SavedEntry saved = Saved();
        EXPECT_EQ(saved.idealSpeed, c.ideal);
        EXPECT_EQ(saved.controlDelay, c.delay);
        EXPECT_EQ(saved.losGrade, 'B');
    }
    EXPECT_TRUE(prompts.log.size() == 3u) << prompts.Texts().join(", ").toStdString();  // the beeps alone

    // The "0" the window shows for a speed worked out as 0 (a vehicle that
    // never moved) gives way to the first digit typed as well.
    UseUnits(false);
    WriteRun(tmp.path(), "R1", std::vector<std::int16_t>(14, 0));
    SetEntry(0, 5000, 0);
    ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
        ASSERT_EQ(w.txtIdealSpeed->text(), "0");
        QTest::mouseClick(w.txtIdealSpeed, Qt::LeftButton);
        QTest::keyClick(w.txtIdealSpeed, Qt::Key_End);
        QTest::keyClicks(w.txtIdealSpeed, "25");
        EXPECT_EQ(w.txtIdealSpeed->text(), "25");
        EXPECT_EQ(entry().IdealSpeed, 25);
        w.DragCount = 999;
    }));
}

// A paste into the ideal-speed box goes as typing does: digits pasted over
// the "0" the box put in take its place, and what the box cannot take (too
// many digits, a letter) gives a beep and leaves the text as it was, whether
// it came by the keys or by the box's menu; so does a digit of another
// script. Run S, 100 to 700 feet (seconds 3 to 25, 22 s), opened at 30 mph:
// 600 / 44 = 13.6 -> 14: 8 s "A"; at 45 mph 600 / 66 = 9.1 -> 9: 13 s "B";
// at 100 mph 18 s "B", at 100 km/h (62 mph) 15 s "B". The box emptied and
// left at its "0" takes the mean of the spot speeds, 30 mph, again.
TEST_F(WindowTest, APasteIntoTheIdealSpeedBoxIsTakenOrRefusedWithABeep) {
    enum class Put { CtrlV, ShiftInsert, Menu, OtherScriptDigit };
    struct {
        const char* name;
        bool metric, emptied, selectAll;
        const char* clipboard;
        Put put;
        const char* shown;  // the box afterwards
        int beeps;
        std::int32_t ideal, delay;
        char grade;
    } cases[] = {
        {"Ctrl+V over the box's own 0", false, true, false, "100", Put::CtrlV, "100", 0, 100, 18, 'B'},
        {"Shift+Insert over the box's own 0, km/h", true, true, false, "100", Put::ShiftInsert, "100", 0, 62,
         15, 'B'},
        {"Ctrl+V over the whole text", false, false, true, "45", Put::CtrlV, "45", 0, 45, 13, 'B'},
        {"Ctrl+V after 30: too many digits", false, false, false, "45", Put::CtrlV, "30", 1, 30, 8, 'A'},
        {"Ctrl+V of a letter over the whole text", false, false, true, "4x", Put::CtrlV, "30", 1, 30, 8, 'A'},
        {"Ctrl+V of four digits over the box's own 0", false, true, false, "1000", Put::CtrlV, "0", 1, 30, 8,
         'A'},
        {"the box's menu Paste after 30", false, false, false, "45", Put::Menu, "30", 1, 30, 8, 'A'},
        {"a digit of another script over the box's own 0", false, true, false, "", Put::OtherScriptDigit, "0",
         1, 30, 8, 'A'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseUnits(c.metric);
        SetEntry(100, 700, 30);
        const int beeps = prompts.Beeps();
        ASSERT_TRUE(Open([&](frmPlotRunSpeedProfileHoriz& w) {
            QLineEdit* box = w.txtIdealSpeed;
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_End);
            if (c.emptied) {
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(box, Qt::Key_Delete);
                ASSERT_EQ(box->text(), "0");
            }
            if (c.selectAll) QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
            switch (c.put) {
            case Put::CtrlV: QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); break;
            case Put::ShiftInsert: QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier); break;
            case Put::Menu: box->paste(); break;
            case Put::OtherScriptDigit:
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(QChar(0x0663)),
                                    Qt::NoModifier);  // ARABIC-INDIC DIGIT THREE
                break;
            }
            EXPECT_EQ(box->text(), c.shown);
            EXPECT_EQ(prompts.Beeps(), beeps + c.beeps);
            SaveExit(w);
        }));
        const SavedEntry saved = Saved();
        EXPECT_EQ(saved.idealSpeed, c.ideal);
        EXPECT_EQ(saved.controlDelay, c.delay);
        EXPECT_EQ(saved.losGrade, c.grade);
    }
    EXPECT_EQ(prompts.log.size(), static_cast<std::size_t>(prompts.Beeps()))  // the beeps alone
        << prompts.Texts().join(", ").toStdString();
}
