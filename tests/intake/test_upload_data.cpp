// The filing screen driven headless through its buttons and boxes: opening
// with and without a counter file, rename and undo, new study groups, Move
// and its refusals, Details, OK and Cancel.

#include "intake/Filing.h"
#include "intake/frmUploadData.h"
#include "intake/frmUploadRunList.h"
#include "platform/FilePaths.h"
#include "platform/FolderTree.h"
#include "platform/Grid.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/WindowRegistry.h"
#include "tests/common/GridClicks.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

using WindowRegistry::ScriptedWindows;

namespace {

void WriteRun(const QString& folder, const QString& name, std::int32_t length = 100) {
    modMain::CurRun = modMain::EmptyRun;
    modMain::CurRun.Length = length;
    modMain::CurRun.SampleCount = 0;
    ASSERT_TRUE(modMain::WriteRunFile(folder, name));
}

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool RunExists(const QString& folder, const QString& name) {
    return QFileInfo(folder + name + ".rd2").isFile();
}

const QString kNoSelection = "You must select some runs before you click Move.";
const QString kNoRename = "You must rename the runs before you click Move.";
const QString kBadGroup = "Check the Current Study Group selected. There seems to be a problem.";

class UploadDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        modMain::ResetState();
        modMain::TempRunsPath = tmp.path() + "Temp/";
        modMain::StudyGroupRootPath = tmp.path() + "Study Groups/";
        QDir().mkpath(modMain::TempRunsPath);
        QDir().mkpath(modMain::StudyGroupRootPath + "North/Sub");
        modMain::TempRunsOnly = true;
        modMain::ScreenWidthPixels = 1024;
    }
    void TearDown() override {
        WindowRegistry::DestroyAll();
        modMain::ResetState();
    }

    // Opens the screen and runs `body` in it; returns the dialog result.
    int Open(std::function<void(frmUploadData&)> body) {
        windows.On<frmUploadData>(std::move(body));
        return WindowRegistry::ShowModal<frmUploadData>();
    }
    static QStringList Names(frmUploadData& w) {
        QStringList out;
        for (int r = 1; r <= w.Runs().MaxRows(); ++r) out << w.Runs().Text(1, r);
        return out;
    }
    static void SelectAll(frmUploadData& w) {
        for (int r = 1; r <= w.Runs().MaxRows(); ++r) w.Runs().SelectRow(r);
    }
    static void TypeGroup(frmUploadData& w, const QString& text) {
        w.TxtStudyGroup->setText(text);
        w.TxtStudyGroup_LostFocus();
    }

    TestSupport::TempFolder tmp;
    Prompts::ScriptedPrompts prompts;
    ScriptedWindows windows;
};

}  // namespace

