/*
 * Reads and writes the binary point files of the GPS, OBD-II and combined GPS/OBD-II loggers: a
 * prefix and header filling the first kDataOffset bytes, then fixed-size records. Each record type
 * reads and writes its fields at fixed byte offsets through RecordCodec's Get/Put helpers. Reading
 * runs through RecordReader, which counts records from the real file size, converts version-1 GPS
 * and OBD-II records into the current layout and either gathers every point or hands them to a
 * StretchReader kStretchRecords at a time. Writing normalises missing values, builds the whole
 * byte image with BuildEach, then replaces the file atomically or queues it in a SaveBatch.
 */
#include "fieldlogs/PointFiles.h"
#include "platform/FilePaths.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace RecordCodec;

namespace PointFiles {

// The test is on the lower-cased ending, so a full path or a bare ".GD2" both work; on no match,
// kind is left untouched.
bool KindFromExtension(const QString& pathOrExtension, PointFileKind& kind) {
    const QString s = pathOrExtension.toLower();
    auto ends = [&](const char* ext) { return s.endsWith(QLatin1String(ext)); };
    if (ends(".gd2") || ends(".gdf")) kind = PointFileKind::GPS;
    else if (ends(".od2") || ends(".odf")) kind = PointFileKind::OBD;
    else if (ends(".ddf")) kind = PointFileKind::GPSOBD;
    else return false;
    return true;
}

// ---- records -------------------------------------------------------------

void PointFilePrefix::Read(const unsigned char* p) {
    // Three 16-bit version words, the 8-byte date at offset 6, and the marker from offset 14.
    MajorVersion = GetI16(p + 0);
    MinorVersion = GetI16(p + 2);
    Revision = GetI16(p + 4);
    DataDate = GetF64(p + 6);
    ReadRaw(Marker, p + 14);
}
void PointFilePrefix::Write(unsigned char* p) const {
    PutI16(p + 0, MajorVersion);
    PutI16(p + 2, MinorVersion);
    PutI16(p + 4, Revision);
    PutF64(p + 6, DataDate);
    WriteRaw(Marker, p + 14);
}

// Heading at offset 8 moves the date and coordinates 4 bytes later than in the version-1 layout.
void GPSPoint::Read(const unsigned char* p) {
    Run = GetI16(p + 0);
    Quality = GetI16(p + 2);
    Speed = GetF32(p + 4);
    Heading = GetF32(p + 8);
    DateTime = GetF64(p + 12);
    Latitude = GetF64(p + 20);
    Longitude = GetF64(p + 28);
    SatsUsed = GetI16(p + 36);
    HDOP = GetF32(p + 38);
    Node = GetI16(p + 42);
    DelayNo = GetI16(p + 44);
    DirCode = GetI16(p + 46);
}
void GPSPoint::Write(unsigned char* p) const {
    PutI16(p + 0, Run);
    PutI16(p + 2, Quality);
    PutF32(p + 4, Speed);
    PutF32(p + 8, Heading);
    PutF64(p + 12, DateTime);
    PutF64(p + 20, Latitude);
    PutF64(p + 28, Longitude);
    PutI16(p + 36, SatsUsed);
    PutF32(p + 38, HDOP);
    PutI16(p + 42, Node);
    PutI16(p + 44, DelayNo);
    PutI16(p + 46, DirCode);
}

// Version 1 has no Heading, DelayNo or DirCode, and its coordinates are NMEA values that
// ConvertV1Point turns into degrees.
void GPSPointV1::Read(const unsigned char* p) {
    Run = GetI16(p + 0);
    Quality = GetI16(p + 2);
    Speed = GetF32(p + 4);
    DateTime = GetF64(p + 8);
    Latitude = GetF64(p + 16);
    Longitude = GetF64(p + 24);
    SatsUsed = GetI16(p + 32);
    HDOP = GetF32(p + 34);
    Node = GetI16(p + 38);
    Reserved1 = GetI16(p + 40);
    ReadRaw(Reserved2, p + 42);
}
void GPSPointV1::Write(unsigned char* p) const {
    PutI16(p + 0, Run);
    PutI16(p + 2, Quality);
    PutF32(p + 4, Speed);
    PutF64(p + 8, DateTime);
    PutF64(p + 16, Latitude);
    PutF64(p + 24, Longitude);
    PutI16(p + 32, SatsUsed);
    PutF32(p + 34, HDOP);
    PutI16(p + 38, Node);
    PutI16(p + 40, Reserved1);
    WriteRaw(Reserved2, p + 42);
}

void OBDPoint::Read(const unsigned char* p) {
    Run = GetI16(p + 0);
    Speed = GetF32(p + 2);
    DateTime = GetF64(p + 6);
    Node = GetI16(p + 14);
    DelayNo = GetI16(p + 16);
    DirCode = GetI16(p + 18);
}
void OBDPoint::Write(unsigned char* p) const {
    PutI16(p + 0, Run);
    PutF32(p + 2, Speed);
    PutF64(p + 6, DateTime);
    PutI16(p + 14, Node);
    PutI16(p + 16, DelayNo);
    PutI16(p + 18, DirCode);
    // The unused tail of the record is zeroed, so every byte written is defined even when the
    // buffer was not zero-filled.
    std::memset(p + 20, 0, 28);
}

void OBDPointV1::Read(const unsigned char* p) {
    Run = GetI16(p + 0);
    Speed = GetF32(p + 2);
    DateTime = GetF64(p + 6);
    Node = GetI16(p + 14);
    // The reserved bytes are kept raw and written back unchanged.
    ReadRaw(Reserved, p + 16);
}
void OBDPointV1::Write(unsigned char* p) const {
    PutI16(p + 0, Run);
    PutF32(p + 2, Speed);
    PutF64(p + 6, DateTime);
    PutI16(p + 14, Node);
    WriteRaw(Reserved, p + 16);
}

void GPSOBDPoint::Read(const unsigned char* p) {
    Run = GetI16(p + 0);
    Quality = GetI16(p + 2);
    GPSSpeed = GetF32(p + 4);
    OBDSpeed = GetF32(p + 8);
    Time = GetF64(p + 12);
    Latitude = GetF64(p + 20);
    Longitude = GetF64(p + 28);
    SatsUsed = GetI16(p + 36);
    HDOP = GetF32(p + 38);
    Node = GetI16(p + 42);
}
void GPSOBDPoint::Write(unsigned char* p) const {
    PutI16(p + 0, Run);
    PutI16(p + 2, Quality);
    PutF32(p + 4, GPSSpeed);
    PutF32(p + 8, OBDSpeed);
    PutF64(p + 12, Time);
    PutF64(p + 20, Latitude);
    PutF64(p + 28, Longitude);
    PutI16(p + 36, SatsUsed);
    PutF32(p + 38, HDOP);
    PutI16(p + 42, Node);
    // The four bytes after Node are zeroed.
    std::memset(p + 44, 0, 4);
}

// ---- coordinates ---------------------------------------------------------

QString NmeaText(double v) {
    // NaN and infinities become "0.0".
    if (!std::isfinite(v)) return QStringLiteral("0.0");
    const bool negative = v < 0;
    const double a = std::fabs(v);
    unsigned long long scaled = 0;  // the value x 10^4, rounded
    // From 1e14 up, the value times 10^4 could overflow the integer, so printf is used with
    // trailing zeros trimmed down to one decimal: 1e14 gives "100000000000000.0".
    if (a >= 1e14) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.4f", a);
        QString s = QString::fromLatin1(buf);
        while (s.endsWith(QLatin1Char('0')) && !s.endsWith(QLatin1String(".0"))) s.chop(1);
        return negative ? QLatin1Char('-') + s : s;
    }
    if (a > 0) {
        // The value as 15 significant decimal digits, as the number is shown
        // in text, then rounded to four decimals with halves away from zero.
        char buf[64];
        // Example: 4807.038 prints as "4.80703800000000e+03"; digits = 480703800000000, exponent
        // 3, shift -7, so scaled = 48070380 with remainder 0, giving whole 4807 and fraction
        // "038": "4807.038".
        std::snprintf(buf, sizeof buf, "%.14e", a);
        unsigned long long digits = 0;
        const char* q = buf;
        for (; *q && *q != 'e'; ++q)
            if (*q >= '0' && *q <= '9') digits = digits * 10 + unsigned(*q - '0');
        const int exponent = *q == 'e' ? std::atoi(q + 1) : 0;
        const int shift = exponent - 10;  // value x 10^4 = digits x 10^shift
        if (shift >= 0) {
            scaled = digits;
            for (int i = 0; i < shift; ++i) scaled *= 10;
        } else if (-shift <= 16) {
            unsigned long long div = 1;
            for (int i = 0; i < -shift; ++i) div *= 10;
            scaled = digits / div;
            // The remainder test rounds halves up, and since a is the magnitude, this is away from
            // zero once the sign is added back.
            if ((digits % div) * 2 >= div) ++scaled;
        }
    }
    const unsigned long long whole = scaled / 10000;
    QString frac = QString::number(scaled % 10000).rightJustified(4, QLatin1Char('0'));
    while (frac.size() > 1 && frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    QString s = QString::number(whole) + QLatin1Char('.') + frac;
    // A negative value that rounds to zero gets no sign.
    if (negative && scaled != 0) s.prepend(QLatin1Char('-'));
    return s;
}

namespace {
// The number at the start of a text in fixed-point form: blanks before it
// skipped, a sign, digits and one decimal point, no exponent; 0 when there
// is none.
double LeadingFixedPointNumber(const QString& s) {
    QByteArray b;
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        b.append(char(s[i++].unicode()));
    bool point = false;
    for (; i < s.size(); ++i) {
        QChar c = s[i];
        // Only ASCII digits count; a second point or any other character ends the number.
        if (c.isDigit() && c.unicode() < 128) b.append(char(c.unicode()));
        else if (c == QLatin1Char('.') && !point) {
            point = true;
            b.append('.');
        } else break;
    }
    bool ok = false;
    // An empty text or a lone sign fails to convert and yields 0.
    double v = b.toDouble(&ok);
    return ok ? v : 0.0;
}
}  // namespace

// -1 is passed through as it stands. The text is read as ddmm.mmmm: 4807.038 gives 48 + 7.038 / 60
// = 48.1173.
double NmeaLatToDegrees(double v) {
    if (v == -1.0) return -1.0;
    const QString s = NmeaText(v);
    const double degrees = LeadingFixedPointNumber(s.left(2));
    const double minutes = LeadingFixedPointNumber(s.mid(2, 7));
    return degrees + minutes / 60.0;
}

// Three degree digits are taken when the value is 10000 or more (100 degrees or more). The result
// is always negative: 12311.5 gives -(123 + 11.5 / 60) = -123.1917.
double NmeaLonToDegrees(double v) {
    if (v == -1.0) return -1.0;
    if (v < 0) v = -v;
    const QString s = NmeaText(v);
    double degrees, minutes;
    if (v / 100.0 >= 100.0) {
        degrees = LeadingFixedPointNumber(s.left(3));
        minutes = LeadingFixedPointNumber(s.mid(3, 8));
    } else {
        degrees = LeadingFixedPointNumber(s.left(2));
        minutes = LeadingFixedPointNumber(s.mid(2, 7));
    }
    return -(degrees + minutes / 60.0);
}

// Only values above 1 are flipped, so -1, values already negative and values up to 1 stay as they
// are: 123.19 gives -123.19.
double ApplyLongitudeSign(double longitude) {
    return longitude > 1.0 ? longitude * -1.0 : longitude;
}

// Major versions 0 and 1 both use the version-1 layouts.
bool IsVersion1(std::int16_t majorVersion) {
    return majorVersion == 0 || majorVersion == 1;
}

GPSPoint ConvertV1Point(const GPSPointV1& r) {
    GPSPoint p;
    p.Run = r.Run;
    p.Quality = r.Quality;
    p.Speed = r.Speed;
    p.DateTime = r.DateTime;
    p.SatsUsed = r.SatsUsed;
    p.HDOP = r.HDOP;
    p.Node = r.Node;
    p.Latitude = NmeaLatToDegrees(r.Latitude);
    p.Longitude = NmeaLonToDegrees(r.Longitude);
    // Fields the version-1 record lacks are set to -1.
    p.Heading = -1;
    p.DelayNo = -1;
    p.DirCode = -1;
    return p;
}

OBDPoint ConvertV1ObdRecord(const OBDPointV1& r) {
    OBDPoint p;
    p.Run = r.Run;
    p.Speed = r.Speed;
    p.DateTime = r.DateTime;
    p.Node = r.Node;
    p.DelayNo = -1;
    p.DirCode = -1;
    return p;
}

// ---- reading ---------------------------------------------------------

std::size_t PointFile::PointCount() const {
    switch (kind) {
    case PointFileKind::GPS: return gps.size();
    case PointFileKind::OBD: return obd.size();
    case PointFileKind::GPSOBD: return gpsobd.size();
    }
    return 0;
}

namespace {

// Reading a file's points, a stretch of records at a time.
class RecordReader {
public:
    RecordReader(PointFileKind kind, qint64 size, ReadMode mode, const StretchReader& stretch)
        : mode_(mode), stretch_(stretch) {
        f_.kind = kind;
        // The count comes from the real size, never from the file's own words.
        records_ = (size - kDataOffset) / kRecordSize;
        f_.trailingBytes = int((size - kDataOffset) % kRecordSize);
    }
    qint64 records() const { return records_; }

