// The print-preview window: buttons and their states while paging, the zoom
// button and menu, printing through a printer that writes PDF, and saving the
// report as a PDF file named after the study.

#include "analysis/frmPrint.h"

#include "analysis/ModReports.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/WindowRegistry.h"
#include "tests/analysis/ReportFixture.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

using namespace ReportFixture;
using TestSupport::TempFolder;
using Mode = PrintDoc::PreviewView::Mode;

namespace {

std::vector<RunSpec> Runs(int n) {
    std::vector<RunSpec> runs;
    for (int i = 1; i <= n; ++i)
        runs.push_back({QStringLiteral("Run %1").arg(i, 3, 10, QLatin1Char('0')), 5, 1 + i % 28,
                        7 + i % 10, i % 60, 900 + i, 10 + i % 30, QStringLiteral("B"), i % 9});
    return runs;
}

class PrintPreview : public ::testing::Test {
protected:
    void SetUp() override {
        modMain::ResetState();
        modReports::SetFiguresSource({});
        frmPrint::SetPrinterDialog({});
        modMain::Prefs.EnableStopDelay = -1;
        SetHeadings(QStringLiteral("Heading one"), QString(), QString());
    }
    void TearDown() override { frmPrint::SetPrinterDialog({}); }

    // Opens the window on a study of n runs.
    void Open(int runs, const QString& name = QStringLiteral("Main NB AM")) {
        MakeStudy(dir.path(), name, Runs(runs));
        win.show();
        win.Form_Load();
    }
    void Click(int index) { win.ButtonAction(index)->trigger(); }
    // Clicks the toolbar's own button with the mouse.
    void Press(int index) {
        QWidget* button = win.findChild<QToolBar*>()->widgetForAction(win.ButtonAction(index));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, button->height() / 2));
    }
    bool Enabled(int index) const { return win.ButtonEnabled(index); }

    TempFolder dir;
    Prompts::ScriptedPrompts prompts;
    frmPrint win;
};

}  // namespace

TEST_F(PrintPreview, OpensWithCaptionsPageWidthAndButtonStates) {
    Open(3);
    EXPECT_EQ(win.windowTitle(), QStringLiteral("Print Preview"));
    const char* captions[] = {"Previous", "Next", "Zoom", "Printer", "Print", "PDF", "Close", "Help"};
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(win.ButtonCaption(i), QString::fromLatin1(captions[i - 1]));
    EXPECT_EQ(win.ZoomMenuEntries(),
              (QStringList{"Thumbnail", "Two Pages", "Whole Page", "Page Width", "Fill Screen"}));
    EXPECT_EQ(win.CurrentZoomMode(), frmPrint::PageWidth);
    EXPECT_EQ(win.Preview()->CurrentMode(), Mode::PageWidth);
    EXPECT_EQ(win.PageCount(), 1);
    EXPECT_EQ(win.Document().PageCount(), 1);
    // A one-page report: both paging buttons stay disabled.
    EXPECT_FALSE(Enabled(frmPrint::Previous));
    EXPECT_FALSE(Enabled(frmPrint::Next));
    Click(frmPrint::Next);
    Click(frmPrint::Previous);
    EXPECT_EQ(win.CurrentPage(), 1);
    EXPECT_FALSE(Enabled(frmPrint::Previous));
    EXPECT_FALSE(Enabled(frmPrint::Next));
    EXPECT_TRUE(prompts.Texts().isEmpty());

    // The preview shows the report's page (its caption cells' light yellow).
    win.resize(900, 700);
    const QImage shot = win.Preview()->grab().toImage();
    shot.save(PictureFolder() + QStringLiteral("print_preview.png"));
    bool yellow = false;
    for (int y = 0; y < shot.height() && !yellow; ++y)
        for (int x = 0; x < shot.width() && !yellow; ++x)
            yellow = shot.pixelColor(x, y) == QColor(255, 255, 192);
    EXPECT_TRUE(yellow);
}