TEST_F(UploadDataTest, CounterFileExtractedListedInBandsAndFiled) {
    modMain::TempRunsOnly = false;
    modMain::FieldDataPath = tmp.path() + "Field/";
    modMain::ZKDFileName = "DUMP";
    QDir().mkpath(modMain::FieldDataPath);
    ASSERT_TRUE(TestSupport::WriteAll(modMain::FieldDataPath + "DUMP.zkd",
                                      TestSupport::ReadAll(TestSupport::DataFolder() + "zkd/normal.zkd")));
    modMain::CurrentStudyName = "Old study";

    const int result = Open([&](frmUploadData& w) {
        EXPECT_EQ(w.windowTitle(), "Process Runs in Temp Folder");
        EXPECT_EQ(w.txtTemplateBaseName->text(), "");
        EXPECT_EQ(w.txtTemplateDir->text(), "NB");
        EXPECT_EQ(w.txtTemplateRunNumber->text(), "001");
        EXPECT_EQ(w.btnRename->text(), " Rename ");
        ASSERT_EQ(Names(w), (QStringList{" S001R001-MAIN    -1", " S001R002-MAIN    -1",
                                         " S002R001-ELM     -1"}));
        GridModel& g = w.Runs();
        EXPECT_EQ(g.BackColour(-1, 1), g.BackColour(-1, 2));
        EXPECT_NE(g.BackColour(-1, 2), g.BackColour(-1, 3));
        EXPECT_EQ(g.Text(4, 1), "Primary");
        EXPECT_EQ(g.Text(8, 1), "Before");

        // Rename the first study's runs, make a group for them and move them.
        w.txtTemplateBaseName->setText("Main");
        g.SelectRow(1);
        g.SelectRow(2);
        w.btnRename->click();
        EXPECT_EQ(w.btnRename->text(), "  Undo  ");
        EXPECT_EQ(Names(w).mid(0, 2), (QStringList{"Main-NB-001", "Main-NB-002"}));
        TypeGroup(w, "Main Street");
        EXPECT_TRUE(QFileInfo(modMain::StudyGroupRootPath + "Main Street").isDir());
        EXPECT_EQ(w.treSDFPath->SelectedFolder(), modMain::StudyGroupRootPath + "Main Street");
        EXPECT_EQ(w.SelectedGroupPath, modMain::StudyGroupRootPath + "Main Street/");
        w.btnMoveRuns->click();
        EXPECT_EQ(Names(w), QStringList{" S002R001-ELM     -1"});
        EXPECT_EQ(w.btnRename->text(), " Rename ");
        w.BtnUploadOk->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(prompts.log.empty()) << prompts.Texts().join('|').toStdString();
    EXPECT_TRUE(modMain::UploadDone);
    EXPECT_EQ(modMain::CurrentStudyName, "blank");
    const QString group = modMain::StudyGroupRootPath + "Main Street/";
    EXPECT_TRUE(RunExists(group, "Main-NB-001"));
    EXPECT_TRUE(RunExists(group, "Main-NB-002"));
    EXPECT_FALSE(RunExists(modMain::TempRunsPath, "Main-NB-001"));
    EXPECT_TRUE(RunExists(modMain::TempRunsPath, "S002R001-ELM     -1"));
}

TEST_F(UploadDataTest, MoveChecksInOrder) {
    // An empty list and an empty group box: two messages.
    Open([&](frmUploadData& w) {
        EXPECT_EQ(w.Runs().MaxRows(), 0);
        EXPECT_EQ(w.TxtStudyGroup->text(), "");
        w.btnMoveRuns->click();
    });
    EXPECT_EQ(prompts.Texts(), (QStringList{kNoSelection, kBadGroup}));
    prompts.log.clear();

    WriteRun(modMain::TempRunsPath, "R1");
    WriteRun(modMain::TempRunsPath, "R2");
    WriteRun(modMain::StudyGroupRootPath + "North/", "Main-NB-002", 55);
    Open([&](frmUploadData& w) {
        TypeGroup(w, "North");
        SelectAll(w);
        w.btnMoveRuns->click();  // not renamed yet
        EXPECT_EQ(prompts.Texts(), QStringList{kNoRename});
        EXPECT_TRUE(RunExists(modMain::TempRunsPath, "R1"));

        w.txtTemplateBaseName->setText("Main");
        w.btnRename->click();
        TypeGroup(w, "Nowhere/../..");  // refused: nothing is made
        prompts.log.clear();
        w.TxtStudyGroup->setText("North");
        w.btnMoveRuns->click();
        // Main-NB-002 is filed already: named, kept, deselected.
        EXPECT_EQ(prompts.Texts(),
                  QStringList{"Run Main-NB-002 exists in the selected Study Group."});
        EXPECT_EQ(Names(w), QStringList{"Main-NB-002"});
        EXPECT_EQ(w.Runs().SelectedCount(), 0);
        prompts.log.clear();

        w.Runs().SelectRow(1);
        w.btnMoveRuns->click();  // the last Move reset the rename state
        EXPECT_EQ(prompts.Texts(), QStringList{kNoRename});
        w.btnUploadCancel->click();
    });
    EXPECT_FALSE(modMain::UploadDone);
    EXPECT_TRUE(RunExists(modMain::StudyGroupRootPath + "North/", "Main-NB-001"));
    EXPECT_TRUE(RunExists(modMain::TempRunsPath, "Main-NB-002"));
    ASSERT_TRUE(modMain::ReadRunFile(modMain::CurRun, modMain::StudyGroupRootPath + "North/",
                                     "Main-NB-002", false));
    EXPECT_EQ(modMain::CurRun.Length, 55);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "Nowhere"));
}

