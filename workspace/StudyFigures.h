#pragma once
// The study's figures as the main window's summary and the report show
// them: which runs count, their average control and stop delay, and the
// control-to-stop ratio text.

#include "workspace/Records.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace StudyFigures {

// Whether the entry's stored section runs the wrong way round: its end is
// set and its start lies after it (a file edited elsewhere). Such ends mark
// no section.
bool SectionReversed(const StudyRunEntry& entry);

// A run counts in the study's averages when it is analysed (both section
// ends set, start not after end: SectionReversed) and the computation gave it a delay (a
// grade letter A-F).
bool CountsInStudyFigures(const StudyRunEntry& entry);

// The study's average control and stop delay over the runs that count
// (entries 1 to numRuns), each rounded halves to even; n = how many counted.
struct Figures {
    int n = 0;
    std::int32_t avgControlDelay = 0;
    std::int32_t avgStopDelay = 0;
};
Figures StudyDelayFigures(const std::vector<StudyRunEntry>& runs, int numRuns);

// "###.##": at most two decimals (the hundredths rounded halves to even), no
// leading or trailing zeros, the point always shown: 2.5 -> "2.5",
// 3 -> "3.", 0.5 -> ".5", 0 -> "."; not finite -> "".
QString RatioText(double v);

}  // namespace StudyFigures
