#include "fieldlogs/PointGridLoad.h"

#include "fieldlogs/ClockReadings.h"
#include "fieldlogs/HandheldPoints.h"
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointText.h"
#include "platform/FilePaths.h"
#include "platform/RecordCodec.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace PointGridLoad {

namespace C = PointGridColumns;
using namespace PointText;
using PointFiles::GPSOBDPoint;
using PointFiles::GPSPoint;
using PointFiles::OBDPoint;

namespace {

// The date a "MM/DD/YY" label reads back as: the label's day, with its
// two-digit year taken in 1930..2029.
double LabelDateReadBack(double days) {
    if (!std::isfinite(days)) return 0;
    const QDate d = RecordCodec::DaysToDate(std::floor(days * 86400.0 + 0.5) / 86400.0);
    if (!d.isValid()) return 0;
    const int yy = d.year() % 100;
    const int year = yy < 30 ? 2000 + yy : 1900 + yy;
    return RecordCodec::DateSerial(year, d.month(), d.day());
}

QString FileBaseName(const QString& name) {
    // The name without folder and extension, trimmed of blanks.
    QString base = name;
    const int slash = base.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) base = base.mid(slash + 1);
    return base.trimmed();
}

template <typename Load, typename Write>
LoadResult FillHandheld(GridModel& grid, const QString& name, const Load& load, Write write) {
    LoadResult r;
    r.labelsSet = true;
    r.studyName = name.trimmed();
    r.handheld = load.open;
    r.source = load.open.file;
    r.database = true;
    if (!load.loaded || load.points.empty()) {
        // No records, or the database could not be read: the grid stays.
        r.sourceLoaded = false;
        return r;
    }
    const bool wasOn = grid.Redraw();
    grid.SetRedraw(false);
    grid.SetRow(0);
    grid.SetMaxRows(0);
    // One row per point delivered (a table shorter than its announced count
    // leaves no empty rows behind).
    grid.SetMaxRows(static_cast<int>(load.points.size()));
    int row = 0;
    for (const auto& p : load.points) write(grid, ++row, p);
    write.Finish(grid);
    grid.SetRow(row);
    r.rowsLoaded = row;
    r.studyDate = FormatLabelDate(load.points.front().DateTime);
    r.prefix.DataDate = LabelDateReadBack(load.points.front().DateTime);
    if (wasOn) grid.SetRedraw(true);
    return r;
}

}  // namespace

namespace {

// Run, Dir, Node, Date, Time and Speed: the first six columns, the same in
// the GPS and OBD-II grids.
static_assert(C::Obd::kRun == C::Gps::kRun && C::Obd::kDir == C::Gps::kDir &&
              C::Obd::kNode == C::Gps::kNode && C::Obd::kDate == C::Gps::kDate &&
              C::Obd::kTime == C::Gps::kTime && C::Obd::kSpeed == C::Gps::kSpeed);
// A time of day as "hh:mm:ss" (FormatPointTime), kept as the time itself.
void WriteTimeOfDay(GridModel& grid, int col, int row, double days) {
    const int seconds = PointSecondsOfDay(days);
    if (seconds < 0)
        grid.SetText(col, row, QString());
    else
        grid.SetDateTime(col, row, seconds / 86400.0);
}

template <class Point>
void WriteRunCells(GridModel& grid, int row, const Point& p, bool handheld, int laterDays) {
    grid.SetNumber(C::Gps::kRun, row, p.Run);
    grid.SetText(C::Gps::kDir, row, CodeToDir(p.DirCode));
    grid.SetNumber(C::Gps::kNode, row, p.Node);
    // FormatPointDate and FormatPointTime, kept as the day and the time.
    const double day = PointDay(p.DateTime, laterDays);
    if (std::isnan(day))
        grid.SetText(C::Gps::kDate, row, QString());
    else
        grid.SetDateTime(C::Gps::kDate, row, day);
    WriteTimeOfDay(grid, C::Gps::kTime, row, p.DateTime);
    if (handheld)
        grid.SetSingle(C::Gps::kSpeed, row, p.Speed);
    else
        grid.SetNumber(C::Gps::kSpeed, row, RoundFixed(p.Speed, 1));  // "#0.0" as the cell reads it
}

// FormatDelayNumber, kept as the number.
void WriteDelayNumber(GridModel& grid, int col, int row, std::int16_t delayNo) {
    if (delayNo == 0 || delayNo == -1)
        grid.SetText(col, row, QString());
    else
        grid.SetNumber(col, row, delayNo);
}

}  // namespace

