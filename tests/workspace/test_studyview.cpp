// The main window's figures, texts, layout bands and command-line rules as
// plain functions.

#include "tests/common/TestSupport.h"
#include "workspace/StudyView.h"
#include "workspace/StudyFigures.h"

namespace {

StudyRunEntry Entry(std::int32_t start, std::int32_t end, std::int32_t control,
                  std::int32_t stop, const char* grade) {
    StudyRunEntry e;
    e.ContDelayStart = start;
    e.ContDelayEnd = end;
    e.ControlDelay = control;
    e.StopDelay = stop;
    e.LOSGrade.Assign(QString::fromLatin1(grade));
    return e;
}

struct SummaryCase {
    const char* what;
    std::vector<StudyRunEntry> runs;  // entries 1..
    const char* avg;
    const char* grade;
    const char* avgStop;
    const char* ratio;
};

}  // namespace

// Summary texts for entries 1.. of each case, over the count of entries given. Averages round
// halves to even: 10 and 11 give 10.5, shown " 10"; 11 and 12 give 11.5, shown " 12". The ratio is
// the average delay over the average stop delay (10/4 gives "2.5") and is empty when that stop
// average is 0. Entries with a start of 0, an end before the start, or zero delays with a blank
// grade are left out.
TEST(StudySummary, FiguresAsTheSummaryShowsThem) {
    const std::vector<SummaryCase> cases = {
        {"10 and 11 round half to even", {Entry(1, 9, 10, 4, "B"), Entry(1, 9, 11, 4, "B")}, " 10", "B", " 4", "2.5"},
        {"11 and 12 round up to even", {Entry(1, 9, 11, 0, "B"), Entry(1, 9, 12, 0, "B")}, " 12", "B", " 0", ""},
        {"9 and 10", {Entry(1, 9, 9, 10, "A"), Entry(1, 9, 10, 10, "B")}, " 10", "B", " 10", "1."},
        {"ratio 30/12", {Entry(1, 9, 30, 12, "C")}, " 30", "C", " 12", "2.5"},
        {"ratio 30/10", {Entry(1, 9, 30, 10, "C")}, " 30", "C", " 10", "3."},
        {"ratio 5/10", {Entry(1, 9, 5, 10, "A")}, " 5", "A", " 10", ".5"},
        {"negative delay", {Entry(1, 9, -4, 2, "A")}, "-4", "A", " 2", "-2."},
        {"unanalysed runs stay out", {Entry(0, 9, 80, 5, "F"), Entry(1, 9, 20, 5, "C")}, " 20", "C", " 5", "4."},
        {"no run analysed", {Entry(0, 0, 50, 5, "D"), Entry(5, 0, 50, 5, "D")}, "", "", "", ""},
        {"no delay computed (ideal speed 0) stays out", {Entry(1, 9, 0, 0, " "), Entry(1, 9, 40, 10, "D")}, " 40", "D", " 10", "4."},
        {"no runs", {}, "", "", "", ""},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Entry 0 is an unused slot, so the count passed is the number of case entries, not
        // runs.size().
        std::vector<StudyRunEntry> runs(1);
        runs.insert(runs.end(), c.runs.begin(), c.runs.end());
        const StudyView::Summary s =
            StudyView::ComputeSummary(runs, static_cast<int>(c.runs.size()));
        EXPECT_EQ(s.avgContDelayText, QString::fromLatin1(c.avg));
        EXPECT_EQ(s.gradeText, QString::fromLatin1(c.grade));
        EXPECT_EQ(s.avgStopDelayText, QString::fromLatin1(c.avgStop));
        EXPECT_EQ(s.ratioText, QString::fromLatin1(c.ratio));
    }
}