    // The prefix and header: the first kDataOffset bytes.
    void Start(const unsigned char* p) {
        f_.prefix.Read(p);
        ReadRaw(f_.header, p + kPrefixSize);
        // Combined files always use one layout, whatever their version says.
        f_.version1 = f_.kind != PointFileKind::GPSOBD && IsVersion1(f_.prefix.MajorVersion);
    }

    // `count` whole records in a row. False once the data has ended.
    bool Take(const unsigned char* r, qint64 count) {
        bool more = true;
        for (qint64 i = 0; i < count; ++i, r += kRecordSize) {
            // Run lies at offset 0 in every layout; 0 ends the data.
            if (mode_ == ReadMode::StopAtRunZero && GetI16(r) == 0) {
                more = false;
                break;
            }
            Add(r);
        }
        // The callback runs after every Take, including one cut short by a zero Run. Clearing
        // afterwards leaves a streamed File with only its prefix, header, kind and trailingBytes.
        if (stretch_) {
            // The stretch's points go to the caller, who takes them.
            stretch_(f_);
            f_.gps.clear();
            f_.obd.clear();
            f_.gpsobd.clear();
        }
        return more;
    }

    PointFile& File() { return f_; }

private:
    // Room for the points read at once: the whole file, or one stretch of
    // the reads that hand each stretch over.
    std::size_t Room() const {
        // Capped at kStretchRecords when streaming, so a large file reserves no more than one
        // stretch.
        return std::size_t(stretch_ ? std::min<qint64>(records_, kStretchRecords) : records_);
    }

