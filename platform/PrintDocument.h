#pragma once
// A printed document built in twips (1440 per inch) on US Letter pages:
// page margins, fonts, text at the print position, paragraphs, tables that
// continue over page breaks, text boxes and lines. Building only records
// what goes where on which page; the finished pages are then drawn through
// QPainter to the screen (a print preview), to a printer, to a PDF file or
// to an image, all from the same recorded pages.
//
//     PrintDoc::Document doc;
//     doc.StartDoc();
//     doc.SetMargins(1050, 720, 720, 720);
//     doc.SetFont({"Arial", 14, true});
//     doc.Paragraph("Heading");
//     ...
//     doc.EndDoc();
//     const PrintDoc::OutputResult written = doc.WritePdf(path);

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

class QPainter;
class QPrinter;
class QPagedPaintDevice;

namespace PrintDoc {

constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerPoint = 20;
// US Letter, portrait.
constexpr int kLetterWidth = 12240;
constexpr int kLetterHeight = 15840;

enum class HAlign { Left, Center, Right };

struct Font {
    QString name = QStringLiteral("Arial");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
};

// The Qt font of a report font, sized so that one of its pixels is one twip.
QFont ToQFont(const Font& f);

// Height in twips of a text wrapped within `width`: lines break between
// words, and a word wider than the width breaks where the line is full, so
// a wrapped text never runs past its box. CR, LF or CR LF start a new line.
double WrappedHeight(const Font& font, const QString& text, double width);

// One cell of a table. A cell that is not ruled gets no border (a spacer).
struct Cell {
    QString text;  // CR, LF or CR LF start a new line
    HAlign align = HAlign::Center;
    std::optional<QColor> background;
    Font font;
    bool ruled = true;
};

// A table: column widths and row heights in twips, cells numbered from 1.
// Rows grow when their text needs more room. When a row does not fit on the
// page the table continues on a new page, where the first `repeatRows` rows
// (the caption rows) are drawn again.
class Table {
public:
    Table(int columns, int rows);
    int Columns() const { return static_cast<int>(colWidth.size()); }
    int Rows() const { return static_cast<int>(rowHeight.size()); }
    Cell& At(int row, int column);
    const Cell& At(int row, int column) const;
    int TotalWidth() const;

    std::vector<int> colWidth;
    std::vector<int> rowHeight;
    int repeatRows = 0;

private:
    std::vector<Cell> cells_;
};

// What a page holds, in twips from the page's top-left corner.
struct TextItem {
    QRectF rect;
    QString text;
    Font font;
    int flags = 0;  // Qt::Alignment and Qt::TextWordWrap
};
struct LineItem {
    QLineF line;
    double width = 10;  // twips
    QColor colour = Qt::black;
};
struct RectItem {
    QRectF rect;
    QColor fill;
};
using Item = std::variant<TextItem, LineItem, RectItem>;
struct Page {
    std::vector<Item> items;
};

// Why printing or writing a PDF did not happen.
enum class OutputStatus {
    Ok,
    NoPages,           // the document has no pages
    NothingChosen,     // no printer or output file is chosen
    PrinterNotOpened,  // the printer could not be opened
    PdfNotStarted,     // the PDF writer could not start
    NewPageFailed,     // a new page could not be started
    NotFinished,       // the document could not be finished
    WriteFailed,       // the PDF file could not be written (why: the system's reason)
};
struct OutputResult {
    OutputStatus status = OutputStatus::Ok;
    QString why;
    bool ok() const { return status == OutputStatus::Ok; }
};
// The reason in plain words, to follow a colon ("the document has no
// pages"); empty for Ok.
QString OutputStatusText(const OutputResult& result);

class Document {
public:
    Document();

