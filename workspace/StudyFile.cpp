// The study file: a 320-byte StudyHeader followed by NumRuns entries of
// 128 bytes. Starting, loading, summarising and saving the open study.

#include "workspace/StudyFile.h"
#include "workspace/ModMain.h"

#include "platform/Environment.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"

#include <QCryptographicHash>
#include <QFile>

#include <limits>
#include <optional>

namespace modMain {

namespace {

// folder & name & ".ld2" when the name can name a file in that folder.
std::optional<QString> StudyPath(const QString& folder, const QString& name) {
    return FilePaths::BuildPath(folder, name, kStudyFileExt);
}

// The longest study file that is read: a header and the most entries a
// count can announce. Anything after them is never looked at.
constexpr qint64 kMostStudyBytes =
    static_cast<qint64>(StudyHeader::kSize) +
    static_cast<qint64>(StudyRunEntry::kSize) * std::numeric_limits<std::int16_t>::max();

// What LoadStudy and ReadStudySummary tell the user of a file they could
// not read: a beep when there is none, the damaged-study message otherwise.
void TellNotRead(StudyReadStatus status, const QString& folder, const QString& name) {
    if (status == StudyReadStatus::NotFound)
        Prompts::Beep();
    else
        Prompts::MsgBox(StudyReadStatusText(status, folder + name + kStudyFileExt),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

// The header, and each run's file name as the study chooser lists it: its
// first 32 characters, blanks removed at both ends.
void TakeSummary(const StudyImage& img, StudyHeader& header, std::vector<QString>& names) {
    header = img.header;
    names.assign(img.entries.size(), QString());
    for (std::size_t i = 1; i < img.entries.size(); ++i)
        names[i] = RecordCodec::TrimBlanks(img.entries[i].RunFileName.Value().left(32));
}

// StudyContents of `start`, the bytes already read from `f`, and of the
// rest of `f`; nothing when the rest cannot be read.
std::optional<QByteArray> FileContents(QFile& f, const QByteArray& start) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(start);
    while (!f.atEnd()) {
        const QByteArray more = f.read(1 << 16);
        if (f.error() != QFileDevice::NoError) return std::nullopt;
        if (more.isEmpty()) break;
        hash.addData(more);
    }
    return hash.result();
}

}  // namespace

StudyReadStatus ParseStudyFile(const QByteArray& bytes, StudyImage& out) {
    const qint64 size = bytes.size();
    if (size < static_cast<qint64>(StudyHeader::kSize)) return StudyReadStatus::HeaderShort;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    StudyImage img;
    img.header.Read(p);
    const int count = img.header.NumRuns;
    if (count < 0) return StudyReadStatus::BadRunCount;
    const qint64 need = static_cast<qint64>(StudyHeader::kSize) +
                        static_cast<qint64>(StudyRunEntry::kSize) * count;
    if (size < need) return StudyReadStatus::RunsShort;
    img.entries.resize(static_cast<std::size_t>(count) + 1);
    p += StudyHeader::kSize;
    for (int i = 1; i <= count; ++i)
        img.entries[static_cast<std::size_t>(i)].Read(p + StudyRunEntry::kSize * (i - 1));
    out = std::move(img);
    return StudyReadStatus::Ok;
}

StudyReadStatus ReadStudyFile(const QString& folder, const QString& name, StudyImage& out,
                              QByteArray* contents) {
    const auto path = StudyPath(folder, name);
    if (!path || !FileExists(*path)) return StudyReadStatus::NotFound;
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly)) return StudyReadStatus::Unreadable;
    const QByteArray bytes = f.read(kMostStudyBytes);
    if (f.error() != QFileDevice::NoError) return StudyReadStatus::Unreadable;
    // What the file holds is taken from the very bytes parsed (and any
    // after them), never from a second read another save could come between.
    std::optional<QByteArray> held;
    if (contents) {
        held = FileContents(f, bytes);
        if (!held) return StudyReadStatus::Unreadable;
    }
    const StudyReadStatus status = ParseStudyFile(bytes, out);
    if (status == StudyReadStatus::Ok && contents) *contents = *held;
    return status;
}

StudyReadStatus ParseStudySummary(const QByteArray& bytes, StudyHeader& header,
                                  std::vector<QString>& names) {
    StudyImage img;
    const StudyReadStatus status = ParseStudyFile(bytes, img);
    if (status != StudyReadStatus::Ok) return status;
    TakeSummary(img, header, names);
    return StudyReadStatus::Ok;
}

