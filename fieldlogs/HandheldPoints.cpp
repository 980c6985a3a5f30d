#include "fieldlogs/HandheldPoints.h"

#include "platform/FilePaths.h"
#include "platform/RecordCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>

using HandheldDb::HandheldTable;
using PointFiles::GPSPoint;
using PointFiles::OBDPoint;

namespace HandheldPoints {

void SplitTimeLong(std::int32_t value, std::int32_t& run, std::int32_t& hour, std::int32_t& node) {
    hour = value / 100000;
    run = (value % 100000) / 1000;
    node = value % 1000;
}

void SplitDirHeading(std::int32_t value, std::int32_t& dir, float& heading) {
    dir = value / 10000;
    heading = static_cast<float>(static_cast<double>(value % 10000) / 10.0);
}

void SplitThousands(std::int32_t value, std::int32_t& high, std::int32_t& low) {
    high = value / 1000;
    low = value % 1000;
}

namespace {
constexpr long long kMsPerDay = 86400000LL;

// A day count as milliseconds on a straight time line. Day counts below 0
// hold the time of day as a positive fraction behind the negative day.
bool ToLinearMs(double days, long long& ms) {
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return false;
    const double whole = std::trunc(days);
    const long long frac = std::llround(std::fabs(days - whole) * double(kMsPerDay));
    ms = static_cast<long long>(whole) * kMsPerDay + frac;
    return true;
}

double FromLinearMs(long long ms) {
    long long day = ms / kMsPerDay;
    long long rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --day;
    }
    const double frac = static_cast<double>(rest) / double(kMsPerDay);
    return day >= 0 ? double(day) + frac : double(day) - frac;
}

// Assigns a whole number to a 16-bit point field when it fits; otherwise
// the field keeps its earlier value.
void AssignInteger(std::int16_t& field, std::int32_t v) {
    if (v >= -32768 && v <= 32767) field = static_cast<std::int16_t>(v);
}

// Node field of either table: node, or direction x 1000 + node above 999.
// `read` says whether the field gave `v`.
void AssignNodeAndDir(bool read, std::int32_t v, std::int16_t& node, std::int16_t& dir) {
    if (read) {
        if (v > 999) {
            AssignInteger(dir, v / 1000);
            AssignInteger(node, v % 1000);
            return;
        }
        AssignInteger(node, v);
    }
    // The node as it now stands (read, or kept from the previous point).
    if (node > 999) {
        AssignInteger(dir, node / 1000);
        node = static_cast<std::int16_t>(node % 1000);
    } else {
        dir = -1;
    }
}

// Gives up on counts no file could hold before they size an allocation.
std::size_t ReserveFor(long count) {
    return static_cast<std::size_t>(std::clamp<long>(count, 0, 1L << 20));
}

int HourOffsetOnEleventh(const HandheldTable& t) {
    double date;
    std::int32_t packed;
    if (t.Eof() || !t.GetDate(0, date) || !t.GetLong(8, packed)) return 0;
    std::int32_t run, hour, node;
    SplitTimeLong(packed, run, hour, node);
    return hour - HourOf(date);
}
}  // namespace

double AddHours(double dateTime, int hours) {
    long long ms;
    if (!ToLinearMs(dateTime, ms)) return dateTime;
    return FromLinearMs(ms + static_cast<long long>(hours) * 3600000LL);
}

int HourOf(double dateTime) {
    return RecordCodec::DaysToSecondsOfDay(dateTime) / 3600;
}

int GetMdbHourOffset(HandheldTable& t) {
    if (!t.MoveFirst()) return 0;
    t.Move(10);
    return HourOffsetOnEleventh(t);
}

int GetPdbHourOffset(HandheldTable& t) {
    t.MoveFirst();
    for (int i = 0; i < 10; ++i) t.MoveNext();
    return HourOffsetOnEleventh(t);
}

