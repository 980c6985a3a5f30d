/*
 * Writes a table as a binary spreadsheet file. WorkbookStream builds the BIFF8 workbook stream in
 * memory, WorkbookFile wraps it in an OLE compound container through libgsf, and WriteXls writes
 * that file. Cells come from a CellAt callback, and the three WriteXls overloads adapt a row and
 * column count, nested vectors or a GridModel to it. Each column's decimals choose a number format
 * and a cell XF, and texts go into a shared StringTable that LABELSST records refer to by index.
 * Sheets are built before the globals so the string table is complete when the globals are
 * written.
 */
#include "platform/SpreadsheetExport.h"
#include "platform/FilePaths.h"

#include "platform/Grid.h"

#include <QHash>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

namespace SpreadsheetExport {

namespace {

// ---- record types -----------------------------------------------------------
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodepage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kColInfo = 0x007D;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kWindow2 = 0x023E;

// StringTable::Write opens a new record before a record's data would pass this size.
constexpr int kMaxRecordData = 8224;  // bytes of data in one record
constexpr int kStyleXfs = 15;         // XFs 0..14 are style XFs
// XF 15 comes right after the 15 style XFs and carries format 0. Columns with decimals get cell
// XFs numbered from 16 upwards.
constexpr int kGeneralXf = 15;        // the cell XF of texts and general numbers
// Each distinct decimals count other than 0 and 2 gets the next index in order of first use:
// columns with 1 and then 6 decimals get 164 and 165.
constexpr int kFirstCustomFormat = 164;
// Larger decimal counts are capped, so the longest format is "0." followed by 30 zeros.
constexpr int kMaxDecimals = 30;
// Streams shorter than this would be kept in the container's mini stream;
// some readers only look for the workbook in regular sectors.
constexpr int kMinStreamSize = 4096;

// Little-endian bytes appended to a buffer.
struct Bytes {
    QByteArray b;
    // Each value is masked to its low byte; u16 and u32 are built from u8, low byte first.
    void u8(unsigned v) { b.append(static_cast<char>(v & 0xFF)); }
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // memcpy copies the double's bit pattern into an integer, and the shifts then give
    // little-endian bytes whatever the host's byte order.
    void f64(double d) {
        std::uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i) u8(static_cast<unsigned>(v >> (8 * i)));
    }
    int size() const { return static_cast<int>(b.size()); }
};

// Overwrites four bytes already present in b; it fills in an offset that was first written as
// zero.
void PutU32At(QByteArray& b, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The header is the type and the body length, 16 bits each. Nothing is split here; only
// StringTable::Write spreads data over several records.
void Record(Bytes& out, std::uint16_t type, const Bytes& body) {
    out.u16(type);
    out.u16(static_cast<unsigned>(body.size()));
    out.b.append(body.b);
}

// Texts are stored 8-bit ("compressed") only when every character is ASCII:
// readers differ on what an 8-bit byte above 0x7F means.
bool Compressible(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Writes count characters starting at index from: one byte each when compressed, else two.
void AppendChars(Bytes& out, const QString& s, int from, int count, bool compressed) {
    for (int i = from; i < from + count; ++i) {
        if (compressed)
            out.u8(s.at(i).unicode());
        else
            out.u16(s.at(i).unicode());
    }
}

// ShortXLUnicodeString: 8-bit count, flags, characters.
void ShortString(Bytes& out, const QString& s) {
    const bool compressed = Compressible(s);
    // The count takes one byte, so it holds at most 255; the sheet names written here are at most
    // 31 characters long.
    out.u8(static_cast<unsigned>(s.size()));
    out.u8(compressed ? 0 : 1);
    AppendChars(out, s, 0, static_cast<int>(s.size()), compressed);
}

// XLUnicodeString: 16-bit count, flags, characters.
void LongString(Bytes& out, const QString& s) {
    const bool compressed = Compressible(s);
    out.u16(static_cast<unsigned>(s.size()));
    out.u8(compressed ? 0 : 1);
    AppendChars(out, s, 0, static_cast<int>(s.size()), compressed);
}

// The shared string table: unique texts in first-use order, written as an
// SST record and as many CONTINUE records as it needs.
class StringTable {
public:
    // total_ counts every use, duplicates included, while only a text's first occurrence gets a
    // new index. Adding "a", "b", "a" returns 0, 1, 0, leaving total_ at 3 with two strings
    // stored.
    std::uint32_t Add(const QString& s) {
        ++total_;
        auto it = index_.constFind(s);
        if (it != index_.constEnd()) return *it;
        const auto i = static_cast<std::uint32_t>(strings_.size());
        index_.insert(s, i);
        strings_.push_back(s);
        return i;
    }

    // Appends SST, its CONTINUEs and EXTSST to `out`.
    void Write(Bytes& out) const {
        const int n = static_cast<int>(strings_.size());
        // EXTSST has one entry per bucket of perBucket strings, at least 8 per bucket. 100 strings
        // give buckets of 8 and 13 entries; 2000 strings give (2000 + 127) / 128 = 16 per bucket
        // and 125 entries.
        const int perBucket = std::max(8, (n + 127) / 128);
        struct Start {
            int record;  // which of the records
            int offset;  // within its data
        };
        std::vector<Start> starts;
        std::vector<Bytes> records(1);
        records[0].u32(total_);
        records[0].u32(static_cast<std::uint32_t>(n));
        for (int i = 0; i < n; ++i) {
            const QString& s = strings_[static_cast<std::size_t>(i)];
            const bool compressed = Compressible(s);
            const int charSize = compressed ? 1 : 2;
            // The count and flags never split from the first character.
            if (records.back().size() + 3 + charSize > kMaxRecordData) records.emplace_back();
            // The bucket start is taken after any new record is opened, so it points at the
            // string's count and not at the end of the previous record.
            if (i % perBucket == 0)
                starts.push_back({static_cast<int>(records.size()) - 1, records.back().size()});
            Bytes& head = records.back();
            head.u16(static_cast<unsigned>(s.size()));
            head.u8(compressed ? 0 : 1);
            int done = 0;
            while (done < s.size()) {
                // Room counts whole characters, so an odd leftover byte in a record holding a
                // 16-bit text stays unused.
                int room = (kMaxRecordData - records.back().size()) / charSize;
                if (room == 0) {
                    // The characters go on in a CONTINUE that repeats the flags.
                    records.emplace_back();
                    records.back().u8(compressed ? 0 : 1);
                    // After its one flags byte, a fresh CONTINUE has room for 8223 one-byte or
                    // 4111 two-byte characters.
                    room = (kMaxRecordData - 1) / charSize;
                }
                const int take = std::min(room, static_cast<int>(s.size()) - done);
                AppendChars(records.back(), s, done, take, compressed);
                done += take;
            }
        }
        std::vector<int> recordAt;  // stream position of each record's header
        for (std::size_t r = 0; r < records.size(); ++r) {
            // out is the globals buffer, which starts the stream, so its size before each Record
            // is that record header's position in the stream.
            recordAt.push_back(out.size());
            Record(out, r == 0 ? kSst : kContinue, records[r]);
        }
        Bytes ext;
        ext.u16(static_cast<unsigned>(perBucket));
        for (const Start& st : starts) {
            // Offsets count from the record header, whose type and length take 4 bytes. The first
            // string, at data offset 8 after the two counts, is 12 bytes into its record.
            const int inRecord = 4 + st.offset;
            ext.u32(static_cast<std::uint32_t>(recordAt[static_cast<std::size_t>(st.record)] + inRecord));
            ext.u16(static_cast<unsigned>(inRecord));
            ext.u16(0);
        }
        Record(out, kExtSst, ext);
    }

private:
    QHash<QString, std::uint32_t> index_;
    std::vector<QString> strings_;
    std::uint32_t total_ = 0;
};

Bytes Bof(unsigned kind) {
    Bytes b;
    b.u16(0x0600);  // BIFF8
    b.u16(kind);    // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB);  // build
    b.u16(0x07CC);  // year
    b.u32(0);       // file history
    b.u32(6);       // lowest version that can read all records
    return b;
}

Bytes Font() {
    Bytes b;
    b.u16(200);     // 10 pt, in twips
    b.u16(0);       // no italic, strike-out, ...
    b.u16(0x7FFF);  // automatic colour
    b.u16(400);     // normal weight
    b.u16(0);       // no super/subscript
    b.u8(0);        // no underline
    b.u8(0);        // family
    b.u8(0);        // character set
    b.u8(0);
    ShortString(b, QStringLiteral("Arial"));
    return b;
}

// XF records are indexed by their position. This builds both the style XFs and the cell XFs; a
// cell XF with format 0 leaves its format flag clear.
Bytes Xf(unsigned format, bool style) {
    Bytes b;
    b.u16(0);       // font 0
    b.u16(format);  // number format
    // Locked; a style XF has no parent (0xFFF) and the style bit, a cell XF
    // has style 0 (Normal) as parent.
    b.u16(style ? 0xFFF5 : 0x0001);
    b.u8(0x20);  // general alignment, bottom
    b.u8(0);     // no rotation
    b.u8(0);     // no indent
    b.u8(!style && format != 0 ? 0x04 : 0);  // a cell XF with its own number format
    b.u32(0);                // no borders
    b.u32(0);
    b.u16(0x20C0);  // pattern colours: window text on window background
    return b;
}

Bytes Window1() {
    Bytes b;
    b.u16(0);
    b.u16(0);
    b.u16(0x4000);
    b.u16(0x2000);
    b.u16(0x0038);  // scroll bars and sheet tabs shown
    b.u16(0);       // active sheet
    b.u16(0);       // first visible tab
    b.u16(1);       // selected sheets
    b.u16(600);     // tab bar width ratio
    return b;
}

Bytes Window2(bool first) {
    Bytes b;
    // Grid lines, headers, zeros, default header colour, outline symbols;
    // the first sheet is also selected and shown.
    b.u16(first ? 0x06B6 : 0x00B6);
    b.u16(0);  // top row
    b.u16(0);  // left column
    b.u16(0x40);
    b.u16(0);
    b.u16(0);
    b.u16(0);
    b.u16(0);
    b.u16(0);
    return b;
}

// 3 decimals give "0.000" and 0 decimals give "0".
QString FormatText(int decimals) {
    return decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
}

// Sheets after the first take their names from it: "Sheet1" gives "Sheet2", "Sheet3" and so on.
// Any other name is cut so that name and tail fit in 31 characters, so a 31-character name keeps
// its first 27 before " (2)".
QString OverflowSheetName(const QString& first, int k) {
    if (first == QLatin1String("Sheet1")) return QStringLiteral("Sheet%1").arg(k);
    const QString tail = QStringLiteral(" (%1)").arg(k);
    return first.left(31 - tail.size()) + tail;
}

// result may be null, and then nothing is recorded.
void SetStatus(ExportResult* result, ExportStatus status, int count = 0, int row = 0,
               int col = 0) {
    if (!result) return;
    result->status = status;
    result->count = count;
    result->row = row;
    result->col = col;
}

}  // namespace

// For example "a/b" becomes "a_b", and a 40-character name keeps its first 31 characters.
QString SheetName(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("Sheet1");
    QString s = name.left(31);
    for (QChar& c : s) {
        if (QStringLiteral(":\\/?*[]").contains(c) || c.unicode() < 0x20) c = u'_';
    }
    // A name may not start or end with an apostrophe.
    if (s.startsWith(u'\'')) s[0] = u'_';
    if (s.endsWith(u'\'')) s[s.size() - 1] = u'_';
    return s;
}

QByteArray WorkbookStream(int rowCount, int colCount, const CellAt& cellAt,
                          const QString& sheetName, const std::vector<Column>& columns,
                          ExportResult* result) {
    // A table with both rows and columns needs cellAt; a table with 0 rows or 0 columns may come
    // without it.
    if (rowCount < 0 || colCount < 0 || (rowCount > 0 && colCount > 0 && !cellAt)) {
        SetStatus(result, ExportStatus::InvalidTable);
        return {};
    }
    if (colCount > kMaxCols) {
        SetStatus(result, ExportStatus::TooManyColumns, colCount);
        return {};
    }
    // Columns beyond the end of columns get a default Column.
    auto column = [&](int c) { return c < static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(c)] : Column{}; };

    // Number formats: built-in "0" and "0.00", others of our own.
    std::map<int, int> formatOf;  // decimals -> format index
    std::vector<std::pair<int, QString>> customFormats;
    std::map<int, int> xfOfFormat;  // format index -> cell XF
    std::vector<int> colXf(static_cast<std::size_t>(colCount), kGeneralXf);
    // Negative decimals leave the column on the general XF 15.
    for (int c = 0; c < colCount; ++c) {
        const int d = column(c).decimals;
        if (d < 0) continue;
        const int dec = std::min(d, kMaxDecimals);
        auto f = formatOf.find(dec);
        if (f == formatOf.end()) {
            int index;
            // 0 and 2 decimals use the built-in indices 1 and 2, so no FORMAT record is written
            // for them.
            if (dec == 0) {
                index = 1;
            } else if (dec == 2) {
                index = 2;
            } else {
                index = kFirstCustomFormat + static_cast<int>(customFormats.size());
                customFormats.emplace_back(index, FormatText(dec));
            }
            f = formatOf.emplace(dec, index).first;
        }
        auto x = xfOfFormat.find(f->second);
        if (x == xfOfFormat.end())
            x = xfOfFormat.emplace(f->second, kGeneralXf + 1 + static_cast<int>(xfOfFormat.size())).first;
        colXf[static_cast<std::size_t>(c)] = x->second;
    }

    // ---- worksheets -------------------------------------------------------
    StringTable sst;
    // Row 0 is the header, repeated at the top of every sheet. The remaining rows are shared out,
    // perSheet to a sheet; a header-only or empty table still gets one sheet.
    const int dataRows = std::max(0, rowCount - 1);
    const int perSheet = kMaxRowsPerSheet - 1;
    // Rounds up: one data row more than perSheet gives two sheets.
    const int sheetCount = std::max(1, (dataRows + perSheet - 1) / perSheet);
    std::vector<QByteArray> sheets;
    std::vector<QString> names;
    const QString first = SheetName(sheetName);
    for (int s = 0; s < sheetCount; ++s) {
        names.push_back(s == 0 ? first : OverflowSheetName(first, s + 1));
        Bytes sh;
        Record(sh, kBof, Bof(0x0010));
        for (int c = 0; c < colCount; ++c) {
            const Column col = column(c);
            // A COLINFO is written only for a column that has a width or is hidden. A hidden
            // column without a width gets 8.43 characters.
            if (col.widthChars <= 0 && !col.hidden) continue;
            Bytes b;
            b.u16(static_cast<unsigned>(c));
            b.u16(static_cast<unsigned>(c));
            const double w = col.widthChars > 0 ? col.widthChars : 8.43;
            // The width is in 1/256 of a character: 10 characters give 2560, clamped to 16 bits.
            b.u16(static_cast<unsigned>(std::clamp(std::lround(w * 256), 0L, 65535L)));
            b.u16(kGeneralXf);
            b.u16(col.hidden ? 1 : 0);
            b.u16(0);
            Record(sh, kColInfo, b);
        }
        // Table rows of this sheet: the header, then its share of the rest.
        const int firstData = 1 + s * perSheet;
        const int lastData = std::min(rowCount - 1, firstData + perSheet - 1);
        std::vector<int> tableRows;
        if (rowCount > 0) tableRows.push_back(0);
        for (int r = firstData; r <= lastData; ++r) tableRows.push_back(r);
        Bytes dim;
        // With no columns there are no used rows, so no cells are written and DIMENSIONS describes
        // an empty range.
        const int usedRows = colCount > 0 ? static_cast<int>(tableRows.size()) : 0;
        dim.u32(0);
        dim.u32(static_cast<std::uint32_t>(usedRows));
        dim.u16(0);
        dim.u16(usedRows > 0 ? static_cast<unsigned>(colCount) : 0);
        dim.u16(0);
        Record(sh, kDimensions, dim);
        // i is the row within this sheet, so each sheet has its header at row 0 and its data
        // directly below.
        for (int i = 0; i < usedRows; ++i) {
            const int r = tableRows[static_cast<std::size_t>(i)];
            for (int c = 0; c < colCount; ++c) {
                Cell cell = cellAt(r, c);
                // Infinite and NaN values are written as their text from QString::number instead
                // of as a NUMBER record.
                if (cell.kind == Cell::Kind::Number && !std::isfinite(cell.number))
                    cell = Cell::OfText(QString::number(cell.number));
                Bytes b;
                b.u16(static_cast<unsigned>(i));
                b.u16(static_cast<unsigned>(c));
                if (cell.kind == Cell::Kind::Number) {
                    b.u16(static_cast<unsigned>(colXf[static_cast<std::size_t>(c)]));
                    b.f64(cell.number);
                    Record(sh, kNumber, b);
                } else if (cell.kind == Cell::Kind::Text && !cell.text.isEmpty()) {
                    if (cell.text.size() > kMaxTextLength) {
                        // The reported row is the table row r and the column is 1-based. The whole
                        // export stops here and returns no bytes.
                        SetStatus(result, ExportStatus::TextTooLong,
                                  static_cast<int>(cell.text.size()), r, c + 1);
                        return {};
                    }
                    b.u16(kGeneralXf);
                    b.u32(sst.Add(cell.text));
                    Record(sh, kLabelSst, b);
                }
            }
        }
        Record(sh, kWindow2, Window2(s == 0));
        Record(sh, kEof, {});
        sheets.push_back(sh.b);
    }

    // ---- workbook globals -------------------------------------------------
    Bytes g;
    Record(g, kBof, Bof(0x0005));
    {
        Bytes b;
        b.u16(1200);  // texts are UTF-16
        Record(g, kCodepage, b);
    }
    Record(g, kWindow1, Window1());
    {
        Bytes b;
        b.u16(0);  // dates count from 1900
        Record(g, kDateMode, b);
    }
    for (int i = 0; i < 4; ++i) Record(g, kFont, Font());
    for (const auto& [index, text] : customFormats) {
        Bytes b;
        b.u16(static_cast<unsigned>(index));
        LongString(b, text);
        Record(g, kFormat, b);
    }
    // XF indices depend on order: the 15 style XFs come first, then XF 15, then the column XFs.
    for (int i = 0; i < kStyleXfs; ++i) Record(g, kXf, Xf(0, true));
    Record(g, kXf, Xf(0, false));
    std::vector<std::pair<int, int>> extraXfs(xfOfFormat.begin(), xfOfFormat.end());
    // xfOfFormat is ordered by format index, so it is re-sorted by the XF numbers handed out above
    // before writing.
    std::sort(extraXfs.begin(), extraXfs.end(), [](auto a, auto b) { return a.second < b.second; });
    for (const auto& fx : extraXfs) Record(g, kXf, Xf(static_cast<unsigned>(fx.first), false));
    {
        Bytes b;
        b.u16(0x8000);  // built-in style of XF 0
        b.u8(0);        // Normal
        b.u8(0xFF);
        Record(g, kStyle, b);
    }
    std::vector<int> positionAt;  // where each sheet's stream offset goes
    for (const QString& name : names) {
        Bytes b;
        b.u32(0);
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        ShortString(b, name);
        // The offset is the first 4 bytes of the BOUNDSHEET data, just after the 4-byte header. It
        // is written as zero here and filled in below.
        positionAt.push_back(g.size() + 4);
        Record(g, kBoundSheet, b);
    }
    // The SST is written among the globals, after the BOUNDSHEETs. The sheets were built first, so
    // every text is already in the table.
    sst.Write(g);
    Record(g, kEof, {});

    QByteArray stream = g.b;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        // Each sheet's offset is the stream length just before that sheet is appended, so the
        // first sheet starts right after the globals.
        PutU32At(stream, positionAt[s], static_cast<std::uint32_t>(stream.size()));
        stream.append(sheets[s]);
    }
    // Padding goes after the last sheet's EOF as zero bytes.
    if (stream.size() < kMinStreamSize) stream.append(QByteArray(kMinStreamSize - stream.size(), '\0'));
    return stream;
}

