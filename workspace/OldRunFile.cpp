// Version-1 run files: reading their header at its own offsets, and turning
// one into an ordinary run file with the old file kept as ".rdx".

#include "workspace/OldRunFile.h"

#include "platform/FilePaths.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"
#include "workspace/RunFileInput.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

using namespace RecordCodec;

void RunHeaderV1::Read(const unsigned char* p) {
    Version = GetI16(p + 0);
    RunName.Read(p + 2);
    RunDate = GetF64(p + 34);
    RunTime = GetF64(p + 42);
    SampleCount = GetI32(p + 50);
    Reserved1.Read(p + 54);
    CountNumber = GetI16(p + 60);
    RunNumber = GetI16(p + 62);
    SiteCode.Read(p + 64);
    CalConstant = GetI16(p + 96);
    Reserved2 = GetI16(p + 98);
    Reserved3 = GetI16(p + 100);
    BeforeOrAfter = GetI16(p + 102);
    RunType = GetI16(p + 104);
    Length = GetI32(p + 106);
    Duration = GetI16(p + 110);
    NumberOfSections = GetI16(p + 112);
    Reserved4 = GetI32(p + 114);
    Reserved5.Read(p + 118);
    DelayEventCount = GetI16(p + 126);
    for (int k = 1; k <= 32; ++k) {
        DelayKeyName[k].Read(p + 128 + 32 * (k - 1));
        DelayKeyUsed[k] = GetI16(p + 1152 + 2 * (k - 1));
        DelayEventPos[k] = GetI32(p + 1216 + 4 * (k - 1));
        DelayEventKey[k] = GetI16(p + 1344 + 2 * (k - 1));
    }
    for (int k = 1; k <= 64; ++k) {
        NodeName[k].Read(p + 1408 + 32 * (k - 1));
        NodeDist[k] = GetI32(p + 3456 + 4 * (k - 1));
    }
    Notes.Read(p + 3712);
}

void RunHeaderV1::CopyInto(RunHeader& rec) const {
    rec.RunDate = RunDate;
    rec.RunTime = RunTime;
    rec.SampleCount = SampleCount;
    rec.CountNumber = CountNumber;
    rec.RunNumber = RunNumber;
    rec.SiteCode = SiteCode;
    rec.CalConstant = CalConstant;
    rec.Reserved2 = Reserved2;
    rec.Reserved3 = Reserved3;
    rec.BeforeOrAfter = BeforeOrAfter;
    rec.RunType = RunType;
    rec.Length = Length;
    rec.Duration = Duration;
    rec.NumberOfSections = NumberOfSections;
    rec.Reserved4 = Reserved4;
    rec.DelayEventCount = DelayEventCount;
    for (int k = 1; k <= 32; ++k) {
        rec.DelayKeyName[k] = DelayKeyName[k];
        rec.DelayKeyUsed[k] = DelayKeyUsed[k];
        rec.DelayEventPos[k] = DelayEventPos[k];
        rec.DelayEventKey[k] = DelayEventKey[k];
    }
    for (int k = 1; k <= 64; ++k) {
        rec.NodeName[k] = NodeName[k];
        rec.NodeDist[k] = NodeDist[k];
    }
    rec.Notes = Notes;
}

