/*
 * Holds a grid of typed cells for a Qt table view. Free helpers turn numbers and day counts into
 * the texts the grid shows and give texts one sort order. GridModel keeps each cell in GridCells
 * as a tag plus 64 bits and makes the cell's text or read-back value only when asked. GridView
 * shows the model and passes clicks, keys and edits back into it. Public coordinates are 1-based,
 * with row 0 as the column headers and column 0 as the row numbers; while redraw is off,
 * structural changes gather into one model reset that SetRedraw(true) ends.
 */
#include "platform/Grid.h"

#include "platform/Palette.h"
#include "platform/RecordCodec.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QValidator>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>

// ============================================================================
// Free helpers
// ============================================================================

namespace Grid {

QColor ColourFromBgr(std::uint32_t bgr) { return Palette::ColourFromBgr(bgr); }

// Packs red into the low byte, green into the next and blue into bits 16 to 23, dropping alpha:
// QColor(0x12, 0x34, 0x56) gives 0x563412.
std::uint32_t BgrFromColour(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// Writes the last two decimal digits of a and of b, then the last lastDigits digits of c,
// zero-padded: (3, 7, 2008, 4, '/') gives "03/07/2008", and a = 123 keeps only "23".
QString DigitGroupsText(int a, int b, int c, int lastDigits, char sep) {
    char out[12];
    out[0] = char('0' + a / 10 % 10);
    out[1] = char('0' + a % 10);
    out[2] = sep;
    out[3] = char('0' + b / 10 % 10);
    out[4] = char('0' + b % 10);
    out[5] = sep;
    // Clamping to 1..6 keeps the 6 fixed characters plus the last group inside the 12-character
    // buffer.
    lastDigits = std::clamp(lastDigits, 1, 6);
    for (int i = lastDigits - 1; i >= 0; --i) {
        out[6 + i] = char('0' + c % 10);
        c /= 10;
    }
    return QString::fromLatin1(out, 6 + lastDigits);
}

// Empty for a day count that IsCalendarDays rejects. A zero date part shows the time alone, a time
// of exactly midnight shows the date alone, and anything else shows "MM/dd/yyyy hh:mm:ss".
QString GeneralDateTimeText(double days) {
    if (!RecordCodec::IsCalendarDays(days)) return {};
    const double datePart = std::trunc(days);
    const int secs = RecordCodec::DaysToSecondsOfDay(days);
    // If DaysToSecondsOfDay gives 36005, this is 10 hours, 0 minutes and 5 seconds, so "10:00:05".
    const QString time = DigitGroupsText(secs / 3600, secs / 60 % 60, secs % 60, 2, ':');
    if (datePart == 0) return time;
    const QDate d = RecordCodec::DaysToDate(days);
    const QString date = DigitGroupsText(d.month(), d.day(), d.year(), 4, '/');
    if (secs == 0) return date;
    return date + QLatin1Char(' ') + time;
}

// A whole number below both 1e15 and 10^digits is written in full; anything else gets `digits`
// significant digits in 'g' form with a capital E. With digits 5, 42 gives "42" and 1234567 gives
// "1.2346E+06". Infinite and NaN values give empty text.
QString PlainNumberText(double v, int digits) {
    if (!std::isfinite(v)) return {};
    if (v == 0) return QStringLiteral("0");
    // A whole number of no more digits than shown is written as it is.
    if (v == std::trunc(v) && std::fabs(v) < 1e15 && std::fabs(v) < std::pow(10.0, digits))
        return QString::number(static_cast<qlonglong>(v));
    QString s = QString::number(v, 'g', digits);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return s;
}

namespace {

// The text of FixedText into `out` (room for 400 characters); its length,
// 0 for a value that is not finite.
std::size_t FixedChars(double v, int decimals, char* out) {
    // Works on the 15 significant digits that the value's scientific text shows, so the double
    // nearest 2.345, which lies slightly below it, still reads "234500000000000" and rounds to
    // "2.35" at 2 decimals.
    if (!std::isfinite(v)) return 0;
    // Rounded on the value's 15 significant decimal digits, halves away
    // from zero.
    char buf[40];
    // Precision 14 in scientific form gives one digit before the point and 14 after it, which is
    // 15 significant digits, followed by "e" and the signed exponent.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    char digits[15];  // d0 d1 ... d14 stand for d0.d1d2... x 10^exponent
    int n = 0;
    const char* c = buf;
    // The point is skipped; only digits before the 'e' are gathered, and the absolute value means
    // there is no sign to skip.
    for (; c < res.ptr && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9' && n < 15) digits[n++] = *c;
    // The exponent is read from the characters to_chars wrote and no further:
    // the buffer holds no terminating NUL.
    int exponent = 0;
    if (c < res.ptr) {
        const char* e = c + 1;
        // from_chars does not take a leading '+' for an integer, so it is stepped over here, while
        // a '-' is left for from_chars to read.
        if (e < res.ptr && *e == '+') ++e;
        std::from_chars(e, res.ptr, exponent);
    }
    decimals = std::clamp(decimals, 0, 20);
    // The value x 10^decimals as a whole number, in decimal digits.
    const int keep = exponent + 1 + decimals;
    char kept[400];
    int k = 0;
    // keep 0 means the first digit lies just right of the last kept place, so it alone decides the
    // rounding: 0.005 at 2 decimals keeps "1", and 0.004 keeps "0". A keep below 0 is always "0".
    if (keep <= 0) {
        kept[k++] = (keep == 0 && digits[0] >= '5') ? '1' : '0';
    } else if (keep >= n) {
        for (int i = 0; i < n; ++i) kept[k++] = digits[i];
        for (int i = n; i < keep && k < 380; ++i) kept[k++] = '0';
    } else {
        for (int i = 0; i < keep; ++i) kept[k++] = digits[i];
        // Rounds half away from zero on the digit just past the kept ones; nines carry leftwards.
        if (digits[keep] >= '5') {
            int i = k - 1;
            while (i >= 0 && kept[i] == '9') kept[i--] = '0';
            // All kept digits were nines: 9.995 at 2 decimals turns "999" into "000" and then
            // "1000", one digit longer.
            if (i < 0) {
                std::memmove(kept + 1, kept, static_cast<std::size_t>(k));
                kept[0] = '1';
                ++k;
            } else {
                ++kept[i];
            }
        }
    }
    // A result made only of zeros is written without a minus, so -0.001 at 2 decimals shows
    // "0.00".
    bool zero = true;
    for (int i = 0; i < k; ++i) zero = zero && kept[i] == '0';
    // Leading zeros so that one integer digit stays.
    int lead = decimals + 1 - k;
    std::size_t o = 0;
    if (v < 0 && !zero) out[o++] = '-';
    // Example 0.005 at 2 decimals: k 1, lead 2, total 3. The point goes before position total -
    // decimals = 1, giving "0.01". With 0 decimals that position equals total, so no point is
    // written.
    const int total = k + std::max(lead, 0);
    for (int i = 0; i < total; ++i) {
        if (i == total - decimals) out[o++] = '.';
        out[o++] = i < lead ? '0' : kept[i - std::max(lead, 0)];
    }
    return o;
}

// Only 0 to 8 decimals have a power here, which is why RoundedScaled and the exact-half test in
// FixedValue accept no other count.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// |v| x 10^decimals rounded to a whole number, where the side of the half
// is plain from the double: the value's own rounding error and (`margin`,
// relative) any rounding it goes through first cannot carry it across.
// False where it is too close to a half to tell, or too large.
bool RoundedScaled(double v, int decimals, double margin, double& whole) {
    // x is |v| scaled by the power of ten; frac is its distance above the floor. The result is
    // refused when frac lies within x*margin of 0.5, because the double's own error could then be
    // on either side. The bound x < 1e15 keeps floor and below + 1 exact and also turns NaN away.
    if (decimals < 0 || decimals > 8) return false;
    const double x = std::fabs(v) * kPowersOfTen[decimals];
    if (!(x < 1e15)) return false;
    const double below = std::floor(x);
    const double frac = x - below;  // exact
    if (std::fabs(frac - 0.5) <= x * margin + 1e-300) return false;
    // A frac clear of the half rounds normally; a frac equal to 0.5 never reaches this line,
    // because the margin test above refuses it.
    whole = frac > 0.5 ? below + 1 : below;
    return true;
}

// whole / 10^decimals with v's sign, as the text of that number reads back:
// the division of two exact whole numbers rounds as the reading of the
// decimal text does; a value that shows as zero reads as +0.
double ScaledBack(double v, double whole, int decimals) {
    // A rounded zero gives +0, so a small negative value that shows as "0.00" does not read back
    // as -0.
    const double out = whole / kPowersOfTen[decimals];
    return v < 0 && whole != 0 ? -out : out;
}

}  // namespace

// The 420-character buffer holds FixedChars' longest text: a sign, up to 380 digits and any
// leading zeros, and a point.
QString FixedText(double v, int decimals) {
    char out[420];
    return QString::fromLatin1(out, static_cast<qsizetype>(FixedChars(v, decimals, out)));
}

// Returns the number that FixedText's text would read back as, trying cheaper routes first: a
// scaled rounding clear of any half, then an exact half, then the text itself. Values that are not
// finite give NaN. For 2.345 at 2 decimals the first two tests fail (it is too close to a half and
// not exactly one), so its text "2.35" gives 2.35.
double FixedValue(double v, int decimals) {
    if (!std::isfinite(v)) return std::numeric_limits<double>::quiet_NaN();
    // Most values lie clear of a half: no text is needed. The 15-digit
    // rounding moves a value by less than 5e-15 of itself.
    double whole = 0;
    if (RoundedScaled(v, decimals, 1e-14, whole)) return ScaledBack(v, whole, decimals);
    // An exact half (12.25 to one decimal, as a logger's quarter miles an
    // hour come): its 15 digits show it whole, and it rounds away from zero.
    if (decimals >= 0 && decimals <= 8) {
        const double p = kPowersOfTen[decimals];
        const double x = std::fabs(v) * p;
        // The fma is zero only when |v| times p needed no rounding, so x really is a half: 12.25
        // times 10 is exactly 122.5, so the result is 123 / 10, which is 12.3.
        if (x < 1e14 && x - std::floor(x) == 0.5 && std::fma(std::fabs(v), p, -x) == 0)
            return ScaledBack(v, std::floor(x) + 1, decimals);
    }
    // Decimal counts outside 0 to 8 also land here; FixedChars clamps them to 0 to 20.
    char out[420];
    const std::size_t len = FixedChars(v, decimals, out);
    double r = std::numeric_limits<double>::quiet_NaN();
    if (len > 0) std::from_chars(out, out + len, r);
    return r;
}

// Reads the number at the start of the text after leading spaces (only ' '), ignoring whatever
// follows: "12.5 kg" gives 12.5 and "1E-05x" gives 1e-05. Text that starts with no digit gives 0.
double LeadingNumberWithExponent(const QString& text) {
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
    bool digits = false;
    // digits turns true only for a digit on either side of the point, so a lone sign or point
    // yields 0.
    while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') { ++i; digits = true; }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') { ++i; digits = true; }
    }
    if (!digits) return 0;
    // An exponent as in "1E-05".
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        int k = i + 1;
        if (k < n && (text[k] == QLatin1Char('-') || text[k] == QLatin1Char('+'))) ++k;
        const int expStart = k;
        while (k < n && text[k].unicode() >= '0' && text[k].unicode() <= '9') ++k;
        // An exponent is taken only when it has at least one digit, so "5E" and "5E-" read as 5.
        if (k > expStart) i = k;
    }
    bool ok = false;
    double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0;
}

