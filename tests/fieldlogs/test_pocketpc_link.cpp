// The Pocket PC link over a folder standing in for the device volume.

#include "tests/common/TestSupport.h"
#include "fieldlogs/PocketPcLink.h"
#include "workspace/ModMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

using namespace TestSupport;
namespace rapi = modWinCERAPIConnectionHandler;
namespace files = modWinCEFileManagement;

namespace {

const QString kGpsDevicePath = QStringLiteral("\\Program Files\\Quorvin\\GPSData.pdb");

class PocketPcLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the overrides and the connection count, so ConnectionsStarted counts from zero in
        // each test; it must run before the Override fields below are set.
        rapi::ResetForTests();
        modMain::PDAConnected = false;
        // -99 is a marker that no copy has run yet, so a test can tell whether a copy wrote
        // PDACopyResult; InterfaceBodiesDoNothing relies on it staying -99.
        modMain::PDACopyResult = -99;
        device = tmp.path() + QStringLiteral("device/");
        desktop = tmp.path() + QStringLiteral("desktop/");
        ASSERT_TRUE(QDir().mkpath(device + QStringLiteral("Program Files/Quorvin")));
        ASSERT_TRUE(QDir().mkpath(desktop));
        // The link treats this folder as the device volume, so a device path such as
        // kGpsDevicePath resolves to files beneath it.
        rapi::Override().deviceRoot = device;
        // A fake clock: each pause moves it on, so no test waits.
        rapi::Override().clockMs = [this] { return clock; };
        // Each pause moves the clock forward by the requested milliseconds and counts itself;
        // onPause lets a test change the folders partway through a wait.
        rapi::Override().pause = [this](int ms) {
            clock += ms;
            ++pauses;
            if (onPause) onPause();
        };
    }
    // The clock and pause overrides capture this, so they are reset before the fixture goes away.
    void TearDown() override { rapi::ResetForTests(); }

    void PutDeviceFile(const QString& relative, const QByteArray& bytes) {
        ASSERT_TRUE(WriteAll(device + relative, bytes));
    }
    // Connects through the transfer object, as the choosers do.
    bool Connect() {
        // The transfer object is destroyed when Connect returns, yet
        // InitializeTwiceStartsOneConnection shows the connection stays open afterwards.
        clsPPCFileTransfer t;
        IFileTransfer& f = t;
        f.Initialize();
        return modMain::PDAConnected;
    }
    // The copy is called through the IFileTransfer reference, so the override in
    // clsPPCFileTransfer is what runs; overwrite defaults to true.
    std::int32_t CopyGps(const QString& target, bool overwrite = true) {
        auto t = std::make_unique<clsPPCFileTransfer>();
        IFileTransfer& f = *t;
        return f.CopyToDesktop(kGpsDevicePath, target, overwrite);
    }

    TempFolder tmp;
    QString device, desktop;
    // Milliseconds on the fake clock; only the pause override advances it.
    std::int64_t clock = 0;
    int pauses = 0;
    std::function<void()> onPause;
};

// The device folder already exists, so the first Initialize connects without a single pause, and
// the second reuses that connection instead of starting another.
TEST_F(PocketPcLinkTest, InitializeTwiceStartsOneConnection) {
    EXPECT_TRUE(Connect());
    EXPECT_TRUE(Connect());
    EXPECT_EQ(rapi::ConnectionsStarted(), 1);
    EXPECT_TRUE(rapi::IsRapiConnected());
    EXPECT_EQ(pauses, 0);
}

// The clock ends exactly at kConnectTimeoutMs, so the wait stops at the timeout and not one pause
// past it; more than one pause shows the link polls repeatedly instead of waiting once.
TEST_F(PocketPcLinkTest, NoDeviceGivesUpAfterTenSeconds) {
    rapi::Override().deviceRoot = tmp.path() + QStringLiteral("absent");
    EXPECT_FALSE(Connect());
    EXPECT_FALSE(rapi::IsRapiConnected());
    EXPECT_EQ(clock, rapi::kConnectTimeoutMs);
    EXPECT_GT(pauses, 1);
}

// The device folder only appears once the clock reaches 3000 ms, so the connection must come from
// a retry during the wait and finish before the timeout.
TEST_F(PocketPcLinkTest, DeviceThatAppearsWithinTheTimeOutConnects) {
    const QString late = tmp.path() + QStringLiteral("late");
    rapi::Override().deviceRoot = late;
    onPause = [&] {
        if (clock >= 3000) QDir().mkpath(late);
    };
    EXPECT_TRUE(Connect());
    EXPECT_GE(clock, 3000);
    EXPECT_LT(clock, rapi::kConnectTimeoutMs);
}

