/*
 * Decides which study runs count toward the averages, averages their control and stop delays, and
 * words a ratio as text. StudyDelayFigures filters entries through CountsInStudyFigures, which
 * refuses reversed sections via SectionReversed; RatioText stands alone.
 */
#include "workspace/StudyFigures.h"

#include "platform/RecordCodec.h"

#include <algorithm>
#include <cmath>

namespace StudyFigures {

bool SectionReversed(const StudyRunEntry& entry) {
    return entry.ContDelayEnd != 0 && entry.ContDelayStart > entry.ContDelayEnd;
}

bool CountsInStudyFigures(const StudyRunEntry& entry) {
    if (entry.ContDelayStart == 0 || entry.ContDelayEnd == 0) return false;
    // Reversed ends mark no section: its stored figures are not the
    // section's, whatever they say.
    if (SectionReversed(entry)) return false;
    // Only the grade's first byte is looked at.
    const unsigned char g = entry.LOSGrade.bytes[0];
    return g >= 'A' && g <= 'F';
}

Figures StudyDelayFigures(const std::vector<StudyRunEntry>& runs, int numRuns) {
    Figures f;
    std::int64_t sumControl = 0, sumStop = 0;
    // Entry 0 is unused, so numRuns is clamped to the entries present: numRuns 10 with 6 entries
    // reads entries 1 to 5.
    const int n = std::min<int>(numRuns, static_cast<int>(runs.size()) - 1);
    for (int i = 1; i <= n; ++i) {
        if (!CountsInStudyFigures(runs[i])) continue;
        sumControl += runs[i].ControlDelay;
        sumStop += runs[i].StopDelay;
        ++f.n;
    }
    // With no counted run both averages stay 0, so there is no division by zero.
    if (f.n > 0) {
        f.avgControlDelay = RecordCodec::RoundToLong(static_cast<double>(sumControl) / f.n);
        f.avgStopDelay = RecordCodec::RoundToLong(static_cast<double>(sumStop) / f.n);
    }
    return f;
}

QString RatioText(double v) {
    if (!std::isfinite(v)) return QString();
    const long long hundredths = RecordCodec::RoundHalfEven(v * 100.0);
    // The sign is split off first so -0.25 gives "-.25"; 0.5 gives hundredths 50, whole 0, digits
    // "50" trimmed to "5", so ".5".
    const bool negative = hundredths < 0;
    const long long a = negative ? -hundredths : hundredths;
    const long long whole = a / 100;
    const int frac = static_cast<int>(a % 100);
    QString text = negative ? QStringLiteral("-") : QString();
    if (whole != 0) text += QString::number(whole);
    text += QLatin1Char('.');
    if (frac != 0) {
        QString digits = QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        text += digits;
    }
    return text;
}

}  // namespace StudyFigures
