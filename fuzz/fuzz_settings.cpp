// Feeds arbitrary bytes to the settings file reader, which stays silent,
// then builds the file back from the record it took and the bytes after
// it: the file must come back byte for byte.

#include "fuzz/FuzzSupport.h"
#include "workspace/Settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Prompts::ScriptedPrompts prompts;
    const QByteArray bytes = FuzzSupport::Bytes(data, size);
    PrefsRecord record;
    const modMain::SettingsReadStatus status = modMain::ParsePreferences(bytes, record);
    if (!prompts.log.empty()) __builtin_trap();
    const bool good = status == modMain::SettingsReadStatus::Ok;
    if (good != (size >= PrefsRecord::kSize)) __builtin_trap();
    if (!good) return 0;
    if (modMain::BuildSettingsFile(record, bytes.mid(PrefsRecord::kSize)) != bytes) __builtin_trap();
    return 0;
}
