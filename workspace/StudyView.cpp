/*
 * Turns the open study's records into what the main window shows: summary figures from
 * StudyFigures, grid row texts, list choices, layout bands in twips, the command-line study path,
 * and the save comparison. Each function works only on its arguments and keeps no state between
 * calls. Run entries are indexed from 1, with element 0 of the runs vector unused. The walks over
 * entries stop at both the announced count and the number of entries actually held.
 */
#include "workspace/StudyView.h"

#include "platform/RecordCodec.h"
#include "platform/RecordText.h"
#include "workspace/ListTexts.h"
#include "workspace/ModMain.h"
#include "workspace/StudyFigures.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace StudyView {

bool IsAnalysed(const StudyRunEntry& e) { return e.ContDelayStart != 0 && e.ContDelayEnd != 0; }

int EntryOfRun(const std::vector<StudyRunEntry>& runs, int numRuns, const QString& name,
               RunNameBlanks blanks) {
    // n is the smaller of the announced count and the entries held after element 0. A negative
    // count or an empty vector gives no pass, so 0 is returned.
    const int n = std::min<int>(numRuns, static_cast<int>(runs.size()) - 1);
    for (int i = 1; i <= n; ++i) {
        const auto& file = runs[static_cast<std::size_t>(i)].RunFileName;
        if ((blanks == RunNameBlanks::BothEnds ? file.Trimmed() : file.RTrimmed()) == name) return i;
    }
    return 0;
}

std::vector<int> RowsOfEntries(const std::vector<StudyRunEntry>& runs, int numRuns,
                               const std::vector<QString>& rowNames) {
    // Clamped at 0 so rowOf always holds element 0. For example, numRuns 5 with only 3 entries
    // held gives n 2 and a rowOf of size 3.
    const int n = std::max(0, std::min<int>(numRuns, static_cast<int>(runs.size()) - 1));
    std::vector<int> rowOf(static_cast<std::size_t>(n) + 1, 0);
    // The rows of each name from the top, and how many of them entries took.
    QHash<QString, std::vector<int>> rowsNamed;
    // Rows are pushed in ascending order, so each name's list runs from the top down.
    for (int r = 1; r < static_cast<int>(rowNames.size()); ++r)
        rowsNamed[rowNames[static_cast<std::size_t>(r)]].push_back(r);
    QHash<QString, std::size_t> taken;
    for (int i = 1; i <= n; ++i) {
        const QString name = runs[static_cast<std::size_t>(i)].RunFileName.Trimmed();
        const auto rows = rowsNamed.constFind(name);
        if (rows == rowsNamed.constEnd()) continue;
        // k counts the rows of this name already given out. If entries 1 and 3 are both named "A"
        // and rows 2 and 5 show "A", entry 1 gets row 2 and entry 3 gets row 5. A third "A" entry
        // finds k equal to 2 and keeps 0.
        std::size_t& k = taken[name];
        if (k < rows->size()) rowOf[static_cast<std::size_t>(i)] = (*rows)[k++];
    }
    return rowOf;
}

Summary ComputeSummary(const std::vector<StudyRunEntry>& runs, int numRuns) {
    Summary s;
    const StudyFigures::Figures f = StudyFigures::StudyDelayFigures(runs, numRuns);
    s.counted = f.n;
    if (f.n == 0) return s;
    s.avgControlDelay = f.avgControlDelay;
    s.avgStopDelay = f.avgStopDelay;
    s.avgContDelayText = ListTexts::NumberText(f.avgControlDelay);
    s.gradeText = RecordCodec::TrimBlanks(modMain::LOSGradeLetter(f.avgControlDelay));
    s.avgStopDelayText = ListTexts::NumberText(f.avgStopDelay);
    // A zero stop-delay average leaves the ratio text empty rather than dividing by zero. Averages
    // of 30 and 20 pass 1.5 to RatioText.
    if (f.avgStopDelay != 0)
        s.ratioText = StudyFigures::RatioText(static_cast<double>(f.avgControlDelay) /
                                static_cast<double>(f.avgStopDelay));
    return s;
}

