#pragma once
// Record texts on the screen. A text field that was never assigned holds NUL
// bytes; every box, label, list and grid cell shows such a field as an empty
// text, through the one conversion here. A box filled from a field remembers
// the field's bytes: while the box still shows what it was filled with, the
// field keeps those bytes (NULs included), so a study nobody edited is written
// back byte for byte; once the user changed the text, the field is assigned
// the typed text (blank-padded). Multi-line notes are shown with LF line ends
// and stored with CR LF, each line end taking two bytes of the field.

#include "platform/RecordCodec.h"

#include <QByteArray>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace RecordText {

// A field's text as the screen shows it: NUL characters left out, blanks
// trimmed at both ends.
QString Shown(const QString& value);
template <std::size_t N>
QString Shown(const RecordCodec::FixedText<N>& field) { return Shown(field.Value()); }

// Line ends CR LF, lone CR, and the text boxes' own paragraph and line
// separators all become LF.
QString NormalLineEnds(const QString& text);
// Notes as a box shows them: Shown() with LF line ends.
QString ShownNotes(const QString& value);
template <std::size_t N>
QString ShownNotes(const RecordCodec::FixedText<N>& field) { return ShownNotes(field.Value()); }
// Notes as the field stores them: every line end as CR LF.
QString NotesToStore(const QString& text);
// Bytes the notes take in their field (each line end counts two).
int NotesByteCount(const QString& text);
// Whether two stored notes read the same once line ends are normalised.
template <std::size_t N>
bool SameNotes(const RecordCodec::FixedText<N>& a, const RecordCodec::FixedText<N>& b) {
    return a == b || ShownNotes(a) == ShownNotes(b);
}

// The text of a box (a notes box's with LF line ends).
QString BoxText(const QLineEdit* box);
QString BoxText(const QPlainTextEdit* box);

// ---- boxes filled from a field and stored back into it ----------------------
// Non-template cores of the functions below.
void FillLine(QLineEdit* box, const QByteArray& bytes);
void FillNotes(QPlainTextEdit* box, const QByteArray& bytes);
// The bytes the box was filled with when it still shows that text; a null
// array once the user changed it (or when it was never filled).
QByteArray KeptBytes(const QLineEdit* box);
QByteArray KeptBytes(const QPlainTextEdit* box);
// A notes box takes no more than `maxBytes` bytes of notes (line ends as CR LF):
// what is typed or pasted beyond that is cut. It also refuses the characters
// a record cannot hold (see RefuseUnstorable).
void LimitNotes(QPlainTextEdit* box, int maxBytes);

template <std::size_t N>
QByteArray FieldBytes(const RecordCodec::FixedText<N>& field) {
    return QByteArray(reinterpret_cast<const char*>(field.bytes.data()), static_cast<int>(N));
}
template <std::size_t N>
void KeepBytes(RecordCodec::FixedText<N>& field, const QByteArray& bytes) {
    field.Read(reinterpret_cast<const unsigned char*>(bytes.constData()));
}

// ---- characters a record cannot hold ------------------------------------------
// A box whose text goes into a record takes only what Windows-1252 can hold
// (and line ends, in notes). Any other character is refused where it is
// typed or pasted: the box keeps the rest and beeps, and when several
// characters came in at once (a paste, a drop) a message names the ones left
// out. So the box always shows what will be stored. Boxes filled from a
// field (Fill, LimitNotes) refuse them by themselves.

// A box's text without the characters it cannot store.
struct StorableText {
    QString text;     // what the box keeps
    int cursor = 0;   // the cursor, moved back over the characters taken out before it
    QString leftOut;  // the characters taken out, each once, in order of appearance
};
StorableText KeepStorable(const QString& text, int cursor);
// How many characters an edit put in at once: what `after` holds between
// the start and the end it shares with `before`.
int InsertedLength(const QString& before, const QString& after);
// The message after a paste: the characters left out, by name.
QString LeftOutMessage(const QString& leftOut);
void RefuseUnstorable(QLineEdit* box);

// The text a changed box gives its field: a line as typed, notes with
// their line ends as CR LF.
QString TextToStore(const QLineEdit* box);
QString TextToStore(const QPlainTextEdit* box);

// One-line box: shows the field, takes at most N characters, and only
// characters the field can hold.
template <std::size_t N>
void Fill(QLineEdit* box, const RecordCodec::FixedText<N>& field) {
    FillLine(box, FieldBytes(field));
}
// Notes box: shows the field with LF line ends, takes at most N bytes.
template <std::size_t N>
void Fill(QPlainTextEdit* box, const RecordCodec::FixedText<N>& field) {
    FillNotes(box, FieldBytes(field));
}

// Either box back into its field: the bytes it was filled with while it
// still shows them, else the text it now holds.
template <class Box, std::size_t N>
void Store(const Box* box, RecordCodec::FixedText<N>& field) {
    const QByteArray kept = KeptBytes(box);
    if (kept.size() == static_cast<int>(N)) KeepBytes(field, kept);
    else field.Assign(TextToStore(box));
}

}  // namespace RecordText
