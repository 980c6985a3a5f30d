#pragma once
// "GPS Data": the points of a laptop GPS point file, of a GPS file converted
// from a text file, or of a Pocket PC GPS database (".mdb" or ".pdb"), one
// row per point in vaGPSData. Source and ready flag: GPSDataPath,
// GPSFileName, GPSFileExt, GPSFromPDA, PDAFileIsPDB, GPSDataReady.

#include "fieldlogs/PointGridWindow.h"

class frmGPSViewData : public PointGridWindow {
    Q_OBJECT
public:
    frmGPSViewData();

    void LoadSource() override;
    void PrepareAfterLoad() override;
    bool ConvertAndSave() override;
    bool& ReadyFlag() const override;
    QString SourceFolder() const override;
    QString SourceName() const override;

    GridView* vaGPSData;  // the point grid (PointGridColumns::Gps)
    QGroupBox* frGPSData;
};
