#include "fieldlogs/PointsToRuns.h"

#include "fieldlogs/PointGridRepair.h"
#include "fieldlogs/PointText.h"
#include "platform/FilePaths.h"
#include "platform/Grid.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

#include <QFileInfo>
#include <QStringView>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace PointsToRuns {

namespace {

using RecordCodec::RoundHalfEven;
namespace Gps = PointGridColumns::Gps;
namespace Obd = PointGridColumns::Obd;
namespace GpsObd = PointGridColumns::GpsObd;
// The GPS and OBD-II grids share their first six columns; both are read
// through the GPS grid's names.
static_assert(Obd::kRun == Gps::kRun && Obd::kDir == Gps::kDir && Obd::kNode == Gps::kNode &&
              Obd::kDate == Gps::kDate && Obd::kTime == Gps::kTime && Obd::kSpeed == Gps::kSpeed);

// A cell text as a whole number within [lo, hi]: blanks trimmed, a fraction
// rounded halves to even. False when the text is no number or out of range.
bool TextToWhole(const QString& text, double lo, double hi, std::int32_t& out) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    const double r = std::nearbyint(v);
    if (r < lo || r > hi) return false;
    out = static_cast<std::int32_t>(r);
    return true;
}

// A whole number read from a cell's text. An integer cell's text is its
// number, so that number is taken without formatting and parsing it again.
bool CellWhole(const GridModel& grid, int col, int row, double lo, double hi, std::int32_t& out) {
    if (grid.ColKind(col) == Grid::CellKind::Integer) {
        if (!grid.HasNumber(col, row)) return false;  // an empty cell
        const double v = grid.Value(col, row);
        if (v < lo || v > hi) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    return TextToWhole(grid.Text(col, row), lo, hi, out);
}

bool CellInt16(const GridModel& grid, int col, int row, std::int16_t& out) {
    std::int32_t v = 0;
    if (!CellWhole(grid, col, row, -32768, 32767, v)) return false;
    out = static_cast<std::int16_t>(v);
    return true;
}

// A cell's whole text as a finite number (blanks trimmed), read from the
// number the cell keeps where it keeps one.
bool CellDouble(const GridModel& grid, int col, int row, double& out) {
    double v = 0;
    if (!grid.TextNumber(col, row, &v) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::int16_t ClampToInt16(double v) {
    if (!std::isfinite(v)) return 0;
    const double r = std::nearbyint(v);
    return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

bool IsEmptyCell(const GridModel& grid, int col, int row) {
    // a numeric cell shows text exactly when it holds a number
    if (grid.ColKind(col) != Grid::CellKind::Text) return !grid.HasNumber(col, row);
    return grid.IsBlank(col, row);
}

// A value cell's number, or the missing value -1 for an empty cell (one
// the user emptied): no speed, as the rewrite stores it, not a standstill.
double NumberOrMissing(const GridModel& grid, int col, int row) {
    return IsEmptyCell(grid, col, row) ? PointFiles::kMissing : grid.Value(col, row);
}

// The rows of one run as they are read, and what carries over between rows
// when a cell does not convert.
struct Walk {
    // carried values (the earlier row's, or 0 at the start of the grid)
    std::int32_t run = 0;
    std::int16_t node = 0;
    std::int16_t delay = 0;
    double date = 0;
    double time = 0;
    double speedText = 0;  // combined grid: speeds are read from their text

    FilePaths::SaveBatch* batch = nullptr;  // where the runs are saved

    // the run being built
    bool open = false;
    FinishedRun current;
    std::int16_t lastNode = 0;
};

// Makes room for second k in the shared arrays (element 0 unused).
void Reserve(std::int32_t k) {
    const auto need = static_cast<std::size_t>(k) + 1;
    if (modMain::RunPulses.size() < need) {
        // room for 1000 seconds more at a time, and never less than doubling
        std::size_t size = std::max<std::size_t>(need + 1000, modMain::RunPulses.size() * 2);
        modMain::RunPulses.resize(size, 0);
        modMain::RunSamples.resize(size);
    }
}

void ClearArrays() {
    modMain::RunPulses.assign(1001, 0);
    modMain::RunSamples.assign(1001, RunSampleRecord{});
}

void Finish(Walk& w, Outcome& out) {
    if (!w.open) return;
    w.open = false;
    SavedRun saved = SaveRun(w.current, w.batch);
    if (saved.status == SaveStatus::Written) {
        out.written << saved.name;
        out.builtAs << w.current.name;
    } else
        out.notSaved.push_back(std::move(saved));
}

// Adds the row as the next second: its node mark and pulse word, and the
// record the caller filled.
void AddSecond(Walk& w, std::int16_t node, double mph, bool single, const RunSampleRecord& record) {
    bool mark = false;
    if (node != w.lastNode) {
        mark = true;
        ++w.current.nodeCount;
        w.lastNode = node;
    }
    std::uint16_t word = static_cast<std::uint16_t>(FeetInOneSecond(mph, single));
    if (mark) word |= 0x8000u;
    const std::int32_t k = ++w.current.seconds;
    Reserve(k);
    modMain::RunPulses[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(word);
    modMain::RunSamples[static_cast<std::size_t>(k)] = record;
}

void BeginRun(Walk& w, const QString& name, double date, double time) {
    w.open = true;
    w.current = FinishedRun{};
    w.current.name = name;
    w.current.runNumber = w.run;
    w.current.runDate = std::floor(date);
    w.current.runTime = time - std::floor(time);
    w.lastNode = 0;
    ClearArrays();
}

}  // namespace

// ---- names and pulses ------------------------------------------------------

std::int16_t FeetInOneSecond(double mph, bool single) {
    if (!std::isfinite(mph) || mph <= 0) return 0;
    const double feet = single ? static_cast<double>(static_cast<float>(mph) * 5280.0f / 3600.0f)
                               : mph * 5280.0 / 3600.0;
    const long long f = RoundHalfEven(feet);
    return static_cast<std::int16_t>(std::min<long long>(f, 255));
}

namespace {
// The source's name as the start of a run name: blanks trimmed, and every
// character a file name may not hold replaced by '_' (the name comes from
// a file or a handheld, not from the user).
QString RunBase(const QString& sourceName) {
    const QString trimmed = RecordCodec::TrimBlanks(sourceName);
    return FilePaths::CheckName(trimmed).ok() ? trimmed : FilePaths::SanitizeName(trimmed);
}
}  // namespace

QString RunName(const QString& sourceName, std::int16_t directionCode, std::int32_t run) {
    QString base = RunBase(sourceName);
    const QString dir = PointText::CodeToDir(directionCode);
    if (!dir.isEmpty()) base += QLatin1Char('-') + dir;
    return base + QStringLiteral("-R") + (QStringLiteral("000") + QString::number(run)).right(3);
}

QString CombinedRunName(const QString& sourceName, bool useObdName, std::int32_t run) {
    return RunBase(sourceName) +
           (useObdName ? QStringLiteral("-OBD") : QStringLiteral("-GPS")) + QStringLiteral("-R") +
           (QStringLiteral("00") + QString::number(run)).right(2);
}

namespace {
// The names a run built as `name` may take, in the order they are tried.
QStringList RunNameCandidates(const QString& name) {
    const QString base = name.size() == 32 ? name.left(30) : name;
    QStringList names{name, base + QStringLiteral("-2")};
    for (char c = 'a'; c <= 'z'; ++c) names << base + QLatin1Char('-') + QLatin1Char(c);
    return names;
}

// The first of the names after position `from` that is free in `folder`.
QString FirstFreeRunName(const QString& folder, const QStringList& names, qsizetype from,
                         const FilePaths::SaveBatch* batch) {
    // A run file of the name in any spelling of its extension ("x.RD2"), or
    // a name the batch was given: a run whose save failed (the disk filled
    // up part way) must not lend its name to a later run of the same OK,
    // or the user is told "-R006 was not saved" and then finds a run of
    // that name in the filing screen.
    auto taken = [&](const QString& n) {
        return modMain::RunNameTaken(folder, n) ||
               (batch && batch->Given(folder + n + modMain::kRunFileExt));
    };
    for (qsizetype i = from; i < names.size(); ++i)
        if (!taken(names[i])) return names[i];
    return {};
}
}  // namespace

QString UniqueRunName(const QString& folder, const QString& name,
                      const FilePaths::SaveBatch* batch) {
    return FirstFreeRunName(folder, RunNameCandidates(name), 0, batch);
}

QString NextRunName(const QString& folder, const QString& name, const QString& taken,
                    const FilePaths::SaveBatch* batch) {
    const QStringList names = RunNameCandidates(name);
    const qsizetype at = names.indexOf(taken);
    return at < 0 ? QString() : FirstFreeRunName(folder, names, at + 1, batch);
}

QString SavedRunText(const SavedRun& run) {
    switch (run.status) {
    case SaveStatus::Written: return QString();
    case SaveStatus::NoFreeName:
        return QStringLiteral("The run \"%1\" was not saved: the temporary runs folder already "
                              "holds runs of that name with -2 and -a to -z.")
            .arg(run.name);
    case SaveStatus::WriteFailed: return run.why;
    }
    return QString();
}

QStringList NotSavedLines(const Outcome& out) {
    QStringList lines;
    for (const SavedRun& run : out.notSaved) lines << SavedRunText(run);
    return lines;
}

SavedRun SaveRun(const FinishedRun& run, FilePaths::SaveBatch* batch) {
    SavedRun saved;
    QString& problem = saved.why;
    RunHeader& h = modMain::CurRun;
    h = modMain::EmptyRun;
    h.RunName.Assign(run.name);
    h.RunDate = run.runDate;
    h.RunTime = run.runTime;
    h.SampleCount = run.seconds;
    h.CountNumber = 0;
    h.RunNumber = run.runNumber >= -32768 && run.runNumber <= 32767
                      ? static_cast<std::int16_t>(run.runNumber)
                      : static_cast<std::int16_t>(-1);
    h.SiteCode.Assign(QStringLiteral("0"));
    h.CalConstant = 1000;
    h.BeforeOrAfter = RecordCodec::kTrue;
    h.RunType = RecordCodec::ToBool16(run.nodeCount >= 3);
    modMain::ScanRunEvents();

    const QString folder = modMain::TempRunsPath;
    QString name = UniqueRunName(folder, run.name, batch);
    if (name.isEmpty()) {
        saved.status = SaveStatus::NoFreeName;
        saved.name = run.name;
        return saved;
    }
    h.RunName.Assign(name);
    // The run never replaces a file: a name another copy of the program
    // takes before this run is in place gives the run the next of its rule.
    const QString built = run.name;
    const modMain::RunFileResult written = modMain::WriteNewRunFile(
        folder, name,
        [folder, built, batch](const QString& taken) { return NextRunName(folder, built, taken, batch); },
        batch);
    saved.name = name;
    if (written.status == modMain::RunFileStatus::NameTaken) {
        saved.status = SaveStatus::NoFreeName;
        saved.name = run.name;
    } else if (!written) {
        saved.status = SaveStatus::WriteFailed;
        problem = modMain::RunFileStatusText(written, folder, name);
    }
    return saved;
}

QStringList CommitRuns(FilePaths::SaveBatch& batch, Outcome& out) {
    const QString& folder = modMain::TempRunsPath;
    const QString& ext = modMain::kRunFileExt;
    auto pathOf = [&](const QString& name) { return folder + name + ext; };
    QStringList others;
    for (const FilePaths::SaveBatch::Failure& failed : batch.Commit()) {
        qsizetype run = 0;
        while (run < out.written.size() && pathOf(out.written[run]) != failed.path) ++run;
        if (run == out.written.size()) {
            others << failed.path;
            continue;
        }
        const QString built = run < out.builtAs.size() ? out.builtAs[run] : out.written[run];
        SavedRun lost;
        if (failed.result.status == FilePaths::WriteStatus::SystemError &&
            failed.result.systemError == EEXIST) {
            // Every name of its rule was taken by the time it was put in place.
            lost = SavedRun{SaveStatus::NoFreeName, built, QString()};
        } else {
            const QString name = batch.PlacedAs(failed.path).mid(folder.size()).chopped(ext.size());
            modMain::RunFileResult result;
            result.status = modMain::RunFileStatus::NotSaved;
            result.systemReason = FilePaths::WriteResultText(failed.result);
            lost = SavedRun{SaveStatus::WriteFailed, name, modMain::RunFileStatusText(result, folder, name)};
        }
        out.written.removeAt(run);
        if (run < out.builtAs.size()) out.builtAs.removeAt(run);
        out.notSaved.push_back(std::move(lost));
    }
    // A run whose name was taken before it was in place has the next name
    // of its rule.
    for (QString& name : out.written) name = batch.PlacedAs(pathOf(name)).mid(folder.size()).chopped(ext.size());
    return others;
}

// ---- the walks -------------------------------------------------------------

namespace {
// The batch a conversion saves into: the caller's, or its own, committed
// before the conversion returns.
struct RunBatch {
    explicit RunBatch(FilePaths::SaveBatch* given) : batch(given ? given : &own), mine(!given) {}
    void Done(Outcome& out) {
        if (mine) CommitRuns(own, out);
    }
    FilePaths::SaveBatch own;
    FilePaths::SaveBatch* batch;
    bool mine;
};
}  // namespace

Outcome ConvertGridToRuns(const GridModel& grid, PointGrid kind, const QString& sourceName,
                          FilePaths::SaveBatch* batch) {
    Outcome out;
    RunBatch runs(batch);
    Walk w;
    w.batch = runs.batch;
    const bool gps = kind == PointGrid::Gps;
    const int rows = grid.MaxRows();
    out.anyRun = rows > 0;
    double lastRunDate = 0;
    std::int16_t dirCode = 0;
    for (int row = 1; row <= rows; ++row) {
        std::int32_t run = w.run;
        if (CellWhole(grid, Gps::kRun, row, -99999999, 99999999, run)) w.run = run;
        // A row marked as a run's start begins a run of its own, also where
        // the run before it has the same number.
        const bool newRun = !w.open || w.run != w.current.runNumber || grid.RowMark(row) ||
                            w.current.seconds >= kMaxSecondsPerRun;
        if (newRun) {
            Finish(w, out);
            dirCode = PointText::DirToCode(grid.Text(Gps::kDir, row));
            double d = w.date, t = w.time;
            if (CellDate(grid, Gps::kDate, row, d)) w.date = d;
            if (CellTime(grid, Gps::kTime, row, t)) w.time = t;
            w.node = 0;
            BeginRun(w, RunName(sourceName, dirCode, w.run), w.date, w.time);
            lastRunDate = w.current.runDate;
        }
        std::int16_t node = w.node;
        if (CellInt16(grid, Gps::kNode, row, node)) w.node = node;
        const float speed = static_cast<float>(NumberOrMissing(grid, Gps::kSpeed, row));

        RunSampleRecord rec;
        rec.Speed = speed;
        rec.Node = w.node;
        const int delayCol = gps ? Gps::kDelayNo : Obd::kDelayNo;
        if (const auto delay = PointText::ParseDelayNumber(grid.Text(delayCol, row))) w.delay = *delay;
        rec.DelayNo = w.delay;
        if (gps) {
            rec.Latitude = grid.Value(Gps::kLatitude, row);
            rec.Longitude = grid.Value(Gps::kLongitude, row);
            rec.SatsUsed = ClampToInt16(grid.Value(Gps::kSatsUsed, row));
            rec.HDOP = static_cast<float>(grid.Value(Gps::kHdop, row));
            rec.Quality = ClampToInt16(grid.Value(Gps::kQuality, row));
            rec.Heading = ClampToInt16(grid.Value(Gps::kHeading, row));
        }
        AddSecond(w, w.node, speed, true, rec);
    }
    Finish(w, out);
    out.lastRunDate = lastRunDate;
    runs.Done(out);
    return out;
}

Outcome ConvertGridToRuns(const GridModel& grid, const QString& sourceName, bool UseObdName,
                          double dataDate, FilePaths::SaveBatch* batch) {
    Outcome out;
    RunBatch runs(batch);
    Walk w;
    w.batch = runs.batch;
    const int rows = grid.MaxRows();
    out.anyRun = rows > 0;
    const int speedCol = UseObdName ? GpsObd::kObdSpeed : GpsObd::kGpsSpeed;
    for (int row = 1; row <= rows; ++row) {
        std::int16_t run16 = static_cast<std::int16_t>(w.run);
        if (CellInt16(grid, GpsObd::kRun, row, run16)) w.run = run16;
        // A row marked as a run's start begins a run of its own, also where
        // the run before it has the same number.
        const bool newRun = !w.open || w.run != w.current.runNumber || grid.RowMark(row) ||
                            w.current.seconds >= kMaxSecondsPerRun;
        if (newRun) {
            Finish(w, out);
            double t = w.time;
            if (CellTime(grid, GpsObd::kTime, row, t)) w.time = t;
            w.node = 0;
            BeginRun(w, CombinedRunName(sourceName, UseObdName, w.run), dataDate, w.time);
        }
        std::int16_t node = w.node;
        if (CellInt16(grid, GpsObd::kNode, row, node)) w.node = node;
        double speed = w.speedText;
        if (IsEmptyCell(grid, speedCol, row))
            w.speedText = PointFiles::kMissing;
        else if (CellDouble(grid, speedCol, row, speed))
            w.speedText = speed;
        AddSecond(w, w.node, w.speedText, false, RunSampleRecord{});
    }
    Finish(w, out);
    out.lastRunDate = std::floor(dataDate);
    runs.Done(out);
    return out;
}

// ---- rewrites --------------------------------------------------------------

namespace {

// A grid without data rows writes nothing.
bool NoRows(const GridModel& grid, const QString& path, RewriteStatus& status) {
    if (grid.MaxRows() > 0) return false;
    status = FilePaths::EntryExists(path) ? RewriteStatus::NoPointsFileKept
                                          : RewriteStatus::NoPointsNoFile;
    return true;
}

// Run, node, date, time and delay number of a GPS or OBD-II row, with the
// earlier row's value where a cell does not convert.
struct RowCommon {
    std::int16_t run = 0, node = 0, delay = 0;
    double date = 0, time = 0;
    void Read(const GridModel& grid, int row, int delayCol) {
        CellInt16(grid, Gps::kRun, row, run);
        CellInt16(grid, Gps::kNode, row, node);
        CellDate(grid, Gps::kDate, row, date);
        CellTime(grid, Gps::kTime, row, time);
        if (const auto v = PointText::ParseDelayNumber(grid.Text(delayCol, row))) delay = *v;
    }
};

// The grid row written as the file's point i (from 0): `order`'s, or the
// grid's own when it is empty.
int RowAt(const std::vector<int>& order, std::size_t i) {
    return order.empty() ? static_cast<int>(i) + 1 : order[i];
}

}  // namespace

RewriteStatus SaveGpsFile(const GridModel& grid, const QString& path, double dataDate,
                 const PointFiles::PointFileHeader& header, FilePaths::SaveBatch* batch) {
    RewriteStatus status = RewriteStatus::Ok;
    if (NoRows(grid, path, status)) return status;
    // Each row's record is made as it is written, top to bottom (but for
    // runs of one number side by side: RewriteOrder).
    const std::vector<int> order = PointGridRepair::RewriteOrder(grid, PointGrid::Gps);
    RowCommon c;
    auto point = [&](std::size_t i) {
        const int row = RowAt(order, i);
        c.Read(grid, row, Gps::kDelayNo);
        PointFiles::GPSPoint p;
        p.Run = c.run;
        p.DirCode = PointText::DirToCode(grid.Text(Gps::kDir, row));
        p.Node = c.node;
        p.DateTime = std::floor(c.date) + c.time;
        p.Speed = static_cast<float>(NumberOrMissing(grid, Gps::kSpeed, row));
        p.Heading = static_cast<float>(NumberOrMissing(grid, Gps::kHeading, row));
        p.DelayNo = c.delay;
        p.Latitude = NumberOrMissing(grid, Gps::kLatitude, row);
        p.Longitude = NumberOrMissing(grid, Gps::kLongitude, row);
        p.HDOP = static_cast<float>(grid.Value(Gps::kHdop, row));
        p.Quality = ClampToInt16(grid.Value(Gps::kQuality, row));
        p.SatsUsed = ClampToInt16(grid.Value(Gps::kSatsUsed, row));
        return p;
    };
    if (!PointFiles::RewriteGpsPointFile(path, dataDate, header, static_cast<std::size_t>(grid.MaxRows()),
                                         point, batch))
        return RewriteStatus::WriteFailed;
    return RewriteStatus::Ok;
}

RewriteStatus SaveObdFile(const GridModel& grid, const QString& path, double dataDate,
                 const PointFiles::PointFileHeader& header, FilePaths::SaveBatch* batch) {
    RewriteStatus status = RewriteStatus::Ok;
    if (NoRows(grid, path, status)) return status;
    const std::vector<int> order = PointGridRepair::RewriteOrder(grid, PointGrid::Obd);
    RowCommon c;
    auto point = [&](std::size_t i) {
        const int row = RowAt(order, i);
        c.Read(grid, row, Obd::kDelayNo);
        PointFiles::OBDPoint p;
        p.Run = c.run;
        p.Speed = static_cast<float>(NumberOrMissing(grid, Gps::kSpeed, row));
        p.DateTime = std::floor(c.date) + c.time;
        p.Node = c.node;
        p.DelayNo = c.delay;
        p.DirCode = PointText::DirToCode(grid.Text(Gps::kDir, row));
        return p;
    };
    if (!PointFiles::RewriteObdPointFile(path, dataDate, header, static_cast<std::size_t>(grid.MaxRows()),
                                         point, batch))
        return RewriteStatus::WriteFailed;
    return RewriteStatus::Ok;
}

RewriteStatus SaveGpsObdFile(const GridModel& grid, const QString& path,
                    const PointFiles::PointFilePrefix& asRead,
                    const PointFiles::PointFileHeader& header, FilePaths::SaveBatch* batch) {
    RewriteStatus status = RewriteStatus::Ok;
    if (NoRows(grid, path, status)) return status;
    std::vector<PointFiles::GPSOBDPoint> points;
    points.reserve(static_cast<std::size_t>(grid.MaxRows()));
    const std::vector<int> order = PointGridRepair::RewriteOrder(grid, PointGrid::GpsObd);
    PointFiles::GPSOBDPoint p;  // a cell that does not convert keeps the earlier row's value
    for (std::size_t i = 0; i < static_cast<std::size_t>(grid.MaxRows()); ++i) {
        const int row = RowAt(order, i);
        auto number = [&](int col, double& v, bool emptyIsMissing) {
            if (emptyIsMissing && IsEmptyCell(grid, col, row)) {
                v = PointFiles::kMissing;
                return;
            }
            CellDouble(grid, col, row, v);
        };
        CellInt16(grid, GpsObd::kRun, row, p.Run);
        CellInt16(grid, GpsObd::kNode, row, p.Node);
        CellTime(grid, GpsObd::kTime, row, p.Time);
        double v = p.OBDSpeed;
        number(GpsObd::kObdSpeed, v, true);
        p.OBDSpeed = static_cast<float>(v);
        v = p.GPSSpeed;
        number(GpsObd::kGpsSpeed, v, true);
        p.GPSSpeed = static_cast<float>(v);
        number(GpsObd::kLatitude, p.Latitude, true);
        number(GpsObd::kLongitude, p.Longitude, true);
        v = p.HDOP;
        number(GpsObd::kHdop, v, false);
        p.HDOP = static_cast<float>(v);
        CellInt16(grid, GpsObd::kQuality, row, p.Quality);
        CellInt16(grid, GpsObd::kSatsUsed, row, p.SatsUsed);
        points.push_back(p);
    }
    if (!PointFiles::RewriteGpsObdPointFile(path, asRead, header, points, batch)) return RewriteStatus::WriteFailed;
    return RewriteStatus::Ok;
}

QString RewriteStatusText(RewriteStatus status, const QString& path) {
    switch (status) {
    case RewriteStatus::Ok: return QString();
    case RewriteStatus::NoPointsFileKept:
        return QStringLiteral("The point file \"%1\" was left as it was: the grid holds no points.")
            .arg(path);
    case RewriteStatus::NoPointsNoFile:
        return QStringLiteral("No point file was written and no runs were made: the grid holds "
                              "no points.");
    case RewriteStatus::WriteFailed:
        return QStringLiteral("The point file \"%1\" could not be rewritten; it is as it was before.")
            .arg(path);
    }
    return QString();
}

QString ProblemsText(const QStringList& problems) {
    if (problems.isEmpty()) return {};
    const int shown = std::min<int>(static_cast<int>(problems.size()), 10);
    QString text = problems.mid(0, shown).join(QLatin1Char('\n'));
    if (problems.size() > shown)
        text += QStringLiteral("\n... and %1 more.").arg(problems.size() - shown);
    return text;
}

// ---- OK ------------------------------------------------------------------

namespace {

// Redrawing off while the rows are read, back as it was afterwards.
struct RedrawOff {
    explicit RedrawOff(GridModel& g) : grid(g), was(g.Redraw()) { grid.SetRedraw(false); }
    ~RedrawOff() { grid.SetRedraw(was); }
    GridModel& grid;
    bool was;
};

bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists()) return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

// Whether the rewrite may go ahead: a file there that the grid was not read
// from is replaced only on Yes.
bool MayReplace(const GridModel& grid, const QString& path, const QString& loadedFrom) {
    if (grid.MaxRows() == 0) return true;  // nothing is written; the rewrite says so
    if (!FilePaths::EntryExists(path)) return true;
    if (SameFile(path, loadedFrom)) return true;
    return Prompts::MsgBox(ReplaceOtherFileQuestion(path), Prompts::Buttons::YesNoDefaultNo,
                           Prompts::Icon::Exclamation) == Prompts::Answer::Yes;
}

// The rewrite joins the runs' batch; then the batch is committed and every
// run and the point file that could not be saved are told in one message.
template <class Rewrite>
void RewriteAndTell(const GridModel& grid, FilePaths::SaveBatch& batch, Outcome& out,
                    const QString& folder, const QString& name, const QString& ext,
                    const QString& loadedFrom, const Rewrite& rewrite) {
    QStringList rewriteProblems;
    const std::optional<QString> base = FilePaths::BuildPath(folder, name, QString());
    if (!base) {
        rewriteProblems << FilePaths::NameCheckText(FilePaths::CheckName(name), name);
    } else {
        // A point file copied from Windows may be spelt "TRIP.GD2": that file
        // is the one rewritten, as it was there.
        const QString path = FilePaths::WithExtensionOnDisk(*base, ext);
        if (MayReplace(grid, path, loadedFrom)) {
            const RewriteStatus status = rewrite(path);
            if (status != RewriteStatus::Ok) rewriteProblems << RewriteStatusText(status, path);
        }
    }
    for (const QString& path : CommitRuns(batch, out))  // the point file
        rewriteProblems << RewriteStatusText(RewriteStatus::WriteFailed, path);
    // The point file first: the message shows ten lines at most, and when a
    // full or read-only folder fails every run, the point file's line must
    // not be among those cut off.
    const QStringList problems = rewriteProblems + NotSavedLines(out);
    if (!problems.isEmpty()) Prompts::MsgBox(ProblemsText(problems), Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

}  // namespace

QString ReplaceOtherFileQuestion(const QString& path) {
    return QStringLiteral("The point file \"%1\" is not the file these points were read from, and "
                          "it may hold another recording.\nReplace it with the points of this "
                          "grid?\n(No keeps it; the runs are made either way.)")
        .arg(path);
}

Outcome FinishGpsGrid(GridModel& grid, const PointFiles::PointFileHeader& header,
                      const QString& loadedFrom) {
    RedrawOff off(grid);
    FilePaths::SaveBatch batch;
    Outcome out = ConvertGridToRuns(grid, PointGrid::Gps, modMain::GPSFileName, &batch);
    RewriteAndTell(grid, batch, out, modMain::GPSDataPath, modMain::GPSFileName, QStringLiteral(".gd2"),
                   loadedFrom, [&](const QString& path) {
                       return SaveGpsFile(grid, path, out.lastRunDate, header, &batch);
                   });
    return out;
}

Outcome FinishObdGrid(GridModel& grid, const PointFiles::PointFileHeader& header,
                      const QString& loadedFrom) {
    RedrawOff off(grid);
    FilePaths::SaveBatch batch;
    Outcome out = ConvertGridToRuns(grid, PointGrid::Obd, modMain::OBDFileName, &batch);
    RewriteAndTell(grid, batch, out, modMain::OBDDataPath, modMain::OBDFileName, QStringLiteral(".odf"),
                   loadedFrom, [&](const QString& path) {
                       return SaveObdFile(grid, path, out.lastRunDate, header, &batch);
                   });
    return out;
}

Outcome FinishGpsObdGrid(GridModel& grid, const PointFiles::PointFilePrefix& asRead,
                         const PointFiles::PointFileHeader& header, const QString& loadedFrom) {
    RedrawOff off(grid);
    FilePaths::SaveBatch batch;
    Outcome out = ConvertGridToRuns(grid, modMain::GPSOBDFileName, true, asRead.DataDate, &batch);
    const Outcome gps = ConvertGridToRuns(grid, modMain::GPSOBDFileName, false, asRead.DataDate, &batch);
    out.written << gps.written;
    out.builtAs << gps.builtAs;
    out.notSaved.insert(out.notSaved.end(), gps.notSaved.begin(), gps.notSaved.end());
    RewriteAndTell(grid, batch, out, modMain::GPSOBDDataPath, modMain::GPSOBDFileName, QStringLiteral(".ddf"),
                   loadedFrom, [&](const QString& path) {
                       return SaveGpsObdFile(grid, path, asRead, header, &batch);
                   });
    return out;
}

// ---- cell texts ------------------------------------------------------------

namespace {

// Splits "a<sep>b<sep>c" into up to `maxParts` runs of digits (blanks around
// each allowed), each 1..maxDigits[i] digits. Returns the number of parts, 0
// when the text has any other form.
int DigitGroups(QStringView text, QChar sep, int maxParts, const int* maxDigits, int* out) {
    int parts = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        if (parts == maxParts) return 0;
        while (i < n && text[i] == QLatin1Char(' ')) ++i;
        int digits = 0, v = 0;
        while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
            v = v * 10 + (text[i].unicode() - '0');
            ++i;
            if (++digits > maxDigits[parts]) return 0;
        }
        if (digits == 0) return 0;
        while (i < n && text[i] == QLatin1Char(' ')) ++i;
        out[parts++] = v;
        if (i == n) return parts;
        if (text[i] != sep) return 0;
        ++i;
    }
}

}  // namespace

bool ParseCellDate(const QString& text, double& days) {
    static constexpr int kDigits[] = {2, 2, 4};
    int v[3];
    if (DigitGroups(text, QLatin1Char('/'), 3, kDigits, v) != 3) return false;
    int year = v[2];
    // the year's digit count decides the century rule
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (text.mid(slash + 1).trimmed().size() <= 2) year += year < 30 ? 2000 : 1900;
    if (!QDate::isValid(year, v[0], v[1])) return false;
    days = RecordCodec::DateSerial(year, v[0], v[1]);
    return true;
}

bool ParseCellTime(const QString& text, double& dayFraction) {
    static constexpr int kDigits[] = {2, 2, 2};
    int v[3] = {0, 0, 0};
    const int parts = DigitGroups(text, QLatin1Char(':'), 3, kDigits, v);
    if (parts < 2) return false;
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) return false;
    dayFraction = RecordCodec::TimeSerial(v[0], v[1], v[2]);
    return true;
}

bool CellDate(const GridModel& grid, int col, int row, double& days) {
    double kept = 0;
    if (grid.DateTimeValue(col, row, &kept)) {
        // Its text is "MM/dd/yyyy" only for a whole day other than day 0
        // (as the loaders write it, a whole number).
        if (kept == std::trunc(kept) && kept != 0) {
            days = kept;
            return true;
        }
        if (std::trunc(kept) == 0 || RecordCodec::DaysToSecondsOfDay(kept) != 0) return false;
        days = std::trunc(kept);
        return true;
    }
    return ParseCellDate(grid.Text(col, row), days);
}

bool CellTime(const GridModel& grid, int col, int row, double& dayFraction) {
    double kept = 0;
    if (grid.DateTimeValue(col, row, &kept)) {
        // Its text is "hh:mm:ss" only when it has no date part.
        if (std::trunc(kept) != 0) return false;
        const int s = RecordCodec::DaysToSecondsOfDay(kept);
        dayFraction = RecordCodec::TimeSerial(s / 3600, s / 60 % 60, s % 60);
        return true;
    }
    return ParseCellTime(grid.Text(col, row), dayFraction);
}

}  // namespace PointsToRuns
