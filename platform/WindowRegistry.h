#pragma once
// The program's windows: each exists at most once, is created the first time
// it is shown, and runs its load handling (Form_Load) every time it is shown
// after it was closed. The registry remembers the order in which windows were
// opened and closes them last-first when the program ends (ExitProgram).
//
// A window is a QWidget subclass with a default constructor; to get load
// handling it also derives from WindowRegistry::Form:
//
//     class frmPrefs : public QDialog, public WindowRegistry::Form {
//         Q_OBJECT
//     public:
//         void Form_Load() override;      // fill the boxes from the settings
//     protected:
//         void closeEvent(QCloseEvent*) override;   // the close handling
//     };
//
//     WindowRegistry::ShowModal<frmPrefs>();   // created, loaded, exec()
//     WindowRegistry::Show<frmChart>();        // modeless, comes forward
//
// A window counts as closed when a close is accepted (its closeEvent) or when
// the program hides it (QDialog::accept/reject/done, hide()). Minimising is
// not a close.
//
// Tests never block on a modal window: a ScriptedWindows object replaces the
// exec() step with a script that fills the window's boxes and presses its
// buttons. ExitProgram has a seam (ExitRecorder) so tests see it called
// without the process ending.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace WindowRegistry {

// Load and unload handling of a window. Form_Load runs before each show that
// follows its creation or a close. Form_Unload runs once the window has
// closed, whichever way it closed (its close accepted, accept()/reject(),
// hidden by the program, or closed by force at exit): put what every close
// must do there. To refuse a close, ignore the event in closeEvent.
class Form {
public:
    virtual ~Form();
    virtual void Form_Load() {}
    virtual void Form_Unload() {}
};

namespace detail {
using Factory = std::function<QWidget*()>;
using Loader = std::function<void(QWidget*)>;
QWidget* Find(std::type_index key);
QWidget* Get(std::type_index key, const Factory& make);
bool Load(std::type_index key, const Factory& make, const Loader& load);
QWidget* ShowLoaded(std::type_index key);
int ShowModalLoaded(std::type_index key);

template <class W>
Factory MakeFactory() {
    static_assert(std::is_base_of_v<QWidget, W>, "a window is a QWidget");
    return [] { return static_cast<QWidget*>(new W()); };
}
template <class W>
Loader MakeLoader() {
    return [](QWidget* w) {
        if constexpr (std::is_base_of_v<Form, W>) static_cast<Form*>(static_cast<W*>(w))->Form_Load();
    };
}
}  // namespace detail

// The window if it was ever created (it may be closed), else nullptr.
template <class W>
W* Find() {
    return static_cast<W*>(detail::Find(std::type_index(typeid(W))));
}

// The one instance of W, created (not loaded, not shown) if need be. Reading
// a window's boxes after it closed goes through here.
template <class W>
W& Get() {
    return *static_cast<W*>(detail::Get(std::type_index(typeid(W)), detail::MakeFactory<W>()));
}

// Loads W if it is not open (creating it first if need be; runs Form_Load)
// without showing it. Returns false when the load closed the window again.
template <class W>
bool Load() {
    return detail::Load(std::type_index(typeid(W)), detail::MakeFactory<W>(),
                        detail::MakeLoader<W>());
}

// Shows W modelessly (loading it first when it is not open) and brings it
// forward. Returns nullptr when its load handling closed it again.
template <class W>
W* Show() {
    const std::type_index key(typeid(W));
    if (!detail::Load(key, detail::MakeFactory<W>(), detail::MakeLoader<W>())) return nullptr;
    return static_cast<W*>(detail::ShowLoaded(key));
}

// Shows W modally and returns when it has closed, with its QDialog result
// (0 for other widgets, or when the load handling closed it). Under a
// ScriptedWindows the script runs instead of the modal loop.
template <class W>
int ShowModal() {
    const std::type_index key(typeid(W));
    if (!detail::Load(key, detail::MakeFactory<W>(), detail::MakeLoader<W>())) return 0;
    return detail::ShowModalLoaded(key);
}

// Whether w is open (loaded and not closed since).
bool IsOpen(const QWidget* w);
template <class W>
bool IsOpen() {
    return IsOpen(Find<W>());
}

// Closes W as the user would (its close handling may refuse). Returns
// whether it is closed afterwards.
bool Close(QWidget* w);
template <class W>
bool Close() {
    W* w = Find<W>();
    return !w || Close(w);
}

// Open windows in the order they were opened.
std::vector<QWidget*> OpenWindows();

// Ends the program: closes every open window, the most recently opened
// first, each through its own close handling (a refused close is overridden:
// the window is hidden and counts as closed), then ends the process at once.
// A call made while the sequence runs (a close handler asking to exit again)
// does nothing.
void ExitProgram();
// True from the start of ExitProgram on.
bool Exiting();

// Deletes every window and forgets them. For tests.
void DestroyAll();

// ---- test seams ------------------------------------------------------------

// While one exists, ExitProgram closes the windows, counts the call and
// returns instead of ending the process. On destruction the exit state is
// cleared again.
class ExitRecorder {
public:
    ExitRecorder();
    ~ExitRecorder();
    ExitRecorder(const ExitRecorder&) = delete;
    ExitRecorder& operator=(const ExitRecorder&) = delete;

    int calls = 0;
    // Class names of the windows ExitProgram closed, in closing order.
    QStringList closed;
};

// While one exists, ShowModal shows the window modelessly, runs the next
// script queued for its class on it and returns; a window its script left
// open is closed then (as if the user closed it: the Cancel path). A window
// with no script queued is closed at once.
class ScriptedWindows {
public:
    ScriptedWindows();   // installs itself
    ~ScriptedWindows();  // uninstalls itself
    ScriptedWindows(const ScriptedWindows&) = delete;
    ScriptedWindows& operator=(const ScriptedWindows&) = delete;

    template <class W>
    void On(std::function<void(W&)> script) {
        scripts[std::type_index(typeid(W))].push_back(
            [script](QWidget* w) { script(*static_cast<W*>(w)); });
    }

    // Class names of the windows shown modally, in order.
    QStringList shown;
    // Of those, the ones that had no script queued.
    QStringList unscripted;

    std::map<std::type_index, std::deque<std::function<void(QWidget*)>>> scripts;
};

ScriptedWindows* ActiveScript();

}  // namespace WindowRegistry
