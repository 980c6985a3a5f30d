// The Pocket PC choosers: the offer to copy, the database list and the
// hand-over.

#include "fieldlogs/PdaChooser.h"
#include "fieldlogs/PocketPcLink.h"
#include "fieldlogs/frmGPSPDASelect.h"
#include "fieldlogs/frmOBDPDASelect.h"
#include "platform/Grid.h"
#include "platform/HandheldDb.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "tests/common/TestSupport.h"
#include "tests/fieldlogs/DamagedMdb.h"
#include "workspace/ModMain.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

using namespace TestSupport;
using HandheldDb::FieldType;
using HandheldDb::FieldValue;
using PdaChooser::Logger;
namespace rapi = modWinCERAPIConnectionHandler;

namespace {

// The title that every transfer alert below is checked against.
const QString kAlertTitle = QStringLiteral("Pocket-PC Data Transfer Alert");

// A failed ASSERT here returns only from this helper, so the test goes on and fails on whatever
// the missing file breaks next.
void CopyFixture(const QString& name, const QString& to) {
    ASSERT_TRUE(QFile::copy(DataFolder() + QStringLiteral("mdb/") + name, to));
}

// A GPS ".pdb" whose records have the given field 0 values and field 8
// values.
void WriteGpsPdb(const QString& path, const std::vector<std::pair<double, std::int32_t>>& recs) {
    // Nine fields; field 0 holds each record's date and field 8 the value the run count is taken
    // from, the others fixed so only these two vary between records.
    const std::vector<FieldType> types{FieldType::Date,   FieldType::Long, FieldType::Long,
                                       FieldType::Single, FieldType::Single, FieldType::Long,
                                       FieldType::Long,   FieldType::Long, FieldType::Long};
    std::vector<std::vector<FieldValue>> records;
    for (const auto& [when, f8] : recs)
        records.push_back({FieldValue::Date(when), FieldValue::Long(45301234),
                           FieldValue::Long(122301234), FieldValue::Single(20), FieldValue::Single(1),
                           FieldValue::Long(7), FieldValue::Long(1), FieldValue::Long(1),
                           FieldValue::Long(f8)});
    ASSERT_TRUE(HandheldDb::WritePdb(path, QStringLiteral("GPSData"), types, records));
}

// Two records: field 0 gives the first and last times, and field 3 of the last record gives the
// run count shown.
void WriteObdPdb(const QString& path, double first, double last, std::int32_t lastRun) {
    const std::vector<FieldType> types{FieldType::Date, FieldType::Single, FieldType::Long,
                                       FieldType::Long};
    std::vector<std::vector<FieldValue>> records{
        {FieldValue::Date(first), FieldValue::Single(10), FieldValue::Long(1), FieldValue::Long(1)},
        {FieldValue::Date(last), FieldValue::Single(12), FieldValue::Long(2),
         FieldValue::Long(lastRun)}};
    ASSERT_TRUE(HandheldDb::WritePdb(path, QStringLiteral("OBDData"), types, records));
}

// As the laptop helper, but with seconds, since the Pocket PC lists show times to the second.
double At(int y, int mo, int d, int h, int mi, int s) {
    return RecordCodec::DateSerial(y, mo, d) + RecordCodec::TimeSerial(h, mi, s);
}

class PdaChooserTest : public ::testing::Test {
protected:
    // Resets the connection handler and replaces the chooser's delay with a recorder, so no test
    // waits; the globals are cleared so each test starts with nothing chosen and no device
    // connected.
    void SetUp() override {
        rapi::ResetForTests();
        PdaChooser::SetDelayForTests([this](int ms) { delays.push_back(ms); });
        folder = tmp.path() + QStringLiteral("field/");
        device = tmp.path() + QStringLiteral("device/");
        ASSERT_TRUE(QDir().mkpath(folder));
        PdaChooser::SetUpFileGrid(files, Logger::Gps);
        modMain::FieldDataPath = folder;
        modMain::GPSDataPath.clear();
        modMain::GPSFileName.clear();
        modMain::GPSDataReady = false;
        modMain::OBDDataPath.clear();
        modMain::OBDDataReady = false;
        modMain::PDAFileIsPDB = false;
        modMain::PDAConnected = false;
        modMain::ScreenWidthPixels = 1024;
    }
    void TearDown() override {
        // Chooser windows outlive a single ShowModal (ReadingAFolderShowsTheWaitCursor fetches one
        // before opening it), so they are destroyed here before the next test.
        WindowRegistry::DestroyAll();
        PdaChooser::SetDelayForTests(nullptr);
        rapi::ResetForTests();
    }
    // A device with the loggers' folders, connected within the time-out.
    void PlugInDevice() {
        // Both loggers' program folders are made, so the device root counts as a handheld for
        // either chooser.
        ASSERT_TRUE(QDir().mkpath(device + QStringLiteral("Program Files/Quorvin")));
        ASSERT_TRUE(QDir().mkpath(device + QStringLiteral("Program Files/Dreskel")));
        rapi::Override().deviceRoot = device;
    }
    void Unplugged() {
        // The root does not exist, and the clock only moves when the handler pauses, so the
        // connection time-out runs out at once without real waiting.
        rapi::Override().deviceRoot = tmp.path() + QStringLiteral("no device");
        rapi::Override().clockMs = [this] { return clock; };
        rapi::Override().pause = [this](int ms) { clock += ms; };
    }
    QStringList Column(int col) const { return Column(files, col); }
    // Rows 1 to MaxRows of one column; the heading row 0 is left out.
    static QStringList Column(const GridModel& grid, int col) {
        QStringList out;
        for (int r = 1; r <= grid.MaxRows(); ++r) out << grid.Text(col, r);
        return out;
    }