// Ratios show at most two decimals with trailing zeros dropped and no leading zero: 3.0 gives
// "3.", 0.5 gives ".5", -0.25 gives "-.25". 0.125 gives ".12" while 0.135 gives ".14".
TEST(StudySummary, RatioFormat) {
    const std::pair<double, const char*> cases[] = {
        {2.5, "2.5"}, {3.0, "3."}, {0.5, ".5"}, {10.0 / 3.0, "3.33"}, {2.0 / 3.0, ".67"},
        {123.456, "123.46"}, {0.125, ".12"}, {0.135, ".14"}, {100.0, "100."}, {-0.25, "-.25"},
        {1.0 / 3.0, ".33"}, {-2.5, "-2.5"}, {12.25, "12.25"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(StudyFigures::RatioText(v), QString::fromLatin1(text)) << v;
}

// Only entries 1 and 4 have a section and a delay. Entry 2 starts and ends at the same point,
// entry 3 has start 0, and entry 5 ends before it starts. The averages round halves to even, as
// the two expectations show.
TEST(StudySummary, StudyFiguresIgnoreRunsWithoutDelay) {
    std::vector<StudyRunEntry> runs(6);
    auto set = [&](int i, int s, int e, int delay, int stop, const char* grade) {
        runs[i].ContDelayStart = s;
        runs[i].ContDelayEnd = e;
        runs[i].ControlDelay = delay;
        runs[i].StopDelay = stop;
        if (grade) runs[i].LOSGrade.Assign(grade);
    };
    set(1, 100, 700, 11, 4, "B");
    set(2, 309, 309, 0, 6, " ");   // stopped at both ends: no delay
    set(3, 0, 700, 40, 9, "D");    // not analysed: start not set
    set(4, 100, 700, 12, 5, "B");
    set(5, 1200, 100, 25, 3, "C");  // ends reversed: no section
    auto f = StudyFigures::StudyDelayFigures(runs, 5);
    EXPECT_EQ(f.n, 2);
    EXPECT_EQ(f.avgControlDelay, 12);  // 23 / 2 = 11.5 -> 12
    EXPECT_EQ(f.avgStopDelay, 4);      // 9 / 2 = 4.5 -> 4
    // A count beyond the entries held reads nothing past them.
    EXPECT_EQ(StudyFigures::StudyDelayFigures(runs, 40).n, 2);
}

// Row texts put one blank before the title. The date is "mm/dd/yy" and the time "hh:mm". The
// control delay shows without a sign blank ("12"), while the stop delay keeps one (" 3").
TEST(StudyView, RowTextsAndMissingRunFile) {
    RunHeader run;
    run.RunDate = RecordCodec::DateSerial(2008, 1, 31);
    run.RunTime = RecordCodec::TimeSerial(17, 5, 0);
    const StudyRunEntry e = Entry(1, 9, 12, 3, "B");
    const StudyView::RunRowTexts t = StudyView::RowTexts(QStringLiteral("R1"), &run, e, 1200);
    EXPECT_EQ(t.title, QStringLiteral(" R1"));
    EXPECT_EQ(t.date, QStringLiteral("01/31/08"));
    EXPECT_EQ(t.time, QStringLiteral("17:05"));
    EXPECT_EQ(t.length, QStringLiteral("1200"));
    EXPECT_EQ(t.controlDelay, QStringLiteral("12"));
    EXPECT_EQ(t.grade, QStringLiteral("B"));
    EXPECT_EQ(t.stopDelay, QStringLiteral(" 3"));

    // No run file: the name and the stored results, nothing of another run.
    const StudyView::RunRowTexts m = StudyView::RowTexts(QStringLiteral("Gone"), nullptr, StudyRunEntry{}, 0);
    EXPECT_EQ(m.title, QStringLiteral(" Gone"));
    EXPECT_EQ(m.date, QString());
    EXPECT_EQ(m.time, QString());
    EXPECT_EQ(m.length, QString());
    EXPECT_EQ(m.controlDelay, QStringLiteral("0"));
    EXPECT_EQ(m.grade, QString());
}

// The run list's commands find an entry by its name trimmed at both ends,
// the speed-profile window by the name the run was opened with (trailing
// blanks only): a study file's blank-led name is found by each its own way.
TEST(StudyView, EntryOfRunByName) {
    using StudyView::RunNameBlanks;
    // Entry 0 is unused. Entry 4 lies past numRuns, so the case lookups never see it.
    std::vector<StudyRunEntry> runs(5);
    runs[1].RunFileName.Assign(QStringLiteral("North 1"));
    runs[2].RunFileName.Assign(QStringLiteral(" North 2"));
    runs[3].RunFileName.Assign(QStringLiteral("North 1"));  // the first of two equal names wins
    runs[4].RunFileName.Assign(QStringLiteral("Past the count"));
    const int numRuns = 3;
    struct Case {
        const char* name;
        int bothEnds, trailing;
    };
    // The expected entry for each mode, 0 when not found. Matching is case-sensitive. Only the
    // stored name is trimmed for BothEnds, so " North 2" as the looked-up name is found only by
    // Trailing.
    const Case cases[] = {
        {"North 1", 1, 1},
        {"North 2", 2, 0},
        {" North 2", 0, 2},
        {"North 1 ", 0, 0},
        {"north 1", 0, 0},
        {"Past the count", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(StudyView::EntryOfRun(runs, numRuns, name, RunNameBlanks::BothEnds), c.bothEnds) << c.name;
        EXPECT_EQ(StudyView::EntryOfRun(runs, numRuns, name, RunNameBlanks::Trailing), c.trailing) << c.name;
    }
    // A run count beyond the entries held reads none past them.
    EXPECT_EQ(StudyView::EntryOfRun(runs, 40, QStringLiteral("Past the count"), RunNameBlanks::BothEnds), 4);
    EXPECT_EQ(StudyView::EntryOfRun(runs, 40, QStringLiteral("Missing"), RunNameBlanks::Trailing), 0);
    EXPECT_EQ(StudyView::EntryOfRun({}, 3, QStringLiteral("North 1"), RunNameBlanks::BothEnds), 0);
}

// Widths are banded: below 800 gives 8000, 800..1023 gives 6000, 1024..1279 gives 7000, and 1280
// up gives 8000. With width 800, the run frame is 6000-2000-1850 = 2150 and the grid 2150-300-500
// = 1350. The buttons top is then 300+1350+108 = 1758, and the summary top 2000+2150+54 = 4204.
TEST(StudyView, LayoutBands) {
    const std::pair<int, int> cases[] = {{799, 8000}, {800, 6000},  {1023, 6000}, {1024, 7000},
                                         {1279, 7000}, {1280, 8000}, {1600, 8000}};
    for (const auto& [width, height] : cases) {
        SCOPED_TRACE(width);
        const StudyView::MainLayout l = StudyView::ComputeLayout(width, 2000, 300);
        EXPECT_EQ(l.detailsHeight, height);
        EXPECT_EQ(l.runFrameHeight, height - 2000 - 1850);
        EXPECT_EQ(l.gridHeight, l.runFrameHeight - 300 - 500);
        EXPECT_EQ(l.buttonsTop, 300 + l.gridHeight + 108);
        EXPECT_EQ(l.summaryTop, 2000 + l.runFrameHeight + 54);
    }
}

// A study command line must end in lower-case ".ld2". A quoted path ends in the quote and fails,
// "LD2" fails, and the bare ".ld2" passes.
TEST(StudyView, CommandLineStudyPath) {
    EXPECT_TRUE(StudyView::IsStudyCommandLine(QStringLiteral("/data/SG/North/AM Peak.ld2")));
    EXPECT_FALSE(StudyView::IsStudyCommandLine(QStringLiteral("\"/data/SG/North/AM Peak.ld2\"")));
    EXPECT_FALSE(StudyView::IsStudyCommandLine(QStringLiteral("ld2")));
    EXPECT_FALSE(StudyView::IsStudyCommandLine(QStringLiteral("/data/x.LD2")));
    EXPECT_FALSE(StudyView::IsStudyCommandLine(QString()));
    EXPECT_TRUE(StudyView::IsStudyCommandLine(QStringLiteral(".ld2")));

    QString path = QStringLiteral("/data/SG/North/AM Peak.ld2");
    // These preset values are overwritten by the successful split below.
    QString folder = QStringLiteral("kept/"), name = QStringLiteral("kept");
    // The split keeps the folder with its trailing '/' and the name without ".ld2". It also cuts
    // ".ld2" from path itself.
    EXPECT_TRUE(StudyView::SplitStudyPath(path, folder, name));
    EXPECT_EQ(folder, QStringLiteral("/data/SG/North/"));
    EXPECT_EQ(name, QStringLiteral("AM Peak"));
    EXPECT_EQ(path, QStringLiteral("/data/SG/North/AM Peak"));

    path = QStringLiteral("AM Peak.ld2");
    // With no folder in the path, the split fails and leaves folder and name as the previous call
    // set them.
    EXPECT_FALSE(StudyView::SplitStudyPath(path, folder, name));
    EXPECT_EQ(folder, QStringLiteral("/data/SG/North/"));
    EXPECT_EQ(name, QStringLiteral("AM Peak"));
}

// The save check reads texts as the screen shows them: notes whose line ends
// differ, or a street of NULs where the file had blanks, are no change.
TEST(StudyView, SaveCheckComparesTextsAsShown) {
    TestSupport::TempFolder tmp;
    // The fixture holds one header and exactly one run entry, sized to match.
    const QByteArray file = TestSupport::HexFixture(
        TestSupport::DataFolder() + "records/StudyWindowsNotes.hex",
        int(StudyHeader::kSize + StudyRunEntry::kSize));
    const QString path = tmp.file("Windows.ld2");
    ASSERT_TRUE(TestSupport::WriteAll(path, file));
    modMain::StudyImage saved;
    ASSERT_EQ(modMain::ReadStudyFile(tmp.path(), "Windows", saved), modMain::StudyReadStatus::Ok);
    // Header and entry are read from the same bytes the file was written from, so they start equal
    // to the saved image.
    const auto* p = reinterpret_cast<const unsigned char*>(file.constData());
    StudyHeader study;
    study.Read(p);
    std::vector<StudyRunEntry> runs(2);
    runs[1].Read(p + StudyHeader::kSize);
    using StudyView::FileState;
    EXPECT_EQ(StudyView::CompareWithSaved(&saved, study, runs), FileState::Same);
    // With no saved image, the state is NoFile whatever the texts are.
    EXPECT_EQ(StudyView::CompareWithSaved(nullptr, study, runs), FileState::NoFile);

    StudyHeader lf = study;
    // This line-feed form of the notes, with a no-break space, still compares Same under the rule
    // above.
    lf.StudyNotes.Assign(QStringLiteral("Counted from the\nnorth\u00A0corner"));
    EXPECT_EQ(StudyView::CompareWithSaved(&saved, lf, runs), FileState::Same);
    StudyHeader edited = study;
    edited.StudyNotes.Assign(QStringLiteral("Counted from the\r\nsouth corner"));
    EXPECT_EQ(StudyView::CompareWithSaved(&saved, edited, runs), FileState::Changed);
    std::vector<StudyRunEntry> moved = runs;
    moved[1].ContDelayEnd += 1;  // a section end moved in the speed-profile window
    EXPECT_EQ(StudyView::CompareWithSaved(&saved, study, moved), FileState::Changed);

    QByteArray blankStreet = file;
    // Forty blanks replace bytes 184..223 and the image is reparsed. The checks below show that a
    // cleared StreetName then compares Same, while "Oak" does not.
    blankStreet.replace(184, 40, QByteArray(40, ' '));
    ASSERT_EQ(modMain::ParseStudyFile(blankStreet, saved), modMain::StudyReadStatus::Ok);
    StudyHeader noStreet = study;
    noStreet.StreetName.Clear();
    EXPECT_EQ(StudyView::CompareWithSaved(&saved, noStreet, runs), FileState::Same);
    noStreet.StreetName.Assign(QStringLiteral("Oak"));
    EXPECT_EQ(StudyView::CompareWithSaved(&saved, noStreet, runs), FileState::Changed);
}

// Rows are tied to entries by name; where one name carries several entries
// they pair up in order, top row first, as a stable sort leaves them.
TEST(StudyView, RowsOfEntriesPairRepeatedNamesInOrder) {
    auto named = [](const char* name) {
        StudyRunEntry e;
        e.RunFileName.Assign(QString::fromLatin1(name));
        return e;
    };
    struct Case {
        const char* what;
        std::vector<const char*> entries;  // 1..
        QStringList rows;                  // 1.., as the grid shows them (trimmed)
        std::vector<int> rowOf;            // 1..
    };
    // rowOf gives each entry's row, 0 when no row is left for it. With "one name twice", the first
    // A takes row 1, B row 3 and the second A row 2. With "a row fewer", the second A finds no
    // row.
    const Case cases[] = {
        {"in place", {"A", "B"}, {"A", "B"}, {1, 2}},
        {"sorted", {"B", "A"}, {"A", "B"}, {2, 1}},
        {"one name twice", {"A", "B", "A"}, {"A", "A", "B"}, {1, 3, 2}},
        {"three times", {"C", "C", "A", "C"}, {"A", "C", "C", "C"}, {2, 3, 1, 4}},
        {"a row fewer", {"A", "A"}, {"A"}, {1, 0}},
        {"no row of that name", {"A", "Z"}, {"A", "B"}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<StudyRunEntry> runs(1);
        for (const char* n : c.entries) runs.push_back(named(n));
        std::vector<QString> rows(1);
        for (const QString& r : c.rows) rows.push_back(r);
        std::vector<int> expected{0};
        expected.insert(expected.end(), c.rowOf.begin(), c.rowOf.end());
        EXPECT_EQ(StudyView::RowsOfEntries(runs, static_cast<int>(c.entries.size()), rows), expected);
    }
}

// A lane or direction list gives the stored value back until the user
// chooses another entry, also a value the list does not hold.
TEST(StudyView, ListChoiceKeepsTheStoredValueUntilChanged) {
    struct Case {
        std::int16_t stored;
        int shown;   // the position shown after filling (list of 4)
        int nowAt;   // the position shown when stored back
        std::int16_t back;
    };
    // The shown position is the stored value when it is in 0..3 and -1 otherwise. Storing back
    // returns the stored value while the position still equals the one shown, and the new position
    // once it differs. So 9, shown as -1 and moved to 3, gives 3.
    const Case cases[] = {
        {2, 2, 2, 2},    // untouched
        {2, 2, 0, 0},    // chosen
        {9, -1, -1, 9},  // outside the list, untouched
        {9, -1, 3, 3},   // outside, then chosen
        {-1, -1, -1, -1},
        {-5, -1, -1, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const StudyView::ListFill fill = StudyView::FillListChoice(c.stored, 4);
        EXPECT_EQ(fill.shown, c.shown);
        EXPECT_EQ(StudyView::ListChoiceToStore(fill, c.nowAt), c.back);
    }
}
