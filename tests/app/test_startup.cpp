// The program started where no display can be opened: it says so plainly
// and ends with its own status, never Qt's abort.

#include "tests/common/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// A display number nothing answers on: no socket for it, named or abstract.
QString UnusedDisplay() {
    // /proc/net/unix lists each bound Unix socket on its own line with its path last, and an
    // abstract one shows as "@" before the path, so searching for the path followed by a newline
    // finds both kinds; the folder check finds the named socket file.
    const QByteArray sockets = TestSupport::ReadAll(QStringLiteral("/proc/net/unix"));
    for (int n = 731; n < 800; ++n) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (!QFile::exists(socket) && !sockets.contains(socket.toUtf8() + '\n')) return QStringLiteral(":%1").arg(n);
    }
    // When every number from 731 to 799 is in use, ":731" is returned anyway.
    return QStringLiteral(":731");
}

}  // namespace

TEST(Startup, WithoutADisplayThatOpensTheProgramSaysSoAndEnds) {
    struct Case {
        const char* what;
        QString display;  // empty: DISPLAY unset
        QString words;
    } cases[] = {
        {"DISPLAY unset", QString(), "no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {"a display nothing answers on (a closed session, ssh without X forwarding)", UnusedDisplay(),
         "(DISPLAY) could not be opened"},
    };
    TestSupport::TempFolder home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All three are removed before each case, so only what the case sets decides the platform;
        // the test main sets QT_QPA_PLATFORM to offscreen, and that value would be inherited
        // through systemEnvironment.
        for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) env.remove(name);
        if (!c.display.isEmpty()) env.insert("DISPLAY", c.display);
        // HOME is the empty temporary folder, so the check at the end can see that the program
        // created nothing there before ending.
        env.insert("HOME", home.path());
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home.path());
        program.start(QStringLiteral(KORVANE_PROGRAM), {});
        ASSERT_TRUE(program.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        // A NormalExit with code 2 means the program ended by itself; an abort or crash signal
        // makes QProcess report CrashExit instead.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(program.exitCode(), 2) << said.toStdString();
        EXPECT_TRUE(said.startsWith("Korvane needs a graphical desktop, but ")) << said.toStdString();
        EXPECT_TRUE(said.contains(c.words)) << said.toStdString();
        // The unused display's name must appear in double quotes, for example "\":731\"".
        if (!c.display.isEmpty()) { EXPECT_TRUE(said.contains('"' + c.display + '"')) << said.toStdString(); }
        EXPECT_FALSE(said.contains("Reinstalling")) << said.toStdString();
        EXPECT_TRUE(TestSupport::AllEntries(home.path()).isEmpty());  // nothing made
    }
}
