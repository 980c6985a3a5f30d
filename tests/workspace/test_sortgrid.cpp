// modMain.SortGrid over a grid of the main window's run-list shape.

#include "platform/Grid.h"
#include "workspace/ModMain.h"

#include <gtest/gtest.h>

// Checks that modMain.SortGrid orders data rows 1 to 4 by three key columns, the first key
// counting most, while header row 0 stays put; SetText and Text take the column before the row.
// With keys 1,2,3 the two " A" runs fall back on the date, 03/06/08 before 03/07/08; with keys
// 2,3,1 both 03/06/08 runs lead, 09:30 before 11:00.
TEST(SortGrid, SortsDataRowsByThreeKeysAndKeepsTheHeader) {
    GridModel g;
    g.SetMaxCols(3);
    g.SetText(1, 0, "Run Title");
    g.SetText(2, 0, "Start Date");
    g.SetText(3, 0, "Start Time");
    const QStringList rows[] = {{" B", "03/07/08", "10:15"}, {" A", "03/07/08", "09:00"},
                                {" C", "03/06/08", "11:00"}, {" A", "03/06/08", "09:30"}};
    g.SetMaxRows(4);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c) g.SetText(c, r, rows[r - 1][c - 1]);

    modMain::SortGrid(g, 1, 2, 3);
    EXPECT_EQ(g.Text(1, 0), "Run Title");
    QStringList order;
    for (int r = 1; r <= 4; ++r) order << g.Text(1, r) + g.Text(3, r);
    EXPECT_EQ(order, (QStringList{" A09:30", " A09:00", " B10:15", " C11:00"}));

    modMain::SortGrid(g, 2, 3, 1);
    order.clear();
    for (int r = 1; r <= 4; ++r) order << g.Text(1, r) + g.Text(3, r);
    EXPECT_EQ(order, (QStringList{" A09:30", " C11:00", " A09:00", " B10:15"}));
}
