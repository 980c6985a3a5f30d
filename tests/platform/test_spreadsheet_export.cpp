// Spreadsheet export, read back cell by cell with libfreexl (an independent
// .xls reader).

#include "platform/Grid.h"
#include "platform/SpreadsheetExport.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <freexl.h>
#include <gtest/gtest.h>

using SpreadsheetExport::Cell;
using TestSupport::TempFolder;

namespace {

// An export's outcome as its caller words it: true, or false with the text.
bool Wrote(const SpreadsheetExport::ExportResult& result, const QString& path, QString& error) {
    // The status text is worked out even when the export succeeds, so error is overwritten on
    // every call; only ok() decides the return value.
    error = SpreadsheetExport::ExportStatusText(result, path);
    return result.ok();
}

// What the reader saw in one cell.
struct Seen {
    // Other covers both cell types this reader does not map and cells that libfreexl failed to
    // read.
    enum Kind { Empty, Text, Number, Other } kind = Empty;
    QString text;
    double number = 0;
};

// All reads go through the one handle that the constructor opens and the destructor closes. At
// reads the sheet that the last successful Select made active, so Select has to come first.
class XlsReader {
public:
    explicit XlsReader(const QString& path) {
        // ok_ holds whether the open succeeded; the destructor closes the handle only if it is
        // non-null.
        ok_ = freexl_open(QFile::encodeName(path).constData(), &h_) == FREEXL_OK;
    }
    ~XlsReader() {
        if (h_) freexl_close(h_);
    }
    bool ok() const { return ok_; }
    unsigned SheetCount() const {
        unsigned n = 0;
        // If the query fails, n stays 0, so the failure shows up as a wrong sheet count.
        freexl_get_info(h_, FREEXL_BIFF_SHEET_COUNT, &n);
        return n;
    }
    QString SheetName(unsigned short i) const {
        const char* s = nullptr;
        if (freexl_get_worksheet_name(h_, i, &s) != FREEXL_OK || !s) return QStringLiteral("<none>");
        return QString::fromUtf8(s);
    }
    // Selects a sheet; its rows and columns.
    bool Select(unsigned short i, unsigned* rows, unsigned short* cols) {
        // Both calls must succeed, and the dimensions reported are those of the sheet just made
        // active.
        return freexl_select_active_worksheet(h_, i) == FREEXL_OK &&
               freexl_worksheet_dimensions(h_, rows, cols) == FREEXL_OK;
    }
    Seen At(unsigned row, unsigned short col) const {
        FreeXL_CellValue v;
        Seen out;
        // A failed read counts as Other, which fails any expected kind in ExpectCell.
        if (freexl_get_cell_value(h_, row, col, &v) != FREEXL_OK) {
            out.kind = Seen::Other;
            return out;
        }
        switch (v.type) {
        case FREEXL_CELL_NULL: out.kind = Seen::Empty; break;
        case FREEXL_CELL_TEXT:
        // Inline text and shared-string text both count as Text, so the checks hold whichever form
        // the writer chose.
        case FREEXL_CELL_SST_TEXT:
            out.kind = Seen::Text;
            out.text = QString::fromUtf8(v.value.text_value);
            break;
        case FREEXL_CELL_DOUBLE:
            out.kind = Seen::Number;
            out.number = v.value.double_value;
            break;
        // Integer and double cells both count as Number, so a whole number written as either
        // compares equal.
        case FREEXL_CELL_INT:
            out.kind = Seen::Number;
            out.number = v.value.int_value;
            break;
        default: out.kind = Seen::Other; break;
        }
        return out;
    }

private:
    const void* h_ = nullptr;
    bool ok_ = false;
};

// Checks one cell against what was written.
void ExpectCell(const XlsReader& x, unsigned row, unsigned short col, const Cell& want) {
    const Seen got = x.At(row, col);
    SCOPED_TRACE(testing::Message() << "row " << row << ", col " << col);
    switch (want.kind) {
    case Cell::Kind::Empty: EXPECT_EQ(got.kind, Seen::Empty); break;
    case Cell::Kind::Text:
        EXPECT_EQ(got.kind, Seen::Text);
        EXPECT_EQ(got.text, want.text);
        break;
    case Cell::Kind::Number:
        EXPECT_EQ(got.kind, Seen::Number);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so a value stored as a double in
        // the file still matches.
        EXPECT_DOUBLE_EQ(got.number, want.number);
        break;
    }
}

// The file must hold exactly one sheet named Sheet1, with rows.size() rows and cols columns. Cells
// past the end of a short row are expected empty, so the writer must not fill them with text or
// numbers.
void ExpectTable(const QString& path, const std::vector<std::vector<Cell>>& rows, unsigned short cols) {
    XlsReader x(path);
    ASSERT_TRUE(x.ok());
    ASSERT_EQ(x.SheetCount(), 1u);
    EXPECT_EQ(x.SheetName(0), QStringLiteral("Sheet1"));
    unsigned r = 0;
    unsigned short c = 0;
    ASSERT_TRUE(x.Select(0, &r, &c));
    ASSERT_EQ(r, rows.size());
    ASSERT_EQ(c, cols);
    for (unsigned i = 0; i < r; ++i)
        for (unsigned short j = 0; j < c; ++j)
            ExpectCell(x, i, j, j < rows[i].size() ? rows[i][j] : Cell{});
}

}  // namespace

