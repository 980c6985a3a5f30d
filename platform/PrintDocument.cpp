/*
 * Builds a Letter-size document in twips as a list of drawing items per page, then draws it to a
 * printer, a PDF or an image. Text, Paragraph, TextBox and AddTable place items at a cursor (x_,
 * y_) and start a new page when an item would pass PageBottom. Each page keeps rectangles, lines
 * and text in the order added, and RenderPage replays them through a QPainter scaled from twips to
 * device units. RenderAll chains the pages for Print, which copies the chosen printer's settings
 * into a fresh job, and for WritePdfFile, which draws into memory before one atomic file write.
 */
#include "platform/PrintDocument.h"
#include "platform/FilePaths.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>
#include <QBuffer>

#include <algorithm>
#include <cmath>

namespace PrintDoc {

namespace {

// Room between a cell's border and its text.
constexpr int kCellPadX = 60;
constexpr int kCellPadY = 30;
constexpr double kRuleWidth = 10;  // half a point

// "\r\n" is replaced before a lone '\r', so "a\r\nb\rc" becomes "a\nb\nc" rather than gaining an
// empty line.
QString NormaliseBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

int AlignFlags(HAlign a) {
    switch (a) {
        case HAlign::Left: return Qt::AlignLeft;
        case HAlign::Center: return Qt::AlignHCenter;
        case HAlign::Right: return Qt::AlignRight;
    }
    // Reached only for a value outside the enum.
    return Qt::AlignLeft;
}

// Lays out a wrapped text within `width`: lines break between words, and a
// word longer than a whole line breaks where the line ends, so no text runs
// past its box. Returns the height of the lines.
double LayOutWrapped(QTextLayout& layout, double width) {
    // Lines stack from y = 0 with no extra spacing; where the block lands is set by the draw point
    // the caller passes.
    double y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        // createLine gives an invalid line once all the text is placed.
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

void PrepareWrapped(QTextLayout& layout, const QString& text, const QFont& font, int flags) {
    QString t = text;
    // Breaks become Unicode line separators, which QTextLayout breaks lines at.
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(t);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Only the horizontal part goes to the layout; RenderPage places the block vertically from its
    // measured height.
    option.setAlignment(Qt::Alignment(flags) & Qt::AlignHorizontal_Mask);
    layout.setTextOption(option);
}

}  // namespace

double WrappedHeight(const Font& font, const QString& text, double width) {
    QTextLayout layout;
    // Prepared exactly as RenderPage prepares wrapped items, so the height reserved here matches
    // what is drawn.
    PrepareWrapped(layout, NormaliseBreaks(text), ToQFont(font), Qt::AlignLeft);
    return LayOutWrapped(layout, width);
}

QFont ToQFont(const Font& f) {
    QFont q(f.name);
    // The painter draws in twips, so the pixel size is the font's point size in twips; at least 1,
    // so a zero or tiny size still gives a valid font.
    q.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size * kTwipsPerPoint))));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    // No hinting and no kerning keep measured widths from depending on the device, so layout done
    // here agrees with drawing at any resolution.
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(false);
    return q;
}

// ---- Table ----------------------------------------------------------------

Table::Table(int columns, int rows)
    : colWidth(static_cast<std::size_t>(std::max(columns, 0)), 1000),
      rowHeight(static_cast<std::size_t>(std::max(rows, 0)), 300),
      cells_(static_cast<std::size_t>(std::max(columns, 0)) * std::max(rows, 0)) {}

Cell& Table::At(int row, int column) {
    // Rows and columns count from 1 and cells lie row by row: in a 3-column table, cell (2,1) is
    // index 3; at() throws past the end.
    return cells_.at(static_cast<std::size_t>(row - 1) * colWidth.size() + (column - 1));
}
const Cell& Table::At(int row, int column) const {
    return cells_.at(static_cast<std::size_t>(row - 1) * colWidth.size() + (column - 1));
}
int Table::TotalWidth() const {
    int w = 0;
    for (int c : colWidth) w += c;
    return w;
}

// ---- Document -------------------------------------------------------------

Document::Document() { StartDoc(); finished_ = false; }

// Drops every page and starts one empty page with the cursor at the top-left margin.
void Document::StartDoc() {
    pages_.assign(1, Page{});
    finished_ = false;
    x_ = left_;
    y_ = top_;
}

