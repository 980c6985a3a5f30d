#pragma once
// Run files beyond what modMain declares: the layout sizes and the reason
// the last failed run-file procedure gave.

#include <QString>
#include <cstddef>
#include <cstdint>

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

}  // namespace modMain
