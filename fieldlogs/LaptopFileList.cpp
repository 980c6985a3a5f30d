/*
 * Lists the laptop loggers' point files of a folder in a grid, one row per file, and maps a chosen
 * row back to a file on disk. FillFileGrid takes each extension of the kind from Extensions in
 * turn, adds a row per file found, and fills the row from ReadLogSummary. ReadLogSummary reads the
 * fixed prefix and then every whole record through RunAndTime. SetUpGrid must run first, through
 * SetUpColumns, so that the hidden name column exists; RowFile and ChoiceOfRow read that column
 * back. Dates and times go through FixMissingDate, FormatDate and FormatTime, which leave blank
 * any value outside the calendar.
 */
#include "fieldlogs/LaptopFileList.h"

#include "fieldlogs/PointText.h"
#include "platform/FilePaths.h"
#include "platform/Grid.h"
#include "platform/RecordCodec.h"
#include "workspace/ListTexts.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace LaptopFileList {

using PointFiles::PointFileKind;

namespace {

// Put in front of each visible file name, so the name column text starts with one blank before the
// base name.
const QString kBlank = QStringLiteral(" ");

// Run and time of one 48-byte record in the layout the summary reads.
void RunAndTime(const unsigned char* r, PointFileKind kind, bool version1, std::int16_t& run,
                double& time) {
    // Only Run and the time are taken. GPS records use the version-1 layout when the prefix says
    // so, and the combined layout names its time field Time.
    switch (kind) {
    case PointFileKind::GPS:
        if (version1) {
            PointFiles::GPSPointV1 p;
            p.Read(r);
            run = p.Run;
            time = p.DateTime;
        } else {
            PointFiles::GPSPoint p;
            p.Read(r);
            run = p.Run;
            time = p.DateTime;
        }
        return;
    case PointFileKind::OBD: {
        PointFiles::OBDPoint p;  // Run and DateTime lie alike in both versions
        p.Read(r);
        run = p.Run;
        time = p.DateTime;
        return;
    }
    case PointFileKind::GPSOBD: {
        PointFiles::GPSOBDPoint p;
        p.Read(r);
        run = p.Run;
        time = p.Time;
        return;
    }
    }
}

// "Later than": a time that is no number never becomes the latest.
bool Later(double a, double b) { return std::isfinite(a) && (!std::isfinite(b) || a > b); }

}  // namespace

// The order matters: FillFileGrid lists the files of the first extension first and marks them
// version "2", and those of the second "1". A kind outside the three gives an empty list.
QStringList Extensions(PointFileKind kind) {
    switch (kind) {
    case PointFileKind::GPS: return {QStringLiteral(".gd2"), QStringLiteral(".gdf")};
    case PointFileKind::OBD: return {QStringLiteral(".od2"), QStringLiteral(".odf")};
    case PointFileKind::GPSOBD: return {QStringLiteral(".ddf")};
    }
    return {};
}

