// The run file: one header, then one pulse word and one sample record per
// second. Reading goes into temporaries and replaces the run in memory only
// when the whole file was sound; writing is atomic (FilePaths::WriteFileAtomically), so a failed
// write leaves the old file whole and a rewritten file holds exactly the new
// run.

#include "workspace/RunFile.h"

#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"

#include <QFile>

#include <optional>
#include <vector>

namespace modMain {

namespace {

QString g_lastError;

bool Fail(const QString& why) {
    g_lastError = why;
    return false;
}

bool Succeed() {
    g_lastError.clear();
    return true;
}

bool CountFits(std::int32_t seconds) { return seconds >= 0 && seconds <= kMaxRunSeconds; }

}  // namespace

std::size_t RunFileSize(std::int32_t seconds) {
    return RunHeader::kSize + kRunSecondSize * static_cast<std::size_t>(seconds < 0 ? 0 : seconds);
}

QString RunFileError() { return g_lastError; }

bool RunFileOpener::Open(const QString& folder, const QString& name, const QString& ext,
                         std::size_t headerSize, const QString& kind) {
    kind_ = kind;
    // The name usually comes from a study file: it must not lead out of its folder.
    const FilePaths::NameCheck check = FilePaths::CheckName(name);
    if (!check.ok()) {
        error = FilePaths::NameCheckText(check, name);
        Prompts::MsgBox(error, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
        return false;
    }
    path = folder + name + ext;

    if (!FileExists(path)) {
        error = QStringLiteral("Missing Run File: ") + name;
        Prompts::MsgBox(error, Prompts::Buttons::OK);
        return false;
    }

    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) return Refuse(file.errorString());

    size = file.size();
    if (size < static_cast<qint64>(headerSize))
        return Refuse(QStringLiteral("it is %1 bytes long, shorter than its header (%2 bytes)")
                          .arg(size)
                          .arg(headerSize));
    buf.resize(headerSize);
    if (file.read(reinterpret_cast<char*>(buf.data()), static_cast<qint64>(headerSize)) !=
        static_cast<qint64>(headerSize))
        return Refuse(QStringLiteral("its header could not be read (%1)").arg(file.errorString()));
    return true;
}

bool RunFileOpener::Refuse(const QString& why) {
    error = QStringLiteral("The %1 \"%2\" cannot be read: %3.").arg(kind_, path, why);
    Prompts::MsgBox(error, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
    return false;
}

bool RunFileOpener::ReadData(std::size_t bytes) {
    buf.resize(bytes);
    if (bytes > 0 && file.read(reinterpret_cast<char*>(buf.data()), static_cast<qint64>(bytes)) !=
                         static_cast<qint64>(bytes))
        return Refuse(QStringLiteral("its data could not be read (%1)").arg(file.errorString()));
    return true;
}

bool ReadRunFile(RunHeader& rec, const QString& folder, const QString& name, bool loadData) {
    RunFileOpener in;
    if (!in.Open(folder, name, kRunFileExt, RunHeader::kSize, QStringLiteral("run file")))
        return Fail(in.error);
    auto refuse = [&](const QString& why) { in.Refuse(why); return Fail(in.error); };
    const qint64 size = in.size;
    std::vector<unsigned char>& buf = in.buf;

    RunHeader header;
    header.Read(buf.data());
    const std::int32_t seconds = header.SampleCount;
    if (!CountFits(seconds))
        return refuse(QStringLiteral("it announces %1 seconds of data; a run holds 0 to %2")
                          .arg(seconds)
                          .arg(kMaxRunSeconds));
    // A longer file is read as announced: earlier writers never shortened
    // a file they wrote over.
    if (size < static_cast<qint64>(RunFileSize(seconds)))
        return refuse(QStringLiteral("it announces %1 seconds of data but ends after %2 of them")
                          .arg(seconds)
                          .arg((size - static_cast<qint64>(RunHeader::kSize)) /
                               static_cast<qint64>(kRunSecondSize)));

    std::vector<std::int16_t> pulses;
    std::vector<RunSampleRecord> samples;
    if (loadData) {
        if (!in.ReadData(kRunSecondSize * static_cast<std::size_t>(seconds)))
            return Fail(in.error);
        pulses.assign(static_cast<std::size_t>(seconds) + 1, 0);
        samples.assign(static_cast<std::size_t>(seconds) + 1, RunSampleRecord{});
        const unsigned char* p = buf.data();
        for (std::int32_t i = 1; i <= seconds; ++i, p += kRunSecondSize) {
            pulses[static_cast<std::size_t>(i)] = RecordCodec::GetI16(p);
            samples[static_cast<std::size_t>(i)].Read(p + 2);
        }
    }

    // Everything was read: replace the run in memory. The stored name gives
    // way to the file's own name.
    header.RunName.Assign(name);
    rec = header;
    if (loadData) {
        RunPulses = std::move(pulses);
        RunSamples = std::move(samples);
    }
    return Succeed();
}

bool WriteRunFile(const QString& folder, const QString& name) {
    const FilePaths::NameCheck check = FilePaths::CheckName(name, kRunNameCapacity);
    if (!check.ok()) return Fail(FilePaths::NameCheckText(check, name));
    const QString path = folder + name + kRunFileExt;

    const std::int32_t seconds = CurRun.SampleCount;
    if (!CountFits(seconds))
        return Fail(QStringLiteral("The run \"%1\" was not saved: it has %2 seconds of data; a run "
                                   "holds 0 to %3.")
                        .arg(name)
                        .arg(seconds)
                        .arg(kMaxRunSeconds));
    const auto need = static_cast<std::size_t>(seconds) + 1;
    if (seconds > 0 && (RunPulses.size() < need || RunSamples.size() < need))
        return Fail(QStringLiteral("The run \"%1\" was not saved: it announces %2 seconds but "
                                   "holds fewer.")
                        .arg(name)
                        .arg(seconds));

    RunHeader header = CurRun;
    header.Version = 1;
    header.RunName.Assign(name);

    std::vector<unsigned char> buf(RunFileSize(seconds), 0);
    header.Write(buf.data());
    unsigned char* p = buf.data() + RunHeader::kSize;
    for (std::int32_t i = 1; i <= seconds; ++i, p += kRunSecondSize) {
        RecordCodec::PutI16(p, RunPulses[static_cast<std::size_t>(i)]);
        RunSamples[static_cast<std::size_t>(i)].Write(p + 2);
    }

    auto failed = [&](const QString& why) {
        return Fail(QStringLiteral("The run file \"%1\" was not saved: %2.").arg(path, why));
    };
    const FilePaths::WriteResult written = FilePaths::WriteFileAtomically(
        path, QByteArray::fromRawData(reinterpret_cast<const char*>(buf.data()),
                                      static_cast<qsizetype>(buf.size())));
    if (!written) return failed(FilePaths::WriteResultText(written));

    CurRun.Version = header.Version;
    CurRun.RunName = header.RunName;
    return Succeed();
}

bool DeleteRunFile(const QString& folder, const QString& name) {
    const FilePaths::NameCheck check = FilePaths::CheckName(name);
    if (!check.ok()) return Fail(FilePaths::NameCheckText(check, name));
    const QString path = folder + name + kRunFileExt;
    // Nothing to delete counts as done.
    if (!FileExists(path)) return Succeed();
    QFile file(path);
    if (!file.remove())
        return Fail(QStringLiteral("The run file \"%1\" could not be deleted: %2.")
                        .arg(path, file.errorString()));
    return Succeed();
}

}  // namespace modMain
