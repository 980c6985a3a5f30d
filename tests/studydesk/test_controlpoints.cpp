// The speed-profile window opened from the main window's Edit Control Points:
// what the user marks there is what the saved study file holds and what the
// main window's study figures count. The window is driven through its own
// mouse handlers (twips), its scale list, scroll bar, mode button and
// ideal-speed box; the study is saved with Save Study Now and read back byte
// by byte.
//
// Run Q (tests/common/RunFixtures.h) stands still from second 60 to 149. In
// distance mode the scale is 500 feet a division (1.04 twips a foot), in time
// mode 30 seconds a division (17.33 twips a second). The study holds a second
// run, "Other", analysed with 5 s "A", so the study figures are those of
// Other alone until Q counts as well.

#include "tests/common/RunFixtures.h"
#include "tests/common/StudyBytes.h"
#include "tests/common/WindowFixture.h"
#include "analysis/frmPlotRunSpeedProfileHoriz.h"
#include "studydesk/frmMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest/QTest>

using namespace modMain;
using SpeedProfile::kLine1;
using SpeedProfile::kLine2;
using TestSupport::EntryOnDisk;
using TestSupport::SavedEntry;
using Plot = frmPlotRunSpeedProfileHoriz;

namespace {

constexpr std::uint32_t kGreen = 0xC0FFC0;

// x of a distance in feet (distance mode, 500 feet a division, no scrolling)
// and of a second (time mode, 30 seconds a division).
double FeetX(double feet) { return 700 + feet * 520.0 / 500.0; }
double SecondX(double second) { return 700 + second * 520.0 / 30.0; }

// Press, two moves and release, through the window's own mouse handlers.
void Drag(Plot& w, double from, double to) {
    w.Form_MouseDown(1, 0, from, 3000);
    w.Form_MouseMove(1, 0, (from + to) / 2, 3000);
    w.Form_MouseMove(1, 0, to, 3000);
    w.Form_MouseUp(1, 0, to, 3000);
}
double LineX(Plot& w, int line) { return w.surface().Lines()[static_cast<std::size_t>(line)].x1; }
void ToTimeMode(Plot& w) {
    QTest::mouseClick(w.btnToggleSpdTime, Qt::LeftButton);
    ASSERT_TRUE(w.plot().TimeMode);
    ASSERT_EQ(w.plot().UnitsPerDivision, 30);
}
// Picks a scale in the list with the keyboard, as a user does.
void ChooseScale(Plot& w, int scale) {
    w.cmbPlotScaleList->setFocus();
    for (int i = 0; i < 20 && w.plot().UnitsPerDivision != scale; ++i)
        QTest::keyClick(w.cmbPlotScaleList,
                        w.plot().UnitsPerDivision > scale ? Qt::Key_Up : Qt::Key_Down);
    ASSERT_EQ(w.plot().UnitsPerDivision, scale);
}
void SaveExit(Plot& w) {
    ASSERT_TRUE(w.BtnPlotSpeedExit->isEnabled());
    QTest::mouseClick(w.BtnPlotSpeedExit, Qt::LeftButton);
}

class ControlPointsTest : public ProgramFixture {
protected:
    // The main window with the study "Peak": Other (5 s "A") and Q as given.
    frmMain& OpenPeak(std::int32_t start, std::int32_t end, std::int32_t delay = 0,
                      std::int32_t stop = 0, const char* grade = "") {
        WriteSettings(false, true);
        WindowRegistry::Show<frmMain>();
        frmMain& m = WindowRegistry::Get<frmMain>();
        Prefs.StopSpeedThreshold = 0;  // stopped: a second in which the vehicle did not move
        WriteRun("Other", 6, 15, 7, 0, 1000);
        CurRun = EmptyRun;
        CurRun.SampleCount = 201;
        CurRun.CalConstant = 1000;
        CurRun.RunDate = RecordCodec::DateSerial(2008, 6, 15);
        CurRun.RunTime = RecordCodec::TimeSerial(8, 0, 0);
        RunPulses = TestSupport::RunQPulses();
        RunSamples.assign(RunPulses.size(), RunSampleRecord{});
        ScanRunEvents();
        EXPECT_EQ(CurRun.Length, 4704);
        EXPECT_TRUE(WriteRunFile(group(), "Q"));
        CurRun = EmptyRun;
        MakeStudy("Peak", {{"Other", 100, 900, 5, 0, "A"}, {"Q", start, end, delay, stop, grade}}, true);
        m.ShowStudy();
        EXPECT_EQ(m.RunGrid().Text(1, 2), " Q");
        return m;
    }
    // Edit Control Points on Q's row, the window run by `script`.
    void EditQ(frmMain& m, const std::function<void(Plot&)>& script) {
        windows->On<Plot>(script);
        m.RunGrid().UserClick(1, 2);
        QTest::mouseClick(m.BtnShowDetails, Qt::LeftButton);
        EXPECT_TRUE(windows->unscripted.isEmpty());
    }
    // Save Study Now, answered Yes: the study file's bytes.
    QByteArray SaveNow(frmMain& m) {
        prompts->answers = {Prompts::Answer::Yes};
        m.mnuSaveStudyNow->trigger();
        return TestSupport::ReadAll(group() + "Peak.ld2");
    }
    StudyRunEntry& Q() { return StudyRuns[2]; }
    // A fresh program for the next case of a table (the same folders).
    void Restart() {
        TearDown();
        SetUp();
    }
};

}  // namespace

