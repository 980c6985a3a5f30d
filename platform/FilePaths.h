#pragma once
// Building file paths from names. Every name that comes from a file or a
// text box passes CheckName before it becomes part of a path, so a name
// can never leave its folder. Folders end with '/'.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace FilePaths {

enum class NameProblem {
    None,
    Empty,
    DotName,        // "." or ".."
    LeadingDot,     // hidden names
    Separator,      // '/' or '\'
    Control,        // NUL or another control character
    Reserved,       // : * ? " < > |
    TooLong,        // longer than the record field that must hold it
    NotCp1252,      // a character the record field cannot hold
    EdgeBlank,      // a blank at either end (CheckStoredName only)
};

struct NameCheck {
    NameProblem problem = NameProblem::None;
    int capacity = 0;  // the limit a TooLong name passed
    bool ok() const { return problem == NameProblem::None; }
};

// Checks a single file or folder name. capacity > 0 also checks that the
// name fits a record text field of that many characters.
NameCheck CheckName(const QString& name, int capacity = 0);
// A name found on disk that is to be stored in a record text (a study's run
// entry, the settings' study name) and opened again by what the record
// gives back: CheckName, and no blank at either end. A record text loses
// the blanks at its ends, so "R9 " would come back as "R9", the name of
// another file.
NameCheck CheckStoredName(const QString& name, int capacity);
// What a folder listing tells the user, in one message, about the names it
// cannot use: NameCheckText for each of `names` (as listed) that
// CheckStoredName refuses (a blank at either end, a character outside
// Windows-1252, ...), then a line for each of `undecodable` (names that are
// not valid UTF-8, as UndecodableFiles shows them); empty when there are none.
QString UnusableNamesText(const QStringList& names, const QStringList& undecodable = {});
// The files of a folder whose names are not valid UTF-8 text, such as
// "Caf\xe9.rd2" copied from a Windows machine: no QString can name them, so
// they cannot be opened, and Qt's listings leave them out. Those that are
// not hidden and end in ext (in any letter case, or exactly), as their names
// less the extension with each byte that is not UTF-8 text shown as "\xhh",
// sorted by their bytes. An empty folder text lists nothing.
QStringList UndecodableFiles(const QString& folder, const QString& ext,
                             Qt::CaseSensitivity extCase = Qt::CaseInsensitive);
// Plain words for CheckName's answer about `name` (empty when it passed).
QString NameCheckText(const NameCheck& check, const QString& name);

// Replaces every character CheckName refuses with '_' (a leading '.' too;
// an empty name becomes "_"). Characters outside Windows-1252 become '_'.
// capacity > 0 cuts the result to that many characters.
QString SanitizeName(const QString& name, int capacity = 0);

// folder + name + ext, when the name passes CheckName.
std::optional<QString> BuildPath(const QString& folder, const QString& name,
                                 const QString& ext, int capacity = 0);

// Adds a trailing '/' when missing (an empty folder stays empty).
QString WithSlash(const QString& folder);

// Whether anything at all has that path: a file, a folder or a link, a
// broken link too. Such a name is taken: nothing may be written over it
// unasked.
bool EntryExists(const QString& path);

// A relative folder below root such as "North/Sub": each component passes
// CheckName. On success `folder` is the absolute folder (with trailing '/').
enum class SubFolderProblem {
    None,
    Empty,    // no relative folder given
    BadPart,  // a component CheckName refuses (`part`, `check`)
    Outside,  // the folder would not lie inside the root
};
struct SubFolderResult {
    SubFolderProblem problem = SubFolderProblem::None;
    QString folder;   // when problem is None
    QString part;     // BadPart: the refused component
    NameCheck check;  // BadPart: why it was refused
    bool ok() const { return problem == SubFolderProblem::None; }
    explicit operator bool() const { return ok(); }
};
SubFolderResult SubFolder(const QString& root, const QString& relative);
// Plain words for SubFolder's answer about `relative` below `root` (empty
// when it passed).
QString SubFolderText(const SubFolderResult& result, const QString& root, const QString& relative);

// A folder that a settings field of `capacity` bytes can hold.
NameCheck CheckFolderField(const QString& folder, int capacity = 80);
// Plain words for CheckFolderField's answer about `folder` (empty when it
// passed).
QString FolderFieldText(const NameCheck& check, const QString& folder);

