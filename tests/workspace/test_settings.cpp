// The settings file: first-run defaults, loading, saving, the kept tail,
// damaged files, and where the file lives.

#include "platform/Environment.h"
#include "platform/Prompts.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModAPICode.h"
#include "workspace/ModMain.h"
#include "workspace/Settings.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

using namespace TestSupport;
using namespace modMain;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        Environment::ResetOverrides();
        ASSERT_TRUE(tmp.ok());
        prog = tmp.file(QStringLiteral("prog/"));
        conf = tmp.file(QStringLiteral("conf/"));
        work = tmp.file(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(prog));
        ASSERT_TRUE(QDir().mkpath(work));
        auto& o = Environment::Override();
        o.programFolder = prog;
        o.programFolderWritable = true;
        o.configFolder = conf;  // created by the first save there
        o.workingFolder = work;
        o.screenWidth = 1280;
    }
    void TearDown() override {
        ResetState();
        Environment::ResetOverrides();
    }

    QByteArray Fixture() const {
        return HexFixture(DataFolder() + QStringLiteral("records/PrefsRecord.hex"),
                          static_cast<int>(PrefsRecord::kSize));
    }
    QString ProgFile() const { return prog + QStringLiteral("Korvane.bin"); }
    QString ConfFile() const { return conf + QStringLiteral("Korvane.bin"); }

    TempFolder tmp;
    QString prog, conf, work;
    Prompts::ScriptedPrompts prompts;
};

}  // namespace