// The container is written into a memory sink. Its bytes are copied into file before the sink is
// released.
QByteArray WorkbookFile(const QByteArray& workbookStream, ExportResult* result) {
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    if (!ole) {
        g_object_unref(sink);
        SetStatus(result, ExportStatus::ContainerFailed);
        return {};
    }
    bool ok = false;
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    if (child) {
        ok = gsf_output_write(child, static_cast<size_t>(workbookStream.size()),
                              reinterpret_cast<const guint8*>(workbookStream.constData()));
        // The child is closed even after a failed write, and ok stays true only when both the
        // write and the close succeeded.
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    // The container's bytes are read from the sink only after this close has succeeded.
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    QByteArray file;
    if (ok) {
        const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        const gsf_off_t size = gsf_output_size(sink);
        if (bytes && size > 0) file = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    }
    // The sink is closed here only when closing the container has not already closed it.
    if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
    g_object_unref(sink);
    // Any failure, including a container of size zero, comes back as an empty file with
    // ContainerFailed.
    if (file.isEmpty()) SetStatus(result, ExportStatus::ContainerFailed);
    return file;
}

QString ExportStatusText(const ExportResult& result, const QString& path) {
    switch (result.status) {
    case ExportStatus::Ok: return QString();
    case ExportStatus::InvalidTable: return QStringLiteral("The table to export is not valid.");
    case ExportStatus::TooManyColumns:
        return QStringLiteral("A spreadsheet sheet holds at most %1 columns; the table has %2.")
            .arg(kMaxCols)
            .arg(result.count);
    case ExportStatus::TextTooLong:
        return QStringLiteral("A spreadsheet cell holds at most %1 characters; "
                              "the text in row %2, column %3 has %4.")
            .arg(kMaxTextLength)
            .arg(result.row)
            .arg(result.col)
            .arg(result.count);
    case ExportStatus::ContainerFailed:
        return QStringLiteral("The workbook container could not be made.");
    case ExportStatus::WriteFailed:
        return QStringLiteral("Could not write \"%1\": %2").arg(path, result.why);
    }
    return QString();
}

ExportResult WriteXls(const QString& path, int rowCount, int colCount, const CellAt& cellAt,
                      const QString& sheetName, const std::vector<Column>& columns) {
    ExportResult result;
    const QByteArray stream = WorkbookStream(rowCount, colCount, cellAt, sheetName, columns, &result);
    // A WorkbookStream that succeeds is padded and never empty, so an empty stream means a
    // failure. A status still at Ok is reported as InvalidTable.
    if (stream.isEmpty()) {
        if (result.ok()) result.status = ExportStatus::InvalidTable;
        return result;
    }
    const QByteArray file = WorkbookFile(stream, &result);
    if (file.isEmpty()) return result;
    const FilePaths::WriteResult written = FilePaths::WriteFileAtomically(path, file);
    // Only a failed write sets WriteFailed, and why then holds the text FilePaths gives for it.
    if (!written) {
        result.status = ExportStatus::WriteFailed;
        result.why = FilePaths::WriteResultText(written);
    }
    return result;
}

ExportResult WriteXls(const QString& path, const std::vector<std::vector<Cell>>& rows,
                      const QString& sheetName, const std::vector<Column>& columns) {
    // Rows may differ in length: the widest row sets the column count, and missing cells in
    // shorter rows read as default Cells.
    std::size_t cols = 0;
    for (const auto& r : rows) cols = std::max(cols, r.size());
    auto at = [&rows](int r, int c) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        return static_cast<std::size_t>(c) < row.size() ? row[static_cast<std::size_t>(c)] : Cell{};
    };
    // The column count is capped at 1 << 20 before the cast, which keeps it within int; a count
    // above kMaxCols still ends in TooManyColumns.
    return WriteXls(path, static_cast<int>(rows.size()), static_cast<int>(std::min<std::size_t>(cols, 1u << 20)),
                    at, sheetName, columns);
}