// Without Connect, the copy returns 6 and does not open a connection on its own, and no desktop
// file is created.
TEST_F(PocketPcLinkTest, CopyWhileClosedIsSixAndStaysClosed) {
    PutDeviceFile(QStringLiteral("Program Files/Quorvin/GPSData.pdb"), "abc");
    EXPECT_EQ(CopyGps(desktop + QStringLiteral("GPSData.pdb")), 6);
    EXPECT_EQ(modMain::PDACopyResult, 6);
    EXPECT_FALSE(rapi::IsRapiConnected());
    EXPECT_FALSE(QFileInfo::exists(desktop + QStringLiteral("GPSData.pdb")));
    EXPECT_EQ(rapi::ConnectionsStarted(), 0);
}

// The 5000-byte target is longer than the device file, so the result shows the old bytes are
// replaced entirely, not just overwritten at the start.
TEST_F(PocketPcLinkTest, CopyReplacesALongerDesktopFileAndKeepsTheLinkOpen) {
    PutDeviceFile(QStringLiteral("Program Files/Quorvin/GPSData.pdb"), "device bytes");
    const QString target = desktop + QStringLiteral("GPSData.pdb");
    ASSERT_TRUE(WriteAll(target, QByteArray(5000, 'x')));
    ASSERT_TRUE(Connect());
    EXPECT_EQ(CopyGps(target), 0);
    EXPECT_EQ(modMain::PDACopyResult, 0);
    EXPECT_EQ(ReadAll(target), QByteArray("device bytes"));
    EXPECT_TRUE(rapi::IsRapiConnected());
    // The next import reuses the open link.
    EXPECT_TRUE(Connect());
    EXPECT_EQ(rapi::ConnectionsStarted(), 1);
}

TEST_F(PocketPcLinkTest, DevicePathsMatchWithoutRegardToCase) {
    // Only the case on disk changes; the request still spells the path as "Program
    // Files\\...\\GPSData.pdb", so a match has to ignore case.
    ASSERT_TRUE(QDir(device).rename(QStringLiteral("Program Files"), QStringLiteral("PROGRAM FILES")));
    PutDeviceFile(QStringLiteral("PROGRAM FILES/Quorvin/gpsdata.PDB"), "x1");
    ASSERT_TRUE(Connect());
    EXPECT_EQ(CopyGps(desktop + QStringLiteral("GPSData.pdb")), 0);
    EXPECT_EQ(ReadAll(desktop + QStringLiteral("GPSData.pdb")), QByteArray("x1"));
}

// Code 4 leaves the existing file alone and closes the link, so the next Connect starts a second
// connection.
TEST_F(PocketPcLinkTest, OverwriteOffAndExistingFileIsFourUntouchedLinkClosed) {
    PutDeviceFile(QStringLiteral("Program Files/Quorvin/GPSData.pdb"), "new");
    const QString target = desktop + QStringLiteral("GPSData.pdb");
    ASSERT_TRUE(WriteAll(target, "old"));
    ASSERT_TRUE(Connect());
    EXPECT_EQ(CopyGps(target, false), 4);
    EXPECT_EQ(ReadAll(target), QByteArray("old"));
    EXPECT_FALSE(rapi::IsRapiConnected());
    // The next Initialize starts a fresh connection.
    EXPECT_TRUE(Connect());
    EXPECT_EQ(rapi::ConnectionsStarted(), 2);
}

// Device-side failures that leave the device volume in place: code 1, the
// desktop untouched, the link closed.
TEST_F(PocketPcLinkTest, DeviceFileFailuresAreOneAndCloseTheLink) {
    // This file lies outside the device folder; the cases below reach it both through a climbing
    // path and through a link inside the device.
    const QString outside = tmp.path() + QStringLiteral("secret.pdb");
    ASSERT_TRUE(WriteAll(outside, "outside the device"));
    ASSERT_TRUE(QFile::link(outside, device + QStringLiteral("Program Files/Quorvin/link.pdb")));
    ASSERT_TRUE(QDir().mkpath(device + QStringLiteral("Program Files/Quorvin/folder.pdb")));
    PutDeviceFile(QStringLiteral("Program Files/Quorvin/empty.pdb"), QByteArray());
    {
        // Larger than the link holds in memory (sparse: costs no disk).
        QFile huge(device + QStringLiteral("Program Files/Quorvin/huge.pdb"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // One byte over files::kLargestCopy, the smallest size that must be refused.
        ASSERT_TRUE(huge.resize(files::kLargestCopy + 1));
    }
    const QString target = desktop + QStringLiteral("GPSData.pdb");
    ASSERT_TRUE(WriteAll(target, "good copy"));
    const QString cases[] = {
        kGpsDevicePath,                                       // no such file
        QStringLiteral("\\Program Files\\Quorvin\\..\\..\\..\\secret.pdb"),
        QStringLiteral("\\Program Files\\Quorvin\\link.pdb"),  // a link leading out
        QStringLiteral("\\Program Files\\Quorvin\\folder.pdb"),
        QStringLiteral("\\Program Files\\Quorvin\\empty.pdb"),
        QStringLiteral("\\Program Files\\Quorvin\\huge.pdb"),
        QStringLiteral(""),
        QStringLiteral("\\"),
    };
    // Each failure closes the link, so every case reconnects first, and the target must still hold
    // "good copy" afterwards.
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(Connect());
        clsPPCFileTransfer t;
        EXPECT_EQ(t.CopyToDesktop(path, target, true), 1);
        EXPECT_EQ(modMain::PDACopyResult, 1);
        EXPECT_FALSE(rapi::IsRapiConnected());
        EXPECT_EQ(ReadAll(target), QByteArray("good copy"));
    }
}

// Removing the whole device volume after connecting gives 6, like copying while closed, not the 1
// that a missing file on a present device gives.
TEST_F(PocketPcLinkTest, DeviceGoneDuringCopyIsSix) {
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(QDir(device).removeRecursively());
    EXPECT_EQ(CopyGps(desktop + QStringLiteral("GPSData.pdb")), 6);
    EXPECT_FALSE(rapi::IsRapiConnected());
}

TEST_F(PocketPcLinkTest, DesktopWriteFailureIsFive) {
    PutDeviceFile(QStringLiteral("Program Files/Quorvin/GPSData.pdb"), "abc");
    ASSERT_TRUE(WriteAll(tmp.file(QStringLiteral("plainfile")), "x"));
    // Each target fails on the desktop side: the parent folder is missing, the parent is a plain
    // file, or the target is itself a folder.
    const QString targets[] = {
        tmp.path() + QStringLiteral("no such folder/GPSData.pdb"),
        tmp.path() + QStringLiteral("plainfile/GPSData.pdb"),  // parent is a file
        desktop,                                              // a folder
    };
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        ASSERT_TRUE(Connect());
        EXPECT_EQ(CopyGps(target), 5);
        EXPECT_FALSE(rapi::IsRapiConnected());
    }
}

