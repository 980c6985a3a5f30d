#include "platform/RecordText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace RecordText {

namespace {

// What a box was filled with, kept on the box itself so that it goes with
// the box wherever it is filled or read.
const char* const kFieldBytes = "recordTextFieldBytes";
const char* const kShownText = "recordTextShown";
const char* const kMaxBytes = "recordTextMaxBytes";
const char* const kLastBytes = "recordTextLastBytes";
const char* const kCutting = "recordTextCutting";

bool IsLineEnd(QChar c) {
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

void Remember(QObject* box, const QByteArray& bytes, const QString& shown) {
    box->setProperty(kFieldBytes, bytes);
    box->setProperty(kShownText, shown);
}

QByteArray KeptIfShowing(const QObject* box, const QString& text) {
    const QVariant bytes = box->property(kFieldBytes);
    if (!bytes.isValid() || text != box->property(kShownText).toString()) return QByteArray();
    return bytes.toByteArray();
}

// Cuts what was just typed or pasted (the characters before the cursor)
// until the notes fit their field again. A box that already held more than
// its field (notes with lone LF line ends) is never cut below what it held.
void CutToField(QPlainTextEdit* box) {
    if (box->property(kCutting).toBool()) return;
    const int maxBytes = box->property(kMaxBytes).toInt();
    const int last = box->property(kLastBytes).toInt();
    int count = NotesByteCount(BoxText(box));
    const int allowed = std::max(maxBytes, last);
    if (count > allowed) {
        QTextCursor c = box->textCursor();
        const int end = c.position();
        int from = end;
        int excess = count - allowed;
        const QTextDocument* doc = box->document();
        while (excess > 0 && from > 0) {
            excess -= IsLineEnd(doc->characterAt(from - 1)) ? 2 : 1;
            --from;
        }
        c.setPosition(from);
        c.setPosition(end, QTextCursor::KeepAnchor);
        box->setProperty(kCutting, true);
        c.removeSelectedText();
        box->setProperty(kCutting, false);
        box->setTextCursor(c);
        count = NotesByteCount(BoxText(box));
    }
    box->setProperty(kLastBytes, count);
}

}  // namespace

QString Shown(const QString& value) {
    QString t = value;
    t.remove(QChar(0));
    return RecordCodec::TrimBlanks(t);
}

QString NormalLineEnds(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out += QLatin1Char('\n');
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        } else if (IsLineEnd(c)) {
            out += QLatin1Char('\n');
        } else {
            out += c;
        }
    }
    return out;
}

QString ShownNotes(const QString& value) { return NormalLineEnds(Shown(value)); }

QString NotesToStore(const QString& text) {
    QString out = NormalLineEnds(text);
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

int NotesByteCount(const QString& text) {
    const QString t = NormalLineEnds(text);
    return static_cast<int>(t.size() + t.count(QLatin1Char('\n')));
}

QString BoxText(const QLineEdit* box) { return box->text(); }

QString BoxText(const QPlainTextEdit* box) {
    // toPlainText() would also turn no-break spaces into blanks.
    return NormalLineEnds(box->document()->toRawText());
}

void FillLine(QLineEdit* box, const QByteArray& bytes) {
    const QString shown = Shown(RecordCodec::FromCp1252(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    box->setMaxLength(static_cast<int>(bytes.size()));
    box->setText(shown);
    Remember(box, bytes, shown);
}

void FillNotes(QPlainTextEdit* box, const QByteArray& bytes) {
    const QString shown =
        ShownNotes(RecordCodec::FromCp1252(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    LimitNotes(box, static_cast<int>(bytes.size()));
    box->setProperty(kCutting, true);
    box->setPlainText(shown);
    box->setProperty(kCutting, false);
    box->setProperty(kLastBytes, NotesByteCount(shown));
    Remember(box, bytes, shown);
}

QString TextToStore(const QLineEdit* box) { return BoxText(box); }

QString TextToStore(const QPlainTextEdit* box) { return NotesToStore(BoxText(box)); }

QByteArray KeptBytes(const QLineEdit* box) { return KeptIfShowing(box, BoxText(box)); }

QByteArray KeptBytes(const QPlainTextEdit* box) { return KeptIfShowing(box, BoxText(box)); }

void LimitNotes(QPlainTextEdit* box, int maxBytes) {
    const bool connected = box->property(kMaxBytes).isValid();
    box->setProperty(kMaxBytes, maxBytes);
    if (!box->property(kLastBytes).isValid())
        box->setProperty(kLastBytes, NotesByteCount(BoxText(box)));
    if (!connected)
        QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] { CutToField(box); });
}

}  // namespace RecordText
