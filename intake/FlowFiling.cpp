#include "intake/FlowFiling.h"

#include "intake/frmUploadData.h"
#include "platform/WindowRegistry.h"
#include "workspace/ModMain.h"

#include <utility>

namespace modUpload {

namespace {

std::function<bool()>& OfferHook() {
    static std::function<bool()> offer;
    return offer;
}

// Offers the open study for saving under its name and folder at the start.
// False when the user wanted it saved and the save failed: the study must
// then stay as it is.
bool OfferToSave(const StudyAtStart& start) {
    if (!OfferHook()) return true;  // no window, no study shown to lose
    const QString filedFolder = modMain::CurrentStudyGroupPath;
    const QString filedName = modMain::CurrentStudyName;
    modMain::CurrentStudyGroupPath = start.folder;
    modMain::CurrentStudyName = start.name;
    if (!OfferHook()()) return false;  // left as at the start
    modMain::CurrentStudyGroupPath = filedFolder;
    modMain::CurrentStudyName = filedName;
    return true;
}

}  // namespace

void SetOfferToSaveBeforeReplace(std::function<bool()> offer) { OfferHook() = std::move(offer); }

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
