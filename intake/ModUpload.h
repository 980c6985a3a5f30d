#pragma once
// modUpload: the import flows' shared procedures.

#include <QString>

namespace modUpload {

// ---- the counter flows (intake/ImportFlows.cpp) ----------------------------
// Each shows its windows modally one after the other and ends with the
// filing screen. Its one result is UploadDone: true when the filing screen
// was closed with OK and the open study has been replaced by a new empty
// study named "blank" (after the open study was offered for saving, under
// the name and folder it had when the flow started); false otherwise, with
// the open study untouched. Each flow clears ZKDFileReady and UploadDone
// when it starts, so nothing an earlier flow left counts.

// The counter dump window, then (when a dump was completed) the filing
// screen with the new counter data file's runs. Clears TempRunsOnly.
void ReadZKDCounter();
// With TempRunsOnly false: the counter-file chooser, then (on Select) the
// filing screen with the chosen file's runs. With TempRunsOnly true: the
// filing screen with the runs already in the temporary runs folder.
void ProcessZKDData();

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
