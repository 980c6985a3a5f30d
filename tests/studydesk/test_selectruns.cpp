// The run chooser: a folder's runs listed with their headers, the study's
// own runs marked and never handed over again, version-1 runs converted on
// the way, and the names handed to the main window.

#include "platform/Grid.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/WindowRegistry.h"
#include "tests/common/GridClicks.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"
#include "workspace/OldRunFile.h"
#include "studydesk/frmSelectRuns.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace modMain;
using namespace TestSupport;
using Prompts::Answer;

namespace {

// A version-2 run file with the header fields the list shows.
void PutRun(const QString& folder, const QString& name, double date, double time,
            std::int32_t lengthFeet, std::int16_t duration, std::int16_t nodes, bool before,
            const QString& notes) {
    CurRun = EmptyRun;
    CurRun.RunDate = date;
    CurRun.RunTime = time;
    CurRun.Length = lengthFeet;
    CurRun.Duration = duration;
    CurRun.NumberOfSections = nodes;
    CurRun.BeforeOrAfter = before ? -1 : 0;
    CurRun.Notes.Assign(notes);
    CurRun.SampleCount = 0;
    ASSERT_TRUE(WriteRunFile(folder, name));
}

// The hand-made version-1 file (3 seconds) under the given name.
void PutOldRun(const QString& folder, const QString& name) {
    QByteArray b = HexFixture(DataFolder() + "records/RunHeaderV1.hex", 3840);
    b.append(QByteArray(6, '\x01'));
    ASSERT_TRUE(WriteAll(folder + name + ".rdf", b));
}

void SetStudyRuns(const QStringList& names) {
    Study.NumRuns = static_cast<std::int16_t>(names.size());
    StudyRunNames.assign(1, QString());
    StudyRuns.assign(1, StudyRunEntry{});
    for (const QString& n : names) {
        StudyRunNames.push_back(n);
        StudyRunEntry e;
        e.RunFileName.Assign(n);
        StudyRuns.push_back(e);
    }
}

QStringList Row(const GridModel& g, int row) {
    QStringList out;
    for (int c = 1; c <= 9; ++c) out << g.Text(c, row);
    return out;
}

QStringList Names(const std::vector<QString>& v, std::size_t from = 0) {
    QStringList out;
    for (std::size_t i = from; i < v.size(); ++i) out << v[i];
    return out;
}

class SelectRunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        folder = dir.path();
        SelectRuns::SetUpGrid(grid);
    }
    void TearDown() override { WindowRegistry::DestroyAll(); }
    int RowOf(const QString& name, const QString& ver) const {
        for (int r = 1; r <= grid.MaxRows(); ++r)
            if (grid.Text(1, r) == " " + name && grid.Text(2, r) == ver) return r;
        return 0;
    }
    TempFolder dir;
    QString folder;
    GridModel grid;
    Prompts::ScriptedPrompts prompts;
};

TEST_F(SelectRunsTest, ListsOldAndNewRunsWithTheirHeaders) {
    const double jan31 = RecordCodec::DateSerial(2008, 1, 31);
    PutRun(folder, "B", jan31, RecordCodec::TimeSerial(17, 5, 0), 5280, 95, 3, true,
           "  curb lane ");
    PutRun(folder, "A", jan31, RecordCodec::TimeSerial(7, 30, 0), 100, 40, 2, false, "");
    PutOldRun(folder, "A");
    WriteAll(folder + "short.rd2", QByteArray(100, '\0'));  // no whole header
    WriteAll(folder + ".hidden.rd2", QByteArray());
    WriteAll(folder + "other.rd3", QByteArray());
    WriteAll(folder + "notes.txt", QByteArray());

    SelectRuns::FillRunGrid(grid, folder);

    ASSERT_EQ(grid.MaxRows(), 4);
    // Sorted by name, then version: the old A comes before the new one.
    EXPECT_EQ(Row(grid, 1), (QStringList{" A", "1", "01/01/00", "18:00", "2640", "95", "4",
                                         "Before", " old notes\u00E9\u0081"}));
    EXPECT_EQ(Row(grid, 2),
              (QStringList{" A", "2", "01/31/08", "07:30", "100", "40", "2", "After", " "}));
    EXPECT_EQ(Row(grid, 3), (QStringList{" B", "2", "01/31/08", "17:05", "5280", "95", "3",
                                         "Before", " curb lane"}));
    // Read right after B, the damaged file shows its name alone.
    EXPECT_EQ(Row(grid, 4), (QStringList{" short", "2", "", "", "", "", "", "", ""}));
    EXPECT_EQ(prompts.log.size(), 1u);  // the reader's word on the damaged file
    EXPECT_TRUE(SelectRuns::IsVersion1Row(grid, 1));
    EXPECT_FALSE(SelectRuns::IsVersion1Row(grid, 2));

    // Metric units: lengths in whole metres.
    Prefs.MetricUnits = -1;
    SelectRuns::FillRunGrid(grid, folder);
    EXPECT_EQ(grid.Text(5, 3), "1609");
    EXPECT_EQ(grid.Text(5, 1), "805");

    // A folder without runs, and no folder at all, list nothing.
    TempFolder empty;
    SelectRuns::FillRunGrid(grid, empty.path());
    EXPECT_EQ(grid.MaxRows(), 0);
    SelectRuns::FillRunGrid(grid, QString());
    EXPECT_EQ(grid.MaxRows(), 0);
}