TEST_F(SettingsTest, FirstRunDefaultsFollowTheWorkingFolder) {
    struct Case {
        QStringList subFolders;
        QString temp, groups, field;
    };
    const QString w = work + QLatin1Char('/');
    const Case cases[] = {
        {{}, w, w, w},
        {{QStringLiteral("Temp")}, w + QStringLiteral("Temp/"), w, w},
        {{QStringLiteral("Temp"), QStringLiteral("Study Groups"), QStringLiteral("Field Data Files")},
         w + QStringLiteral("Temp/"), w + QStringLiteral("Study Groups/"),
         w + QStringLiteral("Field Data Files/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subFolders.join(QLatin1Char(',')).toStdString());
        for (const QString& s : c.subFolders) ASSERT_TRUE(QDir(work).mkpath(s));
        // A file named like a sub-folder does not count as one.
        if (c.subFolders.isEmpty()) {
            ASSERT_TRUE(WriteAll(work + QStringLiteral("/Temp"), "x"));
        }
        ResetState();
        EXPECT_TRUE(LoadPreferences());
        EXPECT_TRUE(FirstRun);
        EXPECT_EQ(TempRunsPath, c.temp);
        EXPECT_EQ(StudyGroupRootPath, c.groups);
        EXPECT_EQ(FieldDataPath, c.field);
        EXPECT_EQ(CurrentStudyGroupPath, c.groups);
        EXPECT_EQ(Prefs.TempRunsPath.Value(), c.temp.leftJustified(80, QLatin1Char(' ')));
        QFile::remove(work + QStringLiteral("/Temp"));
    }
    EXPECT_FALSE(QFile::exists(ProgFile()));  // not written by a load
    EXPECT_EQ(prompts.log.size(), 0u);
}

TEST_F(SettingsTest, FirstRunRecordHoldsTheDefaults) {
    Prefs.Reserved2 = 9;
    Prefs.ZKDFileName.Assign(QStringLiteral("COUNT1"));  // from an earlier load
    EXPECT_TRUE(LoadPreferences());
    EXPECT_TRUE(FirstRun);
    EXPECT_EQ(ScreenWidthPixels, 1280);
    EXPECT_EQ(Prefs.LastStudyGroupPath.Value(), QString(80, QLatin1Char(' ')));
    EXPECT_EQ(Prefs.LastStudyName.Value(), QString(80, QLatin1Char(' ')));
    EXPECT_EQ(Prefs.UseStartUpWizard, -1);
    EXPECT_EQ(Prefs.SpeedFactor, 0.68181819f);
    EXPECT_EQ(Prefs.EnableStopDelay, 0);
    EXPECT_EQ(Prefs.StopSpeedThreshold, 0);
    EXPECT_EQ(Prefs.CommPortNumber, 1);
    EXPECT_EQ(Prefs.BaudRate, 9600);
    EXPECT_EQ(Prefs.MetricUnits, 0);
    EXPECT_EQ(Prefs.ConvertVer1Automatically, -1);
    EXPECT_EQ(Prefs.Reserved1.Value(), QStringLiteral("  "));
    EXPECT_EQ(Prefs.ShowRunNames, -1);
    EXPECT_EQ(Prefs.ShowPageNumbers, -1);
    EXPECT_EQ(Prefs.Reserved3.Value(), QString(18, QLatin1Char(' ')));
    EXPECT_EQ(Prefs.ReportHeading[1].Trimmed(), QStringLiteral("Organization Title Goes Here"));
    EXPECT_EQ(Prefs.ReportHeading[2].Trimmed(), QStringLiteral("Heading Second Line"));
    EXPECT_EQ(Prefs.ReportHeading[3].Trimmed(), QStringLiteral("Heading Third Line"));
    // Fields the defaults do not name keep what they held.
    EXPECT_EQ(Prefs.Reserved2, 9);
    EXPECT_EQ(ZKDFileName, QStringLiteral("COUNT1"));
    // Never assigned: no name, and the field keeps its NUL bytes.
    EXPECT_EQ(CurrentStudyName, QString());
    EXPECT_TRUE(Prefs.CurrentStudyName.IsNeverAssigned());
    EXPECT_EQ(SpeedUnitLabel, QStringLiteral("MPH"));
    EXPECT_EQ(LengthUnitLabel, QStringLiteral("ft"));

    ASSERT_TRUE(SavePreferences());
    EXPECT_EQ(ReadAll(ProgFile()).size(), 878);
    const PrefsRecord saved = Prefs;
    ResetState();
    EXPECT_TRUE(LoadPreferences());
    EXPECT_FALSE(FirstRun);
    EXPECT_EQ(Prefs, saved);
}

TEST_F(SettingsTest, LoadAndSaveKeepEveryByteAndTheTail) {
    QByteArray bytes = Fixture();
    bytes.replace(400, 10, "  Study 1 ");  // LastStudyName with blanks around it
    const QByteArray tail("written by another version\0\x01\x02", 29);
    ASSERT_TRUE(WriteAll(ProgFile(), bytes + tail));

    EXPECT_TRUE(LoadPreferences());
    EXPECT_FALSE(FirstRun);
    EXPECT_EQ(TempRunsPath, QStringLiteral("/t/"));
    EXPECT_EQ(StudyGroupRootPath, QStringLiteral("/s/"));
    EXPECT_EQ(LastStudyName, QStringLiteral("Study 1"));
    EXPECT_EQ(ZKDFileName, QString());  // never assigned: written back as NULs
    EXPECT_EQ(SpeedUnitLabel, QStringLiteral("KPH"));  // MetricUnits true in the file
    EXPECT_EQ(LengthUnitLabel, QStringLiteral("m"));
    EXPECT_EQ(Prefs.Reserved2, 9);

    // Unchanged working copies write the same bytes back, the tail too.
    LastStudyName = QStringLiteral("  Study 1");  // re-padded on save
    ASSERT_TRUE(SavePreferences());
    QByteArray expected = bytes + tail;
    expected.replace(400, 80, QByteArray("  Study 1").leftJustified(80, ' '));
    EXPECT_EQ(ReadAll(ProgFile()), expected);

    // A changed record still keeps the tail after byte 878.
    FieldDataPath = QStringLiteral("/field/");
    ASSERT_TRUE(SavePreferences());
    const QByteArray after = ReadAll(ProgFile());
    ASSERT_EQ(after.size(), 878 + tail.size());
    EXPECT_EQ(after.mid(878), tail);
    EXPECT_EQ(after.mid(160, 7), QByteArray("/field/"));
}

// Another copy of the program saved the settings after this one read them:
// a save writes back exactly the fields this window changed, every one of
// them, and the exit's most recent study in any case.
TEST(SettingsMerge, OnlyTheFieldsThisWindowChangedAreWrittenBack) {
    auto filled = [](char c) {
        PrefsRecord r;
        const QByteArray bytes(int(PrefsRecord::kSize), c);
        r.Read(reinterpret_cast<const unsigned char*>(bytes.constData()));
        return r;
    };
    auto bytesOf = [](const PrefsRecord& r) {
        QByteArray b(int(PrefsRecord::kSize), '\0');
        r.Write(reinterpret_cast<unsigned char*>(b.data()));
        return b;
    };
    const PrefsRecord fresh = filled('f'), base = filled('b'), mine = filled('m');
    EXPECT_EQ(bytesOf(MergePreferences(fresh, base, base, RecentStudy::IfChanged)), bytesOf(fresh));
    EXPECT_EQ(bytesOf(MergePreferences(fresh, base, mine, RecentStudy::IfChanged)), bytesOf(mine));

    // One heading and the port changed here; the rest stays as the other saved it.
    PrefsRecord some = base;
    some.ReportHeading[2].Assign(QStringLiteral("Second line"));
    some.CommPortNumber = 3;
    QByteArray expected = bytesOf(fresh);
    expected.replace(750, 64, bytesOf(some).mid(750, 64));
    expected.replace(650, 2, bytesOf(some).mid(650, 2));
    EXPECT_EQ(bytesOf(MergePreferences(fresh, base, some, RecentStudy::IfChanged)), expected);
    // The exit: its study too, last and current, also where unchanged.
    expected.replace(320, 80 * 2, bytesOf(some).mid(320, 80 * 2));
    expected.replace(480, 80 * 2, bytesOf(some).mid(480, 80 * 2));
    EXPECT_EQ(bytesOf(MergePreferences(fresh, base, some, RecentStudy::Write)), expected);
}

// The settings file changed by another copy between this window's load and
// its save: the save keeps the other's fields and the tail.
TEST_F(SettingsTest, SaveKeepsWhatAnotherCopySavedMeanwhile) {
    const QByteArray tail("tail", 4);
    ASSERT_TRUE(WriteAll(ProgFile(), Fixture() + tail));
    EXPECT_TRUE(LoadPreferences());
    QByteArray other = Fixture();
    other.replace(686, 64, QByteArray("Saved by the other copy").leftJustified(64, ' '));
    other.replace(0, 80, QByteArray("/other temp/").leftJustified(80, ' '));
    ASSERT_TRUE(WriteAll(ProgFile(), other + tail));

    FieldDataPath = QStringLiteral("/field/");  // this window's change
    ASSERT_TRUE(SavePreferences());
    QByteArray expected = other + tail;
    expected.replace(160, 80, QByteArray("/field/").leftJustified(80, ' '));
    EXPECT_EQ(ReadAll(ProgFile()), expected);
    // And again: the field written already is no change any more.
    ASSERT_TRUE(WriteAll(ProgFile(), Fixture() + tail));
    ASSERT_TRUE(SavePreferences());
    EXPECT_EQ(ReadAll(ProgFile()), Fixture() + tail);
}

TEST_F(SettingsTest, SaveWritesSevenWorkingCopiesAndCutsToEighty) {
    ASSERT_TRUE(WriteAll(ProgFile(), Fixture()));
    EXPECT_TRUE(LoadPreferences());
    const QString longFolder = QStringLiteral("/") + QString(90, QLatin1Char('x')) + QStringLiteral("/");
    TempRunsPath = longFolder;
    StudyGroupRootPath = QStringLiteral("/ignored/");      // not written back
    Prefs.StudyGroupRootPath.Assign(QStringLiteral("/new root/"));  // as the dialog does
    CurrentStudyName = QStringLiteral("Main St");
    ASSERT_TRUE(SavePreferences());
    ResetState();
    EXPECT_TRUE(LoadPreferences());
    EXPECT_EQ(TempRunsPath, longFolder.left(80));
    EXPECT_EQ(StudyGroupRootPath, QStringLiteral("/new root/"));
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Main St"));
}

TEST_F(SettingsTest, DamagedSettingsFileIsKeptAndTheDefaultsUsed) {
    const QByteArray cases[] = {QByteArray(), Fixture().left(100), Fixture().left(877)};
    for (const QByteArray& bad : cases) {
        SCOPED_TRACE(bad.size());
        QDir(prog).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(prog));
        ASSERT_TRUE(WriteAll(ProgFile(), bad));
        prompts.log.clear();
        ResetState();
        EXPECT_FALSE(LoadPreferences());
        EXPECT_TRUE(FirstRun);  // the user checks the preferences
        EXPECT_EQ(Prefs.BaudRate, 9600);
        EXPECT_EQ(TempRunsPath, work + QLatin1Char('/'));
        ASSERT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1);
        EXPECT_TRUE(prompts.LastText().contains(ProgFile() + QStringLiteral(".bad")));
        EXPECT_EQ(ReadAll(ProgFile() + QStringLiteral(".bad")), bad);
        ASSERT_TRUE(SavePreferences());
        EXPECT_EQ(ReadAll(ProgFile()).size(), 878);
        EXPECT_EQ(ReadAll(ProgFile() + QStringLiteral(".bad")), bad);
    }
    // An earlier damaged file is not overwritten by the next one.
    ASSERT_TRUE(WriteAll(ProgFile(), "short"));
    EXPECT_FALSE(LoadPreferences());
    EXPECT_EQ(ReadAll(ProgFile() + QStringLiteral(".bad")), Fixture().left(877));
    EXPECT_EQ(ReadAll(ProgFile() + QStringLiteral(".bad.2")), QByteArray("short"));
}

