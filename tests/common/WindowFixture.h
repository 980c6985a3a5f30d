#pragma once
// A program set up in a temporary folder for the start, main-window and
// dialog tests: settings file, study group with runs, scripted prompts and
// modal windows, recorded exit.

#include "platform/Environment.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "platform/SerialPorts.h"
#include "platform/WindowRegistry.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

#include <QDir>
#include <memory>

// The program's folders and machine as the tests have them, below `folder`
// (a test's temporary folder, ending with '/'): the program's folder
// "prog/", the configuration folder "config/", serial devices in "dev/",
// the working folder itself; a screen 1024 pixels wide; no command line.
inline void UseProgramFolder(const QString& folder) {
    Environment::ResetOverrides();
    Environment::Override().programFolder = folder + QStringLiteral("prog/");
    Environment::Override().programFolderWritable = true;
    Environment::Override().configFolder = folder + QStringLiteral("config/");
    Environment::Override().workingFolder = folder;
    Environment::Override().screenWidth = 1024;
    Environment::SetArguments({});
    SerialPorts::ResetOverrides();
    SerialPorts::SetDeviceFolder(folder + QStringLiteral("dev/"));
}

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.ok());
        WindowRegistry::DestroyAll();
        modMain::ResetState();
        UseProgramFolder(tmp.path());
        QDir().mkpath(tmp.file(QStringLiteral("prog")));
        QDir().mkpath(tmp.file(QStringLiteral("dev")));
        QDir().mkpath(tmp.file(QStringLiteral("Temp")));
        QDir().mkpath(tmp.file(QStringLiteral("Field Data Files")));
        QDir().mkpath(group());
        prompts = std::make_unique<Prompts::ScriptedPrompts>();
        windows = std::make_unique<WindowRegistry::ScriptedWindows>();
        exits = std::make_unique<WindowRegistry::ExitRecorder>();
    }
    void TearDown() override {
        WindowRegistry::DestroyAll();
        exits.reset();
        windows.reset();
        prompts.reset();
        modMain::ResetState();
        Environment::ResetOverrides();
        Environment::SetArguments({});
        SerialPorts::ResetOverrides();
    }

    QString root() const { return tmp.file(QStringLiteral("Study Groups/")); }
    QString group() const { return root() + QStringLiteral("North/"); }
    QString settingsFile() const { return tmp.file(QStringLiteral("prog/Korvane.bin")); }

    // A settings file with the defaults, the start-up screen switched as
    // asked; the state in memory is reset afterwards.
    void WriteSettings(bool startUpScreen, bool stopDelay = false) {
        auto quiet = std::make_unique<Prompts::ScriptedPrompts>();
        (void)modMain::LoadPreferences();
        modMain::Prefs.UseStartUpWizard = startUpScreen ? -1 : 0;
        modMain::Prefs.EnableStopDelay = stopDelay ? -1 : 0;
        modMain::Prefs.StopSpeedThreshold = 7;
        ASSERT_TRUE(modMain::SavePreferences());
        modMain::ResetState();
    }

    // A run file of the given date (mm, dd, yy 20xx), start time and length.
    void WriteRun(const QString& name, int month, int day, int hour, int minute,
                  std::int32_t length) {
        modMain::CurRun = modMain::EmptyRun;
        modMain::CurRun.RunDate = RecordCodec::DateSerial(2008, month, day);
        modMain::CurRun.RunTime = RecordCodec::TimeSerial(hour, minute, 0);
        modMain::CurRun.Length = length;
        modMain::CurRun.CalConstant = 1000;
        ASSERT_TRUE(modMain::WriteRunFile(group(), name));
        modMain::CurRun = modMain::EmptyRun;
    }

    struct Entry {
        const char* name;
        std::int32_t start, end, control, stop;
        const char* grade;
    };
    // The open study becomes these entries (in this order), under `name` in
    // the test group; saved to its file when `save`.
    void MakeStudy(const QString& name, const std::vector<Entry>& entries, bool save) {
        modMain::StudyRuns.assign(1, StudyRunEntry{});
        modMain::StudyRunNames.assign(1, QString());
        modMain::Study = StudyHeader{};
        modMain::Study.StudyName.Assign(name);
        modMain::Study.StudyNotes.Assign(QStringLiteral("Morning peak"));
        modMain::Study.StreetName.Assign(QStringLiteral("Main St"));
        modMain::Study.Direction = 1;
        modMain::Study.CriticalLane = 2;
        modMain::Study.CreatedDate = RecordCodec::DateSerial(2008, 6, 15);
        for (const Entry& e : entries) {
            StudyRunEntry r;
            r.RunFileName.Assign(QString::fromLatin1(e.name));
            r.ContDelayStart = e.start;
            r.ContDelayEnd = e.end;
            r.ControlDelay = e.control;
            r.StopDelay = e.stop;
            r.IdealSpeed = 30;
            r.LOSGrade.Assign(QString::fromLatin1(e.grade));
            modMain::StudyRuns.push_back(r);
            modMain::StudyRunNames.push_back(QString::fromLatin1(e.name));
        }
        modMain::Study.NumRuns = static_cast<std::int16_t>(entries.size());
        modMain::CurrentStudyGroupPath = group();
        modMain::CurrentStudyName = name;
        if (save) {
            ASSERT_TRUE(modMain::SaveStudy(group(), name));
        }
    }

    TestSupport::TempFolder tmp;
    std::unique_ptr<Prompts::ScriptedPrompts> prompts;
    std::unique_ptr<WindowRegistry::ScriptedWindows> windows;
    std::unique_ptr<WindowRegistry::ExitRecorder> exits;
};