TEST_F(PrintPreview, PagingEnablesAndDisablesPreviousAndNext) {
    Open(150);
    ASSERT_GE(win.PageCount(), 3);
    const int last = win.PageCount();
    EXPECT_EQ(win.Document().PageCount(), last);
    EXPECT_TRUE(Enabled(frmPrint::Next));
    EXPECT_FALSE(Enabled(frmPrint::Previous));

    Click(frmPrint::Next);
    EXPECT_EQ(win.CurrentPage(), 2);
    EXPECT_TRUE(Enabled(frmPrint::Previous));
    while (win.CurrentPage() < last) Click(frmPrint::Next);
    EXPECT_FALSE(Enabled(frmPrint::Next));
    EXPECT_TRUE(Enabled(frmPrint::Previous));
    Click(frmPrint::Next);
    EXPECT_EQ(win.CurrentPage(), last);
    EXPECT_TRUE(win.Preview()->VisibleSceneRect().intersects(win.Preview()->PageRect(last)));

    // A zoom entry shows page 1, and the buttons follow it.
    win.tbrPrint_ButtonMenuClick(frmPrint::WholePage);
    EXPECT_EQ(win.CurrentPage(), 1);
    EXPECT_FALSE(Enabled(frmPrint::Previous));
    EXPECT_TRUE(Enabled(frmPrint::Next));
    EXPECT_TRUE(win.Preview()->VisibleSceneRect().contains(win.Preview()->PageRect(1)));
}

// Scrolled with the preview's own scroll bar or the mouse wheel, the page in
// view is the page shown: the buttons follow it and page on from it.
TEST_F(PrintPreview, ScrollBarAndWheelMoveThePageTheButtonsUse) {
    Open(150);
    const int last = win.PageCount();
    ASSERT_GE(last, 3);
    QScrollBar* bar = win.Preview()->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(win.CurrentPage(), last);
    EXPECT_TRUE(Enabled(frmPrint::Previous));
    EXPECT_FALSE(Enabled(frmPrint::Next));
    Click(frmPrint::Next);  // stays on the last page
    EXPECT_EQ(win.CurrentPage(), last);
    // Zoom keeps the page in view: the whole last page, then its width again.
    Click(frmPrint::Zoom);
    EXPECT_EQ(win.CurrentPage(), last);
    EXPECT_TRUE(win.Preview()->VisibleSceneRect().contains(win.Preview()->PageRect(last)));
    Click(frmPrint::Zoom);
    EXPECT_EQ(win.CurrentPage(), last);
    Click(frmPrint::Previous);
    EXPECT_EQ(win.CurrentPage(), last - 1);
    EXPECT_TRUE(win.Preview()->VisibleSceneRect().intersects(win.Preview()->PageRect(last - 1)));
    EXPECT_TRUE(Enabled(frmPrint::Next));

    // Back at the top, the wheel turned towards the user until page 2 fills the view.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(win.CurrentPage(), 1);
    EXPECT_FALSE(Enabled(frmPrint::Previous));
    QWidget* viewport = win.Preview()->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    for (int turn = 0; turn < 200 && win.CurrentPage() == 1; ++turn) {
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    EXPECT_EQ(win.CurrentPage(), 2);
    EXPECT_TRUE(Enabled(frmPrint::Previous));
    Click(frmPrint::Next);
    EXPECT_EQ(win.CurrentPage(), 3);
}

// "Two Pages" shows pages 1 and 2 side by side, both whole.
TEST_F(PrintPreview, TwoPagesShowsTheFirstTwoSideBySide) {
    Open(150);
    win.resize(900, 700);
    // Chosen from the Zoom button's own menu.
    auto* zoom = qobject_cast<QToolButton*>(
        win.findChild<QToolBar*>()->widgetForAction(win.ButtonAction(frmPrint::Zoom)));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->popupMode(), QToolButton::MenuButtonPopup);
    auto* menu = win.ButtonAction(frmPrint::Zoom)->menu<QMenu*>();
    ASSERT_NE(menu, nullptr);
    menu->actions().at(frmPrint::TwoPages - 1)->trigger();
    EXPECT_EQ(win.CurrentZoomMode(), frmPrint::TwoPages);
    const PrintDoc::PreviewView& vp = *win.Preview();
    const QRectF view = vp.VisibleSceneRect();
    const QRectF one = vp.PageRect(1), two = vp.PageRect(2);
    EXPECT_TRUE(view.contains(one));
    EXPECT_TRUE(view.contains(two));
    EXPECT_DOUBLE_EQ(one.top(), two.top());
    EXPECT_LT(one.right(), two.left());
    // On screen: paper on both halves of the view.
    const QImage shot = win.Preview()->viewport()->grab().toImage();
    shot.save(PictureFolder() + QStringLiteral("print_preview_two_pages.png"));
    auto paperIn = [&](int x0, int x1) {
        int white = 0;
        for (int x = x0; x < x1; ++x)
            if (shot.pixelColor(x, shot.height() / 2) == QColor(Qt::white)) ++white;
        return white;
    };
    EXPECT_GT(paperIn(0, shot.width() / 2), shot.width() / 8);
    EXPECT_GT(paperIn(shot.width() / 2, shot.width()), shot.width() / 8);
}

