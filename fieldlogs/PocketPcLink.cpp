// The Pocket PC link over a mounted device volume.

#include "fieldlogs/PocketPcLink.h"

#include "platform/FilePaths.h"
#include "workspace/ModMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <QRegularExpression>

#include <algorithm>

namespace {
// An entry of `dir` named `name` without regard to case; an exact match
// wins. Empty when there is none.
QString MatchEntry(const QDir& dir, const QString& name, bool dirsOnly) {
    // exists() follows symbolic links, so a link to a folder passes the dirsOnly test under its
    // own name.
    const QFileInfo exact(dir.filePath(name));
    if (exact.exists() && (!dirsOnly || exact.isDir())) return name;
    // Hidden entries are listed too. Without dirsOnly, System adds FIFOs, sockets and device
    // files, so a name held by any kind of entry is found.
    const QDir::Filters filters = (dirsOnly ? QDir::Dirs : QDir::AllEntries | QDir::System) |
                                  QDir::Hidden | QDir::NoDotAndDotDot;
    // The list is sorted by name, so when several entries differ only in case, the first in that
    // order is returned.
    for (const QString& e : dir.entryList(filters, QDir::Name))
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
    return {};
}

}  // namespace

// ---- IFileTransfer: bodies that do nothing --------------------------------

std::int32_t IFileTransfer::CopyToDesktop(const QString&, const QString&, bool) { return 0; }
std::int32_t IFileTransfer::CopyToDevice(const QString&, const QString&, bool) { return 0; }
void IFileTransfer::Terminate() {}
void IFileTransfer::Initialize() {}

// ---- clsPPCFileTransfer -----------------------------------------------------

std::int32_t clsPPCFileTransfer::CopyToDesktop(const QString& devicePath,
                                               const QString& desktopPath, bool overwrite) {
    // The code is stored in modMain::PDACopyResult before it is returned, so callers that only
    // read that global see the same outcome.
    const std::int32_t code =
        modWinCEFileManagement::CopyFileFromDevice(devicePath, desktopPath, overwrite);
    modMain::PDACopyResult = code;
    return code;
}

std::int32_t clsPPCFileTransfer::CopyToDevice(const QString& desktopPath,
                                              const QString& devicePath, bool overwrite) {
    // Unlike CopyToDesktop, the code is only returned; modMain::PDACopyResult is left as it was.
    return modWinCEFileManagement::CopyFileToDevice(desktopPath, devicePath, overwrite);
}

// Closing only forgets the found root; nothing on the volume is touched.
void clsPPCFileTransfer::Terminate() { modWinCERAPIConnectionHandler::DisconnectRapi(); }

void clsPPCFileTransfer::Initialize() {
    // ConnectRapi may poll for up to kConnectTimeoutMs (ten seconds), so the caller is held that
    // long when no device is mounted.
    modMain::PDAConnected = modWinCERAPIConnectionHandler::ConnectRapi();
}

// ---- connection -------------------------------------------------------------

