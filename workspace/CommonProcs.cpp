// Small shared procedures: file and folder tests, long paths.

#include "workspace/ModMain.h"

#include "platform/Environment.h"

#include <QDir>
#include <QFileInfo>

namespace modMain {

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    QFileInfo fi(path);
    // A normal file: not a folder, not hidden. Linux names may hold '*' and
    // '?', so the path is taken literally.
    return fi.exists() && fi.isFile() && !fi.fileName().startsWith(QLatin1Char('.'));
}

bool DirExists(const QString& path) {
    if (path.isEmpty()) return false;
    return QFileInfo(path).isDir();
}

QString GetLongPath(const QString& path) {
    if (path.isEmpty()) return QString();
    // Absolute and cleaned; every folder on the way must exist. Symbolic
    // links are kept as written. The root alone has no component: "".
    const QString abs =
        QDir::cleanPath(QDir(Environment::WorkingFolder()).absoluteFilePath(path));
    const QStringList parts = abs.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QString();
    QString result;
    for (const QString& part : parts) {
        result += QLatin1Char('/') + part;
        if (!QFileInfo(result).isDir()) return QString();
    }
    return result;
}

}  // namespace modMain
