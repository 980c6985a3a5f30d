/*
 * Puts the counter-read and temp-folder flows into the start-up screen's flow table and ties the
 * main window's matching actions to handlers. Each handler wraps its work in WithDetailsHidden.
 * The two flow handlers set the shared modMain::TempRunsOnly flag before starting their flow, and
 * read modMain::UploadDone once the details are back.
 */
#include "studydesk/CounterCommands.h"

#include "intake/ModUpload.h"
#include "intake/frmDeleteTempRuns.h"
#include "intake/frmDeleteZKDFiles.h"
#include "platform/WindowRegistry.h"
#include "workspace/ModMain.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmStartUp.h"

#include <QAction>
#include <QGroupBox>

#include <functional>

namespace CounterCommands {

namespace {

void WithDetailsHidden(frmMain& main, const std::function<void()>& work) {
    main.FrStudyDetails->hide();
    work();
    // When the work ended the program, the details stay hidden and nothing more is touched.
    if (WindowRegistry::Exiting()) return;
    main.FrStudyDetails->show();
}

void Connect(frmMain& main, QAction* action, void (*handler)(frmMain&)) {
    // A null action is skipped, leaving that item disabled as frmMain built it.
    if (!action) return;
    action->setEnabled(true);
    // With main as the context object, Qt drops the connection when the window is destroyed, so
    // the captured reference never outlives it.
    QObject::connect(action, &QAction::triggered, &main, [&main, handler] { handler(main); });
}

}  // namespace

void Install() {
    frmStartUp::Flows& flows = frmStartUp::ImportFlows();
    flows.ReadZKDCounter = modUpload::ReadZKDCounter;
    flows.ProcessZKDData = modUpload::ProcessZKDData;
}

void ConnectMainWindow(frmMain& main) {
    Connect(main, main.mnuReadZKD, mnuReadZKD_Click);
    // frmMain leaves toolbar position 5 unconnected; here it gets the same handler as the Read
    // menu item.
    Connect(main, main.tbrButton[5], mnuReadZKD_Click);
    Connect(main, main.mnuProcessTempRuns, mnuProcessTempRuns_Click);
    Connect(main, main.mnuClearTempFolder, mnuClearTempFolder_Click);
    Connect(main, main.mnuClearZKDDataFolder, mnuClearZKDDataFolder_Click);
}

void mnuReadZKD_Click(frmMain& main) {
    WithDetailsHidden(main, [] {
        modMain::TempRunsOnly = false;
        modUpload::ReadZKDCounter();
    });
    if (modMain::UploadDone) main.ShowStudy();
}

void mnuProcessTempRuns_Click(frmMain& main) {
    WithDetailsHidden(main, [] {
        modMain::TempRunsOnly = true;
        modUpload::ProcessZKDData();
    });
    if (modMain::UploadDone) main.ShowStudy();
}

void mnuClearTempFolder_Click(frmMain& main) {
    WithDetailsHidden(main, [] { WindowRegistry::ShowModal<frmDeleteTempRuns>(); });
}

void mnuClearZKDDataFolder_Click(frmMain& main) {
    WithDetailsHidden(main, [] { WindowRegistry::ShowModal<frmDeleteZKDFiles>(); });
}

}  // namespace CounterCommands
