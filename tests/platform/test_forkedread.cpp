// Reads run in a child process: whatever the child does (answers, fails,
// crashes, hangs, floods the pipe), the program gets a verdict, and no child
// or descriptor is left behind.

#include "platform/ForkedRead.h"
#include "tests/common/TestSupport.h"

#include <QDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <stdexcept>
#include <string>

using ForkedRead::Outcome;

namespace {

using namespace std::chrono_literals;

int OpenDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// True when this process has no child left, ended or not.
bool NoChildLeft() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

int Write(int fd, const std::string& s) { return ForkedRead::WriteAll(fd, s.data(), s.size()) ? 0 : 9; }

std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = char('a' + i % 23);
    return s;
}

// A handle on a process that is no child of ours (glibc 2.36's own wrappers
// lack C linkage in C++).
int PidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
void KillByPidFd(int fd) { ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0); }

// Waits up to `ms` for `fd` to become readable; false when it did not.
bool ReadableWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&p, 1, ms);
        if (ready >= 0) return ready == 1;
        if (errno != EINTR) return false;
    }
}

volatile sig_atomic_t g_interruptions = 0;
void CountInterruption(int) { g_interruptions = g_interruptions + 1; }

}  // namespace

TEST(ForkedRead, EveryWayAChildEndsGetsItsOwnVerdict) {
    const std::string big = Pattern(3 * 1024 * 1024);  // far more than a pipe holds
    const struct Case {
        const char* what;
        ForkedRead::Work work;
        std::chrono::milliseconds limit;
        qint64 maxAnswer;
        Outcome outcome;
        int detail;
        std::string answer;
    } cases[] = {
        {"answer", [](int fd) { return Write(fd, "values"); }, 60s, 1000, Outcome::Ok, 0, "values"},
        {"no answer", [](int) { return 0; }, 60s, 1000, Outcome::Ok, 0, ""},
        {"large answer", [&big](int fd) { return Write(fd, big); }, 60s, qint64(big.size()),
         Outcome::Ok, 0, big},
        {"exit code", [](int fd) { return Write(fd, "part") + 3; }, 60s, 1000, Outcome::Failed, 3, ""},
        {"exception", [](int fd) -> int { Write(fd, "part"); throw std::runtime_error("x"); }, 60s,
         1000, Outcome::Failed, 1, ""},
        {"crash", [](int fd) { Write(fd, "part"); return std::raise(SIGSEGV); }, 60s, 1000,
         Outcome::Died, SIGSEGV, ""},
        {"abort", [](int) -> int { std::abort(); }, 60s, 1000, Outcome::Died, SIGABRT, ""},
        {"hangs", [](int fd) { Write(fd, "part"); for (;;) ::pause(); return 0; }, 50ms, 1000,
         Outcome::TimedOut, 0, ""},
        {"floods", [&big](int fd) { for (;;) Write(fd, big); return 0; }, 60s, 100000,
         Outcome::TooLarge, 0, ""},
    };
    const int descriptors = OpenDescriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ForkedRead::Result r = ForkedRead::Run(c.work, c.limit, c.maxAnswer);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.ok(), c.outcome == Outcome::Ok);
        EXPECT_EQ(r.detail, c.detail);
        EXPECT_TRUE(r.answer.toStdString() == c.answer) << r.answer.size() << " bytes";
        EXPECT_TRUE(NoChildLeft());
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

TEST(ForkedRead, SignalsToTheProgramDoNotCutTheAnswer) {
    // A handler without SA_RESTART: the program's waits and reads are
    // interrupted while the child writes.
    struct sigaction count {}, saved {};
    count.sa_handler = CountInterruption;
    sigemptyset(&count.sa_mask);
    count.sa_flags = 0;
    ASSERT_EQ(::sigaction(SIGUSR1, &count, &saved), 0);
    g_interruptions = 0;
    const std::string piece = Pattern(4000);
    const ForkedRead::Result r = ForkedRead::Run(
        [&piece](int fd) {
            for (int i = 0; i < 200; ++i) {
                if (Write(fd, piece) != 0) return 9;
                ::kill(::getppid(), SIGUSR1);
            }
            return 0;
        },
        60s, 1000000);
    ::sigaction(SIGUSR1, &saved, nullptr);
    EXPECT_EQ(r.outcome, Outcome::Ok);
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += piece;
    EXPECT_TRUE(r.answer.toStdString() == expected) << r.answer.size() << " bytes";
    EXPECT_GT(g_interruptions, 0);
    EXPECT_TRUE(NoChildLeft());
}

// A read that never ends does not outlive the program: when the program is
// killed (or closed) while its reading child runs, the child ends too.
TEST(ForkedRead, TheReadingChildEndsWithTheProgram) {
    int told[2];
    ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The program, reading a database whose reader hangs; the reader
        // first tells its process id.
        ::close(told[0]);
        (void)ForkedRead::Run(
            [&](int) {
                const pid_t self = ::getpid();
                if (!ForkedRead::WriteAll(told[1], &self, sizeof self)) return 9;
                for (;;) ::pause();
                return 0;
            },
            std::chrono::hours(1), 1000);
        ::_exit(0);
    }
    ::close(told[1]);
    pid_t reader = 0;
    const bool heard = ReadableWithin(told[0], 60000) &&
                       ::read(told[0], &reader, sizeof reader) == ssize_t(sizeof reader);
    ::close(told[0]);
    if (!heard) ::kill(program, SIGKILL);
    ASSERT_TRUE(heard);
    const int readerFd = PidFd(reader);
    ::kill(program, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GE(readerFd, 0) << std::strerror(errno);

    // The reader is no child of ours: its process handle becomes readable
    // when it has ended.
    const bool ended = ReadableWithin(readerFd, 60000);
    if (!ended) KillByPidFd(readerFd);
    ::close(readerFd);
    EXPECT_TRUE(ended) << "the reader outlived the program";
    EXPECT_TRUE(NoChildLeft());
}
