/*
 * Reads the counter text from a byte buffer, with no file access. Reader::ReadRecord pulls tokens
 * from its Lexer, turns the header tokens into fixed-width text with FixedWidth, the calibration
 * into a whole number with LeadingWhole, and each point token into a ZKDPoint. Once the reader has
 * hit the end mark or the end of the text, its done_ and last_ make every later call return the
 * same result. StudyValue and StudyTracker work on records already read, comparing study values
 * from one record to the next.
 */
#include "intake/ZkdFile.h"

#include "platform/RecordCodec.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace ZkdFile {

namespace {
inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Each byte becomes exactly one character, so a byte count taken before decoding equals the
// character count after it.
QString Decode(std::string_view t) { return RecordCodec::FromCp1252(t.data(), t.size()); }

// QString field back to the bytes it was read from (every character came
// from one Windows-1252 byte; others cannot be digits anyway).
std::string ToBytes(const QString& s) {
    const QByteArray b = RecordCodec::ToCp1252(s);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

template <typename T>
T ClampRound(double v) {
    // NaN gives 0 and values beyond the type's range are held at its ends: an infinite or 40000.0
    // result becomes 32767 for int16_t. nearbyint uses the current rounding mode, which by default
    // rounds halves to even.
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    if (r <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (r >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

// Value of a field of up to three characters; the common case is three
// digits.
inline std::int32_t SmallField(std::string_view t) {
    // Three plain digits are computed directly; anything else, such as " 12" or "-5 ", goes
    // through LeadingWhole.
    if (t.size() == 3 && IsDigit(t[0]) && IsDigit(t[1]) && IsDigit(t[2]))
        return (t[0] - '0') * 100 + (t[1] - '0') * 10 + (t[2] - '0');
    return LeadingWhole(t);
}
}  // namespace

// ---- tokens ----------------------------------------------------------------

bool Lexer::Next(std::string_view& token) {
    while (p_ < end_ && *p_ == ' ') ++p_;
    if (p_ == end_) return false;
    if (*p_ == '"') {
        const char* start = ++p_;
        const void* q = std::memchr(start, '"', static_cast<std::size_t>(end_ - start));
        if (!q) {
            // An open quote runs to the end of the text.
            token = std::string_view(start, static_cast<std::size_t>(end_ - start));
            p_ = end_;
            return true;
        }
        const char* close = static_cast<const char*>(q);
        token = std::string_view(start, static_cast<std::size_t>(close - start));
        // Whatever follows the closing quote is dropped up to the delimiter: "AB"x, gives the
        // token AB.
        p_ = close + 1;
        while (p_ < end_ && *p_ != ',' && !IsLineEnd(*p_)) ++p_;
    } else {
        const char* start = p_;
        while (p_ < end_ && *p_ != ',' && !IsLineEnd(*p_)) ++p_;
        token = std::string_view(start, static_cast<std::size_t>(p_ - start));
    }
    // The delimiter is consumed here, so the next call starts at the next token; at the end of the
    // text nothing is skipped.
    SkipDelimiter();
    return true;
}

void Lexer::SkipDelimiter() {
    if (p_ == end_) return;
    if (*p_ == '\r') {
        ++p_;
        // Taking CR LF as one line end keeps it from giving an extra empty token, which would
        // close a record early.
        if (p_ < end_ && *p_ == '\n') ++p_;  // CR LF is one line end
    } else {
        ++p_;  // a comma or an LF
    }
}

std::vector<std::string> Tokenize(std::string_view text) {
    std::vector<std::string> out;
    Lexer lex(text);
    std::string_view t;
    while (lex.Next(t)) out.emplace_back(t);
    return out;
}

bool IsEndToken(std::string_view token) {
    if (token.size() < kEndToken.size() || token.substr(0, kEndToken.size()) != kEndToken)
        return false;
    // The twenty colons may be followed only by blanks and Ctrl-Z bytes; a twenty-first colon
    // fails here, so the token is read as a Marker.
    for (char c : token.substr(kEndToken.size()))
        if (c != ' ' && c != kCtrlZ) return false;
    return true;
}

// ---- values ----------------------------------------------------------------

double LeadingNumberIgnoringBlanks(std::string_view text) {
    // Collect the number's characters in a plain form, blanks left out.
    std::string mant;  // digits with at most one '.'
    bool negative = false;
    bool anyDigit = false;
    bool inFraction = false;
    int intDigits = 0;  // significant integer digits (for overflow)
    long expValue = 0;
    bool expNegative = false;
    enum { Start, Mantissa, ExpStart, ExpSign, ExpDigits } state = Start;

    for (char c : text) {
        if (c == ' ') continue;
        if (state == Start) {
            state = Mantissa;
            if (c == '+' || c == '-') {
                negative = (c == '-');
                continue;
            }
        }
        if (state == Mantissa) {
            if (IsDigit(c)) {
                anyDigit = true;
                // Leading zeros are not counted, so intDigits is the number's order of magnitude.
                // The out-of-range branch uses it: "1e400" gives 1+400 > 0, which is infinity, and
                // "0.5e-400" gives 0-400, which is 0.
                if (!inFraction && (intDigits > 0 || c != '0')) ++intDigits;
                if (mant.size() < 800) mant += c;
                continue;
            }
            if (c == '.' && !inFraction) {
                inFraction = true;
                mant += '.';
                continue;
            }
            // An exponent letter counts only after a digit; "E5" has no digit and reads as 0.
            if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && anyDigit) {
                state = ExpStart;
                continue;
            }
            break;
        }
        if (state == ExpStart && (c == '+' || c == '-')) {
            expNegative = (c == '-');
            state = ExpSign;
            continue;
        }
        if ((state == ExpStart || state == ExpSign || state == ExpDigits) && IsDigit(c)) {
            state = ExpDigits;
            // Growth stops past 100000, which keeps the long from overflowing; that size already
            // puts any double out of range.
            if (expValue < 100000) expValue = expValue * 10 + (c - '0');
            continue;
        }
        break;
    }
    if (!anyDigit) return 0.0;
    // An exponent letter or sign without digits adds nothing: "1E" and "1E-" both read as 1.
    if (state != ExpDigits) expValue = 0;  // "1E" is 1
    const long exponent = expNegative ? -expValue : expValue;

    std::string s = mant;
    if (s == ".") return 0.0;
    if (exponent != 0) s += 'e' + std::to_string(exponent);
    double v = 0.0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Far too large or far too small for a double.
        v = (intDigits + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (res.ec != std::errc()) {
        v = 0.0;
    }
    return negative ? -v : v;
}

std::int32_t LeadingWhole(std::string_view text) { return ClampRound<std::int32_t>(LeadingNumberIgnoringBlanks(text)); }

bool IsPlainWhole(std::string_view text) {
    bool digit = false;
    bool signAllowed = true;
    for (char c : text) {
        if (c == ' ') continue;
        // A sign is allowed only before the first other non-blank character: " - 12" is true,
        // "1-2" and a lone "+" are false.
        if (signAllowed && (c == '+' || c == '-')) {
            signAllowed = false;
            continue;
        }
        signAllowed = false;
        if (!IsDigit(c)) return false;
        digit = true;
    }
    return digit;
}

QString FixedWidth(std::string_view token, int width) {
    // The token is cut in bytes before it is decoded, then padded: "12" at width 3 becomes "12 ".
    if (static_cast<int>(token.size()) > width) token = token.substr(0, static_cast<std::size_t>(width));
    QString s = Decode(token);
    while (s.size() < width) s += QLatin1Char(' ');
    return s;
}

// ---- records ---------------------------------------------------------------

ZKDPoint PointFromToken(std::string_view token) {
    ZKDPoint p;
    // Characters 1-3 hold the pulses and 5-7 the event code; character 4 is skipped. Callers pass
    // tokens of at least 7 characters.
    p.Pulses = SmallField(token.substr(0, 3));
    p.EventCode = SmallField(token.size() > 4 ? token.substr(4, 3) : std::string_view());
    return p;
}

ReadResult Reader::ReadRecord(ZKDRecord& rec, bool keepPoints) {
    // Every field is cleared first, so a reused record keeps nothing from the last call, even when
    // End or EndOfText is returned.
    rec.Marker.clear();
    rec.StudyNumber.clear();
    rec.RunNumber.clear();
    rec.SiteCode.clear();
    rec.RunTime.clear();
    rec.RunDate.clear();
    rec.CalConstant = 0;
    rec.Points.clear();
    rec.PointCount = 0;
    rec.ClosingToken.clear();
    if (done_) return last_;

    auto stop = [&](bool inside) {
        done_ = true;
        last_ = ReadResult::EndOfText;
        cutInside_ = inside;
        return last_;
    };

    // Where a Marker is due, empty tokens (a blank line, the line end after
    // a record's last comma) stand for nothing and are passed over.
    std::string_view t;
    do {
        if (!lex_.Next(t)) return stop(false);
    } while (t.empty());
    if (IsEndToken(t)) {
        done_ = true;
        last_ = ReadResult::End;
        return last_;
    }
    rec.Marker = Decode(t);

    // A text that ends right after a Marker holds nothing of a run (a
    // stray last token, twenty-one colons): no run was cut.
    std::string_view f[6];
    for (std::size_t i = 0; i < std::size(f); ++i)
        if (!lex_.Next(f[i])) return stop(i > 0);
    rec.StudyNumber = FixedWidth(f[0], kStudyNumberWidth);
    rec.RunNumber = FixedWidth(f[1], kRunNumberWidth);
    rec.SiteCode = FixedWidth(f[2], kSiteCodeWidth);
    rec.RunTime = FixedWidth(f[3], kRunTimeWidth);
    rec.RunDate = FixedWidth(f[4], kRunDateWidth);
    rec.CalConstant = LeadingWhole(f[5]);

    for (;;) {
        // When the text ends among the points, the record is cut and is not returned.
        if (!lex_.Next(t)) return stop(true);
        // A token shorter than 7 characters, including the empty token after a record's last
        // comma, ends the points. PointCount goes on counting past kMaxPoints while Points stops
        // growing.
        if (t.size() < 7) break;
        ++rec.PointCount;
        if (keepPoints && rec.Points.size() < static_cast<std::size_t>(kMaxPoints))
            rec.Points.push_back(PointFromToken(t));
    }
    rec.ClosingToken = Decode(t);
    return ReadResult::Record;
}

// ---- studies ---------------------------------------------------------------

std::int16_t StudyValue(const QString& studyNumber) {
    // The study text is turned back into its bytes and its number read with blanks ignored: " 7 "
    // gives 7.
    return ClampRound<std::int16_t>(LeadingNumberIgnoringBlanks(ToBytes(studyNumber)));
}

bool StudyTracker::BeginsStudy(const ZKDRecord& rec) {
    const std::int16_t value = StudyValue(rec.StudyNumber);
    // previous_ is updated even when the Marker does not begin with 'T'. So for values 0, 5
    // (Marker "X") and then 5 (Marker "T"), no record begins a study.
    const bool begins = value != previous_ && rec.Marker.startsWith(QLatin1Char('T'));
    previous_ = value;
    return begins;
}

}  // namespace ZkdFile
