// The settings file "Korvane.bin": one 878-byte PrefsRecord, plus whatever
// the file holds after it, which is kept on every save.

#include "workspace/Settings.h"

#include "platform/Environment.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/RecordText.h"
#include "workspace/ModAPICode.h"
#include "workspace/ModMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <bit>
#include <cstdint>

namespace modMain {

namespace {

constexpr int kFolderField = 80;

QString ProgramSettingsFile() { return Environment::ProgramFolder() + kSettingsFileName; }
QString ConfigSettingsFile() { return Environment::ConfigFolder() + kSettingsFileName; }

// Moves a settings file that could not be read out of the way, to
// "Korvane.bin.bad" (or "Korvane.bin.bad.2", ... when that name is taken).
// Returns the name it was kept under, or "" when it had to stay where it is.
QString KeepBadFile(const QString& path) {
    for (int n = 1; n < 100; ++n) {
        const QString target =
            path + QStringLiteral(".bad") + (n == 1 ? QString() : QStringLiteral(".%1").arg(n));
        if (FilePaths::EntryExists(target)) continue;
        if (QFile::rename(path, target)) return target;
        if (QFile::copy(path, target)) return target;
        return QString();
    }
    return QString();
}

// First-run folder: base & "/" & sub & "/" when that sub-folder exists,
// otherwise base & "/". A folder the field cannot hold is left empty and
// the user is told.
void AssignDefaultFolder(FixedText<80>& field, const QString& base, const QString& sub) {
    const QString withSub = base + QLatin1Char('/') + sub;
    const QString folder =
        DirExists(withSub) ? withSub + QLatin1Char('/') : base + QLatin1Char('/');
    const FilePaths::NameCheck check = FilePaths::CheckFolderField(folder, kFolderField);
    if (check.ok()) {
        field.Assign(folder);
        return;
    }
    field.Assign(QString());
    Prompts::MsgBox(FilePaths::FolderFieldText(check, folder) +
                        QStringLiteral(" The setting is left empty; please choose a folder in the "
                                       "Preferences screen."),
                    Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

void PutDefaults(PrefsRecord& p) {
    const QString base = GetLongPath(Environment::WorkingFolder());
    AssignDefaultFolder(p.TempRunsPath, base, QStringLiteral("Temp"));
    AssignDefaultFolder(p.StudyGroupRootPath, base, QStringLiteral("Study Groups"));
    AssignDefaultFolder(p.FieldDataPath, base, QStringLiteral("Field Data Files"));
    p.CurrentStudyGroupPath = p.StudyGroupRootPath;
    p.LastStudyGroupPath.Assign(QString());
    p.LastStudyName.Assign(QString());
    p.UseStartUpWizard = RecordCodec::kTrue;
    p.SpeedFactor = static_cast<float>(3600.0 / 5280.0);
    p.EnableStopDelay = RecordCodec::kFalse;
    p.StopSpeedThreshold = 0;
    p.CommPortNumber = 1;
    p.BaudRate = 9600;
    p.MetricUnits = RecordCodec::kFalse;
    p.ConvertVer1Automatically = RecordCodec::kTrue;
    p.Reserved1.Assign(QString());
    p.ShowRunNames = RecordCodec::kTrue;
    p.ShowPageNumbers = RecordCodec::kTrue;
    p.Reserved3.Assign(QString());
    p.ReportHeading[1].Assign(QStringLiteral("Organization Title Goes Here"));
    p.ReportHeading[2].Assign(QStringLiteral("Heading Second Line"));
    p.ReportHeading[3].Assign(QStringLiteral("Heading Third Line"));
}

// The working copies read their fields as the screen shows them (a field
// never assigned reads as ""). One that still reads so keeps the field's
// bytes, NULs included; a changed one is assigned.
void StoreWorkingCopy(FixedText<80>& field, const QString& value) {
    if (RecordText::Shown(field) != value) field.Assign(value);
}

}  // namespace

QString SettingsFileToWrite() {
    return Environment::ProgramFolderWritable() ? ProgramSettingsFile() : ConfigSettingsFile();
}

QString SettingsFileToRead() {
    // The program's folder first; but where that folder is not writable the
    // saves go to the configuration folder, and a file there is the newer.
    QString first = ProgramSettingsFile();
    QString second = ConfigSettingsFile();
    if (!Environment::ProgramFolderWritable()) std::swap(first, second);
    if (FileExists(first)) return first;
    if (FileExists(second)) return second;
    return QString();
}

bool CheckSettingsFolder(const QString& folder) {
    const QString stored = FilePaths::WithSlash(folder);
    const FilePaths::NameCheck check = FilePaths::CheckFolderField(stored, kFolderField);
    if (!check.ok())
        Prompts::MsgBox(FilePaths::FolderFieldText(check, stored), Prompts::Buttons::OK,
                        Prompts::Icon::Exclamation);
    return check.ok();
}

SettingsReadStatus ParsePreferences(const QByteArray& bytes, PrefsRecord& out) {
    if (bytes.size() < static_cast<qsizetype>(PrefsRecord::kSize)) return SettingsReadStatus::TooShort;
    out.Read(reinterpret_cast<const unsigned char*>(bytes.constData()));
    return SettingsReadStatus::Ok;
}

SettingsReadStatus ReadPreferencesFile(const QString& path, PrefsRecord& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return SettingsReadStatus::Unreadable;
    const QByteArray bytes = f.read(PrefsRecord::kSize);
    if (f.error() != QFileDevice::NoError) return SettingsReadStatus::Unreadable;
    return ParsePreferences(bytes, out);
}

QString SettingsReadStatusText(SettingsReadStatus status, const QString& path) {
    if (status == SettingsReadStatus::Ok) return QString();
    return QStringLiteral("The settings file \"%1\" could not be read, so the default settings "
                          "are used.")
        .arg(path);
}

namespace {

template <class T>
bool SameValue(const T& a, const T& b) { return a == b; }
// Bit for bit: a value that is not a number is still the value it was.
bool SameValue(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

PrefsRecord MergePreferences(const PrefsRecord& fresh, const PrefsRecord& base,
                             const PrefsRecord& mine, RecentStudy recent) {
    PrefsRecord out = fresh;
    auto changed = [&](auto field) {
        if (!SameValue(mine.*field, base.*field)) out.*field = mine.*field;
    };
    changed(&PrefsRecord::TempRunsPath);
    changed(&PrefsRecord::StudyGroupRootPath);
    changed(&PrefsRecord::FieldDataPath);
    changed(&PrefsRecord::ZKDFileName);
    changed(&PrefsRecord::LastStudyGroupPath);
    changed(&PrefsRecord::LastStudyName);
    changed(&PrefsRecord::CurrentStudyGroupPath);
    changed(&PrefsRecord::CurrentStudyName);
    changed(&PrefsRecord::UseStartUpWizard);
    changed(&PrefsRecord::SpeedFactor);
    changed(&PrefsRecord::EnableStopDelay);
    changed(&PrefsRecord::StopSpeedThreshold);
    changed(&PrefsRecord::CommPortNumber);
    changed(&PrefsRecord::BaudRate);
    changed(&PrefsRecord::MetricUnits);
    changed(&PrefsRecord::ConvertVer1Automatically);
    changed(&PrefsRecord::Reserved1);
    changed(&PrefsRecord::ShowRunNames);
    changed(&PrefsRecord::ShowPageNumbers);
    changed(&PrefsRecord::Reserved2);
    changed(&PrefsRecord::Reserved3);
    for (std::size_t i = 1; i <= 3; ++i)
        if (!SameValue(mine.ReportHeading[i], base.ReportHeading[i]))
            out.ReportHeading[i] = mine.ReportHeading[i];
    if (recent == RecentStudy::Write) {
        out.LastStudyGroupPath = mine.LastStudyGroupPath;
        out.LastStudyName = mine.LastStudyName;
        out.CurrentStudyGroupPath = mine.CurrentStudyGroupPath;
        out.CurrentStudyName = mine.CurrentStudyName;
    }
    return out;
}

QByteArray BuildSettingsFile(const PrefsRecord& record, const QByteArray& tail) {
    QByteArray bytes(static_cast<int>(PrefsRecord::kSize), '\0');
    record.Write(reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes + tail;
}

QString SettingsSaveText(const SettingsSaveResult& result) {
    switch (result.status) {
    case SettingsSaveStatus::Ok:
        return QString();
    case SettingsSaveStatus::TailUnreadable:
        return result.systemReason;
    case SettingsSaveStatus::FolderNotMade:
        return QStringLiteral("its folder could not be made");
    case SettingsSaveStatus::WriteFailed:
        return FilePaths::WriteResultText(result.write);
    }
    return QString();
}

bool LoadPreferences() {
    bool fileGood = true;
    bool haveFile = false;
    PrefsRecord rec = Prefs;  // fields the defaults do not name keep their value
    const QString path = SettingsFileToRead();
    if (!path.isEmpty()) {
        const SettingsReadStatus status = ReadPreferencesFile(path, rec);
        if (status == SettingsReadStatus::Ok) {
            haveFile = true;
        } else {
            fileGood = false;
            const QString kept = KeepBadFile(path);
            QString text = SettingsReadStatusText(status, path);
            if (!kept.isEmpty())
                text += QStringLiteral(" The damaged file was kept as \"%1\".").arg(kept);
            Prompts::MsgBox(text, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
        }
    }
    if (!haveFile) PutDefaults(rec);
    Prefs = rec;
    PrefsAsStored = rec;
    FirstRun = !haveFile;

    modAPICode::GetScreenWidth();

    TempRunsPath = RecordText::Shown(Prefs.TempRunsPath);
    StudyGroupRootPath = RecordText::Shown(Prefs.StudyGroupRootPath);
    FieldDataPath = RecordText::Shown(Prefs.FieldDataPath);
    ZKDFileName = RecordText::Shown(Prefs.ZKDFileName);
    LastStudyGroupPath = RecordText::Shown(Prefs.LastStudyGroupPath);
    LastStudyName = RecordText::Shown(Prefs.LastStudyName);
    CurrentStudyGroupPath = RecordText::Shown(Prefs.CurrentStudyGroupPath);
    CurrentStudyName = RecordText::Shown(Prefs.CurrentStudyName);

    const bool metric = Prefs.MetricUnits != 0;
    SpeedUnitLabel = metric ? QStringLiteral("KPH") : QStringLiteral("MPH");
    LengthUnitLabel = metric ? QStringLiteral("m") : QStringLiteral("ft");
    return fileGood;
}

SettingsSaveResult SavePreferences(RecentStudy recent) {
    StoreWorkingCopy(Prefs.TempRunsPath, TempRunsPath);
    StoreWorkingCopy(Prefs.FieldDataPath, FieldDataPath);
    StoreWorkingCopy(Prefs.ZKDFileName, ZKDFileName);
    StoreWorkingCopy(Prefs.LastStudyGroupPath, LastStudyGroupPath);
    StoreWorkingCopy(Prefs.LastStudyName, LastStudyName);
    StoreWorkingCopy(Prefs.CurrentStudyGroupPath, CurrentStudyGroupPath);
    StoreWorkingCopy(Prefs.CurrentStudyName, CurrentStudyName);

    const QString target = SettingsFileToWrite();

    // The file as it is now, read fresh: another copy of the program may
    // have saved settings since this window read them, and only what this
    // window changed replaces them. Whatever the file holds after the
    // record is written back unchanged. When the file to write is new, both
    // come from the file the settings were read from.
    QByteArray tail;
    PrefsRecord fresh = Prefs;
    bool haveFresh = false;
    const bool targetExists = FileExists(target);
    const QString source = targetExists ? target : SettingsFileToRead();
    if (!source.isEmpty()) {
        QFile f(source);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray record = f.read(static_cast<qint64>(PrefsRecord::kSize));
            if (f.error() == QFileDevice::NoError)
                haveFresh = ParsePreferences(record, fresh) == SettingsReadStatus::Ok;
            if (haveFresh) tail = f.readAll();
            if (f.error() != QFileDevice::NoError) {
                if (targetExists) return {SettingsSaveStatus::TailUnreadable, f.errorString(), {}};
                haveFresh = false;
                tail.clear();
            }
        } else if (targetExists) {
            // Its tail cannot be kept: leave the file as it is.
            return {SettingsSaveStatus::TailUnreadable, f.errorString(), {}};
        }
    }
    // With no record to keep (no file, or one too short to hold one), this
    // window's settings are written whole.
    const PrefsRecord record = haveFresh ? MergePreferences(fresh, PrefsAsStored, Prefs, recent) : Prefs;

    const QByteArray bytes = BuildSettingsFile(record, tail);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return {SettingsSaveStatus::FolderNotMade, QString(), {}};
    const FilePaths::WriteResult written = FilePaths::WriteFileAtomically(target, bytes);
    if (!written) return {SettingsSaveStatus::WriteFailed, QString(), written};
    // From now on a change is what differs from the settings as this window
    // has them now; the fields another copy saved stay as that copy wrote them.
    PrefsAsStored = Prefs;
    return {};
}

}  // namespace modMain