// A time-mode section that starts at the run's start is stored as analysed:
// the section stored is the one the lines show, and the run counts in the
// study figures with the delay shown. In distance mode a start at the left
// edge stays 0 (not marked), and the note says the delay does not count.
//
//  case                               | seconds  | feet       | elapsed | free flow          | delay
//  left line untouched, right on 105  | 0 to 105 | 44-2508    | 105     | 2464 / 44 = 56     | 49 D
//  left line dragged to the edge      | 0 to 105 | 44-2508    | 105     | 56                 | 49 D
//  left line on second 30 (moving)    | 30 to 105| 1320-2508  | 75      | 1188 / 44 = 27     | 48 D
//  distance computation first (start  | 1 to 105 | 44-2508    | 104     | 56                 | 48 D
//    0 gives second 1), then time mode|          |            |         |                    |
//  right line after the stop, on 170  | 0 to 170 | 44-3384    | 170     | 3340 / 44 = 75.9   | 94 F
//  left line alone, on 30, twice (the | 30 to 200| 1320-4704  | 170     | 3384 / 44 = 76.9   | 93 F
//    end is the last second walked)   |          |            |         |                    |
//  distance mode, left line at the    | 1 to 59  | 0-2508     | 58      | 2508 / 44 = 57     | 1 A
//    edge (does not count: the note)  |          |            |         |                    |
//
// The study figures: Other's 5 s with Q's delay, halves to even.
TEST_F(ControlPointsTest, ASectionFromTheRunsStartIsStoredAsShownAndCounts) {
    struct Case {
        const char* name;
        std::function<void(Plot&)> marks;
        std::int32_t start, end, delay;
        char grade;
        std::int32_t stop;
        const char* studyDelay;
        const char* studyGrade;
        bool counts;
    };
    const Case cases[] = {
        {"time mode, left line untouched, right line inside the stop",
         [](Plot& w) {
             ToTimeMode(w);
             Drag(w, LineX(w, kLine2), SecondX(105));
             Drag(w, SecondX(105), SecondX(105));
         },
         44, 2508, 49, 'D', 46, " 27", "C", true},
        {"time mode, left line dragged to the edge",
         [](Plot& w) {
             ToTimeMode(w);
             Drag(w, 700, 600);
             Drag(w, LineX(w, kLine2), SecondX(105));
         },
         44, 2508, 49, 'D', 46, " 27", "C", true},
        {"time mode, left line on a moving second",
         [](Plot& w) {
             ToTimeMode(w);
             Drag(w, 700, SecondX(30));
             Drag(w, LineX(w, kLine2), SecondX(105));
         },
         1320, 2508, 48, 'D', 46, " 26", "C", true},
        {"distance computation first, then time mode, right line dragged",
         [](Plot& w) {
             Drag(w, LineX(w, kLine2), FeetX(2508));
             Drag(w, FeetX(2508), FeetX(2508));
             EXPECT_EQ(w.plot().StartSecond, 1);
             ToTimeMode(w);
             Drag(w, LineX(w, kLine2), SecondX(105));
         },
         44, 2508, 48, 'D', 46, " 26", "C", true},
        {"time mode, right line after the stop",
         [](Plot& w) {
             ToTimeMode(w);
             Drag(w, LineX(w, kLine2), SecondX(170));
             Drag(w, SecondX(170), SecondX(170));
         },
         44, 3384, 94, 'F', 90, " 50", "D", true},
        {"time mode, left line alone, twice",
         [](Plot& w) {
             ToTimeMode(w);
             Drag(w, 700, SecondX(30));
             Drag(w, SecondX(30), SecondX(30));
             EXPECT_EQ(w.plot().EndSecond, 200);
             EXPECT_NEAR(LineX(w, kLine2), SecondX(200), 1);
         },
         1320, 4704, 93, 'F', 90, " 49", "D", true},
        {"distance mode, left line at the edge",
         [](Plot& w) {
             Drag(w, LineX(w, kLine2), FeetX(2508));
             Drag(w, FeetX(2508), FeetX(2508));
         },
         0, 2508, 1, 'A', 0, " 5", "A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        frmMain& m = OpenPeak(0, 0);
        EditQ(m, [&](Plot& w) {
            c.marks(w);
            ASSERT_EQ(w.DragCount, 999);
            EXPECT_EQ(w.lblContDelay->text(), QStringLiteral(" %1").arg(c.delay));
            EXPECT_EQ(w.lblLOS->text(), QString(QLatin1Char(c.grade)));
            // A delay that does not count says so; one that counts needs no word.
            EXPECT_EQ(w.lblDelayNote->text().contains("does not count in the study's averages"),
                      !c.counts)
                << w.lblDelayNote->text().toStdString();
            SaveExit(w);
        });
        const QByteArray file = SaveNow(m);
        const SavedEntry q = EntryOnDisk(file, 2);
        EXPECT_EQ(q.contDelayStart, c.start);
        EXPECT_EQ(q.contDelayEnd, c.end);
        EXPECT_EQ(q.idealSpeed, 30);
        EXPECT_EQ(q.controlDelay, c.delay);
        EXPECT_EQ(q.losGrade, c.grade);
        EXPECT_EQ(q.stopDelay, c.stop);
        EXPECT_EQ(EntryOnDisk(file, 1).controlDelay, 5);  // Other untouched
        // The main window counts what it shows as analysed, and saves that.
        EXPECT_EQ(m.lblAvgContDelay->text(), QString::fromLatin1(c.studyDelay));
        EXPECT_EQ(m.lblLOSGrade->text(), QString::fromLatin1(c.studyGrade));
        EXPECT_EQ(m.RunGrid().BackColour(-1, 2) == kGreen, c.counts);
        EXPECT_EQ(m.RunGrid().Text(5, 2), QString::number(c.delay));
        StudyHeader h;
        std::vector<QString> names;
        ASSERT_TRUE(ReadStudySummary(group(), "Peak", h, names));
        EXPECT_EQ(h.StudyAvgDelay, QString::fromLatin1(c.studyDelay).toFloat());
        EXPECT_EQ(h.StudyLOS.Trimmed(), QString::fromLatin1(c.studyGrade));
        EXPECT_EQ(prompts->log.size(), 1u) << prompts->LastText().toStdString();  // the save question
    }
}

// A line scrolled out of view cannot be grabbed: a press where it last stood
// and a drag from there across the empty-looking plot change nothing. Q's
// section is 1000 to 2490 feet (seconds 23 to 57); at 200 feet a division
// the lines stand in view at offset 1000 feet (x 700 and 4574), at 10 seconds
// a division at offset 20 seconds (x 856 and 2624); the view is then
// scrolled to its end, past both. The study file is byte for byte the one a
// plain opening and Save / Exit leaves.
TEST_F(ControlPointsTest, HiddenLinesCannotBeGrabbed) {
    QByteArray plain;
    {
        frmMain& m = OpenPeak(1000, 2490, 0, 0, "A");
        EditQ(m, [](Plot& w) { SaveExit(w); });
        plain = SaveNow(m);
        ASSERT_EQ(EntryOnDisk(plain, 2).controlDelay, 0);  // 34 s less 1490 / 44 = 33.9 -> 34
    }
    struct Case {
        const char* name;
        bool timeMode;
        int scale, inView;
        double x1, x2;  // where the lines stand in view
    } cases[] = {
        {"distance mode", false, 200, 100, 700, 700 + 1490 * 2.6},
        {"time mode", true, 10, 2, 700 + 3 * 52, 700 + 37 * 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        frmMain& m = OpenPeak(1000, 2490, 0, 0, "A");
        EditQ(m, [&](Plot& w) {
            if (c.timeMode) ToTimeMode(w);
            ChooseScale(w, c.scale);
            w.HScroll1->setValue(c.inView);
            const auto& lines = w.surface().Lines();
            ASSERT_TRUE(lines[kLine1].visible && lines[kLine2].visible);
            EXPECT_NEAR(lines[kLine1].x1, c.x1, 0.5);
            EXPECT_NEAR(lines[kLine2].x1, c.x2, 0.5);
            w.HScroll1->setValue(w.HScroll1->maximum());
            ASSERT_FALSE(lines[kLine1].visible || lines[kLine2].visible);
            EXPECT_TRUE(w.lblDelayNote->text().isEmpty());  // the start is not the run's start
            Drag(w, c.x2, 5000);
            EXPECT_EQ(w.DragMode, 0);
            Drag(w, c.x1, 2000);
            EXPECT_FALSE(StudyChanged);  // nothing was grabbed
            EXPECT_EQ(Q().ContDelayStart, 1000);
            EXPECT_EQ(Q().ContDelayEnd, 2490);
            EXPECT_EQ(w.lblContDelay->text(), " 0");
            SaveExit(w);
        });
        EXPECT_EQ(SaveNow(m), plain);
    }

    // A section starting at the start of the run, scrolled past: its left
    // line stays at the left edge as the handle for setting the start, and
    // the note says where the section starts. Dragged, it sets the start.
    Restart();
    frmMain& m = OpenPeak(0, 2490);
    EditQ(m, [&](Plot& w) {
        const QString where = "The section starts at the start of the run, left of this view.";
        EXPECT_FALSE(w.lblDelayNote->text().contains(where));
        ChooseScale(w, 200);
        w.HScroll1->setValue(100);  // 1000 feet
        ASSERT_EQ(w.plot().DistOffset, 1000);
        EXPECT_TRUE(w.surface().Lines()[kLine1].visible);
        EXPECT_EQ(LineX(w, kLine1), 700);
        EXPECT_TRUE(w.lblDelayNote->text().contains(where)) << w.lblDelayNote->text().toStdString();
        EXPECT_LE(w.lblDelayNote->heightForWidth(w.lblDelayNote->width()), w.lblDelayNote->height());
        Drag(w, 700, 2000);  // 1300 / 520 x 200 = 500 feet into the view
        EXPECT_EQ(Q().ContDelayStart, 1500);
        EXPECT_FALSE(w.lblDelayNote->text().contains(where));
        // Time mode, scrolled past second 1, where the section starts.
        ToTimeMode(w);
        Drag(w, LineX(w, kLine1), 701);  // the line stops at the edge: second 0
        EXPECT_EQ(w.plot().StartSecond, 0);
        ChooseScale(w, 10);
        w.HScroll1->setValue(2);  // 20 seconds
        EXPECT_TRUE(w.lblDelayNote->text().contains(where)) << w.lblDelayNote->text().toStdString();
        SaveExit(w);
    });
    const SavedEntry q = EntryOnDisk(SaveNow(m), 2);
    EXPECT_EQ(q.contDelayStart, 44);  // second 0: the distance after the first second
    EXPECT_EQ(q.contDelayEnd, 2490);
    EXPECT_EQ(m.RunGrid().BackColour(-1, 2), kGreen);
}

// An ideal speed taken from the spot speeds is fixed where the line is
// released, whatever the drag's path. The box is emptied (no ideal speed),
// then Q's right line is released at 2530 feet: start and end samples 23 and
// 151 (30 and 20.45 mph), mean 25.2 -> 25 mph; 128 s less 1530 / 36.67 =
// 41.7 -> 42 s: 86 s "F". On the way, the figures use the mean at the line's
// current ends and fix nothing.
TEST_F(ControlPointsTest, AnIdealSpeedFromTheSpotSpeedsIsThatOfTheReleasePoint) {
    struct Case {
        const char* name;
        std::vector<double> path;  // x of the moves; the last is the release point
        bool escapeWhileHeld;      // the window closed with Escape before the release
    } cases[] = {
        {"straight there", {FeetX(2530)}, false},
        {"by way of 4000 feet (30 mph) and 1300 feet (30 mph)",
         {FeetX(4000), FeetX(1300), FeetX(2530)}, false},
        {"two pixels past it first", {FeetX(2530) + 30, FeetX(2530)}, false},
        {"by way of 4000 feet, closed with Escape while held", {FeetX(4000), FeetX(2530)}, true},
    };
    QByteArray first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        frmMain& m = OpenPeak(1000, 2490, 0, 0, "A");
        EditQ(m, [&](Plot& w) {
            QTest::mouseClick(w.txtIdealSpeed, Qt::LeftButton);
            w.txtIdealSpeed->selectAll();
            QTest::keyClick(w.txtIdealSpeed, Qt::Key_Backspace);
            ASSERT_EQ(w.txtIdealSpeed->text(), "0");
            ASSERT_EQ(Q().IdealSpeed, 0);
            w.Form_MouseDown(1, 0, LineX(w, kLine2), 3000);
            ASSERT_EQ(w.DragMode, 2);
            for (double x : c.path) {
                w.Form_MouseMove(1, 0, x, 3000);
                EXPECT_EQ(Q().IdealSpeed, 0);  // not fixed while the line moves
            }
            if (c.escapeWhileHeld) {
                QTest::keyClick(&w, Qt::Key_Escape);
                EXPECT_FALSE(WindowRegistry::IsOpen(&w));
                return;
            }
            w.Form_MouseUp(1, 0, c.path.back(), 3000);
            EXPECT_EQ(Q().ContDelayEnd, 2530);
            EXPECT_EQ(Q().IdealSpeed, 25);
            EXPECT_EQ(w.txtIdealSpeed->text(), "25");
            EXPECT_EQ(w.lblContDelay->text(), " 86");
            EXPECT_EQ(w.lblLOS->text(), "F");
            SaveExit(w);
        });
        const QByteArray file = SaveNow(m);
        const SavedEntry q = EntryOnDisk(file, 2);
        EXPECT_EQ(q.idealSpeed, 25);
        EXPECT_EQ(q.meanSpotSpeed, 25);
        EXPECT_EQ(q.controlDelay, 86);
        EXPECT_EQ(q.losGrade, 'F');
        EXPECT_EQ(q.stopDelay, 90);
        EXPECT_EQ(m.lblAvgContDelay->text(), " 46");  // (5 + 86) / 2 = 45.5 -> 46
        if (first.isEmpty()) first = file;
        EXPECT_EQ(file, first);
    }
}

// Opening the window works the figures out again for the stored section
// (here in distance mode, stop speed threshold 0). Where they differ from
// those stored, the note names both; however the window is closed, the
// entry keeps the figures now shown. Sections of Q, ideal speed 30:
//   44 to 2508 feet (stored by time mode as seconds 1 to 105): samples 1 to
//     59, 58 s less 2464 / 44 = 56: 2 s "A", no stopped second;
//   1000 to 2530 feet: samples 23 to 151, 128 s less 1530 / 44 = 34.8 -> 35:
//     93 s "F", 90 stopped seconds (93 with a threshold of 7 mph);
//   0 to 2530 feet: samples 1 to 151, 150 s less 2530 / 44 = 57.5 -> 58:
//     92 s "F", 90 stopped seconds; a start of 0 does not count.
TEST_F(ControlPointsTest, OpeningNamesStoredFiguresThatDifferFromThoseShown) {
    enum class Close { SaveExit, CloseBox, Escape };
    struct Case {
        const char* name;
        std::int32_t start, end, delay, stop;
        const char* grade;
        const char* note;  // the sentence naming both, or "" for none
        Close close;
        std::int32_t nowDelay, nowStop;
        char nowGrade;
        bool scroll;  // scrolled past a start of 0: three notes at once
    } cases[] = {
        {"a time-mode end inside a stop", 44, 2508, 48, 46, "D",
         "Stored: 48 s D, stop 46. Worked out again now: 2 s A, stop 0.", Close::Escape, 2, 0, 'A',
         false},
        {"stored under another stop speed threshold", 1000, 2530, 93, 93, "F",
         "Stored: 93 s F, stop 93. Worked out again now: 93 s F, stop 90.", Close::CloseBox, 93, 90,
         'F', false},
        {"stored as worked out", 1000, 2530, 93, 90, "F", "", Close::SaveExit, 93, 90, 'F', false},
        {"never worked out (a file made elsewhere)", 1000, 2530, 0, 0, "",
         "Stored: no delay, stop 0. Worked out again now: 93 s F, stop 90.", Close::Escape, 93, 90,
         'F', false},
        {"a start of 0, scrolled past", 0, 2530, 12, 1, "B",
         "Stored: 12 s B, stop 1. Worked out again now: 92 s F, stop 90.", Close::SaveExit, 92, 90,
         'F', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        frmMain& m = OpenPeak(c.start, c.end, c.delay, c.stop, c.grade);
        EditQ(m, [&](Plot& w) {
            const QString note = w.lblDelayNote->text();
            if (*c.note) {
                EXPECT_TRUE(note.contains(QString::fromLatin1(c.note))) << note.toStdString();
            } else {
                EXPECT_FALSE(note.contains("Stored:")) << note.toStdString();
            }
            EXPECT_EQ(w.lblContDelay->text(), QStringLiteral(" %1").arg(c.nowDelay));
            if (c.scroll) {
                ChooseScale(w, 200);
                w.HScroll1->setValue(100);
                EXPECT_TRUE(w.lblDelayNote->text().contains(QString::fromLatin1(c.note)));
                EXPECT_TRUE(w.lblDelayNote->text().contains("does not count"));
                EXPECT_TRUE(w.lblDelayNote->text().contains("left of this view"));
            }
            EXPECT_LE(w.lblDelayNote->heightForWidth(w.lblDelayNote->width()),
                      w.lblDelayNote->height())
                << w.lblDelayNote->text().toStdString();
            switch (c.close) {
            case Close::SaveExit: SaveExit(w); break;
            case Close::CloseBox: EXPECT_TRUE(w.close()); break;
            case Close::Escape: QTest::keyClick(&w, Qt::Key_Escape); break;
            }
            EXPECT_FALSE(WindowRegistry::IsOpen(&w));
        });
        const SavedEntry q = EntryOnDisk(SaveNow(m), 2);
        EXPECT_EQ(q.contDelayStart, c.start);
        EXPECT_EQ(q.contDelayEnd, c.end);
        EXPECT_EQ(q.controlDelay, c.nowDelay);
        EXPECT_EQ(q.losGrade, c.nowGrade);
        EXPECT_EQ(q.stopDelay, c.nowStop);
        EXPECT_EQ(m.RunGrid().Text(5, 2), QString::number(c.nowDelay));
        EXPECT_EQ(prompts->log.size(), 1u) << prompts->LastText().toStdString();
    }
}

// The note naming the stored figures speaks for the figures the opening
// worked out. Once the user types another ideal speed, those are no longer
// the figures the closing keeps (a typed speed is worked out before the
// window closes), so the note no longer says so. Q's section 44 to 2508 feet
// stored as 48 s "D": the opening shows 2 s "A"; typed 40 mph, samples 1 to
// 59: 58 s less 2464 / 58.67 = 42: 16 s "B".
TEST_F(ControlPointsTest, TheOpeningsNoteGoesWhenAnIdealSpeedIsTyped) {
    frmMain& m = OpenPeak(44, 2508, 48, 46, "D");
    EditQ(m, [&](Plot& w) {
        ASSERT_TRUE(w.lblDelayNote->text().contains("Stored: 48 s D")) << w.lblDelayNote->text().toStdString();
        QTest::mouseClick(w.txtIdealSpeed, Qt::LeftButton);
        w.txtIdealSpeed->selectAll();
        QTest::keyClicks(w.txtIdealSpeed, "40");
        EXPECT_FALSE(w.lblDelayNote->text().contains("Stored:")) << w.lblDelayNote->text().toStdString();
        SaveExit(w);
    });
    const SavedEntry q = EntryOnDisk(SaveNow(m), 2);
    EXPECT_EQ(q.idealSpeed, 40);
    EXPECT_EQ(q.controlDelay, 16);
    EXPECT_EQ(q.losGrade, 'B');
}

// A line dragged in distance mode before the window works anything out
// carries into time mode: there it stands on the second of the distance
// stored, and the figures worked out in time mode are those of the section
// stored. Reopened, the window works out the same figures again (no note).
//   left line to 1320 feet (second 30), then in time mode the right line to
//     second 170 (3384 feet): 30 to 170, 140 s less 2064 / 44 = 47: 93 s
//     "F", 90 stopped;
//   right line to 2508 feet (second 59), then in time mode the left line to
//     second 30: 30 to 59, 29 s less 1188 / 44 = 27: 2 s "A", none stopped.
TEST_F(ControlPointsTest, ALineDraggedInDistanceModeCarriesIntoTimeMode) {
    struct Case {
        const char* name;
        int distanceLine, timeLine;
        double feet, second;  // where each line is released
        int carriedSecond;    // the second the distance line stands on in time mode
        std::int32_t end, delay, stop;
        char grade;
    } cases[] = {
        {"left line in distance mode", kLine1, kLine2, 1320, 170, 30, 3384, 93, 90, 'F'},
        {"right line in distance mode", kLine2, kLine1, 2508, 30, 59, 2508, 2, 0, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        frmMain& m = OpenPeak(0, 0);
        EditQ(m, [&](Plot& w) {
            Drag(w, LineX(w, c.distanceLine), FeetX(c.feet));
            ASSERT_EQ(w.DragCount, 1);
            ToTimeMode(w);
            EXPECT_NEAR(LineX(w, c.distanceLine), SecondX(c.carriedSecond), 1);
            Drag(w, LineX(w, c.timeLine), SecondX(c.second));
            ASSERT_EQ(w.DragCount, 999);
            EXPECT_EQ(w.lblContDelay->text(), QStringLiteral(" %1").arg(c.delay));
            EXPECT_EQ(w.lblLOS->text(), QString(QLatin1Char(c.grade)));
            SaveExit(w);
        });
        const SavedEntry q = EntryOnDisk(SaveNow(m), 2);
        EXPECT_EQ(q.contDelayStart, 1320);
        EXPECT_EQ(q.contDelayEnd, c.end);
        EXPECT_EQ(q.controlDelay, c.delay);
        EXPECT_EQ(q.losGrade, c.grade);
        EXPECT_EQ(q.stopDelay, c.stop);
        // Opened again (distance mode): the same figures, nothing to tell.
        EditQ(m, [&](Plot& w) {
            EXPECT_EQ(w.lblContDelay->text(), QStringLiteral(" %1").arg(c.delay));
            EXPECT_FALSE(w.lblDelayNote->text().contains("Stored:")) << w.lblDelayNote->text().toStdString();
            SaveExit(w);
        });
    }
}

// Distance mode, on an unanalysed run, only the left line dragged, released
// twice (which arms the window): the right end is not set, and the figures
// are those of the section from the left line to the run's end, where the
// right line stands (at the trace end, or at the plot's right edge when the
// view shows only part of the run). The end stays 0, so the run does not
// count, and the note says so. Q, left line on 1320 feet (sample 30) to the
// end, 4704 feet (sample 200): 170 s less 3384 / 44 = 76.9 -> 77: 93 s "F",
// 90 stopped. Time mode, where the left line stands on second 30, counts
// an end not set to the last second as well. Opened again, the window works
// nothing out until it is armed again, and then gives the same figures.
TEST_F(ControlPointsTest, ALeftLineAloneGivesTheFiguresToTheRunsEnd) {
    struct Case {
        const char* name;
        int scale;
        double rightLine;  // x of the right line
        bool timeMode;     // the second release in time mode, on the right line
    } cases[] = {
        {"at the opening scale, the whole run in view", 500, FeetX(4704), false},
        {"at 200 feet a division, the first 2000 feet in view", 200, 5900, false},
        {"the right line grabbed and let go in time mode", 500, SecondX(200), true},
    };
    QByteArray first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        frmMain& m = OpenPeak(0, 0);
        const double x = 700 + 1320 * 520.0 / c.scale;
        auto figures = [&](Plot& w, double leftLine) {
            ASSERT_EQ(w.DragCount, 999);
            EXPECT_EQ(Q().ContDelayStart, 1320);
            EXPECT_EQ(Q().ContDelayEnd, 0);
            EXPECT_EQ(w.lblContDelay->text(), " 93");
            EXPECT_EQ(w.lblLOS->text(), "F");
            EXPECT_TRUE(w.lblDelayNote->text().contains(
                "This delay does not count in the study's averages, since the section's end is not set."))
                << w.lblDelayNote->text().toStdString();
            EXPECT_NEAR(LineX(w, kLine1), leftLine, 1);
            EXPECT_NEAR(LineX(w, kLine2), c.rightLine, 1);
        };
        EditQ(m, [&](Plot& w) {
            ChooseScale(w, c.scale);
            Drag(w, LineX(w, kLine1), x);
            if (c.timeMode) {
                ToTimeMode(w);
                EXPECT_NEAR(LineX(w, kLine2), c.rightLine, 1);
                w.Form_MouseDown(1, 0, LineX(w, kLine2), 3000);
                w.Form_MouseUp(1, 0, LineX(w, kLine2), 3000);
                figures(w, SecondX(30));
            } else {
                EXPECT_NEAR(LineX(w, kLine2), c.rightLine, 1);
                Drag(w, x, x);
                figures(w, x);
            }
            SaveExit(w);
        });
        const QByteArray file = SaveNow(m);
        const SavedEntry q = EntryOnDisk(file, 2);
        EXPECT_EQ(q.contDelayStart, 1320);
        EXPECT_EQ(q.contDelayEnd, 0);
        EXPECT_EQ(q.idealSpeed, 30);
        EXPECT_EQ(q.controlDelay, 93);
        EXPECT_EQ(q.losGrade, 'F');
        EXPECT_EQ(q.stopDelay, 90);
        EXPECT_EQ(m.lblAvgContDelay->text(), " 5");  // Other alone
        EXPECT_EQ(m.lblLOSGrade->text(), "A");
        EXPECT_NE(m.RunGrid().BackColour(-1, 2), kGreen);
        if (first.isEmpty()) first = file;
        EXPECT_EQ(file, first);  // whatever the scale or mode

        if (c.timeMode) continue;
        EditQ(m, [&](Plot& w) {
            EXPECT_FALSE(w.BtnPlotSpeedExit->isEnabled());
            EXPECT_TRUE(w.lblContDelay->text().isEmpty());
            ChooseScale(w, c.scale);
            Drag(w, x, x);
            Drag(w, x, x);
            figures(w, x);
            SaveExit(w);
        });
        EXPECT_EQ(SaveNow(m), file);
    }
}

// An end of 0 is an end not set, worked out to the run's end. A right line
// the user drags onto the run's start therefore stands for the first foot
// (distance mode) or second 1 (time mode), never for an end not set; and a
// distance-mode end on the first second's distance carries into time mode
// on second 1. Q, left line at the run's start, ideal 30:
//   distance mode, 20 feet a division, right line at x 705 (0.2 feet): 0 to
//     1 feet, samples 1 to 1, 0 s less 1 / 44 = 0: 0 s "A"; a start of 0
//     does not count (not 92 "F" of the whole run);
//   time mode, 5 seconds a division, right line from second 40 to x 735
//     (0.3 s): seconds 0 to 1, 44 to 44 feet, 1 s less 0: 1 s "A", which
//     counts: (5 + 1) / 2 = 3 "A" (not 94 "F" of the whole run, counted);
//   distance mode, right line on 44 feet (x 1845 at 20 feet a division),
//     then time mode: the right line on second 1 and the window armed, 0 to
//     1 s: 1 s "A" (not the right line at the trace end, whose next release
//     gave 94 "F" of the whole run with the end stored as 44 feet).
TEST_F(ControlPointsTest, ARightLineOnTheRunsStartIsAnEndSet) {
    struct Case {
        const char* name;
        std::function<void(Plot&)> marks;
        double rightLine;  // where the right line then stands
        std::int32_t start, end, delay;
        bool counts;
        const char* studyDelay;
    };
    const Case cases[] = {
        {"distance mode",
         [](Plot& w) {
             ChooseScale(w, 20);
             Drag(w, LineX(w, kLine2), 2000);
             Drag(w, 2000, 705);
         },
         705, 0, 1, 0, false, " 5"},
        {"time mode",
         [](Plot& w) {
             ToTimeMode(w);
             Drag(w, LineX(w, kLine2), SecondX(40));
             ChooseScale(w, 5);
             Drag(w, LineX(w, kLine2), 735);
         },
         735, 44, 44, 1, true, " 3"},
        {"distance mode on the first second's distance, then time mode",
         [](Plot& w) {
             ChooseScale(w, 20);
             Drag(w, LineX(w, kLine2), 1845);
             ASSERT_EQ(StudyRuns[2].ContDelayEnd, 44);
             ASSERT_EQ(w.DragCount, 1);
             ToTimeMode(w);
         },
         SecondX(1), 0, 44, 1, false, " 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        frmMain& m = OpenPeak(0, 0);
        EditQ(m, [&](Plot& w) {
            c.marks(w);
            ASSERT_EQ(w.DragCount, 999);
            EXPECT_NEAR(LineX(w, kLine2), c.rightLine, 1);
            EXPECT_EQ(w.lblContDelay->text(), QStringLiteral(" %1").arg(c.delay));
            EXPECT_EQ(w.lblLOS->text(), "A");
            EXPECT_EQ(w.lblDelayNote->text().contains("does not count"), !c.counts)
                << w.lblDelayNote->text().toStdString();
            SaveExit(w);
        });
        const SavedEntry q = EntryOnDisk(SaveNow(m), 2);
        EXPECT_EQ(q.contDelayStart, c.start);
        EXPECT_EQ(q.contDelayEnd, c.end);
        EXPECT_EQ(q.controlDelay, c.delay);
        EXPECT_EQ(q.losGrade, 'A');
        EXPECT_EQ(q.stopDelay, 0);
        EXPECT_EQ(m.lblAvgContDelay->text(), QString::fromLatin1(c.studyDelay));
        EXPECT_EQ(m.RunGrid().BackColour(-1, 2) == kGreen, c.counts);
    }
}

// A stored section whose start lies after its end (a study file edited
// elsewhere): Q from 1200 to 100 feet, stored as 25 s "C". In either mode it
// gives no delay and no grade, and the note says the stored ends are
// reversed, until a line is moved: a line pushed against the other does not
// pass it, and one moved the other way puts the section in order. The right
// line moved to 2530 feet (distance mode) or to second 151, 2548 feet (time
// mode): samples 28 (1232 feet) to 151, 123 s, 90 stopped; 1330 / 44 = 30.2
// or 1316 / 44 = 29.9, both 30: 93 s "F".
TEST_F(ControlPointsTest, AStoredSectionTheWrongWayRoundGivesNoDelay) {
    struct Case {
        const char* name;
        bool timeMode, moved;
        std::int32_t end;
    } cases[] = {
        {"distance mode", false, false, 100},
        {"time mode", true, false, 100},
        {"distance mode, the right line moved past the left", false, true, 2530},
        {"time mode, the right line moved past the left", true, true, 2548},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        frmMain& m = OpenPeak(1200, 100, 25, 3, "C");
        EditQ(m, [&](Plot& w) {
            EXPECT_TRUE(w.lblDelayNote->text().contains(
                "Stored: 25 s C, stop 3. Worked out again now: no delay, stop 0."))
                << w.lblDelayNote->text().toStdString();
            if (c.timeMode) ToTimeMode(w);
            const QString reversed =
                "No control delay: the section's stored ends are reversed: its start, 1200 ft, lies "
                "after its end, 100 ft.";
            auto noDelay = [&](const char* when) {
                SCOPED_TRACE(when);
                EXPECT_TRUE(w.lblContDelay->text().isEmpty());
                EXPECT_TRUE(w.lblLOS->text().isEmpty());
                EXPECT_TRUE(w.lblDelayNote->text().contains(reversed)) << w.lblDelayNote->text().toStdString();
                EXPECT_EQ(Q().ControlDelay, 0);
                EXPECT_EQ(Q().LOSGrade.Value(), " ");
                EXPECT_TRUE(w.BtnPlotSpeedExit->isEnabled());
            };
            noDelay("opened");
            // The left line pushed further right, against nothing it may pass.
            Drag(w, LineX(w, kLine1), LineX(w, kLine1) + 600);
            EXPECT_EQ(Q().ContDelayStart, 1200);
            noDelay("the left line pushed away from the right");
            if (c.moved) {
                Drag(w, LineX(w, kLine2), c.timeMode ? SecondX(151) : FeetX(2530));
                EXPECT_EQ(w.lblContDelay->text(), " 93");
                EXPECT_EQ(w.lblLOS->text(), "F");
                EXPECT_FALSE(w.lblDelayNote->text().contains("reversed")) << w.lblDelayNote->text().toStdString();
            }
            SaveExit(w);
        });
        const QByteArray file = SaveNow(m);
        const SavedEntry q = EntryOnDisk(file, 2);
        EXPECT_EQ(q.contDelayStart, 1200);
        EXPECT_EQ(q.contDelayEnd, c.end);
        EXPECT_EQ(q.controlDelay, c.moved ? 93 : 0);
        EXPECT_EQ(q.losGrade, c.moved ? 'F' : ' ');
        EXPECT_EQ(q.stopDelay, c.moved ? 90 : 0);
        EXPECT_EQ(q.idealSpeed, 30);
        // Counted only once in order: (5 + 93) / 2 = 49 "D".
        EXPECT_EQ(m.lblAvgContDelay->text(), c.moved ? " 49" : " 5");
        EXPECT_EQ(m.RunGrid().Text(5, 2), QString::number(c.moved ? 93 : 0));
        EXPECT_EQ(prompts->log.size(), 1u) << prompts->LastText().toStdString();
    }
}

// Escape while a line is held, in a window not yet armed: the line is let go
// where it stands, which is not one of the two releases that arm the window,
// and the close check asks its question. After Retry no line follows the
// pointer (moves with the button still held or with none, the button let go,
// a click on an empty part of the plot) until the user presses on one again.
// Cancel then closes the window with the section as the Escape left it.
TEST_F(ControlPointsTest, EscapeWhileALineIsHeldEndsTheDrag) {
    struct Case {
        const char* name;
        bool secondDrag;
        int line;
        double heldAt;  // feet: where the held line was moved to
        std::int32_t start, end;
        int dragCount;
    } cases[] = {
        {"during the first drag", false, kLine1, 1000, 1000, 0, 0},
        {"during the second drag", true, kLine2, 3000, 1000, 3000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        frmMain& m = OpenPeak(0, 0);
        EditQ(m, [&](Plot& w) {
            if (c.secondDrag) Drag(w, LineX(w, kLine1), FeetX(1000));
            w.Form_MouseDown(1, 0, LineX(w, c.line), 3000);
            w.Form_MouseMove(1, 0, FeetX(c.heldAt), 3000);
            prompts->answers = {Prompts::Answer::Retry};
            QTest::keyClick(&w, Qt::Key_Escape);
            ASSERT_TRUE(WindowRegistry::IsOpen(&w));
            ASSERT_EQ(prompts->Texts(), QStringList{"Please Click-and-Drag both blue lines on the graph."});
            const StudyRunEntry held = Q();
            EXPECT_EQ(held.ContDelayStart, c.start);
            EXPECT_EQ(held.ContDelayEnd, c.end);

            const double line1 = LineX(w, kLine1), line2 = LineX(w, kLine2);
            EXPECT_NEAR(LineX(w, c.line), FeetX(c.heldAt), 1);
            w.Form_MouseMove(1, 0, FeetX(2226), 3000);  // the button still held
            w.Form_MouseMove(0, 0, FeetX(2500), 3000);  // and with none
            w.Form_MouseUp(1, 0, FeetX(2500), 3000);
            w.Form_MouseMove(0, 0, FeetX(2226), 3000);
            w.Form_MouseDown(1, 0, 4000, 1000);  // away from every line
            w.Form_MouseMove(1, 0, FeetX(2226), 1000);
            w.Form_MouseUp(1, 0, FeetX(2226), 1000);
            EXPECT_EQ(LineX(w, kLine1), line1);
            EXPECT_EQ(LineX(w, kLine2), line2);
            EXPECT_EQ(Q(), held);
            EXPECT_EQ(w.DragCount, c.dragCount);
            EXPECT_FALSE(w.BtnPlotSpeedExit->isEnabled());

            prompts->answers = {Prompts::Answer::Cancel};
            QTest::keyClick(&w, Qt::Key_Escape);
            EXPECT_FALSE(WindowRegistry::IsOpen(&w));
            EXPECT_EQ(prompts->log.size(), 2u);
        });
        const SavedEntry q = EntryOnDisk(SaveNow(m), 2);
        EXPECT_EQ(q.contDelayStart, c.start);
        EXPECT_EQ(q.contDelayEnd, c.end);
        EXPECT_EQ(q.controlDelay, 0);
        EXPECT_EQ(q.idealSpeed, 30);
    }

    // After Retry, a line pressed on again is dragged as ever: a first drag
    // cut short by Escape and two whole ones arm the window.
    Restart();
    frmMain& m = OpenPeak(0, 0);
    EditQ(m, [&](Plot& w) {
        w.Form_MouseDown(1, 0, LineX(w, kLine1), 3000);
        w.Form_MouseMove(1, 0, FeetX(500), 3000);
        prompts->answers = {Prompts::Answer::Retry};
        QTest::keyClick(&w, Qt::Key_Escape);
        w.Form_MouseUp(1, 0, FeetX(500), 3000);
        Drag(w, LineX(w, kLine1), FeetX(1000));
        EXPECT_EQ(w.DragCount, 1);
        Drag(w, LineX(w, kLine2), FeetX(2530));
        EXPECT_EQ(w.DragCount, 999);
        EXPECT_EQ(w.lblContDelay->text(), " 93");  // 1000 to 2530 feet at 30 mph
        SaveExit(w);
    });
    EXPECT_EQ(EntryOnDisk(SaveNow(m), 2).controlDelay, 93);
}

// The note naming the stored figures stays while the figures shown are
// those the opening worked out: a press on an empty part of the plot grabs
// nothing and changes nothing; after a mode switch it names the figures the
// new mode shows. It goes once a line is grabbed. Q's section 1010 to 2000
// feet, stored as 5 s "A": samples 23 (1012 feet) to 46 (2024 feet), 23 s;
// distance mode 990 / 44 = 22.5 -> 22: 1 s; time mode, seconds 23 to 46,
// 1012 / 44 = 23: 0 s.
TEST_F(ControlPointsTest, TheOpeningsNoteStaysTrueUntilALineIsGrabbed) {
    frmMain& m = OpenPeak(1010, 2000, 5, 0, "A");
    EditQ(m, [&](Plot& w) {
        const QString stored = "Stored: 5 s A, stop 0. Worked out again now: ";
        auto noteSays = [&](const char* now) {
            EXPECT_TRUE(w.lblDelayNote->text().contains(stored + now)) << w.lblDelayNote->text().toStdString();
        };
        noteSays("1 s A, stop 0.");
        w.Form_MouseDown(1, 0, 4000, 1000);
        w.Form_MouseUp(1, 0, 4000, 1000);
        noteSays("1 s A, stop 0.");
        QTest::mouseClick(w.btnToggleSpdTime, Qt::LeftButton);
        EXPECT_EQ(w.lblContDelay->text(), " 0");
        noteSays("0 s A, stop 0.");
        w.Form_MouseDown(1, 0, 4000, 1000);
        w.Form_MouseUp(1, 0, 4000, 1000);
        noteSays("0 s A, stop 0.");
        QTest::mouseClick(w.btnToggleSpdTime, Qt::LeftButton);
        EXPECT_EQ(w.lblContDelay->text(), " 1");
        noteSays("1 s A, stop 0.");
        // The right line grabbed and let go where it stands.
        w.Form_MouseDown(1, 0, LineX(w, kLine2), 3000);
        EXPECT_FALSE(w.lblDelayNote->text().contains("Stored:")) << w.lblDelayNote->text().toStdString();
        w.Form_MouseUp(1, 0, LineX(w, kLine2), 3000);
        EXPECT_FALSE(w.lblDelayNote->text().contains("Stored:")) << w.lblDelayNote->text().toStdString();
        SaveExit(w);
    });
    const SavedEntry q = EntryOnDisk(SaveNow(m), 2);
    EXPECT_EQ(q.controlDelay, 1);
    EXPECT_EQ(q.losGrade, 'A');
}

// A line is grabbed within a few twips of where it stands, and a press and
// release alone move nothing: each line stays on the section end (or the
// speed) it stands for, and the figures shown and saved are those of the
// lines drawn. The next drag, grabbed off the line, takes the line to the
// pointer and stores that end. Q's section 1010 to 2000 feet: 1 s "A".
TEST_F(ControlPointsTest, ALinePressedAndLetGoWithoutAMoveStaysWhereItStood) {
    frmMain& m = OpenPeak(1010, 2000, 1, 0, "A");
    EditQ(m, [&](Plot& w) {
        auto& lines = w.surface().Lines();
        const auto before = lines;
        const StudyRunEntry entry = Q();
        const QString speed = w.txtIdealSpeed->text();
        ASSERT_EQ(w.lblContDelay->text(), " 1");
        const struct {
            const char* what;
            double x, y;
        } presses[] = {
            {"just right of the left line", LineX(w, kLine1) + 60, 3000},
            {"just left of the right line", LineX(w, kLine2) - 60, 3000},
            {"just above the ideal-speed line", 4000, lines[SpeedProfile::kLine3].y1 - 60},
        };
        for (const auto& p : presses) {
            SCOPED_TRACE(p.what);
            w.Form_MouseDown(1, 0, p.x, p.y);
            w.Form_MouseUp(1, 0, p.x, p.y);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                EXPECT_EQ(lines[i].x1, before[i].x1) << i;
                EXPECT_EQ(lines[i].y1, before[i].y1) << i;
            }
            EXPECT_EQ(Q(), entry);
            EXPECT_EQ(w.lblContDelay->text(), " 1");
            EXPECT_EQ(w.txtIdealSpeed->text(), speed);
        }
        Drag(w, LineX(w, kLine1) + 60, FeetX(1500));
        EXPECT_NEAR(LineX(w, kLine1), FeetX(1500), 1);
        SaveExit(w);
    });
    const SavedEntry q = EntryOnDisk(SaveNow(m), 2);
    EXPECT_NEAR(q.contDelayStart, 1500, 1);
    EXPECT_EQ(q.contDelayEnd, 2000);
}