TEST(SpreadsheetExport, TableRoundTripsCellByCell) {
    TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("runs.xls"));
    // The rows mix several edge cases: negative, fractional, tiny and large numbers (0.125 is
    // exact in binary), an empty cell next to an empty text, non-Latin texts, and a text that
    // repeats row 1 and so is shared.
    const std::vector<std::vector<Cell>> rows = {
        {Cell::OfText("Run Name"), Cell::OfText("Delay (s)"), Cell::OfText("Notes"), Cell::OfText("Grade")},
        {Cell::OfText("Main St AM"), Cell::OfNumber(12.5), Cell::OfText(QStringLiteral("café €5")), Cell::OfText("B")},
        {Cell::OfText(QStringLiteral("Łódź 1")), Cell::OfNumber(-3), Cell{}, Cell::OfText("")},
        {Cell{}, Cell::OfNumber(0), Cell::OfText(QStringLiteral("日本")), Cell::OfNumber(1e-7)},
        {Cell::OfText("Main St AM"), Cell::OfNumber(123456789.125)},  // repeated text, short row
    };
    QString error;
    ASSERT_TRUE(Wrote(SpreadsheetExport::WriteXls(path, rows, QString()), path, error)) << error.toStdString();
    // The widest row has four cells, so the last row's two missing cells are checked as empty.
    ExpectTable(path, rows, 4);
}

TEST(SpreadsheetExport, GridExportsHeaderAndRowsAsShown) {
    TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("grid.xls"));
    // Columns are numbered from 1 and row 0 is the header. Column 1 has no kind set, so it holds
    // text.
    GridModel g;
    g.SetMaxCols(6);
    g.SetMaxRows(3);
    g.SetColKind(2, Grid::CellKind::Decimal2);
    g.SetColKind(3, Grid::CellKind::Integer);
    // Hidden column 4 still appears in the expected table, header and value alike, so hidden
    // columns are exported.
    g.SetColHidden(4, true);
    g.SetColKind(5, Grid::CellKind::Decimal1);
    g.SetColKind(6, Grid::CellKind::Decimal6);
    const char* headers[] = {"Run", "Avg Speed", "Stops", "Hidden", "Dist", "Lat"};
    for (int c = 1; c <= 6; ++c) g.SetText(c, 0, QString::fromLatin1(headers[c - 1]));
    g.SetText(1, 1, QStringLiteral("Élan Rd"));
    g.SetNumber(2, 1, 31.256);
    // 2.5 is expected to come out as 2, rounded half to even.
    g.SetNumber(3, 1, 2.5);  // integer cells keep it rounded, halves to even
    g.SetText(4, 1, QStringLiteral("kept"));
    g.SetText(1, 2, QStringLiteral("second"));  // numeric cells left empty
    g.SetText(1, 3, QStringLiteral("42"));       // a number text in a text column stays a text
    g.SetNumber(3, 3, -7);
    g.SetNumber(5, 3, 1.5);
    g.SetNumber(6, 3, 42.123456);

    QString error;
    ASSERT_TRUE(Wrote(SpreadsheetExport::WriteXls(path, g, QString()), path, error)) << error.toStdString();
    const std::vector<std::vector<Cell>> want = {
        {Cell::OfText("Run"), Cell::OfText("Avg Speed"), Cell::OfText("Stops"), Cell::OfText("Hidden"),
         Cell::OfText("Dist"), Cell::OfText("Lat")},
        {Cell::OfText(QStringLiteral("Élan Rd")), Cell::OfNumber(g.Value(2, 1)), Cell::OfNumber(2), Cell::OfText("kept")},
        {Cell::OfText("second")},
        {Cell::OfText("42"), Cell{}, Cell::OfNumber(-7), Cell{}, Cell::OfNumber(1.5), Cell::OfNumber(42.123456)},
    };
    // The expected width is 6 columns, counting the hidden one.
    ExpectTable(path, want, 6);

    // An empty grid still makes a workbook a spreadsheet program opens.
    GridModel empty;
    // Even a grid with nothing set must give a readable workbook with a Sheet1.
    ASSERT_TRUE(Wrote(SpreadsheetExport::WriteXls(tmp.file("empty.xls"), empty, QString()), tmp.file("empty.xls"), error));
    XlsReader x(tmp.file("empty.xls"));
    ASSERT_TRUE(x.ok());
    EXPECT_EQ(x.SheetName(0), QStringLiteral("Sheet1"));
}

