// The record codec: numbers, fixed texts, Windows-1252, rounding, dates.

#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"

using namespace RecordCodec;

// Exact halves go to the even neighbour on both sides of zero (-0.5 to 0, 571.5 to 572). Values
// just off a half round to the nearer whole number.
TEST(Codec, HalvesToEven) {
    struct Case { double in; long long out; };
    const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2},
                          {-2.5, -2}, {190.5, 190}, {571.5, 572}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

// Only spaces are trimmed; tabs, CR, LF and NULs stay. So three NULs and a blank trim on the right
// to the three NULs, and nothing is trimmed on the left.
TEST(Codec, BlanksOnlyTrimming) {
    struct Case { QString in, both, right, left; };
    const Case cases[] = {
        {"  a b  ", "a b", "  a b", "a b  "},
        {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},           // tabs are kept
        {" \r\n", "\r\n", " \r\n", "\r\n"},             // CR LF are kept
        {QString(3, QChar(0)) + " ", QString(3, QChar(0)), QString(3, QChar(0)), QString(3, QChar(0)) + " "},
        {"    ", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimBlanks(c.in), c.both);
        EXPECT_EQ(RTrimBlanks(c.in), c.right);
        EXPECT_EQ(LTrimBlanks(c.in), c.left);
    }
}

// A FixedText starts as 32 NULs, which IsNeverAssigned detects and trimming keeps. Assign cuts to
// 32 characters or pads with blanks. Even an empty assignment ends the never-assigned state.
TEST(Codec, FixedTextAssignPadsCutsAndKeepsNeverAssigned) {
    FixedText<32> t;
    EXPECT_TRUE(t.IsNeverAssigned());
    EXPECT_EQ(t.Value(), QString(32, QChar(0)));
    EXPECT_EQ(t.Trimmed(), QString(32, QChar(0)));  // NULs are not trimmed

    const QString forty = QStringLiteral("0123456789012345678901234567890123456789");
    t.Assign(forty);
    EXPECT_EQ(t.Value(), forty.left(32));
    t.Assign(QStringLiteral("abc"));
    EXPECT_EQ(t.Value(), QStringLiteral("abc") + QString(29, QLatin1Char(' ')));
    EXPECT_EQ(t.Trimmed(), QStringLiteral("abc"));
    t.Assign(QString());
    EXPECT_FALSE(t.IsNeverAssigned());
    EXPECT_EQ(t.Trimmed(), QString());
}

// Every byte maps to its own character and back, undefined ones such as 0x81 kept as the matching
// C1 control, so the round trip is exact and mapped stays true.
TEST(Codec, Cp1252RoundTripsEveryByte) {
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    const QString s = FromCp1252(all.constData(), 256);
    ASSERT_EQ(s.size(), 256);
    bool mapped = false;
    EXPECT_EQ(ToCp1252(s, &mapped), all);
    EXPECT_TRUE(mapped);
    EXPECT_EQ(s[0x80], QChar(0x20AC));  // euro sign
    EXPECT_EQ(s[0x81], QChar(0x81));    // undefined byte kept as C1
    EXPECT_EQ(s[0xE9], QChar(0xE9));    // e acute
}

// A character with no Windows-1252 byte is written as "?" and clears the mapped flag.
TEST(Codec, Cp1252RefusesWhatItCannotHold) {
    EXPECT_TRUE(IsCp1252(QStringLiteral("Caf\u00e9 \u20ac")));
    EXPECT_FALSE(IsCp1252(QStringLiteral("\u0141\u00f3d\u017a 1")));  // Ł has no byte
    bool mapped = true;
    EXPECT_EQ(ToCp1252(QStringLiteral("\u0141x"), &mapped), QByteArray("?x"));
    EXPECT_FALSE(mapped);
}

// Numbers are stored lowest byte first, so -2 as a 16-bit value is FE FF.
TEST(Codec, LittleEndianNumbers) {
    unsigned char b[8] = {};
    PutI16(b, -2);
    EXPECT_EQ(b[0], 0xFE);
    EXPECT_EQ(b[1], 0xFF);
    EXPECT_EQ(GetI16(b), -2);
    PutI32(b, 0x01020304);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    EXPECT_EQ(GetI32(b), 0x01020304);
    PutF32(b, 1.5f);
    EXPECT_EQ(GetF32(b), 1.5f);
    PutF64(b, -85.25);
    EXPECT_EQ(GetF64(b), -85.25);
}

// Dates count days from 30 December 1899, with the fraction giving the time of day: 39516.75 is 9
// March 2008 at 18:00. DateSerial carries an overflowing month into the year, so month 14 of 2008
// is February 2009.
TEST(Codec, DatesAreDayCounts) {
    EXPECT_EQ(DaysToDate(0.0), QDate(1899, 12, 30));
    EXPECT_EQ(DateSerial(1900, 1, 1), 2.0);
    EXPECT_EQ(DateSerial(2008, 3, 9), 39516.0);
    EXPECT_EQ(DaysToDate(39516.75), QDate(2008, 3, 9));
    EXPECT_EQ(DaysToSecondsOfDay(39516.75), 18 * 3600);
    EXPECT_EQ(DaysToSecondsOfDay(TimeSerial(23, 59, 59)), 86399);
    EXPECT_EQ(DateSerial(2008, 14, 1), DateSerial(2009, 2, 1));  // month runs over
}
