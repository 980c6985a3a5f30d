#include "fieldlogs/PointGridRepair.h"

#include "fieldlogs/ClockReadings.h"
#include "fieldlogs/PointsToRuns.h"
#include "platform/Grid.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace PointGridRepair {

namespace {

constexpr int kDaySeconds = 86400;

// The grids' columns by name.
namespace C = PointGridColumns;
// The direction test serves the GPS and the OBD-II grid alike.
static_assert(C::Gps::kDir == C::Obd::kDir);

struct SecondsColumns {
    int time, date, run, node, dir;  // 0: the grid has no such column
    std::vector<int> values;         // -1 in rows the pass inserts
};

SecondsColumns ColumnsFor(PointGrid kind) {
    switch (kind) {
    case PointGrid::Gps:
        return {C::Gps::kTime, C::Gps::kDate, C::Gps::kRun, C::Gps::kNode, C::Gps::kDir,
                {C::Gps::kSpeed, C::Gps::kHeading, C::Gps::kDelayNo, C::Gps::kLatitude,
                 C::Gps::kLongitude, C::Gps::kHdop, C::Gps::kQuality, C::Gps::kSatsUsed}};
    case PointGrid::Obd:
        return {C::Obd::kTime, C::Obd::kDate, C::Obd::kRun, C::Obd::kNode, C::Obd::kDir,
                {C::Obd::kSpeed, C::Obd::kDelayNo}};
    case PointGrid::GpsObd:
        break;
    }
    return {C::GpsObd::kTime, 0, C::GpsObd::kRun, C::GpsObd::kNode, 0,
            {C::GpsObd::kObdSpeed, C::GpsObd::kGpsSpeed, C::GpsObd::kLatitude, C::GpsObd::kLongitude,
             C::GpsObd::kHdop, C::GpsObd::kQuality, C::GpsObd::kSatsUsed}};
}

int SpeedCol(PointGrid kind) {
    switch (kind) {
    case PointGrid::Gps: return C::Gps::kSpeed;
    case PointGrid::Obd: return C::Obd::kSpeed;
    case PointGrid::GpsObd: break;
    }
    return C::GpsObd::kObdSpeed;
}
int QualityCol(PointGrid kind) {
    switch (kind) {
    case PointGrid::Gps: return C::Gps::kQuality;
    case PointGrid::GpsObd: return C::GpsObd::kQuality;
    case PointGrid::Obd: break;
    }
    return 0;
}

int WrapSeconds(int s) {
    s %= kDaySeconds;
    return s < 0 ? s + kDaySeconds : s;
}

// A time of day written as a date-time value (the general text of a time).
void WriteTimeValue(GridModel& g, int col, int row, int seconds) {
    g.SetDateTime(col, row, static_cast<double>(WrapSeconds(seconds)) / kDaySeconds);
}

inline int RunNumber(const GridModel& g, int col, int row) {
    const double v = g.Value(col, row);
    if (!std::isfinite(v) || std::fabs(v) > 2e9) return 0;
    return static_cast<int>(std::lrint(v));
}

bool ParseUInt(const QString& s, int* out) {
    if (s.isEmpty() || s.size() > 4) return false;
    int v = 0;
    for (QChar ch : s) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
        v = v * 10 + (ch.unicode() - '0');
    }
    *out = v;
    return true;
}

void Mark(GridModel& g, int col, int row, std::uint32_t colour) { g.SetBackColour(col, row, colour); }

}  // namespace

// ---- one row per second ------------------------------------------------------

int TimeTextSeconds(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int idx = -1;
    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i].contains(QLatin1Char(':'))) {
            idx = i;
            break;
        }
    }
    if (idx < 0) return -1;
    const QStringList hms = parts[idx].split(QLatin1Char(':'));
    if (hms.size() < 2 || hms.size() > 3) return -1;
    int h = 0, m = 0, s = 0;
    if (!ParseUInt(hms[0], &h) || !ParseUInt(hms[1], &m)) return -1;
    if (hms.size() == 3 && !ParseUInt(hms[2], &s)) return -1;
    if (idx + 1 < parts.size()) {
        const QString half = parts[idx + 1].toUpper();
        if (idx + 2 < parts.size() || (half != QLatin1String("AM") && half != QLatin1String("PM")))
            return -1;
        if (h < 1 || h > 12) return -1;
        h = h % 12 + (half == QLatin1String("PM") ? 12 : 0);
    }
    if (h > 23 || m > 59 || s > 59) return -1;
    return h * 3600 + m * 60 + s;
}

namespace {

// A time cell as the pass reads it: empty, the no-time mark, or the seconds
// of the day its text shows (-1 when it shows none). A loaded time is read
// from the date-time the cell keeps, any other from its text.
struct TimeCell {
    bool empty = false;
    bool noTime = false;
    int seconds = -1;
};

TimeCell ReadTime(const GridModel& g, int col, int row) {
    double days = 0;
    if (g.DateTimeValue(col, row, &days)) {
        // Its text is Grid::GeneralDateTimeText: a time alone, a date and a
        // time, or (a whole day) a date alone, which holds no time.
        const int secs = RecordCodec::DaysToSecondsOfDay(days);
        return {false, false, std::trunc(days) != 0 && secs == 0 ? -1 : secs};
    }
    const QString text = g.Text(col, row);
    return {text.isEmpty(), text == QLatin1String(kNoTimeText), TimeTextSeconds(text)};
}

// A sort key of one cell: a value, or (class 1) a text that does not read
// as one.
struct SortKey {
    int cls = 0;
    double value = 0;
    QString text;
};

SortKey NumberKey(const GridModel& g, int col, int row) {
    SortKey k;
    // A numeric cell's text is a number text: the number it shows.
    if (g.HasNumber(col, row)) {
        k.value = g.ShownValue(col, row);
        return k;
    }
    const QString t = g.Text(col, row);
    if (!Grid::IsNumberText(t, &k.value)) {
        k.cls = 1;
        k.text = t;
    }
    return k;
}

SortKey TextKey(const QString& text) { return SortKey{1, 0, text}; }

int CompareSortKeys(const SortKey& a, const SortKey& b) {
    if (a.cls != b.cls) return a.cls < b.cls ? -1 : 1;
    if (a.cls == 0) return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    return Grid::CompareKeyTexts(a.text, b.text);
}

// The sort keys of a row in the order of the cells alone: the GPS and
// OBD-II grids' date, time of day and run; the GPS+OBD grid's run, node and
// time, its times of day dated by `days` (counted over the rows in their
// present order).
std::array<SortKey, 3> CellKeys(const GridModel& g, PointGrid kind, const SecondsColumns& c, int r,
                                PointText::MidnightCounter& days) {
    std::array<SortKey, 3> k;
    const int seconds = ReadTime(g, c.time, r).seconds;
    const SortKey time = seconds >= 0 ? SortKey{0, double(seconds), {}} : TextKey(g.Text(c.time, r));
    if (kind == PointGrid::GpsObd) {
        k[0] = NumberKey(g, c.run, r);
        k[1] = NumberKey(g, c.node, r);
        k[2] = time;
        if (seconds >= 0) k[2].value += double(days.DaysAfterFirst(seconds)) * kDaySeconds;
    } else {
        double day = 0;
        k[0] = PointsToRuns::CellDate(g, c.date, r, day) ? SortKey{0, day, {}} : TextKey(g.Text(c.date, r));
        k[1] = time;
        k[2] = NumberKey(g, c.run, r);
    }
    return k;
}

// Sorts `rows` (grid row numbers) stably by their CellKeys.
void SortByCellKeys(const GridModel& g, PointGrid kind, const SecondsColumns& c, std::vector<int>& rows) {
    std::vector<std::array<SortKey, 3>> keys;
    keys.reserve(rows.size());
    PointText::MidnightCounter days;
    for (int r : rows) keys.push_back(CellKeys(g, kind, c, r, days));
    std::vector<std::size_t> at(rows.size());
    std::iota(at.begin(), at.end(), std::size_t{0});
    std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t i = 0; i < 3; ++i)
            if (const int cmp = CompareSortKeys(keys[a][i], keys[b][i])) return cmp < 0;
        return false;
    });
    std::vector<int> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : at) sorted.push_back(rows[i]);
    rows.swap(sorted);
}

