#pragma once
// frmIntro: the splash window and the program's start. With a study path on
// the command line it opens that study and the main window at once, never
// showing itself; otherwise (and after refusing a study path whose folder or
// name cannot be stored) it counts down ten seconds (or until a click or a
// character key) and then opens the main window.

#include "platform/WindowRegistry.h"

#include <QTimer>
#include <QWidget>

class QLabel;

class frmIntro : public QWidget, public WindowRegistry::Form {
    Q_OBJECT
public:
    explicit frmIntro(QWidget* parent = nullptr);

    void Form_Load() override;
    // Drops the last four characters of path and splits the rest at its
    // last '/' into CurrentStudyGroupPath and CurrentStudyName; without a
    // '/' both keep what they hold.
    static void SplitStudyPath(QString& path);
    // Whether the study a command line names can be opened as the current
    // study: its folder must fit the settings (Windows-1252, 80 characters
    // with the '/') and its name the study file's name field (Windows-1252,
    // 32 characters), or they would be stored changed. Otherwise the user is
    // told why, as the choosers tell, and false.
    static bool CommandLineStudyFits(const QString& line);
    void tmrTimer_Timer();
    // A click anywhere, or a character key: close and open the main window.
    void Dismiss();

    int Count = 0;
    QTimer tmrTimer;
    QLabel* lblversion;
    QLabel* lblStatus;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OpenMainWindow();
    bool done_ = false;
};