TEST_F(SettingsTest, TheFileLivesInTheConfigFolderWhenTheProgramFolderIsNotWritable) {
    Environment::Override().programFolderWritable = false;
    EXPECT_TRUE(LoadPreferences());
    ASSERT_TRUE(SavePreferences());
    EXPECT_FALSE(QFile::exists(ProgFile()));
    EXPECT_EQ(ReadAll(ConfFile()).size(), 878);

    // A file in the program's folder is still read, and its tail goes with
    // the first save into the configuration folder.
    QDir(conf).removeRecursively();
    ASSERT_TRUE(WriteAll(ProgFile(), Fixture() + "TAIL"));
    ResetState();
    EXPECT_TRUE(LoadPreferences());
    EXPECT_EQ(TempRunsPath, QStringLiteral("/t/"));
    TempRunsPath = QStringLiteral("/mine/");
    ASSERT_TRUE(SavePreferences());
    EXPECT_EQ(ReadAll(ProgFile()), Fixture() + "TAIL");  // untouched
    EXPECT_EQ(ReadAll(ConfFile()).mid(878), QByteArray("TAIL"));

    // Saves go to the configuration folder, so its file is the one read.
    ResetState();
    EXPECT_TRUE(LoadPreferences());
    EXPECT_EQ(TempRunsPath, QStringLiteral("/mine/"));

    // With the program's folder writable, its file comes first.
    Environment::Override().programFolderWritable = true;
    ResetState();
    EXPECT_TRUE(LoadPreferences());
    EXPECT_EQ(TempRunsPath, QStringLiteral("/t/"));
}

