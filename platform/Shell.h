#pragma once
// Opens a web page or a file with the desktop's default program. Nothing is
// ever run through a command line built from a name. Tests install a
// RecordingShell, which records the calls and opens nothing.

#include <QString>
#include <vector>

namespace Shell {

// Opens an http, https or mailto address. Returns false for any other
// address, or when the desktop could not open it.
bool OpenUrl(const QString& url);
// Opens an existing file with its default program (a text file in the text
// editor). Returns false when the file does not exist or could not be opened.
bool OpenFile(const QString& path);

// A file-size limit (ulimit -f) must not end the program: its signal,
// SIGXFSZ, is ignored from the start, so a write past the limit fails with
// "File too large" and the save that made it says so. The programs the
// desktop starts for OpenUrl and OpenFile get the signal's default back.
void IgnoreFileSizeSignal();

// ---- test seam -------------------------------------------------------------
struct Call {
    enum class Kind { Url, File } kind;
    QString target;  // the address, or the file's absolute path
};

class RecordingShell {
public:
    RecordingShell();   // installs itself
    ~RecordingShell();  // uninstalls itself
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    std::vector<Call> calls;  // the calls that would have opened something
    bool result = true;       // what the desktop answers
};

}  // namespace Shell
