#pragma once
// The spreadsheet grid the list and point windows show.
//
// GridModel holds every cell and is the QAbstractTableModel a GridView shows;
// window logic drives it with no view at all. Addressing follows the
// windows' own convention:
//   * cells are (col, row), both counted from 1, in that order everywhere;
//   * row 0 is the header row (Text(col, 0) is a column's header text);
//   * col -1 means the whole row (row colours), -1 in a block means "all".
// Colours are 0x00BBGGRR values, as the windows write them (&HC0FFC0).
//
// With redraw off, changes notify no view; the view is reset once when redraw
// comes back on. Cells are kept compact (GridCells.h): numbers as numbers,
// date-times as day counts, repeated texts once; a cell's text is made when
// it is read (shown, sorted, exported). Rows are kept in blocks, so
// single-row inserts and deletes in a long grid stay cheap.

#include "platform/GridCells.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <vector>

namespace Grid {

// How a column's cells turn numbers into text.
enum class CellKind {
    Text,      // takes what is written; numbers as their plain text, dates as general text
    Integer,   // whole numbers, -99999999 to 99999999
    Decimal1,  // numbers shown with 1 decimal
    Decimal2,  // ... 2 decimals
    Decimal6,  // ... 6 decimals
};

enum class Mode {
    Normal,    // cell by cell; the user may type into cells
    ReadOnly,  // cell by cell; no typing
    Row,       // a click selects a whole row, which becomes the active row
    Single,    // one selected row at a time
    Multi,     // several rows; a click toggles its row
};

constexpr std::uint32_t kWhite = 0xFFFFFF;  // a cell's colour until one is set

// 0x00BBGGRR -> QColor, and back.
QColor ColourFromBgr(std::uint32_t bgr);
std::uint32_t BgrFromColour(const QColor& c);

// "aa<sep>bb<sep>c..": two digits, two digits and `lastDigits` digits (1 to
// 6), each number 0 or more, as dates ("03/07/2008") and times ("10:00:05")
// are shown.
QString DigitGroupsText(int a, int b, int c, int lastDigits, char sep);

// "MM/dd/yyyy HH:mm:ss" of a day count; the time alone when the date part is
// 0, the date alone when the time part is 0.
QString GeneralDateTimeText(double days);

// A number's plain text: up to `digits` significant digits, no leading blank,
// exponent form ("1E-05") only for very small or large values. 15 digits for
// a double, 7 for a single.
QString PlainNumberText(double v, int digits = 15);

// A number with fixed decimals, at least one integer digit, a leading minus
// for a negative value, rounded as the number formats of the loggers' era
// rounded: on the value's 15 significant decimal digits, halves away from
// zero (0.25 shows 0.3, 1.005 shows 1.01). "#0.0" is FixedText(v, 1).
// "" for a value that is not finite.
QString FixedText(double v, int decimals);
// The number FixedText's text stands for (NaN where the text is empty).
double FixedValue(double v, int decimals);

// The number at the start of a text: blanks before it skipped, then a sign,
// digits, a decimal point and an exponent ("E-05"); reading stops at the
// first blank or other character after it. "-1.0 mph" gives -1, "1E-05"
// 0.00001, "abc" 0.
double LeadingNumberWithExponent(const QString& text);

// Number texts for sorting: blanks trimmed, an optional '-', digits, an
// optional fraction. Sets *value when it is one.
bool IsNumberText(const QString& text, double* value = nullptr);

// The sort order of two key texts: number texts first, by value; then every
// other text by its Windows-1252 bytes. <0, 0, >0.
int CompareKeyTexts(const QString& a, const QString& b);

}  // namespace Grid

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // ---- shape ------------------------------------------------------------
    int MaxRows() const { return static_cast<int>(cells_.rows()); }
    void SetMaxRows(int n);  // grows with empty rows, drops rows beyond n; 0 empties
    int MaxCols() const { return static_cast<int>(cols_.size()); }
    void SetMaxCols(int n);

    // ---- columns (design settings) ------------------------------------------
    void SetColWidth(int col, double chars);  // in character units
    double ColWidth(int col) const;
    // A text the column shows whole whatever its row count ("12/31/2026"):
    // the view makes the column at least that wide. Short grids widen their
    // columns to their cells' texts anyway; long ones measure only this.
    void SetColWidestText(int col, const QString& text);
    QString ColWidestText(int col) const;
    void SetColHidden(int col, bool hidden);
    bool IsColHidden(int col) const;
    // Numeric kinds take numbers between lo and hi (defaults: +-99999999 and
    // its decimals, +-999.999999 for 6 places). Changing the kind keeps the
    // cells' texts and reads numbers from them again.
    void SetColKind(int col, Grid::CellKind kind);
    void SetColKind(int col, Grid::CellKind kind, double lo, double hi);
    Grid::CellKind ColKind(int col) const;
    void ColRange(int col, double& lo, double& hi) const;  // of a numeric kind
    // Header row height in the grid's row-height units (points); 0 = default.
    void SetHeaderHeight(double units);
    double HeaderHeight() const { return headerHeight_; }

    // ---- cells ------------------------------------------------------------
    // Text of any cell; row 0 is the header, col 0 the row number.
    QString Text(int col, int row) const;
    // Writes a text. A numeric cell reads a number from it (blanks trimmed)
    // and shows that number in its own form; a text that is no number, or a
    // number outside the column's range, leaves the cell empty.
    void SetText(int col, int row, const QString& text);
    // Writes a number: a numeric cell keeps it and shows it in its form (an
    // integer cell keeps it rounded, halves to even); a text cell shows its
    // plain text with `digits` significant digits (15 double, 7 single).
    void SetNumber(int col, int row, double v, int digits = 15);
    void SetSingle(int col, int row, float v) { SetNumber(col, row, v, 7); }
    // Writes a date-time (day count): a text cell shows the general
    // date-and-time text; a numeric cell takes the day count as a number.
    void SetDateTime(int col, int row, double days);
    // Writes a number with fixed decimals: a text cell shows
    // Grid::FixedText(v, decimals); a numeric cell takes Grid::FixedValue
    // as SetNumber does.
    void SetFixed(int col, int row, double v, int decimals);
    // The number of a cell: a numeric cell's number (0 when empty); for a
    // text cell the number at the start of its text.
    double Value(int col, int row) const;
    bool HasNumber(int col, int row) const;  // a numeric cell holding a number
    // The number at the start of the text the cell shows, as
    // Grid::LeadingNumberWithExponent(Text(col, row)) reads it (a numeric
    // cell's number as its kind rounds it; 0 for an empty cell), worked out
    // without making the text where the cell keeps a number.
    double ShownValue(int col, int row) const;
    // The cell's whole text read as a number, blanks trimmed, as
    // QString::toDouble reads it; false when it is no number (or empty).
    bool TextNumber(int col, int row, double* v) const;
    // Whether the cell's text is empty or blanks only.
    bool IsBlank(int col, int row) const;
    // The day count of a text cell that keeps a date-time (written by
    // SetDateTime, or typed as "hh:mm:ss" or "MM/dd/yyyy"); false for any
    // other cell. Its text is Grid::GeneralDateTimeText of that count.
    bool DateTimeValue(int col, int row, double* days) const;

    // ---- colours ----------------------------------------------------------
    // col -1 colours the whole row (every cell of it).
    void SetBackColour(int col, int row, std::uint32_t bgr);
    // col -1 reads the row's first cell.
    std::uint32_t BackColour(int col, int row) const;

    // ---- blocks (-1 for all rows / all columns) ------------------------------
    void ClearBlock(int col1, int row1, int col2, int row2);  // texts only; count stays
    void SetBlockBackColour(int col1, int row1, int col2, int row2, std::uint32_t bgr);

    // ---- rows -------------------------------------------------------------
    // An empty row before `row` (MaxRows()+1 appends); the grid grows by one.
    void InsertRow(int row);
    // `count` empty rows before `row`, told to a view as one insertion.
    void InsertRows(int row, int count);
    // The rows below move up with their colours and selection; an empty row
    // takes the last place, so the row count stays (the caller lowers it).
    void DeleteRow(int row);
    // DeleteRow and then one row fewer.
    void RemoveRow(int row);

    // Sorts rows 1..MaxRows() as whole rows, stably, ascending by the texts
    // of up to three key columns (a key < 1 or > MaxCols() is not used), in
    // the order of Grid::CompareKeyTexts.
    void Sort(int key1, int key2 = 0, int key3 = 0);
    // Takes every data row of `from`, with its cells, colours, selection and
    // marks, in place of this grid's rows; `from` is left without rows. The
    // two grids' columns must be set up alike, since kinds and ranges decide
    // what a cell keeps: false, and nothing moves, when their column counts,
    // kinds or ranges differ.
    bool TakeRows(GridModel& from);
    // Puts the data rows in the given order: new row i is the row that was
    // row order[i - 1]. False, and nothing moves, unless `order` names every
    // row 1..MaxRows() exactly once.
    bool Reorder(const std::vector<int>& order);

    // ---- row marks --------------------------------------------------------
    // A mark the program keeps on a row, never shown: it moves with its row
    // (inserts and deletes around it, Sort, Reorder, TakeRows); new rows
    // have none.
    void SetRowMark(int row, bool on);
    bool HasRowMarks() const { return markedCount_ > 0; }
    bool RowMark(int row) const {
        // Asked of every row by the point grids' passes: a grid without
        // marks answers at once.
        return markedCount_ > 0 && row >= 1 && row <= MaxRows() &&
               cells_.marked(static_cast<std::size_t>(row - 1));
    }

    // ---- current cell, active cell, edit mode, top row -------------------
    int Row() const { return row_; }
    int Col() const { return col_; }
    void SetRow(int row) { row_ = row; }
    void SetCol(int col) { col_ = col; }
    int ActiveRow() const { return activeRow_; }
    int ActiveCol() const { return activeCol_; }
    void SetActiveCell(int col, int row);  // also selects the row in row/single mode
    void MakeCurrentCellActive() { SetActiveCell(col_, row_); }
    void SetEditMode(bool on);             // opens the editor on the active cell
    bool EditMode() const { return editMode_; }
    // The first visible data row. Clamped to 1..(rows - visible rows + 1);
    // read it back after setting.
    void SetTopRow(int row);
    int TopRow() const { return topRow_; }
    void SetVisibleRows(int n);  // told by the view; 1 when there is none
    int VisibleRows() const { return visibleRows_; }

    // ---- selection ----------------------------------------------------------
    void SetMode(Grid::Mode m);
    Grid::Mode GetMode() const { return mode_; }
    int SelectedCount() const { return selectedCount_; }
    bool IsRowSelected(int row) const;
    void SelectRow(int row, bool selected = true);  // Single mode drops the others
    void ClearSelection();
    std::vector<int> SelectedRows() const;  // from the top
    int FirstSelectedRow() const;           // 0 when none

    // ---- redraw -------------------------------------------------------------
    void SetRedraw(bool on);
    bool Redraw() const { return redraw_; }

    // ---- user events ----------------------------------------------------------
    // What a click does to the selection and the active cell, then Click.
    // Row 0 is a header click (no selection change); col 0 a row-number click.
    void UserClick(int col, int row);
    void UserDblClick(int col, int row);

    // ---- QAbstractTableModel ----------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Typing a name's first letters finds it: a text cell matches by its
    // text without the blanks before it (lists show names after one blank).
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