// ---- extensions in any letter case ------------------------------------------
// Files copied from a Windows machine may carry their extension in any
// letter case ("TRIP.RD2", "Trip.Rd2" for ".rd2"). The stem, the name before
// the extension, is compared exactly; only the extension's letters may
// differ.

// Whether fileName is a non-empty stem followed by ext in any letter case.
bool HasExtension(const QString& fileName, const QString& ext);

// The names of every entry of the folder that is stem + ext in any letter
// case: files, folders and links, broken links too, sorted by name. A name
// refused by CheckName has none.
QStringList EntriesWithExtension(const QString& folder, const QString& stem, const QString& ext);
// Whether any such entry exists: a name that may not be written beside it.
bool ExistsWithExtension(const QString& folder, const QString& stem, const QString& ext);

// pathWithoutExtension + ext as found on disk: the exact name when it is a
// file, else the first by name of the files whose extension differs only in
// letter case ("TRIP.PDB" for ".pdb"), else the exact name.
QString WithExtensionOnDisk(const QString& pathWithoutExtension, const QString& ext);

// The ordinary, not hidden files of a folder (links to files included) whose
// names end in ext in any letter case, sorted by name. An empty folder text
// lists nothing.
QStringList FilesWithExtension(const QString& folder, const QString& ext);

// One name of a folder listing by extension.
struct ListedFile {
    QString stem;      // the file name less its extension
    QString fileName;  // the file that opens for it, as WithExtensionOnDisk finds it
    // Further files of the same stem whose extension differs only in letter
    // case: listed once with fileName, never opened.
    QStringList alsoThere;
};
// FilesWithExtension, one entry per stem, in the order of the first file of
// each stem.
std::vector<ListedFile> ListFilesWithExtension(const QString& folder, const QString& ext);

// ---- files saved whole -----------------------------------------------------
// Every file is saved whole or not at all: the bytes go into a temporary file
// beside it (".<name>.korvane-save-" and 8 letters or digits), every write is
// checked, the data is forced to the disk and its size compared, and only
// then is the temporary renamed over the old file and the folder forced to
// the disk, so that after a failure, a crash or a power cut the file is its
// whole old or its whole new self. A failed save leaves no temporary behind
// and says why. A symbolic link at the path is replaced by the new file,
// never written through.
//
// A temporary is locked from the moment its name exists until it has been
// renamed, so two saves of one file at the same moment (two instances of the
// program) both succeed, the later one last. A temporary that holds no lock
// was left by a save that was killed: each save (each batch, once per folder)
// removes every such temporary of ours in its folder.
enum class WriteStatus {
    Ok,
    NoFileName,    // the path names a folder, not a file
    SystemError,   // the system refused a step; systemError holds its errno
    ShortWrite,    // the file on disk is not as long as the bytes given
    CopyDiffers,   // a copy read back does not hold the bytes of its original
};

struct WriteResult {
    WriteStatus status = WriteStatus::Ok;
    int systemError = 0;  // errno, for SystemError
    qint64 written = 0;   // bytes on disk, for ShortWrite
    qint64 expected = 0;  // bytes given, for ShortWrite
    bool ok() const { return status == WriteStatus::Ok; }
    explicit operator bool() const { return ok(); }
};

// Writes `bytes` as the whole of the file at `path`, as above.
[[nodiscard]] WriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes);
// Why a write failed, in the system's words (empty for Ok).
QString WriteResultText(const WriteResult& result);

// Many files saved with the same promise, forced to the disk together
// instead of one at a time. Add writes a file into its locked temporary;
// Commit forces every temporary to the disk, renames each over its file,
// still locked, and forces each folder to the disk once. Files are added in
// groups of at most a few hundred (each waiting temporary holds a file open):
// the group is committed when it is full. Until it is committed, an added
// file is not there: Waiting() tells whether a path is taken by one.
// Whatever is not committed when the batch ends is dropped, its temporaries
// removed.
class SaveBatch {
public:
    SaveBatch();
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // The result of writing this file's temporary; a failed file is dropped
    // from the batch (its old self stays) and the others go on.
    [[nodiscard]] WriteResult Add(const QString& path, const QByteArray& bytes);
    // A file made new: as Add, and it never replaces any entry. It is put in
    // place under its name only while no entry holds that name. When one
    // does by then (another copy of the program made a file of that name
    // since the name was chosen), `next` is asked for the next name to try,
    // given the path found taken: a path in the same folder, and the bytes
    // that the file's first bytes become under that name (a header that
    // names its file). The file is then forced to the disk again and put in
    // place under the new name, or asked for the next again. With no name
    // left (`next` gives nothing, or there is no `next`) the file fails with
    // "File exists" and no entry is touched.
    struct NextName {
        QString path;
        QByteArray head;
    };
    using NextNameRule = std::function<std::optional<NextName>(const QString& taken)>;
    [[nodiscard]] WriteResult AddNew(const QString& path, const QByteArray& bytes,
                                     NextNameRule next = {});
    // The path a file added for `path` (spelt as it was added) was put in
    // place under, or was last tried under: `path` itself unless its name
    // was found taken.
    QString PlacedAs(const QString& path) const;
    // Whether a file added for `path` (spelt as it was added) waits to be
    // committed.
    bool Waiting(const QString& path) const;
    // Whether a file was ever added for `path` (spelt as it was added):
    // waiting, put in place, or failed at any step. A name the batch was
    // given once is not to be given to another file of it.
    bool Given(const QString& path) const;

