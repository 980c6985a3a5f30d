// The counter-file chooser, the counter-file clean-up and the temporary-run
// clean-up: what they list, what they hand over, and which files OK and
// Cancel delete.

#include "intake/ZkdExtract.h"
#include "intake/ZkdFileList.h"
#include "intake/frmDeleteTempRuns.h"
#include "intake/frmDeleteZKDFiles.h"
#include "intake/frmUploadSelectZKD.h"
#include "platform/FolderTree.h"
#include "platform/Grid.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/WindowRegistry.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <set>

#include <sys/file.h>

using namespace TestSupport;

namespace {

// Three studies: study 1 has three records (T, :, :), studies 2 and 3 one
// each; the site, date, time and run number of each study's last record
// are what its row shows.
const char kThreeStudies[] =
    "T,001,001,MAIN,0830,061508,1234\r\n010 000,011 000\r\nX\r\n"
    ":,001,002,MAIN,0845,061508,1234\r\n012 000\r\nX\r\n"
    ":,001,003,MAINX,0900,061508,1234\r\n013 000\r\nX\r\n"
    "T,002,001,ELM,1300,061608,1000\r\n005 000\r\nX\r\n"
    "T,003,004,OAK,1405,061708,1000\r\n005 000\r\nX\r\n"
    "::::::::::::::::::::\r\n";
// One study, dated in January of the next year.
const char kJanuary[] =
    "T,001,001,NORTH,0700,010209,1000\r\n010 000\r\nX\r\n::::::::::::::::::::\r\n";
// No record at all.
const char kNoRecords[] = "::::::::::::::::::::\r\n";
// One whole record, then a record cut off inside its points.
const char kCutShort[] =
    "T,001,001,CUT,0800,031510,1000\r\n010 000\r\nX\r\n"
    "T,002,001,CUT2,0900,031510,1000\r\n010 000,011 000,";
// Study numbers 0 and 5: nothing may land on the header row.
const char kOddNumbers[] =
    "T,000,001,ZERO,0800,050510,1000\r\n010 000\r\nX\r\n"
    "T,005,001,FIVE,0900,050510,1000\r\n010 000\r\nX\r\n::::::::::::::::::::\r\n";

// Writes the text's bytes to the path; a failed write ends only this helper, so the test is marked
// failed but the caller goes on.
void Put(const QString& path, const char* text) { ASSERT_TRUE(WriteAll(path, QByteArray(text))); }

// Gathers the texts of columns 1 to cols of one row; Text takes the column first and the row
// second, and row 0 is the header row.
QStringList RowTexts(const GridModel& g, int row, int cols) {
    QStringList out;
    for (int c = 1; c <= cols; ++c) out << g.Text(c, row);
    return out;
}

// Lists plain files, hidden ones included, sorted by name; folders are left out, so a folder named
// like a counter file never shows here.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Each test starts from reset global state in modMain, a fresh temporary folder and the two grids
// set up as the windows set them up, so no flag or path from one test reaches the next.
class ZkdListTest : public ::testing::Test {
protected:
    void SetUp() override {
        modMain::ResetState();
        folder = dir.path();
        ZkdFileList::SetUpFileGrid(files, 20);
        ZkdFileList::SetUpStudyGrid(studies, false);
    }
    // Destroys the windows the registry holds once each test ends.
    void TearDown() override { WindowRegistry::DestroyAll(); }
    TempFolder dir;
    QString folder;
    GridModel files, studies;
};

TEST_F(ZkdListTest, ListsCounterFilesWithDateAndStudies) {
    Put(folder + "a-three.zkd", kThreeStudies);
    Put(folder + "b-none.ZKD", kNoRecords);  // a copied file: any case
    Put(folder + "c-cut.zkd", kCutShort);
    Put(folder + "d-odd.zkd", kOddNumbers);
    Put(folder + ".hidden.zkd", kJanuary);
    Put(folder + "notes.txt", kJanuary);
    ASSERT_TRUE(QDir(folder).mkdir("folder.zkd"));

    // Four files are listed: the extension matches in any case, while the hidden file, the text
    // file and the folder named "folder.zkd" are left out.
    ASSERT_EQ(ZkdFileList::FillFileList(files, studies, folder), 4);
    ASSERT_EQ(files.MaxRows(), 4);
    // The shown name drops the extension and gains a leading space; the date is that of the last
    // record (061708 read as 06/17/08), and " 3" counts the studies.
    EXPECT_EQ(RowTexts(files, 1, 3), (QStringList{" a-three", "06/17/08", " 3"}));
    // No record: no date of its own, never the date of the file before.
    EXPECT_EQ(RowTexts(files, 2, 3), (QStringList{" b-none", "", " 0"}));
    // Cut short: what was read before the cut.
    EXPECT_EQ(RowTexts(files, 3, 3), (QStringList{" c-cut", "03/15/10", " 1"}));
    // Study 0 and study 5 count as one study here, and the date is that of the last record.
    EXPECT_EQ(RowTexts(files, 4, 3), (QStringList{" d-odd", "05/05/10", " 1"}));
    // The row keeps the name on disk, extension case included, while RowBaseName gives it without
    // the extension.
    EXPECT_EQ(ZkdFileList::RowFile(files, 2), "b-none.ZKD");
    EXPECT_EQ(ZkdFileList::RowBaseName(files, 2), "b-none");
    EXPECT_TRUE(files.IsColHidden(ZkdFileList::kColFile));

    // Row 1's studies are shown: one row per study, from its last record.
    ASSERT_EQ(studies.MaxRows(), 3);
    // Study 1's row comes from its last record: site MAINX padded to eight characters, 061508 and
    // 0900 shown as "06/15/08  09:00", and "003" taken from that record's third field.
    EXPECT_EQ(RowTexts(studies, 1, 4), (QStringList{" 1", "MAINX   ", "06/15/08  09:00", "003"}));
    EXPECT_EQ(RowTexts(studies, 2, 4), (QStringList{" 2", "ELM     ", "06/16/08  13:00", "001"}));
    EXPECT_EQ(RowTexts(studies, 3, 4), (QStringList{" 3", "OAK     ", "06/17/08  14:05", "004"}));
}

TEST_F(ZkdListTest, StudyListKeepsTheHeaderAndNothingOfTheFileBefore) {
    Put(folder + "three.zkd", kThreeStudies);
    Put(folder + "none.zkd", kNoRecords);
    Put(folder + "odd.zkd", kOddNumbers);
    Put(folder + "cut.zkd", kCutShort);

    // Three rows first, so the next fills show whether anything of this file stays behind.
    ZkdFileList::FillStudyInfo(studies, folder + "three.zkd");
    ASSERT_EQ(studies.MaxRows(), 3);
    ZkdFileList::FillStudyInfo(studies, folder + "none.zkd");
    // A file with no record clears all three rows of the file before.
    EXPECT_EQ(studies.MaxRows(), 0);

    ZkdFileList::FillStudyInfo(studies, folder + "odd.zkd");
    // Study 0 would land on row 0, and the header texts stay as they are.
    EXPECT_EQ(RowTexts(studies, 0, 4), (QStringList{"Study", "Site Code", "Date / Time", "Runs"}));
    // Rows follow study numbers: study 5 makes five rows, and rows 1 to 4 stay empty.
    ASSERT_EQ(studies.MaxRows(), 5);
    EXPECT_EQ(studies.Text(1, 1), "");  // never taken from another file
    EXPECT_EQ(RowTexts(studies, 5, 4), (QStringList{" 5", "FIVE    ", "05/05/10  09:00", "001"}));

    ZkdFileList::FillStudyInfo(studies, folder + "cut.zkd");
    // Only the whole record before the cut counts.
    ASSERT_EQ(studies.MaxRows(), 1);
    EXPECT_EQ(studies.Text(2, 1), "CUT     ");

    // A file that cannot be read: an empty study list.
    ZkdFileList::FillStudyInfo(studies, folder + "gone.zkd");
    EXPECT_EQ(studies.MaxRows(), 0);
}

// Twenty thousand bytes of repeating noise, a quote that never closes and an empty file must each
// be listed, and filling must return.
TEST_F(ZkdListTest, GarbageFilesAreListedWithoutHanging) {
    QByteArray junk;
    for (int i = 0; i < 20000; ++i) junk.append(char((i * 37) % 256));
    ASSERT_TRUE(WriteAll(folder + "junk.zkd", junk));
    ASSERT_TRUE(WriteAll(folder + "quotes.zkd", QByteArray("\"T,001,001,never closed")));
    ASSERT_TRUE(WriteAll(folder + "zero.zkd", QByteArray()));
    // Rows sort by name: junk, quotes, zero.
    ASSERT_EQ(ZkdFileList::FillFileList(files, studies, folder), 3);
    // Row 3, the empty file, shows its name, no date and " 0" studies.
    EXPECT_EQ(files.Text(1, 3), " zero");
    EXPECT_EQ(files.Text(2, 3), "");
    EXPECT_EQ(files.Text(3, 3), " 0");
}

TEST_F(ZkdListTest, EmptyFolderChangesNothing) {
    Put(folder + "three.zkd", kThreeStudies);
    ASSERT_EQ(ZkdFileList::FillFileList(files, studies, folder), 1);
    TempFolder empty;
    // An empty folder returns 0 and leaves the one row from the earlier fill in place.
    EXPECT_EQ(ZkdFileList::FillFileList(files, studies, empty.path()), 0);
    EXPECT_EQ(files.MaxRows(), 1);
    // An empty path is treated like an empty folder.
    EXPECT_EQ(ZkdFileList::FillFileList(files, studies, QString()), 0);
}

// ---- the chooser -------------------------------------------------------

TEST_F(ZkdListTest, ChooserSelectHandsTheFileOver) {
    // The chooser opens on the folder set in FieldDataPath, with one file; the other folder holds
    // two files whose names sort "A" before "Second".
    TempFolder other;
    Put(folder + "first.zkd", kJanuary);
    Put(other.path() + "A.zkd", kJanuary);
    Put(other.path() + "Second.ZKD", kThreeStudies);
    modMain::FieldDataPath = folder;
    WindowRegistry::ScriptedWindows windows;
    // The script runs while the chooser is shown modally by ShowModal below.
    windows.On<frmUploadSelectZKD>([&](frmUploadSelectZKD& w) {
        EXPECT_EQ(w.windowTitle(), "Select ZKD Data");
        EXPECT_EQ(w.Files().MaxRows(), 1);
        w.cmdHelp->click();
        EXPECT_TRUE(Help::CurrentPage().endsWith("/counter-file-chooser.html"));
        // A change the program makes is not acted on.
        w.treZKDPath_SelectionChange(QDir::cleanPath(other.path()), false);
        EXPECT_EQ(w.BrowsePath, folder);
        // A change made by the user lists the new folder; the path goes in without its trailing
        // '/' and comes back with it, as other.path() ends in one.
        w.treZKDPath_SelectionChange(QDir::cleanPath(other.path()), true);
        EXPECT_EQ(w.BrowsePath, other.path());
        ASSERT_EQ(w.Files().MaxRows(), 2);
        // Row 2 is Second.ZKD, with three studies.
        w.Files().UserClick(1, 2);
        EXPECT_EQ(w.Studies().MaxRows(), 3);
        w.Files().UserClick(2, 0);  // the header: the active row's studies again
        EXPECT_EQ(w.Studies().MaxRows(), 3);
        // Select sets the flag, gives the name without its extension, and moves FieldDataPath to
        // the folder browsed to.
        w.BtnSelect->click();
    });
    WindowRegistry::ShowModal<frmUploadSelectZKD>();
    EXPECT_TRUE(modMain::ZKDFileReady);
    EXPECT_EQ(modMain::ZKDFileName, "Second");
    EXPECT_EQ(modMain::FieldDataPath, other.path());
}

TEST_F(ZkdListTest, ChooserClosedAnyOtherWayHandsNothingOver) {
    TempFolder empty;
    Put(folder + "first.zkd", kJanuary);
    // Each way of closing the window, with the number of beeps it must make.
    struct Case {
        const char* what;
        std::function<void(frmUploadSelectZKD&)> script;
        int beeps;
    };
    const Case cases[] = {
        {"Cancel", [](frmUploadSelectZKD& w) { w.BtnCancel->click(); }, 0},
        {"closed by the window system", [](frmUploadSelectZKD&) {}, 0},
        {"Select with no file in the folder",
         [&](frmUploadSelectZKD& w) {
             // Browses to an empty folder, so Select has no file to hand over.
             w.treZKDPath_SelectionChange(QDir::cleanPath(empty.path()), true);
             w.BtnSelect->click();  // beeps; the window stays
             EXPECT_TRUE(w.isVisible());
         },
         1},
    };
    // Before each case the globals hold what an earlier flow left, so the check shows that closing
    // without a file clears the flag and leaves the name and the path alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modMain::FieldDataPath = folder;
        modMain::ZKDFileName = "earlier";
        modMain::ZKDFileReady = true;  // left by an earlier flow
        Prompts::ScriptedPrompts prompts;
        WindowRegistry::ScriptedWindows windows;
        // The "closed by the window system" script clicks nothing, and the window is closed
        // without Select, OK or Cancel.
        windows.On<frmUploadSelectZKD>(c.script);
        WindowRegistry::ShowModal<frmUploadSelectZKD>();
        EXPECT_FALSE(modMain::ZKDFileReady);
        EXPECT_EQ(modMain::ZKDFileName, "earlier");
        EXPECT_EQ(modMain::FieldDataPath, folder);
        EXPECT_EQ(prompts.Beeps(), c.beeps);
    }
}

