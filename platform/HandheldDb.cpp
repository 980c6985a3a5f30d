#include "platform/HandheldDb.h"

#include "platform/FilePaths.h"

#include "platform/RecordCodec.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

// libmdb's header needs glib's types first.
#include <glib.h>
#include <mdbtools.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale.h>

namespace HandheldDb {

// ---- conversions -----------------------------------------------------------

namespace {
bool IsNumber(const FieldValue& v) {
    return v.type != FieldType::None && !std::isnan(v.number);
}
bool RoundToRange(const FieldValue& v, double lo, double hi, double& out) {
    if (!IsNumber(v)) return false;
    double r = std::nearbyint(v.number);
    if (!(r >= lo && r <= hi)) return false;
    out = r;
    return true;
}
}  // namespace

bool ToDate(const FieldValue& v, double& out) {
    if (!IsNumber(v) || std::isinf(v.number)) return false;
    out = v.number;
    return true;
}

bool ToLong(const FieldValue& v, std::int32_t& out) {
    double r;
    if (!RoundToRange(v, -2147483648.0, 2147483647.0, r)) return false;
    out = static_cast<std::int32_t>(r);
    return true;
}

bool ToInteger(const FieldValue& v, std::int16_t& out) {
    double r;
    if (!RoundToRange(v, -32768.0, 32767.0, r)) return false;
    out = static_cast<std::int16_t>(r);
    return true;
}

bool ToSingle(const FieldValue& v, float& out) {
    if (!IsNumber(v)) return false;
    if (std::fabs(v.number) > double(std::numeric_limits<float>::max()) &&
        !std::isinf(v.number))
        return false;
    out = static_cast<float>(v.number);
    return true;
}

bool HandheldTable::Move(long rows) {
    if (rows < 0) return false;
    for (long i = 0; i < rows; ++i)
        if (!MoveNext()) return false;
    return !Eof();
}

bool HandheldTable::GetDate(int index, double& out) const {
    FieldValue v;
    return GetValue(index, v) && ToDate(v, out);
}
bool HandheldTable::GetLong(int index, std::int32_t& out) const {
    FieldValue v;
    return GetValue(index, v) && ToLong(v, out);
}
bool HandheldTable::GetInteger(int index, std::int16_t& out) const {
    FieldValue v;
    return GetValue(index, v) && ToInteger(v, out);
}
bool HandheldTable::GetSingle(int index, float& out) const {
    FieldValue v;
    return GetValue(index, v) && ToSingle(v, out);
}

// ---- ".mdb" through libmdb ------------------------------------------------------

namespace {

// libmdb formats values with the C library's printf, which follows the
// process locale (Qt sets it from the environment). Every fetch runs under
// the C locale so a decimal mark is always '.'.
class CLocaleScope {
public:
    CLocaleScope() {
        c_ = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (c_) old_ = uselocale(c_);
    }
    ~CLocaleScope() {
        if (c_) {
            uselocale(old_);
            freelocale(c_);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t c_ = static_cast<locale_t>(nullptr);
    locale_t old_ = static_cast<locale_t>(nullptr);
};

constexpr const char* kMdbDateFormat = "%Y-%m-%d %H:%M:%S";

// "YYYY-MM-DD hh:mm:ss" (as asked of libmdb) into a day count.
bool ParseMdbDate(const char* s, int len, double& out) {
    int f[6] = {0, 0, 0, 0, 0, 0};
    int field = 0, digits = 0;
    bool negativeYear = false;
    for (int i = 0; i < len; ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 9) return false;
            f[field] = f[field] * 10 + (c - '0');
        } else if (c == '-' && i == 0) {
            negativeYear = true;
        } else if ((c == '-' || c == ' ' || c == ':') && digits > 0 && field < 5) {
            ++field;
            digits = 0;
        } else {
            return false;
        }
    }
    if (field != 5 || digits == 0 || negativeYear) return false;
    if (f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31 || f[3] > 23 || f[4] > 59 || f[5] > 59)
        return false;
    QDate d(f[0], f[1], f[2]);
    if (!d.isValid()) return false;
    double whole = static_cast<double>(d.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    double frac = RecordCodec::TimeSerial(f[3], f[4], f[5]);
    // Days before 1899-12-30 keep the time as a positive fraction behind a
    // negative day count.
    out = whole < 0 ? whole - frac : whole + frac;
    return true;
}

bool ParseNumberText(const char* s, int len, double& out) {
    QByteArray t(s, len);
    t = t.trimmed();
    if (t.isEmpty()) return false;
    t.replace(',', '.');  // a locale's decimal comma, should one slip through
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok) return false;
    out = v;
    return true;
}

}  // namespace

class MdbTable final : public HandheldTable {
public:
    MdbTable(MdbHandle* mdb, MdbTableDef* table) : mdb_(mdb), table_(table) {
        const int n = static_cast<int>(table_->num_cols);
        const std::size_t size = mdb_->bind_size > 0 ? mdb_->bind_size : MDB_BIND_SIZE;
        buffers_.resize(static_cast<std::size_t>(n));
        lens_.assign(static_cast<std::size_t>(n), 0);
        types_.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            buffers_[std::size_t(i)].assign(size + 1, '\0');
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i));
            types_[std::size_t(i)] = col->col_type;
            mdb_bind_column(table_, i + 1, buffers_[std::size_t(i)].data(), &lens_[std::size_t(i)]);
        }
        MoveFirst();
    }
    ~MdbTable() override { mdb_free_tabledef(table_); }

    long RecordCount() const override { return static_cast<long>(table_->num_rows); }
    int FieldCount() const override { return static_cast<int>(types_.size()); }
    bool MoveFirst() override {
        mdb_rewind_table(table_);
        return Fetch();
    }
    bool MoveNext() override {
        if (eof_) return false;
        return Fetch();
    }
    bool MoveLast() override {
        // libmdb reads forward only: count the records, then fetch again up
        // to the last one.
        mdb_rewind_table(table_);
        long n = 0;
        while (Fetch()) ++n;
        mdb_rewind_table(table_);
        if (n == 0) return Fetch();
        for (long i = 0; i < n; ++i)
            if (!Fetch()) return false;
        return true;
    }
    bool Eof() const override { return eof_; }

    bool GetValue(int index, FieldValue& out) const override {
        if (eof_ || index < 0 || index >= FieldCount()) return false;
        const auto i = static_cast<std::size_t>(index);
        const int len = lens_[i];
        if (len <= 0 || std::size_t(len) >= buffers_[i].size()) return false;  // NULL
        const char* text = buffers_[i].data();
        double number = 0;
        switch (types_[i]) {
        case MDB_DATETIME:
            if (!ParseMdbDate(text, len, number)) return false;
            out = FieldValue::Date(number);
            return true;
        case MDB_BOOL:
        case MDB_BYTE:
        case MDB_INT:
            if (!ParseNumberText(text, len, number)) return false;
            out = {FieldType::Integer, number};
            return true;
        case MDB_LONGINT:
            if (!ParseNumberText(text, len, number)) return false;
            out = {FieldType::Long, number};
            return true;
        case MDB_FLOAT:
            if (!ParseNumberText(text, len, number)) return false;
            out = {FieldType::Single, number};
            return true;
        default:
            // Double, currency, numeric and text: whatever reads as a number.
            if (!ParseNumberText(text, len, number)) return false;
            out = {FieldType::Double, number};
            return true;
        }
    }