namespace {

// As a person gets runs ready to move: every row clicked, a base name
// typed and Rename pressed, the group typed into its box.
void RenameAllAndChooseGroup(frmUploadData& w, const QString& base, const QString& group) {
    QApplication::setActiveWindow(&w);
    QTest::mouseClick(w.txtTemplateBaseName, Qt::LeftButton);
    QTest::keyClicks(w.txtTemplateBaseName, base);
    for (int r = 1; r <= w.Runs().MaxRows(); ++r) TestSupport::ClickRow(w.vaSelRuns, r, Qt::ControlModifier);
    ASSERT_EQ(w.Runs().SelectedCount(), w.Runs().MaxRows());
    QTest::mouseClick(w.btnRename, Qt::LeftButton);
    ASSERT_EQ(w.btnRename->text(), "  Undo  ");
    ASSERT_EQ(w.Runs().SelectedCount(), w.Runs().MaxRows());  // renamed, still selected
    w.TxtStudyGroup->clear();
    QTest::mouseClick(w.TxtStudyGroup, Qt::LeftButton);
    QTest::keyClicks(w.TxtStudyGroup, group);
}

// Records what reaches the disk while it lives, with the files of the
// temporary runs folder and of the group at each step.
struct DiskSteps {
    struct Step {
        FilePaths::DiskStep step;
        QString path;
        QStringList tempFiles, groupFiles;
    };
    std::vector<Step> steps;
    DiskSteps(const QString& temp, const QString& group) {
        FilePaths::SetDiskWatch([this, temp, group](const FilePaths::DiskEvent& e) {
            steps.push_back({e.step, e.path, FilesIn(temp), FilesIn(group)});
        });
    }
    ~DiskSteps() { FilePaths::SetDiskWatch({}); }
};

}  // namespace

// A power cut soon after a Move must not lose the run: each copy, and the
// group folder that holds its new name, is on the disk before the run's
// temporary file is removed; the temporary runs folder follows.
TEST_F(UploadDataTest, AMovedRunIsOnTheDiskBeforeItsTemporaryFileGoes) {
    WriteRun(modMain::TempRunsPath, "R1", 11);
    WriteRun(modMain::TempRunsPath, "R2", 22);
    const QString temp = modMain::TempRunsPath;
    const QString group = modMain::StudyGroupRootPath + "North/";
    const QByteArray firstBytes = TestSupport::ReadAll(temp + "R1.rd2");
    using FilePaths::DiskStep;
    std::vector<DiskSteps::Step> steps;
    Open([&](frmUploadData& w) {
        RenameAllAndChooseGroup(w, "Main", "North");
        DiskSteps watch(temp, group);
        QTest::mouseClick(w.btnMoveRuns, Qt::LeftButton);
        steps = watch.steps;
        EXPECT_EQ(w.Runs().MaxRows(), 0);
    });
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join("|").toStdString();
    EXPECT_EQ(TestSupport::ReadAll(group + "Main-NB-001.rd2"), firstBytes);
    EXPECT_EQ(TestSupport::AllEntries(group), (QStringList{"Main-NB-001.rd2", "Main-NB-002.rd2", "Sub"}));
    EXPECT_TRUE(TestSupport::AllEntries(temp).isEmpty());

    ASSERT_EQ(steps.size(), 8u);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const QString file = QStringLiteral("Main-NB-00%1.rd2").arg(run + 1);
        const DiskSteps::Step* s = &steps[static_cast<std::size_t>(run) * 4];
        // The copy's data, under its temporary name: the run is still only
        // in the temporary runs folder.
        EXPECT_EQ(s[0].step, DiskStep::FileSynced);
        EXPECT_EQ(s[0].path, group + file);
        EXPECT_TRUE(s[0].tempFiles.contains(file));
        EXPECT_FALSE(s[0].groupFiles.contains(file));
        // The group with the copy's name in it, the run still in both.
        EXPECT_EQ(s[1].step, DiskStep::FolderSynced);
        EXPECT_EQ(s[1].path, group);
        EXPECT_TRUE(s[1].groupFiles.contains(file));
        EXPECT_TRUE(s[1].tempFiles.contains(file));
        // Only then the temporary file goes, and its folder is synced.
        EXPECT_EQ(s[2].step, DiskStep::Removed);
        EXPECT_EQ(s[2].path, temp + file);
        EXPECT_FALSE(s[2].tempFiles.contains(file));
        EXPECT_EQ(s[3].step, DiskStep::FolderSynced);
        EXPECT_EQ(s[3].path, temp);
    }
}

