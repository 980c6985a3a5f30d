// The point grids' repair passes: one row per second, run bands, the marking
// of missing speeds and the repair buttons, on grids shaped as the windows'.

#include "fieldlogs/PointGridRepair.h"
#include "platform/Grid.h"
#include "tests/common/TestSupport.h"

#include <QStringList>

using namespace PointGridRepair;
namespace Gps = PointGridColumns::Gps;
namespace Obd = PointGridColumns::Obd;
namespace GpsObd = PointGridColumns::GpsObd;

namespace {

// A GPS row as the loader writes it, speed 30, a fix, positions.
void GpsRow(GridModel& g, int r, int run, const QString& time, double speed = 30) {
    if (g.MaxRows() < r) g.SetMaxRows(r);
    g.SetNumber(Gps::kRun, r, run);
    g.SetText(Gps::kDir, r, QStringLiteral("NB"));
    g.SetNumber(Gps::kNode, r, 2);
    g.SetText(Gps::kDate, r, QStringLiteral("03/07/2008"));
    g.SetText(Gps::kTime, r, time);
    g.SetNumber(Gps::kSpeed, r, speed);
    g.SetText(Gps::kHeading, r, QStringLiteral("90.0"));
    g.SetText(Gps::kDelayNo, r, QString());
    g.SetNumber(Gps::kLatitude, r, 45.5 + r * 0.001);
    g.SetNumber(Gps::kLongitude, r, -122.5 - r * 0.001);
    g.SetNumber(Gps::kHdop, r, 1.2);
    g.SetNumber(Gps::kQuality, r, 1);
    g.SetNumber(Gps::kSatsUsed, r, 7);
}

void GpsGrid(GridModel& g, const QStringList& times, int run = 1) {
    PointGridColumns::SetUpColumns(g, PointGrid::Gps);
    for (int i = 0; i < times.size(); ++i) GpsRow(g, i + 1, run, times[i]);
}

QStringList Times(const GridModel& g, int col = Gps::kTime) {
    QStringList t;
    for (int r = 1; r <= g.MaxRows(); ++r) t << g.Text(col, r);
    return t;
}

// A GPS grid of one run with these speeds (-1 missing).
void SpeedGrid(GridModel& g, const std::vector<double>& speeds) {
    PointGridColumns::SetUpColumns(g, PointGrid::Gps);
    for (int i = 0; i < static_cast<int>(speeds.size()); ++i)
        GpsRow(g, i + 1, 1, QStringLiteral("10:00:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
               speeds[i]);
}

std::vector<double> Speeds(const GridModel& g, int col = Gps::kSpeed) {
    std::vector<double> v;
    for (int r = 1; r <= g.MaxRows(); ++r) v.push_back(g.Value(col, r));
    return v;
}

}  // namespace

// ---- one row per second ------------------------------------------------------

TEST(FillMissingSeconds, LeadingPointsWithoutTimeCountBackFromTheFirstTimedPoint) {
    GridModel g;
    GpsGrid(g, {"12:00:00 AM", "12:00:00 AM", "12:00:00 AM", "10:00:05"});
    FillMissingSeconds(g, PointGrid::Gps);
    EXPECT_EQ(Times(g), QStringList({"10:00:02", "10:00:03", "10:00:04", "10:00:05"}));
    EXPECT_EQ(g.Col(), Gps::kTime);
}

TEST(FillMissingSeconds, MissingSecondsAreInsertedWithTheRowBelowsRunNodeAndDate) {
    GridModel g;
    GpsGrid(g, {"10:00:00", "10:00:03"});
    for (int r : {1, 2}) g.SetText(Gps::kDate, r, QStringLiteral("03/08/2008"));
    g.SetNumber(Gps::kNode, 2, 5);
    FillMissingSeconds(g, PointGrid::Gps);
    ASSERT_EQ(Times(g), QStringList({"10:00:00", "10:00:01", "10:00:02", "10:00:03"}));
    for (int r : {2, 3}) {
        EXPECT_EQ(g.Text(Gps::kRun, r), "1");
        EXPECT_EQ(g.Text(Gps::kNode, r), "5");
        EXPECT_EQ(g.Text(Gps::kDate, r), "03/08/2008");
        EXPECT_EQ(g.Text(Gps::kDir, r), "NB");
        EXPECT_EQ(g.Text(Gps::kSpeed, r), "-1.0");
        for (int c = Gps::kHeading; c <= Gps::kSatsUsed; ++c) EXPECT_EQ(g.Value(c, r), -1) << c;
    }
    EXPECT_TRUE(g.Redraw());
}

// Repeated, far and earlier points of one run, in the pass alone and in the
// window's order (SortPoints, then the pass). The pass removes a repeated
// second and a point without a time, and never a point for lying far away:
// a point more than an hour from the one before it begins a run of its own,
// marked as a run's start. The sort takes out the wrong clock readings
// first (a point more than an hour from the points logged around it), so a
// far point costs only itself; an earlier point takes its place in time.
TEST(FillMissingSeconds, RepeatedFarAndEarlierPointsInOneRun) {
    struct Case {
        QStringList in, passAlone;
        std::vector<int> runStarts;  // rows marked by the pass alone
        QStringList sorted;          // after SortPoints and the pass
        long long wrong, repeated, noTime;  // left out by the sort and the pass
    } cases[] = {
        {{"10:00:00", "10:00:00", "10:00:01"}, {"10:00:00", "10:00:01"}, {},
         {"10:00:00", "10:00:01"}, 0, 1, 0},
        {{"10:00:00", "10:00:01", "11:30:00", "10:00:02"}, {"10:00:00", "10:00:01", "11:30:00", "10:00:02"},
         {3, 4}, {"10:00:00", "10:00:01", "10:00:02"}, 1, 0, 0},
        {{"08:00:00", "10:00:00", "10:00:01"}, {"08:00:00", "10:00:00", "10:00:01"}, {2},
         {"10:00:00", "10:00:01"}, 1, 0, 0},
        {{"10:00:00", "10:00:01", "12:00:00"}, {"10:00:00", "10:00:01", "12:00:00"}, {3},
         {"10:00:00", "10:00:01"}, 1, 0, 0},
        {{"10:00:00", "09:59:55", "10:00:01"}, {"10:00:00", "09:59:55", "10:00:01"}, {},
         {"09:59:55", "09:59:56", "09:59:57", "09:59:58", "09:59:59", "10:00:00", "10:00:01"}, 0, 0, 0},
        {{"10:00:00", "10:00:00", "10:00:03"}, {"10:00:00", "10:00:01", "10:00:02", "10:00:03"}, {},
         {"10:00:00", "10:00:01", "10:00:02", "10:00:03"}, 0, 1, 0},
        {{"10:00:00", "12:00:00 AM", "10:00:01"}, {"10:00:00", "10:00:01"}, {},
         {"10:00:00", "10:00:01"}, 0, 0, 1},
        // the same date: a time of the day before is far away, not tomorrow's
        {{"23:59:58", "23:59:59", "00:00:01"}, {"23:59:58", "23:59:59", "00:00:01"}, {3},
         {"23:59:58", "23:59:59"}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.join(' ').toStdString());
        GridModel g;
        GpsGrid(g, c.in);
        const SecondsResult alone = FillMissingSeconds(g, PointGrid::Gps);
        EXPECT_EQ(Times(g), c.passAlone);
        std::vector<int> starts;
        for (int r = 1; r <= g.MaxRows(); ++r)
            if (g.RowMark(r)) starts.push_back(r);
        EXPECT_EQ(starts, c.runStarts);
        EXPECT_EQ(alone.leftOut.wrongClock.count, 0);
        EXPECT_EQ(alone.leftOut.repeatedSecond.count, c.repeated);
        EXPECT_EQ(alone.leftOut.noTime.count, c.noTime);
        if (c.repeated + c.noTime > 0) {  // the removal leaves the active cell at the row
            EXPECT_EQ(g.ActiveRow(), 2);
            EXPECT_TRUE(g.EditMode());
        }

        GridModel w;
        GpsGrid(w, c.in);
        RepairState st;
        const SecondsResult prepared = PrepareLoadedGrid(w, PointGrid::Gps, st);
        EXPECT_EQ(Times(w), c.sorted);
        EXPECT_EQ(prepared.leftOut.wrongClock.count, c.wrong);
        EXPECT_EQ(prepared.leftOut.repeatedSecond.count, c.repeated);
        EXPECT_EQ(prepared.leftOut.noTime.count, c.noTime);
        EXPECT_EQ(w.MaxRows(), c.in.size() - prepared.leftOut.Count() + prepared.insertedRows);
    }
}

TEST(FillMissingSeconds, AnHourIsTheLongestGapFilled) {
    GridModel g;
    GpsGrid(g, {"10:00:00", "10:00:01", "11:00:02"});
    FillMissingSeconds(g, PointGrid::Gps);
    EXPECT_EQ(g.MaxRows(), 3 + 3600);
    EXPECT_EQ(g.Text(Gps::kTime, 3602), "11:00:01");
    EXPECT_FALSE(g.RowMark(3603));

    // One second more: the run ends, and the point begins one of its own.
    GridModel far;
    GpsGrid(far, {"10:00:00", "10:00:01", "11:00:03", "11:00:05"});
    FillMissingSeconds(far, PointGrid::Gps);
    EXPECT_EQ(Times(far), QStringList({"10:00:00", "10:00:01", "11:00:03", "11:00:04", "11:00:05"}));
    EXPECT_TRUE(far.RowMark(3));
    EXPECT_EQ(far.Text(Gps::kRun, 4), "1");
    RepairState st;
    ColourRunsAndHideEmptyColumns(far, PointGrid::Gps, st);
    EXPECT_EQ(far.BackColour(Gps::kRun, 2), kLightYellow);
    EXPECT_EQ(far.BackColour(Gps::kRun, 3), kLightCyan);  // a band of its own
    EXPECT_EQ(far.BackColour(Gps::kRun, 5), kLightCyan);
}

TEST(FillMissingSeconds, NothingIsInsertedOrRemovedAcrossRuns) {
    GridModel g;
    GpsGrid(g, {"10:00:00", "10:05:00", "10:05:02"});
    g.SetNumber(Gps::kRun, 2, 2);
    g.SetNumber(Gps::kRun, 3, 2);
    FillMissingSeconds(g, PointGrid::Gps);
    EXPECT_EQ(Times(g), QStringList({"10:00:00", "10:05:00", "10:05:01", "10:05:02"}));
    EXPECT_EQ(g.Text(Gps::kRun, 3), "2");

    // The first run numbered 2: its second row starts a run.
    GridModel two;
    GpsGrid(two, {"10:00:00", "12:00:00"}, 2);
    FillMissingSeconds(two, PointGrid::Gps);
    EXPECT_EQ(two.MaxRows(), 2);

    // A row marked as a run's start begins a run of the same number: nothing
    // is filled before it, nor removed as a repeated second.
    for (const PointGrid kind : {PointGrid::Gps, PointGrid::GpsObd}) {
        GridModel same;
        const QStringList times = {"10:00:00", "10:00:05", "10:00:05", "10:00:07"};
        if (kind == PointGrid::Gps) {
            GpsGrid(same, times);
        } else {
            PointGridColumns::SetUpColumns(same, kind);
            same.SetMaxRows(4);
            for (int r = 1; r <= 4; ++r) {
                same.SetNumber(GpsObd::kRun, r, 1);
                same.SetText(GpsObd::kTime, r, times[r - 1]);
            }
        }
        same.SetRowMark(2, true);
        same.SetRowMark(3, true);
        FillMissingSeconds(same, kind);
        const int time = kind == PointGrid::Gps ? Gps::kTime : GpsObd::kTime;
        EXPECT_EQ(Times(same, time), QStringList({"10:00:00", "10:00:05", "10:00:05", "10:00:06", "10:00:07"}));
    }
}

TEST(FillMissingSeconds, ARunStartingWithoutTimesCountsBackLikeTheGrid) {
    GridModel g;
    GpsGrid(g, {"10:00:00", "10:00:01", "12:00:00 AM", "11:00:05", "11:00:06"});
    for (int r = 3; r <= 5; ++r) g.SetNumber(Gps::kRun, r, 2);
    FillMissingSeconds(g, PointGrid::Gps);
    EXPECT_EQ(Times(g), QStringList({"10:00:00", "10:00:01", "11:00:04", "11:00:05", "11:00:06"}));
}

// Runs that lie apart in time take the order of date, time and run, however
// the source had them; each run's points go by time, across midnight too,
// and of a repeated second the point whose neighbours in the source agree
// with its time comes first (run 1's second 10:00:01 logged before
// 10:00:00 goes after the one logged after it). Rows without a date or a
// time come last. A grid in that order is left as it is.
TEST(SortPoints, RunsApartInTimeTakeTheOrderOfDateTimeAndRun) {
    struct Row {
        int run;
        const char* date;
        const char* time;
    };
    const Row rows[] = {
        {3, "03/08/2008", "00:00:02"}, {3, "03/07/2008", "23:59:59"}, {3, "03/08/2008", "00:00:00"},
        {1, "03/07/2008", "10:00:01"}, {1, "03/07/2008", "10:00:00"}, {1, "03/07/2008", "10:00:01"},
        {2, "03/07/2008", "12:00:00"}, {2, "", "10:00:00"},           {2, "03/07/2008", "12:00:01"},
        {4, "03/07/2008", ""},
    };
    for (const PointGrid kind : {PointGrid::Gps, PointGrid::Obd}) {
        GridModel g;
        PointGridColumns::SetUpColumns(g, kind);
        g.SetMaxRows(static_cast<int>(std::size(rows)));
        for (int r = 1; r <= g.MaxRows(); ++r) {
            const Row& row = rows[r - 1];
            g.SetNumber(Gps::kRun, r, row.run);
            g.SetText(Gps::kDate, r, QString::fromLatin1(row.date));
            g.SetText(Gps::kTime, r, QString::fromLatin1(row.time));
            g.SetNumber(Gps::kSpeed, r, r);  // the row it came from
        }
        SortPoints(g, kind);
        const std::vector<double> order = {5, 6, 4, 7, 9, 2, 3, 1, 10, 8};
        EXPECT_EQ(Speeds(g), order);
        SortPoints(g, kind);
        EXPECT_EQ(Speeds(g), order);
    }
}

// Points without a time stay with their run when the runs are put in order:
// those before its first timed point get their times counted back from it,
// one inside it is left out (and told), as the pass does in the source's
// order; one beside a wrong clock reading stays with the point before it.
TEST(SortPoints, PointsWithoutATimeStayWithTheirRun) {
    GridModel g;
    GpsGrid(g, {"12:00:00 AM", "12:00:00 AM", "10:00:05", "10:00:06", "12:00:00 AM", "10:00:07", "14:00:00",
                "12:00:00 AM", "10:00:08", "09:00:00", "09:00:01"});
    for (int r = 10; r <= 11; ++r) g.SetNumber(Gps::kRun, r, 2);
    RepairState st;
    const SecondsResult prepared = PrepareLoadedGrid(g, PointGrid::Gps, st);
    EXPECT_EQ(Times(g), QStringList({"09:00:00", "09:00:01", "10:00:03", "10:00:04", "10:00:05", "10:00:06",
                                     "10:00:07", "10:00:08"}));
    EXPECT_EQ(prepared.leftOut.noTime.count, 2);
    EXPECT_EQ(prepared.leftOut.wrongClock.count, 1);
    EXPECT_EQ(prepared.leftOut.noTime.runs, std::vector<long long>{1});
    EXPECT_TRUE(StartsRun(g, PointGrid::Gps, 3));
    EXPECT_FALSE(StartsRun(g, PointGrid::Gps, 4));
}

TEST(FillMissingSeconds, ARunThroughMidnightKeepsBothHalvesInDateAndTimeOrder) {
    // Rows as the loader gives them, in the source's order; the sort and the
    // pass go by date and time values ("01/01" is not before "12/31").
    GridModel g;
    GpsGrid(g, {"23:59:58", "23:59:59", "00:00:01", "00:00:02", "10:00:00"});
    for (int r = 1; r <= 5; ++r) g.SetNumber(Gps::kSpeed, r, 20 + r);
    g.SetText(Gps::kDate, 1, QStringLiteral("12/31/2026"));
    g.SetText(Gps::kDate, 2, QStringLiteral("12/31/2026"));
    g.SetText(Gps::kDate, 3, QStringLiteral("01/01/2027"));
    g.SetText(Gps::kDate, 4, QStringLiteral("01/01/2027"));
    g.SetText(Gps::kDate, 5, QStringLiteral("01/01/2027"));
    g.SetNumber(Gps::kRun, 5, 2);
    SortPoints(g, PointGrid::Gps);
    FillMissingSeconds(g, PointGrid::Gps);
    EXPECT_EQ(Times(g), QStringList({"23:59:58", "23:59:59", "00:00:00", "00:00:01", "00:00:02", "10:00:00"}));
    EXPECT_EQ(Times(g, Gps::kDate), QStringList({"12/31/2026", "12/31/2026", "01/01/2027", "01/01/2027",
                                        "01/01/2027", "01/01/2027"}));
    EXPECT_EQ(Speeds(g), (std::vector<double>{21, 22, -1, 23, 24, 25}));

    // The combined grid has times of day alone: in the source's order, a
    // time more than twelve hours back is the next day's.
    GridModel c;
    PointGridColumns::SetUpColumns(c, PointGrid::GpsObd);
    const QStringList times = {"23:59:58", "23:59:59", "00:00:01", "00:00:02", "01:00:00",
                               "22:00:00", "22:00:01"};
    c.SetMaxRows(static_cast<int>(times.size()));
    for (int r = 1; r <= c.MaxRows(); ++r) {
        c.SetNumber(GpsObd::kRun, r, r <= 5 ? 1 : 2);
        c.SetNumber(GpsObd::kNode, r, 1);
        c.SetText(GpsObd::kTime, r, times[r - 1]);
        c.SetNumber(GpsObd::kObdSpeed, r, 30);
    }
    SortPoints(c, PointGrid::GpsObd);
    FillMissingSeconds(c, PointGrid::GpsObd);
    ASSERT_EQ(c.MaxRows(), 7 + 1 + 3597);
    EXPECT_EQ(c.Text(GpsObd::kTime, 1), "23:59:58");
    EXPECT_EQ(c.Text(GpsObd::kTime, 3), "00:00:00");
    EXPECT_EQ(c.Value(GpsObd::kObdSpeed, 3), -1);
    EXPECT_EQ(c.Text(GpsObd::kTime, 5), "00:00:02");
    EXPECT_EQ(c.Text(GpsObd::kTime, 3602), "00:59:59");
    EXPECT_EQ(c.Text(GpsObd::kTime, 3603), "01:00:00");
    EXPECT_EQ(c.Text(GpsObd::kTime, 3604), "22:00:00");  // run 2 of the next evening follows
    EXPECT_EQ(c.Text(GpsObd::kRun, 3604), "2");
}

TEST(FillMissingSeconds, NoRunGrowsPastWhatARunFileHolds) {
    // A run whose points lie up to an hour apart is filled as long as it
    // stays within 32767 seconds; a gap that would not fit stays open, in
    // both kinds of grid. (Points more than an hour apart are two runs.)
    auto combined = [](GridModel& g, const QStringList& times) {
        PointGridColumns::SetUpColumns(g, PointGrid::GpsObd);
        g.SetMaxRows(static_cast<int>(times.size()));
        for (int r = 1; r <= g.MaxRows(); ++r) {
            g.SetNumber(GpsObd::kRun, r, 1);
            g.SetNumber(GpsObd::kNode, r, 1);
            g.SetText(GpsObd::kTime, r, times[r - 1]);
            g.SetNumber(GpsObd::kObdSpeed, r, 30);
        }
    };
    GridModel ten;
    combined(ten, {"08:00:00", "18:00:00", "18:00:02"});
    FillMissingSeconds(ten, PointGrid::GpsObd);
    EXPECT_EQ(Times(ten, GpsObd::kTime), QStringList({"08:00:00", "18:00:00", "18:00:01", "18:00:02"}));
    EXPECT_TRUE(ten.RowMark(2));

    // Nine hours of hourly points fill (32401 rows); 365 more seconds just
    // fit, 366 do not.
    QStringList hourly;
    for (int h = 8; h <= 17; ++h) hourly << QStringLiteral("%1:00:00").arg(h, 2, 10, QLatin1Char('0'));
    GridModel full, over;
    combined(full, hourly + QStringList{"17:06:06"});
    combined(over, hourly + QStringList{"17:06:07"});
    FillMissingSeconds(full, PointGrid::GpsObd);
    const SecondsResult left = FillMissingSeconds(over, PointGrid::GpsObd);
    EXPECT_EQ(full.MaxRows(), 32767);
    EXPECT_EQ(full.Text(GpsObd::kTime, 32767), "17:06:06");
    ASSERT_EQ(over.MaxRows(), 32402);
    EXPECT_EQ(over.Text(GpsObd::kTime, 32401), "17:00:00");
    EXPECT_EQ(over.Text(GpsObd::kTime, 32402), "17:06:07");
    EXPECT_EQ(left.unfilledSeconds, 366);
    EXPECT_EQ(left.rowsAfterUnfilledGaps, std::vector<int>{32402});

    // The GPS grid: gaps of up to an hour each, until the run is full.
    GridModel g;
    QStringList hours;
    for (int h = 0; h <= 10; ++h) hours << QStringLiteral("%1:00:00").arg(8 + h, 2, 10, QLatin1Char('0'));
    GpsGrid(g, hours);
    FillMissingSeconds(g, PointGrid::Gps);
    EXPECT_EQ(g.MaxRows(), 11 + 9 * 3599);
    EXPECT_EQ(g.Text(Gps::kTime, g.MaxRows() - 1), "17:00:00");
    EXPECT_EQ(g.Text(Gps::kTime, g.MaxRows()), "18:00:00");
}

TEST(FillMissingSeconds, ObdGridInsertsSpeedAndDelayOnly) {
    GridModel g;
    PointGridColumns::SetUpColumns(g, PointGrid::Obd);
    g.SetMaxRows(2);
    for (int r = 1; r <= 2; ++r) {
        g.SetNumber(Obd::kRun, r, 1);
        g.SetText(Obd::kDate, r, QStringLiteral("03/07/2008"));
        g.SetNumber(Obd::kSpeed, r, 20);
        g.SetText(Obd::kDelayNo, r, QStringLiteral("3"));
    }
    g.SetText(Obd::kTime, 1, QStringLiteral("10:00:00"));
    g.SetText(Obd::kTime, 2, QStringLiteral("10:00:02"));
    FillMissingSeconds(g, PointGrid::Obd);
    ASSERT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(g.Text(Obd::kTime, 2), "10:00:01");
    EXPECT_EQ(g.Text(Obd::kDate, 2), "03/07/2008");
    EXPECT_EQ(g.Text(Obd::kSpeed, 2), "-1.0");
    EXPECT_EQ(g.Text(Obd::kDelayNo, 2), "-1");
}

// The combined grid follows the GPS grid's rules: a repeated second is
// removed and the pass goes on to the last row; a step of 3,601 seconds is
// filled, one of more ends the run and begins a run of its own.
TEST(FillMissingSeconds, GpsObdGridDropsARepeatedSecondAndEndsARunAfterAnHour) {
    auto make = [](GridModel& g, const QStringList& times) {
        PointGridColumns::SetUpColumns(g, PointGrid::GpsObd);
        g.SetMaxRows(static_cast<int>(times.size()));
        for (int r = 1; r <= g.MaxRows(); ++r) {
            g.SetNumber(GpsObd::kRun, r, 1);
            g.SetNumber(GpsObd::kNode, r, 3);
            g.SetText(GpsObd::kTime, r, times[r - 1]);
            g.SetNumber(GpsObd::kObdSpeed, r, 25);
        }
    };
    GridModel rep;
    make(rep, {"10:00:00", "10:00:00", "10:00:03", "10:00:03", "10:00:05"});
    const SecondsResult repeated = FillMissingSeconds(rep, PointGrid::GpsObd);
    EXPECT_EQ(Times(rep, GpsObd::kTime),
              QStringList({"10:00:00", "10:00:01", "10:00:02", "10:00:03", "10:00:04", "10:00:05"}));
    EXPECT_EQ(repeated.leftOut.repeatedSecond.count, 2);
    EXPECT_EQ(repeated.leftOut.repeatedSecond.runs, std::vector<long long>{1});

    GridModel hour;
    make(hour, {"10:00:00", "11:00:01"});
    FillMissingSeconds(hour, PointGrid::GpsObd);
    EXPECT_EQ(hour.MaxRows(), 2 + 3600);
    EXPECT_EQ(hour.Text(GpsObd::kNode, 100), "3");
    for (int c = GpsObd::kObdSpeed; c <= GpsObd::kSatsUsed; ++c) EXPECT_EQ(hour.Value(c, 100), -1) << c;

    GridModel gap;
    make(gap, {"10:00:00", "11:00:02", "11:00:03"});
    FillMissingSeconds(gap, PointGrid::GpsObd);
    EXPECT_EQ(gap.MaxRows(), 3);
    EXPECT_TRUE(gap.RowMark(2));
}

TEST(FillMissingSeconds, GridsWithoutUsableTimesStayAsTheyAre) {
    GridModel empty;
    PointGridColumns::SetUpColumns(empty, PointGrid::Gps);
    FillMissingSeconds(empty, PointGrid::Gps);
    EXPECT_EQ(empty.MaxRows(), 0);
    GridModel none;
    GpsGrid(none, {"12:00:00 AM", "12:00:00 AM"});
    FillMissingSeconds(none, PointGrid::Gps);
    EXPECT_EQ(Times(none), QStringList({"12:00:00 AM", "12:00:00 AM"}));
    GridModel junk;
    GpsGrid(junk, {"10:00:00", "garbage", "10:00:02"});
    FillMissingSeconds(junk, PointGrid::Gps);
    EXPECT_EQ(Times(junk), QStringList({"10:00:00", "garbage", "10:00:01", "10:00:02"}));
}

TEST(TimeTextSeconds, ReadsTheGridsTimeForms) {
    EXPECT_EQ(TimeTextSeconds("10:00:05"), 36005);
    EXPECT_EQ(TimeTextSeconds("9:05:03 PM"), 21 * 3600 + 5 * 60 + 3);
    EXPECT_EQ(TimeTextSeconds("12:00:00 AM"), 0);
    EXPECT_EQ(TimeTextSeconds("03/07/2008 23:59:59"), 86399);
    EXPECT_EQ(TimeTextSeconds(""), -1);
    EXPECT_EQ(TimeTextSeconds("25:00:00"), -1);
    EXPECT_EQ(TimeTextSeconds("10:0x:00"), -1);
}

// ---- bands, marking, optional columns --------------------------------------

TEST(ColourRuns, BandsAlternatePerRunAndMissingSpeedsTurnRed) {
    GridModel g;
    SpeedGrid(g, {20, -1, 22, 23});
    g.SetNumber(Gps::kRun, 3, 2);
    g.SetNumber(Gps::kRun, 4, 3);
    RepairState st;
    ColourRunsAndHideEmptyColumns(g, PointGrid::Gps, st);
    EXPECT_EQ(g.BackColour(Gps::kRun, 1), kLightYellow);
    EXPECT_EQ(g.BackColour(Gps::kSatsUsed, 2), kLightYellow);
    EXPECT_EQ(g.BackColour(Gps::kRun, 3), kLightCyan);
    EXPECT_EQ(g.BackColour(Gps::kRun, 4), kLightYellow);
    EXPECT_EQ(g.BackColour(Gps::kSpeed, 2), kLightRed);
    EXPECT_EQ(st.OkColour, kLightRed);
    EXPECT_TRUE(st.EndReached);
    EXPECT_EQ(ToggleRunColour(0x123456), kLightYellow);
}

TEST(ColourRuns, EmptyOptionalColumnsAreHidden) {
    GridModel g;
    SpeedGrid(g, {20, 21});
    RepairState st;
    ColourRunsAndHideEmptyColumns(g, PointGrid::Gps, st);
    EXPECT_EQ(st.OkColour, kLightGreen);
    EXPECT_TRUE(g.IsColHidden(Gps::kDelayNo));    // no delay numbers
    EXPECT_FALSE(g.IsColHidden(Gps::kDir));   // NB
    EXPECT_FALSE(g.IsColHidden(Gps::kHeading));   // 90.0
    EXPECT_FALSE(g.IsColHidden(Gps::kHdop));  // 1.2
    EXPECT_FALSE(g.IsColHidden(Gps::kSatsUsed));

    GridModel h;
    SpeedGrid(h, {20, 21, 22});
    for (int r = 1; r <= 3; ++r) {
        h.SetText(Gps::kDir, r, QStringLiteral("nb"));
        h.SetText(Gps::kHeading, r, QStringLiteral("-1.0"));
        h.SetNumber(Gps::kHdop, r, r == 1 ? 51 : 0);
        h.SetNumber(Gps::kSatsUsed, r, 0);
        h.SetText(Gps::kDelayNo, r, r == 1 ? QStringLiteral("x") : QStringLiteral("-2"));
    }
    EXPECT_FALSE(HasHdop(h));
    h.SetNumber(Gps::kHdop, 2, 50.9);
    EXPECT_TRUE(HasHdop(h));
    h.SetNumber(Gps::kHdop, 2, 0);
    ColourRunsAndHideEmptyColumns(h, PointGrid::Gps, st);
    for (int c : {Gps::kDir, Gps::kHeading, Gps::kDelayNo, Gps::kHdop, Gps::kSatsUsed})
        EXPECT_TRUE(h.IsColHidden(c)) << c;
    h.SetText(Gps::kDelayNo, 3, QStringLiteral("0"));
    EXPECT_TRUE(HasDelayNumbers(h, PointGrid::Gps));
}

// ---- the repair buttons ------------------------------------------------------

TEST(RepairButtons, FindThenCalculateFillsTheGapLinearly) {
    GridModel g;
    SpeedGrid(g, {20, -1, -1, -1, 24});
    RepairState st;
    ASSERT_TRUE(FindNextMissingSpeed(g, PointGrid::Gps, st));
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(g.ActiveCol(), Gps::kSpeed);
    EXPECT_TRUE(g.EditMode());
    EXPECT_GE(CalcMissingSpeeds(g, PointGrid::Gps, st), 3);
    EXPECT_EQ(Speeds(g), (std::vector<double>{20, 21, 22, 23, 24}));
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(g.BackColour(Gps::kSpeed, r), kLightGreen);
    // Nothing left: the search finds nothing and changes nothing.
    st.SearchStartRow = 1;
    EXPECT_FALSE(FindNextMissingSpeed(g, PointGrid::Gps, st));
    EXPECT_EQ(st.SearchStartRow, 1);
    EXPECT_EQ(CalcMissingSpeeds(g, PointGrid::Gps, st), 0);
}

TEST(RepairButtons, GapsAtTheEdgesAndNegativeValuesAbove) {
    struct Case {
        std::vector<double> in, out;
        int start;
    } cases[] = {
        {{-1, -1, -1, 30}, {7.5, 15, 22.5, 30}, 1},
        {{30, -1, -1, -1}, {30, 22.5, 15, 7.5}, 2},
        {{-2.5, -1, 10}, {-2.5, 5, 10}, 2},
        // A negative speed below counts as 0 too: a fill never writes a
        // negative speed or the missing-value mark.
        {{0, -1, -1, -1, -1, -1, -6}, {0, 0, 0, 0, 0, 0, -6}, 2},
        {{12, -1, -1, -6}, {12, 8, 4, -6}, 2},
    };
    for (const Case& c : cases) {
        GridModel g;
    SpeedGrid(g, c.in);
        RepairState st;
        g.SetRow(c.start);
        CalcMissingSpeeds(g, PointGrid::Gps, st);
        EXPECT_EQ(Speeds(g), c.out);
    }
}

TEST(RepairButtons, PositionsAreInterpolatedOnlyWhereMissing) {
    GridModel g;
    SpeedGrid(g, {20, -1, -1, 26});
    g.SetNumber(Gps::kLatitude, 1, 45.0);
    g.SetNumber(Gps::kLatitude, 2, -1);
    g.SetNumber(Gps::kLatitude, 3, -1);
    g.SetNumber(Gps::kLatitude, 4, 45.3);
    g.SetNumber(Gps::kLongitude, 2, -1);  // row 3 keeps its logged longitude
    RepairState st;
    g.SetRow(2);
    CalcMissingSpeeds(g, PointGrid::Gps, st);
    EXPECT_NEAR(g.Value(Gps::kLatitude, 2), 45.1, 1e-9);
    EXPECT_NEAR(g.Value(Gps::kLatitude, 3), 45.2, 1e-9);
    EXPECT_EQ(g.BackColour(Gps::kLatitude, 2), kLightGreen);
    EXPECT_NEAR(g.Value(Gps::kLongitude, 3), -122.503, 1e-9);
    EXPECT_EQ(g.BackColour(Gps::kLongitude, 3), Grid::kWhite);
    EXPECT_NEAR(g.Value(Gps::kLongitude, 2), -122.502, 1e-9);

}

TEST(RepairButtons, PositionsComeFromLoggedNeighboursOnly) {
    // Latitudes of a five-row run, -1 and 0 standing for none; the speed gap
    // to fill covers rows `from`..`to`.
    struct Case {
        const char* what;
        std::vector<double> lat;
        int from, to;
        std::vector<double> want;
    } cases[] = {
        {"no position just above: the nearest one above counts",
         {45.0, -1, -1, -1, 45.4}, 3, 4, {45.0, -1, 45.2, 45.3, 45.4}},
        {"no fix (0) just below", {45.0, -1, -1, 0, 45.4}, 2, 3, {45.0, 45.1, 45.2, 0, 45.4}},
        {"none above: the one below is copied", {-1, -1, 45.3, 45.4, 45.5}, 1, 2, {45.3, 45.3, 45.3, 45.4, 45.5}},
        {"none below: the one above is copied", {45.0, 45.1, -1, -1, 0}, 3, 4, {45.0, 45.1, 45.1, 45.1, 0}},
        {"none in the run: they stay missing", {-1, -1, -1, -1, -1}, 2, 3, {-1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> speeds(5, 30);
        for (int r = c.from; r <= c.to; ++r) speeds[std::size_t(r - 1)] = -1;
        GridModel g;
        SpeedGrid(g, speeds);
        g.SetMaxRows(7);  // a further run with positions of its own is not used
        for (int r = 6; r <= 7; ++r) {
            GpsRow(g, r, 2, QStringLiteral("11:00:0%1").arg(r), 30);
            g.SetNumber(Gps::kLatitude, r, 50.0);
        }
        for (int r = 1; r <= 5; ++r) g.SetNumber(Gps::kLatitude, r, c.lat[std::size_t(r - 1)]);
        RepairState st;
        g.SetRow(c.from);
        CalcMissingSpeeds(g, PointGrid::Gps, st);
        for (int r = 1; r <= 5; ++r) EXPECT_NEAR(g.Value(Gps::kLatitude, r), c.want[std::size_t(r - 1)], 1e-9) << r;
    }
}

TEST(RepairButtons, FindScrollsTheHitToTheFourthRowAndFindsAnUnfilledGapAgain) {
    std::vector<double> s(100, 30);
    s[1] = -1;
    s[49] = -1;
    GridModel g;
    SpeedGrid(g, s);
    g.SetVisibleRows(20);
    RepairState st;
    ASSERT_TRUE(FindNextMissingSpeed(g, PointGrid::Gps, st));
    EXPECT_EQ(g.TopRow(), 2);
    EXPECT_EQ(st.SearchStartRow, 2);
    ASSERT_TRUE(FindNextMissingSpeed(g, PointGrid::Gps, st));
    EXPECT_EQ(g.Row(), 2);  // the same gap again
    g.SetRow(2);
    CalcMissingSpeeds(g, PointGrid::Gps, st);
    ASSERT_TRUE(FindNextMissingSpeed(g, PointGrid::Gps, st));
    EXPECT_EQ(g.Row(), 50);
    EXPECT_EQ(g.TopRow(), 47);
    EXPECT_EQ(st.SearchStartRow, 47);
}

TEST(FindAndFixAll, FillsGapsUpToTenRowsAndPassesOverLongerOnes) {
    std::vector<double> s{20};
    for (int i = 0; i < 11; ++i) s.push_back(-1);  // rows 2-12
    s.push_back(32);                                // row 13
    for (int i = 0; i < 10; ++i) s.push_back(-1);  // rows 14-23
    s.push_back(43);
    s.push_back(-1);  // row 25 at the end
    GridModel g;
    SpeedGrid(g, s);
    RepairState st;
    ColourRunsAndHideEmptyColumns(g, PointGrid::Gps, st);
    int calls = 0;
    EXPECT_FALSE(FindAndFixAll(g, PointGrid::Gps, st, [&] { ++calls; }));
    EXPECT_GT(calls, 0);
    for (int r = 2; r <= 12; ++r) {
        EXPECT_EQ(g.Value(Gps::kSpeed, r), -1) << r;
        EXPECT_EQ(g.BackColour(Gps::kSpeed, r), kLightRed);
    }
    for (int r = 14; r <= 23; ++r) EXPECT_EQ(g.Value(Gps::kSpeed, r), 32 + (r - 13)) << r;
    EXPECT_NEAR(g.Value(Gps::kSpeed, 25), 21.5, 1e-6);
    EXPECT_EQ(st.OkColour, kLightRed);  // the long gap is still missing
    EXPECT_EQ(st.SearchStartRow, 1);
    EXPECT_FALSE(st.FixAllRunning);

    // Calculate Speed pressed on the long gap fills all eleven.
    g.SetRow(2);
    CalcMissingSpeeds(g, PointGrid::Gps, st);
    EXPECT_EQ(g.Value(Gps::kSpeed, 2), 21);
    EXPECT_EQ(g.Value(Gps::kSpeed, 12), 31);
}

TEST(FindAndFixAll, TheEndOfALongGapIsNotFilledFromZero) {
    // A long gap followed closely by a short one: the search that restarts
    // above the short gap lands inside the long one, which stays unfilled.
    std::vector<double> s{20};
    for (int i = 0; i < 12; ++i) s.push_back(-1);  // rows 2-13
    s.push_back(30);                                // row 14
    s.push_back(-1);                                // row 15
    s.push_back(40);
    GridModel g;
    SpeedGrid(g, s);
    RepairState st;
    FindAndFixAll(g, PointGrid::Gps, st, {});
    for (int r = 2; r <= 13; ++r) EXPECT_EQ(g.Value(Gps::kSpeed, r), -1) << r;
    EXPECT_EQ(g.Value(Gps::kSpeed, 15), 35);
}

TEST(FindAndFixAll, CancelStopsAfterTheCurrentStep) {
    GridModel g;
    SpeedGrid(g, {20, -1, 22, -1, 24});
    RepairState st;
    EXPECT_TRUE(FindAndFixAll(g, PointGrid::Gps, st, [&] { st.CancelRequested = true; }));
    EXPECT_EQ(g.Value(Gps::kSpeed, 2), -1);  // the search ran, no calculation followed
    EXPECT_FALSE(st.FixAllRunning);
}

TEST(DeleteRow, DeletesTheActiveRowAndMarksAgain) {
    GridModel g;
    SpeedGrid(g, {20, 21, -1, 23});
    g.SetNumber(Gps::kQuality, 4, 0);
    RepairState st;
    g.SetActiveCell(Gps::kNode, 2);
    DeleteActiveRow(g, PointGrid::Gps, st);
    EXPECT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(Speeds(g)[1], -1);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_TRUE(g.EditMode());
    EXPECT_EQ(g.BackColour(Gps::kSpeed, 2), kLightRed);
    EXPECT_EQ(g.BackColour(Gps::kQuality, 3), kLightRed);
    EXPECT_EQ(st.OkColour, kLightRed);

    GridModel empty;
    PointGridColumns::SetUpColumns(empty, PointGrid::Gps);
    DeleteActiveRow(empty, PointGrid::Gps, st);
    EXPECT_EQ(empty.MaxRows(), 0);
}

// ---- the GPS+OBD window ----------------------------------------------------

namespace {
void GpsObdGrid(GridModel& g, const std::vector<double>& obd, const std::vector<double>& gps) {
    PointGridColumns::SetUpColumns(g, PointGrid::GpsObd);
    g.SetMaxRows(static_cast<int>(obd.size()));
    for (int r = 1; r <= g.MaxRows(); ++r) {
        g.SetNumber(GpsObd::kRun, r, 1);
        g.SetText(GpsObd::kTime, r, QStringLiteral("10:00:%1").arg(r, 2, 10, QLatin1Char('0')));
        g.SetNumber(GpsObd::kObdSpeed, r, obd[r - 1]);
        g.SetNumber(GpsObd::kGpsSpeed, r, gps[r - 1]);
        g.SetText(GpsObd::kLatitude, r, gps[r - 1] == -1 ? QStringLiteral("-1") : QStringLiteral("45.5"));
        g.SetNumber(GpsObd::kQuality, r, 1);
    }
}
}  // namespace

TEST(GpsObdRepair, CalculateFillsAGpsSpeedGapStartingAtAPresentObdSpeed) {
    GridModel g;
    GpsObdGrid(g, {20, 21, 22, 23}, {20, -1, -1, 26});
    RepairState st;
    g.SetRow(2);
    CalcMissingSpeeds(g, PointGrid::GpsObd, st);
    EXPECT_EQ(Speeds(g, GpsObd::kGpsSpeed), (std::vector<double>{20, 22, 24, 26}));
    EXPECT_EQ(g.Value(GpsObd::kLatitude, 2), 45.5);  // the Latitude gap from the same row
    EXPECT_EQ(g.BackColour(GpsObd::kGpsSpeed, 2), Grid::kWhite);
    EXPECT_EQ(st.OkColour, kLightGreen);
}

TEST(GpsObdRepair, FixAllAndTheHKeyEndWhenNothingMoreCanBeFilled) {
    // OBD gap fillable; a GPS-only gap in the middle of present OBD speeds
    // is left by Find and Fix All (it searches OBD Speed) and OK says so.
    GridModel g;
    GpsObdGrid(g, {20, -1, 22, 23, 24, 25}, {20, 21, 22, 23, -1, 25});
    g.SetNumber(GpsObd::kQuality, 6, 0);
    RepairState st;
    ColourRuns(g, st);
    EXPECT_EQ(g.BackColour(GpsObd::kObdSpeed, 2), kLightRed);
    EXPECT_EQ(g.BackColour(GpsObd::kGpsSpeed, 5), kLightRed);
    EXPECT_FALSE(FindAndFixAll(g, PointGrid::GpsObd, st, {}));
    EXPECT_EQ(g.Value(GpsObd::kObdSpeed, 2), 21);
    EXPECT_EQ(g.Value(GpsObd::kGpsSpeed, 5), -1);
    EXPECT_EQ(st.OkColour, kLightRed);
    EXPECT_EQ(st.SearchStartRow, 1);

    RepeatFindAndCalc(g, st);  // fills the GPS Speed gap the search stops at
    EXPECT_EQ(g.Value(GpsObd::kGpsSpeed, 5), 24);
    EXPECT_EQ(st.OkColour, kLightGreen);

    // Points without a fix above the gaps: the key goes on past them and
    // fills the GPS Speed gap below; the OBD gap it does not search for
    // stays, and OK says so.
    GridModel h;
    GpsObdGrid(h, {20, 21, 22, -1, 24, 25, 26}, {20, 21, 22, 23, 24, -1, 26});
    h.SetNumber(GpsObd::kQuality, 2, 0);
    h.SetNumber(GpsObd::kQuality, 3, 0);
    RepairState hs;
    ColourRuns(h, hs);
    RepeatFindAndCalc(h, hs);
    EXPECT_EQ(h.Value(GpsObd::kGpsSpeed, 6), 25);
    EXPECT_EQ(h.Value(GpsObd::kObdSpeed, 4), -1);
    EXPECT_EQ(hs.OkColour, kLightRed);
    EXPECT_EQ(hs.SearchStartRow, 1);
}

TEST(GpsObdRepair, FixAllSearchesTheWholeGridAfterTheHKey) {
    // An OBD-II gap above a GPS gap. "H" stops at the GPS gap and leaves the
    // search there; Find and Fix All still starts at the top.
    GridModel g;
    GpsObdGrid(g, {30, -1, -1, 33, 34, 35, 36, 37, 38, 39}, {30, 31, 32, 33, 34, 35, -1, -1, 38, 39});
    RepairState st;
    ColourRuns(g, st);
    st.SearchStartRow = 7;  // where a Find Next left it
    RepeatFindAndCalc(g, st);
    EXPECT_EQ(Speeds(g, GpsObd::kGpsSpeed)[6], 36);
    st.SearchStartRow = 7;
    EXPECT_FALSE(FindAndFixAll(g, PointGrid::GpsObd, st, {}));
    EXPECT_EQ(Speeds(g, GpsObd::kObdSpeed), (std::vector<double>{30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
    EXPECT_EQ(st.OkColour, kLightGreen);
}

TEST(FindAndFixAll, EndsBesideNegativeSpeedsAndLeavesThoseRowsMarked) {
    // 20, -6, a six-second gap, -6, 20 (the logger's -6 is no speed but not
    // the missing mark either). Filling between the two would start at 0 and
    // step by -1: the missing mark again, found again, for ever.
    const std::vector<double> speeds{20, -6, -1, -1, -1, -1, -1, -6, 20};
    for (PointGrid kind : {PointGrid::Gps, PointGrid::Obd, PointGrid::GpsObd}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const int col = kind == PointGrid::GpsObd ? GpsObd::kObdSpeed
                        : kind == PointGrid::Obd  ? Obd::kSpeed
                                                  : Gps::kSpeed;
        GridModel g;
        if (kind == PointGrid::GpsObd) {
            GpsObdGrid(g, speeds, std::vector<double>(speeds.size(), 30));
        } else {
            PointGridColumns::SetUpColumns(g, kind);
            g.SetMaxRows(static_cast<int>(speeds.size()));
            for (int r = 1; r <= g.MaxRows(); ++r) {
                g.SetNumber(kind == PointGrid::Obd ? Obd::kRun : Gps::kRun, r, 1);
                g.SetNumber(col, r, speeds[r - 1]);
            }
        }
        RepairState st;
        ColourRunsAndHideEmptyColumns(g, kind, st);
        int steps = 0;  // a loop that does not end is cancelled, and fails
        EXPECT_FALSE(FindAndFixAll(g, kind, st, [&] { st.CancelRequested = ++steps > 100; }));
        EXPECT_EQ(Speeds(g, col), speeds);
        for (int r = 3; r <= 7; ++r) EXPECT_EQ(g.BackColour(col, r), kLightRed) << r;
        EXPECT_EQ(st.OkColour, kLightRed);
        EXPECT_FALSE(st.FixAllRunning);
    }
}

TEST(FindAndFixAll, EveryGridEndsWithinTwoStepsARow) {
    // Speeds drawn from values that meet at the edges of the rules: the
    // missing mark, other negative speeds, 0, fractions near -1, and long
    // and short gaps. Each pass ends; nothing fillable is left unfilled.
    std::uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const double values[] = {-1, -1, -1, -1, -6, -0.5, -1.04, 0, 0.2, 20, 45};
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<double> obd, gps;
        const int rows = 1 + static_cast<int>(next() % 40);
        for (int r = 0; r < rows; ++r) {
            obd.push_back(values[next() % std::size(values)]);
            gps.push_back(values[next() % std::size(values)]);
        }
        for (PointGrid kind : {PointGrid::Gps, PointGrid::GpsObd}) {
            GridModel g;
            if (kind == PointGrid::GpsObd)
                GpsObdGrid(g, obd, gps);
            else
                SpeedGrid(g, obd);
            RepairState st;
            ColourRunsAndHideEmptyColumns(g, kind, st);
            int steps = 0;
            FindAndFixAll(g, kind, st, [&] { st.CancelRequested = ++steps > 2 * rows + 2; });
            EXPECT_FALSE(st.CancelRequested) << trial;
            if (kind == PointGrid::GpsObd) RepeatFindAndCalc(g, st);
            EXPECT_EQ(st.OkColour == kLightRed, AnyMissingSpeed(g, kind)) << trial;
            // A speed below 0 is never written by a fill.
            for (int r = 1; r <= g.MaxRows(); ++r) {
                const double v = g.Value(kind == PointGrid::GpsObd ? GpsObd::kObdSpeed : Gps::kSpeed, r);
                if (v < 0) { EXPECT_EQ(v, obd[r - 1]) << trial << " row " << r; }
            }
        }
    }
}
