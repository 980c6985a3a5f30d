// The grid model, driven without a window, and its view.

#include "platform/Grid.h"
#include "platform/GridCells.h"
#include "platform/RowBlocks.h"
#include "platform/RecordCodec.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <random>
#include <gtest/gtest.h>

using Grid::CellKind;
using Grid::Mode;

namespace {

constexpr std::uint32_t kPink = 0xC0C0FF;
constexpr std::uint32_t kGreen = 0xC0FFC0;

// cols columns, rows rows; cell text "r<row>c<col>".
void Fill(GridModel& g, int rows, int cols) {
    g.SetMaxCols(cols);
    g.SetMaxRows(rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) g.SetText(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
}

QStringList Column(const GridModel& g, int col) {
    QStringList out;
    for (int r = 1; r <= g.MaxRows(); ++r) out << g.Text(col, r);
    return out;
}

struct OpCase {
    const char* name;
    std::function<void(GridModel&)> act;
    std::function<void(const GridModel&)> check;
};

}  // namespace

// Every operation the windows use, on a 5 x 3 grid of known texts.
TEST(GridModel, Operations) {
    const std::vector<OpCase> cases = {
        {"row count lowered drops the rows beyond",
         [](GridModel& g) { g.SetMaxRows(3); g.SetMaxRows(4); },
         [](const GridModel& g) {
             EXPECT_EQ(g.MaxRows(), 4);
             EXPECT_EQ(g.Text(1, 3), "r3c1");
             EXPECT_EQ(g.Text(1, 4), "");
         }},
        {"row count 0 empties the grid",
         [](GridModel& g) { g.SetMaxRows(0); },
         [](const GridModel& g) { EXPECT_EQ(g.MaxRows(), 0); EXPECT_EQ(g.Text(1, 1), ""); }},
        {"cells outside the grid read empty and ignore writes",
         [](GridModel& g) { g.SetText(4, 1, "x"); g.SetText(1, 6, "x"); g.SetText(-1, 1, "x"); },
         [](const GridModel& g) {
             EXPECT_EQ(g.Text(4, 1), "");
             EXPECT_EQ(g.Text(1, 6), "");
             EXPECT_EQ(g.MaxCols(), 3);
         }},
        {"row 0 holds the headers, two lines allowed; col 0 the row number",
         [](GridModel& g) { g.SetText(2, 0, "Length\n(ft)"); },
         [](const GridModel& g) {
             EXPECT_EQ(g.Text(2, 0), "Length\n(ft)");
             EXPECT_EQ(g.Text(0, 4), "4");
             EXPECT_EQ(g.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Length\n(ft)");
         }},
        {"widths in character units and hidden columns",
         [](GridModel& g) { g.SetColWidth(1, 6.4); g.SetColHidden(3, true); g.SetHeaderHeight(20); },
         [](const GridModel& g) {
             EXPECT_DOUBLE_EQ(g.ColWidth(1), 6.4);
             EXPECT_TRUE(g.IsColHidden(3));
             EXPECT_FALSE(g.IsColHidden(1));
             EXPECT_EQ(g.Text(3, 2), "r2c3");  // hidden, not emptied
             EXPECT_DOUBLE_EQ(g.HeaderHeight(), 20);
         }},
        {"cell and whole-row colours",
         [](GridModel& g) { g.SetBackColour(-1, 2, kPink); g.SetBackColour(3, 2, kGreen); },
         [](const GridModel& g) {
             EXPECT_EQ(g.BackColour(1, 2), kPink);
             EXPECT_EQ(g.BackColour(3, 2), kGreen);
             EXPECT_EQ(g.BackColour(-1, 2), kPink);
             EXPECT_EQ(g.BackColour(1, 1), Grid::kWhite);
             EXPECT_EQ(g.data(g.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 192, 192));
         }},
        {"multiple selection: select, deselect, count, clear",
         [](GridModel& g) {
             g.SetMode(Mode::Multi);
             g.SelectRow(2); g.SelectRow(4); g.SelectRow(5); g.SelectRow(4, false);
         },
         [](const GridModel& g) {
             EXPECT_EQ(g.SelectedCount(), 2);
             EXPECT_TRUE(g.IsRowSelected(2));
             EXPECT_FALSE(g.IsRowSelected(4));
             EXPECT_EQ(g.SelectedRows(), (std::vector<int>{2, 5}));
             EXPECT_EQ(g.FirstSelectedRow(), 2);
         }},
        {"clear selection",
         [](GridModel& g) { g.SetMode(Mode::Multi); g.SelectRow(1); g.SelectRow(3); g.ClearSelection(); },
         [](const GridModel& g) { EXPECT_EQ(g.SelectedCount(), 0); EXPECT_EQ(g.FirstSelectedRow(), 0); }},
        {"single selection keeps one row",
         [](GridModel& g) { g.SetMode(Mode::Single); g.SelectRow(1); g.SelectRow(3); },
         [](const GridModel& g) { EXPECT_EQ(g.SelectedRows(), (std::vector<int>{3})); }},
        {"row mode: the active cell's row is the selected row",
         [](GridModel& g) { g.SetMode(Mode::Row); g.SetRow(4); g.SetCol(2); g.MakeCurrentCellActive(); },
         [](const GridModel& g) {
             EXPECT_EQ(g.ActiveRow(), 4);
             EXPECT_EQ(g.ActiveCol(), 2);
             EXPECT_EQ(g.SelectedRows(), (std::vector<int>{4}));
         }},
        {"rows shrunk below selected rows drop them from the count",
         [](GridModel& g) { g.SetMode(Mode::Multi); g.SelectRow(2); g.SelectRow(5); g.SetMaxRows(3); },
         [](const GridModel& g) { EXPECT_EQ(g.SelectedCount(), 1); }},
        {"block clear empties texts, keeps rows and colours",
         [](GridModel& g) { g.SetBackColour(2, 3, kPink); g.ClearBlock(2, 2, 3, 4); },
         [](const GridModel& g) {
             EXPECT_EQ(g.MaxRows(), 5);
             EXPECT_EQ(Column(g, 2), (QStringList{"r1c2", "", "", "", "r5c2"}));
             EXPECT_EQ(g.Text(1, 3), "r3c1");
             EXPECT_EQ(g.BackColour(2, 3), kPink);
         }},
        {"block clear of all cells",
         [](GridModel& g) { g.ClearBlock(-1, -1, -1, -1); },
         [](const GridModel& g) { EXPECT_EQ(g.MaxRows(), 5); EXPECT_EQ(g.Text(3, 5), ""); }},
        {"block colour",
         [](GridModel& g) { g.SetBlockBackColour(1, 2, 3, 3, kGreen); },
         [](const GridModel& g) {
             EXPECT_EQ(g.BackColour(3, 3), kGreen);
             EXPECT_EQ(g.BackColour(1, 2), kGreen);
             EXPECT_EQ(g.BackColour(1, 4), Grid::kWhite);
         }},
        {"insert before a row grows the grid by one empty row",
         [](GridModel& g) { g.InsertRow(2); g.InsertRow(7); },
         [](const GridModel& g) {
             EXPECT_EQ(g.MaxRows(), 7);
             EXPECT_EQ(Column(g, 1), (QStringList{"r1c1", "", "r2c1", "r3c1", "r4c1", "r5c1", ""}));
         }},
        {"delete moves the rows below up with their colours; the count stays",
         [](GridModel& g) { g.SetBackColour(-1, 4, kPink); g.DeleteRow(2); },
         [](const GridModel& g) {
             EXPECT_EQ(g.MaxRows(), 5);
             EXPECT_EQ(Column(g, 1), (QStringList{"r1c1", "r3c1", "r4c1", "r5c1", ""}));
             EXPECT_EQ(g.BackColour(-1, 3), kPink);
             EXPECT_EQ(g.BackColour(-1, 5), Grid::kWhite);
         }},
        {"delete then lower the count; RemoveRow does both",
         [](GridModel& g) { g.DeleteRow(5); g.SetMaxRows(4); g.RemoveRow(1); },
         [](const GridModel& g) { EXPECT_EQ(Column(g, 1), (QStringList{"r2c1", "r3c1", "r4c1"})); }},
        {"top row: set, clamped, read back",
         [](GridModel& g) { g.SetMaxRows(100); g.SetTopRow(47); },
         [](const GridModel& g) { EXPECT_EQ(g.TopRow(), 47); }},
        {"top row below 1 and beyond the last row",
         [](GridModel& g) { g.SetMaxRows(100); g.SetTopRow(-3); g.SetTopRow(500); },
         [](const GridModel& g) { EXPECT_EQ(g.TopRow(), 100); }},
        {"top row with 10 rows visible stops at the last full page",
         [](GridModel& g) { g.SetMaxRows(100); g.SetVisibleRows(10); g.SetTopRow(95); },
         [](const GridModel& g) { EXPECT_EQ(g.TopRow(), 91); }},
        {"top row follows a shrinking grid",
         [](GridModel& g) { g.SetMaxRows(100); g.SetTopRow(80); g.SetMaxRows(20); },
         [](const GridModel& g) { EXPECT_EQ(g.TopRow(), 20); }},
        {"edit mode on the active cell",
         [](GridModel& g) { g.SetActiveCell(2, 3); g.SetEditMode(true); },
         [](const GridModel& g) { EXPECT_TRUE(g.EditMode()); EXPECT_EQ(g.ActiveRow(), 3); }},
        {"date-time into a text cell shows the general text",
         [](GridModel& g) {
             g.SetDateTime(1, 1, RecordCodec::TimeSerial(10, 0, 2));
             g.SetDateTime(1, 2, RecordCodec::DateSerial(2008, 3, 7));
             g.SetDateTime(1, 3, RecordCodec::DateSerial(2008, 3, 7) + RecordCodec::TimeSerial(23, 59, 59));
             g.SetDateTime(1, 4, 0);
         },
         [](const GridModel& g) {
             EXPECT_EQ(Column(g, 1), (QStringList{"10:00:02", "03/07/2008", "03/07/2008 23:59:59",
                                                  "00:00:00", "r5c1"}));
         }},
        {"read-only modes refuse typing; normal mode allows it",
         [](GridModel& g) { g.SetMode(Mode::Row); },
         [](const GridModel& g) {
             EXPECT_FALSE(g.flags(g.index(0, 0)) & Qt::ItemIsEditable);
         }},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        GridModel g;
        Fill(g, 5, 3);
        c.act(g);
        c.check(g);
    }
}

// Cells of the numeric kinds keep their number and show it in their form;
// text cells keep what they were given.
TEST(GridModel, NumericCells) {
    GridModel g;
    g.SetMaxCols(5);
    g.SetMaxRows(8);
    g.SetColKind(1, CellKind::Integer);
    g.SetColKind(2, CellKind::Decimal1);
    g.SetColKind(3, CellKind::Decimal2);
    g.SetColKind(4, CellKind::Decimal6);

    struct Case { int col; std::function<void(int row)> write; QString text; double value; bool has; };
    const std::vector<Case> cases = {
        {1, [&](int r) { g.SetNumber(1, r, 12.5); }, "12", 12, true},       // halves to even
        {1, [&](int r) { g.SetNumber(1, r, 13.5); }, "14", 14, true},
        {1, [&](int r) { g.SetText(1, r, " -1 "); }, "-1", -1, true},
        {1, [&](int r) { g.SetText(1, r, "abc"); }, "", 0, false},          // not a number
        {1, [&](int r) { g.SetNumber(1, r, 123456789); }, "", 0, false},    // beyond the range
        {2, [&](int r) { g.SetNumber(2, r, 27.04f); }, "27.0", 27.04f, true},
        {2, [&](int r) { g.SetText(2, r, "-1"); }, "-1.0", -1, true},
        {2, [&](int r) { g.SetNumber(2, r, -0.04); }, "0.0", -0.04, true},
        {3, [&](int r) { g.SetText(3, r, "1.456"); }, "1.46", 1.456, true},
        {4, [&](int r) { g.SetNumber(4, r, 45.12345678); }, "45.123457", 45.12345678, true},
        {4, [&](int r) { g.SetNumber(4, r, 1000.5); }, "", 0, false},       // +-999.999999
        {5, [&](int r) { g.SetSingle(5, r, 12.3f); }, "12.3", 12.3, false},
        {5, [&](int r) { g.SetNumber(5, r, 0.00001); }, "1E-05", 0.00001, false},
        {5, [&](int r) { g.SetText(5, r, "-1.0 mph"); }, "-1.0 mph", -1, false},
        {5, [&](int r) { g.SetText(5, r, "SB"); }, "SB", 0, false},
        // the number ends at a blank, and only E starts an exponent
        {5, [&](int r) { g.SetText(5, r, " 1 2"); }, " 1 2", 1, false},
        {5, [&](int r) { g.SetText(5, r, "2D1"); }, "2D1", 2, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        row = row % g.MaxRows() + 1;
        SCOPED_TRACE(c.text.toStdString() + " col " + std::to_string(c.col));
        c.write(row);
        EXPECT_EQ(g.Text(c.col, row), c.text);
        EXPECT_NEAR(g.Value(c.col, row), c.value, 1e-6);
        EXPECT_EQ(g.HasNumber(c.col, row), c.has);
    }

    // Changing a column's kind reads its cells again.
    g.SetText(5, 1, "3.14159");
    g.SetColKind(5, CellKind::Decimal2);
    EXPECT_EQ(g.Text(5, 1), "3.14");
    EXPECT_NEAR(g.Value(5, 1), 3.14159, 1e-9);
    EXPECT_EQ(g.data(g.index(0, 4), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
}

TEST(GridSort, KeyTextOrder) {
    // Number texts first, by value; then other texts by their Windows-1252
    // bytes, case-sensitive.
    struct Case { QString a, b; int sign; };
    const std::vector<Case> cases = {
        {"9", "10", -1},  {"-1", " 2", -1}, {"10", "10a", -1}, {"10", "", -1},
        {"", "10a", -1},  {"2.5", "10", -1}, {"10", "10.0", 0}, {"B", "a", -1},
        {"\u20AC", "\u00E9", -1},  // byte 0x80 before 0xE9
        {"12/01/07", "01/15/08", 1},  // dates are texts: month first
        {".5", "0.4", 1},  // no digit before the point: not a number text
        {"abcdefgh1", "abcdefgh2", -1}, {"a", QString("a") + QChar(1), -1}, {"ab", "a", 1},
        {"abcdefgh\u20AC", "abcdefgh\u00E9", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + " vs " + c.b).toStdString());
        const int r = Grid::CompareKeyTexts(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        const int back = Grid::CompareKeyTexts(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

TEST(GridSort, MixedColumnTakesTheTotalOrder) {
    GridModel g;
    g.SetMaxCols(2);
    const QStringList texts{"9", "10", "10a", "-1", "", " 2"};
    g.SetMaxRows(static_cast<int>(texts.size()));
    for (int r = 1; r <= g.MaxRows(); ++r) {
        g.SetText(1, r, texts[r - 1]);
        g.SetText(2, r, QString::number(r));
    }
    g.SetText(1, 0, "Key");
    g.Sort(1, 0, 0);
    EXPECT_EQ(Column(g, 1), (QStringList{"-1", " 2", "9", "10", "", "10a"}));
    EXPECT_EQ(Column(g, 2), (QStringList{"4", "6", "1", "2", "5", "3"}));
    EXPECT_EQ(g.Text(1, 0), "Key");  // the header row stays
}

// Numeric cells sort by the numbers they show; empty ones after them.
TEST(GridSort, NumericColumns) {
    GridModel g;
    g.SetMaxCols(3);
    g.SetColKind(1, CellKind::Integer);
    g.SetColKind(2, CellKind::Decimal1);
    g.SetMaxRows(6);
    const double runs[] = {10, 9, 0, -1, 9, 2};
    const double speeds[] = {1.04, 5, 0, 0, 1.0, 0};
    for (int r = 1; r <= 6; ++r) {
        if (r != 3) g.SetNumber(1, r, runs[r - 1]);
        g.SetNumber(2, r, speeds[r - 1]);
        g.SetText(3, r, QString::number(r));
    }
    g.Sort(1, 2, 3);
    EXPECT_EQ(Column(g, 3), (QStringList{"4", "6", "5", "2", "1", "3"}));
    // 1.04 shows "1.0", equal to 1.0: the third key decides.
    g.Sort(2, 3, 0);
    EXPECT_EQ(Column(g, 2), (QStringList{"0.0", "0.0", "0.0", "1.0", "1.0", "5.0"}));
    EXPECT_EQ(Column(g, 3), (QStringList{"3", "4", "6", "1", "5", "2"}));
}

TEST(GridSort, ThreeKeysStableWithRowsMovingWhole) {
    // Columns: name, date, time, tag (original row).
    const std::vector<QStringList> rows = {
        {" B", "03/07/08", "10:15"}, {" A", "03/07/08", "09:00"}, {" C", "03/06/08", "11:00"},
        {" A", "03/07/08", "09:00"}, {" A", "03/06/08", "09:00"}, {" B", "03/07/08", "08:00"},
    };
    GridModel g;
    g.SetMaxCols(4);
    g.SetMaxRows(static_cast<int>(rows.size()));
    g.SetMode(Mode::Multi);
    for (int r = 1; r <= g.MaxRows(); ++r) {
        for (int c = 1; c <= 3; ++c) g.SetText(c, r, rows[r - 1][c - 1]);
        g.SetText(4, r, QString::number(r));
    }
    g.SetBackColour(-1, 3, kPink);
    g.SelectRow(6);

    g.Sort(1, 2, 3);
    EXPECT_EQ(Column(g, 4), (QStringList{"5", "2", "4", "6", "1", "3"}));  // 2 before 4: stable
    // Colour and selection went with their rows.
    EXPECT_EQ(g.BackColour(-1, 6), kPink);
    EXPECT_EQ(g.BackColour(4, 6), kPink);
    EXPECT_EQ(g.SelectedRows(), (std::vector<int>{4}));

    // Keys 2, 3, 1: equal dates by time, then by name.
    g.Sort(2, 3, 1);
    EXPECT_EQ(Column(g, 4), (QStringList{"5", "3", "6", "2", "4", "1"}));

    // Keys outside the grid are not used; the order stays.
    g.Sort(9, 0, -1);
    EXPECT_EQ(Column(g, 4), (QStringList{"5", "3", "6", "2", "4", "1"}));
}

// Clicks and double-clicks carry (col, row) with row 0 for the header; a
// header click changes no selection, a data click selects as the mode says.
TEST(GridModel, ClickEvents) {
    GridModel g;
    Fill(g, 4, 3);
    std::vector<std::tuple<char, int, int>> events;
    QObject::connect(&g, &GridModel::Click, [&](int c, int r) { events.emplace_back('c', c, r); });
    QObject::connect(&g, &GridModel::DblClick, [&](int c, int r) { events.emplace_back('d', c, r); });

    g.SetMode(Mode::Multi);
    g.UserClick(2, 3);
    g.UserClick(1, 4);
    g.UserClick(2, 0);  // header
    EXPECT_EQ(g.SelectedRows(), (std::vector<int>{3, 4}));
    g.UserClick(3, 3);  // toggles off
    EXPECT_EQ(g.SelectedRows(), (std::vector<int>{4}));
    EXPECT_EQ(g.ActiveRow(), 3);
    g.UserDblClick(1, 0);

    g.SetMode(Mode::Row);
    g.UserClick(1, 2);
    EXPECT_EQ(g.SelectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(g.ActiveRow(), 2);
    g.UserDblClick(5, 1);  // a column beyond the grid's reach still reports
    EXPECT_EQ(g.ActiveRow(), 1);

    const std::vector<std::tuple<char, int, int>> want = {
        {'c', 2, 3}, {'c', 1, 4}, {'c', 2, 0}, {'c', 3, 3}, {'d', 1, 0}, {'c', 1, 2}, {'d', 5, 1}};
    EXPECT_EQ(events, want);
}

// With redraw off, inserts and deletes tell the view nothing until redraw
// comes back on, which resets it once; colours and selection stay with
// their rows through every edit.
TEST(GridModel, RedrawOffEditsKeepColoursAndSelectionInStep) {
    GridModel g;
    Fill(g, 2000, 2);
    g.SetMode(Mode::Multi);
    for (int r = 1; r <= g.MaxRows(); ++r) {
        if (r % 7 == 0) g.SetBackColour(-1, r, kPink);
        if (r % 5 == 0) g.SelectRow(r);
    }
    int resets = 0, rowSignals = 0, dataSignals = 0;
    QObject::connect(&g, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&g, &QAbstractItemModel::rowsInserted, [&] { ++rowSignals; });
    QObject::connect(&g, &QAbstractItemModel::rowsRemoved, [&] { ++rowSignals; });
    QObject::connect(&g, &QAbstractItemModel::dataChanged, [&] { ++dataSignals; });

    g.SetRedraw(false);
    // Walk down the grid as the repair passes do: insert a row before every
    // 10th row and delete every 13th, crossing many blocks.
    int inserted = 0;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        if (r % 13 == 0 && !g.Text(1, r).isEmpty()) {
            g.RemoveRow(r);
        } else if (r % 10 == 0 && !g.Text(1, r).isEmpty()) {
            g.InsertRow(r);
            g.SetText(1, r, "new");
            g.SetNumber(2, r, -1);
            ++inserted;
            ++r;
        }
    }
    EXPECT_GT(inserted, 100);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(rowSignals, 0);
    EXPECT_EQ(dataSignals, 0);
    g.SetRedraw(true);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(rowSignals, 0);

    int selected = 0;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        const QString t = g.Text(1, r);
        if (t == "new") {
            EXPECT_EQ(g.BackColour(-1, r), Grid::kWhite) << r;
            EXPECT_FALSE(g.IsRowSelected(r)) << r;
            continue;
        }
        ASSERT_TRUE(t.startsWith('r')) << r;
        const int orig = t.mid(1, t.indexOf('c') - 1).toInt();
        EXPECT_EQ(g.BackColour(-1, r), orig % 7 == 0 ? kPink : Grid::kWhite) << t.toStdString();
        EXPECT_EQ(g.IsRowSelected(r), orig % 5 == 0) << t.toStdString();
        selected += g.IsRowSelected(r);
    }
    EXPECT_EQ(g.SelectedCount(), selected);

    // With redraw on, each edit tells the view itself.
    g.InsertRow(1);
    g.DeleteRow(1);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(rowSignals, 3);  // insert; delete = remove + the empty row at the end
}

// The view over the model: widths in characters, hidden columns, header
// clicks as row 0, cell clicks through the model's selection.
TEST(GridView, ShowsTheModelAndForwardsClicks) {
    GridView v;
    v.resize(600, 300);
    GridModel& g = v.Model();
    Fill(g, 30, 3);
    g.SetColWidth(1, 22);
    g.SetColWidth(2, 6);
    g.SetColHidden(3, true);
    g.SetText(2, 0, "Length\n(ft)");
    g.SetMode(Mode::Multi);
    v.show();
    QApplication::processEvents();

    EXPECT_GT(v.columnWidth(0), 3 * v.columnWidth(1) - 30);
    EXPECT_TRUE(v.isColumnHidden(2));
    EXPECT_GE(v.horizontalHeader()->minimumHeight(), 2 * v.fontMetrics().height());

    std::vector<std::pair<int, int>> clicks;
    QObject::connect(&g, &GridModel::Click, [&](int c, int r) { clicks.emplace_back(c, r); });
    emit v.horizontalHeader()->sectionClicked(1);
    const QRect cell = v.visualRect(g.index(1, 0));
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(), v.viewport()->mapToGlobal(cell.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.viewport(), &press);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 0}, {1, 2}}));
    EXPECT_TRUE(g.IsRowSelected(2));

    // Top row scrolls the view and reads back within what it can show.
    g.SetTopRow(25);
    EXPECT_LE(g.TopRow(), 30 - g.VisibleRows() + 1);
    EXPECT_GT(g.VisibleRows(), 1);

    // Bulk changes with redraw off keep the view consistent.
    g.SetRedraw(false);
    for (int i = 0; i < 50; ++i) g.InsertRow(5);
    g.Sort(1, 0, 0);
    g.SetMaxRows(10);
    g.SetRedraw(true);
    QApplication::processEvents();
    EXPECT_EQ(v.model()->rowCount(), 10);
}

namespace {

// The plainest block type: a sequence of values in blocks, to test the
// block list the grid keeps its rows in.
template <typename T>
class RowBlocks {
public:
    std::size_t size() const { return list_.size(); }

    T& operator[](std::size_t i) {
        auto [b, off] = list_.locate(i);
        return list_.block(b)[off];
    }

    void resize(std::size_t n) { list_.resize(n); }

    void insert(std::size_t i, T value) {
        list_.insert(i, Values{}, [&](Values& blk, std::size_t off) {
            blk.insert(blk.begin() + static_cast<std::ptrdiff_t>(off), std::move(value));
        });
    }
    void erase(std::size_t i) {
        list_.erase(i, [](Values& blk, std::size_t off) {
            blk.erase(blk.begin() + static_cast<std::ptrdiff_t>(off));
        });
    }

    // Moves every element out, in order; the sequence is left empty.
    std::vector<T> takeAll() {
        std::vector<T> out;
        out.reserve(size());
        list_.forEachBlock([&](Values& blk) {
            for (T& v : blk) out.push_back(std::move(v));
        });
        list_.clear();
        return out;
    }

    // Replaces the contents with these elements, in order.
    void assign(std::vector<T>&& items) {
        std::vector<Values> blocks;
        for (std::size_t i = 0; i < items.size(); i += decltype(list_)::kFillTo) {
            const std::size_t end = std::min(items.size(), i + decltype(list_)::kFillTo);
            blocks.emplace_back();
            blocks.back().reserve(decltype(list_)::kFillTo);
            for (std::size_t k = i; k < end; ++k) blocks.back().push_back(std::move(items[k]));
        }
        list_.assign(std::move(blocks));
    }

private:
    struct Values : std::vector<T> {
        Values splitTail(std::size_t at) {
            Values tail;
            tail.reserve(BlockList<Values>::kFillTo);
            for (std::size_t k = at; k < this->size(); ++k) tail.push_back(std::move((*this)[k]));
            this->resize(at);
            return tail;
        }
    };
    BlockList<Values> list_;
};

}  // namespace

// The row store against a plain vector, through block splits, emptied
// blocks, resizes and a rebuild.
TEST(RowBlocks, MatchesAPlainSequence) {
    RowBlocks<int> b;
    std::vector<int> ref;
    std::mt19937 rng(11);
    b.resize(3000);
    ref.resize(3000);
    for (int i = 0; i < 3000; ++i) b[static_cast<std::size_t>(i)] = ref[static_cast<std::size_t>(i)] = i;
    int next = 100000;
    for (int step = 0; step < 20000; ++step) {
        const std::size_t at = ref.empty() ? 0 : rng() % (ref.size() + 1);
        const unsigned op = rng() % 10;
        if (op < 5 || ref.empty()) {  // inserts cluster in one place to force splits
            const std::size_t where = step < 4000 ? std::min<std::size_t>(ref.size(), 700) : at;
            b.insert(where, next);
            ref.insert(ref.begin() + static_cast<std::ptrdiff_t>(where), next++);
        } else if (op < 9) {
            const std::size_t where = std::min(at, ref.size() - 1);
            b.erase(where);
            ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(where));
        } else if (step % 1000 == 999) {
            b.resize(ref.size() / 2);
            ref.resize(ref.size() / 2);
        }
    }
    // Empty whole blocks from the front.
    for (int k = 0; k < 1500 && !ref.empty(); ++k) {
        b.erase(0);
        ref.erase(ref.begin());
    }
    b.insert(0, -5);
    ref.insert(ref.begin(), -5);
    ASSERT_EQ(b.size(), ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(b[i], ref[i]) << i;
    std::vector<int> all = b.takeAll();
    EXPECT_EQ(all, ref);
    EXPECT_EQ(b.size(), 0u);
    b.assign(std::move(all));
    for (std::size_t i = 0; i < ref.size(); i += 97) ASSERT_EQ(b[i], ref[i]);
}

// ---- compact cells -----------------------------------------------------------

namespace {

// What one cell showed right after it was written, and its colour; the
// grid must keep both in step through every later row operation.
struct PlainCell {
    QString text;
    std::uint32_t colour = Grid::kWhite;
};
using PlainTable = std::vector<std::vector<PlainCell>>;  // [row][col]

void ExpectSame(const GridModel& g, const PlainTable& t, const std::vector<bool>& selected,
                const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(g.MaxRows(), static_cast<int>(t.size()));
    for (int r = 1; r <= g.MaxRows(); ++r) {
        ASSERT_EQ(g.IsRowSelected(r), selected[static_cast<std::size_t>(r - 1)]) << "row " << r;
        for (int c = 1; c <= g.MaxCols(); ++c) {
            const PlainCell& want = t[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
            ASSERT_EQ(g.Text(c, r), want.text) << "row " << r << " col " << c;
            ASSERT_EQ(g.BackColour(c, r), want.colour) << "row " << r << " col " << c;
            // The number a cell reads as is the one its text starts with.
            const double shown = g.ShownValue(c, r);
            const double read = Grid::LeadingNumberWithExponent(want.text);
            ASSERT_TRUE(shown == read || (std::isnan(shown) && std::isnan(read)))
                << want.text.toStdString() << " reads " << shown;
        }
    }
}

}  // namespace

// The cells are kept in blocks of columns, each column's colours, contents
// and kinds kept once where a block's rows agree. Random writes of every
// form, colours of cells, rows and blocks, inserts, deletes, resizes,
// clears, sorts and selections over thousands of rows (many blocks, splits,
// emptied blocks) must show exactly what a plain table of the texts shown
// at each write says.
TEST(GridModel, CompactCellsKeepEveryTextColourAndSelectionInStep) {
    std::mt19937 rng(2024);
    GridModel g;
    const int cols = 6;
    g.SetMaxCols(cols);
    g.SetColKind(2, CellKind::Integer);
    g.SetColKind(3, CellKind::Decimal1);
    g.SetColKind(4, CellKind::Decimal6);
    g.SetMode(Mode::Multi);
    g.SetRedraw(false);
    PlainTable t;
    std::vector<bool> sel;
    auto resize = [&](int n) {
        g.SetMaxRows(n);
        t.resize(static_cast<std::size_t>(n), std::vector<PlainCell>(cols));
        sel.resize(static_cast<std::size_t>(n), false);
    };
    resize(3000);
    const QStringList texts{"SB", "NB", "", "10:00:05", "23:59:59", "24:00:00", "12:00:00 AM",
                            "03/07/2008", "12/30/1899", "02/30/2008", "0100", " 2", "-1", "-1.0 mph"};
    const std::uint32_t colours[] = {Grid::kWhite, kPink, kGreen, 0xC0FFFF};
    auto write = [&](int c, int r) {
        switch (rng() % 7) {
        case 0: g.SetText(c, r, texts[static_cast<int>(rng() % texts.size())]); break;
        case 1: g.SetNumber(c, r, static_cast<double>(static_cast<int>(rng() % 2001) - 1000) / 8.0); break;
        case 2: g.SetSingle(c, r, static_cast<float>(rng() % 100000) / 7.0f); break;
        case 3: g.SetDateTime(c, r, 39000.0 + static_cast<double>(rng() % 200000) / 1000.0); break;
        case 4: g.SetDateTime(c, r, static_cast<double>(rng() % 86400) / 86400.0); break;
        case 5: g.SetFixed(c, r, static_cast<double>(static_cast<int>(rng() % 20001) - 10000) / 40.0, 1 + rng() % 3); break;
        default: g.SetNumber(c, r, -1); break;
        }
        t[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)].text = g.Text(c, r);
    };
    // A load, top to bottom: a column written the same in every row (a date,
    // a quality) and columns that differ.
    for (int r = 1; r <= g.MaxRows(); ++r) {
        g.SetText(1, r, QStringLiteral("03/07/2008"));
        t[static_cast<std::size_t>(r - 1)][0].text = "03/07/2008";
        for (int c = 2; c <= cols; ++c) write(c, r);
    }
    ExpectSame(g, t, sel, "after the load");

    for (int step = 0; step < 6000; ++step) {
        const int rows = g.MaxRows();
        const int r = rows > 0 ? 1 + static_cast<int>(rng() % static_cast<unsigned>(rows)) : 0;
        const int c = 1 + static_cast<int>(rng() % cols);
        const auto at = static_cast<std::size_t>(r - 1);
        switch (rng() % 12) {
        case 0: case 1: case 2:
            if (r) write(c, r);
            break;
        case 3:  // a run band over whole rows
            if (r) {
                const int r2 = std::min(rows, r + static_cast<int>(rng() % 700));
                const std::uint32_t colour = colours[rng() % 4];
                g.SetBlockBackColour(1, r, cols, r2, colour);
                for (int k = r; k <= r2; ++k)
                    for (auto& cell : t[static_cast<std::size_t>(k - 1)]) cell.colour = colour;
            }
            break;
        case 4:  // a marked cell, or a whole row
            if (r) {
                const std::uint32_t colour = colours[rng() % 4];
                if (rng() % 3 == 0) {
                    g.SetBackColour(-1, r, colour);
                    for (auto& cell : t[at]) cell.colour = colour;
                } else {
                    g.SetBackColour(c, r, colour);
                    t[at][static_cast<std::size_t>(c - 1)].colour = colour;
                }
            }
            break;
        case 5:  // rows inserted as the one-row-per-second pass does: one, or a gap at once
            if (r) {
                const int count = rng() % 8 == 0 ? 1 + static_cast<int>(rng() % 1500) : 1;
                if (count == 1) g.InsertRow(r);
                else g.InsertRows(r, count);
                t.insert(t.begin() + r - 1, static_cast<std::size_t>(count), std::vector<PlainCell>(cols));
                sel.insert(sel.begin() + r - 1, static_cast<std::size_t>(count), false);
                write(c, r);
                write(c, r + count - 1);
            }
            break;
        case 6:
            if (r) {
                g.RemoveRow(r);
                t.erase(t.begin() + r - 1);
                sel.erase(sel.begin() + r - 1);
            }
            break;
        case 7:
            if (r) {
                g.DeleteRow(r);
                t.erase(t.begin() + r - 1);
                t.emplace_back(cols);
                sel.erase(sel.begin() + r - 1);
                sel.push_back(false);
            }
            break;
        case 8:
            if (r) {
                const bool on = !g.IsRowSelected(r);
                g.SelectRow(r, on);
                sel[at] = on;
            }
            break;
        case 9:
            if (r && rng() % 4 == 0) {
                const int r2 = std::min(rows, r + static_cast<int>(rng() % 40));
                const int c2 = std::min(cols, c + static_cast<int>(rng() % 3));
                g.ClearBlock(c, r, c2, r2);
                for (int k = r; k <= r2; ++k)
                    for (int cc = c; cc <= c2; ++cc) t[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(cc - 1)].text.clear();
            }
            break;
        case 10:
            if (step % 500 == 10) resize(std::max(10, rows + static_cast<int>(rng() % 900) - 600));
            break;
        default:
            if (step % 1500 == 11) {
                // Sorting moves whole rows: keep a tag column to follow them.
                for (int k = 1; k <= rows; ++k) {
                    g.SetText(cols, k, QString::number(k));
                    t[static_cast<std::size_t>(k - 1)][cols - 1].text = QString::number(k);
                }
                g.Sort(c == cols ? 1 : c, 0, 0);
                PlainTable moved(t.size());
                std::vector<bool> movedSel(sel.size());
                for (int k = 1; k <= rows; ++k) {
                    const auto from = static_cast<std::size_t>(g.Text(cols, k).toInt() - 1);
                    moved[static_cast<std::size_t>(k - 1)] = t[from];
                    movedSel[static_cast<std::size_t>(k - 1)] = sel[from];
                }
                t = std::move(moved);
                sel = std::move(movedSel);
            }
            break;
        }
    }
    g.SetRedraw(true);
    ExpectSame(g, t, sel, "after the edits");
    int count = 0;
    for (bool s : sel) count += s;
    EXPECT_EQ(g.SelectedCount(), count);
}

// A text cell keeps each distinct text once, and lets it go when no cell
// shows it any more: a list refilled again and again keeps no texts of
// earlier fills.
TEST(GridCells, PooledTextsGoWithTheirLastCell) {
    GridCells cells;
    cells.setCols(2);
    cells.setRows(1000);
    for (std::size_t r = 0; r < 1000; ++r) cells.setText(0, r, r % 2 ? QStringLiteral("NB") : QStringLiteral("SB"));
    EXPECT_EQ(cells.pooledTexts(), 2u);
    for (int fill = 0; fill < 5; ++fill)
        for (std::size_t r = 0; r < 1000; ++r) cells.setText(1, r, QStringLiteral("fill %1 row %2").arg(fill).arg(r));
    EXPECT_EQ(cells.pooledTexts(), 1002u);
    cells.eraseRow(0);
    cells.clear(1, 1, 0, 498);
    EXPECT_EQ(cells.pooledTexts(), 2u + 500u);
    cells.setCols(1);
    EXPECT_EQ(cells.pooledTexts(), 2u);
    EXPECT_EQ(cells.pooledText(cells.content(0, 0).bits), "NB");  // row 1 moved up
    cells.setRows(0);
    EXPECT_EQ(cells.pooledTexts(), 0u);
}

// A number's plain text is the 'g' form with as many significant digits,
// whole numbers included (a delay button, a run as a text cell shows it).
TEST(GridText, PlainNumberTextOfWholeNumbers) {
    std::mt19937_64 rng(9);
    std::vector<double> values{1, -1, 9999999, 10000000, -10000000, 999999999999999, 1e15, -1e15,
                               123456789012345678.0, 32767, -32768};
    for (int i = 0; i < 5000; ++i)
        values.push_back(std::trunc(static_cast<double>(static_cast<std::int64_t>(rng() % 4000000000000000ULL) -
                                                        2000000000000000LL) /
                                    std::pow(10.0, static_cast<int>(rng() % 16))));
    for (double v : values) {
        for (int digits : {1, 5, 7, 15, 17, 40}) {
            QString want = v == 0 ? QStringLiteral("0") : QString::number(v, 'g', digits);
            want.replace(QLatin1Char('e'), QLatin1Char('E'));
            ASSERT_EQ(Grid::PlainNumberText(v, digits), want) << v << " " << digits;
        }
    }
}

// A grid filled aside hands its rows over whole: texts, numbers, colours and
// selection come across, pooled texts still read and go when their last
// cell does, the grid it came from is left without rows, and a view of the
// taking grid sees the new rows. Grids of other columns hand nothing over.
TEST(GridModel, TakeRowsHandsEveryRowOver) {
    auto setUp = [](GridModel& g) {
        g.SetMaxCols(3);
        g.SetColKind(2, CellKind::Decimal1);
        g.SetMode(Mode::Multi);
    };
    GridModel aside, shown;
    setUp(aside);
    setUp(shown);
    shown.SetMaxRows(5);
    shown.SetText(1, 1, QStringLiteral("old"));
    aside.SetRedraw(false);
    aside.SetMaxRows(3000);
    for (int r = 1; r <= 3000; ++r) {
        aside.SetText(1, r, r % 3 ? QStringLiteral("NB") : QStringLiteral("row %1").arg(r));
        aside.SetNumber(2, r, r / 4.0);
        aside.SetDateTime(3, r, 39217.0 + r / 86400.0);
    }
    aside.SetBackColour(-1, 2000, kPink);
    aside.SelectRow(7);
    QSignalSpy reset(&shown, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(shown.TakeRows(aside));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(aside.MaxRows(), 0);
    ASSERT_EQ(shown.MaxRows(), 3000);
    EXPECT_EQ(shown.Text(1, 1), "NB");
    EXPECT_EQ(shown.Text(1, 3), "row 3");
    EXPECT_EQ(shown.Text(2, 3), "0.8");
    EXPECT_EQ(shown.Text(3, 3000), "05/15/2007 00:50:00");
    EXPECT_EQ(shown.BackColour(2, 2000), kPink);
    EXPECT_EQ(shown.SelectedRows(), std::vector<int>{7});
    EXPECT_EQ(shown.SelectedCount(), 1);
    shown.SetText(1, 3, QStringLiteral("NB"));  // its pooled text goes, the others stay
    EXPECT_EQ(shown.Text(1, 6), "row 6");
    shown.SetMaxRows(0);
    EXPECT_EQ(shown.SelectedCount(), 0);

    GridModel other;
    other.SetMaxCols(2);
    other.SetMaxRows(4);
    EXPECT_FALSE(shown.TakeRows(other));
    EXPECT_EQ(other.MaxRows(), 4);

    // As many columns, set up otherwise: a kind or a range of another
    // column would keep other cells than the rows were written for.
    GridModel anotherKind, anotherRange;
    setUp(anotherKind);
    anotherKind.SetColKind(3, CellKind::Integer);
    setUp(anotherRange);
    anotherRange.SetColKind(2, CellKind::Decimal1, -999.9, 999.9);
    for (GridModel* g : {&anotherKind, &anotherRange}) {
        g->SetMaxRows(4);
        g->SetNumber(2, 1, 5);
        EXPECT_FALSE(shown.TakeRows(*g));
        EXPECT_EQ(g->MaxRows(), 4);
        EXPECT_EQ(shown.MaxRows(), 0);
    }
}

// A row's mark goes wherever its row goes, and nowhere else: rows inserted
// and deleted above it, a sort, a reorder and a hand-over of the rows.
TEST(GridModel, RowMarksMoveWithTheirRows) {
    GridModel g;
    g.SetMaxCols(1);
    g.SetMaxRows(2000);
    for (int r = 1; r <= 2000; ++r) g.SetNumber(1, r, r);
    auto marked = [](const GridModel& m) {
        std::vector<double> v;
        for (int r = 1; r <= m.MaxRows(); ++r)
            if (m.RowMark(r)) v.push_back(m.Value(1, r));
        return v;
    };
    for (int r : {3, 700, 1999}) g.SetRowMark(r, true);
    g.SelectRow(700);
    g.SetRowMark(1999, false);
    g.SetRowMark(1999, true);
    EXPECT_EQ(marked(g), (std::vector<double>{3, 700, 1999}));
    g.InsertRows(2, 500);
    g.RemoveRow(1);
    EXPECT_TRUE(g.RowMark(502));
    EXPECT_FALSE(g.RowMark(2));  // an inserted row has none
    EXPECT_EQ(marked(g), (std::vector<double>{3, 700, 1999}));
    std::vector<int> reversed;
    for (int r = g.MaxRows(); r >= 1; --r) reversed.push_back(r);
    ASSERT_TRUE(g.Reorder(reversed));
    EXPECT_EQ(marked(g), (std::vector<double>{1999, 700, 3}));
    EXPECT_EQ(g.SelectedCount(), 1);  // the selection is a mark of its own
    g.SelectRow(g.FirstSelectedRow(), false);
    EXPECT_EQ(marked(g), (std::vector<double>{1999, 700, 3}));
    g.Sort(1);
    EXPECT_EQ(marked(g), (std::vector<double>{3, 700, 1999}));
    GridModel aside;
    aside.SetMaxCols(1);
    ASSERT_TRUE(aside.TakeRows(g));
    EXPECT_EQ(marked(aside), (std::vector<double>{3, 700, 1999}));
    EXPECT_FALSE(aside.RowMark(0));
    EXPECT_FALSE(aside.RowMark(aside.MaxRows() + 1));
}

// The number a cell reads as, worked out without its text, is the one its
// text starts with, for every kind: halves, values next to a half, signs of
// values that show as zero, and the general date-and-time texts.
TEST(GridModel, ShownValueIsTheNumberTheTextShows) {
    GridModel g;
    g.SetMaxCols(5);
    g.SetColKind(1, CellKind::Integer);
    g.SetColKind(2, CellKind::Decimal1);
    g.SetColKind(3, CellKind::Decimal2);
    g.SetColKind(4, CellKind::Decimal6);
    g.SetMaxRows(1);
    std::mt19937_64 rng(5);
    std::vector<double> values{0.25, 0.35, -0.05, -0.04, 1.005, 2.675, 0.125, -1.0, -0.95, -1.05,
                               -0.9500000000000001, 99999999.95, 45.5020565, -122.5020565, 1e-9, -0.0,
                               12.25, -12.75, 0.0625, 2.5, -2.5, 44.25f, 1e13 + 0.5, 123456.78125};
    for (int i = 0; i < 20000; ++i) {
        const double scale = std::pow(10.0, static_cast<int>(rng() % 12) - 4);
        values.push_back((static_cast<double>(rng() % 2000001) - 1000000.0) / 1000000.0 * scale);
        // values on a half of some decimal place, and one step beside it
        const double half = (static_cast<double>(rng() % 20001) - 10000.0 + 0.5) / std::pow(10.0, rng() % 7);
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
    }
    for (double v : values) {
        for (int c = 1; c <= 5; ++c) {
            if (c == 5) g.SetFixed(c, 1, v, static_cast<int>(rng() % 7));
            else g.SetNumber(c, 1, v);
            const QString text = g.Text(c, 1);
            const double want = Grid::LeadingNumberWithExponent(text);
            const double got = g.ShownValue(c, 1);
            ASSERT_EQ(got, want) << v << " col " << c << " shows " << text.toStdString();
            ASSERT_EQ(std::signbit(got), std::signbit(want)) << v << " col " << c;
            bool isNumber = false;
            const double whole = text.trimmed().toDouble(&isNumber);
            double kept = 0;
            ASSERT_EQ(g.TextNumber(c, 1, &kept), isNumber) << text.toStdString();
            if (isNumber) {
                ASSERT_EQ(kept, whole) << text.toStdString();
            }
        }
        for (int d = 0; d <= 6; ++d)
            ASSERT_EQ(Grid::FixedValue(v, d), Grid::LeadingNumberWithExponent(Grid::FixedText(v, d)))
                << v << " to " << d;
    }
    for (double days : {0.0, 0.5, 39217.0, 39217.75, -1.25, 2958465.99999}) {
        g.SetDateTime(5, 1, days);
        EXPECT_EQ(g.ShownValue(5, 1), Grid::LeadingNumberWithExponent(g.Text(5, 1))) << days;
    }
}

// A cell's whole text as a number and its date-time, read without the text,
// for every form a cell keeps.
TEST(GridModel, TextNumberAndDateTimeReadTheCellAsItsTextDoes) {
    GridModel g;
    g.SetMaxCols(2);
    g.SetColKind(2, CellKind::Decimal1);
    g.SetMaxRows(1);
    struct Case {
        std::function<void()> write;
        bool number;
        double value;
        bool dateTime;
        double days;
    };
    const std::vector<Case> cases = {
        {[&] { g.SetText(1, 1, " 12.5 "); }, true, 12.5, false, 0},
        {[&] { g.SetText(1, 1, "-1.0 mph"); }, false, 0, false, 0},
        {[&] { g.SetText(1, 1, "12:00:00 AM"); }, false, 0, false, 0},
        {[&] { g.SetText(1, 1, "10:00:05"); }, false, 0, true, 36005.0 / 86400},
        {[&] { g.SetText(1, 1, "03/07/2008"); }, false, 0, true, 39514},
        {[&] { g.SetDateTime(1, 1, 39514.5); }, false, 0, true, 39514.5},
        {[&] { g.SetNumber(1, 1, 0.00001); }, true, 0.00001, false, 0},
        {[&] { g.SetSingle(1, 1, 12.3f); }, true, 12.3, false, 0},
        {[&] { g.SetFixed(1, 1, -0.96, 1); }, true, -1.0, false, 0},
        {[&] { g.SetText(1, 1, ""); }, false, 0, false, 0},
        {[&] { g.SetNumber(2, 1, 27.04); }, true, 27.0, false, 0},
        {[&] { g.SetDateTime(2, 1, 39514.5); }, true, 39514.5, false, 0},
        {[&] { g.SetText(2, 1, "abc"); }, false, 0, false, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        c.write();
        const int col = i >= 10 ? 2 : 1;
        double v = 0, days = 0;
        EXPECT_EQ(g.TextNumber(col, 1, &v), c.number);
        if (c.number) {
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(g.DateTimeValue(col, 1, &days), c.dateTime);
        if (c.dateTime) {
            EXPECT_EQ(days, c.days);
            EXPECT_EQ(g.Text(col, 1), Grid::GeneralDateTimeText(days));
        }
    }
}

// Date-times show as the general text; dates before the year 1000 too.
TEST(GridModel, GeneralDateTimeTextAsTheCalendarWritesIt) {
    for (const QDate d : {QDate(100, 1, 1), QDate(999, 12, 31), QDate(1000, 2, 3), QDate(9999, 12, 31)}) {
        const double days = RecordCodec::DateSerial(d.year(), d.month(), d.day());
        EXPECT_EQ(Grid::GeneralDateTimeText(days), d.toString(QStringLiteral("MM/dd/yyyy")));
        // Before 1899 the day count is negative and its fraction counts back.
        EXPECT_EQ(Grid::GeneralDateTimeText(days < 0 ? days - 0.5 : days + 0.5),
                  d.toString(QStringLiteral("MM/dd/yyyy")) + " 12:00:00");
    }
    // Texts of those forms typed into a text cell read back as typed.
    GridModel g;
    g.SetMaxCols(1);
    g.SetMaxRows(1);
    for (const char* text : {"00:00:00", "23:59:59", "03/07/2008", "12/30/1899", "02/29/2008",
                             "02/29/2007", "0:00:00", "10:00:05 ", "01/01/0999"}) {
        g.SetText(1, 1, text);
        EXPECT_EQ(g.Text(1, 1), text);
    }
}
