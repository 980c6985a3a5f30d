#pragma once
// A push button whose caption wraps onto further lines when it is wider
// than the button, as the buttons of the program's fixed-size windows do.
// text() stays the caption as set.

#include <QPushButton>

class WrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
