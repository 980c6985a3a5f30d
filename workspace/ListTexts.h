#pragma once
// Texts the program's lists, labels and reports share.
//
// Dates and times: "mm/dd/yy" and "hh:mm" (hours 00-23), from day counts, by
// our own arithmetic. A value that is no day count of the years 100 to 9999
// (see RecordCodec::IsCalendarDays) gives an empty text.

#include <QString>

namespace ListTexts {

QString ShortDateText(double days);   // "01/31/08"
QString HourMinuteText(double days);  // "17:05"
QString FullYearDateText(double days);  // "1/9/2008": month and day without leading zeros

// A study's creation date (StudyHeader::CreatedDate). A study file holds 0
// for a study that was never given one, so day 0 shows empty, as does any
// value that is no day count. Every window and the report show it through
// here: the study chooser and the report in the short date form
// (FullYearDateText), the save-as list as "mm/dd/yy" (ShortDateText).
enum class StudyDateForm { FullYear, TwoDigitYear };
QString StudyDateText(double days, StudyDateForm form);

// A whole number with a blank where a minus sign would stand: " 5", " 0",
// "-3" (delays, counts of runs and seconds in labels, lists and the report).
QString NumberText(long long v);

// The name a list row shows after the one blank the lists put before it
// (" Peak" gives "Peak"). The name's own blanks stay: "  Sp" gives " Sp",
// the file " Sp.ld2", never "Sp", the name of another file.
QString NameInListCell(const QString& cell);

}  // namespace ListTexts
