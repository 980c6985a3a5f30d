/*
 * Records drawing calls as items in twips and replays them in one paint routine, either on a
 * widget or into an image. Line, Dot, Rect and Text append items with the line width current at
 * the time of the call. FillPolygon and FillUnder insert at a position taken earlier with Mark, so
 * lines already recorded after that point draw over the fill. Paint converts twips to pixels only
 * when drawing: first the background, then the items in list order, then the labels, then the
 * visible line controls. SurfaceWidget paints the surface it was given and reports mouse events as
 * bit masks and twip coordinates.
 */
#include "platform/DrawingSurface.h"

#include "platform/Palette.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace Drawing {

QColor FromColorRef(std::uint32_t bgr) { return Palette::ColourFromBgr(bgr); }

namespace {
// Twips to unrounded pixels; at 15 twips per pixel, (1500, 300) becomes (100, 20).
QPointF Px(double x, double y) { return QPointF(TwipsToPixelsExact(x), TwipsToPixelsExact(y)); }
QPointF Px(const QPointF& t) { return Px(t.x(), t.y()); }

// A polygon in pixels with each run of points that fall in one pixel column
// reduced to its first, highest, lowest and last point, in their order: the
// outline moves by less than a pixel, and a trace of thousands of seconds
// fills as fast as one of a few hundred.
QPolygonF PixelOutline(const QPolygonF& twips) {
    QPolygonF out;
    // The reservation is capped at 8000 points; larger outlines still grow as needed.
    out.reserve(std::min<qsizetype>(twips.size(), 4 * 2000));
    qsizetype i = 0;
    const qsizetype n = twips.size();
    while (i < n) {
        const QPointF first = Px(twips[i]);
        // The column is the floor of the pixel x. For example, 150 twips (10 px) and 164 twips
        // (10.93 px) both fall in column 10.
        const long col = static_cast<long>(std::floor(first.x()));
        qsizetype j = i + 1, top = i, bottom = i;
        double yTop = first.y(), yBottom = first.y();
        // Only consecutive points form a run. A column the outline returns to later starts a new
        // run.
        while (j < n) {
            const QPointF q = Px(twips[j]);
            if (static_cast<long>(std::floor(q.x())) != col) break;
            if (q.y() < yTop) { yTop = q.y(); top = j; }
            if (q.y() > yBottom) { yBottom = q.y(); bottom = j; }
            ++j;
        }
        const qsizetype last = j - 1;
        // The indices are in ascending order, so any equal indices are adjacent and the prev check
        // drops every duplicate. A one-point run gives one point.
        qsizetype keep[4] = {i, std::min(top, bottom), std::max(top, bottom), last};
        qsizetype prev = -1;
        for (qsizetype k : keep) {
            if (k == prev) continue;
            out << Px(twips[k]);
            prev = k;
        }
        i = j;
    }
    return out;
}
}  // namespace

Surface::Surface() {
    font_ = QFont(QStringLiteral("Arial"));
    // Text items and labels draw in 11-pixel Arial.
    font_.setPixelSize(11);
}

void Surface::Clear() { items_.clear(); }

void Surface::Line(double x1, double y1, double x2, double y2, QColor colour) {
    items_.push_back({Kind::Line, colour, lineWidth_, QPolygonF{{QPointF(x1, y1), QPointF(x2, y2)}}, {}});
}

void Surface::Dot(double x, double y, QColor colour) {
    items_.push_back({Kind::Dot, colour, lineWidth_, QPolygonF{{QPointF(x, y)}}, {}});
}

void Surface::Rect(double left, double top, double width, double height, QColor colour,
                   bool filled) {
    items_.push_back({filled ? Kind::FilledRect : Kind::Rect, colour, lineWidth_,
                      QPolygonF{{QPointF(left, top), QPointF(left + width, top + height)}}, {}});
}

void Surface::Text(double x, double y, const QString& text, QColor colour) {
    items_.push_back({Kind::Text, colour, lineWidth_, QPolygonF{{QPointF(x, y)}}, text});
}

