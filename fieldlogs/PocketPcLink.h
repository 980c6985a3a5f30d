#pragma once
// The Pocket PC link: copies one file at a time between the desktop and the
// handheld loggers' device.
//
// On Linux the handheld is reached as a mounted volume (a synce/fuse mount,
// a card reader, a copy of the device's storage) whose root holds the
// loggers' program folders ("Program Files/Quorvin", "Program Files/Dreskel").
// Connecting looks for such a volume for at most ten seconds; the found root
// is kept for the rest of the program's run, until a copy fails.
//
// Device paths are Windows CE paths ("\Program Files\Quorvin\GPSData.pdb").
// Each component is matched against the volume without regard to case (the
// device's file system ignores it) and the result must lie under the root:
// no "..", no symbolic link leading out, no absolute escape.
//
// The link reports nothing to the user: every outcome is a result code or
// the connected flag (modMain::PDAConnected, modMain::PDACopyResult).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// Result codes of a copy.
namespace FileTransferResult {
inline constexpr std::int32_t Copied = 0;
// The device file (or, copying to the device, the desktop file) could not be
// opened, sized or read, and the link itself is fine (no such file, say).
inline constexpr std::int32_t SourceFailed = 1;
// Overwrite is off and the target file exists.
inline constexpr std::int32_t TargetExists = 4;
// Writing the target file failed.
inline constexpr std::int32_t WriteFailed = 5;
// The link is not open, or the device volume went away during the copy.
inline constexpr std::int32_t LinkError = 6;
}  // namespace FileTransferResult

// The operations of a file transfer. The bodies here do nothing; the copies
// return 0.
class IFileTransfer {
public:
    virtual ~IFileTransfer() = default;
    virtual std::int32_t CopyToDesktop(const QString& devicePath, const QString& desktopPath,
                                       bool overwrite);
    virtual std::int32_t CopyToDevice(const QString& desktopPath, const QString& devicePath,
                                      bool overwrite);
    virtual void Terminate();
    virtual void Initialize();
};

// The Pocket PC transfer. Holds no state of its own: the connection lives in
// modWinCERAPIConnectionHandler, so it outlives the object.
class clsPPCFileTransfer final : public IFileTransfer {
public:
    // CopyFileFromDevice; the code goes into modMain::PDACopyResult.
    std::int32_t CopyToDesktop(const QString& devicePath, const QString& desktopPath,
                               bool overwrite) override;
    std::int32_t CopyToDevice(const QString& desktopPath, const QString& devicePath,
                              bool overwrite) override;
    // Closes the link.
    void Terminate() override;
    // modMain::PDAConnected := ConnectRapi().
    void Initialize() override;
};

namespace modWinCERAPIConnectionHandler {

// Longest wait for the device when connecting.
inline constexpr int kConnectTimeoutMs = 10000;
// Pause between two looks for the device while waiting.
inline constexpr int kPollIntervalMs = 250;

// True when the link is open on return. An open link is used again; no
// second connection is started.
bool ConnectRapi();
// Closes the link if it is open. Always true.
bool DisconnectRapi();
bool IsRapiConnected();

// The device root of the open link ("" when closed), with a trailing '/'.
QString DeviceRoot();
// Whether the device volume of the open link is still there.
bool DeviceReachable();

// The program folders whose presence under "Program Files" marks a volume
// as the loggers' device.
QStringList LoggerFolders();
// Whether `folder` is the root of a logger device: it holds "Program Files"
// (any case) holding one of LoggerFolders() (any case).
bool IsDeviceRoot(const QString& folder);
// Where mounted volumes are looked for: each folder below /media/<user>,
// /media, /run/media/<user> and /mnt, and the folder named by the
// environment variable KORVANE_HANDHELD when set (first).
QStringList CandidateRoots();

// Connections started so far (for tests: a reused link starts none).
int ConnectionsStarted();

// ---- test seam ---------------------------------------------------------
struct Overrides {
    // Look only at this folder; it counts as the device when it is an
    // existing folder.
    std::optional<QString> deviceRoot;
    // Clock in milliseconds and the pause between looks. Tests pass a fake
    // clock whose pause advances it, so the ten-second wait takes no time.
    std::function<std::int64_t()> clockMs;
    std::function<void(int ms)> pause;
};
Overrides& Override();
// Clears the overrides, closes the link and zeroes the counter.
void ResetForTests();

}  // namespace modWinCERAPIConnectionHandler

namespace modWinCEFileManagement {

// Largest device file the link copies (the whole file is held in memory).
inline constexpr qint64 kLargestCopy = qint64(512) * 1024 * 1024;

// Copies a device file to the desktop; a FileTransferResult code. After any
// failure other than finding the link closed, the link is closed.
std::int32_t CopyFileFromDevice(const QString& devicePath, const QString& desktopPath,
                                bool overwrite);
// Copies a desktop file to the device, with the same codes.
std::int32_t CopyFileToDevice(const QString& desktopPath, const QString& devicePath,
                              bool overwrite);
// The bytes become the whole content of the desktop file, which is replaced
// atomically (a failed write leaves the old file whole). False on failure.
bool WriteFileBytes(const QString& desktopPath, const QByteArray& bytes);

// The local path of a device path under the open link's root: each
// component matched without regard to case (a missing last component keeps
// its own spelling). Nothing when the link is closed or the path is empty,
// holds "." or "..", or leads out of the root.
std::optional<QString> LocalDevicePath(const QString& devicePath);

}  // namespace modWinCEFileManagement
