/*
 * Builds the print preview: the constructor creates the toolbar and Zoom menu and wires each
 * action by its index to tbrPrint_ButtonClick or tbrPrint_ButtonMenuClick. Form_Load fills doc_
 * through modReports::PrintStudyReport and then hands it to the preview view. From then on the
 * view's ViewChanged signal drives vp_PageNotification, which decides whether Previous and Next
 * are enabled. Printing and PDF output both work from the same doc_. The printer dialog is reached
 * through a shared function held in a function-local static, and failures are shown in message
 * boxes rather than returned.
 */
#include "analysis/frmPrint.h"

#include "analysis/ModReports.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"

#include <QAction>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The hook is built on first use and shared by every frmPrint; while it is empty, the Printer
// button falls back to the system dialog.
frmPrint::PrinterDialogFn& PrinterDialogHook() {
    static frmPrint::PrinterDialogFn fn;
    return fn;
}

// The dialog edits the printer passed in, so settings the user accepts stay in it for later
// prints. The return is true only when the dialog ends with Accepted.
bool ShowSystemPrinterDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// Indexed by the Button enum, which starts at 1, so slot 0 is an unused empty caption and the
// order must stay Previous through Help.
const char* const kButtonCaptions[] = {"",      "Previous", "Next",  "Zoom", "Printer",
                                       "Print", "PDF",      "Close", "Help"};
// Indexed by ZoomMode minus 1, because Thumbnail is 1; for example PageWidth (4) picks "Page
// Width".
const char* const kZoomEntries[] = {"Thumbnail", "Two Pages", "Whole Page", "Page Width",
                                    "Fill Screen"};

}  // namespace

// Replaces the hook for all windows at once; passing an empty function brings back the system
// dialog.
void frmPrint::SetPrinterDialog(PrinterDialogFn fn) { PrinterDialogHook() = std::move(fn); }

frmPrint::frmPrint(QWidget* parent) : QDialog(parent), printer_(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print Preview"));
    resize(900, 700);
    // Full-page mode with a zero-margin Letter portrait layout places the report relative to the
    // paper itself rather than to a printable area.
    printer_.setFullPage(true);
    printer_.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    tbrPrint_ = new QToolBar(this);
    tbrPrint_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(tbrPrint_);

    zoomMenu_ = new QMenu(this);
    // Each entry captures its own ZoomMode value, so a click passes the mode rather than the
    // entry's position in the menu.
    for (int mode = Thumbnail; mode <= FillScreen; ++mode) {
        QAction* entry = zoomMenu_->addAction(QString::fromLatin1(kZoomEntries[mode - 1]));
        connect(entry, &QAction::triggered, this, [this, mode] { tbrPrint_ButtonMenuClick(mode); });
    }
    // Starting at 1 leaves buttons_[0] null, which is why the index accessors below reject
    // anything outside Previous..Help.
    for (int i = Previous; i <= Help; ++i) {
        QAction* a = tbrPrint_->addAction(QString::fromLatin1(kButtonCaptions[i]));
        connect(a, &QAction::triggered, this, [this, i] { tbrPrint_ButtonClick(i); });
        buttons_[static_cast<std::size_t>(i)] = a;
    }
    buttons_[Zoom]->setMenu(zoomMenu_);
    // MenuButtonPopup splits the Zoom button: its body runs the Previous/Next-style click that
    // toggles the zoom, and its arrow opens the menu. If the cast finds no QToolButton, the popup
    // mode is left as it was.
    if (auto* b = qobject_cast<QToolButton*>(tbrPrint_->widgetForAction(buttons_[Zoom])))
        b->setPopupMode(QToolButton::MenuButtonPopup);

    vp_ = new PrintDoc::PreviewView(this);
    layout->addWidget(vp_, 1);
    connect(vp_, &PrintDoc::PreviewView::ViewChanged, this, &frmPrint::vp_PageNotification);
}

frmPrint::~frmPrint() = default;

void frmPrint::Form_Load() {
    setWindowTitle(QStringLiteral("Print Preview"));
    for (int i = Previous; i <= Help; ++i)
        buttons_[static_cast<std::size_t>(i)]->setText(QString::fromLatin1(kButtonCaptions[i]));
    // Both buttons start disabled and stay so until the preview reports its page and count.
    buttons_[Previous]->setEnabled(false);
    buttons_[Next]->setEnabled(false);

    modReports::PrintStudyReport(doc_);
    // The zoom is set before the document, so the first page appears at page width.
    zoom_ = PageWidth;
    vp_->SetMode(PrintDoc::PreviewView::Mode::PageWidth);
    vp_->SetDocument(&doc_);  // page 1; its ViewChanged sets Previous and Next
}

// "Previous" and "Next" follow the page the preview shows, however it came
// into view (the buttons, a zoom entry, the scroll bar or the mouse wheel).
void frmPrint::vp_PageNotification() {
    // With a single page both stay disabled; on page 2 of 3 both are enabled.
    buttons_[Previous]->setEnabled(CurrentPage() > 1);
    buttons_[Next]->setEnabled(CurrentPage() < PageCount());
}

