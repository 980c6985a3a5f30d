#include "fieldlogs/PointText.h"

#include "platform/Environment.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"

#include <QDate>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace PointText {

namespace {

// Day counts a calendar can show: 1 January 100 to 31 December 9999.
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958465.0;

}  // namespace

bool InCalendar(double days) {
    return std::isfinite(days) && days >= kFirstDay && days < kLastDay + 1.0;
}

namespace {

// Splits a day count into its date and its time of day in whole seconds,
// rounding to the nearest second so that 23:59:59.7 shows the next day's
// midnight with that next day's date.
void Split(double days, QDate& date, int& seconds) {
    if (days >= 0) {
        const long long total = std::llround(days * 86400.0);
        date = RecordCodec::DaysToDate(static_cast<double>(total / 86400));
        seconds = static_cast<int>(total % 86400);
    } else {
        date = RecordCodec::DaysToDate(days);
        seconds = RecordCodec::DaysToSecondsOfDay(days);
    }
}

// "aa/bb/cc..": two digits, two digits and `lastDigits` digits (all >= 0).
QString TwoTwoYear(int a, int b, int c, int lastDigits, char sep = '/') {
    char out[12];
    out[0] = char('0' + a / 10 % 10);
    out[1] = char('0' + a % 10);
    out[2] = sep;
    out[3] = char('0' + b / 10 % 10);
    out[4] = char('0' + b % 10);
    out[5] = sep;
    for (int i = lastDigits - 1; i >= 0; --i) {
        out[6 + i] = char('0' + c % 10);
        c /= 10;
    }
    return QString::fromLatin1(out, 6 + lastDigits);
}

}  // namespace

std::int16_t DirToCode(const QString& text) {
    if (text == QLatin1String("SB")) return 1;
    if (text == QLatin1String("NB")) return 2;
    if (text == QLatin1String("WB")) return 3;
    if (text == QLatin1String("EB")) return 4;
    return 0;
}

QString CodeToDir(int code) {
    switch (code) {
    case 1: return QStringLiteral("SB");
    case 2: return QStringLiteral("NB");
    case 3: return QStringLiteral("WB");
    case 4: return QStringLiteral("EB");
    default: return {};
    }
}

QString FormatDelayNumber(int delayNo) {
    if (delayNo == 0 || delayNo == -1) return {};
    return QString::number(delayNo);
}

std::optional<std::int16_t> ParseDelayNumber(const QString& text) {
    if (text.isEmpty()) return std::int16_t(-1);
    if (!modMain::CanCInt(text)) return std::nullopt;
    return modMain::SafeCInt(text);
}

QString FormatPointDate(double days) {
    if (!InCalendar(days)) return {};
    QDate date;
    int seconds = 0;
    Split(days, date, seconds);
    if (date.month() == 12 && date.day() == 30 && date.year() < 2000) date = Environment::Today();
    return TwoTwoYear(date.month(), date.day(), date.year(), 4);
}

bool HasNoDate(double days) {
    if (!InCalendar(days)) return false;
    QDate date;
    int seconds = 0;
    Split(days, date, seconds);
    return date.month() == 12 && date.day() == 30 && date.year() < 2000;
}

QString FormatPointDate(double days, int laterDays) {
    if (laterDays == 0 || !HasNoDate(days)) return FormatPointDate(days);
    const QDate date = Environment::Today().addDays(laterDays);
    if (!date.isValid()) return {};
    return TwoTwoYear(date.month(), date.day(), date.year(), 4);
}

int PointSecondsOfDay(double days) {
    if (!InCalendar(days)) return -1;
    QDate date;
    int seconds = 0;
    Split(days, date, seconds);
    return seconds;
}

bool CrossesMidnight(int previousSecondsOfDay, int secondsOfDay) {
    constexpr int kHalfDay = 12 * 3600;
    return previousSecondsOfDay - secondsOfDay > kHalfDay;
}