// A Move the system refuses names the reason with the run, as Rename and
// Delete do; the run stays in the list and in the temporary runs folder,
// and the group is left without a trace of the copy.
TEST_F(UploadDataTest, AMoveTheSystemRefusesSaysWhy) {
    WriteRun(modMain::TempRunsPath, "R1");  // 8448 bytes: more than the disk has room for
    const QString group = modMain::StudyGroupRootPath + "North/";
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    Open([&](frmUploadData& w) {
        RenameAllAndChooseGroup(w, "Main", "North");
        const QByteArray before = TestSupport::ReadAll(modMain::TempRunsPath + "Main-NB-001.rd2");
        {
            TestSupport::FullDisk full(4096);
            ASSERT_TRUE(full.ok());
            QTest::mouseClick(w.btnMoveRuns, Qt::LeftButton);
        }
        EXPECT_EQ(prompts.Texts(), QStringList{"These runs could not be moved into the study group:\n"
                                               "Main-NB-001: " + reason});
        EXPECT_EQ(Names(w), QStringList{"Main-NB-001"});
        EXPECT_EQ(w.Runs().SelectedCount(), 0);
        EXPECT_EQ(TestSupport::ReadAll(modMain::TempRunsPath + "Main-NB-001.rd2"), before);
    });
    EXPECT_EQ(TestSupport::AllEntries(group), QStringList{"Sub"});
}

// Another window moves a run while this one is moving it: this window's
// copy has been made when the run leaves the temporary runs folder. The
// run is said to be no longer there (not that the copy differs), this
// window's copy goes again (the run is where the other window put it),
// its row goes, and the other runs are moved.
TEST_F(UploadDataTest, ARunMovedMeanwhileInAnotherWindowIsSaidToBeGone) {
    WriteRun(modMain::TempRunsPath, "R1", 11);
    WriteRun(modMain::TempRunsPath, "R2", 22);
    const QString temp = modMain::TempRunsPath;
    const QString north = modMain::StudyGroupRootPath + "North/";
    const QString south = modMain::StudyGroupRootPath + "South/";
    ASSERT_TRUE(QDir().mkpath(south));
    const QString file = "Main-NB-001.rd2";
    Open([&](frmUploadData& w) {
        RenameAllAndChooseGroup(w, "Main", "North");
        const QByteArray bytes = TestSupport::ReadAll(temp + file);
        bool moved = false;
        FilePaths::SetDiskWatch([&](const FilePaths::DiskEvent& e) {
            if (moved || e.step != FilePaths::DiskStep::FileSynced || e.path != north + file) return;
            moved = true;
            EXPECT_EQ(Filing::MoveFile(temp + file, south + file), Filing::MoveResult::Moved);
        });
        QTest::mouseClick(w.btnMoveRuns, Qt::LeftButton);
        FilePaths::SetDiskWatch({});
        ASSERT_TRUE(moved);
        EXPECT_EQ(prompts.Texts(),
                  QStringList{"These runs could not be moved into the study group:\n"
                              "Main-NB-001: it is no longer in the temporary runs folder (moved or "
                              "deleted meanwhile, in another window perhaps); nothing was moved"});
        EXPECT_EQ(w.Runs().MaxRows(), 0);
        EXPECT_EQ(TestSupport::ReadAll(south + file), bytes);
    });
    EXPECT_EQ(TestSupport::AllEntries(north), (QStringList{"Main-NB-002.rd2", "Sub"}));
    EXPECT_EQ(TestSupport::AllEntries(south), QStringList{file});
    EXPECT_TRUE(TestSupport::AllEntries(temp).isEmpty());
}

