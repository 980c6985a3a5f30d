#pragma once
// The Pocket PC loggers' databases: tables "GPSData" and "OBDData" in the
// ".mdb" or our ".pdb" form (platform/HandheldDb.h), turned record by record
// into GPSPoint / OBDPoint values. Fields are addressed by position only.
//
// GPSData: 0 date-time, 1 latitude (NMEA x 10000), 2 longitude (NMEA x
// 10000), 3 speed, 4 HDOP, then fields 5 to 8 in one of two layouts:
//   plain:  5 satellites, 6 fix quality, 7 node (or dir x 1000 + node),
//           8 run number;
//   packed: 5 dir x 10000 + heading x 10, 6 satellites x 1000 + quality,
//           7 delay button, 8 hour x 100000 + run x 1000 + node.
// Field 8 of the first record above 999 means packed. A packed database's
// points are shown moved by its hour offset.
// OBDData: 0 date-time, 1 speed, 2 node (or dir x 1000 + node), 3 run.
//
// A table is read whole or not at all: a field whose stored type is not of
// the kind above (a date; a whole number of any width; any number) or whose
// value cannot be read as that kind (no value among them) makes the
// database damaged, and it gives no points. A field the table does not have
// keeps the value it had in the previous point (0 in the first point).
// Every record that can be read is delivered, whatever count the table
// announces; the load tells when the two differ.

#include "fieldlogs/PointFiles.h"
#include "platform/HandheldDb.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace HandheldPoints {

enum class HandheldForm { Mdb, Pdb };

// hour x 100000 + run x 1000 + node. Division truncates toward zero and the
// remainder takes the dividend's sign.
void SplitTimeLong(std::int32_t value, std::int32_t& run, std::int32_t& hour, std::int32_t& node);
// dir x 10000 + heading x 10.
void SplitDirHeading(std::int32_t value, std::int32_t& dir, float& heading);
// high x 1000 + low.
void SplitThousands(std::int32_t value, std::int32_t& high, std::int32_t& low);
// A day-count date-time moved by whole hours, by exact arithmetic (no time
// zone, no daylight saving): across midnight and month ends as the
// calendar gives.
double AddHours(double dateTime, int hours);
// Hour of the day of a day-count date-time (to the nearest second).
int HourOf(double dateTime);

// Why a database gave no points.
enum class LoadStatus {
    Ok,          // the table was opened (it may hold no records)
    BadName,     // a name no file may have
    NotOpened,   // an ".mdb" database that could not be opened
    Damaged,     // damaged or incomplete: an ".mdb" database that could not be
                 // read, a field not of its kind, or a table that announces
                 // records none of which could be read
    PdbRefused,  // a ".pdb" file the reader refused (OpenStatus::pdb says why)
    NoTable,     // the database holds no table of this logger
};

// The outcome of opening a database's table, with what its wording names.
struct OpenStatus {
    LoadStatus status = LoadStatus::Ok;
    HandheldDb::PdbStatus pdb = HandheldDb::PdbStatus::Ok;  // status PdbRefused: why
    QString file;   // the database as named on disk (the name given, for BadName)
    QString table;  // the table looked for
    // Records the table announced and records read (status Ok): a damaged
    // table may hold fewer or more than it announces.
    long announced = 0;
    long read = 0;
    bool ok() const { return status == LoadStatus::Ok; }
};
// Plain words for an open status, naming the database: why it gives no
// points, or for a table read whole how its records differ from the count
// it announces ("N of its M records could be read"); empty when there is
// nothing to tell.
QString OpenStatusText(const OpenStatus& open);
// Why an ".mdb" database's Open or OpenRecordset failed, as a load status.
LoadStatus MdbLoadStatus(HandheldDb::MdbStatus status);

struct GpsLoad {
    bool loaded = false;     // false: no records, or the database/table could not be read
    OpenStatus open;         // why the database could not be opened
    long recordCount = 0;    // as the database announced it
    bool packed = false;
    int hourOffset = 0;
    // Points in record order; DateTime is the shown date-time (field 0
    // moved by the hour offset).
    std::vector<PointFiles::GPSPoint> points;
};

struct ObdLoad {
    bool loaded = false;
    OpenStatus open;
    long recordCount = 0;
    // Points in record order; the ".pdb" form keeps field 0's time of day
    // alone.
    std::vector<PointFiles::OBDPoint> points;
    // Field 0 of the first record as stored, date included.
    bool haveFirstDate = false;
    double firstDate = 0;
};

// <folder><name>.mdb, table "GPSData" / "OBDData".
GpsLoad LoadPdaMdbGps(const QString& folder, const QString& name);
ObdLoad LoadPdaMdbObd(const QString& folder, const QString& name);
// <folder><name>.pdb (our format), table "GPSData" / "OBDData". A file in any
// other format does not load; its status says why.
GpsLoad LoadPdaPdbGps(const QString& folder, const QString& name);
ObdLoad LoadPdaPdbObd(const QString& folder, const QString& name);
// The same over the bytes of a ".pdb" file already in memory; `file` is the
// name the status is worded with.
GpsLoad ParsePdaPdbGps(const QByteArray& bytes, const QString& file);
ObdLoad ParsePdaPdbObd(const QByteArray& bytes, const QString& file);

// Whether a GPS load turns each point's latitude and longitude into
// degrees, or only reads and checks them (a database's summary shows no
// position, and the turning is the costly part of a day's load).
enum class GpsPositions { Converted, Checked };

// The same for a database file named whole, as a folder listing gave it.
GpsLoad LoadMdbGpsFile(const QString& file, GpsPositions positions = GpsPositions::Converted);
ObdLoad LoadMdbObdFile(const QString& file);
GpsLoad LoadPdbGpsFile(const QString& file, GpsPositions positions = GpsPositions::Converted);
ObdLoad LoadPdbObdFile(const QString& file);

// The loaders over an open table: every record from the first to the end
// of the table (a ".pdb" table holds exactly its count).
GpsLoad LoadGpsTable(HandheldDb::HandheldTable& table, HandheldForm form,
                     GpsPositions positions = GpsPositions::Converted);
ObdLoad LoadObdTable(HandheldDb::HandheldTable& table, HandheldForm form);

// Hour offset of a packed GPS table: the packed hour of the eleventh
// record's field 8 minus the hour of its field 0 (not reduced modulo 24);
// 0 when there is no eleventh record or its fields cannot be read. Leaves
// the table positioned somewhere after the first record.
int GetMdbHourOffset(HandheldDb::HandheldTable& table);
int GetPdbHourOffset(HandheldDb::HandheldTable& table);

}  // namespace HandheldPoints
