#pragma once
// Help: HTML topic pages in the folder "help/" beside the program, one page
// per help context number, shown in one help window that comes forward.
// Context 0 (and any number without a page of its own) is the contents page.

#include <QString>
#include <vector>

class QTextBrowser;

namespace Help {

struct Topic {
    int context;
    const char* file;    // page in the help folder
    // The caption of the window (or windows) the page is about, as the window
    // sets it; the start-up screen has none and is named by its heading.
    const char* window;
};

// Every context number a window passes, with its page.
const std::vector<Topic>& Topics();
// The contents page's file name.
QString ContentsFile();
// The page of a context number; the contents page for 0 or an unknown number.
QString TopicFile(int context);

// The help folder, ending with '/': "help/" in the program's folder when it
// holds the contents page, otherwise the help folder of the source tree.
QString HelpFolder();
// Overrides the help folder (empty: back to the search above). For tests.
void SetHelpFolder(const QString& folder);

// Shows the page of context in the help window and brings it forward; the
// call returns at once.
void ShowHelp(int context);
// Shows the contents page.
void ShowHelpTopics();

// The help window's browser (nullptr before the first ShowHelp), and the
// file it shows.
QTextBrowser* Browser();
QString CurrentPage();

}  // namespace Help
