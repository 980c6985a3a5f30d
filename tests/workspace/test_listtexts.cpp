// List texts of dates and times: "mm/dd/yy" and "hh:mm" from day counts.

#include "platform/RecordCodec.h"
#include "workspace/ListTexts.h"

#include <gtest/gtest.h>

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
