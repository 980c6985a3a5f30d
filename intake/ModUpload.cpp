/*
 * Turns fixed-position counter text into dates and times. The Format helpers cut digit pairs into
 * slash or colon forms, and their double overloads hand those forms to ParseShortDate or
 * ParseShortTime. Those two split the text, check each piece with PieceValue and build the value
 * through RecordCodec. An out value is written only after every check passes, so on failure the
 * caller's value is left as it was.
 */
#include "intake/ModUpload.h"

#include "platform/RecordCodec.h"

#include <QDate>
#include <QStringList>

namespace modUpload {

namespace {
// Mid$(text, start, 2) with a 1-based start: shorter at the end of the text.
QString Mid2(const QString& text, int start) { return text.mid(start - 1, 2); }

// A piece of one or more digits, blanks around it allowed; -1 when not.
int PieceValue(const QString& piece, int maxDigits) {
    // maxDigits caps the loop at four digits (9999), so v cannot overflow. For example, " 7 "
    // gives 7, while "1a", "" and "123" with maxDigits 2 all give -1.
    const QString t = RecordCodec::TrimBlanks(piece);
    if (t.isEmpty() || t.size() > maxDigits) return -1;
    int v = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}
}  // namespace

void FormatMMDDYY(const QString& text, QString& result) {
    // "061508" gives "06/15/08". Pieces past the end come out empty or short, and the date parser
    // then rejects them.
    result = Mid2(text, 1) + QLatin1Char('/') + Mid2(text, 3) + QLatin1Char('/') + Mid2(text, 5);
}

bool FormatMMDDYY(const QString& text, double& result) {
    QString s;
    FormatMMDDYY(text, s);
    return ParseShortDate(s, result);
}

void FormatHHMM(const QString& text, QString& result) {
    result = Mid2(text, 1) + QLatin1Char(':') + Mid2(text, 3);
}

bool FormatHHMM(const QString& text, double& result) {
    QString s;
    FormatHHMM(text, s);
    return ParseShortTime(s, result);
}

bool ParseShortDate(const QString& text, double& days) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3) return false;
    const int month = PieceValue(parts[0], 2);
    const int day = PieceValue(parts[1], 2);
    const QString yearText = RecordCodec::TrimBlanks(parts[2]);
    int year = PieceValue(yearText, 4);
    if (month < 0 || day < 0 || year < 0) return false;
    // A year of one or two digits is windowed: "08" gives 2008, "95" gives 1995 and "1" gives
    // 2001. A three-digit year is refused. QDate::isValid then rejects days such as 02/30.
    if (yearText.size() <= 2) year += (year >= 30) ? 1900 : 2000;
    else if (yearText.size() != 4) return false;
    if (!QDate::isValid(year, month, day)) return false;
    days = RecordCodec::DateSerial(year, month, day);
    return true;
}

bool ParseShortTime(const QString& text, double& dayFraction) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2) return false;
    const int hour = PieceValue(parts[0], 2);
    const int minute = PieceValue(parts[1], 2);
    // "24:00" and "9:60" fail. "9:05" passes, because one-digit pieces are allowed.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
    dayFraction = RecordCodec::TimeSerial(hour, minute, 0);
    return true;
}

}  // namespace modUpload
