#pragma once
// Damaged copies of tests/data/mdb/GPSData.mdb, an Access 2000 (Jet 4)
// database of 4096-byte pages: page 2 holds the catalog, page 24 the
// definition of table GPSData. Byte 55 of either is where libmdb finds a
// page pointer it follows without a check; a bad one there crashes libmdb
// itself.

#include "tests/common/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace DamagedMdb {

constexpr int kPageSize = 4096;
constexpr int kCatalogPage = 2;
constexpr int kGpsTableDefinitionPage = 24;

struct Damage {
    const char* what;
    QByteArray (*apply)(QByteArray bytes);
    bool catalogReads;  // Open succeeds; the table cannot be read
};

inline QByteArray Patched(QByteArray bytes, int page, int offset, char value) {
    bytes[qsizetype(page) * kPageSize + offset] = value;
    return bytes;
}

inline const Damage kDamages[] = {
    {"catalog page", [](QByteArray b) { return Patched(b, kCatalogPage, 55, '\xFF'); }, false},
    {"table definition page",
     [](QByteArray b) { return Patched(b, kGpsTableDefinitionPage, 55, '\xFF'); }, true},
    {"cut short in the table definition page",
     [](QByteArray b) { return b.left(kGpsTableDefinitionPage * kPageSize + 1696); }, true},
};

// Writes GPSData.mdb with `damage` done to it as `path`.
inline void WriteDamaged(const Damage& damage, const QString& path) {
    const QByteArray good = TestSupport::ReadAll(TestSupport::DataFolder() + QStringLiteral("mdb/GPSData.mdb"));
    ASSERT_EQ(good.size(), 28 * kPageSize);
    // The pages are where this file says they are.
    ASSERT_EQ(good.at(kCatalogPage * kPageSize), '\x02');
    ASSERT_EQ(good.at(kGpsTableDefinitionPage * kPageSize), '\x02');
    ASSERT_TRUE(TestSupport::WriteAll(path, damage.apply(good)));
}

}  // namespace DamagedMdb
