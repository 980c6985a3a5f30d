// The counter import flows: each window is shown modally and hands over to
// the next through the shared flags; the filing screen ends every flow.

#include "intake/ModUpload.h"
#include "intake/FlowFiling.h"
#include "intake/frmReadZKD.h"
#include "intake/frmUploadSelectZKD.h"
#include "platform/WindowRegistry.h"
#include "workspace/ModMain.h"

namespace modUpload {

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
