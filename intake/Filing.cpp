#include "intake/Filing.h"

#include "platform/FilePaths.h"
#include "platform/Grid.h"
#include "platform/RecordCodec.h"
#include "platform/RecordText.h"
#include "workspace/ListTexts.h"
#include "workspace/ModMain.h"
#include "workspace/Records.h"
#include "workspace/RunFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace Filing {

namespace {

QString Blank() { return QStringLiteral(" "); }

// The extension of a run file as spelt on disk (".rd2", ".RD2").
QString ExtensionOf(const QString& path) { return path.right(modMain::kRunFileExt.size()); }

QString Lines(const QString& head, const QStringList& items) {
    if (items.isEmpty()) return QString();
    return head + QLatin1Char('\n') + items.join(QLatin1Char('\n'));
}

// Renames a run file without ever replacing another entry. Nothing on
// success, otherwise why not.
std::optional<FailedRun> RenameRunFile(const QString& folder, const QString& from,
                                       const QString& to) {
    // The run keeps its extension as spelt; no other spelling of the new
    // name may stand beside it.
    const QString source = modMain::RunFilePath(folder, from);
    const QString target = folder + to + ExtensionOf(source);
    if (!modMain::FileExists(source)) return FailedRun{from, RunFailure::FileMissing, {}};
    if (modMain::RunNameTaken(folder, to)) return FailedRun{from, RunFailure::NameTaken, to};
    QFile f(source);
    if (!f.rename(target)) return FailedRun{from, RunFailure::RenameFailed, f.errorString()};
    return std::nullopt;
}

}  // namespace

// ---- run lists -------------------------------------------------------------

void SetUpRunGrid(GridModel& grid, const std::vector<double>& widths) {
    static const char* const kHeaders[kRunListCols] = {
        "Name", "Date", "Time", "Type", "Length", "Duration", "# of Sections", "Before/After",
        "Notes"};
    grid.SetMaxRows(0);
    grid.SetMaxCols(kFileCol);
    for (int c = 1; c <= kRunListCols; ++c) {
        grid.SetText(c, 0, QString::fromLatin1(kHeaders[c - 1]));
        if (c <= static_cast<int>(widths.size())) grid.SetColWidth(c, widths[c - 1]);
    }
    grid.SetText(kFileCol, 0, QStringLiteral("File"));
    grid.SetColHidden(kFileCol, true);
}

void FillRow(GridModel& grid, int row, const QString& fileName, const RunHeader* h) {
    grid.SetText(1, row, Blank() + fileName);
    grid.SetText(kFileCol, row, fileName);
    if (!h) {
        for (int c = 2; c <= kRunListCols; ++c) grid.SetText(c, row, QString());
        return;
    }
    grid.SetText(2, row, ListTexts::ShortDateText(h->RunDate));
    grid.SetText(3, row, ListTexts::HourMinuteText(h->RunTime));
    grid.SetText(4, row, h->RunType == RecordCodec::kTrue ? QStringLiteral("Primary")
                                                          : QStringLiteral("Secondary"));
    grid.SetText(5, row, QString::number(h->Length));
    grid.SetText(6, row, QString::number(h->Duration));
    grid.SetText(7, row, QString::number(h->NumberOfSections));
    grid.SetText(8, row, h->BeforeOrAfter == RecordCodec::kTrue ? QStringLiteral("Before")
                                                                : QStringLiteral("After"));
    grid.SetText(9, row, Blank() + RecordText::Shown(h->Notes));
}

QString FillRunList(GridModel& grid, const QString& folder) {
    grid.SetMaxRows(0);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return QString();
    const std::vector<FilePaths::ListedFile> runs = modMain::ListRunFiles(folder);
    // The lists count rows in 16 bits.
    const int count = static_cast<int>(std::min<std::size_t>(runs.size(), 32767));
    grid.SetMaxRows(count);
    for (int row = 1; row <= count; ++row) grid.SetText(kFileCol, row, runs[row - 1].stem);
    for (int row = 1; row <= count; ++row) {
        const QString name = runs[row - 1].stem;
        // A failed read leaves CurRun as it was: the row must not take the
        // previous run's figures.
        if (modMain::ReadRunFile(modMain::CurRun, folder, name, false))
            FillRow(grid, row, name, &modMain::CurRun);
        else
            FillRow(grid, row, name, nullptr);
    }
    return modMain::RunsListedOnceText(folder, runs);
}

