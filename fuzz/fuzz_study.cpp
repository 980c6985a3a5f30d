// Feeds arbitrary bytes to the study file reader: the whole load and the
// summary the study chooser lists. The reader stays silent, and a study it
// accepts must build back into the bytes it was read from (up to the
// announced length).
//
// Input: 1 selector byte (even: load, odd: summary), then the ".ld2" bytes.

#include "fuzz/FuzzSupport.h"
#include "workspace/StudyFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Prompts::ScriptedPrompts prompts;
    const QByteArray bytes = FuzzSupport::Bytes(data + 1, size - 1);
    if (data[0] & 1) {
        StudyHeader header;
        std::vector<QString> names;
        if (modMain::ParseStudySummary(bytes, header, names) == modMain::StudyReadStatus::Ok &&
            names.size() != static_cast<std::size_t>(header.NumRuns) + 1)
            __builtin_trap();
        if (!prompts.log.empty()) __builtin_trap();
        return 0;
    }
    modMain::StudyImage study;
    const modMain::StudyReadStatus status = modMain::ParseStudyFile(bytes, study);
    if (!prompts.log.empty()) __builtin_trap();
    if (status != modMain::StudyReadStatus::Ok) return 0;
    const int n = study.header.NumRuns;
    if (n < 0 || study.entries.size() != static_cast<std::size_t>(n) + 1) __builtin_trap();
    const QByteArray built = modMain::BuildStudyFile(study.header, study.entries);
    if (built.isEmpty() || built != bytes.left(built.size())) __builtin_trap();
    return 0;
}