private:
    bool Fetch() {
        CLocaleScope c;
        for (auto& l : lens_) l = 0;
        if (mdb_fetch_row(table_)) {
            eof_ = false;
            return true;
        }
        eof_ = true;
        return false;
    }

    MdbHandle* mdb_;
    MdbTableDef* table_;
    std::vector<std::vector<char>> buffers_;
    std::vector<int> lens_;
    std::vector<int> types_;
    bool eof_ = true;
};

struct MdbDatabase::Impl {
    MdbHandle* mdb = nullptr;
    std::vector<std::unique_ptr<MdbTable>> tables;
};

MdbDatabase::MdbDatabase() : d_(std::make_unique<Impl>()) {}
MdbDatabase::~MdbDatabase() { Close(); }

bool MdbDatabase::Open(const QString& path) {
    Close();
    QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) return false;
    const QByteArray native = QFile::encodeName(path);
    CLocaleScope c;
    d_->mdb = mdb_open(native.constData(), MDB_NOFLAGS);
    if (!d_->mdb) return false;
    mdb_set_date_fmt(d_->mdb, kMdbDateFormat);
    mdb_set_shortdate_fmt(d_->mdb, kMdbDateFormat);
    if (!mdb_read_catalog(d_->mdb, MDB_TABLE)) {
        Close();
        return false;
    }
    return true;
}