// Stricter than LeadingNumberWithExponent: once outer spaces are trimmed, the whole text must be
// an optional minus, at least one digit, and an optional point followed by at least one digit. "
// -3.25 " passes, while "12.", ".5", "+1", "1e5" and "" do not. value may be null.
bool IsNumberText(const QString& text, double* value) {
    int b = 0, e = static_cast<int>(text.size());
    while (b < e && text[b] == QLatin1Char(' ')) ++b;
    while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
    int i = b;
    if (i < e && text[i] == QLatin1Char('-')) ++i;
    auto digit = [&](int k) { return text[k].unicode() >= '0' && text[k].unicode() <= '9'; };
    const int intStart = i;
    while (i < e && digit(i)) ++i;
    if (i == intStart) return false;
    if (i < e && text[i] == QLatin1Char('.')) {
        const int fracStart = ++i;
        while (i < e && digit(i)) ++i;
        if (i == fracStart) return false;
    }
    if (i != e) return false;
    if (value) *value = text.mid(b, e - b).toDouble();
    return true;
}

namespace {
// Windows-1252 byte of a character for ordering; characters without one come
// after every byte, in code order.
inline unsigned SortCode(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    unsigned char b = 0;
    if (RecordCodec::CharToCp1252(c, &b)) return b;
    return 0x100u + u;
}

// Skips the common start with mismatch and then compares code by code. Different code units with
// the same SortCode are passed over. When one text is the start of the other, the shorter one
// comes first.
int CompareBytes(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    const auto* pa = a.utf16();
    const auto* pb = b.utf16();
    for (qsizetype i = std::mismatch(pa, pa + n, pb).first - pa; i < n; ++i) {
        if (pa[i] == pb[i]) continue;
        const unsigned ca = SortCode(QChar(pa[i])), cb = SortCode(QChar(pb[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Made once per distinct text so that comparisons do no parsing. Numbers order by value ahead of
// every text. The text pointer must outlive the key.
struct SortKey {
    bool number = false;
    bool plain = false;  // every character's byte equals its code: order by code units
    double value = 0;
    // Packed with the first character in the top byte and short texts padded with 0, so integer
    // order matches code-unit order over the first 8 characters; equal prefixes fall back to the
    // full texts.
    std::uint64_t prefix = 0;  // plain texts: the first 8 characters as bytes, for quick order
    const QString* text = nullptr;
};

// For texts that pass, SortCode is the identity, so ordering by UTF-16 code units equals
// CompareBytes' order.
bool IsPlain(const QString& t) {
    for (QChar ch : t) {
        const char16_t u = ch.unicode();
        if (u >= 0x80 && (u < 0xA0 || u > 0xFF)) return false;
    }
    return true;
}

SortKey MakeKey(const QString* t) {
    SortKey k;
    k.text = t;
    k.number = IsNumberText(*t, &k.value);
    if (!k.number) k.plain = IsPlain(*t);
    if (k.plain) {
        // Plain characters are at most 0xFF, so the mask loses nothing.
        const qsizetype n = std::min<qsizetype>(8, t->size());
        for (qsizetype i = 0; i < 8; ++i)
            k.prefix = (k.prefix << 8) | (i < n ? (t->at(i).unicode() & 0xFF) : 0u);
    }
    return k;
}

// Two plain texts are compared by prefix and then code units, and any other pair of texts by
// CompareBytes. Both routes give the same order for plain texts, so mixed lists still sort
// consistently.
int CompareKeys(const SortKey& a, const SortKey& b) {
    if (a.number != b.number) return a.number ? -1 : 1;
    if (a.number) return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    if (a.plain && b.plain) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
        const std::u16string_view va(reinterpret_cast<const char16_t*>(a.text->utf16()),
                                     static_cast<std::size_t>(a.text->size()));
        const std::u16string_view vb(reinterpret_cast<const char16_t*>(b.text->utf16()),
                                     static_cast<std::size_t>(b.text->size()));
        const int c = va.compare(vb);
        return (c > 0) - (c < 0);
    }
    return CompareBytes(*a.text, *b.text);
}
}  // namespace

// Builds both keys on the spot; Sort instead keeps one key per distinct content for its whole
// ranking.
int CompareKeyTexts(const QString& a, const QString& b) {
    return CompareKeys(MakeKey(&a), MakeKey(&b));
}

}  // namespace Grid

// ============================================================================
// GridModel
// ============================================================================

using Grid::CellKind;
using Grid::Mode;

namespace {
// Integer, Text and any other kind give 0.
int DecimalsOf(CellKind k) {
    switch (k) {
    case CellKind::Decimal1: return 1;
    case CellKind::Decimal2: return 2;
    case CellKind::Decimal6: return 6;
    default: return 0;
    }
}

// Integer columns print the value as a whole number; putNumber has already rounded it there.
QString NumberInKind(double v, CellKind k) {
    if (k == CellKind::Integer) return QString::number(static_cast<qlonglong>(v));
    QString s = QString::number(v, 'f', DecimalsOf(k));
    // A value that rounds to zero shows without a sign.
    if (s.startsWith(QLatin1Char('-')) && s.toDouble() == 0) s.remove(0, 1);
    return s;
}

// The number NumberInKind's text reads back as.
double ShownNumberInKind(double v, CellKind k) {
    if (k == CellKind::Integer) return v == 0 ? 0.0 : static_cast<double>(static_cast<qlonglong>(v));
    // The text is the exact value rounded: only the double's own rounding
    // error can hide which side of a half it lies.
    double whole = 0;
    if (Grid::RoundedScaled(v, DecimalsOf(k), 4e-16, whole))
        return Grid::ScaledBack(v, whole, DecimalsOf(k));
    return Grid::LeadingNumberWithExponent(NumberInKind(v, k));
}

// What a cell keeps, beside the empty cell and the pooled text of GridCells.
constexpr std::uint8_t kNumber = 2;      // a numeric cell's number
// Tags 8 to 28 (fixed) and 33 to 232 (plain) never overlap, and all fit in a byte; cellText and
// shownValue treat every tag from kPlainBase up as plain and any other unnamed tag as fixed.
constexpr std::uint8_t kDateTime = 3;    // a text cell showing the general date-and-time text
constexpr std::uint8_t kFixedBase = 8;   // + decimals (0 to 20): a text cell showing FixedText
constexpr int kMaxFixedDecimals = 20;
constexpr std::uint8_t kPlainBase = 32;  // + digits (1 to 200): a text cell showing PlainNumberText
constexpr int kMaxPlainDigits = 200;

// The double's bits are kept whole, so NumberOf gives back exactly the stored double, including -0
// and its sign.
GridCells::Content Kept(std::uint8_t tag, double v) { return {tag, std::bit_cast<std::uint64_t>(v)}; }
double NumberOf(GridCells::Content k) { return std::bit_cast<double>(k.bits); }

// Two digits at text[i], i+1; -1 when they are not digits.
int TwoDigits(const QString& t, int i) {
    const char16_t a = t[i].unicode(), b = t[i + 1].unicode();
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

// Texts kept as date-times, because GeneralDateTimeText shows them again
// exactly so: "hh:mm:ss" (hours 00 to 23) and "MM/dd/yyyy" (from the year
// 1000 on, and not 12/30/1899, day 0, which shows as a time).
bool KeptAsDateTime(const QString& t, double& days) {
    if (t.size() == 8 && t[2] == QLatin1Char(':') && t[5] == QLatin1Char(':')) {
        const int h = TwoDigits(t, 0), m = TwoDigits(t, 3), sec = TwoDigits(t, 6);
        if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59) return false;
        days = (h * 3600 + m * 60 + sec) / 86400.0;
        return true;
    }
    if (t.size() == 10 && t[2] == QLatin1Char('/') && t[5] == QLatin1Char('/')) {
        const int mo = TwoDigits(t, 0), d = TwoDigits(t, 3), y1 = TwoDigits(t, 6), y2 = TwoDigits(t, 8);
        // y1 below 10 turns away years under 1000; QDate::isValid then rejects impossible days
        // such as 02/30.
        if (mo < 0 || d < 0 || y1 < 10 || y2 < 0) return false;
        const int year = y1 * 100 + y2;
        if (!QDate::isValid(year, mo, d)) return false;
        days = RecordCodec::DateSerial(year, mo, d);
        // A date whose serial is 0 shows as "00:00:00", not as the date, so it stays text.
        return days != 0;
    }
    return false;
}
}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}
GridModel::~GridModel() = default;

// Only used while redraw is off: the first structural change opens a model reset, and resetting_
// stops a second beginResetModel before SetRedraw(true) calls endResetModel. With redraw on,
// callers send exact insert and remove signals instead.
void GridModel::structureWillChange() {
    if (!redraw_ && !resetting_) {
        beginResetModel();
        resetting_ = true;
    }
}

// Turns 1-based inclusive corners into 0-based indexes; an empty grid has no index to name, so
// nothing is sent.
void GridModel::emitChanged(int col1, int row1, int col2, int row2) {
    if (MaxRows() == 0 || MaxCols() == 0) return;
    emit dataChanged(index(row1 - 1, col1 - 1), index(row2 - 1, col2 - 1));
}

// Turning redraw back on ends a pending reset, which already refreshes everything and so clears
// dataDirty_. Without a reset, data changed while off is announced as one dataChanged over the
// whole grid plus a header change. The top row is then clamped to the new row count.
void GridModel::SetRedraw(bool on) {
    if (on == redraw_) return;
    redraw_ = on;
    if (on) {
        if (resetting_) {
            resetting_ = false;
            dataDirty_ = false;
            endResetModel();
        } else if (dataDirty_) {
            dataDirty_ = false;
            if (MaxRows() > 0 && MaxCols() > 0)
                emit dataChanged(index(0, 0), index(MaxRows() - 1, MaxCols() - 1));
            if (MaxCols() > 0) emit headerDataChanged(Qt::Horizontal, 0, MaxCols() - 1);
        }
        clampTopRow();
    }
    emit RedrawChanged(on);
}

// ---- shape -----------------------------------------------------------------

void GridModel::SetMaxRows(int n) {
    // Negative counts become 0. Before rows are dropped, the selected and marked rows among them
    // are taken off the counts, while their flags can still be read: shrinking from 10 rows to 5
    // checks indexes 5 to 9.
    n = std::max(0, n);
    const int old = MaxRows();
    if (n == old) return;
    if (redraw_) {
        if (n > old) beginInsertRows({}, old, n - 1);
        else beginRemoveRows({}, n, old - 1);
    } else {
        structureWillChange();
    }
    if (selectedCount_ > 0 || markedCount_ > 0) {
        for (int r = n; r < old; ++r) {
            if (cells_.selected(static_cast<std::size_t>(r))) --selectedCount_;
            if (cells_.marked(static_cast<std::size_t>(r))) --markedCount_;
        }
    }
    cells_.setRows(static_cast<std::size_t>(n));
    if (redraw_) {
        if (n > old) endInsertRows();
        else endRemoveRows();
    }
    clampTopRow();
}

// cols_ and cells_ are resized together so every cell column has its ColumnInfo;
// ColumnLayoutChanged makes the view set widths for the new columns.
void GridModel::SetMaxCols(int n) {
    n = std::max(0, n);
    const int old = MaxCols();
    if (n == old) return;
    if (redraw_) {
        if (n > old) beginInsertColumns({}, old, n - 1);
        else beginRemoveColumns({}, n, old - 1);
    } else {
        structureWillChange();
    }
    cols_.resize(static_cast<std::size_t>(n));
    cells_.setCols(n);
    if (redraw_) {
        if (n > old) endInsertColumns();
        else endRemoveColumns();
    }
    emit ColumnLayoutChanged();
}

// ---- columns -----------------------------------------------------------------

void GridModel::SetColWidth(int col, double chars) {
    if (col < 1 || col > MaxCols()) return;
    cols_[static_cast<std::size_t>(col - 1)].width = std::max(0.0, chars);
    emit ColumnLayoutChanged();
}

double GridModel::ColWidth(int col) const {
    if (col < 1 || col > MaxCols()) return 0;
    return cols_[static_cast<std::size_t>(col - 1)].width;
}

// The view widens the column to fit this text even in grids too long to measure every cell.
void GridModel::SetColWidestText(int col, const QString& text) {
    if (col < 1 || col > MaxCols()) return;
    cols_[static_cast<std::size_t>(col - 1)].widest = text;
    emit ColumnLayoutChanged();
}

QString GridModel::ColWidestText(int col) const {
    if (col < 1 || col > MaxCols()) return {};
    return cols_[static_cast<std::size_t>(col - 1)].widest;
}

void GridModel::SetColHidden(int col, bool hidden) {
    if (col < 1 || col > MaxCols()) return;
    cols_[static_cast<std::size_t>(col - 1)].hidden = hidden;
    emit ColumnLayoutChanged();
}

bool GridModel::IsColHidden(int col) const {
    if (col < 1 || col > MaxCols()) return false;
    return cols_[static_cast<std::size_t>(col - 1)].hidden;
}

// Default ranges: 8 integer digits for Integer, with 1 or 2 decimals for Decimal1 and Decimal2,
// and 3 integer digits with 6 decimals for Decimal6, symmetric around zero.
void GridModel::SetColKind(int col, CellKind kind) {
    double hi = 99999999;
    if (kind == CellKind::Decimal1) hi = 99999999.9;
    else if (kind == CellKind::Decimal2) hi = 99999999.99;
    else if (kind == CellKind::Decimal6) hi = 999.999999;
    SetColKind(col, kind, -hi, hi);
}

// Existing cells are read in the old kind and stored again in the new kind. For example, a
// Decimal2 cell holding 3.14159 shows "3.14"; as Text it then keeps "3.14", and as Integer it
// keeps 3. Values outside the new lo..hi are emptied.
void GridModel::SetColKind(int col, CellKind kind, double lo, double hi) {
    if (col < 1 || col > MaxCols()) return;
    ColumnInfo& ci = cols_[static_cast<std::size_t>(col - 1)];
    // The old settings are copied before ci changes, because putText stores under ci's new kind
    // while the text must come from the old one.
    const ColumnInfo before = ci;
    ci.kind = kind;
    ci.lo = lo;
    ci.hi = hi;
    // Existing cells are read again in the new kind, from the texts they showed.
    for (int r = 1; r <= MaxRows(); ++r) {
        const Content k = contentOf(col, r);
        if (k.tag == GridCells::kEmpty) continue;
        putText(col, r, cellText(k, before.kind));
    }
    if (MaxRows() > 0) changed(col, 1, col, MaxRows());
    emit ColumnLayoutChanged();
}

CellKind GridModel::ColKind(int col) const {
    if (col < 1 || col > MaxCols()) return CellKind::Text;
    return cols_[static_cast<std::size_t>(col - 1)].kind;
}

void GridModel::ColRange(int col, double& lo, double& hi) const {
    lo = hi = 0;
    if (col < 1 || col > MaxCols()) return;
    lo = cols_[static_cast<std::size_t>(col - 1)].lo;
    hi = cols_[static_cast<std::size_t>(col - 1)].hi;
}

// Given in points; applyColumnLayout converts it to pixels through the screen's dots per inch.
void GridModel::SetHeaderHeight(double units) {
    headerHeight_ = std::max(0.0, units);
    emit ColumnLayoutChanged();
}

// ---- cells -------------------------------------------------------------------

void GridModel::putText(int col, int row, const QString& text) {
    const ColumnInfo& ci = cols_[static_cast<std::size_t>(col - 1)];
    const int c = col - 1;
    const std::size_t r = static_cast<std::size_t>(row - 1);
    if (ci.kind == CellKind::Text) {
        double days = 0;
        if (text.isEmpty())
            cells_.setContent(c, r, {});
        else if (KeptAsDateTime(text, days))
            cells_.setContent(c, r, Kept(kDateTime, days));
        else
            cells_.setText(c, r, text);
        return;
    }
    bool ok = false;
    const QString t = text.trimmed();
    double v = t.isEmpty() ? 0 : t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        cells_.setContent(c, r, {});
        return;
    }
    putNumber(col, row, v, 15);
}

// In a Text column the double is kept with its digit count in the tag and formatted only when
// shown; counts outside 1 to 200 are formatted now and pooled. Number columns ignore digits, round
// Integer values to the nearest whole number in the current rounding mode (2.5 gives 2 by
// default), and empty any value outside lo..hi.
void GridModel::putNumber(int col, int row, double v, int digits) {
    const ColumnInfo& ci = cols_[static_cast<std::size_t>(col - 1)];
    const int c = col - 1;
    const std::size_t r = static_cast<std::size_t>(row - 1);
    if (ci.kind == CellKind::Text) {
        if (!std::isfinite(v))
            cells_.setContent(c, r, {});
        else if (digits >= 1 && digits <= kMaxPlainDigits)
            cells_.setContent(c, r, Kept(static_cast<std::uint8_t>(kPlainBase + digits), v));
        else
            cells_.setText(c, r, Grid::PlainNumberText(v, digits));
        return;
    }
    if (ci.kind == CellKind::Integer) v = std::nearbyint(v);
    if (!std::isfinite(v) || v < ci.lo || v > ci.hi) {
        cells_.setContent(c, r, {});
        return;
    }
    cells_.setContent(c, r, Kept(kNumber, v));
}

// Number cells are formatted in the column's kind; the other tags carry their own format.
QString GridModel::cellText(Content k, CellKind kind) const {
    switch (k.tag) {
    case GridCells::kEmpty: return {};
    case GridCells::kPooledText: return cells_.pooledText(k.bits);
    case kNumber: return NumberInKind(NumberOf(k), kind);
    case kDateTime: return Grid::GeneralDateTimeText(NumberOf(k));
    default: break;
    }
    if (k.tag >= kPlainBase) return Grid::PlainNumberText(NumberOf(k), k.tag - kPlainBase);
    return Grid::FixedText(NumberOf(k), k.tag - kFixedBase);
}

// Gives the number the cell's text starts with. Date-times start with the month, or with the hour
// when the date part is 0, so "10:00:05" gives 10. Plain whole numbers skip formatting, because
// PlainNumberText prints them in full; fixed cells go through FixedValue.
double GridModel::shownValue(Content k, CellKind kind) const {
    switch (k.tag) {
    case GridCells::kEmpty: return 0;
    case GridCells::kPooledText: return cells_.pooledLeadingNumber(k.bits);
    case kNumber: return ShownNumberInKind(NumberOf(k), kind);
    case kDateTime: {
        // The text starts with the month, or the hour when the date part is 0.
        const double days = NumberOf(k);
        if (std::trunc(days) == 0) return RecordCodec::DaysToSecondsOfDay(days) / 3600;
        return RecordCodec::DaysToDate(days).month();
    }
    default: break;
    }
    const double v = NumberOf(k);
    if (k.tag >= kPlainBase) {
        // A whole number of no more digits than the text shows reads back as itself.
        const int digits = k.tag - kPlainBase;
        // The 15-digit cap matches PlainNumberText's 1e15 limit, so this shortcut covers only
        // texts written as whole numbers; v == 0 turns -0 into +0.
        if (v == std::trunc(v) && std::fabs(v) < std::pow(10.0, std::min(digits, 15)))
            return v == 0 ? 0.0 : v;
        return Grid::LeadingNumberWithExponent(Grid::PlainNumberText(v, digits));
    }
    return Grid::FixedValue(v, k.tag - kFixedBase);
}

// Row 0 gives header texts and column 0 gives row numbers; anything outside the grid gives empty
// text.
QString GridModel::Text(int col, int row) const {
    if (row == 0) {
        if (col >= 1 && col <= MaxCols()) return cols_[static_cast<std::size_t>(col - 1)].header;
        return {};
    }
    if (col == 0) return (row >= 1 && row <= MaxRows()) ? QString::number(row) : QString();
    if (!validCell(col, row)) return {};
    return cellText(contentOf(col, row), cols_[static_cast<std::size_t>(col - 1)].kind);
}

// A header change is announced at once only while redraw is on; otherwise dataDirty_ makes
// SetRedraw(true) announce it.
void GridModel::SetText(int col, int row, const QString& text) {
    if (row == 0) {
        if (col < 1 || col > MaxCols()) return;
        cols_[static_cast<std::size_t>(col - 1)].header = text;
        if (redraw_) emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        else dataDirty_ = true;
        return;
    }
    if (!validCell(col, row)) return;
    putText(col, row, text);
    changed(col, row, col, row);
}

void GridModel::SetNumber(int col, int row, double v, int digits) {
    if (!validCell(col, row)) return;
    putNumber(col, row, v, digits);
    changed(col, row, col, row);
}

// Number columns store the day count as a plain number, subject to the column's range; Text
// columns empty the cell for a value IsCalendarDays rejects.
void GridModel::SetDateTime(int col, int row, double days) {
    if (ColKind(col) != CellKind::Text) {
        SetNumber(col, row, days);
        return;
    }
    if (!validCell(col, row)) return;
    // Kept as the day count; shown as Grid::GeneralDateTimeText.
    cells_.setContent(col - 1, static_cast<std::size_t>(row - 1),
                      RecordCodec::IsCalendarDays(days) ? Kept(kDateTime, days) : Content{});
    changed(col, row, col, row);
}

// Number columns store the value rounded as FixedText would show it, so 2.345 at 2 decimals is
// stored as 2.35. Text columns keep the exact value with the clamped decimal count in the tag.
void GridModel::SetFixed(int col, int row, double v, int decimals) {
    if (ColKind(col) != CellKind::Text) {
        SetNumber(col, row, Grid::FixedValue(v, decimals));
        return;
    }
    if (!validCell(col, row)) return;
    decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
    cells_.setContent(col - 1, static_cast<std::size_t>(row - 1),
                      std::isfinite(v) ? Kept(static_cast<std::uint8_t>(kFixedBase + decimals), v)
                                       : Content{});
    changed(col, row, col, row);
}

// Number columns give the stored number unrounded, not the shown text, and 0 for an empty cell;
// Text columns give the number their text starts with.
double GridModel::Value(int col, int row) const {
    if (!validCell(col, row)) return 0;
    const Content k = contentOf(col, row);
    const CellKind kind = cols_[static_cast<std::size_t>(col - 1)].kind;
    if (kind != CellKind::Text) return k.tag == kNumber ? NumberOf(k) : 0;
    return shownValue(k, kind);
}

// Only number columns store kNumber, since Text columns keep numbers under plain, fixed or date
// tags.
bool GridModel::HasNumber(int col, int row) const {
    return validCell(col, row) && contentOf(col, row).tag == kNumber;
}

double GridModel::ShownValue(int col, int row) const {
    if (!validCell(col, row)) return 0;
    return shownValue(contentOf(col, row), cols_[static_cast<std::size_t>(col - 1)].kind);
}

// False for empty cells and date-times. Number, plain and fixed cells show nothing but the number,
// so their read-back value is the answer; pooled text is handled by its pool.
bool GridModel::TextNumber(int col, int row, double* v) const {
    if (!validCell(col, row)) return false;
    const Content k = contentOf(col, row);
    switch (k.tag) {
    case GridCells::kEmpty: return false;
    case GridCells::kPooledText: return cells_.pooledNumber(k.bits, v);
    case kDateTime: return false;  // "10:00:05", "03/07/2008": no number
    default: break;
    }
    // A number, plain or with fixed decimals: the whole text is the number.
    *v = shownValue(k, cols_[static_cast<std::size_t>(col - 1)].kind);
    return true;
}

// Pooled text of only whitespace also counts as blank.
bool GridModel::IsBlank(int col, int row) const {
    if (!validCell(col, row)) return true;
    const Content k = contentOf(col, row);
    if (k.tag == GridCells::kEmpty) return true;
    // Numbers and date-times always show some text.
    return k.tag == GridCells::kPooledText && cells_.pooledText(k.bits).trimmed().isEmpty();
}

bool GridModel::DateTimeValue(int col, int row, double* days) const {
    if (!validCell(col, row)) return false;
    const Content k = contentOf(col, row);
    if (k.tag != kDateTime) return false;
    *days = NumberOf(k);
    return true;
}

// ---- colours -----------------------------------------------------------------

void GridModel::SetBackColour(int col, int row, std::uint32_t bgr) {
    bgr &= 0xFFFFFF;
    if (col == -1) {
        if (row < 1 || row > MaxRows() || MaxCols() == 0) return;
        cells_.setRowColour(static_cast<std::size_t>(row - 1), bgr);
        changed(1, row, MaxCols(), row);
        return;
    }
    if (!validCell(col, row)) return;
    cells_.setColour(col - 1, static_cast<std::size_t>(row - 1), bgr);
    changed(col, row, col, row);
}

// Column -1 reads column 1, which is where a whole-row colour can be seen; cells outside the grid
// read as white.
std::uint32_t GridModel::BackColour(int col, int row) const {
    if (col == -1) col = 1;
    if (!validCell(col, row)) return Grid::kWhite;
    return cells_.colour(col - 1, static_cast<std::size_t>(row - 1));
}

// ---- blocks ------------------------------------------------------------------

void GridModel::ClearBlock(int col1, int row1, int col2, int row2) {
    if (MaxRows() == 0 || MaxCols() == 0) return;
    if (col1 == -1 || col2 == -1) { col1 = 1; col2 = MaxCols(); }
    if (row1 == -1 || row2 == -1) { row1 = 1; row2 = MaxRows(); }
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    col1 = std::max(col1, 1); col2 = std::min(col2, MaxCols());
    row1 = std::max(row1, 1); row2 = std::min(row2, MaxRows());
    if (col1 > col2 || row1 > row2) return;
    cells_.clear(col1 - 1, col2 - 1, static_cast<std::size_t>(row1 - 1), static_cast<std::size_t>(row2 - 1));
    changed(col1, row1, col2, row2);
}

void GridModel::SetBlockBackColour(int col1, int row1, int col2, int row2, std::uint32_t bgr) {
    if (MaxRows() == 0 || MaxCols() == 0) return;
    if (col1 == -1 || col2 == -1) { col1 = 1; col2 = MaxCols(); }
    if (row1 == -1 || row2 == -1) { row1 = 1; row2 = MaxRows(); }
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    col1 = std::max(col1, 1); col2 = std::min(col2, MaxCols());
    row1 = std::max(row1, 1); row2 = std::min(row2, MaxRows());
    if (col1 > col2 || row1 > row2) return;
    cells_.fillColour(col1 - 1, col2 - 1, static_cast<std::size_t>(row1 - 1),
                      static_cast<std::size_t>(row2 - 1), bgr & 0xFFFFFF);
    changed(col1, row1, col2, row2);
}

// ---- rows --------------------------------------------------------------------

void GridModel::InsertRow(int row) {
    // row may be one past the last row, which appends.
    if (row < 1 || row > MaxRows() + 1) return;
    if (redraw_) beginInsertRows({}, row - 1, row - 1);
    else structureWillChange();
    cells_.insertRow(static_cast<std::size_t>(row - 1));
    if (redraw_) endInsertRows();
}

void GridModel::InsertRows(int row, int count) {
    if (row < 1 || row > MaxRows() + 1 || count < 1) return;
    if (redraw_) beginInsertRows({}, row - 1, row - 1 + count - 1);
    else structureWillChange();
    cells_.insertRows(static_cast<std::size_t>(row - 1), static_cast<std::size_t>(count));
    if (redraw_) endInsertRows();
}

// Keeps the row count: the row is removed and an empty one is appended at the end, announced as a
// removal and then an insertion at the last index. Selection and mark counts drop first, while the
// row's flags can still be read.
void GridModel::DeleteRow(int row) {
    if (row < 1 || row > MaxRows()) return;
    const int last = MaxRows();
    if (redraw_) beginRemoveRows({}, row - 1, row - 1);
    else structureWillChange();
    if (cells_.selected(static_cast<std::size_t>(row - 1))) --selectedCount_;
    if (RowMark(row)) --markedCount_;
    cells_.eraseRow(static_cast<std::size_t>(row - 1));
    if (redraw_) {
        endRemoveRows();
        beginInsertRows({}, last - 1, last - 1);
    }
    cells_.insertRow(cells_.rows());
    if (redraw_) endInsertRows();
}

// Unlike DeleteRow, this shrinks the grid by one row, so the top row is clamped afterwards.
void GridModel::RemoveRow(int row) {
    if (row < 1 || row > MaxRows()) return;
    if (redraw_) beginRemoveRows({}, row - 1, row - 1);
    else structureWillChange();
    if (cells_.selected(static_cast<std::size_t>(row - 1))) --selectedCount_;
    if (RowMark(row)) --markedCount_;
    cells_.eraseRow(static_cast<std::size_t>(row - 1));
    if (redraw_) endRemoveRows();
    clampTopRow();
}

namespace {
// The tag is folded into the high bits so equal bits under different tags, such as a number and a
// date-time of the same value, hash apart.
struct ContentHash {
    std::size_t operator()(const GridCells::Content& k) const {
        return std::hash<std::uint64_t>()(k.bits ^ (std::uint64_t(k.tag) << 57));
    }
};
}  // namespace

// Sorts rows by up to three 1-based key columns, ignoring any outside the grid, with numbers
// before texts. The sort is stable, so rows that tie on every key keep their order. With fewer
// than two rows or no valid key, nothing changes and no signal is sent.
void GridModel::Sort(int key1, int key2, int key3) {
    std::vector<int> keys;
    for (int k : {key1, key2, key3})
        if (k >= 1 && k <= MaxCols()) keys.push_back(k - 1);
    const std::size_t n = cells_.rows();
    if (keys.empty() || n < 2) return;

    if (redraw_) beginResetModel();
    else structureWillChange();

    const std::size_t nk = keys.size();
    // Each key text becomes its rank among the column's distinct texts, so
    // the row sort compares whole numbers and every distinct text is made
    // and compared only while ranking (a date column holds few distinct
    // texts). Cells keeping the same content show the same text.
    std::vector<std::uint32_t> ranks(n * nk);
    for (std::size_t k = 0; k < nk; ++k) {
        const int c = keys[k];
        const CellKind kind = cols_[static_cast<std::size_t>(c)].kind;
        std::vector<Grid::SortKey> distinct;
        // A deque keeps each string at a fixed address as more are pushed, so the SortKey text
        // pointers stay valid; a growing vector would move them.
        std::deque<QString> shown;  // each distinct content's text, made once
        std::unordered_map<Content, std::uint32_t, ContentHash> ids;
        cells_.forEachInColumn(c, [&](std::size_t r, Content content) {
            auto it = ids.find(content);
            if (it == ids.end()) {
                shown.push_back(cellText(content, kind));
                distinct.push_back(Grid::MakeKey(&shown.back()));
                it = ids.emplace(content, static_cast<std::uint32_t>(distinct.size() - 1)).first;
            }
            ranks[r * nk + k] = it->second;
        });
        std::vector<std::pair<Grid::SortKey, std::uint32_t>> byOrder;
        byOrder.reserve(distinct.size());
        for (std::size_t j = 0; j < distinct.size(); ++j)
            byOrder.emplace_back(distinct[j], static_cast<std::uint32_t>(j));
        // For a column holding "10", "2", "abc" and "10.0", this gives 2, then 10 and 10.0 (equal
        // numbers), then "abc", so the ranks are 0, 1, 1 and 2.
        std::sort(byOrder.begin(), byOrder.end(), [](const auto& a, const auto& b) {
            return Grid::CompareKeys(a.first, b.first) < 0;
        });
        std::vector<std::uint32_t> rankOf(distinct.size());
        std::uint32_t rank = 0;
        for (std::size_t j = 0; j < byOrder.size(); ++j) {
            // Texts of equal order ("10" and "10.0") share a rank.
            if (j > 0 && Grid::CompareKeys(byOrder[j - 1].first, byOrder[j].first) != 0) ++rank;
            rankOf[byOrder[j].second] = rank;
        }
        for (std::size_t i = 0; i < n; ++i) ranks[i * nk + k] = rankOf[ranks[i * nk + k]];
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Comparing ranks key by key, the first differing rank decides.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < nk; ++k) {
            const std::uint32_t ra = ranks[a * nk + k], rb = ranks[b * nk + k];
            if (ra != rb) return ra < rb;
        }
        return false;
    });
    // order lists, for each new position, the old row index that moves there, as Reorder also
    // builds it.
    cells_.reorder(order);

    if (redraw_) endResetModel();
}