    TempFolder tmp;
    QString folder, device;
    GridModel files;
    std::vector<int> delays;
    std::int64_t clock = 0;
};

// ---- listing ------------------------------------------------------------------

TEST_F(PdaChooserTest, MdbDatabasesComeFirstAndUnusableOnesAreNotListed) {
    WriteGpsPdb(folder + QStringLiteral("Aardvark.pdb"), {{At(2007, 5, 15, 7, 0, 0), 3}});
    CopyFixture(QStringLiteral("GPSData.mdb"), folder + QStringLiteral("Zulu.mdb"));
    CopyFixture(QStringLiteral("empty-GPSData.mdb"), folder + QStringLiteral("Empty.mdb"));
    CopyFixture(QStringLiteral("wrong-table.mdb"), folder + QStringLiteral("Wrong.mdb"));
    Prompts::ScriptedPrompts prompts;
    // Two rows from four files: the .mdb is listed before the .pdb though its name sorts later,
    // the empty-table .mdb is dropped without a word, and the table-less one is dropped and named.
    EXPECT_EQ(PdaChooser::FillFileGrid(files, Logger::Gps, folder), 2);
    EXPECT_EQ(Column(1), (QStringList{" Zulu", " Aardvark"}));
    EXPECT_EQ(Column(5), (QStringList{"MDB", "PDB"}));
    // Both show 3 runs: the .mdb's from its table, the .pdb's from the one record's field 8 value.
    EXPECT_EQ(Column(4), (QStringList{" 3", " 3"}));
    // The empty table is passed over quietly; the table-less file is named.
    EXPECT_EQ(prompts.Texts(),
              (QStringList{"unable to open " + folder + "Wrong.mdb (it holds no table GPSData)"}));
    EXPECT_EQ(prompts.log[0].title, Prompts::ProgramTitle());
    EXPECT_EQ(prompts.log[0].icon, Prompts::Icon::None);
    EXPECT_EQ(files.Text(1, 0), "File Name");
    EXPECT_EQ(files.Text(4, 0), "# Runs");

    // The same folder listed again, and an empty one.
    EXPECT_EQ(PdaChooser::FillFileGrid(files, Logger::Gps, folder), 2);
    TempFolder none;
    EXPECT_EQ(PdaChooser::FillFileGrid(files, Logger::Gps, none.path()), 0);
    EXPECT_EQ(files.MaxRows(), 0);
}

TEST_F(PdaChooserTest, PackedDatabaseShowsTheTimesOfThePointGrid) {
    // The packed fixture's field 0 runs seven hours ahead; its points are
    // shown seven hours back, at the plain fixture's times.
    CopyFixture(QStringLiteral("GPSData.mdb"), folder + QStringLiteral("Plain.mdb"));
    CopyFixture(QStringLiteral("GPSData-packed.mdb"), folder + QStringLiteral("Packed.mdb"));
    Prompts::ScriptedPrompts prompts;
    ASSERT_EQ(PdaChooser::FillFileGrid(files, Logger::Gps, folder), 2);
    EXPECT_EQ(Column(1), (QStringList{" Packed", " Plain"}));
    // Start and end cells match the plain database's once the packed one's seven-hour lead is
    // taken off.
    EXPECT_EQ(files.Text(2, 1), files.Text(2, 2));
    EXPECT_EQ(files.Text(3, 1), files.Text(3, 2));
    EXPECT_TRUE(files.Text(2, 2).startsWith("05/15/2007 07:4")) << files.Text(2, 2).toStdString();
    EXPECT_EQ(Column(4), (QStringList{" 3", " 3"}));
}

TEST_F(PdaChooserTest, RunCountFollowsTheLayout) {
    const double t = At(2007, 5, 15, 9, 0, 0);
    struct Case {
        std::int32_t first, last;
        QString runs;
    } cases[] = {{3, 7, " 7"}, {201001, 205012, " 5"}, {1001, 5003, " 5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        TempFolder f;
        WriteGpsPdb(f.path() + QStringLiteral("GPSData.pdb"), {{t, c.first}, {t + 0.01, c.last}});
        ASSERT_EQ(PdaChooser::FillFileGrid(files, Logger::Gps, f.path()), 1);
        EXPECT_EQ(files.Text(4, 1), c.runs);
        // Ten records or fewer: no hour offset.
        EXPECT_EQ(files.Text(2, 1), "05/15/2007 09:00:00");
    }
}

TEST_F(PdaChooserTest, UnreadablePdbStaysListedWithNoRuns) {
    // Not a database, yet named .pdb: it stays listed, unlike an unusable .mdb.
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("Logger.pdb"), "a logger's own database"));
    // A copy from the handheld that never began.
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("Empty.pdb"), QByteArray()));
    // An upper-case .PDB is found, and the File column keeps that case.
    WriteGpsPdb(folder + QStringLiteral("Upper.PDB"), {{At(2007, 5, 15, 9, 0, 0), 4}});
    // An OBD-II database is none of the GPS logger's.
    WriteObdPdb(folder + QStringLiteral("Xobd.pdb"), At(2007, 3, 3, 14, 5, 9), At(2007, 3, 3, 14, 9, 0), 6);
    Prompts::ScriptedPrompts prompts;
    // All four .pdb files are listed; those that could not be read show 0 runs and blank times.
    ASSERT_EQ(PdaChooser::FillFileGrid(files, Logger::Gps, folder), 4);
    EXPECT_EQ(Column(1), (QStringList{" Empty", " Logger", " Upper", " Xobd"}));
    EXPECT_EQ(Column(4), (QStringList{" 0", " 0", " 4", " 0"}));
    EXPECT_EQ(files.Text(2, 2), "");
    EXPECT_EQ(files.Text(PdaChooser::kColFile, 3), "Upper.PDB");
    // Every database that could not be opened, in one box.
    EXPECT_EQ(prompts.Texts(),
              (QStringList{"unable to open " + folder + "Empty.pdb (it is empty)\n"
                           "unable to open " + folder +
                           "Logger.pdb (the loggers' own .pdb files are not read)\n"
                           "unable to open " + folder + "Xobd.pdb (it holds no table GPSData)"}));
}