// Leaves the grid holding the rows `order` names, in that order; every other
// row goes. Rows already in order stay where they are: a grid whose order
// only loses rows has those rows taken out, and one that neither moves nor
// loses a row is not touched.
void KeepRowsInOrder(GridModel& g, const std::vector<int>& order) {
    const int rows = g.MaxRows();
    if (std::is_sorted(order.begin(), order.end())) {
        if (static_cast<int>(order.size()) == rows) return;
        // From the bottom up, so the row numbers above stay good.
        std::size_t k = order.size();
        for (int r = rows; r >= 1; --r) {
            if (k > 0 && order[k - 1] == r) {
                --k;
                continue;
            }
            g.RemoveRow(r);
        }
        return;
    }
    // A new order of every row, those that go last, then the grid cut short.
    std::vector<int> all = order;
    std::vector<char> kept(static_cast<std::size_t>(rows) + 1, 0);
    for (int r : order) kept[static_cast<std::size_t>(r)] = 1;
    for (int r = 1; r <= rows; ++r)
        if (!kept[static_cast<std::size_t>(r)]) all.push_back(r);
    g.Reorder(all);
    g.SetMaxRows(static_cast<int>(order.size()));
}

// ---- the order of the rows -----------------------------------------------
// A run is a stretch of rows of one run number in the order the points came
// in (a row marked as a run's start begins a stretch too); two stretches of
// one number are two runs, never merged. In each stretch the wrong clock
// readings are found by the points logged around them (ClockReadings) and
// taken out; the other points go in time order, where two on one second
// keep the one whose neighbours in the source agree with its time first (the
// one-row-per-second pass keeps the first of a second). Where two points
// that follow lie more than an hour apart, the run ends and what follows is
// a run of its own, marked as a run's start. Runs follow each other by
// their median time, which one wrong point cannot move.

using ClockReadings::kMaxStep;

// Where a row lies in time, in seconds: its date and time of day. False when
// either does not read (or the time is the no-time mark).
bool RowSeconds(const GridModel& g, const SecondsColumns& c, int row, long long& at) {
    double day = 0;
    if (!PointsToRuns::CellDate(g, c.date, row, day)) return false;
    const TimeCell t = ReadTime(g, c.time, row);
    if (t.noTime || t.seconds < 0) return false;
    at = std::llround(day) * kDaySeconds + t.seconds;
    return true;
}

// A row's run number as the stretches go by it: the number, or the text of
// a cell that holds no number. Rows of one run have equal ones.
struct RunOf {
    bool number = false;
    double value = 0;
    QString text;
    bool operator==(const RunOf&) const = default;
};

RunOf ReadRun(const GridModel& g, int col, int row) {
    RunOf run;
    run.number = g.HasNumber(col, row);
    if (run.number) run.value = g.Value(col, row);
    else run.text = g.Text(col, row);
    return run;
}

// Where a row lies in time: the GPS and OBD-II grids read their Date and
// Time cells; the GPS+OBD grid's times of day are given their days over the
// rows in their present order, the source's, with its wrong clock readings
// found first so that none moves another point to another day.
class RowTimes {
public:
    RowTimes(const GridModel& g, PointGrid kind, const SecondsColumns& c) : g_(g), c_(c) {
        if (kind != PointGrid::GpsObd) return;
        const int rows = g.MaxRows();
        std::vector<ClockReadings::TimeOfDayPoint> points(static_cast<std::size_t>(rows));
        int stretch = 0;
        RunOf run;
        for (int r = 1; r <= rows; ++r) {
            RunOf here = ReadRun(g, c.run, r);
            if (r > 1 && (!(here == run) || g.RowMark(r))) ++stretch;
            run = std::move(here);
            const TimeCell t = ReadTime(g, c.time, r);
            points[std::size_t(r - 1)] = {stretch, t.noTime ? -1 : t.seconds};
        }
        const ClockReadings::Days days = ClockReadings::DaysOfTimesOfDay(points);
        combined_.assign(static_cast<std::size_t>(rows), kUntimed);
        for (std::size_t i = 0; i < points.size(); ++i)
            if (points[i].seconds >= 0) combined_[i] = days.days[i] * kDaySeconds + points[i].seconds;
    }
    // False for a row that does not read as a point in time.
    bool At(int row, long long& at) const {
        if (combined_.empty()) return RowSeconds(g_, c_, row, at);
        at = combined_[std::size_t(row - 1)];
        return at != kUntimed;
    }

private:
    static constexpr long long kUntimed = std::numeric_limits<long long>::min();
    const GridModel& g_;
    const SecondsColumns& c_;
    std::vector<long long> combined_;  // GPS+OBD grid: the seconds of each row
};

// Whether the rows stand in that order already with nothing to take out:
// every row has a time, each stretch's points follow in time with no step
// longer than kMaxStep, and the stretches' medians do not go back. Reads the
// grid and keeps nothing.
bool InRunOrder(const GridModel& g, const SecondsColumns& c, const RowTimes& times) {
    const int rows = g.MaxRows();
    long long lastMedian = std::numeric_limits<long long>::min();
    auto medianInOrder = [&](int first, int last) {
        long long median = 0;
        if (!times.At(first + (last - first) / 2, median) || median < lastMedian) return false;
        lastMedian = median;
        return true;
    };
    int first = 1;
    long long previous = 0;
    RunOf run;
    for (int r = 1; r <= rows; ++r) {
        long long at = 0;
        if (!times.At(r, at)) return false;
        RunOf here = ReadRun(g, c.run, r);
        if (r > 1 && (!(here == run) || g.RowMark(r))) {
            if (!medianInOrder(first, r - 1)) return false;
            first = r;
        } else if (r > 1 && (at < previous || at - previous > kMaxStep)) {
            return false;
        }
        run = std::move(here);
        previous = at;
    }
    return medianInOrder(first, rows);
}

