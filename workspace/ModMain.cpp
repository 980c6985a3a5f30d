/*
 * Puts the shared state back to its start values. Records become default-constructed, arrays are
 * emptied, strings are cleared, flags become false and the two counters become zero. The constant
 * EmptyRun is the one thing left as it is.
 */
#include "workspace/ModMain.h"

namespace modMain {

void ResetState() {
    Prefs = PrefsRecord{};
    PrefsAsStored = PrefsRecord{};
    CurRun = RunHeader{};
    Study = StudyHeader{};
    StudyRuns.clear();
    StudyRunNames.clear();
    RunPulses.clear();
    RunSamples.clear();
    SelectedRunNames.clear();
    // The loop over pointers clears each string in place. A string missing from this list would
    // keep its value from one reset to the next.
    for (QString* s : {&TempRunsPath, &StudyGroupRootPath, &FieldDataPath, &ZKDFileName, &ZKDFileExt,
                       &LastStudyGroupPath, &LastStudyName, &CurrentStudyGroupPath,
                       &CurrentStudyName, &SpeedUnitLabel, &LengthUnitLabel, &GPSDataPath,
                       &GPSFileName, &GPSFileExt, &OBDDataPath, &OBDFileName, &OBDFileExt,
                       &GPSOBDDataPath, &GPSOBDFileName, &OpenStudyFile})
        s->clear();
    for (bool* b : {&OpenedFromCommandLine, &FirstRun, &StudyChanged, &SkipSaveCheck,
                    &StartUpChoiceMade, &StudyLoadedFlag, &ZKDFileReady, &UploadDone,
                    &TempRunsOnly, &GPSDataReady, &OBDDataReady, &GPSOBDDataReady, &GPSFromPDA,
                    &OBDFromPDA, &PDAFileIsPDB, &PDAConnected})
        *b = false;
    // These two are cleared together with OpenStudyFile above. The header requires both to be
    // empty whenever that file name is.
    OpenStudySaved = StudyImage{};
    OpenStudyFileContents.clear();
    PDACopyResult = 0;
    ScreenWidthPixels = 0;
}

}  // namespace modMain