RunRowTexts RowTexts(const QString& runName, const RunHeader* run, const StudyRunEntry& entry,
                     std::int32_t lengthInUnits) {
    RunRowTexts t;
    t.title = QStringLiteral(" ") + runName;
    // With a null run, date, time and length stay empty, while the delay and grade texts still
    // come from the entry.
    if (run) {
        t.date = ListTexts::ShortDateText(run->RunDate);
        t.time = ListTexts::HourMinuteText(run->RunTime);
        t.length = QString::number(lengthInUnits);
    }
    t.controlDelay = QString::number(entry.ControlDelay);
    t.grade = RecordText::Shown(entry.LOSGrade);
    t.stopDelay = ListTexts::NumberText(entry.StopDelay);
    return t;
}

ListFill FillListChoice(std::int16_t stored, int count) {
    // A stored 3 with a count of 3 lies outside the list, so it is shown as -1 but still kept in
    // stored.
    return {stored, stored >= 0 && stored < count ? stored : -1};
}

std::int16_t ListChoiceToStore(const ListFill& fill, int shownNow) {
    // If the list was filled from a stored 7 (shown -1) and still shows -1, 7 is stored; if the
    // user picks 2, 2 is stored.
    return shownNow == fill.shown ? fill.stored : static_cast<std::int16_t>(shownNow);
}

int DetailsFrameHeight(int w) {
    // Widths below 800 and from 1280 up both fall through to 8000.
    if (w >= 800 && w <= 1023) return 6000;
    if (w >= 1024 && w <= 1279) return 7000;
    return 8000;
}

MainLayout ComputeLayout(int screenWidthPixels, int runFrameTop, int gridTop) {
    MainLayout l;
    l.detailsHeight = DetailsFrameHeight(screenWidthPixels);
    // Width 1024, runFrameTop 300 and gridTop 400 give details 7000, run frame 4850, grid 3950,
    // buttons top 4458 and summary top 5204.
    l.runFrameHeight = l.detailsHeight - runFrameTop - 1850;
    l.gridHeight = l.runFrameHeight - gridTop - 500;
    l.buttonsTop = gridTop + l.gridHeight + 108;
    l.summaryTop = runFrameTop + l.runFrameHeight + 54;
    return l;
}

QPoint CentredOrigin(const QSize& size, const QRect& available) {
    const int x = available.x() + (available.width() - size.width()) / 2;
    const int y = available.y() + (available.height() - size.height()) / 2;
    return {std::max(x, available.x()), std::max(y, available.y())};
}

bool IsStudyCommandLine(const QString& line) {
    return line.endsWith(modMain::kStudyFileExt);
}

QString OwnName(const QString& shown, const QString& current) {
    // With current "Sp " and shown "Sp", "Sp " is returned. An empty shown is returned as it is.
    return !shown.isEmpty() && shown == RecordCodec::TrimBlanks(current) ? current : shown;
}

bool SplitStudyPath(QString& path, QString& folder, QString& name) {
    // The path is shortened even when false is returned. "C:/data/Sp.ld2" gives folder "C:/data/"
    // and name "Sp".
    path.chop(4);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return false;
    name = path.mid(slash + 1);
    folder = path.left(slash + 1);
    return true;
}

FileState CompareWithSaved(const modMain::StudyImage* saved, const StudyHeader& study,
                           const std::vector<StudyRunEntry>& runs) {
    if (!saved) return study.NumRuns > 0 ? FileState::NoFile : FileState::NoFileEmpty;
    const StudyHeader& stored = saved->header;
    // Texts count as changed only when they read differently: notes whose
    // line ends differ, or NULs where blanks were, are the same text.
    if (stored.StudyName != study.StudyName ||
        !RecordText::SameNotes(stored.StudyNotes, study.StudyNotes) ||
        RecordText::Shown(stored.StreetName) != RecordText::Shown(study.StreetName) ||
        stored.Direction != study.Direction || stored.CriticalLane != study.CriticalLane ||
        stored.NumRuns != study.NumRuns)
        return FileState::Changed;
    // NumRuns already matched above, so an entry missing on either side counts as Changed.
    for (int i = 1; i <= study.NumRuns; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (k >= runs.size() || k >= saved->entries.size() || !(runs[k] == saved->entries[k]))
            return FileState::Changed;
    }
    return FileState::Same;
}

}  // namespace StudyView