QString FileNameOf(const GridModel& grid, int row) { return grid.Text(kFileCol, row); }

int RowOfFile(const GridModel& grid, const QString& fileName) {
    for (int r = 1; r <= grid.MaxRows(); ++r)
        if (FileNameOf(grid, r) == fileName) return r;
    return 0;
}

int StudyNumberOf(const QString& runName) {
    const QString digits = runName.mid(1, 3);
    // The number at the start of the three characters: blanks skipped, then
    // digits ("001" 1, "7  " 7, "ain" 0).
    int value = 0;
    bool any = false;
    for (QChar c : digits) {
        if (c == QLatin1Char(' ') && !any) continue;
        if (!c.isDigit() || c.unicode() > '9') break;
        value = value * 10 + (c.unicode() - '0');
        any = true;
    }
    return value;
}

void BandRows(GridModel& grid) {
    // Study 0 before the first row: a first band of study 0 (runs from point
    // files) is blue, a first counter study yellow.
    std::uint32_t colour = kBandBlue;
    int previous = 0;
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        const int study = StudyNumberOf(FileNameOf(grid, r));
        if (study != previous) colour = colour == kBandBlue ? kBandYellow : kBandBlue;
        previous = study;
        grid.SetBackColour(-1, r, colour);
    }
}

// ---- rename template and undo ----------------------------------------------

namespace {
QString Fixed(const QString& s, int n) {
    return s.size() >= n ? s.left(n) : s + QString(n - s.size(), QLatin1Char(' '));
}

// The rows the buttons work on; with none selected, `res` says so.
std::vector<int> SelectedRowsOrSay(const GridModel& grid, Result& res) {
    std::vector<int> rows = grid.SelectedRows();
    if (rows.empty()) res.outcome = Outcome::NoSelection;
    return rows;
}
}  // namespace

Template ReadTemplate(const QString& baseBox, const QString& dirBox, const QString& runBox) {
    return Template{baseBox.left(20), Fixed(dirBox, 2), Fixed(runBox, 3)};
}

QString NewRunName(const Template& t) {
    return RecordCodec::RTrimBlanks(RecordCodec::TrimBlanks(t.BaseName) + QLatin1Char('-') +
                                    t.Dir + QLatin1Char('-') + t.RunNumber);
}

QString NextRunNumber(const QString& n) {
    // Its numeric value: the digits at its start, blanks skipped.
    long long value = 0;
    bool any = false;
    for (QChar c : n) {
        if (c == QLatin1Char(' ')) continue;
        if (c.unicode() < '0' || c.unicode() > '9') break;
        value = (value * 10 + (c.unicode() - '0')) % 1000;
        any = true;
    }
    if (!any) value = 0;
    return QStringLiteral("%1").arg((value + 1) % 1000, 3, 10, QLatin1Char('0'));
}

QString FailedRunText(const FailedRun& run) {
    const auto why = [&](const QString& text) { return QStringLiteral("%1: %2").arg(run.name, text); };
    switch (run.failure) {
    case RunFailure::NameRefused:
        return why(FilePaths::NameCheckText(FilePaths::CheckName(run.detail, 32), run.detail));
    case RunFailure::FileMissing: return why(QStringLiteral("its file is missing"));
    case RunFailure::NameTaken:
        return why(QStringLiteral("a run named \"%1\" already exists").arg(run.detail));
    case RunFailure::RenameFailed:
    case RunFailure::DeleteFailed:
    case RunFailure::CopyFailed: return why(run.detail);
    case RunFailure::SourceKept:
        return why(QStringLiteral("copied, but still in the temporary runs folder (%1)").arg(run.detail));
    case RunFailure::SourceGone:
        if (run.detail.isEmpty())
            return why(QStringLiteral("it is no longer in the temporary runs folder (moved or deleted "
                                      "meanwhile, in another window perhaps); nothing was moved"));
        return why(QStringLiteral("it is no longer in the temporary runs folder (moved or deleted "
                                  "meanwhile, in another window perhaps); the copy made of it stays "
                                  "in the study group, as it could not be removed (%1)")
                       .arg(run.detail));
    }
    return run.name;
}

