#include "fieldlogs/PointText.h"

#include "platform/Environment.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"

#include <QDate>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace PointText {

namespace {

// Day counts a calendar can show: 1 January 100 to 31 December 9999.
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958465.0;

bool InCalendar(double days) {
    return std::isfinite(days) && days >= kFirstDay && days < kLastDay + 1.0;
}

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
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QString FormatPointTime(double days) {
    if (!InCalendar(days)) return {};
    QDate date;
    int seconds = 0;
    Split(days, date, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString FormatLabelDate(double days) {
    if (!InCalendar(days)) return {};
    QDate date;
    int seconds = 0;
    Split(days, date, seconds);
    return date.toString(QStringLiteral("MM/dd/yy"));
}

QString FormatFixed(double v, int decimals) {
    if (!std::isfinite(v)) return {};
    // Rounded as the number formats of the loggers' era rounded: on the
    // value's 15 significant decimal digits, halves away from zero (0.25 shows
    // 0.3, 1.005 shows 1.01).
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string digits;  // 15 significant digits
    int exponent = 0;
    for (const char* c = buf; *c; ++c) {
        if (*c >= '0' && *c <= '9') {
            digits.push_back(*c);
        } else if (*c == 'e') {
            exponent = std::atoi(c + 1);
            break;
        }
    }
    // digits d0 d1 ... stand for d0.d1d2... x 10^exponent; keep those down to
    // 10^-decimals.
    const int keep = exponent + 1 + decimals;
    std::string kept;  // the value x 10^decimals, as a whole number
    if (keep <= 0) {
        kept.assign(1, (keep == 0 && digits[0] >= '5') ? '1' : '0');
    } else if (keep >= static_cast<int>(digits.size())) {
        kept = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
    } else {
        kept = digits.substr(0, static_cast<std::size_t>(keep));
        if (digits[static_cast<std::size_t>(keep)] >= '5') {
            int i = keep - 1;
            while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
            if (i < 0) kept.insert(kept.begin(), '1');
            else ++kept[static_cast<std::size_t>(i)];
        }
    }
    if (static_cast<int>(kept.size()) < decimals + 1)
        kept.insert(0, static_cast<std::size_t>(decimals + 1) - kept.size(), '0');
    std::string text = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) {
        text.push_back('.');
        text.append(kept, kept.size() - static_cast<std::size_t>(decimals), std::string::npos);
    }
    const bool zero = kept.find_first_not_of('0') == std::string::npos;
    if (v < 0 && !zero) text.insert(text.begin(), '-');
    return QString::fromLatin1(text.c_str());
}

}  // namespace PointText
