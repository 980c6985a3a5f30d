#include "platform/ForkedRead.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>

namespace ForkedRead {

namespace {

// In the child a crash is to end it plainly: a handler the parent set up
// (a sanitizer's or a fuzzer's report, say) would treat it as the parent's
// own and print or record it.
void DefaultCrashSignals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP})
        ::sigaction(sig, &dfl, nullptr);
}

[[noreturn]] void RunChild(const Work& work, int fd, pid_t parent) {
    // The child ends with the program: a read that never ends must not
    // outlive a program the user closed or killed. The program may have
    // ended before the signal was asked for; then the child has a new parent
    // already and ends at once.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(1);
    DefaultCrashSignals();
    int code = 1;
    try {
        code = work(fd);
    } catch (...) {
        code = 1;
    }
    ::close(fd);
    ::_exit(code);
}

// Waits for the child to end; its wait status, or -1 when it cannot be had.
int Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

void CloseFd(int fd) {
    // Linux closes the descriptor even when close is interrupted: no retry.
    ::close(fd);
}

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

Result Run(const Work& work, std::chrono::milliseconds timeLimit, qint64 maxAnswer) {
    Result r;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return r;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        CloseFd(fds[0]);
        CloseFd(fds[1]);
        return r;
    }
    if (pid == 0) {
        ::close(fds[0]);
        RunChild(work, fds[1], parent);
    }
    CloseFd(fds[1]);
    const int in = fds[0];

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeLimit;
    Outcome stopped = Outcome::Ok;  // why the child was killed, if it was
    char buffer[65536];
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            stopped = Outcome::TimedOut;
            break;
        }
        pollfd p{in, POLLIN, 0};
        const int ready = ::poll(&p, 1, left > INT_MAX ? INT_MAX : static_cast<int>(left));
        if (ready < 0) {
            if (errno == EINTR) continue;
            stopped = Outcome::NotRun;
            break;
        }
        if (ready == 0) continue;  // the time is checked again above
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            stopped = Outcome::NotRun;
            break;
        }
        if (n == 0) break;  // the child closed its end: it has ended
        if (r.answer.size() + n > maxAnswer) {
            stopped = Outcome::TooLarge;
            break;
        }
        r.answer.append(buffer, n);
    }
    CloseFd(in);

    if (stopped != Outcome::Ok) {
        ::kill(pid, SIGKILL);
        Reap(pid);
        r.outcome = stopped;
        r.answer.clear();
        return r;
    }
    const int status = Reap(pid);
    if (status == -1) {
        r.outcome = Outcome::Failed;
        r.detail = -1;
    } else if (WIFSIGNALED(status)) {
        r.outcome = Outcome::Died;
        r.detail = WTERMSIG(status);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        r.outcome = Outcome::Failed;
        r.detail = WEXITSTATUS(status);
    } else if (WIFEXITED(status)) {
        r.outcome = Outcome::Ok;
    } else {
        r.outcome = Outcome::Failed;
        r.detail = -1;
    }
    if (!r.ok()) r.answer.clear();
    return r;
}

}  // namespace ForkedRead
