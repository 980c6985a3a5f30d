#pragma once
// Version-1 run files (".rdf"): a 3840-byte header followed by one pulse
// word per second, without per-second records. The program reads them and
// converts them into ordinary run files; it never writes them.

#include "workspace/Records.h"
#include "workspace/RunFile.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Header of a version-1 run file (3840 bytes). The node tables hold 64
// entries numbered from 1; element 0 is unused.
struct RunHeaderV1 {
    static constexpr std::size_t kSize = 3840;
    std::int16_t Version = 0;
    FixedText<32> RunName;
    double RunDate = 0;
    double RunTime = 0;
    std::int32_t SampleCount = 0;
    FixedText<6> Reserved1;
    std::int16_t CountNumber = 0;
    std::int16_t RunNumber = 0;
    FixedText<32> SiteCode;
    std::int16_t CalConstant = 0;
    std::int16_t Reserved2 = 0;
    std::int16_t Reserved3 = 0;
    std::int16_t BeforeOrAfter = 0;  // Boolean
    std::int16_t RunType = 0;        // Boolean
    std::int32_t Length = 0;
    std::int16_t Duration = 0;
    std::int16_t NumberOfSections = 0;
    std::int32_t Reserved4 = 0;
    FixedText<8> Reserved5;
    std::int16_t DelayEventCount = 0;
    std::array<FixedText<32>, 33> DelayKeyName{};  // 1..32
    std::array<std::int16_t, 33> DelayKeyUsed{};   // 1..32, Boolean
    std::array<std::int32_t, 33> DelayEventPos{};  // 1..32
    std::array<std::int16_t, 33> DelayEventKey{};  // 1..32
    std::array<FixedText<32>, 65> NodeName{};      // 1..64
    std::array<std::int32_t, 65> NodeDist{};       // 1..64
    FixedText<128> Notes;

    void Read(const unsigned char* p);

    // Puts the fields a run header shares with this one into rec: node k
    // stays node k. Version, RunName, Reserved5 and the fields version 1
    // does not have (Reserved1, Reserved6, nodes 0 and 65 to 191) are left
    // to the caller.
    void CopyInto(RunHeader& rec) const;
};

namespace modMain {

inline const QString kOldRunFileExt = QStringLiteral(".rdf");
inline const QString kConvertedRunFileExt = QStringLiteral(".rdx");

// Reads <folder><name>.rdf into rec (Version 2, RunName = name, Reserved5 0;
// the fields version 1 lacks keep what rec held) and, with loadData, its
// pulse words into RunPulses with all-zero RunSamples. A missing file gives
// "Missing Run File: " and the name; a file shorter than its header or its
// announced seconds is refused with a message naming it. On failure nothing
// in memory changes. ReadOldRunFile shows the message itself and returns
// whether it succeeded; ReadOldRunFileSilently returns what it found, for
// OldRunFileStatusText to word.
[[nodiscard]] bool ReadOldRunFile(RunHeader& rec, const QString& folder, const QString& name,
                                  bool loadData);
[[nodiscard]] RunFileResult ReadOldRunFileSilently(RunHeader& rec, const QString& folder,
                                                   const QString& name, bool loadData);
// The same over the whole ".rdf" file's bytes already in memory, read as the
// file <name>.rdf.
[[nodiscard]] RunFileResult ParseOldRunFile(const QByteArray& bytes, RunHeader& rec,
                                            const QString& name, bool loadData);
// Plain words for the user on a version-1 run file's status (empty for Ok).
QString OldRunFileStatusText(const RunFileResult& result, const QString& folder,
                             const QString& name);

enum class ConvertResult {
    Converted,
    ReadFailed,      // missing or bad ".rdf"
    TargetExists,    // a ".rd2" or ".rdx" of that name is already there
    WriteFailed,     // the ".rd2" could not be written
    RenameFailed,    // the ".rdf" could not be renamed; the new ".rd2" was removed again
};

struct ConvertOutcome {
    ConvertResult status = ConvertResult::Converted;
    RunFileResult file;    // ReadFailed: what reading found; WriteFailed: what writing found
    QString target;        // TargetExists: the path already taken
    QString systemReason;  // RenameFailed: the system's own words
    bool ok() const { return status == ConvertResult::Converted; }
};

// Converts <folder><name>.rdf into <folder><name>.rd2 and renames the old
// file to <folder><name>.rdx. The run is built on an all-zero header, as
// every new run is. An existing ".rd2" or ".rdx" of that name is never
// written over: nothing changes on disk. The one exception is what a
// conversion stopped half way leaves: a "<name>.rd2" holding exactly the
// bytes this conversion writes is taken as written, and the ".rdf" is
// renamed. Either both files end up done or neither does. On success
// CurRun, RunPulses and RunSamples hold the converted run (rec must be
// CurRun); on failure they are as they were.
// ConvertOldRunFile tells the user of a missing or damaged ".rdf" as
// ReadOldRunFile does and leaves every other failure to the caller, to word
// with ConvertOutcomeText; ConvertOldRunFileSilently tells nothing.
[[nodiscard]] ConvertOutcome ConvertOldRunFile(RunHeader& rec, const QString& folder,
                                               const QString& name);
[[nodiscard]] ConvertOutcome ConvertOldRunFileSilently(RunHeader& rec, const QString& folder,
                                                       const QString& name);
// Plain words for the user on a conversion that failed (empty for Converted).
QString ConvertOutcomeText(const ConvertOutcome& outcome, const QString& folder,
                           const QString& name);

// What a conversion takes from the bytes of a ".rdf" and what it writes: the
// bytes of <name>.rd2, built as ConvertOldRunFile builds them, with nothing
// in memory or on disk touched. On failure rd2 is left as it was.
[[nodiscard]] RunFileResult ConvertOldRunBytes(const QByteArray& rdf, const QString& name,
                                               QByteArray& rd2);

}  // namespace modMain
