#include "platform/HandheldDb.h"

#include "platform/FilePaths.h"
#include "platform/ForkedRead.h"
#include "platform/RecordCodec.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

// libmdb's header needs glib's types first.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <locale.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

bool KindServes(FieldKind stored, FieldKind wanted) {
    switch (wanted) {
    case FieldKind::Date: return stored == FieldKind::Date;
    case FieldKind::WholeNumber: return stored == FieldKind::WholeNumber;
    case FieldKind::Number:
        return stored == FieldKind::WholeNumber || stored == FieldKind::Number;
    case FieldKind::Other: break;
    }
    return false;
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

// libmdb follows the offsets inside a database's pages without checking
// them: one damaged byte can make it read wild memory. Every read through
// libmdb therefore runs in a child process of its own (ForkedRead), which
// opens the database, reads what is asked and sends the values back; the
// tables are served from those values. A child that crashes, runs too long
// or answers with anything but a whole answer marks the database damaged.
//
// The answer: 32-bit little-endian numbers, and byte runs (their length as
// such a number, then the bytes), ending with kAnswerEnd.
//   catalog:  result, then for a readable catalog the number of tables and
//             for each its catalog index and name
//   table:    result, then for a readable table the record count libmdb
//             announces, the column count C and C column types, then each
//             record as kRecord followed by C values (a byte run; length 0
//             for no value), then kNoMoreRecords

namespace {

constexpr std::uint32_t kAnswerEnd = 0x4B4D4442;  // "BDMK"
constexpr std::uint32_t kRecord = 1;
constexpr std::uint32_t kNoMoreRecords = 0;

// What a reading child found.
enum ChildResult : std::uint32_t {
    kReadOk = 0,
    kNotADatabase = 1,  // libmdb does not take it for a database
    kNoSuchTable = 2,   // the table is not (or no longer) in the catalog
    kUnreadable = 3,    // the catalog lists it, but its definition cannot be read
    kDamaged = 4,       // a page it refers to lies past the end of the file, or
                        // the table's column definitions contradict each other
                        // or define no column
};

// Longest a child may read before the database counts as damaged.
constexpr std::chrono::milliseconds kMdbReadLimit = std::chrono::minutes(2);

// The most a child may send for a database of `fileSize` bytes. Every value
// comes from the file, and the one with the largest text for its room (a
// yes/no value, a bit in the file) takes 5 bytes in the answer: a child that
// sends far more has been led in circles by a damaged page.
qint64 MaxAnswer(qint64 fileSize) {
    return 64 * std::max<qint64>(fileSize, 0) + qint64(64) * 1024 * 1024;
}

class AnswerWriter {
public:
    explicit AnswerWriter(int fd) : fd_(fd) {}
    void Number(std::uint32_t v) {
        unsigned char b[4];
        RecordCodec::PutI32(b, static_cast<std::int32_t>(v));
        Put(reinterpret_cast<const char*>(b), 4);
    }
    void Run(const char* p, std::uint32_t n) {
        Number(n);
        Put(p, n);
    }
    // Ends the answer; the child's exit code.
    int Finish() {
        Number(kAnswerEnd);
        Flush();
        return ok_ ? 0 : 1;
    }

private:
    void Put(const char* p, std::size_t n) {
        buffer_.append(p, n);
        if (buffer_.size() >= 65536) Flush();
    }
    void Flush() {
        if (ok_ && !buffer_.empty()) ok_ = ForkedRead::WriteAll(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    int fd_;
    bool ok_ = true;
    std::string buffer_;
};

class AnswerReader {
public:
    explicit AnswerReader(const QByteArray& a) : a_(a) {}
    bool Number(std::uint32_t& v) {
        if (a_.size() - pos_ < 4) return false;
        v = static_cast<std::uint32_t>(
            RecordCodec::GetI32(reinterpret_cast<const unsigned char*>(a_.constData() + pos_)));
        pos_ += 4;
        return true;
    }
    // A byte run: where its bytes start in the answer, and how many.
    bool Run(qsizetype& offset, std::uint32_t& length) {
        if (!Number(length) || a_.size() - pos_ < qsizetype(length)) return false;
        offset = pos_;
        pos_ += qsizetype(length);
        return true;
    }
    bool AtEnd() {
        std::uint32_t end = 0;
        return Number(end) && end == kAnswerEnd && pos_ == a_.size();
    }

private:
    const QByteArray& a_;
    qsizetype pos_ = 0;
};

// ---- in the child ----

// The pages a table refers to, each of which must lie inside a file of
// `pages` pages: its definition pages (a long definition goes on over
// further pages), the pages that keep its two page maps, the map pages of a
// map kept on pages of its own, and every page its map lists. libmdb reads
// a page past the end as zeros, or not at all, and goes on: a copy cut short
// would read as a table with fewer (or no) records, or no table at all.
bool PagesInside(MdbHandle* mdb, unsigned long definitionPage, const MdbTableDef& table,
                 std::uint32_t pages) {
    const MdbFormatConstants* fmt = mdb->fmt;
    std::uint32_t mapRows[2] = {0, 0};  // page << 8 | row of the usage and free-space maps
    std::uint32_t page = static_cast<std::uint32_t>(definitionPage);
    for (std::uint32_t n = 0; page != 0; ++n) {
        if (page >= pages || n >= pages) return false;  // n: a chain that runs in circles
        if (mdb_read_pg(mdb, page) != fmt->pg_size) return false;
        if (n == 0) {
            mapRows[0] = static_cast<std::uint32_t>(mdb_get_int32(mdb->pg_buf, fmt->tab_usage_map_offset));
            mapRows[1] = static_cast<std::uint32_t>(mdb_get_int32(mdb->pg_buf, fmt->tab_free_map_offset));
        }
        page = static_cast<std::uint32_t>(mdb_get_int32(mdb->pg_buf, 4));
    }
    for (std::uint32_t row : mapRows)
        if ((row >> 8) >= pages) return false;
    unsigned char* map = table.usage_map;
    const auto size = static_cast<unsigned int>(table.map_sz);
    if (!map || size < 1) return false;
    if (map[0] == 1) {
        // The map is kept on map pages of its own; 0 stands for none.
        for (unsigned int i = 1; i + 4 <= size; i += 4)
            if (static_cast<std::uint32_t>(mdb_get_int32(map, int(i))) >= pages) return false;
    }
    for (gint32 p = mdb_map_find_next(mdb, map, size, 0); p > 0; p = mdb_map_find_next(mdb, map, size, guint32(p)))
        if (static_cast<std::uint32_t>(p) >= pages) return false;
    return true;
}

// Width in a row of a column of a fixed-width type; 0 for the others (a
// yes/no value lives in the row's null mask).
int FixedWidth(int type) {
    switch (type) {
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_FLOAT: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    default: return 0;
    }
}

// Whether the table's fixed-width columns are defined as they can be read:
// each as wide as its type, and no two of them on the same bytes of a row.
bool ColumnsConsistent(const MdbTableDef& table) {
    std::vector<std::pair<int, int>> spans;  // [start, end) in the row's fixed part
    for (unsigned i = 0; i < table.num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
        const int width = FixedWidth(col->col_type);
        if (!col->is_fixed || width == 0) continue;
        if (col->col_size != width || col->fixed_offset < 0) return false;
        spans.emplace_back(col->fixed_offset, col->fixed_offset + width);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second) return false;
    return true;
}

// The catalog table's pages, and the definition page of every table the
// catalog lists, inside the file.
bool CatalogInside(MdbHandle* mdb, std::uint32_t pages) {
    MdbCatalogEntry catalog{};
    catalog.mdb = mdb;
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = 2;  // where every database keeps its catalog table
    std::strcpy(catalog.object_name, "MSysObjects");
    MdbTableDef* table = mdb_read_table(&catalog);
    if (!table || !PagesInside(mdb, catalog.table_pg, *table, pages)) return false;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && entry->table_pg >= pages) return false;
    }
    return true;
}

// The database with its catalog read and checked; null when libmdb does
// not take the file for a database or the catalog refers past the end of
// the file, which the answer then says.
MdbHandle* OpenWithCatalog(const QByteArray& path, std::uint32_t pages, AnswerWriter& w) {
    MdbHandle* mdb = mdb_open(path.constData(), MDB_NOFLAGS);
    if (mdb) {
        mdb_set_date_fmt(mdb, kMdbDateFormat);
        mdb_set_shortdate_fmt(mdb, kMdbDateFormat);
        if (mdb_read_catalog(mdb, MDB_TABLE) && mdb->catalog) {
            if (CatalogInside(mdb, pages)) return mdb;
            w.Number(kDamaged);
            return nullptr;
        }
    }
    w.Number(kNotADatabase);
    return nullptr;
}

// The child ends right after its answer, so nothing libmdb made is freed.
int ReadCatalog(const QByteArray& path, std::uint32_t pages, int fd) {
    CLocaleScope c;
    AnswerWriter w(fd);
    MdbHandle* mdb = OpenWithCatalog(path, pages, w);
    if (!mdb) return w.Finish();
    std::vector<std::uint32_t> tables;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE) tables.push_back(i);
    }
    w.Number(kReadOk);
    w.Number(std::uint32_t(tables.size()));
    for (std::uint32_t i : tables) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        w.Number(i);
        w.Run(entry->object_name, std::uint32_t(strnlen(entry->object_name, sizeof entry->object_name)));
    }
    return w.Finish();
}