void WriteGpsRow(GridModel& grid, int row, const GPSPoint& p, bool handheld, int laterDays) {
    WriteRunCells(grid, row, p, handheld, laterDays);
    grid.SetFixed(C::Gps::kHeading, row, p.Heading, 1);  // FormatHeading
    WriteDelayNumber(grid, C::Gps::kDelayNo, row, p.DelayNo);
    grid.SetNumber(C::Gps::kLatitude, row, RoundFixed(p.Latitude, 6));
    grid.SetNumber(C::Gps::kLongitude, row, RoundFixed(p.Longitude, 6));
    grid.SetNumber(C::Gps::kHdop, row, RoundFixed(p.HDOP, 1));
    grid.SetNumber(C::Gps::kQuality, row, p.Quality);
    grid.SetNumber(C::Gps::kSatsUsed, row, p.SatsUsed);
}

void WriteObdRow(GridModel& grid, int row, const OBDPoint& p, bool handheld, int laterDays) {
    WriteRunCells(grid, row, p, handheld, laterDays);
    WriteDelayNumber(grid, C::Obd::kDelayNo, row, p.DelayNo);
}

void WriteGpsObdRow(GridModel& grid, int row, const GPSOBDPoint& p) {
    grid.SetNumber(C::GpsObd::kRun, row, p.Run);
    grid.SetNumber(C::GpsObd::kNode, row, p.Node);
    WriteTimeOfDay(grid, C::GpsObd::kTime, row, p.Time);
    grid.SetSingle(C::GpsObd::kObdSpeed, row, p.OBDSpeed);
    grid.SetSingle(C::GpsObd::kGpsSpeed, row, p.GPSSpeed);
    // Coordinates as stored (no sign rule in this file), as plain numbers;
    // a value that is not finite leaves the cell empty.
    if (std::isfinite(p.Latitude)) grid.SetNumber(C::GpsObd::kLatitude, row, p.Latitude);
    else grid.SetText(C::GpsObd::kLatitude, row, QString());
    if (std::isfinite(p.Longitude)) grid.SetNumber(C::GpsObd::kLongitude, row, p.Longitude);
    else grid.SetText(C::GpsObd::kLongitude, row, QString());
    grid.SetSingle(C::GpsObd::kHdop, row, p.HDOP);
    grid.SetNumber(C::GpsObd::kQuality, row, p.Quality);
    grid.SetNumber(C::GpsObd::kSatsUsed, row, p.SatsUsed);
}

namespace {

// A point of a source that carries its time of day alone, as its day is
// worked out.
struct TimeOfDay {
    int row;             // its grid row
    std::int32_t run;    // its run number: a change begins a stretch
    double dateTime;     // as the source gives it
};

// The days after the first point each such point lies, in the source's
// order: a day is added each time the time goes back by more than twelve
// hours, counted without the source's wrong clock readings, which are
// found first (ClockReadings::DaysOfTimesOfDay): one point logged two hours
// late just before midnight moves no other point to the next day.
std::vector<int> DaysOf(const std::vector<TimeOfDay>& points) {
    std::vector<ClockReadings::TimeOfDayPoint> times(points.size());
    int stretch = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && points[i].run != points[i - 1].run) ++stretch;
        times[i] = {stretch, PointSecondsOfDay(points[i].dateTime)};
    }
    return ClockReadings::DaysOfTimesOfDay(times).days;
}

