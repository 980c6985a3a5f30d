#pragma once
// Building file paths from names. Every name that comes from a file or a
// text box passes CheckName before it becomes part of a path, so a name
// can never leave its folder. Folders end with '/'.

#include <QString>
#include <optional>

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
};

struct NameCheck {
    NameProblem problem = NameProblem::None;
    QString message;  // plain words for the user, naming the name
    bool ok() const { return problem == NameProblem::None; }
};

// Checks a single file or folder name. capacity > 0 also checks that the
// name fits a record text field of that many characters.
NameCheck CheckName(const QString& name, int capacity = 0);

// Replaces every character CheckName refuses with '_' (a leading '.' too;
// an empty name becomes "_"). Characters outside Windows-1252 become '_'.
// capacity > 0 cuts the result to that many characters.
QString SanitizeName(const QString& name, int capacity = 0);

// folder + name + ext, when the name passes CheckName.
std::optional<QString> BuildPath(const QString& folder, const QString& name,
                                 const QString& ext, int capacity = 0);

// Adds a trailing '/' when missing (an empty folder stays empty).
QString WithSlash(const QString& folder);

// A relative folder below root such as "North/Sub": each component passes
// CheckName. Returns the absolute folder (with trailing '/') or nothing.
std::optional<QString> SubFolder(const QString& root, const QString& relative,
                                 QString* message = nullptr);

// A folder that a settings field of `capacity` bytes can hold.
NameCheck CheckFolderField(const QString& folder, int capacity = 80);

// pathWithoutExtension + ext as found on disk: the exact name when it
// exists, else a file whose extension differs only in letter case ("TRIP.PDB"
// for ".pdb"), else the exact name.
QString WithExtensionOnDisk(const QString& pathWithoutExtension, const QString& ext);

// Writes `bytes` as the whole of the file at `path`: into a temporary file
// beside it (".<name>.korvane-save-XXXXXXXX"), every write checked, forced to
// the disk and its size compared, then renamed over the old file. A failed
// write leaves the old file whole and no temporary file; temporary files of
// earlier saves of the same file that never finished are removed. A symbolic
// link at `path` is replaced by the new file, never written through. On
// failure *error (when given) says why, in the system's words.
[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& bytes,
                                       QString* error = nullptr);

// True when `path` lies at or below `root` (compared at folder boundaries
// after cleaning both).
bool IsUnder(const QString& root, const QString& path);

}  // namespace FilePaths