// Only stores the margins; the cursor reaches them at the next StartDoc or NewPage, and x_ also at
// the next line break.
void Document::SetMargins(int left, int top, int right, int bottom) {
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

// Width of the widest line, rounded up to whole twips: "ab\ncdef" measures "cdef".
int Document::TextWidth(const QString& text) const {
    const QFontMetricsF fm(ToQFont(font_));
    double w = 0;
    for (const QString& line : NormaliseBreaks(text).split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return static_cast<int>(std::ceil(w));
}

// Rounded up so lines stacked at this spacing never overlap.
int Document::LineHeight() const {
    return static_cast<int>(std::ceil(QFontMetricsF(ToQFont(font_)).lineSpacing()));
}

void Document::NewPage() {
    pages_.emplace_back();
    x_ = left_;
    y_ = top_;
}

void Document::EnsureRoom(int height) {
    // At the top of a page nothing moves on, so an item taller than a page is placed there and
    // runs past the bottom instead of starting pages without end.
    if (y_ + height > PageBottom() && y_ > top_) {
        // The horizontal position is kept, so text continuing the line lands at the same x on the
        // new page.
        const int x = x_;
        NewPage();
        x_ = x;
    }
}

void Document::PlaceLine(const QString& line) {
    const int h = LineHeight();
    EnsureRoom(h);
    // An empty line still claims room, and may start a page, but adds no item and leaves x_ alone.
    if (line.isEmpty()) return;
    const int w = TextWidth(line);
    QRectF rect;
    switch (align_) {
        case HAlign::Left: rect = QRectF(x_, y_, w, h); break;
        case HAlign::Center:
        case HAlign::Right:
            // Centred and right-aligned text spans the whole width between the margins whatever x_
            // is; afterwards x_ sits at the right margin.
            rect = QRectF(left_, y_, kLetterWidth - right_ - left_, h);
            break;
    }
    Current().items.push_back(TextItem{rect, line, font_, AlignFlags(align_) | Qt::AlignTop});
    if (align_ == HAlign::Left) x_ += w;
    else x_ = static_cast<int>(rect.right());
}

void Document::LineBreak() {
    // Steps by the current font's line height, so a font change before the break changes the
    // spacing.
    y_ += LineHeight();
    x_ = left_;
}

void Document::Text(const QString& text) {
    const QStringList lines = NormaliseBreaks(text).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Breaks fall only between pieces, so the next Text continues on the same line as the last
        // piece.
        if (i > 0) LineBreak();
        PlaceLine(lines[i]);
    }
}

void Document::Paragraph(const QString& text) {
    Text(text);
    LineBreak();
}

void Document::TextBox(const QString& text, int x, int y, int width) {
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QString t = NormaliseBreaks(text);
    // At least one line high, so even an empty box moves the cursor down a line.
    const int h = std::max(static_cast<int>(std::ceil(WrappedHeight(font_, t, width))),
                           LineHeight());
    // The cursor jumps to the box; EnsureRoom may then move y to the top of a new page, keeping x.
    x_ = x;
    y_ = y;
    EnsureRoom(h);
    if (!t.isEmpty()) Current().items.push_back(TextItem{QRectF(x, y_, width, h), t, font_, flags});
    y_ += h;
    x_ = left_;
}

int Document::RowHeightNeeded(const Table& t, int row) const {
    // The row's set height is a minimum: a cell 1000 wide wraps its text in 880, and two 200-high
    // lines need 400 + 60 = 460, over the default 300.
    int need = t.rowHeight.at(row - 1);
    for (int c = 1; c <= t.Columns(); ++c) {
        const Cell& cell = t.At(row, c);
        if (cell.text.isEmpty()) continue;
        // At least 1, so a column narrower than its padding still lays its text out.
        const double inner = std::max(1, t.colWidth[c - 1] - 2 * kCellPadX);
        const double h = WrappedHeight(cell.font, cell.text, inner);
        need = std::max(need, static_cast<int>(std::ceil(h)) + 2 * kCellPadY);
    }
    return need;
}

int Document::DrawRow(const Table& t, int row, int y, int height) {
    Page& page = Current();
    int x = left_;
    for (int c = 1; c <= t.Columns(); ++c) {
        const Cell& cell = t.At(row, c);
        const int w = t.colWidth[c - 1];
        const QRectF box(x, y, w, height);
        // Fill, then text, then rules, so text and rules are drawn over the fill; neighbouring
        // ruled cells draw their shared edge twice in the same place.
        if (cell.background) page.items.push_back(RectItem{box, *cell.background});
        if (!cell.text.isEmpty())
            page.items.push_back(TextItem{box.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY),
                                          NormaliseBreaks(cell.text), cell.font,
                                          AlignFlags(cell.align) | Qt::AlignVCenter |
                                              Qt::TextWordWrap});
        if (cell.ruled) {
            page.items.push_back(LineItem{QLineF(box.topLeft(), box.topRight()), kRuleWidth});
            page.items.push_back(LineItem{QLineF(box.bottomLeft(), box.bottomRight()), kRuleWidth});
            page.items.push_back(LineItem{QLineF(box.topLeft(), box.bottomLeft()), kRuleWidth});
            page.items.push_back(LineItem{QLineF(box.topRight(), box.bottomRight()), kRuleWidth});
        }
        x += w;
    }
    return y + height;
}