// Moves all rows of `from` into this grid and leaves `from` with none. Both grids must have the
// same column count, and each column the same kind and range, so kept contents mean the same.
// Headers, widths and visibility are not compared. Selection and mark counts travel with the
// cells.
bool GridModel::TakeRows(GridModel& from) {
    if (&from == this || from.MaxCols() != MaxCols()) return false;
    for (std::size_t c = 0; c < cols_.size(); ++c) {
        const ColumnInfo &mine = cols_[c], &theirs = from.cols_[c];
        if (mine.kind != theirs.kind || mine.lo != theirs.lo || mine.hi != theirs.hi) return false;
    }
    if (redraw_) beginResetModel();
    else structureWillChange();
    cells_.swap(from.cells_);
    std::swap(selectedCount_, from.selectedCount_);
    std::swap(markedCount_, from.markedCount_);
    if (redraw_) endResetModel();
    clampTopRow();
    from.SetMaxRows(0);  // this grid's rows before
    return true;
}

// Unchanged marks return early so markedCount_ stays equal to the number of marked rows.
void GridModel::SetRowMark(int row, bool on) {
    if (row < 1 || row > MaxRows() || RowMark(row) == on) return;
    cells_.setMarked(static_cast<std::size_t>(row - 1), on);
    markedCount_ += on ? 1 : -1;
}

