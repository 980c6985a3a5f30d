// Counter data file reader: tokens, values, records, studies.

#include "intake/ZkdFile.h"
#include "tests/common/TestSupport.h"

#include <cmath>
#include <string>
#include <vector>

using namespace ZkdFile;

namespace {

// One row of the tokenizer table: a label printed when the row fails, the input text, and the
// exact tokens Tokenize must return, in order.
struct LexCase {
    const char* what;
    std::string text;
    std::vector<std::string> tokens;
};

// Comma, CR LF, lone LF and lone CR each end a token, but LF followed by CR counts as two line
// ends. Leading blanks are skipped and trailing ones kept. A quoted token may hold commas and line
// ends, and text after its closing quote is dropped up to the next delimiter. A line end straight
// after a comma still yields an empty token, while a last line end or trailing comma adds nothing:
// "a,b,\r\nc" gives a, b, "", c, but "a\r\n" gives only a.
TEST(ZkdLexer, TokensFromTable) {
    const std::vector<LexCase> cases = {
        {"commas", "a,b,c", {"a", "b", "c"}},
        {"CR LF ends a token", "a,b\r\nc", {"a", "b", "c"}},
        {"LF alone", "a,b\nc", {"a", "b", "c"}},
        {"CR alone", "a,b\rc", {"a", "b", "c"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"comma then a line end gives an empty token", "a,b,\r\nc", {"a", "b", "", "c"}},
        {"comma then an LF line end", "a,b,\nc,", {"a", "b", "", "c"}},
        {"blank line gives an empty token", "a,b\r\n\r\nc", {"a", "b", "", "c"}},
        {"line of blanks gives an empty token", "a\r\n   \r\nb", {"a", "", "b"}},
        {"two commas make an empty token", "a,,b", {"a", "", "b"}},
        {"blanks between commas", "a,  ,b", {"a", "", "b"}},
        {"leading comma", ",a", {"", "a"}},
        {"leading blanks skipped, trailing kept", "  a  ,b", {"a  ", "b"}},
        {"inner blank kept", "012 005,x", {"012 005", "x"}},
        {"quotes hold commas", "\"x,y\",z", {"x,y", "z"}},
        {"quotes hold line ends", "\"x\r\ny\",z", {"x\r\ny", "z"}},
        {"text after a closing quote is passed over", "\"x\" junk,z", {"x", "z"}},
        {"empty quotes", "\"\",a", {"", "a"}},
        {"open quote runs to the end", "a,\"open,b", {"a", "open,b"}},
        {"line end after a closing quote is its delimiter", "\"q\"\r\nr", {"q", "r"}},
        {"text then a line end after a closing quote", "\"q\" x\nr", {"q", "r"}},
        {"empty text", "", {}},
        {"only blanks", "   ", {}},
        {"line ends give empty tokens", "\r\n \n\r", {"", "", ""}},
        {"a last line end gives nothing more", "a\r\n", {"a"}},
        {"last token without a line end", "::::", {"::::"}},
    };
    // The whole vector is compared, so one extra or missing empty token fails the row, and the
    // label names which one.
    for (const auto& c : cases) EXPECT_EQ(Tokenize(c.text), c.tokens) << c.what;
}

// Blanks are removed before the leading number is read, so " 1 2" is 12. Reading stops at the
// first character that cannot continue the number, and no number at all gives 0. An exponent may
// be written with E or D ("2D1" is 20). An exponent with no digits is dropped ("1e" is 1), and a
// doubled sign gives 0.
TEST(ZkdValues, LeadingNumberIgnoringBlanks) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"012", 12},   {" 1 2", 12}, {"abc", 0},  {"", 0},     {"-5", -5},  {"+3", 3},
        {"7x9", 7},    {"1.5", 1.5}, {".5", 0.5}, {"1E2", 100}, {"2D1", 20}, {"1e", 1},
        {"1e-1", 0.1}, {"--1", 0},   {"1-2", 1},  {"E5", 0},   {" ", 0},    {"1.2.3", 1.2},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(LeadingNumberIgnoringBlanks(text), value) << text;
    // Overflow yields infinity and underflow yields zero, rather than an error value.
    EXPECT_TRUE(std::isinf(LeadingNumberIgnoringBlanks("9e99999")));
    EXPECT_EQ(LeadingNumberIgnoringBlanks("1e-99999"), 0.0);
    // A value compared with itself is unequal only when it is NaN, so a thousand-digit token must
    // still parse to a number.
    EXPECT_EQ(LeadingNumberIgnoringBlanks(std::string(1000, '9')), LeadingNumberIgnoringBlanks(std::string(1000, '9')));
}

