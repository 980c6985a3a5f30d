#include "platform/WindowRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace WindowRegistry {

namespace {

struct Entry {
    QPointer<QWidget> widget;
    Form* form = nullptr;  // the widget's load and unload handling, if any
    bool open = false;
    QEventLoop* loop = nullptr;  // the modal loop of a non-dialog window
};

std::map<std::type_index, Entry> g_entries;
std::vector<QPointer<QWidget>> g_order;  // open windows, in opening order
bool g_exiting = false;
ExitRecorder* g_exitRecorder = nullptr;
ScriptedWindows* g_script = nullptr;

Entry* EntryOf(const QWidget* w) {
    if (!w) return nullptr;
    for (auto& [key, e] : g_entries)
        if (e.widget == w) return &e;
    return nullptr;
}

QString NameOf(const QWidget* w) {
    return w ? QString::fromLatin1(w->metaObject()->className()) : QString();
}

void MarkClosed(QWidget* w) {
    Entry* e = EntryOf(w);
    if (!e || !e->open) return;
    e->open = false;
    g_order.erase(std::remove_if(g_order.begin(), g_order.end(),
                                 [w](const QPointer<QWidget>& p) { return !p || p == w; }),
                  g_order.end());
    if (e->loop) e->loop->quit();
    if (e->form) e->form->Form_Unload();
}

// Watches every registered window for the two ways it can close: an
// accepted close request, and being hidden by the program.
class CloseWatcher : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w) return false;
        if (ev->type() == QEvent::Close) {
            // Let the window's own close handling decide first, then note
            // the outcome. The event is consumed here so it runs only once.
            static_cast<QObject*>(w)->event(ev);
            if (ev->isAccepted()) MarkClosed(w);
            return true;
        }
        if (ev->type() == QEvent::Hide && !ev->spontaneous()) MarkClosed(w);
        return false;
    }
};

CloseWatcher& Watcher() {
    static CloseWatcher* watcher = new CloseWatcher();  // lives as long as the process
    return *watcher;
}

Entry& EntryFor(std::type_index key, const detail::Factory& make) {
    Entry& e = g_entries[key];
    if (!e.widget) {
        e.open = false;
        e.loop = nullptr;
        QWidget* w = make();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->installEventFilter(&Watcher());
        e.widget = w;
        e.form = dynamic_cast<Form*>(w);
    }
    return e;
}

void BringForward(QWidget* w) {
    // The headless platform used by tests cannot raise windows.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    w->raise();
    w->activateWindow();
}

// A close the window refused, overridden.
void ForceClosed(QWidget* w) {
    if (!IsOpen(w)) return;
    w->hide();
    MarkClosed(w);
}

}  // namespace

Form::~Form() {
    // Runs before the widget part is destroyed: a window being deleted gets
    // no unload call on its half-destroyed self.
    for (auto& [key, e] : g_entries)
        if (e.form == this) e.form = nullptr;
}

namespace detail {

QWidget* Find(std::type_index key) {
    auto it = g_entries.find(key);
    return it == g_entries.end() ? nullptr : it->second.widget.data();
}

QWidget* Get(std::type_index key, const Factory& make) { return EntryFor(key, make).widget; }

bool Load(std::type_index key, const Factory& make, const Loader& load) {
    Entry& e = EntryFor(key, make);
    if (e.open) return true;
    QPointer<QWidget> w = e.widget;
    e.open = true;
    g_order.push_back(w);
    load(w);
    return w && IsOpen(w);
}

QWidget* ShowLoaded(std::type_index key) {
    QWidget* w = Find(key);
    if (!w || !IsOpen(w)) return nullptr;
    if (w->isMinimized()) w->showNormal();
    else w->show();
    BringForward(w);
    return IsOpen(w) ? w : nullptr;
}

int ShowModalLoaded(std::type_index key) {
    QPointer<QWidget> w = Find(key);
    if (!w || !IsOpen(w)) return 0;
    auto* dialog = qobject_cast<QDialog*>(w.data());

    if (g_script) {
        ScriptedWindows* script = g_script;
        script->shown << NameOf(w);
        w->show();
        auto& queue = script->scripts[key];
        if (queue.empty()) {
            script->unscripted << NameOf(w);
        } else {
            auto step = std::move(queue.front());
            queue.pop_front();
            step(w);
        }
        if (w && IsOpen(w)) {
            w->close();  // as the user closing it
            if (w) ForceClosed(w);
        }
        return w && dialog ? dialog->result() : 0;
    }

    if (dialog) return dialog->exec();

    Entry& e = g_entries[key];
    QEventLoop loop;
    e.loop = &loop;
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    BringForward(w);
    if (IsOpen(w)) loop.exec(QEventLoop::DialogExec);
    if (w) {
        g_entries[key].loop = nullptr;
        w->setWindowModality(Qt::NonModal);
    }
    return 0;
}

}  // namespace detail

bool IsOpen(const QWidget* w) {
    const Entry* e = EntryOf(w);
    return e && e->open;
}

bool Close(QWidget* w) {
    if (!IsOpen(w)) return true;
    QPointer<QWidget> p = w;
    p->close();
    return !p || !IsOpen(p);
}

std::vector<QWidget*> OpenWindows() {
    std::vector<QWidget*> out;
    for (const auto& p : g_order)
        if (p && IsOpen(p)) out.push_back(p);
    return out;
}

bool Exiting() { return g_exiting; }

void ExitProgram() {
    if (g_exiting) return;
    g_exiting = true;
    while (!g_order.empty()) {
        QPointer<QWidget> w = g_order.back();
        if (!w || !IsOpen(w)) {
            g_order.erase(std::remove(g_order.begin(), g_order.end(), w), g_order.end());
            continue;
        }
        const QString name = NameOf(w);
        w->close();
        if (w) ForceClosed(w);
        if (w && IsOpen(w)) MarkClosed(w);  // never loop on a window that keeps itself open
        if (g_exitRecorder) g_exitRecorder->closed << name;
    }
    if (g_exitRecorder) {
        ++g_exitRecorder->calls;
        return;
    }
    // Everything the program keeps was written when it was saved; end now,
    // without returning into the caller or into a modal loop below it.
    std::fflush(nullptr);
    std::_Exit(0);
}

void DestroyAll() {
    for (auto& [key, e] : g_entries) {
        if (e.loop) e.loop->quit();
        if (e.widget) e.widget->removeEventFilter(&Watcher());
        delete e.widget.data();
    }
    g_entries.clear();
    g_order.clear();
    g_exiting = false;
}

ExitRecorder::ExitRecorder() { g_exitRecorder = this; }
ExitRecorder::~ExitRecorder() {
    if (g_exitRecorder == this) g_exitRecorder = nullptr;
    g_exiting = false;
}

ScriptedWindows::ScriptedWindows() { g_script = this; }
ScriptedWindows::~ScriptedWindows() {
    if (g_script == this) g_script = nullptr;
}
ScriptedWindows* ActiveScript() { return g_script; }

}  // namespace WindowRegistry
