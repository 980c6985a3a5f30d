#pragma once
// The small text conversions the point grids share: what the loaders write
// into the cells and what the conversion into runs reads back.

#include "platform/Palette.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace PointText {

// "SB" 1, "NB" 2, "WB" 3, "EB" 4; any other text 0 (exact, case-sensitive).
std::int16_t DirToCode(const QString& text);
// 1 "SB", 2 "NB", 3 "WB", 4 "EB"; any other code "".
QString CodeToDir(int code);

// "" for 0 and -1 (no delay button), otherwise the number in decimal.
QString FormatDelayNumber(int delayNo);
// "" gives -1; any other text is converted as a 16-bit integer (blanks
// trimmed, halves to even). Nothing when the text is no number or does not
// fit: the caller reports that.
std::optional<std::int16_t> ParseDelayNumber(const QString& text);

// Whether a day count is one the point texts and lists show: finite, from
// 1 January 100 (its midnight) to the end of 31 December 9999. Other values
// show as empty texts.
bool InCalendar(double days);

// A point's date as "mm/dd/yyyy". The empty date (30 December of a year
// before 2000, i.e. a time of day alone) shows today's date instead.
// "" for a value that is not a date.
QString FormatPointDate(double days);
// Whether a point's value carries a time of day alone: its date is the empty
// date that FormatPointDate shows as today's.
bool HasNoDate(double days);
// FormatPointDate of a point that lies `laterDays` days after the first day
// of its source: a time of day alone shows today's date plus those days; a
// dated point shows its own date.
QString FormatPointDate(double days, int laterDays);
// The day that FormatPointDate(days, laterDays) shows, as a whole day count;
// NaN where it shows nothing.
double PointDay(double days, int laterDays = 0);
// Seconds of the day (0 to 86399) of a point's value, as FormatPointTime
// shows it; -1 for a value that is not a date-time.
int PointSecondsOfDay(double days);

// Whether a time of day (seconds of the day) lies on the day after the time
// before it: it goes back by more than twelve hours. Times of day alone are
// dated by this rule wherever a source's order decides their days.
bool CrossesMidnight(int previousSecondsOfDay, int secondsOfDay);

// Points that carry a time of day alone, taken in their source's order: a
// day is added each time CrossesMidnight holds from the point before, so a
// run through midnight goes on into the next day and every later point
// moves with it.
class MidnightCounter {
public:
    // The days the point at this second of the day lies after the source's
    // first day (a negative second, no time, changes nothing).
    int DaysAfterFirst(int secondsOfDay);
    // The same for a point's value: 0 for a point that carries its own date.
    int DaysAfterFirstOf(double days);

private:
    int days_ = 0;
    int previous_ = -1;  // seconds of the day of the point before
};
// A point's time of day as "hh:mm:ss", 00 to 23 hours. "" for a value that is
// not a date-time.
QString FormatPointTime(double days);
// A day count as "MM/DD/YY" (the window's date label); 0 gives "12/30/99".
QString FormatLabelDate(double days);

// Fixed decimals with at least one integer digit, a leading minus for a
// negative value, halves away from zero: "#0.0" is FormatFixed(v, 1).
// "" for a value that is not finite.
QString FormatFixed(double v, int decimals);
// The number FormatFixed's text stands for (NaN where the text is empty):
// what a numeric grid cell reads from that text.
double RoundFixed(double v, int decimals);
inline QString FormatOneDecimal(float v) { return FormatFixed(v, 1); }   // "#0.0"
inline QString FormatHeading(float v) { return FormatFixed(v, 1); }      // "##0.0"
inline QString FormatHdop(float v) { return FormatFixed(v, 1); }         // "#0.0"
inline QString FormatLatitude(double v) { return FormatFixed(v, 6); }    // "#0.000000"
inline QString FormatLongitude(double v) { return FormatFixed(v, 6); }   // "##0.000000"

// Run bands: light yellow becomes light cyan, anything else light yellow.
using Palette::kLightCyan;
using Palette::kLightYellow;
constexpr std::uint32_t ToggleRunColour(std::uint32_t colour) {
    return colour == kLightYellow ? kLightCyan : kLightYellow;
}

}  // namespace PointText