void Surface::FillPolygon(const QPolygonF& twips, QColor colour, std::size_t at) {
    // A mark beyond the current end, for example one taken before a Clear, is clamped to append.
    if (at > items_.size()) at = items_.size();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at),
                  Item{Kind::Polygon, colour, 0, twips, {}});
}

void Surface::FillUnder(const QPolygonF& twips, double baseY, QColor colour, std::size_t at) {
    if (at > items_.size()) at = items_.size();
    Item it{Kind::Under, colour, 0, twips, {}};
    it.baseY = baseY;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), it);
}

namespace {
// Fills, column by column, from the highest point of the polyline within each
// pixel column down to the base: one pass over the points.
void PaintUnder(QPainter& p, const QPolygonF& twips, double baseY, QColor colour) {
    // The fill needs at least two points. Its columns run from the first point's x to the last
    // point's.
    if (twips.size() < 2) return;
    const double base = TwipsToPixelsExact(baseY);
    const long c0 = static_cast<long>(std::floor(TwipsToPixelsExact(twips.front().x())));
    const long c1 = static_cast<long>(std::floor(TwipsToPixelsExact(twips.back().x())));
    // The fill draws nothing when the last column lies before the first or the span exceeds 100000
    // columns. This bounds the size of the column array.
    if (c1 < c0 || c1 - c0 > 100000) return;
    // Every column starts at the base; columns no segment raises are not filled.
    std::vector<double> top(static_cast<std::size_t>(c1 - c0 + 1), base);
    auto raise = [&](long c, double y) {
        if (c >= c0 && c <= c1) {
            double& t = top[static_cast<std::size_t>(c - c0)];
            t = std::min(t, y);
        }
    };
    for (qsizetype k = 0; k + 1 < twips.size(); ++k) {
        const QPointF a = Px(twips[k]), b = Px(twips[k + 1]);
        const long ca = static_cast<long>(std::floor(a.x())), cb = static_cast<long>(std::floor(b.x()));
        raise(ca, a.y());
        raise(cb, b.y());
        // A segment spanning several columns raises each column strictly between its ends to the
        // smaller y of the line at that column's two edges. From (10.5, 50) to (13.5, 20), the
        // slope is -10: column 11 gets min(45, 35) = 35 and column 12 gets min(35, 25) = 25.
        if (cb - ca > 1 && b.x() > a.x()) {
            const double slope = (b.y() - a.y()) / (b.x() - a.x());
            for (long c = ca + 1; c < cb; ++c) {
                const double y0 = a.y() + slope * (c - a.x());
                const double y1 = a.y() + slope * (c + 1 - a.x());
                raise(c, std::min(y0, y1));
            }
        }
    }
    for (long c = c0; c <= c1; ++c) {
        const double t = top[static_cast<std::size_t>(c - c0)];
        // Each column is filled one pixel wide, from floor(top) down to ceil(base).
        if (t < base) p.fillRect(QRectF(c, std::floor(t), 1, std::ceil(base) - std::floor(t)), colour);
    }
}
}  // namespace

