#pragma once
// frmPrint: the print-preview window ("Print Preview"). Each time it loads it
// builds the study report anew; the user pages through it, zooms, chooses a
// printer, prints, saves it as a PDF file in the study's folder, or closes.
// Opened modally by the main window's print-report command:
//
//     WindowRegistry::ShowModal<frmPrint>();
//
// Toolbar buttons are identified by their index (1 "Previous" ... 8 "Help"),
// the Zoom menu's entries by the zoom mode (1 "Thumbnail" ... 5 "Fill Screen").

#include "platform/PrintDocument.h"
#include "platform/PrintPreview.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QPrinter>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

class frmPrint : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    enum Button { Previous = 1, Next, Zoom, Printer, Print, PDF, Close, Help };
    enum ZoomMode { Thumbnail = 1, TwoPages, WholePage, PageWidth, FillScreen };

    explicit frmPrint(QWidget* parent = nullptr);
    ~frmPrint() override;

    void Form_Load() override;
    void tbrPrint_ButtonClick(int index);
    void tbrPrint_ButtonMenuClick(int index);
    // The preview's notification that the page shown, the page count or the
    // zoom changed: "Previous" and "Next" follow the page the preview shows.
    void vp_PageNotification();

    // ---- what the window shows (the preview's own page and count) ---------
    int PageCount() const { return vp_->PageCount(); }
    int CurrentPage() const { return vp_->CurrentPage(); }
    int CurrentZoomMode() const { return zoom_; }
    bool ButtonEnabled(int index) const;
    QString ButtonCaption(int index) const;
    QStringList ZoomMenuEntries() const;
    const PrintDoc::Document& Document() const { return doc_; }
    // The printer chosen in the printer dialog; printing uses its settings.
    QPrinter& CurrentPrinter() { return printer_; }
    PrintDoc::PreviewView* Preview() const { return vp_; }
    QAction* ButtonAction(int index) const;

    // ---- seam --------------------------------------------------------------
    // The printer dialog. The default shows the system's print dialog modally
    // and returns whether the user accepted; tests install a function that
    // chooses the printer (a PDF file) without a modal window.
    using PrinterDialogFn = std::function<bool(QPrinter&, QWidget*)>;
    static void SetPrinterDialog(PrinterDialogFn fn);

private:
    void SetZoomMode(int mode);
    void SavePdf();
    void PrintReport();

    QToolBar* tbrPrint_ = nullptr;
    std::array<QAction*, 9> buttons_{};  // 1..8
    QMenu* zoomMenu_ = nullptr;
    PrintDoc::PreviewView* vp_ = nullptr;
    QPrinter printer_;
    PrintDoc::Document doc_;
    int zoom_ = PageWidth;
};
