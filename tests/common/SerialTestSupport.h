#pragma once
// Serial tests: a pseudo-terminal pair whose slave side stands in for a
// serial device, and waiting on a signal with a time-out (never a sleep).

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>

namespace SerialTestSupport {

// The master side is kept by the test (it plays the counter); the slave's
// path is what a port number is pointed at.
struct PseudoTerminal {
    int master = -1;
    QString slave;
    PseudoTerminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            if (const char* name = ptsname(master)) slave = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal() { CloseMaster(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master >= 0 && !slave.isEmpty(); }
    // Sends bytes as the counter would; true when all were written.
    bool Send(const QByteArray& bytes) const {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master, bytes.constData() + done, bytes.size() - done);
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }
    // The counter's end of the line goes away.
    void CloseMaster() {
        if (master >= 0) ::close(master);
        master = -1;
    }
};

// Runs the event loop until done() holds, checking it each time `signal`
// of `sender` fires, or until `ms` milliseconds have passed. Returns done().
template <class Sender, class Signal>
bool WaitFor(const Sender* sender, Signal signal, const std::function<bool()>& done,
             int ms = 5000) {
    if (done()) return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, [&] {
        if (done()) loop.quit();
    });
    limit.start(ms);
    loop.exec();
    return done();
}

}  // namespace SerialTestSupport