TEST_F(PdaChooserTest, ObdTimesAreTimesOfDayAndRunsFromFieldThree) {
    PdaChooser::SetUpFileGrid(files, Logger::Obd);
    // The OBD-II grid's time columns are 8 wide, room for a time of day with seconds but no date.
    EXPECT_EQ(files.ColWidth(2), 8);
    CopyFixture(QStringLiteral("OBDData.mdb"), folder + QStringLiteral("OBDData.mdb"));
    WriteObdPdb(folder + QStringLiteral("OBDData.pdb"), At(2007, 3, 3, 14, 5, 9),
                At(2007, 3, 3, 14, 9, 0), 6);
    // A GPS database is not one of the OBD logger's.
    CopyFixture(QStringLiteral("GPSData.mdb"), folder + QStringLiteral("Gps.mdb"));
    Prompts::ScriptedPrompts prompts;
    ASSERT_EQ(PdaChooser::FillFileGrid(files, Logger::Obd, folder), 2);
    EXPECT_EQ(Column(5), (QStringList{"MDB", "PDB"}));
    // The .mdb shows its table's 2 runs; the .pdb shows 6, the last record's field 3.
    EXPECT_EQ(Column(4), (QStringList{" 2", " 6"}));
    EXPECT_EQ(files.Text(2, 2), "14:05:09");
    EXPECT_EQ(files.Text(3, 2), "14:09:00");
    EXPECT_FALSE(files.Text(2, 1).contains('/'));
    // The one box names Gps.mdb, which lacks the OBD-II table.
    EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1);
}

// ---- the windows ---------------------------------------------------------------

