#include "fieldlogs/ClockReadings.h"

#include "fieldlogs/PointText.h"

#include <algorithm>
#include <cmath>

namespace ClockReadings {

namespace {

// The stretch as it is judged: its times in logged order.
struct Judge {
    const std::vector<long long>& s;
    Clock clock;
    std::vector<char>& wrong;

    bool apart(std::size_t a, std::size_t b) const { return Apart(s[a], s[b], clock); }

    // Looking from point `kept`: the first point k of first+1 .. first+kMaxBlock
    // within an hour of it, when the points first .. k-1 (all more than an
    // hour from `kept`, as k is the first that is not) are each more than
    // an hour from k too: they are a block of wrong readings between two
    // points that agree. 0 when there is no such k.
    std::size_t blockEnd(std::size_t kept, std::size_t first) const {
        const std::size_t last = std::min(s.size() - 1, first + kMaxBlock);
        for (std::size_t k = first + 1; k <= last; ++k) {
            if (apart(kept, k)) continue;
            for (std::size_t j = first; j < k; ++j)
                if (!apart(j, k)) return 0;
            return k;
        }
        return 0;
    }

    void markWrong(std::size_t from, std::size_t to) {  // [from, to)
        for (std::size_t j = from; j < to; ++j) wrong[j] = 1;
    }
};

}  // namespace

std::vector<char> WrongReadings(const std::vector<long long>& seconds, Clock clock) {
    const std::size_t n = seconds.size();
    std::vector<char> wrong(n, 0);
    // Most stretches have no two points that follow each other more than an
    // hour apart: then none is a wrong reading.
    std::size_t firstApart = 1;
    while (firstApart < n && !Apart(seconds[firstApart - 1], seconds[firstApart], clock)) ++firstApart;
    if (firstApart >= n) return wrong;
    Judge judge{seconds, clock, wrong};
    std::vector<std::size_t> kept;
    kept.reserve(n);
    std::size_t prev = 0;  // the last point kept
    kept.push_back(0);
    for (std::size_t i = 1; i < n;) {
        if (!judge.apart(prev, i)) {
            kept.push_back(i);
            prev = i++;
            continue;
        }
        // A block of one to ten points between two that agree.
        if (const std::size_t k = judge.blockEnd(prev, i)) {
            judge.markWrong(i, k);
            i = k;
            continue;
        }
        if (i + 1 < n && judge.apart(i, i + 1)) {
            // The point starts a drive of its own when a point after the
            // block that follows it agrees with it; otherwise it lies apart
            // from both its neighbours and is a wrong reading.
            if (const std::size_t k = judge.blockEnd(i, i + 1)) {
                kept.push_back(i);
                prev = i;
                judge.markWrong(i + 1, k);
                i = k;
            } else {
                wrong[i++] = 1;
            }
            continue;
        }
        // A break: the points go on from here.
        kept.push_back(i);
        prev = i++;
    }

    // A short block at either end of the stretch, apart from the rest.
    const std::size_t m = kept.size();
    std::size_t start = 0;
    for (std::size_t b = 1; b < m && b <= static_cast<std::size_t>(kMaxBlock); ++b) {
        if (!judge.apart(kept[b - 1], kept[b])) continue;
        bool allApart = true;
        for (std::size_t j = 0; j < b && allApart; ++j) allApart = judge.apart(kept[j], kept[b]);
        if (allApart && m - b > b) {
            for (std::size_t j = 0; j < b; ++j) wrong[kept[j]] = 1;
            start = b;
        }
        break;
    }
    for (std::size_t e = m - 1; e > start && m - e <= static_cast<std::size_t>(kMaxBlock); --e) {
        if (!judge.apart(kept[e - 1], kept[e])) continue;
        bool allApart = true;
        for (std::size_t j = e; j < m && allApart; ++j) allApart = judge.apart(kept[j], kept[e - 1]);
        if (allApart && e - start > m - e)
            for (std::size_t j = e; j < m; ++j) wrong[kept[j]] = 1;
        break;
    }
    return wrong;
}

bool NeighboursAgree(const std::vector<long long>& kept, std::size_t i, Clock clock) {
    return (i == 0 || Step(kept[i - 1], kept[i], clock) >= 0) &&
           (i + 1 >= kept.size() || Step(kept[i], kept[i + 1], clock) >= 0);
}

Days DaysOfTimesOfDay(const std::vector<TimeOfDayPoint>& points) {
    const std::size_t n = points.size();
    Days out;
    out.days.assign(n, 0);
    out.wrong.assign(n, 0);
    // The wrong readings of each stretch.
    std::vector<long long> seconds;
    std::vector<std::size_t> at;
    for (std::size_t first = 0; first < n;) {
        std::size_t last = first;
        while (last + 1 < n && points[last + 1].stretch == points[first].stretch) ++last;
        seconds.clear();
        at.clear();
        for (std::size_t i = first; i <= last; ++i) {
            if (points[i].seconds < 0) continue;
            seconds.push_back(points[i].seconds);
            at.push_back(i);
        }
        const std::vector<char> wrong = WrongReadings(seconds, Clock::TimeOfDay);
        for (std::size_t k = 0; k < at.size(); ++k) out.wrong[at[k]] = wrong[k];
        first = last + 1;
    }
    // Days over the points kept, in the source's order.
    std::vector<long long> whenKept(n, -1);  // seconds from the first kept point's midnight
    int day = 0;
    int previous = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const int s = points[i].seconds;
        if (s < 0 || out.wrong[i]) continue;
        if (previous >= 0 && PointText::CrossesMidnight(previous, s)) ++day;
        previous = s;
        whenKept[i] = day * kDaySeconds + s;
    }
    // Every other point after the point kept before it (or before the first
    // one kept, when none is).
    long long reference = -1;
    std::size_t next = 0;  // the first kept point after i, once looked for
    for (std::size_t i = 0; i < n; ++i) {
        if (whenKept[i] >= 0) {
            reference = whenKept[i];
            out.days[i] = static_cast<int>(reference / kDaySeconds);
            continue;
        }
        long long ref = reference;
        if (ref < 0) {
            next = std::max(next, i);
            while (next < n && whenKept[next] < 0) ++next;
            ref = next < n ? whenKept[next] : 0;
        }
        const int s = points[i].seconds;
        const long long when = s < 0 ? ref : ref + Step(ref % kDaySeconds, s, Clock::TimeOfDay);
        out.days[i] = static_cast<int>(std::floor(static_cast<double>(when) / kDaySeconds));
    }
    return out;
}

}  // namespace ClockReadings
