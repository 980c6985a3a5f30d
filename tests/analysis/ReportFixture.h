#pragma once
// A small study in the shared state, with run files on disk, for the report
// and print-preview tests; and reading a PDF back through pdftotext.

#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace ReportFixture {

struct RunSpec {
    QString name;
    int month, day, hour, minute;
    std::int32_t lengthFeet;
    std::int32_t controlDelay;
    QString grade;
    std::int32_t stopDelay;
    bool analysed = true;
    bool writeFile = true;
};

// Writes each run's file into `folder` and makes the open study hold them in
// this order.
inline void MakeStudy(const QString& folder, const QString& studyName,
                      const std::vector<RunSpec>& runs) {
    using namespace modMain;
    Study = StudyHeader{};
    Study.StudyName.Assign(studyName);
    Study.CreatedDate = RecordCodec::DateSerial(2026, 3, 5);
    Study.NumRuns = static_cast<std::int16_t>(runs.size());
    StudyRuns.assign(runs.size() + 1, StudyRunEntry{});
    StudyRunNames.assign(runs.size() + 1, QString());
    CurrentStudyGroupPath = folder;
    CurrentStudyName = studyName;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const RunSpec& r = runs[i];
        if (r.writeFile) {
            CurRun = EmptyRun;
            CurRun.SampleCount = 0;
            CurRun.RunDate = RecordCodec::DateSerial(2026, r.month, r.day);
            CurRun.RunTime = RecordCodec::TimeSerial(r.hour, r.minute, 0);
            CurRun.Length = r.lengthFeet;
            RunPulses.assign(1, 0);
            RunSamples.assign(1, RunSampleRecord{});
            EXPECT_TRUE(WriteRunFile(folder, r.name));
        }
        StudyRunEntry& e = StudyRuns[i + 1];
        e.RunFileName.Assign(r.name);
        e.ContDelayStart = r.analysed ? 100 : 0;
        e.ContDelayEnd = r.analysed ? 900 : 0;
        e.ControlDelay = r.controlDelay;
        e.LOSGrade.Assign(r.grade);
        e.StopDelay = r.stopDelay;
        StudyRunNames[i + 1] = r.name;
    }
}

inline void SetHeadings(const QString& a, const QString& b, const QString& c) {
    modMain::Prefs.ReportHeading[1].Assign(a);
    modMain::Prefs.ReportHeading[2].Assign(b);
    modMain::Prefs.ReportHeading[3].Assign(c);
}

// The PDF's text, page by page, laid out as on the page.
inline QStringList PdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Page `page` (from 1) of a PDF as an image, through pdftoppm.
inline QImage PdfPageImage(const QString& pdf, int page, int dpi = 40) {
    const QString prefix = TestSupport::RunFolder() + QStringLiteral("pdfpage");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page),
             QStringLiteral("-singlefile"), pdf, prefix});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm failed on " << pdf.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    QImage image(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    return image;
}

// The lines of a page with their blanks collapsed.
inline QStringList Lines(const QString& page) {
    QStringList out;
    for (const QString& l : page.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty()) out << l.simplified();
    return out;
}

// Where the tests leave their pictures: the folder KORVANE_TEST_PICTURES
// names, to look at after the run; otherwise the run's own temporary
// folder, removed when the run ends.
inline QString PictureFolder() {
    const QString keep = qEnvironmentVariable("KORVANE_TEST_PICTURES");
    const QString dir = keep.isEmpty() ? TestSupport::RunFolder() + QStringLiteral("pictures/")
                                       : QDir(keep).absolutePath() + QLatin1Char('/');
    QDir().mkpath(dir);
    return dir;
}

}  // namespace ReportFixture