// Many distinct texts, non-ASCII ones and long texts push the shared string
// table over many continuation records, with texts split across them.
// (libfreexl reads a text split over at most two records, so the long texts
// here stay below that.)
TEST(SpreadsheetExport, LargeTableRoundTrips) {
    TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("large.xls"));
    std::vector<std::vector<Cell>> rows;
    rows.push_back({Cell::OfText("Second"), Cell::OfText("Speed"), Cell::OfText(QStringLiteral("Straße"))});
    // Every third text carries é and €, so the shared strings mix one-byte and two-byte texts
    // across the 10,000 distinct entries.
    for (int r = 1; r <= 10000; ++r) {
        const QString t = (r % 3 == 0) ? QStringLiteral("pt %1 é€").arg(r) : QStringLiteral("point %1").arg(r);
        rows.push_back({Cell::OfNumber(r), Cell::OfNumber(r * 0.25 - 100), Cell::OfText(t)});
    }
    // The two long texts sit in neighbouring rows: 4200 euro signs, which need two bytes each, and
    // 9000 x's. Both are long enough to be split across continuation records.
    rows[5000][2] = Cell::OfText(QString(4200, QChar(0x20AC)) + QStringLiteral("end"));
    rows[5001][2] = Cell::OfText(QString(9000, u'x'));
    QString error;
    // An empty sheet name falls back to Sheet1, which ExpectTable checks.
    ASSERT_TRUE(Wrote(SpreadsheetExport::WriteXls(path, rows, QStringLiteral("")), path, error)) << error.toStdString();
    ExpectTable(path, rows, 3);
}

// A sheet holds 65,536 rows: a longer table goes on over further sheets,
// each with the header row again, so no row is lost.
TEST(SpreadsheetExport, RowsBeyondOneSheetGoOnTheNextSheet) {
    TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("day.xls"));
    // The 70,001 rows split as follows. Sheet1 takes the header and rows 1 to 65535, which is
    // 65,536 rows. Sheet2 takes the header again plus rows 65536 to 70000, which is 1 + 70000 −
    // 65535 = 4,466 rows.
    const int dataRows = 70000;
    // Column 0 holds the row number, so each checked cell shows which table row landed there.
    auto at = [](int r, int c) {
        if (r == 0) return Cell::OfText(c == 0 ? QStringLiteral("Second") : QStringLiteral("Speed"));
        return c == 0 ? Cell::OfNumber(r) : Cell::OfNumber(r % 60);
    };
    QString error;
    ASSERT_TRUE(Wrote(SpreadsheetExport::WriteXls(path, dataRows + 1, 2, at, QString()), path, error)) << error.toStdString();
    XlsReader x(path);
    ASSERT_TRUE(x.ok());
    ASSERT_EQ(x.SheetCount(), 2u);
    EXPECT_EQ(x.SheetName(0), QStringLiteral("Sheet1"));
    EXPECT_EQ(x.SheetName(1), QStringLiteral("Sheet2"));
    unsigned rows = 0;
    unsigned short cols = 0;
    ASSERT_TRUE(x.Select(0, &rows, &cols));
    EXPECT_EQ(rows, 65536u);
    ExpectCell(x, 0, 0, at(0, 0));
    ExpectCell(x, 65535, 0, at(65535, 0));
    ASSERT_TRUE(x.Select(1, &rows, &cols));
    EXPECT_EQ(rows, unsigned(1 + dataRows - 65535));
    ExpectCell(x, 0, 1, at(0, 1));
    // Sheet2's row 1 must hold table row 65536, the first row that did not fit on Sheet1.
    ExpectCell(x, 1, 0, at(65536, 0));
    ExpectCell(x, rows - 1, 0, at(dataRows, 0));
    ExpectCell(x, rows - 1, 1, at(dataRows, 1));
}

