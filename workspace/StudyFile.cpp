// The study file: a 320-byte StudyHeader followed by NumRuns entries of
// 128 bytes. Starting, loading, summarising and saving the open study.

#include "workspace/ModMain.h"

#include "platform/Environment.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"

#include <QFile>

namespace modMain {

namespace {

const QString kStudyExt = QStringLiteral(".ld2");

// folder & name & ".ld2" when the name can name a file in that folder.
std::optional<QString> StudyPath(const QString& folder, const QString& name) {
    return FilePaths::BuildPath(folder, name, kStudyExt);
}

// What a study file holds, read in full before anything in memory changes.
struct StudyImage {
    StudyHeader header;
    std::vector<StudyRunEntry> entries;  // 0..NumRuns; entry 0 all zero
};

enum class ReadResult { Ok, Missing, Refused };

// Reads header and entries. A file longer than announced is read as
// announced; one too short for its count, or with a negative count, is
// refused. The file is only read, never changed.
ReadResult ReadStudyImage(const QString& folder, const QString& name, StudyImage& out) {
    const auto path = StudyPath(folder, name);
    if (!path || !FileExists(*path)) return ReadResult::Missing;
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly)) return ReadResult::Refused;
    const qint64 size = f.size();
    if (size < static_cast<qint64>(StudyHeader::kSize)) return ReadResult::Refused;
    QByteArray head = f.read(StudyHeader::kSize);
    if (head.size() != static_cast<int>(StudyHeader::kSize)) return ReadResult::Refused;
    StudyImage img;
    img.header.Read(reinterpret_cast<const unsigned char*>(head.constData()));
    const int count = img.header.NumRuns;
    if (count < 0) return ReadResult::Refused;
    const qint64 need = static_cast<qint64>(StudyHeader::kSize) +
                        static_cast<qint64>(StudyRunEntry::kSize) * count;
    if (size < need) return ReadResult::Refused;
    const QByteArray body = f.read(static_cast<qint64>(StudyRunEntry::kSize) * count);
    if (body.size() != static_cast<int>(StudyRunEntry::kSize) * count) return ReadResult::Refused;
    img.entries.resize(static_cast<std::size_t>(count) + 1);
    const auto* p = reinterpret_cast<const unsigned char*>(body.constData());
    for (int i = 1; i <= count; ++i)
        img.entries[static_cast<std::size_t>(i)].Read(p + StudyRunEntry::kSize * (i - 1));
    out = std::move(img);
    return ReadResult::Ok;
}

void TellRefused(const QString& folder, const QString& name) {
    Prompts::MsgBox(QStringLiteral("The study file \"%1\" is damaged or incomplete and cannot be "
                                   "opened. The file was left as it is.")
                        .arg(folder + name + kStudyExt),
                    Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

}  // namespace

void NewStudy() {
    Study.StudyName.Assign(QString());
    const QDate today = Environment::Today();
    Study.CreatedDate = RecordCodec::DateSerial(today.year(), today.month(), today.day());
    Study.NumRuns = 0;
    Study.Direction = -1;
    Study.CriticalLane = -1;
    Study.StudyNotes.Assign(QString());
    if (CurrentStudyGroupPath.isEmpty()) {
        CurrentStudyGroupPath = Prefs.StudyGroupRootPath.Trimmed();
        CurrentStudyName = Study.StudyName.Trimmed();
    }
    StudyRuns.assign(1, StudyRunEntry{});
    StudyLoadedFlag = true;
    OpenStudyFile.clear();
}

bool LoadStudy(const QString& folder, const QString& name) {
    StudyImage img;
    switch (ReadStudyImage(folder, name, img)) {
    case ReadResult::Missing:
        Prompts::Beep();
        NewStudy();
        return false;
    case ReadResult::Refused:
        // The caller has already set the study's name and folder to the
        // refused file; a new study under that name could later be saved
        // over it, so the new study is the unnamed one.
        TellRefused(folder, name);
        NewStudy();
        CurrentStudyName = QStringLiteral("blank");
        return false;
    case ReadResult::Ok:
        break;
    }
    Study = img.header;
    const std::size_t n = img.entries.size();
    std::vector<QString> names(n);
    for (std::size_t i = 1; i < n; ++i) names[i] = img.entries[i].RunFileName.RTrimmed();
    StudyRuns = std::move(img.entries);
    StudyRunNames = std::move(names);
    OpenStudyFile = *StudyPath(folder, name);
    StudyChanged = false;
    StudyLoadedFlag = true;
    return true;
}

bool ReadStudySummary(const QString& folder, const QString& name, StudyHeader& header,
                      std::vector<QString>& names) {
    StudyImage img;
    switch (ReadStudyImage(folder, name, img)) {
    case ReadResult::Missing:
        Prompts::Beep();
        return false;
    case ReadResult::Refused:
        TellRefused(folder, name);
        return false;
    case ReadResult::Ok:
        break;
    }
    header = img.header;
    names.assign(img.entries.size(), QString());
    for (std::size_t i = 1; i < img.entries.size(); ++i)
        names[i] = RecordCodec::TrimBlanks(img.entries[i].RunFileName.Value().left(32));
    return true;
}

namespace {
QString g_saveStudyError;
}  // namespace

QString SaveStudyError() { return g_saveStudyError; }

bool SaveStudy(const QString& folder, const QString& name) {
    g_saveStudyError.clear();
    Study.Version = 1;
    const auto path = StudyPath(folder, name);
    if (!path) {
        g_saveStudyError = QStringLiteral("the name cannot be used");
        return false;
    }
    const int count = Study.NumRuns;
    if (count < 0 || StudyRuns.size() < static_cast<std::size_t>(count) + 1) {
        g_saveStudyError = QStringLiteral("its list of runs is damaged");
        return false;
    }

    QByteArray bytes(static_cast<int>(StudyHeader::kSize + StudyRunEntry::kSize * count), '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    Study.Write(p);
    for (int i = 1; i <= count; ++i)
        StudyRuns[static_cast<std::size_t>(i)].Write(p + StudyHeader::kSize +
                                                      StudyRunEntry::kSize * (i - 1));

    // The old file stays whole until the new one is completely written.
    if (!FilePaths::WriteFileAtomically(*path, bytes, &g_saveStudyError)) return false;
    OpenStudyFile = *path;
    return true;
}

}  // namespace modMain
