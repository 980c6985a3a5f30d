/*
 * Tests the text forms of point data: direction codes in both directions, delay numbers, dates and
 * times built from day serials, fixed-decimal texts and the numbers read back from them, the run
 * colour toggle, and the columns each point grid gets. Expected dates are built through
 * RecordCodec serials, so each text follows from a known date and time. TodayOverride must stay
 * alive for the date checks, because a value holding only a time of day formats with today's date.
 */
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointText.h"
#include "platform/Environment.h"
#include "platform/RecordCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace PointText;

namespace {

// Fixes Environment's clock at 10:00 on the given day while the object lives, and resets every
// override when it is destroyed.
struct TodayOverride {
    explicit TodayOverride(QDate d) { Environment::Override().now = QDateTime(d, QTime(10, 0)); }
    ~TodayOverride() { Environment::ResetOverrides(); }
};

// The day serial of a date and a time of day, the form the point formatters take.
double At(int y, int mo, int d, int h, int mi, int s) {
    return RecordCodec::DateTimeToDays(QDate(y, mo, d), h, mi, s);
}

}  // namespace

TEST(PointText, DirectionsBothWays) {
    const struct { const char* text; int code; } cases[] = {{"SB", 1}, {"NB", 2}, {"WB", 3}, {"EB", 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(DirToCode(QString::fromLatin1(c.text)), c.code);
        EXPECT_EQ(CodeToDir(c.code), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(DirToCode("nb"), 0);   // exact, case-sensitive
    EXPECT_EQ(DirToCode(" NB"), 0);
    EXPECT_EQ(DirToCode(""), 0);
    // Codes outside 1 to 4, including 0, negatives and the int16_t maximum, give an empty text.
    for (int code : {0, -1, 5, 32767}) EXPECT_EQ(CodeToDir(code), "") << code;
}

TEST(PointText, DelayNumbers) {
    EXPECT_EQ(FormatDelayNumber(0), "");
    // Both 0 and -1 show as empty text, yet an empty text parses as -1, so an emptied cell reads
    // back as -1.
    EXPECT_EQ(FormatDelayNumber(-1), "");
    EXPECT_EQ(FormatDelayNumber(-2), "-2");
    EXPECT_EQ(FormatDelayNumber(7), "7");
    EXPECT_EQ(ParseDelayNumber(""), std::optional<std::int16_t>(-1));
    EXPECT_EQ(ParseDelayNumber("12"), std::optional<std::int16_t>(12));
    EXPECT_EQ(ParseDelayNumber(" 3 "), std::optional<std::int16_t>(3));
    EXPECT_FALSE(ParseDelayNumber("abc").has_value());
    EXPECT_FALSE(ParseDelayNumber("40000").has_value());
    // 32768 is one past the int16_t maximum and is refused; -32768 below is the minimum and is
    // kept.
    EXPECT_FALSE(ParseDelayNumber("32768").has_value());
    EXPECT_FALSE(ParseDelayNumber("-").has_value());
    EXPECT_FALSE(ParseDelayNumber("12a").has_value());
    EXPECT_EQ(ParseDelayNumber("-32768"), std::optional<std::int16_t>(-32768));
    EXPECT_EQ(ParseDelayNumber("007"), std::optional<std::int16_t>(7));
    EXPECT_EQ(ParseDelayNumber("-7"), std::optional<std::int16_t>(-7));
    EXPECT_EQ(ParseDelayNumber("2.5"), std::optional<std::int16_t>(2));  // halves to even
}

TEST(PointText, DatesAndTimes) {
    TodayOverride today(QDate(2026, 5, 17));
    EXPECT_EQ(FormatPointDate(At(2007, 3, 3, 21, 5, 3)), "03/03/2007");
    EXPECT_EQ(FormatPointTime(At(2007, 3, 3, 21, 5, 3)), "21:05:03");
    // A time of day alone shows today's date.
    const double timeOnly = RecordCodec::TimeSerial(14, 5, 9);
    EXPECT_EQ(FormatPointDate(timeOnly), "05/17/2026");
    EXPECT_EQ(FormatPointTime(timeOnly), "14:05:09");
    // 30 December 1998 still shows today's date, as a time of day alone does, while 2000 keeps its
    // own date.
    EXPECT_EQ(FormatPointDate(At(1998, 12, 30, 1, 0, 0)), "05/17/2026");
    EXPECT_EQ(FormatPointDate(At(2000, 12, 30, 1, 0, 0)), "12/30/2000");
    // Rounding to the second carries into the date.
    EXPECT_EQ(FormatPointTime(At(2007, 3, 3, 23, 59, 59) + 0.7 / 86400), "00:00:00");
    EXPECT_EQ(FormatPointDate(At(2007, 3, 3, 23, 59, 59) + 0.7 / 86400), "03/04/2007");
    // Label dates use a two-digit year, so serial 0 reads 12/30/99.
    EXPECT_EQ(FormatLabelDate(0), "12/30/99");
    EXPECT_EQ(FormatLabelDate(At(2007, 3, 3, 0, 0, 0)), "03/03/07");
    // Values no calendar shows give empty texts, not a crash.
    EXPECT_EQ(FormatPointDate(NAN), "");
    EXPECT_EQ(FormatPointTime(1e300), "");
    EXPECT_EQ(FormatLabelDate(-1e9), "");
}

TEST(PointText, FixedDecimals) {
    // 0.25 rounds up to 0.3 and 1.005, stored just below its half in binary, still gives 1.01;
    // -0.04 shows as 0.0 with no sign, and 1e20 keeps all its digits.
    const struct { double v; int d; const char* text; } cases[] = {
        {-1, 1, "-1.0"},       {23.46f, 1, "23.5"},     {0.25, 1, "0.3"},
        {0, 1, "0.0"},         {-0.04, 1, "0.0"},       {9.96, 1, "10.0"},
        {1.005, 2, "1.01"},    {45.50205666, 6, "45.502057"},
        {-122.50205666, 6, "-122.502057"},              {0.0000004, 6, "0.000000"},
        {0.0000005, 6, "0.000001"}, {359.95f, 1, "360.0"}, {1e20, 1, "100000000000000000000.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.v, c.d), c.text) << c.v;
    // The number a grid cell reads from the text.
    EXPECT_EQ(RoundFixed(45.50205666, 6), 45.502057);
    EXPECT_EQ(RoundFixed(23.46f, 1), 23.5);
    EXPECT_EQ(RoundFixed(-1.0f, 1), -1.0);
    EXPECT_TRUE(std::isnan(RoundFixed(NAN, 1)));
    // 309 integer digits, the point and one decimal make 311 characters: no exponent form and no
    // length cap.
    EXPECT_EQ(FormatFixed(1.7e308, 1).size(), 311);
    // Infinity and NaN both give an empty text.
    EXPECT_EQ(FormatFixed(INFINITY, 1), "");
    EXPECT_EQ(FormatFixed(NAN, 6), "");
}

namespace {
// Leaves digits on the stack below the caller, where the formatting's own
// buffers will lie: a text read past what was written picks them up.
[[gnu::noinline]] void LeaveDigitsOnStack() {
    // volatile keeps each write, so the 4096 bytes really hold the repeating digits 0 to 9.
    volatile char junk[4096];
    for (std::size_t i = 0; i < sizeof junk; ++i) junk[i] = static_cast<char>('0' + i % 10);
}
}  // namespace

TEST(PointText, FixedDecimalsReadOnlyTheirOwnDigits) {
    const struct { double v; int d; std::string text; } cases[] = {
        {90.25, 1, "90.3"},   {90.25f, 1, "90.3"},  {5.55, 1, "5.6"},     {123.456, 2, "123.46"},
        {0.05, 1, "0.1"},     {1.5e-7, 6, "0.000000"}, {99999.95, 1, "100000.0"},
        {-47.123456789, 6, "-47.123457"}, {1e100, 0, "1" + std::string(100, '0')},
    };
    for (const auto& c : cases) {
        LeaveDigitsOnStack();
        EXPECT_EQ(FormatFixed(c.v, c.d), QString::fromStdString(c.text)) << c.v;
        LeaveDigitsOnStack();
        // std::stod of the expected text is the value RoundFixed must give, so the stored number
        // and the shown text agree; for example, 99999.95 gives 100000.0.
        EXPECT_EQ(RoundFixed(c.v, c.d), std::stod(c.text)) << c.v;
    }
}

TEST(PointText, RunColourToggles) {
    EXPECT_EQ(ToggleRunColour(kLightYellow), kLightCyan);
    EXPECT_EQ(ToggleRunColour(kLightCyan), kLightYellow);
    // White is neither band colour and toggles to light yellow.
    EXPECT_EQ(ToggleRunColour(0xFFFFFF), kLightYellow);
}

TEST(PointGridColumns, GridsGetTheirHeadersAndKinds) {
    using namespace PointGridColumns;
    GridModel g;
    SetUpColumns(g, PointGrid::Gps);
    ASSERT_EQ(g.MaxCols(), Gps::kColumnCount);
    const char* gps[] = {"Run", "Dir", "Node", "Date", "Time", "Speed", "Heading",
                         "Delay #", "Latitude", "Longitude", "HDOP", "Quality", "Sat Used"};
    // Columns count from 1 and row 0 holds the headers, so column c shows gps[c - 1].
    for (int c = 1; c <= 13; ++c) EXPECT_EQ(g.Text(c, 0), gps[c - 1]);
    EXPECT_EQ(g.ColKind(Gps::kSpeed), Grid::CellKind::Decimal1);
    EXPECT_EQ(g.ColKind(Gps::kLatitude), Grid::CellKind::Decimal6);
    g.SetMaxRows(1);
    // The text is parsed by the column's Decimal1 kind, so "-1.0" reads back as the number -1.
    g.SetText(Gps::kSpeed, 1, "-1.0");
    EXPECT_EQ(g.Value(Gps::kSpeed, 1), -1.0);

    GridModel o;
    SetUpColumns(o, PointGrid::Obd);
    ASSERT_EQ(o.MaxCols(), Obd::kColumnCount);
    EXPECT_EQ(o.Text(Obd::kDelayNo, 0), "Delay #");

    GridModel d;
    SetUpColumns(d, PointGrid::GpsObd);
    ASSERT_EQ(d.MaxCols(), GpsObd::kColumnCount);
    const char* both[] = {"Run", "Node", "Time", "OBD Speed", "GPS Speed",
                          "Latitude", "Longitude", "HDOP", "Quality", "Sat Used"};
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(d.Text(c, 0), both[c - 1]);
    d.SetMaxRows(1);
    d.SetNumber(GpsObd::kObdSpeed, 1, 1000.0);  // beyond the OBD-II speed's range
    // A number out of the column's range leaves the cell with no text.
    EXPECT_EQ(d.Text(GpsObd::kObdSpeed, 1), "");
}
