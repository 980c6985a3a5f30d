// Version-1 run files: reading their header at its own offsets, and turning
// one into an ordinary run file with the old file kept as ".rdx".

#include "workspace/OldRunFile.h"

#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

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

QString g_lastError;

bool Fail(const QString& why) {
    g_lastError = why;
    return false;
}

ConvertResult Fail(ConvertResult result, const QString& why) {
    g_lastError = why;
    return result;
}

// Any entry of that name, a folder or a dangling link included, blocks it.
bool Occupied(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

}  // namespace

QString OldRunFileError() { return g_lastError; }

bool ReadOldRunFile(RunHeader& rec, const QString& folder, const QString& name, bool loadData) {
    RunFileOpener in;
    if (!in.Open(folder, name, kOldRunFileExt, RunHeaderV1::kSize,
                 QStringLiteral("version 1 run file")))
        return Fail(in.error);
    auto refuse = [&](const QString& why) { in.Refuse(why); return Fail(in.error); };
    const qint64 size = in.size;
    std::vector<unsigned char>& buf = in.buf;

    RunHeaderV1 old;
    old.Read(buf.data());
    const std::int32_t seconds = old.SampleCount;
    if (seconds < 0 || seconds > kMaxRunSeconds)
        return refuse(QStringLiteral("it announces %1 seconds of data; a run holds 0 to %2")
                          .arg(seconds)
                          .arg(kMaxRunSeconds));
    const qint64 dataSize = 2 * static_cast<qint64>(seconds);
    if (size < static_cast<qint64>(RunHeaderV1::kSize) + dataSize)
        return refuse(QStringLiteral("it announces %1 seconds of data but ends after %2 of them")
                          .arg(seconds)
                          .arg((size - static_cast<qint64>(RunHeaderV1::kSize)) / 2));

    std::vector<std::int16_t> pulses;
    if (loadData) {
        if (!in.ReadData(static_cast<std::size_t>(dataSize))) return Fail(in.error);
        pulses.assign(static_cast<std::size_t>(seconds) + 1, 0);
        for (std::int32_t i = 1; i <= seconds; ++i)
            pulses[static_cast<std::size_t>(i)] =
                GetI16(buf.data() + 2 * static_cast<std::size_t>(i - 1));
    }

    // Everything was read: fill the record, leaving the fields version 1
    // does not have as they were.
    RunHeader header = rec;
    old.CopyInto(header);
    header.Version = 2;
    header.RunName.Assign(name);
    header.Reserved5 = 0;
    rec = header;
    if (loadData) {
        RunPulses = std::move(pulses);
        RunSamples.assign(static_cast<std::size_t>(seconds) + 1, RunSampleRecord{});
    }
    g_lastError.clear();
    return true;
}

ConvertResult ConvertOldRunFile(RunHeader& rec, const QString& folder, const QString& name) {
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

    // A converted run is a new run: it starts from an empty header, so no
    // bytes of the run read before it reach the new file.
    RunHeader built = EmptyRun;
    if (!ReadOldRunFile(built, folder, name, true)) {
        restore();
        return ConvertResult::ReadFailed;
    }

    const QString oldPath = folder + name + kOldRunFileExt;
    const QString newPath = folder + name + kRunFileExt;
    const QString keptPath = folder + name + kConvertedRunFileExt;
    for (const QString& target : {newPath, keptPath}) {
        if (Occupied(target)) {
            restore();
            return Fail(ConvertResult::TargetExists,
                        QStringLiteral("Ver 1 run file %1 was not converted: the file \"%2\" "
                                       "already exists. Both files were left as they are.")
                            .arg(name, target));
        }
    }

    CurRun = built;
    if (!WriteRunFile(folder, name)) {
        const QString why = RunFileError();
        restore();
        return Fail(ConvertResult::WriteFailed,
                    QStringLiteral("Ver 1 run file %1 was not converted. %2").arg(name, why));
    }

    QFile old(oldPath);
    if (!old.rename(keptPath)) {
        const QString why = old.errorString();
        // Undo the half-done conversion: the run stays a version-1 run.
        QFile::remove(newPath);
        restore();
        return Fail(ConvertResult::RenameFailed,
                    QStringLiteral("Ver 1 run file %1 was not converted: \"%2\" could not be "
                                   "renamed to \"%3\" (%4).")
                        .arg(name, oldPath, keptPath, why));
    }

    if (&rec != &CurRun) rec = CurRun;
    g_lastError.clear();
    return ConvertResult::Converted;
}

}  // namespace modMain