TEST_F(UploadDataTest, UnsafeGroupNamesAreRefused) {
    WriteRun(modMain::TempRunsPath, "R1");
    Open([&](frmUploadData& w) {
        for (const char* bad : {"../Outside", "North/../../Outside", "a:b", ".hidden"}) {
            prompts.log.clear();
            TypeGroup(w, bad);
            EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1) << bad;
        }
        w.txtTemplateBaseName->setText("Main");
        w.Runs().SelectRow(1);
        w.btnRename->click();
        prompts.log.clear();
        w.TxtStudyGroup->setText("../Outside");
        w.btnMoveRuns->click();
        EXPECT_EQ(prompts.Texts(), QStringList{kBadGroup});
    });
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "Outside"));
    EXPECT_TRUE(RunExists(modMain::TempRunsPath, "Main-NB-001"));
}

// "../Outside" typed into the group box, as a person types it, is refused
// in words about a folder, and nothing is made outside the root.
TEST_F(UploadDataTest, AGroupOutsideTheRootIsRefusedInWordsAboutAFolder) {
    Open([&](frmUploadData& w) {
        QApplication::setActiveWindow(&w);
        w.TxtStudyGroup->clear();
        QTest::mouseClick(w.TxtStudyGroup, Qt::LeftButton);
        QTest::keyClicks(w.TxtStudyGroup, "../Outside");
        QTest::keyClick(w.TxtStudyGroup, Qt::Key_Return);
    });
    ASSERT_EQ(prompts.Texts().size(), 1) << prompts.Texts().join('|').toStdString();
    EXPECT_EQ(prompts.LastText(), "The folder \"../Outside\" cannot be used: \"..\" would lead out of \"" +
                                      modMain::StudyGroupRootPath + "\".");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "Outside"));
}

// Run files copied from Windows with ".RD2" or ".Rd2" are listed as the
// program's own are, in the filing screen and in Details, renamed and moved
// by their names on disk, and never doubled by another spelling: a run of
// the name in the group, however spelt, stops its Move.
TEST_F(UploadDataTest, RunFilesWithTheExtensionInAnyCaseAreFiledByTheirNamesOnDisk) {
    const QString temp = modMain::TempRunsPath;
    const QString north = modMain::StudyGroupRootPath + "North/";
    struct Run {
        const char* file;
        std::int32_t length;
    };
    const Run runs[] = {{"a.rd2", 100}, {"B.RD2", 200}, {"c.Rd2", 300}};
    for (const Run& r : runs) {
        WriteRun(temp, "tmp", r.length);
        ASSERT_TRUE(QFile::rename(temp + "tmp.rd2", temp + r.file));
    }
    WriteRun(north, "tmp", 55);
    ASSERT_TRUE(QFile::rename(north + "tmp.rd2", north + "Main-NB-002.RD2"));

    windows.On<frmUploadRunList>([&](frmUploadRunList& l) {
        ASSERT_EQ(l.Runs().MaxRows(), 1);
        EXPECT_EQ(l.Runs().Text(1, 1), " Main-NB-002");
        EXPECT_EQ(l.Runs().Text(5, 1), "55");
        l.BtnUploadOk->click();
    });
    Open([&](frmUploadData& w) {
        GridModel& g = w.Runs();
        ASSERT_EQ(Names(w), (QStringList{" B", " a", " c"}));
        EXPECT_EQ(g.Text(5, 1), "200");
        EXPECT_EQ(g.Text(5, 2), "100");
        EXPECT_EQ(g.Text(5, 3), "300");
        w.TxtStudyGroup->setText("North");
        w.btnStudyGroupDetails->click();

        w.txtTemplateBaseName->setText("Main");
        SelectAll(w);
        w.btnRename->click();
        EXPECT_EQ(Names(w), (QStringList{"Main-NB-001", "Main-NB-002", "Main-NB-003"}));
        EXPECT_EQ(FilesIn(temp), (QStringList{"Main-NB-001.RD2", "Main-NB-002.rd2", "Main-NB-003.Rd2"}));
        SelectAll(w);
        w.btnMoveRuns->click();
        EXPECT_EQ(Names(w), QStringList{"Main-NB-002"});
    });
    EXPECT_EQ(prompts.Texts(), QStringList{"Run Main-NB-002 exists in the selected Study Group."});
    EXPECT_EQ(FilesIn(temp), QStringList{"Main-NB-002.rd2"});
    EXPECT_EQ(FilesIn(north), (QStringList{"Main-NB-001.RD2", "Main-NB-002.RD2", "Main-NB-003.Rd2"}));
    ASSERT_TRUE(modMain::ReadRunFile(modMain::CurRun, north, "Main-NB-003", false));
    EXPECT_EQ(modMain::CurRun.Length, 300);
}

