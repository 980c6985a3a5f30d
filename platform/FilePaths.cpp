#include "platform/FilePaths.h"

#include "platform/RecordCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    auto fail = [](NameProblem p) { return NameCheck{p, 0}; };
    if (name.isEmpty()) return fail(NameProblem::Empty);
    if (name == QLatin1String(".") || name == QLatin1String("..")) return fail(NameProblem::DotName);
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) return fail(NameProblem::Separator);
        if (IsControl(c)) return fail(NameProblem::Control);
        if (IsReserved(c)) return fail(NameProblem::Reserved);
    }
    if (name.startsWith(QLatin1Char('.'))) return fail(NameProblem::LeadingDot);
    if (!RecordCodec::IsCp1252(name)) return fail(NameProblem::NotCp1252);
    if (capacity > 0 && name.size() > capacity) return {NameProblem::TooLong, capacity};
    return {};
}

namespace {
// Why a name was refused, as "it ..." (empty for None and Empty).
QString WhyRefused(const NameCheck& check) {
    switch (check.problem) {
    case NameProblem::None:
    case NameProblem::Empty: return QString();
    case NameProblem::DotName: return QStringLiteral("it names a folder, not a file");
    case NameProblem::LeadingDot: return QStringLiteral("it may not start with a dot");
    case NameProblem::Separator: return QStringLiteral("it may not contain / or \\");
    case NameProblem::Control: return QStringLiteral("it contains a control character");
    case NameProblem::Reserved: return QStringLiteral("it may not contain any of : * ? \" < > |");
    case NameProblem::TooLong:
        return QStringLiteral("it is longer than %1 characters").arg(check.capacity);
    case NameProblem::NotCp1252: return QStringLiteral("it contains characters that cannot be stored");
    }
    return QString();
}
}  // namespace

