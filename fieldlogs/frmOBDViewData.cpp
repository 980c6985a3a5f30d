// The OBD-II point window.

#include "fieldlogs/frmOBDViewData.h"

#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointsToRuns.h"
#include "fieldlogs/PointGridLoad.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "workspace/ModMain.h"

frmOBDViewData::frmOBDViewData()
    : PointGridWindow(PointGridColumns::PointGrid::Obd, QStringLiteral("OBD Data")) {
    vaOBDData = grid_;
    frOBDData = frData;
}

void frmOBDViewData::LoadSource() {
    using namespace modMain;
    PointGridLoad::LoadResult r;
    if (!OBDFromPDA) {
        r = PointGridLoad::LoadObdFile(Points(), OBDDataPath, OBDFileName, OBDFileExt);
        LoadedFrom = FilePaths::BuildPath(FilePaths::WithSlash(OBDDataPath), OBDFileName, OBDFileExt)
                         .value_or(QString());
    } else if (PDAFileIsPDB) {
        r = PointGridLoad::LoadPdaPdbObd(Points(), OBDDataPath, OBDFileName);
    } else {
        r = PointGridLoad::LoadPdaMdbObd(Points(), OBDDataPath, OBDFileName);
    }
    TakeLoadResult(r);
}

void frmOBDViewData::PrepareAfterLoad() {
    GridModel& g = Points();
    g.SetRedraw(false);
    PrepareRows();
    g.SetRedraw(true);
}

bool frmOBDViewData::ConvertAndSave() {
    // Every run into the temporary runs folder, then the point file written
    // back from the grid; failures have been told, and the runs written
    // stay for the filing screen, so the window closes either way.
    PointsToRuns::FinishObdGrid(Points(), Header, LoadedFrom);
    return true;
}

bool& frmOBDViewData::ReadyFlag() const { return modMain::OBDDataReady; }
QString frmOBDViewData::SourceFolder() const { return modMain::OBDDataPath; }
QString frmOBDViewData::SourceName() const { return modMain::OBDFileName; }