namespace {

using HandheldDb::FieldKind;

// What each table's fields hold, by position.
constexpr FieldKind kGpsKinds[] = {FieldKind::Date,        FieldKind::WholeNumber,
                                   FieldKind::WholeNumber, FieldKind::Number,
                                   FieldKind::Number,      FieldKind::WholeNumber,
                                   FieldKind::WholeNumber, FieldKind::WholeNumber,
                                   FieldKind::WholeNumber};
constexpr FieldKind kObdKinds[] = {FieldKind::Date, FieldKind::Number, FieldKind::WholeNumber,
                                   FieldKind::WholeNumber};

// Whether every field the table has among `kinds` is stored as a type of
// its kind (fields it lacks are passed over).
template <std::size_t N>
bool KindsServe(const HandheldTable& t, const FieldKind (&kinds)[N]) {
    for (int i = 0; i < int(N) && i < t.FieldCount(); ++i)
        if (!HandheldDb::KindServes(t.KindOf(i), kinds[i])) return false;
    return true;
}

// Reads the current record's fields as their kinds. A field the table has
// whose value cannot be read so (no value at all among them) marks the
// table damaged; a field it does not have is passed over.
class FieldReader {
public:
    explicit FieldReader(const HandheldTable& t) : t_(t) {}
    bool Date(int i, double& out) { return Took(i, t_.GetDate(i, out)); }
    bool Long(int i, std::int32_t& out) { return Took(i, t_.GetLong(i, out)); }
    bool Single(int i, float& out) { return Took(i, t_.GetSingle(i, out)); }
    bool Damaged() const { return damaged_; }

private:
    bool Took(int i, bool read) {
        if (!read && i < t_.FieldCount()) damaged_ = true;
        return read;
    }
    const HandheldTable& t_;
    bool damaged_ = false;
};

// After a table's records have been read: a table whose fields were not all
// of their kinds, or that announced records none of which could be read, is
// damaged and gives no points; one without records gives none either.
template <typename Load>
Load Settled(Load load, bool damaged) {
    load.open.announced = load.recordCount;
    load.open.read = static_cast<long>(load.points.size());
    if (damaged || (load.points.empty() && load.recordCount > 0)) {
        load.open.status = LoadStatus::Damaged;
        load.points.clear();
    }
    load.loaded = load.open.ok() && !load.points.empty();
    return load;
}

}  // namespace

GpsLoad LoadGpsTable(HandheldTable& t, HandheldForm form, GpsPositions positions) {
    GpsLoad load;
    load.recordCount = t.RecordCount();
    if (!KindsServe(t, kGpsKinds)) return Settled(std::move(load), true);
    FieldReader field(t);

    t.MoveFirst();
    std::int32_t first8 = 0;
    (void)t.GetLong(8, first8);  // no field 8 counts as 0: the plain layout
    load.packed = first8 > 999;
    if (load.packed) {
        load.hourOffset = form == HandheldForm::Mdb ? GetMdbHourOffset(t) : GetPdbHourOffset(t);
        t.MoveFirst();
    }

    GPSPoint cur;      // the previous point's values, 0 before the first
    double field0 = 0;  // the previous point's field 0, before the offset
    load.points.reserve(ReserveFor(load.recordCount));
    for (; !t.Eof(); t.MoveNext()) {
        double d;
        if (field.Date(0, d)) field0 = d;
        std::int32_t v;
        const bool convert = positions == GpsPositions::Converted;
        if (field.Long(1, v) && convert) cur.Latitude = PointFiles::NmeaLatToDegrees(v / 10000.0);
        if (field.Long(2, v) && convert)
            cur.Longitude = PointFiles::ApplyLongitudeSign(PointFiles::NmeaLonToDegrees(v / 10000.0));
        float f;
        if (field.Single(3, f)) cur.Speed = f;
        if (field.Single(4, f)) cur.HDOP = f;
        if (load.packed) {
            std::int32_t a, b, c;
            float heading;
            if (field.Long(5, v)) {
                SplitDirHeading(v, a, heading);
                AssignInteger(cur.DirCode, a);
                cur.Heading = heading;
            }
            if (field.Long(6, v)) {
                SplitThousands(v, a, b);
                AssignInteger(cur.SatsUsed, a);
                AssignInteger(cur.Quality, b);
            }
            if (field.Long(7, v)) AssignInteger(cur.DelayNo, v);
            if (field.Long(8, v)) {
                SplitTimeLong(v, a, b, c);
                AssignInteger(cur.Run, a);
                AssignInteger(cur.Node, c);
            }
        } else {
            if (field.Long(5, v)) AssignInteger(cur.SatsUsed, v);
            if (field.Long(6, v)) AssignInteger(cur.Quality, v);
            const bool node = field.Long(7, v);
            AssignNodeAndDir(node, v, cur.Node, cur.DirCode);
            if (field.Long(8, v)) AssignInteger(cur.Run, v);
            cur.Heading = -1;
            cur.DelayNo = -1;
        }
        GPSPoint shown = cur;
        shown.DateTime = AddHours(field0, load.hourOffset);
        load.points.push_back(shown);
    }
    return Settled(std::move(load), field.Damaged());
}

