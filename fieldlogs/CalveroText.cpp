/*
 * Turns a GPS text stream into GPS points or into a one-row summary, one pass per file. LineReader
 * hands out each line's first kKeptLineBytes and its full length. FixParser accepts only
 * full-width fix lines and drops a fix whose time repeats the one before. ConvertLines numbers
 * runs and nodes on the points it keeps, while SummariseText counts runs and records the date and
 * the first and last times. The parser remembers the last time taken, so each pass gets a new
 * parser. ConvertTextToGdf opens the file under a size limit and writes a point file only from a
 * whole, successful conversion with at least one point.
 */
#include "fieldlogs/CalveroText.h"

#include "platform/RecordCodec.h"
#include "workspace/ListTexts.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CalveroText {

using PointFiles::GPSPoint;

namespace {

constexpr int kFixLineLength = 46;  // 44 characters, CR, LF
// 3600 / 5280 ≈ 0.6818, so 44 ft/s becomes 30 mph.
constexpr double kFpsToMph = 3600.0 / 5280.0;

// Characters at 1-based position `pos`, `len` of them (fewer at the end).
QByteArray Field(const QByteArray& line, int pos, int len) { return line.mid(pos - 1, len); }

// A decimal number with blanks around it: optional sign, digits, an optional
// fraction; at least one digit.
bool DecimalField(const QByteArray& raw, double& value) {
    // " -122.500" passes: a sign, three digits, a point, three digits. "1e5" fails because the
    // scan stops at 'e' short of the end, and "." fails with no digit.
    const QByteArray t = raw.trimmed();
    int i = 0, digits = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    if (digits == 0 || i != t.size()) return false;
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// One or two digits (blanks around allowed) up to `highest`.
bool TimePart(const QByteArray& raw, int highest, int& value) {
    // "7 " gives 7, "60" fails as minutes (highest 59), and blank or three-character fields fail.
    const QByteArray t = raw.trimmed();
    if (t.isEmpty() || t.size() > 2) return false;
    value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= highest;
}

bool StartsWith(const QByteArray& line, const char* kind) { return line.startsWith(kind); }

// Opens a text file for reading; false for anything but a readable file of
// at most kLargestTextFile bytes.
bool OpenText(const QString& path, QFile& file) {
    const QFileInfo info(path);
    // A folder, a missing path or a file over kLargestTextFile fails before any byte is read.
    if (!info.isFile() || info.size() > kLargestTextFile) return false;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
}

enum class Converted { Ok, TooMany, ReadFailed };

// Points collect in a local vector and replace `points` only on success, so after TooMany or
// ReadFailed the caller's vector is unchanged.
Converted ConvertLines(QIODevice& in, std::vector<GPSPoint>& points) {
    std::vector<GPSPoint> out;
    FixParser parser;
    LineReader lines(in);
    QByteArray line;
    qint64 length = 0;
    int run = 0, node = 0;
    while (lines.Next(line, length)) {
        if (StartsWith(line, "$XA")) {
            // Node marks count within the current run; each "$s" resets the count to zero.
            if (++node > kMaxCount) return Converted::TooMany;
        } else if (StartsWith(line, "$s")) {
            node = 0;
            if (++run > kMaxCount) return Converted::TooMany;
        } else if (StartsWith(line, "$G")) {
            // Before the first run marker a fix belongs to no run: it is not
            // read at all, so it cannot make the run's first fix a repeat.
            if (run == 0 || !parser.ParseFixLine(line, length)) continue;
            // The parser fills only time, coordinates and speed. The fields below, which the text
            // does not carry, get fixed values.
            GPSPoint p = parser.Point();
            p.Run = static_cast<std::int16_t>(run);
            p.Node = static_cast<std::int16_t>(node);
            p.Quality = -1;
            p.SatsUsed = -1;
            p.HDOP = -1.0f;
            p.Heading = 0;
            p.DelayNo = 0;
            p.DirCode = 0;
            out.push_back(p);
        }
    }
    // Next returns false both at the end and on a failed read, so failure is only known here.
    if (lines.Failed()) return Converted::ReadFailed;
    points = std::move(out);
    return Converted::Ok;
}

}  // namespace

// A 64 KiB buffer left uninitialised; only bytes from pos_ to end_ are ever read.
LineReader::LineReader(QIODevice& in) : in_(in), buffer_(64 * 1024, Qt::Uninitialized) {}

bool LineReader::Next(QByteArray& head, qint64& length) {
    head.clear();
    length = 0;
    // After a failed read every later call returns false.
    if (failed_) return false;
    for (;;) {
        // Refills the buffer once all of it has been consumed.
        if (pos_ == end_) {
            pos_ = 0;
            end_ = in_.read(buffer_.data(), buffer_.size());
            if (end_ < 0) {
                end_ = 0;
                failed_ = true;
                return false;
            }
            // A final line without a line feed is returned once. For text "abc" the first call
            // returns "abc" with length 3, and the next call reads 0 bytes with length 0 and
            // returns false.
            if (end_ == 0) return length > 0;  // the last line may lack its line feed
        }
        const char* start = buffer_.constData() + pos_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', std::size_t(end_ - pos_)));
        // n counts the line feed when one is found, otherwise the rest of the buffer. A line that
        // spans refills keeps looping and adds to length.
        const qint64 n = lf ? (lf - start) + 1 : end_ - pos_;
        // Head never grows past kKeptLineBytes: a 16 MB line keeps 46 bytes while length counts
        // all of it.
        if (head.size() < kKeptLineBytes)
            head.append(start, qsizetype(std::min<qint64>(n, kKeptLineBytes - head.size())));
        length += n;
        pos_ += n;
        if (lf) return true;
    }
}

QString GetLineDate(const QByteArray& line) {
    // For "$G 061508 …" characters 4 to 9 are "061508", giving "06/15/08". A shorter line gives
    // shorter or empty pairs.
    const QByteArray d = Field(line, 4, 6);
    return QString::fromLatin1(d.mid(0, 2)) + QLatin1Char('/') + QString::fromLatin1(d.mid(2, 2)) +
           QLatin1Char('/') + QString::fromLatin1(d.mid(4, 2));
}

bool FixParser::ParseFixLine(const QByteArray& head, qint64 length) {
    // 44 characters, then CR LF or a line feed alone.
    const bool crlf = length == kFixLineLength && head.size() == kFixLineLength &&
                      head[kFixLineLength - 2] == '\r' && head[kFixLineLength - 1] == '\n';
    const bool lf = length == kFixLineLength - 1 && head.size() == kFixLineLength - 1 &&
                    head[kFixLineLength - 2] == '\n' && head[kFixLineLength - 3] != '\r';
    if (!crlf && !lf) return false;
    const QByteArray& line = head;
    int h = 0, m = 0, s = 0;
    // In "$G 061508 080000 …" columns 11 to 16 are "080000": hour 8, minute 0, second 0.
    if (!TimePart(Field(line, 11, 2), 23, h) || !TimePart(Field(line, 13, 2), 59, m) ||
        !TimePart(Field(line, 15, 2), 59, s))
        return false;
    const double time = RecordCodec::TimeSerial(h, m, s);
    // previous_ is set before the coordinates are checked, so a line with a bad latitude still
    // makes its time the last one taken.
    if (previous_ && *previous_ == time) return false;  // the same second again
    previous_ = time;
    point_.DateTime = time;

    double lat = 0, lon = 0, speed = 0;
    // In "$G 061508 080000  45.50000  -122.500    44.0" columns 19 to 26 are "45.50000", 29 to 36
    // are "-122.500", and 39 to 44 are "  44.0".
    if (!DecimalField(Field(line, 19, 8), lat) || !DecimalField(Field(line, 29, 8), lon) ||
        !DecimalField(Field(line, 39, 6), speed))
        return false;
    point_.Latitude = lat;
    point_.Longitude = lon;
    // The speed is rounded to float before the conversion, and the result is stored as float: 44.0
    // ft/s gives 30.0 mph.
    point_.Speed = static_cast<float>(static_cast<double>(static_cast<float>(speed)) * kFpsToMph);
    return true;
}

TextSummary SummariseText(QIODevice& in) {
    TextSummary sum;
    FixParser parser;
    bool firstSeen = false;
    LineReader lines(in);
    QByteArray line;
    qint64 length = 0;
    while (lines.Next(line, length)) {
        if (StartsWith(line, "$s")) {
            // Runs are capped at kMaxCount here; only conversion fails on too many runs.
            if (sum.runs < kMaxCount) ++sum.runs;
        } else if (StartsWith(line, "$G")) {
            // A new time was taken when the parser had none before or its time changed. A repeated
            // time is rejected before DateTime is assigned, so it never counts.
            const bool hadTime = parser.HasTime();
            const double before = parser.Point().DateTime;
            parser.ParseFixLine(line, length);
            const bool tookTime = parser.HasTime() && (!hadTime || parser.Point().DateTime != before);
            // Date and start come from the first "$G" line only. If that line gives no time, start
            // stays empty, as with a 16 MB line without line ends, whose length fails the fix
            // check.
            if (!firstSeen) {
                sum.date = GetLineDate(line);
                if (tookTime) sum.start = ListTexts::HourMinuteText(parser.Point().DateTime);
                firstSeen = true;
            }
        }
    }
    // A failed read discards everything counted, leaving read false.
    if (lines.Failed()) return TextSummary{};
    sum.read = true;
    // End is the last time taken, even from a line whose coordinates then failed.
    if (parser.HasTime()) sum.end = ListTexts::HourMinuteText(parser.Point().DateTime);
    return sum;
}

TextSummary SummariseText(const QByteArray& text) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return SummariseText(buffer);
}