    void Add(const unsigned char* r) {
        switch (f_.kind) {
        case PointFileKind::GPS: {
            GPSPoint g;
            if (f_.version1) {
                GPSPointV1 v1;
                v1.Read(r);
                g = ConvertV1Point(v1);
            } else {
                g.Read(r);
            }
            // Applied after conversion, so version-1 longitudes already made negative are left
            // alone.
            g.Longitude = ApplyLongitudeSign(g.Longitude);
            // The reserve happens on the first point after each clear, so each stretch reserves
            // once.
            if (f_.gps.empty()) f_.gps.reserve(Room());
            f_.gps.push_back(g);
            break;
        }
        case PointFileKind::OBD: {
            OBDPoint o;
            if (f_.version1) {
                OBDPointV1 v1;
                v1.Read(r);
                o = ConvertV1ObdRecord(v1);
            } else {
                o.Read(r);
            }
            if (f_.obd.empty()) f_.obd.reserve(Room());
            f_.obd.push_back(o);
            break;
        }
        case PointFileKind::GPSOBD: {
            GPSOBDPoint c;
            c.Read(r);
            if (f_.gpsobd.empty()) f_.gpsobd.reserve(Room());
            f_.gpsobd.push_back(c);
            break;
        }
        }
    }

    PointFile f_;
    ReadMode mode_;
    // Only a reference is held, so the reader must not outlive the StretchReader; both callers
    // build it inside the function that received it.
    const StretchReader& stretch_;
    qint64 records_ = 0;
};

}  // namespace

ReadStatus ParsePointFile(const QByteArray& bytes, PointFileKind kind, PointFile& out,
                          ReadMode mode, const StretchReader& stretch) {
    const qint64 size = bytes.size();
    // Too short: nothing is read and out is left as it was.
    if (size < kMinPointFileSize) return ReadStatus::TooShort;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    RecordReader reader(kind, size, mode, stretch);
    reader.Start(p);
    // Stretches have the same boundaries as in ReadPointFile, so a callback sees the same chunks
    // from either entry.
    for (qint64 at = 0; at < reader.records(); at += kStretchRecords) {
        const qint64 n = std::min(reader.records() - at, kStretchRecords);
        if (!reader.Take(p + kDataOffset + at * kRecordSize, n)) break;
    }
    // out is assigned only once reading has finished.
    out = std::move(reader.File());
    return ReadStatus::Ok;
}

ReadStatus ReadPointFile(const QString& path, PointFileKind kind, PointFile& out,
                         ReadMode mode, const StretchReader& stretch) {
    QFileInfo info(path);
    if (!info.exists()) return ReadStatus::NotFound;
    if (!info.isFile()) return ReadStatus::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return ReadStatus::Unreadable;
    const qint64 size = file.size();
    if (size < kMinPointFileSize) return ReadStatus::TooShort;
    // The records are read a stretch at a time into one small buffer: a
    // day's file is never held whole beside its points.
    constexpr qint64 kStretch = kStretchRecords;
    std::vector<unsigned char> buffer(std::size_t(kStretch * kRecordSize));
    // QFile::read may return fewer bytes than asked; the loop continues until n bytes are in, and
    // a return of 0 or -1 (end or error) gives false.
    auto readExactly = [&](qint64 n) {
        qint64 got = 0;
        while (got < n) {
            const qint64 r = file.read(reinterpret_cast<char*>(buffer.data()) + got, n - got);
            if (r <= 0) return false;
            got += r;
        }
        return true;
    };
    RecordReader reader(kind, size, mode, stretch);
    if (!readExactly(kDataOffset)) return ReadStatus::Unreadable;
    reader.Start(buffer.data());
    for (qint64 left = reader.records(); left > 0;) {
        const qint64 n = std::min(left, kStretch);
        // A file that shrinks after its size was taken ends here with Unreadable.
        if (!readExactly(n * kRecordSize)) return ReadStatus::Unreadable;
        if (!reader.Take(buffer.data(), n)) break;
        left -= n;
    }
    out = std::move(reader.File());
    return ReadStatus::Ok;
}

QString ReadStatusText(ReadStatus status, const QString& path) {
    switch (status) {
    case ReadStatus::Ok: return QString();
    case ReadStatus::NotFound: return QStringLiteral("The point file %1 does not exist.").arg(path);
    case ReadStatus::Unreadable:
        return QStringLiteral("The point file %1 could not be read.").arg(path);
    case ReadStatus::TooShort:
        return QStringLiteral("The point file %1 holds no points (it is shorter than 320 bytes).")
            .arg(path);
    }
    return QString();
}

// ---- writing ---------------------------------------------------------

namespace {
PointFilePrefix WrittenPrefix(std::int16_t major, std::int16_t minor, std::int16_t revision,
                              double dataDate) {
    PointFilePrefix p;
    p.MajorVersion = major;
    p.MinorVersion = minor;
    p.Revision = revision;
    p.DataDate = dataDate;
    // Every written prefix carries the marker 'X','X', even when the versions and date are copied
    // from a file as read.
    p.Marker = {'X', 'X'};
    return p;
}

// NaN becomes -1, the value used for a missing number.
float MissingIfNaN(float v) { return std::isnan(v) ? -1.0f : v; }
double MissingIfNaN(double v) { return std::isnan(v) ? -1.0 : v; }
// A delay number of zero or below becomes -1.
std::int16_t DelayOrNone(std::int16_t d) { return d <= 0 ? std::int16_t(-1) : d; }
// Direction codes outside 1 to 4 become 0.
std::int16_t DirOrNone(std::int16_t d) { return (d >= 1 && d <= 4) ? d : std::int16_t(0); }

// The bytes of a file: prefix, header, then each point as `record` gives it.
// A file of `count` records, record i written from record(i), in order.
template <typename Record>
QByteArray BuildEach(const PointFilePrefix& prefix, const PointFileHeader& header, std::size_t count,
                     const Record& record) {
    // The array is zero-filled and sized exactly for count records; the header follows the prefix
    // at kPrefixSize and the records start at kDataOffset.
    QByteArray bytes(qsizetype(kDataOffset) + qsizetype(count) * kRecordSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    prefix.Write(p);
    WriteRaw(header, p + kPrefixSize);
    unsigned char* r = p + kDataOffset;
    for (std::size_t i = 0; i < count; ++i) {
        // record(i) may return a reference or a new normalised point; each is written and then
        // dropped.
        record(i).Write(r);
        r += kRecordSize;
    }
    return bytes;
}

template <typename Point, typename Record>
QByteArray Build(const PointFilePrefix& prefix, const PointFileHeader& header,
                 const std::vector<Point>& points, const Record& record) {
    return BuildEach(prefix, header, points.size(), [&](std::size_t i) { return record(points[i]); });
}

template <typename Point>
QByteArray Build(const PointFilePrefix& prefix, const PointFileHeader& header,
                 const std::vector<Point>& points) {
    // The identity lambda returns a const reference, so points are written without being copied.
    return Build(prefix, header, points, [](const Point& pt) -> const Point& { return pt; });
}

// Each point normalised as it is written (no copy of the points).
template <typename Point>
QByteArray BuildNormalised(const PointFilePrefix& prefix, const PointFileHeader& header,
                           const std::vector<Point>& points) {
    return Build(prefix, header, points, [](const Point& pt) { return NormalisedForWrite(pt); });
}
}  // namespace

double TimeOfDayOnly(double dateTime) {
    if (!std::isfinite(dateTime)) return 0.0;
    // Only the part of a day is kept: the seconds from DaysToSecondsOfDay divided by 86400, so
    // 43200 seconds gives 0.5.
    return DaysToSecondsOfDay(dateTime) / 86400.0;
}

GPSPoint NormalisedForWrite(const GPSPoint& in) {
    GPSPoint p = in;
    // A logged negative speed or heading stays as logged: read again, it
    // must give the same runs (it is no missing value to be filled).
    p.Speed = MissingIfNaN(p.Speed);
    p.Heading = MissingIfNaN(p.Heading);
    p.Latitude = MissingIfNaN(p.Latitude);
    p.Longitude = MissingIfNaN(p.Longitude);
    p.DelayNo = DelayOrNone(p.DelayNo);
    p.DirCode = DirOrNone(p.DirCode);
    return p;
}

OBDPoint NormalisedForWrite(const OBDPoint& in) {
    OBDPoint p = in;
    p.Speed = MissingIfNaN(p.Speed);
    p.DelayNo = DelayOrNone(p.DelayNo);
    p.DirCode = DirOrNone(p.DirCode);
    return p;
}

GPSOBDPoint NormalisedForWrite(const GPSOBDPoint& in) {
    GPSOBDPoint p = in;
    p.GPSSpeed = MissingIfNaN(p.GPSSpeed);
    p.OBDSpeed = MissingIfNaN(p.OBDSpeed);
    p.Latitude = MissingIfNaN(p.Latitude);
    p.Longitude = MissingIfNaN(p.Longitude);
    // Combined files keep only the time of day.
    p.Time = TimeOfDayOnly(p.Time);
    return p;
}

QByteArray BuildGpsFile(const PointFilePrefix& prefix, const PointFileHeader& header,
                        const std::vector<GPSPoint>& points) {
    // The three Build*File functions write points as given, with no normalising, under whatever
    // prefix the caller passes.
    return Build(prefix, header, points);
}
QByteArray BuildObdFile(const PointFilePrefix& prefix, const PointFileHeader& header,
                        const std::vector<OBDPoint>& points) {
    return Build(prefix, header, points);
}
QByteArray BuildGpsObdFile(const PointFilePrefix& prefix, const PointFileHeader& header,
                           const std::vector<GPSOBDPoint>& points) {
    return Build(prefix, header, points);
}

bool ReplaceFile(const QString& path, const QByteArray& bytes, FilePaths::SaveBatch* batch) {
    // With a batch, the bytes are only queued: success means Add accepted them, not that the file
    // was written.
    if (batch) return batch->Add(path, bytes).ok();
    return FilePaths::WriteFileAtomically(path, bytes).ok();
}

namespace {
// A GPS or OBD-II rewrite: version 2.0.0, the given DataDate, "XX", the
// header as loaded, point(i) normalised as record i is written.
template <typename Point>
bool RewriteEach(const QString& path, double dataDate, const PointFileHeader& header,
                 std::size_t count, const std::function<Point(std::size_t)>& point,
                 FilePaths::SaveBatch* batch) {
    // Rewrites always carry version 2.0.0, so a version-1 file read and saved again is stored in
    // the current layout.
    return ReplaceFile(path,
                       BuildEach(WrittenPrefix(2, 0, 0, dataDate), header, count,
                                 [&](std::size_t i) { return NormalisedForWrite(point(i)); }),
                       batch);
}
}  // namespace

bool RewriteGpsPointFile(const QString& path, double dataDate, const PointFileHeader& header,
                         const std::vector<GPSPoint>& points, FilePaths::SaveBatch* batch) {
    // The vector is adapted to the index callback, so both overloads share one path.
    return RewriteEach<GPSPoint>(path, dataDate, header, points.size(),
                                 [&](std::size_t i) { return points[i]; }, batch);
}

bool RewriteGpsPointFile(const QString& path, double dataDate, const PointFileHeader& header,
                         std::size_t count, const std::function<GPSPoint(std::size_t)>& point,
                         FilePaths::SaveBatch* batch) {
    // A callback lets the caller produce each point as it is written, with no full vector held.
    return RewriteEach(path, dataDate, header, count, point, batch);
}

bool RewriteObdPointFile(const QString& path, double dataDate, const PointFileHeader& header,
                         const std::vector<OBDPoint>& points, FilePaths::SaveBatch* batch) {
    return RewriteEach<OBDPoint>(path, dataDate, header, points.size(),
                                 [&](std::size_t i) { return points[i]; }, batch);
}

bool RewriteObdPointFile(const QString& path, double dataDate, const PointFileHeader& header,
                         std::size_t count, const std::function<OBDPoint(std::size_t)>& point,
                         FilePaths::SaveBatch* batch) {
    return RewriteEach(path, dataDate, header, count, point, batch);
}

bool RewriteGpsObdPointFile(const QString& path, const PointFilePrefix& asRead,
                            const PointFileHeader& header,
                            const std::vector<GPSOBDPoint>& points, FilePaths::SaveBatch* batch) {
    // The versions and date are kept as read; only the marker is reset.
    const PointFilePrefix prefix =
        WrittenPrefix(asRead.MajorVersion, asRead.MinorVersion, asRead.Revision, asRead.DataDate);
    return ReplaceFile(path, BuildNormalised(prefix, header, points), batch);
}

bool WriteConvertedGpsFile(const QString& path, double today,
                           const std::vector<GPSPoint>& points) {
    std::vector<GPSPoint> out;
    out.reserve(points.size());
    for (const auto& in : points) {
        GPSPoint p = in;
        // Heading, DelayNo and DirCode are set to 0 rather than -1, and the points get no
        // NormalisedForWrite pass.
        p.Heading = 0;
        p.DelayNo = 0;
        p.DirCode = 0;
        out.push_back(p);
    }
    // Version 2.1.0, today as DataDate and a value-initialised header; with no batch given, the
    // file is replaced at once.
    return ReplaceFile(path, BuildGpsFile(WrittenPrefix(2, 1, 0, today), PointFileHeader{}, out));
}

}  // namespace PointFiles
