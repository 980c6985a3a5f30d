// The shell: web pages and files go to the desktop, recorded in tests.

#include "platform/Shell.h"
#include "tests/common/TestSupport.h"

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
