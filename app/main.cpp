// Korvane: control delay from travel-time runs.

#include "studydesk/CounterCommands.h"
#include "studydesk/PointCommands.h"
#include "platform/Environment.h"
#include "platform/WindowRegistry.h"
#include "studydesk/frmIntro.h"
#include "studydesk/frmMain.h"

#include <QApplication>
#include <QFont>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Qt aborts when it cannot reach a display; say so plainly instead.
bool DisplayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 &&
        std::strncmp(platform, "wayland", 7) != 0)
        return true;  // offscreen, vnc, eglfs... need no desktop display
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int main(int argc, char** argv) {
    if (!DisplayAvailable()) {
        std::fprintf(stderr,
                     "Korvane needs a graphical desktop, but no display was found "
                     "(neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it from a desktop session, or over ssh -X.\n");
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
