// The study report: built from a small study, written as PDF and read back
// through pdftotext; its figures, rows, page breaks and the texts it shows.

#include "analysis/ModReports.h"
#include "workspace/ListTexts.h"
#include "platform/Prompts.h"
#include "tests/analysis/ReportFixture.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

using namespace ReportFixture;
using namespace modReports;
using TestSupport::TempFolder;

namespace {

// Fixture shared by the report tests. Each test gets a fresh temporary folder, scripted prompts
// that record every message instead of showing it, and an empty document, so pages and messages
// never carry over from one test to the next.
class Report : public ::testing::Test {
protected:
    // The study lives in global state, so it is reset first. The preference switches use -1 for on
    // and 0 for off. Here page numbers and the stop-delay section are on, with a stop speed
    // threshold of 5.
    void SetUp() override {
        modMain::ResetState();
        modReports::SetFiguresSource({});
        SetHeadings(QStringLiteral("City of Testville"), QStringLiteral("Traffic Division"),
                    QStringLiteral("  Main Street Corridor  "));
        modMain::Prefs.ShowPageNumbers = -1;
        modMain::Prefs.EnableStopDelay = -1;
        modMain::Prefs.StopSpeedThreshold = 5;
    }

    // Builds the report, writes it as PDF and returns its pages' text.
    QStringList Build(const ShownFigures& figures, const QString& picture = QString()) {
        // PrintStudyReport lays the report out into doc. The pages are written as PDF and read
        // back as text, so each check sees what a reader would extract. A failed write is only
        // EXPECTed, so the page checks still run and show what was produced.
        PrintStudyReport(doc, figures);
        const QString pdf = dir.file(QStringLiteral("report.pdf"));
        const PrintDoc::OutputResult written = doc.WritePdf(pdf);
        EXPECT_TRUE(written.ok()) << PrintDoc::OutputStatusText(written).toStdString();
        // A picture of page 1 at 96 dpi is saved only when a name is given, for looking at by eye.
        if (!picture.isEmpty())
            doc.PageImage(1, 96).save(PictureFolder() + picture + QStringLiteral(".png"));
        return PdfPages(pdf);
    }

    // An exact whole-line match, stricter than contains() on the joined page text used elsewhere.
    static bool HasLine(const QStringList& lines, const QString& line) {
        return lines.contains(line);
    }

    // The TempFolder is also where MakeStudy puts the study files and where the PDF is written.
    TempFolder dir;
    Prompts::ScriptedPrompts prompts;
    PrintDoc::Document doc;
};

// Each RunSpec gives name, month, day, hour, minute, length, control delay, LOS grade and the last
// column. For example {"Main NB 1", 3, 1, 7, 30, 625, 20, "C", 8} prints as "Main NB 1 03/01/26
// 07:30 625 20 C 8". The trailing false sets a further RunSpec field, and that run's row still
// prints in full.
std::vector<RunSpec> ThreeRuns() {
    return {
        {QStringLiteral("Main NB 1"), 3, 1, 7, 30, 625, 20, QStringLiteral("C"), 8},
        {QStringLiteral("Main NB 2"), 3, 2, 8, 5, 1320, 31, QStringLiteral("C"), -2},
        {QStringLiteral("Main NB 3"), 3, 3, 17, 45, 980, 4, QStringLiteral("A"), 0, false},
    };
}

}  // namespace

