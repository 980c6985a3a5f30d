/*
 * Builds the printed study report into a PrintDoc::Document, reading the open study, the settings
 * and the study entries from modMain. PrintStudyReport starts the document, then writes the page
 * header: three heading lines, a right-hand block with study name, date and page number, and the
 * title. PrintReportBody follows with a Study Results table, a Stop Delay table when stop delay is
 * enabled, a runs table filled from each run file's header, and the study notes. The three
 * stop-delay texts come from the installed FiguresSource when there is one, else they are computed
 * the way the main window computes them.
 */
#include "analysis/ModReports.h"

#include "platform/FilePaths.h"
#include "platform/RecordCodec.h"
#include "platform/RecordText.h"
#include "workspace/ListTexts.h"
#include "workspace/StudyFigures.h"
#include "workspace/ModMain.h"
#include "workspace/Records.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace modReports {

using PrintDoc::Cell;
using PrintDoc::Document;
using PrintDoc::Font;
using PrintDoc::HAlign;
using PrintDoc::Table;

namespace {

// A function-local static, so the source exists on first use whatever the order of static
// initialisation; an empty std::function counts as no source.
FiguresSource& Source() {
    static FiguresSource source;
    return source;
}

// A record text as printed: as the screen shows it.
QString Shown(const QString& text) { return RecordText::Shown(text); }

// Every font in the report is Arial; italic defaults to off.
Font Arial(double size, bool bold, bool italic = false) {
    return Font{QStringLiteral("Arial"), size, bold, italic};
}

const QColor kCaptionBack(255, 255, 192);  // light yellow
const QColor kFigureBack(192, 255, 255);   // light cyan

// Caption and figure cells differ only in their background, and both force bold whatever font is
// passed in.
void CaptionCell(Cell& c, const QString& text, const Font& font) {
    c.align = HAlign::Center;
    c.background = kCaptionBack;
    c.font = font;
    c.font.bold = true;
    c.text = text;
}

void FigureCell(Cell& c, const QString& text, const Font& font) {
    c.align = HAlign::Center;
    c.background = kFigureBack;
    c.font = font;
    c.font.bold = true;
    c.text = text;
}

void RunCell(Cell& c, const QString& text, HAlign align = HAlign::Center) {
    c.align = align;
    c.font = Arial(8, false);
    c.text = text;
}

// An unruled cell, used as a gap between caption/figure pairs in a one-row table.
void Spacer(Cell& c) { c.ruled = false; }

// Number of study entries that exist both in StudyRuns and StudyRunNames.
int UsableRuns() {
    // Entry 0 of StudyRuns and StudyRunNames is not a run, hence size - 1. For example, NumRuns 5,
    // StudyRuns size 4 and StudyRunNames size 6 give min(5, 3, 5) = 3 runs, indexed 1 to 3; a
    // negative NumRuns gives 0.
    const int n = std::max<int>(0, modMain::Study.NumRuns);
    const int runs = static_cast<int>(modMain::StudyRuns.size()) - 1;
    const int names = static_cast<int>(modMain::StudyRunNames.size()) - 1;
    return std::max(0, std::min({n, runs, names}));
}

void SectionCaption(Document& vp, const QString& caption) {
    // A 200 gap above the caption and 300 below it, each time back at the left margin, so the next
    // table starts under the caption.
    vp.SetCurrentY(vp.CurrentY() + 200);
    vp.SetCurrentX(vp.MarginLeft());
    vp.SetFont(Arial(10, true, true));
    vp.Text(caption);
    vp.SetCurrentY(vp.CurrentY() + 300);
    vp.SetCurrentX(vp.MarginLeft());
}

}  // namespace

// ---- figures ---------------------------------------------------------------

void SetFiguresSource(FiguresSource source) { Source() = std::move(source); }

ShownFigures CurrentFigures() {
    // An installed source wins, so the report prints exactly what the main window's controls hold.
    if (Source()) return Source()();
    return ComputeShownFigures();
}

