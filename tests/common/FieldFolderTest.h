#pragma once
// A test of a point-file chooser: the field data folder is a fresh temporary
// folder, the clock stands at 09:00 on a fixed day, and the windows a test
// opens are destroyed after it.

#include "platform/Environment.h"
#include "platform/WindowRegistry.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QDate>
#include <QDateTime>

namespace TestSupport {

class FieldFolderTest : public ::testing::Test {
public:
    static inline const QDate kToday{2026, 5, 17};

protected:
    void SetUp() override {
        Environment::Override().now = QDateTime(kToday, QTime(9, 0));
        modMain::FieldDataPath = folder;
    }
    void TearDown() override {
        WindowRegistry::DestroyAll();
        Environment::ResetOverrides();
    }
    // Writes a file into the field data folder.
    void Put(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(WriteAll(folder + name, bytes));
    }

    TempFolder temp;
    QString folder = temp.path();
};

}  // namespace TestSupport
