// Help: every context number opens its own page in the one help window.

#include "platform/Environment.h"
#include "platform/Help.h"
#include "platform/WindowRegistry.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>

namespace {
class HelpTest : public ::testing::Test {
protected:
    void TearDown() override {
        Help::SetHelpFolder(QString());
        Environment::ResetOverrides();
        WindowRegistry::DestroyAll();
    }
};
}  // namespace

TEST_F(HelpTest, EveryContextOpensItsPageNamingItsWindow) {
    const QList<int> contexts{5, 22, 23, 35, 36, 41, 48, 52, 53, 56, 57, 60, 61, 62, 63};
    ASSERT_EQ(Help::Topics().size(), size_t(contexts.size()));
    const QString folder = Help::HelpFolder();
    QSet<QString> files;
    QTextBrowser* browser = nullptr;
    for (int ctx : contexts) {
        Help::ShowHelp(ctx);
        if (!browser) browser = Help::Browser();
        EXPECT_EQ(Help::Browser(), browser);  // one help window
        const QString file = Help::TopicFile(ctx);
        EXPECT_NE(file, Help::ContentsFile()) << ctx;
        files.insert(file);
        EXPECT_EQ(Help::CurrentPage(), folder + file) << ctx;
        EXPECT_TRUE(QFileInfo(folder + file).isFile()) << ctx;
        const auto& topic = *std::find_if(Help::Topics().begin(), Help::Topics().end(),
                                          [ctx](const Help::Topic& t) { return t.context == ctx; });
        const QString firstWindow = QString::fromLatin1(topic.window).section(',', 0, 0);
        EXPECT_TRUE(browser->toPlainText().contains(firstWindow)) << ctx;
        EXPECT_TRUE(browser->window()->isVisible());
        EXPECT_TRUE(WindowRegistry::IsOpen(browser->window()));
    }
    EXPECT_EQ(files.size(), contexts.size());  // a page of its own each
}

// The pages speak of windows by the captions a user sees; a class name of
// the code (frmMain, frmUploadData, ...) means nothing to the reader.
TEST_F(HelpTest, PagesNameNoWindowClass) {
    const QDir folder(Help::HelpFolder());
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    const QRegularExpression className(QStringLiteral("\\bfrm[A-Z]\\w*"));
    for (const QString& page : pages) {
        const QString html = QString::fromUtf8(TestSupport::ReadAll(folder.filePath(page)));
        const QRegularExpressionMatch m = className.match(html);
        EXPECT_FALSE(m.hasMatch()) << page.toStdString() << ": " << m.captured().toStdString();
    }
}

TEST_F(HelpTest, TopicsAndUnknownContextsShowTheContentsPage) {
    const QString contents = Help::HelpFolder() + Help::ContentsFile();
    Help::ShowHelpTopics();
    EXPECT_EQ(Help::CurrentPage(), contents);
    const QString html = QString::fromUtf8(TestSupport::ReadAll(contents));
    for (const Help::Topic& t : Help::Topics())
        EXPECT_TRUE(html.contains(QString::fromLatin1(t.file))) << t.file;
    Help::ShowHelp(23);
    Help::ShowHelp(999);
    EXPECT_EQ(Help::CurrentPage(), contents);
}

TEST_F(HelpTest, FolderBesideTheProgramComesFirst) {
    TestSupport::TempFolder prog;
    Environment::Override().programFolder = prog.path();
    EXPECT_EQ(Help::HelpFolder(), QStringLiteral(KORVANE_SOURCE_DIR "help/"));  // nothing beside it
    ASSERT_TRUE(QDir().mkpath(prog.file("help")));
    ASSERT_TRUE(TestSupport::WriteAll(prog.file("help/index.html"), "<p>installed</p>"));
    EXPECT_EQ(Help::HelpFolder(), prog.file("help/"));
    Help::ShowHelp(0);
    EXPECT_TRUE(Help::Browser()->toPlainText().contains("installed"));
}

TEST_F(HelpTest, MissingPageIsSaidInTheHelpWindow) {
    TestSupport::TempFolder empty;
    Help::SetHelpFolder(empty.path());
    Help::ShowHelp(5);
    ASSERT_NE(Help::Browser(), nullptr);
    EXPECT_TRUE(Help::Browser()->toPlainText().contains("was not found"));
    EXPECT_TRUE(Help::Browser()->toPlainText().contains("main-window.html"));
}

TEST_F(HelpTest, HelpBesideAModalWindowBelongsToIt) {
    // A window shown modally blocks every other top-level window; the help
    // window is made its own so that it can be used beside it.
    auto* modal = new QDialog;
    modal->setModal(true);
    modal->show();
    ASSERT_EQ(QApplication::activeModalWidget(), modal);
    Help::ShowHelp(23);
    QWidget* help = Help::Browser()->window();
    EXPECT_EQ(help->parentWidget(), modal);
    EXPECT_TRUE(help->isVisible());
    modal->hide();
    Help::ShowHelp(5);
    EXPECT_EQ(Help::Browser()->window()->parentWidget(), nullptr);
    EXPECT_TRUE(Help::Browser()->window()->isVisible());

    // The modal window going away takes a help window it owns with it;
    // the next call makes a new one.
    modal->show();
    Help::ShowHelp(23);
    delete modal;
    EXPECT_EQ(Help::Browser(), nullptr);
    Help::ShowHelp(35);
    ASSERT_NE(Help::Browser(), nullptr);
    EXPECT_TRUE(Help::CurrentPage().endsWith("study-chooser.html"));
}
