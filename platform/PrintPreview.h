#pragma once
// The print preview: the pages of a PrintDoc::Document laid out on a grey
// desk and scrolled with the scroll bars or the mouse wheel, in one of five
// zoom modes. The page shown and the page count belong to the view: the
// page shown is the page that fills most of the view, and it follows every
// scroll, so buttons that page through the document read it here and
// update on ViewChanged.
//
//     PrintDoc::PreviewView view;
//     view.SetDocument(&doc);                 // page 1
//     view.SetMode(PreviewView::Mode::TwoPages);
//     connect(&view, &PreviewView::ViewChanged, ...);

#include "platform/PrintDocument.h"

#include <QGraphicsScene>
#include <QGraphicsView>

#include <vector>

namespace PrintDoc {

class PreviewView : public QGraphicsView {
    Q_OBJECT
public:
    enum class Mode {
        AllPages,    // every page, small
        TwoPages,    // two pages side by side: 1 and 2, 3 and 4, ...
        WholePage,   // one whole page
        PageWidth,   // the page's width fills the view
        ActualSize,  // the page at its printed size
    };

    explicit PreviewView(QWidget* parent = nullptr);
    ~PreviewView() override;

    // Shows the pages of `doc`, which must stay alive while shown (or until
    // the next SetDocument), starting at page 1 in the current mode.
    void SetDocument(const Document* doc);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    // The page shown, 1 to PageCount() (1 for an empty document).
    int CurrentPage() const { return current_; }
    // Shows `page` (ignored outside 1 to PageCount()).
    void SetCurrentPage(int page);

    Mode CurrentMode() const { return mode_; }
    // Changes the zoom mode; the page shown stays.
    void SetMode(Mode mode);

    // Where page `page` lies, in scene units (twips).
    QRectF PageRect(int page) const;
    // The part of the scene the view shows.
    QRectF VisibleSceneRect() const;

signals:
    // The page shown, the page count or the zoom mode changed.
    void ViewChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int Columns() const;
    void LayOut();
    // Zooms and scrolls so that the page shown is in view as the mode wants.
    void ShowCurrent();
    void FollowScroll();

    QGraphicsScene scene_;
    std::vector<QGraphicsItem*> pages_;
    const Document* doc_ = nullptr;
    Mode mode_ = Mode::PageWidth;
    int current_ = 1;
    bool placing_ = false;  // the view itself is scrolling
};

}  // namespace PrintDoc