int ReadTable(const QByteArray& path, std::uint32_t pages, std::uint32_t index,
              const QByteArray& name, int fd) {
    CLocaleScope c;
    AnswerWriter w(fd);
    MdbHandle* mdb = OpenWithCatalog(path, pages, w);
    if (!mdb) return w.Finish();
    MdbCatalogEntry* entry = nullptr;
    if (index < mdb->num_catalog)
        entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, index));
    if (!entry || entry->object_type != MDB_TABLE ||
        strnlen(entry->object_name, sizeof entry->object_name) != std::size_t(name.size()) ||
        std::memcmp(entry->object_name, name.constData(), std::size_t(name.size())) != 0) {
        w.Number(kNoSuchTable);
        return w.Finish();
    }
    MdbTableDef* table = mdb_read_table(entry);
    if (!table || !mdb_read_columns(table)) {
        w.Number(kUnreadable);
        return w.Finish();
    }
    // A table the catalog lists without a column is no table a logger (or
    // Access) made: its definition is damaged, and calling it no table of
    // this logger would send the user looking for another database.
    const unsigned n = table->num_cols;
    if (n == 0 || !PagesInside(mdb, entry->table_pg, *table, pages) || !ColumnsConsistent(*table)) {
        w.Number(kDamaged);
        return w.Finish();
    }
    // Each value is fetched as text into a buffer one longer than libmdb's
    // bind size; a length that does not fit is no value.
    const std::size_t size = mdb->bind_size > 0 ? mdb->bind_size : MDB_BIND_SIZE;
    std::vector<std::vector<char>> buffers(n, std::vector<char>(size + 1, '\0'));
    std::vector<int> lens(n, 0);
    w.Number(kReadOk);
    w.Number(table->num_rows);
    w.Number(n);
    for (unsigned i = 0; i < n; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        w.Number(std::uint32_t(col->col_type));
        mdb_bind_column(table, int(i) + 1, buffers[i].data(), &lens[i]);
    }
    mdb_rewind_table(table);
    for (;;) {
        for (auto& l : lens) l = 0;
        if (!mdb_fetch_row(table)) break;
        w.Number(kRecord);
        for (unsigned i = 0; i < n; ++i) {
            const int len = lens[i];
            if (len <= 0 || std::size_t(len) >= buffers[i].size())
                w.Number(0);
            else
                w.Run(buffers[i].data(), std::uint32_t(len));
        }
    }
    w.Number(kNoMoreRecords);
    return w.Finish();
}

}  // namespace