TEST_F(PdaChooserTest, NoCopyThenSelectHandsTheDatabaseOver) {
    TempFolder other;
    WriteGpsPdb(other.path() + QStringLiteral("Trip.pdb"), {{At(2007, 5, 15, 9, 0, 0), 2}});
    CopyFixture(QStringLiteral("GPSData.mdb"), other.path() + QStringLiteral("Old.mdb"));
    CopyFixture(QStringLiteral("GPSData.mdb"), folder + QStringLiteral("Here.mdb"));
    Prompts::ScriptedPrompts prompts;
    // No to the copy offer, so the chooser lists the field folder without trying to connect.
    prompts.answers = {Prompts::Answer::No};
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSPDASelect>([&](frmGPSPDASelect& w) {
        EXPECT_EQ(w.windowTitle(), "Select GPS Database to Process");
        EXPECT_EQ(modMain::GPSDataPath, folder);
        EXPECT_EQ(w.Files().MaxRows(), 1);
        w.cmdHelp->click();
        EXPECT_TRUE(Help::CurrentPage().endsWith("/source-choosers.html"));
        // A change the program makes is not acted on.
        w.Tree_SelectionChange(QDir::cleanPath(other.path()), false);
        EXPECT_EQ(w.CurrentFolder, folder);
        w.Tree_SelectionChange(QDir::cleanPath(other.path()), true);
        ASSERT_EQ(w.Files().MaxRows(), 2);
        // Row 2 of the other folder is Trip.pdb, the .mdb being listed first.
        w.Files().SetActiveCell(1, 2);
        w.BtnSelect->click();
    });
    WindowRegistry::ShowModal<frmGPSPDASelect>();
    ASSERT_FALSE(prompts.log.empty());
    EXPECT_EQ(prompts.log[0].title, kAlertTitle);
    // The alert's lines end in "\r\n" and this one names the GPS logger's folder; the OBD-II
    // chooser names the other logger's.
    EXPECT_EQ(prompts.log[0].text,
              "If you wish to have Korvane copy \r\nQuorvin database files into your \r\n"
              "selected field data folder, place \r\nyour Pocket-PC device in its cradle now "
              "\r\n& click Yes. Otherwise, click No.\r\n");
    EXPECT_EQ(prompts.log[0].buttons, Prompts::Buttons::YesNo);
    EXPECT_EQ(prompts.log[0].icon, Prompts::Icon::Exclamation);
    EXPECT_FALSE(rapi::IsRapiConnected());
    EXPECT_EQ(rapi::ConnectionsStarted(), 0);
    EXPECT_EQ(modMain::GPSDataPath, other.path());
    EXPECT_EQ(modMain::GPSFileName, "Trip");
    EXPECT_TRUE(modMain::GPSDataReady);
    // Set because the database chosen is a .pdb; DamagedMdbDatabasesAreNamedAndTheOthersListed
    // shows it false for an .mdb.
    EXPECT_TRUE(modMain::PDAFileIsPDB);
}

// A database whose name begins with a blank is handed over by its own
// name, never by the trimmed one, which names another database.
TEST_F(PdaChooserTest, SelectHandsOverTheNameOnDiskBlanksAndAll) {
    WriteGpsPdb(folder + QStringLiteral(" Trip.pdb"), {{At(2007, 5, 15, 9, 0, 0), 2}});
    WriteGpsPdb(folder + QStringLiteral("Trip.pdb"), {{At(2007, 6, 1, 9, 0, 0), 7}});
    Prompts::ScriptedPrompts prompts;
    prompts.answers = {Prompts::Answer::No};
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSPDASelect>([&](frmGPSPDASelect& w) {
        // Sorted by the name on disk, so the blank-led file comes first; both name cells would
        // read " Trip" after the leading blank is added.
        ASSERT_EQ(Column(w.Files(), PdaChooser::kColFile), (QStringList{" Trip.pdb", "Trip.pdb"}));
        w.Files().SetActiveCell(1, 1);
        // A real mouse click, so the handover goes through the same path a user's click takes.
        QTest::mouseClick(w.BtnSelect, Qt::LeftButton);
    });
    WindowRegistry::ShowModal<frmGPSPDASelect>();
    EXPECT_TRUE(modMain::GPSDataReady);
    EXPECT_EQ(modMain::GPSDataPath, folder);
    EXPECT_EQ(modMain::GPSFileName, " Trip");
}

