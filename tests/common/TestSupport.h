#pragma once
// Shared helpers for the test binaries.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

class QMessageBox;

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace TestSupport {

// Folder of the checked-in fixtures, ending with '/'.
QString DataFolder();

// A fresh temporary folder per test; its path ends with '/'.
class TempFolder {
public:
    TempFolder();
    QString path() const;  // with trailing '/'
    QString file(const QString& name) const { return path() + name; }
    bool ok() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};

// A full disk for as long as it lives: no file of this process may grow past
// `bytes`, so writes beyond fail ("File too large") as they would with no
// space left. SIGXFSZ is ignored meanwhile; both are restored afterwards.
class FullDisk {
public:
    explicit FullDisk(long bytes);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
    unsigned long long savedLimit_ = 0;
    void (*savedHandler_)(int) = nullptr;
};

// A temporary folder for the whole run of this test program, removed when
// the run ends: what a run leaves outside its tests' own folders (Qt's
// runtime folder, pictures to look at) goes there, never into the system's
// temporary folder itself, where another user's run could not write. Its
// path ends with '/'.
QString RunFolder();

// Every entry of a folder, hidden ones too (temporary files of a save start
// with '.'), sorted by name.
QStringList AllEntries(const QString& folder);

// Answers a message box as a person pressing Enter does (for
// Prompts::ScriptedPrompts::answerBox): the box's default button.
void PressEnter(QMessageBox& box);

QByteArray ReadAll(const QString& path);
bool WriteAll(const QString& path, const QByteArray& bytes);

// ---- a second copy of the program ---------------------------------------------
// Work done by another process of this test program, as a second copy of
// the program running beside the one a test drives: a routine registered
// under a name runs there instead of the tests, with the QApplication the
// tests have; what it returns is that process's exit code.
using SecondCopyRoutine = int (*)(const QStringList& args);
struct SecondCopy {
    SecondCopy(const char* name, SecondCopyRoutine routine);  // registers the routine
};
// Runs the routine `name` with `args` in a new process of this test program
// and waits for it to end. Returns its exit code, -1 when it crashed or did
// not end within a minute; `output`, when given, receives what it wrote.
int RunSecondCopy(const QString& name, const QStringList& args, QString* output = nullptr);
// For the test main: when the command line asks for a routine, runs it and
// gives its exit code; otherwise -1 and the tests run.
int RunSecondCopyIfAsked(int argc, char** argv);

// Parses a hex fixture: lines "offset: hh hh hh*count ..." (# starts a comment),
// placed into a zero-filled buffer of `size` bytes.
QByteArray HexFixture(const QString& path, int size);

}  // namespace TestSupport
