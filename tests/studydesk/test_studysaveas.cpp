// The save-as dialog: the study saved under a new name in another (new)
// study group with its run files brought along, the original left intact,
// and every failure told with nothing half done.

#include "platform/Grid.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/WindowRegistry.h"
#include "tests/common/GridClicks.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"
#include "studydesk/frmStudySaveAs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace modMain;
using namespace TestSupport;

namespace {

// Every file below a folder with a digest of its contents, by path
// relative to it; folders end with '/'.
QMap<QString, QString> Snapshot(const QString& root) {
    QMap<QString, QString> out;
    QDir base(root);
    std::function<void(const QString&)> walk = [&](const QString& folder) {
        const QDir d(folder);
        for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (fi.isDir()) {
                out[base.relativeFilePath(fi.filePath()) + "/"] = QString();
                walk(fi.filePath());
            } else {
                out[base.relativeFilePath(fi.filePath())] = QString::fromLatin1(
                    QCryptographicHash::hash(ReadAll(fi.filePath()), QCryptographicHash::Sha1)
                        .toHex()
                        .left(12));
            }
        }
    };
    walk(root);
    return out;
}

class StudySaveAsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        root = dir.path() + "Study Groups/";
        groupA = root + "A/";
        QDir().mkpath(groupA);
        StudyGroupRootPath = root;
        // Study "S" of group A with two runs whose files lie there.
        PutRunFile(groupA, "r1", 'x');
        PutRunFile(groupA, "r2", 'y');
        MakeStudy("S", {"r1", "r2"}, "our notes");
        ASSERT_TRUE(SaveStudy(groupA, "S"));
        CurrentStudyGroupPath = groupA;
        CurrentStudyName = "S";
        StudySaveAs::ShowInMainWindow = [this](const QString& n, const QString& c) {
            shownName = n;
            shownCaption = c;
        };
    }
    void TearDown() override {
        StudySaveAs::ShowInMainWindow = nullptr;
        WindowRegistry::DestroyAll();
    }
    static void PutRunFile(const QString& folder, const QString& name, char fill) {
        ASSERT_TRUE(WriteAll(folder + name + ".rd2", QByteArray(8448, fill)));
    }
    static void MakeStudy(const QString& name, const QStringList& runs, const QString& notes) {
        Study = StudyHeader{};
        Study.StudyName.Assign(name);
        Study.CreatedDate = RecordCodec::DateSerial(2008, 3, 4);
        Study.StudyNotes.Assign(notes);
        Study.NumRuns = static_cast<std::int16_t>(runs.size());
        StudyRuns.assign(1, StudyRunEntry{});
        StudyRunNames.assign(1, QString());
        for (const QString& r : runs) {
            StudyRunEntry e;
            e.RunFileName.Assign(r);
            e.ControlDelay = 17;
            StudyRuns.push_back(e);
            StudyRunNames.push_back(r);
        }
    }

    TempFolder dir;
    QString root, groupA;
    QString shownName, shownCaption;
    Prompts::ScriptedPrompts prompts;
};

TEST_F(StudySaveAsTest, SavesIntoANewNestedGroupWithItsRuns) {
    const auto before = Snapshot(groupA);
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmStudySaveAs>([&](frmStudySaveAs& w) {
        EXPECT_EQ(w.windowTitle(), "Save Study");
        w.cmdHelp->click();
        EXPECT_TRUE(Help::CurrentPage().endsWith("/save-as.html"));
        EXPECT_EQ(w.TxtNewStudyName->text(), "S");
        EXPECT_EQ(w.TxtStudyGroup->text(), "A");
        EXPECT_EQ(w.FrStudyList->title(), "Existing Studies in Study Group: A");
        ASSERT_EQ(w.Grid().MaxRows(), 1);
        EXPECT_EQ(w.Grid().Text(1, 1), " S");
        EXPECT_EQ(w.Grid().Text(2, 1), "03/04/08");
        EXPECT_EQ(w.Grid().Text(3, 1), "2");
        EXPECT_TRUE(w.LblStudyNotes->text().startsWith("our notes"));
        ASSERT_EQ(w.ListBoxRunTitles->count(), 2);
        EXPECT_EQ(w.ListBoxRunTitles->item(1)->text(), " r2");

        w.TxtStudyGroup->setText("North/Sub");
        w.TxtStudyGroup_KeyPress(13);
        EXPECT_EQ(w.BrowsedFolder, root + "North/Sub/");
        EXPECT_TRUE(QFileInfo(root + "North/Sub").isDir());
        // The list still shows the group chosen before.
        EXPECT_EQ(w.FrStudyList->title(), "Existing Studies in Study Group: A");
        w.TxtNewStudyName->setText("  S2 ");
        w.BtnOk->click();
    });
    EXPECT_EQ(WindowRegistry::ShowModal<frmStudySaveAs>(), QDialog::Accepted);
    EXPECT_TRUE(WindowRegistry::Get<frmStudySaveAs>().Saved());
    EXPECT_EQ(prompts.log.size(), 0u);

    const QString target = root + "North/Sub/";
    EXPECT_EQ(CurrentStudyName, "S2");
    EXPECT_EQ(CurrentStudyGroupPath, target);
    EXPECT_EQ(Study.StudyName.Trimmed(), "S2");
    EXPECT_EQ(shownName, "S2");
    EXPECT_EQ(shownCaption, " Study Group: North/Sub");
    EXPECT_EQ(ReadAll(target + "r1.rd2"), QByteArray(8448, 'x'));
    EXPECT_EQ(ReadAll(target + "r2.rd2"), QByteArray(8448, 'y'));
    StudyHeader h;
    std::vector<QString> names;
    ASSERT_TRUE(ReadStudySummary(target, "S2", h, names));
    EXPECT_EQ(h.NumRuns, 2);
    EXPECT_EQ(names[2], "r2");
    EXPECT_EQ(Snapshot(groupA), before);  // the original study and its runs untouched
}

