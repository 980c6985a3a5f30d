#pragma once
// Read access to the handheld loggers' databases, record by record and
// field by field (by position, counted from 0), in the tables' stored order.
//
// Two forms, one interface (HandheldTable):
//  - ".mdb": Access databases, read-only through mdbtools (libmdb). libmdb
//    hands every value over as text; dates are asked for as
//    "YYYY-MM-DD hh:mm:ss" and numbers are formatted and parsed in the C
//    locale, so the user's locale never changes a value.
//  - ".pdb": a small database format of this program's own (described
//    below). The loggers' own ".pdb" files are not read: the reader refuses
//    every file that is not in this format, with a result that says why.
//
// Our ".pdb" format (all numbers little-endian):
//   offset  size  content
//   0       8     magic "KORVPDB" followed by byte 0x1A
//   8       2     format version, 1
//   10      2     field count F, 1 to 64
//   12      4     record count N, 0 to 16,777,215
//   16      32    table name: 1 to 31 ASCII letters, digits or '_', then NULs
//   48      F     field types, one byte each (PdbFieldType)
//   48+F    N*R   records: each field in order in its type's width; R is the
//                 sum of the widths (Date 8, Long 4, Single 4, Integer 2,
//                 Double 8); Date is a day count from 1899-12-30
//   end-4   4     CRC-32 (IEEE 802.3) of every byte before it
// The file is exactly that long. The reader checks all of it when it opens.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace HandheldDb {

// Types of stored values.
enum class FieldType : std::uint8_t {
    None = 0,  // a field that has no value (NULL)
    Date = 1,
    Long = 2,
    Single = 3,
    Integer = 4,
    Double = 5,
};

// One stored value: its type and its number (a day count for Date).
struct FieldValue {
    FieldType type = FieldType::None;
    double number = 0.0;

    static FieldValue Date(double days) { return {FieldType::Date, days}; }
    static FieldValue Long(std::int32_t v) { return {FieldType::Long, double(v)}; }
    static FieldValue Single(float v) { return {FieldType::Single, double(v)}; }
    static FieldValue Integer(std::int16_t v) { return {FieldType::Integer, double(v)}; }
    static FieldValue Double(double v) { return {FieldType::Double, v}; }
};

// What a field's stored type holds, whatever its width.
enum class FieldKind {
    Date,         // a date and time
    WholeNumber,  // Byte, Integer, Long
    Number,       // Single, Double, Currency, Decimal
    Other,        // text, yes/no, binary and the like
};
// Whether a field of kind `stored` may be read as `wanted` (Date,
// WholeNumber or Number): a date only from a date, a whole number only from
// a whole number of any width, a number from either kind of number.
bool KindServes(FieldKind stored, FieldKind wanted);

// Conversions as the callers make them when they assign a field's value to
// a Date, Long, Integer or Single. Whole-number targets round halves to
// even; a value that does not fit, NULL or NaN fails (returns false and
// leaves `out` alone).
bool ToDate(const FieldValue& v, double& out);
bool ToLong(const FieldValue& v, std::int32_t& out);
bool ToInteger(const FieldValue& v, std::int16_t& out);
bool ToSingle(const FieldValue& v, float& out);

// An open table, positioned on a current record.
class HandheldTable {
public:
    virtual ~HandheldTable() = default;
    // Number of records as the database announces it (0 = empty).
    virtual long RecordCount() const = 0;
    virtual int FieldCount() const = 0;
    // What field `index` holds by its stored type (Other for no such field).
    virtual FieldKind KindOf(int index) const = 0;
    // Positioning. Each returns false when no record is current afterwards
    // (then Eof() is true).
    virtual bool MoveFirst() = 0;
    virtual bool MoveNext() = 0;
    virtual bool MoveLast() = 0;
    // Forward by `rows` (0 stays); false when that passes the last record.
    virtual bool Move(long rows);
    // True once a move has passed the last record (or there is none).
    virtual bool Eof() const = 0;
    // Value of field `index` of the current record; false when there is no
    // current record or no such field, or the value cannot be read.
    virtual bool GetValue(int index, FieldValue& out) const = 0;

    // The value converted; false leaves `out` alone.
    bool GetDate(int index, double& out) const;
    bool GetLong(int index, std::int32_t& out) const;
    bool GetInteger(int index, std::int16_t& out) const;
    bool GetSingle(int index, float& out) const;
};

// ---- ".mdb" ------------------------------------------------------------

// How the last Open or OpenRecordset of an MdbDatabase went.
enum class MdbStatus {
    Ok,
    NotOpened,  // missing, unreadable, or not a database libmdb can read
    Damaged,    // the database is damaged or incomplete (DamagedText words
                // it): its length is not a whole number of pages, a page it
                // refers to lies past its end, a table's column definitions
                // contradict each other, or reading it crashed, ran past its
                // time or broke off
    NoTable,    // no table of that name
};

