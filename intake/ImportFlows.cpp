// The counter import flows: each window is shown modally and hands over to
// the next through the shared flags; the filing screen ends every flow.

#include "intake/ModUpload.h"
#include "intake/frmReadZKD.h"
#include "intake/frmUploadData.h"
#include "intake/frmUploadSelectZKD.h"
#include "platform/WindowRegistry.h"
#include "workspace/ModMain.h"
#include "workspace/frmMain.h"

namespace modUpload {

namespace {

// The open study as it was when the flow started: a completed filing
// offers it for saving under these, since the filing screen renames the
// open study "blank" and may move it to another group folder.
struct StudyAtStart {
    QString folder = modMain::CurrentStudyGroupPath;
    QString name = modMain::CurrentStudyName;
};

// Offers the open study for saving under its name and folder at the start.
// False when the user wanted it saved and the save failed: the study must
// then stay as it is.
bool OfferToSave(const StudyAtStart& start) {
    frmMain* main = WindowRegistry::Find<frmMain>();
    if (!main) return true;  // no window, no study shown to lose
    const QString filedFolder = modMain::CurrentStudyGroupPath;
    const QString filedName = modMain::CurrentStudyName;
    modMain::CurrentStudyGroupPath = start.folder;
    modMain::CurrentStudyName = start.name;
    if (!main->OfferToSaveBeforeReplace()) return false;  // left as at the start
    modMain::CurrentStudyGroupPath = filedFolder;
    modMain::CurrentStudyName = filedName;
    return true;
}

// The filing screen, then, on OK, a new empty study named "blank".
void FileRuns(const StudyAtStart& start) {
    WindowRegistry::ShowModal<frmUploadData>();
    if (!modMain::UploadDone) return;
    if (!OfferToSave(start)) {
        // The runs are filed, but the study the user wanted kept could not
        // be saved (the user was told): it stays open, unreplaced.
        modMain::UploadDone = false;
        return;
    }
    modMain::NewStudy();
    modMain::CurrentStudyName = QStringLiteral("blank");
}

}  // namespace

void ReadZKDCounter() {
    const StudyAtStart start;
    modMain::ZKDFileReady = false;
    modMain::UploadDone = false;
    WindowRegistry::ShowModal<frmReadZKD>();
    if (!modMain::ZKDFileReady) return;
    modMain::TempRunsOnly = false;
    FileRuns(start);
}

void ProcessZKDData() {
    const StudyAtStart start;
    modMain::ZKDFileReady = false;
    modMain::UploadDone = false;
    if (!modMain::TempRunsOnly) WindowRegistry::ShowModal<frmUploadSelectZKD>();
    if (modMain::ZKDFileReady || modMain::TempRunsOnly) FileRuns(start);
}

}  // namespace modUpload
