/*
 * Opens addresses and files with the desktop's default program through QDesktopServices, after
 * checking them. OpenUrl accepts only valid http, https and mailto addresses, and OpenFile only
 * existing regular files, passed on as absolute file URLs. While a RecordingShell exists,
 * g_recorder points at it, and both functions record the call and return its result instead of
 * opening anything. IgnoreFileSizeSignal ignores SIGXFSZ for the whole process;
 * DefaultFileSizeSignal restores the default only around each openUrl call.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <csignal>

namespace Shell {

namespace {
RecordingShell* g_recorder = nullptr;

// The desktop's opener is started from this process and would inherit an
// ignored SIGXFSZ: while it is started, the signal is at its default.
class DefaultFileSizeSignal {
public:
    DefaultFileSizeSignal() {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        // restore_ is set only when the change took effect, so the destructor never installs an
        // unfilled saved_.
        restore_ = ::sigaction(SIGXFSZ, &dfl, &saved_) == 0;
    }
    ~DefaultFileSizeSignal() {
        if (restore_) ::sigaction(SIGXFSZ, &saved_, nullptr);
    }
    DefaultFileSizeSignal(const DefaultFileSizeSignal&) = delete;
    DefaultFileSizeSignal& operator=(const DefaultFileSizeSignal&) = delete;

private:
    struct sigaction saved_ {};
    bool restore_ = false;
};

bool OpenOnDesktop(const QUrl& url) {
    const DefaultFileSizeSignal forTheProgramStarted;
    return QDesktopServices::openUrl(url);
}
}  // namespace

void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

bool OpenUrl(const QString& url) {
    // Trimming lets an address with surrounding blanks through, and StrictMode makes a malformed
    // address invalid instead of correcting it.
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                         scheme != QLatin1String("mailto")))
        return false;
    if (g_recorder) {
        g_recorder->calls.push_back({Call::Kind::Url, u.toString()});
        return g_recorder->result;
    }
    return OpenOnDesktop(u);
}

bool OpenFile(const QString& path) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile()) return false;
    const QString abs = fi.absoluteFilePath();
    if (g_recorder) {
        g_recorder->calls.push_back({Call::Kind::File, abs});
        return g_recorder->result;
    }
    return OpenOnDesktop(QUrl::fromLocalFile(abs));
}

RecordingShell::RecordingShell() { g_recorder = this; }
RecordingShell::~RecordingShell() {
    // Only the recorder that is installed clears the pointer, so destroying an older recorder
    // after a newer one was made leaves the newer one installed.
    if (g_recorder == this) g_recorder = nullptr;
}

}  // namespace Shell
