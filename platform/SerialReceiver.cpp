/*
 * Opens a serial port read-only at one speed with 8N1 and no flow control, and forwards the bytes
 * that arrive through Received. A read or resource error becomes a single Failed signal. Open
 * records the port, speed and device, checks the device and the speed before touching the port,
 * and on each refused step calls Fail. Fail stores the status and the system's reason in failure_
 * and closes the port again. OnReadyRead and OnError share serial_ and failure_, and LastFailure
 * returns the value last stored there.
 */
#include "platform/SerialReceiver.h"

#include "platform/SerialPorts.h"

#include <QSerialPort>

#include <algorithm>

namespace SerialPorts {

bool IsListedBaudRate(std::int32_t baud) {
    return std::find(kBaudRates.begin(), kBaudRates.end(), baud) != kBaudRates.end();
}

bool IsStandardTermiosRate(std::int32_t baud) {
    // The termios rates from 50 up; 14400 and 28800 are not among them.
    static constexpr std::int32_t rates[] = {50,    75,    110,   134,    150,    200,
                                             300,   600,   1200,  1800,   2400,   4800,
                                             9600,  19200, 38400, 57600,  115200, 230400,
                                             460800, 500000, 576000, 921600, 1000000};
    return std::find(std::begin(rates), std::end(rates), baud) != std::end(rates);
}

QString SettingsText(std::int32_t baud) {
    return QString::number(baud) + QStringLiteral(",n,8,1");
}

Receiver::Receiver(QObject* parent) : QObject(parent), serial_(new QSerialPort(this)) {
    connect(serial_, &QSerialPort::readyRead, this, &Receiver::OnReadyRead);
    connect(serial_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { OnError(static_cast<int>(e)); });
}

Receiver::~Receiver() { Close(); }

bool Receiver::IsOpen() const { return serial_->isOpen(); }

// For port 3 on /dev/ttyUSB2 with the reason "Permission denied", NotOpened gives "COM3
// (/dev/ttyUSB2) could not be opened (Permission denied)."
QString PortStatusText(const PortResult& result) {
    const QString com = QStringLiteral("COM") + QString::number(result.port);
    const QString named = com + QStringLiteral(" (") + result.device + QLatin1Char(')');
    // A step that failed, with the system's reason in brackets.
    auto step = [&](const QString& text) {
        QString out = named + text;
        if (!result.reason.isEmpty()) out += QStringLiteral(" (") + result.reason + QLatin1Char(')');
        return out + QLatin1Char('.');
    };
    switch (result.status) {
    case PortStatus::Ok: return QString();
    case PortStatus::NoDevice:
        return QStringLiteral("There is no serial device for ") + com + QLatin1Char('.');
    case PortStatus::NoSpeed:
        return QString::number(result.baud) + QStringLiteral(" is no connection speed.");
    case PortStatus::NotOpened: return step(QStringLiteral(" could not be opened"));
    case PortStatus::SpeedRefused:
        return step(QStringLiteral(" could not be set to ") + QString::number(result.baud) +
                    QStringLiteral(" bps"));
    case PortStatus::SettingsRefused:
        return step(QStringLiteral(" could not be set to ") + SettingsText(result.baud));
    case PortStatus::Lost: {
        QString out = QStringLiteral("The connection on ") + named + QStringLiteral(" was lost");
        if (!result.reason.isEmpty()) out += QStringLiteral(": ") + result.reason;
        return out + QLatin1Char('.');
    }
    }
    return QString();
}

PortResult Receiver::Fail(PortStatus status) {
    failure_.status = status;
    const QString reason = serial_->errorString();
    // The reason is kept only while the port reports a real error, so a non-empty errorString
    // without one is not taken as a reason.
    if (!reason.isEmpty() && serial_->error() != QSerialPort::NoError) failure_.reason = reason;
    if (serial_->isOpen()) serial_->close();
    serial_->clearError();
    return failure_;
}

PortResult Receiver::Open(int port, std::int32_t baud) {
    Close();
    port_ = port;
    baud_ = baud;
    device_ = DevicePath(port);
    // failure_ starts as Ok with the new port's details, so any failure returned below carries the
    // port, speed and device. The two checks that follow return before any device is opened, with
    // no reason.
    failure_ = PortResult{PortStatus::Ok, port, baud, device_, QString()};
    if (device_.isEmpty()) {
        failure_.status = PortStatus::NoDevice;
        return failure_;
    }
    if (baud <= 0) {
        failure_.status = PortStatus::NoSpeed;
        return failure_;
    }

    serial_->setPortName(device_);  // an absolute path is used as it stands
    if (!serial_->open(QIODevice::ReadOnly)) return Fail(PortStatus::NotOpened);
    // setBaudRate sets 14400 and 28800 as custom rates; a driver that does
    // not take a custom rate refuses here.
    if (!serial_->setBaudRate(baud)) return Fail(PortStatus::SpeedRefused);
    // The setters run in turn and the first refusal stops the chain; any of the four refusing
    // reports SettingsRefused.
    if (!serial_->setDataBits(QSerialPort::Data8) || !serial_->setParity(QSerialPort::NoParity) ||
        !serial_->setStopBits(QSerialPort::OneStop) ||
        !serial_->setFlowControl(QSerialPort::NoFlowControl))
        return Fail(PortStatus::SettingsRefused);
    // Whatever arrived before the port was ready belongs to no dump.
    serial_->clear(QSerialPort::Input);
    // readAll after the clear empties whatever is still readable, so the first Received holds only
    // bytes that came after Open returned.
    serial_->readAll();
    return PortResult{PortStatus::Ok, port, baud, device_, QString()};
}

void Receiver::Close() {
    if (serial_->isOpen()) serial_->close();
    serial_->clearError();
}

void Receiver::OnReadyRead() {
    if (!serial_->isOpen()) return;
    const QByteArray bytes = serial_->readAll();
    if (!bytes.isEmpty()) emit Received(bytes);
}

void Receiver::OnError(int error) {
    const auto e = static_cast<QSerialPort::SerialPortError>(error);
    // Other kinds of error leave the port open and emit nothing.
    if (e != QSerialPort::ReadError && e != QSerialPort::ResourceError) return;
    if (!serial_->isOpen()) return;
    // Hand over what was read before the error, then close.
    const QByteArray rest = serial_->readAll();
    if (!rest.isEmpty()) emit Received(rest);
    if (!serial_->isOpen()) return;  // the owner closed it meanwhile
    // The reason is captured before close and clearError wipe it. Failed is emitted only after the
    // port is closed, so a handler sees IsOpen() false and may call Open again.
    failure_ = PortResult{PortStatus::Lost, port_, baud_, device_, serial_->errorString()};
    serial_->close();
    serial_->clearError();
    emit Failed(failure_);
}

}  // namespace SerialPorts
