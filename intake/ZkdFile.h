#pragma once
// Counter data files (".zkd"): the text a ZKD traffic counter sends when its
// memory is dumped, read as tokens, records and points. This is a plain
// reader over bytes: no file access, no window, no shared state.
//
// Token rules (those of sequential text input, so files read the same as
// they always have):
//   - Blanks before a token are skipped; nothing else is.
//   - A token ends at a comma or at a line end (CR, LF, or CR LF taken as
//     one line end); that delimiter is consumed. So a comma followed by a
//     line end, or a blank line, gives an empty token, and an empty token
//     closes a record.
//   - A token that begins with a double quote runs to the next double quote
//     (commas and line ends included); the quotes are not part of it.
//     Anything after the closing quote up to the next comma or line end is
//     passed over, and that delimiter is consumed.
//   - Every byte is one character (Windows-1252).
//
// Record: Marker, StudyNumber, RunNumber, SiteCode, RunTime, RunDate,
// CalConstant, then one point per token of 7 or more characters, ended by the
// first shorter token (the closing token, not used). Twenty colons standing
// where a Marker is due end the records, also when blanks or a Ctrl-Z follow
// them in the same token (the counter may send blanks before its last line
// end, and a file kept on a DOS machine may end in Ctrl-Z); nothing after
// them is read. Twenty-one colons are no end mark but a Marker. Empty tokens
// where a Marker is due are passed over (a blank line between records, or
// the line end after a record that ends with a comma).

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace ZkdFile {

// Twenty colons: the token that ends a file's records.
inline constexpr std::string_view kEndToken = "::::::::::::::::::::";
// The byte DOS programs put at the end of a text file.
inline constexpr char kCtrlZ = '\x1A';

// Whether a token standing where a Marker is due is the end mark: exactly
// twenty colons, followed by nothing but blanks and Ctrl-Z bytes.
bool IsEndToken(std::string_view token);

// A record holds at most this many points (the counter's own limit; run
// files hold at most 32767 seconds).
inline constexpr int kMaxPoints = 32766;

// Field widths of the record's text fields.
inline constexpr int kStudyNumberWidth = 3;
inline constexpr int kRunNumberWidth = 3;
inline constexpr int kSiteCodeWidth = 8;
inline constexpr int kRunTimeWidth = 4;
inline constexpr int kRunDateWidth = 6;

// ---- tokens ----------------------------------------------------------------
class Lexer {
public:
    Lexer(const char* data, std::size_t size) : p_(data), end_(data + size) {}
    explicit Lexer(std::string_view text) : Lexer(text.data(), text.size()) {}

    // The next token, a view into the text. False at the end of the text
    // (nothing but blanks left).
    bool Next(std::string_view& token);

    // Bytes not yet read.
    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - p_); }

private:
    void SkipDelimiter();

    const char* p_;
    const char* end_;
};

// Every token of a text, in order. For tests and tools.
std::vector<std::string> Tokenize(std::string_view text);

// ---- values ----------------------------------------------------------------
// The decimal number at the start of a text with its blanks ignored wherever
// they stand (" 1 2" is 12): an optional sign, digits, an optional fraction
// and an optional exponent (E or D); reading stops at the first character
// that cannot continue the number; a text without digits is 0. Never NaN;
// may be infinite.
double LeadingNumberIgnoringBlanks(std::string_view text);

// LeadingNumberIgnoringBlanks rounded to the nearest whole number (halves to even) and
// held within the 32-bit range.
std::int32_t LeadingWhole(std::string_view text);

// True when the text, blanks removed, is an optional sign and digits only.
bool IsPlainWhole(std::string_view text);

// A token cut or padded with blanks to `width` characters.
QString FixedWidth(std::string_view token, int width);

// ---- records ---------------------------------------------------------------
struct ZKDPoint {
    std::int32_t Pulses = 0;     // value of characters 1-3
    std::int32_t EventCode = 0;  // value of characters 5-7
};

// A point from a token of 7 or more characters.
ZKDPoint PointFromToken(std::string_view token);

struct ZKDRecord {
    QString Marker;       // as read (any length)
    QString StudyNumber;  // exactly 3 characters
    QString RunNumber;    // exactly 3 characters
    QString SiteCode;     // exactly 8 characters
    QString RunTime;      // exactly 4 characters, "HHMM"
    QString RunDate;      // exactly 6 characters, "MMDDYY"
    std::int32_t CalConstant = 0;
    // The first kMaxPoints points, in time order.
    std::vector<ZKDPoint> Points;
    // Every point token of the record, also those past kMaxPoints.
    std::int64_t PointCount = 0;
    QString ClosingToken;

    bool TooManyPoints() const { return PointCount > kMaxPoints; }
};

enum class ReadResult {
    Record,     // a whole record was read
    End,        // the end token stood where a Marker was due
    EndOfText,  // the text ended before the end token (a record cut short
                // by the end of the text is not returned)
};

class Reader {
public:
    Reader(const char* data, std::size_t size) : lex_(data, size) {}
    explicit Reader(std::string_view text) : lex_(text) {}

    // Reads the next record into `rec` (cleared first). With keepPoints
    // false the points are counted but not stored. Once End or EndOfText
    // has been returned, every further call returns the same.
    ReadResult ReadRecord(ZKDRecord& rec, bool keepPoints = true);

    // True when the last EndOfText cut a record short: the text ended after
    // at least one token following a Marker. A text that ends where a Marker
    // or the first header token is due cut no run.
    bool CutInsideRecord() const { return cutInside_; }

private:
    Lexer lex_;
    bool done_ = false;
    ReadResult last_ = ReadResult::End;
    bool cutInside_ = false;
};

// ---- studies ---------------------------------------------------------------
// The numeric value of a StudyNumber text, rounded to a 16-bit whole number
// (values beyond that range are held at its ends).
std::int16_t StudyValue(const QString& studyNumber);

// Tells, record by record, whether a record begins a new study: its study
// value differs from the previous record's and its Marker begins with "T".
// The value before a file's first record counts as 0.
class StudyTracker {
public:
    bool BeginsStudy(const ZKDRecord& rec);

private:
    std::int16_t previous_ = 0;
};

}  // namespace ZkdFile
