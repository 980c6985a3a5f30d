#pragma once
// Damaged copies of tests/data/mdb/GPSData.mdb, an Access 2000 (Jet 4)
// database of 28 pages of 4096 bytes: page 2 holds the catalog's table
// definition and page 14 its records, page 24 the definition of table
// GPSData, page 25 the rows that keep its page maps, page 26 all 40 of its
// records and page 27 the map page those rows point to.
//
// kDamages: damage that crashes libmdb itself (byte 55 of a definition page
// is a page pointer it follows without a check) or that the file's length
// gives away.
// kReadDamages: the damage an interrupted copy or a bad card leaves, which
// libmdb reads on without a word: each copy is either refused as damaged or
// incomplete (read == 0) or gives `read` of the `announced` records.

#include "tests/common/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>

namespace DamagedMdb {

constexpr int kPageSize = 4096;
constexpr int kPages = 28;
constexpr int kCatalogPage = 2;
constexpr int kGpsTableDefinitionPage = 24;
constexpr int kGpsDataPage = 26;

// In GPSData's definition page: the record count (4 bytes at 16), the
// number of columns (2 bytes at 45), and the nine column definitions in field order, 25 bytes each from byte 63: type
// (byte 0), column number (bytes 5 and 9), flags (byte 15, bit 0: a fixed
// place in the row), place in the row's fixed part (bytes 21-22), width
// (bytes 23-24).
constexpr int kRecordCountAt = 16;
constexpr int kColumnCountAt = 45;
constexpr int kColumnsAt = 63;
constexpr int kColumnSize = 25;
// In the data page: the number of records (2 bytes at 12), then where each
// record lies in the page (2 bytes each from 14; the first at 4052). A
// record is 44 bytes: its column count (2), the nine fixed values (40) and
// its null mask (2: bit set = a value).
constexpr int kRecordCountOnPageAt = 12;
constexpr int kRecordPlacesAt = 14;
constexpr int kFirstRecordAt = 4052;
constexpr int kRecordSize = 44;

// Column types as stored.
constexpr char kTypeLong = 4, kTypeSingle = 6, kTypeDouble = 7;
constexpr int kSpeedColumn = 3, kQualityColumn = 6, kRunColumn = 8;

inline void Put16(QByteArray& b, qsizetype at, std::uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

inline QByteArray Patched(QByteArray bytes, int page, int offset, char value) {
    bytes[qsizetype(page) * kPageSize + offset] = value;
    return bytes;
}

inline qsizetype ColumnAt(int column) {
    return qsizetype(kGpsTableDefinitionPage) * kPageSize + kColumnsAt + column * kColumnSize;
}

inline qsizetype OnDataPage(int offset) { return qsizetype(kGpsDataPage) * kPageSize + offset; }

inline QByteArray WithRecordCount(QByteArray b, std::uint16_t count) {
    Put16(b, qsizetype(kGpsTableDefinitionPage) * kPageSize + kRecordCountAt, count);
    return b;
}

struct Damage {
    const char* what;
    QByteArray (*apply)(QByteArray bytes);
    bool catalogReads;  // Open succeeds; the table cannot be read
};

inline const Damage kDamages[] = {
    {"catalog page", [](QByteArray b) { return Patched(b, kCatalogPage, 55, '\xFF'); }, false},
    {"table definition page",
     [](QByteArray b) { return Patched(b, kGpsTableDefinitionPage, 55, '\xFF'); }, true},
    // Its length is not a whole number of pages: refused before libmdb
    // reads a byte.
    {"cut short in the table definition page",
     [](QByteArray b) { return b.left(kGpsTableDefinitionPage * kPageSize + 1696); }, false},
};

struct ReadDamage {
    const char* what;
    QByteArray (*apply)(QByteArray bytes);
    long read;       // 0: refused as damaged or incomplete
    long announced;  // the record count the table then announces
};

inline const ReadDamage kReadDamages[] = {
    // Copies cut short, as an interrupted copy from the handheld leaves
    // them: libmdb read them as "no table GPSData", as a table of 0 runs,
    // or whole.
    {"cut short to 26 KB", [](QByteArray b) { return b.left(26 * 1024); }, 0, 0},
    {"cut short to 59 KB", [](QByteArray b) { return b.left(59 * 1024); }, 0, 0},
    {"cut short to 110 KB, inside the last page", [](QByteArray b) { return b.left(110 * 1024); }, 0, 0},
    {"cut short at a page's end, before the catalog's records",
     [](QByteArray b) { return b.left(10 * kPageSize); }, 0, 0},
    {"cut short at a page's end, before the table's definition",
     [](QByteArray b) { return b.left(20 * kPageSize); }, 0, 0},
    {"cut short at a page's end, before the table's page map",
     [](QByteArray b) { return b.left(27 * kPageSize); }, 0, 0},
    // Column definitions.
    {"column definitions scrambled: the speed over the fix quality's bytes, the run without a place",
     [](QByteArray b) {
         b[ColumnAt(kSpeedColumn)] = kTypeLong;
         Put16(b, ColumnAt(kSpeedColumn) + 21, 28);  // the fix quality's place
         b[ColumnAt(kRunColumn) + 15] = '\x02';       // not fixed, and no variable part
         return b;
     },
     0, 0},
    {"column definitions: speed and fix quality swapped",
     [](QByteArray b) {
         for (int at : {5, 9}) {
             b[ColumnAt(kSpeedColumn) + at] = char(kQualityColumn);
             b[ColumnAt(kQualityColumn) + at] = char(kSpeedColumn);
         }
         return b;
     },
     0, 0},
    {"column definition: the time stored as a number",
     [](QByteArray b) {
         b[ColumnAt(0)] = kTypeDouble;
         return b;
     },
     0, 0},
    {"column definition: the speed with no place in the row",
     [](QByteArray b) {
         b[ColumnAt(kSpeedColumn) + 15] = '\x02';
         return b;
     },
     0, 0},
    {"column definition: the speed as wide as a date",
     [](QByteArray b) {
         Put16(b, ColumnAt(kSpeedColumn) + 23, 8);
         return b;
     },
     0, 0},
    {"column definition: the speed over the fix quality's bytes",
     [](QByteArray b) {
         b[ColumnAt(kSpeedColumn)] = kTypeLong;
         Put16(b, ColumnAt(kSpeedColumn) + 21, 28);
         return b;
     },
     0, 0},
    {"column count 0: the table the catalog names defines no column",
     [](QByteArray b) {
         Put16(b, qsizetype(kGpsTableDefinitionPage) * kPageSize + kColumnCountAt, 0);
         return b;
     },
     0, 0},
    // The data page.
    {"data page: its table damaged",
     [](QByteArray b) { return Patched(b, kGpsDataPage, 4, char(kGpsTableDefinitionPage + 1)); }, 0, 0},
    {"data page: a record's null mask damaged",
     [](QByteArray b) { return Patched(b, kGpsDataPage, kFirstRecordAt + kRecordSize - 2, '\0'); },
     0, 0},
    {"row table: the first record's place moved into its own values",
     [](QByteArray b) {
         Put16(b, OnDataPage(kRecordPlacesAt), kFirstRecordAt + 2);
         return b;
     },
     0, 0},
    {"data page: its record count 38",
     [](QByteArray b) { return Patched(b, kGpsDataPage, kRecordCountOnPageAt, 38); }, 38, 40},
    {"row table: the first record's place flagged",
     [](QByteArray b) { return Patched(b, kGpsDataPage, kRecordPlacesAt + 1, '\xCF'); }, 39, 40},
    // The table's record count over good records.
    {"record count 48", [](QByteArray b) { return WithRecordCount(b, 48); }, 40, 48},
    {"record count 16", [](QByteArray b) { return WithRecordCount(b, 16); }, 40, 16},
    {"record count 0, as a database closed badly leaves it",
     [](QByteArray b) { return WithRecordCount(b, 0); }, 40, 0},
};

inline QByteArray GoodCopy() {
    const QByteArray good =
        TestSupport::ReadAll(TestSupport::DataFolder() + QStringLiteral("mdb/GPSData.mdb"));
    EXPECT_EQ(good.size(), kPages * kPageSize);
    // The pages are where this file says they are.
    EXPECT_EQ(good.at(kCatalogPage * kPageSize), '\x02');
    EXPECT_EQ(good.at(kGpsTableDefinitionPage * kPageSize), '\x02');
    EXPECT_EQ(good.at(kGpsDataPage * kPageSize), '\x01');
    EXPECT_EQ(good.at(ColumnAt(kSpeedColumn)), kTypeSingle);
    EXPECT_EQ(good.at(ColumnAt(kQualityColumn)), kTypeLong);
    EXPECT_EQ(good.at(kGpsTableDefinitionPage * kPageSize + kColumnCountAt), '\x09');
    return good;
}

// Writes GPSData.mdb with `damage` done to it as `path`.
inline void WriteDamaged(const Damage& damage, const QString& path) {
    ASSERT_TRUE(TestSupport::WriteAll(path, damage.apply(GoodCopy())));
}
inline void WriteDamaged(const ReadDamage& damage, const QString& path) {
    ASSERT_TRUE(TestSupport::WriteAll(path, damage.apply(GoodCopy())));
}

}  // namespace DamagedMdb
