// Feeds arbitrary bytes to the settings file reader, then saves the
// settings it took: the record and everything after it must come back.

#include "fuzz/FuzzSupport.h"
#include "platform/Environment.h"
#include "workspace/ModMain.h"
#include "workspace/Settings.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Prompts::ScriptedPrompts prompts;
    FuzzSupport::EmptyFolder();
    const QString& folder = FuzzSupport::Folder();
    auto& env = Environment::Override();
    env.programFolder = folder;
    env.programFolderWritable = true;
    env.configFolder = folder + QStringLiteral("none/");
    env.workingFolder = folder;
    env.screenWidth = 1024;
    env.screenHeight = 768;
    FuzzSupport::Write(modMain::kSettingsFileName, reinterpret_cast<const char*>(data), size);

    modMain::ResetState();
    modMain::Prefs = PrefsRecord{};
    const bool good = modMain::LoadPreferences();
    if (good != (size >= PrefsRecord::kSize)) __builtin_trap();
    if (!good) return 0;
    if (!modMain::SavePreferences()) __builtin_trap();
    QFile back(folder + modMain::kSettingsFileName);
    if (!back.open(QIODevice::ReadOnly)) __builtin_trap();
    const QByteArray saved = back.readAll();
    const QByteArray read = FuzzSupport::Bytes(data, size);
    if (saved.size() != read.size() || saved.mid(PrefsRecord::kSize) != read.mid(PrefsRecord::kSize))
        __builtin_trap();
    return 0;
}