// The chooser opens on the field data folder with its row fully in view,
// also when the folder stands far down a long, deep tree.
TEST_F(ZkdListTest, ChooserOpensWithTheFieldFolderRowInView) {
    QString deep = folder;
    // Three nested levels with long names put the field folder deep and far to the right in the
    // tree.
    for (const char* part : {"Korvane Data With A Long Folder Name", "Intersections", "2008"}) {
        deep += part + QStringLiteral("/");
        ASSERT_TRUE(QDir().mkpath(deep));
    }
    // "Earlier" folders sort before "Field Data Files" and "Later" folders after it, so the tree
    // runs long both above and below the row it must bring into view.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(QDir(deep).mkdir(QStringLiteral("Earlier %1").arg(i, 2, 10, QLatin1Char('0'))));
        ASSERT_TRUE(QDir(deep).mkdir(QStringLiteral("Later %1").arg(i, 2, 10, QLatin1Char('0'))));
    }
    const QString field = deep + "Field Data Files/";
    ASSERT_TRUE(QDir().mkpath(field));
    Put(field + "a.zkd", kThreeStudies);
    modMain::FieldDataPath = field;
    Prompts::ScriptedPrompts prompts;
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmUploadSelectZKD>([&](frmUploadSelectZKD& w) {
        // Lets layout and painting finish before the row's place is measured.
        QCoreApplication::processEvents();  // laid out and drawn, as the user sees it
        FolderTree& tree = *w.treZKDPath;
        // The model's index is found by the path without its trailing '/'.
        const QModelIndex idx = tree.folderModel()->IndexOf(QDir::cleanPath(field));
        ASSERT_TRUE(idx.isValid());
        EXPECT_EQ(tree.currentIndex(), idx);
        // The whole height of the row, and the start of its name, in view
        // (a name wider than the tree runs on to its right).
        const QRect shown = tree.visualRect(idx);
        const QRect view = tree.viewport()->rect();
        EXPECT_FALSE(shown.isEmpty());
        // The row must fit inside the viewport from top to bottom, and its left edge must be in
        // view; the right edge may run past the viewport.
        EXPECT_TRUE(shown.top() >= view.top() && shown.bottom() <= view.bottom() &&
                    shown.left() >= view.left() && shown.left() < view.right())
            << "row " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
            << " in " << view.width() << "x" << view.height();
        // The row's centre must hit the same row, so no other row covers it.
        EXPECT_EQ(tree.indexAt(shown.center()), idx);
        EXPECT_EQ(w.Files().MaxRows(), 1);
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmUploadSelectZKD>();
    // Opening on a folder that exists raises no prompt.
    EXPECT_TRUE(prompts.log.empty());
}

// A saved field data folder that no longer exists: the chooser says so and
// selects nothing in place of it; the user browses to the files.
TEST_F(ZkdListTest, ChooserSaysSoWhenTheFieldFolderIsGone) {
    Put(folder + "a.zkd", kJanuary);
    const QString gone = folder + "Gone/";
    ASSERT_TRUE(QDir().mkpath(gone));
    Put(gone + "earlier.zkd", kJanuary);
    modMain::FieldDataPath = gone;
    Prompts::ScriptedPrompts prompts;
    WindowRegistry::ScriptedWindows windows;
    // Listed once while the folder was there; then it is removed.
    windows.On<frmUploadSelectZKD>([&](frmUploadSelectZKD& w) {
        EXPECT_EQ(w.Files().MaxRows(), 1);
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmUploadSelectZKD>();
    ASSERT_TRUE(QDir(gone).removeRecursively());
    windows.On<frmUploadSelectZKD>([&](frmUploadSelectZKD& w) {
        // On the second show, one message names the missing folder.
        EXPECT_EQ(prompts.Texts(), QStringList{"The field data folder \"" + gone +
                                               "\" no longer exists. Choose the folder that holds the "
                                               "counter data files in the folder tree."});
        // Nothing is selected in the tree, and both lists stay empty until the user browses.
        EXPECT_EQ(w.treZKDPath->SelectedFolder(), "");
        EXPECT_FALSE(w.treZKDPath->currentIndex().isValid());
        EXPECT_TRUE(w.treZKDPath->selectionModel()->selectedIndexes().isEmpty());
        EXPECT_EQ(w.Files().MaxRows(), 0);
        EXPECT_EQ(w.Studies().MaxRows(), 0);
        // Select with no file beeps and keeps the window open.
        w.BtnSelect->click();  // nothing to hand over: a beep
        EXPECT_EQ(prompts.Beeps(), 1);
        // Browsing to the temporary folder lists a.zkd, and Select then hands it over.
        w.treZKDPath_SelectionChange(QDir::cleanPath(folder), true);
        ASSERT_EQ(w.Files().MaxRows(), 1);
        w.BtnSelect->click();
    });
    WindowRegistry::ShowModal<frmUploadSelectZKD>();
    EXPECT_TRUE(modMain::ZKDFileReady);
    EXPECT_EQ(modMain::FieldDataPath, folder);
    EXPECT_EQ(modMain::ZKDFileName, "a");
}

// Files whose visible names are alike: each row hands over, extracts and
// deletes its own file on disk.
TEST_F(ZkdListTest, EachRowStandsForItsOwnFile) {
    TempFolder temp;
    // The visible names are alike: " Trip" and "Trip" differ only by a leading space, and the two
    // Dual files only by the case of their extension; each file gets its own site code so the
    // checks below can tell them apart.
    const std::vector<std::pair<QString, QString>> files = {
        {" Trip.zkd", "BLANK"}, {"Trip.zkd", "TRIP"}, {"Dual.ZKD", "UPPER"}, {"Dual.zkd", "LOWER"}};
    for (const auto& [file, site] : files)
        Put(folder + file,
            QByteArray("T,001,001," + site.toLatin1() + ",0830,061508,1000,010 000,E,\r\n"
                       "::::::::::::::::::::\r\n")
                .constData());
    // The extraction below writes its runs to this folder.
    modMain::TempRunsPath = temp.path();
    for (const auto& [file, site] : files) {
        SCOPED_TRACE(file.toStdString());
        modMain::FieldDataPath = folder;
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmUploadSelectZKD>([&, file = file](frmUploadSelectZKD& w) {
            ASSERT_EQ(w.Files().MaxRows(), 4);
            int row = 0;
            // The row is found by its name on disk, not by where it sits, since the shown names do
            // not tell the rows apart.
            for (int r = 1; r <= 4; ++r)
                if (ZkdFileList::RowFile(w.Files(), r) == file) row = r;
            ASSERT_GT(row, 0);
            w.Files().UserClick(1, row);
            EXPECT_EQ(w.Studies().Text(2, 1), site.leftJustified(8));
            w.BtnSelect->click();
        });
        WindowRegistry::ShowModal<frmUploadSelectZKD>();
        ASSERT_TRUE(modMain::ZKDFileReady);
        // Name and extension together give back the exact name on disk, leading space and
        // extension case included.
        EXPECT_EQ(modMain::ZKDFileName + modMain::ZKDFileExt, file);
        const ZkdExtract::Result res = ZkdExtract::ExtractZKDRuns();
        ASSERT_EQ(res.runNames.size(), 1);
        // For the BLANK file this gives "S001R001-BLANK   -1": the site is padded to eight
        // characters.
        EXPECT_EQ(res.runNames[0], "S001R001-" + site.leftJustified(8) + "-1");
    }
    // Handing over and extracting deletes none of the four counter files.
    EXPECT_EQ(FilesIn(folder).size(), 4);

    // The clean-up deletes the file of the row marked, and only that one.
    modMain::FieldDataPath = folder;
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmDeleteZKDFiles>([&](frmDeleteZKDFiles& w) {
        // The row is looked up again before each mark, because marking takes a row off the list
        // and moves the rows below it up.
        for (const QString& file : {QString("Dual.ZKD"), QString(" Trip.zkd")}) {
            for (int r = 1; r <= w.Files().MaxRows(); ++r)
                if (ZkdFileList::RowFile(w.Files(), r) == file) w.Files().UserClick(1, r);
            w.btnDeleteSelected->click();
        }
        w.BtnOk->click();
    });
    WindowRegistry::ShowModal<frmDeleteZKDFiles>();
    // Only the marked Dual.ZKD and " Trip.zkd" are gone; the files with alike names stay.
    EXPECT_EQ(FilesIn(folder), (QStringList{"Dual.zkd", "Trip.zkd"}));
}

// A folder the settings cannot hold (80 bytes, Windows-1252) is refused
// when the user selects it, with a message; nothing is handed over.
TEST_F(ZkdListTest, ChooserRefusesAFolderTheSettingsCannotHold) {
    const QString base = QDir::cleanPath(folder);
    // The folder's name is padded with 'f's so that the whole path, with both '/' counted, is
    // exactly total characters: a base of 20 characters and a total of 80 give 20 + 1 + 58 + 1.
    auto named = [&](int total) {  // a folder whose text with its '/' is `total` long
        return base + "/" + QString(total - base.size() - 2, QLatin1Char('f')) + "/";
    };
    struct C {
        QString folder;
        bool ok;
    };
    // 80 is still accepted and 81 is not; a name with letters that Windows-1252 lacks is refused,
    // while "Café" is accepted because é is in that code page.
    const std::vector<C> cases = {
        {named(80), true},
        {named(81), false},
        {named(101), false},
        {base + "/\u0141\u00f3d\u017a/", false},  // no Windows-1252 letters
        {base + "/Caf\u00e9/", true},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        ASSERT_TRUE(QDir().mkpath(c.folder));
        Put(c.folder + "Trip.zkd", kJanuary);
        modMain::FieldDataPath = folder;
        modMain::ZKDFileReady = false;
        Prompts::ScriptedPrompts prompts;
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmUploadSelectZKD>([&](frmUploadSelectZKD& w) {
            FolderTree& tree = *w.treZKDPath;
            const QModelIndex idx = tree.folderModel()->IndexOf(c.folder);
            ASSERT_TRUE(idx.isValid());
            // The folder is made current through the selection model, as a click on the tree would
            // do, which lists its one file.
            tree.selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
            ASSERT_EQ(w.Files().MaxRows(), 1);
            w.BtnSelect->click();
            EXPECT_EQ(w.isVisible(), !c.ok);  // a refused folder keeps the window open
        });
        WindowRegistry::ShowModal<frmUploadSelectZKD>();
        EXPECT_EQ(modMain::ZKDFileReady, c.ok);
        // Only an accepted folder replaces FieldDataPath; a refused one leaves the folder set in
        // this case, with one message box about the settings.
        EXPECT_EQ(modMain::FieldDataPath, c.ok ? c.folder : folder);
        EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), c.ok ? 0 : 1);
        if (!c.ok) { EXPECT_TRUE(prompts.LastText().contains("settings cannot store")); }
    }
}

// ---- the counter-file clean-up ---------------------------------------------

TEST_F(ZkdListTest, CleanUpDeletesOnlyWhatOkConfirms) {
    using Script = std::function<void(frmDeleteZKDFiles&, const QString&)>;
    struct Case {
        const char* what;
        Script script;
        QStringList left;  // files still there afterwards
    };
    // A click makes the row active, and "Delete Selected File" takes that row off the list and
    // marks its file.
    auto mark = [](frmDeleteZKDFiles& w, int row) {
        w.Files().UserClick(1, row);
        w.btnDeleteSelected->click();
    };
    // notes.txt is never listed, so no case deletes it.
    const QStringList all{"a.zkd", "b.ZKD", "c.zkd", "notes.txt"};
    const Case cases[] = {
        {"mark two, Cancel",
         [&](frmDeleteZKDFiles& w, const QString&) {
             // After row 1 is marked, b.ZKD moves up into row 1, so marking row 1 twice marks
             // a.zkd and b.ZKD.
             mark(w, 1);
             mark(w, 1);
             w.BtnCancel->click();
         },
         all},
        {"mark two, closed by the window system",
         [&](frmDeleteZKDFiles& w, const QString&) {
             // Two files marked without OK: nothing on disk is deleted.
             mark(w, 1);
             mark(w, 2);
         },
         all},
        {"mark two, Ok",
         [&](frmDeleteZKDFiles& w, const QString&) {
             mark(w, 1);
             // Three files listed, one marked: the caption counts 2.
             EXPECT_EQ(w.frBorder->title(), DeleteZKDFiles::FileCountCaption(2, w.BrowsePath));
             mark(w, 1);  // b.ZKD moved up into row 1
             w.BtnOk->click();
         },
         {"c.zkd", "notes.txt"}},
        {"mark two, one removed by another program, Ok",
         [&](frmDeleteZKDFiles& w, const QString& f) {
             // Row 2 is b.ZKD and then c.zkd; b.ZKD is removed from outside before OK, which still
             // deletes c.zkd.
             mark(w, 2);
             mark(w, 2);
             ASSERT_TRUE(QFile::remove(f + "b.ZKD"));
             w.BtnOk->click();
         },
         {"a.zkd", "notes.txt"}},
        {"double click on a row marks it",
         [&](frmDeleteZKDFiles& w, const QString&) {
             // Row 3 is c.zkd.
             w.Files().UserDblClick(1, 3);
             w.BtnOk->click();
         },
         {"a.zkd", "b.ZKD", "notes.txt"}},
        {"header double click sorts by date, then marks the active row",
         [&](frmDeleteZKDFiles& w, const QString&) {
             w.Files().UserClick(1, 1);     // active row 1: a.zkd
             // Dates sort as their mm/dd/yy text, so c.zkd's 01/02/09 comes first, ahead of
             // a.zkd's 06/17/08 from an earlier year.
             w.Files().UserClick(2, 0);     // sort by date: c (01/02/09) first
             // Marking goes by the row number held before the sort, so the file now in row 1,
             // c.zkd, is the one marked and not a.zkd.
             w.Files().UserDblClick(2, 0);  // marks the file now in row 1
             w.BtnOk->click();
         },
         {"a.zkd", "b.ZKD", "notes.txt"}},
        {"marking the last row, then again",
         [&](frmDeleteZKDFiles& w, const QString&) {
             mark(w, 3);
             // After c.zkd in row 3 is marked, the active cell moves to row 2, b.ZKD, so this
             // second click marks b.ZKD.
             w.btnDeleteSelected->click();  // the active cell moved to the new last row
             w.BtnOk->click();
         },
         {"a.zkd", "notes.txt"}},
    };
    // Each case gets a fresh folder and fresh files, so what one case deletes does not reach the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder f;
        Put(f.path() + "a.zkd", kThreeStudies);   // 06/17/08
        Put(f.path() + "b.ZKD", kOddNumbers);     // 05/05/10
        Put(f.path() + "c.zkd", kJanuary);        // 01/02/09
        Put(f.path() + "notes.txt", kJanuary);
        modMain::FieldDataPath = f.path();
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmDeleteZKDFiles>([&](frmDeleteZKDFiles& w) { c.script(w, f.path()); });
        WindowRegistry::ShowModal<frmDeleteZKDFiles>();
        EXPECT_EQ(FilesIn(f.path()), c.left);
    }
}