LeftOutPoints SortRows(GridModel& g, PointGrid kind, const SecondsColumns& c) {
    LeftOutPoints out;
    const RowTimes times(g, kind, c);
    if (InRunOrder(g, c, times)) return out;
    const int rows = g.MaxRows();
    struct Point {
        long long at;
        int row;
        int logged;  // its place among its stretch's points kept, in the source's order
    };
    struct Run {
        long long median;
        std::size_t first, count;  // its rows in `kept`
    };
    std::vector<int> kept;      // the rows that stay, run by run in time order
    std::vector<int> untimed;   // rows whose date or time does not read
    std::vector<int> noTime;    // rows marked as having no time, in the source's order
    std::vector<Run> runs;
    std::vector<Point> points;
    std::vector<long long> seconds;  // the stretch's points' times, in the source's order
    // Per point, the rows marked as having no time that follow it in the
    // source before the next point (in `noTime`): they stay with it, for the
    // one-row-per-second pass.
    std::vector<int> untimedFirst, untimedCount;
    std::vector<int> starts;  // the first row of each run
    kept.reserve(static_cast<std::size_t>(rows));
    for (int first = 1; first <= rows;) {
        const RunOf run = ReadRun(g, c.run, first);
        int last = first;
        while (last < rows && !g.RowMark(last + 1) && ReadRun(g, c.run, last + 1) == run) ++last;
        points.clear();
        seconds.clear();
        noTime.clear();
        untimedFirst.clear();
        untimedCount.clear();
        int leading = 0;  // rows of `noTime` before the stretch's first point
        for (int r = first; r <= last; ++r) {
            long long at = 0;
            if (times.At(r, at)) {
                points.push_back({at, r, 0});
                seconds.push_back(at);
                untimedFirst.push_back(static_cast<int>(noTime.size()));
                untimedCount.push_back(0);
            } else if (ReadTime(g, c.time, r).noTime) {
                noTime.push_back(r);
                if (points.empty()) ++leading;
                else ++untimedCount.back();
            } else {
                untimed.push_back(r);
            }
        }
        first = last + 1;
        if (points.empty()) {
            // A run without a timed point: after the others.
            if (noTime.empty()) continue;
            starts.push_back(noTime.front());
            runs.push_back({std::numeric_limits<long long>::max(), kept.size(), noTime.size()});
            kept.insert(kept.end(), noTime.begin(), noTime.end());
            continue;
        }
        const std::vector<char> wrong = ClockReadings::WrongReadings(seconds, ClockReadings::Clock::Dated);
        std::size_t k = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (wrong[i]) {
                out.wrongClock.Add(RunNumber(g, c.run, points[i].row));
                // Its rows without a time go with the point before it (they
                // follow that point's own in `noTime`).
                if (k > 0) untimedCount[k - 1] += untimedCount[i];
                else leading += untimedCount[i];
                continue;
            }
            points[k] = points[i];
            points[k].logged = static_cast<int>(k);
            seconds[k] = seconds[i];
            untimedFirst[k] = untimedFirst[i];
            untimedCount[k++] = untimedCount[i];
        }
        points.resize(k);
        seconds.resize(k);
        // The rows without a time that came before the first point stay
        // before it (the pass counts their times back from it).
        const int firstLogged = points.front().row;
        std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.at < b.at; });
        // Of points on one second, one whose neighbours in the source agree
        // with its time comes first (the earlier in the source when more do).
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (points[i].at != points[i - 1].at) continue;
            const auto from = points.begin() + static_cast<std::ptrdiff_t>(i - 1);
            auto to = from + 2;
            while (to != points.end() && to->at == from->at) ++to;
            std::stable_partition(from, to, [&](const Point& p) {
                return ClockReadings::NeighboursAgree(seconds, static_cast<std::size_t>(p.logged),
                                                      ClockReadings::Clock::Dated);
            });
            i = static_cast<std::size_t>(to - points.begin());
        }
        // Cut into runs where the points lie more than an hour apart.
        std::size_t runPoints = 0;  // the points of the run being cut, in `points`
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point& p = points[i];
            const bool runStarts = i == 0 || p.at - points[i - 1].at > kMaxStep;
            if (runStarts) {
                if (i > 0) runs.back().median = points[runPoints + (i - 1 - runPoints) / 2].at;
                runPoints = i;
                runs.push_back({0, kept.size(), 0});
            }
            std::size_t added = 0;
            if (p.row == firstLogged && leading > 0) {
                kept.insert(kept.end(), noTime.begin(), noTime.begin() + leading);
                added = static_cast<std::size_t>(leading);
            }
            if (runStarts) starts.push_back(added > 0 ? noTime.front() : p.row);
            kept.push_back(p.row);
            const int trailing = untimedCount[std::size_t(p.logged)];
            if (trailing > 0) {
                const auto from = noTime.begin() + untimedFirst[std::size_t(p.logged)];
                kept.insert(kept.end(), from, from + trailing);
            }
            runs.back().count += 1 + added + static_cast<std::size_t>(trailing);
        }
        runs.back().median = points[runPoints + (points.size() - 1 - runPoints) / 2].at;
    }
    // Each run's first row is marked as a run's start, and no other row.
    if (g.HasRowMarks())
        for (int r = 1; r <= rows; ++r) g.SetRowMark(r, false);
    for (int r : starts) g.SetRowMark(r, true);
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.median < b.median; });
    std::vector<int> order;
    order.reserve(kept.size() + untimed.size());
    for (const Run& r : runs)
        order.insert(order.end(), kept.begin() + static_cast<std::ptrdiff_t>(r.first),
                     kept.begin() + static_cast<std::ptrdiff_t>(r.first + r.count));
    // Rows whose date or time does not read come last, by their cells.
    SortByCellKeys(g, kind, c, untimed);
    order.insert(order.end(), untimed.begin(), untimed.end());
    KeepRowsInOrder(g, order);
    return out;
}

}  // namespace

LeftOutPoints SortPoints(GridModel& g, PointGrid kind) {
    if (g.MaxRows() < 2) return {};
    return SortRows(g, kind, ColumnsFor(kind));
}

std::vector<int> RewriteOrder(const GridModel& g, PointGrid kind) {
    // Runs of one number side by side exist only where a row is marked as
    // a run's start.
    if (!g.HasRowMarks()) return {};
    const SecondsColumns c = ColumnsFor(kind);
    const int rows = g.MaxRows();
    struct Span {
        int first, last, number;
    };
    std::vector<Span> runs;
    for (int r = 1; r <= rows; ++r) {
        if (StartsRun(g, kind, r)) runs.push_back({r, r, RunNumber(g, c.run, r)});
        else runs.back().last = r;
    }
    // A file of times of day is given its days again over the file's order,
    // a day added where the time goes back by more than twelve hours: a run
    // may go before another only where the time goes back by no more than
    // that (and on by less than a day).
    std::optional<RowTimes> times;
    if (kind == PointGrid::GpsObd) times.emplace(g, kind, c);
    auto readsOn = [&](int from, int to) {
        if (!times) return true;
        long long a = 0, b = 0;
        if (!times->At(from, a) || !times->At(to, b)) return false;
        return b - a >= -kDaySeconds / 2 && b - a < kDaySeconds;
    };
    std::vector<std::size_t> sequence;  // the runs in the order they are written
    sequence.reserve(runs.size());
    std::vector<char> written(runs.size(), 0);
    bool moved = false;
    auto write = [&](std::size_t i) {
        sequence.push_back(i);
        written[i] = 1;
    };
    // Whether run `middle` may go between runs `before` and `after` of one
    // number (and stands apart from the runs written beside it).
    auto between = [&](std::size_t before, std::size_t middle, std::size_t after) {
        return runs[middle].number != runs[after].number && readsOn(runs[before].last, runs[middle].first) &&
               readsOn(runs[middle].last, runs[after].first);
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (written[i]) continue;
        if (!sequence.empty() && runs[sequence.back()].number == runs[i].number) {
            const std::size_t last = sequence.back();
            bool apart = false;
            // The next run of another number goes between them, when the
            // run after it in the grid reads on from run i as well...
            for (std::size_t j = i + 1; j < runs.size() && !apart; ++j) {
                if (written[j] || !between(last, j, i)) continue;
                std::size_t after = i + 1;  // the run then written after run i
                while (after < runs.size() && (written[after] || after == j)) ++after;
                if (after < runs.size() && !readsOn(runs[i].last, runs[after].first)) continue;
                write(j);
                apart = true;
            }
            // ... or else the run of another number written before them
            // goes after the first of them.
            const std::size_t n = sequence.size();
            if (!apart && n >= 2 && between(last, sequence[n - 2], i) &&
                (n < 3 || (runs[sequence[n - 3]].number != runs[last].number &&
                           readsOn(runs[sequence[n - 3]].last, runs[last].first)))) {
                std::swap(sequence[n - 2], sequence[n - 1]);
                apart = true;
            }
            moved = moved || apart;
        }
        write(i);
    }
    if (!moved) return {};
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(rows));
    for (std::size_t i : sequence)
        for (int r = runs[i].first; r <= runs[i].last; ++r) order.push_back(r);
    return order;
}

