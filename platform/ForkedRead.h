#pragma once
// Running a read that may crash in a child process of its own.
//
// Some readers (libmdb among them) follow the offsets inside a file without
// checking them, so a damaged file can make them read wild memory. Run
// forks (without exec): the child does the work and writes its answer into
// a pipe, then ends with _exit (no atexit handlers, no flushing of the
// parent's buffered output). The parent reads the pipe to its end, then
// reaps the child. Whatever the child does, the parent only ever sees bytes.
// If the program ends while the child runs, however it ends (closed,
// killed, crashed), the child is killed too: it asks for a parent-death
// signal, which comes when the thread that forked it ends, and Run waits for
// the child in that thread, which therefore ends only with the program.
//
// The work runs in a copy of the parent: it should use plain C and C++
// only (no Qt object, no window, no event loop), and everything it needs
// should be prepared before Run.

#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <functional>

namespace ForkedRead {

enum class Outcome {
    Ok,        // the child wrote its answer and exited with 0
    Failed,    // the child exited with another code
    Died,      // the child was ended by a signal (a crash)
    TimedOut,  // the child ran past the time limit and was killed
    TooLarge,  // the child wrote more than the limit allowed and was killed
    NotRun,    // no pipe or no child could be made (the system's limits)
};

struct Result {
    Outcome outcome = Outcome::NotRun;
    QByteArray answer;  // what the child wrote (whole only for Ok)
    int detail = 0;     // Failed: the exit code; Died: the signal
    bool ok() const { return outcome == Outcome::Ok; }
};

// What the child runs: writes its answer to `fd` (WriteAll does it whole)
// and returns the exit code (0 = done). An exception it lets out ends the
// child with a code other than 0.
using Work = std::function<int(int fd)>;

// Runs `work` in a forked child. The child is killed once `timeLimit` has
// passed or once it has written more than `maxAnswer` bytes. Waits for the
// child to end in every case and leaves no descriptor open.
Result Run(const Work& work, std::chrono::milliseconds timeLimit, qint64 maxAnswer);

// Writes all `size` bytes to `fd`, going on after short writes and
// interrupted calls. False when the pipe broke.
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace ForkedRead