void Surface::Paint(QPainter& p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // The background covers the painter's whole window before any item.
    p.fillRect(p.window(), back_);
    p.setFont(font_);
    std::vector<QLineF> batch;
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const Item& it = items_[k];
        switch (it.kind) {
            case Kind::Line: {
                // Consecutive lines of one colour and width go out in one call.
                batch.clear();
                std::size_t j = k;
                while (j < items_.size() && items_[j].kind == Kind::Line &&
                       items_[j].colour == it.colour && items_[j].widthPx == it.widthPx) {
                    batch.emplace_back(Px(items_[j].pts[0]), Px(items_[j].pts[1]));
                    ++j;
                }
                // The outer loop's ++k resumes at the first item not taken into the batch.
                k = j - 1;
                p.setPen(QPen(it.colour, it.widthPx, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                p.drawLines(batch.data(), static_cast<int>(batch.size()));
                break;
            }
            case Kind::Dot: {
                // A dot is at least one pixel, with a round cap.
                QPen pen(it.colour, std::max(1, it.widthPx), Qt::SolidLine, Qt::RoundCap);
                p.setPen(pen);
                p.drawPoint(Px(it.pts[0]));
                break;
            }
            case Kind::Rect:
            case Kind::FilledRect: {
                QRectF r(Px(it.pts[0]), Px(it.pts[1]));
                if (it.kind == Kind::FilledRect) {
                    p.fillRect(r, it.colour);
                } else {
                    p.setPen(QPen(it.colour, it.widthPx));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(r);
                }
                break;
            }
            case Kind::Text:
                p.setPen(it.colour);
                // The given point is the top of the text: the ascent moves it down to the baseline
                // that drawText expects.
                p.drawText(Px(it.pts[0]) + QPointF(0, p.fontMetrics().ascent()), it.text);
                break;
            case Kind::Under:
                PaintUnder(p, it.pts, it.baseY, it.colour);
                break;
            case Kind::Polygon: {
                // The polygon is drawn through its column-reduced outline, with no pen, so only
                // the fill shows.
                const QPolygonF px = PixelOutline(it.pts);
                p.setPen(Qt::NoPen);
                p.setBrush(it.colour);
                p.drawPolygon(px);
                p.setBrush(Qt::NoBrush);
                break;
            }
        }
    }
    // Labels draw in black inside their box using their flags; hidden or empty labels are skipped.
    p.setPen(Qt::black);
    for (const Label& l : labels_) {
        if (!l.visible || l.caption.isEmpty()) continue;
        p.drawText(QRectF(Px(l.left, l.top), Px(l.left + l.width, l.top + l.height)), l.flags,
                   l.caption);
    }
    for (const LineControl& l : lines_) {
        if (!l.visible) continue;
        p.setPen(QPen(l.colour, l.widthPx, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(Px(l.x1, l.y1), Px(l.x2, l.y2));
    }
    p.restore();
}

QImage Surface::Render(int widthPx, int heightPx) const {
    // Paint fills the whole image with the background, so every pixel is set.
    QImage img(widthPx, heightPx, QImage::Format_RGB32);
    QPainter p(&img);
    Paint(p);
    p.end();
    return img;
}

SurfaceWidget::SurfaceWidget(Surface* surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
    // Move events arrive even with no button held, so mouseMove also fires while hovering.
    setMouseTracking(true);
}

void SurfaceWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    surface_->Paint(p);
}

namespace {
// Press and release pass the one button that changed (e->button()), while move passes all held
// buttons (e->buttons()).
int ButtonOf(Qt::MouseButtons b) {
    int r = 0;
    if (b & Qt::LeftButton) r |= 1;
    if (b & Qt::RightButton) r |= 2;
    if (b & Qt::MiddleButton) r |= 4;
    return r;
}
// Shift is 1, Control 2 and Alt 4, combined as bits.
int ShiftOf(Qt::KeyboardModifiers m) {
    int r = 0;
    if (m & Qt::ShiftModifier) r |= 1;
    if (m & Qt::ControlModifier) r |= 2;
    if (m & Qt::AltModifier) r |= 4;
    return r;
}
}  // namespace

void SurfaceWidget::mousePressEvent(QMouseEvent* e) {
    // Each callback is optional; an unset one makes the event do nothing.
    if (mouseDown)
        mouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers()),
                  PixelsToTwips(e->position().x()), PixelsToTwips(e->position().y()));
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* e) {
    if (mouseMove)
        mouseMove(ButtonOf(e->buttons()), ShiftOf(e->modifiers()),
                  PixelsToTwips(e->position().x()), PixelsToTwips(e->position().y()));
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (mouseUp)
        mouseUp(ButtonOf(e->button()), ShiftOf(e->modifiers()),
                PixelsToTwips(e->position().x()), PixelsToTwips(e->position().y()));
}

}  // namespace Drawing