// An Access database opened read-only. Closing (or destroying) it ends
// every table opened from it.
//
// libmdb trusts the offsets inside the file, so each read through it runs in
// a child process of its own (platform/ForkedRead.h): Open reads the
// catalog, OpenRecordset the table's columns and every record, and the
// table then serves those values from memory. A damaged file can crash
// only that child.
class MdbDatabase {
public:
    MdbDatabase();
    ~MdbDatabase();
    MdbDatabase(const MdbDatabase&) = delete;
    MdbDatabase& operator=(const MdbDatabase&) = delete;

    // Opens `path` (the full name with ".mdb") and reads its catalog. False
    // when the file is missing, not a database libmdb can read, or damaged
    // (Status says which). The catalog's own pages and the definition page
    // of every table it lists must lie inside the file.
    [[nodiscard]] bool Open(const QString& path);
    // Opens a table by name (as Access compares names: case-insensitive),
    // positioned on its first record. Null when the table is missing, its
    // definition or records cannot be read (Damaged), or the database is
    // not open. Damaged too: a page the table refers to (its definition
    // pages, the pages of its page maps and the pages they list) lies past
    // the end of the file, it defines no column, or two of its fixed-width
    // columns share bytes or one's width is not its type's. The table
    // serves the records that could be read: RecordCount() is the count the
    // table announces, which a damaged table may contradict. The table
    // belongs to this database.
    HandheldTable* OpenRecordset(const QString& tableName);
    void Close();
    bool IsOpen() const;
    // How the last Open or OpenRecordset went.
    MdbStatus Status() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// ---- our ".pdb" --------------------------------------------------------

enum class PdbStatus {
    Ok,
    NotFound,      // no such file
    Empty,         // a file of no bytes at all (a copy that never began)
    Unreadable,    // the file could not be read
    NotOurFormat,  // no magic: not a database of this program (a logger's own .pdb file, say)
    BadVersion,    // a format version this program does not know
    Corrupt,       // magic present but header, size or checksum wrong
};

// The words for a database of either form that is damaged or incomplete:
// "The database <path> is damaged or incomplete.", and the same as a clause
// that names no file ("it is damaged or incomplete").
QString DamagedText(const QString& path);
QString DamagedReason();

// Plain words for a status, naming the file.
QString PdbStatusText(PdbStatus status, const QString& path);
// The same as a clause that names no file ("it is damaged or incomplete"),
// for lists that name the file themselves. Empty for Ok.
QString PdbStatusReason(PdbStatus status);

constexpr int kPdbMaxFields = 64;
constexpr long kPdbMaxRecords = 16777215;
constexpr int kPdbHeaderSize = 48;

// A ".pdb" database of our format, read whole and checked when opened.
class PdbFile final : public HandheldTable {
public:
    // Opens `pathWithoutExtension` + ".pdb" (in any case on disk).
    static std::unique_ptr<PdbFile> Open(const QString& pathWithoutExtension,
                                         PdbStatus* status = nullptr);
    // Opens the file `path` itself, as a folder listing named it.
    static std::unique_ptr<PdbFile> OpenFile(const QString& path, PdbStatus* status = nullptr);
    // Parses a database held in memory (the reader's whole check).
    static std::unique_ptr<PdbFile> FromBytes(const QByteArray& bytes,
                                              PdbStatus* status = nullptr);

    QString TableName() const { return tableName_; }
    const std::vector<FieldType>& FieldTypes() const { return types_; }

    long RecordCount() const override { return count_; }
    int FieldCount() const override { return int(types_.size()); }
    FieldKind KindOf(int index) const override;
    bool MoveFirst() override;
    bool MoveNext() override;
    bool MoveLast() override;
    bool Eof() const override { return current_ >= count_; }
    bool GetValue(int index, FieldValue& out) const override;

private:
    PdbFile() = default;
    QByteArray bytes_;
    QString tableName_;
    std::vector<FieldType> types_;
    std::vector<int> offsets_;  // of each field within a record
    int recordSize_ = 0;
    long count_ = 0;
    long current_ = 0;
};

// Width in bytes of a stored field type (0 for None or an unknown code).
int PdbFieldWidth(FieldType type);
// CRC-32 (IEEE 802.3, as zip uses) of a byte run.
std::uint32_t Crc32(const unsigned char* data, std::size_t size);

// Builds the bytes of a database of our format. Each record must hold one
// value per field type; a value is stored in its field's type (converted as
// ToDate/ToLong/... do). False when the name, types or records do not fit
// the format.
[[nodiscard]] bool BuildPdb(const QString& tableName, const std::vector<FieldType>& types,
                            const std::vector<std::vector<FieldValue>>& records,
                            QByteArray& out);
// Writes such a database to `path` (the full name, with ".pdb"), replacing
// any file of that name whole.
[[nodiscard]] bool WritePdb(const QString& path, const QString& tableName,
                            const std::vector<FieldType>& types,
                            const std::vector<std::vector<FieldValue>>& records);

}  // namespace HandheldDb
