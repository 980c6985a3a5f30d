#pragma once
// The step every import flow ends with: the filing screen, and after its OK
// a new empty study named "blank" (the open study offered for saving first).

#include "workspace/ModMain.h"

#include <QString>
#include <functional>

namespace modUpload {

// The open study as it was when the flow started: a completed filing
// offers it for saving under these, since the filing screen renames the
// open study "blank" and may move it to another group folder.
struct StudyAtStart {
    QString folder = modMain::CurrentStudyGroupPath;
    QString name = modMain::CurrentStudyName;
};

// The filing screen, then, on OK, a new empty study named "blank". Leaves
// UploadDone false when the study the user wanted kept could not be saved.
void FileRuns(const StudyAtStart& start);

// How a completed filing offers the open study for saving before it is
// replaced: the main window installs its save question here. It answers
// false when the user wanted the study saved and the save failed. With
// none installed (no main window, no study shown to lose) nothing is asked.
void SetOfferToSaveBeforeReplace(std::function<bool()> offer);

}  // namespace modUpload
