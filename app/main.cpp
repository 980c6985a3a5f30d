// Korvane: control delay from travel-time runs.

#include "studydesk/CounterCommands.h"
#include "studydesk/PointCommands.h"
#include "platform/Environment.h"
#include "platform/Shell.h"
#include "platform/WindowRegistry.h"
#include "studydesk/frmIntro.h"
#include "studydesk/frmMain.h"

#include <QApplication>
#include <QFont>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Qt aborts when it cannot reach a display ("Reinstalling the application
// may fix this problem"): whether one answers is found out first, the way
// Qt's own platforms connect, and the user is told plainly.

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// An X display named by `name` accepts this user: the connection Qt's xcb
// platform makes, through the same library (loaded here only for this).
bool XDisplayOpens(const char* name) {
    void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb) return false;  // then Qt's xcb platform cannot load either
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    bool opens = false;
    if (connect && hasError && disconnect) {
        void* c = connect(name, nullptr);
        opens = c && hasError(c) == 0;
        if (c) disconnect(c);
    }
    ::dlclose(xcb);
    return opens;
}

// A Wayland compositor listens on the socket WAYLAND_DISPLAY names.
bool WaylandAnswers(const char* name) {
    std::string path = name;
    if (path.front() != '/') {
        const char* runtime = Env("XDG_RUNTIME_DIR");
        if (!runtime) return false;
        path = std::string(runtime) + '/' + path;
    }
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return answers;
}

// Empty when a display can be opened; else what to tell the user.
std::string DisplayProblem() {
    const char* platform = Env("QT_QPA_PLATFORM");
    const bool xcb = !platform || std::strncmp(platform, "xcb", 3) == 0;
    const bool waylandAsked = platform && std::strncmp(platform, "wayland", 7) == 0;
    if (!xcb && !waylandAsked) return {};  // offscreen, vnc, eglfs... need no desktop display
    const char* x = Env("DISPLAY");
    const char* wayland = Env("WAYLAND_DISPLAY");
    if (xcb && x && XDisplayOpens(x)) return {};
    // Qt takes a Wayland session when asked to, and may choose one itself.
    if ((waylandAsked || !platform) && wayland && WaylandAnswers(wayland)) return {};

    const std::string start = "Korvane needs a graphical desktop, but ";
    const std::string advice = "Start it from a desktop session, or over ssh -X.\n";
    if (xcb && x)
        return start + "the display \"" + x +
               "\" (DISPLAY) could not be opened: nothing answers there, or it does not let this "
               "user in.\n" + advice;
    if (wayland)
        return start + "the Wayland display \"" + wayland + "\" (WAYLAND_DISPLAY) does not answer.\n" +
               advice;
    if (waylandAsked) return start + "no Wayland display was found (WAYLAND_DISPLAY is not set).\n" + advice;
    return start + "no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n" + advice;
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit fails a save with its reason instead of ending the
    // program (the programs it starts get the default back).
    Shell::IgnoreFileSizeSignal();
    if (const std::string problem = DisplayProblem(); !problem.empty()) {
        std::fputs(problem.c_str(), stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setOrganizationName(QStringLiteral("Korvane"));
    // The program ends through its exit sequence (File > Exit, closing the
    // main window, or Exit on the start-up screen), which writes the
    // settings; the splash closing before the main window shows must not
    // end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows are laid out in fixed sizes for an 8-point sans-serif
    // face; "Arial" resolves to its metric twin from fonts-liberation.
    QApplication::setFont(QFont(QStringLiteral("Arial"), 8));

    QStringList args = QApplication::arguments();
    if (!args.isEmpty()) args.removeFirst();
    Environment::SetArguments(args);

    // The import flows and clean-up dialogs reach the start-up screen and
    // the main window's commands before the main window first loads.
    CounterCommands::Install();
    CounterCommands::ConnectMainWindow(WindowRegistry::Get<frmMain>());
    PointCommands::Install();
    PointCommands::ConnectMainWindow(WindowRegistry::Get<frmMain>());

    WindowRegistry::Show<frmIntro>();
    return app.exec();
}
