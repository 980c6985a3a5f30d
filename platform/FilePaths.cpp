#include "platform/FilePaths.h"

#include "platform/RecordCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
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

NameCheck CheckStoredName(const QString& name, int capacity) {
    if (!name.isEmpty() && RecordCodec::TrimBlanks(name).size() != name.size())
        return {NameProblem::EdgeBlank, 0};
    return CheckName(name, capacity);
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
    case NameProblem::EdgeBlank: return QStringLiteral("it begins or ends with a blank");
    }
    return QString();
}
}  // namespace

QString NameCheckText(const NameCheck& check, const QString& name) {
    if (check.problem == NameProblem::None) return QString();
    if (check.problem == NameProblem::Empty) return QStringLiteral("A name is needed.");
    return QStringLiteral("The name \"%1\" cannot be used: %2.").arg(name, WhyRefused(check));
}

QString UnusableNamesText(const QStringList& names, const QStringList& undecodable) {
    QStringList lines;
    for (const QString& name : names)
        if (const NameCheck check = CheckStoredName(name, 0); !check.ok())
            lines << NameCheckText(check, name);
    for (const QString& name : undecodable)
        lines << QStringLiteral("The name \"%1\" cannot be used: it is not valid UTF-8 text "
                                "(shown with \\xhh for each byte that is not).")
                     .arg(name);
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The length of the valid UTF-8 sequence at bytes[i], 0 when there is none.
int Utf8SequenceAt(const QByteArray& bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) return 1;
    int n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead == 0xE0) n = 3, low = 0xA0;
    else if (lead >= 0xE1 && lead <= 0xEC) n = 3;
    else if (lead == 0xED) n = 3, high = 0x9F;  // no surrogates
    else if (lead >= 0xEE && lead <= 0xEF) n = 3;
    else if (lead == 0xF0) n = 4, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) n = 4;
    else if (lead == 0xF4) n = 4, high = 0x8F;
    else return 0;
    if (i + n > bytes.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (int k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

// The name as text, each byte outside a valid UTF-8 sequence as "\xhh";
// nothing when the whole name is valid UTF-8.
std::optional<QString> UndecodableText(const QByteArray& name) {
    QString text;
    bool bad = false;
    for (qsizetype i = 0; i < name.size();) {
        if (const int n = Utf8SequenceAt(name, i); n > 0) {
            text += QString::fromUtf8(name.constData() + i, n);
            i += n;
        } else {
            text += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(name[i]), 2, 16, QLatin1Char('0'));
            bad = true;
            ++i;
        }
    }
    if (!bad) return std::nullopt;
    return text;
}

}  // namespace

QStringList UndecodableFiles(const QString& folder, const QString& ext, Qt::CaseSensitivity extCase) {
    if (folder.isEmpty()) return {};  // never the process's own folder
    const QByteArray dirPath = QFile::encodeName(folder);
    const QByteArray extBytes = ext.toUtf8();
    DIR* dir = ::opendir(dirPath.constData());
    if (!dir) return {};
    const int dfd = ::dirfd(dir);
    std::vector<QByteArray> found;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name.startsWith('.') || name.size() <= extBytes.size()) continue;
        const QByteArray tail = name.right(extBytes.size());
        if (extCase == Qt::CaseSensitive ? tail != extBytes
                                         : qstricmp(tail.constData(), extBytes.constData()) != 0)
            continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        if (UndecodableText(name)) found.push_back(name.chopped(extBytes.size()));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const QByteArray& stem : found) out << UndecodableText(stem).value_or(QString::fromUtf8(stem));
    return out;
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

bool EntryExists(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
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

}  // namespace