TEST_F(StudySaveAsTest, SavingIntoTheSameGroupCopiesNothing) {
    PutRunFile(root, "r1", 'z');  // a root run of the same name is no concern here
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmStudySaveAs>([&](frmStudySaveAs& w) {
        w.TxtNewStudyName->setText("S3");
        w.TxtNewStudyName_DblClick();  // does what Ok does
    });
    EXPECT_EQ(WindowRegistry::ShowModal<frmStudySaveAs>(), QDialog::Accepted);
    EXPECT_EQ(Snapshot(groupA).keys(), (QStringList{"S.ld2", "S3.ld2", "r1.rd2", "r2.rd2"}));
    EXPECT_EQ(CurrentStudyGroupPath, groupA);
}

TEST_F(StudySaveAsTest, OpensAtTheRootForAStudyOutsideIt) {
    TempFolder outside;
    for (const QString& start : {outside.path(), QString()}) {
        CurrentStudyGroupPath = start;
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmStudySaveAs>([&](frmStudySaveAs& w) {
            EXPECT_EQ(w.BrowsedFolder, root);
            EXPECT_EQ(w.OpeningFolder, root);
            EXPECT_EQ(w.TxtStudyGroup->text(), "");
            EXPECT_EQ(w.Grid().MaxRows(), 0);
            // Details off, then a user's choice of group A lists its studies.
            w.ChkBoxShowDetails->click();
            EXPECT_FALSE(w.FrStudyDetails->isVisibleTo(&w));
            w.treStudyPath_SelectionChange(QDir::cleanPath(groupA), true);
            EXPECT_EQ(w.TxtStudyGroup->text(), "A");
            EXPECT_EQ(w.Grid().MaxRows(), 1);
            EXPECT_EQ(w.ListBoxRunTitles->count(), 0);
            w.Grid().UserDblClick(1, 1);
            EXPECT_EQ(w.TxtNewStudyName->text(), " S");
            w.BtnCancel->click();
        });
        EXPECT_EQ(WindowRegistry::ShowModal<frmStudySaveAs>(), QDialog::Rejected);
        // Cancel keeps the root the test gave, and saves nothing.
        EXPECT_EQ(CurrentStudyGroupPath, root);
        EXPECT_EQ(CurrentStudyName, "S");
        EXPECT_FALSE(QFile::exists(root + "S.ld2"));
    }
}