TEST_F(PdaChooserTest, CancelAndCloseBoxLeaveNothingReady) {
    TempFolder other;
    CopyFixture(QStringLiteral("OBDData.mdb"), folder + QStringLiteral("OBDData.mdb"));
    Prompts::ScriptedPrompts prompts;
    // Every prompt, the copy offer included, is answered No.
    prompts.defaultAnswer = Prompts::Answer::No;
    WindowRegistry::ScriptedWindows windows;
    // Set beforehand, so the check after Cancel shows Cancel clears it.
    modMain::OBDDataReady = true;
    windows.On<frmOBDPDASelect>([&](frmOBDPDASelect& w) {
        EXPECT_EQ(w.windowTitle(), "Select OBD Database to Process");
        w.Tree_SelectionChange(QDir::cleanPath(other.path()), true);
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmOBDPDASelect>();
    EXPECT_FALSE(modMain::OBDDataReady);
    // The browsed folder never reaches OBDDataPath, since only Select hands a folder over.
    EXPECT_EQ(modMain::OBDDataPath, folder);
    EXPECT_TRUE(prompts.log[0].text.contains("Dreskel database files"));

    // Closed by its close box after a Select in an earlier opening.
    modMain::OBDDataReady = true;
    // No script is registered for this opening, so the window is closed at once, as by its close
    // box.
    WindowRegistry::ShowModal<frmOBDPDASelect>();  // no script: closed at once
    EXPECT_FALSE(modMain::OBDDataReady);
}

TEST_F(PdaChooserTest, SelectOnAnEmptyListOnlyBeeps) {
    Prompts::ScriptedPrompts prompts;
    prompts.defaultAnswer = Prompts::Answer::No;
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSPDASelect>([&](frmGPSPDASelect& w) {
        w.BtnSelect->click();
        // Select with no rows beeps and leaves the window open; nothing is handed over.
        EXPECT_TRUE(WindowRegistry::IsOpen(&w));
    });
    WindowRegistry::ShowModal<frmGPSPDASelect>();
    EXPECT_EQ(prompts.Beeps(), 1);
    EXPECT_FALSE(modMain::GPSDataReady);
    EXPECT_EQ(modMain::GPSFileName, "");
}

TEST_F(PdaChooserTest, YesCopiesTheDeviceDatabaseOverTheOldCopy) {
    PlugInDevice();
    WriteGpsPdb(device + QStringLiteral("Program Files/Quorvin/GPSData.pdb"),
                {{At(2007, 5, 15, 9, 0, 0), 1}, {At(2007, 5, 15, 9, 5, 0), 4}});
    // A stale copy under the same name, which the Yes answer must overwrite.
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("GPSData.pdb"), "an older copy"));
    Prompts::ScriptedPrompts prompts;
    WindowRegistry::ScriptedWindows windows;
    // Two imports in a row, each answering Yes and selecting the one row.
    for (int import = 0; import < 2; ++import) {
        prompts.answers = {Prompts::Answer::Yes};
        windows.On<frmGPSPDASelect>([&](frmGPSPDASelect& w) {
            ASSERT_EQ(w.Files().MaxRows(), 1);
            // 4 runs is the device database's last field 8 value, so the old copy was replaced
            // before listing.
            EXPECT_EQ(w.Files().Text(4, 1), " 4");
            w.BtnSelect->click();
        });
        WindowRegistry::ShowModal<frmGPSPDASelect>();
        EXPECT_EQ(modMain::PDACopyResult, 0);
        EXPECT_TRUE(modMain::GPSDataReady);
        EXPECT_EQ(modMain::GPSFileName, "GPSData");
    }
    // Both imports copied over one connection, with a second's wait each
    // and no box but the alert.
    EXPECT_EQ(rapi::ConnectionsStarted(), 1);
    // Each copy is followed by a one-second delay, caught by the recorder instead of waiting.
    EXPECT_EQ(delays, (std::vector<int>{1000, 1000}));
    EXPECT_EQ(prompts.Texts().size(), 2);
    EXPECT_EQ(prompts.Beeps(), 0);
}

