#pragma once
// Calvero GPS text files (".txt") and their conversion into laptop GPS point
// files (".gdf").
//
// A file is lines ending in a line feed (the last may lack it). "$s" starts
// a run, "$XA" marks the next node of the run, "$G" is one GPS fix in fixed
// columns (44 characters, then CR LF or LF alone): date at 4-9, time hhmmss
// at 11-16, latitude at 19-26, longitude at 29-36, speed in feet per second
// at 39-44. Anything else is passed over. A fix with the same time as the
// fix before it is skipped; a fix before the first "$s" belongs to no run.
//
// A line is told by its first characters. Only the first kKeptLineBytes of
// a line are ever held: the rest is counted as it is read and passed over,
// so a file of any length, with or without line ends, is read in one pass
// in a fixed amount of memory.

#include "fieldlogs/PointFiles.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QIODevice;

namespace CalveroText {

// Text files larger than this are neither summarised nor converted.
inline constexpr qint64 kLargestTextFile = qint64(256) * 1024 * 1024;
// Run and node numbers are 16-bit in the point records.
inline constexpr int kMaxCount = 32767;
// The longest line of any kind whose characters matter: a fix line with CR LF.
inline constexpr int kKeptLineBytes = 46;

// Reads a text line by line as sequential text input does: a line ends
// after its line feed, or at the end of the text. Of each line the first
// kKeptLineBytes bytes are kept and the rest only counted.
class LineReader {
public:
    explicit LineReader(QIODevice& in);
    // The next line's first bytes (its line feed among them when it is that
    // short) and its whole length. False at the end of the text, or when a
    // read failed (Failed() then says so).
    bool Next(QByteArray& head, qint64& length);
    bool Failed() const { return failed_; }

private:
    QIODevice& in_;
    QByteArray buffer_;
    qint64 pos_ = 0, end_ = 0;
    bool failed_ = false;
};

// The date of a fix line: its characters 4-9 as three pairs joined with "/"
// (whatever the line's length; not checked as a date).
QString GetLineDate(const QByteArray& line);

// Reads fix lines into one current point, remembering the time of the last
// fix taken so that a repeated time is skipped. One parser serves one file.
class FixParser {
public:
    // Fills Point()'s DateTime, Latitude, Longitude and Speed and returns
    // true for a usable fix line: 44 characters and CR LF, or 44 characters
    // and LF. A line of another length, a repeated time or a field that is
    // no number gives false. A bad coordinate or speed is found after the
    // time was taken: that time then counts as the last one.
    bool ParseFixLine(const QByteArray& line) { return ParseFixLine(line, line.size()); }
    // The same for a line of which `head` holds the first bytes and `length`
    // is the whole length (LineReader).
    bool ParseFixLine(const QByteArray& head, qint64 length);
    const PointFiles::GPSPoint& Point() const { return point_; }
    PointFiles::GPSPoint& Point() { return point_; }
    // Whether any fix time was taken so far.
    bool HasTime() const { return previous_.has_value(); }

private:
    std::optional<double> previous_;  // time of the last fix taken
    PointFiles::GPSPoint point_;
};

// The list row of a file.
struct TextSummary {
    bool read = false;  // the file could be read
    int runs = 0;       // "$s" lines
    QString date;       // of the first "$G" line ("" when none)
    QString start;      // "hh:mm" of the first fix, when that line gave a time
    QString end;        // "hh:mm" of the last fix whose time was taken
};
TextSummary SummariseText(const QByteArray& text);
TextSummary SummariseText(QIODevice& in);  // read = false when a read failed
TextSummary ReadTextSummary(const QString& path);

// The points of a text file, each with its run (number of "$s" lines before
// it), its node (number of "$XA" lines since the last "$s"), Quality and
// SatsUsed -1 and HDOP -1.0. Fix lines before the first "$s" belong to no
// run and give no point (a point file's data ends at a point of run 0).
// False when the file holds more runs or node marks than a record can
// number, or (a device) when a read failed.
[[nodiscard]] bool ConvertText(const QByteArray& text, std::vector<PointFiles::GPSPoint>& points);
[[nodiscard]] bool ConvertText(QIODevice& in, std::vector<PointFiles::GPSPoint>& points);

// Whether an existing point file is one this conversion wrote (version
// 2.1.0, marker "XX", an empty header): such a file is replaced without a
// question; any other file is a logger's own and is only replaced when the
// user agrees.
bool IsConvertedFile(const QString& path);

enum class ConvertStatus {
    Ok,
    TextUnreadable,  // missing, a folder, unreadable or too large
    TooManyRuns,     // more runs or node marks than a record can number
    NoPoints,        // no fix of a run (a text of other lines, or no text at all)
    WriteFailed,     // the point file could not be written (the old one stays)
};
// Plain words for a conversion's status, naming the file at fault (empty
// for Ok).
QString ConvertStatusText(ConvertStatus status, const QString& txtPath, const QString& gdfPath);
// Converts txtPath into gdfPath (replaced whole, atomically), with `today`
// as the file date. Nothing is written unless the text was read whole and
// gave at least one point.
[[nodiscard]] ConvertStatus ConvertTextToGdf(const QString& txtPath, const QString& gdfPath,
                                             double today);

}  // namespace CalveroText
