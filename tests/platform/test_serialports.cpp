// Serial ports: port numbers to devices, and the test-open, on a
// pseudo-terminal and on missing devices. The real /dev is never probed.

#include "platform/SerialPorts.h"
#include "tests/common/TestSupport.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using TestSupport::TempFolder;

namespace {

class SerialPortsTest : public ::testing::Test {
protected:
    void SetUp() override { SerialPorts::SetDeviceFolder(devices.path()); }
    void TearDown() override { SerialPorts::ResetOverrides(); }
    void Touch(const QString& name) { ASSERT_TRUE(TestSupport::WriteAll(devices.file(name), {})); }
    TempFolder devices;
};

// A pseudo-terminal pair; the slave side stands in for a serial device.
struct PseudoTerminal {
    int master = -1;
    QString slave;
    PseudoTerminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            if (const char* name = ptsname(master)) slave = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal() {
        if (master >= 0) ::close(master);
    }
};

}  // namespace

TEST_F(SerialPortsTest, PortNumbersMapToTheFirstExistingDevice) {
    EXPECT_EQ(SerialPorts::CandidateNames(1), (std::vector<QString>{"ttyUSB0", "ttyACM0", "ttyS0"}));
    EXPECT_EQ(SerialPorts::CandidateNames(16), (std::vector<QString>{"ttyUSB15", "ttyACM15", "ttyS15"}));
    EXPECT_TRUE(SerialPorts::CandidateNames(0).empty());
    EXPECT_TRUE(SerialPorts::CandidateNames(-3).empty());

    Touch("ttyS0");
    Touch("ttyACM0");
    Touch("ttyS2");
    Touch("ttyUSB3");
    Touch("ttyACM3");
    Touch("ttyS15");
    const struct { int port; const char* device; } table[] = {
        {1, "ttyACM0"}, {2, ""}, {3, "ttyS2"}, {4, "ttyUSB3"}, {16, "ttyS15"}, {0, ""}, {17, ""}};
    for (const auto& row : table) {
        const QString expected = *row.device ? devices.file(row.device) : QString();
        EXPECT_EQ(SerialPorts::DevicePath(row.port), expected) << row.port;
    }
    Touch("ttyUSB0");
    EXPECT_EQ(SerialPorts::DevicePath(1), devices.file("ttyUSB0"));
}

TEST_F(SerialPortsTest, TestOpenOnAPseudoTerminal) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    SerialPorts::SetDevice(5, pty.slave);
    EXPECT_EQ(SerialPorts::DevicePath(5), pty.slave);
    EXPECT_TRUE(SerialPorts::TestOpen(5));
    EXPECT_TRUE(SerialPorts::TestOpen(5));  // closed again after the test
    EXPECT_EQ(SerialPorts::AvailablePorts(), std::vector<int>{5});

    SerialPorts::SetDevice(5, QString());  // pointer removed: nothing in the folder
    EXPECT_FALSE(SerialPorts::TestOpen(5));
}

TEST_F(SerialPortsTest, TestOpenFailsOnMissingOrNonTerminalDevices) {
    SerialPorts::SetDevice(2, devices.file("ttyUSB9"));  // does not exist
    EXPECT_FALSE(SerialPorts::TestOpen(2));
    Touch("ttyS0");  // a plain file, not a terminal
    EXPECT_FALSE(SerialPorts::TestOpen(1));
    for (int port : {0, -1, 17, 99}) EXPECT_FALSE(SerialPorts::TestOpen(port)) << port;
    EXPECT_TRUE(SerialPorts::AvailablePorts().empty());
}
