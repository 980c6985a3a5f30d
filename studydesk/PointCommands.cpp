/*
 * Puts six GPS and OBD-II flows into the start-up screen's flow table and connects four File-menu
 * items to the matching flows. The GPS/OBD and Calvero flows get no menu item. Every menu handler
 * goes through RunFromMenu, which hides the study details while the flow runs, then shows them and
 * redraws the study if modMain::UploadDone is set.
 */
#include "studydesk/PointCommands.h"

#include "intake/ModUpload.h"
#include "platform/WindowRegistry.h"
#include "workspace/ModMain.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmStartUp.h"

#include <QAction>
#include <QGroupBox>

namespace PointCommands {

namespace {

void RunFromMenu(frmMain& main, void (*flow)()) {
    main.FrStudyDetails->hide();
    flow();
    // An exit during the flow skips both the reshow and the redraw.
    if (WindowRegistry::Exiting()) return;
    main.FrStudyDetails->show();
    if (modMain::UploadDone) main.ShowStudy();
}

void Connect(frmMain& main, QAction* action, void (*handler)(frmMain&)) {
    if (!action) return;
    action->setEnabled(true);
    // frmMain's menu setup gives these items a not-available tip and status tip; once the item has
    // a command, both are cleared.
    action->setToolTip(QString());
    action->setStatusTip(QString());
    QObject::connect(action, &QAction::triggered, &main, [&main, handler] { handler(main); });
}

}  // namespace

void Install() {
    frmStartUp::Flows& flows = frmStartUp::ImportFlows();
    flows.ProcessSextanData = modUpload::ProcessSextanData;
    flows.ProcessQuorvinData = modUpload::ProcessQuorvinData;
    flows.ProcessTorvekData = modUpload::ProcessTorvekData;
    flows.ProcessDreskelData = modUpload::ProcessDreskelData;
    flows.ProcessGPSOBDData = modUpload::ProcessGPSOBDData;
    flows.ProcessCalveroData = modUpload::ProcessCalveroData;
}

void ConnectMainWindow(frmMain& main) {
    Connect(main, main.mnuProcessSextanData, mnuProcessSextanData_Click);
    Connect(main, main.mnuProcessQuorvinData, mnuProcessQuorvinData_Click);
    Connect(main, main.mnuProcessTorvekData, mnuProcessTorvekData_Click);
    Connect(main, main.mnuProcessDreskelData, mnuProcessDreskelData_Click);
}

void mnuProcessSextanData_Click(frmMain& main) { RunFromMenu(main, modUpload::ProcessSextanData); }
void mnuProcessQuorvinData_Click(frmMain& main) { RunFromMenu(main, modUpload::ProcessQuorvinData); }
void mnuProcessTorvekData_Click(frmMain& main) { RunFromMenu(main, modUpload::ProcessTorvekData); }
void mnuProcessDreskelData_Click(frmMain& main) { RunFromMenu(main, modUpload::ProcessDreskelData); }

}  // namespace PointCommands
