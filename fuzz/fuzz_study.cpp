// Feeds arbitrary bytes to the study file reader: the whole load and the
// summary the study chooser lists. A study it accepts must save back to the
// bytes it was read from (up to the announced length).
//
// Input: 1 selector byte (even: load, odd: summary), then the ".ld2" bytes.

#include "fuzz/FuzzSupport.h"
#include "workspace/ModMain.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Prompts::ScriptedPrompts prompts;
    FuzzSupport::EmptyFolder();
    FuzzSupport::Write(QStringLiteral("s.ld2"), reinterpret_cast<const char*>(data + 1), size - 1);
    const QString& folder = FuzzSupport::Folder();
    modMain::ResetState();
    if (data[0] & 1) {
        StudyHeader header;
        std::vector<QString> names;
        if (modMain::ReadStudySummary(folder, QStringLiteral("s"), header, names) &&
            names.size() != static_cast<std::size_t>(header.NumRuns) + 1)
            __builtin_trap();
        return 0;
    }
    if (!modMain::LoadStudy(folder, QStringLiteral("s"))) return 0;
    const int n = modMain::Study.NumRuns;
    if (n < 0 || modMain::StudyRuns.size() != static_cast<std::size_t>(n) + 1 ||
        modMain::StudyRunNames.size() != modMain::StudyRuns.size())
        __builtin_trap();
    if (!modMain::SaveStudy(folder, QStringLiteral("t"))) __builtin_trap();
    QFile back(folder + QStringLiteral("t.ld2"));
    if (!back.open(QIODevice::ReadOnly)) __builtin_trap();
    const QByteArray saved = back.readAll();
    const QByteArray read = FuzzSupport::Bytes(data + 1, size - 1).left(saved.size());
    // Version is written as 1 (the first two bytes); the rest comes back as read.
    if (saved.size() != read.size() || saved.mid(2) != read.mid(2)) __builtin_trap();
    return 0;
}