signals:
    void Click(int col, int row);
    void DblClick(int col, int row);
    // The active cell moved: a click, a key in the view (arrows, Page Up and
    // Down, Home and End, a typed letter) or the program. In row and single
    // mode the row it moved to is the selected one.
    void ActiveCellChanged(int col, int row);
    // The user's cell editor wrote a cell (the program's own writes do not
    // raise it).
    void CellEdited(int col, int row);
    // For the view: widths, hidden columns, header height changed.
    void ColumnLayoutChanged();
    void TopRowChanged(int row);
    void EditModeRequested(int col, int row);
    void RedrawChanged(bool on);

private:
    struct ColumnInfo {
        QString header;
        double width = 8;
        QString widest;
        bool hidden = false;
        Grid::CellKind kind = Grid::CellKind::Text;
        double lo = -99999999, hi = 99999999;
    };
    using Content = GridCells::Content;

    bool validCell(int col, int row) const {
        return col >= 1 && col <= MaxCols() && row >= 1 && row <= MaxRows();
    }
    Content contentOf(int col, int row) const { return cells_.content(col - 1, std::size_t(row - 1)); }
    // What a cell of this column keeps for a text or a number.
    void putText(int col, int row, const QString& text);
    void putNumber(int col, int row, double v, int digits);
    QString cellText(Content k, Grid::CellKind kind) const;
    double shownValue(Content k, Grid::CellKind kind) const;
    // Cells changed: told to a view now, or (redraw off) once it comes back.
    void changed(int col1, int row1, int col2, int row2) {
        if (redraw_) emitChanged(col1, row1, col2, row2);
        else dataDirty_ = true;
    }
    void emitChanged(int col1, int row1, int col2, int row2);
    void structureWillChange();  // redraw off: start the one reset
    void clampTopRow();
    void setSelected(int row, bool on);

    GridCells cells_;
    std::vector<ColumnInfo> cols_;
    double headerHeight_ = 0;
    Grid::Mode mode_ = Grid::Mode::Normal;
    int row_ = 0, col_ = 0;
    int activeRow_ = 1, activeCol_ = 1;
    int topRow_ = 1;
    int visibleRows_ = 1;
    int selectedCount_ = 0;
    int markedCount_ = 0;  // rows with a mark
    bool editMode_ = false;
    bool redraw_ = true;
    bool resetting_ = false;  // beginResetModel issued while redraw is off
    bool dataDirty_ = false;  // cells changed while redraw is off

    friend class GridView;
};

// The grid on screen: a QTableView over a GridModel, with widths in
// character units, the model's selection and colours, and clicks forwarded
// to GridModel::UserClick / UserDblClick. The editor of a number cell takes
// only what the cell can hold: digits, a decimal point where the column has
// decimals (no more decimals than it shows), a leading minus where its range
// goes below zero; it may be emptied, and Delete or Backspace on a number
// cell that is not being edited empties it too. An editor writes back only
// what the user typed: one opened and closed untouched leaves its cell as it
// was, whatever the program wrote into the cell meanwhile.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    GridModel& Model() { return *model_; }
    const GridModel& Model() const { return *model_; }

    // The width, in pixels, that shows every visible column whole beside the
    // row numbers, with room for a vertical scroll bar.
    int FullWidth() const;

protected:
    // In the whole-row modes Home and End go to the first and last row.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void applyColumnLayout();
    void updateVisibleRows();
    GridModel* model_;
};
