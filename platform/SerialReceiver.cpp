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

bool Receiver::Fail(const QString& step) {
    error_ = step;
    const QString reason = serial_->errorString();
    if (!reason.isEmpty() && serial_->error() != QSerialPort::NoError)
        error_ += QStringLiteral(" (") + reason + QLatin1Char(')');
    error_ += QLatin1Char('.');
    if (serial_->isOpen()) serial_->close();
    serial_->clearError();
    return false;
}

bool Receiver::Open(int port, std::int32_t baud) {
    Close();
    port_ = port;
    baud_ = baud;
    error_.clear();
    const QString com = QStringLiteral("COM") + QString::number(port);
    device_ = DevicePath(port);
    if (device_.isEmpty()) {
        error_ = QStringLiteral("There is no serial device for ") + com + QLatin1Char('.');
        return false;
    }
    const QString named = com + QStringLiteral(" (") + device_ + QLatin1Char(')');
    if (baud <= 0) {
        error_ = QString::number(baud) + QStringLiteral(" is no connection speed.");
        return false;
    }

    serial_->setPortName(device_);  // an absolute path is used as it stands
    if (!serial_->open(QIODevice::ReadOnly)) return Fail(named + QStringLiteral(" could not be opened"));
    // setBaudRate sets 14400 and 28800 as custom rates; a driver that does
    // not take a custom rate refuses here.
    if (!serial_->setBaudRate(baud))
        return Fail(named + QStringLiteral(" could not be set to ") + QString::number(baud) +
                    QStringLiteral(" bps"));
    if (!serial_->setDataBits(QSerialPort::Data8) || !serial_->setParity(QSerialPort::NoParity) ||
        !serial_->setStopBits(QSerialPort::OneStop) ||
        !serial_->setFlowControl(QSerialPort::NoFlowControl))
        return Fail(named + QStringLiteral(" could not be set to ") + SettingsText(baud));
    // Whatever arrived before the port was ready belongs to no dump.
    serial_->clear(QSerialPort::Input);
    serial_->readAll();
    return true;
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
    if (e != QSerialPort::ReadError && e != QSerialPort::ResourceError) return;
    if (!serial_->isOpen()) return;
    // Hand over what was read before the error, then close.
    const QByteArray rest = serial_->readAll();
    if (!rest.isEmpty()) emit Received(rest);
    if (!serial_->isOpen()) return;  // the owner closed it meanwhile
    const QString reason = serial_->errorString();
    error_ = QStringLiteral("The connection on COM") + QString::number(port_) +
             QStringLiteral(" (") + device_ + QStringLiteral(") was lost");
    if (!reason.isEmpty()) error_ += QStringLiteral(": ") + reason;
    error_ += QLatin1Char('.');
    serial_->close();
    serial_->clearError();
    emit Failed(error_);
}

}  // namespace SerialPorts
