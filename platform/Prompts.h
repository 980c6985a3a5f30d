#pragma once
// One seam for every message box, question, beep and file dialog.
// The program asks through these functions; tests install a ScriptedPrompts
// that records what was asked and gives scripted answers, so no test ever
// waits on a modal window.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QMessageBox;
class QWidget;

namespace Prompts {

// The buttons of a box; the first one is its default button (Enter answers
// it), except in YesNoDefaultNo: a question whose Yes destroys or replaces
// data the user has not just made (another study, another recording) must
// not be answered Yes by a reflex, so Enter answers No.
enum class Buttons { OK, OKCancel, YesNo, YesNoDefaultNo, YesNoCancel, RetryCancel };
enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Answer { OK, Cancel, Yes, No, Retry };

// The program's title, used by every box that gives no title of its own.
QString ProgramTitle();

// Shows a message box. `title` defaults to the program's title; pass an
// empty string for a box with an empty title. A box asked while a step
// shows the wait cursor (BusyCursor) shows the ordinary cursor until it is
// answered.
Answer MsgBox(const QString& text, Buttons buttons = Buttons::OK,
              Icon icon = Icon::None, const QString& title = ProgramTitle(),
              QWidget* parent = nullptr);

void Beep();

// The box MsgBox shows, built and not yet shown. A Yes/No question is
// answered by Yes or No only: Escape and the window's close button leave it
// open (a question about saving must never be answered by a reflex). The
// box is wide enough to show its title whole.
std::unique_ptr<QMessageBox> BuildMessageBox(const QString& text, Buttons buttons, Icon icon,
                                             const QString& title, QWidget* parent = nullptr);

// Sets a window's caption. An empty caption shows no title: the window
// system would otherwise put the program's name where no title was given.
void SetCaption(QWidget* w, const QString& caption);

// File dialogs. An empty result means the user cancelled.
QString GetOpenFileName(const QString& caption, const QString& dir,
                        const QString& filter, QWidget* parent = nullptr);
QString GetSaveFileName(const QString& caption, const QString& dir,
                        const QString& filter, QWidget* parent = nullptr);
QString GetExistingDirectory(const QString& caption, const QString& dir,
                             QWidget* parent = nullptr);

// ---- test seam -----------------------------------------------------------

enum class Kind { MessageBox, Beep, OpenFile, SaveFile, Directory };

struct Record {
    Kind kind;
    QString text;    // message text, or dialog caption
    QString title;   // message box title
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    QString dir;     // dialog start folder
    QString filter;  // dialog filter
    bool busy = false;  // message box: asked while a step showed the wait cursor
};

// Records every prompt and answers from its queues. A message box with no
// queued answer gets `defaultAnswer` when that is one of its buttons,
// otherwise its last (cancelling) button; a file dialog with no queued
// answer is cancelled.
//
// With `answerBox` set, a message box with no queued answer is built as the
// program shows it (BuildMessageBox), shown without a modal loop and handed
// to answerBox, which answers it as a person would (QTest keys or clicks on
// the real box); the button it ends with is the answer, its last
// (cancelling) button when none was pressed.
class ScriptedPrompts {
public:
    ScriptedPrompts();   // installs itself
    ~ScriptedPrompts();  // the newest script still alive takes over
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    std::deque<Answer> answers;
    std::deque<QString> files;
    Answer defaultAnswer = Answer::OK;
    std::function<void(QMessageBox&)> answerBox;
    std::vector<Record> log;

    // Message texts in order, beeps as "<beep>".
    QStringList Texts() const;
    int Count(Kind k) const;
    int Beeps() const { return Count(Kind::Beep); }
    bool Said(const QString& text) const;  // a message box showed exactly this
    QString LastText() const;
};

ScriptedPrompts* ActiveScript();

}  // namespace Prompts