TEST_F(StudySaveAsTest, StudyGroupsAreCreatedOrRefused) {
    QDir().mkpath(root + "Empty");
    WriteAll(root + "plain.txt", "a file");
    struct Case {
        QString text;
        StudySaveAs::GroupResult result;
        QString said;  // start of the message; "" for none
        int beeps;
    };
    using R = StudySaveAs::GroupResult;
    const std::vector<Case> cases = {
        {"A", R::Unchanged, "", 0},
        {"a", R::Unchanged, "", 0},  // the browsed group, in other letters
        {"Empty", R::Exists, "That Study Group name already exists. Pick another name.", 1},
        {"", R::Exists, "That Study Group name already exists", 1},  // the root
        {"../Outside", R::Refused, "The folder \"../Outside\" cannot be used: \"..\" would lead out of", 0},
        {"North/.hidden", R::Refused, "The folder \"North/.hidden\" cannot be used: its folder name \".hidden\"", 0},
        {"a:b", R::Refused, "The folder \"a:b\" cannot be used: its folder name \"a:b\"", 0},
        {QString(90, 'g'), R::Refused, "The folder", 0},
        {"plain.txt/Sub", R::Failed, "The study group \"plain.txt/Sub\" could not be created", 0},
        {"New/Deeper", R::Created, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        prompts.log.clear();
        QString browsed = groupA;
        EXPECT_EQ(StudySaveAs::CreateStudyGroup(c.text, browsed), c.result);
        EXPECT_EQ(browsed, c.result == R::Created ? root + c.text + "/" : groupA);
        EXPECT_EQ(prompts.Beeps(), c.beeps);
        if (c.said.isEmpty())
            EXPECT_EQ(prompts.log.size(), 0u);
        else
            EXPECT_TRUE(prompts.LastText().startsWith(c.said)) << prompts.LastText().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "Outside"));
}