LogSummary ReadLogSummary(const QString& path, PointFileKind kind) {
    LogSummary s;
    // A missing path, a folder or a file that cannot be opened returns the default summary, with
    // read false.
    if (!QFileInfo(path).isFile()) return s;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return s;
    // The prefix is read whole first; a file shorter than the prefix can hold no record, so it
    // ends here unread.
    const QByteArray head = file.read(PointFiles::kDataOffset);
    if (head.size() != PointFiles::kDataOffset) return s;
    PointFiles::PointFilePrefix prefix;
    prefix.Read(reinterpret_cast<const unsigned char*>(head.constData()));
    // Only GPS has a separate version-1 record layout; OBD and combined records are read one way.
    const bool version1 = kind == PointFileKind::GPS && PointFiles::IsVersion1(prefix.MajorVersion);

    // The records are read in blocks; only whole records count.
    constexpr qint64 kBlock = PointFiles::kRecordSize * 4096;
    // The first whole record seeds all three values, so a file whose runs are all negative still
    // reports its own highest run rather than 0.
    bool first = true;
    for (;;) {
        const QByteArray block = file.read(kBlock);
        if (block.isEmpty()) break;
        const auto* p = reinterpret_cast<const unsigned char*>(block.constData());
        // Integer division drops a trailing partial record: with records of R bytes, a block of
        // 2R+5 bytes yields 2 records and the 5 leftover bytes are ignored.
        const qsizetype records = block.size() / PointFiles::kRecordSize;
        for (qsizetype i = 0; i < records; ++i) {
            std::int16_t run = 0;
            double time = 0;
            RunAndTime(p + i * PointFiles::kRecordSize, kind, version1, run, time);
            if (first) {
                s.highestRun = run;
                s.firstTime = time;
                s.latestTime = time;
                first = false;
                continue;
            }
            if (run > s.highestRun) s.highestRun = run;
            // A time that is not finite never becomes the latest. If the first record's time was
            // not finite, the first finite time after it replaces it.
            if (Later(time, s.latestTime)) s.latestTime = time;
        }
        // A full block may be followed by more data, but a short one means the read reached the
        // end.
        if (block.size() < kBlock) break;  // the end of the file
    }
    // A read error partway through, or no whole record at all, discards everything gathered and
    // returns read false.
    if (file.error() != QFileDevice::NoError || first) return LogSummary{};
    s.read = true;
    s.fileDate = prefix.DataDate;
    return s;
}

double FixMissingDate(double date, const QDate& today) {
    // Only a date inside the calendar is examined; anything else comes back unchanged for
    // FormatDate to blank.
    if (PointText::InCalendar(date)) {
        const QDate d = RecordCodec::DaysToDate(date);
        // A 30 December of 1999 or earlier becomes today's day count, while a 30 December of 2000
        // or later is kept.
        if (d.month() == 12 && d.day() == 30 && d.year() < 2000)
            return RecordCodec::DateSerial(today.year(), today.month(), today.day());
    }
    return date;
}

QString FormatDate(double days) {
    if (!PointText::InCalendar(days)) return {};
    const QDate d = RecordCodec::DaysToDate(days);
    // Month first, with each part zero-padded to two, two and four digits.
    return QString::asprintf("%02d/%02d/%04d", d.month(), d.day(), d.year());
}

QString FormatTime(double days) {
    if (!PointText::InCalendar(days)) return {};
    return ListTexts::HourMinuteText(days);
}

void SetUpColumns(GridModel& grid, std::initializer_list<ColumnHead> visible) {
    // The name column comes one past the visible columns. Six visible columns put it in column 7
    // and four put it in column 5, which matches the static_asserts in SetUpGrid.
    const int fileCol = static_cast<int>(visible.size()) + 1;
    grid.SetMaxCols(fileCol);
    int c = 0;
    for (const ColumnHead& h : visible) {
        // Visible columns count from 1, because row 0 is the header row.
        ++c;
        grid.SetText(c, 0, QString::fromLatin1(h.header));
        grid.SetColWidth(c, h.width);
    }
    grid.SetText(fileCol, 0, QStringLiteral("File"));
    grid.SetColHidden(fileCol, true);
}

void SetUpGrid(GridModel& grid, PointFileKind kind) {
    grid.SetMode(Grid::Mode::Row);
    // The combined grid has no Date or Ver column; FillFileGrid fills those only for GPS and
    // OBD-II rows.
    if (kind == PointFileKind::GPSOBD) {
        static_assert(ComboCol::File == 5);
        SetUpColumns(grid, {{"File Name", 20}, {"Start Time", 8}, {"End Time", 8}, {"# Runs", 6}});
        return;
    }
    static_assert(Col::File == 7);
    SetUpColumns(grid, {{"File Name", 16}, {"Date", 9}, {"Start Time", 8}, {"End Time", 8},
                        {"# Runs", 5}, {"Ver", 4}});
}

