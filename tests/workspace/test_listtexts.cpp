// Shared display texts: "mm/dd/yy" and "hh:mm" from day counts, and whole
// numbers with the sign's place kept.

#include "platform/Grid.h"
#include "platform/RecordCodec.h"
#include "workspace/ListTexts.h"

#include <gtest/gtest.h>

#include <limits>

using RecordCodec::DateSerial;
using RecordCodec::TimeSerial;

TEST(ListTexts, DatesAndTimes) {
    struct Case {
        double days;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {0, "12/30/99", "00:00"},
        {DateSerial(2000, 1, 1) + TimeSerial(18, 0, 0), "01/01/00", "18:00"},
        {DateSerial(2008, 12, 31) + TimeSerial(23, 59, 59), "12/31/08", "23:59"},
        {DateSerial(1999, 7, 4) + TimeSerial(7, 5, 0), "07/04/99", "07:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListTexts::ShortDateText(c.days), QString::fromLatin1(c.date)) << c.days;
        EXPECT_EQ(ListTexts::HourMinuteText(c.days), QString::fromLatin1(c.time)) << c.days;
    }
}

// A date or time that is no finite day count of the years 100 to 9999 (a
// damaged file, a NaN) gives an empty text in every list, the report and the
// grids; the years at both ends still show.
TEST(ListTexts, DaysOutsideTheCalendarGiveEmptyTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double days;
        const char* date;  // list text; the report's long date is checked for emptiness
        const char* time;
    };
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), "", ""},
        {inf, "", ""},
        {-inf, "", ""},
        {1e300, "", ""},
        {-1e300, "", ""},
        {DateSerial(9999, 12, 31) + 1, "", ""},
        {DateSerial(100, 1, 1) - 1, "", ""},
        {DateSerial(9999, 12, 31) + TimeSerial(23, 59, 0), "12/31/99", "23:59"},
        {DateSerial(100, 1, 1) - TimeSerial(6, 0, 0), "01/01/00", "06:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        const bool shown = *c.date != '\0';
        EXPECT_EQ(RecordCodec::IsCalendarDays(c.days), shown);
        EXPECT_EQ(RecordCodec::DaysToDate(c.days).isValid(), shown);
        EXPECT_EQ(ListTexts::ShortDateText(c.days), QString::fromLatin1(c.date));
        EXPECT_EQ(ListTexts::HourMinuteText(c.days), QString::fromLatin1(c.time));
        EXPECT_EQ(ListTexts::FullYearDateText(c.days).isEmpty(), !shown);
        EXPECT_EQ(Grid::GeneralDateTimeText(c.days).isEmpty(), !shown);
        const int seconds = RecordCodec::DaysToSecondsOfDay(c.days);
        EXPECT_TRUE(seconds >= 0 && seconds < 86400);
    }
}

// A study's creation date: 0 is the study file's "none" and shows empty in
// both forms, as a value that is no day count does.
TEST(ListTexts, StudyDates) {
    using ListTexts::StudyDateForm;
    struct Case {
        double days;
        const char* fullYear;
        const char* twoDigit;
    };
    const Case cases[] = {
        {0, "", ""},
        {std::numeric_limits<double>::quiet_NaN(), "", ""},
        {DateSerial(2008, 6, 15), "6/15/2008", "06/15/08"},
        {DateSerial(1899, 12, 31), "12/31/1899", "12/31/99"},
        {-1, "12/29/1899", "12/29/99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(ListTexts::StudyDateText(c.days, StudyDateForm::FullYear), QString::fromLatin1(c.fullYear));
        EXPECT_EQ(ListTexts::StudyDateText(c.days, StudyDateForm::TwoDigitYear), QString::fromLatin1(c.twoDigit));
    }
}

// Delay labels, the report's and the main window's figures, the choosers'
// run counts and the intro's seconds: a blank where a minus would stand.
TEST(ListTexts, NumberKeepsThePlaceOfTheSign) {
    struct Case {
        long long v;
        const char* text;
    };
    const Case cases[] = {
        {23, " 23"},
        {5, " 5"},
        {0, " 0"},
        {-2, "-2"},
        {-3, "-3"},
        {-4, "-4"},
        {32767, " 32767"},
        {-32768, "-32768"},
        {2147483647LL, " 2147483647"},
        {-2147483648LL, "-2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(ListTexts::NumberText(c.v), QString::fromLatin1(c.text)) << c.v;
}
