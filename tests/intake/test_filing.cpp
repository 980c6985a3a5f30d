// Filing temporary runs without a window: run lists, bands, the rename
// template with undo, delete, and moving into study groups.

#include "intake/Filing.h"
#include "platform/Grid.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace Filing;

namespace {

// A run file of a few seconds whose header carries recognisable figures.
void WriteRun(const QString& folder, const QString& name, std::int32_t length = 100,
              const QString& notes = QString()) {
    // Starting from EmptyRun stops fields from an earlier WriteRun carrying into this file, above
    // all Notes, which is only assigned when non-empty.
    modMain::CurRun = modMain::EmptyRun;
    // The list shows these header figures as "06/15/08", "07:45", "Primary" and "After", as the
    // list test expects.
    modMain::CurRun.RunDate = RecordCodec::DateSerial(2008, 6, 15);
    modMain::CurRun.RunTime = RecordCodec::TimeSerial(7, 45, 0);
    modMain::CurRun.RunType = RecordCodec::kTrue;
    modMain::CurRun.BeforeOrAfter = RecordCodec::kFalse;
    // Length is the figure later read back to tell which file ended up under a name, such as 999
    // for the run that blocks a rename.
    modMain::CurRun.Length = length;
    modMain::CurRun.Duration = 3;
    modMain::CurRun.NumberOfSections = 2;
    if (!notes.isEmpty()) modMain::CurRun.Notes.Assign(notes);
    modMain::CurRun.SampleCount = 3;
    // The pulse and sample arrays only give the file a body; no test looks at them.
    modMain::RunPulses.assign(4, 7);
    modMain::RunSamples.assign(4, RunSampleRecord{});
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on; the
    // message names the folder and run that failed.
    const modMain::RunFileResult written = modMain::WriteRunFile(folder, name);
    ASSERT_TRUE(written) << modMain::RunFileStatusText(written, folder, name).toStdString();
}

bool RunExists(const QString& folder, const QString& name) {
    // A run is the file name plus ".rd2" directly in folder, so folder must end with a slash, as
    // temp, root and north do.
    return QFileInfo(folder + name + ".rd2").isFile();
}

class FilingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the modMain globals, since WriteRun and ReadRunFile work through CurRun and the
        // run arrays.
        modMain::ResetState();
        // Temp holds unfiled runs and SG is the study-group root, with a North group ready as a
        // move target.
        temp = tmp.path() + "Temp/";
        root = tmp.path() + "SG/";
        QDir().mkpath(temp);
        QDir().mkpath(root + "North");
        // Multi mode lets several rows be selected for one rename, undo, delete or move.
        grid.SetMode(Grid::Mode::Multi);
        // One width for each of the nine columns the list fills: name, date, time, type, length,
        // duration, sections, before or after, and notes.
        SetUpRunGrid(grid, {16, 6, 6, 12, 6, 6, 12, 8, 20});
    }
    void TearDown() override { modMain::ResetState(); }

    void Fill() {
        FillRunList(grid, temp);
        // Sorting on columns 1 to 3 puts rows in name order, then date and time, so runs can be
        // picked by row number.
        grid.Sort(1, 2, 3);
    }
    QStringList NameCells() const {
        // Rows count from 1. Listed names carry a leading blank, while names given by Rename show
        // without one.
        QStringList out;
        for (int r = 1; r <= grid.MaxRows(); ++r) out << grid.Text(1, r);
        return out;
    }
    void Select(std::initializer_list<int> rows) {
        // Clearing first means exactly the given rows end up selected.
        grid.ClearSelection();
        for (int r : rows) grid.SelectRow(r);
    }

    TestSupport::TempFolder tmp;
    // Records the prompts raised so a test can count message boxes.
    Prompts::ScriptedPrompts prompts;
    QString temp, root;
    GridModel grid;
    // Carries the Rename or Undo mode, and what Undo restores, from one call to the next.
    RenameState state;
};

}  // namespace

TEST(FilingTemplate, RunNumberSteps) {
    const std::pair<QString, QString> cases[] = {
        {"001", "002"}, {"099", "100"}, {"999", "000"}, {"abc", "001"},
        {"   ", "001"}, {"12 ", "013"}, {"009", "010"}, {"7x9", "008"},
    };
    // Only leading digits count and the number wraps at three digits: "12 " gives "013", "7x9"
    // reads as 7 and gives "008", "999" gives "000", and text with no digits starts again at
    // "001".
    for (const auto& [from, to] : cases) EXPECT_EQ(NextRunNumber(from), to) << from.toStdString();
}