TEST_F(PrintPreview, ZoomButtonTogglesPageWidthAndWholePage) {
    Open(150);
    struct {
        int menu;
        int afterButton;
        Mode view;
    } cases[] = {
        {frmPrint::Thumbnail, frmPrint::PageWidth, Mode::AllPages},
        {frmPrint::TwoPages, frmPrint::PageWidth, Mode::TwoPages},
        {frmPrint::WholePage, frmPrint::PageWidth, Mode::WholePage},
        {frmPrint::PageWidth, frmPrint::WholePage, Mode::PageWidth},
        {frmPrint::FillScreen, frmPrint::PageWidth, Mode::ActualSize},
    };
    for (const auto& c : cases) {
        win.tbrPrint_ButtonMenuClick(c.menu);
        EXPECT_EQ(win.CurrentZoomMode(), c.menu);
        EXPECT_EQ(win.Preview()->CurrentMode(), c.view) << c.menu;
        Click(frmPrint::Next);  // the zoom button keeps the page shown
        Click(frmPrint::Zoom);
        EXPECT_EQ(win.CurrentZoomMode(), c.afterButton) << c.menu;
        EXPECT_EQ(win.CurrentPage(), 2) << c.menu;
    }
    EXPECT_EQ(win.Preview()->CurrentMode(), Mode::PageWidth);
    // Page width: the page's width fills the view; whole page: all of it is in view.
    EXPECT_NEAR(win.Preview()->VisibleSceneRect().width(),
                PrintDoc::kLetterWidth + 2 * 360, 0.02 * PrintDoc::kLetterWidth);
    Click(frmPrint::Zoom);
    EXPECT_EQ(win.Preview()->CurrentMode(), Mode::WholePage);
    EXPECT_TRUE(win.Preview()->VisibleSceneRect().contains(win.Preview()->PageRect(2)));
}

TEST_F(PrintPreview, PdfIsNamedAfterTheStudyAndClosesTheWindow) {
    Open(3);
    const QString pdf = dir.file(QStringLiteral("Main NB AM.pdf"));
    ASSERT_TRUE(TestSupport::WriteAll(pdf, "an older report"));
    Click(frmPrint::PDF);
    ASSERT_EQ(prompts.log.size(), 1u);
    EXPECT_EQ(prompts.log[0].text,
              QStringLiteral("PDF File Main NB AM.pdf created in folder ") + dir.path());
    EXPECT_EQ(prompts.log[0].title, QStringLiteral("PDF Created"));
    EXPECT_EQ(prompts.log[0].icon, Prompts::Icon::None);
    EXPECT_FALSE(win.isVisible());
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(Lines(pages[0]).contains(QStringLiteral("Study Name : Main NB AM")));
    EXPECT_TRUE(Lines(pages[0]).contains(QStringLiteral("Run 002 05/03/26 09:02 902 12 B 2")));
}

TEST_F(PrintPreview, UnsavedStudyNamedBlankGivesBlankPdf) {
    Open(1, QStringLiteral("blank"));
    Click(frmPrint::PDF);
    EXPECT_TRUE(prompts.Said(QStringLiteral("PDF File blank.pdf created in folder ") + dir.path()));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("blank.pdf"))));
}

TEST_F(PrintPreview, PdfFailuresAreReportedAndTheWindowStaysOpen) {
    struct {
        QString folder;
        QString name;
        const char* says;
    } cases[] = {
        {QString(), QStringLiteral("   "), "has no name"},
        {QString(), QStringLiteral("../escape"), "cannot be saved as a PDF file"},
        {QStringLiteral("plain/"), QStringLiteral("Main"), "could not be written"},
    };
    ASSERT_TRUE(TestSupport::WriteAll(dir.file(QStringLiteral("plain")), "a file, not a folder"));
    Open(1);
    for (const auto& c : cases) {
        prompts.log.clear();
        modMain::CurrentStudyGroupPath = dir.path() + c.folder;
        modMain::CurrentStudyName = c.name;
        Click(frmPrint::PDF);
        ASSERT_EQ(prompts.log.size(), 1u) << c.says;
        EXPECT_TRUE(prompts.log[0].text.contains(QString::fromLatin1(c.says)))
            << prompts.log[0].text.toStdString();
        EXPECT_NE(prompts.log[0].title, QStringLiteral("PDF Created"));
        EXPECT_TRUE(win.isVisible());
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("../escape.pdf")));
}

