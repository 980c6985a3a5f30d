#pragma once
// modUpload: the import flows' shared procedures.

#include <QString>

namespace modUpload {

// "MMDDYY" -> "MM/DD/YY": characters 1-2, "/", 3-4, "/", 5-6. A shorter
// text gives shorter pieces ("0615" -> "06/15/").
void FormatMMDDYY(const QString& text, QString& result);
// The same, converted to a date (day count, time of day 0). Two-digit years
// 30-99 are 19xx, 00-29 are 20xx. Returns false, leaving the result as it
// was, when the text is no valid date.
[[nodiscard]] bool FormatMMDDYY(const QString& text, double& result);

// "HHMM" -> "HH:MM": characters 1-2, ":", 3-4.
void FormatHHMM(const QString& text, QString& result);
// The same, converted to a time of day (fraction of a day, date part 0).
// Returns false, leaving the result as it was, when the text is no valid
// time (hours 0-23, minutes 0-59).
[[nodiscard]] bool FormatHHMM(const QString& text, double& result);

// Reads "mm/dd/yy" (or a four-digit year) into a day count; each piece is
// one or two digits (blanks around it allowed). False when invalid.
[[nodiscard]] bool ParseShortDate(const QString& text, double& days);
// Reads "hh:mm" into a fraction of a day. False when invalid.
[[nodiscard]] bool ParseShortTime(const QString& text, double& dayFraction);

}  // namespace modUpload