// Maps ZoomMode onto the preview's modes. zoom_ is stored even for a value outside 1..5, and such
// a value leaves the view's mode unchanged.
void frmPrint::SetZoomMode(int mode) {
    using Mode = PrintDoc::PreviewView::Mode;
    zoom_ = mode;
    switch (mode) {
        case Thumbnail: vp_->SetMode(Mode::AllPages); break;
        case TwoPages: vp_->SetMode(Mode::TwoPages); break;
        case WholePage: vp_->SetMode(Mode::WholePage); break;
        case PageWidth: vp_->SetMode(Mode::PageWidth); break;
        case FillScreen: vp_->SetMode(Mode::ActualSize); break;  // the page at its printed size
        default: break;
    }
}

void frmPrint::tbrPrint_ButtonClick(int index) {
    switch (index) {
        // The preview's ViewChanged sets the buttons for the page now shown.
        case Previous:
            // These guards make a click at the first or last page do nothing.
            if (CurrentPage() > 1) vp_->SetCurrentPage(CurrentPage() - 1);
            break;
        case Next:
            if (CurrentPage() < PageCount()) vp_->SetCurrentPage(CurrentPage() + 1);
            break;
        case Zoom:  // the page shown stays
            // Toggles between PageWidth and WholePage; from any other mode, such as Thumbnail, it
            // goes to PageWidth.
            SetZoomMode(zoom_ == PageWidth ? WholePage : PageWidth);
            break;
        case Printer: {
            PrinterDialogFn& hook = PrinterDialogHook();
            // Whatever the dialog leaves in printer_ is what PrintReport uses next.
            if (hook) hook(printer_, this);
            else ShowSystemPrinterDialog(printer_, this);
            break;
        }
        case Print: PrintReport(); break;
        case PDF: SavePdf(); break;
        case Close: close(); break;
        case Help: modMain::ShowHelp(61); break;
        default: break;
    }
}

void frmPrint::tbrPrint_ButtonMenuClick(int index) {
    // Unlike the toolbar's Zoom button, a menu choice first goes back to page 1.
    if (index < Thumbnail || index > FillScreen) return;
    vp_->SetCurrentPage(1);
    SetZoomMode(index);
}

void frmPrint::PrintReport() {
    const PrintDoc::OutputResult printed = doc_.Print(printer_);
    // A successful print shows nothing; only failures reach the message below.
    if (printed.ok()) return;
    QString text;
    // A write failure names printer_'s output file, so the message points at the file the print
    // was sent to.
    if (printed.status == PrintDoc::OutputStatus::WriteFailed)
        text = QStringLiteral("The report could not be printed to the file %1: it was not written (%2). "
                              "A file that was there before is unchanged.")
                   .arg(printer_.outputFileName(), PrintDoc::OutputStatusText(printed));
    else
        text = QStringLiteral("The report could not be printed: %1.")
                   .arg(PrintDoc::OutputStatusText(printed));
    Prompts::MsgBox(text, Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                    this);
}

void frmPrint::SavePdf() {
    // Name and folder are read from shared module state at click time, not when the window loaded.
    const QString folder = modMain::CurrentStudyGroupPath;
    const QString name = modMain::CurrentStudyName;
    // The file takes the study's name: a study without a usable name or
    // folder gets a message, never a file named ".pdf" or one outside its folder.
    if (RecordCodec::TrimBlanks(name).isEmpty()) {
        Prompts::MsgBox(QStringLiteral("This study has no name, so the report cannot be saved as "
                                       "a PDF file named after it. Give the study a name first."),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                        this);
        return;
    }
    if (RecordCodec::TrimBlanks(folder).isEmpty()) {
        Prompts::MsgBox(QStringLiteral("The study has no study-group folder to save the PDF file "
                                       "in."),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                        this);
        return;
    }
    // Both the name check and the path build must succeed; either failure gives the same message,
    // built from the name check.
    const FilePaths::NameCheck check = FilePaths::CheckName(name);
    const auto path =
        FilePaths::BuildPath(FilePaths::WithSlash(folder), name, QStringLiteral(".pdf"));
    if (!check.ok() || !path) {
        Prompts::MsgBox(QStringLiteral("The report cannot be saved as a PDF file: %1")
                            .arg(FilePaths::NameCheckText(check, name)),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                        this);
        return;
    }
    const PrintDoc::OutputResult written = doc_.WritePdf(*path);
    if (!written.ok()) {
        Prompts::MsgBox(QStringLiteral("The PDF file %1.pdf could not be written in folder %2: %3")
                            .arg(name, folder, PrintDoc::OutputStatusText(written)),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                        this);
        return;
    }
    // The window closes only after a successful write; each failure path above returns with it
    // still open.
    Prompts::MsgBox(QStringLiteral("PDF File ") + name + QStringLiteral(".pdf created in folder ") +
                        folder,
                    Prompts::Buttons::OK, Prompts::Icon::None, QStringLiteral("PDF Created"), this);
    close();
}

// Any index outside 1..8, including 0 whose slot is null, gives false instead of being
// dereferenced.
bool frmPrint::ButtonEnabled(int index) const {
    if (index < Previous || index > Help) return false;
    return buttons_[static_cast<std::size_t>(index)]->isEnabled();
}

QString frmPrint::ButtonCaption(int index) const {
    if (index < Previous || index > Help) return QString();
    return buttons_[static_cast<std::size_t>(index)]->text();
}

QAction* frmPrint::ButtonAction(int index) const {
    if (index < Previous || index > Help) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

// Entries come back in menu order, Thumbnail first.
QStringList frmPrint::ZoomMenuEntries() const {
    QStringList out;
    for (const QAction* a : zoomMenu_->actions()) out << a->text();
    return out;
}