// LeadingWhole rounds the leading number half to even (2.5 to 2, 3.5 to 4, -2.5 to -2) and clamps
// it to the 32-bit int range. So 99999999999 becomes 2147483647 and -9e99999 the minimum.
TEST(ZkdValues, WholeNumbersRoundHalfEvenAndStayInRange) {
    EXPECT_EQ(LeadingWhole("2.5"), 2);
    EXPECT_EQ(LeadingWhole("3.5"), 4);
    EXPECT_EQ(LeadingWhole("-2.5"), -2);
    EXPECT_EQ(LeadingWhole("99999999999"), 2147483647);
    EXPECT_EQ(LeadingWhole("-9e99999"), -2147483647 - 1);
    // StudyValue clamps at 32767 instead, and ignores the trailing blanks of a padded field.
    EXPECT_EQ(StudyValue(QStringLiteral("9E9")), 32767);
    EXPECT_EQ(StudyValue(QStringLiteral("7  ")), 7);
    // IsPlainWhole accepts an optionally signed run of digits, with blanks around it. A decimal
    // point, an exponent, or blanks alone make it false.
    EXPECT_TRUE(IsPlainWhole("012"));
    EXPECT_TRUE(IsPlainWhole(" -7 "));
    EXPECT_FALSE(IsPlainWhole("1.5"));
    EXPECT_FALSE(IsPlainWhole("  "));
    EXPECT_FALSE(IsPlainWhole("1E2"));
}

// These cases fit a fixed-column reading. The first three characters give the pulses and
// characters five to seven give the event code, each read blank-free and clamped as LeadingWhole
// does, while the fourth character is passed over. So "1 2 3 4" gives 12 and 34, and "012x005"
// gives 12 and 5.
TEST(ZkdValues, PointsFromTokens) {
    struct P {
        std::string token;
        int pulses, event;
    };
    const std::vector<P> cases = {
        {"012 005", 12, 5},   {"012 128", 12, 128}, {"012 200", 12, 200},
        {"000 000", 0, 0},    {"012x005", 12, 5},   {"012 005 extra", 12, 5},
        {"1 2 3 4", 12, 34},  {"abcdefg", 0, 0},    {"-12 -05", -12, -5},
        {"9E9 000", 2147483647, 0},
    };
    for (const auto& c : cases) {
        const ZKDPoint p = PointFromToken(c.token);
        EXPECT_EQ(p.Pulses, c.pulses) << c.token;
        EXPECT_EQ(p.EventCode, c.event) << c.token;
    }
}

// Text is padded with blanks or cut to the width, and its bytes are read as Windows-1252, so the
// single byte 0xE9 becomes é.
TEST(ZkdValues, FixedWidthFields) {
    EXPECT_EQ(FixedWidth("7", 3), QStringLiteral("7  "));
    EXPECT_EQ(FixedWidth("MAINSTREET", 8), QStringLiteral("MAINSTRE"));
    EXPECT_EQ(FixedWidth("", 4), QStringLiteral("    "));
    EXPECT_EQ(FixedWidth("\xe9t\xe9", 3), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));  // Windows-1252
}

