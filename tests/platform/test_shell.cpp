// The shell: web pages and files go to the desktop, recorded in tests.

#include "platform/Shell.h"
#include "tests/common/TestSupport.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <csignal>
#include <vector>

TEST(Shell, OpensWebPagesAndExistingFilesOnly) {
    Shell::RecordingShell shell;
    TestSupport::TempFolder tmp;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("dump 1.zkd"), "data"));

    EXPECT_TRUE(Shell::OpenUrl("https://example.com/support"));
    EXPECT_TRUE(Shell::OpenFile(tmp.file("dump 1.zkd")));
    EXPECT_FALSE(Shell::OpenFile(tmp.file("missing.zkd")));
    EXPECT_FALSE(Shell::OpenFile(tmp.path()));  // a folder
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "notepad.exe x", ""})
        EXPECT_FALSE(Shell::OpenUrl(bad)) << bad;

    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[0].kind, Shell::Call::Kind::Url);
    EXPECT_EQ(shell.calls[0].target, QStringLiteral("https://example.com/support"));
    EXPECT_EQ(shell.calls[1].kind, Shell::Call::Kind::File);
    EXPECT_EQ(shell.calls[1].target, tmp.file("dump 1.zkd"));

    shell.result = false;  // the desktop has no program for it
    EXPECT_FALSE(Shell::OpenUrl("http://example.com/"));
}

namespace {
// Stands in for the desktop's opener: notes how SIGXFSZ stands while the
// desktop starts a program for a page or a file.
class OpenerProbe : public QObject {
    Q_OBJECT
public:
    std::vector<bool> signalAtDefault;
public slots:
    void open(const QUrl&) {
        struct sigaction now {};
        ::sigaction(SIGXFSZ, nullptr, &now);
        signalAtDefault.push_back(now.sa_handler == SIG_DFL);
    }
};

bool FileSizeSignalIgnored() {
    struct sigaction now {};
    ::sigaction(SIGXFSZ, nullptr, &now);
    return now.sa_handler == SIG_IGN;
}
}  // namespace

TEST(Shell, ProgramsTheDesktopStartsGetTheFileSizeSignalBack) {
    struct sigaction before {};
    ::sigaction(SIGXFSZ, nullptr, &before);
    TestSupport::TempFolder tmp;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("notes.txt"), "x"));
    OpenerProbe probe;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &probe, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &probe, "open");

    Shell::IgnoreFileSizeSignal();
    EXPECT_TRUE(FileSizeSignalIgnored());
    EXPECT_TRUE(Shell::OpenUrl("https://example.com/support"));
    EXPECT_TRUE(Shell::OpenFile(tmp.file("notes.txt")));
    EXPECT_TRUE(FileSizeSignalIgnored());  // the program itself goes on ignoring it
    EXPECT_EQ(probe.signalAtDefault, (std::vector<bool>{true, true}));

    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ::sigaction(SIGXFSZ, &before, nullptr);
}

#include "test_shell.moc"
