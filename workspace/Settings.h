#pragma once
// The settings file: where it lives, its silent reader and writer's
// statuses, and the check a window makes before it accepts a folder for the
// settings. LoadPreferences and SavePreferences are declared in ModMain.h.

#include "platform/FilePaths.h"
#include "workspace/Records.h"

#include <QByteArray>
#include <QString>

namespace modMain {

inline const QString kSettingsFileName = QStringLiteral("Korvane.bin");

// The settings file LoadPreferences reads: the one SavePreferences writes
// when it exists, otherwise the other place's. Empty when there is none.
QString SettingsFileToRead();
// The settings file SavePreferences writes: in the program's folder, or in
// the user's configuration folder when the program's folder is not writable.
QString SettingsFileToWrite();

enum class SettingsReadStatus {
    Ok,
    Unreadable,  // the file could not be opened or read
    TooShort,    // shorter than the 878-byte record
};

// The record at the start of a settings file's bytes; whatever follows it
// is not looked at. On anything but Ok, `out` is left as it was.
[[nodiscard]] SettingsReadStatus ParsePreferences(const QByteArray& bytes, PrefsRecord& out);
// The same from the file at `path`, which is only read.
[[nodiscard]] SettingsReadStatus ReadPreferencesFile(const QString& path, PrefsRecord& out);
// Plain words for a status, naming the file (empty for Ok).
QString SettingsReadStatusText(SettingsReadStatus status, const QString& path);

// Which study fields a save writes: only when this window changed them,
// or in any case (the exit's most recent study, and the study open then).
enum class RecentStudy { IfChanged, Write };

// What a save writes when the file holds `fresh` (another copy of the
// program may have saved it since this window read it): `fresh`, with each
// field in which `mine` differs from `base` (this window's change) taken from
// `mine`; with RecentStudy::Write the last and current study group and name
// are taken from `mine` in any case.
PrefsRecord MergePreferences(const PrefsRecord& fresh, const PrefsRecord& base,
                             const PrefsRecord& mine, RecentStudy recent);

// The bytes of a settings file: the record, then `tail` as it is.
QByteArray BuildSettingsFile(const PrefsRecord& record, const QByteArray& tail);

enum class SettingsSaveStatus {
    Ok,
    TailUnreadable,  // the file to replace could not be read, so its tail cannot be kept
    FolderNotMade,   // the folder of the file could not be made
    WriteFailed,     // the file could not be written; `write` says why
};

struct SettingsSaveResult {
    SettingsSaveStatus status = SettingsSaveStatus::Ok;
    QString systemReason;          // for TailUnreadable: the system's words
    FilePaths::WriteResult write;  // for WriteFailed
    bool ok() const { return status == SettingsSaveStatus::Ok; }
    explicit operator bool() const { return ok(); }
};

// Why a save failed, in plain words (empty for Ok).
QString SettingsSaveText(const SettingsSaveResult& result);

// Whether a settings folder field (80 bytes, Windows-1252) can hold the
// folder as it will be stored (with its trailing '/'). When it cannot, the
// user is told why and the answer is false.
bool CheckSettingsFolder(const QString& folder);

}  // namespace modMain
