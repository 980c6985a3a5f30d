/*
 * Converts between the values kept in the program's records and Qt values: Windows-1252 bytes and
 * characters, blank-only trimming, day counts since 1899-12-30 and clamped rounding into 16- and
 * 32-bit integers. Both directions of the code page go through one table for bytes 0x80..0x9F, so
 * a byte decoded by Cp1252ToChar is found again by CharToCp1252. Dates go through Julian day
 * numbers, so month lengths and leap years come from QDate.
 */
#include "platform/RecordCodec.h"

#include <algorithm>
#include <limits>

namespace RecordCodec {

namespace {
// Characters of bytes 0x80..0x9F; 0 marks the five undefined bytes, which
// map to the C1 control of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QChar Cp1252ToChar(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) {
        char16_t c = kHigh[b - 0x80];
        return QChar(c ? c : char16_t(b));
    }
    // Below 0x80 and from 0xA0 up, the byte value is the Unicode code point.
    return QChar(char16_t(b));
}

bool CharToCp1252(QChar c, unsigned char* out) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        *out = static_cast<unsigned char>(u);
        return true;
    }
    // The table is searched with the same fallback that decoding uses, so U+0081 is found at i = 1
    // and gives byte 0x81 again.
    for (int i = 0; i < 32; ++i) {
        const char16_t m = kHigh[i] ? kHigh[i] : char16_t(0x80 + i);
        if (m == u) {
            *out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

QString FromCp1252(const char* bytes, std::size_t n) {
    QString s;
    // One character per byte, so the string is sized once and filled in place.
    s.resize(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i)
        s[static_cast<qsizetype>(i)] = Cp1252ToChar(static_cast<unsigned char>(bytes[i]));
    return s;
}

QByteArray ToCp1252(const QString& s, bool* allMapped) {
    QByteArray out;
    out.reserve(s.size());
    bool all = true;
    for (QChar c : s) {
        unsigned char b;
        if (CharToCp1252(c, &b)) {
            out.append(static_cast<char>(b));
        } else {
            // A character with no byte still takes one byte, so the result is always as long as
            // the input.
            out.append('?');
            all = false;
        }
    }
    if (allMapped) *allMapped = all;
    return out;
}

bool IsCp1252(const QString& s) {
    unsigned char b;
    for (QChar c : s)
        if (!CharToCp1252(c, &b)) return false;
    return true;
}

QString LTrimBlanks(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
    return s.mid(i);
}

QString RTrimBlanks(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
    return s.left(n);
}

// Only U+0020 is trimmed; tabs, NULs and no-break spaces stay.
QString TrimBlanks(const QString& s) { return LTrimBlanks(RTrimBlanks(s)); }

// Day numbers by the proleptic Gregorian calendar; day 0 = 1899-12-30.
static constexpr qint64 kEpochJd = 2415019;  // Julian day of 1899-12-30

double DateSerial(int year, int month, int day) {
    // Month and day may run over, as the original allowed.
    int y = year + (month - 1) / 12;
    // C++ division truncates toward zero. Month 0 gives y = year and m = -1, which becomes
    // December of year - 1. Month 14 gives February of year + 1.
    int m = (month - 1) % 12;
    if (m < 0) {
        m += 12;
        --y;
    }
    QDate first(y, m + 1, 1);
    // A day past the month's end runs on: DateSerial(2000, 1, 32) is 1 February 2000.
    return static_cast<double>(first.toJulianDay() - kEpochJd + (day - 1));
}

double TimeSerial(int hour, int minute, int second) {
    // 12:00:00 gives 43200 / 86400 = 0.5.
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double DateTimeToDays(const QDate& d, int hour, int minute, int second) {
    return static_cast<double>(d.toJulianDay() - kEpochJd) + TimeSerial(hour, minute, second);
}

std::int32_t RoundToLong(double v) {
    const double r = std::nearbyint(v);
    // NaN survives nearbyint. Infinities are clamped like any other out-of-range value.
    if (std::isnan(r)) return 0;
    return static_cast<std::int32_t>(std::clamp(r, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

std::int16_t RoundToInteger(double v) {
    const double r = std::nearbyint(v);
    if (std::isnan(r)) return 0;
    return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

// 1 January 100 and 31 December 9999 as day counts.
static constexpr double kFirstDay = -657434.0;
static constexpr double kLastDay = 2958465.0;

bool IsCalendarDays(double days) {
    // The date is the integer part, toward zero: -657434.5 is still 1 January 100.
    return std::isfinite(days) && days > kFirstDay - 1.0 && days < kLastDay + 1.0;
}

QDate DaysToDate(double days) {
    if (!IsCalendarDays(days)) return QDate();
    const double whole = std::trunc(days);
    return QDate::fromJulianDay(kEpochJd + static_cast<qint64>(whole));
}

int DaysToSecondsOfDay(double days) {
    if (!std::isfinite(days)) return 0;
    // The fraction is taken by absolute value: -1.25 gives 0.25, which is 6:00:00.
    double frac = std::fabs(days - std::trunc(days));
    long long s = static_cast<long long>(std::llround(frac * 86400.0));
    // A fraction that rounds up to a whole day stays in the day's last second.
    if (s >= 86400) s = 86399;
    return static_cast<int>(s);
}

}  // namespace RecordCodec
