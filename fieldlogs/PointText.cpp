#include "fieldlogs/PointText.h"

#include "platform/Environment.h"
#include "platform/Grid.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"

#include <QDate>
#include <algorithm>
#include <cmath>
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

// A date and its parts. The parts are worked out once per day: the points
// of a source share a few days, and a day of them is tens of thousands.
struct DayParts {
    QDate date;
    double whole = 0;  // the day count of the date
    int year = 0, month = 0, day = 0;
    // The empty date: 30 December of a year before 2000 (a time of day alone).
    bool empty() const { return month == 12 && day == 30 && year < 2000; }
};

DayParts PartsOfDay(double wholeDays) {
    thread_local double lastDay = std::numeric_limits<double>::quiet_NaN();
    thread_local DayParts last;
    if (!(wholeDays == lastDay)) {
        last = DayParts{RecordCodec::DaysToDate(wholeDays), wholeDays};
        if (last.date.isValid()) last.date.getDate(&last.year, &last.month, &last.day);
        lastDay = wholeDays;
    }
    return last;
}

// Splits a day count into its date and its time of day in whole seconds,
// rounding to the nearest second so that 23:59:59.7 shows the next day's
// midnight with that next day's date.
void Split(double days, DayParts& date, int& seconds) {
    if (days >= 0) {
        const long long total = std::llround(days * 86400.0);
        date = PartsOfDay(static_cast<double>(total / 86400));
        seconds = static_cast<int>(total % 86400);
    } else {
        date = PartsOfDay(std::trunc(days));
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
    // A delay button as the loaders write it, a few digits: read at once.
    if (text.size() <= 6) {
        int i = text.at(0) == QLatin1Char('-') ? 1 : 0;
        int v = 0;
        bool digits = i < text.size();
        for (; digits && i < text.size(); ++i) {
            const char16_t ch = text.at(i).unicode();
            digits = ch >= '0' && ch <= '9';
            v = v * 10 + (ch - '0');
        }
        if (text.at(0) == QLatin1Char('-')) v = -v;
        if (digits && v >= -32768 && v <= 32767) return static_cast<std::int16_t>(v);
    }
    if (!modMain::CanCInt(text)) return std::nullopt;
    return modMain::SafeCInt(text);
}

QString FormatPointDate(double days) { return FormatPointDate(days, 0); }

bool HasNoDate(double days) {
    if (!InCalendar(days)) return false;
    DayParts date;
    int seconds = 0;
    Split(days, date, seconds);
    return date.empty();
}

double PointDay(double days, int laterDays) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    if (!InCalendar(days)) return kNone;
    DayParts date;
    int seconds = 0;
    Split(days, date, seconds);
    if (!date.date.isValid()) return kNone;
    if (!date.empty()) return date.whole;
    const QDate today = Environment::Today().addDays(laterDays);
    if (!today.isValid()) return kNone;
    return RecordCodec::DateSerial(today.year(), today.month(), today.day());
}

QString FormatPointDate(double days, int laterDays) {
    const double day = PointDay(days, laterDays);
    if (std::isnan(day)) return {};
    const QDate date = RecordCodec::DaysToDate(day);
    return Grid::DigitGroupsText(date.month(), date.day(), date.year(), 4, '/');
}

int PointSecondsOfDay(double days) {
    if (!InCalendar(days)) return -1;
    DayParts date;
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
    DayParts date;
    int seconds = 0;
    Split(days, date, seconds);
    return Grid::DigitGroupsText(seconds / 3600, seconds / 60 % 60, seconds % 60, 2, ':');
}

QString FormatLabelDate(double days) {
    if (!InCalendar(days)) return {};
    DayParts date;
    int seconds = 0;
    Split(days, date, seconds);
    return Grid::DigitGroupsText(date.month, date.day, date.year % 100, 2, '/');
}

QString FormatFixed(double v, int decimals) { return Grid::FixedText(v, decimals); }

double RoundFixed(double v, int decimals) { return Grid::FixedValue(v, decimals); }

}  // namespace PointText