QStringList EntriesWithExtension(const QString& folder, const QString& stem, const QString& ext) {
    QStringList found;
    if (folder.isEmpty() || !CheckName(stem).ok()) return found;
    const QString dir = WithSlash(folder);
    const QStringList variants = CaseVariants(ext);
    if (!variants.isEmpty()) {
        for (const QString& v : variants)
            if (EntryExists(dir + stem + v)) found << stem + v;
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
constexpr char kRandomAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// Room left for the mark and the random part within a 255-byte name.
constexpr qsizetype kMaxStemBytes = 200;
// The most temporaries a batch keeps open (and locked) at one time.
constexpr std::size_t kMaxGroup = 256;

QByteArray TempPrefix(const QByteArray& fileName) {
    return '.' + fileName.left(kMaxStemBytes) + kSaveMark;
}

// ".<something>.korvane-save-" and 8 letters or digits.
bool IsOurTemporary(const char* name) {
    const std::size_t n = std::strlen(name);
    const std::size_t mark = sizeof kSaveMark - 1;
    if (name[0] != '.' || n < 1 + 1 + mark + kRandomChars) return false;
    const char* tail = name + n - kRandomChars;
    if (std::strncmp(tail - mark, kSaveMark, mark) != 0) return false;
    for (int i = 0; i < kRandomChars; ++i)
        if (!std::strchr(kRandomAlphabet, tail[i])) return false;
    return true;
}

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void SweepFolder(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (!IsOurTemporary(e->d_name)) continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        // Only a temporary whose lock we get is a leftover; and it is removed
        // only while its name still leads to the file locked (a save that
        // ended meanwhile has renamed it away).
        struct stat locked {}, named {};
        if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dfd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(locked, named))
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates a new temporary file in folder and locks it. A name whose file
// was taken for a leftover before the lock was ours (a sweep got there
// first) is given up for another, so the temporary used was locked while
// its name stood.
int CreateTemp(const QByteArray& folder, const QByteArray& prefix, QByteArray* tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = prefix;
        for (int i = 0; i < kRandomChars; ++i)
            name += kRandomAlphabet[QRandomGenerator::global()->bounded(int(sizeof kRandomAlphabet) - 1)];
        *tempPath = folder + name;
        const int fd = ::open(tempPath->constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
            ::close(fd);  // a sweep holds it and removes it
            continue;
        }
        // (A file system without locks is never swept either.)
        struct stat mine {}, named {};
        if (::fstat(fd, &mine) == 0 && ::lstat(tempPath->constData(), &named) == 0 &&
            SameFile(mine, named))
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

std::size_t GroupSize() {
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return kMaxGroup;
    return std::clamp<std::size_t>(static_cast<std::size_t>(files.rlim_cur / 4), 1, kMaxGroup);
}

WriteResult Failed(int err) { return WriteResult{WriteStatus::SystemError, err, 0, 0}; }

std::function<void(const DiskEvent&)>& Watcher() {
    static std::function<void(const DiskEvent&)> watch;
    return watch;
}
void Tell(DiskStep step, const QString& path) {
    if (Watcher()) Watcher()(DiskEvent{step, path});
}

// Writes all `size` bytes, unbuffered, each write checked: 0, or the errno
// of the write that failed. A write that stops part way (the disk filled
// in the middle) returns its short count without a reason; the next write
// gives the reason.
int WriteAllOf(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

// Forces the data of the file open as fd, which is for the file `forPath`,
// to the disk: 0 or the errno. A file system that cannot (EINVAL) counts as
// done.
int SyncFile(int fd, const QString& forPath) {
    if (::fsync(fd) != 0 && errno != EINVAL) return errno;
    Tell(DiskStep::FileSynced, forPath);
    return 0;
}

// Forces a folder (ending with '/', empty for the process's own) to the
// disk, so that the names made or removed in it stay as they are: 0 or the
// errno, EINVAL again counting as done.
int SyncFolder(const QByteArray& folder) {
    const int dfd = ::open(folder.isEmpty() ? "." : folder.constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int err = dfd < 0 ? errno : ::fsync(dfd) != 0 ? errno : 0;
    if (dfd >= 0) ::close(dfd);
    if (err != 0 && err != EINVAL) return err;
    Tell(DiskStep::FolderSynced, QFile::decodeName(folder));
    return 0;
}

// Gives the temporary its final name unless that name is taken: 0 or the
// errno (EEXIST for a taken name). A file system without a rename that
// refuses to replace gets a second name made for the file, then the
// temporary's removed; link() never replaces either.
int LinkWithoutReplacing(const QByteArray& temp, const QByteArray& target) {
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (::link(temp.constData(), target.constData()) != 0) return errno;
    ::unlink(temp.constData());
    return 0;
}

}  // namespace

void SetDiskWatch(std::function<void(const DiskEvent&)> watch) { Watcher() = std::move(watch); }

namespace {
// Whether two open files hold the same bytes, read from their starts
// whatever their offsets.
bool SameBytesOf(int a, int b) {
    struct stat sa {}, sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
    constexpr size_t kChunk = 1 << 16;
    QByteArray x(kChunk, Qt::Uninitialized), y(kChunk, Qt::Uninitialized);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(a, x.data(), kChunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        ssize_t m = 0;
        while (m < n) {
            const ssize_t got = ::pread(b, y.data() + m, static_cast<size_t>(n - m), at + m);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            m += got;
        }
        if (n == 0) {
            char extra = 0;
            return ::pread(b, &extra, 1, at) == 0;
        }
        if (std::memcmp(x.constData(), y.constData(), static_cast<size_t>(n)) != 0) return false;
        at += n;
    }
}
}  // namespace

void RemoveLeftoverTemporaries(const QString& folder) {
    if (folder.isEmpty()) return;  // never the process's own folder by accident
    SweepFolder(QFile::encodeName(WithSlash(folder)));
}

void RemoveFiles(const QString& folder, const QStringList& names) {
    if (folder.isEmpty()) return;
    for (const QString& name : names) {
        const QString path = folder + name;
        const QFileInfo fi(path);
        if (!fi.isFile() && !fi.isSymLink()) continue;
        QFile::remove(path);  // a failure is passed over
    }
    RemoveLeftoverTemporaries(folder);
}

// A file written into its temporary and waiting to be put in place.
struct SaveBatch::Temp {
    QString path;    // as it was added
    QString placed;  // the path it is put in place under (a new file's may change)
    QByteArray folder, target, temp;
    int fd = -1;
    qint64 size = 0;
    bool isNew = false;  // never replaces an entry
    NextNameRule next;   // a new file's next name when its own is taken
};

SaveBatch::SaveBatch() : groupSize_(GroupSize()) {}

SaveBatch::~SaveBatch() {
    for (const Temp& t : waiting_) {
        ::unlink(t.temp.constData());
        ::close(t.fd);
    }
}

bool SaveBatch::Waiting(const QString& path) const {
    return std::any_of(waiting_.begin(), waiting_.end(), [&](const Temp& t) { return t.path == path; });
}

bool SaveBatch::Given(const QString& path) const { return given_.contains(path); }

QString SaveBatch::PlacedAs(const QString& path) const { return placed_.value(path, path); }

WriteResult SaveBatch::Add(const QString& path, const QByteArray& bytes) {
    return AddFile(path, bytes, false, {});
}

WriteResult SaveBatch::AddNew(const QString& path, const QByteArray& bytes, NextNameRule next) {
    return AddFile(path, bytes, true, std::move(next));
}

WriteResult SaveBatch::AddFile(const QString& path, const QByteArray& bytes, bool isNew,
                               NextNameRule next) {
    given_.insert(path);
    const QFileInfo info(path);
    const QByteArray fileName = QFile::encodeName(info.fileName());
    if (fileName.isEmpty()) return {WriteStatus::NoFileName, 0, 0, 0};
    if (waiting_.size() >= groupSize_) CommitWaiting();

    Temp t;
    t.path = path;
    t.placed = path;
    t.isNew = isNew;
    t.next = std::move(next);
    t.folder = QFile::encodeName(WithSlash(info.path()));
    t.target = t.folder + fileName;
    const QString folderName = QFile::decodeName(t.folder);
    if (!sweptFolders_.contains(folderName)) {
        SweepFolder(t.folder);
        sweptFolders_ << folderName;
    }
    t.fd = CreateTemp(t.folder, TempPrefix(fileName), &t.temp);
    if (t.fd < 0) return Failed(errno);
    auto abandon = [&](int err) {
        ::unlink(t.temp.constData());
        ::close(t.fd);
        return Failed(err);
    };

    // The new file keeps the permissions of the one it replaces. A symbolic
    // link is not followed: the link itself is replaced by the new file, so
    // a write never lands outside the folder it was meant for.
    struct stat old {};
    if (!isNew && ::lstat(t.target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(t.fd, old.st_mode & 07777);

    if (const int err = WriteAllOf(t.fd, bytes.constData(), bytes.size())) return abandon(err);
    t.size = bytes.size();
    waiting_.push_back(std::move(t));
    return {};
}

void SaveBatch::CommitWaiting() {
    std::vector<Temp> group;
    group.swap(waiting_);
    auto fail = [&](Temp& t, const WriteResult& why) {
        ::unlink(t.temp.constData());
        ::close(t.fd);
        t.fd = -1;
        failed_.push_back({t.path, why});
    };

    // The data of every file is sent to the disk first, then each waited
    // for: the file system then commits the group's metadata once instead of
    // once a file. Each size on disk is compared before anything is replaced.
    for (const Temp& t : group) ::sync_file_range(t.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    for (Temp& t : group) {
        if (const int err = SyncFile(t.fd, t.path)) {
            fail(t, Failed(err));
            continue;
        }
        struct stat written {};
        if (::fstat(t.fd, &written) != 0) {
            fail(t, Failed(errno));
            continue;
        }
        if (written.st_size != static_cast<off_t>(t.size))
            fail(t, {WriteStatus::ShortWrite, 0, static_cast<qint64>(written.st_size), t.size});
    }

    // Each temporary is renamed while it is still locked, so no sweep can
    // take it for a leftover; then each folder is forced to the disk once, so
    // that a power cut cannot bring an old file back.
    QList<QByteArray> folders;
    for (Temp& t : group) {
        if (t.fd < 0) continue;
        const int err = t.isNew ? PlaceNew(t)
                                : ::rename(t.temp.constData(), t.target.constData()) != 0 ? errno : 0;
        if (err != 0) {
            fail(t, Failed(err));
            continue;
        }
        if (!folders.contains(t.folder)) folders << t.folder;
    }
    for (const QByteArray& folder : folders) {
        const int err = SyncFolder(folder);
        if (err == 0) continue;
        // In place, but not known to be on the disk: told as a failure.
        for (const Temp& t : group)
            if (t.fd >= 0 && t.folder == folder) failed_.push_back({t.path, Failed(err)});
    }
    for (Temp& t : group)
        if (t.fd >= 0) ::close(t.fd);
}

int SaveBatch::PlaceNew(Temp& t) {
    for (;;) {
        const int err = LinkWithoutReplacing(t.temp, t.target);
        if (err != EEXIST || !t.next) return err;
        // Taken since the name was chosen: the next name of the file's rule,
        // the file's head rewritten for it and forced to the disk again.
        const std::optional<NextName> next = t.next(t.placed);
        if (!next) return EEXIST;
        const QByteArray fileName = QFile::encodeName(QFileInfo(next->path).fileName());
        if (fileName.isEmpty()) return EEXIST;
        given_.insert(next->path);
        placed_.insert(t.path, next->path);
        t.placed = next->path;
        t.target = t.folder + fileName;
        if (next->head.size() > t.size) return EINVAL;
        const char* data = next->head.constData();
        qsizetype left = next->head.size();
        off_t at = 0;
        while (left > 0) {
            const ssize_t n = ::pwrite(t.fd, data, static_cast<size_t>(left), at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n < 0 ? errno : ENOSPC;
            data += n;
            left -= n;
            at += n;
        }
        if (const int synced = SyncFile(t.fd, t.placed)) return synced;
    }
}

std::vector<SaveBatch::Failure> SaveBatch::Commit() {
    CommitWaiting();
    std::vector<Failure> out;
    out.swap(failed_);
    return out;
}

WriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    SaveBatch one;
    const WriteResult written = one.Add(path, bytes);
    if (!written) return written;
    const std::vector<SaveBatch::Failure> failed = one.Commit();
    return failed.empty() ? WriteResult{} : failed.front().result;
}

WriteResult WriteNewFile(const QString& path, const QByteArray& bytes, SaveBatch::NextNameRule next,
                         QString* placedAs) {
    SaveBatch one;
    const WriteResult written = one.AddNew(path, bytes, std::move(next));
    if (placedAs) *placedAs = path;
    if (!written) return written;
    const std::vector<SaveBatch::Failure> failed = one.Commit();
    if (placedAs) *placedAs = one.PlacedAs(path);
    return failed.empty() ? WriteResult{} : failed.front().result;
}

WriteResult CopyFileDurably(const QString& source, const QString& destination) {
    const QFileInfo info(destination);
    const QByteArray fileName = QFile::encodeName(info.fileName());
    if (fileName.isEmpty()) return {WriteStatus::NoFileName, 0, 0, 0};
    const QByteArray folder = QFile::encodeName(WithSlash(info.path()));
    const QByteArray target = folder + fileName;
    struct stat there {};
    if (::lstat(target.constData(), &there) == 0) return Failed(EEXIST);

    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Failed(errno);
    struct stat original {};
    if (::fstat(in, &original) != 0) {
        const int err = errno;
        ::close(in);
        return Failed(err);
    }
    SweepFolder(folder);
    QByteArray temp;
    const int out = CreateTemp(folder, TempPrefix(fileName), &temp);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return Failed(err);
    }
    auto abandon = [&](const WriteResult& why) {
        ::unlink(temp.constData());
        ::close(out);
        ::close(in);
        return why;
    };
    ::fchmod(out, original.st_mode & 07777);

    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), static_cast<size_t>(buffer.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(Failed(errno));
        }
        if (n == 0) break;
        if (const int err = WriteAllOf(out, buffer.constData(), n)) return abandon(Failed(err));
    }
    if (const int err = SyncFile(out, destination)) return abandon(Failed(err));
    // Read back against the file copied, not against whatever its name
    // leads to by now (another window may have moved it meanwhile).
    const int back = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
    const bool same = back >= 0 && SameBytesOf(in, back);
    if (back >= 0) ::close(back);
    if (!same) return abandon({WriteStatus::CopyDiffers, 0, 0, 0});
    // Named while still locked, so no sweep takes it for a leftover.
    if (const int err = LinkWithoutReplacing(temp, target)) return abandon(Failed(err));
    ::close(out);
    ::close(in);
    // A name that is not known to be on the disk is no copy to rely on.
    if (const int err = SyncFolder(folder)) {
        ::unlink(target.constData());
        return Failed(err);
    }
    return {};
}

WriteResult RemoveFileDurably(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) != 0) return Failed(errno);
    Tell(DiskStep::Removed, path);
    (void)SyncFolder(QFile::encodeName(WithSlash(QFileInfo(path).path())));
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
    case WriteStatus::CopyDiffers:
        return QStringLiteral("the copy read back differs from the original");
    }
    return QString();
}

bool IsUnder(const QString& root, const QString& path) {
    const QString r = WithSlash(QDir::cleanPath(root));
    const QString p = WithSlash(QDir::cleanPath(path));
    return p.startsWith(r);
}

}  // namespace FilePaths
