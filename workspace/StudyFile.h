#pragma once
// The study file ".ld2": a 320-byte StudyHeader followed by NumRuns entries
// of 128 bytes. The readers and the writer here are silent: they answer
// with a status, and the caller decides what the user is told. LoadStudy,
// ReadStudySummary and SaveStudy (ModMain.h) work on the open study.

#include "platform/FilePaths.h"
#include "workspace/Records.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace modMain {

inline const QString kStudyFileExt = QStringLiteral(".ld2");

enum class StudyReadStatus {
    Ok,
    NotFound,     // no such file, a folder, or a name that cannot name a file
    Unreadable,   // the file could not be opened or read
    HeaderShort,  // shorter than the 320-byte header
    BadRunCount,  // the header announces a negative number of runs
    RunsShort,    // fewer whole entries than the header announces
};

// What a study file holds, read in full before anything in memory changes.
struct StudyImage {
    StudyHeader header;
    std::vector<StudyRunEntry> entries;  // 0..NumRuns; entry 0 all zero
};

// Header and entries from the bytes of a study file. Bytes after the
// announced entries are ignored. On anything but Ok, `out` is left as it was.
[[nodiscard]] StudyReadStatus ParseStudyFile(const QByteArray& bytes, StudyImage& out);
// The same from folder & name & ".ld2". The file is only read, never changed.
// contents, when given, receives StudyContents of every byte read (on Ok).
[[nodiscard]] StudyReadStatus ReadStudyFile(const QString& folder, const QString& name,
                                            StudyImage& out, QByteArray* contents = nullptr);
// What the study chooser lists: the header, and names[1..NumRuns] the run
// file names (their first 32 characters, blanks removed at both ends).
// On anything but Ok, header and names are left as they were.
[[nodiscard]] StudyReadStatus ParseStudySummary(const QByteArray& bytes, StudyHeader& header,
                                                std::vector<QString>& names);
// Plain words for a status, naming the file (empty for Ok).
QString StudyReadStatusText(StudyReadStatus status, const QString& path);

// The bytes of a study file holding `header` and runs[1..header.NumRuns],
// exactly as given. Empty when the count is negative or the runs are fewer.
QByteArray BuildStudyFile(const StudyHeader& header, const std::vector<StudyRunEntry>& runs);

enum class StudySaveStatus {
    Ok,
    BadName,      // the study's name cannot name a file
    RunsDamaged,  // the open study holds fewer runs than it announces
    WriteFailed,  // the file could not be written; `write` says why
};

struct StudySaveResult {
    StudySaveStatus status = StudySaveStatus::Ok;
    FilePaths::WriteResult write;  // for WriteFailed
    bool ok() const { return status == StudySaveStatus::Ok; }
    explicit operator bool() const { return ok(); }
};

// Why a save failed, in plain words (empty for Ok).
QString StudySaveText(const StudySaveResult& result);

// What a study file holds, for telling whether it is still the file this
// window read or wrote: a SHA-256 digest of all its bytes (size and time
// cannot tell two saves apart).
QByteArray StudyContents(const QByteArray& bytes);

// The open study's own file (OpenStudyFile) now, against the bytes this
// window read from it at opening or wrote at its last save.
enum class OwnFileState {
    NoOwnFile,       // the study has no file of its own
    AsLeft,          // the file holds what this window read or wrote last
    Gone,            // nothing is there any more
    ChangedOutside,  // another window (or program) has written it since, or it cannot be read
};
OwnFileState OpenStudyFileState();

}  // namespace modMain