TEST_F(PrintPreview, PrintsThroughTheChosenPrinter) {
    const QString out = dir.file(QStringLiteral("printed.pdf"));
    int dialogs = 0;
    frmPrint::SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    });
    Open(60);
    Click(frmPrint::Printer);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(out));  // choosing a printer prints nothing
    Click(frmPrint::Print);
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join('|').toStdString();
    EXPECT_TRUE(win.isVisible());  // printing does not close the window
    const QStringList pages = PdfPages(out);
    ASSERT_EQ(pages.size(), win.PageCount());
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Korvane Study Summary")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Run 060")));
}

// A print that fails (no printer, no output file) leaves the printer usable:
// the PDF file chosen afterwards with Printer is printed.
TEST_F(PrintPreview, PrintingWorksAfterAFailedPrint) {
    const QString out = dir.file(QStringLiteral("after failure.pdf"));
    int dialogs = 0;
    frmPrint::SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return printer.outputFileName() == out;
    });
    Open(60);
    win.CurrentPrinter().setOutputFormat(QPrinter::PdfFormat);
    win.CurrentPrinter().setOutputFileName(QString());  // no printer, no file
    Press(frmPrint::Print);
    ASSERT_EQ(prompts.Texts().size(), 1);
    EXPECT_TRUE(prompts.LastText().startsWith(QStringLiteral("The report could not be printed")));
    EXPECT_EQ(win.CurrentPrinter().printerState(), QPrinter::Idle);

    // A later opening of the window, as the user would try next.
    Click(frmPrint::Close);
    win.show();
    win.Form_Load();
    Press(frmPrint::Printer);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(win.CurrentPrinter().outputFileName(), out);
    Press(frmPrint::Print);
    EXPECT_EQ(prompts.Texts().size(), 1) << prompts.LastText().toStdString();
    const QStringList pages = PdfPages(out);
    ASSERT_EQ(pages.size(), win.PageCount());
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Korvane Study Summary")));
    // And once more: the chosen printer prints again.
    ASSERT_TRUE(QFile::remove(out));
    Press(frmPrint::Print);
    EXPECT_EQ(PdfPages(out).size(), win.PageCount());
}

TEST_F(PrintPreview, APrinterThatCannotStartIsReported) {
    frmPrint::SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.file(QStringLiteral("no such folder/out.pdf")));
        return true;
    });
    Open(1);
    Click(frmPrint::Printer);
    Click(frmPrint::Print);
    ASSERT_EQ(prompts.Texts().size(), 1);
    EXPECT_TRUE(prompts.LastText().startsWith(QStringLiteral("The report could not be printed")));
}

// A PDF written on a full disk (the file-size limit stands in for it), by
// "Print" to a file chosen in the printer dialog or by "PDF": the user is told
// the file was not written and why, the good PDF written before stays as it
// was, and no temporary file is left behind.
TEST_F(PrintPreview, PdfOnAFullDiskSaysSoAndKeepsTheEarlierFile) {
    const QString chosen = dir.file(QStringLiteral("chosen.pdf"));
    frmPrint::SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(chosen);
        return true;
    });
    struct {
        const char* name;
        int button;
        QString file;
        QString says;
    } cases[] = {
        {"Print to File (PDF)", frmPrint::Print, chosen,
         QStringLiteral("The report could not be printed to the file ") + chosen +
             QStringLiteral(": it was not written (File too large)")},
        {"PDF", frmPrint::PDF, dir.file(QStringLiteral("Main NB AM.pdf")),
         QStringLiteral("The PDF file Main NB AM.pdf could not be written in folder ") + dir.path() +
             QStringLiteral(": File too large")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(60);
        Press(frmPrint::Printer);
        // A good PDF first, as the user made it earlier.
        Press(c.button);
        const QByteArray good = TestSupport::ReadAll(c.file);
        ASSERT_EQ(PdfPages(c.file).size(), win.PageCount());
        const QStringList before = TestSupport::AllEntries(dir.path());
        if (!win.isVisible()) {  // "PDF" closed the window: opened again
            win.show();
            win.Form_Load();
        }
        prompts.log.clear();
        {
            TestSupport::FullDisk full(4096);  // far smaller than the report
            ASSERT_TRUE(full.ok());
            Press(c.button);
        }
        ASSERT_EQ(prompts.log.size(), 1u);
        EXPECT_TRUE(prompts.log[0].text.startsWith(c.says)) << prompts.log[0].text.toStdString();
        EXPECT_EQ(prompts.log[0].icon, Prompts::Icon::Exclamation);
        EXPECT_TRUE(win.isVisible());
        EXPECT_EQ(TestSupport::ReadAll(c.file), good);
        EXPECT_EQ(TestSupport::AllEntries(dir.path()), before);
        win.close();
    }
}

