#pragma once
// Where the counter flows and the clean-up dialogs are started from: the
// start-up screen's buttons and the main window's menus and toolbar.
//
// Install() puts the counter flows into the start-up screen's table of
// import flows; ConnectMainWindow() connects and enables the main window's
// "Read ZKD Counter" and "Process Runs in Temp Folder" (File menu),
// toolbar button 5 "Read", and the Utilities menu's two clean-up items.
// The program calls both once at start, before the main window loads.

class frmMain;

namespace CounterCommands {

void Install();
void ConnectMainWindow(frmMain& main);

// The main window's commands. The study details are hidden while the flow
// or dialog is up; after a flow that filed runs the view shows the new
// study.
void mnuReadZKD_Click(frmMain& main);
void mnuProcessTempRuns_Click(frmMain& main);
void mnuClearTempFolder_Click(frmMain& main);
void mnuClearZKDDataFolder_Click(frmMain& main);

}  // namespace CounterCommands
