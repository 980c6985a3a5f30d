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

// ---- the GPS and OBD-II flows (intake/GpsObdFlows.cpp) ---------------------
// Each shows the source's chooser, after Select the source's point-grid
// window, after its OK the filing screen, and ends as the counter flows do
// (UploadDone, new study "blank"). Each clears its source's ready flag and
// UploadDone when it starts; the from-Pocket-PC flag is set just before the
// point-grid window opens.
void ProcessSextanData();   // laptop GPS point file
void ProcessQuorvinData();  // Pocket PC GPS database
void ProcessTorvekData();   // laptop OBD-II point file
void ProcessDreskelData();  // Pocket PC OBD-II database
void ProcessGPSOBDData();   // laptop GPS+OBD-II point file
void ProcessCalveroData();  // GPS text file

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
