// Wrong clock readings judged by the points logged around them, at the
// limits of the rule: blocks of ten and eleven points, end blocks, breaks,
// and times of day compared the short way round the clock.

#include "fieldlogs/ClockReadings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ClockReadings;

namespace {

constexpr long long kHour = 3600;

// `count` seconds from `start`, one a second.
std::vector<long long> Seconds(long long start, int count) {
    std::vector<long long> s;
    for (int i = 0; i < count; ++i) s.push_back(start + i);
    return s;
}

std::vector<long long> operator+(std::vector<long long> a, const std::vector<long long>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The points at `at` moved by `by` seconds.
std::vector<long long> Moved(std::vector<long long> s, std::vector<std::size_t> at, long long by) {
    for (std::size_t i : at) s.at(i) += by;
    return s;
}

std::vector<std::size_t> Range(std::size_t from, std::size_t count) {
    std::vector<std::size_t> r;
    for (std::size_t i = 0; i < count; ++i) r.push_back(from + i);
    return r;
}

// The indices WrongReadings finds.
std::vector<std::size_t> Wrong(const std::vector<long long>& s, Clock clock = Clock::Dated) {
    const std::vector<char> wrong = WrongReadings(s, clock);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < wrong.size(); ++i)
        if (wrong[i]) out.push_back(i);
    return out;
}

}  // namespace

TEST(ClockReadings, WrongReadingsAreJudgedByThePointsAroundThem) {
    const long long at8 = 8 * kHour;
    const std::vector<long long> run = Seconds(at8, 100);
    struct Case {
        const char* what;
        std::vector<long long> seconds;
        std::vector<std::size_t> wrong;
    };
    const Case cases[] = {
        {"one point two hours ahead", Moved(run, {50}, 2 * kHour), {50}},
        {"one point more than 3,601 seconds back from both", Moved(run, {50}, -3603), {50}},
        {"one point 3,601 seconds after the point before it", Moved(run, {50}, 3600), {}},
        {"ten points side by side", Moved(run, Range(40, 10), 2 * kHour), Range(40, 10)},
        {"eleven points side by side: a drive of their own", Moved(run, Range(40, 11), 2 * kHour), {}},
        {"ten points at the end", Moved(run, Range(90, 10), 2 * kHour), Range(90, 10)},
        {"eleven points at the end", Moved(run, Range(89, 11), 2 * kHour), {}},
        {"ten points at the start", Moved(run, Range(0, 10), -2 * kHour), Range(0, 10)},
        {"a block at the end as long as the rest stays", Seconds(at8, 5) + Seconds(at8 + 2 * kHour, 5), {}},
        {"a block at the end shorter than the rest goes", Seconds(at8, 6) + Seconds(at8 + 2 * kHour, 5),
         Range(6, 5)},
        {"two points two hours apart", {at8, at8 + 2 * kHour}, {}},
        // Each point between is more than an hour from both points beside
        // it, and none goes on from there: a lone point, not a drive.
        {"four points two hours apart each", {at8, at8 + 2 * kHour, at8 + 4 * kHour, at8 + 6 * kHour}, {1, 2}},
        {"a break, then the same number goes on", Seconds(at8, 50) + Seconds(12 * kHour, 50), {}},
        {"a glitch right after a break", Seconds(at8, 50) + Moved(Seconds(12 * kHour, 50), {1}, 2 * kHour),
         {51}},
        {"a glitch first after a break", Seconds(at8, 50) + Moved(Seconds(12 * kHour, 50), {0}, 2 * kHour),
         {50}},
        {"two glitches apart from each other and from both sides",
         Moved(Moved(run, {50}, 2 * kHour), {51}, 24 * kHour), {50, 51}},
    };
    for (const Case& c : cases) EXPECT_EQ(Wrong(c.seconds), c.wrong) << c.what;
}

// Times of day alone are compared the short way round the clock: a point
// logged two hours late just before midnight is two hours from its
// neighbours, not a day less two hours. Their days are counted without it.
TEST(ClockReadings, TimesOfDayGoTheShortWayRoundTheClock) {
    EXPECT_EQ(Step(86394, 7195, Clock::TimeOfDay), 7201);
    EXPECT_EQ(Step(7195, 86396, Clock::TimeOfDay), -7199);
    EXPECT_EQ(Step(86399, 0, Clock::TimeOfDay), 1);
    EXPECT_EQ(Step(86399, 0, Clock::Dated), -86399);
    EXPECT_EQ(Wrong({86393, 86394, 7195, 86396, 86397}, Clock::TimeOfDay), std::vector<std::size_t>{2});

    // 23:59:54, the late point, 23:59:56, then past midnight; a second run
    // in the morning.
    std::vector<TimeOfDayPoint> points = {{0, 86394}, {0, 7195}, {0, 86396}, {0, 86399},
                                          {0, 0},     {0, -1},   {0, 5},     {1, 8 * 3600}};
    Days d = DaysOfTimesOfDay(points);
    EXPECT_EQ(d.days, (std::vector<int>{0, 1, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(d.wrong, (std::vector<char>{0, 1, 0, 0, 0, 0, 0, 0}));
    // The late point first: the others keep the days they have without it.
    points.erase(points.begin());
    d = DaysOfTimesOfDay(points);
    EXPECT_EQ(d.days, (std::vector<int>{1, 0, 0, 1, 1, 1, 1}));
    // Two points of one stretch only: neither is judged wrong, and twelve
    // hours and a second back is the next day.
    d = DaysOfTimesOfDay({{0, 23 * 3600}, {0, 10 * 3600 + 59 * 60 + 59}});
    EXPECT_EQ(d.days, (std::vector<int>{0, 1}));
}

// Of points on one second, the neighbours tell which one to keep.
TEST(ClockReadings, NeighboursAgreeWhereAPointFitsBetweenThem) {
    const std::vector<long long> s = {10, 40, 12, 13, 40, 41};
    std::vector<bool> agree;
    for (std::size_t i = 0; i < s.size(); ++i) agree.push_back(NeighboursAgree(s, i, Clock::Dated));
    EXPECT_EQ(agree, (std::vector<bool>{true, false, false, true, true, true}));
    // Across midnight, the short way round the clock.
    EXPECT_TRUE(NeighboursAgree({86398, 86399, 0}, 1, Clock::TimeOfDay));
    EXPECT_FALSE(NeighboursAgree({86398, 86399, 0}, 1, Clock::Dated));
}
