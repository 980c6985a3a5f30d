// What a box whose text goes into a record keeps of an edit: the characters
// Windows-1252 holds, the cursor where the user left it, and the characters
// left out named once each.

#include "platform/RecordText.h"
#include "tests/common/TestSupport.h"

using RecordText::InsertedLength;
using RecordText::KeepStorable;

TEST(RecordTextBoxes, KeepsWhatTheRecordCanHold) {
    struct Case {
        const char* what;
        QString text;
        int cursor;
        QString kept;
        int keptCursor;
        QString leftOut;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("Main St"), 7, QStringLiteral("Main St"), 7, QString()},
        {"Windows-1252 letters, the euro, no-break space, line ends",
         QStringLiteral("Stra\u00dfe \u20ac\u00a0\n\u2029x"), 4,
         QStringLiteral("Stra\u00dfe \u20ac\u00a0\n\u2029x"), 4, QString()},
        {"letters outside, cursor after them", QStringLiteral("\u0141\u00f3d\u017a \u2192 ok"), 9,
         QStringLiteral("\u00f3d  ok"), 6, QStringLiteral("\u0141\u017a\u2192")},
        {"cursor before them", QStringLiteral("ab\u0141"), 1, QStringLiteral("ab"), 1,
         QStringLiteral("\u0141")},
        {"repeated, named once", QStringLiteral("\u0141a\u0141"), 3, QStringLiteral("a"), 1,
         QStringLiteral("\u0141")},
        {"a character beyond the first 65536 goes whole",
         QStringLiteral("a\U0001F600b"), 3, QStringLiteral("ab"), 1, QStringLiteral("\U0001F600")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordText::StorableText k = KeepStorable(c.text, c.cursor);
        EXPECT_EQ(k.text, c.kept);
        EXPECT_EQ(k.cursor, c.keptCursor);
        EXPECT_EQ(k.leftOut, c.leftOut);
    }
    EXPECT_EQ(RecordText::LeftOutMessage(QStringLiteral("\u0141\U0001F600")),
              QStringLiteral("These characters cannot be stored, so they were left out: \u0141 \U0001F600"));
}

// One key puts in one character; a paste or a drop puts in several at once,
// also where it replaces a selection.
TEST(RecordTextBoxes, InsertedLengthTellsAKeyFromAPaste) {
    struct Case {
        const char* before;
        const char* after;
        int inserted;
    };
    const Case cases[] = {
        {"", "a", 1},         {"ab", "acb", 1},    {"ab", "ab", 0},     {"abc", "ac", 0},
        {"", "abc", 3},       {"ab", "aXYZb", 3},  {"aaa", "aaaa", 1},  {"hello", "hXo", 1},
        {"hello", "hXYZo", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        EXPECT_EQ(InsertedLength(QString::fromLatin1(c.before), QString::fromLatin1(c.after)), c.inserted);
    }
}
