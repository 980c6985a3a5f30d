#include "platform/RecordText.h"

#include "platform/Prompts.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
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
const char* const kRefusing = "recordTextRefusing";
const char* const kLastText = "recordTextLastText";
const char* const kInserted = "recordTextInserted";

bool IsLineEnd(QChar c) {
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

bool Storable(QChar c) {
    unsigned char b;
    return IsLineEnd(c) || RecordCodec::CharToCp1252(c, &b);
}

// The user learns why the box did not take what was typed or pasted.
void TellLeftOut(const QString& leftOut, bool severalAtOnce) {
    Prompts::Beep();
    if (severalAtOnce)
        Prompts::MsgBox(LeftOutMessage(leftOut), Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

// Takes out of a notes box what its record cannot hold, by editing its
// document, so the box's cursor follows. The edit joins the one that
// brought the characters in: one undo takes back the whole paste, never
// just the removal (which would bring the refused characters, and the
// message, back again).
void RefuseInNotes(QPlainTextEdit* box) {
    QTextDocument* doc = box->document();
    const QString text = doc->toRawText();
    const StorableText kept = KeepStorable(text, 0);
    if (kept.leftOut.isEmpty()) return;
    const bool severalAtOnce = box->property(kInserted).toInt() > 1;
    box->setProperty(kCutting, true);
    QTextCursor c(doc);
    c.joinPreviousEditBlock();
    for (qsizetype i = text.size(); i > 0; --i) {
        if (Storable(text.at(i - 1))) continue;
        c.setPosition(static_cast<int>(i - 1));
        c.setPosition(static_cast<int>(i), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.endEditBlock();
    box->setProperty(kCutting, false);
    TellLeftOut(kept.leftOut, severalAtOnce);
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
// until the notes fit their field again, as part of the edit that brought
// them (one undo takes the whole paste back). A box that already held more
// than its field (notes with lone LF line ends) is never cut below what it
// held.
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
        c.joinPreviousEditBlock();
        c.removeSelectedText();
        c.endEditBlock();
        box->setProperty(kCutting, false);
        box->setTextCursor(c);
        count = NotesByteCount(BoxText(box));
    }
    box->setProperty(kLastBytes, count);
}

}  // namespace

StorableText KeepStorable(const QString& text, int cursor) {
    StorableText out;
    out.text.reserve(text.size());
    out.cursor = cursor;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (Storable(c)) {
            out.text += c;
            continue;
        }
        // A character beyond the first 65536 comes as a pair of halves.
        const qsizetype n =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString one = text.mid(i, n);
        if (!out.leftOut.contains(one)) out.leftOut += one;
        if (i < cursor) out.cursor -= static_cast<int>(std::min<qsizetype>(n, cursor - i));
        i += n - 1;
    }
    return out;
}

int InsertedLength(const QString& before, const QString& after) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before.at(head) == after.at(head)) ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    return static_cast<int>(after.size() - head - tail);
}

QString LeftOutMessage(const QString& leftOut) {
    QStringList chars;
    for (qsizetype i = 0; i < leftOut.size(); ++i) {
        const qsizetype n = leftOut.at(i).isHighSurrogate() && i + 1 < leftOut.size() ? 2 : 1;
        chars << leftOut.mid(i, n);
        i += n - 1;
    }
    return QStringLiteral("These characters cannot be stored, so they were left out: ") +
           chars.join(QLatin1Char(' '));
}

void RefuseUnstorable(QLineEdit* box) {
    if (box->property(kRefusing).toBool()) return;
    box->setProperty(kRefusing, true);
    box->setProperty(kLastText, box->text());
    // Only what the user typed or pasted is looked at: the program fills
    // these boxes from records, which hold nothing else.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& edited) {
        const StorableText kept = KeepStorable(edited, box->cursorPosition());
        if (kept.leftOut.isEmpty()) return;
        const bool severalAtOnce = InsertedLength(box->property(kLastText).toString(), edited) > 1;
        box->setText(kept.text);
        box->setCursorPosition(kept.cursor);
        TellLeftOut(kept.leftOut, severalAtOnce);
    });
    // The text as the box now holds it (the signal's own text may be the one
    // just refused).
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [box] { box->setProperty(kLastText, box->text()); });
}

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
    RefuseUnstorable(box);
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
    if (!connected) {
        // How many characters the last edit put in: several at once is a paste.
        QObject::connect(box->document(), &QTextDocument::contentsChange, box,
                         [box](int, int, int added) {
                             if (!box->property(kCutting).toBool()) box->setProperty(kInserted, added);
                         });
        QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
            if (box->property(kCutting).toBool()) return;
            RefuseInNotes(box);
            CutToField(box);
        });
    }
}

}  // namespace RecordText
