#pragma once
// Laptop point files: GPS (".gd2", ".gdf"), OBD-II (".od2", ".odf") and
// combined GPS+OBD-II (".ddf"). A file is a 16-byte prefix, the logger's
// 256-byte header (kept byte for byte, never interpreted) and 48-byte point
// records to the end of the file. GPS and OBD-II files come in two record
// versions, chosen by MajorVersion; version-1 records are turned into
// version-2 records as they are read, so everything after reading works on
// GPSPoint, OBDPoint and GPSOBDPoint only.

#include "platform/RecordCodec.h"

#include <QString>

namespace FilePaths { class SaveBatch; }

#include <cstdint>
#include <functional>
#include <vector>

namespace PointFiles {

constexpr int kPrefixSize = 16;
constexpr int kHeaderSize = 256;
constexpr int kDataOffset = kPrefixSize + kHeaderSize;  // 272
constexpr int kRecordSize = 48;
// The smallest file that holds a point: prefix, header, one record.
constexpr int kMinPointFileSize = kDataOffset + kRecordSize;  // 320

// The missing-value sentinel of every point field.
constexpr int kMissing = -1;

enum class PointFileKind { GPS, OBD, GPSOBD };

// Kind from a file's extension, in any case (".gd2", ".GDF", ...). False for
// any other extension.
bool KindFromExtension(const QString& pathOrExtension, PointFileKind& kind);

struct PointFilePrefix {
    std::int16_t MajorVersion = 0;
    std::int16_t MinorVersion = 0;
    std::int16_t Revision = 0;
    double DataDate = 0.0;
    RecordCodec::RawBytes<2> Marker{};  // "XX" in every file this program writes

    void Read(const unsigned char* p);
    void Write(unsigned char* p) const;
};

using PointFileHeader = RecordCodec::RawBytes<kHeaderSize>;

// Version-2 GPS record.
struct GPSPoint {
    std::int16_t Run = 0;
    std::int16_t Quality = 0;
    float Speed = 0;
    float Heading = 0;
    double DateTime = 0;
    double Latitude = 0;
    double Longitude = 0;
    std::int16_t SatsUsed = 0;
    float HDOP = 0;
    std::int16_t Node = 0;
    std::int16_t DelayNo = 0;
    std::int16_t DirCode = 0;

    void Read(const unsigned char* p);
    void Write(unsigned char* p) const;
    bool operator==(const GPSPoint&) const = default;
};

// Version-1 GPS record: coordinates in NMEA form ddmm.mmmm / dddmm.mmmm.
struct GPSPointV1 {
    std::int16_t Run = 0;
    std::int16_t Quality = 0;
    float Speed = 0;
    double DateTime = 0;
    double Latitude = 0;
    double Longitude = 0;
    std::int16_t SatsUsed = 0;
    float HDOP = 0;
    std::int16_t Node = 0;
    std::int16_t Reserved1 = 0;
    RecordCodec::RawBytes<6> Reserved2{};

    void Read(const unsigned char* p);
    void Write(unsigned char* p) const;
};

// Version-2 OBD-II record (its 28 reserved bytes are written as zeros).
struct OBDPoint {
    std::int16_t Run = 0;
    float Speed = 0;
    double DateTime = 0;
    std::int16_t Node = 0;
    std::int16_t DelayNo = 0;
    std::int16_t DirCode = 0;

    void Read(const unsigned char* p);
    void Write(unsigned char* p) const;
    bool operator==(const OBDPoint&) const = default;
};

// Version-1 OBD-II record.
struct OBDPointV1 {
    std::int16_t Run = 0;
    float Speed = 0;
    double DateTime = 0;
    std::int16_t Node = 0;
    RecordCodec::RawBytes<32> Reserved{};

    void Read(const unsigned char* p);
    void Write(unsigned char* p) const;
};

// GPS+OBD-II record (its 4 reserved bytes are written as zeros).
struct GPSOBDPoint {
    std::int16_t Run = 0;
    std::int16_t Quality = 0;
    float GPSSpeed = 0;
    float OBDSpeed = 0;
    double Time = 0;
    double Latitude = 0;
    double Longitude = 0;
    std::int16_t SatsUsed = 0;
    float HDOP = 0;
    std::int16_t Node = 0;