QString NameCheckText(const NameCheck& check, const QString& name) {
    if (check.problem == NameProblem::None) return QString();
    if (check.problem == NameProblem::Empty) return QStringLiteral("A name is needed.");
    return QStringLiteral("The name \"%1\" cannot be used: %2.").arg(name, WhyRefused(check));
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

SubFolderResult SubFolder(const QString& root, const QString& relative) {
    SubFolderResult r;
    QString rel = relative;
    while (rel.endsWith(QLatin1Char('/'))) rel.chop(1);
    if (rel.isEmpty()) {
        r.problem = SubFolderProblem::Empty;
        return r;
    }
    const QStringList parts = rel.split(QLatin1Char('/'));
    for (const QString& p : parts) {
        const NameCheck c = CheckName(p);
        if (!c.ok()) {
            r.problem = SubFolderProblem::BadPart;
            r.part = p;
            r.check = c;
            return r;
        }
    }
    const QString folder = WithSlash(root) + parts.join(QLatin1Char('/')) + QLatin1Char('/');
    if (!IsUnder(root, folder)) {
        r.problem = SubFolderProblem::Outside;
        return r;
    }
    r.folder = folder;
    return r;
}

QString SubFolderText(const SubFolderResult& result, const QString& root, const QString& relative) {
    switch (result.problem) {
    case SubFolderProblem::None: return QString();
    case SubFolderProblem::Empty: return QStringLiteral("A study group name is needed.");
    case SubFolderProblem::BadPart: {
        // Words about a folder: which part of it is refused, and why.
        QString why;
        if (result.part == QLatin1String(".."))
            why = QStringLiteral("\"..\" would lead out of \"%1\"").arg(root);
        else if (result.part == QLatin1String("."))
            why = QStringLiteral("\".\" is no folder name");
        else if (result.check.problem == NameProblem::Empty)
            why = QStringLiteral("a folder name in it is empty");
        else
            why = QStringLiteral("its folder name \"%1\" %2")
                      .arg(result.part, WhyRefused(result.check).mid(3));  // "it " left out
        return QStringLiteral("The folder \"%1\" cannot be used: %2.").arg(relative, why);
    }
    case SubFolderProblem::Outside:
        return QStringLiteral("The folder \"%1\" is not inside \"%2\".").arg(relative, root);
    }
    return QString();
}

NameCheck CheckFolderField(const QString& folder, int capacity) {
    if (!RecordCodec::IsCp1252(folder)) return {NameProblem::NotCp1252, 0};
    if (folder.size() > capacity) return {NameProblem::TooLong, capacity};
    return {};
}

QString FolderFieldText(const NameCheck& check, const QString& folder) {
    switch (check.problem) {
    case NameProblem::None:
        return QString();
    case NameProblem::TooLong:
        return QStringLiteral("The folder \"%1\" is longer than %2 characters, which the settings cannot store.")
            .arg(folder)
            .arg(check.capacity);
    case NameProblem::NotCp1252:
    default:
        return QStringLiteral("The folder \"%1\" contains characters that the settings cannot store.")
            .arg(folder);
    }
}

bool HasExtension(const QString& fileName, const QString& ext) {
    return fileName.size() > ext.size() &&
           fileName.right(ext.size()).compare(ext, Qt::CaseInsensitive) == 0;
}

namespace {

// ext in every mix of upper- and lower-case letters, ext itself first; empty
// when there would be too many to try one by one.
QStringList CaseVariants(const QString& ext) {
    QStringList variants{QString()};
    for (QChar c : ext) {
        const QChar lower = c.toLower(), upper = c.toUpper();
        QStringList next;
        for (const QString& v : variants) {
            next << v + c;
            if (lower != upper) next << v + (c == lower ? upper : lower);
        }
        variants = next;
        if (variants.size() > 64) return {};
    }
    return variants;
}

// Any entry at all, a broken link included.
bool AnyEntry(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

}  // namespace

QStringList EntriesWithExtension(const QString& folder, const QString& stem, const QString& ext) {
    QStringList found;
    if (folder.isEmpty() || !CheckName(stem).ok()) return found;
    const QString dir = WithSlash(folder);
    const QStringList variants = CaseVariants(ext);
    if (!variants.isEmpty()) {
        for (const QString& v : variants)
            if (AnyEntry(dir + stem + v)) found << stem + v;
    } else {
        const QStringList all = QDir(dir).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& f : all)
            if (f.size() == stem.size() + ext.size() && f.startsWith(stem) && HasExtension(f, ext))
                found << f;
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool ExistsWithExtension(const QString& folder, const QString& stem, const QString& ext) {
    return !EntriesWithExtension(folder, stem, ext).isEmpty();
}

QString WithExtensionOnDisk(const QString& pathWithoutExtension, const QString& ext) {
    const QString exact = pathWithoutExtension + ext;
    if (QFileInfo(exact).isFile()) return exact;
    const QFileInfo base(pathWithoutExtension);
    const QString folder = base.absolutePath() + QLatin1Char('/');
    for (const QString& f : EntriesWithExtension(folder, base.fileName(), ext))
        if (QFileInfo(folder + f).isFile()) return folder + f;
    return exact;
}

QStringList FilesWithExtension(const QString& folder, const QString& ext) {
    QStringList out;
    if (folder.isEmpty()) return out;  // never the process's own folder
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& f : all)
        if (!f.startsWith(QLatin1Char('.')) && HasExtension(f, ext)) out << f;
    return out;
}

std::vector<ListedFile> ListFilesWithExtension(const QString& folder, const QString& ext) {
    std::vector<ListedFile> out;
    std::map<QString, std::size_t> byStem;
    for (const QString& f : FilesWithExtension(folder, ext)) {
        const QString stem = f.left(f.size() - ext.size());
        const auto [it, added] = byStem.emplace(stem, out.size());
        if (added) {
            out.push_back({stem, f, {}});
            continue;
        }
        // Another spelling of a stem listed already: the exact extension
        // opens, else the first by name.
        ListedFile& entry = out[it->second];
        if (f.endsWith(ext, Qt::CaseSensitive)) {
            entry.alsoThere << entry.fileName;
            entry.fileName = f;
        } else {
            entry.alsoThere << f;
        }
    }
    for (ListedFile& entry : out) std::sort(entry.alsoThere.begin(), entry.alsoThere.end());
    return out;
}

namespace {

// Temporary files of a save are named ".<file name>.korvane-save-<random>"
// beside the file: hidden from the program's own listings, recognisably
// ours, and tied to the one file they were written for.
constexpr char kSaveMark[] = ".korvane-save-";
constexpr int kRandomChars = 8;
// Room left for the mark and the random part within a 255-byte name.
constexpr qsizetype kMaxStemBytes = 200;

QByteArray TempPrefix(const QByteArray& fileName) {
    return '.' + fileName.left(kMaxStemBytes) + kSaveMark;
}

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// A temporary file left behind by a save that never finished (the program
// was killed between writing and replacing) is removed. One still being
// written holds a lock and is left alone.
void RemoveStaleTemps(const QByteArray& folder, const QByteArray& prefix) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + kRandomChars) continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates a new temporary file in folder, locked against RemoveStaleTemps.
int CreateTemp(const QByteArray& folder, const QByteArray& prefix, QByteArray* tempPath) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = prefix;
        for (int i = 0; i < kRandomChars; ++i)
            name += kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)];
        *tempPath = folder + name;
        const int fd = ::open(tempPath->constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

WriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    auto fail = [](int err) { return WriteResult{WriteStatus::SystemError, err, 0, 0}; };
    const QFileInfo info(path);
    const QByteArray fileName = QFile::encodeName(info.fileName());
    if (fileName.isEmpty()) return {WriteStatus::NoFileName, 0, 0, 0};
    const QByteArray folder = QFile::encodeName(WithSlash(info.path()));
    const QByteArray target = folder + fileName;
    const QByteArray prefix = TempPrefix(fileName);

    RemoveStaleTemps(folder, prefix);

    QByteArray temp;
    const int fd = CreateTemp(folder, prefix, &temp);
    if (fd < 0) return fail(errno);
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.constData());
        return fail(err);
    };

    // The new file keeps the permissions of the one it replaces. A symbolic
    // link is not followed: the link itself is replaced by the new file, so
    // a write never lands outside the folder it was meant for.
    struct stat old {};
    if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);

    // Unbuffered writes, each checked; then the data is forced to the disk
    // and the size on disk compared before anything replaces the old file.
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        if (n == 0) return abandon(ENOSPC);
        data += n;
        left -= n;
    }
    if (::fsync(fd) != 0 && errno != EINVAL) return abandon(errno);
    struct stat written {};
    if (::fstat(fd, &written) != 0) return abandon(errno);
    if (written.st_size != static_cast<off_t>(bytes.size())) {
        ::close(fd);
        ::unlink(temp.constData());
        return {WriteStatus::ShortWrite, 0, static_cast<qint64>(written.st_size), bytes.size()};
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(err);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(err);
    }
    return {};
}

QString WriteResultText(const WriteResult& result) {
    switch (result.status) {
    case WriteStatus::Ok:
        return QString();
    case WriteStatus::NoFileName:
        return QStringLiteral("no file name is given");
    case WriteStatus::SystemError:
        return SystemError(result.systemError);
    case WriteStatus::ShortWrite:
        return QStringLiteral("only %1 of %2 bytes were written")
            .arg(result.written)
            .arg(result.expected);
    }
    return QString();
}

bool IsUnder(const QString& root, const QString& path) {
    const QString r = WithSlash(QDir::cleanPath(root));
    const QString p = WithSlash(QDir::cleanPath(path));
    return p.startsWith(r);
}

}  // namespace FilePaths