namespace {

constexpr long long kMaxRunRows = 32767;  // the most seconds a run file holds

// Where a row lies in time: its time of day, and (GPS and OBD-II grids) the
// day of its Date cell when that reads as a date.
struct Moment {
    int seconds = -1;  // of the day; -1: no time
    bool dated = false;
    long long day = 0;
};

Moment RowMoment(const GridModel& g, const SecondsColumns& c, int row, const TimeCell& time) {
    Moment m;
    m.seconds = time.seconds;
    double day = 0;
    if (c.date && PointsToRuns::CellDate(g, c.date, row, day)) {
        m.dated = true;
        m.day = std::llround(day);
    }
    return m;
}

// Seconds from `from` to `to`. Both dated: by date and time. Otherwise by
// the time of day, a time more than twelve hours before the other taken as
// the next day's (PointText::CrossesMidnight, as the loaders date a source's
// times of day).
long long SecondsBetween(const Moment& from, const Moment& to) {
    if (from.dated && to.dated)
        return (to.day - from.day) * kDaySeconds + (to.seconds - from.seconds);
    long long diff = to.seconds - from.seconds;
    if (PointText::CrossesMidnight(from.seconds, to.seconds)) diff += kDaySeconds;
    return diff;
}

// Writes the date `seconds` after a moment as a Date cell shows it,
// "mm/dd/yyyy" (empty outside the calendar).
void WriteDateAfter(GridModel& g, int col, int row, const Moment& m, int seconds) {
    const long long total = m.day * kDaySeconds + m.seconds + seconds;
    long long day = total / kDaySeconds;
    if (total % kDaySeconds < 0) --day;
    const QDate d = RecordCodec::DaysToDate(static_cast<double>(day));
    if (!d.isValid())
        g.SetText(col, row, QString());
    else if (day == 0)  // a date-time of day 0 shows as a time
        g.SetText(col, row, QString::asprintf("%02d/%02d/%04d", d.month(), d.day(), d.year()));
    else
        g.SetDateTime(col, row, static_cast<double>(day));
}

// Writes what a cell holds into another cell of its column.
void CopyCell(GridModel& g, int col, int from, int to) {
    double days = 0;
    if (g.HasNumber(col, from))
        g.SetNumber(col, to, g.Value(col, from));
    else if (g.DateTimeValue(col, from, &days))
        g.SetDateTime(col, to, days);
    else
        g.SetText(col, to, g.Text(col, from));
}

}  // namespace

SecondsResult FillMissingSeconds(GridModel& g, PointGrid kind) {
    const SecondsColumns c = ColumnsFor(kind);
    SecondsResult result;
    long long inserted = 0;  // rows inserted so far, at most kMaxInsertedRows
    const bool ownsRedraw = kind != PointGrid::GpsObd;
    const bool redrawBefore = g.Redraw();
    if (ownsRedraw) g.SetRedraw(false);
    g.SetCol(c.time);
    g.SetRow(1);

    int lastRemoval = 0;  // row of the last removal of a repeated or untimed point
    auto finish = [&] {
        if (lastRemoval > 0 && ownsRedraw) {
            g.SetRow(std::max(1, std::min(lastRemoval, g.MaxRows())));
            g.SetCol(c.time);
            g.MakeCurrentCellActive();
            g.SetEditMode(true);
        }
        g.SetCol(c.time);
        if (ownsRedraw) g.SetRedraw(redrawBefore);
    };
    // The rows of the run around the row being checked, kept up to date as
    // rows go in and out: a gap is filled only while the run stays within
    // what a run file holds. Each run's rows are counted once.
    struct {
        int first = 1, last = 0;
    } stretch;
    auto runRows = [&](int row) -> long long {
        if (row < stretch.first || row > stretch.last) {
            const int run = RunNumber(g, c.run, row);
            stretch.first = stretch.last = row;
            while (stretch.first > 1 && !g.RowMark(stretch.first) &&
                   RunNumber(g, c.run, stretch.first - 1) == run)
                --stretch.first;
            const int rows = g.MaxRows();
            while (stretch.last < rows && !g.RowMark(stretch.last + 1) &&
                   RunNumber(g, c.run, stretch.last + 1) == run)
                ++stretch.last;
        }
        return stretch.last - stretch.first + 1;
    };
    // A point left out: a repeated second, or a point without a time inside
    // its run. No run starts at such a row.
    auto leaveOut = [&](int row, LeftOutPoints::Reason& why) {
        why.Add(RunNumber(g, c.run, row));
        g.RemoveRow(row);
        lastRemoval = row;
        if (row < stretch.first) {
            --stretch.first;
            --stretch.last;
        } else if (row <= stretch.last) {
            --stretch.last;
        }
    };

    int rows = g.MaxRows();
    // Leading points without a time count back from the first timed point.
    int first = 1;
    while (first <= rows && ReadTime(g, c.time, first).noTime) ++first;
    const int t0 = first <= rows ? ReadTime(g, c.time, first).seconds : -1;
    if (t0 < 0) {  // no timed point to count back from: the grid stays as it is
        finish();
        return result;
    }
    for (int k = 1; k < first; ++k) WriteTimeValue(g, c.time, first - k, t0 - k);

    Moment ref = RowMoment(g, c, first, ReadTime(g, c.time, first));  // the last point accepted
    bool haveRef = true;
    int currentRun = 1;  // starts at 1, not at the first row's run
    int r = first;       // the row last accepted; the pass checks the one below
    for (;;) {
        rows = g.MaxRows();
        const int next = r + 1;
        if (next > rows) break;
        const TimeCell time = ReadTime(g, c.time, next);
        if (time.empty) break;
        const int run = RunNumber(g, c.run, next);
        if (run != currentRun || g.RowMark(next)) {
            // The first row of a run sets the reference; nothing is inserted
            // or removed across the start of a run.
            currentRun = run;
            if (time.noTime) {
                // A run that starts without times counts back from its first
                // timed point, as the grid's leading points do.
                int q = next;
                while (q <= rows && ReadTime(g, c.time, q).noTime && (q == next || !StartsRun(g, kind, q))) ++q;
                const TimeCell timed = q <= rows ? ReadTime(g, c.time, q) : TimeCell{};
                const int tq = (q <= rows && !StartsRun(g, kind, q)) ? timed.seconds : -1;
                if (tq >= 0) {
                    for (int k = 1; k <= q - next; ++k) WriteTimeValue(g, c.time, q - k, tq - k);
                    ref = RowMoment(g, c, q, timed);
                    haveRef = true;
                    r = q;
                } else {
                    haveRef = false;  // no timed point in this run: its rows stay
                    r = q - 1;
                }
                continue;
            }
            const Moment m = RowMoment(g, c, next, time);
            haveRef = m.seconds >= 0;
            if (haveRef) ref = m;
            r = next;
            continue;
        }
        if (time.noTime) {  // a point without a time inside a run
            leaveOut(next, result.leftOut.noTime);
            continue;
        }
        const Moment at = RowMoment(g, c, next, time);
        if (at.seconds < 0 || !haveRef) {
            // A time that cannot be read stays and keeps the reference; a
            // readable one after such rows becomes the reference.
            if (at.seconds >= 0) {
                ref = at;
                haveRef = true;
            }
            r = next;
            continue;
        }
        const long long diff = SecondsBetween(ref, at);
        if (diff == 1) {
            ref = at;
            r = next;
            continue;
        }
        if (diff > ClockReadings::kMaxStep || diff < -ClockReadings::kMaxStep) {
            // More than an hour away: the run ends, and this point begins a
            // run of its own. It stays.
            g.SetRowMark(next, true);
            stretch.first = 1;
            stretch.last = 0;  // counted again, from its new start
            continue;
        }
        const long long m = diff - 1;  // seconds missing between the reference and the point
        if (m == -1) {  // the same second again
            leaveOut(next, result.leftOut.repeatedSecond);
            continue;
        }
        if (m < -1) {  // an earlier point stays; the reference stays
            r = next;
            continue;
        }
        if (runRows(next) + m > kMaxRunRows || inserted + m > kMaxInsertedRows) {
            // Filling the gap would make the run longer than a run file
            // holds, or the grid grow past what the pass may add: the gap
            // stays, marked by its row below, and the point goes on from its
            // own time. No logged point goes for it.
            result.unfilledSeconds += m;
            result.rowsAfterUnfilledGaps.push_back(next);
            ref = at;
            r = next;
            continue;
        }
        // m missing seconds: rows inserted above the point, -1 in every value.
        const int missing = static_cast<int>(m);
        g.InsertRows(next, missing);
        const int below = next + missing;  // the point, moved down
        const bool dateFromRef = c.date && ref.dated && at.dated;
        for (int k = 1; k <= missing; ++k) {
            const int row = next + k - 1;
            WriteTimeValue(g, c.time, row, ref.seconds + k);
            g.SetNumber(c.run, row, currentRun);
            CopyCell(g, c.node, below, row);
            if (c.date) {
                if (dateFromRef) WriteDateAfter(g, c.date, row, ref, k);
                else CopyCell(g, c.date, below, row);
            }
            if (c.dir) CopyCell(g, c.dir, below, row);
            for (int col : c.values) g.SetNumber(col, row, -1);
        }
        inserted += missing;
        stretch.last += missing;
        ref = at;
        r = below;  // the point now lies one second after the last inserted row
    }
    result.insertedRows = inserted;
    finish();
    return result;
}

