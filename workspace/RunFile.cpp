// The run file: one header, then one pulse word and one sample record per
// second. Reading goes into temporaries and replaces the run in memory only
// when the whole file was sound; writing is atomic (FilePaths::WriteFileAtomically), so a failed
// write leaves the old file whole and a rewritten file holds exactly the new
// run. Reading from a file and from bytes make the same checks in the same
// order.

#include "workspace/RunFile.h"

#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"
#include "workspace/RunFileInput.h"

#include <QFile>

#include <cerrno>
#include <vector>

namespace modMain {

namespace {

// One layout, built on the first call and kept, serves every read of this run file version: the
// word "run file" for messages, the ".rd2" extension, the 8448-byte header and the 48-byte second.
const RunFileLayout& Layout() {
    static const RunFileLayout layout{QStringLiteral("run file"), kRunFileExt, RunHeader::kSize,
                                      kRunSecondSize};
    return layout;
}

// A result that carries only a status. Size, seconds and nameCapacity stay 0 and systemReason
// stays empty.
RunFileResult Status(RunFileStatus status) {
    RunFileResult r;
    r.status = status;
    return r;
}

// A run holds 0 to 32767 seconds, both ends included. A negative count read from a damaged header
// fails here both on reading (CountOutOfRange) and on writing (SecondsOutOfRange).
bool CountFits(std::int32_t seconds) { return seconds >= 0 && seconds <= kMaxRunSeconds; }

// The seconds after the header, into fresh arrays.
void TakeSeconds(const unsigned char* p, std::int32_t seconds, std::vector<std::int16_t>& pulses,
                 std::vector<RunSampleRecord>& samples) {
    // Both arrays get seconds + 1 elements with element 0 unused, so second i sits at index i. A
    // 0-second run gets only element 0. The caller must already have checked that p holds seconds
    // × 48 bytes.
    pulses.assign(static_cast<std::size_t>(seconds) + 1, 0);
    samples.assign(static_cast<std::size_t>(seconds) + 1, RunSampleRecord{});
    // Each second is a 2-byte pulse word followed by its 46-byte sample at offset 2, so second 3
    // starts 96 bytes past p.
    for (std::int32_t i = 1; i <= seconds; ++i, p += kRunSecondSize) {
        pulses[static_cast<std::size_t>(i)] = RecordCodec::GetI16(p);
        samples[static_cast<std::size_t>(i)].Read(p + 2);
    }
}

// Everything was read: replace the run in memory. The stored name gives
// way to the file's own name.
RunFileResult Commit(RunHeader& rec, RunHeader header, const QString& name, bool loadData,
                     std::vector<std::int16_t>& pulses, std::vector<RunSampleRecord>& samples) {
    // header is a copy, so renaming it leaves the parsed header untouched until it is assigned to
    // rec on the next line.
    header.RunName.Assign(name);
    rec = header;
    // Without loadData only the header is replaced, and RunPulses and RunSamples keep whatever run
    // they held before. With it, the temporaries are moved in, not copied.
    if (loadData) {
        RunPulses = std::move(pulses);
        RunSamples = std::move(samples);
    }
    return {};
}

}  // namespace

std::size_t RunFileSize(std::int32_t seconds) {
    // A negative count yields just the header length. For example, 10 seconds gives 8448 + 10 × 48
    // = 8928 bytes.
    return RunHeader::kSize + kRunSecondSize * static_cast<std::size_t>(seconds < 0 ? 0 : seconds);
}

// ---- run files by name ----------------------------------------------------------

QString RunFilePath(const QString& folder, const QString& name) {
    return FilePaths::WithExtensionOnDisk(folder + name, kRunFileExt);
}

bool RunNameTaken(const QString& folder, const QString& name) {
    return FilePaths::ExistsWithExtension(folder, name, kRunFileExt);
}

std::vector<FilePaths::ListedFile> ListRunFiles(const QString& folder) {
    // The current version's lowercase ".rd2" extension; the two-argument overload serves other
    // versions.
    return ListRunFiles(folder, kRunFileExt);
}

std::vector<FilePaths::ListedFile> ListRunFiles(const QString& folder, const QString& ext) {
    return FilePaths::ListFilesWithExtension(folder, ext);
}

// Only runs with other spellings beside them yield a line. For example, stem x, fileName x.rd2 and
// alsoThere {x.RD2} give: "x" opens "x.rd2"; "x.RD2" is not used.
QString RunsListedOnceText(const QString& folder, const std::vector<FilePaths::ListedFile>& listed) {
    QStringList lines;
    for (const FilePaths::ListedFile& f : listed) {
        if (f.alsoThere.isEmpty()) continue;
        QStringList others;
        for (const QString& o : f.alsoThere) others << QLatin1Char('"') + o + QLatin1Char('"');
        lines << QStringLiteral("\"%1\" opens \"%2\"; %3 %4 not used.")
                     .arg(f.stem, f.fileName, others.join(QStringLiteral(", ")),
                          QLatin1String(others.size() == 1 ? "is" : "are"));
    }
    // No doubled runs means no text, which TellRunsListedOnce takes as nothing to show.
    if (lines.isEmpty()) return QString();
    // The heading says "a run" or "some runs" by the number of lines, then one line per doubled
    // run follows.
    return QStringLiteral("The folder \"%1\" holds more than one file for %2, their names differing "
                          "only in the letter case of the extension. Each run is listed once:")
               .arg(folder, QLatin1String(lines.size() == 1 ? "a run" : "some runs")) +
           QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

void TellRunsListedOnce(const QString& text) {
    // An empty text shows no box, so the result of RunsListedOnceText can be passed straight in.
    if (!text.isEmpty()) Prompts::MsgBox(text, Prompts::Buttons::OK, Prompts::Icon::Information);
}

// ---- shared by both versions -----------------------------------------------

RunFileResult RunFileInput::Open(const QString& folder, const QString& name,
                                 const RunFileLayout& layout) {
    // The name usually comes from a study file: it must not lead out of its folder.
    if (!FilePaths::CheckName(name).ok()) return Status(RunFileStatus::BadName);
    // The same on-disk spelling of the extension that RunFilePath finds, so a file named "x.RD2"
    // opens.
    const QString path = FilePaths::WithExtensionOnDisk(folder + name, layout.ext);
    if (!FileExists(path)) return Status(RunFileStatus::Missing);

    file.setFileName(path);
    // The system's reason for the failed open is kept for the message.
    if (!file.open(QIODevice::ReadOnly)) {
        RunFileResult r = Status(RunFileStatus::Unreadable);
        r.systemReason = file.errorString();
        return r;
    }
    // The size is taken before any read; CheckRunLength compares it with the announced seconds.
    size = file.size();
    if (size < static_cast<qint64>(layout.headerSize)) {
        RunFileResult r = Status(RunFileStatus::ShorterThanHeader);
        r.size = size;
        return r;
    }
    // buf holds the header now, but ReadData later reuses buf for the seconds. The header must
    // therefore be parsed before ReadData is called.
    buf.resize(layout.headerSize);
    if (file.read(reinterpret_cast<char*>(buf.data()), static_cast<qint64>(layout.headerSize)) !=
        static_cast<qint64>(layout.headerSize)) {
        RunFileResult r = Status(RunFileStatus::HeaderUnreadable);
        r.systemReason = file.errorString();
        return r;
    }
    return {};
}

RunFileResult RunFileInput::ReadData(std::size_t bytes) {
    // Reading goes on from just after the header. buf then holds only the seconds, with no header
    // bytes.
    buf.resize(bytes);
    // A 0-second run reads nothing and succeeds.
    if (bytes > 0 && file.read(reinterpret_cast<char*>(buf.data()), static_cast<qint64>(bytes)) !=
                         static_cast<qint64>(bytes)) {
        RunFileResult r = Status(RunFileStatus::DataUnreadable);
        r.systemReason = file.errorString();
        return r;
    }
    return {};
}

// The announced seconds and the size are copied into the result for the wording. The count is
// checked before the length, so a negative count never gives a negative required size.
RunFileResult CheckRunLength(std::int32_t seconds, qint64 size, const RunFileLayout& layout) {
    RunFileResult r;
    r.seconds = seconds;
    r.size = size;
    if (!CountFits(seconds)) {
        r.status = RunFileStatus::CountOutOfRange;
    } else if (size < static_cast<qint64>(layout.headerSize) +
                          static_cast<qint64>(layout.secondSize) * seconds) {
        // A longer file is read as announced: earlier writers never
        // shortened a file they wrote over.
        r.status = RunFileStatus::EndsEarly;
    }
    return r;
}

// Worded for either run file version through its layout. The path is resolved as Open resolves it,
// so the message names the file that was tried.
QString RunFileReadText(const RunFileResult& result, const QString& folder, const QString& name,
                        const RunFileLayout& layout) {
    const QString path = FilePaths::WithExtensionOnDisk(folder + name, layout.ext);
    auto cannotRead = [&](const QString& why) {
        return QStringLiteral("The %1 \"%2\" cannot be read: %3.").arg(layout.kind, path, why);
    };
    switch (result.status) {
    case RunFileStatus::Ok: return QString();
    case RunFileStatus::BadName:
        // The name is checked again against the capacity kept in the result (0 for reads), so the
        // message gives the actual reason.
        return FilePaths::NameCheckText(FilePaths::CheckName(name, result.nameCapacity), name);
    case RunFileStatus::Missing: return QStringLiteral("Missing Run File: ") + name;
    case RunFileStatus::Unreadable: return cannotRead(result.systemReason);
    case RunFileStatus::ShorterThanHeader:
        return cannotRead(QStringLiteral("it is %1 bytes long, shorter than its header (%2 bytes)")
                              .arg(result.size)
                              .arg(layout.headerSize));
    case RunFileStatus::HeaderUnreadable:
        return cannotRead(
            QStringLiteral("its header could not be read (%1)").arg(result.systemReason));
    case RunFileStatus::CountOutOfRange:
        return cannotRead(QStringLiteral("it announces %1 seconds of data; a run holds 0 to %2")
                              .arg(result.seconds)
                              .arg(kMaxRunSeconds));
    case RunFileStatus::EndsEarly:
        return cannotRead(
            QStringLiteral("it announces %1 seconds of data but ends after %2 of them")
                .arg(result.seconds)
                .arg((result.size - static_cast<qint64>(layout.headerSize)) /
                     static_cast<qint64>(layout.secondSize)));
    case RunFileStatus::DataUnreadable:
        return cannotRead(
            QStringLiteral("its data could not be read (%1)").arg(result.systemReason));
    // The write statuses are worded in RunFileStatusText, not here.
    default: return QString();
    }
}

bool ShowRunFileProblem(const RunFileResult& result, const QString& text) {
    // A missing file gets a plain box; every other problem gets the exclamation icon.
    if (result.status == RunFileStatus::Missing)
        Prompts::MsgBox(text, Prompts::Buttons::OK);
    else
        Prompts::MsgBox(text, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
    // Always false, so a reader can return it as its own failure.
    return false;
}

// ---- the run file ------------------------------------------------------------

QString RunFileStatusText(const RunFileResult& result, const QString& folder, const QString& name) {
    const QString path = RunFilePath(folder, name);
    switch (result.status) {
    case RunFileStatus::SecondsOutOfRange:
        return QStringLiteral("The run \"%1\" was not saved: it has %2 seconds of data; a run "
                              "holds 0 to %3.")
            .arg(name)
            .arg(result.seconds)
            .arg(kMaxRunSeconds);
    case RunFileStatus::SecondsMissing:
        return QStringLiteral("The run \"%1\" was not saved: it announces %2 seconds but "
                              "holds fewer.")
            .arg(name)
            .arg(result.seconds);
    case RunFileStatus::NotSaved:
        return QStringLiteral("The run file \"%1\" was not saved: %2.")
            .arg(path, result.systemReason);
    case RunFileStatus::NotDeleted:
        return QStringLiteral("The run file \"%1\" could not be deleted: %2.")
            .arg(path, result.systemReason);
    case RunFileStatus::NameTaken:
        // Names the path with the lowercase extension, which is the path WriteNewRunFile tried to
        // create.
        return QStringLiteral("The run \"%1\" was not saved: \"%2\" already exists.")
            .arg(name, folder + name + kRunFileExt);
    // Every reading status is worded as for this version's layout.
    default: return RunFileReadText(result, folder, name, Layout());
    }
}

RunFileResult ReadRunFileSilently(RunHeader& rec, const QString& folder, const QString& name,
                                  bool loadData) {
    RunFileInput in;
    // Open fails on a bad or missing name, an unopenable file, or a header that is short or
    // unreadable.
    RunFileResult r = in.Open(folder, name, Layout());
    if (!r) return r;
    RunHeader header;
    // Parsed before ReadData reuses buf, as Open requires.
    header.Read(in.buf.data());
    // Checked even when only the header is wanted, so a file cut short fails either way.
    r = CheckRunLength(header.SampleCount, in.size, Layout());
    if (!r) return r;

    std::vector<std::int16_t> pulses;
    std::vector<RunSampleRecord> samples;
    if (loadData) {
        // SampleCount is known to be 0 to 32767 here, so at most 48 × 32767 = 1,572,816 bytes are
        // read.
        r = in.ReadData(kRunSecondSize * static_cast<std::size_t>(header.SampleCount));
        if (!r) return r;
        TakeSeconds(in.buf.data(), header.SampleCount, pulses, samples);
    }
    // rec and the arrays are touched only here, so any earlier failure leaves memory as it was.
    return Commit(rec, header, name, loadData, pulses, samples);
}

RunFileResult ParseRunFile(const QByteArray& bytes, RunHeader& rec, const QString& name,
                           bool loadData) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    // The same first check Open makes on a file, with the same status and size.
    if (size < static_cast<qint64>(RunHeader::kSize)) {
        RunFileResult r = Status(RunFileStatus::ShorterThanHeader);
        r.size = size;
        return r;
    }
    RunHeader header;
    header.Read(p);
    const RunFileResult r = CheckRunLength(header.SampleCount, size, Layout());
    if (!r) return r;

    std::vector<std::int16_t> pulses;
    std::vector<RunSampleRecord> samples;
    // No read step is needed: CheckRunLength has already shown that the bytes hold every announced
    // second.
    if (loadData) TakeSeconds(p + RunHeader::kSize, header.SampleCount, pulses, samples);
    return Commit(rec, header, name, loadData, pulses, samples);
}

// A silent read, then the message for whatever failed; the return is false exactly when a message
// was shown.
bool ReadRunFile(RunHeader& rec, const QString& folder, const QString& name, bool loadData) {
    const RunFileResult r = ReadRunFileSilently(rec, folder, name, loadData);
    if (r) return true;
    return ShowRunFileProblem(r, RunFileStatusText(r, folder, name));
}

QByteArray BuildRunFile(const RunHeader& header, const std::vector<std::int16_t>& pulses,
                        const std::vector<RunSampleRecord>& samples) {
    // The header's count alone decides how many seconds are written. Both vectors must reach index
    // SampleCount.
    const std::int32_t seconds = header.SampleCount;
    // Zero-filled to the full length. With a negative count only the header is written, because
    // the loop never runs.
    QByteArray bytes(static_cast<qsizetype>(RunFileSize(seconds)), '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    header.Write(p);
    p += RunHeader::kSize;
    for (std::int32_t i = 1; i <= seconds; ++i, p += kRunSecondSize) {
        RecordCodec::PutI16(p, pulses[static_cast<std::size_t>(i)]);
        samples[static_cast<std::size_t>(i)].Write(p + 2);
    }
    return bytes;
}

RunHeader StoredHeader(const RunHeader& run, const QString& name) {
    // A copy of the run's header; only Version and RunName differ from run.
    RunHeader header = run;
    header.Version = 1;
    header.RunName.Assign(name);
    return header;
}

namespace {

// Why CurRun cannot be written under `name`: a name a run file may not have,
// or seconds the file cannot hold or the arrays do not have; Ok otherwise.
RunFileResult RefusalToWrite(const QString& name) {
    // 80 characters is what a study entry's RunFileName holds. The capacity is kept so the message
    // can say so.
    if (!FilePaths::CheckName(name, kRunNameCapacity).ok()) {
        RunFileResult r = Status(RunFileStatus::BadName);
        r.nameCapacity = kRunNameCapacity;
        return r;
    }
    RunFileResult refused;
    refused.seconds = CurRun.SampleCount;
    if (!CountFits(CurRun.SampleCount)) {
        refused.status = RunFileStatus::SecondsOutOfRange;
        return refused;
    }
    const auto need = static_cast<std::size_t>(CurRun.SampleCount) + 1;
    // A 0-second run needs no arrays. Otherwise both need index SampleCount; for example,
    // SampleCount 5 needs at least 6 elements each.
    if (CurRun.SampleCount > 0 && (RunPulses.size() < need || RunSamples.size() < need)) {
        refused.status = RunFileStatus::SecondsMissing;
        return refused;
    }
    return {};
}

}  // namespace

RunFileResult WriteRunFile(const QString& folder, const QString& name, FilePaths::SaveBatch* batch) {
    // A refused run builds no bytes and touches no file.
    if (RunFileResult refused = RefusalToWrite(name); !refused) return refused;
    // A run copied as "x.RD2" is replaced in place, never joined by "x.rd2".
    const QString path = RunFilePath(folder, name);

    const RunHeader header = StoredHeader(CurRun, name);
    const QByteArray bytes = BuildRunFile(header, RunPulses, RunSamples);
    // With a batch the bytes are handed to it; otherwise they are written atomically now.
    const FilePaths::WriteResult written =
        batch ? batch->Add(path, bytes) : FilePaths::WriteFileAtomically(path, bytes);
    if (!written) {
        RunFileResult r = Status(RunFileStatus::NotSaved);
        r.systemReason = FilePaths::WriteResultText(written);
        return r;
    }

    // CurRun changes only after a successful write or hand-off, and only in the two fields
    // StoredHeader sets.
    CurRun.Version = header.Version;
    CurRun.RunName = header.RunName;
    return {};
}

RunFileResult WriteNewRunFile(const QString& folder, QString& name, NextRunNameRule next,
                              FilePaths::SaveBatch* batch) {
    if (RunFileResult refused = RefusalToWrite(name); !refused) return refused;

    const RunHeader header = StoredHeader(CurRun, name);
    const QByteArray bytes = BuildRunFile(header, RunPulses, RunSamples);
    // The lowercase spelling is built directly, because a new run must not take over an existing
    // file in another case.
    const QString path = folder + name + kRunFileExt;
    // A name taken meanwhile: the rule's next name that a run file may
    // have, and the header that names it.
    FilePaths::SaveBatch::NextNameRule nextFile;
    // Without next, nextFile stays empty.
    if (next) {
        const qsizetype stem = folder.size();
        nextFile = [folder, stem, header, next](const QString& taken)
            -> std::optional<FilePaths::SaveBatch::NextName> {
            // Strips the folder and the 4-character extension from the taken path. For example,
            // folder "/r/" and "/r/Run 3.rd2" give "Run 3".
            QString candidate = taken.mid(stem).chopped(kRunFileExt.size());
            // Names the check rejects are passed over; an empty name ends the rule.
            do {
                candidate = next(candidate);
            } while (!candidate.isEmpty() && !FilePaths::CheckName(candidate, kRunNameCapacity).ok());
            if (candidate.isEmpty()) return std::nullopt;
            // Only the header is rebuilt for the new name, from the captured header with RunName
            // set to candidate.
            QByteArray head(static_cast<qsizetype>(RunHeader::kSize), '\0');
            StoredHeader(header, candidate).Write(reinterpret_cast<unsigned char*>(head.data()));
            return FilePaths::SaveBatch::NextName{folder + candidate + kRunFileExt, head};
        };
    }

    // placed starts as the path tried. With a batch it is never changed, so gotName is the given
    // name.
    QString placed = path;
    const FilePaths::WriteResult written =
        batch ? batch->AddNew(path, bytes, std::move(nextFile))
              : FilePaths::WriteNewFile(path, bytes, std::move(nextFile), &placed);
    const QString gotName = placed.mid(folder.size()).chopped(kRunFileExt.size());
    if (!written) {
        // EEXIST means every name tried was taken: NameTaken.
        const bool taken = written.status == FilePaths::WriteStatus::SystemError &&
                           written.systemError == EEXIST;
        RunFileResult r = Status(taken ? RunFileStatus::NameTaken : RunFileStatus::NotSaved);
        r.systemReason = FilePaths::WriteResultText(written);
        // On NameTaken name stays as given; on other failures it becomes the name whose file
        // failed.
        if (!taken) name = gotName;  // the name whose file could not be saved
        return r;
    }
    name = gotName;
    CurRun.Version = header.Version;
    // Set through StoredHeader, so CurRun's RunName is assigned exactly as the written header's
    // was.
    CurRun.RunName = StoredHeader(header, name).RunName;
    return {};
}

RunFileResult DeleteRunFile(const QString& folder, const QString& name) {
    // Checked without a capacity, so a run with a name too long to be written can still be
    // deleted.
    if (!FilePaths::CheckName(name).ok()) return Status(RunFileStatus::BadName);
    const QString path = RunFilePath(folder, name);
    // Nothing to delete counts as done.
    if (!FileExists(path)) return {};
    QFile file(path);
    // A failed removal keeps the system's reason; the file is still there.
    if (!file.remove()) {
        RunFileResult r = Status(RunFileStatus::NotDeleted);
        r.systemReason = file.errorString();
        return r;
    }
    return {};
}

}  // namespace modMain