namespace modMain {

namespace {

const RunFileLayout& Layout() {
    static const RunFileLayout layout{QStringLiteral("version 1 run file"), kOldRunFileExt,
                                      RunHeaderV1::kSize, 2};
    return layout;
}

// The pulse words after the header, into a fresh array.
std::vector<std::int16_t> TakePulses(const unsigned char* p, std::int32_t seconds) {
    std::vector<std::int16_t> pulses(static_cast<std::size_t>(seconds) + 1, 0);
    for (std::int32_t i = 1; i <= seconds; ++i)
        pulses[static_cast<std::size_t>(i)] = GetI16(p + 2 * static_cast<std::size_t>(i - 1));
    return pulses;
}

// Everything was read: fill the record, leaving the fields version 1 does
// not have as they were.
RunHeader Filled(const RunHeader& rec, const RunHeaderV1& old, const QString& name) {
    RunHeader header = rec;
    old.CopyInto(header);
    header.Version = 2;
    header.RunName.Assign(name);
    header.Reserved5 = 0;
    return header;
}

// The header of a whole file in memory, checked as a file's is.
RunFileResult ParseHeader(const QByteArray& bytes, RunHeaderV1& old) {
    const qint64 size = bytes.size();
    if (size < static_cast<qint64>(RunHeaderV1::kSize)) {
        RunFileResult r;
        r.status = RunFileStatus::ShorterThanHeader;
        r.size = size;
        return r;
    }
    old.Read(reinterpret_cast<const unsigned char*>(bytes.constData()));
    return CheckRunLength(old.SampleCount, size, Layout());
}

}  // namespace

QString OldRunFileStatusText(const RunFileResult& result, const QString& folder,
                             const QString& name) {
    return RunFileReadText(result, folder, name, Layout());
}

RunFileResult ReadOldRunFileSilently(RunHeader& rec, const QString& folder, const QString& name,
                                     bool loadData) {
    RunFileInput in;
    RunFileResult r = in.Open(folder, name, Layout());
    if (!r) return r;
    RunHeaderV1 old;
    old.Read(in.buf.data());
    r = CheckRunLength(old.SampleCount, in.size, Layout());
    if (!r) return r;

    std::vector<std::int16_t> pulses;
    if (loadData) {
        r = in.ReadData(2 * static_cast<std::size_t>(old.SampleCount));
        if (!r) return r;
        pulses = TakePulses(in.buf.data(), old.SampleCount);
    }
    rec = Filled(rec, old, name);
    if (loadData) {
        RunPulses = std::move(pulses);
        RunSamples.assign(static_cast<std::size_t>(old.SampleCount) + 1, RunSampleRecord{});
    }
    return {};
}

RunFileResult ParseOldRunFile(const QByteArray& bytes, RunHeader& rec, const QString& name,
                              bool loadData) {
    RunHeaderV1 old;
    const RunFileResult r = ParseHeader(bytes, old);
    if (!r) return r;
    rec = Filled(rec, old, name);
    if (loadData) {
        RunPulses = TakePulses(reinterpret_cast<const unsigned char*>(bytes.constData()) +
                                   RunHeaderV1::kSize,
                               old.SampleCount);
        RunSamples.assign(static_cast<std::size_t>(old.SampleCount) + 1, RunSampleRecord{});
    }
    return r;
}

bool ReadOldRunFile(RunHeader& rec, const QString& folder, const QString& name, bool loadData) {
    const RunFileResult r = ReadOldRunFileSilently(rec, folder, name, loadData);
    if (r) return true;
    return ShowRunFileProblem(r, OldRunFileStatusText(r, folder, name));
}

RunFileResult ConvertOldRunBytes(const QByteArray& rdf, const QString& name, QByteArray& rd2) {
    RunHeaderV1 old;
    const RunFileResult r = ParseHeader(rdf, old);
    if (!r) return r;
    // As the conversion does: an empty header filled from the old one, then
    // written as every run is.
    const std::vector<std::int16_t> pulses =
        TakePulses(reinterpret_cast<const unsigned char*>(rdf.constData()) + RunHeaderV1::kSize,
                   old.SampleCount);
    rd2 = BuildRunFile(StoredHeader(Filled(EmptyRun, old, name), name), pulses,
                       std::vector<RunSampleRecord>(pulses.size(), RunSampleRecord{}));
    return r;
}

namespace {
// Whether the one run file of the name in the folder is "<name>.rd2" itself,
// a plain file holding exactly what WriteRunFile writes for the run in
// memory (`header`, RunPulses, RunSamples) under a name it accepts.
bool OnlyRunFileHolds(const QString& folder, const QString& name, const RunHeader& header) {
    if (!FilePaths::CheckName(name, kRunNameCapacity).ok() ||
        FilePaths::EntriesWithExtension(folder, name, kRunFileExt) != QStringList{name + kRunFileExt})
        return false;
    const QString path = folder + name + kRunFileExt;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() ||
        info.size() != static_cast<qint64>(RunFileSize(header.SampleCount)))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) &&
           file.readAll() == BuildRunFile(header, RunPulses, RunSamples);
}
}  // namespace

