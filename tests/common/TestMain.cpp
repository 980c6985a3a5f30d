// Test main: headless Qt, test-mode standard paths, a fixed C locale.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Without one, Qt makes its runtime folder in the system's temporary
    // folder and leaves it there: the run's own folder holds it instead.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const QString runtime = TestSupport::RunFolder() + QStringLiteral("runtime");
        QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
    }
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KorvaneTests"));
    // Started as a second copy of the program beside a test: that work only.
    if (const int copy = TestSupport::RunSecondCopyIfAsked(argc, argv); copy >= 0) return copy;
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
