#pragma once
// Field-by-field encoding of the program's binary records: little-endian
// numbers, fixed-length Windows-1252 texts, Booleans as 16-bit -1/0, dates
// as day counts from 30 December 1899. Records are never memcpy'd: each
// record reads and writes its fields at their offsets through these helpers.

#include <QDate>
#include <QString>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace RecordCodec {

// ---- Windows-1252 ---------------------------------------------------------
// Every byte maps to one character; the five bytes the code page leaves
// undefined map to U+0081, U+008D, U+008F, U+0090, U+009D so that
// read-then-write keeps every byte.
QChar Cp1252ToChar(unsigned char b);
// Returns false when the character has no Windows-1252 byte.
bool CharToCp1252(QChar c, unsigned char* out);
QString FromCp1252(const char* bytes, std::size_t n);
// Characters without a Windows-1252 byte become '?'; *allMapped tells.
QByteArray ToCp1252(const QString& s, bool* allMapped = nullptr);
bool IsCp1252(const QString& s);

// ---- blanks-only trimming --------------------------------------------------
QString TrimBlanks(const QString& s);
QString LTrimBlanks(const QString& s);
QString RTrimBlanks(const QString& s);

// ---- numbers -------------------------------------------------------------
// Nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4).
inline long long RoundHalfEven(double v) { return static_cast<long long>(std::nearbyint(v)); }
// The same into a Long or an Integer, for values a file can hold (any
// float): a value beyond the type stops at its ends, and NaN gives 0.
std::int32_t RoundToLong(double v);
std::int16_t RoundToInteger(double v);
inline float ToSingle(double v) { return static_cast<float>(v); }

constexpr std::int16_t kTrue = -1;
constexpr std::int16_t kFalse = 0;
inline std::int16_t ToBool16(bool b) { return b ? kTrue : kFalse; }

// ---- little-endian access at an offset -----------------------------------
inline std::int16_t GetI16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline std::uint16_t GetU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int32_t GetI32(const unsigned char* p) {
    std::uint32_t v = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                      (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}
inline float GetF32(const unsigned char* p) {
    std::uint32_t v = static_cast<std::uint32_t>(GetI32(p));
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
inline double GetF64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}
inline void PutI16(unsigned char* p, std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    p[0] = u & 0xFF;
    p[1] = (u >> 8) & 0xFF;
}
inline void PutU16(unsigned char* p, std::uint16_t u) {
    p[0] = u & 0xFF;
    p[1] = (u >> 8) & 0xFF;
}
inline void PutI32(unsigned char* p, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = (u >> (8 * i)) & 0xFF;
}
inline void PutF32(unsigned char* p, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    PutI32(p, static_cast<std::int32_t>(u));
}
inline void PutF64(unsigned char* p, double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i) p[i] = (u >> (8 * i)) & 0xFF;
}

// ---- fixed-length text -----------------------------------------------------
// A String*N field: exactly N bytes. All zero = never assigned.
template <std::size_t N>
struct FixedText {
    std::array<unsigned char, N> bytes{};

    // Pads with blanks or cuts to N characters.
    void Assign(const QString& s) {
        QByteArray b = ToCp1252(s);
        std::size_t n = std::min<std::size_t>(N, static_cast<std::size_t>(b.size()));
        std::memcpy(bytes.data(), b.constData(), n);
        std::memset(bytes.data() + n, ' ', N - n);
    }
    // All N characters, NULs included.
    QString Value() const { return FromCp1252(reinterpret_cast<const char*>(bytes.data()), N); }
    QString Trimmed() const { return TrimBlanks(Value()); }
    QString RTrimmed() const { return RTrimBlanks(Value()); }
    bool IsNeverAssigned() const {
        for (auto b : bytes)
            if (b) return false;
        return true;
    }
    void Clear() { bytes.fill(0); }
    void Read(const unsigned char* p) { std::memcpy(bytes.data(), p, N); }
    void Write(unsigned char* p) const { std::memcpy(p, bytes.data(), N); }
    bool operator==(const FixedText&) const = default;
    static constexpr std::size_t size = N;
};

// Raw reserved bytes, kept as they were read.
template <std::size_t N>
using RawBytes = std::array<unsigned char, N>;

template <std::size_t N>
inline void ReadRaw(RawBytes<N>& r, const unsigned char* p) { std::memcpy(r.data(), p, N); }
template <std::size_t N>
inline void WriteRaw(const RawBytes<N>& r, unsigned char* p) { std::memcpy(p, r.data(), N); }

// ---- dates: day counts from 1899-12-30, by arithmetic --------------------
double DateSerial(int year, int month, int day);         // whole days
double TimeSerial(int hour, int minute, int second);     // fraction of a day
double DateTimeToDays(const QDate& d, int hour, int minute, int second);
// Whether a day count is a date and time the program can show: a finite
// number whose date lies in the years 100 to 9999 (a damaged file may hold
// anything in its date fields, a NaN included).
bool IsCalendarDays(double days);
// Calendar date of a day count (the time of day is dropped; negative
// values follow the original convention: the integer part is the date and
// the fraction the time, both taken by absolute value of the fraction).
// An invalid QDate when !IsCalendarDays(days).
QDate DaysToDate(double days);
// Time of day in whole seconds (0..86399), rounded to the nearest second;
// 0 for a value that is no finite number.
int DaysToSecondsOfDay(double days);

}  // namespace RecordCodec