TEST_F(ZkdListTest, CleanUpWindowListsAndMarks) {
    Put(folder + "a.zkd", kThreeStudies);
    Put(folder + "b.zkd", kJanuary);
    modMain::FieldDataPath = folder;
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmDeleteZKDFiles>([&](frmDeleteZKDFiles& w) {
        EXPECT_EQ(w.windowTitle(), "Select ZKD Data Files To Delete");
        // The caption puts the file count and the folder into the frame title.
        EXPECT_EQ(w.frBorder->title(), " 2 Files in Field Data Path: " + folder);
        EXPECT_EQ(w.Files().ColWidth(1), 22);
        EXPECT_EQ(w.Studies().GetMode(), Grid::Mode::ReadOnly);
        // At opening, the studies of row 1, a.zkd, are shown.
        EXPECT_EQ(w.Studies().MaxRows(), 3);
        // A sort leaves the study list as it was.
        w.Files().UserClick(2, 0);
        // Sorting on the date column puts b (01/02/09) before a (06/17/08), by text order.
        EXPECT_EQ(w.Files().Text(1, 1), " b");  // 01/02/09 before 06/17/08
        w.Files().UserClick(1, 0);
        EXPECT_EQ(w.Files().Text(1, 1), " a");
        EXPECT_EQ(w.Studies().MaxRows(), 3);
        // A click on column 3's header leaves the order as it is.
        w.Files().UserClick(3, 0);  // no sort
        // Row 2 is b.zkd, with one study.
        w.Files().UserClick(1, 2);
        EXPECT_EQ(w.Studies().MaxRows(), 1);
        // Marking the last row shows the studies of the row now in focus.
        w.btnDeleteSelected->click();
        EXPECT_EQ(w.frBorder->title(), " 1 Files in Field Data Path: " + folder);
        EXPECT_EQ(w.Studies().MaxRows(), 3);
        w.btnDeleteSelected->click();
        EXPECT_EQ(w.Files().MaxRows(), 0);
        EXPECT_EQ(w.Studies().MaxRows(), 0);
        w.btnDeleteSelected->click();  // nothing left to mark
        // Marked files are kept by their names on disk, in the order they were marked.
        EXPECT_EQ(w.PendingDeletes, (QStringList{"b.zkd", "a.zkd"}));
        w.cmdHelp->click();
        EXPECT_TRUE(Help::CurrentPage().endsWith("/counter-file-cleanup.html"));
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmDeleteZKDFiles>();
    // Cancel leaves both marked files on disk.
    EXPECT_EQ(FilesIn(folder), (QStringList{"a.zkd", "b.zkd"}));
}

// In every band "Delete Selected File" shows whole inside its frame, below
// the grid, and Ok sits 120 twips above Help with Cancel beside it.
TEST_F(ZkdListTest, CleanUpButtonsSitWhereTheLayoutPutsThem) {
    Put(folder + "a.zkd", kThreeStudies);
    modMain::FieldDataPath = folder;
    // Three screen widths, each laying the window out its own way.
    for (int screen : {800, 1024, 1600}) {
        SCOPED_TRACE(screen);
        modMain::ScreenWidthPixels = screen;
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmDeleteZKDFiles>([&](frmDeleteZKDFiles& w) {
            const QPushButton* b = w.btnDeleteSelected;
            // The button gets at least its preferred size, so its caption is not cut off.
            EXPECT_GE(b->width(), b->sizeHint().width());
            EXPECT_GE(b->height(), b->sizeHint().height());
            EXPECT_TRUE(w.frZKDFiles->rect().contains(b->geometry()));
            EXPECT_FALSE(b->geometry().intersects(w.vaSelZKDFile->geometry()));
            // 120 twips at 15 twips per pixel is 8 pixels.
            EXPECT_EQ(w.BtnOk->y(), w.cmdHelp->y() - 120 / 15);
            EXPECT_EQ(w.BtnCancel->y(), w.BtnOk->y());
            // Help's right edge lines up with the frame's right edge.
            EXPECT_EQ(w.cmdHelp->geometry().right(), w.frBorder->geometry().right());
            for (const QWidget* button : {static_cast<QWidget*>(w.BtnOk), static_cast<QWidget*>(w.cmdHelp)}) {
                EXPECT_TRUE(w.rect().contains(button->geometry()));
                EXPECT_FALSE(button->geometry().intersects(w.frBorder->geometry()));
            }
            w.BtnCancel->click();
        });
        WindowRegistry::ShowModal<frmDeleteZKDFiles>();
    }
}

// Every column of both grids shows whole, "Studies" and "Runs" included,
// with the dump's own long file names and the widest site codes, in every
// band.
TEST_F(ZkdListTest, CleanUpShowsEveryColumnWhole) {
    // Long file names of the kind a dump produces, and a site code of eight wide letters, test the
    // column widths.
    Put(folder + "!Tarnvelde-06-23-08-110.zkd", kThreeStudies);
    Put(folder + "!Tarnvelde-06-23-08-111.zkd",
        "T,001,001,WWWWWWWW,0830,061508,1234\r\n010 000\r\nX\r\n::::::::::::::::::::\r\n");
    modMain::FieldDataPath = folder;
    auto wholeColumns = [](GridView* grid, const char* which) {
        QCoreApplication::processEvents();
        // The last shown column is the last one, or the one before it when the last is hidden, as
        // the file grid's name column is.
        const int last = grid->Model().MaxCols() - 1 - (grid->isColumnHidden(grid->Model().MaxCols() - 1) ? 1 : 0);
        EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width())
            << which << ": column " << last + 1;
        // No horizontal scroll bar range: every shown column fits.
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << which;
    };
    for (int screen : {800, 1024}) {
        SCOPED_TRACE(screen);
        modMain::ScreenWidthPixels = screen;
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmDeleteZKDFiles>([&](frmDeleteZKDFiles& w) {
            wholeColumns(w.vaSelZKDFile, "files");
            wholeColumns(w.vaStudyInfo, "studies");
            // A real mouse click on Qt row 1, which here is the second file, since the studies
            // then show its WWWWWWWW site.
            QTest::mouseClick(w.vaSelZKDFile->viewport(), Qt::LeftButton, {},
                              w.vaSelZKDFile->visualRect(w.Files().index(1, 0)).center());
            EXPECT_EQ(w.Studies().Text(2, 1), "WWWWWWWW");
            wholeColumns(w.vaStudyInfo, "studies of the second file");
            EXPECT_TRUE(w.rect().contains(w.frBorder->geometry()));
            w.BtnCancel->click();
        });
        WindowRegistry::ShowModal<frmDeleteZKDFiles>();
    }
}

TEST_F(ZkdListTest, CleanUpOfAnEmptyFolderDeletesNothing) {
    // A hidden ".zkd" and a sibling file must survive marking on an empty list.
    Put(folder + ".zkd", kJanuary);
    Put(folder + "x.txt", kJanuary);
    modMain::FieldDataPath = folder;
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmDeleteZKDFiles>([&](frmDeleteZKDFiles& w) {
        // With no files, the counter-file clean-up leaves the frame title empty.
        EXPECT_EQ(w.frBorder->title(), "");  // no count line without files
        w.btnDeleteSelected->click();
        // A double click on the header with no rows marks nothing.
        w.Files().UserDblClick(1, 0);
        EXPECT_TRUE(w.PendingDeletes.isEmpty());
        EXPECT_EQ(w.frBorder->title(), "");
        w.BtnOk->click();
    });
    WindowRegistry::ShowModal<frmDeleteZKDFiles>();
    // OK with nothing marked deletes nothing.
    EXPECT_EQ(FilesIn(folder), (QStringList{".zkd", "x.txt"}));
}

// Only names of plain files directly in the folder are deleted: the empty name, a folder, a path
// that climbs out of the folder and a repeated name must do no harm.
TEST(DeleteZKDFiles, DeletePendingTouchesOnlyFilesOfTheFolder) {
    TempFolder f;
    TempFolder outside;
    ASSERT_TRUE(WriteAll(f.path() + "a.zkd", "x"));
    ASSERT_TRUE(WriteAll(outside.path() + "b.zkd", "x"));
    ASSERT_TRUE(QDir(f.path()).mkdir("sub.zkd"));
    const QString up = "../" + QDir(outside.path()).dirName() + "/b.zkd";
    // a.zkd is named twice; the second delete finds nothing, and the call still finishes.
    DeleteZKDFiles::DeletePending(f.path(), {"", "sub.zkd", up, "a.zkd", "a.zkd"});
    EXPECT_EQ(FilesIn(f.path()), QStringList{});
    EXPECT_TRUE(QDir(f.path() + "sub.zkd").exists());
    EXPECT_EQ(FilesIn(outside.path()), QStringList{"b.zkd"});
}

// ---- the temporary-run clean-up --------------------------------------------

void PutRun(const QString& folder, const QString& name, int month, int day, double time,
            std::int32_t length, std::int16_t duration) {
    // Starts from the empty run so nothing of the run written before is carried over.
    modMain::CurRun = modMain::EmptyRun;
    modMain::CurRun.RunDate = RecordCodec::DateSerial(2008, month, day);
    // Time is a fraction of a day: 0.25 is shown as 06:00 and 0.75 as 18:00.
    modMain::CurRun.RunTime = time;
    modMain::CurRun.Length = length;
    modMain::CurRun.Duration = duration;
    // Writes the run as name plus ".rd2" in the folder, as the file names checked below show.
    ASSERT_TRUE(modMain::WriteRunFile(folder, name));
}

// Five runs are written out of order, with ties on date and on time, beside two files whose
// extensions are not listed; the folder holds seven files in all.
class TempRunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        modMain::ResetState();
        folder = dir.path();
        modMain::TempRunsPath = folder;
        PutRun(folder, "R5", 6, 18, 0.25, 1000, 60);
        PutRun(folder, "R1", 6, 16, 0.5, 2000, 70);
        PutRun(folder, "R3", 6, 17, 0.75, 3000, 80);
        PutRun(folder, "R2", 6, 16, 0.25, 4000, 90);
        PutRun(folder, "R4", 6, 17, 0.5, 5000, 100);
        ASSERT_TRUE(WriteAll(folder + "OLD.rdf", "x"));
        ASSERT_TRUE(WriteAll(folder + "R6.rd3", "x"));  // another extension
    }
    void TearDown() override { WindowRegistry::DestroyAll(); }
    // The run names shown in column 1, one per row.
    QStringList Names(const GridModel& g) const {
        QStringList out;
        for (int r = 1; r <= g.MaxRows(); ++r) out << g.Text(1, r);
        return out;
    }
    TempFolder dir;
    QString folder;
};