// A row writer for one source of GPS or OBD-II points. A point that carries
// its time of day alone is written with today's date at first; once every
// point is in, Finish moves each to the day it lies on (DaysOf).
template <class Point>
class DatedRows {
public:
    using Write = void (*)(GridModel&, int, const Point&, bool, int);
    DatedRows(Write write, bool handheld) : write_(write), handheld_(handheld) {}
    void operator()(GridModel& g, int row, const Point& p) {
        write_(g, row, p, handheld_, 0);
        if (HasNoDate(p.DateTime)) noted_.push_back({row, p.Run, p.DateTime});
    }
    void Finish(GridModel& g) {
        const std::vector<int> days = DaysOf(noted_);
        for (std::size_t i = 0; i < noted_.size(); ++i) {
            if (days[i] == 0) continue;
            const double day = PointDay(noted_[i].dateTime, days[i]);
            if (std::isnan(day)) g.SetText(C::Gps::kDate, noted_[i].row, QString());
            else g.SetDateTime(C::Gps::kDate, noted_[i].row, day);
        }
        noted_.clear();
    }

private:
    Write write_;
    bool handheld_;
    std::vector<TimeOfDay> noted_;
};

// The combined grid has no date column.
struct GpsObdRows {
    void operator()(GridModel& g, int row, const GPSOBDPoint& p) const { WriteGpsObdRow(g, row, p); }
    void Finish(GridModel&) const {}
};

}  // namespace