void MarkUnfilledGaps(GridModel& g, PointGrid kind, const SecondsResult& result, RepairState& st) {
    const int col = ColumnsFor(kind).time;
    for (int row : result.rowsAfterUnfilledGaps)
        if (row >= 1 && row <= g.MaxRows()) Mark(g, col, row, kLightRed);
    st.UnfilledSeconds = result.unfilledSeconds;
    if (st.UnfilledSeconds > 0) st.OkColour = kLightRed;
}

QString UnfilledGapsText(long long seconds) {
    if (seconds <= 0) return {};
    return QStringLiteral("Gaps of %1 seconds in all were left unfilled: a run holds at most "
                          "32767 seconds, and at most %2 rows are added to fill gaps. The point "
                          "after each such gap is marked in the Time column; its run goes on "
                          "without those seconds.")
        .arg(seconds)
        .arg(kMaxInsertedRows);
}

namespace {

// `run` into an ascending list of runs, each once.
void AddRun(std::vector<long long>& runs, long long run) {
    const auto at = std::lower_bound(runs.begin(), runs.end(), run);
    if (at == runs.end() || *at != run) runs.insert(at, run);
}

}  // namespace

void LeftOutPoints::Reason::Add(long long run) {
    ++count;
    AddRun(runs, run);
}

void LeftOutPoints::Add(const LeftOutPoints& other) {
    for (auto [mine, theirs] : {std::pair{&wrongClock, &other.wrongClock},
                                std::pair{&repeatedSecond, &other.repeatedSecond},
                                std::pair{&noTime, &other.noTime}}) {
        mine->count += theirs->count;
        for (long long run : theirs->runs) AddRun(mine->runs, run);
    }
}

namespace {

// "(run 3)", "(runs 3 and 7)", "(runs 1, 3 and 7)"; a long list names its
// first ten runs and counts the others.
QString RunsText(const std::vector<long long>& runs) {
    constexpr std::size_t kNamed = 10;
    QStringList names;
    for (std::size_t i = 0; i < runs.size() && i < kNamed; ++i) names << QString::number(runs[i]);
    QString list;
    if (runs.size() > kNamed) {
        list = names.join(QStringLiteral(", ")) +
               QStringLiteral(" and %1 more").arg(runs.size() - kNamed);
    } else if (names.size() > 1) {
        list = names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
               names.back();
    } else {
        list = names.value(0);
    }
    return (runs.size() == 1 ? QStringLiteral("(run %1)") : QStringLiteral("(runs %1)")).arg(list);
}

QString ReasonText(const LeftOutPoints::Reason& why, const char* one, const char* many) {
    if (why.count == 0) return {};
    const QString text = why.count == 1 ? QString::fromLatin1(one)
                                        : QString::fromLatin1(many).arg(why.count);
    return text + QLatin1Char(' ') + RunsText(why.runs) + QLatin1Char('.');
}

}  // namespace

QString LeftOutText(const LeftOutPoints& leftOut) {
    QStringList lines;
    for (const QString& line :
         {ReasonText(leftOut.wrongClock,
                     "1 point was left out as a wrong clock reading: its time lies more than an hour "
                     "from the points logged before and after it",
                     "%1 points were left out as wrong clock readings: their times lie more than an "
                     "hour from the points logged before and after them"),
          ReasonText(leftOut.repeatedSecond,
                     "1 point was left out as a repeated second: another point of its run was "
                     "logged in the same second",
                     "%1 points were left out as repeated seconds: another point of their run was "
                     "logged in the same second"),
          ReasonText(leftOut.noTime, "1 point was left out: it carries no time inside its run",
                     "%1 points were left out: they carry no time inside their run")})
        if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}

QString PreparedRowsText(const SecondsResult& result) {
    QStringList parts;
    for (const QString& part : {LeftOutText(result.leftOut), UnfilledGapsText(result.unfilledSeconds)})
        if (!part.isEmpty()) parts << part;
    return parts.join(QStringLiteral("\n\n"));
}

bool StartsRun(const GridModel& g, PointGrid kind, int row) {
    // The Run column is the first in every grid.
    static_assert(C::Gps::kRun == C::Obd::kRun && C::Gps::kRun == C::GpsObd::kRun);
    (void)kind;
    const int col = C::Gps::kRun;
    return row <= 1 || g.RowMark(row) || RunNumber(g, col, row) != RunNumber(g, col, row - 1);
}

// ---- run bands and marking ---------------------------------------------------