ConvertOutcome ConvertOldRunFileSilently(RunHeader& rec, const QString& folder,
                                         const QString& name) {
    // Keep the run in memory so that a failure leaves it as it was.
    const RunHeader savedRun = CurRun;
    const RunHeader savedRec = rec;
    std::vector<std::int16_t> savedPulses = RunPulses;
    std::vector<RunSampleRecord> savedSamples = RunSamples;
    auto restore = [&] {
        CurRun = savedRun;
        rec = savedRec;
        RunPulses = std::move(savedPulses);
        RunSamples = std::move(savedSamples);
    };
    ConvertOutcome out;

    // A converted run is a new run: it starts from an empty header, so no
    // bytes of the run read before it reach the new file.
    RunHeader built = EmptyRun;
    out.file = ReadOldRunFileSilently(built, folder, name, true);
    if (!out.file) {
        restore();
        out.status = ConvertResult::ReadFailed;
        return out;
    }

    // A run copied from elsewhere may be spelt "x.RDF"; no converted run is
    // ever written beside an "x.RD2" nor an old one kept beside an "x.RDX".
    const QString oldPath = FilePaths::WithExtensionOnDisk(folder + name, kOldRunFileExt);
    const QString newPath = folder + name + kRunFileExt;
    const QString keptPath = folder + name + kConvertedRunFileExt;
    // A conversion stopped between writing the ".rd2" and renaming the
    // ".rdf" (the program killed, the power cut) leaves both files whole. A
    // ".rd2" that holds exactly what this conversion writes is that one: the
    // conversion goes on from there. Any other is left as it is.
    const RunHeader stored = StoredHeader(built, name);
    const bool leftOver = OnlyRunFileHolds(folder, name, stored);
    for (const QString& ext : {kRunFileExt, kConvertedRunFileExt}) {
        if (leftOver && ext == kRunFileExt) continue;
        const QStringList taken = FilePaths::EntriesWithExtension(folder, name, ext);
        if (!taken.isEmpty()) {
            restore();
            out.status = ConvertResult::TargetExists;
            out.target = folder + taken.front();
            return out;
        }
    }

    CurRun = built;
    if (leftOver) {
        CurRun = stored;  // as the writer leaves it
    } else {
        // A new file: a ".rd2" that another copy of the program made since
        // the look above is never replaced; it is refused as one found then.
        QString written = name;
        out.file = WriteNewRunFile(folder, written);
        if (out.file.status == RunFileStatus::NameTaken) {
            restore();
            out.file = {};
            out.status = ConvertResult::TargetExists;
            out.target = newPath;
            return out;
        }
        if (!out.file) {
            restore();
            out.status = ConvertResult::WriteFailed;
            return out;
        }
    }

    QFile old(oldPath);
    if (!old.rename(keptPath)) {
        // Another conversion of the run that went on from this one's ".rd2"
        // may have kept the old file meanwhile: then the run is converted.
        if (!FilePaths::EntryExists(oldPath) && OnlyRunFileHolds(folder, name, stored) &&
            QFileInfo(keptPath).isFile()) {
            if (&rec != &CurRun) rec = CurRun;
            return out;
        }
        out.systemReason = old.errorString();
        // Undo the half-done conversion: the run stays a version-1 run. A
        // ".rd2" found there is left as it was found.
        if (!leftOver) QFile::remove(newPath);
        restore();
        out.status = ConvertResult::RenameFailed;
        return out;
    }

    if (&rec != &CurRun) rec = CurRun;
    return out;
}

ConvertOutcome ConvertOldRunFile(RunHeader& rec, const QString& folder, const QString& name) {
    const ConvertOutcome out = ConvertOldRunFileSilently(rec, folder, name);
    if (out.status == ConvertResult::ReadFailed)
        ShowRunFileProblem(out.file, OldRunFileStatusText(out.file, folder, name));
    return out;
}

QString ConvertOutcomeText(const ConvertOutcome& outcome, const QString& folder,
                           const QString& name) {
    switch (outcome.status) {
    case ConvertResult::Converted: return QString();
    case ConvertResult::ReadFailed: return OldRunFileStatusText(outcome.file, folder, name);
    case ConvertResult::TargetExists:
        return QStringLiteral("Ver 1 run file %1 was not converted: the file \"%2\" "
                              "already exists. Both files were left as they are.")
            .arg(name, outcome.target);
    case ConvertResult::WriteFailed:
        return QStringLiteral("Ver 1 run file %1 was not converted. %2")
            .arg(name, RunFileStatusText(outcome.file, folder, name));
    case ConvertResult::RenameFailed:
        return QStringLiteral("Ver 1 run file %1 was not converted: \"%2\" could not be "
                              "renamed to \"%3\" (%4).")
            .arg(name, FilePaths::WithExtensionOnDisk(folder + name, kOldRunFileExt),
                 folder + name + kConvertedRunFileExt,
                 outcome.systemReason);
    }
    return QString();
}

}  // namespace modMain
