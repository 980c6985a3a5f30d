#pragma once
// "GPS-OBD Data": the combined points of a ".ddf" file, each with a GPS and
// an OBD-II speed, one row per point in vaData. Source and ready flag:
// GPSOBDDataPath, GPSOBDFileName, GPSOBDDataReady.
//
// "H" (or "h") repeats Find Next Missing Speed and Calculate Speed until no
// speed is marked missing, or until a repetition changes nothing.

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

    // The "H" key; any other key does nothing here. The key still goes on to
    // the control that has the focus.
    void Form_KeyPress(int keyAscii);

    GridView* vaData;  // the point grid (PointGridColumns::GpsObd)
    QGroupBox* frGPSData;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void watchKeys(QWidget* w);
    long changes_ = 0;  // grid changes seen (the "H" loop's progress test)
};
