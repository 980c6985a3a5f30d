// The window registry: one instance per window, load handling on every show
// after a close, closing last-first at exit, scripted modal windows.

#include "platform/WindowRegistry.h"
#include "tests/common/TestSupport.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

using namespace WindowRegistry;

namespace {

int g_created = 0;
QStringList g_events;  // "load:X", "close:X" in order

class frmPlain : public QWidget, public Form {
    Q_OBJECT
public:
    frmPlain() { ++g_created; }
    void Form_Load() override { ++loads; g_events << "load:frmPlain"; }
    int loads = 0;

protected:
    void closeEvent(QCloseEvent* e) override {
        g_events << "close:frmPlain";
        e->accept();
    }
};

// Refuses every close, as a window with unsaved edits might.
class frmStubborn : public QWidget, public Form {
    Q_OBJECT
public:
    void Form_Load() override { g_events << "load:frmStubborn"; }

protected:
    void closeEvent(QCloseEvent* e) override {
        g_events << "close:frmStubborn";
        e->ignore();
    }
};

// Its close handling asks to end the program again, as the main window's does.
class frmMainLike : public QWidget, public Form {
    Q_OBJECT
protected:
    void closeEvent(QCloseEvent* e) override {
        g_events << "close:frmMainLike";
        ExitProgram();
        e->accept();
    }
};

// A dialog with a box and OK/Cancel; OK hands the box's text over.
QString g_handedOver;
class frmAsk : public QDialog, public Form {
    Q_OBJECT
public:
    frmAsk() {
        txtName = new QLineEdit(this);
        BtnOk = new QPushButton(QStringLiteral("OK"), this);
        BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
        connect(BtnOk, &QPushButton::clicked, this, [this] {
            g_handedOver = txtName->text();
            accept();
        });
        connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    void Form_Load() override {
        ++loads;
        txtName->setText(QStringLiteral("start"));
    }
    QLineEdit* txtName;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    int loads = 0;
};

// Closes itself in its load handling, as the splash does for a study on the
// command line.
class frmSplashLike : public QWidget, public Form {
    Q_OBJECT
public:
    void Form_Load() override { close(); }
};

// Counts its unloads; its load shows itself, then a modal window, as the
// main window's load does.
class frmCounting : public QDialog, public Form {
    Q_OBJECT
public:
    void Form_Load() override {
        Show<frmCounting>();
        ShowModal<frmAsk>();
        g_events << "loaded:frmCounting";
    }
    void Form_Unload() override { ++unloads; }
    int unloads = 0;
};

class WindowRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_created = 0;
        g_events.clear();
        g_handedOver.clear();
    }
    void TearDown() override { DestroyAll(); }
};

}  // namespace

TEST_F(WindowRegistryTest, OneInstanceLoadedAgainOnEachShowAfterClose) {
    frmPlain* first = Show<frmPlain>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(Show<frmPlain>(), first);  // still open: no second load
    EXPECT_EQ(first->loads, 1);

    EXPECT_TRUE(Close<frmPlain>());
    EXPECT_FALSE(IsOpen<frmPlain>());
    EXPECT_EQ(Show<frmPlain>(), first);
    EXPECT_EQ(first->loads, 2);

    first->hide();  // hidden by the program counts as closed
    EXPECT_FALSE(IsOpen<frmPlain>());
    Show<frmPlain>();
    EXPECT_EQ(first->loads, 3);
    EXPECT_EQ(g_created, 1);
    EXPECT_EQ(&Get<frmPlain>(), first);
}

TEST_F(WindowRegistryTest, GetCreatesWithoutLoading) {
    frmPlain& w = Get<frmPlain>();
    EXPECT_EQ(w.loads, 0);
    EXPECT_FALSE(IsOpen<frmPlain>());
    EXPECT_TRUE(OpenWindows().empty());
}

TEST_F(WindowRegistryTest, LoadThatClosesTheWindowLeavesItClosed) {
    EXPECT_EQ(Show<frmSplashLike>(), nullptr);
    EXPECT_FALSE(IsOpen<frmSplashLike>());
    EXPECT_FALSE(Get<frmSplashLike>().isVisible());
    EXPECT_TRUE(OpenWindows().empty());
}

TEST_F(WindowRegistryTest, ExitClosesLastOpenedFirstOverridingRefusals) {
    ExitRecorder exit;
    Show<frmMainLike>();
    Show<frmStubborn>();
    Show<frmPlain>();
    Show<frmStubborn>();  // already open: keeps its place
    ASSERT_EQ(OpenWindows().size(), 3u);

    g_events.clear();
    ExitProgram();
    EXPECT_EQ(exit.calls, 1);
    EXPECT_EQ(exit.closed, (QStringList{"frmPlain", "frmStubborn", "frmMainLike"}));
    // Each close handler ran once; the nested exit request did nothing.
    EXPECT_EQ(g_events, (QStringList{"close:frmPlain", "close:frmStubborn", "close:frmMainLike"}));
    EXPECT_TRUE(OpenWindows().empty());
    EXPECT_FALSE(Get<frmStubborn>().isVisible());
    EXPECT_TRUE(Exiting());

    ExitProgram();  // once only
    EXPECT_EQ(exit.calls, 1);
}