// ---- in the program: a table's values as the child sent them ----

class MdbTable final : public HandheldTable {
public:
    // Parses a table answer after its result; false when it is not whole.
    static std::unique_ptr<MdbTable> FromAnswer(QByteArray answer, AnswerReader& r) {
        std::unique_ptr<MdbTable> t(new MdbTable);
        std::uint32_t announced = 0, columns = 0;
        if (!r.Number(announced) || !r.Number(columns) || columns == 0) return nullptr;
        t->announced_ = static_cast<long>(announced);
        for (std::uint32_t i = 0; i < columns; ++i) {
            std::uint32_t type = 0;
            if (!r.Number(type)) return nullptr;
            t->types_.push_back(static_cast<int>(type));
        }
        for (;;) {
            std::uint32_t mark = 0;
            if (!r.Number(mark)) return nullptr;
            if (mark == kNoMoreRecords) break;
            if (mark != kRecord) return nullptr;
            for (std::uint32_t i = 0; i < columns; ++i) {
                Cell cell;
                std::uint32_t length = 0;
                if (!r.Run(cell.offset, length)) return nullptr;
                cell.length = static_cast<int>(length);
                t->cells_.push_back(cell);
            }
            ++t->records_;
        }
        if (!r.AtEnd()) return nullptr;
        t->text_ = std::move(answer);
        t->MoveFirst();
        return t;
    }