QStringList FailureLines(const Result& res) {
    QStringList lines;
    for (const FailedRun& run : res.failures) lines << FailedRunText(run);
    return lines;
}

QString ResultText(const Result& res) {
    if (res.outcome == Outcome::BadName)
        return FilePaths::NameCheckText(FilePaths::CheckName(res.refusedName, 32), res.refusedName);
    const QStringList lines = FailureLines(res);
    switch (res.operation) {
    case Operation::Rename: return Lines(QStringLiteral("These runs could not be renamed:"), lines);
    case Operation::Undo:
        return Lines(QStringLiteral("These runs could not be given their old names back:"), lines);
    case Operation::Delete: return Lines(QStringLiteral("These runs could not be deleted:"), lines);
    case Operation::Move:
        return Lines(QStringLiteral("These runs could not be moved into the study group:"), lines);
    }
    return QString();
}

Result Rename(GridModel& grid, const QString& folder, const Template& start,
              RenameState& state) {
    Result res;
    res.operation = Operation::Rename;
    if (start.BaseName.isEmpty()) {  // blanks only pass here, as the box's test lets them
        res.outcome = Outcome::NoBaseName;
        return res;
    }
    const std::vector<int> rows = SelectedRowsOrSay(grid, res);
    if (rows.empty()) return res;
    // The base name and direction are the same for every run: a name they
    // spoil is refused before anything is renamed.
    Template t = start;
    const QString firstName = NewRunName(t);
    if (!FilePaths::CheckName(firstName, 32).ok()) {
        res.outcome = Outcome::BadName;
        res.refusedName = firstName;
        return res;
    }

    state.remembered.clear();
    for (int row : rows) {
        const QString current = FileNameOf(grid, row);
        const QString cell = grid.Text(1, row);
        const QString fresh = NewRunName(t);
        t.RunNumber = NextRunNumber(t.RunNumber);

        std::optional<FailedRun> failed;
        if (!FilePaths::CheckName(fresh, 32).ok())
            failed = FailedRun{current, RunFailure::NameRefused, fresh};
        else if (fresh != current)
            failed = RenameRunFile(folder, current, fresh);
        if (failed) {
            res.failures.push_back(*failed);
            continue;
        }
        ++res.done;
        if (fresh != current) state.remembered[fresh] = {cell, current};
        grid.SetText(1, row, fresh);
        grid.SetText(kFileCol, row, fresh);
    }
    if (res.done > 0) state.mode = RenameMode::Undo;
    return res;
}

Result Undo(GridModel& grid, const QString& folder, RenameState& state) {
    Result res;
    res.operation = Operation::Undo;
    const std::vector<int> rows = SelectedRowsOrSay(grid, res);
    if (rows.empty()) return res;
    for (int row : rows) {
        const QString current = FileNameOf(grid, row);
        const auto it = state.remembered.find(current);
        if (it == state.remembered.end()) continue;
        const RenameState::Remembered old = it->second;
        if (const auto failed = RenameRunFile(folder, current, old.fileName)) {
            res.failures.push_back(*failed);
            continue;
        }
        ++res.done;
        grid.SetText(1, row, old.cellText);
        grid.SetText(kFileCol, row, old.fileName);
    }
    // Back in the Rename state, the names the last Rename replaced are gone.
    state.Reset();
    return res;
}

