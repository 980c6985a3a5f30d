#pragma once
// "GPS-OBD Data": the combined points of a ".ddf" file, each with a GPS and
// an OBD-II speed, one row per point in vaData. Source and ready flag:
// GPSOBDDataPath, GPSOBDFileName, GPSOBDDataReady.
//
// "H" (or "h") repeats Find Next Missing Speed and Calculate Speed from the
// top of the grid down to its last row. The window sees the key before any
// of its controls, a cell being edited included, and keeps it.

#include "fieldlogs/PointGridWindow.h"

class frmGPSOBDViewData : public PointGridWindow {
    Q_OBJECT
public:
    frmGPSOBDViewData();

    void LoadSource() override;
    void PrepareAfterLoad() override;
    bool ConvertAndSave() override;
    bool& ReadyFlag() const override;
    QString SourceFolder() const override;
    QString SourceName() const override;

    // The "H" key; any other key does nothing here. A cell being edited is
    // taken as typed first, so the repair never runs under an open editor.
    void Form_KeyPress(int keyAscii);

    GridView* vaData;  // the point grid (PointGridColumns::GpsObd)
    QGroupBox* frGPSData;

protected:
    // Installed on the application: key presses of any control of this
    // window, and of the editors the grid opens later, reach the window
    // first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishCellEdit();
};
