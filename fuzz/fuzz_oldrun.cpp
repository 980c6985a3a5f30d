// Feeds arbitrary bytes to the version-1 run file reader (header only and
// whole) and to the conversion into an ordinary run file, then reads the
// converted run back: what the conversion writes must read back whole, as
// the run the reader built.
//
// Input: 1 selector byte (0-1: read header only, read whole; else convert),
// then the ".rdf" file's bytes.

#include "fuzz/FuzzSupport.h"
#include "workspace/ModMain.h"
#include "workspace/OldRunFile.h"
#include "workspace/RunFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t selector = data[0] % 3;
    Prompts::ScriptedPrompts prompts;
    const QByteArray bytes = FuzzSupport::Bytes(data + 1, size - 1);
    const QString name = QStringLiteral("r");

    modMain::ResetState();
    RunHeader rec;
    if (selector < 2) {
        const modMain::RunFileResult read =
            modMain::ParseOldRunFile(bytes, rec, name, selector == 1);
        if (read && selector == 1 &&
            modMain::RunPulses.size() != static_cast<std::size_t>(rec.SampleCount) + 1)
            __builtin_trap();
        if (!read && modMain::OldRunFileStatusText(read, QStringLiteral("/fuzz/"), name).isEmpty())
            __builtin_trap();
        return 0;
    }

    QByteArray rd2;
    const modMain::RunFileResult converted = modMain::ConvertOldRunBytes(bytes, name, rd2);
    if (!converted) {
        if (!rd2.isEmpty() ||
            modMain::OldRunFileStatusText(converted, QStringLiteral("/fuzz/"), name).isEmpty())
            __builtin_trap();
        return 0;
    }
    RunHeader old = modMain::EmptyRun;
    if (!modMain::ParseOldRunFile(bytes, old, name, true)) __builtin_trap();
    const auto pulses = modMain::RunPulses;
    RunHeader back;
    if (!modMain::ParseRunFile(rd2, back, name, true)) __builtin_trap();
    if (rd2.size() != static_cast<qsizetype>(modMain::RunFileSize(old.SampleCount)) ||
        back.SampleCount != old.SampleCount || modMain::RunPulses != pulses)
        __builtin_trap();
    return 0;
}
