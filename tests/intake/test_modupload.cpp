// Date and time texts of the counter import.

#include "intake/ModUpload.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"

namespace {

// FormatMMDDYY into a QString puts a slash after the second and fourth characters even when the
// text is shorter, so "0615" gives "06/15/" and an empty text gives "//"; FormatHHMM puts its
// colon after the first two characters, so "8" gives "8:".
TEST(ModUploadFormat, TextResults) {
    QString r;
    modUpload::FormatMMDDYY(QStringLiteral("061508"), r);
    EXPECT_EQ(r, QStringLiteral("06/15/08"));
    modUpload::FormatMMDDYY(QStringLiteral("0615"), r);
    EXPECT_EQ(r, QStringLiteral("06/15/"));
    modUpload::FormatMMDDYY(QString(), r);
    EXPECT_EQ(r, QStringLiteral("//"));
    modUpload::FormatHHMM(QStringLiteral("0830"), r);
    EXPECT_EQ(r, QStringLiteral("08:30"));
    modUpload::FormatHHMM(QStringLiteral("8"), r);
    EXPECT_EQ(r, QStringLiteral("8:"));
}

// Years 30 to 99 fall in the 1900s and 00 to 29 in the 2000s, so "010130" is 1930 and "010129" is
// 2029. "022900" is valid because 2000 is a leap year, and the five-character "06150" still
// parses, with year 2000.
TEST(ModUploadFormat, DatesWithTwoDigitYears) {
    struct C {
        const char* text;
        bool ok;
        int y, m, d;
    };
    const C cases[] = {
        {"061508", true, 2008, 6, 15}, {"123199", true, 1999, 12, 31}, {"010130", true, 1930, 1, 1},
        {"010129", true, 2029, 1, 1},  {"022900", true, 2000, 2, 29},  {"022999", false, 0, 0, 0},
        {"130108", false, 0, 0, 0},    {"000108", false, 0, 0, 0},     {"063108", false, 0, 0, 0},
        {"06150", true, 2000, 6, 15},  {"0615", false, 0, 0, 0},       {"AB1508", false, 0, 0, 0},
        {"      ", false, 0, 0, 0},    {"6 1508", true, 2008, 6, 15},  {"-11508", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        double days = -12345;
        EXPECT_EQ(modUpload::FormatMMDDYY(QString::fromLatin1(c.text), days), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(days, RecordCodec::DateSerial(c.y, c.m, c.d)) << c.text;
        else
            EXPECT_EQ(days, -12345) << c.text;  // left as it was
    }
}

TEST(ModUploadFormat, Times) {
    struct C {
        const char* text;
        bool ok;
        int h, m;
    };
    // Hours run from 0 to 23 and minutes from 0 to 59, so "2400" and "0860" are refused, as is a
    // two-character text.
    const C cases[] = {
        {"0830", true, 8, 30}, {"0000", true, 0, 0},  {"2359", true, 23, 59}, {"2400", false, 0, 0},
        {"0860", false, 0, 0}, {"08", false, 0, 0},   {"ab30", false, 0, 0},  {"    ", false, 0, 0},
    };
    for (const auto& c : cases) {
        double t = -1;
        EXPECT_EQ(modUpload::FormatHHMM(QString::fromLatin1(c.text), t), c.ok) << c.text;
        if (c.ok) { EXPECT_DOUBLE_EQ(t, RecordCodec::TimeSerial(c.h, c.m, 0)) << c.text; }
    }
}

}  // namespace