void Document::AddTable(const Table& t) {
    int y = y_;
    for (int r = 1; r <= t.Rows(); ++r) {
        const int h = RowHeightNeeded(t, r);
        // Same rule as EnsureRoom: a row that does not fit goes to a new page unless it already
        // starts at the top.
        if (y + h > PageBottom() && y > top_) {
            NewPage();
            y = top_;
            // Header rows 1 to repeatRows are drawn again on each new page, except when the break
            // falls inside the header itself.
            if (r > t.repeatRows)
                for (int hr = 1; hr <= t.repeatRows; ++hr) y = DrawRow(t, hr, y, RowHeightNeeded(t, hr));
        }
        y = DrawRow(t, r, y, h);
    }
    // The cursor ends below the table at the left margin.
    y_ = y;
    x_ = left_;
}

void Document::DrawLine(double x1, double y1, double x2, double y2, double widthTwips,
                        QColor colour) {
    Current().items.push_back(LineItem{QLineF(x1, y1, x2, y2), widthTwips, colour});
}

// ---- drawing -------------------------------------------------------------

void Document::RenderPage(QPainter& p, int page, double scale, bool grey) const {
    // A page number out of range draws nothing.
    if (page < 1 || page > PageCount()) return;
    // Grey scale, as a printer set to it prints colours.
    const auto ink = [grey](const QColor& c) {
        if (!grey) return c;
        const int g = qGray(c.rgb());
        return QColor(g, g, g, c.alpha());
    };
    // save and restore keep the scale and hints from leaking into the caller's painter.
    p.save();
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Item& item : pages_[page - 1].items) {
        if (const auto* r = std::get_if<RectItem>(&item)) {
            p.fillRect(r->rect, ink(r->fill));
        } else if (const auto* l = std::get_if<LineItem>(&item)) {
            QPen pen(ink(l->colour), l->width);
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            p.drawLine(l->line);
        } else if (const auto* t = std::get_if<TextItem>(&item)) {
            p.setFont(ToQFont(t->font));
            p.setPen(Qt::black);
            // Wrapped text is laid out again with the code WrappedHeight uses and then placed
            // vertically here: text 400 high in a box 460 high, centred, starts 30 below the box's
            // top.
            if (t->flags & Qt::TextWordWrap) {
                QTextLayout layout;
                PrepareWrapped(layout, t->text, ToQFont(t->font), t->flags);
                const double h = LayOutWrapped(layout, t->rect.width());
                double top = t->rect.top();
                if (t->flags & Qt::AlignVCenter) top += (t->rect.height() - h) / 2;
                else if (t->flags & Qt::AlignBottom) top += t->rect.height() - h;
                layout.draw(&p, QPointF(t->rect.left(), top));
            } else {
                // TextDontClip lets unwrapped text wider than its rect still be drawn whole.
                p.drawText(t->rect, t->flags | Qt::TextDontClip, t->text);
            }
        }
    }
    p.restore();
}

QImage Document::PageImage(int page, int dpi) const {
    const double scale = static_cast<double>(dpi) / kTwipsPerInch;
    QImage img(static_cast<int>(std::ceil(kLetterWidth * scale)),
               static_cast<int>(std::ceil(kLetterHeight * scale)), QImage::Format_RGB32);
    img.fill(Qt::white);
    // The image records its resolution in dots per metre: 96 dpi gives 96 / 0.0254 ≈ 3780.
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    QPainter p(&img);
    RenderPage(p, page, scale);
    return img;
}

