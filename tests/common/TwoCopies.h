#pragma once
// Two copies of the program doing the same work at the same time, as two
// processes: each copy is a child of the test, with the test's state at the
// moment of the fork, and reports lines of text back.

#include <QString>
#include <QStringList>

#include <functional>

namespace TwoCopies {

// One copy's work, run in its own process: what it reports.
using Work = std::function<QStringList()>;

struct Reports {
    QStringList first, second;
    bool firstWaited = false;  // the first copy stopped for the second at its pause
    bool bothEnded = false;    // both copies reported and ended normally
};

// Runs `first` and `second` in two child processes and waits for both.
//
// With a `pauseAt` text, the two are interleaved the same way every time:
// the first copy runs until a file whose path ends with `pauseAt` has been
// forced to the disk the first time (the files of its save are written,
// their names not yet given); then the second copy runs its whole work
// while the first waits; then the first goes on. With an empty `pauseAt`
// both start together and run side by side.
Reports Run(const Work& first, const Work& second, const QString& pauseAt);

}  // namespace TwoCopies