TEST_F(TempRunsTest, ListsRunsByDateNameTime) {
    GridModel g;
    DeleteTempRuns::SetUpGrid(g);
    // Sorted by date, then by name: R1 and R2 share 06/16 and come in name order.
    ASSERT_EQ(DeleteTempRuns::FillTempRunList(g, folder), 5);
    EXPECT_EQ(Names(g), (QStringList{" R1", " R2", " R3", " R4", " R5"}));
    // R2: date 06/16/08, time 0.25 shown as 06:00, length 4000, duration 90.
    EXPECT_EQ(RowTexts(g, 2, 5), (QStringList{" R2", "06/16/08", "06:00", "4000", "90"}));
    EXPECT_EQ(g.Text(DeleteTempRuns::kColFile, 2), "R2.rd2");
    // The header row sorts: Time, Name, Date.
    DeleteTempRuns::SortOnHeader(g, 3);
    EXPECT_EQ(Names(g), (QStringList{" R2", " R5", " R1", " R4", " R3"}));
    // The Length and Duration headers leave the order from the time sort alone.
    DeleteTempRuns::SortOnHeader(g, 4);  // Length: no sort
    DeleteTempRuns::SortOnHeader(g, 5);
    EXPECT_EQ(Names(g), (QStringList{" R2", " R5", " R1", " R4", " R3"}));
    // Column 1 goes back to sorting by name.
    DeleteTempRuns::SortOnHeader(g, 1);
    EXPECT_EQ(Names(g), (QStringList{" R1", " R2", " R3", " R4", " R5"}));
}