TextSummary ReadTextSummary(const QString& path) {
    QFile file;
    if (!OpenText(path, file)) return TextSummary{};
    return SummariseText(file);
}

bool ConvertText(QIODevice& in, std::vector<GPSPoint>& points) {
    return ConvertLines(in, points) == Converted::Ok;
}

bool ConvertText(const QByteArray& text, std::vector<GPSPoint>& points) {
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return ConvertText(buffer, points);
}

bool IsConvertedFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A file shorter than kDataOffset cannot be one written by conversion.
    const QByteArray head = file.read(PointFiles::kDataOffset);
    if (head.size() != PointFiles::kDataOffset) return false;
    PointFiles::PointFilePrefix prefix;
    prefix.Read(reinterpret_cast<const unsigned char*>(head.constData()));
    if (prefix.MajorVersion != 2 || prefix.MinorVersion != 1 || prefix.Revision != 0 ||
        prefix.Marker[0] != 'X' || prefix.Marker[1] != 'X')
        return false;
    // Every byte between the prefix and the data offset must be zero.
    for (int i = PointFiles::kPrefixSize; i < PointFiles::kDataOffset; ++i)
        if (head[i] != 0) return false;
    return true;
}

QString ConvertStatusText(ConvertStatus status, const QString& txtPath, const QString& gdfPath) {
    switch (status) {
    case ConvertStatus::Ok: return QString();
    case ConvertStatus::TextUnreadable:
        return QStringLiteral("The GPS text file %1 could not be read. Nothing was converted.")
            .arg(txtPath);
    case ConvertStatus::TooManyRuns:
        return QStringLiteral("The GPS text file %1 holds more than 32767 runs, or more than "
                              "32767 node marks in one run. Nothing was converted.")
            .arg(txtPath);
    case ConvertStatus::NoPoints:
        return QStringLiteral("The GPS text file %1 holds no points. Nothing was converted.")
            .arg(txtPath);
    case ConvertStatus::WriteFailed:
        return QStringLiteral("The point file %1 could not be written. Nothing was converted.")
            .arg(gdfPath);
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

ConvertStatus ConvertTextToGdf(const QString& txtPath, const QString& gdfPath, double today) {
    QFile file;
    if (!OpenText(txtPath, file)) return ConvertStatus::TextUnreadable;
    std::vector<GPSPoint> points;
    // A failed read maps to TextUnreadable, the same status as a file that could not be opened.
    switch (ConvertLines(file, points)) {
    case Converted::Ok: break;
    case Converted::TooMany: return ConvertStatus::TooManyRuns;
    case Converted::ReadFailed: return ConvertStatus::TextUnreadable;
    }
    file.close();
    // A text with no "$s", or with no usable fix after one, ends here without touching gdfPath.
    if (points.empty()) return ConvertStatus::NoPoints;
    if (!PointFiles::WriteConvertedGpsFile(gdfPath, today, points)) return ConvertStatus::WriteFailed;
    return ConvertStatus::Ok;
}

}  // namespace CalveroText