TEST_F(WindowRegistryTest, ExitWithNoWindowOpen) {
    ExitRecorder exit;
    ExitProgram();
    EXPECT_EQ(exit.calls, 1);
    EXPECT_TRUE(exit.closed.isEmpty());
}

TEST_F(WindowRegistryTest, ScriptedModalWindowFillsBoxesAndPressesButtons) {
    ScriptedWindows script;
    script.On<frmAsk>([](frmAsk& w) {
        EXPECT_TRUE(IsOpen<frmAsk>());
        EXPECT_EQ(w.txtName->text(), QStringLiteral("start"));  // loaded before the script
        w.txtName->setText(QStringLiteral("North"));
        w.BtnOk->click();
    });
    EXPECT_EQ(ShowModal<frmAsk>(), QDialog::Accepted);
    EXPECT_EQ(g_handedOver, QStringLiteral("North"));
    EXPECT_FALSE(IsOpen<frmAsk>());

    script.On<frmAsk>([](frmAsk& w) { w.BtnCancel->click(); });
    EXPECT_EQ(ShowModal<frmAsk>(), QDialog::Rejected);
    EXPECT_EQ(Get<frmAsk>().loads, 2);
    EXPECT_EQ(script.shown, (QStringList{"frmAsk", "frmAsk"}));
    EXPECT_TRUE(script.unscripted.isEmpty());
}

TEST_F(WindowRegistryTest, UnscriptedOrLeftOpenModalWindowIsClosedAsCancel) {
    ScriptedWindows script;
    EXPECT_EQ(ShowModal<frmAsk>(), QDialog::Rejected);
    EXPECT_EQ(script.unscripted, (QStringList{"frmAsk"}));

    script.On<frmAsk>([](frmAsk& w) { w.txtName->setText(QStringLiteral("typed")); });
    EXPECT_EQ(ShowModal<frmAsk>(), QDialog::Rejected);
    EXPECT_TRUE(g_handedOver.isEmpty());
    EXPECT_FALSE(IsOpen<frmAsk>());

    // A non-dialog shown modally is closed the same way.
    EXPECT_EQ(ShowModal<frmPlain>(), 0);
    EXPECT_FALSE(IsOpen<frmPlain>());
}

TEST_F(WindowRegistryTest, ModalLoopShowsTheWindowUntilAChoiceIsMade) {
    // The start-up screen's loop: shown again and again, loaded each time.
    ScriptedWindows script;
    for (int i = 0; i < 2; ++i) script.On<frmAsk>([](frmAsk& w) { w.BtnCancel->click(); });
    script.On<frmAsk>([](frmAsk& w) {
        w.txtName->setText(QStringLiteral("chosen"));
        w.BtnOk->click();
    });
    int shows = 0;
    while (g_handedOver.isEmpty() && shows < 10) {
        ShowModal<frmAsk>();
        ++shows;
    }
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(Get<frmAsk>().loads, 3);
}

TEST_F(WindowRegistryTest, ExitFromAScriptedModalWindowClosesEverything) {
    ExitRecorder exit;
    ScriptedWindows script;
    Show<frmPlain>();
    script.On<frmAsk>([](frmAsk&) { ExitProgram(); });
    ShowModal<frmAsk>();
    EXPECT_EQ(exit.calls, 1);
    EXPECT_EQ(exit.closed, (QStringList{"frmAsk", "frmPlain"}));
    EXPECT_TRUE(OpenWindows().empty());
}

TEST_F(WindowRegistryTest, UnloadRunsOnceForEveryWayOfClosing) {
    ScriptedWindows script;
    frmCounting& w = Get<frmCounting>();
    auto closeBy = [&](const std::function<void()>& how) {
        ASSERT_NE(Show<frmCounting>(), nullptr);
        const int before = w.unloads;
        how();
        EXPECT_FALSE(IsOpen<frmCounting>());
        EXPECT_EQ(w.unloads, before + 1);
    };
    closeBy([&] { w.close(); });
    closeBy([&] { w.accept(); });
    closeBy([&] { w.reject(); });
    closeBy([&] { w.hide(); });
    closeBy([&] {
        ExitRecorder exit;
        ExitProgram();
    });
    EXPECT_EQ(script.unscripted, (QStringList{"frmAsk", "frmAsk", "frmAsk", "frmAsk", "frmAsk"}));
}

TEST_F(WindowRegistryTest, LoadMayShowItselfAndOpenModalWindows) {
    ScriptedWindows script;
    script.On<frmAsk>([](frmAsk& w) {
        EXPECT_TRUE(Get<frmCounting>().isVisible());  // stands behind the modal window
        w.BtnOk->click();
    });
    frmCounting* w = Show<frmCounting>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(g_events, QStringList{"loaded:frmCounting"});
    EXPECT_EQ(OpenWindows(), std::vector<QWidget*>{w});
    EXPECT_EQ(w->unloads, 0);
}

TEST_F(WindowRegistryTest, DeletingAnOpenWindowIsSafe) {
    ScriptedWindows script;
    Show<frmCounting>();
    DestroyAll();  // no unload on a half-destroyed window
    EXPECT_EQ(Find<frmCounting>(), nullptr);
    EXPECT_TRUE(OpenWindows().empty());
}

#include "test_windowregistry.moc"