ShownFigures ComputeShownFigures(const PrefsRecord& prefs, const std::vector<StudyRunEntry>& runs,
                                 int numRuns) {
    ShownFigures f;
    f.stopSpdThreshold = QString::number(prefs.StopSpeedThreshold);
    // The same runs and averages as the main window's summary: a run without
    // a delay (ideal speed 0) stays out.
    const StudyFigures::Figures s = StudyFigures::StudyDelayFigures(runs, std::max(0, numRuns));
    // With no counted runs only the threshold is filled; the average and the ratio stay empty.
    if (s.n == 0) return f;
    f.avgStopDelay = ListTexts::NumberText(s.avgStopDelay);
    // The ratio is left empty when the average stop delay is 0, which also keeps the division from
    // dividing by zero; averages of 25 and 10 pass 2.5 to RatioText.
    if (s.avgStopDelay != 0)
        f.control2StopRatio = StudyFigures::RatioText(double(s.avgControlDelay) / double(s.avgStopDelay));
    return f;
}

ShownFigures ComputeShownFigures() {
    return ComputeShownFigures(modMain::Prefs, modMain::StudyRuns, modMain::Study.NumRuns);
}

// ---- texts ---------------------------------------------------------------

QString FormatOneDecimal(double v) { return QString::number(v, 'f', 1); }



// ---- the report ----------------------------------------------------------

int RunRowHeight(int rows) { return rows < 10 ? 400 : 300; }

QString ReportTitle(int kind) {
    // Only the study summary has a title; any other kind prints an empty paragraph.
    return kind == kStudySummary ? QStringLiteral("Korvane Study Summary") : QString();
}

void PrintStudyReport(Document& vp, const ShownFigures& figures) {
    vp.SetDocName(QStringLiteral("Korvane Report"));
    // The header and body must lie between StartDoc and EndDoc.
    vp.StartDoc();
    PrintPageHeader(vp, kStudySummary);
    PrintReportBody(vp, kStudySummary, figures);
    vp.EndDoc();
}

void PrintStudyReport(Document& vp) { PrintStudyReport(vp, CurrentFigures()); }

void PrintPageHeader(Document& vp, int kind) {
    using modMain::Prefs;
    using modMain::Study;
    vp.SetMargins(1050, 720, 720, 720);
    vp.SetTextAlign(HAlign::Center);
    vp.SetCurrentX(vp.MarginLeft());
    vp.SetCurrentY(vp.MarginTop());
    const double sizes[] = {14, 12, 10};
    for (int i = 1; i <= 3; ++i) {
        vp.SetFont(Arial(sizes[i - 1], i == 1));
        vp.Paragraph(Shown(Prefs.ReportHeading[i].Value()));
    }

    vp.SetTextAlign(HAlign::Left);
    vp.SetFont(Arial(10, false));
    const QString labels[] = {QStringLiteral("Study Name "), QStringLiteral("Study Date "),
                              QStringLiteral("Page No.   ")};
    const QString name = QStringLiteral(": ") + Shown(Study.StudyName.Value());
    // A study without a creation date (day 0) shows none, not 12/30/1899.
    const QString date = QStringLiteral(": ") +
                         ListTexts::StudyDateText(Study.CreatedDate, ListTexts::StudyDateForm::FullYear);
    int labelWidth = 0;
    // The labels are padded with blanks to one length, but the widest is measured anyway, so the
    // values line up at blockX + labelWidth.
    for (const QString& l : labels) labelWidth = std::max(labelWidth, vp.TextWidth(l));
    const int valueWidth = std::max(vp.TextWidth(name), vp.TextWidth(date));
    // Right-aligns the block: the widest label plus the widest value plus a 200 gap, counted back
    // from the right margin. With PageWidth 12240, MarginRight 720 and widths 1000 and 2000 it
    // gives 12240 - 3920 = 8320.
    const int blockX = static_cast<int>(RecordCodec::RoundHalfEven(
        double(vp.PageWidth()) - (vp.MarginRight() + labelWidth + valueWidth + 200)));

    // Labels are set regular and values bold, each starting at a fixed x, so rows line up whatever
    // the text.
    auto entry = [&](const QString& label, const QString& value, bool lineBreak) {
        vp.SetCurrentX(blockX);
        vp.SetFont(Arial(10, false));
        vp.Text(label);
        vp.SetCurrentX(blockX + labelWidth);
        vp.SetFont(Arial(10, true));
        vp.Text(value);
        if (lineBreak) vp.LineBreak();
    };
    entry(labels[0], name, true);
    entry(labels[1], date, true);
    // The page number is last and takes no line break; the title paragraph below moves on from
    // that line.
    if (Prefs.ShowPageNumbers != 0)
        entry(labels[2], QStringLiteral(": ") + QString::number(vp.CurrentPage()), false);

    vp.SetCurrentX(vp.MarginLeft());
    vp.SetFont(Arial(12, true));
    vp.Paragraph(ReportTitle(kind));
    vp.SetFont(Arial(10, false));
}