// Enter on the transfer alert: with no copy in the field folder it answers
// Yes and the database is copied; once a copy is there (perhaps of a survey
// not processed yet) Yes would replace it, and Enter answers No. The alert
// shows its title whole.
TEST_F(PdaChooserTest, EnterOnTheAlertNeverReplacesAnEarlierCopy) {
    PlugInDevice();
    WriteGpsPdb(device + QStringLiteral("Program Files/Quorvin/GPSData.pdb"),
                {{At(2007, 5, 15, 9, 0, 0), 1}, {At(2007, 5, 15, 9, 5, 0), 4}});
    const QByteArray onDevice = ReadAll(device + QStringLiteral("Program Files/Quorvin/GPSData.pdb"));
    Prompts::ScriptedPrompts prompts;
    int titleRoom = 0;
    // Measures the room left beside the title in a bold version of the box's font, then answers
    // with Enter so the box's default button decides.
    prompts.answerBox = [&](QMessageBox& box) {
        QFont bold = box.font();
        bold.setBold(true);
        titleRoom = box.width() - QFontMetrics(bold).horizontalAdvance(box.windowTitle());
        TestSupport::PressEnter(box);
    };
    WindowRegistry::ScriptedWindows windows;
    const auto select = [](frmGPSPDASelect& w) { w.BtnSelect->click(); };

    windows.On<frmGPSPDASelect>(select);
    WindowRegistry::ShowModal<frmGPSPDASelect>();
    ASSERT_EQ(prompts.log.size(), 1u) << prompts.Texts().join("|").toStdString();
    EXPECT_EQ(prompts.log[0].title, kAlertTitle);
    EXPECT_EQ(prompts.log[0].buttons, Prompts::Buttons::YesNo);
    // More than 100 pixels to spare means the title is not cut off.
    EXPECT_GT(titleRoom, 100);
    EXPECT_EQ(ReadAll(folder + QStringLiteral("GPSData.pdb")), onDevice);  // copied

    // A copy of an earlier survey.
    WriteGpsPdb(folder + QStringLiteral("GPSData.pdb"), {{At(2007, 5, 14, 9, 0, 0), 1}});
    const QByteArray earlier = ReadAll(folder + QStringLiteral("GPSData.pdb"));
    windows.On<frmGPSPDASelect>([](frmGPSPDASelect& w) { w.BtnCancel->click(); });
    WindowRegistry::ShowModal<frmGPSPDASelect>();
    ASSERT_EQ(prompts.log.size(), 2u) << prompts.Texts().join("|").toStdString();
    EXPECT_EQ(prompts.log[1].buttons, Prompts::Buttons::YesNoDefaultNo);
    EXPECT_EQ(ReadAll(folder + QStringLiteral("GPSData.pdb")), earlier);  // kept
    // Still one connection: the second Enter answered No, so no second connection was made.
    EXPECT_EQ(rapi::ConnectionsStarted(), 1);
}

TEST_F(PdaChooserTest, ConnectAndCopyFailuresAreReportedThenTheFolderIsListed) {
    CopyFixture(QStringLiteral("OBDData.mdb"), folder + QStringLiteral("Older.mdb"));
    struct Case {
        const char* what;
        bool plugged;
        QString title, text;
    } cases[] = {
        {"out of the cradle", false, "Error Connecting to PDA",
         "Cannot connect with PDA.\r\nCheck that PDA is in cradle and turned on.\r\n"
         "Also check that its storage is mounted as a folder holding Program Files/Quorvin or "
         "Program Files/Dreskel (under /media, /run/media or /mnt, or where KORVANE_HANDHELD "
         "points).\r\n"
         "If problem continues, contact Technical Support.\r\n"},
        {"no database on the device", true, "Error Copying Files",
         " Error number 1 detected. Contact Technical Support for help."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rapi::ResetForTests();
        if (c.plugged)
            PlugInDevice();
        else
            Unplugged();
        Prompts::ScriptedPrompts prompts;
        prompts.answers = {Prompts::Answer::Yes};
        WindowRegistry::ScriptedWindows windows;
        int rows = -1;
        // The older database is still listed after the failure.
        windows.On<frmOBDPDASelect>([&](frmOBDPDASelect& w) { rows = w.Files().MaxRows(); });
        WindowRegistry::ShowModal<frmOBDPDASelect>();
        EXPECT_EQ(rows, 1);
        // The alert, a beep, then the error box.
        ASSERT_EQ(prompts.log.size(), 3u);
        EXPECT_EQ(prompts.log[1].kind, Prompts::Kind::Beep);
        EXPECT_EQ(prompts.log[2].title, c.title);
        EXPECT_EQ(prompts.log[2].text, c.text);
        EXPECT_EQ(prompts.log[2].icon, Prompts::Icon::Exclamation);
        EXPECT_FALSE(rapi::IsRapiConnected());
        // No post-copy delay ran, since nothing was copied.
        EXPECT_TRUE(delays.empty());
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("OBDData.pdb")));
    }
}

