#pragma once
// Where the settings file lives, and the check a window makes before it
// accepts a folder for the settings. LoadPreferences and SavePreferences
// are declared in ModMain.h.

#include <QString>

namespace modMain {

inline const QString kSettingsFileName = QStringLiteral("Korvane.bin");

// The settings file LoadPreferences reads: the one SavePreferences writes
// when it exists, otherwise the other place's. Empty when there is none.
QString SettingsFileToRead();
// The settings file SavePreferences writes: in the program's folder, or in
// the user's configuration folder when the program's folder is not writable.
QString SettingsFileToWrite();

// Whether a settings folder field (80 bytes, Windows-1252) can hold the
// folder as it will be stored (with its trailing '/'). When it cannot, the
// user is told why and the answer is false.
bool CheckSettingsFolder(const QString& folder);

}  // namespace modMain