ObdLoad LoadObdTable(HandheldTable& t, HandheldForm form) {
    ObdLoad load;
    load.recordCount = t.RecordCount();
    if (!KindsServe(t, kObdKinds)) return Settled(std::move(load), true);
    FieldReader field(t);
    OBDPoint cur;
    load.points.reserve(ReserveFor(load.recordCount));
    for (t.MoveFirst(); !t.Eof(); t.MoveNext()) {
        double d;
        if (field.Date(0, d)) {
            cur.DateTime = form == HandheldForm::Pdb ? PointFiles::TimeOfDayOnly(d) : d;
            if (load.points.empty()) {
                load.haveFirstDate = true;
                load.firstDate = d;
            }
        }
        float f;
        if (field.Single(1, f)) cur.Speed = f;
        std::int32_t v;
        const bool node = field.Long(2, v);
        AssignNodeAndDir(node, v, cur.Node, cur.DirCode);
        if (field.Long(3, v)) AssignInteger(cur.Run, v);
        cur.DelayNo = -1;
        load.points.push_back(cur);
    }
    return Settled(std::move(load), field.Damaged());
}

LoadStatus MdbLoadStatus(HandheldDb::MdbStatus status) {
    switch (status) {
    case HandheldDb::MdbStatus::Ok: return LoadStatus::Ok;
    case HandheldDb::MdbStatus::NotOpened: return LoadStatus::NotOpened;
    case HandheldDb::MdbStatus::Damaged: return LoadStatus::Damaged;
    case HandheldDb::MdbStatus::NoTable: return LoadStatus::NoTable;
    }
    return LoadStatus::NotOpened;
}

QString OpenStatusText(const OpenStatus& open) {
    switch (open.status) {
    case LoadStatus::Ok:
        if (open.read == 0 || open.read == open.announced) return QString();
        if (open.read < open.announced)
            return QStringLiteral("The database %1 is damaged or incomplete: %2 of its %3 records "
                                  "could be read.")
                .arg(open.file)
                .arg(open.read)
                .arg(open.announced);
        return QStringLiteral("The database %1 is damaged or incomplete: it announces %2 records, "
                              "but %3 could be read.")
            .arg(open.file)
            .arg(open.announced)
            .arg(open.read);
    case LoadStatus::BadName:
        return FilePaths::NameCheckText(FilePaths::CheckName(open.file), open.file);
    case LoadStatus::NotOpened:
        return QStringLiteral("The database %1 could not be opened.").arg(open.file);
    case LoadStatus::Damaged: return HandheldDb::DamagedText(open.file);
    case LoadStatus::PdbRefused: return HandheldDb::PdbStatusText(open.pdb, open.file);
    case LoadStatus::NoTable:
        return QStringLiteral("The database %1 holds no table %2: it is no database of this logger.")
            .arg(open.file, open.table);
    }
    return QString();
}

