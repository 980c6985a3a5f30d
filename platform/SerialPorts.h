#pragma once
// Serial ports by the program's port numbers. Settings and lists keep the
// numbers ("1" to "16"); port n is the first existing of ttyUSB{n-1},
// ttyACM{n-1} and ttyS{n-1} in the device folder (/dev/). The device path is
// for labels and tooltips beside a port list, never inside its texts.
//
// Tests set the device folder to a folder of their own and point a port
// number at any device (a pseudo-terminal), so they never touch the
// machine's real ports.

#include <QString>
#include <vector>

namespace SerialPorts {

constexpr int kFirstListedPort = 1;
constexpr int kLastListedPort = 16;

// The device names tried for port n, in order ("ttyUSB0", "ttyACM0",
// "ttyS0" for port 1); empty for n < 1.
std::vector<QString> CandidateNames(int port);
// The device of port n: the first candidate that exists in the device
// folder, or the device a test pointed the port at; "" when none exists.
QString DevicePath(int port);
// Opens and closes port n: whether it is available.
bool TestOpen(int port);
// The ports 1 to 16 that open, in order.
std::vector<int> AvailablePorts();

// ---- test seams -------------------------------------------------------------
// Folder holding the devices, ending with '/'.
QString DeviceFolder();
void SetDeviceFolder(const QString& folder);
// Points port n at devicePath, whatever the device folder holds; an empty
// path removes the pointer.
void SetDevice(int port, const QString& devicePath);
// Back to /dev/ and no pointers.
void ResetOverrides();

}  // namespace SerialPorts
