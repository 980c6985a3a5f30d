// Feeds arbitrary bytes to the version-1 run file reader (header only and
// whole) and to the conversion into an ordinary run file, then reads the
// converted run back: what the conversion writes must read back whole.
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
    FuzzSupport::EmptyFolder();
    FuzzSupport::Write(QStringLiteral("r.rdf"), reinterpret_cast<const char*>(data + 1), size - 1);
    const QString& folder = FuzzSupport::Folder();
    const QString name = QStringLiteral("r");

    modMain::ResetState();
    RunHeader rec;
    if (selector < 2) {
        if (modMain::ReadOldRunFile(rec, folder, name, selector == 1) && selector == 1 &&
            modMain::RunPulses.size() != static_cast<std::size_t>(rec.SampleCount) + 1)
            __builtin_trap();
        return 0;
    }
    switch (modMain::ConvertOldRunFile(modMain::CurRun, folder, name)) {
    case modMain::ConvertResult::Converted: {
        const RunHeader converted = modMain::CurRun;
        const auto pulses = modMain::RunPulses;
        RunHeader back;
        if (!modMain::ReadRunFile(back, folder, name, true)) __builtin_trap();
        if (back.SampleCount != converted.SampleCount || modMain::RunPulses != pulses)
            __builtin_trap();
        break;
    }
    case modMain::ConvertResult::ReadFailed:
        if (modMain::OldRunFileError().isEmpty()) __builtin_trap();
        break;
    default:
        // Nothing else is in the folder: the target never exists and a
        // write into a private folder does not fail.
        __builtin_trap();
    }
    return 0;
}