bool MdbDatabase::IsOpen() const { return d_->mdb != nullptr; }

HandheldTable* MdbDatabase::OpenRecordset(const QString& tableName) {
    if (!d_->mdb || !d_->mdb->catalog) return nullptr;
    CLocaleScope c;
    for (unsigned i = 0; i < d_->mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(d_->mdb->catalog, i));
        if (entry->object_type != MDB_TABLE) continue;
        if (QString::fromUtf8(entry->object_name).compare(tableName, Qt::CaseInsensitive) != 0)
            continue;
        MdbTableDef* table = mdb_read_table(entry);
        if (!table) return nullptr;
        if (!mdb_read_columns(table) || table->num_cols == 0) {
            mdb_free_tabledef(table);
            return nullptr;
        }
        d_->tables.push_back(std::make_unique<MdbTable>(d_->mdb, table));
        return d_->tables.back().get();
    }
    return nullptr;
}

void MdbDatabase::Close() {
    d_->tables.clear();
    if (d_->mdb) {
        mdb_close(d_->mdb);
        d_->mdb = nullptr;
    }
}

// ---- our ".pdb" ---------------------------------------------------------

namespace {
constexpr unsigned char kPdbMagic[8] = {'K', 'O', 'R', 'V', 'P', 'D', 'B', 0x1A};
constexpr int kPdbVersion = 1;
constexpr int kPdbNameBytes = 32;
// The largest database the reader takes into memory.
constexpr qint64 kPdbMaxBytes = qint64(256) * 1024 * 1024;

bool ValidTableName(const QString& name) {
    if (name.isEmpty() || name.size() >= kPdbNameBytes) return false;
    for (QChar c : name) {
        ushort u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
              u == '_'))
            return false;
    }
    return true;
}
}  // namespace

int PdbFieldWidth(FieldType type) {
    switch (type) {
    case FieldType::Date: return 8;
    case FieldType::Long: return 4;
    case FieldType::Single: return 4;
    case FieldType::Integer: return 2;
    case FieldType::Double: return 8;
    default: return 0;
    }
}

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QString PdbStatusText(PdbStatus status, const QString& path) {
    switch (status) {
    case PdbStatus::Ok: return QString();
    case PdbStatus::NotFound: return QStringLiteral("The database %1 does not exist.").arg(path);
    case PdbStatus::Unreadable: return QStringLiteral("The database %1 could not be read.").arg(path);
    case PdbStatus::NotOurFormat:
        return QStringLiteral("%1 is not a handheld database this program can read "
                              "(the loggers' own .pdb files are not read).")
            .arg(path);
    case PdbStatus::BadVersion:
        return QStringLiteral("%1 was written by a newer version of this program.").arg(path);
    case PdbStatus::Corrupt:
        return QStringLiteral("The database %1 is damaged or incomplete.").arg(path);
    }
    return QString();
}

QString PdbStatusReason(PdbStatus status) {
    switch (status) {
    case PdbStatus::Ok: break;
    case PdbStatus::NotFound: return QStringLiteral("it does not exist");
    case PdbStatus::Unreadable: return QStringLiteral("it could not be read");
    case PdbStatus::NotOurFormat: return QStringLiteral("the loggers' own .pdb files are not read");
    case PdbStatus::BadVersion:
        return QStringLiteral("it was written by a newer version of this program");
    case PdbStatus::Corrupt: return QStringLiteral("it is damaged or incomplete");
    }
    return QString();
}

