/*
 * Maps help context numbers to HTML pages and shows them in one help window kept by the window
 * registry. ShowHelp finds the folder (a folder set by SetHelpFolder, else "help/" beside the
 * program when it holds the contents page, else the source tree's folder) and picks the context's
 * page. It parents the window to any running modal window, then loads the page or a not-found
 * notice and shows the window. Browser and CurrentPage only look the window up, so before the
 * first ShowHelp they return null and an empty path.
 */
#include "platform/Help.h"

#include "platform/Environment.h"
#include "platform/Shell.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QVBoxLayout>

#ifndef KORVANE_HELP_SOURCE_DIR
// With no source folder defined, the last fallback of HelpFolder is empty, so pages are then named
// by bare relative file names.
#define KORVANE_HELP_SOURCE_DIR ""
#endif

// The one help window. Links between pages stay in it; web addresses go to
// the desktop's browser.
class HelpWindow : public QWidget, public WindowRegistry::Form {
    Q_OBJECT
public:
    HelpWindow() {
        setWindowTitle(QStringLiteral("Korvane Help"));
        resize(640, 520);
        browser = new QTextBrowser(this);
        // The browser follows no link by itself; the anchorClicked handler below decides where
        // each one goes.
        browser->setOpenLinks(false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        connect(browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            // Relative and local-file links load in this same browser, resolved against the
            // current page; any other address is handed to Shell::OpenUrl.
            if (url.isRelative() || url.isLocalFile()) browser->setSource(url);
            else Shell::OpenUrl(url.toString());
        });
    }
    QTextBrowser* browser;
};

namespace Help {

namespace {
// Empty, or a folder ending with '/'; empty lets HelpFolder search as usual.
QString g_folder;

// Context 0 has no entry, so TopicFile gives it the contents page, as it does any unlisted number.
const std::vector<Topic> kTopics = {
    {5, "main-window.html", "Korvane"},
    {22, "run-chooser.html", "Select Runs"},
    {23, "preferences.html", "Korvane Preferences"},
    {35, "study-chooser.html", "Korvane - Select Study"},
    {36, "counter-dump.html", "Read Velko Board"},
    {41, "counter-file-chooser.html", "Select ZKD Data"},
    {48, "speed-profile.html", "Data Plot for"},
    {52, "start-up.html", "Startup Options"},
    {53, "filing-screen.html", "Process Runs in Temp Folder"},
    {56, "counter-file-cleanup.html", "Select ZKD Data Files To Delete"},
    {57, "temp-run-cleanup.html", "Select Temp Runs To Delete"},
    {60, "save-as.html", "Save Study"},
    {61, "print-preview.html", "Print Preview"},
    {62, "source-choosers.html",
     "Select GPS Data, Select GPS Database to Process, Select OBD Data, "
     "Select OBD Database to Process, Select Calvero GPS File, Select GPS-Torvek Study"},
    {63, "point-windows.html", "GPS Data, OBD Data, GPS-OBD Data"},
};

// "docs" becomes "docs/", "docs/" stays, and empty stays empty, so an empty override still means
// no override.
QString WithSlash(QString f) {
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}
}  // namespace

const std::vector<Topic>& Topics() { return kTopics; }

QString ContentsFile() { return QStringLiteral("index.html"); }

// First match wins: 62 gives "source-choosers.html", 7 gives "index.html".
QString TopicFile(int context) {
    for (const Topic& t : kTopics)
        if (t.context == context) return QString::fromLatin1(t.file);
    return ContentsFile();
}

QString HelpFolder() {
    // The folder beside the program is checked again on each call, so one that appears after
    // start-up is found.
    if (!g_folder.isEmpty()) return g_folder;
    const QString beside = Environment::ProgramFolder() + QStringLiteral("help/");
    if (QFileInfo(beside + ContentsFile()).isFile()) return beside;
    return WithSlash(QStringLiteral(KORVANE_HELP_SOURCE_DIR));
}

void SetHelpFolder(const QString& folder) { g_folder = WithSlash(folder); }

void ShowHelp(int context) {
    // While a modal window runs, the help window belongs to it so that it
    // can be used beside it.
    HelpWindow& w = WindowRegistry::Get<HelpWindow>();
    QWidget* modal = QApplication::activeModalWidget();
    // The help window itself being the active modal widget is treated as no modal window, so it is
    // never made its own parent.
    if (modal == &w) modal = nullptr;
    // setParent hides a visible widget, so it runs only when the owner changed; Qt::Window keeps
    // it a separate top-level window, and Show below makes it visible again.
    if (w.parentWidget() != modal) w.setParent(modal, Qt::Window);

    const QString page = HelpFolder() + TopicFile(context);
    // Lets relative names in a page, or in the HTML notice below, resolve inside the help folder.
    w.browser->setSearchPaths({HelpFolder()});
    if (QFileInfo(page).isFile()) {
        w.browser->setSource(QUrl::fromLocalFile(page));
    } else {
        // Clearing the source first stops CurrentPage from still naming the previous page while
        // the notice is shown.
        w.browser->setSource(QUrl());
        w.browser->setHtml(QStringLiteral("<p>The help page %1 was not found.</p>")
                               .arg(page.toHtmlEscaped()));
    }
    WindowRegistry::Show<HelpWindow>();
}

void ShowHelpTopics() { ShowHelp(0); }

QTextBrowser* Browser() {
    HelpWindow* w = WindowRegistry::Find<HelpWindow>();
    return w ? w->browser : nullptr;
}

QString CurrentPage() {
    QTextBrowser* b = Browser();
    // Empty when no window exists or the not-found notice is shown.
    return b ? b->source().toLocalFile() : QString();
}

}  // namespace Help

#include "Help.moc"
