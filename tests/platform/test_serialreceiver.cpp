// Receiving over a pseudo-terminal: bytes arrive unchanged, every listed
// speed opens, and a line whose other end goes away closes the port.

#include "platform/SerialPorts.h"
#include "platform/SerialReceiver.h"
#include "tests/common/SerialTestSupport.h"
#include "tests/common/TestSupport.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

using SerialTestSupport::PseudoTerminal;
using SerialTestSupport::WaitFor;

namespace {

// Each test gets a fresh pseudo-terminal whose slave side is mapped to port 3; TearDown drops the
// overrides so later tests see the default device lookup again.
class SerialReceiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An assertion in SetUp ends the test before its body runs, so no test body starts without
        // a working pseudo-terminal.
        ASSERT_TRUE(pty.ok());
        // With the device folder pointed at an empty temporary folder, only port 3 resolves. Port
        // 4 therefore has no device unless a test creates one.
        SerialPorts::SetDeviceFolder(devices.path());  // nothing else is found
        SerialPorts::SetDevice(3, pty.slave);
    }
    void TearDown() override { SerialPorts::ResetOverrides(); }

    TestSupport::TempFolder devices;
    PseudoTerminal pty;
};

// The input speed the line is set to, read through a descriptor of the
// test's own, opened before the port is: the port then holds the device
// exclusively, and a later open would succeed for root only.
class LineProbe {
public:
    // O_NONBLOCK keeps the open from waiting on the line, and O_NOCTTY stops the slave from
    // becoming the test's controlling terminal. A failed open leaves fd_ at -1, which ok()
    // reports.
    explicit LineProbe(const QString& device)
        : fd_(::open(device.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK)) {}
    ~LineProbe() {
        if (fd_ >= 0) ::close(fd_);
    }
    LineProbe(const LineProbe&) = delete;
    LineProbe& operator=(const LineProbe&) = delete;
    bool ok() const { return fd_ >= 0; }
    // TCGETS2 reports the input speed as a plain number instead of a B-constant, so custom rates
    // come back as set. The result is -1 if the ioctl fails.
    long Speed() const {
        struct termios2 t {};
        return ::ioctl(fd_, TCGETS2, &t) == 0 ? static_cast<long>(t.c_ispeed) : -1;
    }

private:
    // The descriptor is owned and closed once by the destructor, which is why copying is deleted.
    int fd_;
};

// The result is 256 bytes holding every value from 0 to 255 in order, including NUL, CR and LF.
QByteArray AllBytes() {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    return all;
}

}  // namespace

TEST(SerialSettings, SpeedsAndSettingsText) {
    EXPECT_EQ(SerialPorts::kBaudRates.size(), 8u);
    EXPECT_EQ(SerialPorts::kDefaultBaudRate, 9600);
    EXPECT_EQ(SerialPorts::SettingsText(9600), "9600,n,8,1");
    EXPECT_EQ(SerialPorts::SettingsText(115200), "115200,n,8,1");
    // 14400 and 28800 are in the list but have no termios constant, so the port must set them as
    // custom rates; 2400 has a constant but is not listed.
    for (int custom : {14400, 28800}) {
        EXPECT_TRUE(SerialPorts::IsListedBaudRate(custom));
        EXPECT_FALSE(SerialPorts::IsStandardTermiosRate(custom));
    }
    EXPECT_TRUE(SerialPorts::IsStandardTermiosRate(4800));
    EXPECT_FALSE(SerialPorts::IsListedBaudRate(2400));
}

TEST_F(SerialReceiverTest, EveryByteArrivesUnchanged) {
    SerialPorts::Receiver rx;
    const SerialPorts::PortResult opened = rx.Open(3, 9600);
    ASSERT_TRUE(opened.ok()) << SerialPorts::PortStatusText(opened).toStdString();
    EXPECT_TRUE(rx.IsOpen());
    EXPECT_EQ(rx.Device(), pty.slave);

    QByteArray got;
    QObject::connect(&rx, &SerialPorts::Receiver::Received, [&](const QByteArray& b) { got += b; });
    // The 512 bytes may arrive over several Received signals, so the slot appends and the check
    // covers their order as well.
    const QByteArray sent = AllBytes() + AllBytes();
    ASSERT_TRUE(pty.Send(sent));
    EXPECT_TRUE(WaitFor(&rx, &SerialPorts::Receiver::Received, [&] { return got.size() >= sent.size(); }));
    EXPECT_EQ(got, sent);  // raw line: no CR/LF translation, no decoding
    rx.Close();
    EXPECT_FALSE(rx.IsOpen());
    // A second Close on a closed receiver must do nothing.
    rx.Close();  // twice is harmless
}