    // ---- document ---------------------------------------------------------
    void SetDocName(const QString& name) { docName_ = name; }
    QString DocName() const { return docName_; }
    // Starts a new, empty document with one page; the print position is the
    // top-left margin corner.
    void StartDoc();
    // Ends the document: its pages are final.
    void EndDoc() { finished_ = true; }
    bool Finished() const { return finished_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    const Page& PageAt(int page) const { return pages_.at(page - 1); }  // 1-based

    // ---- page set-up (twips) -----------------------------------------------
    void SetMargins(int left, int top, int right, int bottom);
    int MarginLeft() const { return left_; }
    int MarginTop() const { return top_; }
    int MarginRight() const { return right_; }
    int MarginBottom() const { return bottom_; }
    int PageWidth() const { return kLetterWidth; }
    int PageHeight() const { return kLetterHeight; }

    // ---- fonts and alignment ---------------------------------------------
    void SetFont(const Font& f) { font_ = f; }
    const Font& CurrentFont() const { return font_; }
    void SetBold(bool on) { font_.bold = on; }
    void SetItalic(bool on) { font_.italic = on; }
    void SetTextAlign(HAlign a) { align_ = a; }
    HAlign TextAlign() const { return align_; }

    // Width of a text in the current font, in whole twips (rounded up).
    int TextWidth(const QString& text) const;
    // Height of one line of the current font.
    int LineHeight() const;

    // ---- print position ----------------------------------------------------
    int CurrentX() const { return x_; }
    int CurrentY() const { return y_; }
    void SetCurrentX(int x) { x_ = x; }
    void SetCurrentY(int y) { y_ = y; }
    // Number of the page being generated (1-based).
    int CurrentPage() const { return PageCount(); }
    // Starts a new page; the print position goes to the top-left margin corner.
    void NewPage();

    // ---- output -----------------------------------------------------------
    // A paragraph: the text, then a line break to the left margin. Left-aligned
    // text starts at the current X; centred and right-aligned text is placed
    // between the margins.
    void Paragraph(const QString& text);
    // Text at the print position without a line break; CR LF inside the text
    // continues at the left margin of the next line. Afterwards the position
    // is just after the text.
    void Text(const QString& text);
    // A line break: down one line of the current font, to the left margin.
    void LineBreak();
    // A text wrapped within `width` at (x, y), its height following the text,
    // without frame or shading. The print position goes below it.
    void TextBox(const QString& text, int x, int y, int width);
    // A table at the print position (from the left margin); afterwards the
    // print position lies below it, at the left margin.
    void AddTable(const Table& table);
    void DrawLine(double x1, double y1, double x2, double y2, double widthTwips = 10,
                  QColor colour = Qt::black);

    // ---- drawing ----------------------------------------------------------
    // Draws one page (1-based) with the painter, `scale` device units per
    // twip; `grey` draws its colours in grey scale.
    void RenderPage(QPainter& p, int page, double scale, bool grey = false) const;
    // One page as an image at `dpi` (white paper).
    QImage PageImage(int page, int dpi = 96) const;
    // Prints every page with the settings of `printer` (the printer or file
    // chosen, copies and the like), on US Letter, portrait, full page. The
    // job runs on a printer object of its own, so `printer` stays usable and
    // changeable whatever happens. Not ok when nothing is chosen or the
    // printer refused. A printer that prints to a file writes the PDF as
    // WritePdf does (in grey scale when the printer is set to it), so a
    // failed write leaves an earlier file of that name whole and says why.
    [[nodiscard]] OutputResult Print(const QPrinter& printer) const;
    // Writes the document as a PDF file. The file is written beside its final
    // name and takes that name only when complete, so a failed write leaves an
    // existing file as it was.
    [[nodiscard]] OutputResult WritePdf(const QString& path) const;

private:
    Page& Current() { return pages_.back(); }
    int PageBottom() const { return kLetterHeight - bottom_; }
    // Moves to a new page when a block of `height` does not fit below the
    // print position (never on an empty page).
    void EnsureRoom(int height);
    void PlaceLine(const QString& line);
    int DrawRow(const Table& t, int row, int y, int height);
    int RowHeightNeeded(const Table& t, int row) const;
    OutputStatus RenderAll(QPagedPaintDevice& device, QPainter& p, double scale,
                           bool grey = false) const;
    [[nodiscard]] OutputResult WritePdfFile(const QString& path, bool grey) const;

    QString docName_;
    std::vector<Page> pages_;
    std::vector<bool> pageHasContent_;
    bool finished_ = false;
    int left_ = 1440, top_ = 1440, right_ = 1440, bottom_ = 1440;
    Font font_;
    HAlign align_ = HAlign::Left;
    int x_ = 0, y_ = 0;
};

}  // namespace PrintDoc