// Two spellings of one run in the temporary folder: the run is listed once,
// the user is told which file opens, and Delete removes that one only.
TEST_F(UploadDataTest, TwoSpellingsOfARunAreListedOnceAndSaidSo) {
    const QString temp = modMain::TempRunsPath;
    WriteRun(temp, "p", 100);
    ASSERT_TRUE(TestSupport::WriteAll(temp + "p.RD2", "another"));
    Open([&](frmUploadData& w) {
        EXPECT_EQ(Names(w), QStringList{" p"});
        EXPECT_EQ(w.Runs().Text(5, 1), "100");
        w.Runs().SelectRow(1);
        w.BtnDelete->click();
    });
    ASSERT_EQ(prompts.Texts().size(), 1);
    EXPECT_TRUE(prompts.LastText().endsWith("\"p\" opens \"p.rd2\"; \"p.RD2\" is not used."))
        << prompts.LastText().toStdString();
    EXPECT_EQ(FilesIn(temp), QStringList{"p.RD2"});
}

TEST_F(UploadDataTest, OpensAtTheStudysGroupAndFollowsTheTree) {
    modMain::CurrentStudyGroupPath = modMain::StudyGroupRootPath + "North/";
    Open([&](frmUploadData& w) {
        EXPECT_EQ(w.TxtStudyGroup->text(), "North");
        EXPECT_EQ(w.SelectedGroupPath, modMain::StudyGroupRootPath + "North/");
        // A choice in the tree by the user.
        FolderTree& tree = *w.treSDFPath;
        const QModelIndex sub = tree.folderModel()->IndexOf(modMain::StudyGroupRootPath + "North/Sub");
        tree.selectionModel()->setCurrentIndex(sub, QItemSelectionModel::ClearAndSelect);
        EXPECT_EQ(w.TxtStudyGroup->text(), "North/Sub");
        EXPECT_EQ(w.SelectedGroupPath, modMain::StudyGroupRootPath + "North/Sub/");
        // Typing an existing group changes nothing on disk.
        TypeGroup(w, "North");
        EXPECT_EQ(w.SelectedGroupPath, modMain::StudyGroupRootPath + "North/Sub/");
    });
    EXPECT_FALSE(modMain::UploadDone);  // closed by the script: Cancel

    // A study outside the root: the tree starts at the root; the study keeps
    // its folder when the screen is cancelled, and takes the root on OK.
    modMain::CurrentStudyGroupPath = tmp.path() + "Elsewhere/";
    Open([&](frmUploadData& w) { EXPECT_EQ(w.TxtStudyGroup->text(), ""); });
    EXPECT_EQ(modMain::CurrentStudyGroupPath, tmp.path() + "Elsewhere/");
    Open([&](frmUploadData& w) { w.BtnUploadOk->click(); });
    EXPECT_EQ(modMain::CurrentStudyGroupPath, modMain::StudyGroupRootPath);
}

