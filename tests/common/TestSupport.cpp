/*
 * Implements the shared test helpers: a temporary folder per test and one per run, a file-size
 * limit that acts like a full disk, whole-file reading and writing, hex fixtures, and named
 * routines run in a new process of the test program. A SecondCopy object registers a routine in a
 * map keyed by name. RunSecondCopy starts this same executable with the option and that name. In
 * the new process the test main calls RunSecondCopyIfAsked, which looks up the name there and
 * returns the routine's result in place of running the tests.
 */
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace TestSupport {

QString DataFolder() { return QStringLiteral(KORVANE_TEST_DATA); }

TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/korvane-test-XXXXXX")) {}

QString TempFolder::path() const { return dir_.path() + QLatin1Char('/'); }

namespace {
// Removed by the process that made it; a forked child that exits leaves it.
struct RunDir {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/korvane-run-XXXXXX")};
    const pid_t owner = ::getpid();
    // A forked child that runs static destructors when it exits would otherwise delete the folder
    // the parent is still using. Comparing process ids turns removal off in that child.
    ~RunDir() {
        if (::getpid() != owner) dir.setAutoRemove(false);
    }
};
}  // namespace

QString RunFolder() {
    // A function-local static is created on the first call and removed when the process exits.
    static RunDir run;
    return run.dir.path() + QLatin1Char('/');
}

FullDisk::FullDisk(long bytes) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    savedLimit_ = limit.rlim_cur;
    // The default action of SIGXFSZ ends the process once a write passes the limit. Ignoring the
    // signal makes the write fail with EFBIG instead, which the code under test can handle.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; for example, FullDisk(1000) lets a file grow to 1000 bytes,
    // and any write past that fails.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FullDisk::~FullDisk() {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(savedLimit_);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // When no handler was saved, the default action is restored.
    std::signal(SIGXFSZ, savedHandler_ ? savedHandler_ : SIG_DFL);
}

QStringList AllEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

namespace {
constexpr char kSecondCopyOption[] = "--korvane-second-copy";
std::map<std::string, SecondCopyRoutine>& SecondCopies() {
    static std::map<std::string, SecondCopyRoutine> routines;
    return routines;
}
}  // namespace

SecondCopy::SecondCopy(const char* name, SecondCopyRoutine routine) {
    // Registering a second routine under the same name replaces the first.
    SecondCopies()[name] = routine;
}

int RunSecondCopy(const QString& name, const QStringList& args, QString* output) {
    QProcess copy;
    // Merged channels give `output` stdout and stderr in the order they were written.
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(QCoreApplication::applicationFilePath(),
               QStringList{QString::fromLatin1(kSecondCopyOption), name} + args);
    const bool ended = copy.waitForFinished(60000);
    // A copy that runs past the minute is killed and waited for, so no process is left behind;
    // what it wrote up to then is still read.
    if (!ended) {
        copy.kill();
        copy.waitForFinished();
    }
    if (output) *output = QString::fromLocal8Bit(copy.readAll());
    if (!ended || copy.exitStatus() != QProcess::NormalExit) return -1;
    return copy.exitCode();
}

int RunSecondCopyIfAsked(int argc, char** argv) {
    // For example, "--korvane-second-copy lock a b" runs the routine "lock" with the arguments a
    // and b; any other command line gives -1.
    if (argc < 3 || std::strcmp(argv[1], kSecondCopyOption) != 0) return -1;
    const auto routine = SecondCopies().find(argv[2]);
    if (routine == SecondCopies().end()) {
        std::fprintf(stderr, "No second-copy routine named \"%s\".\n", argv[2]);
        return 2;
    }
    QStringList args;
    for (int i = 3; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return routine->second(args);
}

void PressEnter(QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray HexFixture(const QString& path, int size) {
    QByteArray out(size, '\0');
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "missing fixture " << path.toStdString();
        return out;
    }
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine());
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0) line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty()) continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            ADD_FAILURE() << "bad fixture line " << line.toStdString();
            continue;
        }
        // The offset is decimal and the byte values are hex, so "16: 0a ff*2" puts 0x0a at offset
        // 16 and 0xff at offsets 17 and 18. Bytes that no line names stay zero.
        int off = line.left(colon).trimmed().toInt();
        const QStringList bytes = line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& b : bytes) {
            // "hh" or "hh*count"
            const int star = b.indexOf(QLatin1Char('*'));
            const int value = b.left(star < 0 ? b.size() : star).toInt(nullptr, 16);
            // A count that does not parse becomes 0, and the token then writes nothing.
            const int count = star < 0 ? 1 : b.mid(star + 1).toInt();
            for (int i = 0; i < count; ++i) {
                // The first byte that falls outside the record stops the parse, and the rest of
                // the file is not read.
                if (off >= size) {
                    ADD_FAILURE() << "fixture byte beyond record at " << off;
                    return out;
                }
                out[off++] = static_cast<char>(value);
            }
        }
    }
    return out;
}

}  // namespace TestSupport
