#pragma once
// The serial counter dump's own rules, apart from its window: which received
// bytes a counter data file keeps, how the end of a dump is found, how a new
// dump file is named, and the instruction texts.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>

namespace ZkdDump {

// The end of a dump: this many colons in a row.
inline constexpr int kEndColons = 20;
// How many of the last kept bytes the window keeps for display and checks.
inline constexpr int kLastCharsKept = 30;

// The bytes a counter data file keeps of what arrived: every byte from 32
// (the blank) to 255 unchanged, and CR and LF; every other byte below 32 is
// dropped. Bytes are bytes: nothing is decoded.
QByteArray KeepReceived(const QByteArray& received);

// Finds the end mark wherever it falls across reads: a running count of the
// colons in a row among the kept bytes, so a mark split over two reads, or
// followed in the same read by any number of further bytes, is still found.
class EndMarkWatch {
public:
    void Reset() { inRow_ = 0; seen_ = false; }
    // Feeds kept bytes in the order they arrived.
    void Feed(const QByteArray& kept);
    // Twenty colons in a row have arrived since the last Reset.
    bool Seen() const { return seen_; }
    int ColonsInRow() const { return inRow_; }

private:
    int inRow_ = 0;
    bool seen_ = false;
};

// "!Tarnvelde-" & today as "mm-dd-yy" & "-1": "!Tarnvelde-06-23-08-1".
QString DumpBaseName(const QDate& today);
// The next name to try: the numeric value of the name's last character plus
// one, in decimal, in place of that character (-1 -> -2, -9 -> -10,
// -19 -> -110).
QString NextDumpName(const QString& name);
// Whether folder holds an entry named name & ".zkd", compared without
// regard to case.
bool DumpFileExists(const QString& folder, const QString& name);
// The first of base, NextDumpName(base), ... that names no existing file in
// folder; "" when no free name is found within a sane number of tries.
QString MakeUniqueDumpName(const QString& folder, const QString& base);

// Instruction states of the dump window.
enum class Instructions { SetUp = 1, Waiting = 2, Reading = 3 };
// The label's text: lines separated by CR LF, none after the last.
QString InstructionText(Instructions state, std::int16_t port, std::int32_t baud);

}  // namespace ZkdDump
