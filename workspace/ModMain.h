#pragma once
// modMain: the process-wide state every window shares, and the shared
// procedures of the study workspace. Everything here is touched only on the
// user-interface thread.
//
// Arrays follow the file conventions: index 0 is scratch or unused and the
// real entries start at 1 (StudyRuns(0) holds the study's LOS grade).

#include "workspace/Records.h"
#include "workspace/RunFile.h"
#include "workspace/Settings.h"
#include "workspace/StudyFile.h"

#include <QString>
#include <cstdint>
#include <vector>

class GridModel;  // platform/Grid.h
namespace FilePaths { class SaveBatch; }  // platform/FilePaths.h
namespace modMain {

// ---- records ---------------------------------------------------------------
inline PrefsRecord Prefs;
// The settings as this window last read them from the settings file, or
// last wrote them there: a save writes back only the fields that differ
// from it (what this window changed), so another copy's saves survive.
inline PrefsRecord PrefsAsStored;
inline RunHeader CurRun;
inline const RunHeader EmptyRun{};
inline StudyHeader Study;

// ---- dynamic arrays --------------------------------------------------------
inline std::vector<StudyRunEntry> StudyRuns;     // 0..Study.NumRuns
inline std::vector<QString> StudyRunNames;       // 0..Study.NumRuns
inline std::vector<std::int16_t> RunPulses;      // 0..at least CurRun.SampleCount
inline std::vector<RunSampleRecord> RunSamples;  // as RunPulses
inline std::vector<QString> SelectedRunNames;    // 1..; a lone "blank" = none chosen

// ---- working copies of the settings' folders and names ----------------------
inline QString TempRunsPath;
inline QString StudyGroupRootPath;
inline QString FieldDataPath;
inline QString ZKDFileName;
// The extension of the chosen counter data file as it stands on disk
// (".zkd", ".ZKD"); not kept in the settings. Empty: ".zkd" in any case.
inline QString ZKDFileExt;
inline QString LastStudyGroupPath;
inline QString LastStudyName;
inline QString CurrentStudyGroupPath;
inline QString CurrentStudyName;
// The file the open study was loaded from or last saved to in this session;
// empty when it has none (a new study has no file, whatever files exist).
inline QString OpenStudyFile;
// The open study as this window loaded it from OpenStudyFile or last saved
// it there (what the save check compares with), and StudyContents of the
// file's bytes then (how a save finds that another window wrote it since).
// Both empty when OpenStudyFile is.
inline StudyImage OpenStudySaved;
inline QByteArray OpenStudyFileContents;

// ---- unit labels -----------------------------------------------------------
inline QString SpeedUnitLabel;
inline QString LengthUnitLabel;

// ---- the chosen import sources ---------------------------------------------
inline QString GPSDataPath;
inline QString GPSFileName;
inline QString GPSFileExt;
inline QString OBDDataPath;
inline QString OBDFileName;
inline QString OBDFileExt;
inline QString GPSOBDDataPath;
inline QString GPSOBDFileName;

// ---- flags and numbers -----------------------------------------------------
inline bool OpenedFromCommandLine = false;
inline bool FirstRun = false;
inline bool StudyChanged = false;
inline bool SkipSaveCheck = false;
inline bool StartUpChoiceMade = false;
inline bool StudyLoadedFlag = false;
inline bool ZKDFileReady = false;
inline bool UploadDone = false;
inline bool TempRunsOnly = false;
inline bool GPSDataReady = false;
inline bool OBDDataReady = false;
inline bool GPSOBDDataReady = false;
inline bool GPSFromPDA = false;
inline bool OBDFromPDA = false;
inline bool PDAFileIsPDB = false;
inline bool PDAConnected = false;
inline std::int32_t PDACopyResult = 0;
inline std::int32_t ScreenWidthPixels = 0;

// Puts every variable above back to its start value (zero). For tests.
void ResetState();

// ---- run file (workspace/RunFile.cpp) --------------------------------------
// Shared state changes only on success. ReadRunFile tells the user of a
// failure itself (ReadRunFileSilently does not) and returns whether it
// succeeded; WriteRunFile and DeleteRunFile are silent and return what they
// found, for RunFileStatusText to word. WriteRunFile given a batch adds the
// file to it: the run is in place once the batch is committed.
[[nodiscard]] bool ReadRunFile(RunHeader& rec, const QString& folder, const QString& name,
                               bool loadData);
[[nodiscard]] RunFileResult WriteRunFile(const QString& folder, const QString& name,
                                         FilePaths::SaveBatch* batch = nullptr);
RunFileResult DeleteRunFile(const QString& folder, const QString& name);

// ---- run event scan, units, LOS (workspace/RunEvents.cpp) ------------------
void ScanRunEvents();
void GetSampleCount(std::int32_t& count);
std::int32_t PulsesToDistance(std::int32_t pulses, std::int16_t calConstant);
std::int32_t FeetToUnits(double value);
float MphToUnits(double value);
void SetLOSGrade(std::int32_t delay, int index);
QString LOSGradeLetter(std::int32_t delay);  // the letter SetLOSGrade stores
QString DefaultDelayKeyName(int key);

// ---- study file (workspace/StudyFile.cpp; silent readers in StudyFile.h) ---
void NewStudy();
// Each reads through ReadStudyFile and tells the user of a file it could not
// read: a beep when there is none, the damaged-study message otherwise.
[[nodiscard]] bool LoadStudy(const QString& folder, const QString& name);
[[nodiscard]] bool ReadStudySummary(const QString& folder, const QString& name,
                                    StudyHeader& header, std::vector<QString>& names);
// Silent: StudySaveText words a failure.
[[nodiscard]] StudySaveResult SaveStudy(const QString& folder, const QString& name);

// ---- settings file (workspace/Settings.cpp; silent readers in Settings.h) --
// Tells the user of a settings file it could not read, and of a default
// folder the settings cannot hold; false when the file could not be read.
bool LoadPreferences();
// Silent: SettingsSaveText words a failure. Writes into the settings file
// as it is now only what this window changed since it last read or wrote
// it (MergePreferences); with RecentStudy::Write also the most recent and
// the current study, which the exit sets.
[[nodiscard]] SettingsSaveResult SavePreferences(RecentStudy recent = RecentStudy::IfChanged);

// ---- common procedures (workspace/CommonProcs.cpp) -------------------------
bool FileExists(const QString& path);
bool DirExists(const QString& path);
QString GetStudyGroupName(QString& path);
std::int16_t SafeCInt(const QString& value);
std::int16_t SafeCInt(double value);
bool CanCInt(const QString& value);  // SafeCInt would convert it
QString GetLongPath(const QString& path);
void ShowHelp(int context);
void ExitProgram();
void SortGrid(GridModel& grid, int key1, int key2, int key3);  // workspace/SortGrid.cpp

}  // namespace modMain