int MidnightCounter::DaysAfterFirst(int secondsOfDay) {
    if (secondsOfDay < 0) return days_;
    if (previous_ >= 0 && CrossesMidnight(previous_, secondsOfDay)) ++days_;
    previous_ = secondsOfDay;
    return days_;
}

int MidnightCounter::DaysAfterFirstOf(double days) {
    if (!HasNoDate(days)) return 0;
    return DaysAfterFirst(PointSecondsOfDay(days));
}

QString FormatPointTime(double days) {
    if (!InCalendar(days)) return {};
    QDate date;
    int seconds = 0;
    Split(days, date, seconds);
    return TwoTwoYear(seconds / 3600, seconds / 60 % 60, seconds % 60, 2, ':');
}

QString FormatLabelDate(double days) {
    if (!InCalendar(days)) return {};
    QDate date;
    int seconds = 0;
    Split(days, date, seconds);
    return TwoTwoYear(date.month(), date.day(), date.year() % 100, 2);
}

namespace {

// The text of FormatFixed into `out` (room for 400 characters); its length,
// 0 for a value that is not finite.
std::size_t FixedChars(double v, int decimals, char* out) {
    if (!std::isfinite(v)) return 0;
    // Rounded as the number formats of the loggers' era rounded: on the
    // value's 15 significant decimal digits, halves away from zero (0.25 shows
    // 0.3, 1.005 shows 1.01).
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    char digits[15];  // d0 d1 ... d14 stand for d0.d1d2... x 10^exponent
    int n = 0;
    const char* c = buf;
    for (; c < res.ptr && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9' && n < 15) digits[n++] = *c;
    // The exponent is read from the characters to_chars wrote and no further:
    // the buffer holds no terminating NUL.
    int exponent = 0;
    if (c < res.ptr) {
        const char* e = c + 1;
        if (e < res.ptr && *e == '+') ++e;
        std::from_chars(e, res.ptr, exponent);
    }
    decimals = std::clamp(decimals, 0, 20);
    // The value x 10^decimals as a whole number, in decimal digits.
    const int keep = exponent + 1 + decimals;
    char kept[400];
    int k = 0;
    if (keep <= 0) {
        kept[k++] = (keep == 0 && digits[0] >= '5') ? '1' : '0';
    } else if (keep >= n) {
        for (int i = 0; i < n; ++i) kept[k++] = digits[i];
        for (int i = n; i < keep && k < 380; ++i) kept[k++] = '0';
    } else {
        for (int i = 0; i < keep; ++i) kept[k++] = digits[i];
        if (digits[keep] >= '5') {
            int i = k - 1;
            while (i >= 0 && kept[i] == '9') kept[i--] = '0';
            if (i < 0) {
                std::memmove(kept + 1, kept, static_cast<std::size_t>(k));
                kept[0] = '1';
                ++k;
            } else {
                ++kept[i];
            }
        }
    }
    bool zero = true;
    for (int i = 0; i < k; ++i) zero = zero && kept[i] == '0';
    // Leading zeros so that one integer digit stays.
    int lead = decimals + 1 - k;
    std::size_t o = 0;
    if (v < 0 && !zero) out[o++] = '-';
    const int total = k + std::max(lead, 0);
    for (int i = 0; i < total; ++i) {
        if (i == total - decimals) out[o++] = '.';
        out[o++] = i < lead ? '0' : kept[i - std::max(lead, 0)];
    }
    return o;
}

}  // namespace

QString FormatFixed(double v, int decimals) {
    char out[420];
    return QString::fromLatin1(out, static_cast<qsizetype>(FixedChars(v, decimals, out)));
}

double RoundFixed(double v, int decimals) {
    char out[420];
    const std::size_t len = FixedChars(v, decimals, out);
    double r = std::numeric_limits<double>::quiet_NaN();
    if (len > 0) std::from_chars(out, out + len, r);
    return r;
}

}  // namespace PointText
