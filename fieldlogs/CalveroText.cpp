#include "fieldlogs/CalveroText.h"

#include "platform/RecordCodec.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace CalveroText {

using PointFiles::GPSPoint;

namespace {

constexpr int kFixLineLength = 46;  // 44 characters, CR, LF
constexpr double kFpsToMph = 3600.0 / 5280.0;

// Characters at 1-based position `pos`, `len` of them (fewer at the end).
QByteArray Field(const QByteArray& line, int pos, int len) { return line.mid(pos - 1, len); }

// A decimal number with blanks around it: optional sign, digits, an optional
// fraction; at least one digit.
bool DecimalField(const QByteArray& raw, double& value) {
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

bool ReadText(const QString& path, QByteArray& text) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kLargestTextFile) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    text = file.readAll();
    return file.error() == QFileDevice::NoError;
}

}  // namespace

std::vector<QByteArray> SplitLines(const QByteArray& text) {
    std::vector<QByteArray> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype lf = text.indexOf('\n', from);
        const qsizetype end = lf < 0 ? text.size() : lf + 1;
        lines.push_back(text.mid(from, end - from));
        from = end;
    }
    return lines;
}

QString GetLineDate(const QByteArray& line) {
    const QByteArray d = Field(line, 4, 6);
    return QString::fromLatin1(d.mid(0, 2)) + QLatin1Char('/') + QString::fromLatin1(d.mid(2, 2)) +
           QLatin1Char('/') + QString::fromLatin1(d.mid(4, 2));
}

bool FixParser::ParseFixLine(const QByteArray& line) {
    if (line.size() != kFixLineLength) return false;
    int h = 0, m = 0, s = 0;
    if (!TimePart(Field(line, 11, 2), 23, h) || !TimePart(Field(line, 13, 2), 59, m) ||
        !TimePart(Field(line, 15, 2), 59, s))
        return false;
    const double time = RecordCodec::TimeSerial(h, m, s);
    if (previous_ && *previous_ == time) return false;  // the same second again
    previous_ = time;
    point_.DateTime = time;

    double lat = 0, lon = 0, speed = 0;
    if (!DecimalField(Field(line, 19, 8), lat) || !DecimalField(Field(line, 29, 8), lon) ||
        !DecimalField(Field(line, 39, 6), speed))
        return false;
    point_.Latitude = lat;
    point_.Longitude = lon;
    point_.Speed = static_cast<float>(static_cast<double>(static_cast<float>(speed)) * kFpsToMph);
    return true;
}

TextSummary SummariseText(const QByteArray& text) {
    TextSummary sum;
    sum.read = true;
    FixParser parser;
    bool firstSeen = false;
    auto hhmm = [](double t) {
        const int secs = RecordCodec::DaysToSecondsOfDay(t);
        return QString::asprintf("%02d:%02d", secs / 3600, secs / 60 % 60);
    };
    for (const QByteArray& line : SplitLines(text)) {
        if (StartsWith(line, "$s")) {
            if (sum.runs < kMaxCount) ++sum.runs;
        } else if (StartsWith(line, "$G")) {
            const bool hadTime = parser.HasTime();
            const double before = parser.Point().DateTime;
            parser.ParseFixLine(line);
            const bool tookTime = parser.HasTime() && (!hadTime || parser.Point().DateTime != before);
            if (!firstSeen) {
                sum.date = GetLineDate(line);
                if (tookTime) sum.start = hhmm(parser.Point().DateTime);
                firstSeen = true;
            }
        }
    }
    if (parser.HasTime()) sum.end = hhmm(parser.Point().DateTime);
    return sum;
}

TextSummary ReadTextSummary(const QString& path) {
    QByteArray text;
    if (!ReadText(path, text)) return TextSummary{};
    return SummariseText(text);
}

bool ConvertText(const QByteArray& text, std::vector<GPSPoint>& points) {
    std::vector<GPSPoint> out;
    FixParser parser;
    int run = 0, node = 0;
    for (const QByteArray& line : SplitLines(text)) {
        if (StartsWith(line, "$XA")) {
            if (++node > kMaxCount) return false;
        } else if (StartsWith(line, "$s")) {
            node = 0;
            if (++run > kMaxCount) return false;
        } else if (StartsWith(line, "$G")) {
            if (!parser.ParseFixLine(line)) continue;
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
    points = std::move(out);
    return true;
}

bool IsConvertedFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(PointFiles::kDataOffset);
    if (head.size() != PointFiles::kDataOffset) return false;
    PointFiles::PointFilePrefix prefix;
    prefix.Read(reinterpret_cast<const unsigned char*>(head.constData()));
    if (prefix.MajorVersion != 2 || prefix.MinorVersion != 1 || prefix.Revision != 0 ||
        prefix.Marker[0] != 'X' || prefix.Marker[1] != 'X')
        return false;
    for (int i = PointFiles::kPrefixSize; i < PointFiles::kDataOffset; ++i)
        if (head[i] != 0) return false;
    return true;
}

ConvertStatus ConvertTextToGdf(const QString& txtPath, const QString& gdfPath, double today) {
    QByteArray text;
    if (!ReadText(txtPath, text)) return ConvertStatus::TextUnreadable;
    std::vector<GPSPoint> points;
    if (!ConvertText(text, points)) return ConvertStatus::TooManyRuns;
    if (!PointFiles::WriteConvertedGpsFile(gdfPath, today, points)) return ConvertStatus::WriteFailed;
    return ConvertStatus::Ok;
}

}  // namespace CalveroText