// Every failed save: the user is told, nothing is written and the open
// study keeps its name and folder.
TEST_F(StudySaveAsTest, FailedSavesChangeNothing) {
    struct Case {
        const char* what;
        QString folder;
        QString name;
        std::function<void()> prepare;
        QString said;
    };
    const QString groupB = root + "B/";
    const std::vector<Case> cases = {
        {"target holds another run of that name", groupB, "S2",
         [&] { PutRunFile(groupB, "r2", 'q'); },
         "The study was not saved: the study group \"" + groupB +
             "\" already holds a different run file named \"r2.rd2\""},
        {"folder cannot exist", root + "plain.txt/B/", "S2", [] {},
         "The study was not saved: the study group"},
        {"unsafe name", groupB, "../S2", [] {}, "The study was not saved. The name \"../S2\""},
        {"empty name", groupB, "   ", [] {}, "The study was not saved: it needs a name"},
        {"name too long", groupB, QString(33, 'n'), [] {}, "The study was not saved. The name"},
        {"study file cannot be written", groupB, "S2",
         [&] { QDir().mkpath(groupB + "S2.ld2"); },
         "The study could not be saved as"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(groupB).removeRecursively();
        QDir().mkpath(groupB);
        WriteAll(root + "plain.txt", "a file");
        c.prepare();
        const auto before = Snapshot(root);
        prompts.log.clear();

        EXPECT_FALSE(StudySaveAs::SaveStudyAs(c.folder, c.name, groupA));
        EXPECT_EQ(prompts.log.size(), 1u);
        EXPECT_TRUE(prompts.LastText().startsWith(c.said)) << prompts.LastText().toStdString();
        EXPECT_EQ(Snapshot(root), before);  // the run copies made on the way are gone again
        EXPECT_EQ(CurrentStudyName, "S");
        EXPECT_EQ(CurrentStudyGroupPath, groupA);
        EXPECT_EQ(Study.StudyName.Trimmed(), "S");
    }

    // The same run file already there, and a run whose file is missing
    // everywhere, do not stop the save.
    QDir(groupB).removeRecursively();
    QDir().mkpath(groupB);
    PutRunFile(groupB, "r1", 'x');
    QFile::remove(groupA + "r2.rd2");
    EXPECT_TRUE(StudySaveAs::SaveStudyAs(groupB, "S2", groupA));
    EXPECT_EQ(Snapshot(groupB).keys(), (QStringList{"S2.ld2", "r1.rd2"}));
}

TEST_F(StudySaveAsTest, OkStaysOpenWhenTheTypedGroupExists) {
    QDir().mkpath(root + "B");
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmStudySaveAs>([&](frmStudySaveAs& w) {
        w.TxtStudyGroup->setText("B");
        w.TxtNewStudyName->setText("S2");
        w.BtnOk->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(prompts.Said("That Study Group name already exists. Pick another name."));
        w.BtnCancel->click();
    });
    EXPECT_EQ(WindowRegistry::ShowModal<frmStudySaveAs>(), QDialog::Rejected);
    EXPECT_FALSE(WindowRegistry::Get<frmStudySaveAs>().Saved());
    EXPECT_EQ(Snapshot(root + "B/").size(), 0);
    EXPECT_EQ(Snapshot(groupA).keys(), (QStringList{"S.ld2", "r1.rd2", "r2.rd2"}));
    EXPECT_EQ(shownName, "");
}

// One message per action, with the real message box coming forward as the
// window system brings it: Enter in the Study Group box on a refused or
// existing group tells it once; with that text still in the box the first
// click on Cancel closes, telling nothing; Tab out of the box tells once.
TEST_F(StudySaveAsTest, EachActionInTheStudyGroupBoxTellsAtMostOnce) {
    QDir().mkpath(root + "Empty");
    struct Case {
        const char* typed;
        QString said;
        int beeps;
    };
    const Case cases[] = {
        {"a:b", "The folder \"a:b\" cannot be used: its folder name \"a:b\" may not contain any of : * ? \" < > |.", 0},
        {"Empty", "That Study Group name already exists. Pick another name.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        WindowRegistry::ScriptedWindows windows;
        int tellsAfterEnter = -1, tellsAfterTab = -1;
        windows.On<frmStudySaveAs>([&](frmStudySaveAs& w) {
            // The message box takes the focus while it is up; the dialog
            // has it back once the box is answered.
            prompts.answerBox = [&w](QMessageBox& box) {
                QApplication::setActiveWindow(&box);
                QTest::keyClick(&box, Qt::Key_Return);
                QApplication::setActiveWindow(&w);
            };
            QApplication::setActiveWindow(&w);
            QTest::mouseClick(w.TxtStudyGroup, Qt::LeftButton);
            w.TxtStudyGroup->clear();
            QTest::keyClicks(w.TxtStudyGroup, QString::fromLatin1(c.typed));
            prompts.log.clear();
            QTest::keyClick(w.TxtStudyGroup, Qt::Key_Return);
            tellsAfterEnter = prompts.Count(Prompts::Kind::MessageBox);
            EXPECT_EQ(prompts.Beeps(), c.beeps);
            EXPECT_EQ(prompts.LastText(), c.said);
            ASSERT_TRUE(w.TxtStudyGroup->hasFocus());

            QTest::keyClick(w.TxtStudyGroup, Qt::Key_Tab);
            tellsAfterTab = prompts.Count(Prompts::Kind::MessageBox);
            w.TxtStudyGroup->setFocus(Qt::MouseFocusReason);

            prompts.log.clear();
            QTest::mouseClick(w.BtnCancel, Qt::LeftButton);
            EXPECT_EQ(prompts.log.size(), 0u);
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(WindowRegistry::ShowModal<frmStudySaveAs>(), QDialog::Rejected);
        prompts.answerBox = nullptr;
        EXPECT_EQ(tellsAfterEnter, 1);
        EXPECT_EQ(tellsAfterTab, 2);
        EXPECT_EQ(CurrentStudyName, "S");
        EXPECT_EQ(Snapshot(root).keys(),
                  (QStringList{"A/", "A/S.ld2", "A/r1.rd2", "A/r2.rd2", "Empty/"}));
    }
}

// A study file whose name begins with a blank (" S.ld2") beside the study
// "S": its row shows its own notes and run titles, at opening and when
// clicked, never those of the study whose name is the trimmed one.
TEST_F(StudySaveAsTest, AStudyNamedWithALeadingBlankShowsItsOwnDetails) {
    const QByteArray ours = ReadAll(groupA + "S.ld2");
    MakeStudy(" S", {"r2"}, "the other study");
    ASSERT_TRUE(SaveStudy(groupA, " S"));
    MakeStudy("S", {"r1", "r2"}, "our notes");
    ASSERT_EQ(ReadAll(groupA + "S.ld2"), ours);
    auto details = [](frmStudySaveAs& w) {
        QStringList titles;
        for (int i = 0; i < w.ListBoxRunTitles->count(); ++i) titles << w.ListBoxRunTitles->item(i)->text();
        return w.LblStudyNotes->text().split('\n').front() + "|" + titles.join(",");
    };
    QStringList seen;
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmStudySaveAs>([&](frmStudySaveAs& w) {
        ASSERT_EQ(w.Grid().MaxRows(), 2);
        ASSERT_EQ(w.Grid().Text(1, 1), "  S");  // listed first: a blank sorts before letters
        seen << details(w);
        ClickRow(w.vaSelStudy, 2);
        seen << details(w);
        ClickRow(w.vaSelStudy, 1);
        seen << details(w);
        QTest::mouseClick(w.BtnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(WindowRegistry::ShowModal<frmStudySaveAs>(), QDialog::Rejected);
    EXPECT_EQ(seen, (QStringList{"the other study| r2", "our notes| r1, r2", "the other study| r2"}));
    EXPECT_EQ(prompts.log.size(), 0u) << prompts.Texts().join("|").toStdString();
}

}  // namespace