// A group typed into the box and filed with Move shows in the tree at once,
// current and on screen: under a root without sub-folders (a fresh
// installation), two levels deep under a group without sub-folders, and
// beside a group whose name differs only in letter case.
TEST_F(UploadDataTest, NewGroupShowsInTheTreeAtOnce) {
    modMain::StudyGroupRootPath = tmp.path() + "Fresh Root/";
    QDir().mkpath(modMain::StudyGroupRootPath);
    for (const char* r : {"R1", "R2", "R3", "R4"}) WriteRun(modMain::TempRunsPath, r);
    const QStringList groups = {"North", "North/East/Deep", "north", "South"};
    Open([&](frmUploadData& w) {
        QApplication::setActiveWindow(&w);
        FolderTree& tree = *w.treSDFPath;
        ASSERT_FALSE(tree.folderModel()->hasChildren(tree.folderModel()->index(0, 0)));
        w.txtTemplateBaseName->setText("Main");
        for (const QString& group : groups) {
            // The tree as the user sees it before typing: laid out and drawn.
            QCoreApplication::processEvents();
            ASSERT_FALSE(tree.visualRect(tree.currentIndex()).isEmpty());
            prompts.log.clear();
            w.Runs().SelectRow(1);
            QTest::mouseClick(w.btnRename, Qt::LeftButton);
            w.TxtStudyGroup->clear();
            QTest::mouseClick(w.TxtStudyGroup, Qt::LeftButton);
            QTest::keyClicks(w.TxtStudyGroup, group);
            QTest::mouseClick(w.btnMoveRuns, Qt::LeftButton);
            EXPECT_TRUE(prompts.Texts().isEmpty()) << group.toStdString() << ": "
                                                   << prompts.Texts().join("|").toStdString();

            const QString folder = modMain::StudyGroupRootPath + group;
            EXPECT_TRUE(RunExists(folder + "/", "Main-NB-001")) << group.toStdString();
            const QModelIndex idx = tree.folderModel()->IndexOf(folder);
            ASSERT_TRUE(idx.isValid()) << group.toStdString();
            EXPECT_EQ(tree.currentIndex(), idx) << group.toStdString();
            EXPECT_TRUE(tree.selectionModel()->isSelected(idx)) << group.toStdString();
            const QRect shown = tree.visualRect(idx);
            EXPECT_FALSE(shown.isEmpty()) << group.toStdString();
            EXPECT_TRUE(tree.viewport()->rect().intersects(shown)) << group.toStdString();
            EXPECT_EQ(tree.indexAt(shown.center()), idx) << group.toStdString();
            EXPECT_EQ(w.SelectedGroupPath, folder + "/");
            EXPECT_EQ(w.TxtStudyGroup->text(), group);
        }
    });
    // "north" is a group of its own beside "North".
    EXPECT_EQ(QDir(modMain::StudyGroupRootPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"North", "South", "north"}));
}

TEST_F(UploadDataTest, DeleteRenameAndUndoThroughTheButtons) {
    for (const char* n : {"C", "A", "B"}) WriteRun(modMain::TempRunsPath, n);
    Open([&](frmUploadData& w) {
        w.BtnDelete->click();
        w.btnRename->click();  // no base name
        EXPECT_EQ(prompts.Texts(),
                  (QStringList{"<beep>", "You must enter a Base Name for the new run names."}));
        w.txtTemplateBaseName->setText("Elm");
        w.btnRename->click();  // no selection
        EXPECT_EQ(prompts.Beeps(), 2);
        EXPECT_EQ(w.btnRename->text(), " Rename ");

        w.txtTemplateRunNumber->setText("099");
        SelectAll(w);
        w.btnRename->click();
        EXPECT_EQ(Names(w), (QStringList{"Elm-NB-099", "Elm-NB-100", "Elm-NB-101"}));
        EXPECT_EQ(w.txtTemplateRunNumber->text(), "099");
        w.btnRename->click();  // Undo
        EXPECT_EQ(Names(w), (QStringList{" A", " B", " C"}));
        EXPECT_EQ(w.btnRename->text(), " Rename ");

        w.Runs().ClearSelection();
        w.Runs().SelectRow(2);
        w.BtnDelete->click();  // no question asked
        EXPECT_EQ(Names(w), (QStringList{" A", " C"}));

        prompts.log.clear();
        w.BtnEditTemplate->click();
        EXPECT_EQ(prompts.Texts(), QStringList{"This function is not implemented yet."});
        w.close();
    });
    EXPECT_FALSE(RunExists(modMain::TempRunsPath, "B"));
    EXPECT_TRUE(RunExists(modMain::TempRunsPath, "A"));
    EXPECT_FALSE(modMain::UploadDone);
}

