#pragma once
// Counter run extraction: every record of a counter data file becomes a run
// file in the temporary runs folder. The filing screen calls ExtractZKDRuns
// when it opens for a counter file; the other procedures are its steps.
//
// Shared state used (modMain): FieldDataPath, ZKDFileName, TempRunsPath
// (read); CurRun, RunPulses, RunSamples (replaced, run by run).

#include "intake/ZkdFile.h"
#include "workspace/Records.h"
#include "workspace/RunFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace ZkdExtract {

// Values that could not be stored as read, and what was stored instead.
// Shown to the user once, after the extraction.
struct Adjustments {
    int pulsesOutOfRange = 0;  // seconds whose pulse count lay outside 0-255
    int negativeEvents = 0;    // seconds with a negative event code
    QStringList tooLong;       // runs cut to their first 32766 seconds
    QStringList badDates;      // runs whose date was no valid date (stored as 0)
    QStringList badTimes;      // runs whose time was no valid time (stored as 0)
    QStringList badCal;        // runs with a negative calibration (stored as 0)
    QStringList badNumbers;    // runs whose study or run number was no whole number

    bool Any() const;
    // One line per kind of adjustment; empty when none.
    QString Describe() const;
};

// How an extraction went.
enum class ExtractStatus {
    Ok,            // every record of the file was read and written
    BadName,       // the file's name is no valid file name
    NoTempFolder,  // no temporary runs folder is set
    NotFound,      // no such file
    BrokenLink,    // a link whose target is missing, or a loop of links
    TooLarge,      // too large to be a counter data file
    Unreadable,    // the file could not be read (detail: the system's reason)
    NoFreeName,    // no free name for a run (detail: the run's name); extraction stopped
    WriteFailed,   // a run file could not be written (detail: why); extraction stopped
};

struct Result {
    bool ok = false;          // every record of the file was read and written
    bool endedEarly = false;  // the file ended before its end mark
    bool cutInside = false;   // ... inside a record, which was left out
    QStringList runNames;     // the run files written, in file order
    Adjustments adjusted;
    ExtractStatus status = ExtractStatus::Ok;
    QString path;             // the counter data file, as the message names it
    QString detail;           // see ExtractStatus
};

// The one message about an extraction: why it failed or stopped, or that
// the file ended early and/or which values were adjusted. Empty when there
// is nothing to say.
QString ResultText(const Result& res);

// The 16-bit pulse word of one second. A pulse count outside 0-255 is held
// at the nearer end; a negative event code counts as no event; an event
// code above 128 counts as 128 (node mark).
std::int16_t PulseWord(const ZkdFile::ZKDPoint& point, Adjustments& adj);

// "S" & StudyNumber & "R" & RunNumber & "-" & SiteCode & "-1", each field at
// its full width; every character a file name may not hold becomes '_'.
QString ZKDRunName(const ZkdFile::ZKDRecord& rec);

// While a run file of the name (the extension in any case, or any other
// entry of that name) exists in the temporary runs folder, replaces the name's last character by one more
// than its value (a non-digit counts as 0): -1 -> -2 ... -9 -> -10 -> -11,
// -19 -> -110. False (name unchanged) when no free name of at most 80
// characters is found.
[[nodiscard]] bool MakeUniqueRunName(QString& name);
// The name a run takes when `taken` was found taken as the run was put in
// place: `taken` with its last character replaced as above, then made
// unique as above; empty when none is left.
QString NextRunName(const QString& taken);

// The header fields of a counter run, steps that need no scan: cleared,
// RunName, RunDate, RunTime, CountNumber, RunNumber, SiteCode, CalConstant,
// SampleCount.
void FillZKDHeader(const ZkdFile::ZKDRecord& rec, const QString& name, RunHeader& header,
                   Adjustments& adj);

// The pulse words into `pulses`, indexed by second from 1. The array is
// made empty with room for the seconds and one more, in steps of 1000
// (0..1000, 0..2000, ...).
void FillZKDPulses(const ZkdFile::ZKDRecord& rec, std::vector<std::int16_t>& pulses,
                   Adjustments& adj);

// Builds CurRun, RunPulses and RunSamples from the record: the header
// fields, the pulses, ScanRunEvents, RunType (primary with 3 or more
// sections) and BeforeOrAfter ("Before").
void BuildZKDRun(const ZkdFile::ZKDRecord& rec, const QString& name, Adjustments& adj);

// BuildZKDRun, then writes the run into the temporary runs folder as a
// new file and returns what writing found. A run file never replaces
// another: when `name` is taken by the time the run is put in place
// (another extraction into the same folder), the run takes NextRunName, in
// its header as in its file name, and `name` (and what `adj` tells of the
// run) becomes the name it got.
[[nodiscard]] modMain::RunFileResult SaveZKDRun(const ZkdFile::ZKDRecord& rec, QString& name,
                                                Adjustments& adj);

// Reads FieldDataPath & ZKDFileName & ZKDFileExt (".zkd" when empty, then
// in any case) and writes one run file per record into TempRunsPath, in
// file order. A run that could not be written stops the extraction; runs
// written before stay. Shows nothing.
Result ExtractZKDRunsSilently();
// The same, then shows ResultText when there is something to say.
Result ExtractZKDRuns();

}  // namespace ZkdExtract
