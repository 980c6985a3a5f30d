/*
 * Runs the shared chooser, point-grid and filing sequence, with StudyAtStart taken before any
 * window opens and TempRunsOnly set true just before filing.
 */
#include "intake/PointFlows.h"

namespace modUpload {

void RunPointFlow(const PointFlow& flow) {
    const StudyAtStart start;
    *flow.ready = false;
    modMain::UploadDone = false;
    flow.showChooser();
    if (!*flow.ready) return;
    if (flow.fromPda) *flow.fromPda = flow.fromPdaValue;
    flow.showGrid();
    if (!*flow.ready) return;
    modMain::TempRunsOnly = true;
    FileRuns(start);
}

}  // namespace modUpload