namespace {

auto GpsRows() { return DatedRows<GPSPoint>(&WriteGpsRow, false); }
auto ObdRows() { return DatedRows<OBDPoint>(&WriteObdRow, false); }

// ---- laptop files ------------------------------------------------------------
// A file is read a stretch of points at a time into a grid of its own, set
// up as the window's, whose rows the window's grid then takes whole: the
// file's points are never all held beside the rows they become, and a file
// that cannot be read leaves the window's grid as it was.

using PointFiles::PointFileKind;
using ReadWith = std::function<PointFiles::ReadStatus(PointFiles::PointFile&,
                                                      const PointFiles::StretchReader&)>;

PointGridColumns::PointGrid GridFor(PointFileKind kind) {
    switch (kind) {
    case PointFileKind::GPS: return PointGridColumns::PointGrid::Gps;
    case PointFileKind::OBD: return PointGridColumns::PointGrid::Obd;
    case PointFileKind::GPSOBD: break;
    }
    return PointGridColumns::PointGrid::GpsObd;
}

template <typename Points, typename Write>
PointFiles::ReadStatus FillRows(GridModel& rows, const ReadWith& read,
                                Points PointFiles::PointFile::*points, Write write,
                                PointFiles::PointFile& file) {
    int row = 0;
    const PointFiles::ReadStatus status = read(file, [&](PointFiles::PointFile& stretch) {
        const auto& pts = stretch.*points;
        rows.SetMaxRows(row + static_cast<int>(pts.size()));
        for (const auto& p : pts) write(rows, ++row, p);
    });
    write.Finish(rows);
    return status;
}

// Reads a file of `kind` with `read` into `rows`, a grid of no rows set up
// as its window's (its redrawing off); `file` keeps the prefix and header.
PointFiles::ReadStatus ReadRows(GridModel& rows, PointFileKind kind, const ReadWith& read,
                                PointFiles::PointFile& file) {
    switch (kind) {
    case PointFileKind::GPS: return FillRows(rows, read, &PointFiles::PointFile::gps, GpsRows(), file);
    case PointFileKind::OBD: return FillRows(rows, read, &PointFiles::PointFile::obd, ObdRows(), file);
    case PointFileKind::GPSOBD: break;
    }
    return FillRows(rows, read, &PointFiles::PointFile::gpsobd, GpsObdRows{}, file);
}

// A grid of no rows set up as a window's for files of `kind`.
std::unique_ptr<GridModel> RowsFor(PointFileKind kind) {
    auto rows = std::make_unique<GridModel>();
    PointGridColumns::SetUpColumns(*rows, GridFor(kind));
    rows->SetRedraw(false);
    return rows;
}

// The laptop file a chooser's Select read, kept for the window it opens.
struct Chosen {
    QString path;
    PointFileKind kind = PointFileKind::GPS;
    qint64 size = -1;
    QDateTime modified;
    std::unique_ptr<GridModel> rows;
    PointFiles::PointFile file;  // its prefix and header
};
std::optional<Chosen>& ChosenFile() {
    static std::optional<Chosen> chosen;
    // Rows no window took go with the application, not after it.
    static const bool forgotAtExit = (qAddPostRoutine(ForgetChosenFile), true);
    (void)forgotAtExit;
    return chosen;
}

// Whether the file on disk is still the one `chosen` was read from.
bool Unchanged(const Chosen& chosen) {
    const QFileInfo info(chosen.path);
    return info.isFile() && info.size() == chosen.size && info.lastModified() == chosen.modified;
}

// Fills the grid from a laptop file of `kind`: `take` reads it into a grid
// of rows and the file's prefix and header (a file that cannot be read gives
// no points; the labels still name the source).
template <typename Take>
LoadResult LoadLaptop(GridModel& grid, const QString& name, const QString& source,
                      PointFileKind kind, bool redrawOff, const Take& take) {
    LoadResult r;
    r.labelsSet = true;
    r.studyName = FileBaseName(name);
    r.source = source;
    grid.SetRow(0);
    const std::unique_ptr<GridModel> rows = RowsFor(kind);
    PointFiles::PointFile file;
    r.fileStatus = take(*rows, file);
    if (r.fileStatus != PointFiles::ReadStatus::Ok) return r;
    r.prefix = file.prefix;
    r.header = file.header;
    r.studyDate = FormatLabelDate(file.prefix.DataDate);
    if (rows->MaxRows() == 0) return r;
    const bool wasOn = grid.Redraw();
    if (redrawOff) grid.SetRedraw(false);
    grid.TakeRows(*rows);
    grid.SetRow(grid.MaxRows());
    r.rowsLoaded = grid.MaxRows();
    if (redrawOff && wasOn) grid.SetRedraw(true);
    return r;
}

// <folder><name><ext>. The name came from a chooser or a device: it names a
// file in the folder and nothing else.
std::optional<QString> PathOf(const QString& folder, const QString& name, const QString& ext) {
    return FilePaths::BuildPath(FilePaths::WithSlash(folder), name, ext);
}
// The file as a message names it, also when its name is refused.
QString ShownPath(const QString& folder, const QString& name, const QString& ext) {
    return PathOf(folder, name, ext).value_or(FilePaths::WithSlash(folder) + name + ext);
}

// Reads <folder><name><ext>: the rows a chooser's Select read from that
// very file when there are such, else the file itself.
auto FromPath(const QString& folder, const QString& name, const QString& ext, PointFileKind kind) {
    return [=](GridModel& rows, PointFiles::PointFile& file) {
        std::optional<Chosen> chosen;
        chosen.swap(ChosenFile());  // read once, used once
        const auto path = PathOf(folder, name, ext);
        if (!path) return PointFiles::ReadStatus::NotFound;
        if (chosen && chosen->path == *path && chosen->kind == kind && Unchanged(*chosen)) {
            rows.TakeRows(*chosen->rows);
            file = std::move(chosen->file);
            return PointFiles::ReadStatus::Ok;
        }
        chosen.reset();
        return ReadRows(rows, kind, [&](PointFiles::PointFile& f, const PointFiles::StretchReader& s) {
            return ReadLaptopFile(*path, kind, f, s);
        }, file);
    };
}

auto FromBytes(const QByteArray& bytes, PointFileKind kind) {
    return [&bytes, kind](GridModel& rows, PointFiles::PointFile& file) {
        return ReadRows(rows, kind, [&](PointFiles::PointFile& f, const PointFiles::StretchReader& s) {
            return PointFiles::ParsePointFile(bytes, kind, f, PointFiles::ReadMode::StopAtRunZero, s);
        }, file);
    };
}

// The day of a date-time as its date shows it (to the nearest second, as
// the labels and cells round it).
double DayOf(double dateTime) { return std::floor(std::round(dateTime * 86400.0) / 86400.0); }

// The points of this form carry their time of day alone; the date label
// shows the database's own date of its first record. That date is the day
// of the first point, and a later point lies on it or, past each midnight
// of the source's order, on a later day (DaysOf, without the wrong clock
// readings): the Date cells show those days, and so the runs and the
// rewritten point file carry the survey's dates, not the day of the import.
// When the first record is itself a wrong reading, the first point kept
// lies the short way round the clock from it: the label and every other
// point take the date they have without it.
LoadResult FillHandheldObd(GridModel& grid, const QString& name,
                           const HandheldPoints::ObdLoad& load) {
    const bool dated = load.haveFirstDate && InCalendar(load.firstDate) && !HasNoDate(load.firstDate);
    std::vector<TimeOfDay> noted;
    for (std::size_t i = 0; i < load.points.size(); ++i)
        if (HasNoDate(load.points[i].DateTime))
            noted.push_back({static_cast<int>(i) + 1, load.points[i].Run, load.points[i].DateTime});
    const std::vector<int> days = DaysOf(noted);
    // The day of the first point kept: the first record's own day, less the
    // days that record lies after it.
    const bool firstNoted = !noted.empty() && noted.front().row == 1;
    const double firstDay = dated ? DayOf(load.firstDate) - (firstNoted ? days.front() : 0) : 0;
    std::size_t next = 0;  // the next of `noted`
    auto write = [&](GridModel& g, int row, const OBDPoint& p) {
        int later = 0;
        if (next < noted.size() && noted[next].row == row) later = days[next++];
        if (!dated || !HasNoDate(p.DateTime)) {
            WriteObdRow(g, row, p, true, later);
            return;
        }
        OBDPoint onItsDay = p;
        onItsDay.DateTime = firstDay + later + PointFiles::TimeOfDayOnly(p.DateTime);
        WriteObdRow(g, row, onItsDay, true);
    };
    struct {
        decltype(write)& w;
        void operator()(GridModel& g, int row, const OBDPoint& p) { w(g, row, p); }
        void Finish(GridModel&) {}
    } rows{write};
    LoadResult r = FillHandheld(grid, name, load, rows);
    if (r.sourceLoaded && load.haveFirstDate) {
        const double shown = dated ? firstDay + PointFiles::TimeOfDayOnly(load.firstDate) : load.firstDate;
        r.studyDate = FormatLabelDate(shown);
        r.prefix.DataDate = LabelDateReadBack(shown);
    }
    return r;
}

}  // namespace

