#pragma once
// What the readers of both run file versions share: opening a run file and
// reading its header, checking its announced length, and the words and the
// box for a reader's failure.

#include "workspace/RunFile.h"

#include <QFile>
#include <QString>
#include <cstddef>
#include <vector>

namespace modMain {

// What sets the two versions apart for reading.
struct RunFileLayout {
    QString kind;  // names the file in messages ("run file", "version 1 run file")
    QString ext;
    std::size_t headerSize;
    std::size_t secondSize;  // bytes per second after the header
};

// The first steps every run reader takes: check the name, open the file and
// read its fixed-size header into buf. Silent: each failure is a status.
struct RunFileInput {
    QFile file;
    qint64 size = 0;
    std::vector<unsigned char> buf;  // the header after Open

    RunFileResult Open(const QString& folder, const QString& name, const RunFileLayout& layout);
    // Reads the next `bytes` bytes into buf.
    RunFileResult ReadData(std::size_t bytes);
};

// Checks an announced number of seconds against the file's length.
RunFileResult CheckRunLength(std::int32_t seconds, qint64 size, const RunFileLayout& layout);

// Words a reading status for either version.
QString RunFileReadText(const RunFileResult& result, const QString& folder, const QString& name,
                        const RunFileLayout& layout);

// Shows a reader's failure as the readers always have: a missing file in a
// plain box, anything else with an exclamation mark. Returns false.
bool ShowRunFileProblem(const RunFileResult& result, const QString& text);

}  // namespace modMain