ExportResult WriteXls(const QString& path, const GridModel& grid, const QString& sheetName) {
    std::vector<Column> columns;
    // Grid columns are 1-based and export columns 0-based, so export column c reads grid column c
    // + 1.
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        Column col;
        col.widthChars = grid.ColWidth(c);
        col.hidden = grid.IsColHidden(c);
        switch (grid.ColKind(c)) {
        case Grid::CellKind::Text: col.decimals = -1; break;
        case Grid::CellKind::Integer: col.decimals = 0; break;
        case Grid::CellKind::Decimal1: col.decimals = 1; break;
        case Grid::CellKind::Decimal2: col.decimals = 2; break;
        case Grid::CellKind::Decimal6: col.decimals = 6; break;
        }
        columns.push_back(col);
    }
    // Row 0, the header, is always text. Other rows give a number where the grid holds one, else
    // the cell's text.
    auto at = [&grid](int r, int c) {
        if (r > 0 && grid.HasNumber(c + 1, r)) return Cell::OfNumber(grid.Value(c + 1, r));
        return Cell::OfText(grid.Text(c + 1, r));
    };
    // MaxRows() + 1 counts the header row 0 as well as data rows 1 to MaxRows().
    return WriteXls(path, grid.MaxRows() + 1, grid.MaxCols(), at, sheetName, columns);
}

}  // namespace SpreadsheetExport
