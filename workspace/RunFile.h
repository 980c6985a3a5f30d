#pragma once
// Run files beyond what modMain declares: the layout sizes, what a run-file
// procedure found, the words for it, and the entries that read a run from
// bytes already in memory.

#include "platform/FilePaths.h"
#include "workspace/Records.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace modMain {

// A run file: the 8448-byte header, then per second a 2-byte pulse word
// followed by its 46-byte record.
inline constexpr std::size_t kRunSecondSize = 48;
inline constexpr std::int32_t kMaxRunSeconds = 32767;
inline constexpr int kRunNameCapacity = 80;  // a study entry's RunFileName
inline const QString kRunFileExt = QStringLiteral(".rd2");

// Length of a freshly written run file of `seconds` seconds.
std::size_t RunFileSize(std::int32_t seconds);

// ---- run files by name ------------------------------------------------------
// A run is named by its file name less ".rd2". Run files copied from a
// Windows machine may carry the extension in any letter case ("x.RD2",
// "x.Rd2"): they are listed, opened, replaced, moved and deleted by the name
// they have on disk, and no run file is ever written beside another of the
// same name spelt with another case. Where a folder holds more than one
// spelling of a name, "x.rd2" opens, else the first by name.

// The file the run `name` of a folder opens: folder & name & ".rd2" when it
// exists, else the run file of that name with the extension in another case,
// else folder & name & ".rd2".
QString RunFilePath(const QString& folder, const QString& name);
// Whether the folder holds any entry of the run's name with the extension
// in any case (a folder or a broken link of that name included).
bool RunNameTaken(const QString& folder, const QString& name);
// The run files of a folder, one entry per run name, by name.
std::vector<FilePaths::ListedFile> ListRunFiles(const QString& folder);
// The same for an extension of another run file version (".rdf").
std::vector<FilePaths::ListedFile> ListRunFiles(const QString& folder, const QString& ext);
// What a list of the folder shows for runs with more than one file: which
// file opens and which are left aside. Empty when every run has one file.
QString RunsListedOnceText(const QString& folder, const std::vector<FilePaths::ListedFile>& listed);
// Shows that text to the user, when there is any.
void TellRunsListedOnce(const QString& text);

// What a run-file procedure found. The readers and writers of both run file
// versions say nothing themselves: the caller words a failure with
// RunFileStatusText (OldRunFileStatusText for version 1) and decides whether
// to show it.
enum class RunFileStatus {
    Ok,
    BadName,            // the name cannot be used (writing: or is longer than a study entry holds)
    Missing,            // no such file, or a folder of that name
    Unreadable,         // the file could not be opened
    ShorterThanHeader,  // it ends inside its header
    HeaderUnreadable,   // reading the header failed
    CountOutOfRange,    // it announces a number of seconds no run holds
    EndsEarly,          // it ends before its announced seconds
    DataUnreadable,     // reading the seconds failed
    SecondsOutOfRange,  // writing: the run in memory has a number of seconds no run holds
    SecondsMissing,     // writing: the run in memory holds fewer seconds than it announces
    NotSaved,           // writing failed; a file there before is as it was
    NameTaken,          // writing a new run: its name, and every further name of its rule, is taken
    NotDeleted,         // the file is still there
};

struct RunFileResult {
    RunFileStatus status = RunFileStatus::Ok;
    qint64 size = 0;           // the file's length (ShorterThanHeader, EndsEarly)
    std::int32_t seconds = 0;  // seconds announced (CountOutOfRange, EndsEarly, Seconds...)
    int nameCapacity = 0;      // what the name was checked against (BadName)
    QString systemReason;      // the system's own words for a failed open, read, write or delete

    bool ok() const { return status == RunFileStatus::Ok; }
    explicit operator bool() const { return ok(); }
};

// Plain words for the user on a run file's status (empty for Ok).
QString RunFileStatusText(const RunFileResult& result, const QString& folder, const QString& name);

// ReadRunFile without a word to the user: the same checks, the same
// effects on success, nothing in memory changed on failure.
[[nodiscard]] RunFileResult ReadRunFileSilently(RunHeader& rec, const QString& folder,
                                                const QString& name, bool loadData);

// The same over the whole file's bytes already in memory, read as the file
// <name>.rd2. Without loadData only the header is taken, but the bytes must
// still hold every announced second, as a file must.
[[nodiscard]] RunFileResult ParseRunFile(const QByteArray& bytes, RunHeader& rec,
                                         const QString& name, bool loadData);

// The bytes of a run file exactly as given: the header as it stands, then
// seconds 1 to header.SampleCount of pulses and samples (which must hold
// them). The building block of WriteRunFile, and of tests.
QByteArray BuildRunFile(const RunHeader& header, const std::vector<std::int16_t>& pulses,
                        const std::vector<RunSampleRecord>& samples);

// The header of `run` as a run file named `name` stores it, and as
// WriteRunFile leaves CurRun: Version 1, RunName the name.
RunHeader StoredHeader(const RunHeader& run, const QString& name);

// The name a new run tries after `taken` was found taken: "" when its rule
// has none left.
using NextRunNameRule = std::function<QString(const QString& taken)>;

// A new run: CurRun, RunPulses and RunSamples written as WriteRunFile
// writes them, as the file folder & name & ".rd2", which never replaces any
// entry (FilePaths::SaveBatch::AddNew). When the name is taken by the time
// the file is put in place (another copy of the program made a run of that
// name meanwhile), the run takes the name `next` gives, in its header's
// RunName as in its file name; when `next` has none left (or there is no
// `next`) it is not saved: NameTaken. Without a batch the run is in place or
// failed on return, and `name` and CurRun's RunName are the name it got;
// given a batch it is added to it, and the batch's PlacedAs tells the path
// it got once committed.
[[nodiscard]] RunFileResult WriteNewRunFile(const QString& folder, QString& name,
                                            NextRunNameRule next = {},
                                            FilePaths::SaveBatch* batch = nullptr);

}  // namespace modMain
