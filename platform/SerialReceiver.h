#pragma once
// Receiving from a serial port: a receive-only line at 8 data bits, no
// parity, 1 stop bit and no flow control, over QSerialPort. Every arrival
// hands over all bytes buffered so far, unchanged (no text decoding).
//
// A read or resource error (the device went away, a USB adapter pulled, the
// other end of a pseudo-terminal closed) closes the port and is reported
// once through Failed; the owner is never left waiting on a dead port.
//
// Port numbers are the program's (1 = COM1), mapped to devices by
// SerialPorts::DevicePath, so tests point a port at a pseudo-terminal.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class QSerialPort;

namespace SerialPorts {

// The speeds a port can be set to, in bits per second, in list order.
inline constexpr std::array<std::int32_t, 8> kBaudRates{4800,  9600,  14400, 19200,
                                                        28800, 38400, 57600, 115200};
inline constexpr std::int32_t kDefaultBaudRate = 9600;

// Whether baud is one of kBaudRates.
bool IsListedBaudRate(std::int32_t baud);
// Whether the terminal interface has a rate of its own for baud; the others
// (14400, 28800) are set as custom rates, which a driver may refuse.
bool IsStandardTermiosRate(std::int32_t baud);
// The line settings as the program writes them: "9600,n,8,1".
QString SettingsText(std::int32_t baud);

// Why a port could not be opened, or was closed by an error.
enum class PortStatus {
    Ok,
    NoDevice,         // no serial device for the port number
    NoSpeed,          // the speed is no connection speed
    NotOpened,        // the device could not be opened
    SpeedRefused,     // the device would not take the speed
    SettingsRefused,  // the device would not take 8N1 without flow control
    Lost,             // a read or resource error closed the port
};
struct PortResult {
    PortStatus status = PortStatus::Ok;
    int port = 0;
    std::int32_t baud = 0;
    QString device;
    QString reason;  // the system's reason, when it gave one
    bool ok() const { return status == PortStatus::Ok; }
};
// Plain words for a port's status: the port, its device, the step that
// failed and the system's reason (empty for Ok).
QString PortStatusText(const PortResult& result);

class Receiver : public QObject {
    Q_OBJECT
public:
    explicit Receiver(QObject* parent = nullptr);
    ~Receiver() override;

    // Opens port n for reading at baud, 8N1, and discards whatever the
    // device had buffered before. On failure the port is closed again and
    // the result says why.
    [[nodiscard]] PortResult Open(int port, std::int32_t baud);
    // Closes the port; safe to call when it is closed.
    void Close();
    bool IsOpen() const;

    int Port() const { return port_; }
    std::int32_t BaudRate() const { return baud_; }
    QString Device() const { return device_; }
    // Why the last Open failed, or why the port was closed by an error.
    PortResult LastFailure() const { return failure_; }

signals:
    // Bytes arrived: everything that was buffered, read at once.
    void Received(const QByteArray& bytes);
    // A read or resource error closed the port; `why` is LastFailure().
    void Failed(const SerialPorts::PortResult& why);

private:
    void OnReadyRead();
    void OnError(int error);
    PortResult Fail(PortStatus status);

    QSerialPort* serial_;
    int port_ = 0;
    std::int32_t baud_ = 0;
    QString device_;
    PortResult failure_;
};

}  // namespace SerialPorts
