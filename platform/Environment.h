#pragma once
// The program's environment: its folder, working folder, command line,
// version, clock and screen. Every value can be overridden for tests.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace Environment {

// Folder holding the program file, ending with '/'.
QString ProgramFolder();
// Whether files can be written into ProgramFolder().
bool ProgramFolderWritable();
// The user's configuration folder for the program, ending with '/'.
QString ConfigFolder();
// The process's current working folder (no trailing '/').
QString WorkingFolder();
// The command line: the arguments after the program name joined by single
// blanks.
QString CommandLine();
void SetArguments(const QStringList& argsWithoutProgram);

// Version parts of the program.
int VersionMajor();
int VersionMinor();
int VersionRevision();
QString VersionText();  // "major.minor.revision"

// The clock (local wall time).
QDateTime Now();
QDate Today();

// Display: logical width/height of the primary screen.
struct DisplaySettings {
    long bitsPerPixel = 32;
    long width = 800;
    long height = 600;
    bool smallFonts = true;
};
DisplaySettings GetDisplay();

// ---- test seam -----------------------------------------------------------
struct Overrides {
    std::optional<QString> programFolder;
    std::optional<bool> programFolderWritable;
    std::optional<QString> configFolder;
    std::optional<QString> workingFolder;
    std::optional<QDateTime> now;
    std::optional<long> screenWidth;
    std::optional<long> screenHeight;
};
Overrides& Override();
void ResetOverrides();

}  // namespace Environment
