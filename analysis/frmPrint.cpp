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
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

frmPrint::PrinterDialogFn& PrinterDialogHook() {
    static frmPrint::PrinterDialogFn fn;
    return fn;
}

bool ShowSystemPrinterDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

const char* const kButtonCaptions[] = {"",      "Previous", "Next",  "Zoom", "Printer",
                                       "Print", "PDF",      "Close", "Help"};
const char* const kZoomEntries[] = {"Thumbnail", "Two Pages", "Whole Page", "Page Width",
                                    "Fill Screen"};

}  // namespace

void frmPrint::SetPrinterDialog(PrinterDialogFn fn) { PrinterDialogHook() = std::move(fn); }

frmPrint::frmPrint(QWidget* parent) : QDialog(parent), printer_(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print Preview"));
    resize(900, 700);
    printer_.setFullPage(true);
    printer_.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    tbrPrint_ = new QToolBar(this);
    tbrPrint_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(tbrPrint_);

    zoomMenu_ = new QMenu(this);
    for (int mode = Thumbnail; mode <= FillScreen; ++mode) {
        QAction* entry = zoomMenu_->addAction(QString::fromLatin1(kZoomEntries[mode - 1]));
        connect(entry, &QAction::triggered, this, [this, mode] { tbrPrint_ButtonMenuClick(mode); });
    }
    for (int i = Previous; i <= Help; ++i) {
        QAction* a = tbrPrint_->addAction(QString::fromLatin1(kButtonCaptions[i]));
        connect(a, &QAction::triggered, this, [this, i] { tbrPrint_ButtonClick(i); });
        buttons_[static_cast<std::size_t>(i)] = a;
    }
    buttons_[Zoom]->setMenu(zoomMenu_);
    if (auto* b = qobject_cast<QToolButton*>(tbrPrint_->widgetForAction(buttons_[Zoom])))
        b->setPopupMode(QToolButton::MenuButtonPopup);

    vp_ = new QPrintPreviewWidget(&printer_, this);
    layout->addWidget(vp_, 1);
    connect(vp_, &QPrintPreviewWidget::paintRequested, this, &frmPrint::PaintPreview);
}

frmPrint::~frmPrint() = default;

void frmPrint::Form_Load() {
    setWindowTitle(QStringLiteral("Print Preview"));
    for (int i = Previous; i <= Help; ++i)
        buttons_[static_cast<std::size_t>(i)]->setText(QString::fromLatin1(kButtonCaptions[i]));
    buttons_[Previous]->setEnabled(false);
    buttons_[Next]->setEnabled(false);

    modReports::PrintStudyReport(doc_);
    page_ = 1;
    vp_->updatePreview();
    SetZoomMode(PageWidth);
    SetPage(1);
    // The page notification is raised once the new document is laid out, not
    // at every zoom or page change (a zoom chosen on the last page must leave
    // "Next" disabled).
    vp_PageNotification();
}

void frmPrint::PaintPreview(QPrinter* printer) {
    QPainter p;
    if (!p.begin(printer)) return;
    const double scale = printer->resolution() / double(PrintDoc::kTwipsPerInch);
    for (int page = 1; page <= doc_.PageCount(); ++page) {
        if (page > 1) printer->newPage();
        doc_.RenderPage(p, page, scale);
    }
    p.end();
}

void frmPrint::vp_PageNotification() {
    if (PageCount() >= 2) buttons_[Next]->setEnabled(true);
}

void frmPrint::SetPage(int page) {
    page_ = page;
    vp_->setCurrentPage(page);
}

void frmPrint::SetZoomMode(int mode) {
    zoom_ = mode;
    switch (mode) {
        case Thumbnail:
            vp_->setAllPagesViewMode();
            vp_->fitInView();
            break;
        case TwoPages:
            vp_->setFacingPagesViewMode();
            vp_->fitInView();
            break;
        case WholePage:
            vp_->setSinglePageViewMode();
            vp_->fitInView();
            break;
        case PageWidth:
            vp_->setSinglePageViewMode();
            vp_->fitToWidth();
            break;
        case FillScreen:
            // The page at its printed size.
            vp_->setSinglePageViewMode();
            vp_->setZoomFactor(1.0);
            break;
        default: break;
    }
}

void frmPrint::tbrPrint_ButtonClick(int index) {
    switch (index) {
        case Previous:
            if (page_ > 1) SetPage(page_ - 1);
            if (page_ == 1) buttons_[Previous]->setEnabled(false);
            if (page_ < PageCount()) buttons_[Next]->setEnabled(true);
            break;
        case Next:
            if (page_ < PageCount()) SetPage(page_ + 1);
            if (page_ == PageCount()) buttons_[Next]->setEnabled(false);
            if (page_ >= 2) buttons_[Previous]->setEnabled(true);
            break;
        case Zoom: {
            const int page = page_;
            SetZoomMode(zoom_ == PageWidth ? WholePage : PageWidth);
            SetPage(page);
            break;
        }
        case Printer: {
            PrinterDialogFn& hook = PrinterDialogHook();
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
    if (index < Thumbnail || index > FillScreen) return;
    SetPage(1);
    SetZoomMode(index);
    SetPage(1);
}

void frmPrint::PrintReport() {
    QString error;
    if (!doc_.Print(printer_, &error))
        Prompts::MsgBox(QStringLiteral("The report could not be printed: %1.").arg(error),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                        this);
}

void frmPrint::SavePdf() {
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
    const FilePaths::NameCheck check = FilePaths::CheckName(name);
    const auto path =
        FilePaths::BuildPath(FilePaths::WithSlash(folder), name, QStringLiteral(".pdf"));
    if (!check.ok() || !path) {
        Prompts::MsgBox(QStringLiteral("The report cannot be saved as a PDF file: %1")
                            .arg(check.message),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                        this);
        return;
    }
    QString error;
    if (!doc_.WritePdf(*path, &error)) {
        Prompts::MsgBox(QStringLiteral("The PDF file %1.pdf could not be written in folder %2: %3")
                            .arg(name, folder, error),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                        this);
        return;
    }
    Prompts::MsgBox(QStringLiteral("PDF File ") + name + QStringLiteral(".pdf created in folder ") +
                        folder,
                    Prompts::Buttons::OK, Prompts::Icon::None, QStringLiteral("PDF Created"), this);
    close();
}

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

QStringList frmPrint::ZoomMenuEntries() const {
    QStringList out;
    for (const QAction* a : zoomMenu_->actions()) out << a->text();
    return out;
}