// order is a 1-based permutation: order[i] names the old row that becomes row i + 1, so {3, 1, 2}
// puts old row 3 first. A wrong size, an out-of-range entry or a repeated entry is rejected before
// anything moves.
bool GridModel::Reorder(const std::vector<int>& order) {
    const std::size_t n = cells_.rows();
    if (order.size() != n) return false;
    std::vector<char> seen(n, 0);
    for (int r : order) {
        if (r < 1 || static_cast<std::size_t>(r) > n || seen[static_cast<std::size_t>(r - 1)]) return false;
        seen[static_cast<std::size_t>(r - 1)] = 1;
    }
    if (n < 2) return true;

    if (redraw_) beginResetModel();
    else structureWillChange();
    std::vector<std::size_t> from(n);
    for (std::size_t i = 0; i < n; ++i) from[i] = static_cast<std::size_t>(order[i] - 1);
    cells_.reorder(from);
    if (redraw_) endResetModel();
    return true;
}

// ---- current and active cell, top row ------------------------------------------

void GridModel::SetActiveCell(int col, int row) {
    const bool moved = col != activeCol_ || row != activeRow_;
    activeCol_ = col;
    activeRow_ = row;
    if ((mode_ == Mode::Row || mode_ == Mode::Single) && row >= 1 && row <= MaxRows()) {
        ClearSelection();
        SelectRow(row, true);
    }
    if (moved) emit ActiveCellChanged(col, row);
}