TEST(FilingTemplate, BoxesGiveFixedWidthsAndNames) {
    // The base name is trimmed, the direction cut to two characters ("NBX" becomes "NB"), and the
    // run number padded with blanks to three.
    Template t = ReadTemplate("  Main ", "NBX", "001");
    EXPECT_EQ(t.Dir, "NB");
    EXPECT_EQ(NewRunName(t), "Main-NB-001");
    // A short run number is padded, and the name does not keep the blank.
    t = ReadTemplate("Main", "NB", "12");
    EXPECT_EQ(t.RunNumber, "12 ");
    EXPECT_EQ(NewRunName(t), "Main-NB-12");
    // An all-blank base leaves the name starting with its hyphen, while a one-letter direction
    // keeps its padding blank ("N ").
    EXPECT_EQ(NewRunName(ReadTemplate("   ", "SB", "001")), "-SB-001");
    EXPECT_EQ(NewRunName(ReadTemplate("Main", "N", "001")), "Main-N -001");
    // The base name is cut to 20 characters.
    EXPECT_EQ(ReadTemplate(QString(25, 'x'), "NB", "001").BaseName.size(), 20);
}

TEST_F(FilingTest, ListShowsHeadersAndBandsByStudy) {
    // Written out of order so the sort has work to do; only .rd2 files are listed, so other.rdf
    // and upper.rd3 are skipped.
    WriteRun(temp, "S003R001-MAIN    -1", 5280);
    WriteRun(temp, "S001R002-MAIN    -1", 200, "  first notes  ");
    WriteRun(temp, "S002R001-MAIN    -1");
    WriteRun(temp, "S001R001-MAIN    -1");
    TestSupport::WriteAll(temp + "other.rdf", "x");
    TestSupport::WriteAll(temp + "upper.rd3", "x");  // another extension
    // Even with metric units preferred, length shows the stored figure, 5280, unchanged.
    modMain::Prefs.MetricUnits = RecordCodec::kTrue;  // lengths stay in feet here
    Fill();
    ASSERT_EQ(grid.MaxRows(), 4);
    EXPECT_EQ(NameCells(), (QStringList{" S001R001-MAIN    -1", " S001R002-MAIN    -1",
                                        " S002R001-MAIN    -1", " S003R001-MAIN    -1"}));
    // Notes lose their trailing blanks but show one leading blank: "  first notes  " becomes "
    // first notes".
    const QStringList row2 = {" S001R002-MAIN    -1", "06/15/08", "07:45", "Primary", "200",
                              "3", "2", "After", " first notes"};
    for (int c = 1; c <= 9; ++c) EXPECT_EQ(grid.Text(c, 2), row2[c - 1]) << c;
    EXPECT_EQ(grid.Text(5, 4), "5280");

    // Bands follow the study number. S001 rows 1 and 2 share a colour, S002 row 3 differs, and
    // S003 row 4 returns to the first colour, so the two colours alternate. Column -1 is the row
    // colour, and every cell of a row matches it.
    BandRows(grid);
    const std::uint32_t first = grid.BackColour(-1, 1);
    EXPECT_EQ(grid.BackColour(-1, 2), first);
    EXPECT_NE(grid.BackColour(-1, 3), first);
    EXPECT_EQ(grid.BackColour(-1, 4), first);
    for (int c = 1; c <= 9; ++c) EXPECT_EQ(grid.BackColour(c, 3), grid.BackColour(-1, 3));
    EXPECT_TRUE(first == kBandYellow || first == kBandBlue);
}

TEST_F(FilingTest, RunsFromPointFilesFormOneBand) {
    // None of these names has an S-number, so all give study 0 and share one band.
    for (const char* n : {"Trip-1", "Trip-2", "Alpha"}) WriteRun(temp, n);
    Fill();
    BandRows(grid);
    for (int r = 2; r <= 3; ++r) EXPECT_EQ(grid.BackColour(-1, r), grid.BackColour(-1, 1));
    EXPECT_EQ(StudyNumberOf("S001R002"), 1);
    // The study number is read from the digits after the S, so trailing blanks in "S7  " still
    // give 7.
    EXPECT_EQ(StudyNumberOf("S7  R001"), 7);
    EXPECT_EQ(StudyNumberOf("Main"), 0);
}