TEST_F(SettingsTest, FailedSaveIsLeftToTheCallerToReport) {
    // The configuration folder cannot be made: its parent is a regular file.
    ASSERT_TRUE(WriteAll(tmp.file(QStringLiteral("plain")), "x"));
    Environment::Override().configFolder = tmp.file(QStringLiteral("plain/conf/"));
    Environment::Override().programFolderWritable = false;
    EXPECT_TRUE(LoadPreferences());
    EXPECT_FALSE(SavePreferences());
    EXPECT_EQ(prompts.log.size(), 0u);  // the caller reports it
}

TEST_F(SettingsTest, DefaultFolderTheSettingsCannotHoldIsLeftEmpty) {
    const QString longWork =
        work + QLatin1Char('/') + QString(70, QLatin1Char('w'));
    ASSERT_TRUE(QDir().mkpath(longWork + QStringLiteral("/Temp")));
    Environment::Override().workingFolder = longWork;
    EXPECT_TRUE(LoadPreferences());
    EXPECT_TRUE(FirstRun);
    EXPECT_EQ(TempRunsPath, QString());
    EXPECT_EQ(StudyGroupRootPath, QString());
    EXPECT_EQ(CurrentStudyGroupPath, QString());
    EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), 3);
    EXPECT_TRUE(prompts.Texts()[0].contains(longWork + QStringLiteral("/Temp/")));

    const QString polish = work + QStringLiteral("/\u0141\u00f3d\u017a");
    ASSERT_TRUE(QDir().mkpath(polish));
    Environment::Override().workingFolder = polish;
    prompts.log.clear();
    ResetState();
    EXPECT_TRUE(LoadPreferences());
    EXPECT_EQ(FieldDataPath, QString());
    EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), 3);
}

TEST_F(SettingsTest, FolderEnteredByTheUserMustFitTheSettings) {
    struct Case {
        QString folder;
        bool ok;
    };
    const Case cases[] = {
        {QStringLiteral("/data/Study Groups/"), true},
        {QStringLiteral("/data/Caf\u00e9"), true},                             // Windows-1252
        {QStringLiteral("/") + QString(78, QLatin1Char('a')) + QStringLiteral("/"), true},  // 80
        {QStringLiteral("/") + QString(79, QLatin1Char('a')), false},  // 81 with its '/'
        {QStringLiteral("/data/\u0141\u00f3d\u017a/"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        prompts.log.clear();
        EXPECT_EQ(CheckSettingsFolder(c.folder), c.ok);
        EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), c.ok ? 0 : 1);
    }
}

TEST_F(SettingsTest, DisplaySettingsComeFromTheEnvironment) {
    Environment::Override().screenWidth = 1024;
    Environment::Override().screenHeight = 768;
    std::int32_t bits = 0, width = 0, height = 0;
    bool small = false;
    modAPICode::GetDisplaySettings(bits, width, height, small);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_GT(bits, 0);
    modAPICode::GetScreenWidth();
    EXPECT_EQ(ScreenWidthPixels, 1024);
}