std::unique_ptr<PdbFile> PdbFile::Open(const QString& pathWithoutExtension, PdbStatus* status) {
    // Databases copied from elsewhere may carry ".PDB": the name on disk counts.
    const QString path = FilePaths::WithExtensionOnDisk(pathWithoutExtension, QStringLiteral(".pdb"));
    auto fail = [&](PdbStatus s) {
        if (status) *status = s;
        return std::unique_ptr<PdbFile>();
    };
    QFileInfo info(path);
    if (!info.exists()) return fail(PdbStatus::NotFound);
    if (!info.isFile()) return fail(PdbStatus::Unreadable);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(PdbStatus::Unreadable);
    // Only the magic decides whether this is our file at all; the size
    // limit keeps a huge foreign file from being read into memory.
    const QByteArray head = f.peek(8);
    if (head.size() < 8 || std::memcmp(head.constData(), kPdbMagic, 8) != 0)
        return fail(PdbStatus::NotOurFormat);
    if (f.size() > kPdbMaxBytes) return fail(PdbStatus::Corrupt);
    QByteArray bytes = f.readAll();
    if (bytes.size() != f.size()) return fail(PdbStatus::Unreadable);
    return FromBytes(bytes, status);
}

std::unique_ptr<PdbFile> PdbFile::FromBytes(const QByteArray& bytes, PdbStatus* status) {
    auto fail = [&](PdbStatus s) {
        if (status) *status = s;
        return std::unique_ptr<PdbFile>();
    };
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 8 || std::memcmp(p, kPdbMagic, 8) != 0) return fail(PdbStatus::NotOurFormat);
    if (size < kPdbHeaderSize + 4) return fail(PdbStatus::Corrupt);
    if (RecordCodec::GetU16(p + 8) != kPdbVersion) return fail(PdbStatus::BadVersion);
    const int fields = RecordCodec::GetU16(p + 10);
    const std::uint32_t count = static_cast<std::uint32_t>(RecordCodec::GetI32(p + 12));
    if (fields < 1 || fields > kPdbMaxFields || count > std::uint32_t(kPdbMaxRecords))
        return fail(PdbStatus::Corrupt);

    // Table name: letters, digits or '_', then NULs to the end of the field.
    int nameLen = 0;
    while (nameLen < kPdbNameBytes && p[16 + nameLen] != 0) ++nameLen;
    for (int i = nameLen; i < kPdbNameBytes; ++i)
        if (p[16 + i] != 0) return fail(PdbStatus::Corrupt);
    const QString name = QString::fromLatin1(reinterpret_cast<const char*>(p + 16), nameLen);
    if (!ValidTableName(name)) return fail(PdbStatus::Corrupt);

    if (size < kPdbHeaderSize + fields + 4) return fail(PdbStatus::Corrupt);
    std::unique_ptr<PdbFile> db(new PdbFile);
    int recordSize = 0;
    for (int i = 0; i < fields; ++i) {
        auto type = static_cast<FieldType>(p[kPdbHeaderSize + i]);
        int w = PdbFieldWidth(type);
        if (w == 0) return fail(PdbStatus::Corrupt);
        db->types_.push_back(type);
        db->offsets_.push_back(recordSize);
        recordSize += w;
    }
    const qint64 expected =
        qint64(kPdbHeaderSize) + fields + qint64(count) * recordSize + 4;
    if (size != expected) return fail(PdbStatus::Corrupt);
    const std::uint32_t stored = static_cast<std::uint32_t>(RecordCodec::GetI32(p + size - 4));
    if (Crc32(p, std::size_t(size - 4)) != stored) return fail(PdbStatus::Corrupt);

    db->bytes_ = bytes;
    db->tableName_ = name;
    db->recordSize_ = recordSize;
    db->count_ = static_cast<long>(count);
    db->current_ = 0;
    if (status) *status = PdbStatus::Ok;
    return db;
}

bool PdbFile::MoveFirst() {
    current_ = 0;
    return !Eof();
}
bool PdbFile::MoveNext() {
    if (current_ < count_) ++current_;
    return !Eof();
}
bool PdbFile::MoveLast() {
    current_ = count_ > 0 ? count_ - 1 : 0;
    return !Eof();
}