// The view answers EditModeRequested by opening an editor on the active cell, if the cell is
// editable.
void GridModel::SetEditMode(bool on) {
    editMode_ = on;
    if (on) emit EditModeRequested(activeCol_, activeRow_);
}

// The top row stays within 1 to MaxRows - visibleRows + 1, and at least 1: 100 rows with 20
// visible allow 1 to 81. A signal is sent only when it moves.
void GridModel::clampTopRow() {
    const int maxTop = std::max(1, MaxRows() - visibleRows_ + 1);
    const int t = std::clamp(topRow_, 1, maxTop);
    if (t != topRow_) {
        topRow_ = t;
        emit TopRowChanged(topRow_);
    }
}

// Always emits, so the view scrolls to the top row even when the number is unchanged.
void GridModel::SetTopRow(int row) {
    topRow_ = row;
    topRow_ = std::clamp(topRow_, 1, std::max(1, MaxRows() - visibleRows_ + 1));
    emit TopRowChanged(topRow_);
}

void GridModel::SetVisibleRows(int n) {
    visibleRows_ = std::max(1, n);
    clampTopRow();
}

// ---- selection -----------------------------------------------------------------

void GridModel::setSelected(int row, bool on) {
    const std::size_t r = static_cast<std::size_t>(row - 1);
    if (cells_.selected(r) == on) return;
    cells_.setSelected(r, on);
    selectedCount_ += on ? 1 : -1;
}