namespace modWinCERAPIConnectionHandler {
namespace {

// The link lives at namespace scope for the whole run; clsPPCFileTransfer objects only forward to
// it.
bool RapiConnected = false;
// Set only while RapiConnected is true; emptied whenever the link closes.
QString Root;  // canonical, with '/'
int Started = 0;

// A function-local static exists on first use, whatever order other statics are initialised in.
Overrides& State() {
    static Overrides o;
    return o;
}

// Without a test clock, one process-wide timer starts on the first call; only differences of its
// values are used.
std::int64_t NowMs() {
    if (State().clockMs) return State().clockMs();
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.elapsed();
}

void Pause(int ms) {
    if (State().pause) {
        State().pause(ms);
        return;
    }
    QThread::msleep(static_cast<unsigned long>(ms));
}

// An overridden root skips IsDeviceRoot: any existing folder counts. The canonical path resolves
// links, so Root holds the real location.
std::optional<QString> FindDevice() {
    if (State().deviceRoot) {
        const QFileInfo fi(*State().deviceRoot);
        if (fi.isDir()) return fi.canonicalFilePath();
        return std::nullopt;
    }
    // The first candidate that passes wins, so a folder named by KORVANE_HANDHELD is preferred
    // over mounted volumes.
    for (const QString& c : CandidateRoots())
        if (IsDeviceRoot(c)) return QFileInfo(c).canonicalFilePath();
    return std::nullopt;
}

}  // namespace

QStringList LoggerFolders() { return {QStringLiteral("Quorvin"), QStringLiteral("Dreskel")}; }

bool IsDeviceRoot(const QString& folder) {
    const QDir root(folder);
    // An empty string is refused before QDir would take it as the current folder.
    if (folder.isEmpty() || !root.exists()) return false;
    const QString programs = MatchEntry(root, QStringLiteral("Program Files"), true);
    if (programs.isEmpty()) return false;
    const QDir programDir(root.filePath(programs));
    for (const QString& logger : LoggerFolders())
        if (!MatchEntry(programDir, logger, true).isEmpty()) return true;
    return false;
}

QStringList CandidateRoots() {
    QStringList out;
    const QString named = qEnvironmentVariable("KORVANE_HANDHELD");
    if (!named.isEmpty()) out << named;
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = QDir::home().dirName();
    QStringList bases;
    // The user name goes into a path only when FilePaths::CheckName accepts it; otherwise only
    // /media and /mnt are searched.
    if (!user.isEmpty() && FilePaths::CheckName(user).ok())
        bases << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    bases << QStringLiteral("/media") << QStringLiteral("/mnt");
    for (const QString& base : bases) {
        const QDir dir(base);
        // Each immediate subfolder of a base becomes a candidate, in name order; a base that does
        // not exist adds nothing.
        for (const QString& e : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            out << dir.filePath(e);
    }
    return out;
}

bool ConnectRapi() {
    // A link already open returns at once and does not count as a started connection.
    if (RapiConnected) return true;
    ++Started;
    const std::int64_t start = NowMs();
    for (;;) {
        // canonicalFilePath gives an empty string when the folder vanished between checks; that
        // counts as not found.
        if (const auto found = FindDevice(); found && !found->isEmpty()) {
            Root = FilePaths::WithSlash(*found);
            RapiConnected = true;
            return true;
        }
        const std::int64_t waited = NowMs() - start;
        if (waited >= kConnectTimeoutMs) break;
        // The last pause is cut to what is left: with waited 9900, the pause is 100 ms, so the
        // final look lands at the limit rather than past it.
        Pause(static_cast<int>(std::min<std::int64_t>(kPollIntervalMs, kConnectTimeoutMs - waited)));
    }
    RapiConnected = false;
    Root.clear();
    return false;
}

bool DisconnectRapi() {
    if (RapiConnected) {
        RapiConnected = false;
        Root.clear();
    }
    return true;
}

bool IsRapiConnected() { return RapiConnected; }
QString DeviceRoot() { return Root; }
// The folder is checked on each call, so an unmounted volume shows as unreachable while the
// connected flag is still set.
bool DeviceReachable() { return RapiConnected && QFileInfo(Root).isDir(); }
int ConnectionsStarted() { return Started; }

Overrides& Override() { return State(); }

void ResetForTests() {
    State() = Overrides{};
    RapiConnected = false;
    Root.clear();
    Started = 0;
}

}  // namespace modWinCERAPIConnectionHandler

// ---- file copies --------------------------------------------------------------

namespace modWinCEFileManagement {
namespace {

namespace rapi = modWinCERAPIConnectionHandler;

// Reads a whole regular file of 1 to kLargestCopy bytes.
bool ReadWhole(const QString& path, QByteArray& out) {
    const QFileInfo fi(path);
    if (!fi.isFile()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const qint64 size = f.size();
    // An empty device file is refused rather than allowed to replace a good
    // desktop copy with nothing.
    if (size <= 0 || size > kLargestCopy) return false;
    // A short read counts as failure, so a partly read file is never handed on.
    QByteArray bytes = f.read(size);
    if (bytes.size() != size) return false;
    out = std::move(bytes);
    return true;
}

// The code of a failure on the far side: an error of the link when the
// device volume has gone, else a failure of the file itself. Closes the
// link either way.
std::int32_t FailAndClose() {
    // Reachability must be judged before closing: closing clears Root, after which DeviceReachable
    // is always false.
    const bool linkError = !rapi::DeviceReachable();
    rapi::DisconnectRapi();
    return linkError ? FileTransferResult::LinkError : FileTransferResult::SourceFailed;
}

}  // namespace

std::optional<QString> LocalDevicePath(const QString& devicePath) {
    if (!rapi::IsRapiConnected()) return std::nullopt;
    const QString root = rapi::DeviceRoot();
    QStringList parts;
    // Both '\' and '/' separate components and empty ones are dropped, so "\Program
    // Files\\Quorvin" and "Program Files/Quorvin" give the same parts.
    for (const QString& p : devicePath.split(QRegularExpression(QStringLiteral("[\\\\/]")),
                                             Qt::SkipEmptyParts)) {
        // "." and ".." and control characters are refused before any lookup.
        if (p == QLatin1String(".") || p == QLatin1String("..")) return std::nullopt;
        for (const QChar c : p)
            if (c.unicode() < 0x20 || c == QChar(0x7F)) return std::nullopt;
        parts << p;
    }
    if (parts.isEmpty()) return std::nullopt;
    QString current = root;
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        const QDir dir(current);
        QString match =
            MatchEntry(dir, parts[i], false);
        // Only the last component may be missing, so a new file can be named; a missing folder on
        // the way fails.
        if (match.isEmpty()) {
            if (!last) return std::nullopt;
            match = parts[i];
        }
        current = dir.filePath(match);
        if (!last) {
            if (!QFileInfo(current).isDir()) return std::nullopt;
            current = FilePaths::WithSlash(current);
        }
    }
    // Confined to the root, symbolic links resolved.
    const QFileInfo fi(current);
    // For a file not yet present, its parent folder is canonicalised and the name appended, so a
    // link among the folders is still resolved.
    QString real = fi.exists() ? fi.canonicalFilePath()
                               : QFileInfo(fi.absolutePath()).canonicalFilePath() +
                                     QLatin1Char('/') + fi.fileName();
    // The root itself is refused as well as anything outside it, so a path must name an entry
    // below the root.
    if (real.isEmpty() || !FilePaths::IsUnder(root, real) ||
        QDir::cleanPath(real) == QDir::cleanPath(root))
        return std::nullopt;
    // The unresolved path is returned; confinement was judged on its resolved form.
    return current;
}

std::int32_t CopyFileFromDevice(const QString& devicePath, const QString& desktopPath,
                                bool overwrite) {
    // With the link closed nothing is touched and the link stays closed.
    if (!rapi::IsRapiConnected()) return FileTransferResult::LinkError;
    if (!overwrite && FilePaths::EntryExists(desktopPath)) {
        rapi::DisconnectRapi();
        return FileTransferResult::TargetExists;
    }
    const auto local = LocalDevicePath(devicePath);
    QByteArray bytes;
    if (!local || !ReadWhole(*local, bytes)) return FailAndClose();
    if (!WriteFileBytes(desktopPath, bytes)) {
        rapi::DisconnectRapi();
        return FileTransferResult::WriteFailed;
    }
    return FileTransferResult::Copied;
}

std::int32_t CopyFileToDevice(const QString& desktopPath, const QString& devicePath,
                              bool overwrite) {
    if (!rapi::IsRapiConnected()) return FileTransferResult::LinkError;
    const auto local = LocalDevicePath(devicePath);
    if (!local) return FailAndClose();
    // Here existence is judged on the resolved device entry, after the path has been confined.
    if (!overwrite && FilePaths::EntryExists(*local)) {
        rapi::DisconnectRapi();
        return FileTransferResult::TargetExists;
    }
    QByteArray bytes;
    // A desktop source that cannot be read gives SourceFailed without checking the device.
    if (!ReadWhole(desktopPath, bytes)) {
        rapi::DisconnectRapi();
        return FileTransferResult::SourceFailed;
    }
    if (!WriteFileBytes(*local, bytes)) {
        const bool linkError = !rapi::DeviceReachable();
        rapi::DisconnectRapi();
        return linkError ? FileTransferResult::LinkError : FileTransferResult::WriteFailed;
    }
    return FileTransferResult::Copied;
}

bool WriteFileBytes(const QString& desktopPath, const QByteArray& bytes) {
    if (desktopPath.isEmpty() || QFileInfo(desktopPath).isDir()) return false;
    return FilePaths::WriteFileAtomically(desktopPath, bytes).ok();
}

}  // namespace modWinCEFileManagement