PointFiles::ReadStatus ReadLaptopFile(const QString& path, PointFiles::PointFileKind kind,
                                      PointFiles::PointFile& file,
                                      const PointFiles::StretchReader& stretch) {
    return PointFiles::ReadPointFile(path, kind, file, PointFiles::ReadMode::StopAtRunZero, stretch);
}

PointFiles::ReadStatus ChoosePointFile(const QString& path, PointFiles::PointFileKind kind,
                                       int* points) {
    ForgetChosenFile();
    Chosen chosen;
    chosen.path = path;
    chosen.kind = kind;
    const QFileInfo info(path);
    chosen.size = info.size();
    chosen.modified = info.lastModified();
    chosen.rows = RowsFor(kind);
    const PointFiles::ReadStatus status =
        ReadRows(*chosen.rows, kind, [&](PointFiles::PointFile& f, const PointFiles::StretchReader& s) {
            return ReadLaptopFile(path, kind, f, s);
        }, chosen.file);
    const int read = chosen.rows->MaxRows();
    if (points) *points = read;
    if (status == PointFiles::ReadStatus::Ok && read > 0) ChosenFile() = std::move(chosen);
    return status;
}

void ForgetChosenFile() { ChosenFile().reset(); }

LoadResult LoadGpsFile(GridModel& grid, const QString& folder, const QString& name,
                       const QString& ext) {
    return LoadLaptop(grid, name, ShownPath(folder, name, ext), PointFileKind::GPS, true,
                      FromPath(folder, name, ext, PointFileKind::GPS));
}