TEST_F(FilingTest, UnreadableRunKeepsItsNameAndBlankCells) {
    WriteRun(temp, "A-good", 321);
    // A file of 100 zero bytes can't be read as a run: its row keeps the name, the other cells
    // stay blank, and one message box gives the reason.
    TestSupport::WriteAll(temp + "B-short.rd2", QByteArray(100, '\0'));
    Fill();
    ASSERT_EQ(grid.MaxRows(), 2);
    EXPECT_EQ(grid.Text(5, 1), "321");
    EXPECT_EQ(grid.Text(1, 2), " B-short");
    for (int c = 2; c <= 9; ++c) EXPECT_EQ(grid.Text(c, 2), "") << c;
    EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1);  // the reader says why
}

// A counter run whose date is a NaN and whose notes were never assigned is
// listed with an empty date cell and an empty Notes cell.
TEST_F(FilingTest, RunWithNaNDateAndNoNotesIsListed) {
    const QByteArray run = TestSupport::HexFixture(
        TestSupport::DataFolder() + "records/RunNaNDate.hex", int(RunHeader::kSize));
    ASSERT_TRUE(TestSupport::WriteAll(temp + "CTR1.rd2", run));
    WriteRun(temp, "S001R001-MAIN    -1");
    Fill();
    ASSERT_EQ(grid.MaxRows(), 2);
    // The row is looked up by name rather than assumed, since the test doesn't depend on where
    // CTR1 sorts.
    const int row = grid.Text(kFileCol, 1) == "CTR1" ? 1 : 2;
    ASSERT_EQ(grid.Text(kFileCol, row), "CTR1");
    EXPECT_EQ(grid.Text(2, row), "");
    EXPECT_EQ(grid.Text(3, row), "07:30");
    EXPECT_EQ(grid.Text(5, row), "5280");
    // A Notes field that was never assigned shows as a single blank.
    EXPECT_EQ(grid.Text(9, row), " ");
}

TEST_F(FilingTest, RenameStepsRunNumbersUndoRestores) {
    for (const char* n : {"S001R001-X-1", "S001R002-X-1", "S001R003-X-1"}) WriteRun(temp, n);
    Fill();
    Select({1, 2, 3});
    // The three selected rows take run numbers 001, 002 and 003, and the mode turns to Undo.
    Result r = Rename(grid, temp, ReadTemplate("Main", "NB", "001"), state);
    EXPECT_EQ(r.outcome, Outcome::Done);
    EXPECT_TRUE(ResultText(r).isEmpty());
    EXPECT_EQ(state.mode, RenameMode::Undo);
    EXPECT_EQ(NameCells(), (QStringList{"Main-NB-001", "Main-NB-002", "Main-NB-003"}));
    for (const char* n : {"Main-NB-001", "Main-NB-002", "Main-NB-003"}) EXPECT_TRUE(RunExists(temp, n));
    EXPECT_FALSE(RunExists(temp, "S001R001-X-1"));

    // Undo restores every original name and file and turns the mode back to Rename.
    r = Undo(grid, temp, state);
    EXPECT_EQ(state.mode, RenameMode::Rename);
    EXPECT_EQ(NameCells(), (QStringList{" S001R001-X-1", " S001R002-X-1", " S001R003-X-1"}));
    for (const char* n : {"S001R001-X-1", "S001R002-X-1", "S001R003-X-1"}) EXPECT_TRUE(RunExists(temp, n));

    // The same template again gives the same names.
    Rename(grid, temp, ReadTemplate("Main", "NB", "001"), state);
    // Renaming again from the same template starts once more at 001.
    EXPECT_EQ(NameCells(), (QStringList{"Main-NB-001", "Main-NB-002", "Main-NB-003"}));

    // Undo of one: the others keep their new names for good.
    Select({2});
    Undo(grid, temp, state);
    EXPECT_EQ(NameCells(), (QStringList{"Main-NB-001", " S001R002-X-1", "Main-NB-003"}));
    Select({1, 3});
    // Once one row has been undone, the rest can't be: Undo on rows 1 and 3 does nothing, and
    // Main-NB-001 stays.
    EXPECT_EQ(Undo(grid, temp, state).done, 0);
    EXPECT_TRUE(RunExists(temp, "Main-NB-001"));
}