TEST_F(PdaChooserTest, ASharedFieldFolderTellsTheOtherLoggersDatabasesInOneBox) {
    // The GPS logger chosen in a folder that also holds the OBD-II logger's
    // databases and a file that is no database at all.
    CopyFixture(QStringLiteral("GPSData.mdb"), folder + QStringLiteral("GPSData.mdb"));
    for (const char* name : {"OBDData.mdb", "OBD2.mdb", "OBD3.mdb"})
        CopyFixture(QStringLiteral("OBDData.mdb"), folder + QString::fromLatin1(name));
    WriteObdPdb(folder + QStringLiteral("OBDData.pdb"), At(2007, 3, 3, 14, 5, 9), At(2007, 3, 3, 14, 9, 0), 6);
    // An .mdb that is no database at all.
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("Notes.mdb"), "not a database"));
    Prompts::ScriptedPrompts prompts;
    prompts.defaultAnswer = Prompts::Answer::No;
    WindowRegistry::ScriptedWindows windows;
    int rows = -1;
    windows.On<frmGPSPDASelect>([&](frmGPSPDASelect& w) { rows = w.Files().MaxRows(); });
    WindowRegistry::ShowModal<frmGPSPDASelect>();
    // The one GPS .mdb and the OBD-II .pdb, which stays listed though unreadable for this logger.
    EXPECT_EQ(rows, 2);  // GPSData.mdb, and the ".pdb" that stays listed
    ASSERT_EQ(prompts.Count(Prompts::Kind::MessageBox), 2);  // the alert, then one box
    const QStringList lines = prompts.LastText().split('\n');
    // Sorted by name; the non-database gets no reason in parentheses, and the listed .pdb is named
    // too.
    EXPECT_EQ(lines, (QStringList{"unable to open " + folder + "Notes.mdb",
                                  "unable to open " + folder + "OBD2.mdb (it holds no table GPSData)",
                                  "unable to open " + folder + "OBD3.mdb (it holds no table GPSData)",
                                  "unable to open " + folder + "OBDData.mdb (it holds no table GPSData)",
                                  "unable to open " + folder + "OBDData.pdb (it holds no table GPSData)"}));
}

TEST_F(PdaChooserTest, DamagedMdbDatabasesAreNamedAndTheOthersListed) {
    // Each damage crashes libmdb itself; the chooser goes on, names each
    // damaged database with why, and lists the good ones.
    CopyFixture(QStringLiteral("GPSData.mdb"), folder + QStringLiteral("Good.mdb"));
    WriteGpsPdb(folder + QStringLiteral("Trip.pdb"), {{At(2007, 5, 15, 9, 0, 0), 4}});
    QStringList named;
    int n = 0;
    // One damaged copy per entry in kDamages, each numbered and expected in the box in that order.
    for (const DamagedMdb::Damage& damage : DamagedMdb::kDamages) {
        const QString file = folder + QStringLiteral("Broken%1.mdb").arg(++n);
        DamagedMdb::WriteDamaged(damage, file);
        named << "unable to open " + file + " (it is damaged or incomplete)";
    }
    Prompts::ScriptedPrompts prompts;
    prompts.defaultAnswer = Prompts::Answer::No;
    WindowRegistry::ScriptedWindows windows;
    QStringList listed, runs;
    windows.On<frmGPSPDASelect>([&](frmGPSPDASelect& w) {
        listed = Column(w.Files(), 1);
        runs = Column(w.Files(), 4);
        // Row 1 is Good.mdb, the .mdb coming before the .pdb.
        w.Files().SetActiveCell(1, 1);
        w.BtnSelect->click();
    });
    WindowRegistry::ShowModal<frmGPSPDASelect>();
    EXPECT_EQ(listed, (QStringList{" Good", " Trip"}));
    EXPECT_EQ(runs, (QStringList{" 3", " 4"}));
    ASSERT_EQ(prompts.Count(Prompts::Kind::MessageBox), 2);  // the alert, then one box
    EXPECT_EQ(prompts.LastText().split('\n'), named);
    EXPECT_EQ(prompts.log.back().icon, Prompts::Icon::None);
    // The good database is handed over as usual.
    EXPECT_EQ(modMain::GPSFileName, "Good");
    EXPECT_TRUE(modMain::GPSDataReady);
    // False because the chosen database is an .mdb.
    EXPECT_FALSE(modMain::PDAFileIsPDB);
}

TEST_F(PdaChooserTest, TheSearchForTheHandheldShowsTheWaitCursor) {
    Unplugged();
    std::vector<int> shapes;
    // Each pause in the search for the device records the cursor, then moves the fake clock on.
    rapi::Override().pause = [&](int ms) {
        clock += ms;
        const QCursor* c = QGuiApplication::overrideCursor();
        shapes.push_back(c ? c->shape() : -1);
    };
    Prompts::ScriptedPrompts prompts;
    // Called directly, without a chooser window, so only the search and its error box run.
    PdaChooser::CopyDatabaseFromPDA(Logger::Gps, folder);
    ASSERT_FALSE(shapes.empty());
    for (int s : shapes) EXPECT_EQ(s, Qt::WaitCursor);
    // The cursor is restored before the error box, which the last prompt shows.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // back before the box
    EXPECT_EQ(prompts.log.back().title, "Error Connecting to PDA");
}

