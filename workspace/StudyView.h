#pragma once
// What the main window shows of the open study, as plain functions over
// plain data: the summary figures and their texts, the row texts of the run
// grid, the layout bands, the command-line study path and the comparison of
// the open study with its saved self that decides the save question.

#include "workspace/Records.h"
#include "workspace/StudyFile.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace StudyView {

// The average and stop-delay texts are ListTexts::NumberText (" 23", "-4").
// The ratio text is StudyFigures::RatioText.
// The row dates and times are ListTexts' "mm/dd/yy" and "hh:mm".

// A run is analysed (green row) when both ends of its section are set.
bool IsAnalysed(const StudyRunEntry& e);

// Which blanks of an entry's run file name the lookup by name drops before
// it compares.
enum class RunNameBlanks {
    BothEnds,   // the run list's commands: names as the grid rows show them, trimmed
    Trailing,   // the speed-profile window: the name the run was opened with
};
// Index (1..numRuns, within `runs`) of the first study entry whose run file
// name, its blanks dropped as `blanks` says, equals `name` exactly; 0 when
// none does.
int EntryOfRun(const std::vector<StudyRunEntry>& runs, int numRuns, const QString& name,
               RunNameBlanks blanks);

// The grid row of each study entry: element i (1..numRuns) is the row
// that shows entry i, 0 when no row carries its name. rowNames[r] is the
// run name row r shows, blanks trimmed (element 0 unused). A row is tied
// to its entry by name; where several entries carry one name, the k-th of
// them in study order goes with the k-th row of that name from the top, as
// filling the rows in study order and sorting them stably leaves them.
std::vector<int> RowsOfEntries(const std::vector<StudyRunEntry>& runs, int numRuns,
                               const std::vector<QString>& rowNames);

// The study summary. The averages are taken over the runs that count
// (analysed, and given a delay: StudyFigures::CountsInStudyFigures); with
// none, every text is empty.
struct Summary {
    int counted = 0;                // runs in the averages
    std::int32_t avgControlDelay = 0;
    std::int32_t avgStopDelay = 0;
    QString avgContDelayText;       // lblAvgContDelay
    QString gradeText;              // lblLOSGrade
    QString avgStopDelayText;       // lblAvgStopDelay
    QString ratioText;              // lblControl2StopRatio
};
Summary ComputeSummary(const std::vector<StudyRunEntry>& runs, int numRuns);

// The texts of one grid row. A run whose file could not be read shows its
// name and empty date, time and length.
struct RunRowTexts {
    QString title, date, time, length, controlDelay, grade, stopDelay;
};
RunRowTexts RowTexts(const QString& runName, const RunHeader* run, const StudyRunEntry& entry,
                     std::int32_t lengthInUnits);

// A list of the study details (critical lane, direction) filled from the
// study: the stored value and the position shown for it, -1 (nothing) for a
// value outside the list's `count` entries.
struct ListFill {
    std::int16_t stored = -1;
    int shown = -1;
};
ListFill FillListChoice(std::int16_t stored, int count);
// What the list gives back to the study: the stored value while it still
// shows what it was filled with, so a study nobody edited keeps even a value
// outside the list; else the position the user chose.
std::int16_t ListChoiceToStore(const ListFill& fill, int shownNow);

// Layout of the main window by screen width, in twips.
int DetailsFrameHeight(int screenWidthPixels);
struct MainLayout {
    int detailsHeight = 0;
    int runFrameHeight = 0;
    int gridHeight = 0;
    int buttonsTop = 0;  // top of the three run buttons, inside the run frame
    int summaryTop = 0;  // top of the summary frame, inside the details frame
};
MainLayout ComputeLayout(int screenWidthPixels, int runFrameTop, int gridTop);
// Where a window of `size` goes: centred in the screen's available area,
// never above or left of it (a window larger than the area keeps its top
// and left edges, with the title bar and menus, on the screen).
QPoint CentredOrigin(const QSize& size, const QRect& available);

// The command line names a study when, trimmed of blanks, it ends with
// ".ld2" (exactly, lower case).
bool IsStudyCommandLine(const QString& trimmedLine);
// Drops the last four characters of path; when what remains holds a '/',
// folder := up to and including the last '/', name := the rest, and true;
// otherwise folder and name are left alone and false.
bool SplitStudyPath(QString& path, QString& folder, QString& name);

// The study's name as a box or a record text shows it (blanks at its ends
// trimmed): the open study's own name `current`, blanks at its ends and
// all, when the two differ only in those blanks, else `shown`. A study
// opened from its own file "Sp .ld2" stays the study of that file, never
// becomes the study "Sp" of another.
QString OwnName(const QString& shown, const QString& current);

// How the open study stands against the study as this window loaded it
// from its file or last saved it there (`saved`; null when the study has no
// file of its own, or its file is gone), never against what the file holds
// now: another copy of the program may have saved it since. The comparison
// covers what the user edits: name, notes, street, direction, critical lane
// and the run entries (the speed-profile window's figures among them); the
// study average and grade, which the window recomputes, do not count.
enum class FileState {
    Same,        // nothing edited since
    Changed,     // edited since
    NoFile,      // no file, and the study holds runs
    NoFileEmpty, // no file, and nothing worth saving
};
FileState CompareWithSaved(const modMain::StudyImage* saved, const StudyHeader& study,
                           const std::vector<StudyRunEntry>& runs);

}  // namespace StudyView