TEST_F(UploadDataTest, ClosingOtherwiseThanOkIsCancel) {
    modMain::UploadDone = true;  // left by an earlier import
    modMain::CurrentStudyName = "Kept";
    Open([&](frmUploadData& w) { w.close(); });
    EXPECT_FALSE(modMain::UploadDone);
    EXPECT_EQ(modMain::CurrentStudyName, "Kept");
    modMain::UploadDone = true;
    Open([&](frmUploadData& w) { static_cast<QDialog&>(w).reject(); });  // Escape
    EXPECT_FALSE(modMain::UploadDone);
}

TEST_F(UploadDataTest, DetailsListsTheGroupsRuns) {
    const QString sub = modMain::StudyGroupRootPath + "North/Sub/";
    WriteRun(sub, "Filed-2", 5280);
    WriteRun(sub, "Filed-1", 10);
    TestSupport::WriteAll(sub + "Broken.rd2", QByteArray(20, 'x'));
    TestSupport::WriteAll(sub + "old.rdf", "x");
    modMain::Prefs.MetricUnits = RecordCodec::kTrue;
    windows.On<frmUploadRunList>([&](frmUploadRunList& l) {
        EXPECT_EQ(l.windowTitle(), "Runs in Selected Study Group");
        EXPECT_EQ(l.frRunList->title(), "List of runs in Study Group: North/Sub");
        GridModel& g = l.Runs();
        ASSERT_EQ(g.MaxRows(), 3);
        EXPECT_EQ(g.Text(1, 1), " Broken");
        for (int c = 2; c <= 9; ++c) EXPECT_EQ(g.Text(c, 1), "") << c;  // not another run's figures
        EXPECT_EQ(g.Text(1, 3), " Filed-2");
        EXPECT_EQ(g.Text(5, 3), "5280");
        EXPECT_EQ(g.Text(4, 3), "Secondary");
        EXPECT_EQ(g.Text(8, 3), "After");
        l.BtnUploadOk->click();
    });
    windows.On<frmUploadRunList>([&](frmUploadRunList& l) {
        EXPECT_EQ(l.Runs().MaxRows(), 0);  // a name outside the root lists nothing
        l.BtnUploadOk->click();
    });
    Open([&](frmUploadData& w) {
        w.TxtStudyGroup->setText("North/Sub");
        w.btnStudyGroupDetails->click();
        w.TxtStudyGroup->setText("../Study Groups/North/Sub");
        w.btnStudyGroupDetails->click();
    });
    EXPECT_EQ(windows.shown, (QStringList{"frmUploadData", "frmUploadRunList", "frmUploadRunList"}));
}

// The run list opens at its first column every time, also after the user
// scrolled it to the right (clicking a run's notes) before closing it.
TEST_F(UploadDataTest, RunListOpensAtItsFirstColumn) {
    for (const char* r : {"R1", "R2", "R3"}) WriteRun(modMain::TempRunsPath, r);
    auto firstColumnShown = [](frmUploadData& w) {
        QCoreApplication::processEvents();
        GridView& view = *w.vaSelRuns;
        const QRect first = view.visualRect(view.model()->index(0, 0));
        return view.horizontalScrollBar()->value() == 0 && view.viewport()->rect().contains(first.topLeft());
    };
    std::vector<bool> atStart;
    for (int opening = 0; opening < 2; ++opening) {
        Open([&](frmUploadData& w) {
            QApplication::setActiveWindow(&w);
            atStart.push_back(firstColumnShown(w));
            GridView& view = *w.vaSelRuns;
            ASSERT_GT(view.horizontalScrollBar()->maximum(), 0);  // the list is wider than its view
            // The user clicks a run's notes, at the right end of the list.
            const QModelIndex notes = view.model()->index(1, 8);
            view.scrollTo(notes);
            QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                              view.visualRect(notes).center());
            EXPECT_GT(view.horizontalScrollBar()->value(), 0);
            QTest::mouseClick(w.btnUploadCancel, Qt::LeftButton);
        });
    }
    EXPECT_EQ(atStart, (std::vector<bool>{true, true}));
}

TEST_F(UploadDataTest, HelpShowsTheFilingPage) {
    Open([&](frmUploadData& w) { w.cmdHelp->click(); });
    EXPECT_TRUE(Help::CurrentPage().endsWith("filing-screen.html"));
}