// Listing a folder reads every database in it (a folder of forty takes
// seconds): the wait cursor shows while the chooser opens on the field data
// folder and while it lists another, and the box naming a database it could
// not open shows once the folder has been read.
TEST_F(PdaChooserTest, ReadingAFolderShowsTheWaitCursor) {
    TempFolder other;
    CopyFixture(QStringLiteral("GPSData.mdb"), folder + QStringLiteral("Here.mdb"));
    CopyFixture(QStringLiteral("GPSData.mdb"), other.path() + QStringLiteral("Old.mdb"));
    CopyFixture(QStringLiteral("wrong-table.mdb"), other.path() + QStringLiteral("Wrong.mdb"));
    Prompts::ScriptedPrompts prompts;
    prompts.answers = {Prompts::Answer::No};
    std::vector<int> cursors;  // at each listing shown
    // Fetching the window before it is shown lets the reset handler be connected before the
    // opening listing.
    auto& chooser = WindowRegistry::Get<frmGPSPDASelect>();
    QObject::connect(&chooser.Files(), &QAbstractItemModel::modelReset, [&] {
        // The empty reset from setting up the grid is skipped, so only listings that show rows are
        // counted.
        if (chooser.Files().MaxRows() == 0) return;  // the grid set up empty
        const QCursor* c = QGuiApplication::overrideCursor();
        cursors.push_back(c ? c->shape() : -1);
    });
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmGPSPDASelect>([&](frmGPSPDASelect& w) {
        // The opening listing of the field folder ran under the wait cursor, which was restored
        // before the script ran.
        EXPECT_EQ(cursors, std::vector<int>{Qt::WaitCursor});
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        w.Tree_SelectionChange(QDir::cleanPath(other.path()), true);
        EXPECT_EQ(cursors, (std::vector<int>{Qt::WaitCursor, Qt::WaitCursor}));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(w.Files().MaxRows(), 1);
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmGPSPDASelect>();
    ASSERT_EQ(prompts.log.size(), 2u);
    // The copy offer comes before any listing and is not marked busy; the unable-to-open box from
    // the other folder is.
    EXPECT_FALSE(prompts.log[0].busy);  // the offer to copy comes first
    EXPECT_TRUE(prompts.log[1].text.startsWith("unable to open "));
    EXPECT_TRUE(prompts.log[1].busy);
}

TEST_F(PdaChooserTest, TheWaitAfterACopyRepaintsButTakesNoInput) {
    // The real delay, so its event handling can be watched.
    PdaChooser::SetDelayForTests(nullptr);
    // The main window's button, clicked and typed at while the chooser waits.
    QWidget main;
    auto* read = new QPushButton(QStringLiteral("Read"), &main);
    main.show();
    int clicks = 0, ticks = 0;
    QObject::connect(read, &QPushButton::clicked, [&] { ++clicks; });
    // Fires during the delay's event processing: the tick counts as other work that still runs,
    // while the click and the space bar are input the delay must hold back.
    QTimer::singleShot(0, [&] {
        ++ticks;  // what is not input still runs
        QTest::mouseClick(read, Qt::LeftButton);
        read->setFocus();
        QTest::keyClick(read, Qt::Key_Space);
    });
    PdaChooser::DelayXMsec(1);
    // Flushes anything still queued, so a click held until after the delay would show up in the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1);
    // The timer ran but neither click nor key reached the button.
    EXPECT_EQ(clicks, 0);
    // Afterwards the button works again.
    QTest::mouseClick(read, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PdaChooserTest, LayoutBands) {
    struct Case {
        Logger logger;
        long screen;
        int height, width;
    } cases[] = {
        {Logger::Gps, 800, 4920 + PdaChooser::kBorderHeightTwips,
         8292 + PdaChooser::kBorderWidthTwips},
        {Logger::Gps, 1024, 6600, 10700},   {Logger::Gps, 1280, 8648, 12748},
        {Logger::Gps, 1920, 10696, 14796},  {Logger::Obd, 1280, 6600, 10700},
        {Logger::Obd, 1920, 6600, 10700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const PdaChooser::Layout l = PdaChooser::ComputeLayout(c.logger, c.screen);
        EXPECT_EQ(l.windowHeight, c.height);
        EXPECT_EQ(l.windowWidth, c.width);
        // 2652 in the designed band, otherwise a third of the window width (3566 at 1024).
        EXPECT_EQ(l.treeWidth, c.screen == 800 ? 2652 : c.width / 3);
        EXPECT_EQ(l.frameHeight, c.height - 900);
        EXPECT_EQ(l.gridLeft, 240 + l.treeWidth);
        // The grid fills what remains right of the tree, less the fixed margins.
        EXPECT_EQ(l.gridWidth, c.width - 120 - 216 - l.gridLeft - 120);
        EXPECT_EQ(l.selectTop, c.height - 840);
        EXPECT_EQ(l.cancelLeft, l.gridLeft + 1320);
        EXPECT_EQ(l.helpLeft, c.width - 732 - 240);
    }
}

}  // namespace
