/*
 * Runs the modal screen that files uploaded runs. Run files in the temp runs folder are listed in
 * a grid, renamed from a base name, dir and run number template, deleted, and moved into a
 * study-group folder picked in a folder tree or typed as a new name. Form_Load resets the
 * template, points the tree at the study-group root, extracts runs from the chosen counter data
 * file unless only temp runs are wanted, then fills the list. The Rename, Delete and Move handlers
 * then share the grid's selection and the Renaming state through Filing; Renaming.mode decides
 * whether the rename button renames or undoes. The caller reads modMain::UploadDone, true only
 * after OK; Cancel, Escape and any other close leave it false.
 */
#include "intake/frmUploadData.h"

#include "intake/ZkdExtract.h"
#include "intake/frmUploadRunList.h"
#include "platform/FilePaths.h"
#include "platform/FolderTree.h"
#include "platform/Grid.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/RecordText.h"
#include "platform/Twips.h"
#include "workspace/ModMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Short alias for the twips-to-pixels rectangle conversion, used for every child geometry in
// ArrangeControls.
constexpr auto& TwRect = Drawing::TwipsRectToPixels;

// The window's frame around its client area, in twips: what the designed
// sizes count beyond the client area.
constexpr int kBorderWidth = 120;
constexpr int kBorderHeight = 476;

// ShowRenameState switches the rename button between these two captions by Renaming.mode.
const QString kRenameCaption = QStringLiteral(" Rename ");
const QString kUndoCaption = QStringLiteral("  Undo  ");

// Nine column widths for the run grid, applied when the window is built and again on each load
// before the list is filled.
const std::vector<double> kRunWidths = {16, 6, 6, 12, 6, 6, 12, 8, 20};

}  // namespace

frmUploadData::frmUploadData(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("Process Runs in Temp Folder"));
    QFont arial(QStringLiteral("Arial"));

    frQuickDirections = new QGroupBox(QStringLiteral("Quick Directions"), this);
    txtQuickDirections = new QPlainTextEdit(frQuickDirections);
    txtQuickDirections->setReadOnly(true);
    txtQuickDirections->setFont(arial);
    txtQuickDirections->setPlainText(QStringLiteral(
        "1- Enter Base Name in Template\n2- Select runs then click Rename\n3- Select Study Group "
        "or Enter new \nname\n4- Click Move Runs"));

    frTemplate = new QGroupBox(QStringLiteral("1) Run NameTemplate"), this);
    lblBaseName = new QLabel(QStringLiteral("Base Name"), frTemplate);
    txtTemplateBaseName = new QLineEdit(frTemplate);
    txtTemplateBaseName->setMaxLength(20);
    lblDir = new QLabel(QStringLiteral("Dir"), frTemplate);
    txtTemplateDir = new QLineEdit(frTemplate);
    txtTemplateDir->setAlignment(Qt::AlignCenter);
    lblRunNumber = new QLabel(QStringLiteral("Run #"), frTemplate);
    txtTemplateRunNumber = new QLineEdit(frTemplate);
    txtTemplateRunNumber->setAlignment(Qt::AlignCenter);
    BtnEditTemplate = new QPushButton(QStringLiteral("Edit"), frTemplate);
    // The template makes run names, which the run files and the studies
    // store: what they cannot hold is refused as it is typed.
    RecordText::RefuseUnstorable(txtTemplateBaseName);
    RecordText::RefuseUnstorable(txtTemplateDir);

    frRunList = new QGroupBox(QStringLiteral("2) List of Runs in Uploaded Data"), this);
    vaSelRuns = new GridView(frRunList);
    btnRename = new QPushButton(kRenameCaption, frRunList);
    btnRename->setToolTip(QStringLiteral("Rename selected file(s)"));
    BtnDelete = new QPushButton(QStringLiteral("Delete"), frRunList);

    frStudyGroups = new QGroupBox(QStringLiteral("3) List of Study Groups"), this);
    treSDFPath = new FolderTree(frStudyGroups);
    frCurrentStudyGroup = new QGroupBox(QStringLiteral("Current Study Group"), frStudyGroups);
    TxtStudyGroup = new QLineEdit(frCurrentStudyGroup);
    RecordText::RefuseUnstorable(TxtStudyGroup);  // the settings keep the study's group
    btnStudyGroupDetails = new QPushButton(QStringLiteral("Details"), frStudyGroups);
    btnStudyGroupDetails->setFont(arial);

    btnMoveRuns = new QPushButton(QStringLiteral("(4)\nMove\nRuns"), this);
    btnMoveRuns->setFont(arial);
    BtnUploadOk = new QPushButton(QStringLiteral("Ok"), this);
    btnUploadCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnUploadCancel->setToolTip(QStringLiteral(
        "Cancel any changes made to this screen and return to the Summary Screen."));
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    // With autoDefault off on every button and none made default, Enter in a text box presses no
    // button.
    for (QPushButton* b : {BtnEditTemplate, btnRename, BtnDelete, btnStudyGroupDetails,
                           btnMoveRuns, BtnUploadOk, btnUploadCancel, cmdHelp})
        b->setAutoDefault(false);

    connect(BtnEditTemplate, &QPushButton::clicked, this, [this] { BtnEditTemplate_Click(); });
    connect(btnRename, &QPushButton::clicked, this, [this] { btnRename_Click(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDelete_Click(); });
    connect(btnMoveRuns, &QPushButton::clicked, this, [this] { btnMoveRuns_Click(); });
    connect(btnStudyGroupDetails, &QPushButton::clicked, this,
            [this] { btnStudyGroupDetails_Click(); });
    connect(TxtStudyGroup, &QLineEdit::editingFinished, this, [this] { TxtStudyGroup_LostFocus(); });
    connect(treSDFPath, &FolderTree::SelectionChange, this,
            [this](const QString& f, bool byUser) { treSDFPath_SelectionChange(f, byUser); });
    connect(BtnUploadOk, &QPushButton::clicked, this, [this] { BtnUploadOk_Click(); });
    connect(btnUploadCancel, &QPushButton::clicked, this, [this] { btnUploadCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });

    Filing::SetUpRunGrid(Runs(), kRunWidths);
}