// Spreadsheet programs find each sheet by the stream offset its BOUNDSHEET
// record gives; a sequential reader would not notice a wrong one.
TEST(SpreadsheetExport, EachSheetOffsetPointsAtItsSheet) {
    auto at = [](int r, int c) { return Cell::OfText(QStringLiteral("%1/%2").arg(r).arg(c)); };
    // 70,000 rows, header included, is more than one sheet holds, so the globals must list two
    // sheets.
    const QByteArray s = SpreadsheetExport::WorkbookStream(70000, 2, at, QString(), {});
    // Values are read little-endian: u16 from two bytes, u32 from two u16s with the low half
    // first.
    auto u16 = [&s](int p) { return int(quint8(s[p])) | (int(quint8(s[p + 1])) << 8); };
    auto u32 = [&](int p) { return quint32(u16(p)) | (quint32(u16(p + 2)) << 16); };
    ASSERT_GE(s.size(), 4096);
    std::vector<quint32> offsets;
    // Each record is a type, a length and a body of that length. The walk collects the first four
    // body bytes of each BOUNDSHEET and stops at the EOF that ends the globals.
    for (int p = 0; p + 4 <= s.size();) {
        const int type = u16(p), len = u16(p + 2);
        if (type == 0x0085) offsets.push_back(u32(p + 4));
        if (type == 0x000A) break;  // end of the globals
        p += 4 + len;
    }
    ASSERT_EQ(offsets.size(), 2u);
    for (quint32 o : offsets) {
        // offset + 6 is the BOF body's substream field, so at least that much of the stream has to
        // exist past the offset.
        ASSERT_LT(o + 8, quint32(s.size()));
        EXPECT_EQ(u16(int(o)), 0x0809);      // BOF
        EXPECT_EQ(u16(int(o) + 6), 0x0010);  // of a worksheet
    }
}

TEST(SpreadsheetExport, FailedWriteReportsAndKeepsTheOldFile) {
    TempFolder tmp;
    const std::vector<std::vector<Cell>> rows = {{Cell::OfText("Run")}, {Cell::OfText("A")}};

    // A folder that is a regular file: nothing written, a reason given.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("notafolder"), "x"));
    QString error;
    // The parent path is a regular file, so the write fails. The error names the target path, and
    // the file in the way keeps its content.
    EXPECT_FALSE(Wrote(SpreadsheetExport::WriteXls(tmp.file("notafolder/out.xls"), rows, QString()), tmp.file("notafolder/out.xls"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("notafolder/out.xls"))) << error.toStdString();
    EXPECT_EQ(TestSupport::ReadAll(tmp.file("notafolder")), QByteArray("x"));

    // A table the format can't hold leaves an existing file whole.
    const QString path = tmp.file("old.xls");
    ASSERT_TRUE(Wrote(SpreadsheetExport::WriteXls(path, rows, QString()), path, error));
    const QByteArray before = TestSupport::ReadAll(path);
    error.clear();
    // 300 columns is more than the 256 that one sheet of this format holds, so the write is
    // refused.
    EXPECT_FALSE(Wrote(SpreadsheetExport::WriteXls(path, 2, 300, [](int, int) { return Cell::OfText("x"); }, QString()), path, error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // A single 40,000-character text is also refused.
    EXPECT_FALSE(Wrote(SpreadsheetExport::WriteXls(path, {{Cell::OfText(QString(40000, u'a'))}}, QString()), path, error));
    EXPECT_FALSE(error.isEmpty());
    // Neither refusal may replace or truncate old.xls, so its bytes must match the earlier read.
    EXPECT_EQ(TestSupport::ReadAll(path), before);

    // A target that is a folder stays a folder.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("adir.xls"));
    // If the target is a directory, the write fails and the directory is left in place.
    EXPECT_FALSE(Wrote(SpreadsheetExport::WriteXls(tmp.file("adir.xls"), rows, QString()), tmp.file("adir.xls"), error));
    EXPECT_TRUE(QFileInfo(tmp.file("adir.xls")).isDir());

    // A good write replaces the old file.
    const std::vector<std::vector<Cell>> other = {{Cell::OfText("Run")}, {Cell::OfText("B")}};
    ASSERT_TRUE(Wrote(SpreadsheetExport::WriteXls(path, other, QString()), path, error));
    // After the earlier refusals, a valid table still replaces old.xls and reads back with B.
    ExpectTable(path, other, 1);
}

TEST(SpreadsheetExport, SheetNames) {
    struct Case {
        QString given, want;
    } cases[] = {
        {"", "Sheet1"},
        {"Runs", "Runs"},
        {"a/b:c?d*e[f]g\\h", "a_b_c_d_e_f_g_h"},
        {QString(40, u'n'), QString(31, u'n')},
        {"'quoted'", "_quoted_"},
    };
    for (const Case& c : cases) EXPECT_EQ(SpreadsheetExport::SheetName(c.given), c.want) << c.given.toStdString();

    TempFolder tmp;
    QString error;
    // A non-ASCII sheet name must come back the same when libfreexl reads it as UTF-8.
    ASSERT_TRUE(Wrote(SpreadsheetExport::WriteXls(tmp.file("n.xls"), {{Cell::OfText("h")}}, QStringLiteral("Läufe")), tmp.file("n.xls"), error));
    XlsReader x(tmp.file("n.xls"));
    ASSERT_TRUE(x.ok());
    EXPECT_EQ(x.SheetName(0), QStringLiteral("Läufe"));
}
