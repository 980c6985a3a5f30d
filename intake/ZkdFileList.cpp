#include "intake/ZkdFileList.h"

#include "intake/ModUpload.h"
#include "intake/ZkdFile.h"
#include "platform/FilePaths.h"
#include "platform/Grid.h"

#include <QFile>
#include <QFileInfo>

namespace ZkdFileList {

namespace {

const QString kBlank = QStringLiteral(" ");

// The whole file, or false when it cannot be read or is too large to be a
// counter data file.
bool ReadWhole(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > kLargestListedFile) return false;
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

void WriteStudyRow(GridModel& studies, int study, const ZkdFile::ZKDRecord& rec) {
    if (study < 1) return;  // row 0 is the header
    studies.SetMaxRows(study);
    QString date, time;
    modUpload::FormatMMDDYY(rec.RunDate, date);
    modUpload::FormatHHMM(rec.RunTime, time);
    studies.SetText(1, study, kBlank + QString::number(study));
    studies.SetText(2, study, rec.SiteCode);
    studies.SetText(3, study, date + QStringLiteral("  ") + time);
    studies.SetText(4, study, rec.RunNumber);
}

}  // namespace

QStringList ListCounterFiles(const QString& folder) {
    return FilePaths::FilesWithExtension(folder, QStringLiteral(".zkd"));
}

FileSummary CountStudies(const QString& path) {
    FileSummary s;
    QByteArray bytes;
    if (!ReadWhole(path, bytes)) return s;
    s.read = true;
    ZkdFile::Reader reader(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    ZkdFile::StudyTracker tracker;
    ZkdFile::ZKDRecord rec;
    while (reader.ReadRecord(rec, false) == ZkdFile::ReadResult::Record) {
        s.anyRecord = true;
        s.lastRunDate = rec.RunDate;
        if (tracker.BeginsStudy(rec)) ++s.studies;
    }
    return s;
}

void SetUpFileGrid(GridModel& files, double nameWidth) {
    files.SetMode(Grid::Mode::Row);
    files.SetMaxCols(4);
    files.SetText(kColName, 0, QStringLiteral("File Name"));
    files.SetText(kColDate, 0, QStringLiteral("Date"));
    files.SetText(kColStudies, 0, QStringLiteral("Studies"));
    files.SetText(kColFile, 0, QStringLiteral("File"));
    files.SetColWidth(kColName, nameWidth);
    // A little wider than the counter's own eight characters, so the whole
    // "MM/DD/YY" text shows in a proportional font.
    files.SetColWidth(kColDate, 9.5);
    files.SetColWidth(kColStudies, 6);
    files.SetColHidden(kColFile, true);
}

void SetUpStudyGrid(GridModel& studies, bool readOnly) {
    studies.SetMode(readOnly ? Grid::Mode::ReadOnly : Grid::Mode::Normal);
    studies.SetMaxCols(4);
    const char* headers[] = {"Study", "Site Code", "Date / Time", "Runs"};
    // "Date / Time" holds "MM/DD/YY  HH:MM": wide enough to show it whole.
    const double widths[] = {5, 8, 18, 4};
    for (int c = 1; c <= 4; ++c) {
        studies.SetText(c, 0, QString::fromLatin1(headers[c - 1]));
        studies.SetColWidth(c, widths[c - 1]);
    }
}

int FillFileList(GridModel& files, GridModel& studies, const QString& folder) {
    const QStringList names = ListCounterFiles(folder);
    if (names.isEmpty()) return 0;
    files.SetRedraw(false);
    files.SetMaxRows(0);
    files.SetMaxRows(static_cast<int>(names.size()));
    int row = 0;
    for (const QString& f : names) {
        ++row;
        files.SetText(kColName, row, kBlank + f.left(f.size() - 4));
        files.SetText(kColFile, row, f);
    }
    for (row = 1; row <= files.MaxRows(); ++row) {
        const FileSummary s = CountStudies(folder + RowFile(files, row));
        // A file without a record has no date of its own; one that could
        // not be read shows nothing.
        QString date;
        if (s.anyRecord) modUpload::FormatMMDDYY(s.lastRunDate, date);
        files.SetText(kColDate, row, date);
        files.SetText(kColStudies, row, s.read ? kBlank + QString::number(s.studies) : QString());
    }
    files.SetActiveCell(1, 1);
    files.SetRedraw(true);
    ShowStudiesOfRow(files, studies, folder, 1);
    return static_cast<int>(names.size());
}

void FillStudyInfo(GridModel& studies, const QString& path) {
    studies.SetRedraw(false);
    studies.SetMaxRows(0);
    QByteArray bytes;
    if (ReadWhole(path, bytes)) {
        ZkdFile::Reader reader(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        ZkdFile::ZKDRecord rec, before;
        bool haveBefore = false;
        int previous = 1;  // the number before the first record
        while (reader.ReadRecord(rec, false) == ZkdFile::ReadResult::Record) {
            const int value = ZkdFile::StudyValue(rec.StudyNumber);
            if (value != previous) {
                if (haveBefore && rec.Marker.startsWith(QLatin1Char('T')))
                    WriteStudyRow(studies, previous, before);
                previous = value;
            }
            before = rec;
            haveBefore = true;
        }
        // The end token, or the end of a file cut short: what was read.
        if (haveBefore) WriteStudyRow(studies, previous, before);
    }
    studies.SetRedraw(true);
}

void ShowStudiesOfRow(const GridModel& files, GridModel& studies, const QString& folder, int row) {
    const QString file = RowFile(files, row);
    if (file.isEmpty()) {
        studies.SetMaxRows(0);
        return;
    }
    FillStudyInfo(studies, folder + file);
}

QString RowFile(const GridModel& files, int row) {
    if (row < 1 || row > files.MaxRows()) return {};
    return files.Text(kColFile, row);
}

// Every listed file ends in ".zkd", in some case: four characters.
QString RowBaseName(const GridModel& files, int row) {
    QString file = RowFile(files, row);
    file.chop(4);
    return file;
}

QString RowExtension(const GridModel& files, int row) { return RowFile(files, row).right(4); }

}  // namespace ZkdFileList
