/*
 * Holds the dump window's rules that need no window. KeepReceived filters each read, and
 * EndMarkWatch is fed the filtered bytes so it can spot the end mark across reads. DumpBaseName
 * and MakeUniqueDumpName pick a .zkd name not yet in the folder, and InstructionText gives the
 * label for each state. EndMarkWatch holds the only state here and must be Reset before each new
 * dump.
 */
#include "intake/ZkdDump.h"

#include <QDir>
#include <QStringList>

namespace ZkdDump {

QByteArray KeepReceived(const QByteArray& received) {
    QByteArray kept;
    kept.reserve(received.size());
    for (char c : received) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes 127 to 255 are kept as well. Tab and NUL are dropped: "A\0B\tC\r\n" keeps
        // "ABC\r\n".
        if (b >= 32 || b == 10 || b == 13) kept.append(c);
    }
    return kept;
}

void EndMarkWatch::Feed(const QByteArray& kept) {
    for (char c : kept) {
        if (c == ':') {
            // The count stops at kEndColons, so a long run of colons cannot overflow it. Once
            // seen_ is set, it stays true until Reset, even after later bytes clear the count.
            if (inRow_ < kEndColons) ++inRow_;
            if (inRow_ >= kEndColons) seen_ = true;
        } else {
            inRow_ = 0;
        }
    }
}

namespace {
// Only the last two digits are used, so year 2008 gives "08" and month 6 gives "06".
QString TwoDigits(int n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); }
}  // namespace

QString DumpBaseName(const QDate& today) {
    return QStringLiteral("!Tarnvelde-") + TwoDigits(today.month()) + QLatin1Char('-') +
           TwoDigits(today.day()) + QLatin1Char('-') + TwoDigits(today.year()) +
           QStringLiteral("-1");
}

QString NextDumpName(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("1");
    const QChar last = name.back();
    // A non-digit or non-ASCII digit counts as 0, so "abc" becomes "ab1", and an empty name gives
    // "1".
    const int value = last.isDigit() && last.unicode() < 128 ? last.unicode() - '0' : 0;
    return name.left(name.size() - 1) + QString::number(value + 1);
}

namespace {
QStringList EntriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}
bool Holds(const QStringList& entries, const QString& name) {
    const QString wanted = name + QStringLiteral(".zkd");
    for (const QString& entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}
}  // namespace

bool DumpFileExists(const QString& folder, const QString& name) {
    return Holds(EntriesOf(folder), name);
}

QString MakeUniqueDumpName(const QString& folder, const QString& base) {
    const QStringList entries = EntriesOf(folder);
    QString name = base;
    // The entries are read once, before the loop. The loop gives up after one try more than the
    // number of entries found.
    for (int tries = 0; tries <= entries.size(); ++tries) {
        if (!Holds(entries, name)) return name;
        name = NextDumpName(name);
    }
    return {};
}

QString InstructionText(Instructions state, std::int16_t port, std::int32_t baud) {
    const QString crlf = QStringLiteral("\r\n");
    switch (state) {
    case Instructions::SetUp:
        return QStringLiteral("Turn on the Velko counter and plug the serial cable into COM") +
               QString::number(port) + QLatin1Char('.') + crlf +
               QStringLiteral("Make sure the baud rate on the counter is set to ") +
               QString::number(baud) + QLatin1Char(',') + crlf +
               QStringLiteral("then press the Begin pushbutton above.");
    case Instructions::Waiting:
        return QStringLiteral("Begin dumping the Velko counter by selecting DUMP then") + crlf +
               QStringLiteral("LOCAL then BEGIN from the counter menu.") + crlf +
               QStringLiteral("[Click SETUP to change baud rate and/or comm port settings.]");
    case Instructions::Reading:
        return QStringLiteral("Reading data from the counter, please wait...");
    }
    // A value outside the three enumerators reaches this line and gets an empty text.
    return {};
}

}  // namespace ZkdDump