void PrintReportBody(Document& vp, int kind, const ShownFigures& figures) {
    if (kind == kStudySummary) PrintStudyResults(vp, figures);
}

void PrintStudyResults(Document& vp, const ShownFigures& figures) {
    using modMain::Prefs;
    using modMain::Study;
    using modMain::StudyRunNames;
    using modMain::StudyRuns;
    const bool stopDelay = Prefs.EnableStopDelay != 0;
    const int runs = UsableRuns();

    // Study Results. The runs that count are the ones the main window
    // averages (StudyFigures::CountsInStudyFigures): analysed and given a
    // delay. With none the study has no average or grade of its own (the
    // stored figures may be left from an earlier state), so the cells stay
    // empty, as in the main window.
    const bool anyAnalysed = StudyFigures::StudyDelayFigures(StudyRuns, runs).n > 0;
    SectionCaption(vp, QStringLiteral("Study Results"));
    {
        Table t(5, 1);
        t.colWidth = {2500, 1500, 1900, 1500, 1500};
        t.rowHeight = {600};
        const Font caption = Arial(10, true, true);
        const Font figure = Arial(14, true);
        CaptionCell(t.At(1, 1), QStringLiteral("Avg Control Delay"), caption);
        // Without a counted run the cell stays empty rather than showing a stored average.
        FigureCell(t.At(1, 2), anyAnalysed ? FormatOneDecimal(Study.StudyAvgDelay) : QString(),
                   figure);
        Spacer(t.At(1, 3));
        CaptionCell(t.At(1, 4), QStringLiteral("LOS Grade"), caption);
        // Study entry 0's grade is printed as the study's grade; the empty check guards the [0]
        // index.
        const QString grade = anyAnalysed && !StudyRuns.empty()
                                  ? Shown(StudyRuns[0].LOSGrade.Value())
                                  : QString();
        FigureCell(t.At(1, 5), grade, figure);
        vp.AddTable(t);
    }

    if (stopDelay) {
        SectionCaption(vp, QStringLiteral("Stop Delay Results"));
        Table t(8, 1);
        t.colWidth = {1800, 500, 850, 1500, 600, 850, 2200, 600};
        t.rowHeight = {500};
        const Font small = Arial(8, true);
        CaptionCell(t.At(1, 1), QStringLiteral("Stop Spd Threshold"), small);
        FigureCell(t.At(1, 2), figures.stopSpdThreshold, small);
        Spacer(t.At(1, 3));
        CaptionCell(t.At(1, 4), QStringLiteral("Avg Stop Delay"), small);
        FigureCell(t.At(1, 5), figures.avgStopDelay, small);
        Spacer(t.At(1, 6));
        CaptionCell(t.At(1, 7), QStringLiteral("Ratio of Control to Stop Delay"), small);
        FigureCell(t.At(1, 8), figures.control2StopRatio, small);
        vp.AddTable(t);
    }

    SectionCaption(vp, QStringLiteral("Runs Used in This Study"));
    {
        const int cols = stopDelay ? 7 : 6;
        // One caption row plus one row per usable run.
        Table t(cols, runs + 1);
        t.colWidth = {3200, 900, 800, 1000, 1000, 1000};
        if (stopDelay) t.colWidth.push_back(1000);
        // The rows count includes the caption row, so 9 runs give 10 rows and height 300, and 8
        // runs give 9 rows and height 400; the caption row is then set to 600.
        t.rowHeight.assign(static_cast<std::size_t>(runs + 1), RunRowHeight(runs + 1));
        t.rowHeight[0] = 600;
        t.repeatRows = 1;
        const Font caption = Arial(10, true, true);
        // The \r splits a caption over two lines; the seventh caption is used only when stop delay
        // is enabled.
        const QString captions[] = {QStringLiteral("Run Title"),   QStringLiteral("Start Date"),
                                    QStringLiteral("Start Time"),  QStringLiteral("Length"),
                                    QStringLiteral("Control\rDelay"), QStringLiteral("LOS\rGrade"),
                                    QStringLiteral("Stop\rDelay")};
        for (int c = 1; c <= cols; ++c) CaptionCell(t.At(1, c), captions[c - 1], caption);

        // Computed once for all rows: the study group path trimmed of blanks, with a slash
        // appended.
        const QString folder =
            FilePaths::WithSlash(RecordCodec::TrimBlanks(modMain::CurrentStudyGroupPath));
        for (int k = 1; k <= runs; ++k) {
            // Row 1 holds the captions, so run k goes in row k + 1.
            const int r = k + 1;
            const QString name = RecordCodec::TrimBlanks(StudyRunNames[k]);
            // A fresh header for every row: a run whose file cannot be read
            // shows its name and blank cells, never the run read before it.
            RunHeader header;
            const bool read = modMain::ReadRunFile(header, folder, name, false);
            RunCell(t.At(r, 1), name, HAlign::Left);
            RunCell(t.At(r, 2), read ? ListTexts::ShortDateText(header.RunDate) : QString());
            RunCell(t.At(r, 3), read ? ListTexts::HourMinuteText(header.RunTime) : QString());
            // The length is stored in feet and printed in display units.
            RunCell(t.At(r, 4),
                    read ? QString::number(modMain::FeetToUnits(header.Length)) : QString());
            const StudyRunEntry& e = StudyRuns[k];
            // Delay, grade and stop delay come from the study entry, not the run file, so they
            // print even when the file cannot be read.
            RunCell(t.At(r, 5), QString::number(e.ControlDelay));
            RunCell(t.At(r, 6), Shown(e.LOSGrade.Value()));
            if (stopDelay) RunCell(t.At(r, 7), ListTexts::NumberText(e.StopDelay));
        }
        vp.AddTable(t);
    }

    // Notes.
    vp.SetFont(Arial(10, true, true));
    // The notes start 400 below the runs table, under a bold italic heading.
    vp.SetCurrentY(vp.CurrentY() + 400);
    vp.SetCurrentX(vp.MarginLeft());
    vp.SetTextAlign(HAlign::Left);
    vp.Text(QStringLiteral("Notes: "));
    vp.SetCurrentY(vp.CurrentY() + 400);
    vp.SetCurrentX(vp.MarginLeft());
    vp.SetFont(Arial(8, false));
    // The notes are wrapped in a box 7100 wide at the current position.
    vp.TextBox(Shown(Study.StudyNotes.Value()), vp.CurrentX(), vp.CurrentY(), 7100);
}

}  // namespace modReports