TEST_F(FilingTest, RenameRefusals) {
    WriteRun(temp, "R1");
    WriteRun(temp, "R2");
    Fill();
    // The empty base name is refused before the missing selection is checked.
    EXPECT_EQ(Rename(grid, temp, ReadTemplate("", "NB", "001"), state).outcome, Outcome::NoBaseName);
    EXPECT_EQ(Rename(grid, temp, ReadTemplate("Main", "NB", "001"), state).outcome,
              Outcome::NoSelection);
    EXPECT_EQ(Undo(grid, temp, state).outcome, Outcome::NoSelection);
    Select({1, 2});
    // A slash, "..", a leading dot or a colon gives BadName with a message; no file is touched and
    // the mode stays Rename.
    for (const char* bad : {"a/b", "..", ".hidden", "x:y"}) {
        const Result r = Rename(grid, temp, ReadTemplate(bad, "NB", "001"), state);
        EXPECT_EQ(r.outcome, Outcome::BadName) << bad;
        EXPECT_FALSE(ResultText(r).isEmpty());
    }
    EXPECT_EQ(state.mode, RenameMode::Rename);
    EXPECT_TRUE(RunExists(temp, "R1"));
    EXPECT_TRUE(RunExists(temp, "R2"));
}

TEST_F(FilingTest, RenameNeverOverwritesAndKeepsFailedRows) {
    WriteRun(temp, "A", 111);
    WriteRun(temp, "B", 222);
    WriteRun(temp, "Main-NB-002", 999);  // in the way of B's new name
    Fill();                              // A, B, Main-NB-002
    Select({1, 2});
    // B's new name, Main-NB-002, is taken, so only A is renamed. B is reported as "B: ..." and
    // keeps its row and file, the existing run keeps length 999, and the mode turns to Undo
    // because one rename worked.
    const Result r = Rename(grid, temp, ReadTemplate("Main", "NB", "001"), state);
    EXPECT_EQ(r.done, 1);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_TRUE(ResultText(r).contains("B:")) << ResultText(r).toStdString();
    EXPECT_EQ(grid.Text(1, 1), "Main-NB-001");
    EXPECT_EQ(grid.Text(1, 2), " B");
    EXPECT_EQ(FileNameOf(grid, 2), "B");
    ASSERT_TRUE(modMain::ReadRunFile(modMain::CurRun, temp, "Main-NB-002", false));
    EXPECT_EQ(modMain::CurRun.Length, 999);
    EXPECT_EQ(state.mode, RenameMode::Undo);
}

TEST_F(FilingTest, LongNamesActOnTheirOwnFiles) {
    // Two names alike in their first 32 characters.
    const QString a = "Northbound-Main-Street-at-Fifth-Avenue-a";
    const QString b = "Northbound-Main-Street-at-Fifth-Avenue-b";
    // These names match in their first 32 characters. The grid shows and keeps the full names, so
    // row 2 renames b (length 2) and leaves a in place.
    WriteRun(temp, a, 1);
    WriteRun(temp, b, 2);
    Fill();
    ASSERT_EQ(FileNameOf(grid, 2), b);
    EXPECT_EQ(grid.Text(1, 2), " " + b);
    Select({2});
    Rename(grid, temp, ReadTemplate("Main", "NB", "001"), state);
    EXPECT_TRUE(RunExists(temp, a));
    ASSERT_TRUE(modMain::ReadRunFile(modMain::CurRun, temp, "Main-NB-001", false));
    EXPECT_EQ(modMain::CurRun.Length, 2);

    Select({1});
    // Moving a into North removes its row, so Main-NB-001 becomes row 1 for the Delete below,
    // which empties the grid.
    const Result m = Move(grid, temp, root + "North/", state);
    EXPECT_EQ(m.done, 1);
    EXPECT_TRUE(RunExists(root + "North/", a));
    EXPECT_FALSE(RunExists(temp, a));
    EXPECT_TRUE(RunExists(temp, "Main-NB-001"));

    Select({1});
    Delete(grid, temp, state);
    EXPECT_FALSE(RunExists(temp, "Main-NB-001"));
    EXPECT_EQ(grid.MaxRows(), 0);
}

TEST_F(FilingTest, DeleteRemovesFilesAndRowsAndSortsAgain) {
    for (const char* n : {"C", "A", "B"}) WriteRun(temp, n);
    Fill();
    // Nothing is selected, so nothing is deleted; deleting rows 1 and 3 (A and C) leaves B, still
    // sorted.
    EXPECT_EQ(Delete(grid, temp, state).outcome, Outcome::NoSelection);
    Select({1, 3});
    const Result r = Delete(grid, temp, state);
    EXPECT_EQ(r.done, 2);
    EXPECT_EQ(NameCells(), QStringList{" B"});
    EXPECT_FALSE(RunExists(temp, "A"));
    EXPECT_FALSE(RunExists(temp, "C"));
    EXPECT_TRUE(RunExists(temp, "B"));
}

