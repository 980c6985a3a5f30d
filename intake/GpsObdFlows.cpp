// The six GPS and OBD-II import flows: one per logger program or file kind.

#include "fieldlogs/frmCalveroGPSSelect.h"
#include "fieldlogs/frmGPSOBDViewData.h"
#include "fieldlogs/frmGPSPDASelect.h"
#include "fieldlogs/frmGPSViewData.h"
#include "fieldlogs/frmLaptopSelect.h"
#include "fieldlogs/frmOBDPDASelect.h"
#include "fieldlogs/frmOBDViewData.h"
#include "intake/ModUpload.h"
#include "intake/PointFlows.h"

namespace modUpload {

using modMain::GPSDataReady;
using modMain::GPSFromPDA;
using modMain::GPSOBDDataReady;
using modMain::OBDDataReady;
using modMain::OBDFromPDA;

// The laptop flows pass false and the handheld flows pass true. The value is written into
// GPSFromPDA or OBDFromPDA only after the chooser leaves the ready flag true, so a cancelled
// chooser never changes it.
void ProcessSextanData() { RunPointFlow<frmGPSLaptopSelect, frmGPSViewData>(GPSDataReady, &GPSFromPDA, false); }
void ProcessQuorvinData() { RunPointFlow<frmGPSPDASelect, frmGPSViewData>(GPSDataReady, &GPSFromPDA, true); }
void ProcessTorvekData() { RunPointFlow<frmOBDLaptopSelect, frmOBDViewData>(OBDDataReady, &OBDFromPDA, false); }
void ProcessDreskelData() { RunPointFlow<frmOBDPDASelect, frmOBDViewData>(OBDDataReady, &OBDFromPDA, true); }
// No from-PDA flag is passed here, so this flow resets and checks only GPSOBDDataReady and
// UploadDone.
void ProcessGPSOBDData() { RunPointFlow<frmGPSOBDSelect, frmGPSOBDViewData>(GPSOBDDataReady); }
// The GPS text-file flow reuses the GPS point-grid window and records the source as not from a
// PDA.
void ProcessCalveroData() { RunPointFlow<frmCalveroGPSSelect, frmGPSViewData>(GPSDataReady, &GPSFromPDA, false); }

}  // namespace modUpload