    struct Failure {
        QString path;  // as it was added
        WriteResult result;
    };
    // Commits every file still waiting. Returns the files, of every group
    // this batch committed, that could not be put in place (each is its old
    // self); the others are in place.
    [[nodiscard]] std::vector<Failure> Commit();

private:
    struct Temp;
    WriteResult AddFile(const QString& path, const QByteArray& bytes, bool isNew, NextNameRule next);
    void CommitWaiting();
    // Puts a new file in place under its name or the next of its rule: 0 or
    // the errno (EEXIST when no name is left).
    int PlaceNew(Temp& t);
    std::vector<Temp> waiting_;
    std::vector<Failure> failed_;
    QSet<QString> given_;
    QHash<QString, QString> placed_;
    QStringList sweptFolders_;
    std::size_t groupSize_;
};

// A file made new, saved whole as WriteFileAtomically saves a file, and put
// in place as SaveBatch::AddNew puts one: never over an entry. `placedAs`,
// when given, gets the path it was put in place under (or last tried).
[[nodiscard]] WriteResult WriteNewFile(const QString& path, const QByteArray& bytes,
                                       SaveBatch::NextNameRule next = {},
                                       QString* placedAs = nullptr);

// Removes every temporary of ours in `folder` that holds no lock: the
// leftovers of saves that were killed. Temporaries of saves going on are
// kept. The clean-up windows call it for the folders they clear.
void RemoveLeftoverTemporaries(const QString& folder);

// What the clean-up windows' deletes share: each folder & name that is a
// file or a link (a broken one too), never a folder, is removed, a failure
// passed over; then the folder's leftover temporaries. The caller has
// checked that every name is one of its own list. Nothing for an empty
// folder text.
void RemoveFiles(const QString& folder, const QStringList& names);

// ---- copies and removals that stay done ----------------------------------------
// A copy that never takes a name already there: the bytes go into a locked
// temporary of ours beside the destination (as a save's do), every write is
// checked, the copy is forced to the disk and read back against its
// original; only then does it get its name, which never replaces any entry
// of that name (one there gives "File exists"), and the folder is forced to
// the disk. After a failure, a crash or a power cut the destination is
// absent or the whole copy; a failed copy leaves nothing behind and says
// why. The copy keeps the original's permissions.
[[nodiscard]] WriteResult CopyFileDurably(const QString& source, const QString& destination);

// Removes the file at `path` and then forces its folder to the disk, so the
// removal is not undone by a power cut. The result is the removal's (a
// folder that could not be forced changes nothing about what was done).
[[nodiscard]] WriteResult RemoveFileDurably(const QString& path);

// ---- watching what reaches the disk ----------------------------------------
// Tests watch the steps that make files durable, in the order they are
// taken: each is told once it has succeeded. `path` is the file the data
// is for (the name it has or gets, never a temporary's), or the folder
// (ending with '/').
enum class DiskStep {
    FileSynced,    // a file's data was forced to the disk
    FolderSynced,  // a folder was forced to the disk
    Removed,       // a file was removed (RemoveFileDurably)
};
struct DiskEvent {
    DiskStep step = DiskStep::FileSynced;
    QString path;
};
// Sets the watcher (an empty function: none).
void SetDiskWatch(std::function<void(const DiskEvent&)> watch);

// True when `path` lies at or below `root` (compared at folder boundaries
// after cleaning both).
bool IsUnder(const QString& root, const QString& path);

}  // namespace FilePaths
