#pragma once
// A window's drawing surface for plots, in twips (15 per pixel), x to the
// right and y downwards. What is drawn is kept as a list of items until the
// surface is cleared, so one paint routine draws it to the screen and to an
// image alike. On top of the drawn items come the window's labels and its
// line controls (lines whose end points the window moves).

#include "platform/Twips.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace Drawing {

// A Windows colour value 0x00BBGGRR as a colour.
QColor FromColorRef(std::uint32_t bgr);

// A line control: a straight line the window places and shows or hides.
struct LineControl {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool visible = true;
    QColor colour = Qt::black;
    int widthPx = 1;
};

// A label: a caption in a box of the surface (twips).
struct Label {
    double left = 0, top = 0, width = 0, height = 0;
    QString caption;
    bool visible = true;
    // Qt::Alignment and Qt::TextWordWrap flags of the caption in its box.
    int flags = Qt::AlignLeft | Qt::AlignTop;
};

class Surface {
public:
    Surface();

    // Removes everything drawn (labels and line controls stay).
    void Clear();

    void SetLineWidth(int px) { lineWidth_ = px; }
    int LineWidth() const { return lineWidth_; }
    void SetForeColor(QColor c) { fore_ = c; }
    void SetBackColor(QColor c) { back_ = c; }
    QColor BackColor() const { return back_; }

    // A line in the given colour, or in the foreground colour.
    void Line(double x1, double y1, double x2, double y2, QColor colour);
    void Line(double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2, fore_); }
    void Dot(double x, double y, QColor colour);
    void Rect(double left, double top, double width, double height, QColor colour, bool filled);
    void Text(double x, double y, const QString& text, QColor colour);

    // A solid fill of a polygon (twips; drawn at pixel-column precision). `at` places it among the items drawn
    // so far (a Mark() taken earlier), so that lines drawn before it stay on top.
    std::size_t Mark() const { return items_.size(); }
    void FillPolygon(const QPolygonF& twips, QColor colour, std::size_t at);
    // A solid fill of the area between a polyline (twips, x not decreasing)
    // and the horizontal line y = baseY below it, placed like FillPolygon.
    void FillUnder(const QPolygonF& twips, double baseY, QColor colour, std::size_t at);

    std::vector<Label>& Labels() { return labels_; }
    std::vector<LineControl>& Lines() { return lines_; }
    const std::vector<Label>& Labels() const { return labels_; }
    const std::vector<LineControl>& Lines() const { return lines_; }

    // Paints background, drawn items, labels and line controls. The painter
    // works in pixels; `origin` is where twips (0, 0) lies.
    void Paint(QPainter& p) const;
    // The same painting into an image of the given pixel size.
    QImage Render(int widthPx, int heightPx) const;

    std::size_t ItemCount() const { return items_.size(); }

private:
    enum class Kind { Line, Dot, Rect, FilledRect, Text, Polygon, Under };
    struct Item {
        Kind kind;
        QColor colour;
        int widthPx;
        QPolygonF pts;  // twips
        QString text;
        double baseY = 0;
    };
    std::vector<Item> items_;
    std::vector<Label> labels_;
    std::vector<LineControl> lines_;
    int lineWidth_ = 1;
    QColor fore_ = Qt::black;
    QColor back_ = Qt::white;
    QFont font_;
};

// A widget showing a surface, handing its mouse events over in twips.
class SurfaceWidget : public QWidget {
public:
    explicit SurfaceWidget(Surface* surface, QWidget* parent = nullptr);

    // button: 1 left, 2 right, 4 middle; x, y in twips.
    std::function<void(int button, int shift, double x, double y)> mouseDown, mouseMove, mouseUp;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    Surface* surface_;
};

}  // namespace Drawing
