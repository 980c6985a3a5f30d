#pragma once
// The wait cursor over the whole program while a step runs that takes no
// input (a load, a conversion, a search for the handheld). A message box
// shown meanwhile shows the ordinary cursor (Prompts::MsgBox).

#include <QCursor>
#include <QGuiApplication>

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
