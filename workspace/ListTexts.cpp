/*
 * Turns day counts into list date and time texts and whole numbers into signed texts. Each date
 * text first converts through RecordCodec and gives an empty text when that yields no valid date.
 * StudyDateText chooses between the two date forms and maps day 0 to empty.
 */
#include "workspace/ListTexts.h"

#include "platform/RecordCodec.h"

namespace ListTexts {

namespace {
// Zero-padded to two digits: 5 gives "05".
QString Two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}  // namespace

QString ShortDateText(double days) {
    const QDate d = RecordCodec::DaysToDate(days);
    if (!d.isValid()) return QString();
    // Adding 100 before the second modulo keeps the year in 0..99 even for a negative year.
    return Two(d.month()) + QLatin1Char('/') + Two(d.day()) + QLatin1Char('/') +
           Two(((d.year() % 100) + 100) % 100);
}

QString HourMinuteText(double days) {
    if (!RecordCodec::IsCalendarDays(days)) return QString();
    const int seconds = RecordCodec::DaysToSecondsOfDay(days);
    return Two(seconds / 3600) + QLatin1Char(':') + Two((seconds % 3600) / 60);
}

QString FullYearDateText(double days) {
    const QDate d = RecordCodec::DaysToDate(days);
    if (!d.isValid()) return QString();
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

QString StudyDateText(double days, StudyDateForm form) {
    // Day 0 is checked before converting, so it never becomes a date.
    if (days == 0) return QString();
    return form == StudyDateForm::FullYear ? FullYearDateText(days) : ShortDateText(days);
}

QString NumberText(long long v) {
    // Non-negative numbers get a leading blank in place of the minus sign.
    return v < 0 ? QString::number(v) : QStringLiteral(" ") + QString::number(v);
}

QString NameInListCell(const QString& cell) {
    return cell.startsWith(QLatin1Char(' ')) ? cell.mid(1) : cell;
}

}  // namespace ListTexts