namespace {
template <typename Load>
Load Refused(LoadStatus status, const QString& file, const QString& table,
             HandheldDb::PdbStatus pdb = HandheldDb::PdbStatus::Ok) {
    Load load;
    load.open.status = status;
    load.open.pdb = pdb;
    load.open.file = file;
    load.open.table = table;
    return load;
}

// The database `file` (the name on disk, with its extension).
template <typename Load, typename Fn>
Load FromMdbFile(const QString& file, const QString& table, Fn loadTable) {
    HandheldDb::MdbDatabase db;
    if (!db.Open(file)) return Refused<Load>(MdbLoadStatus(db.Status()), file, table);
    HandheldTable* t = db.OpenRecordset(table);
    if (!t) return Refused<Load>(MdbLoadStatus(db.Status()), file, table);
    Load load = loadTable(*t, HandheldForm::Mdb);
    load.open.file = file;
    load.open.table = table;
    db.Close();
    return load;
}

// A ".pdb" database already opened (or refused with `opened`).
template <typename Load, typename Fn>
Load FromPdbFile(std::unique_ptr<HandheldDb::PdbFile> db, HandheldDb::PdbStatus opened,
                 const QString& file, const QString& table, Fn loadTable) {
    if (!db) return Refused<Load>(LoadStatus::PdbRefused, file, table, opened);
    // A database of our format holding another table is refused like a
    // missing table.
    if (db->TableName().compare(table, Qt::CaseInsensitive) != 0)
        return Refused<Load>(LoadStatus::NoTable, file, table);
    Load load = loadTable(*db, HandheldForm::Pdb);
    load.open.file = file;
    load.open.table = table;
    return load;
}

// The database `file` (the name on disk, with its extension).
template <typename Load, typename Fn>
Load FromPdbPath(const QString& file, const QString& table, Fn loadTable) {
    HandheldDb::PdbStatus opened = HandheldDb::PdbStatus::Ok;
    auto db = HandheldDb::PdbFile::OpenFile(file, &opened);
    return FromPdbFile<Load>(std::move(db), opened, file, table, loadTable);
}

// <folder><name> with the extension `ext` in whatever case the name on disk
// has it, read by `fromFile`. The name came from a chooser or a device: it
// names a file in the folder and nothing else.
template <typename Load, typename FromFile>
Load FromFolder(const QString& folder, const QString& name, const QString& ext,
                const QString& table, FromFile fromFile) {
    const auto path = FilePaths::BuildPath(folder, name, QString());
    if (!path) return Refused<Load>(LoadStatus::BadName, name, table);
    return fromFile(FilePaths::WithExtensionOnDisk(*path, ext));
}

template <typename Load, typename Fn>
Load FromPdbBytes(const QByteArray& bytes, const QString& file, const QString& table,
                  Fn loadTable) {
    HandheldDb::PdbStatus opened = HandheldDb::PdbStatus::Ok;
    auto db = HandheldDb::PdbFile::FromBytes(bytes, &opened);
    return FromPdbFile<Load>(std::move(db), opened, file, table, loadTable);
}

const QString kGpsTable = QStringLiteral("GPSData");
const QString kObdTable = QStringLiteral("OBDData");
const QString kMdb = QStringLiteral(".mdb");
const QString kPdb = QStringLiteral(".pdb");

// The GPS loader with the given handling of positions.
auto GpsTable(GpsPositions positions) {
    return [positions](HandheldTable& t, HandheldForm form) { return LoadGpsTable(t, form, positions); };
}
}  // namespace

GpsLoad LoadMdbGpsFile(const QString& file, GpsPositions positions) {
    return FromMdbFile<GpsLoad>(file, kGpsTable, GpsTable(positions));
}
ObdLoad LoadMdbObdFile(const QString& file) {
    return FromMdbFile<ObdLoad>(file, kObdTable, LoadObdTable);
}
GpsLoad LoadPdbGpsFile(const QString& file, GpsPositions positions) {
    return FromPdbPath<GpsLoad>(file, kGpsTable, GpsTable(positions));
}
ObdLoad LoadPdbObdFile(const QString& file) {
    return FromPdbPath<ObdLoad>(file, kObdTable, LoadObdTable);
}
GpsLoad LoadPdaMdbGps(const QString& folder, const QString& name) {
    return FromFolder<GpsLoad>(folder, name, kMdb, kGpsTable,
                               [](const QString& file) { return LoadMdbGpsFile(file); });
}
ObdLoad LoadPdaMdbObd(const QString& folder, const QString& name) {
    return FromFolder<ObdLoad>(folder, name, kMdb, kObdTable, LoadMdbObdFile);
}
GpsLoad LoadPdaPdbGps(const QString& folder, const QString& name) {
    return FromFolder<GpsLoad>(folder, name, kPdb, kGpsTable,
                               [](const QString& file) { return LoadPdbGpsFile(file); });
}
ObdLoad LoadPdaPdbObd(const QString& folder, const QString& name) {
    return FromFolder<ObdLoad>(folder, name, kPdb, kObdTable, LoadPdbObdFile);
}
GpsLoad ParsePdaPdbGps(const QByteArray& bytes, const QString& file) {
    return FromPdbBytes<GpsLoad>(bytes, file, kGpsTable, GpsTable(GpsPositions::Converted));
}
ObdLoad ParsePdaPdbObd(const QByteArray& bytes, const QString& file) {
    return FromPdbBytes<ObdLoad>(bytes, file, kObdTable, LoadObdTable);
}

}  // namespace HandheldPoints
