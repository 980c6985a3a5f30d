/*
 * Maps the program's port numbers to device paths and checks them. DevicePath looks first in
 * g_devices, the per-port overrides, and then tries CandidateNames under g_folder in order.
 * TestOpen and AvailablePorts both go through DevicePath, so SetDeviceFolder, SetDevice and
 * ResetOverrides steer every lookup here.
 */
#include "platform/SerialPorts.h"

#include <QFileInfo>
#include <QSerialPort>

#include <map>

namespace SerialPorts {

namespace {
QString g_folder = QStringLiteral("/dev/");
std::map<int, QString> g_devices;
}  // namespace

std::vector<QString> CandidateNames(int port) {
    if (port < 1) return {};
    // Port 1 gives the suffix 0 and port 16 the suffix 15.
    const QString n = QString::number(port - 1);
    return {QStringLiteral("ttyUSB") + n, QStringLiteral("ttyACM") + n, QStringLiteral("ttyS") + n};
}

QString DevicePath(int port) {
    // An override wins even when the device folder also holds a matching candidate.
    if (auto it = g_devices.find(port); it != g_devices.end()) return it->second;
    for (const QString& name : CandidateNames(port)) {
        const QString path = g_folder + name;
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

bool TestOpen(int port) {
    const QString device = DevicePath(port);
    if (device.isEmpty()) return false;
    QSerialPort serial;
    serial.setPortName(device);  // an absolute path is used as it stands
    if (!serial.open(QIODevice::ReadWrite)) return false;
    serial.close();
    // A port counts as available only when open succeeds and the close afterwards leaves no error.
    return serial.error() == QSerialPort::NoError;
}

std::vector<int> AvailablePorts() {
    std::vector<int> ports;
    for (int n = kFirstListedPort; n <= kLastListedPort; ++n)
        if (TestOpen(n)) ports.push_back(n);
    return ports;
}

QString DeviceFolder() { return g_folder; }

void SetDeviceFolder(const QString& folder) {
    g_folder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void SetDevice(int port, const QString& devicePath) {
    if (devicePath.isEmpty()) g_devices.erase(port);
    else g_devices[port] = devicePath;
}

void ResetOverrides() {
    g_folder = QStringLiteral("/dev/");
    g_devices.clear();
}

}  // namespace SerialPorts