TEST_F(TempRunsTest, MetricLengthsAndUnreadableHeaders) {
    // With metric units set, lengths are shown in metres.
    modMain::Prefs.MetricUnits = -1;
    // A damaged run file listed after a good one: its cells stay blank.
    ASSERT_TRUE(WriteAll(folder + "R9.rd2", "short"));
    Prompts::ScriptedPrompts prompts;
    GridModel g;
    DeleteTempRuns::SetUpGrid(g);
    ASSERT_EQ(DeleteTempRuns::FillTempRunList(g, folder), 6);
    // Blank dates sort after the dates (number texts and "mm/dd/yy" alike).
    const int r9 = Names(g).indexOf(" R9") + 1;
    ASSERT_GT(r9, 0);
    EXPECT_EQ(RowTexts(g, r9, 5), (QStringList{" R9", "", "", "", ""}));
    const int r5 = Names(g).indexOf(" R5") + 1;
    // 1000 ft times 0.3048 is 304.8 m, shown rounded as 305.
    EXPECT_EQ(g.Text(4, r5), "305");  // 1000 ft
}

TEST_F(TempRunsTest, WhatOkAndCancelDelete) {
    using Script = std::function<void(frmDeleteTempRuns&)>;
    auto select = [](frmDeleteTempRuns& w, std::initializer_list<int> rows) {
        // Clicking several rows selects them all; nothing is taken off the list until Delete.
        for (int r : rows) w.Grid().UserClick(1, r);
    };
    struct Case {
        const char* what;
        Script script;
        QStringList left;
    };
    const QStringList all{"OLD.rdf", "R1.rd2", "R2.rd2", "R3.rd2", "R4.rd2", "R5.rd2", "R6.rd3"};
    const Case cases[] = {
        {"take three off, Cancel",
         [&](frmDeleteTempRuns& w) {
             select(w, {1, 3, 5});
             w.BtnDelete->click();
             // Five rows minus the three taken off leaves 2, and the caption counts them.
             EXPECT_EQ(w.Grid().MaxRows(), 2);
             EXPECT_EQ(w.frRunList->title(), DeleteTempRuns::RunCountCaption(2, w.Folder));
             w.BtnCancel->click();
         },
         all},
        {"take three off, closed by the window system",
         [&](frmDeleteTempRuns& w) {
             select(w, {1, 3, 5});
             w.BtnDelete->click();
         },
         all},
        {"take three off, Ok",
         [&](frmDeleteTempRuns& w) {
             select(w, {1, 3, 5});
             w.BtnDelete->click();
             // OK deletes R1, R3 and R5, the runs in rows 1, 3 and 5 of the name order.
             w.BtnOk->click();
         },
         {"OLD.rdf", "R2.rd2", "R4.rd2", "R6.rd3"}},
        {"take one off, select another, Ok",
         [&](frmDeleteTempRuns& w) {
             // R2 is taken off; then row 1 (R1) is only selected, yet OK deletes both, so OK takes
             // the runs still selected as well as those taken off.
             select(w, {2});
             w.BtnDelete->click();
             select(w, {1});
             w.BtnOk->click();
         },
         {"OLD.rdf", "R3.rd2", "R4.rd2", "R5.rd2", "R6.rd3"}},
        {"Select All, Ok",
         [&](frmDeleteTempRuns& w) {
             // Select All takes every listed run, so all five .rd2 files go, while OLD.rdf and
             // R6.rd3 were never listed and stay.
             w.btnSelectAll->click();
             w.BtnOk->click();
         },
         {"OLD.rdf", "R6.rd3"}},
        {"nothing selected, Delete Selected Runs, Ok",
         [&](frmDeleteTempRuns& w) {
             w.BtnDelete->click();
             EXPECT_EQ(w.Grid().MaxRows(), 5);
             w.BtnOk->click();
         },
         all},
        {"one taken off is removed by another program before Ok",
         [&](frmDeleteTempRuns& w) {
             select(w, {1, 2});
             w.BtnDelete->click();
             // R1 is removed from outside after it is taken off; OK still deletes R2.
             ASSERT_TRUE(QFile::remove(w.Folder + "R1.rd2"));
             w.BtnOk->click();
         },
         {"OLD.rdf", "R3.rd2", "R4.rd2", "R5.rd2", "R6.rd3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder f;
        // Each case copies the seven fixture files into a fresh folder.
        for (const QString& n : all) ASSERT_TRUE(QFile::copy(folder + n, f.path() + n));
        modMain::TempRunsPath = f.path();
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmDeleteTempRuns>(c.script);
        WindowRegistry::ShowModal<frmDeleteTempRuns>();
        EXPECT_EQ(FilesIn(f.path()), c.left);
    }
}

TEST(CleanUpWindows, OkAlsoClearsWhatKilledSavesLeftAndSparesASaveGoingOn) {
    // Temporary files of saves that were killed before they could replace
    // their file: a run's, which may never be saved again, and another
    // file's. A third belongs to a save still going on (it holds its lock).
    const QStringList leftovers = {".R1.rd2.korvane-save-a1b2c3d4", ".trip.gd2.korvane-save-zz99zz99"};
    const QString goingOn = ".R2.rd2.korvane-save-00000000";
    struct Case {
        const char* what;
        bool counterFiles;  // the counter-file clean-up, else the temporary-run one
        bool ok;
    } cases[] = {{"temporary runs, Ok", false, true},
                 {"temporary runs, Cancel", false, false},
                 {"counter files, Ok", true, true},
                 {"counter files, Cancel", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modMain::ResetState();
        TempFolder f;
        for (const QString& n : leftovers + QStringList{goingOn, "notes.txt"})
            ASSERT_TRUE(WriteAll(f.file(n), QByteArray(1000, 't')));
        // An exclusive lock on this file stands for a save still going on; it is held until busy
        // is destroyed at the end of the pass.
        QFile busy(f.file(goingOn));
        ASSERT_TRUE(busy.open(QIODevice::ReadOnly));
        ASSERT_EQ(::flock(busy.handle(), LOCK_EX), 0);
        WindowRegistry::ScriptedWindows windows;
        if (c.counterFiles) {
            modMain::FieldDataPath = f.path();
            // Both clean-up windows are run the same way; only OK clears the leftovers.
            windows.On<frmDeleteZKDFiles>([&](frmDeleteZKDFiles& w) { (c.ok ? w.BtnOk : w.BtnCancel)->click(); });
            WindowRegistry::ShowModal<frmDeleteZKDFiles>();
        } else {
            modMain::TempRunsPath = f.path();
            windows.On<frmDeleteTempRuns>([&](frmDeleteTempRuns& w) { (c.ok ? w.BtnOk : w.BtnCancel)->click(); });
            WindowRegistry::ShowModal<frmDeleteTempRuns>();
        }
        // The locked file and notes.txt always stay; the leftovers stay only on Cancel; sorted to
        // match FilesIn's order.
        QStringList left = QStringList{goingOn, "notes.txt"} + (c.ok ? QStringList() : leftovers);
        left.sort();
        EXPECT_EQ(FilesIn(f.path()), left);
        // Not a fixture test, so windows are destroyed here before the next case.
        WindowRegistry::DestroyAll();
    }
}

TEST_F(TempRunsTest, WindowOpensAfreshEachTime) {
    WindowRegistry::ScriptedWindows windows;
    // First showing: a run is taken off, then Cancel.
    windows.On<frmDeleteTempRuns>([&](frmDeleteTempRuns& w) {
        EXPECT_EQ(w.windowTitle(), "Select Temp Runs To Delete");
        EXPECT_EQ(w.frRunList->title(), " 5 Runs in Temp Path: " + folder);
        w.Grid().UserClick(1, 1);
        w.BtnDelete->click();
        w.BtnCancel->click();
    });
    windows.On<frmDeleteTempRuns>([&](frmDeleteTempRuns& w) {
        // The second showing starts with nothing pending and lists all five runs again.
        EXPECT_TRUE(w.PendingDeletes.isEmpty());
        EXPECT_EQ(w.Grid().MaxRows(), 5);  // listed again
        w.cmdHelp->click();
        EXPECT_TRUE(Help::CurrentPage().endsWith("/temp-run-cleanup.html"));
        w.BtnOk->click();
    });
    WindowRegistry::ShowModal<frmDeleteTempRuns>();
    WindowRegistry::ShowModal<frmDeleteTempRuns>();
    // OK with nothing pending deletes nothing, so all seven files remain.
    EXPECT_EQ(FilesIn(folder).size(), 7);
}

// Run files copied from Windows (".RD2", ".Rd2") are listed with the
// program's own and deleted by their names on disk. Two spellings of one
// run are listed once, the user is told which file the row stands for, and
// only that one is deleted.
TEST(DeleteTempRuns, RunFilesWithTheExtensionInAnyCaseAreListedAndDeleted) {
    modMain::ResetState();
    TempFolder f;
    const QString folder = f.path();
    modMain::TempRunsPath = folder;
    const struct {
        const char* file;
        int day;
    } runs[] = {{"a.rd2", 16}, {"B.RD2", 17}, {"c.Rd2", 18}, {"p.rd2", 19}};
    for (const auto& r : runs) {
        // Each run is written under one name and renamed to spell its extension another way.
        PutRun(folder, "tmp", 6, r.day, 0.25, 1000, 60);
        ASSERT_TRUE(QFile::rename(folder + "tmp.rd2", folder + r.file));
    }
    // A second file for run p, differing only in the case of its extension.
    ASSERT_TRUE(WriteAll(folder + "p.RD2", "another"));
    Prompts::ScriptedPrompts prompts;
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmDeleteTempRuns>([&](frmDeleteTempRuns& w) {
        GridModel& g = w.Grid();
        // The two p files are listed as one run.
        ASSERT_EQ(g.MaxRows(), 4);
        QStringList names, dates;
        for (int r = 1; r <= 4; ++r) {
            names << g.Text(1, r);
            dates << g.Text(2, r);
        }
        EXPECT_EQ(names, (QStringList{" a", " B", " c", " p"}));
        EXPECT_EQ(dates, (QStringList{"06/16/08", "06/17/08", "06/18/08", "06/19/08"}));
        EXPECT_EQ(w.frRunList->title(), " 4 Runs in Temp Path: " + folder);
        // Row 2 is B; once it is taken off, p moves to row 3.
        w.Grid().UserClick(1, 2);
        w.BtnDelete->click();
        w.Grid().UserClick(1, 3);  // p, now in row 3
        w.BtnOk->click();
    });
    WindowRegistry::ShowModal<frmDeleteTempRuns>();
    ASSERT_EQ(prompts.Texts().size(), 1);
    // One prompt names the file the p row stands for and the spelling that is not used.
    EXPECT_TRUE(prompts.LastText().endsWith("\"p\" opens \"p.rd2\"; \"p.RD2\" is not used."))
        << prompts.LastText().toStdString();
    // B.RD2 and p.rd2 are deleted; p.RD2, the spelling not used, stays.
    EXPECT_EQ(FilesIn(folder), (QStringList{"a.rd2", "c.Rd2", "p.RD2"}));
    WindowRegistry::DestroyAll();
}

TEST(DeleteTempRuns, EmptyFolderShowsCountZero) {
    modMain::ResetState();
    TempFolder f;
    modMain::TempRunsPath = f.path();
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmDeleteTempRuns>([&](frmDeleteTempRuns& w) {
        // The temporary-run clean-up shows a count of 0, where the counter-file clean-up leaves
        // its title empty.
        EXPECT_EQ(w.frRunList->title(), " 0 Runs in Temp Path: " + f.path());
        // Select All and OK on an empty list must go through.
        w.btnSelectAll->click();
        w.BtnOk->click();
    });
    WindowRegistry::ShowModal<frmDeleteTempRuns>();
    WindowRegistry::DestroyAll();
}

}  // namespace