// Every cell is announced as changed, because editability and selection display depend on the
// mode.
void GridModel::SetMode(Mode m) {
    mode_ = m;
    if (MaxRows() > 0 && MaxCols() > 0) changed(1, 1, MaxCols(), MaxRows());
}

bool GridModel::IsRowSelected(int row) const {
    if (row < 1 || row > MaxRows()) return false;
    return cells_.selected(static_cast<std::size_t>(row - 1));
}

void GridModel::SelectRow(int row, bool selected) {
    if (row < 1 || row > MaxRows()) return;
    // Single and Row modes allow one selected row. SelectedRows returns a copy, so deselecting
    // inside the loop does not disturb it.
    if (selected && selectedCount_ > 0 && (mode_ == Mode::Single || mode_ == Mode::Row)) {
        for (int r : SelectedRows())
            if (r != row) {
                setSelected(r, false);
                changed(1, r, std::max(1, MaxCols()), r);
            }
    }
    setSelected(row, selected);
    if (MaxCols() > 0) changed(1, row, MaxCols(), row);
}

void GridModel::ClearSelection() {
    if (selectedCount_ == 0) return;
    for (int r : SelectedRows()) {
        setSelected(r, false);
        if (MaxCols() > 0) changed(1, r, MaxCols(), r);
    }
}

