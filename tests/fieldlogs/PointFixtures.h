#pragma once
// Laptop GPS point files for the point-window tests: a .gd2 of the given
// points (data date 3/3/2007) written into a test folder and made the GPS
// window's choice.

#include "fieldlogs/PointFiles.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QString>
#include <gtest/gtest.h>

#include <vector>

namespace PointFixtures {

inline void ChooseGpsFile(const TestSupport::TempFolder& tmp, const QString& name,
                          const std::vector<PointFiles::GPSPoint>& pts) {
    PointFiles::PointFilePrefix pre;
    pre.MajorVersion = 2;
    pre.DataDate = RecordCodec::DateSerial(2007, 3, 3);
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file(name + ".gd2"), PointFiles::BuildGpsFile(pre, {}, pts)));
    modMain::GPSDataPath = tmp.path();
    modMain::GPSFileName = name;
    modMain::GPSFileExt = ".gd2";
}

}  // namespace PointFixtures
