/*
 * Forks two child processes, runs one piece of work in each and collects each child's report
 * through its own pipe. Ordering is done with pipes: Await blocks on a one-byte read until a byte
 * arrives or every write end is closed. With pauseAt set, the first child's disk-watch hook writes
 * to go and then blocks on done until the second child finishes. Without it, both children wait on
 * start, which the parent releases by closing its last write end. The first report begins with
 * "waited" or "ran"; after reading both reports the parent waits for both children.
 */
#include "tests/common/TwoCopies.h"

#include "platform/FilePaths.h"

#include <QByteArray>

#include <cerrno>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TwoCopies {

namespace {

struct Pipe {
    int r = -1, w = -1;
    bool Open() {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return false;
        r = p[0];
        w = p[1];
        return true;
    }
    void Close() {
        if (r >= 0) ::close(r);
        if (w >= 0) ::close(w);
        r = w = -1;
    }
};

void CloseEnd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

QByteArray ReadToEnd(int fd) {
    QByteArray all;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 means every writer has closed; an error also ends the read and returns what
        // was read so far.
        if (n <= 0) return all;
        all.append(buffer, n);
    }
}

// One byte, or the end of the pipe when every writer has gone.
void Await(int fd) {
    char c = 0;
    // A byte, end of pipe or any error other than EINTR lets the caller continue, so a partner
    // that exits without signalling does not block it forever.
    while (::read(fd, &c, 1) < 0 && errno == EINTR) {
    }
}

void Signal(int fd) {
    const char c = 'g';
    while (::write(fd, &c, 1) < 0 && errno == EINTR) {
    }
}

QStringList Lines(const QByteArray& text) {
    // Empty text gives no lines, not a single empty line.
    return text.isEmpty() ? QStringList() : QString::fromUtf8(text).split(QLatin1Char('\n'));
}

}  // namespace

Reports Run(const Work& first, const Work& second, const QString& pauseAt) {
    Reports out;
    const bool paused = !pauseAt.isEmpty();
    // go: the first tells the second to run; done: the second tells the
    // first it has finished; start: closed by the test to start both.
    Pipe go, done, start, report1, report2;
    auto closeAll = [&] {
        for (Pipe* p : {&go, &done, &start, &report1, &report2}) p->Close();
    };
    if (!go.Open() || !done.Open() || !start.Open() || !report1.Open() || !report2.Open()) {
        closeAll();
        return out;
    }

    const pid_t a = ::fork();
    if (a < 0) {
        closeAll();
        return out;
    }
    if (a == 0) {
        // Each child closes the ends it does not use; a write end left open anywhere would stop
        // Await from ever seeing end of pipe.
        CloseEnd(go.r);
        CloseEnd(done.w);
        CloseEnd(start.w);
        CloseEnd(report1.r);
        report2.Close();
        bool waited = false;
        if (paused) {
            FilePaths::SetDiskWatch([&](const FilePaths::DiskEvent& e) {
                // The waited flag makes only the first matching FileSynced event pause the first
                // copy.
                if (waited || e.step != FilePaths::DiskStep::FileSynced || !e.path.endsWith(pauseAt))
                    return;
                waited = true;
                Signal(go.w);
                Await(done.r);
            });
        } else {
            Await(start.r);
        }
        const QStringList lines = first();
        FilePaths::SetDiskWatch({});
        // The second copy still waits on go, so when no matching file was synced it runs after the
        // first copy has finished.
        if (paused && !waited) Signal(go.w);  // the second runs after it, then
        const QByteArray text =
            (waited ? QByteArrayLiteral("waited") : QByteArrayLiteral("ran")) +
            (lines.isEmpty() ? QByteArray() : '\n' + lines.join(QLatin1Char('\n')).toUtf8());
        ::_exit(WriteAll(report1.w, text) ? 0 : 1);
    }

    const pid_t b = ::fork();
    if (b == 0) {
        CloseEnd(go.w);
        CloseEnd(done.r);
        CloseEnd(start.w);
        CloseEnd(report2.r);
        report1.Close();
        // In the paused mode the second copy starts only on the first copy's signal (or when that
        // copy exits); otherwise it starts when the parent closes start.
        Await(paused ? go.r : start.r);
        const QStringList lines = second();
        if (paused) Signal(done.w);
        ::_exit(WriteAll(report2.w, lines.join(QLatin1Char('\n')).toUtf8()) ? 0 : 1);
    }

    // Only the copies hold the ends they use, so a copy that ends early
    // never leaves the other waiting.
    CloseEnd(go.r);
    CloseEnd(go.w);
    CloseEnd(done.r);
    CloseEnd(done.w);
    CloseEnd(start.r);
    CloseEnd(report1.w);
    CloseEnd(report2.w);
    // Closing the parent's write end of start, the last one left open, gives both children end of
    // pipe at the same moment.
    CloseEnd(start.w);  // both go, when they start together

    // ReadToEnd returns only when every write end of the pipe is closed, which here happens when
    // that child has exited.
    QStringList firstLines = Lines(ReadToEnd(report1.r));
    out.second = Lines(ReadToEnd(report2.r));
    closeAll();
    // The first line is the first copy's "waited"/"ran" marker; the rest is what its work
    // reported.
    if (!firstLines.isEmpty()) out.firstWaited = firstLines.takeFirst() == QStringLiteral("waited");
    out.first = firstLines;

    // Starting from b > 0 keeps bothEnded false when the second fork failed; each child that was
    // started must also exit normally with code 0.
    bool ended = b > 0;
    for (pid_t child : {a, b}) {
        if (child <= 0) continue;
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ended = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    out.bothEnded = ended;
    return out;
}

}  // namespace TwoCopies
