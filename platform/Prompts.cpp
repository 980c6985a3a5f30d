#include "platform/Prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>

#include <algorithm>
#include <vector>

namespace Prompts {

namespace {
ScriptedPrompts* g_script = nullptr;

QMessageBox::StandardButtons ToStandard(Buttons b) {
    switch (b) {
    case Buttons::OK: return QMessageBox::Ok;
    case Buttons::OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The button Enter answers: the first, or No where Yes would replace data.
QMessageBox::StandardButton DefaultOf(Buttons b) {
    switch (b) {
    case Buttons::OK:
    case Buttons::OKCancel: return QMessageBox::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return QMessageBox::Yes;
    case Buttons::YesNoDefaultNo: return QMessageBox::No;
    case Buttons::RetryCancel: return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

std::vector<Answer> AnswersOf(Buttons b) {
    switch (b) {
    case Buttons::OK: return {Answer::OK};
    case Buttons::OKCancel: return {Answer::OK, Answer::Cancel};
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::OK};
}

QMessageBox::Icon ToIcon(Icon i) {
    switch (i) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

Answer FromStandard(int r) {
    switch (r) {
    case QMessageBox::Ok: return Answer::OK;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    default: return Answer::Cancel;
    }
}

QString ScriptedFile(Kind kind, const QString& caption, const QString& dir,
                     const QString& filter) {
    Record r{kind, caption, {}, Buttons::OK, Icon::None, dir, filter};
    g_script->log.push_back(r);
    if (g_script->files.empty()) return {};
    QString f = g_script->files.front();
    g_script->files.pop_front();
    return f;
}
// A message box that a Yes/No question keeps open until Yes or No is
// pressed. QMessageBox itself takes No as the escape button of such a box.
class QuestionBox : public QMessageBox {
public:
    QuestionBox(Prompts::Icon icon, const QString& text, Prompts::Buttons buttons, QWidget* parent)
        : QMessageBox(ToIcon(icon), QString(), text, ToStandard(buttons), parent),
          yesNo_(buttons == Prompts::Buttons::YesNo || buttons == Prompts::Buttons::YesNoDefaultNo) {
        // No close button on the frame of a Yes/No question.
        if (yesNo_) setWindowFlag(Qt::WindowCloseButtonHint, false);
        // Named, so Enter answers the same button on every desktop (left to
        // itself the box would take whichever button has the focus).
        setDefaultButton(DefaultOf(buttons));
    }

    // Room for the title, called once the caption is set: the window system
    // cuts a caption wider than the box ("Pocket-PC D... nsfer Alert").
    void FitTitle() {
        const QString title = windowTitle().trimmed();
        if (title.isEmpty()) return;
        // The caption in the window system's title font or the box's own,
        // whichever is wider, bold as title bars mostly draw it, with room
        // for the frame's buttons and icon.
        int width = 0;
        for (QFont font : {QFontDatabase::systemFont(QFontDatabase::TitleFont), this->font()}) {
            font.setBold(true);
            width = std::max(width, QFontMetrics(font).horizontalAdvance(title));
        }
        // An empty row under the box's own, as wide as that.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addItem(new QSpacerItem(width + kTitleBarRoom, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (yesNo_ && e->key() == Qt::Key_Escape) {
            e->accept();  // no answer
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (yesNo_ && !clickedButton()) {
            e->ignore();  // the window's close button gives no answer either
            return;
        }
        QMessageBox::closeEvent(e);
    }

private:
    // The frame's buttons, its icon and the margins around the caption.
    static constexpr int kTitleBarRoom = 160;
    bool yesNo_;
};

}  // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const QString& text, Buttons buttons, Icon icon,
                                             const QString& title, QWidget* parent) {
    auto box = std::make_unique<QuestionBox>(icon, text, buttons, parent);
    SetCaption(box.get(), title);
    box->FitTitle();
    return box;
}

void SetCaption(QWidget* w, const QString& caption) {
    // One blank: the window system shows the program's name on an empty title.
    w->setWindowTitle(caption.isEmpty() ? QStringLiteral(" ") : caption);
}

QString ProgramTitle() { return QStringLiteral("Korvane"); }

namespace {
// The ordinary cursor over a box asked during a busy step.
struct OrdinaryCursor {
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    OrdinaryCursor() {
        if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~OrdinaryCursor() {
        if (busy) QGuiApplication::restoreOverrideCursor();
    }
    OrdinaryCursor(const OrdinaryCursor&) = delete;
    OrdinaryCursor& operator=(const OrdinaryCursor&) = delete;
};
}  // namespace

Answer MsgBox(const QString& text, Buttons buttons, Icon icon,
              const QString& title, QWidget* parent) {
    const OrdinaryCursor cursor;
    if (g_script) {
        g_script->log.push_back({Kind::MessageBox, text, title, buttons, icon, {}, {}, cursor.busy});
        const auto allowed = AnswersOf(buttons);
        auto isAllowed = [&](Answer a) {
            return std::find(allowed.begin(), allowed.end(), a) != allowed.end();
        };
        if (!g_script->answers.empty()) {
            Answer a = g_script->answers.front();
            g_script->answers.pop_front();
            if (isAllowed(a)) return a;
        }
        if (g_script->answerBox) {
            // The real box, answered by the script as a person would.
            const std::unique_ptr<QMessageBox> box = BuildMessageBox(text, buttons, icon, title, parent);
            box->show();
            g_script->answerBox(*box);
            QAbstractButton* pressed = box->clickedButton();
            box->hide();
            return pressed ? FromStandard(box->standardButton(pressed)) : allowed.back();
        }
        if (isAllowed(g_script->defaultAnswer)) return g_script->defaultAnswer;
        return allowed.back();
    }
    const std::unique_ptr<QMessageBox> box = BuildMessageBox(text, buttons, icon, title, parent);
    return FromStandard(box->exec());
}

void Beep() {
    if (g_script) {
        g_script->log.push_back({Kind::Beep, {}, {}, Buttons::OK, Icon::None, {}, {}});
        return;
    }
    QApplication::beep();
}

QString GetOpenFileName(const QString& caption, const QString& dir,
                        const QString& filter, QWidget* parent) {
    if (g_script) return ScriptedFile(Kind::OpenFile, caption, dir, filter);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString GetSaveFileName(const QString& caption, const QString& dir,
                        const QString& filter, QWidget* parent) {
    if (g_script) return ScriptedFile(Kind::SaveFile, caption, dir, filter);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString GetExistingDirectory(const QString& caption, const QString& dir,
                             QWidget* parent) {
    if (g_script) return ScriptedFile(Kind::Directory, caption, dir, {});
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

namespace {
// Every script alive, oldest first; the newest answers.
std::vector<ScriptedPrompts*>& LiveScripts() {
    static std::vector<ScriptedPrompts*> live;
    return live;
}
}  // namespace

ScriptedPrompts::ScriptedPrompts() {
    LiveScripts().push_back(this);
    g_script = this;
}

ScriptedPrompts::~ScriptedPrompts() {
    // Scripts may end in any order (a fixture replacing its script makes
    // the new one before the old one ends): the newest one still alive
    // takes over, never one already gone.
    auto& live = LiveScripts();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    g_script = live.empty() ? nullptr : live.back();
}

QStringList ScriptedPrompts::Texts() const {
    QStringList out;
    for (const auto& r : log) {
        if (r.kind == Kind::MessageBox) out << r.text;
        else if (r.kind == Kind::Beep) out << QStringLiteral("<beep>");
    }
    return out;
}

int ScriptedPrompts::Count(Kind k) const {
    int n = 0;
    for (const auto& r : log) n += (r.kind == k);
    return n;
}

bool ScriptedPrompts::Said(const QString& text) const {
    for (const auto& r : log)
        if (r.kind == Kind::MessageBox && r.text == text) return true;
    return false;
}

QString ScriptedPrompts::LastText() const {
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->kind == Kind::MessageBox) return it->text;
    return {};
}

ScriptedPrompts* ActiveScript() { return g_script; }

}  // namespace Prompts