TEST_F(SelectRunsTest, MarksEveryRowOfARunTheStudyHolds) {
    PutRun(folder, "A", 1, 0, 0, 0, 0, false, "");
    PutOldRun(folder, "A");
    PutRun(folder, "A1", 1, 0, 0, 0, 0, false, "");
    PutRun(folder, "C", 1, 0, 0, 0, 0, false, "");
    SetStudyRuns({"A", "a1", "C  "});  // names compare exactly, trailing blanks aside

    SelectRuns::FillRunGrid(grid, folder);
    EXPECT_TRUE(SelectRuns::IsMarked(grid, RowOf("A", "1")));
    EXPECT_TRUE(SelectRuns::IsMarked(grid, RowOf("A", "2")));
    EXPECT_FALSE(SelectRuns::IsMarked(grid, RowOf("A1", "2")));
    EXPECT_TRUE(SelectRuns::IsMarked(grid, RowOf("C", "2")));
    EXPECT_EQ(grid.BackColour(9, RowOf("C", "2")), SelectRuns::kInStudyColour);  // whole row

    // However a marked row got selected, it is not handed over.
    for (int r = 1; r <= grid.MaxRows(); ++r) grid.SelectRow(r);
    EXPECT_EQ(Names(SelectRuns::TakeSelectedRuns(grid, folder)), QStringList{"A1"});
    EXPECT_TRUE(QFile::exists(folder + "A.rdf"));  // a marked old run is not converted
}

