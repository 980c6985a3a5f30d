#include "platform/FilePaths.h"

#include "platform/RecordCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace FilePaths {

namespace {
bool IsReserved(QChar c) {
    switch (c.unicode()) {
    case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}
bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }
}  // namespace

NameCheck CheckName(const QString& name, int capacity) {
    auto fail = [&](NameProblem p, const QString& why) {
        return NameCheck{p, QStringLiteral("The name \"%1\" cannot be used: %2.").arg(name, why)};
    };
    if (name.isEmpty()) return {NameProblem::Empty, QStringLiteral("A name is needed.")};
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return fail(NameProblem::DotName, QStringLiteral("it names a folder, not a file"));
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return fail(NameProblem::Separator, QStringLiteral("it may not contain / or \\"));
        if (IsControl(c))
            return fail(NameProblem::Control, QStringLiteral("it contains a control character"));
        if (IsReserved(c))
            return fail(NameProblem::Reserved,
                        QStringLiteral("it may not contain any of : * ? \" < > |"));
    }
    if (name.startsWith(QLatin1Char('.')))
        return fail(NameProblem::LeadingDot, QStringLiteral("it may not start with a dot"));
    if (!RecordCodec::IsCp1252(name))
        return fail(NameProblem::NotCp1252,
                    QStringLiteral("it contains characters that cannot be stored"));
    if (capacity > 0 && name.size() > capacity)
        return fail(NameProblem::TooLong,
                    QStringLiteral("it is longer than %1 characters").arg(capacity));
    return {};
}

QString SanitizeName(const QString& name, int capacity) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        unsigned char b;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || IsControl(c) || IsReserved(c) ||
            !RecordCodec::CharToCp1252(c, &b))
            out += QLatin1Char('_');
        else
            out += c;
    }
    if (out.startsWith(QLatin1Char('.'))) out[0] = QLatin1Char('_');
    if (capacity > 0 && out.size() > capacity) out.truncate(capacity);
    if (out.isEmpty()) out = QStringLiteral("_");
    return out;
}

std::optional<QString> BuildPath(const QString& folder, const QString& name,
                                 const QString& ext, int capacity) {
    if (!CheckName(name, capacity).ok()) return std::nullopt;
    return folder + name + ext;
}

QString WithSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
    return folder + QLatin1Char('/');
}

std::optional<QString> SubFolder(const QString& root, const QString& relative,
                                 QString* message) {
    QString rel = relative;
    while (rel.endsWith(QLatin1Char('/'))) rel.chop(1);
    if (rel.isEmpty()) {
        if (message) *message = QStringLiteral("A study group name is needed.");
        return std::nullopt;
    }
    const QStringList parts = rel.split(QLatin1Char('/'));
    for (const QString& p : parts) {
        NameCheck c = CheckName(p);
        if (!c.ok()) {
            if (message) *message = c.message;
            return std::nullopt;
        }
    }
    const QString result = WithSlash(root) + parts.join(QLatin1Char('/')) + QLatin1Char('/');
    if (!IsUnder(root, result)) {
        if (message) *message = QStringLiteral("The folder \"%1\" is not inside \"%2\".").arg(relative, root);
        return std::nullopt;
    }
    return result;
}

NameCheck CheckFolderField(const QString& folder, int capacity) {
    if (!RecordCodec::IsCp1252(folder))
        return {NameProblem::NotCp1252,
                QStringLiteral("The folder \"%1\" contains characters that the settings cannot store.")
                    .arg(folder)};
    if (folder.size() > capacity)
        return {NameProblem::TooLong,
                QStringLiteral("The folder \"%1\" is longer than %2 characters, which the settings cannot store.")
                    .arg(folder)
                    .arg(capacity)};
    return {};
}

QString WithExtensionOnDisk(const QString& pathWithoutExtension, const QString& ext) {
    const QString exact = pathWithoutExtension + ext;
    if (QFileInfo::exists(exact)) return exact;
    const QFileInfo base(pathWithoutExtension);
    const QString stem = base.fileName();
    const QStringList names = QDir(base.absolutePath()).entryList(QDir::Files, QDir::Name);
    for (const QString& f : names)
        if (f.size() == stem.size() + ext.size() && f.startsWith(stem) &&
            f.right(ext.size()).compare(ext, Qt::CaseInsensitive) == 0)
            return base.absolutePath() + QLatin1Char('/') + f;
    return exact;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        if (error) *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

bool IsUnder(const QString& root, const QString& path) {
    const QString r = WithSlash(QDir::cleanPath(root));
    const QString p = WithSlash(QDir::cleanPath(path));
    return p.startsWith(r);
}

}  // namespace FilePaths