// The bytes entry answers with a status and stays silent; the path reader
// gives the same answer for the same bytes on disk. Neither touches the
// settings in use, nor the record it was given, unless the record is whole.
TEST_F(SettingsTest, DamagedRecordsFedAsBytes) {
    QByteArray oddNumbers = Fixture();
    {
        PrefsRecord r;
        ASSERT_EQ(ParsePreferences(oddNumbers, r), SettingsReadStatus::Ok);
        r.SpeedFactor = std::numeric_limits<float>::quiet_NaN();
        r.BaudRate = std::numeric_limits<std::int32_t>::min();
        r.CommPortNumber = -1;
        r.MetricUnits = 12345;  // neither true nor false
        r.Write(reinterpret_cast<unsigned char*>(oddNumbers.data()));
    }
    using S = SettingsReadStatus;
    struct Case {
        const char* what;
        QByteArray bytes;
        S status;
    };
    const Case cases[] = {
        {"no bytes", QByteArray(), S::TooShort},
        {"cut inside the first folder", Fixture().left(40), S::TooShort},
        {"cut before the numbers", Fixture().left(640), S::TooShort},
        {"one byte short", Fixture().left(877), S::TooShort},
        {"the record alone", Fixture(), S::Ok},
        {"the record and a tail", Fixture() + QByteArray("\0tail\xff", 6), S::Ok},
        {"NaN speed factor, negative port, odd flags", oddNumbers, S::Ok},
    };
    const QString path = tmp.file(QStringLiteral("bytes.bin"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs.BaudRate = 4800;
        const PrefsRecord inUse = Prefs;
        PrefsRecord record;
        record.BaudRate = 1200;
        EXPECT_EQ(ParsePreferences(c.bytes, record), c.status);
        ASSERT_TRUE(WriteAll(path, c.bytes));
        PrefsRecord fromDisk;
        EXPECT_EQ(ReadPreferencesFile(path, fromDisk), c.status);
        EXPECT_EQ(ReadAll(path), c.bytes);
        EXPECT_EQ(Prefs, inUse);
        EXPECT_EQ(prompts.log.size(), 0u);
        if (c.status != S::Ok) {
            EXPECT_EQ(record.BaudRate, 1200);
            EXPECT_EQ(SettingsReadStatusText(c.status, path),
                      "The settings file \"" + path +
                          "\" could not be read, so the default settings are used.");
            continue;
        }
        // Taken as they stand, never mended: the record builds back into
        // the bytes it came from, and the tail goes after it.
        const QByteArray tail = c.bytes.mid(878);
        EXPECT_EQ(BuildSettingsFile(record, tail), c.bytes);
        EXPECT_EQ(BuildSettingsFile(fromDisk, tail), c.bytes);
    }
    PrefsRecord odd;
    ASSERT_EQ(ParsePreferences(oddNumbers, odd), S::Ok);
    EXPECT_TRUE(std::isnan(odd.SpeedFactor));
    EXPECT_EQ(odd.BaudRate, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(odd.MetricUnits, 12345);

    // A file that cannot be opened is unreadable, not short.
    PrefsRecord record;
    EXPECT_EQ(ReadPreferencesFile(tmp.file(QStringLiteral("none.bin")), record), S::Unreadable);
    EXPECT_EQ(ReadPreferencesFile(prog, record), S::Unreadable);
}

TEST_F(SettingsTest, FailedSavesSayWhy) {
    EXPECT_TRUE(LoadPreferences());
    {
        SCOPED_TRACE("its folder cannot be made");
        ASSERT_TRUE(WriteAll(tmp.file(QStringLiteral("plain")), "x"));
        Environment::Override().configFolder = tmp.file(QStringLiteral("plain/conf/"));
        Environment::Override().programFolderWritable = false;
        const SettingsSaveResult saved = SavePreferences();
        EXPECT_EQ(saved.status, SettingsSaveStatus::FolderNotMade);
        EXPECT_EQ(SettingsSaveText(saved), QStringLiteral("its folder could not be made"));
        Environment::Override().programFolderWritable = true;
    }
    {
        SCOPED_TRACE("a full disk");
        ASSERT_TRUE(WriteAll(ProgFile(), Fixture()));
        SettingsSaveResult saved;
        {
            FullDisk full(500);
            ASSERT_TRUE(full.ok());
            saved = SavePreferences();
        }
        EXPECT_EQ(saved.status, SettingsSaveStatus::WriteFailed);
        EXPECT_EQ(SettingsSaveText(saved), QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_EQ(ReadAll(ProgFile()), Fixture());
    }
    EXPECT_EQ(prompts.log.size(), 0u);
}
