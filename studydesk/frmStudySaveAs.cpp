// The save-as dialog: study groups as a folder tree below the root, the
// studies of the chosen group, a new name, a new group, and "Ok", which
// brings the run files into the group before it writes the study there.

#include "studydesk/frmStudySaveAs.h"

#include "platform/FilePaths.h"
#include "platform/FolderTree.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/RecordText.h"
#include "platform/Twips.h"
#include "workspace/ListTexts.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

using RecordCodec::TrimBlanks;

namespace StudySaveAs {

namespace {

void Tell(const QString& text) {
    Prompts::MsgBox(text, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

bool SameContents(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    if (fa.size() != fb.size()) return false;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(1 << 16);
        const QByteArray y = fb.read(1 << 16);
        if (x != y) return false;
    }
    return true;
}

bool SameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

// Resets the shared CurrentStudyGroupPath to the root when it is empty or lies outside the root,
// so the dialog always opens inside the tree. Form_Load keeps the result as OpeningFolder, the
// folder that SaveStudyAs later copies run files from.
QString RootTest() {
    const QString& root = modMain::StudyGroupRootPath;
    if (modMain::CurrentStudyGroupPath.isEmpty() ||
        !FilePaths::IsUnder(root, modMain::CurrentStudyGroupPath))
        modMain::CurrentStudyGroupPath = root;
    return modMain::CurrentStudyGroupPath;
}

// A folder outside the root, or no folder at all, gives an empty box rather than a path the Study
// Group box could not hold. GetStudyGroupName is handed a local copy of folder, never the caller's
// string.
QString GroupBoxText(const QString& folder) {
    if (folder.isEmpty() || !FilePaths::IsUnder(modMain::StudyGroupRootPath, folder))
        return QString();
    QString path = folder;
    return modMain::GetStudyGroupName(path);
}

// Keeps names longer than four characters that end in kStudyFileExt and do not start with a dot,
// then drops the last four characters: "North.ld2" becomes "North". The test is case-sensitive, so
// "North.LD2" is not listed. QDir::Name returns the names already sorted.
std::vector<QString> ListStudyNames(const QString& folder) {
    std::vector<QString> out;
    if (folder.isEmpty()) return out;
    const QStringList all =
        QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& f : all)
        if (f.size() > 4 && f.endsWith(modMain::kStudyFileExt) && !f.startsWith(QLatin1Char('.')))
            out.push_back(f.left(f.size() - 4));
    return out;
}

// When the read fails, header and runNames are reset, so a caller that ignores ok still never sees
// a half-filled summary.
StudySummary ReadSummary(const QString& folder, const QString& name) {
    StudySummary s;
    s.ok = modMain::ReadStudySummary(folder, name, s.header, s.runNames);
    if (!s.ok) {
        s.header = StudyHeader{};
        s.runNames.clear();
    }
    return s;
}

// Row 0 holds the headers and columns 1 to 4 hold the data. The "Type" column gets only its
// header, because FillStudyGrid writes only columns 1 to 3.
void SetUpGrid(GridModel& grid) {
    grid.SetMode(Grid::Mode::Single);
    grid.SetMaxCols(4);
    const char* headers[] = {"Name", "Date", "Runs", "Type"};
    const double widths[] = {20, 6, 6, 6};
    for (int c = 1; c <= 4; ++c) {
        grid.SetText(c, 0, QString::fromLatin1(headers[c - 1]));
        grid.SetColWidth(c, widths[c - 1]);
    }
}

// Redraw stays off while rows are rebuilt. SetMaxRows(0) first drops every old row, so a folder
// with no studies leaves an empty grid. Rows are 1-based, so row r shows names[r-1].
void FillStudyGrid(GridModel& grid, const QString& folder) {
    grid.SetRedraw(false);
    grid.SetMaxRows(0);
    const std::vector<QString> names = ListStudyNames(folder);
    grid.SetMaxRows(static_cast<int>(names.size()));
    for (int row = 1; row <= static_cast<int>(names.size()); ++row) {
        const QString& name = names[static_cast<std::size_t>(row - 1)];
        // The leading blank is part of the cell. NameInListCell strips it wherever a name is read
        // back from column 1.
        grid.SetText(1, row, QStringLiteral(" ") + name);
        const StudySummary s = ReadSummary(folder, name);
        if (!s.ok) continue;  // name alone, blank cells
        grid.SetText(2, row, ListTexts::StudyDateText(s.header.CreatedDate,
                                                      ListTexts::StudyDateForm::TwoDigitYear));
        grid.SetText(3, row, QString::number(s.header.NumRuns));
    }
    grid.SetRedraw(true);
}

// Empty text targets the root itself. Otherwise SubFolder checks the relative path and resolves it
// below the root. The case-insensitive match against browsedFolder returns Unchanged when the text
// names the group already browsed, for example a box still showing the current group's own path,
// so that group is not reported as existing.
GroupResult CreateStudyGroup(const QString& text, QString& browsedFolder) {
    const QString root = FilePaths::WithSlash(modMain::StudyGroupRootPath);
    QString target = root;
    const QString relative = TrimBlanks(text);
    if (!relative.isEmpty()) {
        const FilePaths::SubFolderResult folder = FilePaths::SubFolder(root, relative);
        if (!folder) {
            Tell(FilePaths::SubFolderText(folder, root, relative));
            return GroupResult::Refused;
        }
        target = folder.folder;
    }
    const FilePaths::NameCheck fits = FilePaths::CheckFolderField(target);
    if (!fits.ok()) {
        Tell(FilePaths::FolderFieldText(fits, target));
        return GroupResult::Refused;
    }
    if (QString::compare(browsedFolder, target, Qt::CaseInsensitive) == 0)
        return GroupResult::Unchanged;
    // Any existing folder other than the browsed one is refused. The user must pick a new name;
    // the call never switches to an existing folder.
    if (modMain::DirExists(target)) {
        Prompts::Beep();
        Prompts::MsgBox(QStringLiteral("That Study Group name already exists. Pick another name."),
                        Prompts::Buttons::OK);
        return GroupResult::Exists;
    }
    // Existence is checked again after mkpath. Only the Created result writes browsedFolder; every
    // other result leaves it as it was.
    if (!QDir().mkpath(target) || !modMain::DirExists(target)) {
        Tell(QStringLiteral("The study group \"%1\" could not be created in \"%2\".")
                 .arg(relative, root));
        return GroupResult::Failed;
    }
    browsedFolder = target;
    return GroupResult::Created;
}

// Compares cleaned paths case-sensitively without resolving links. An empty path, or no open study
// file, is never a match.
bool IsOpenStudyFile(const QString& path) {
    return !path.isEmpty() && !modMain::OpenStudyFile.isEmpty() &&
           QDir::cleanPath(path) == QDir::cleanPath(modMain::OpenStudyFile);
}

bool MayWriteStudyFile(const QString& folder, const QString& name) {
    const auto path = FilePaths::BuildPath(folder, name, modMain::kStudyFileExt);
    // A name no file can carry, or a folder in the way, is refused by the
    // save itself.
    if (!path) return true;
    if (IsOpenStudyFile(*path)) {
        // Its own file, unless another window (another copy of the program)
        // has saved the study there since this one read or wrote it: that
        // save is replaced only when the user says so. A file that is gone
        // is written again.
        if (modMain::OpenStudyFileState() != modMain::OwnFileState::ChangedOutside) return true;
        return Prompts::MsgBox(
                   QStringLiteral("The study \"%1\" was changed outside this window since it was "
                                  "opened or last saved here. Replace it with this window's study?")
                       .arg(name),
                   Prompts::Buttons::YesNoDefaultNo,
                   Prompts::Icon::Exclamation) == Prompts::Answer::Yes;
    }
    // A dangling symlink fails FileExists but still occupies the name. It therefore goes on to the
    // replace question rather than being written over silently.
    if (!modMain::FileExists(*path) && !QFileInfo(*path).isSymLink()) return true;
    // The message names the group, falling back to the raw folder path when GetStudyGroupName
    // returns nothing.
    QString group = folder;
    const QString groupName = modMain::GetStudyGroupName(group);
    return Prompts::MsgBox(
               QStringLiteral("Another study named \"%1\" is already saved in Study Group: %2\n"
                              "Do you want to replace that study with this one?")
                   .arg(name, groupName.isEmpty() ? folder : groupName),
               Prompts::Buttons::YesNoDefaultNo, Prompts::Icon::Exclamation) == Prompts::Answer::Yes;
}

// Checks run in this order: trimmed name, name capacity (32), folder existence, folder field, then
// replace permission. Only after all of them does any file change. folder must end in a separator,
// because targets are built by plain concatenation.
bool SaveStudyAs(const QString& folder, const QString& nameText, const QString& openingFolder) {
    const QString name = TrimBlanks(nameText);
    if (name.isEmpty()) {
        Tell(QStringLiteral("The study was not saved: it needs a name. Type one into the New Study "
                            "Name box."));
        return false;
    }
    const FilePaths::NameCheck check = FilePaths::CheckName(name, kStudyNameCapacity);
    if (!check.ok()) {
        Tell(QStringLiteral("The study was not saved. ") + FilePaths::NameCheckText(check, name));
        return false;
    }
    if (!modMain::DirExists(folder)) {
        Tell(QStringLiteral("The study was not saved: the study group \"%1\" does not exist.")
                 .arg(folder));
        return false;
    }
    const FilePaths::NameCheck fits = FilePaths::CheckFolderField(folder);
    if (!fits.ok()) {
        Tell(QStringLiteral("The study was not saved. ") + FilePaths::FolderFieldText(fits, folder));
        return false;
    }
    // Another study of that name in the group is replaced only when the
    // user says so; No keeps both, and nothing has been copied yet.
    if (!MayWriteStudyFile(folder, name)) return false;

    // Which run files must come into the group, and whether one of another
    // run is in the way.
    struct Copy {
        QString source, target;
    };
    std::vector<Copy> copies;
    // StudyRunNames is 1-based with slot 0 unused, so its size minus one is the last usable index.
    // With NumRuns 5 and a vector of size 5, four runs are handled. With an empty vector the count
    // is -1 and the loop does not run.
    const int count = std::min<int>(modMain::Study.NumRuns,
                                    static_cast<int>(modMain::StudyRunNames.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const QString run = modMain::StudyRunNames[static_cast<std::size_t>(i)];
        if (!FilePaths::CheckName(run).ok()) continue;  // no file can carry such a name
        // Run files as found on disk, the extension in any case ("x.RD2"):
        // a copy keeps the source's spelling, and a run of the name already
        // in the group, however its extension is spelt, is the target.
        const QString source = modMain::RunFilePath(openingFolder, run);
        const QString opens = modMain::RunFilePath(folder, run);
        const QStringList inGroup = FilePaths::EntriesWithExtension(folder, run, modMain::kRunFileExt);
        // Target choice, in order: the exact path if that file exists; otherwise an entry in the
        // group whose extension is spelt differently; otherwise folder plus the source's own file
        // name.
        const QString target = QFileInfo(opens).isFile() ? opens
                               : inGroup.isEmpty()      ? folder + QFileInfo(source).fileName()
                                                        : folder + inGroup.front();
        const bool haveSource = modMain::FileExists(source);
        if (FilePaths::EntryExists(target)) {
            // A run already present is left alone in three cases: there is no source to bring,
            // source and target are the same file (saving into the opening folder), or the bytes
            // match. Any other clash stops the save before a single copy is made.
            if (!haveSource || SameFile(source, target) ||
                (modMain::FileExists(target) && SameContents(source, target)))
                continue;
            Tell(QStringLiteral("The study was not saved: the study group \"%1\" already holds a "
                                "different run file named \"%2\". Rename one of the two runs or "
                                "choose another study group.")
                     .arg(folder, QFileInfo(target).fileName()));
            return false;
        }
        // Two runs that resolve to the same target are copied once, so the second copy cannot fail
        // against the first.
        if (haveSource &&
            std::none_of(copies.begin(), copies.end(),
                         [&](const Copy& c) { return c.target == target; }))
            copies.push_back({source, target});
    }

    std::vector<QString> copied;
    // undo removes only the files this call created, never files that were in the group before.
    auto undo = [&] {
        for (const QString& f : copied) QFile::remove(f);
    };
    for (const Copy& c : copies) {
        QFile source(c.source);
        // QFile::copy does not overwrite an existing target, and every planned target was absent.
        // A size mismatch after the copy also counts as a failure.
        const bool ok = source.copy(c.target) &&
                        QFileInfo(c.target).size() == QFileInfo(c.source).size();
        if (!ok) {
            const QString why = source.errorString();
            // The target was not there before: whatever the failed copy left goes.
            if (QFileInfo::exists(c.target)) QFile::remove(c.target);
            undo();
            Tell(QStringLiteral("The study was not saved: the run file \"%1\" could not be copied "
                                "into \"%2\" (%3).")
                     .arg(c.source, folder, why));
            return false;
        }
        copied.push_back(c.target);
    }

    // The old name is kept so that a failed SaveStudy leaves the open study exactly as it was.
    const auto oldName = modMain::Study.StudyName;
    modMain::Study.StudyName.Assign(name);
    if (const modMain::StudySaveResult saved = modMain::SaveStudy(folder, name); !saved) {
        modMain::Study.StudyName = oldName;
        undo();
        Tell(QStringLiteral("The study could not be saved as \"%1\" (%2); it was not saved.")
                 .arg(folder + name + modMain::kStudyFileExt, modMain::StudySaveText(saved)));
        return false;
    }
    // The shared name and group change only after the study file has been written. The group is
    // stored with a trailing slash.
    modMain::CurrentStudyName = name;
    modMain::CurrentStudyGroupPath = FilePaths::WithSlash(folder);
    return true;
}

}  // namespace StudySaveAs

// ---- the window ------------------------------------------------------------

frmStudySaveAs::frmStudySaveAs() {
    setWindowTitle(QStringLiteral("Save Study"));
    setModal(true);
    Palette::FillBackground(this, Palette::kLightGrey);

    treStudyPath = new FolderTree(this);
    FrStudyList = new QGroupBox(QStringLiteral("Existing Studies in Study Group: "), this);
    vaSelStudy = new GridView(FrStudyList);
    FrStudyName = new QGroupBox(QStringLiteral("New Study Name"), this);
    TxtNewStudyName = new QLineEdit(FrStudyName);
    FrStudyGroupPath = new QGroupBox(QStringLiteral("Study Group"), this);
    TxtStudyGroup = new QLineEdit(FrStudyGroupPath);
    FrStudyDetails = new QGroupBox(QStringLiteral("Existing Study Details"), this);
    LblNotesTitle = new QLabel(QStringLiteral(" Notes"), FrStudyDetails);
    LblStudyNotes = new QLabel(FrStudyDetails);
    LblStudyNotes->setWordWrap(true);
    LblStudyNotes->setTextFormat(Qt::PlainText);
    LblStudyNotes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblRunTitles = new QLabel(QStringLiteral(" Run Titles"), FrStudyDetails);
    ListBoxRunTitles = new QListWidget(FrStudyDetails);
    ChkBoxShowDetails = new QCheckBox(QStringLiteral("Show Details?"), this);
    BtnOk = new QPushButton(QStringLiteral("Ok"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    // Enter in a box does what the box says, never a default button.
    for (QPushButton* b : {BtnOk, BtnCancel, cmdHelp}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOk_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(ChkBoxShowDetails, &QCheckBox::clicked, this, [this] { ChkBoxShowDetails_Click(); });
    // Enter in either box is passed on as key code 13, the carriage return, which the KeyPress
    // handlers test for.
    connect(TxtNewStudyName, &QLineEdit::returnPressed, this,
            [this] { TxtNewStudyName_KeyPress(13); });
    connect(TxtStudyGroup, &QLineEdit::returnPressed, this, [this] { TxtStudyGroup_KeyPress(13); });
    // The handlers ignore the grid's col and row arguments and read the first selected row
    // instead.
    connect(&vaSelStudy->Model(), &GridModel::Click, this,
            [this](int col, int row) { vaSelStudy_Click(col, row); });
    connect(&vaSelStudy->Model(), &GridModel::DblClick, this,
            [this](int col, int row) { vaSelStudy_DblClick(col, row); });
    // byUser tells a user's pick apart from the tree being pointed in code.
    // treStudyPath_SelectionChange acts only on the former.
    connect(treStudyPath, &FolderTree::SelectionChange, this,
            [this](const QString& folder, bool byUser) {
                treStudyPath_SelectionChange(folder, byUser);
            });
    // The filter turns a double-click in the name box into "Ok", and a focus loss from the group
    // box into a group check.
    TxtNewStudyName->installEventFilter(this);
    TxtStudyGroup->installEventFilter(this);
    // The name and the group go into the study and the settings.
    RecordText::RefuseUnstorable(TxtNewStudyName);
    RecordText::RefuseUnstorable(TxtStudyGroup);
}

bool frmStudySaveAs::eventFilter(QObject* watched, QEvent* event) {
    // The double-click is consumed, so the line edit never runs its own word selection.
    if (watched == TxtNewStudyName && event->type() == QEvent::MouseButtonDblClick) {
        TxtNewStudyName_DblClick();
        return true;
    }
    // isVisible keeps the focus loss during closing from checking the group.
    if (watched == TxtStudyGroup && event->type() == QEvent::FocusOut && isVisible()) {
        // One message per action. Another window coming forward (the box's
        // own message after Enter among them) or a menu opening is no
        // leaving of the box. "Ok" takes the group itself, and "Cancel"
        // never checks it: with a refused name in the box, the first click
        // on Cancel closes.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* to = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            to != BtnOk && to != BtnCancel)
            TxtStudyGroup_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

// The same dialog object may be shown more than once, so the result flag, the listed study and
// LoadDone are reset on each load. LoadDone stays false while the tree is rooted and pointed, so
// those selection changes do not refill the list.
void frmStudySaveAs::Form_Load() {
    saved_ = false;
    LoadDone = false;
    ListedStudy = {};
    TxtNewStudyName->setText(modMain::CurrentStudyName);
    OpeningFolder = StudySaveAs::RootTest();
    QCoreApplication::processEvents();
    treStudyPath->SetRootFolder(modMain::StudyGroupRootPath);
    treStudyPath->SetSelectedFolder(modMain::CurrentStudyGroupPath);
    LoadDone = true;
    QString selected = TrimBlanks(treStudyPath->SelectedFolder());
    // If the tree reports no selection, the folder from RootTest is used instead.
    if (selected.isEmpty()) selected = modMain::CurrentStudyGroupPath;
    BrowsedFolder = FilePaths::WithSlash(selected);
    TxtStudyGroup->setText(StudySaveAs::GroupBoxText(BrowsedFolder));
    ChkBoxShowDetails->setChecked(true);
    FrStudyDetails->setVisible(true);
    StudySaveAs::SetUpGrid(Grid());
    FillStudyGrid();
    ArrangeControls();
}

// After a refill, the details show the first row's study when details are on. An empty grid
// returns early inside ShowStudyDetails.
void frmStudySaveAs::FillStudyGrid() {
    StudySaveAs::FillStudyGrid(Grid(), BrowsedFolder);
    FillStudyDetails();
    if (ChkBoxShowDetails->isChecked()) ShowStudyDetails(ListTexts::NameInListCell(Grid().Text(1, 1)));
}

// The frame caption follows the box text, so a folder outside the root shows no group name.
void frmStudySaveAs::FillStudyDetails() {
    FrStudyList->setTitle(QStringLiteral("Existing Studies in Study Group: ") +
                          TxtStudyGroup->text());
}

// Both detail views are cleared first, so a study that fails to read leaves them blank rather than
// showing the previous one. Run titles use the same 1-based count rule as SaveStudyAs.
void frmStudySaveAs::ShowStudyDetails(const QString& name) {
    ListBoxRunTitles->clear();
    LblStudyNotes->clear();
    if (Grid().MaxRows() == 0 || name.isEmpty()) return;
    ListedStudy = StudySaveAs::ReadSummary(BrowsedFolder, name);
    if (!ListedStudy.ok) return;
    LblStudyNotes->setText(RecordText::ShownNotes(ListedStudy.header.StudyNotes));
    const int count = std::min<int>(ListedStudy.header.NumRuns,
                                    static_cast<int>(ListedStudy.runNames.size()) - 1);
    for (int i = 1; i <= count; ++i)
        ListBoxRunTitles->insertItem(
            i - 1, QStringLiteral(" ") + RecordText::Shown(ListedStudy.runNames[i]));
}

void frmStudySaveAs::vaSelStudy_Click(int /*col*/, int /*row*/) {
    if (!ChkBoxShowDetails->isChecked()) return;
    const int row = Grid().FirstSelectedRow();
    if (row > 0) ShowStudyDetails(ListTexts::NameInListCell(Grid().Text(1, row)));
}

// The cell text goes into the box with its leading blank, which SaveStudyAs trims away.
void frmStudySaveAs::vaSelStudy_DblClick(int /*col*/, int /*row*/) {
    const int row = Grid().FirstSelectedRow();
    if (row < 1) return;
    // "Ok" trims the box: a study whose name begins or ends with a blank
    // would be saved under the name of another file, not over this one.
    const QString cell = Grid().Text(1, row);
    const QString name = ListTexts::NameInListCell(cell);
    if (const FilePaths::NameCheck check = FilePaths::CheckStoredName(name, 0);
        check.problem == FilePaths::NameProblem::EdgeBlank) {
        Prompts::MsgBox(FilePaths::NameCheckText(check, name), Prompts::Buttons::OK,
                        Prompts::Icon::Exclamation);
        return;
    }
    TxtNewStudyName->setText(cell);
}

void frmStudySaveAs::ChkBoxShowDetails_Click() {
    if (ChkBoxShowDetails->isChecked()) {
        FrStudyDetails->setVisible(true);
        const int row = Grid().FirstSelectedRow();
        if (row > 0) ShowStudyDetails(ListTexts::NameInListCell(Grid().Text(1, row)));
    } else {
        FrStudyDetails->setVisible(false);
    }
}

// Enter only moves focus to "Ok"; it does not save.
void frmStudySaveAs::TxtNewStudyName_KeyPress(int keyAscii) {
    if (keyAscii == 13) BtnOk->setFocus();
}

void frmStudySaveAs::TxtNewStudyName_DblClick() { BtnOk_Click(); }

// Created and Unchanged both mean the browsed folder now matches the box. Exists, Refused and
// Failed mean it does not.
bool frmStudySaveAs::CommitStudyGroup() {
    const StudySaveAs::GroupResult r =
        StudySaveAs::CreateStudyGroup(TxtStudyGroup->text(), BrowsedFolder);
    if (r == StudySaveAs::GroupResult::Created) {
        // Pointing the tree is not a user's choice: the list still shows the
        // studies of the folder chosen before.
        QCoreApplication::processEvents();
        treStudyPath->Refresh();
        treStudyPath->SetSelectedFolder(BrowsedFolder);
        treStudyPath->Refresh();
        QCoreApplication::processEvents();
    }
    return r == StudySaveAs::GroupResult::Created || r == StudySaveAs::GroupResult::Unchanged;
}

void frmStudySaveAs::TxtStudyGroup_KeyPress(int keyAscii) {
    if (keyAscii == 13) CommitStudyGroup();
}

void frmStudySaveAs::TxtStudyGroup_LostFocus() {
    // An empty box means the root. That case is not checked on focus loss.
    if (!TxtStudyGroup->text().isEmpty()) CommitStudyGroup();
}

void frmStudySaveAs::treStudyPath_SelectionChange(const QString& folder, bool byUser) {
    // Programmatic tree changes are ignored. These include the one made in CommitStudyGroup and
    // those made during Form_Load.
    if (!LoadDone || !byUser) return;
    QCoreApplication::processEvents();
    BrowsedFolder = FilePaths::WithSlash(folder);
    TxtStudyGroup->setText(StudySaveAs::GroupBoxText(BrowsedFolder));
    FillStudyGrid();
}

void frmStudySaveAs::BtnOk_Click() {
    // A group typed into the box counts only once it is made; a name that
    // was refused, or a group that exists already, stops the save here.
    if (!TxtStudyGroup->text().isEmpty() && !CommitStudyGroup()) return;
    if (!StudySaveAs::SaveStudyAs(BrowsedFolder, TxtNewStudyName->text(), OpeningFolder))
        return;  // told; the dialog stays for another choice
    saved_ = true;
    // The main window is updated only when it has installed the callback. saved_ is set either
    // way, so Saved() still reports the save.
    if (StudySaveAs::ShowInMainWindow) {
        QString group = modMain::CurrentStudyGroupPath;
        StudySaveAs::ShowInMainWindow(modMain::CurrentStudyName,
                                      QStringLiteral(" Study Group: ") +
                                          modMain::GetStudyGroupName(group));
    }
    accept();
}

void frmStudySaveAs::BtnCancel_Click() { reject(); }

void frmStudySaveAs::cmdHelp_Click() { modMain::ShowHelp(StudySaveAs::kHelpContext); }

// Sizes are in twips and converted with TwipsToPixels. Screens 800 to 1023 pixels wide get the
// compact 8424 by 5292 layout. Any other width gets 10500 by 6600, with the tree 10500/2 - 500 =
// 4750 twips wide.
void frmStudySaveAs::ArrangeControls() {
    constexpr auto& px = Drawing::TwipsToPixels;
    const int screen = modMain::ScreenWidthPixels;
    int width, height, treeWidth, okLeft;
    if (screen >= 800 && screen <= 1023) {
        width = 8424;
        height = 5292;
        treeWidth = 3360;
        okLeft = 3600;
    } else {
        width = 10500;
        height = 6600;
        treeWidth = width / 2 - 500;
        okLeft = 4150;
    }
    const int left = 120, frameHeight = 600;
    const int nameTop = 120, groupTop = nameTop + frameHeight + 60;
    const int treeTop = groupTop + frameHeight + 60;
    const int treeBottom = height - 1044;
    resize(px(width), px(height));
    FrStudyName->setGeometry(px(left), px(nameTop), px(treeWidth), px(frameHeight));
    TxtNewStudyName->setGeometry(px(120), px(240), px(treeWidth - 240), px(300));
    FrStudyGroupPath->setGeometry(px(left), px(groupTop), px(treeWidth), px(frameHeight));
    TxtStudyGroup->setGeometry(px(120), px(240), px(treeWidth - 240), px(300));
    treStudyPath->setGeometry(px(left), px(treeTop), px(treeWidth), px(treeBottom - treeTop));

    // Large layout example: the right column starts at 120 + 4750 + 228 = 5098 and is 10500 - 5098
    // - 120 = 5282 wide. The tree bottom is 6600 - 1044 = 5556, so the list frame is (5556 -
    // 120)/2 = 2718 tall.
    const int rightLeft = left + treeWidth + 228;
    const int rightWidth = width - rightLeft - 120;
    const int listHeight = (treeBottom - nameTop) / 2;
    FrStudyList->setGeometry(px(rightLeft), px(nameTop), px(rightWidth), px(listHeight));
    vaSelStudy->setGeometry(px(120), px(240), px(rightWidth - 240), px(listHeight - 360));
    // Continuing the example, the details frame starts at 2898 and is 2658 tall. Notes take 2658/3
    // = 886, run titles start at 720 + 886 = 1606, and the list is max(300, 932) = 932 twips tall.
    // Children are placed relative to their group boxes.
    const int detailsTop = nameTop + listHeight + 60;
    const int detailsHeight = treeBottom - detailsTop;
    FrStudyDetails->setGeometry(px(rightLeft), px(detailsTop), px(rightWidth), px(detailsHeight));
    const int inner = rightWidth - 240;
    LblNotesTitle->setGeometry(px(120), px(240), px(inner), px(240));
    LblStudyNotes->setGeometry(px(120), px(480), px(inner), px(detailsHeight / 3));
    LblRunTitles->setGeometry(px(120), px(480 + detailsHeight / 3), px(inner), px(240));
    const int runsTop = 720 + detailsHeight / 3;
    ListBoxRunTitles->setGeometry(px(120), px(runsTop), px(inner),
                                  px(std::max(300, detailsHeight - runsTop - 120)));

    // Buttons sit 840 twips above the bottom, each 1095 wide with 120 between. Cancel starts 1215
    // after Ok and Help 2430 after Ok. The checkbox is right-aligned to the right column.
    const int buttonTop = height - 840, buttonWidth = 1095, buttonHeight = 375;
    BtnOk->setGeometry(px(okLeft), px(buttonTop), px(buttonWidth), px(buttonHeight));
    BtnCancel->setGeometry(px(okLeft + buttonWidth + 120), px(buttonTop), px(buttonWidth),
                           px(buttonHeight));
    cmdHelp->setGeometry(px(okLeft + 2 * (buttonWidth + 120)), px(buttonTop), px(buttonWidth),
                         px(buttonHeight));
    const int checkWidth = 1700;
    ChkBoxShowDetails->setGeometry(px(rightLeft + rightWidth - checkWidth), px(buttonTop),
                                   px(checkWidth), px(buttonHeight));
}