TEST_F(FilingTest, MoveRefusesClashesAndKeepsFailedRows) {
    const QString north = root + "North/";
    for (const char* n : {"R1", "R2", "R3", "R4"}) WriteRun(temp, n, 10);
    WriteRun(north, "R2", 77);                 // a run of that name is filed already
    QDir().mkpath(north + "R3.rd2");           // a folder stands where R3's copy would go
    Fill();
    QFile::remove(temp + "R4.rd2");            // gone since it was listed
    Select({1, 2, 3, 4});
    state.mode = RenameMode::Undo;
    // R1 moves. R2 is listed as a clash and the filed copy keeps length 77. R3's copy fails on the
    // folder in its place with EEXIST. R4's row is dropped with its missing file. Remaining rows
    // are deselected, and the mode set to Undo returns to Rename.
    const Result r = Move(grid, temp, north, state);
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(r.clashes, QStringList{" R2"});
    // The system's own reason: a folder holds R3's name in the group.
    EXPECT_EQ(FailureLines(r), QStringList{"R3: " + QString::fromLocal8Bit(std::strerror(EEXIST))});
    EXPECT_TRUE(ResultText(r).contains("R3"));
    // R1 moved; R2 and R3 stay, deselected; R4's row went with its file.
    EXPECT_EQ(NameCells(), (QStringList{" R2", " R3"}));
    EXPECT_EQ(grid.SelectedCount(), 0);
    EXPECT_TRUE(RunExists(north, "R1"));
    EXPECT_FALSE(RunExists(temp, "R1"));
    EXPECT_TRUE(RunExists(temp, "R2"));
    EXPECT_TRUE(RunExists(temp, "R3"));
    ASSERT_TRUE(modMain::ReadRunFile(modMain::CurRun, north, "R2", false));
    EXPECT_EQ(modMain::CurRun.Length, 77);
    EXPECT_EQ(state.mode, RenameMode::Rename);
    EXPECT_TRUE(QFileInfo(north + "R3.rd2").isDir());
}

TEST_F(FilingTest, MoveFileNeverOverwritesAndCopiesExactly) {
    WriteRun(temp, "R1");
    const QByteArray bytes = TestSupport::ReadAll(temp + "R1.rd2");
    TestSupport::WriteAll(root + "taken.rd2", "keep");
    QString why;
    // An existing target is never replaced: the copy fails with EEXIST and "keep" survives.
    EXPECT_EQ(MoveFile(temp + "R1.rd2", root + "taken.rd2", &why), MoveResult::CopyFailed);
    EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(EEXIST)));
    EXPECT_EQ(TestSupport::ReadAll(root + "taken.rd2"), "keep");
    EXPECT_EQ(MoveFile(temp + "none.rd2", root + "none.rd2"), MoveResult::SourceMissing);
    // A target folder that is a regular file: the copy fails, the source stays.
    TestSupport::WriteAll(tmp.path() + "plain", "x");
    // With a regular file where the target folder should be, the copy fails with ENOTDIR and the
    // source stays.
    EXPECT_EQ(MoveFile(temp + "R1.rd2", tmp.path() + "plain/R1.rd2", &why), MoveResult::CopyFailed);
    EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    // A good move gives a byte-for-byte copy and removes the source.
    EXPECT_EQ(MoveFile(temp + "R1.rd2", root + "R1.rd2"), MoveResult::Moved);
    EXPECT_EQ(TestSupport::ReadAll(root + "R1.rd2"), bytes);
    EXPECT_FALSE(QFileInfo::exists(temp + "R1.rd2"));
}

TEST_F(FilingTest, StudyGroupNamesStayUnderTheRoot) {
    EXPECT_EQ(StudyGroupFolder(root, "North").folder, root + "North/");
    // Names are trimmed and may nest, each result ending in a slash.
    EXPECT_EQ(StudyGroupFolder(root, "  North/Sub ").folder, root + "North/Sub/");
    // Empty or blank names, parent steps, absolute paths, colons, leading dots and empty segments
    // are all refused, each with a message.
    for (const char* bad : {"", "   ", "..", "../Outside", "North/../..", "/etc", "a:b", ".hidden",
                            "North//Sub"}) {
        const FilePaths::SubFolderResult group = StudyGroupFolder(root, bad);
        EXPECT_FALSE(group.ok()) << bad;
        EXPECT_FALSE(FilePaths::SubFolderText(group, root, bad).isEmpty()) << bad;
    }
}
