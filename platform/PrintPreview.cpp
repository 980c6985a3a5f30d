/*
 * Shows a document's recorded pages as graphics items on one scene, each item drawing its page
 * through Document::RenderPage at one scene unit per twip. SetDocument rebuilds the items, LayOut
 * places them in a grid whose column count depends on the mode, and ShowCurrent zooms and scrolls
 * to the current page. While ShowCurrent moves the view, placing_ is set, so scrollContentsBy does
 * not let FollowScroll change the current page. Any other scroll goes through FollowScroll, which
 * picks the page covering most of the viewport and emits ViewChanged.
 */
#include "platform/PrintPreview.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace PrintDoc {

namespace {

// Room between the pages and around them, twips.
constexpr double kGap = 360;

// One page of the document: white paper with a thin edge, drawn from the
// document's recorded items.
class PageItem : public QGraphicsItem {
public:
    PageItem(const Document* doc, int page) : doc_(doc), page_(page) {}
    // The paper sits at the item's own origin in twips, so the positions LayOut gives leave kGap
    // between sheets.
    QRectF boundingRect() const override { return QRectF(0, 0, kLetterWidth, kLetterHeight); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF paper = boundingRect();
        p->fillRect(paper, Qt::white);
        // A pen width of 0 is cosmetic, so the edge stays one pixel thin at every zoom.
        p->setPen(QPen(Qt::black, 0));
        p->drawRect(paper);
        p->save();
        // The clip stops items reaching past the paper from drawing on the desk or on a
        // neighbouring page; restore lifts it again for the next item.
        p->setClipRect(paper);
        doc_->RenderPage(*p, page_, 1.0);
        p->restore();
    }

private:
    const Document* doc_;
    int page_;
};

}  // namespace

