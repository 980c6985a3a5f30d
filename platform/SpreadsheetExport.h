#pragma once
// Spreadsheet export: a grid, or any table of cells, written as an Excel
// 97-2003 workbook (.xls: BIFF8 records in a compound-file container).
//
// Row 0 of a table is its header row. Cells holding a number are written as
// numbers, every other non-empty cell as a text (any Unicode character);
// empty cells are not written. A table with more rows than one sheet holds
// (65,536 with its header) goes on over further sheets, each starting with
// the header row again, so no row is ever dropped.
//
// The file is replaced atomically: when writing fails, an existing file of
// that name stays as it was and the call returns a status that says why.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class GridModel;

namespace SpreadsheetExport {

struct Cell {
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;

    static Cell Empty() { return {}; }
    static Cell OfText(const QString& t) { return {t.isEmpty() ? Kind::Empty : Kind::Text, t, 0}; }
    static Cell OfNumber(double v) { return {Kind::Number, {}, v}; }
};

// How a column shows in the spreadsheet. Missing entries take the defaults.
struct Column {
    double widthChars = 0;  // in character units; 0 = the spreadsheet's default
    bool hidden = false;
    int decimals = -1;      // numbers shown with this many decimals; -1 = general
};

// The cell at (row, col), both counted from 0; row 0 is the header row.
using CellAt = std::function<Cell(int row, int col)>;

// Limits of the format.
constexpr int kMaxRowsPerSheet = 65536;  // header row included
constexpr int kMaxCols = 256;
constexpr int kMaxTextLength = 32767;    // characters in one cell

// The sheet name a spreadsheet program accepts for `name`: an empty name
// becomes "Sheet1"; the characters : \ / ? * [ ] become '_'; at most 31
// characters.
QString SheetName(const QString& name);

enum class ExportStatus {
    Ok,
    InvalidTable,     // negative counts, or cells without a way to get them
    TooManyColumns,   // more than kMaxCols columns (count: the table's columns)
    TextTooLong,      // a text longer than kMaxTextLength (row, col, count: where and how long)
    ContainerFailed,  // the compound-file container could not be made
    WriteFailed,      // the file could not be written (why: the system's reason)
};

// What an export did, with what its wording needs.
struct ExportResult {
    ExportStatus status = ExportStatus::Ok;
    int count = 0;
    int row = 0;  // row 0 is the header row
    int col = 0;  // counted from 1
    QString why;
    bool ok() const { return status == ExportStatus::Ok; }
};

// Plain words for an export's status, naming the file where the file is the
// trouble (empty for Ok).
QString ExportStatusText(const ExportResult& result, const QString& path);

// The BIFF8 "Workbook" stream of a table of rowCount rows and colCount
// columns. Empty on refusal (too many columns, a text too long), with the
// reason in *result.
QByteArray WorkbookStream(int rowCount, int colCount, const CellAt& cellAt,
                          const QString& sheetName, const std::vector<Column>& columns,
                          ExportResult* result = nullptr);

// The whole .xls file (compound-file container around the stream).
QByteArray WorkbookFile(const QByteArray& workbookStream, ExportResult* result = nullptr);

// Writes a table of cells to `path`; ok() only when the file was written.
[[nodiscard]] ExportResult WriteXls(const QString& path, int rowCount, int colCount,
                                    const CellAt& cellAt, const QString& sheetName,
                                    const std::vector<Column>& columns = {});
// The same over rows of cells (row 0 the header); rows may differ in length.
[[nodiscard]] ExportResult WriteXls(const QString& path, const std::vector<std::vector<Cell>>& rows,
                                    const QString& sheetName,
                                    const std::vector<Column>& columns = {});
// A grid's cells: its header row and rows 1..MaxRows() as shown, columns
// 1..MaxCols() (hidden columns are written and stay hidden). Numeric cells
// holding a number go as numbers with their column's decimals; every other
// cell as its text.
[[nodiscard]] ExportResult WriteXls(const QString& path, const GridModel& grid,
                                    const QString& sheetName);

}  // namespace SpreadsheetExport