bool IsSentinel(const GridModel& g, int col, int row) {
    // A number cell the user emptied holds no value either.
    const bool number = g.HasNumber(col, row);
    if (!number && g.ColKind(col) != Grid::CellKind::Text) return true;
    if (number && g.Value(col, row) >= 0) return false;  // shows no minus
    return g.ShownValue(col, row) == -1.0;  // the number the cell's text starts with
}

void MarkEditedCell(GridModel& g, PointGrid kind, int col, int row) {
    const bool speed = kind == PointGrid::GpsObd
                           ? (col == C::GpsObd::kObdSpeed || col == C::GpsObd::kGpsSpeed)
                           : col == SpeedCol(kind);
    if (speed && row >= 1 && row <= g.MaxRows() && IsSentinel(g, col, row)) Mark(g, col, row, kLightRed);
}

namespace {

void ColourBands(GridModel& g, int runCol) {
    const int rows = g.MaxRows();
    if (rows < 1) return;
    const int cols = g.MaxCols();
    std::uint32_t colour = kLightYellow;
    int bandStart = 1;
    long long prev = std::llrint(g.ShownValue(runCol, 1));
    for (int r = 2; r <= rows; ++r) {
        const long long run = std::llrint(g.ShownValue(runCol, r));
        if (run != prev || g.RowMark(r)) {  // another run, or one of the same number
            g.SetBlockBackColour(1, bandStart, cols, r - 1, colour);
            colour = ToggleRunColour(colour);
            prev = run;
            bandStart = r;
        }
    }
    g.SetBlockBackColour(1, bandStart, cols, rows, colour);
}

bool AnyRow(const GridModel& g, int col, bool (*qualifies)(const GridModel&, int, int)) {
    const int rows = g.MaxRows();
    for (int r = 1; r <= rows; ++r)
        if (qualifies(g, col, r)) return true;
    return false;
}

bool IsNoFix(const GridModel& g, int col, int row) {
    return g.ShownValue(col, row) == 0.0;
}

// A missing speed in rows from..to of the columns that become distance.
bool AnyMissingSpeedIn(const GridModel& g, PointGrid kind, int from, int to) {
    to = std::min(to, g.MaxRows());
    for (int r = std::max(1, from); r <= to; ++r) {
        if (kind == PointGrid::GpsObd) {
            if (IsSentinel(g, C::GpsObd::kObdSpeed, r) || IsSentinel(g, C::GpsObd::kGpsSpeed, r))
                return true;
        } else if (IsSentinel(g, SpeedCol(kind), r)) {
            return true;
        }
    }
    return false;
}

void SetOkColour(RepairState& st, bool missing) {
    st.OkColour = missing || st.UnfilledSeconds > 0 ? kLightRed : kLightGreen;
}

}  // namespace

void ColourRunsAndHideEmptyColumns(GridModel& g, PointGrid kind, RepairState& st) {
    if (kind == PointGrid::GpsObd) {
        ColourRuns(g, st);
        return;
    }
    ColourBands(g, ColumnsFor(kind).run);
    MarkMissingSpeeds(g, kind, st, true);
    // Each load decides from its own rows: a column hidden for an earlier
    // source of the same window shows again when this one has data in it.
    if (kind == PointGrid::Obd) {
        g.SetColHidden(C::Obd::kDelayNo, !HasDelayNumbers(g, kind));
        g.SetColHidden(C::Obd::kDir, !HasDirections(g));
        return;
    }
    g.SetColHidden(C::Gps::kDelayNo, !HasDelayNumbers(g, kind));
    g.SetColHidden(C::Gps::kDir, !HasDirections(g));
    g.SetColHidden(C::Gps::kHeading, !HasHeadings(g));
    g.SetColHidden(C::Gps::kHdop, !HasHdop(g));
    g.SetColHidden(C::Gps::kSatsUsed, !HasSatellites(g));
}

void ColourRuns(GridModel& g, RepairState& st) {
    ColourBands(g, C::GpsObd::kRun);
    MarkMissingSpeeds(g, PointGrid::GpsObd, st, false);
}

SecondsResult PrepareLoadedGrid(GridModel& g, PointGrid kind, RepairState& st) {
    const LeftOutPoints sorted = SortPoints(g, kind);
    SecondsResult seconds = FillMissingSeconds(g, kind);
    seconds.leftOut.Add(sorted);
    ColourRunsAndHideEmptyColumns(g, kind, st);  // ColourRuns for the GPS+OBD grid
    MarkUnfilledGaps(g, kind, seconds, st);
    return seconds;
}

void MarkMissingSpeeds(GridModel& g, PointGrid kind, RepairState& st, bool fromStart) {
    const int rows = g.MaxRows();
    bool found = false;
    if (kind == PointGrid::GpsObd) {
        const int start = std::max(1, st.SearchStartRow);
        for (int r = start; r <= rows; ++r) {
            for (int col : {C::GpsObd::kObdSpeed, C::GpsObd::kGpsSpeed}) {
                if (IsSentinel(g, col, r)) {
                    Mark(g, col, r, kLightRed);
                    found = true;
                }
            }
        }
        // The colour speaks for the whole grid, rows above the scan included.
        SetOkColour(st, found || AnyMissingSpeedIn(g, kind, 1, start - 1));
        return;
    }
    const int col = SpeedCol(kind);
    const int start = fromStart ? 1 : std::max(1, st.SearchStartRow);
    bool stopped = false;
    for (int r = start; r <= rows; ++r) {
        if (IsSentinel(g, col, r)) {
            Mark(g, col, r, kLightRed);
            found = true;
            if (!fromStart) {
                stopped = true;
                break;
            }
        }
    }
    if (!stopped) st.EndReached = true;
    SetOkColour(st, found || AnyMissingSpeedIn(g, kind, 1, start - 1));
}

void MarkNoFixRows(GridModel& g, PointGrid kind, RepairState& st) {
    const int col = QualityCol(kind);
    if (col == 0) return;
    const int rows = g.MaxRows();
    for (int r = std::max(1, st.SearchStartRow); r <= rows; ++r)
        if (IsNoFix(g, col, r)) Mark(g, col, r, kLightRed);
}

bool AnyMissingSpeed(const GridModel& g, PointGrid kind) {
    return AnyMissingSpeedIn(g, kind, 1, g.MaxRows());
}

void SetOkColourFromGrid(const GridModel& g, PointGrid kind, RepairState& st) {
    SetOkColour(st, AnyMissingSpeed(g, kind));
}

bool HasDelayNumbers(const GridModel& g, PointGrid kind) {
    const int col = kind == PointGrid::Obd ? C::Obd::kDelayNo : C::Gps::kDelayNo;
    return AnyRow(g, col, [](const GridModel& grid, int c, int r) {
        const QString t = grid.Text(c, r);
        // A text that is no whole number counts as -1.
        return !t.isEmpty() && modMain::CanCInt(t) && modMain::SafeCInt(t) >= 0;
    });
}

bool HasDirections(const GridModel& g) {
    return AnyRow(g, C::Gps::kDir, [](const GridModel& grid, int c, int r) {
        const QString t = grid.Text(c, r);
        return t == QLatin1String("SB") || t == QLatin1String("NB") || t == QLatin1String("WB") ||
               t == QLatin1String("EB");
    });
}

bool HasHeadings(const GridModel& g) {
    return AnyRow(g, C::Gps::kHeading, [](const GridModel& grid, int c, int r) {
        return grid.ShownValue(c, r) > 0;
    });
}

