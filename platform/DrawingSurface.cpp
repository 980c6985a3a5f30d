#include "platform/DrawingSurface.h"

#include <QMouseEvent>
#include <QPainter>

namespace Drawing {

QColor FromColorRef(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

namespace {
QPointF Px(double x, double y) { return QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel); }
QPointF Px(const QPointF& t) { return Px(t.x(), t.y()); }
}  // namespace

Surface::Surface() {
    font_ = QFont(QStringLiteral("Arial"));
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
    if (at > items_.size()) at = items_.size();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at),
                  Item{Kind::Polygon, colour, 0, twips, {}});
}

void Surface::Paint(QPainter& p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(p.window(), back_);
    p.setFont(font_);
    for (const Item& it : items_) {
        switch (it.kind) {
            case Kind::Line: {
                QPen pen(it.colour, it.widthPx, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
                p.setPen(pen);
                p.drawLine(Px(it.pts[0]), Px(it.pts[1]));
                break;
            }
            case Kind::Dot: {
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
                p.drawText(Px(it.pts[0]) + QPointF(0, p.fontMetrics().ascent()), it.text);
                break;
            case Kind::Polygon: {
                QPolygonF px;
                px.reserve(it.pts.size());
                for (const QPointF& t : it.pts) px << Px(t);
                p.setPen(Qt::NoPen);
                p.setBrush(it.colour);
                p.drawPolygon(px);
                p.setBrush(Qt::NoBrush);
                break;
            }
        }
    }
    p.setPen(Qt::black);
    for (const Label& l : labels_) {
        if (!l.visible || l.caption.isEmpty()) continue;
        p.drawText(QRectF(Px(l.left, l.top), Px(l.left + l.width, l.top + l.height)),
                   Qt::AlignLeft | Qt::AlignTop, l.caption);
    }
    for (const LineControl& l : lines_) {
        if (!l.visible) continue;
        p.setPen(QPen(l.colour, l.widthPx, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(Px(l.x1, l.y1), Px(l.x2, l.y2));
    }
    p.restore();
}

QImage Surface::Render(int widthPx, int heightPx) const {
    QImage img(widthPx, heightPx, QImage::Format_RGB32);
    QPainter p(&img);
    Paint(p);
    p.end();
    return img;
}

SurfaceWidget::SurfaceWidget(Surface* surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
    setMouseTracking(true);
}

void SurfaceWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    surface_->Paint(p);
}

namespace {
int ButtonOf(Qt::MouseButtons b) {
    int r = 0;
    if (b & Qt::LeftButton) r |= 1;
    if (b & Qt::RightButton) r |= 2;
    if (b & Qt::MiddleButton) r |= 4;
    return r;
}
int ShiftOf(Qt::KeyboardModifiers m) {
    int r = 0;
    if (m & Qt::ShiftModifier) r |= 1;
    if (m & Qt::ControlModifier) r |= 2;
    if (m & Qt::AltModifier) r |= 4;
    return r;
}
}  // namespace

void SurfaceWidget::mousePressEvent(QMouseEvent* e) {
    if (mouseDown)
        mouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers()),
                  e->position().x() * kTwipsPerPixel, e->position().y() * kTwipsPerPixel);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* e) {
    if (mouseMove)
        mouseMove(ButtonOf(e->buttons()), ShiftOf(e->modifiers()),
                  e->position().x() * kTwipsPerPixel, e->position().y() * kTwipsPerPixel);
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (mouseUp)
        mouseUp(ButtonOf(e->button()), ShiftOf(e->modifiers()),
                e->position().x() * kTwipsPerPixel, e->position().y() * kTwipsPerPixel);
}

}  // namespace Drawing