bool PdbFile::GetValue(int index, FieldValue& out) const {
    if (Eof() || index < 0 || index >= FieldCount()) return false;
    const auto* base = reinterpret_cast<const unsigned char*>(bytes_.constData()) +
                       kPdbHeaderSize + FieldCount() + qint64(current_) * recordSize_ +
                       offsets_[std::size_t(index)];
    switch (types_[std::size_t(index)]) {
    case FieldType::Date: out = FieldValue::Date(RecordCodec::GetF64(base)); break;
    case FieldType::Long: out = FieldValue::Long(RecordCodec::GetI32(base)); break;
    case FieldType::Single: out = FieldValue::Single(RecordCodec::GetF32(base)); break;
    case FieldType::Integer: out = FieldValue::Integer(RecordCodec::GetI16(base)); break;
    case FieldType::Double: out = FieldValue::Double(RecordCodec::GetF64(base)); break;
    default: return false;
    }
    return true;
}

bool BuildPdb(const QString& tableName, const std::vector<FieldType>& types,
              const std::vector<std::vector<FieldValue>>& records, QByteArray& out) {
    if (!ValidTableName(tableName)) return false;
    if (types.empty() || int(types.size()) > kPdbMaxFields) return false;
    if (records.size() > std::size_t(kPdbMaxRecords)) return false;
    int recordSize = 0;
    for (auto t : types) {
        int w = PdbFieldWidth(t);
        if (w == 0) return false;
        recordSize += w;
    }
    const qint64 total = qint64(kPdbHeaderSize) + qint64(types.size()) +
                         qint64(records.size()) * recordSize + 4;
    if (total > kPdbMaxBytes) return false;
    QByteArray bytes(static_cast<int>(total), '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    std::memcpy(p, kPdbMagic, 8);
    RecordCodec::PutU16(p + 8, kPdbVersion);
    RecordCodec::PutU16(p + 10, static_cast<std::uint16_t>(types.size()));
    RecordCodec::PutI32(p + 12, static_cast<std::int32_t>(records.size()));
    const QByteArray name = tableName.toLatin1();
    std::memcpy(p + 16, name.constData(), std::size_t(name.size()));
    for (std::size_t i = 0; i < types.size(); ++i)
        p[kPdbHeaderSize + i] = static_cast<unsigned char>(types[i]);
    unsigned char* r = p + kPdbHeaderSize + types.size();
    for (const auto& rec : records) {
        if (rec.size() != types.size()) return false;
        for (std::size_t i = 0; i < types.size(); ++i) {
            const FieldValue& v = rec[i];
            switch (types[i]) {
            case FieldType::Date: {
                double d;
                if (!ToDate(v, d)) return false;
                RecordCodec::PutF64(r, d);
                break;
            }
            case FieldType::Long: {
                std::int32_t l;
                if (!ToLong(v, l)) return false;
                RecordCodec::PutI32(r, l);
                break;
            }
            case FieldType::Single: {
                float s;
                if (!ToSingle(v, s)) return false;
                RecordCodec::PutF32(r, s);
                break;
            }
            case FieldType::Integer: {
                std::int16_t n;
                if (!ToInteger(v, n)) return false;
                RecordCodec::PutI16(r, n);
                break;
            }
            case FieldType::Double:
                if (v.type == FieldType::None) return false;
                RecordCodec::PutF64(r, v.number);
                break;
            default: return false;
            }
            r += PdbFieldWidth(types[i]);
        }
    }
    RecordCodec::PutI32(r, static_cast<std::int32_t>(Crc32(p, std::size_t(total - 4))));
    out = bytes;
    return true;
}

bool WritePdb(const QString& path, const QString& tableName, const std::vector<FieldType>& types,
              const std::vector<std::vector<FieldValue>>& records) {
    QByteArray bytes;
    if (!BuildPdb(tableName, types, records, bytes)) return false;
    return FilePaths::WriteFileAtomically(path, bytes).ok();
}

}  // namespace HandheldDb
