// Small shared procedures: file and folder tests, study-group names, safe
// integer conversion, long paths.

#include "workspace/ModMain.h"

#include "platform/Environment.h"

#include "platform/RecordCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <optional>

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


QString GetStudyGroupName(QString& path) {
    if (path.isEmpty()) return QString();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    // The root matches only where a folder name ends: root "/data/SG" is
    // not the start of "/data/SG2/North/".
    const QString& root = StudyGroupRootPath;
    const bool underRoot =
        path.startsWith(root, Qt::CaseSensitive) &&
        (root.isEmpty() || root.endsWith(QLatin1Char('/')) || path.size() == root.size() ||
         path.at(root.size()) == QLatin1Char('/'));
    if (!underRoot) return path;
    QString rest = path.mid(root.size());
    rest.chop(1);  // the trailing '/'
    return rest;
}

namespace {

// The 16-bit integer of a number: nearest whole number, halves to even;
// nothing when it falls outside -32768..32767.
std::optional<std::int16_t> ToInt16(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v);
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::optional<std::int16_t> ToInt16(const QString& value) {
    const QString text = value.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok) return std::nullopt;
    return ToInt16(v);
}

}  // namespace

std::int16_t SafeCInt(const QString& value) { return ToInt16(value).value_or(0); }
std::int16_t SafeCInt(double value) { return ToInt16(value).value_or(0); }
bool CanCInt(const QString& value) { return ToInt16(value).has_value(); }

}  // namespace modMain
