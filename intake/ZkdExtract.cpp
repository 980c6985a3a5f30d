/*
 * Extracts the runs of a counter data file into the temporary runs folder. ExtractZKDRunsSilently
 * checks and reads the whole file, and a ZkdFile::Reader then yields records one by one. Each
 * record gets a name from its study, run and site, made unique in the folder. It is built into
 * modMain's CurRun, RunPulses and RunSamples and written by WriteNewRunFile. Values that had to be
 * changed are collected in Adjustments, and ResultText turns the outcome into a message that
 * ExtractZKDRuns shows. A failure stops the loop, and the runs written before it stay in the
 * folder.
 */
#include "intake/ZkdExtract.h"

#include "intake/ModUpload.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using ZkdFile::ZKDPoint;
using ZkdFile::ZKDRecord;

namespace ZkdExtract {

namespace {
// This is 256 MiB, checked before readAll loads the whole file into memory.
constexpr qint64 kLargestCounterFile = qint64(256) * 1024 * 1024;

// Seven names give "a", "b", "c", "d", "e" and 2 more, each name quoted.
QString Names(const QStringList& names) {
    const int shown = 5;
    QStringList list = names.mid(0, shown);
    for (QString& n : list) n = QLatin1Char('"') + n + QLatin1Char('"');
    QString s = list.join(QStringLiteral(", "));
    if (names.size() > shown) s += QStringLiteral(" and %1 more").arg(names.size() - shown);
    return s;
}

// Plural(1, "run", "runs") gives "1 run", and 0 gives "0 runs".
QString Plural(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

// ResultText adds Describe's lines only when this is true.
bool Adjustments::Any() const {
    return pulsesOutOfRange || negativeEvents || !tooLong.isEmpty() || !badDates.isEmpty() ||
           !badTimes.isEmpty() || !badCal.isEmpty() || !badNumbers.isEmpty();
}

QString Adjustments::Describe() const {
    // Every line agrees with its count: "1 second ... it", "2 seconds ... them".
    auto pick = [](qsizetype n, const char* one, const char* many) {
        return QLatin1String(n == 1 ? one : many);
    };
    // Each kind of adjustment that is present gives one line, always in the same order. With none
    // present the result is empty.
    QStringList lines;
    if (pulsesOutOfRange)
        lines << QStringLiteral("%1 had a pulse count outside 0 to 255; the nearest of 0 and 255 was stored.")
                     .arg(Plural(pulsesOutOfRange, "second", "seconds"));
    if (negativeEvents)
        lines << QStringLiteral("%1 had a negative event code; no event was stored for %2.")
                     .arg(Plural(negativeEvents, "second", "seconds"), pick(negativeEvents, "it", "them"));
    if (const qsizetype n = tooLong.size())
        lines << QStringLiteral("%1 longer than %2 seconds and %3 cut to %4 first %2 seconds: %5.")
                     .arg(Plural(int(n), "run was", "runs were"))
                     .arg(ZkdFile::kMaxPoints)
                     .arg(pick(n, "was", "were"), pick(n, "its", "their"), Names(tooLong));
    if (const qsizetype n = badDates.size())
        lines << QStringLiteral("%1 no valid date (MMDDYY) and %2 given no date: %3.")
                     .arg(Plural(int(n), "run had", "runs had"), pick(n, "was", "were"), Names(badDates));
    if (const qsizetype n = badTimes.size())
        lines << QStringLiteral("%1 no valid start time (HHMM) and %2 given no time: %3.")
                     .arg(Plural(int(n), "run had", "runs had"), pick(n, "was", "were"), Names(badTimes));
    if (const qsizetype n = badCal.size())
        lines << QStringLiteral("%1 a negative calibration constant and %2 given 0: %3.")
                     .arg(Plural(int(n), "run had", "runs had"), pick(n, "was", "were"), Names(badCal));
    if (const qsizetype n = badNumbers.size())
        lines << QStringLiteral("%1 a study or run number that is not a whole number; %2 numbered by "
                                "the number it begins with, rounded to the nearest whole number (a half "
                                "to the even one) and held within -32768 to 32767; 0 when it begins "
                                "with no number: %3.")
                     .arg(Plural(int(n), "run has", "runs have"), pick(n, "it was", "they were"),
                          Names(badNumbers));
    return lines.join(QLatin1Char('\n'));
}

// The pulse count goes in the low byte and the event code in the high byte. Pulses 12 with event 3
// give 12 + 768 = 780. An event of 128 or more sets only the top bit: pulses 12 give 0x800C, which
// is -32756 as a signed word. Event 127 with pulses 255 gives 32767, the largest positive word.
std::int16_t PulseWord(const ZKDPoint& point, Adjustments& adj) {
    int pulses = point.Pulses;
    if (pulses < 0 || pulses > 255) {
        ++adj.pulsesOutOfRange;
        pulses = std::clamp(pulses, 0, 255);
    }
    int event = point.EventCode;
    if (event < 0) {
        ++adj.negativeEvents;
        event = 0;
    }
    std::uint16_t word;
    if (event == 0)
        word = static_cast<std::uint16_t>(pulses);
    else if (event < 128)
        word = static_cast<std::uint16_t>(pulses + 256 * event);
    else
        word = static_cast<std::uint16_t>(pulses | 0x8000);
    return static_cast<std::int16_t>(word);
}

QString ZKDRunName(const ZKDRecord& rec) {
    // Study "12", run "3" and site "AB" build "S12R3-AB-1" before SanitizeName. The trailing "-1"
    // is what Increment later steps to "-2", "-3" and so on.
    const QString raw = QStringLiteral("S") + rec.StudyNumber + QStringLiteral("R") + rec.RunNumber +
                        QStringLiteral("-") + rec.SiteCode + QStringLiteral("-1");
    return FilePaths::SanitizeName(raw);
}

namespace {
// The name's last character replaced by one more than its value (a
// non-digit counts as 0).
QString Increment(QString name) {
    // Both callers pass a non-empty name: MakeUniqueRunName checks first, and NextRunName returns
    // early. "…-9" becomes "…-10", one character longer.
    const QChar last = name.back();
    const int value = (last >= QLatin1Char('0') && last <= QLatin1Char('9')) ? last.unicode() - '0' : 0;
    name.chop(1);
    return name + QString::number(value + 1);
}
}  // namespace

// Each taken candidate is replaced by Increment. After at most ten steps the name grows by a
// character, so the capacity check ends the loop even when every name is taken. On false, name is
// left unchanged.
bool MakeUniqueRunName(QString& name) {
    QString candidate = name;
    for (;;) {
        if (candidate.isEmpty() || candidate.size() > modMain::kRunNameCapacity) return false;
        if (!FilePaths::CheckName(candidate).ok()) return false;
        // Any entry of the name counts as taken, whatever the case of its
        // extension: a folder or a broken link would make the write fail or
        // go elsewhere, and "x.RD2" copied from elsewhere is run "x".
        if (!modMain::RunNameTaken(modMain::TempRunsPath, candidate)) break;
        candidate = Increment(candidate);
    }
    name = candidate;
    return true;
}

// WriteNewRunFile is handed this to find another name. It returns empty when taken is empty or
// when no name past it is free.
QString NextRunName(const QString& taken) {
    if (taken.isEmpty()) return {};
    QString name = Increment(taken);
    return MakeUniqueRunName(name) ? name : QString();
}

void FillZKDHeader(const ZKDRecord& rec, const QString& name, RunHeader& h, Adjustments& adj) {
    // Starting from EmptyRun keeps any field of the previous run from carrying over into this one.
    h = modMain::EmptyRun;
    h.RunName.Assign(name);

    double date = 0;
    // "061508" is stored as 15 June 2008. "063108" is no valid date, so the run gets date 0 and is
    // listed in badDates.
    if (!modUpload::FormatMMDDYY(rec.RunDate, date)) {
        date = 0;
        adj.badDates << name;
    }
    h.RunDate = date;
    double time = 0;
    if (!modUpload::FormatHHMM(rec.RunTime, time)) {
        time = 0;
        adj.badTimes << name;
    }
    h.RunTime = time;

    // The number texts are checked as CP1252 bytes only to report them. The stored numbers come
    // from StudyValue either way.
    const QByteArray study = RecordCodec::ToCp1252(rec.StudyNumber);
    const QByteArray run = RecordCodec::ToCp1252(rec.RunNumber);
    if (!ZkdFile::IsPlainWhole(std::string_view(study.constData(), std::size_t(study.size()))) ||
        !ZkdFile::IsPlainWhole(std::string_view(run.constData(), std::size_t(run.size()))))
        adj.badNumbers << name;
    h.CountNumber = ZkdFile::StudyValue(rec.StudyNumber);
    h.RunNumber = ZkdFile::StudyValue(rec.RunNumber);

    h.SiteCode.Assign(rec.SiteCode);

    // Above 10000 the constant becomes 0 without being reported, while a negative constant becomes
    // 0 and is reported. The stored value therefore fits in an int16.
    std::int32_t cal = rec.CalConstant;
    if (cal > 10000) {
        cal = 0;
    } else if (cal < 0) {
        cal = 0;
        adj.badCal << name;
    }
    h.CalConstant = static_cast<std::int16_t>(cal);

    if (rec.TooManyPoints()) adj.tooLong << name;
    // The header count is capped at kMaxPoints here. BuildZKDRun then caps it further at the
    // number of points actually read.
    h.SampleCount = static_cast<std::int32_t>(std::min<std::int64_t>(rec.PointCount, ZkdFile::kMaxPoints));
}

void FillZKDPulses(const ZKDRecord& rec, std::vector<std::int16_t>& pulses, Adjustments& adj) {
    const std::size_t count = std::min(rec.Points.size(), static_cast<std::size_t>(ZkdFile::kMaxPoints));
    // Room for the closing token's place too, grown in steps of 1000.
    const std::size_t upper = ((count + 1 + 999) / 1000) * 1000;
    // The words are 1-based, so index 0 stays 0. A count of 2500 gives upper 3000 and 3001
    // entries, with words at 1 to 2500 and zeros after. A count of 0 gives 1001 entries.
    pulses.assign(upper + 1, 0);
    for (std::size_t i = 0; i < count; ++i) pulses[i + 1] = PulseWord(rec.Points[i], adj);
}

void BuildZKDRun(const ZKDRecord& rec, const QString& name, Adjustments& adj) {
    using namespace modMain;
    // The header comes first so that SampleCount is known. The pulses and the 1-based RunSamples
    // are in place before ScanRunEvents runs, and RunType is read from NumberOfSections only after
    // that scan.
    FillZKDHeader(rec, name, CurRun, adj);
    FillZKDPulses(rec, RunPulses, adj);
    // Points beyond those kept (never more than kMaxPoints) count as none.
    CurRun.SampleCount = std::min<std::int32_t>(CurRun.SampleCount,
                                                static_cast<std::int32_t>(rec.Points.size()));
    RunSamples.assign(static_cast<std::size_t>(CurRun.SampleCount) + 1, RunSampleRecord{});
    ScanRunEvents();
    CurRun.RunType = RecordCodec::ToBool16(CurRun.NumberOfSections >= 3);
    CurRun.BeforeOrAfter = RecordCodec::kTrue;
}

modMain::RunFileResult SaveZKDRun(const ZKDRecord& rec, QString& name, Adjustments& adj) {
    // This run's adjustments are collected apart, because WriteNewRunFile may change name while
    // writing. Names recorded under the built name are rewritten to the final name before merging:
    // built "S1R1-A-1" saved as "S1R1-A-2" is reported as "-2".
    Adjustments run;
    BuildZKDRun(rec, name, run);
    const QString built = name;
    const modMain::RunFileResult written =
        modMain::WriteNewRunFile(modMain::TempRunsPath, name, NextRunName);
    // What was adjusted is told by the name the run got.
    auto add = [&](QStringList& into, QStringList names) {
        for (QString& n : names)
            if (n == built) n = name;
        into << names;
    };
    adj.pulsesOutOfRange += run.pulsesOutOfRange;
    adj.negativeEvents += run.negativeEvents;
    add(adj.tooLong, run.tooLong);
    add(adj.badDates, run.badDates);
    add(adj.badTimes, run.badTimes);
    add(adj.badCal, run.badCal);
    add(adj.badNumbers, run.badNumbers);
    return written;
}

// Nothing is shown to the user here. The checks run in order: the path is built, the temporary
// folder is checked, then the file's existence, size, opening and reading. runNames lists every
// run written, including those written before a failure.
Result ExtractZKDRunsSilently() {
    Result res;
    // The chooser hands over the extension as found on disk; a name from
    // elsewhere (the settings) has none and takes ".zkd" in any case.
    const QString ext = modMain::ZKDFileExt.isEmpty() ? QStringLiteral(".zkd") : modMain::ZKDFileExt;
    const QString shownPath = modMain::FieldDataPath + modMain::ZKDFileName + ext;
    auto fail = [&](ExtractStatus status, const QString& path, const QString& detail = QString()) {
        res.status = status;
        res.path = path;
        res.detail = detail;
        return res;
    };

    auto path = FilePaths::BuildPath(modMain::FieldDataPath, modMain::ZKDFileName, ext);
    // No path could be built, so the path shown is the one put together from its parts.
    if (!path) return fail(ExtractStatus::BadName, shownPath);
    if (modMain::TempRunsPath.isEmpty()) return fail(ExtractStatus::NoTempFolder, *path);
    // A counter file copied from elsewhere may carry its extension in
    // another case ("DUMP.ZKD"): the file is opened by the name found on disk.
    if (modMain::ZKDFileExt.isEmpty())
        *path = FilePaths::WithExtensionOnDisk(modMain::FieldDataPath + modMain::ZKDFileName, ext);
    QFile file(*path);
    const QFileInfo info(*path);
    // QFileInfo::isFile follows links, so a link with a missing target is not a file, yet
    // isSymLink is still true.
    if (!info.isFile()) {
        // A link to nothing, or a loop of links, is there but leads nowhere.
        if (info.isSymLink()) return fail(ExtractStatus::BrokenLink, *path);
        return fail(ExtractStatus::NotFound, *path);
    }
    if (file.size() > kLargestCounterFile) return fail(ExtractStatus::TooLarge, *path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(ExtractStatus::Unreadable, *path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(ExtractStatus::Unreadable, *path, file.errorString());
    file.close();
    res.path = *path;

    ZkdFile::Reader reader(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    ZKDRecord rec;
    ZkdFile::ReadResult r;
    // Any result other than Record ends the loop. Only EndOfText marks the file as ended early.
    while ((r = reader.ReadRecord(rec)) == ZkdFile::ReadResult::Record) {
        QString name = ZKDRunName(rec);
        if (!MakeUniqueRunName(name)) return fail(ExtractStatus::NoFreeName, *path, name);
        const modMain::RunFileResult saved = SaveZKDRun(rec, name, res.adjusted);
        // NameTaken after WriteNewRunFile's own retries means no free name was left, so it is
        // reported as NoFreeName with the name that was tried.
        if (saved.status == modMain::RunFileStatus::NameTaken)
            return fail(ExtractStatus::NoFreeName, *path, name);
        if (!saved) {
            return fail(ExtractStatus::WriteFailed, *path,
                        modMain::RunFileStatusText(saved, modMain::TempRunsPath, name));
        }
        res.runNames << name;
    }

    // ok is set only on this path, and it stays true even when the text ended early or values were
    // adjusted.
    res.ok = true;
    if (r == ZkdFile::ReadResult::EndOfText) {
        res.endedEarly = true;
        res.cutInside = reader.CutInsideRecord();
    }
    return res;
}

// Each failure status gives a single message. Ok gives a line for an early end and the adjustment
// lines, or an empty text when neither applies.
QString ResultText(const Result& res) {
    const QString& path = res.path;
    const QString soFar = Plural(int(res.runNames.size()), "run", "runs");
    // A stopped extraction tells the values adjusted in the runs written.
    auto stopped = [&](QString text) {
        if (res.adjusted.Any()) text += QLatin1Char('\n') + res.adjusted.Describe();
        return text;
    };
    switch (res.status) {
    case ExtractStatus::Ok: break;
    case ExtractStatus::BadName:
        return QStringLiteral("The counter data file \"%1\" cannot be opened: its name is not a valid file name. No runs were extracted.")
            .arg(path);
    case ExtractStatus::NoTempFolder:
        return QStringLiteral("No temporary runs folder is set, so the runs of \"%1\" cannot be extracted.")
            .arg(path);
    case ExtractStatus::NotFound:
        return QStringLiteral("The counter data file \"%1\" was not found. No runs were extracted.").arg(path);
    case ExtractStatus::BrokenLink:
        return QStringLiteral("The counter data file \"%1\" is a link that leads to no file (its "
                              "target is missing, or the link leads back to itself). No runs were "
                              "extracted.")
            .arg(path);
    case ExtractStatus::TooLarge:
        return QStringLiteral("The file \"%1\" is too large to be a counter data file. No runs were extracted.")
            .arg(path);
    case ExtractStatus::Unreadable:
        return QStringLiteral("The counter data file \"%1\" could not be read (%2). No runs were extracted.")
            .arg(path, res.detail);
    case ExtractStatus::NoFreeName:
        return stopped(QStringLiteral("No free name was found for the run \"%1\" in the temporary runs folder \"%2\". "
                                      "The extraction of \"%3\" stopped after %4.")
                           .arg(res.detail, modMain::TempRunsPath, path, soFar));
    case ExtractStatus::WriteFailed:
        return stopped(QStringLiteral("%1\nThe extraction of \"%2\" stopped after %3.").arg(res.detail, path, soFar));
    }
    QStringList lines;
    if (res.endedEarly) {
        // With three runs and a run cut inside, this reads "... 3 whole runs read before that
        // point were extracted; the incomplete run at its end was left out."
        QString line = QStringLiteral("The counter data file \"%1\" ended before its end mark. %2 read before that point %3 extracted")
                           .arg(path, Plural(int(res.runNames.size()), "whole run", "whole runs"),
                                QLatin1String(res.runNames.size() == 1 ? "was" : "were"));
        line += res.cutInside ? QStringLiteral("; the incomplete run at its end was left out.")
                              : QStringLiteral(".");
        lines << line;
    }
    if (res.adjusted.Any()) {
        lines << QStringLiteral("Some values in \"%1\" could not be stored as read:").arg(path);
        lines << res.adjusted.Describe();
    }
    return lines.join(QLatin1Char('\n'));
}

Result ExtractZKDRuns() {
    const Result res = ExtractZKDRunsSilently();
    const QString text = ResultText(res);
    // An empty text, which means a full extraction with nothing adjusted, shows no message box.
    // The result is returned as it was.
    if (!text.isEmpty()) Prompts::MsgBox(text, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
    return res;
}

}  // namespace ZkdExtract
