/*
 * Answers questions about the program's surroundings: its folders, command line, version, the
 * current time and the primary screen's size. Every answer except the version and the command line
 * can be replaced through the Overrides value that Override() hands out, and ResetOverrides puts
 * all defaults back. Folder answers end with '/', apart from the working folder.
 */
#include "platform/Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace Environment {

namespace {
Overrides g_over;
QStringList g_args;
// Tells an explicit empty argument list from SetArguments never having been called.
bool g_argsSet = false;

QString WithSlash(QString s) {
    if (!s.endsWith(QLatin1Char('/'))) s += QLatin1Char('/');
    return s;
}
}  // namespace

Overrides& Override() { return g_over; }
void ResetOverrides() { g_over = Overrides{}; }

QString ProgramFolder() {
    // An override gets the trailing slash too.
    if (g_over.programFolder) return WithSlash(*g_over.programFolder);
    return WithSlash(QCoreApplication::applicationDirPath());
}

bool ProgramFolderWritable() {
    // Without an override, the folder must exist as a directory and be writable.
    if (g_over.programFolderWritable) return *g_over.programFolderWritable;
    QFileInfo fi(ProgramFolder());
    return fi.isDir() && fi.isWritable();
}

QString ConfigFolder() {
    if (g_over.configFolder) return WithSlash(*g_over.configFolder);
    return WithSlash(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString WorkingFolder() {
    // Returned as it is, with no slash added.
    if (g_over.workingFolder) return *g_over.workingFolder;
    return QDir::currentPath();
}

void SetArguments(const QStringList& args) {
    g_args = args;
    g_argsSet = true;
}

// The arguments, without the program name, are joined with single spaces. With no SetArguments
// call and no application object, the result is empty.
QString CommandLine() {
    QStringList args = g_args;
    if (!g_argsSet && QCoreApplication::instance()) {
        args = QCoreApplication::arguments();
        if (!args.isEmpty()) args.removeFirst();
    }
    return args.join(QLatin1Char(' '));
}

static QList<int> VersionParts() {
    const QStringList p = QStringLiteral(KORVANE_VERSION).split(QLatin1Char('.'));
    QList<int> v;
    // Missing or non-numeric parts count as 0; "3.2" gives 3, 2, 0.
    for (int i = 0; i < 3; ++i) v << (i < p.size() ? p[i].toInt() : 0);
    return v;
}
int VersionMajor() { return VersionParts()[0]; }
int VersionMinor() { return VersionParts()[1]; }
int VersionRevision() { return VersionParts()[2]; }
QString VersionText() { return QStringLiteral(KORVANE_VERSION); }

// Today follows Now, so overriding the time also fixes the date.
QDateTime Now() {
    if (g_over.now) return *g_over.now;
    return QDateTime::currentDateTime();
}
QDate Today() { return Now().date(); }

DisplaySettings GetDisplay() {
    DisplaySettings d;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* s = app->primaryScreen()) {
            d.width = s->geometry().width();
            d.height = s->geometry().height();
            d.bitsPerPixel = s->depth();
            // smallFonts is set when the logical DPI rounds to 96.
            d.smallFonts = qRound(s->logicalDotsPerInchX()) == 96;
        }
    }
    // Width and height overrides apply even when there is no screen or GUI application.
    if (g_over.screenWidth) d.width = *g_over.screenWidth;
    if (g_over.screenHeight) d.height = *g_over.screenHeight;
    return d;
}

}  // namespace Environment