// Scans every row, but returns at once when the count says none are selected.
std::vector<int> GridModel::SelectedRows() const {
    std::vector<int> out;
    if (selectedCount_ == 0) return out;
    out.reserve(static_cast<std::size_t>(selectedCount_));
    for (int r = 1; r <= MaxRows(); ++r)
        if (cells_.selected(static_cast<std::size_t>(r - 1))) out.push_back(r);
    return out;
}

int GridModel::FirstSelectedRow() const {
    if (selectedCount_ == 0) return 0;
    for (int r = 1; r <= MaxRows(); ++r)
        if (cells_.selected(static_cast<std::size_t>(r - 1))) return r;
    return 0;
}

// ---- user events ---------------------------------------------------------------

void GridModel::UserClick(int col, int row) {
    bool moved = false;
    if (row >= 1 && row <= MaxRows()) {
        moved = row != activeRow_ || std::max(col, 1) != activeCol_;
        activeRow_ = row;
        activeCol_ = std::max(col, 1);
        switch (mode_) {
        case Mode::Row:
        case Mode::Single:
            SelectRow(row, true);
            break;
        case Mode::Multi:
            SelectRow(row, !IsRowSelected(row));
            break;
        default:
            break;
        }
    }
    if (moved) emit ActiveCellChanged(activeCol_, activeRow_);
    emit Click(col, row);
}

// Same active-cell move as UserClick, but Multi mode does not toggle the row, so a double click
// leaves a Multi selection as the first click made it.
void GridModel::UserDblClick(int col, int row) {
    bool moved = false;
    if (row >= 1 && row <= MaxRows()) {
        moved = row != activeRow_ || std::max(col, 1) != activeCol_;
        activeRow_ = row;
        activeCol_ = std::max(col, 1);
        if (mode_ == Mode::Row || mode_ == Mode::Single) SelectRow(row, true);
    }
    if (moved) emit ActiveCellChanged(activeCol_, activeRow_);
    emit DblClick(col, row);
}

// ---- QAbstractTableModel -----------------------------------------------------

int GridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : MaxRows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : MaxCols();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column() + 1, row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(col, row);
    case Qt::BackgroundRole: {
        // A selected row shows the palette's highlight over any cell colour. White returns no
        // value, so the view's own background shows.
        if (IsRowSelected(row)) return QGuiApplication::palette().color(QPalette::Highlight);
        const std::uint32_t c = BackColour(col, row);
        if (c == Grid::kWhite) return {};
        return Grid::ColourFromBgr(c);
    }
    case Qt::ForegroundRole:
        if (IsRowSelected(row)) return QGuiApplication::palette().color(QPalette::HighlightedText);
        return {};
    case Qt::TextAlignmentRole:
        if (ColKind(col) != CellKind::Text)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

// SetText parses the edited text in the column's kind, so a number column empties the cell on
// blank or unparsable input. CellEdited is sent even when the text did not change.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    SetText(index.column() + 1, index.row() + 1, value.toString());
    editMode_ = false;
    emit CellEdited(index.column() + 1, index.row() + 1);
    return true;
}

QModelIndexList GridModel::match(const QModelIndex& start, int role, const QVariant& value,
                                 int hits, Qt::MatchFlags flags) const {
    // A fast path for keyboard search within one column; any other role, match type or foreign
    // index goes to the base class.
    const int type = flags.toInt() & Qt::MatchTypeMask;
    if (role != Qt::DisplayRole || type != Qt::MatchStartsWith || !start.isValid() ||
        start.model() != this)
        return QAbstractTableModel::match(start, role, value, hits, flags);
    const QString wanted = value.toString();
    const Qt::CaseSensitivity cs =
        (flags & Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QModelIndexList found;
    const int rows = MaxRows();
    const int col = start.column() + 1;
    // Starts at the start row and visits at most one row per grid row. With MatchWrap it goes on
    // from row 0: for 10 rows starting at row 7, the order is rows 7, 8, 9, then 0 to 6. A
    // negative hits finds all.
    for (int k = 0; k < rows && (hits < 0 || found.size() < hits); ++k) {
        int row = start.row() + k;
        if (row >= rows) {
            if (!(flags & Qt::MatchWrap)) break;
            row -= rows;
        }
        if (RecordCodec::LTrimBlanks(Text(col, row + 1)).startsWith(wanted, cs))
            found << index(row, start.column());
    }
    return found;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Horizontal) return Text(section + 1, 0);
    return QString::number(section + 1);
}

// No ItemIsSelectable: the model keeps selection itself, and only Normal mode allows editing.
Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (mode_ == Mode::Normal) f |= Qt::ItemIsEditable;
    return f;
}

// ============================================================================
// GridView
// ============================================================================

namespace {

// What the editor of a number cell lets the user type: an optional leading
// minus (where negative numbers belong to the column), up to `intDigits`
// digits, and where the column has decimals a point and up to that many
// digits after it. Empty is a whole answer (the cell is emptied); a lone
// minus or point is not yet one.
class NumberCellValidator : public QValidator {
public:
    // decimals 0 refuses any point; negative false refuses a minus; intDigits caps the digits
    // before the point.
    NumberCellValidator(int decimals, bool negative, int intDigits, QObject* parent)
        : QValidator(parent), decimals_(decimals), negative_(negative), intDigits_(intDigits) {}

    // With 2 decimals, minus allowed and 8 digits: "-12.5" and "12." are acceptable, "-", "." and
    // "-." are intermediate, "1.234" is invalid, and "" is acceptable.
    State validate(QString& input, int&) const override {
        const qsizetype n = input.size();
        qsizetype i = 0;
        auto digits = [&] {
            int count = 0;
            while (i < n && input[i] >= QLatin1Char('0') && input[i] <= QLatin1Char('9')) {
                ++i;
                ++count;
            }
            return count;
        };
        if (i < n && input[i] == QLatin1Char('-')) {
            if (!negative_) return Invalid;
            ++i;
        }
        const int whole = digits();
        if (whole > intDigits_) return Invalid;
        int fraction = 0;
        if (i < n && input[i] == QLatin1Char('.')) {
            if (decimals_ == 0) return Invalid;
            ++i;
            fraction = digits();
            if (fraction > decimals_) return Invalid;
        }
        if (i != n) return Invalid;
        if (n > 0 && whole + fraction == 0) return Intermediate;
        return Acceptable;
    }

private:
    int decimals_;
    bool negative_;
    int intDigits_;
};

// Cell editors: a number cell's line edit takes only what the cell holds.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(GridModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    // The digit limit counts the integer digits of the larger bound: 99999999.99 allows 8 and
    // 999.999999 allows 3, capped at 15. A minus is allowed only when the lower bound is negative.
    // The validator is owned by the line edit and goes with it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const int col = index.column() + 1;
        const CellKind kind = model_->ColKind(col);
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line && kind != CellKind::Text) {
            double lo = 0, hi = 0;
            model_->ColRange(col, lo, hi);
            const double largest = std::max(std::fabs(lo), std::fabs(hi));
            int intDigits = 1;
            for (double v = 10; v <= largest && intDigits < 15; v *= 10) ++intDigits;
            line->setValidator(new NumberCellValidator(DecimalsOf(kind), lo < 0, intDigits, line));
        }
        return editor;
    }

    // An editor writes back only what the user typed into it. The program
    // may write the cell while its editor is open (Find and Fix All fills
    // the gap whose first cell Find Next opened for typing): the editor then
    // shows the new number in the column's form, and writing that text back
    // when it closes would round the number to what the column shows.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // QLineEdit marks itself modified only when the user types into it, not when the text is
        // set in code.
        if (const auto* line = qobject_cast<QLineEdit*>(editor); line && !line->isModified()) return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    GridModel* model_;
};

}  // namespace

