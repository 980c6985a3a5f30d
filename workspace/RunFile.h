#pragma once
// Run files beyond what modMain declares: the layout sizes and the reason
// the last failed run-file procedure gave.

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace modMain {

// A run file: the 8448-byte header, then per second a 2-byte pulse word
// followed by its 46-byte record.
inline constexpr std::size_t kRunSecondSize = 48;
inline constexpr std::int32_t kMaxRunSeconds = 32767;
inline constexpr int kRunNameCapacity = 80;  // a study entry's RunFileName
inline const QString kRunFileExt = QStringLiteral(".rd2");

// Length of a freshly written run file of `seconds` seconds.
std::size_t RunFileSize(std::int32_t seconds);

// Plain words for the user on why the last ReadRunFile, WriteRunFile or
// DeleteRunFile failed; empty after one succeeded. Callers that report a
// failed write show it.
QString RunFileError();

// The first steps every run reader takes, for both run file versions:
// check the name, tell the user of a missing file ("Missing Run File: "),
// open the file and read its fixed-size header. Each failure shows its
// message and leaves the reason in `error`.
struct RunFileOpener {
    QString path;
    QFile file;
    qint64 size = 0;
    std::vector<unsigned char> buf;  // the header after Open
    QString error;

    // `kind` names the file in messages ("run file", "version 1 run file").
    bool Open(const QString& folder, const QString& name, const QString& ext,
              std::size_t headerSize, const QString& kind);
    // Shows "The <kind> "<path>" cannot be read: <why>." and returns false.
    bool Refuse(const QString& why);
    // Reads the next `bytes` bytes into buf.
    bool ReadData(std::size_t bytes);

private:
    QString kind_;
};

}  // namespace modMain