TEST_F(Report, SmallStudyShowsHeaderFiguresRowsAndNotes) {
    MakeStudy(dir.path(), QStringLiteral("Main NB AM"), ThreeRuns());
    // Entry 0 of StudyRuns holds the study-level LOS grade, and StudyAvgDelay 26 is expected to
    // print with one decimal as 26.0.
    modMain::Study.StudyAvgDelay = 26;
    modMain::StudyRuns[0].LOSGrade.Assign(QStringLiteral("C"));
    modMain::Study.StudyNotes.Assign(QStringLiteral("  Signal retimed in February.  "));

    // The stop-delay figures are passed in as ready-made strings, not computed from the runs. The
    // report prints what it is given, so "8.67" appears verbatim.
    const QStringList pages = Build({QStringLiteral("5"), QStringLiteral(" 3"), QStringLiteral("8.67")},
                                    QStringLiteral("report_small_page1"));
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = Lines(pages[0]);
    const QString all = lines.join(QLatin1Char('\n'));
    SCOPED_TRACE(all.toStdString());

    EXPECT_TRUE(HasLine(lines, QStringLiteral("City of Testville")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Traffic Division")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Main Street Corridor")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Study Name : Main NB AM")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Study Date : 3/5/2026")));
    // The title shares its line with the page number.
    EXPECT_TRUE(lines.indexOf(QRegularExpression(QStringLiteral("^Korvane Study Summary Page No\\. : ?1$"))) >= 0);

    EXPECT_TRUE(all.contains(QStringLiteral("Avg Control Delay 26.0 LOS Grade C")));
    EXPECT_TRUE(all.contains(QStringLiteral("Stop Spd Threshold 5")));
    EXPECT_TRUE(all.contains(QStringLiteral("Avg Stop Delay 3")));
    EXPECT_TRUE(all.contains(QStringLiteral("8.67")));
    EXPECT_TRUE(all.contains(QStringLiteral("Runs Used in This Study")));

    EXPECT_TRUE(HasLine(lines, QStringLiteral("Main NB 1 03/01/26 07:30 625 20 C 8")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Main NB 2 03/02/26 08:05 1320 31 C -2")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Main NB 3 03/03/26 17:45 980 4 A 0")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Notes:")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Signal retimed in February.")));
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join('|').toStdString();

    // Section order: study results, stop delay results, runs.
    EXPECT_LT(all.indexOf(QStringLiteral("Study Results")), all.indexOf(QStringLiteral("Stop Delay Results")));
    EXPECT_LT(all.indexOf(QStringLiteral("Stop Delay Results")), all.indexOf(QStringLiteral("Runs Used")));

    // The picture of page 1 has ink and the caption cells' light yellow.
    const QImage img = doc.PageImage(1, 96);
    // At 96 dpi a letter page is 8.5 × 96 = 816 by 11 × 96 = 1056 pixels.
    ASSERT_EQ(img.size(), QSize(816, 1056));
    // Only every second pixel in each direction is sampled. The caption cells are far wider than
    // two pixels, so one sample is enough to find their yellow.
    bool yellow = false;
    for (int y = 0; y < img.height() && !yellow; y += 2)
        for (int x = 0; x < img.width() && !yellow; x += 2)
            yellow = img.pixelColor(x, y) == QColor(255, 255, 192);
    EXPECT_TRUE(yellow);
}