// Copying to the device uses the same codes: 0 on success, 4 when the file exists and overwrite is
// off, and 1 for a path that climbs out of the device folder. Each failure closes the link, hence
// the reconnects.
TEST_F(PocketPcLinkTest, CopyToDeviceAndTerminate) {
    const QString source = desktop + QStringLiteral("up.bin");
    ASSERT_TRUE(WriteAll(source, "to the device"));
    ASSERT_TRUE(Connect());
    clsPPCFileTransfer t;
    EXPECT_EQ(t.CopyToDevice(source, QStringLiteral("\\Program Files\\Quorvin\\up.bin"), false), 0);
    EXPECT_EQ(ReadAll(device + QStringLiteral("Program Files/Quorvin/up.bin")),
              QByteArray("to the device"));
    EXPECT_EQ(t.CopyToDevice(source, QStringLiteral("\\Program Files\\Quorvin\\up.bin"), false), 4);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(t.CopyToDevice(source, QStringLiteral("\\..\\escape.bin"), true), 1);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("escape.bin")));
    ASSERT_TRUE(Connect());
    t.Terminate();
    EXPECT_FALSE(rapi::IsRapiConnected());
    // Once Terminate has closed the link, DisconnectRapi still returns true.
    EXPECT_TRUE(rapi::DisconnectRapi());
}

// The base-class bodies return 0 and touch neither the connection nor PDACopyResult.
TEST_F(PocketPcLinkTest, InterfaceBodiesDoNothing) {
    IFileTransfer plain;
    EXPECT_EQ(plain.CopyToDesktop(kGpsDevicePath, desktop + QStringLiteral("x"), true), 0);
    EXPECT_EQ(plain.CopyToDevice(desktop + QStringLiteral("x"), kGpsDevicePath, true), 0);
    plain.Initialize();
    EXPECT_FALSE(rapi::IsRapiConnected());
    EXPECT_EQ(modMain::PDACopyResult, -99);
}

// A root counts as a device only if it holds the logger's folder under "program files", matched
// here in lower case; a different program folder, an empty folder or a missing path is rejected.
TEST(PocketPcDeviceRoot, RecognisedByTheLoggersProgramFolders) {
    TempFolder tmp;
    const QString a = tmp.path() + QStringLiteral("a"), b = tmp.path() + QStringLiteral("b"),
                  c = tmp.path() + QStringLiteral("c");
    ASSERT_TRUE(QDir().mkpath(a + QStringLiteral("/program files/DRESKEL")));
    ASSERT_TRUE(QDir().mkpath(b + QStringLiteral("/Program Files/Other")));
    ASSERT_TRUE(QDir().mkpath(c));
    EXPECT_TRUE(rapi::IsDeviceRoot(a));
    EXPECT_FALSE(rapi::IsDeviceRoot(b));
    EXPECT_FALSE(rapi::IsDeviceRoot(c));
    EXPECT_FALSE(rapi::IsDeviceRoot(tmp.path() + QStringLiteral("missing")));
    // Naming a root in the environment variable puts it first among the candidates; the variable
    // is unset afterwards so it cannot leak into later tests.
    qputenv("KORVANE_HANDHELD", a.toUtf8());
    EXPECT_EQ(rapi::CandidateRoots().value(0), a);
    qunsetenv("KORVANE_HANDHELD");
}

}  // namespace