bool HasHdop(const GridModel& g) {
    return AnyRow(g, C::Gps::kHdop, [](const GridModel& grid, int c, int r) {
        const float v = static_cast<float>(grid.Value(c, r));
        return v > 0.0f && v < 51.0f;
    });
}

bool HasSatellites(const GridModel& g) {
    return AnyRow(g, C::Gps::kSatsUsed, [](const GridModel& grid, int c, int r) {
        const double v = grid.Value(c, r);
        return std::isfinite(v) && std::nearbyint(v) > 0;
    });
}

// ---- the repair buttons ------------------------------------------------------

namespace {

// Shows a hit in row r: four rows from the top, the next search from the top
// row, the cell active in edit mode, the current row left at r.
void ShowHit(GridModel& g, RepairState& st, int col, int r) {
    g.SetTopRow(r > 3 ? r - 3 : r);
    st.SearchStartRow = g.TopRow();
    g.SetRow(r);
    g.SetCol(col);
    g.MakeCurrentCellActive();
    g.SetEditMode(true);
}

// Linear fill of rows s..s+n-1 between a and b; returns n.
int FillLinear(GridModel& g, int col, int s, int n, double a, double b, bool single,
               bool colour) {
    int filled = 0;
    const float fa = static_cast<float>(a);
    const float fd = (static_cast<float>(b) - fa) / static_cast<float>(n + 1);
    const double d = (b - a) / (n + 1);
    for (int k = 1; k <= n; ++k) {
        const int row = s + k - 1;
        if (single)
            g.SetSingle(col, row, fa + static_cast<float>(k) * fd);
        else
            g.SetNumber(col, row, a + k * d);
        if (colour) Mark(g, col, row, kLightGreen);
        ++filled;
    }
    return filled;
}

int CountSentinels(const GridModel& g, int col, int s) {
    const int rows = g.MaxRows();
    int r = s;
    while (r <= rows && IsSentinel(g, col, r)) ++r;
    return r - s;
}

// The first row of the gap of missing values in `col` that row s lies in;
// s itself when the row above holds a value (or s is not missing at all).
// A search may stop inside a gap (the combined window's stops at a missing
// GPS speed or a point without a fix): the fill still spans the whole gap,
// from the last value above it.
int GapTop(const GridModel& g, int col, int s) {
    if (!IsSentinel(g, col, s)) return s;
    int top = s;
    while (top > 1 && IsSentinel(g, col, top - 1)) --top;
    return top;
}

// The value above a gap in a speed column: 0 when it is negative or the
// row above is the header.
double ValueAbove(const GridModel& g, int col, int s) {
    if (s <= 1) return 0;
    const double v = g.Value(col, s - 1);
    return v >= 0 ? v : 0;
}

// The value below a gap, likewise 0 when it is negative or past the last
// row. Both ends at 0 or more keep every filled value clear of the missing
// value -1: a fill that read as missing again would be found and filled
// again without end by Find and Fix All and the "H" key.
double ValueBelow(const GridModel& g, int col, int row) {
    if (row > g.MaxRows()) return 0;
    const double v = g.Value(col, row);
    return v >= 0 ? v : 0;
}

}  // namespace

bool FindNextMissingSpeed(GridModel& g, PointGrid kind, RepairState& st) {
    const int col = SpeedCol(kind);
    const int rows = g.MaxRows();
    int r = std::max(1, st.SearchStartRow);
    for (; r <= rows; ++r) {
        if (IsSentinel(g, col, r)) {
            ShowHit(g, st, col, r);
            return true;
        }
    }
    g.SetRow(r);
    return false;
}

namespace {

// The first row from `from` whose GPS Speed is missing or whose Quality
// reads 0, with the cell to show (GPS Speed when both); past the last row
// when there is none.
int NextGpsOrNoFix(const GridModel& g, int from, int& col) {
    const int rows = g.MaxRows();
    int r = std::max(1, from);
    for (; r <= rows; ++r) {
        if (IsSentinel(g, C::GpsObd::kGpsSpeed, r)) {
            col = C::GpsObd::kGpsSpeed;
            return r;
        }
        if (IsNoFix(g, C::GpsObd::kQuality, r)) {
            col = C::GpsObd::kQuality;
            return r;
        }
    }
    return r;
}

}  // namespace

bool FindNextMissingGpsOrNoFix(GridModel& g, RepairState& st) {
    int col = 0;
    const int r = NextGpsOrNoFix(g, st.SearchStartRow, col);
    if (r > g.MaxRows()) {
        g.SetRow(r);
        return false;
    }
    ShowHit(g, st, col, r);
    return true;
}

namespace {

// A speed the logger wrote below zero: no speed at all, but not the
// missing-value mark either.
bool NegativeSpeed(const GridModel& g, int col, int row) {
    if (row < 1 || row > g.MaxRows() || IsSentinel(g, col, row)) return false;
    return g.Value(col, row) < 0;
}

// Calculate Speed without the marking that follows it in the GPS+OBD grid:
// the whole gap of missing speeds that the current row lies in is filled
// along a straight line from the last speed above it to the first below it.
// In FixAllMode a gap longer than MaxGapRows, or one with a negative speed
// on either side, is passed over: SearchStartRow moves below it and its
// rows stay marked. Returns the cells filled.
int CalcGap(GridModel& g, PointGrid kind, RepairState& st) {
    const int col = SpeedCol(kind);
    const int rows = g.MaxRows();
    const int s = g.Row();
    if (s < 1 || s > rows) return 0;
    const int top = GapTop(g, col, s);
    const int n = CountSentinels(g, col, top);
    const int below = top + n;
    if (st.FixAllMode && n > 0 &&
        (n > st.MaxGapRows || NegativeSpeed(g, col, top - 1) || NegativeSpeed(g, col, below))) {
        st.SearchStartRow = below;
        return 0;
    }
    const double a = ValueAbove(g, col, top);
    const double b = ValueBelow(g, col, below);
    int filled = FillLinear(g, col, top, n, a, b, true, kind != PointGrid::GpsObd);
    if (kind == PointGrid::GpsObd)
        filled += InterpolateNeighbourColumns(g, kind, s, n);
    else if (kind == PointGrid::Gps && n > 0)
        filled += InterpolateNeighbourColumns(g, kind, top, n);
    return filled;
}

}  // namespace

int CalcMissingSpeeds(GridModel& g, PointGrid kind, RepairState& st) {
    const int filled = CalcGap(g, kind, st);
    if (kind == PointGrid::GpsObd)
        MarkMissingSpeeds(g, kind, st, false);
    else if (filled > 0)
        SetOkColourFromGrid(g, kind, st);
    return filled;
}