// Drives one Reader until its first answer other than Record, collecting each record. The final
// answer and whether the text stopped inside a record go to the optional out-parameters. The extra
// call after the loop checks that the last answer sticks.
std::vector<ZKDRecord> ReadAllRecords(const QByteArray& bytes, ReadResult* last = nullptr,
                                      bool* cut = nullptr) {
    Reader r(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::vector<ZKDRecord> out;
    // The same record object is refilled on every call, so each result is stored as a copy by
    // push_back.
    ZKDRecord rec;
    ReadResult res;
    while ((res = r.ReadRecord(rec)) == ReadResult::Record) out.push_back(rec);
    if (last) *last = res;
    // CutInsideRecord is asked only after the reader has stopped, when it describes where the text
    // ran out.
    if (cut) *cut = r.CutInsideRecord();
    // Further calls keep answering the same.
    EXPECT_EQ(r.ReadRecord(rec), res);
    return out;
}

// Shared expectations for the normal fixtures: three records, then the end mark. Text fields come
// back padded to their width ("MAIN" plus four blanks), while counts come back as numbers. A ":"
// marker starts a record just as "T" does.
void ExpectNormalFile(const QByteArray& bytes) {
    ReadResult last;
    const auto recs = ReadAllRecords(bytes, &last);
    EXPECT_EQ(last, ReadResult::End);
    ASSERT_EQ(recs.size(), 3u);

    EXPECT_EQ(recs[0].Marker, QStringLiteral("T"));
    EXPECT_EQ(recs[0].StudyNumber, QStringLiteral("001"));
    EXPECT_EQ(recs[0].RunNumber, QStringLiteral("001"));
    EXPECT_EQ(recs[0].SiteCode, QStringLiteral("MAIN    "));
    EXPECT_EQ(recs[0].RunTime, QStringLiteral("0830"));
    EXPECT_EQ(recs[0].RunDate, QStringLiteral("061508"));
    EXPECT_EQ(recs[0].CalConstant, 1234);
    // This is an assertion so that indexing Points[9] below cannot run past a short vector.
    ASSERT_EQ(recs[0].PointCount, 10);
    ASSERT_EQ(recs[0].Points.size(), 10u);
    EXPECT_EQ(recs[0].Points[2].Pulses, 12);
    EXPECT_EQ(recs[0].Points[2].EventCode, 129);
    EXPECT_EQ(recs[0].Points[9].Pulses, 19);
    EXPECT_EQ(recs[0].Points[9].EventCode, 200);
    EXPECT_EQ(recs[0].ClosingToken, QStringLiteral("END"));

    EXPECT_EQ(recs[1].Marker, QStringLiteral(":"));
    EXPECT_EQ(recs[1].RunNumber, QStringLiteral("002"));
    EXPECT_EQ(recs[1].PointCount, 5);
    EXPECT_EQ(recs[1].ClosingToken, QStringLiteral("X"));

    EXPECT_EQ(recs[2].StudyNumber, QStringLiteral("002"));
    EXPECT_EQ(recs[2].SiteCode, QStringLiteral("ELM     "));
    EXPECT_EQ(recs[2].CalConstant, 10001);
    EXPECT_EQ(recs[2].PointCount, 2);
}

TEST(ZkdReader, ReadsFixtureWithBrokenLinesTrailingCommaAndBlankLines) {
    // The record after the end mark is never read.
    ExpectNormalFile(TestSupport::ReadAll(TestSupport::DataFolder() + "zkd/normal.zkd"));
}

// The copy with LF line ends must give the same three records as the CR LF fixture.
TEST(ZkdReader, LfAndOneLineLayoutReadTheSame) {
    ExpectNormalFile(TestSupport::ReadAll(TestSupport::DataFolder() + "zkd/normal-lf.zkd"));
}

TEST(ZkdReader, RecordEdges) {
    // No points; a 6-character closing token after points; an empty token
    // (two commas, or a comma and a line end) closing a record; 21 colons
    // are a marker, not the end.
    const QByteArray text =
        "T,001,001,A,0800,010108,100,SHORT,"
        "T,001,002,A,0800,010108,100,001 000,123456,"
        "T,001,003,A,0800,010108,100,001 000,002 000,,"
        "T,001,005,A,0800,010108,100,001 000,002 000,003 000,\r\n"
        ":::::::::::::::::::::,001,004,A,0800,010108,100,END,"
        "::::::::::::::::::::";
    // After the header, points are read until a token that is not a point closes the record:
    // "SHORT", the six-character "123456" and an empty token all close one, while "001 000" counts
    // as a point. The final twenty colons are the end mark.
    ReadResult last;
    const auto recs = ReadAllRecords(text, &last);
    EXPECT_EQ(last, ReadResult::End);
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(recs[0].PointCount, 0);
    EXPECT_EQ(recs[0].ClosingToken, QStringLiteral("SHORT"));
    EXPECT_EQ(recs[1].PointCount, 1);
    EXPECT_EQ(recs[1].ClosingToken, QStringLiteral("123456"));
    EXPECT_EQ(recs[2].PointCount, 2);
    EXPECT_EQ(recs[2].ClosingToken, QString());
    // A line end straight after a comma is an empty token: it closes too.
    EXPECT_EQ(recs[3].PointCount, 3);
    EXPECT_EQ(recs[3].ClosingToken, QString());
    // The marker keeps all 21 colons; only exactly twenty colons are taken as the end mark.
    EXPECT_EQ(recs[4].Marker, QString(21, QLatin1Char(':')));
    EXPECT_EQ(recs[4].RunNumber, QStringLiteral("004"));
}

// End means the twenty-colon mark was read: first, quoted, after blank lines, or with blanks or
// Ctrl-Z in its token. EndOfText means the text ran out without it, and cut then tells whether it
// ran out inside a record's header or points. Whole records before either answer are still
// returned.
TEST(ZkdReader, EndsOfText) {
    struct C {
        const char* what;
        QByteArray text;
        std::size_t records;
        ReadResult last;
        bool cut;
    };
    const std::vector<C> cases = {
        {"end mark first", "::::::::::::::::::::\r\nT,001,001,A,0800,010108,1,E", 0, ReadResult::End, false},
        {"quoted end mark", "\"::::::::::::::::::::\"", 0, ReadResult::End, false},
        {"empty file", "", 0, ReadResult::EndOfText, false},
        {"no end mark after a whole record", "T,001,001,A,0800,010108,1,E\r\n", 1,
         ReadResult::EndOfText, false},
        {"cut in the header", "T,001,001,A,0800", 0, ReadResult::EndOfText, true},
        {"cut in the points", "T,001,001,A,0800,010108,1,001 000,002 000", 0,
         ReadResult::EndOfText, true},
        {"blank lines after a whole record", "T,001,001,A,0800,010108,1,E,\r\n\r\n\r\n", 1,
         ReadResult::EndOfText, false},
        {"blank lines before the end mark", "\r\n\n\r\n::::::::::::::::::::", 0, ReadResult::End,
         false},
        // A Marker alone at the end holds nothing of a run: nothing was cut.
        {"19 colons are no end mark", ":::::::::::::::::::", 0, ReadResult::EndOfText, false},
        {"21 colons are a marker", "T,001,001,A,0800,010108,1,E\r\n:::::::::::::::::::::\r\n", 1,
         ReadResult::EndOfText, false},
        {"a stray Ctrl-Z after a whole record", "T,001,001,A,0800,010108,1,E\r\n\x1a", 1,
         ReadResult::EndOfText, false},
        {"cut after the marker's first header token", "T,001,001,A,0800,010108,1,E\r\nT,002", 1,
         ReadResult::EndOfText, true},
        // The end mark with blanks or a Ctrl-Z in its token (the counter's
        // trailing blanks, a DOS end of file); nothing after it is read.
        {"end mark and blanks", "T,001,001,A,0800,010108,1,E\r\n::::::::::::::::::::   \r\nT,1", 1,
         ReadResult::End, false},
        {"end mark and Ctrl-Z", "T,001,001,A,0800,010108,1,E\r\n::::::::::::::::::::\x1a", 1,
         ReadResult::End, false},
        {"end mark, blanks and Ctrl-Z", "::::::::::::::::::::  \x1a \x1a", 0, ReadResult::End, false},
        {"end mark and other text is a marker", "::::::::::::::::::::x", 0, ReadResult::EndOfText,
         false},
    };
    for (const auto& c : cases) {
        ReadResult last;
        bool cut = false;
        EXPECT_EQ(ReadAllRecords(c.text, &last, &cut).size(), c.records) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
        // cut is only compared for EndOfText, since with End the text did not run out.
        if (last == ReadResult::EndOfText) { EXPECT_EQ(cut, c.cut) << c.what; }
    }
    ReadResult last;
    bool cut = false;
    const auto recs = ReadAllRecords(
        TestSupport::ReadAll(TestSupport::DataFolder() + "zkd/truncated.zkd"), &last, &cut);
    EXPECT_EQ(recs.size(), 1u);
    EXPECT_EQ(last, ReadResult::EndOfText);
    EXPECT_TRUE(cut);
}

// kMaxPoints + 5 points: PointCount reports all of them and TooManyPoints flags the excess, while
// Points stops at kMaxPoints. The extra tokens are still consumed, so the second record's site
// code "B" shows the reader stayed in step.
TEST(ZkdReader, OverlongRecordKeepsTheLimitAndStaysInStep) {
    QByteArray text = "T,001,001,A,0800,010108,100,";
    const int n = kMaxPoints + 5;
    // Each point token with its comma is eight bytes, so the whole text is reserved at once.
    text.reserve(text.size() + n * 8 + 100);
    for (int i = 0; i < n; ++i) text += "001 000,";
    text += "END,T,001,002,B,0900,010108,100,002 000,END,::::::::::::::::::::";
    const auto recs = ReadAllRecords(text);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].PointCount, n);
    EXPECT_TRUE(recs[0].TooManyPoints());
    EXPECT_EQ(recs[0].Points.size(), static_cast<std::size_t>(kMaxPoints));
    EXPECT_EQ(recs[1].SiteCode, QStringLiteral("B       "));
    EXPECT_EQ(recs[1].PointCount, 1);
}