TEST_F(SelectRunsTest, ConvertsChosenOldRunsAsTheSettingsSay) {
    struct Case {
        const char* what;
        bool automatic;
        std::deque<Answer> answers;
        bool rd2There;  // an "Old.rd2" of another run is in the folder
        QStringList taken;
        QStringList said;
    };
    const QString done = QStringLiteral(
        "Ver 1 run file Old (.rdf) converted to a Ver 2 run file (.rd2).\r\n"
        "The original .rdf file was renamed to an .rdx file.");
    const QString ask = QStringLiteral("Do you want to convert Ver 1 run file Old to a Ver 2 run file?");
    const std::vector<Case> cases = {
        {"automatic", true, {}, false, {"New", "Old", "Zed"}, {}},
        {"asked, yes", false, {Answer::Yes}, false, {"New", "Old", "Zed"}, {ask, done}},
        {"asked, no", false, {Answer::No}, false, {"New", "Zed"}, {ask}},
        {"automatic, rd2 in the way", true, {}, true, {"New", "Old", "Zed"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder d;
        PutRun(d.path(), "New", 1, 0, 0, 0, 0, false, "");
        PutRun(d.path(), "Zed", 1, 0, 0, 0, 0, false, "");
        PutOldRun(d.path(), "Old");
        SelectRuns::FillRunGrid(grid, d.path());
        if (c.rd2There) {
            // Another run file of that name arrives after the listing.
            WriteAll(d.path() + "Old.rd2", "another run");
        }
        ASSERT_EQ(grid.MaxRows(), 3);
        for (int r = 1; r <= 3; ++r) grid.SelectRow(r);
        Prefs.ConvertVer1Automatically = c.automatic ? -1 : 0;
        prompts.log.clear();
        prompts.answers = c.answers;

        const QStringList taken = Names(SelectRuns::TakeSelectedRuns(grid, d.path()));
        if (c.rd2There) {
            // Refused: the user is told, both files stay, the name is not handed over.
            EXPECT_EQ(taken, (QStringList{"New", "Zed"}));
            ASSERT_EQ(prompts.log.size(), 1u);
            EXPECT_TRUE(prompts.LastText().startsWith("Ver 1 run file Old was not converted"));
            EXPECT_EQ(ReadAll(d.path() + "Old.rd2"), QByteArray("another run"));
            EXPECT_TRUE(QFile::exists(d.path() + "Old.rdf"));
            continue;
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(prompts.Texts(), c.said);
        const bool converted = c.taken.contains("Old");
        EXPECT_EQ(QFile::exists(d.path() + "Old.rd2"), converted);
        EXPECT_EQ(QFile::exists(d.path() + "Old.rdx"), converted);
        EXPECT_EQ(QFile::exists(d.path() + "Old.rdf"), !converted);
    }
}

TEST_F(SelectRunsTest, AnOldRunGoneSinceTheListingIsNotHandedOver) {
    PutRun(folder, "New", 1, 0, 0, 0, 0, false, "");
    PutOldRun(folder, "Old");
    SelectRuns::FillRunGrid(grid, folder);
    ASSERT_EQ(grid.MaxRows(), 2);
    grid.SelectRow(1);
    grid.SelectRow(2);
    QFile::remove(folder + "Old.rdf");
    Prefs.ConvertVer1Automatically = -1;
    EXPECT_EQ(Names(SelectRuns::TakeSelectedRuns(grid, folder)), QStringList{"New"});
    EXPECT_EQ(prompts.Texts(), QStringList{"Missing Run File: Old"});
    EXPECT_FALSE(QFile::exists(folder + "Old.rd2"));
}

TEST_F(SelectRunsTest, WindowHandsTheNamesAndTheFolderToTheMainWindow) {
    TempFolder other;
    PutRun(other.path(), "R1", 1, 0, 0, 0, 0, false, "");
    PutRun(other.path(), "R2", 1, 0, 0, 0, 0, false, "");
    PutRun(other.path(), "R3", 1, 0, 0, 0, 0, false, "");
    PutOldRun(other.path(), "R0");
    SetStudyRuns({"R2"});
    CurrentStudyGroupPath = folder;
    Prefs.ConvertVer1Automatically = 0;
    prompts.answers = {Answer::No};

    WindowRegistry::ScriptedWindows windows;
    windows.On<frmSelectRuns>([&](frmSelectRuns& w) {
        EXPECT_EQ(w.windowTitle(), "Select Runs");
        w.cmdHelp->click();
        EXPECT_TRUE(Help::CurrentPage().endsWith("/run-chooser.html"));
        EXPECT_EQ(w.Grid().MaxRows(), 0);  // the study's own folder holds no runs
        // The user picks another folder in the tree.
        w.treSelectRuns_SelectionChange(QDir::cleanPath(other.path()), true);
        EXPECT_EQ(w.BrowsedFolder, other.path());
        ASSERT_EQ(w.Grid().MaxRows(), 4);
        // Clicking the study's own run beeps and leaves it unselected.
        w.Grid().UserClick(1, 3);  // R2
        EXPECT_EQ(prompts.Beeps(), 1);
        EXPECT_FALSE(w.Grid().IsRowSelected(3));
        w.Grid().UserClick(1, 1);  // R0, old: answered No
        w.Grid().UserClick(1, 2);  // R1
        w.Grid().UserClick(1, 4);  // R3
        w.BtnSelect->click();
    });
    EXPECT_EQ(WindowRegistry::ShowModal<frmSelectRuns>(), QDialog::Accepted);
    EXPECT_EQ(Names(SelectedRunNames, 1), (QStringList{"R1", "R3"}));
    EXPECT_EQ(CurrentStudyGroupPath, other.path());

    // A program change of the tree, before or after loading, lists nothing new.
    windows.On<frmSelectRuns>([&](frmSelectRuns& w) {
        EXPECT_EQ(w.Grid().MaxRows(), 4);
        w.treSelectRuns_SelectionChange(QDir::cleanPath(folder), false);
        EXPECT_EQ(w.Grid().MaxRows(), 4);
        w.Grid().UserClick(1, 2);
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmSelectRuns>();
    EXPECT_EQ(Names(SelectedRunNames, 1), QStringList{"blank"});
    EXPECT_EQ(CurrentStudyGroupPath, other.path());

    // The close box counts as Cancel; Select with nothing selected hands
    // back "blank" and keeps the folder.
    windows.On<frmSelectRuns>([&](frmSelectRuns& w) {
        w.Grid().UserClick(1, 2);
        w.close();
    });
    WindowRegistry::ShowModal<frmSelectRuns>();
    EXPECT_EQ(Names(SelectedRunNames, 1), QStringList{"blank"});
    windows.On<frmSelectRuns>([&](frmSelectRuns& w) {
        w.treSelectRuns_SelectionChange(QDir::cleanPath(folder), true);
        w.BtnSelect->click();
    });
    WindowRegistry::ShowModal<frmSelectRuns>();
    EXPECT_EQ(Names(SelectedRunNames, 1), QStringList{"blank"});
    EXPECT_EQ(CurrentStudyGroupPath, other.path());
}

// Run files copied from Windows (".RD2", ".Rd2", ".RDF") are listed with
// the program's own and handed over by name; the run the main window then
// reads is the file on disk. Two spellings of one run are listed once and
// the user is told which opens.
TEST_F(SelectRunsTest, RunFilesWithTheExtensionInAnyCaseAreListedAndTaken) {
    TempFolder other;
    const QString d = other.path();
    const struct {
        const char* file;
        std::int32_t length;
    } runs[] = {{"a.rd2", 100}, {"B.RD2", 200}, {"c.Rd2", 300}, {"p.rd2", 400}};
    for (const auto& r : runs) {
        PutRun(d, "tmp", 1, 0, r.length, 0, 0, false, "");
        ASSERT_TRUE(QFile::rename(d + "tmp.rd2", d + r.file));
    }
    ASSERT_TRUE(WriteAll(d + "p.RD2", "another"));
    PutOldRun(d, "o");
    ASSERT_TRUE(QFile::rename(d + "o.rdf", d + "o.RDF"));
    SetStudyRuns({"c"});
    CurrentStudyGroupPath = folder;
    Prefs.ConvertVer1Automatically = -1;

    WindowRegistry::ScriptedWindows windows;
    windows.On<frmSelectRuns>([&](frmSelectRuns& w) {
        w.treSelectRuns_SelectionChange(QDir::cleanPath(d), true);
        GridModel& g = w.Grid();
        QStringList names, lengths;
        for (int r = 1; r <= g.MaxRows(); ++r) {
            names << g.Text(1, r) + "/" + g.Text(2, r);
            lengths << g.Text(5, r);
        }
        EXPECT_EQ(names, (QStringList{" B/2", " a/2", " c/2", " o/1", " p/2"}));
        EXPECT_EQ(lengths, (QStringList{"200", "100", "300", "2640", "400"}));
        EXPECT_TRUE(SelectRuns::IsMarked(g, 3));  // the study's own "c", from "c.Rd2"
        for (int r : {1, 2, 4, 5}) g.UserClick(1, r);
        w.BtnSelect->click();
    });
    WindowRegistry::ShowModal<frmSelectRuns>();
    ASSERT_EQ(prompts.Texts().size(), 1);
    EXPECT_TRUE(prompts.LastText().endsWith("\"p\" opens \"p.rd2\"; \"p.RD2\" is not used."))
        << prompts.LastText().toStdString();
    EXPECT_EQ(Names(SelectedRunNames, 1), (QStringList{"B", "a", "o", "p"}));
    for (const auto& [name, length] : std::vector<std::pair<QString, int>>{{"B", 200}, {"a", 100}, {"p", 400}}) {
        RunHeader h;
        ASSERT_TRUE(ReadRunFile(h, d, name, false)) << name.toStdString();
        EXPECT_EQ(h.Length, length) << name.toStdString();
    }
    // The old run was converted beside its own spelling, never beside a
    // second one.
    EXPECT_EQ(QDir(d).entryList(QDir::Files, QDir::Name),
              (QStringList{"B.RD2", "a.rd2", "c.Rd2", "o.rd2", "o.rdx", "p.RD2", "p.rd2"}));
}

// A conversion killed between writing the new run file and renaming the old
// one leaves both, whole, and the chooser lists both rows. Adding the
// version-1 row finishes that conversion: a ".rd2" holding exactly the
// conversion's bytes is taken as written and the ".rdf" becomes the ".rdx",
// with the usual question and confirmation; the run is then listed once. A
// ".rd2" that differs in a single byte is another run's: refused as ever.
TEST_F(SelectRunsTest, AConversionStoppedHalfWayIsFinishedWhenTheRowIsAdded) {
    // What the kill leaves: the ".rd2" of a whole conversion beside the ".rdf".
    TempFolder scratch;
    PutOldRun(scratch.path(), "Old");
    ASSERT_EQ(ConvertOldRunFile(CurRun, scratch.path(), "Old").status, ConvertResult::Converted);
    const QByteArray converted = ReadAll(scratch.path() + "Old.rd2");
    const RunHeader convertedRun = CurRun;
    ASSERT_GT(converted.size(), 8448);
    QByteArray differing = converted;
    differing[differing.size() - 1] = '\x01';  // the last second's record

    const QString ask = QStringLiteral("Do you want to convert Ver 1 run file Old to a Ver 2 run file?");
    const QString done = QStringLiteral(
        "Ver 1 run file Old (.rdf) converted to a Ver 2 run file (.rd2).\r\n"
        "The original .rdf file was renamed to an .rdx file.");
    struct Case {
        const char* what;
        QByteArray rd2;
        bool finished;
    };
    for (const Case& c : {Case{"the conversion's own", converted, true},
                          Case{"another run's", differing, false}}) {
        SCOPED_TRACE(c.what);
        TempFolder d;
        PutOldRun(d.path(), "Old");
        const QByteArray rdf = ReadAll(d.path() + "Old.rdf");
        ASSERT_TRUE(WriteAll(d.path() + "Old.rd2", c.rd2));
        CurrentStudyGroupPath = d.path();
        Prefs.ConvertVer1Automatically = 0;
        CurRun = EmptyRun;
        prompts.log.clear();
        prompts.answers = {Answer::Yes};

        auto listed = [](frmSelectRuns& w) {
            QStringList rows;
            for (int r = 1; r <= w.Grid().MaxRows(); ++r)
                rows << w.Grid().Text(1, r) + "/" + w.Grid().Text(2, r);
            return rows;
        };
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmSelectRuns>([&](frmSelectRuns& w) {
            ASSERT_EQ(listed(w), (QStringList{" Old/1", " Old/2"}));
            ClickRow(w.vaSelRuns, 1);
            ASSERT_TRUE(w.Grid().IsRowSelected(1));
            QTest::mouseClick(w.BtnSelect, Qt::LeftButton);
        });
        WindowRegistry::ShowModal<frmSelectRuns>();

        const QStringList files = QDir(d.path()).entryList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::NoDotAndDotDot, QDir::Name);
        if (c.finished) {
            EXPECT_EQ(prompts.Texts(), (QStringList{ask, done}));
            EXPECT_EQ(Names(SelectedRunNames, 1), QStringList{"Old"});
            EXPECT_EQ(files, (QStringList{"Old.rd2", "Old.rdx"}));
            EXPECT_EQ(ReadAll(d.path() + "Old.rd2"), converted);
            EXPECT_EQ(ReadAll(d.path() + "Old.rdx"), rdf);
            EXPECT_EQ(CurRun, convertedRun);  // as after any conversion
        } else {
            EXPECT_EQ(prompts.Texts(),
                      (QStringList{ask, "Ver 1 run file Old was not converted: the file \"" +
                                            d.path() + "Old.rd2\" already exists. Both files were "
                                                       "left as they are."}));
            EXPECT_EQ(Names(SelectedRunNames, 1), QStringList{"blank"});
            EXPECT_EQ(files, (QStringList{"Old.rd2", "Old.rdf"}));
            EXPECT_EQ(ReadAll(d.path() + "Old.rd2"), differing);
            EXPECT_EQ(ReadAll(d.path() + "Old.rdf"), rdf);
        }

        // The chooser opened again.
        QStringList after;
        windows.On<frmSelectRuns>([&](frmSelectRuns& w) {
            after = listed(w);
            QTest::mouseClick(w.BtnCancel, Qt::LeftButton);
        });
        WindowRegistry::ShowModal<frmSelectRuns>();
        EXPECT_EQ(after, c.finished ? QStringList{" Old/2"} : (QStringList{" Old/1", " Old/2"}));
        WindowRegistry::DestroyAll();
    }
}

// A folder the settings cannot hold as the study's folder is refused at
// Select with a message; no run is taken and the folder stays.
TEST_F(SelectRunsTest, AFolderTheSettingsCannotHoldIsRefused) {
    const QString base = QDir::cleanPath(folder);
    const QString tooLong = base + "/" + QString(81 - base.size() - 2, QLatin1Char('r')) + "/";
    ASSERT_TRUE(QDir().mkpath(tooLong));
    PutRun(tooLong, "R1", 1, 0, 0, 0, 0, false, "");
    CurrentStudyGroupPath = folder;
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmSelectRuns>([&](frmSelectRuns& w) {
        w.treSelectRuns_SelectionChange(QDir::cleanPath(tooLong), true);
        ASSERT_EQ(w.Grid().MaxRows(), 1);
        w.Grid().UserClick(1, 1);
        w.BtnSelect->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1);
        EXPECT_TRUE(prompts.LastText().contains("settings cannot store"));
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmSelectRuns>();
    EXPECT_EQ(CurrentStudyGroupPath, folder);
    EXPECT_EQ(Names(SelectedRunNames, 1), QStringList{"blank"});
}

}  // namespace