QString StudyReadStatusText(StudyReadStatus status, const QString& path) {
    switch (status) {
    case StudyReadStatus::Ok:
        return QString();
    case StudyReadStatus::NotFound:
        return QStringLiteral("The study file \"%1\" does not exist.").arg(path);
    case StudyReadStatus::Unreadable:
    case StudyReadStatus::HeaderShort:
    case StudyReadStatus::BadRunCount:
    case StudyReadStatus::RunsShort:
        return QStringLiteral("The study file \"%1\" is damaged or incomplete and cannot be "
                              "opened. The file was left as it is.")
            .arg(path);
    }
    return QString();
}

QByteArray BuildStudyFile(const StudyHeader& header, const std::vector<StudyRunEntry>& runs) {
    const int count = header.NumRuns;
    if (count < 0 || runs.size() < static_cast<std::size_t>(count) + 1) return QByteArray();
    QByteArray bytes(static_cast<int>(StudyHeader::kSize + StudyRunEntry::kSize * count), '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    header.Write(p);
    for (int i = 1; i <= count; ++i)
        runs[static_cast<std::size_t>(i)].Write(p + StudyHeader::kSize +
                                                StudyRunEntry::kSize * (i - 1));
    return bytes;
}

QString StudySaveText(const StudySaveResult& result) {
    switch (result.status) {
    case StudySaveStatus::Ok:
        return QString();
    case StudySaveStatus::BadName:
        return QStringLiteral("the name cannot be used");
    case StudySaveStatus::RunsDamaged:
        return QStringLiteral("its list of runs is damaged");
    case StudySaveStatus::WriteFailed:
        return FilePaths::WriteResultText(result.write);
    }
    return QString();
}

QByteArray StudyContents(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

OwnFileState OpenStudyFileState() {
    if (OpenStudyFile.isEmpty()) return OwnFileState::NoOwnFile;
    if (!FilePaths::EntryExists(OpenStudyFile)) return OwnFileState::Gone;
    QFile f(OpenStudyFile);
    if (!f.open(QIODevice::ReadOnly)) return OwnFileState::ChangedOutside;
    const std::optional<QByteArray> now = FileContents(f, QByteArray());
    return now && *now == OpenStudyFileContents ? OwnFileState::AsLeft
                                                : OwnFileState::ChangedOutside;
}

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
    OpenStudySaved = StudyImage{};
    OpenStudyFileContents.clear();
}

bool LoadStudy(const QString& folder, const QString& name) {
    StudyImage img;
    QByteArray contents;
    const StudyReadStatus status = ReadStudyFile(folder, name, img, &contents);
    if (status != StudyReadStatus::Ok) {
        TellNotRead(status, folder, name);
        NewStudy();
        // The caller has already set the study's name and folder to the
        // refused file; a new study under that name could later be saved
        // over it, so the new study is the unnamed one.
        if (status != StudyReadStatus::NotFound) CurrentStudyName = QStringLiteral("blank");
        return false;
    }
    Study = img.header;
    const std::size_t n = img.entries.size();
    std::vector<QString> names(n);
    for (std::size_t i = 1; i < n; ++i) names[i] = img.entries[i].RunFileName.RTrimmed();
    OpenStudySaved = img;
    StudyRuns = std::move(img.entries);
    StudyRunNames = std::move(names);
    OpenStudyFile = *StudyPath(folder, name);
    OpenStudyFileContents = contents;
    StudyChanged = false;
    StudyLoadedFlag = true;
    return true;
}

bool ReadStudySummary(const QString& folder, const QString& name, StudyHeader& header,
                      std::vector<QString>& names) {
    StudyImage img;
    const StudyReadStatus status = ReadStudyFile(folder, name, img);
    if (status != StudyReadStatus::Ok) {
        TellNotRead(status, folder, name);
        return false;
    }
    TakeSummary(img, header, names);
    return true;
}

StudySaveResult SaveStudy(const QString& folder, const QString& name) {
    Study.Version = 1;
    const auto path = StudyPath(folder, name);
    if (!path) return {StudySaveStatus::BadName, {}};
    const QByteArray bytes = BuildStudyFile(Study, StudyRuns);
    if (bytes.isEmpty()) return {StudySaveStatus::RunsDamaged, {}};
    // The old file stays whole until the new one is completely written.
    const FilePaths::WriteResult written = FilePaths::WriteFileAtomically(*path, bytes);
    if (!written) return {StudySaveStatus::WriteFailed, written};
    OpenStudyFile = *path;
    OpenStudySaved.header = Study;
    OpenStudySaved.entries.assign(StudyRuns.begin(), StudyRuns.begin() + Study.NumRuns + 1);
    OpenStudyFileContents = StudyContents(bytes);
    return {};
}

}  // namespace modMain
