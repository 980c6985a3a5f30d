#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Shell {

namespace {
RecordingShell* g_recorder = nullptr;
}

bool OpenUrl(const QString& url) {
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                         scheme != QLatin1String("mailto")))
        return false;
    if (g_recorder) {
        g_recorder->calls.push_back({Call::Kind::Url, u.toString()});
        return g_recorder->result;
    }
    return QDesktopServices::openUrl(u);
}

bool OpenFile(const QString& path) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile()) return false;
    const QString abs = fi.absoluteFilePath();
    if (g_recorder) {
        g_recorder->calls.push_back({Call::Kind::File, abs});
        return g_recorder->result;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(abs));
}

RecordingShell::RecordingShell() { g_recorder = this; }
RecordingShell::~RecordingShell() {
    if (g_recorder == this) g_recorder = nullptr;
}

}  // namespace Shell
