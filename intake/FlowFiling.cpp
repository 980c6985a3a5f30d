#include "intake/FlowFiling.h"

#include "intake/frmUploadData.h"
#include "platform/WindowRegistry.h"
#include "workspace/ModMain.h"
#include "workspace/frmMain.h"

namespace modUpload {

namespace {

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

}  // namespace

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

}  // namespace modUpload
