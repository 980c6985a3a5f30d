/*
 * Paints a widget's background with a shared 0x00BBGGRR colour through its palette's Window role.
 */
#include "platform/Palette.h"

#include <QPalette>
#include <QWidget>

namespace Palette {

void FillBackground(QWidget* widget, std::uint32_t bgr) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, ColourFromBgr(bgr));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

}  // namespace Palette
