#pragma once
// Wrong clock readings of a logger, judged by the points logged around them,
// and the days of points that carry a time of day alone.
//
// A stretch is a run of points of one run number in the order they were
// logged. A logger whose clock misreads for a moment logs a point (or a few)
// far from the points before and after it; a logger left on its run number,
// or a pause, logs points far from the earlier ones and goes on from there.
// Only the first kind is a wrong reading; points of the second kind are a
// drive of their own.
//
// In a stretch, in the order the points were logged, each point is compared
// with the nearest point before it that was not found wrong and the point
// after it:
//   * a single point more than an hour from both, or a block of two to ten
//     points all more than an hour from both while those two lie within an
//     hour of each other, is a wrong reading;
//   * a point more than an hour from the point before it that the points
//     after it agree with starts a drive of its own (a wrong reading right
//     after it is judged against it);
// then a block of up to ten points at either end of the stretch more than an
// hour from the nearest point kept is a wrong reading too, while more points
// remain than it holds. No other point is a wrong reading.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ClockReadings {

// Points more than this many seconds apart, either way, are more than an
// hour apart: the one-row-per-second pass fills at most 3,600 missing
// seconds between two points.
inline constexpr long long kMaxStep = 3601;
// The most points a block of wrong readings holds.
inline constexpr int kMaxBlock = 10;
inline constexpr long long kDaySeconds = 86400;

enum class Clock {
    Dated,      // seconds counted from a fixed day: compared as they are
    TimeOfDay,  // seconds of the day: compared the short way round the clock
};

// Seconds from `from` to `to`; the short way round the clock for times of
// day (-43199 to 43200).
inline long long Step(long long from, long long to, Clock clock) {
    long long d = to - from;
    if (clock == Clock::TimeOfDay) {
        d %= kDaySeconds;
        if (d > kDaySeconds / 2) d -= kDaySeconds;
        if (d <= -kDaySeconds / 2) d += kDaySeconds;
    }
    return d;
}
// Whether two times lie more than kMaxStep apart.
inline bool Apart(long long a, long long b, Clock clock) {
    const long long d = Step(a, b, clock);
    return d > kMaxStep || d < -kMaxStep;
}

// The wrong readings of one stretch, its points' times given in the order
// they were logged: 1 for a wrong reading, 0 for a point kept.
std::vector<char> WrongReadings(const std::vector<long long>& seconds, Clock clock);

// Whether the points logged around point i of a stretch's points kept (its
// wrong readings taken out, the rest in the order they were logged) agree
// with its time: it lies no earlier than the point before it and no later
// than the point after it (a point with no such neighbour agrees on that
// side). Of points that fall on one second, one whose neighbours agree is
// the one to keep.
bool NeighboursAgree(const std::vector<long long>& kept, std::size_t i, Clock clock);

// Points that carry a time of day alone, in their source's order.
struct TimeOfDayPoint {
    int stretch = 0;  // equal for the points of one stretch, different for the next
    int seconds = -1;  // of the day; -1: the point has no time
};
struct Days {
    // Per point, the days after the day of the first point that is not a
    // wrong reading: a day is added each time the time goes back by more
    // than twelve hours from the last such point before it. A wrong reading
    // lies the short way round the clock from the last point kept before it
    // (the first one after it where none is before), so it costs no other
    // point a day; a point without a time takes the day of the point kept
    // before it.
    std::vector<int> days;
    std::vector<char> wrong;  // per point, as WrongReadings found it in its stretch
};
Days DaysOfTimesOfDay(const std::vector<TimeOfDayPoint>& points);

}  // namespace ClockReadings
