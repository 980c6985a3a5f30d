#pragma once
// Clicking a grid's rows as a person does: on the row's cell where it is
// shown, the grid scrolled to it first.

#include "platform/Grid.h"

#include <QTest>

namespace TestSupport {

inline void ClickRow(GridView* view, int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    view->scrollTo(view->model()->index(row - 1, 0));
    const QRect cell = view->visualRect(view->model()->index(row - 1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, cell.center());
}

}  // namespace TestSupport