// Qt's selection is switched off because the model keeps it; clicks on either header reach the
// model with row 0 or column 0.
GridView::GridView(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
    setModel(model_);
    setItemDelegate(new CellDelegate(model_, this));
    setSelectionMode(QAbstractItemView::NoSelection);  // the model keeps the selection
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSortingEnabled(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionsClickable(true);
    // The row height also fixes how many rows updateVisibleRows counts.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { model_->UserClick(section + 1, 0); });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { model_->UserDblClick(section + 1, 0); });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { model_->UserClick(0, section + 1); });
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { model_->UserDblClick(0, section + 1); });
    connect(model_, &GridModel::ColumnLayoutChanged, this, &GridView::applyColumnLayout);
    connect(model_, &QAbstractItemModel::modelReset, this, &GridView::applyColumnLayout);
    connect(model_, &QAbstractItemModel::headerDataChanged, this, &GridView::applyColumnLayout);
    // The model's top row is made the first visible row.
    connect(model_, &GridModel::TopRowChanged, this, [this](int row) {
        if (row >= 1 && row <= model_->MaxRows())
            scrollTo(model_->index(row - 1, 0), QAbstractItemView::PositionAtTop);
    });
    // Opens an editor only on a valid cell that is editable, which means only in Normal mode.
    connect(model_, &GridModel::EditModeRequested, this, [this](int col, int row) {
        if (!model_->validCell(col, row)) return;
        const QModelIndex i = model_->index(row - 1, col - 1);
        setCurrentIndex(i);
        if (model_->flags(i) & Qt::ItemIsEditable) edit(i);
    });
    // Painting is stopped during a batch; when it resumes, the number of visible rows is counted
    // again.
    connect(model_, &GridModel::RedrawChanged, this, [this](bool on) {
        setUpdatesEnabled(on);
        if (on) updateVisibleRows();
    });
    // Writes topRow_ directly rather than through SetTopRow, so scrolling sends no TopRowChanged
    // and does not call scrollTo again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
        const int top = rowAt(0);
        if (top >= 0) model_->topRow_ = top + 1;
    });
    applyColumnLayout();
}

namespace {
// Beyond this many rows, cells are not measured on each layout pass, since the pass runs on every
// layout change, reset and header change.
constexpr int kFitContentRows = 2000;
}  // namespace

void GridView::applyColumnLayout() {
    // A character unit is the width of a digit, as in the spreadsheet grids
    // these lists were designed with.
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const QFontMetrics headerMetrics(horizontalHeader()->font());
    for (int c = 1; c <= model_->MaxCols(); ++c) {
        // Character units times a digit's width plus 8 pixels: 10 units with a 7-pixel digit give
        // 78 pixels. A width of 0 gives exactly 8 and skips the widening below.
        int width = static_cast<int>(std::lround(model_->ColWidth(c) * charWidth)) + 8;
        // Never narrower than the header's longest line, so every header
        // reads whole whatever font the desktop uses.
        if (width > 8) {
            for (const QString& line : model_->Text(c, 0).split(QLatin1Char('\n')))
                width = std::max(width, headerMetrics.horizontalAdvance(line) + 12);
            // Lists of files and runs are short: widen a column to its
            // widest text so names and dates never show cut off. Long point
            // grids keep their set widths.
            const QFontMetrics cellMetrics(font());
            if (model_->MaxRows() <= kFitContentRows) {
                for (int r = 1; r <= model_->MaxRows(); ++r)
                    width = std::max(width, cellMetrics.horizontalAdvance(model_->Text(c, r)) + 10);
            }
            // Whatever the row count, a column's widest text shows whole.
            const QString widest = model_->ColWidestText(c);
            if (!widest.isEmpty()) width = std::max(width, cellMetrics.horizontalAdvance(widest) + 10);
        }
        setColumnWidth(c - 1, width);
        setColumnHidden(c - 1, model_->IsColHidden(c));
    }
    // Header height in points, at least enough for every line of the headers.
    int lines = 1;
    for (int c = 1; c <= model_->MaxCols(); ++c)
        lines = std::max(lines, static_cast<int>(model_->Text(c, 0).count(QLatin1Char('\n'))) + 1);
    // Points become pixels at the screen's dots per inch: 24 points at 96 dpi give 32 pixels. The
    // header never drops below its text lines at the font's height plus 6 pixels.
    const int byUnits = static_cast<int>(std::lround(model_->HeaderHeight() * logicalDpiY() / 72.0));
    horizontalHeader()->setMinimumHeight(std::max(byUnits, lines * fontMetrics().height() + 6));
}

int GridView::FullWidth() const {
    // Counts both frames, a vertical scroll bar's width whether one is shown or not, the row
    // header when shown, and every visible column.
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (!verticalHeader()->isHidden()) width += verticalHeader()->sizeHint().width();
    for (int c = 0; c < model_->columnCount(); ++c)
        if (!isColumnHidden(c)) width += columnWidth(c);
    return width;
}

// Whole rows that fit the viewport: 400 pixels at 20 pixels a row gives 20. A zero row height
// counts as 1.
void GridView::updateVisibleRows() {
    const int h = verticalHeader()->defaultSectionSize();
    model_->SetVisibleRows(h > 0 ? viewport()->height() / h : 1);
}

void GridView::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    updateVisibleRows();
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const Grid::Mode mode = model_->GetMode();
    // Row modes treat the grid as a list of rows, so Home and End jump to the first or last row.
    const bool wholeRows = mode == Grid::Mode::Row || mode == Grid::Mode::Single || mode == Grid::Mode::Multi;
    if (wholeRows && (action == MoveHome || action == MoveEnd))
        modifiers |= Qt::ControlModifier;  // the first or last row, not the row's first or last cell
    return QTableView::moveCursor(action, modifiers);
}

void GridView::keyPressEvent(QKeyEvent* e) {
    // Delete or Backspace on a number cell empties it, as emptying its
    // editor does; other keys go on as the view takes them.
    const bool erase = e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace;
    // Only a plain Delete or Backspace (the keypad modifier allowed) outside an open editor, on an
    // editable number cell, empties it through setData, which also sends CellEdited.
    if (erase && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && state() != EditingState) {
        const QModelIndex i = currentIndex();
        if (i.isValid() && (model_->flags(i) & Qt::ItemIsEditable) &&
            model_->ColKind(i.column() + 1) != Grid::CellKind::Text) {
            model_->setData(i, QString(), Qt::EditRole);
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

void GridView::mousePressEvent(QMouseEvent* e) {
    // The base class press handler is not called, so presses outside a cell are ignored and Qt's
    // own press handling does not run.
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid()) return;
    setFocus(Qt::MouseFocusReason);
    // setCurrentIndex runs currentChanged first, which moves the active cell, so UserClick then
    // finds it already there and sends no second ActiveCellChanged.
    setCurrentIndex(i);
    model_->UserClick(i.column() + 1, i.row() + 1);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e) {
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid()) return;
    model_->UserDblClick(i.column() + 1, i.row() + 1);
    // The editor is opened here directly, since the base double-click handler is not called.
    if (model_->flags(i) & Qt::ItemIsEditable) edit(i);
}

// Keyboard moves reach the model here; when the active cell already matches, as after a click,
// nothing more is done.
void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid()) return;
    // Keyboard moves the active cell too; a click has set it already.
    if (model_->ActiveRow() != current.row() + 1 || model_->ActiveCol() != current.column() + 1)
        model_->SetActiveCell(current.column() + 1, current.row() + 1);
}