QString OutputStatusText(const OutputResult& result) {
    switch (result.status) {
    case OutputStatus::Ok: return QString();
    case OutputStatus::NoPages: return QStringLiteral("the document has no pages");
    case OutputStatus::NothingChosen: return QStringLiteral("no printer or output file is chosen");
    case OutputStatus::PrinterNotOpened: return QStringLiteral("the printer could not be opened");
    case OutputStatus::PdfNotStarted: return QStringLiteral("the PDF writer could not start");
    case OutputStatus::NewPageFailed: return QStringLiteral("a new page could not be started");
    case OutputStatus::NotFinished: return QStringLiteral("the document could not be finished");
    // A failed write carries its own wording from the file write.
    case OutputStatus::WriteFailed: return result.why;
    }
    return QString();
}

OutputStatus Document::RenderAll(QPagedPaintDevice& device, QPainter& p, double scale,
                                 bool grey) const {
    for (int page = 1; page <= PageCount(); ++page) {
        // The first page is open once painting begins, so newPage is asked only between pages; on
        // failure the painter is ended to let go of the device.
        if (page > 1 && !device.newPage()) {
            p.end();
            return OutputStatus::NewPageFailed;
        }
        RenderPage(p, page, scale, grey);
    }
    // end() finishing the output can itself fail, which is reported apart from page failures.
    if (!p.end()) return OutputStatus::NotFinished;
    return OutputStatus::Ok;
}

OutputResult Document::Print(const QPrinter& printer) const {
    if (PageCount() == 0) return {OutputStatus::NoPages, {}};
    // Printing to a file ("Print to File (PDF)") writes the PDF the way the
    // PDF button does: drawn in memory, then replacing the file only once
    // the whole of it is on the disk. A printer writing straight into the
    // file would leave a truncated file on a full disk, over a good one.
    if (!printer.outputFileName().isEmpty())
        return WritePdfFile(printer.outputFileName(), printer.colorMode() == QPrinter::GrayScale);
    // A PDF printer with no file name has nowhere to write.
    if (printer.outputFormat() == QPrinter::PdfFormat) return {OutputStatus::NothingChosen, {}};
    // Each print job runs on a printer object of its own with the chosen
    // printer's settings: a printer that failed to start stays "active" for
    // good and refuses every later change, so the chosen one is never started.
    QPrinter job(QPrinter::HighResolution);
    job.setPrinterName(printer.printerName());
    job.setCopyCount(printer.copyCount());
    job.setCollateCopies(printer.collateCopies());
    job.setDuplex(printer.duplex());
    job.setColorMode(printer.colorMode());
    job.setPageOrder(printer.pageOrder());
    job.setPrintRange(printer.printRange());
    job.setFromTo(printer.fromPage(), printer.toPage());
    job.setDocName(docName_);
    // Full page with no printer margins, so twip 0,0 is the paper's corner; the document's own
    // margins already place the content.
    job.setFullPage(true);
    job.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&job)) return {OutputStatus::PrinterNotOpened, {}};
    // The scale is device dots per twip at the job's resolution.
    return {RenderAll(job, p, job.resolution() / double(kTwipsPerInch)), {}};
}

OutputResult Document::WritePdf(const QString& path) const { return WritePdfFile(path, false); }

OutputResult Document::WritePdfFile(const QString& path, bool grey) const {
    if (PageCount() == 0) return {OutputStatus::NoPages, {}};
    // Drawn into memory first, then written by the one atomic file write, so
    // a full disk is noticed before an earlier PDF is replaced.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    OutputStatus drawn = OutputStatus::PdfNotStarted;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        // With the resolution set to twips per inch, one device unit is one twip, so the pages are
        // drawn at scale 1.0.
        writer.setResolution(kTwipsPerInch);
        writer.setTitle(docName_);
        writer.setCreator(QStringLiteral("Korvane"));
        QPainter p;
        // The painter and writer go out of scope before the buffer is closed and its bytes are
        // taken.
        if (p.begin(&writer)) drawn = RenderAll(writer, p, 1.0, grey);
    }
    // When drawing failed nothing is written, so a file already at path stays as it was.
    if (drawn != OutputStatus::Ok) return {drawn, {}};
    file.close();
    OutputResult result;
    const FilePaths::WriteResult written = FilePaths::WriteFileAtomically(path, file.data());
    // A WriteResult tests false when the write failed; its text becomes the reason.
    if (!written) {
        result.status = OutputStatus::WriteFailed;
        result.why = FilePaths::WriteResultText(written);
    }
    return result;
}

}  // namespace PrintDoc
