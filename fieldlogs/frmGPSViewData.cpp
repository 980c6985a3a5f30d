// The GPS point window.

#include "fieldlogs/frmGPSViewData.h"

#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointsToRuns.h"
#include "fieldlogs/PointGridLoad.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "workspace/ModMain.h"

frmGPSViewData::frmGPSViewData()
    : PointGridWindow(PointGridColumns::PointGrid::Gps, QStringLiteral("GPS Data")) {
    vaGPSData = grid_;
    frGPSData = frData;
}

void frmGPSViewData::LoadSource() {
    using namespace modMain;
    PointGridLoad::LoadResult r;
    if (!GPSFromPDA) {
        r = PointGridLoad::LoadGpsFile(Points(), GPSDataPath, GPSFileName, GPSFileExt);
        LoadedFrom = FilePaths::BuildPath(FilePaths::WithSlash(GPSDataPath), GPSFileName, GPSFileExt)
                         .value_or(QString());
    } else if (PDAFileIsPDB) {
        r = PointGridLoad::LoadPdaPdbGps(Points(), GPSDataPath, GPSFileName);
    } else {
        r = PointGridLoad::LoadPdaMdbGps(Points(), GPSDataPath, GPSFileName);
    }
    TakeLoadResult(r);
}

void frmGPSViewData::PrepareAfterLoad() {
    GridModel& g = Points();
    g.SetRedraw(false);
    PrepareRows();
    g.SetRedraw(true);
}

bool frmGPSViewData::ConvertAndSave() {
    // Every run into the temporary runs folder, then the point file written
    // back from the grid; failures have been told, and the runs written
    // stay for the filing screen, so the window closes either way.
    PointsToRuns::FinishGpsGrid(Points(), Header, LoadedFrom);
    return true;
}

bool& frmGPSViewData::ReadyFlag() const { return modMain::GPSDataReady; }
QString frmGPSViewData::SourceFolder() const { return modMain::GPSDataPath; }
QString frmGPSViewData::SourceName() const { return modMain::GPSFileName; }
