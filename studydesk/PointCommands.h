#pragma once
// Where the GPS and OBD-II import flows are started from: the start-up
// screen's four buttons and its "P"/"p" and "B"/"b" keys, and the main
// window's File menu (four items; no toolbar button starts them).
//
// Install() puts the flows into the start-up screen's table of import flows;
// ConnectMainWindow() connects and enables the File menu's items. The program
// calls both once at start, before the main window loads.

class frmMain;

namespace PointCommands {

void Install();
void ConnectMainWindow(frmMain& main);

// The main window's File menu items. The study details are hidden while the
// flow runs; after a flow that filed runs the view shows the new study.
void mnuProcessSextanData_Click(frmMain& main);
void mnuProcessQuorvinData_Click(frmMain& main);
void mnuProcessTorvekData_Click(frmMain& main);
void mnuProcessDreskelData_Click(frmMain& main);

}  // namespace PointCommands
