#pragma once
// "OBD Data": the points of a laptop OBD-II point file or of a Pocket PC
// OBD-II database (".mdb" or ".pdb"), one row per point in vaOBDData.
// Source and ready flag: OBDDataPath, OBDFileName, OBDFileExt, OBDFromPDA,
// PDAFileIsPDB, OBDDataReady.

#include "fieldlogs/PointGridWindow.h"

class frmOBDViewData : public PointGridWindow {
    Q_OBJECT
public:
    frmOBDViewData();

    void LoadSource() override;
    void PrepareAfterLoad() override;
    bool ConvertAndSave() override;
    bool& ReadyFlag() const override;
    QString SourceFolder() const override;
    QString SourceName() const override;

    GridView* vaOBDData;  // the point grid (PointGridColumns::Obd)
    QGroupBox* frOBDData;
};