LoadResult LoadObdFile(GridModel& grid, const QString& folder, const QString& name,
                       const QString& ext) {
    return LoadLaptop(grid, name, ShownPath(folder, name, ext), PointFileKind::OBD, true,
                      FromPath(folder, name, ext, PointFileKind::OBD));
}

LoadResult LoadGpsObdFile(GridModel& grid, const QString& folder, const QString& name) {
    const QString ext = QStringLiteral(".ddf");
    return LoadLaptop(grid, name, ShownPath(folder, name, ext), PointFileKind::GPSOBD, false,
                      FromPath(folder, name, ext, PointFileKind::GPSOBD));
}

LoadResult ParseGpsFile(GridModel& grid, const QString& name, const QByteArray& bytes) {
    return LoadLaptop(grid, name, name, PointFileKind::GPS, true,
                      FromBytes(bytes, PointFileKind::GPS));
}

LoadResult ParseObdFile(GridModel& grid, const QString& name, const QByteArray& bytes) {
    return LoadLaptop(grid, name, name, PointFileKind::OBD, true,
                      FromBytes(bytes, PointFileKind::OBD));
}

LoadResult ParseGpsObdFile(GridModel& grid, const QString& name, const QByteArray& bytes) {
    return LoadLaptop(grid, name, name, PointFileKind::GPSOBD, false,
                      FromBytes(bytes, PointFileKind::GPSOBD));
}

LoadResult LoadPdaMdbGps(GridModel& grid, const QString& folder, const QString& name) {
    return FillHandheld(grid, name, HandheldPoints::LoadPdaMdbGps(folder, name),
                        DatedRows<GPSPoint>(&WriteGpsRow, true));
}

LoadResult LoadPdaPdbGps(GridModel& grid, const QString& folder, const QString& name) {
    return FillHandheld(grid, name, HandheldPoints::LoadPdaPdbGps(folder, name),
                        DatedRows<GPSPoint>(&WriteGpsRow, true));
}

LoadResult ParsePdaPdbGps(GridModel& grid, const QString& name, const QByteArray& bytes) {
    return FillHandheld(grid, name, HandheldPoints::ParsePdaPdbGps(bytes, name),
                        DatedRows<GPSPoint>(&WriteGpsRow, true));
}

LoadResult LoadPdaMdbObd(GridModel& grid, const QString& folder, const QString& name) {
    return FillHandheld(grid, name, HandheldPoints::LoadPdaMdbObd(folder, name),
                        DatedRows<OBDPoint>(&WriteObdRow, true));
}

LoadResult LoadPdaPdbObd(GridModel& grid, const QString& folder, const QString& name) {
    return FillHandheldObd(grid, name, HandheldPoints::LoadPdaPdbObd(folder, name));
}

LoadResult ParsePdaPdbObd(GridModel& grid, const QString& name, const QByteArray& bytes) {
    return FillHandheldObd(grid, name, HandheldPoints::ParsePdaPdbObd(bytes, name));
}

QString LoadText(const LoadResult& r) {
    if (r.database) return HandheldPoints::OpenStatusText(r.handheld);
    return PointFiles::ReadStatusText(r.fileStatus, r.source);
}

QString NoPointsText(const LoadResult& r) { return NoPointsText(r.source, r.database); }

QString NoPointsText(const QString& source, bool database) {
    return (database ? QStringLiteral("The database %1 holds no points.")
                     : QStringLiteral("The point file %1 holds no points."))
        .arg(source);
}

}  // namespace PointGridLoad