    void Read(const unsigned char* p);
    void Write(unsigned char* p) const;
    bool operator==(const GPSOBDPoint&) const = default;
};

// ---- coordinates and version-1 records -----------------------------------

// NMEA ddmm.mmmm into decimal degrees (north). The number is written as text
// (at most four decimals, at least one) and split after two characters; -1
// stays -1.
double NmeaLatToDegrees(double v);
// NMEA dddmm.mmmm (or ddmm.mmmm below 100 degrees) into decimal degrees,
// always western (negative); -1 stays -1.
double NmeaLonToDegrees(double v);
// The text both conversions split: rounded to four decimals, trailing zeros
// dropped but one decimal kept ("4530.0", "4530.1234").
QString NmeaText(double v);

GPSPoint ConvertV1Point(const GPSPointV1& record);
OBDPoint ConvertV1ObdRecord(const OBDPointV1& record);

// GPS files only: a longitude above 1.0 is a western one stored positive.
double ApplyLongitudeSign(double longitude);

// The time of day alone (date part zero), to the whole second; 0 for a
// value that is not finite. Version-1 records and handheld .pdb points carry
// their times so.
double TimeOfDayOnly(double dateTime);

// True when MajorVersion selects the version-1 layouts (0 counts as 1).
bool IsVersion1(std::int16_t majorVersion);

// ---- reading ---------------------------------------------------------

enum class ReadStatus {
    Ok,          // prefix, header and the points up to the end of the data
    NotFound,    // no such file (nothing is created)
    Unreadable,  // a folder, or the file could not be opened or read
    TooShort,    // fewer than 320 bytes: no whole record after the header
};

// How far to read: to the end of the data (a record with Run 0 ends it), or
// every whole record to the end of the file (the choosers' summaries).
enum class ReadMode { StopAtRunZero, AllRecords };

struct PointFile {
    PointFileKind kind = PointFileKind::GPS;
    PointFilePrefix prefix;
    PointFileHeader header{};
    bool version1 = false;          // the records were read as version 1
    int trailingBytes = 0;          // bytes after the last whole record (ignored)
    std::vector<GPSPoint> gps;      // kind GPS
    std::vector<OBDPoint> obd;      // kind OBD
    std::vector<GPSOBDPoint> gpsobd;  // kind GPSOBD
    std::size_t PointCount() const;
};

// The records a read takes in at a time.
inline constexpr qint64 kStretchRecords = 1024;
// Called by a read with the points of each stretch of records in turn (up
// to kStretchRecords; the prefix and header are read by then); it takes
// them, and the read goes on without keeping them.
using StretchReader = std::function<void(PointFile& stretch)>;

// Reads a whole file. On anything but Ok, `out` is left as it was (points
// already handed to `stretch` stay handed). GPS points come out with the
// longitude sign rule applied; version-1 records converted. With a
// `stretch`, the points go to it and `out` keeps none.
[[nodiscard]] ReadStatus ReadPointFile(const QString& path, PointFileKind kind, PointFile& out,
                                       ReadMode mode = ReadMode::StopAtRunZero,
                                       const StretchReader& stretch = {});
// The same over bytes already in memory.
[[nodiscard]] ReadStatus ParsePointFile(const QByteArray& bytes, PointFileKind kind,
                                        PointFile& out, ReadMode mode = ReadMode::StopAtRunZero,
                                        const StretchReader& stretch = {});
// Plain words for a status, naming the file (empty for Ok).
QString ReadStatusText(ReadStatus status, const QString& path);

// ---- writing ---------------------------------------------------------
// Writers replace the file whole through FilePaths::WriteFileAtomically: a failed write leaves
// the old file as it was. Each returns false when nothing was written. A
// rewrite given a batch adds the file to it instead: the file is in place
// once the batch is committed.

// The normalisation the rewrites apply to each record: a speed, heading or
// coordinate that is no number (NaN) becomes -1, the missing value; every
// other number, a negative speed included, is written as it is. No delay
// button (0 or less) becomes -1; a direction other than 1 to 4 becomes 0.
GPSPoint NormalisedForWrite(const GPSPoint& p);
OBDPoint NormalisedForWrite(const OBDPoint& p);
// A NaN speed or coordinate becomes -1; Time keeps its time of day alone.
GPSOBDPoint NormalisedForWrite(const GPSOBDPoint& p);

// GPS rewrite (".gd2"): version 2.0.0, the given DataDate, "XX", the header
// as loaded (zeros for a handheld source), version-2 records normalised.
[[nodiscard]] bool RewriteGpsPointFile(const QString& path, double dataDate,
                                       const PointFileHeader& header,
                                       const std::vector<GPSPoint>& points,
                                       FilePaths::SaveBatch* batch = nullptr);
// The same with the points made one at a time, in order, by point(0) to
// point(count - 1) as their records are written: a day's points are never
// all held beside the file's bytes.
[[nodiscard]] bool RewriteGpsPointFile(const QString& path, double dataDate,
                                       const PointFileHeader& header, std::size_t count,
                                       const std::function<GPSPoint(std::size_t)>& point,
                                       FilePaths::SaveBatch* batch = nullptr);
// OBD-II rewrite (".odf"): the same with version-2 OBD-II records.
[[nodiscard]] bool RewriteObdPointFile(const QString& path, double dataDate,
                                       const PointFileHeader& header,
                                       const std::vector<OBDPoint>& points,
                                       FilePaths::SaveBatch* batch = nullptr);
[[nodiscard]] bool RewriteObdPointFile(const QString& path, double dataDate,
                                       const PointFileHeader& header, std::size_t count,
                                       const std::function<OBDPoint(std::size_t)>& point,
                                       FilePaths::SaveBatch* batch = nullptr);
// GPS+OBD-II rewrite (".ddf"): version numbers and DataDate as read,
// "XX", header as read, records with the time of day alone.
[[nodiscard]] bool RewriteGpsObdPointFile(const QString& path, const PointFilePrefix& asRead,
                                          const PointFileHeader& header,
                                          const std::vector<GPSOBDPoint>& points,
                                          FilePaths::SaveBatch* batch = nullptr);
// The text-file converter's GPS file (".gdf"): version 2.1.0, `today` as
// DataDate, "XX", a zero header; Heading, DelayNo and DirCode written as 0.
[[nodiscard]] bool WriteConvertedGpsFile(const QString& path, double today,
                                         const std::vector<GPSPoint>& points);

// The bytes of a whole file exactly as given (no normalisation): the
// building block of the writers above, and of tests.
QByteArray BuildGpsFile(const PointFilePrefix& prefix, const PointFileHeader& header,
                        const std::vector<GPSPoint>& points);
QByteArray BuildObdFile(const PointFilePrefix& prefix, const PointFileHeader& header,
                        const std::vector<OBDPoint>& points);
QByteArray BuildGpsObdFile(const PointFilePrefix& prefix, const PointFileHeader& header,
                           const std::vector<GPSOBDPoint>& points);

// Writes bytes to `path`, replacing the file whole (or adds them to `batch`).
[[nodiscard]] bool ReplaceFile(const QString& path, const QByteArray& bytes,
                               FilePaths::SaveBatch* batch = nullptr);

}  // namespace PointFiles