GridModel& frmUploadData::Runs() { return vaSelRuns->Model(); }

void frmUploadData::Form_Load() {
    // Both result flags start false on each opening; okPressed_ tells Form_Unload whether OK was
    // the way out.
    okPressed_ = false;
    modMain::UploadDone = false;
    ArrangeControls();

    // The template starts afresh.
    txtTemplateBaseName->setText(QString());
    txtTemplateDir->setText(QStringLiteral("NB"));
    txtTemplateRunNumber->setText(QStringLiteral("001"));

    // The tree starts at the open study's group when that lies under the
    // study-group root, else at the root. The open study keeps its folder
    // unless the screen is confirmed.
    const QString start = StartingGroup();

    // TreeReady is false while the root is set, so treSDFPath_SelectionChange ignores any
    // selection the tree reports during that setup; pending events are let run before and after
    // the start folder is selected.
    TreeReady = false;
    treSDFPath->SetRootFolder(modMain::StudyGroupRootPath);
    TreeReady = true;
    QCoreApplication::processEvents();
    treSDFPath->SetSelectedFolder(start);
    QCoreApplication::processEvents();

    // The group path is read back from the tree's actual selection, not taken from start, and gets
    // a trailing slash before the text box shows its group name.
    SelectedGroupPath = FilePaths::WithSlash(treSDFPath->SelectedFolder());
    QString path = SelectedGroupPath;
    TxtStudyGroup->setText(modMain::GetStudyGroupName(path));

    Renaming.Reset();
    ShowRenameState();
    btnStudyGroupDetails->setText(QStringLiteral("Details"));
    btnMoveRuns->setText(QStringLiteral("(4)\nMove\nRuns"));

    // The chosen counter data file first becomes run files (the extraction
    // tells the user itself what went wrong).
    if (!modMain::TempRunsOnly) ZkdExtract::ExtractZKDRuns();

    // The grid is set up again and switched to multi-row selection before filling, since Rename,
    // Delete and Move all act on the selected rows.
    Filing::SetUpRunGrid(Runs(), kRunWidths);
    Runs().SetMode(Grid::Mode::Multi);
    FillRunList();
    // Each opening shows the run names: the list scrolled where the last
    // opening left it would start at the notes.
    vaSelRuns->horizontalScrollBar()->setValue(0);
    vaSelRuns->verticalScrollBar()->setValue(0);
}