TEST(ZkdReader, CountOnlyKeepsNoPoints) {
    const QByteArray text = "T,001,001,A,0800,010108,100,001 000,002 000,E,::::::::::::::::::::";
    Reader r(text.constData(), static_cast<std::size_t>(text.size()));
    ZKDRecord rec;
    // With false as the second argument the points are counted but not stored.
    ASSERT_EQ(r.ReadRecord(rec, false), ReadResult::Record);
    EXPECT_EQ(rec.PointCount, 2);
    EXPECT_TRUE(rec.Points.empty());
}

// BeginsStudy is true only for marker "T" with a study number differing from the last one seen.
// Every record's number is remembered whatever its marker, so ":" with 003 makes the following "T"
// 003 no new study.
TEST(ZkdStudies, NewStudyNeedsChangedNumberAndMarkerT) {
    auto rec = [](const char* marker, const char* study) {
        ZKDRecord r;
        r.Marker = QString::fromLatin1(marker);
        // Padding to kStudyNumberWidth makes these numbers compare like ones read from a file.
        r.StudyNumber = FixedWidth(study, kStudyNumberWidth);
        return r;
    };
    StudyTracker t;
    EXPECT_TRUE(t.BeginsStudy(rec("T", "001")));
    EXPECT_FALSE(t.BeginsStudy(rec(":", "001")));
    EXPECT_TRUE(t.BeginsStudy(rec("T", "002")));
    EXPECT_FALSE(t.BeginsStudy(rec(":", "003")));  // changes the value only
    EXPECT_FALSE(t.BeginsStudy(rec("T", "003")));
    EXPECT_FALSE(t.BeginsStudy(rec("X", "004")));  // any other marker begins none

    StudyTracker first;
    // A fresh tracker answers "000" with false, as though "000" had already been seen.
    EXPECT_FALSE(first.BeginsStudy(rec("T", "000")));
}

}  // namespace
