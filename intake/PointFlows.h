#pragma once
// The shape the six GPS and OBD-II import flows share: the source's chooser,
// then (after Select) its point-grid window, then (after OK) the filing
// screen, all modal.
//
// A flow clears its source's ready flag and UploadDone when it starts, so a
// choice left by an earlier import never counts; each window sets the ready
// flag when it closes (True only through Select or OK).

#include "intake/FlowFiling.h"
#include "platform/WindowRegistry.h"
#include "workspace/ModMain.h"

#include <functional>

namespace modUpload {

struct PointFlow {
    std::function<void()> showChooser;
    bool* ready = nullptr;       // GPSDataReady, OBDDataReady or GPSOBDDataReady
    bool* fromPda = nullptr;     // GPSFromPDA / OBDFromPDA, when the flow sets one
    bool fromPdaValue = false;
    std::function<void()> showGrid;
};

void RunPointFlow(const PointFlow& flow);

template <class Chooser, class GridWindow>
void RunPointFlow(bool& ready, bool* fromPda = nullptr, bool fromPdaValue = false) {
    RunPointFlow(PointFlow{[] { WindowRegistry::ShowModal<Chooser>(); }, &ready, fromPda,
                           fromPdaValue, [] { WindowRegistry::ShowModal<GridWindow>(); }});
}

}  // namespace modUpload