TEST_F(SerialReceiverTest, EveryListedSpeedOpens) {
    const LineProbe line(pty.slave);
    ASSERT_TRUE(line.ok());
    // Each Receiver is destroyed at the end of its pass, which frees the device for the next
    // speed.
    for (std::int32_t baud : SerialPorts::kBaudRates) {
        SerialPorts::Receiver rx;
        const SerialPorts::PortResult opened = rx.Open(3, baud);
        EXPECT_TRUE(opened.ok()) << baud << ": " << SerialPorts::PortStatusText(opened).toStdString();
        EXPECT_EQ(rx.BaudRate(), baud);
        EXPECT_EQ(line.Speed(), baud);  // 14400 and 28800 too, as custom rates
        QByteArray got;
        QObject::connect(&rx, &SerialPorts::Receiver::Received, [&](const QByteArray& b) { got += b; });
        ASSERT_TRUE(pty.Send("abc"));
        EXPECT_TRUE(WaitFor(&rx, &SerialPorts::Receiver::Received, [&] { return got == "abc"; })) << baud;
    }
}

TEST_F(SerialReceiverTest, OpenFailuresSayWhy) {
    SerialPorts::Receiver rx;
    // Port 4's candidate names end in 3, and none of them exist in the empty folder.
    SerialPorts::PortResult opened = rx.Open(4, 9600);  // no device for port 4
    EXPECT_FALSE(opened.ok());
    EXPECT_EQ(SerialPorts::PortStatusText(opened), "There is no serial device for COM4.");
    EXPECT_FALSE(rx.IsOpen());

    // ttyS4 is a candidate for port 5, so Open(5) finds this plain file and fails on it. The
    // message begins with the port and the path it resolved to.
    ASSERT_TRUE(TestSupport::WriteAll(devices.file("ttyS4"), "plain file"));
    opened = rx.Open(5, 9600);  // not a terminal
    EXPECT_FALSE(opened.ok());
    EXPECT_TRUE(SerialPorts::PortStatusText(opened).startsWith("COM5 (" + devices.file("ttyS4") + ")"))
        << SerialPorts::PortStatusText(opened).toStdString();
    EXPECT_FALSE(rx.IsOpen());

    // A baud rate of 0 is refused even though port 3 has a working device.
    EXPECT_FALSE(rx.Open(3, 0).ok());
    EXPECT_FALSE(rx.IsOpen());
}

TEST_F(SerialReceiverTest, OtherEndClosingClosesThePort) {
    SerialPorts::Receiver rx;
    ASSERT_TRUE(rx.Open(3, 19200).ok());
    QByteArray got;
    QString why;
    QObject::connect(&rx, &SerialPorts::Receiver::Received, [&](const QByteArray& b) { got += b; });
    QObject::connect(&rx, &SerialPorts::Receiver::Failed,
                     [&](const SerialPorts::PortResult& w) { why = SerialPorts::PortStatusText(w); });
    ASSERT_TRUE(pty.Send("T,001"));
    ASSERT_TRUE(WaitFor(&rx, &SerialPorts::Receiver::Received, [&] { return got == "T,001"; }));
    // Closing the master hangs up the slave, so the receiver's reads fail and it closes itself and
    // emits Failed.
    pty.CloseMaster();
    EXPECT_TRUE(WaitFor(&rx, &SerialPorts::Receiver::Failed, [&] { return !why.isEmpty(); }));
    EXPECT_FALSE(rx.IsOpen());
    EXPECT_TRUE(why.startsWith("The connection on COM3 (" + pty.slave + ") was lost")) << why.toStdString();
    // LastFailure keeps the same result that Failed carried.
    EXPECT_EQ(SerialPorts::PortStatusText(rx.LastFailure()), why);
}