void frmUploadData::Form_Unload() {
    // Every close but OK counts as Cancel.
    if (!okPressed_) modMain::UploadDone = false;
}

void frmUploadData::FillRunList() {
    GridModel& g = Runs();
    // Redraw stays off while rows are filled, sorted on columns 1, 2 and 3 and banded, so the
    // banding follows the sorted order and the grid repaints once.
    g.SetRedraw(false);
    const QString listedOnce = Filing::FillRunList(g, modMain::TempRunsPath);
    g.Sort(1, 2, 3);
    Filing::BandRows(g);
    g.SetRedraw(true);
    modMain::TellRunsListedOnce(listedOnce);
}

void frmUploadData::ShowRenameState() {
    btnRename->setText(Renaming.mode == Filing::RenameMode::Rename ? kRenameCaption
                                                                    : kUndoCaption);
}

void frmUploadData::BtnEditTemplate_Click() {
    Prompts::MsgBox(QStringLiteral("This function is not implemented yet."), Prompts::Buttons::OK);
}

void frmUploadData::btnRename_Click() {
    // In Rename mode the template fields are read afresh on every click.
    Filing::Result r;
    if (Renaming.mode == Filing::RenameMode::Rename) {
        const Filing::Template t =
            Filing::ReadTemplate(txtTemplateBaseName->text(), txtTemplateDir->text(),
                                 txtTemplateRunNumber->text());
        r = Filing::Rename(Runs(), modMain::TempRunsPath, t, Renaming);
        // Template problems return early with focus on the base name, leaving the caption as it
        // was.
        if (r.outcome == Filing::Outcome::NoBaseName) {
            Prompts::MsgBox(QStringLiteral("You must enter a Base Name for the new run names."),
                            Prompts::Buttons::OK);
            txtTemplateBaseName->setFocus();
            return;
        }
        if (r.outcome == Filing::Outcome::BadName) {
            Prompts::MsgBox(Filing::ResultText(r), Prompts::Buttons::OK, Prompts::Icon::Exclamation);
            txtTemplateBaseName->setFocus();
            return;
        }
    } else {
        r = Filing::Undo(Runs(), modMain::TempRunsPath, Renaming);
    }
    // NoSelection from either a rename or an undo only beeps; any other outcome refreshes the
    // caption from Renaming and shows Filing's text when there is any.
    if (r.outcome == Filing::Outcome::NoSelection) {
        Prompts::Beep();
        return;
    }
    ShowRenameState();
    if (const QString text = Filing::ResultText(r); !text.isEmpty())
        Prompts::MsgBox(text, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

void frmUploadData::BtnDelete_Click() {
    // No selection only beeps; otherwise any text Filing gives is shown. The caption is not
    // refreshed here.
    const Filing::Result r = Filing::Delete(Runs(), modMain::TempRunsPath, Renaming);
    if (r.outcome == Filing::Outcome::NoSelection) {
        Prompts::Beep();
        return;
    }
    if (const QString text = Filing::ResultText(r); !text.isEmpty())
        Prompts::MsgBox(text, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
}

void frmUploadData::btnMoveRuns_Click() {
    // Every check runs and shows its own message before refusing, so one click can show up to
    // three messages. A move needs selected runs, Renaming already in Undo mode, that is a rename
    // done, and an existing group folder.
    bool refused = false;
    if (Runs().SelectedCount() == 0) {
        Prompts::MsgBox(QStringLiteral("You must select some runs before you click Move."),
                        Prompts::Buttons::OK);
        refused = true;
    } else if (Renaming.mode == Filing::RenameMode::Rename) {
        Prompts::MsgBox(QStringLiteral("You must rename the runs before you click Move."),
                        Prompts::Buttons::OK);
        refused = true;
    }
    // An empty box names no group: runs are never filed into the root itself.
    const FilePaths::SubFolderResult group =
        Filing::StudyGroupFolder(modMain::StudyGroupRootPath, TxtStudyGroup->text());
    if (!group || !modMain::DirExists(group.folder)) {
        Prompts::MsgBox(
            QStringLiteral("Check the Current Study Group selected. There seems to be a problem."),
            Prompts::Buttons::OK);
        refused = true;
    }
    if (refused) return;

    // Each clashing run gets its own message, then any summary text; Renaming is handed to Move,
    // so the caption is refreshed afterwards.
    const Filing::Result r = Filing::Move(Runs(), modMain::TempRunsPath, group.folder, Renaming);
    for (const QString& cell : r.clashes)
        Prompts::MsgBox(QStringLiteral("Run ") + cell +
                            QStringLiteral(" exists in the selected Study Group."),
                        Prompts::Buttons::OK);
    if (const QString text = Filing::ResultText(r); !text.isEmpty())
        Prompts::MsgBox(text, Prompts::Buttons::OK, Prompts::Icon::Exclamation);
    ShowRenameState();
}

void frmUploadData::btnStudyGroupDetails_Click() {
    // Opens the run-list window modally; this screen waits until it closes.
    WindowRegistry::ShowModal<frmUploadRunList>();
}

void frmUploadData::TxtStudyGroup_LostFocus() {
    // Runs on editingFinished. A blank or unchanged name does nothing, a name the root cannot take
    // is reported, and only a new name gets its folder made and selected in the tree.
    const QString typed = TxtStudyGroup->text();
    if (RecordCodec::TrimBlanks(typed).isEmpty()) return;  // the root itself: nothing to make
    const FilePaths::SubFolderResult group =
        Filing::StudyGroupFolder(modMain::StudyGroupRootPath, typed);
    if (!group) {
        Prompts::MsgBox(FilePaths::SubFolderText(group, modMain::StudyGroupRootPath,
                                                 RecordCodec::TrimBlanks(typed)),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation);
        return;
    }
    const QString path = group.folder;
    // Names compare as the file system does: "north" beside "North" is
    // another folder here.
    if (path == SelectedGroupPath) return;
    if (modMain::DirExists(path)) return;  // an existing group is left as it is
    // A folder that cannot be made is refused later by Move.
    if (!QDir().mkpath(path)) return;
    // No pending events are let run here: this runs while focus moves to
    // the button that was pressed, and running the press's own release now
    // would lose that click.
    SelectedGroupPath = path;
    // The tree is refreshed so the new folder is listed before it is selected.
    treSDFPath->Refresh();
    treSDFPath->SetSelectedFolder(path);
}

void frmUploadData::treSDFPath_SelectionChange(const QString& folder, bool byUser) {
    // Changes made during root setup, and those not made by the user, leave the text box and
    // SelectedGroupPath alone.
    if (!TreeReady || !byUser) return;
    QCoreApplication::processEvents();
    SelectedGroupPath = FilePaths::WithSlash(folder);
    QString path = SelectedGroupPath;
    TxtStudyGroup->setText(modMain::GetStudyGroupName(path));
}

QString frmUploadData::StartingGroup() {
    // Example: with the root /groups/ and the open study in /groups/north/, the answer is
    // /groups/north/; an open study anywhere else gives the root.
    return FilePaths::IsUnder(modMain::StudyGroupRootPath, modMain::CurrentStudyGroupPath)
               ? modMain::CurrentStudyGroupPath
               : modMain::StudyGroupRootPath;
}

void frmUploadData::BtnUploadOk_Click() {
    okPressed_ = true;
    modMain::UploadDone = true;
    // The current group becomes StartingGroup()'s answer, worked out again now from the root and
    // the open study's path, and the study name becomes blank.
    modMain::CurrentStudyGroupPath = StartingGroup();
    modMain::CurrentStudyName = QStringLiteral("blank");
    accept();
}

void frmUploadData::btnUploadCancel_Click() {
    // Cancel clears the flag itself and calls the base reject, not the override below.
    modMain::UploadDone = false;
    QDialog::reject();
}

void frmUploadData::reject() {
    // Escape and the window's close button reach here through QDialog, so they too leave
    // UploadDone false.
    modMain::UploadDone = false;
    QDialog::reject();
}

void frmUploadData::cmdHelp_Click() { modMain::ShowHelp(53); }

void frmUploadData::ArrangeControls() {
    const int px = modMain::ScreenWidthPixels;
    // Default sizes add the frame to the designed client area: 8508 by 6392 twips, each list 3972
    // wide, OK at 2760.
    int formW = 8388 + kBorderWidth, formH = 5916 + kBorderHeight;
    int listW = 3972, okLeft = 2760;
    // Screens under 800 pixels wide or over 1023 get the larger layout: 11000 by 7500, each list
    // 11000 / 2 - 270 = 5230 wide, OK at 4100.
    if (px < 800 || px > 1023) {
        formW = 11000;
        formH = 7500;
        listW = formW / 2 - 120 - 150;
        okLeft = 4100;
    }
    // Designed positions.
    const int listL = 120, listT = 1200;
    const int gridL = 120, gridT = 240;
    const int treeL = 120, treeT = 240;

    // The sizes below derive from the form height and list width; by default listH = 6392 - 1200 -
    // 1100 = 4092, gridH = 4092 - 720 = 3372, gridW = 3972 - 240 = 3732.
    const int listH = formH - listT - 1100;
    const int gridH = listH - gridT - 480;
    const int gridW = listW - gridL - 120;
    // Rename and Delete sit 108 twips below the grid, at 3720 by default; Delete's right edge
    // lines up with the grid's.
    const int renameT = gridT + gridH + 108;
    const int deleteL = gridL + gridW - 972;
    const int groupH = listH;
    // The study-group frame starts 228 right of the run list, at 4320 by default, and is 720
    // narrower; its tree leaves 1212 below it for the current-group box and the Details button,
    // which shares Rename's top.
    const int groupL = listL + listW + 228;
    const int groupW = listW - 720;
    const int treeH = groupH - treeT - 1212;
    const int treeW = groupW - treeL - 120;
    const int curT = treeT + treeH + 120;
    const int curW = treeW;
    const int boxW = curW - 120 - 120;
    const int detailsL = 120 + curW - 852;
    const int moveH = groupH;
    const int moveL = groupL + groupW + 120;
    // OK, Cancel and Help share one row 228 below the lists, at 5520 by default; Cancel sits 950
    // clear of OK, and Help's right edge lines up with Move Runs' right edge.
    const int okT = listT + listH + 228;
    const int cancelL = okLeft + 972 + 950;
    const int helpL = moveL + 615 - 732;

    // The fixed size drops the frame again, giving 8388 by 5916 twips of client area by default
    // and 10880 by 7024 in the larger layout.
    setFixedSize(Drawing::TwipsToPixels(formW - kBorderWidth), Drawing::TwipsToPixels(formH - kBorderHeight));
    // The template and quick-directions frames keep their designed sizes in both layouts; only the
    // second moves, following groupL.
    frTemplate->setGeometry(TwRect(120, 0, 3972, 1092));
    lblBaseName->setGeometry(TwRect(120, 240, 1692, 240));
    txtTemplateBaseName->setGeometry(TwRect(120, 480, 1692, 288));
    lblDir->setGeometry(TwRect(1920, 240, 492, 240));
    txtTemplateDir->setGeometry(TwRect(1920, 480, 492, 288));
    lblRunNumber->setGeometry(TwRect(2520, 240, 492, 240));
    txtTemplateRunNumber->setGeometry(TwRect(2520, 480, 492, 288));
    BtnEditTemplate->setGeometry(TwRect(3120, 480, 732, 252));
    frQuickDirections->setGeometry(TwRect(groupL, 0, 3972, 1092));
    txtQuickDirections->setGeometry(TwRect(120, 240, 3732, 732));

    frRunList->setGeometry(TwRect(listL, listT, listW, listH));
    vaSelRuns->setGeometry(TwRect(gridL, gridT, gridW, gridH));
    btnRename->setGeometry(TwRect(gridL, renameT, 972, 252));
    BtnDelete->setGeometry(TwRect(deleteL, renameT, 972, 252));

    frStudyGroups->setGeometry(TwRect(groupL, listT, groupW, groupH));
    treSDFPath->setGeometry(TwRect(treeL, treeT, treeW, treeH));
    frCurrentStudyGroup->setGeometry(TwRect(120, curT, curW, 612));
    TxtStudyGroup->setGeometry(TwRect(120, 240, boxW, 288));
    btnStudyGroupDetails->setGeometry(TwRect(detailsL, renameT, 852, 252));

    // Move Runs starts 120 below the lists' top and is as tall as they are.
    btnMoveRuns->setGeometry(TwRect(moveL, 1320, 615, moveH));
    BtnUploadOk->setGeometry(TwRect(okLeft, okT, 972, 252));
    btnUploadCancel->setGeometry(TwRect(cancelL, okT, 972, 252));
    cmdHelp->setGeometry(TwRect(helpL, okT, 732, 252));
}