// The colour mode chosen in the printer dialog holds for a PDF file printed
// to: the report's coloured caption cells print grey in grey scale.
TEST_F(PrintPreview, PrintToFileKeepsTheColourModeChosen) {
    const QString out = dir.file(QStringLiteral("printed.pdf"));
    Open(3);
    for (const auto mode : {QPrinter::Color, QPrinter::GrayScale}) {
        SCOPED_TRACE(mode == QPrinter::Color ? "colour" : "grey scale");
        frmPrint::SetPrinterDialog([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setColorMode(mode);
            return true;
        });
        Press(frmPrint::Printer);
        Press(frmPrint::Print);
        EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.LastText().toStdString();
        const QImage page = PdfPageImage(out, 1);
        ASSERT_FALSE(page.isNull());
        bool coloured = false;
        for (int y = 0; y < page.height() && !coloured; ++y)
            for (int x = 0; x < page.width() && !coloured; ++x) {
                const QColor c = page.pixelColor(x, y);
                coloured = c.red() != c.green() || c.green() != c.blue();
            }
        EXPECT_EQ(coloured, mode == QPrinter::Color);
    }
}

TEST_F(PrintPreview, CloseClosesAndReopeningBuildsTheCurrentStudy) {
    Open(1);
    Click(frmPrint::Close);
    EXPECT_FALSE(win.isVisible());
    MakeStudy(dir.path(), QStringLiteral("Second"), Runs(150));
    win.show();
    win.Form_Load();
    EXPECT_GE(win.PageCount(), 3);
    EXPECT_TRUE(Enabled(frmPrint::Next));
    EXPECT_FALSE(Enabled(frmPrint::Previous));
    EXPECT_EQ(win.CurrentPage(), 1);
}

// Opened the way the main window opens it: modally through the window
// registry, with a script in place of the user.
TEST(PrintPreviewWindow, OpensModallyThroughTheRegistryAndSavesThePdf) {
    modMain::ResetState();
    modReports::SetFiguresSource([] {
        return modReports::ShownFigures{QStringLiteral("4"), QStringLiteral(" 9"), QStringLiteral("3.")};
    });
    modMain::Prefs.EnableStopDelay = -1;
    TempFolder dir;
    Prompts::ScriptedPrompts prompts;
    MakeStudy(dir.path(), QStringLiteral("Registry"), Runs(2));
    {
        WindowRegistry::ScriptedWindows windows;
        bool helped = false;
        windows.On<frmPrint>([&](frmPrint& w) {
            EXPECT_EQ(w.PageCount(), 1);
            w.tbrPrint_ButtonClick(frmPrint::Help);
            helped = Help::CurrentPage().endsWith(Help::TopicFile(61));
            w.tbrPrint_ButtonClick(frmPrint::PDF);
        });
        WindowRegistry::ShowModal<frmPrint>();
        EXPECT_TRUE(helped);
        EXPECT_EQ(windows.shown, QStringList{QStringLiteral("frmPrint")});
        EXPECT_FALSE(WindowRegistry::IsOpen<frmPrint>());
    }
    EXPECT_TRUE(prompts.Said(QStringLiteral("PDF File Registry.pdf created in folder ") + dir.path()));
    const QStringList pages = PdfPages(dir.file(QStringLiteral("Registry.pdf")));
    ASSERT_EQ(pages.size(), 1);
    // The stop-delay figures are the ones the main window gave.
    EXPECT_TRUE(Lines(pages[0]).join('\n').contains(QStringLiteral("Stop Spd Threshold 4 Avg Stop Delay 9")));
    EXPECT_TRUE(Lines(pages[0]).join('\n').contains(QStringLiteral("3.")));
    modReports::SetFiguresSource({});
    WindowRegistry::DestroyAll();
}