// With stop delay off, its section and the sixth run column disappear. With page numbers off, the
// title stands alone on its line.
TEST_F(Report, SwitchesOffLeaveOutStopDelayAndPageNumber) {
    modMain::Prefs.EnableStopDelay = 0;
    modMain::Prefs.ShowPageNumbers = 0;
    // Metric lengths are whole metres: 625 feet × 0.3048 = 190.5, printed as 190.
    modMain::Prefs.MetricUnits = -1;
    SetHeadings(QString(), QStringLiteral("Only the second"), QString());
    MakeStudy(dir.path(), QStringLiteral("Metric"), ThreeRuns());
    const QStringList pages = Build({QStringLiteral("5"), QStringLiteral(" 3"), QStringLiteral("8.67")});
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = Lines(pages[0]);
    const QString all = lines.join(QLatin1Char('\n'));
    SCOPED_TRACE(all.toStdString());
    EXPECT_FALSE(all.contains(QStringLiteral("Stop Delay Results")));
    EXPECT_FALSE(all.contains(QStringLiteral("Stop Spd")));
    EXPECT_FALSE(all.contains(QStringLiteral("Page No")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Korvane Study Summary")));
    // Six columns; lengths in whole metres (625 feet show 190).
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Main NB 1 03/01/26 07:30 190 20 C")));
    // Empty heading lines are kept as empty paragraphs: the second heading
    // stands one line lower than the first would.
    EXPECT_EQ(lines.value(0), QStringLiteral("Only the second"));
}

// A run whose file is missing raises a "Missing Run File" message but keeps its row. The row shows
// the name and the delay, grade and last column stored in the study, with the date, time and
// length cells left blank.
TEST_F(Report, UnreadableRunShowsItsNameAndBlankCells) {
    auto runs = ThreeRuns();
    runs[1].writeFile = false;  // "Main NB 2" has no file
    MakeStudy(dir.path(), QStringLiteral("Gaps"), runs);
    const QStringList pages = Build(ComputeShownFigures());
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = Lines(pages[0]);
    SCOPED_TRACE(lines.join('\n').toStdString());
    EXPECT_TRUE(prompts.Said(QStringLiteral("Missing Run File: Main NB 2")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Main NB 1 03/01/26 07:30 625 20 C 8")));
    // Its own stored results, nothing of the run before it.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Main NB 2 31 C -2")));
    // The date 03/01/26 belongs to run 1 only. Seeing it once proves the blank cells of run 2 were
    // not filled with the previous row's values.
    EXPECT_EQ(pages[0].count(QStringLiteral("03/01/26")), 1);
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Main NB 3 03/03/26 17:45 980 4 A 0")));
}

// No run is analysed, so the computed figures come back as empty strings.
TEST_F(Report, StudyWithoutAnalysedRunsPrintsEmptyFigureCells) {
    auto runs = ThreeRuns();
    for (auto& r : runs) r.analysed = false;
    MakeStudy(dir.path(), QStringLiteral("Fresh"), runs);
    // Left from an earlier state of the study.
    modMain::Study.StudyAvgDelay = 17;
    modMain::StudyRuns[0].LOSGrade.Assign(QStringLiteral("B"));
    const ShownFigures figures = ComputeShownFigures();
    EXPECT_EQ(figures.avgStopDelay, QString());
    EXPECT_EQ(figures.control2StopRatio, QString());
    const QStringList pages = Build(figures);
    ASSERT_EQ(pages.size(), 1);
    const QString all = Lines(pages[0]).join('\n');
    SCOPED_TRACE(all.toStdString());
    EXPECT_FALSE(all.contains(QStringLiteral("17.0")));
    // Nor does it print a zero in their place: "0.0" would appear if an empty average were
    // formatted as a number.
    EXPECT_FALSE(all.contains(QStringLiteral("0.0")));
    EXPECT_TRUE(all.contains(QStringLiteral("Avg Control Delay LOS Grade\n")) ||
                all.contains(QStringLiteral("Avg Control Delay LOS Grade")));
    EXPECT_FALSE(all.contains(QStringLiteral("LOS Grade B")));
}

// A study without a creation date (day 0) shows an empty Study Date, and a
// word longer than the notes box is broken inside the box, not run past it.
TEST_F(Report, NoDateIsBlankAndLongNoteWordsStayInTheirBox) {
    MakeStudy(dir.path(), QStringLiteral("Undated"), ThreeRuns());
    // Day 0 counts as no date. The "1899" check below rules out day 0 being formatted as a real
    // calendar date.
    modMain::Study.CreatedDate = 0;
    // The notes field holds 128 characters; the word is wider than the box.
    const QString word = QString(110, QLatin1Char('x'));
    modMain::Study.StudyNotes.Assign(QStringLiteral("See ") + word + QStringLiteral(" counts."));
    const QStringList pages = Build(ComputeShownFigures(), QStringLiteral("report_undated_notes"));
    ASSERT_EQ(pages.size(), 1);
    const QString all = Lines(pages[0]).join('\n');
    SCOPED_TRACE(all.toStdString());
    EXPECT_TRUE(Lines(pages[0]).contains(QStringLiteral("Study Date :")));
    EXPECT_FALSE(all.contains(QStringLiteral("1899")));
    EXPECT_TRUE(all.contains(QStringLiteral("Study Name : Undated")));
    // The notes' characters are all printed.
    QString printed = all;
    // The word is split across lines in the output, so all whitespace is removed before checking
    // that every character came through in order.
    printed.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(printed.contains(QStringLiteral("See") + word + QStringLiteral("counts.")));

    // Nothing is drawn right of the notes box (7100 twips from the left margin).
    const PrintDoc::TextItem* notes = nullptr;
    // The laid-out page is searched directly for the text item that holds the notes, to read the
    // box size the layout gave it.
    for (const PrintDoc::Item& item : doc.PageAt(1).items)
        if (const auto* t = std::get_if<PrintDoc::TextItem>(&item))
            if (t->text.startsWith(QStringLiteral("See "))) notes = t;
    ASSERT_NE(notes, nullptr);
    // 7100 twips is the box width the layout gives the notes. A height above 250 twips shows the
    // text wrapped onto more lines.
    EXPECT_EQ(notes->rect.width(), 7100);
    EXPECT_GT(notes->rect.height(), 250);  // more than one line of Arial 8
    const QImage page = doc.PageImage(1, 144);
    // At 144 dpi one twip is 144 / 1440 = 0.1 pixel. The left margin of 1050 twips is column 105
    // and the box edge (1050 + 7100 = 8150 twips) is column 815, with 2 pixels allowed for
    // anti-aliasing.
    const double px = 144.0 / 1440;
    int inked = 0, outside = 0;
    // Only the rows of the notes box are scanned, and only pixels with grey below 128 count as
    // ink. Ink right of the box edge would mean the long word ran past it.
    for (int y = int(notes->rect.top() * px); y < int(notes->rect.bottom() * px); ++y)
        for (int x = int(1050 * px); x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                ++inked;
                if (x > int((1050 + 7100) * px) + 2) ++outside;
            }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(outside, 0);
}

// Even with no runs, the caption row of the run table and the Notes box are still printed.
TEST_F(Report, StudyWithoutRunsHasTheCaptionRowAlone) {
    MakeStudy(dir.path(), QStringLiteral("Empty"), {});
    const QStringList pages = Build(ComputeShownFigures());
    ASSERT_EQ(pages.size(), 1);
    const QString all = Lines(pages[0]).join('\n');
    SCOPED_TRACE(all.toStdString());
    EXPECT_TRUE(all.contains(QStringLiteral("Run Title")));
    EXPECT_TRUE(all.contains(QStringLiteral("Notes:")));
}

// 60 runs are more than one page holds, so the table continues on a second page. That page has no
// study header or title, but it repeats the caption row.
TEST_F(Report, LongStudyContinuesOnAPageWithoutHeader) {
    std::vector<RunSpec> runs;
    for (int i = 1; i <= 60; ++i)
        runs.push_back({QStringLiteral("Run %1").arg(i, 2, 10, QLatin1Char('0')), 4, 1 + i % 28,
                        6 + i % 12, i % 60, 1000 + i, i, QStringLiteral("B"), i / 2});
    MakeStudy(dir.path(), QStringLiteral("Long"), runs);
    const QStringList pages = Build(ComputeShownFigures(), QStringLiteral("report_long_page1"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(doc.PageCount(), 2);
    const QStringList first = Lines(pages[0]);
    const QStringList second = Lines(pages[1]);
    EXPECT_TRUE(first.join('\n').contains(QStringLiteral("Study Name")));
    EXPECT_FALSE(second.join('\n').contains(QStringLiteral("Study Name")));
    EXPECT_FALSE(second.join('\n').contains(QStringLiteral("Korvane Study Summary")));
    // The caption row comes again at the top of the second page.
    EXPECT_TRUE(second.join('\n').contains(QStringLiteral("Run Title")));
    EXPECT_TRUE(second.join('\n').contains(QStringLiteral("Notes:")));
    // Every run is printed once, in study order.
    const QString all = pages.join('\n');
    // Each name must occur exactly once, so no row is lost or duplicated at the page break. Its
    // position must also grow strictly, which proves study order.
    int last = -1;
    for (int i = 1; i <= 60; ++i) {
        const QString name = QStringLiteral("Run %1 ").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(all.count(name), 1) << name.toStdString();
        const int at = all.indexOf(name);
        EXPECT_GT(at, last) << name.toStdString();
        last = at;
    }
}

TEST(ReportTexts, FormatsAndRowHeights) {
    EXPECT_EQ(FormatOneDecimal(0), QStringLiteral("0.0"));
    EXPECT_EQ(FormatOneDecimal(23), QStringLiteral("23.0"));
    EXPECT_EQ(FormatOneDecimal(-4), QStringLiteral("-4.0"));
    // Short dates are zero-padded MM/DD/YY. Times keep hours and minutes and drop the seconds, so
    // 07:05:59 shows 07:05 and is not rounded up.
    EXPECT_EQ(ListTexts::ShortDateText(RecordCodec::DateSerial(2008, 1, 9)), QStringLiteral("01/09/08"));
    EXPECT_EQ(ListTexts::HourMinuteText(RecordCodec::TimeSerial(7, 5, 59)), QStringLiteral("07:05"));
    EXPECT_EQ(ListTexts::FullYearDateText(RecordCodec::DateSerial(2026, 12, 14)), QStringLiteral("12/14/2026"));

    // Per the inline notes, the argument is one more than the run count. Nine entries (8 runs) get
    // 400-twip rows and ten entries (9 runs) get 300-twip rows.
    EXPECT_EQ(RunRowHeight(9), 400);   // 8 runs
    EXPECT_EQ(RunRowHeight(10), 300);  // 9 runs
    EXPECT_EQ(ReportTitle(kStudySummary), QStringLiteral("Korvane Study Summary"));
}

// The ratio is average control delay over average stop delay. For example 30 / 12 = 2.5, 30 / 10
// shows "3." and 5 / 10 shows ".5". A zero stop delay leaves the ratio empty, and no analysed run
// leaves both figures empty. Positive averages carry a leading space.
TEST(ReportTexts, StopDelayFiguresAsTheMainWindowShowsThem) {
    struct Case {
        std::vector<std::pair<int, int>> analysed;  // control, stop
        const char* avgStop;
        const char* ratio;
    } cases[] = {
        {{{30, 12}}, " 12", "2.5"},
        {{{30, 10}}, " 10", "3."},
        {{{5, 10}}, " 10", ".5"},
        {{{30, 0}}, " 0", ""},
        {{{10, 3}, {11, 4}}, " 4", "2.5"},  // averages 10 (halves to even) and 4 (3.5 to 4)
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        PrefsRecord prefs;
        prefs.StopSpeedThreshold = 7;
        // Entry 0 stands in for the study itself, and runs are counted from 1.
        std::vector<StudyRunEntry> runs(1);
        // An analysed run here has its control-delay section, an ideal speed and a grade set. The
        // unanalysed and no-ideal entries carry 900s, so they would visibly skew the averages if
        // counted.
        for (auto [control, stop] : c.analysed) {
            StudyRunEntry e;
            e.ContDelayStart = 10;
            e.ContDelayEnd = 500;
            e.ControlDelay = control;
            e.StopDelay = stop;
            e.IdealSpeed = 30;
            e.LOSGrade.Assign(QStringLiteral("C"));
            runs.push_back(e);
        }
        StudyRunEntry unanalysed;  // never counts
        unanalysed.ControlDelay = 900;
        unanalysed.StopDelay = 900;
        runs.push_back(unanalysed);
        // Section set but the ideal speed 0: no delay, so it stays out too.
        StudyRunEntry noIdeal;
        noIdeal.ContDelayStart = 10;
        noIdeal.ContDelayEnd = 500;
        noIdeal.ControlDelay = 900;
        noIdeal.StopDelay = 900;
        noIdeal.LOSGrade.Assign(QString());
        runs.push_back(noIdeal);
        // The run count excludes entry 0, so every appended entry is in range, the two excluded
        // ones included.
        const ShownFigures f = ComputeShownFigures(prefs, runs, static_cast<int>(runs.size()) - 1);
        EXPECT_EQ(f.stopSpdThreshold, QStringLiteral("7"));
        EXPECT_EQ(f.avgStopDelay, QString::fromLatin1(c.avgStop));
        EXPECT_EQ(f.control2StopRatio, QString::fromLatin1(c.ratio));
    }
}

// Writing over an existing file replaces the old contents with a real PDF.
TEST_F(Report, PdfWriteReplacesAtomicallyAndReportsFailure) {
    MakeStudy(dir.path(), QStringLiteral("Main"), ThreeRuns());
    PrintStudyReport(doc, ComputeShownFigures());
    const QString pdf = dir.file(QStringLiteral("Main.pdf"));
    ASSERT_TRUE(TestSupport::WriteAll(pdf, "old contents"));
    PrintDoc::OutputResult written = doc.WritePdf(pdf);
    ASSERT_TRUE(written.ok()) << PrintDoc::OutputStatusText(written).toStdString();
    EXPECT_TRUE(TestSupport::ReadAll(pdf).startsWith("%PDF"));
    EXPECT_EQ(PdfPages(pdf).size(), 1);

    // A folder that is really a file: the write fails with a reason.
    ASSERT_TRUE(TestSupport::WriteAll(dir.file(QStringLiteral("plain")), "x"));
    // The path goes through "plain", which is a file, so the write must fail and give a non-empty
    // reason.
    written = doc.WritePdf(dir.file(QStringLiteral("plain/Main.pdf")));
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(PrintDoc::OutputStatusText(written).isEmpty());
    // No stray temporary files beside the finished PDF.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files),
              QStringList{QStringLiteral("Main.pdf")});
}
