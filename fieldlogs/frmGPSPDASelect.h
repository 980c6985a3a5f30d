#pragma once
// "Select GPS Database to Process": the Quorvin logger's databases. Opened
// with WindowRegistry::ShowModal<frmGPSPDASelect>() by the Quorvin import;
// hands over GPSDataPath, GPSFileName, GPSDataReady and PDAFileIsPDB.

#include "fieldlogs/PdaSelectForm.h"

class frmGPSPDASelect : public PdaSelectForm {
    Q_OBJECT
public:
    frmGPSPDASelect();
    FolderTree*& treGPSPath = tree;
    GridView*& vaSelGPSFile = grid;
};
