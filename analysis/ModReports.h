#pragma once
// modReports: the study report, the program's one printed document. It is
// built from the open study (modMain state), the settings, each run's header
// read afresh from its run file, and the stop-delay figures exactly as the
// main window shows them. It computes no result of its own and writes nothing.

#include "platform/PrintDocument.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct StudyRunEntry;
struct PrefsRecord;

namespace modReports {

// The three stop-delay texts of the main window's summary, as displayed:
// the text of txtStopSpdThreshold and the captions of lblAvgStopDelay and
// lblControl2StopRatio. Printed as they are, empty texts included.
struct ShownFigures {
    QString stopSpdThreshold;
    QString avgStopDelay;
    QString control2StopRatio;
};

// The main window installs a source that reads its three controls; the
// report asks it each time it is built. Without a source (no main window,
// or in tests) the figures are computed from the open study the way the
// main window computes them (ComputeShownFigures).
using FiguresSource = std::function<ShownFigures()>;
void SetFiguresSource(FiguresSource source);
ShownFigures CurrentFigures();

// The main window's stop-delay figures for the open study: the threshold of
// the settings, the average stop delay over the analysed runs (" 12"), and
// the ratio of the whole-number average control delay to it ("2.5", "3.",
// ".5"); empty where the main window shows nothing.
ShownFigures ComputeShownFigures(const PrefsRecord& prefs, const std::vector<StudyRunEntry>& runs,
                                 int numRuns);
ShownFigures ComputeShownFigures();

// ---- texts as the report and the main window show them ---------------------
// Whole numbers are ListTexts::NumberText (" 23", "-4").
// "##0.0": one decimal, at least one digit before the point (0 -> "0.0").
QString FormatOneDecimal(double v);
// The ratio text is StudyFigures::RatioText.
// Dates and times are ListTexts' ("mm/dd/yy", "hh:mm", and "m/d/yyyy" for
// the study's creation date).

// ---- the report ----------------------------------------------------------
constexpr int kStudySummary = 1;

// Builds the whole report into `vp` (started anew, then ended) with the given
// figures, or with CurrentFigures().
void PrintStudyReport(PrintDoc::Document& vp, const ShownFigures& figures);
void PrintStudyReport(PrintDoc::Document& vp);

void PrintPageHeader(PrintDoc::Document& vp, int kind);
void PrintReportBody(PrintDoc::Document& vp, int kind, const ShownFigures& figures);
void PrintStudyResults(PrintDoc::Document& vp, const ShownFigures& figures);
// Height of a run row: 400 when the runs table has fewer than 10 rows, else 300.
int RunRowHeight(int rows);
QString ReportTitle(int kind);

}  // namespace modReports