    long RecordCount() const override { return announced_; }
    int FieldCount() const override { return static_cast<int>(types_.size()); }
    FieldKind KindOf(int index) const override {
        if (index < 0 || index >= FieldCount()) return FieldKind::Other;
        switch (types_[std::size_t(index)]) {
        case MDB_DATETIME: return FieldKind::Date;
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT: return FieldKind::WholeNumber;
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_MONEY:
        case MDB_NUMERIC: return FieldKind::Number;
        default: return FieldKind::Other;
        }
    }
    bool MoveFirst() override {
        current_ = 0;
        return !Eof();
    }
    bool MoveNext() override {
        if (Eof()) return false;
        ++current_;
        return !Eof();
    }
    bool MoveLast() override {
        current_ = records_ > 0 ? records_ - 1 : 0;
        return !Eof();
    }
    bool Eof() const override { return current_ >= records_; }

    bool GetValue(int index, FieldValue& out) const override {
        if (Eof() || index < 0 || index >= FieldCount()) return false;
        const Cell& cell = cells_[std::size_t(current_) * types_.size() + std::size_t(index)];
        const int len = cell.length;
        if (len <= 0) return false;  // NULL
        const char* text = text_.constData() + cell.offset;
        double number = 0;
        switch (types_[std::size_t(index)]) {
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
    MdbTable() = default;
    struct Cell {
        qsizetype offset = 0;  // into text_
        int length = 0;        // 0: no value
    };
    QByteArray text_;  // the answer the values were sent in
    std::vector<int> types_;
    std::vector<Cell> cells_;  // record by record, field by field
    long announced_ = 0;
    long records_ = 0;
    long current_ = 0;
};

struct MdbDatabase::Impl {
    struct Table {
        std::uint32_t index;  // in libmdb's catalog
        QByteArray name;      // as stored (UTF-8)
    };
    bool open = false;
    QString path;
    std::vector<Table> catalog;
    std::vector<std::unique_ptr<MdbTable>> tables;
    MdbStatus status = MdbStatus::NotOpened;
};

MdbDatabase::MdbDatabase() : d_(std::make_unique<Impl>()) {}
MdbDatabase::~MdbDatabase() { Close(); }

namespace {
// The number of pages of an Access database file, from the page size its
// first page gives; none when the file is no such database (libmdb then
// says so) or its length is not a whole number of pages.
struct PageCount {
    bool damaged = false;
    std::uint32_t pages = 0;
};
PageCount MdbPageCount(const QString& path, qint64 size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = f.read(0x15);
    static const QByteArray jet = QByteArrayLiteral("\x00\x01\x00\x00Standard Jet DB");
    static const QByteArray ace = QByteArrayLiteral("\x00\x01\x00\x00Standard ACE DB");
    const bool ours = head.size() == 0x15 && (head.startsWith(jet) || head.startsWith(ace));
    // Version 0 (Jet 3) keeps 2 KB pages, every later one 4 KB.
    const qint64 pageSize = ours && head.at(0x14) == 0 ? 2048 : 4096;
    PageCount c;
    c.pages = static_cast<std::uint32_t>(std::min<qint64>(size / pageSize, UINT32_MAX));
    c.damaged = ours && (size % pageSize != 0 || c.pages < 3);  // the catalog table is page 2
    return c;
}

// Runs a read of the database at `path` in a child, given the file's page
// count; the answer when it came whole, else the status that says why there
// is none.
std::optional<QByteArray> ReadInChild(
    const QString& path, const std::function<int(const QByteArray&, std::uint32_t, int)>& read,
    MdbStatus& failed) {
    QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        failed = MdbStatus::NotOpened;
        return std::nullopt;
    }
    const PageCount count = MdbPageCount(path, info.size());
    if (count.damaged) {
        failed = MdbStatus::Damaged;
        return std::nullopt;
    }
    const QByteArray native = QFile::encodeName(path);
    const ForkedRead::Result r =
        ForkedRead::Run([&](int fd) { return read(native, count.pages, fd); }, kMdbReadLimit,
                        MaxAnswer(info.size()));
    switch (r.outcome) {
    case ForkedRead::Outcome::Ok: return r.answer;
    case ForkedRead::Outcome::NotRun: failed = MdbStatus::NotOpened; break;
    case ForkedRead::Outcome::Failed:
    case ForkedRead::Outcome::Died:
    case ForkedRead::Outcome::TimedOut:
    case ForkedRead::Outcome::TooLarge: failed = MdbStatus::Damaged; break;
    }
    return std::nullopt;
}
}  // namespace

bool MdbDatabase::Open(const QString& path) {
    Close();
    MdbStatus failed = MdbStatus::NotOpened;
    const auto answer = ReadInChild(path, ReadCatalog, failed);
    if (!answer) {
        d_->status = failed;
        return false;
    }
    AnswerReader r(*answer);
    std::uint32_t result = 0, count = 0;
    d_->status = MdbStatus::Damaged;  // until the answer has been read whole
    if (!r.Number(result)) return false;
    if (result == kNotADatabase) {
        if (!r.AtEnd()) return false;
        d_->status = MdbStatus::NotOpened;
        return false;
    }
    if (result != kReadOk || !r.Number(count)) return false;
    std::vector<Impl::Table> catalog;
    for (std::uint32_t i = 0; i < count; ++i) {
        Impl::Table t;
        qsizetype offset = 0;
        std::uint32_t length = 0;
        if (!r.Number(t.index) || !r.Run(offset, length)) return false;
        t.name = answer->mid(offset, length);
        catalog.push_back(std::move(t));
    }
    if (!r.AtEnd()) return false;
    d_->catalog = std::move(catalog);
    d_->path = path;
    d_->open = true;
    d_->status = MdbStatus::Ok;
    return true;
}

bool MdbDatabase::IsOpen() const { return d_->open; }

MdbStatus MdbDatabase::Status() const { return d_->status; }

HandheldTable* MdbDatabase::OpenRecordset(const QString& tableName) {
    if (!d_->open) {
        d_->status = MdbStatus::NotOpened;
        return nullptr;
    }
    d_->status = MdbStatus::NoTable;
    for (const Impl::Table& entry : d_->catalog) {
        if (QString::fromUtf8(entry.name).compare(tableName, Qt::CaseInsensitive) != 0) continue;
        MdbStatus failed = MdbStatus::NotOpened;
        const auto answer = ReadInChild(
            d_->path,
            [&entry](const QByteArray& native, std::uint32_t pages, int fd) {
                return ReadTable(native, pages, entry.index, entry.name, fd);
            },
            failed);
        if (!answer) {
            d_->status = failed;
            return nullptr;
        }
        AnswerReader r(*answer);
        std::uint32_t result = 0;
        d_->status = MdbStatus::Damaged;  // until the answer has been read whole
        if (!r.Number(result)) return nullptr;
        switch (result) {
        case kReadOk: break;
        case kNotADatabase:
            if (r.AtEnd()) d_->status = MdbStatus::NotOpened;
            return nullptr;
        case kNoSuchTable:
            if (r.AtEnd()) d_->status = MdbStatus::NoTable;
            return nullptr;
        case kUnreadable:
        case kDamaged:
        default: return nullptr;
        }
        auto table = MdbTable::FromAnswer(*answer, r);
        if (!table) return nullptr;
        d_->status = MdbStatus::Ok;
        d_->tables.push_back(std::move(table));
        return d_->tables.back().get();
    }
    return nullptr;
}

void MdbDatabase::Close() {
    d_->tables.clear();
    d_->catalog.clear();
    d_->path.clear();
    d_->open = false;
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

QString DamagedText(const QString& path) {
    return QStringLiteral("The database %1 is damaged or incomplete.").arg(path);
}

QString DamagedReason() { return QStringLiteral("it is damaged or incomplete"); }

QString PdbStatusText(PdbStatus status, const QString& path) {
    switch (status) {
    case PdbStatus::Ok: return QString();
    case PdbStatus::NotFound: return QStringLiteral("The database %1 does not exist.").arg(path);
    case PdbStatus::Empty: return QStringLiteral("The database %1 is empty.").arg(path);
    case PdbStatus::Unreadable: return QStringLiteral("The database %1 could not be read.").arg(path);
    case PdbStatus::NotOurFormat:
        return QStringLiteral("%1 is not a handheld database this program can read "
                              "(the loggers' own .pdb files are not read).")
            .arg(path);
    case PdbStatus::BadVersion:
        return QStringLiteral("%1 was written by a newer version of this program.").arg(path);
    case PdbStatus::Corrupt: return DamagedText(path);
    }
    return QString();
}

QString PdbStatusReason(PdbStatus status) {
    switch (status) {
    case PdbStatus::Ok: break;
    case PdbStatus::NotFound: return QStringLiteral("it does not exist");
    case PdbStatus::Empty: return QStringLiteral("it is empty");
    case PdbStatus::Unreadable: return QStringLiteral("it could not be read");
    case PdbStatus::NotOurFormat: return QStringLiteral("the loggers' own .pdb files are not read");
    case PdbStatus::BadVersion:
        return QStringLiteral("it was written by a newer version of this program");
    case PdbStatus::Corrupt: return DamagedReason();
    }
    return QString();
}

std::unique_ptr<PdbFile> PdbFile::Open(const QString& pathWithoutExtension, PdbStatus* status) {
    // Databases copied from elsewhere may carry ".PDB": the name on disk counts.
    return OpenFile(FilePaths::WithExtensionOnDisk(pathWithoutExtension, QStringLiteral(".pdb")),
                    status);
}

std::unique_ptr<PdbFile> PdbFile::OpenFile(const QString& path, PdbStatus* status) {
    auto fail = [&](PdbStatus s) {
        if (status) *status = s;
        return std::unique_ptr<PdbFile>();
    };
    QFileInfo info(path);
    if (!info.exists()) return fail(PdbStatus::NotFound);
    if (!info.isFile()) return fail(PdbStatus::Unreadable);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(PdbStatus::Unreadable);
    if (f.size() == 0) return FromBytes(QByteArray(), status);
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
    // A copy from the handheld that never began leaves a file of no bytes:
    // that says nothing of whose format it is.
    if (size == 0) return fail(PdbStatus::Empty);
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

FieldKind PdbFile::KindOf(int index) const {
    if (index < 0 || index >= FieldCount()) return FieldKind::Other;
    switch (types_[std::size_t(index)]) {
    case FieldType::Date: return FieldKind::Date;
    case FieldType::Long:
    case FieldType::Integer: return FieldKind::WholeNumber;
    case FieldType::Single:
    case FieldType::Double: return FieldKind::Number;
    default: return FieldKind::Other;
    }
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
