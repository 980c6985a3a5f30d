// The set-up script's installation of missing packages, for a user who is
// not root and whose sudo will not run apt-get: whatever sudo could tell
// beforehand, the user is told what happened and gets the install line to
// pass on. sudo is a stand-in on PATH; nothing is installed.

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// A sudo that lets this user run commands, but not apt-get: `known` when
// it says so beforehand (sudo -l), otherwise only once apt-get is run (it
// wants a password again for every question, as with timestamp_timeout=0).
const char kSudo[] = R"(#!/bin/bash
case "$*" in
  "-n true") echo "sudo: a password is required" >&2; exit 1 ;;
  "-n -v") exit 0 ;;
  "-n -l "*)
    [ "$FAKE_SUDO_KNOWN" = 1 ] && exit 1
    echo "sudo: a password is required" >&2; exit 1 ;;
esac
echo "Sorry, user u is not allowed to execute '$*' as root on host." >&2
exit 1
)";

}  // namespace

TEST(SetupScript, SudoThatWillNotRunAptGetGetsTheInstallLine) {
    TestSupport::TempFolder tmp;
    const QString bin = tmp.file(QStringLiteral("bin/"));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(TestSupport::WriteAll(bin + QStringLiteral("sudo"), kSudo));
    ASSERT_TRUE(QFile::setPermissions(bin + QStringLiteral("sudo"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString script = QStringLiteral(KORVANE_SOURCE_DIR "scripts/setup.sh");
    // A user (uid 1000) missing one package no system has.
    const QString run = QStringLiteral(
        "source \"$1\"; KORVANE_PACKAGES=(korvane-no-such-package); id() { echo 1000; }; "
        "korvane_install_missing; echo \"went on\"");
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "sudo says so beforehand" : "sudo refuses only when apt-get runs");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", bin + QLatin1Char(':') + env.value("PATH"));
        env.insert("FAKE_SUDO_KNOWN", known ? "1" : "0");
        QProcess bash;
        bash.setProcessEnvironment(env);
        bash.setWorkingDirectory(tmp.path());
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), run, QStringLiteral("bash"), script});
        ASSERT_TRUE(bash.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(bash.readAllStandardError()) +
                             QString::fromLocal8Bit(bash.readAllStandardOutput());
        EXPECT_EQ(bash.exitCode(), 1) << said.toStdString();
        EXPECT_FALSE(said.contains("went on")) << said.toStdString();
        EXPECT_TRUE(said.contains("\n  apt-get install korvane-no-such-package\n")) << said.toStdString();
        if (known)
            EXPECT_TRUE(said.contains("You may use sudo here, but not to run apt-get")) << said.toStdString();
        else
            EXPECT_TRUE(said.contains("is not allowed to execute 'apt-get update'")) << said.toStdString();
    }
}
