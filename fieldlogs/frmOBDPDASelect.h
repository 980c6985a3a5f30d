#pragma once
// "Select OBD Database to Process": the Dreskel logger's databases. Opened
// with WindowRegistry::ShowModal<frmOBDPDASelect>() by the Dreskel import;
// hands over OBDDataPath, OBDFileName, OBDDataReady and PDAFileIsPDB.

#include "fieldlogs/PdaSelectForm.h"

class frmOBDPDASelect : public PdaSelectForm {
    Q_OBJECT
public:
    frmOBDPDASelect();
    FolderTree*& treOBDPath = tree;
    GridView*& vaSelOBDFile = grid;
};
