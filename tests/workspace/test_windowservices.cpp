// modMain's help and exit procedures reach the window layers.

#include "platform/Help.h"
#include "platform/WindowRegistry.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QWidget>

namespace {
// A bare widget type, so Show<> has a window to register and ExitProgram a name to report.
class frmSomething : public QWidget {
    Q_OBJECT
};
}  // namespace

// Topic 23 opens preferences.html, and 0 opens the contents file. DestroyAll clears the help
// window so later tests start with none.
TEST(WindowServices, ShowHelpOpensTheWindowsTopic) {
    modMain::ShowHelp(23);
    EXPECT_EQ(Help::CurrentPage(), Help::HelpFolder() + QStringLiteral("preferences.html"));
    modMain::ShowHelp(0);
    EXPECT_EQ(Help::CurrentPage(), Help::HelpFolder() + Help::ContentsFile());
    WindowRegistry::DestroyAll();
}

// The second ExitProgram adds no call, since the windows are already gone. Windows close in the
// order recorded: help first, then the shown form.
TEST(WindowServices, ExitProgramClosesEveryWindowOnce) {
    WindowRegistry::ExitRecorder exit;
    WindowRegistry::Show<frmSomething>();
    modMain::ShowHelp(5);
    modMain::ExitProgram();
    modMain::ExitProgram();
    EXPECT_EQ(exit.calls, 1);
    EXPECT_EQ(exit.closed, (QStringList{"HelpWindow", "frmSomething"}));
    EXPECT_TRUE(WindowRegistry::OpenWindows().empty());
    WindowRegistry::DestroyAll();
}

#include "test_windowservices.moc"