namespace {

// A logged position: -1 and 0 stand for none.
bool IsPosition(const GridModel& g, int col, int row) {
    const double v = g.Value(col, row);
    return std::isfinite(v) && v != 0 && v != -1;
}

// Fills the missing positions of rows s..s+n-1 in `col` along the line
// between the nearest logged positions above and below, looked for within
// the run (another run is another drive); with one side only, that side's
// position. Logged positions in the rows are kept. Returns the cells filled.
int FillPositions(GridModel& g, int runCol, int col, int s, int n, bool colour) {
    const int rows = g.MaxRows();
    // Above row s and below row s+n-1, without crossing the start of a run
    // (a change of run number, or a row marked as a run's start).
    auto sameRun = [&](int row, int run, int next) {  // `next` in the run of `row`, beside it
        return next >= 1 && next <= rows && !g.RowMark(std::max(row, next)) &&
               RunNumber(g, runCol, next) == run;
    };
    const int runAbove = RunNumber(g, runCol, s), runBelow = RunNumber(g, runCol, s + n - 1);
    int above = s - 1;
    while (sameRun(above + 1, runAbove, above) && !IsPosition(g, col, above)) --above;
    const bool hasAbove = sameRun(above + 1, runAbove, above);
    int below = s + n;
    while (sameRun(below - 1, runBelow, below) && !IsPosition(g, col, below)) ++below;
    const bool hasBelow = sameRun(below - 1, runBelow, below);
    if (!hasAbove && !hasBelow) return 0;  // no position to go by: they stay missing
    const double va = g.Value(col, hasAbove ? above : below);
    const double vb = g.Value(col, hasBelow ? below : above);
    int filled = 0;
    for (int row = s; row < s + n; ++row) {
        if (IsPosition(g, col, row)) continue;
        const double v = hasAbove && hasBelow
                             ? va + (vb - va) * double(row - above) / double(below - above)
                             : va;
        g.SetNumber(col, row, v);
        if (colour) Mark(g, col, row, kLightGreen);
        ++filled;
    }
    return filled;
}

}  // namespace

int InterpolateNeighbourColumns(GridModel& g, PointGrid kind, int startRow, int count) {
    const int rows = g.MaxRows();
    if (startRow < 1 || startRow > rows) return 0;
    if (kind == PointGrid::Gps) {
        if (count < 1) return 0;
        count = std::min(count, rows - startRow + 1);
        // Positions are taken as they are, west longitudes included.
        int filled = 0;
        for (int col : {C::Gps::kLatitude, C::Gps::kLongitude})
            filled += FillPositions(g, C::Gps::kRun, col, startRow, count, true);
        return filled;
    }
    if (kind != PointGrid::GpsObd) return 0;
    // Each column over its own whole gap around startRow.
    const int top = GapTop(g, C::GpsObd::kGpsSpeed, startRow);
    const int n = CountSentinels(g, C::GpsObd::kGpsSpeed, top);
    int filled = FillLinear(g, C::GpsObd::kGpsSpeed, top, n, ValueAbove(g, C::GpsObd::kGpsSpeed, top),
                            ValueBelow(g, C::GpsObd::kGpsSpeed, top + n), false, false);
    const int latTop = GapTop(g, C::GpsObd::kLatitude, startRow);
    const int latitudes = CountSentinels(g, C::GpsObd::kLatitude, latTop);
    if (latitudes > 0)
        filled += FillPositions(g, C::GpsObd::kRun, C::GpsObd::kLatitude, latTop, latitudes, false);
    return filled;
}

bool FindAndFixAll(GridModel& g, PointGrid kind, RepairState& st,
                   const std::function<void()>& processEvents) {
    auto events = [&] {
        if (processEvents) processEvents();
    };
    st.FixAllRunning = true;
    st.EndReached = false;
    // The whole grid from the top, wherever an earlier search stopped. The
    // search only moves down: each gap is met once, filled or passed over,
    // so the loop ends at the last row whatever the grid holds.
    st.SearchStartRow = 1;
    for (;;) {
        st.FixAllMode = true;
        const bool hit = FindNextMissingSpeed(g, kind, st);
        const int row = g.Row();
        events();
        if (st.CancelRequested) break;
        if (!hit) break;
        CalcGap(g, kind, st);
        events();
        if (st.CancelRequested) break;
        st.FixAllMode = false;
        st.SearchStartRow = std::max(st.SearchStartRow, row + 1);
    }
    st.FixAllMode = false;
    st.SearchStartRow = 1;
    st.FixAllRunning = false;
    // What is left is marked, and OK tells whether anything is.
    MarkMissingSpeeds(g, kind, st, true);
    return st.CancelRequested;
}

void RepeatFindAndCalc(GridModel& g, RepairState& st) {
    // As Find and Fix All: from the top, moving down only, so the key ends
    // once the last row has been searched, filled or not. Nothing is painted
    // until the key is done, so only the last hit is shown (a grid of
    // points without a fix would otherwise open an editor on every row).
    int row = 1, lastRow = 0, lastCol = 0;
    st.FixAllMode = true;
    for (;;) {
        int col = 0;
        row = NextGpsOrNoFix(g, row, col);
        if (row > g.MaxRows()) break;
        lastRow = row;
        lastCol = col;
        g.SetRow(row);
        st.SearchStartRow = row;
        CalcGap(g, PointGrid::GpsObd, st);  // a gap passed over moves SearchStartRow below it
        row = std::max(row + 1, st.SearchStartRow);
    }
    st.FixAllMode = false;
    if (lastRow > 0) ShowHit(g, st, lastCol, lastRow);
    st.SearchStartRow = 1;
    MarkMissingSpeeds(g, PointGrid::GpsObd, st, true);
}

namespace {

// The two run band colours swapped over rows `from` to the last, each
// cell's own marking (a missing or filled speed) kept.
void ToggleBandsFrom(GridModel& g, int runCol, int from) {
    const int rows = g.MaxRows(), cols = g.MaxCols();
    const bool redraw = g.Redraw();
    g.SetRedraw(false);
    std::vector<std::pair<int, std::uint32_t>> marked;  // a row's cells of another colour
    for (int row = from; row <= rows; ++row) {
        const std::uint32_t band = g.BackColour(runCol, row);
        if (band != kLightYellow && band != kLightCyan) continue;
        marked.clear();
        for (int col = 1; col <= cols; ++col)
            if (const std::uint32_t own = g.BackColour(col, row); own != band) marked.emplace_back(col, own);
        g.SetBackColour(-1, row, ToggleRunColour(band));
        for (const auto& [col, own] : marked) g.SetBackColour(col, row, own);
    }
    g.SetRedraw(redraw);
}

}  // namespace

void DeleteActiveRow(GridModel& g, PointGrid kind, RepairState& st) {
    const int rows = g.MaxRows();
    const int r = g.ActiveRow();
    if (rows < 1 || r < 1 || r > rows) return;
    g.SetRow(r);
    g.SetCol(-1);
    // The row that takes the place of a run's first row begins that run,
    // and so does the next run's first row when the row was a run of its
    // own (two drives of one number it stood between stay two).
    const bool starts = StartsRun(g, kind, r);
    const bool nextStarts = r < rows && StartsRun(g, kind, r + 1);
    g.RemoveRow(r);
    if ((starts || nextStarts) && r <= g.MaxRows()) {
        if (!StartsRun(g, kind, r)) g.SetRowMark(r, true);
        // Its band differs from the band above it: the bands from here down
        // change colour when they would not.
        const int runCol = ColumnsFor(kind).run;
        if (r > 1 && g.BackColour(runCol, r) == g.BackColour(runCol, r - 1)) ToggleBandsFrom(g, runCol, r);
    }
    const int activeCol = g.ActiveCol() >= 1 ? g.ActiveCol() : 1;
    g.SetActiveCell(activeCol, std::min(r, std::max(1, g.MaxRows())));
    if (g.MaxRows() > 0) g.SetEditMode(true);
    MarkMissingSpeeds(g, kind, st, false);
    if (kind != PointGrid::Obd) MarkNoFixRows(g, kind, st);
}

}  // namespace PointGridRepair