Result Delete(GridModel& grid, const QString& folder, RenameState& state) {
    Result res;
    res.operation = Operation::Delete;
    const std::vector<int> rows = SelectedRowsOrSay(grid, res);
    if (rows.empty()) return res;
    for (int row : rows) {
        const QString name = FileNameOf(grid, row);
        const modMain::RunFileResult deleted = modMain::DeleteRunFile(folder, name);
        if (!deleted) {
            res.failures.push_back(
                {name, RunFailure::DeleteFailed, modMain::RunFileStatusText(deleted, folder, name)});
            grid.SelectRow(row, false);  // the row stays
            continue;
        }
        ++res.done;
        state.remembered.erase(name);
    }
    for (int r = grid.MaxRows(); r >= 1; --r)
        if (grid.IsRowSelected(r)) grid.RemoveRow(r);
    grid.Sort(1, 2, 3);
    return res;
}

// ---- moving into a study group ---------------------------------------------

FilePaths::SubFolderResult StudyGroupFolder(const QString& root, const QString& group) {
    return FilePaths::SubFolder(root, RecordCodec::TrimBlanks(group));
}

MoveResult MoveFile(const QString& source, const QString& destination, QString* why) {
    if (!modMain::FileExists(source)) return MoveResult::SourceMissing;
    // The copy and its name are on the disk before the source goes: a power
    // cut keeps at least one of them.
    const FilePaths::WriteResult copied = FilePaths::CopyFileDurably(source, destination);
    if (!copied) {
        // Gone since the look above: moved or deleted in another window.
        if (!FilePaths::EntryExists(source)) return MoveResult::SourceGone;
        if (why) *why = FilePaths::WriteResultText(copied);
        return MoveResult::CopyFailed;
    }
    const FilePaths::WriteResult removed = FilePaths::RemoveFileDurably(source);
    if (!removed) {
        if (removed.status == FilePaths::WriteStatus::SystemError && removed.systemError == ENOENT) {
            // Gone while it was copied: the run is wherever the other window
            // put it, and this copy would be a second one.
            const FilePaths::WriteResult undone = FilePaths::RemoveFileDurably(destination);
            if (!undone && why) *why = FilePaths::WriteResultText(undone);
            return MoveResult::SourceGone;
        }
        if (why) *why = FilePaths::WriteResultText(removed);
        return MoveResult::SourceKept;
    }
    return MoveResult::Moved;
}

Result Move(GridModel& grid, const QString& tempFolder, const QString& target,
            RenameState& state) {
    Result res;
    res.operation = Operation::Move;
    const std::vector<int> rows = SelectedRowsOrSay(grid, res);
    if (rows.empty()) return res;
    const bool redraw = grid.Redraw();
    grid.SetRedraw(false);
    for (int row : rows) {
        const QString name = FileNameOf(grid, row);
        // A run of the name in the group, whatever the case of its
        // extension, is never joined by another spelling of it.
        if (modMain::FileExists(modMain::RunFilePath(target, name))) {
            res.clashes << grid.Text(1, row);
            grid.SelectRow(row, false);
            continue;
        }
        const QString source = modMain::RunFilePath(tempFolder, name);
        QString why;
        switch (MoveFile(source, target + QFileInfo(source).fileName(), &why)) {
        case MoveResult::Moved:
            ++res.done;
            break;
        case MoveResult::SourceMissing:
            break;  // the row goes: there is no run behind it
        case MoveResult::CopyFailed:
            res.failures.push_back({name, RunFailure::CopyFailed, why});
            grid.SelectRow(row, false);
            break;
        case MoveResult::SourceKept:
            res.failures.push_back({name, RunFailure::SourceKept, why});
            grid.SelectRow(row, false);
            break;
        case MoveResult::SourceGone:
            res.failures.push_back({name, RunFailure::SourceGone, why});
            break;  // the row goes: there is no run behind it any more
        }
    }
    for (int r = grid.MaxRows(); r >= 1; --r)
        if (grid.IsRowSelected(r)) grid.RemoveRow(r);
    state.Reset();
    grid.SetRedraw(redraw);
    grid.ClearSelection();
    return res;
}

}  // namespace Filing