int FillFileGrid(GridModel& grid, const QString& folder, PointFileKind kind, const QDate& today) {
    const bool combined = kind == PointFileKind::GPSOBD;
    // This must be the hidden column that SetUpGrid made for the same kind.
    const int fileCol = combined ? ComboCol::File : Col::File;
    const QString base = FilePaths::WithSlash(folder);
    grid.SetRedraw(false);
    // Emptying the grid drops the rows of an earlier listing; rows are then added one at a time as
    // files are found.
    grid.SetMaxRows(0);
    int rows = 0;
    const QStringList exts = Extensions(kind);
    for (int g = 0; g < exts.size(); ++g) {
        const QString& ext = exts[g];
        for (const QString& file : FilePaths::FilesWithExtension(base, ext)) {
            // Once the cap is reached, the inner loop stops, and the loop for each later extension
            // stops at its first file, so the count never exceeds kMaxRows.
            if (rows >= kMaxRows) break;
            ++rows;
            grid.SetMaxRows(rows);
            // The extension's length is cut off: "TRIP.GD2" shows as " TRIP". The full name goes
            // unchanged into the hidden column.
            grid.SetText(1, rows, kBlank + file.left(file.size() - ext.size()));
            grid.SetText(fileCol, rows, file);
            const LogSummary s = ReadLogSummary(base + file, kind);
            if (!s.read) continue;  // the name alone: nothing could be read
            if (combined) {
                // Combined rows store real date-times, and only for a time inside the calendar;
                // otherwise the cell stays empty.
                if (PointText::InCalendar(s.firstTime)) grid.SetDateTime(ComboCol::Start, rows, s.firstTime);
                if (PointText::InCalendar(s.latestTime)) grid.SetDateTime(ComboCol::End, rows, s.latestTime);
                grid.SetText(ComboCol::Runs, rows, ListTexts::NumberText(s.highestRun));
            } else {
                // GPS and OBD-II rows hold text; a prefix date of 30 December before 2000 is shown
                // as today's date.
                grid.SetText(Col::Date, rows, FormatDate(FixMissingDate(s.fileDate, today)));
                grid.SetText(Col::Start, rows, FormatTime(s.firstTime));
                grid.SetText(Col::End, rows, FormatTime(s.latestTime));
                grid.SetText(Col::Runs, rows, ListTexts::NumberText(s.highestRun));
                // g is the extension's index in Extensions: the first of the pair is version 2 and
                // the second version 1.
                grid.SetText(Col::Ver, rows, g == 0 ? QStringLiteral("2") : QStringLiteral("1"));
            }
        }
    }
    // Rows are 1-based, and the active cell is set only when there is a row to hold it.
    if (rows > 0) grid.SetActiveCell(1, 1);
    grid.SetRedraw(true);
    return rows;
}

QString RowFile(const GridModel& grid, PointFileKind kind, int row) {
    // Row 0 is the header, so a row below 1 or past the last gives an empty name.
    if (row < 1 || row > grid.MaxRows()) return {};
    return grid.Text(kind == PointFileKind::GPSOBD ? ComboCol::File : Col::File, row);
}

std::optional<Choice> ChoiceOfRow(const GridModel& grid, PointFileKind kind, int row) {
    const QString file = RowFile(grid, kind, row);
    if (file.isEmpty()) return std::nullopt;
    // Each extension of the kind is tried without regard to case. The name must be longer than the
    // extension, so a file named only ".gd2" yields nothing.
    for (const QString& ext : Extensions(kind))
        if (file.size() > ext.size() && file.endsWith(ext, Qt::CaseInsensitive))
            return Choice{file.left(file.size() - ext.size()), file.right(ext.size())};
    return std::nullopt;
}

QString PathOnDisk(const QString& folder, const QString& base, const QString& ext) {
    // An empty folder or base gives no path rather than searching from the current folder.
    if (folder.isEmpty() || base.isEmpty()) return {};
    const QString dirPath = FilePaths::WithSlash(folder);
    // The exact spelling is tried first and needs no folder listing.
    if (QFileInfo(dirPath + base + ext).isFile()) return dirPath + base + ext;
    for (const QString& f : FilePaths::FilesWithExtension(dirPath, ext))
        if (f.size() == base.size() + ext.size() && f.startsWith(base)) return dirPath + f;
    return {};
}

}  // namespace LaptopFileList