PreviewView::PreviewView(QWidget* parent) : QGraphicsView(parent) {
    setObjectName(QStringLiteral("vp"));
    scene_.setBackgroundBrush(Qt::gray);
    setScene(&scene_);
    setInteractive(false);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setRenderHint(QPainter::Antialiasing, true);
    setRenderHint(QPainter::TextAntialiasing, true);
    // ShowCurrent sets the scroll bars itself, so Qt should not shift the view when the transform
    // or the window size changes.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    // Always there, so the page width does not change when pages are added.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

PreviewView::~PreviewView() {
    // The scene goes first: its pages must not be looked at while it empties.
    placing_ = true;
    pages_.clear();
    setScene(nullptr);
}

void PreviewView::SetDocument(const Document* doc) {
    // The view owns its page items, so each is taken off the scene before it is deleted.
    for (QGraphicsItem* item : pages_) {
        scene_.removeItem(item);
        delete item;
    }
    pages_.clear();
    doc_ = doc;
    if (doc_)
        for (int page = 1; page <= doc_->PageCount(); ++page) {
            auto* item = new PageItem(doc_, page);
            scene_.addItem(item);
            pages_.push_back(item);
        }
    current_ = 1;
    // LayOut comes first because PageRect, which ShowCurrent reads, depends on the item positions.
    LayOut();
    ShowCurrent();
    emit ViewChanged();
}

int PreviewView::Columns() const {
    switch (mode_) {
        case Mode::AllPages:
            // For example, 5 pages give ceil(sqrt 5) = 3 columns; an empty document still gets 1.
            return std::max(1, static_cast<int>(std::ceil(std::sqrt(double(PageCount())))));
        case Mode::TwoPages: return 2;
        default: return 1;
    }
}

QRectF PreviewView::PageRect(int page) const {
    if (page < 1 || page > PageCount()) return QRectF();
    return pages_[static_cast<std::size_t>(page - 1)]->sceneBoundingRect();
}

QRectF PreviewView::VisibleSceneRect() const {
    return mapToScene(viewport()->rect()).boundingRect();
}

void PreviewView::LayOut() {
    const int cols = Columns();
    const int n = PageCount();
    for (int k = 0; k < n; ++k)
        pages_[static_cast<std::size_t>(k)]->setPos(kGap + (k % cols) * (kLetterWidth + kGap),
                                                    kGap + (k / cols) * (kLetterHeight + kGap));
    const int rows = std::max(1, (n + cols - 1) / cols);
    // With one page in TwoPages mode, the scene is one page wide, not two; both minimums of 1 give
    // an empty document a page-sized scene.
    const int usedCols = std::max(1, std::min(cols, n));
    scene_.setSceneRect(0, 0, kGap + usedCols * (kLetterWidth + kGap),
                        kGap + rows * (kLetterHeight + kGap));
}

void PreviewView::ShowCurrent() {
    placing_ = true;
    const QRectF page = PageRect(current_);
    const QRectF all = scene_.sceneRect();
    // Scrolls so that the page's top-left corner, less half a gap, meets the viewport's top-left;
    // in PageWidth mode the whole width fits, so the horizontal bar stays at its minimum.
    auto scrollToTop = [&](double scale) {
        setTransform(QTransform::fromScale(scale, scale));
        if (page.isNull()) return;
        const QPointF at = transform().map(QPointF(page.left() - kGap / 2, page.top() - kGap / 2));
        horizontalScrollBar()->setValue(mode_ == Mode::PageWidth ? horizontalScrollBar()->minimum()
                                                                 : static_cast<int>(at.x()));
        verticalScrollBar()->setValue(static_cast<int>(at.y()));
    };
    switch (mode_) {
        case Mode::AllPages: fitInView(all, Qt::KeepAspectRatio); break;
        case Mode::TwoPages: {
            // The row of the page shown: its two pages side by side.
            const QRectF row(0, page.isNull() ? 0 : page.top() - kGap / 2, all.width(),
                             kLetterHeight + kGap);
            fitInView(row, Qt::KeepAspectRatio);
            break;
        }
        case Mode::WholePage:
            fitInView(page.isNull() ? all : page.adjusted(-kGap / 2, -kGap / 2, kGap / 2, kGap / 2),
                      Qt::KeepAspectRatio);
            break;
        case Mode::PageWidth:
            // A viewport 1000 pixels wide gives 1000 / (12240 + 720) ≈ 0.077 pixels per twip: the
            // page plus a gap on each side fills the width.
            scrollToTop(std::max(1, viewport()->width()) / (kLetterWidth + 2 * kGap));
            break;
        // At 96 dpi this is 96 / 1440 ≈ 0.067 pixels per twip.
        case Mode::ActualSize: scrollToTop(logicalDpiX() / double(kTwipsPerInch)); break;
    }
    placing_ = false;
}

void PreviewView::SetCurrentPage(int page) {
    if (page < 1 || page > PageCount()) return;
    current_ = page;
    ShowCurrent();
    emit ViewChanged();
}

void PreviewView::SetMode(Mode mode) {
    mode_ = mode;
    LayOut();
    ShowCurrent();
    emit ViewChanged();
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    // The ActualSize scale does not depend on the viewport's size, so a resize keeps its scroll
    // position.
    if (mode_ != Mode::ActualSize) ShowCurrent();
}

void PreviewView::scrollContentsBy(int dx, int dy) {
    QGraphicsView::scrollContentsBy(dx, dy);
    if (!placing_) FollowScroll();
}

// The page shown after a scroll is the one that fills most of the view (of
// two that fill it alike, the first). With all pages in view no page is
// singled out, so the page shown stays.
void PreviewView::FollowScroll() {
    if (mode_ == Mode::AllPages || PageCount() == 0) return;
    const QRect view = viewport()->rect();
    int best = current_;
    long long bestArea = 0;
    for (int page = 1; page <= PageCount(); ++page) {
        const QRect r = mapFromScene(PageRect(page)).boundingRect() & view;
        const long long area = r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
        // Only a strictly larger area wins, so on a tie the earlier page stays chosen.
        if (area > bestArea) {
            bestArea = area;
            best = page;
        }
    }
    // When no page is in view, bestArea stays 0 and the current page is kept.
    if (bestArea > 0 && best != current_) {
        current_ = best;
        emit ViewChanged();
    }
}

}  // namespace PrintDoc
