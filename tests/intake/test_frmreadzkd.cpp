// The counter dump window over a real line: a pseudo-terminal stands in for
// the serial cable, the test writes to its other end as the counter would.
// Every wait is on a signal with a time-out.

#include "intake/ZkdFile.h"
#include "intake/frmReadZKD.h"
#include "platform/Environment.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/SerialPorts.h"
#include "platform/SerialReceiver.h"
#include "platform/Shell.h"
#include "platform/WindowRegistry.h"
#include "tests/common/SerialTestSupport.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>

using SerialPorts::Receiver;
using SerialTestSupport::PseudoTerminal;
using SerialTestSupport::WaitFor;

namespace {

const QString kFirstName = "!Tarnvelde-06-23-08-1";

// Two records and the end mark, as the file must hold them. Byte 0xE9 and
// 0xFF stand in a site code: bytes above 127 are kept as they are.
const QByteArray kCleanDump =
    "T,001,001,S\xe9TE\xff,0830,062308,1000,012 000,013 005,011 128,END\r\n"
    ":,001,002,S\xe9TE\xff,0845,062308,1000,010 000,009 000,0\r\n";

QPalette::ColorRole BackRole(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) ? QPalette::Base : QPalette::Button;
}
QColor BackColor(const QWidget* w) { return w->palette().color(BackRole(w)); }

class ReadZKDTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        SerialPorts::SetDeviceFolder(devices.path());  // no real port is ever probed
        SerialPorts::SetDevice(2, pty.slave);
        modMain::ResetState();
        modMain::Prefs.CommPortNumber = 2;
        modMain::Prefs.BaudRate = 9600;
        modMain::FieldDataPath = fieldData.path();
        Environment::Override().now = QDateTime(QDate(2008, 6, 23), QTime(9, 30));
    }
    void TearDown() override {
        WindowRegistry::DestroyAll();
        SerialPorts::ResetOverrides();
        Environment::ResetOverrides();
        modMain::ResetState();
    }

    // Shows the window modally with the script standing in for the user.
    int Run(std::function<void(frmReadZKD&)> script) {
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmReadZKD>(std::move(script));
        return WindowRegistry::ShowModal<frmReadZKD>();
    }

    // Sends bytes down the line and waits until the window has read them all.
    bool Feed(frmReadZKD& w, const QByteArray& bytes) {
        qsizetype got = 0;
        auto counting = QObject::connect(w.mscPort, &Receiver::Received,
                                         [&](const QByteArray& b) { got += b.size(); });
        const bool sent = pty.Send(bytes);
        const bool read = sent && WaitFor(w.mscPort, &Receiver::Received,
                                          [&] { return got >= bytes.size(); });
        QObject::disconnect(counting);
        return read;
    }

    // Waits until the window has closed itself.
    static bool WaitClosed(frmReadZKD& w) {
        return WaitFor(&w, &QDialog::finished, [&] { return !WindowRegistry::IsOpen(&w); });
    }

    static void Choose(QComboBox* list, const QString& text) {
        const int i = list->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        list->setCurrentIndex(i);
        emit list->activated(i);
    }

    QStringList FieldFiles() const {
        return QDir(fieldData.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    TestSupport::TempFolder devices;
    TestSupport::TempFolder fieldData;
    PseudoTerminal pty;
    Prompts::ScriptedPrompts prompts;
};

}  // namespace

TEST_F(ReadZKDTest, LoadingFillsTheListsAndTexts) {
    modMain::Prefs.CommPortNumber = 5;  // saved port that does not open
    modMain::Prefs.BaudRate = 38400;
    Run([&](frmReadZKD& w) {
        EXPECT_EQ(w.windowTitle(), "Read Velko Board");
        EXPECT_EQ(w.DumpPort, 5);
        EXPECT_EQ(w.DumpBaudRate, 38400);
        ASSERT_EQ(w.cmbCommPort->count(), 1);  // only the ports that open
        EXPECT_EQ(w.cmbCommPort->itemText(0), "2");
        EXPECT_EQ(w.cmbCommPort->itemData(0, Qt::ToolTipRole).toString(), pty.slave);
        EXPECT_EQ(w.cmbCommPort->currentText(), "5");
        EXPECT_EQ(BackColor(w.cmbCommPort), QColor(255, 0, 0));
        QStringList speeds;
        for (int i = 0; i < w.cmbBaudRate->count(); ++i) speeds << w.cmbBaudRate->itemText(i);
        EXPECT_EQ(speeds, QStringList({"4800", "9600", "14400", "19200", "28800", "38400", "57600",
                                       "115200"}));
        EXPECT_EQ(w.cmbBaudRate->currentText(), "38400");
        EXPECT_EQ(w.lblInstructions->text(),
                  "Turn on the Velko counter and plug the serial cable into COM5.\r\n"
                  "Make sure the baud rate on the counter is set to 38400,\r\n"
                  "then press the Begin pushbutton above.");
        EXPECT_EQ(w.cmdBegin->text(), "Begin");
        EXPECT_EQ(BackColor(w.cmdBegin), QColor(192, 255, 192));
        EXPECT_TRUE(w.cmdViewData->isHidden());
        EXPECT_TRUE(w.prgProgress->isHidden());
        EXPECT_EQ(w.lblBaudText->text(), "Choose a connection speed (in bps)...");
        EXPECT_EQ(w.lblCommText->text(), "Choose a port # (only available ports listed)...");

        // A choice from a list takes effect and shows the set-up text again;
        // the red stays as painted at load.
        Choose(w.cmbCommPort, "2");
        Choose(w.cmbBaudRate, "14400");
        EXPECT_EQ(w.DumpPort, 2);
        EXPECT_EQ(w.DumpBaudRate, 14400);
        EXPECT_TRUE(w.lblInstructions->text().startsWith(
            "Turn on the Velko counter and plug the serial cable into COM2.\r\n"
            "Make sure the baud rate on the counter is set to 14400,"));
        EXPECT_EQ(BackColor(w.cmbCommPort), QColor(255, 0, 0));
        // Typing into a list takes nothing, a listed value or not, and
        // the list keeps showing what the dump will use.
        QApplication::setActiveWindow(&w);
        for (const auto& [list, typed] : std::vector<std::pair<QComboBox*, QString>>{
                 {w.cmbBaudRate, "9600"}, {w.cmbBaudRate, "12345"}, {w.cmbCommPort, "5"}}) {
            QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
            QTest::keyClick(list->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(list->lineEdit(), typed);
            QTest::keyClick(list->lineEdit(), Qt::Key_Return);
            w.cmdBegin->setFocus();  // leaving the box
        }
        EXPECT_EQ(w.DumpBaudRate, 14400);
        EXPECT_EQ(w.cmbBaudRate->currentText(), "14400");
        EXPECT_EQ(w.DumpPort, 2);
        EXPECT_EQ(w.cmbCommPort->currentText(), "2");

        w.cmdHelp->click();
        EXPECT_TRUE(Help::CurrentPage().endsWith("counter-dump.html"));
        w.CmdQuit->click();
    });
    // Quit before Begin: no dump, no file, settings as they were.
    EXPECT_FALSE(modMain::ZKDFileReady);
    EXPECT_EQ(modMain::Prefs.CommPortNumber, 5);
    EXPECT_EQ(modMain::Prefs.BaudRate, 38400);
    EXPECT_TRUE(FieldFiles().isEmpty());
    EXPECT_TRUE(prompts.log.empty());
}

TEST_F(ReadZKDTest, ADumpInSmallChunksBecomesTheCounterFile) {
    // Noise the line may carry: NUL, TAB, ESC and other bytes below the blank.
    QByteArray line = kCleanDump;
    line.insert(0, QByteArray("\0\x1b", 2));
    line.insert(20, '\t');
    line.insert(line.indexOf("0845"), QByteArray("\x01\x1b\x1f\0", 4));
    const QByteArray endFirst = QByteArray(10, ':');
    const QByteArray endSecond = QByteArray("\0", 1) + QByteArray(10, ':') +
                                 "\r\n and more than ten further bytes in the same read";
    ASSERT_TRUE(TestSupport::WriteAll(fieldData.file("unrelated.zkd"), "keep"));

    const int result = Run([&](frmReadZKD& w) {
        EXPECT_TRUE(WindowRegistry::IsOpen(&w));
        Choose(w.cmbBaudRate, "19200");
        w.cmdBegin->click();
        ASSERT_TRUE(w.mscPort->IsOpen());
        EXPECT_EQ(w.mscPort->BaudRate(), 19200);
        EXPECT_EQ(w.cmdBegin->text(), "Setup");
        EXPECT_EQ(BackColor(w.cmdBegin), QColor(255, 192, 192));
        EXPECT_FALSE(w.cmbBaudRate->isEnabled());
        EXPECT_FALSE(w.fraCommPort->isEnabled());
        EXPECT_TRUE(w.lblInstructions->text().startsWith("Begin dumping the Velko counter"));
        EXPECT_EQ(TestSupport::ReadAll(fieldData.file(kFirstName + ".zkd")), QByteArray());

        // Bytes the file does not keep do not start the reading.
        ASSERT_TRUE(Feed(w, QByteArray("\0\x1b\t", 3)));
        EXPECT_FALSE(w.DumpStarted);
        EXPECT_TRUE(w.prgProgress->isHidden());

        for (qsizetype at = 0; at < line.size(); at += 7) {
            ASSERT_TRUE(Feed(w, line.mid(at, 7))) << at;
            if (at == 0) {
                EXPECT_TRUE(w.DumpStarted);
                EXPECT_EQ(w.lblInstructions->text(), "Reading data from the counter, please wait...");
                EXPECT_EQ(w.cmdBegin->text(), "Setup");
                EXPECT_EQ(BackColor(w.cmdBegin), QColor(192, 255, 192));
                EXPECT_FALSE(w.prgProgress->isHidden());
            }
        }
        // The end mark split across two reads, the second also carrying more
        // than ten further bytes before the window's next look.
        ASSERT_TRUE(Feed(w, endFirst));
        EXPECT_FALSE(w.EndMarkSeen());
        ASSERT_TRUE(Feed(w, endSecond));
        EXPECT_TRUE(w.EndMarkSeen());
        EXPECT_TRUE(WaitClosed(w));
        EXPECT_FALSE(w.mscPort->IsOpen());
        EXPECT_FALSE(w.DumpFileOpen);
    });

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(modMain::ZKDFileReady);
    EXPECT_EQ(modMain::ZKDFileName, kFirstName);
    EXPECT_EQ(modMain::Prefs.BaudRate, 19200);
    EXPECT_EQ(modMain::Prefs.CommPortNumber, 2);
    EXPECT_TRUE(prompts.log.empty());
    EXPECT_EQ(FieldFiles(), QStringList({kFirstName + ".zkd", "unrelated.zkd"}));

    const QByteArray file = TestSupport::ReadAll(fieldData.file(kFirstName + ".zkd"));
    const QByteArray expected =
        kCleanDump + QByteArray(20, ':') + "\r\n and more than ten further bytes in the same read";
    EXPECT_EQ(file, expected);

    // The counter-file reader reads it back: two records, then the end mark.
    ZkdFile::Reader reader(file.constData(), static_cast<std::size_t>(file.size()));
    ZkdFile::ZKDRecord rec;
    ASSERT_EQ(reader.ReadRecord(rec), ZkdFile::ReadResult::Record);
    EXPECT_EQ(rec.Marker, "T");
    EXPECT_EQ(rec.SiteCode, ZkdFile::FixedWidth("S\xe9TE\xff", 8));
    EXPECT_EQ(rec.RunTime, "0830");
    EXPECT_EQ(rec.CalConstant, 1000);
    ASSERT_EQ(rec.Points.size(), 3u);
    EXPECT_EQ(rec.Points[1].Pulses, 13);
    EXPECT_EQ(rec.Points[1].EventCode, 5);
    EXPECT_EQ(rec.Points[2].EventCode, 128);
    ASSERT_EQ(reader.ReadRecord(rec), ZkdFile::ReadResult::Record);
    EXPECT_EQ(rec.RunNumber, "002");
    EXPECT_EQ(rec.Points.size(), 2u);
    EXPECT_EQ(reader.ReadRecord(rec), ZkdFile::ReadResult::End);
}

TEST_F(ReadZKDTest, ANewDumpNeverOverwritesACounterFile) {
    ASSERT_TRUE(TestSupport::WriteAll(fieldData.file("!TARNVELDE-06-23-08-1.ZKD"), "older dump"));
    Run([&](frmReadZKD& w) {
        w.cmdBegin->click();
        ASSERT_TRUE(w.mscPort->IsOpen());
        ASSERT_TRUE(Feed(w, QByteArray(20, ':')));  // the end mark in the very first read
        EXPECT_TRUE(WaitClosed(w));
    });
    EXPECT_TRUE(modMain::ZKDFileReady);
    EXPECT_EQ(modMain::ZKDFileName, "!Tarnvelde-06-23-08-2");
    EXPECT_EQ(TestSupport::ReadAll(fieldData.file("!TARNVELDE-06-23-08-1.ZKD")), "older dump");
    EXPECT_EQ(TestSupport::ReadAll(fieldData.file("!Tarnvelde-06-23-08-2.zkd")), QByteArray(20, ':'));
}

TEST_F(ReadZKDTest, SetupAndQuitThrowAnUnfinishedDumpAway) {
    modMain::ZKDFileReady = true;  // left over: Quit must clear it
    const int result = Run([&](frmReadZKD& w) {
        // Every listed speed opens on the line; Setup closes it again.
        for (std::int32_t baud : SerialPorts::kBaudRates) {
            Choose(w.cmbBaudRate, QString::number(baud));
            w.cmdBegin->click();
            EXPECT_TRUE(w.mscPort->IsOpen()) << baud;
            EXPECT_TRUE(prompts.log.empty()) << baud;
            w.cmdBegin->click();  // Setup
            EXPECT_FALSE(w.mscPort->IsOpen()) << baud;
        }
        EXPECT_TRUE(FieldFiles().isEmpty());

        // Setup while reading: the file goes, the lists can be changed, and
        // the next Begin takes the freed name again.
        Choose(w.cmbBaudRate, "4800");
        w.cmdBegin->click();
        ASSERT_TRUE(Feed(w, "T,001,001,SITE"));
        EXPECT_EQ(FieldFiles(), QStringList{kFirstName + ".zkd"});
        w.cmdBegin->click();
        EXPECT_TRUE(FieldFiles().isEmpty());
        EXPECT_FALSE(w.DumpStarted);
        EXPECT_TRUE(w.prgProgress->isHidden());
        EXPECT_TRUE(w.cmbBaudRate->isEnabled());
        EXPECT_EQ(w.cmdBegin->text(), "Begin");

        w.cmdBegin->click();
        EXPECT_EQ(w.DumpFileName, kFirstName);
        ASSERT_TRUE(Feed(w, "T,001,001,SITE,0830,062308,1000,012 000" + QByteArray(19, ':')));
        // View Data: shown and hidden by a press on the progress bar; opens
        // the file in the desktop's text editor.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.prgProgress, &press);
        EXPECT_FALSE(w.cmdViewData->isHidden());
        Shell::RecordingShell shell;
        w.cmdViewData->click();
        ASSERT_EQ(shell.calls.size(), 1u);
        EXPECT_EQ(shell.calls[0].target, fieldData.file(kFirstName + ".zkd"));
        QCoreApplication::sendEvent(w.prgProgress, &press);
        EXPECT_TRUE(w.cmdViewData->isHidden());

        w.CmdQuit->click();  // nineteen colons are no end
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(modMain::ZKDFileReady);
    EXPECT_TRUE(modMain::ZKDFileName.isEmpty());
    EXPECT_EQ(modMain::Prefs.BaudRate, 9600);  // the choices were not kept
    EXPECT_TRUE(FieldFiles().isEmpty());
    EXPECT_TRUE(prompts.log.empty());
}

TEST_F(ReadZKDTest, ClosingTheWindowMidDumpLeavesNoFile) {
    Run([&](frmReadZKD& w) {
        w.cmdBegin->click();
        ASSERT_TRUE(Feed(w, "T,001,001"));
        EXPECT_EQ(FieldFiles().size(), 1);
        w.close();  // the window system's close
    });
    EXPECT_FALSE(modMain::ZKDFileReady);
    EXPECT_TRUE(FieldFiles().isEmpty());
    EXPECT_FALSE(WindowRegistry::Get<frmReadZKD>().mscPort->IsOpen());
}

TEST_F(ReadZKDTest, TheLineGoingAwayMidDumpIsReportedAndTheWindowRecovers) {
    Run([&](frmReadZKD& w) {
        w.cmdBegin->click();
        ASSERT_TRUE(Feed(w, "T,001,001,SITE,0830,062308,1000,012 000,"));
        EXPECT_TRUE(w.DumpStarted);
        pty.CloseMaster();  // the adapter is pulled
        ASSERT_TRUE(WaitFor(w.mscPort, &Receiver::Failed, [&] { return !w.mscPort->IsOpen(); }));
        EXPECT_TRUE(WindowRegistry::IsOpen(&w));  // the window goes on, in set-up
        EXPECT_EQ(w.cmdBegin->text(), "Begin");
        EXPECT_TRUE(w.cmbCommPort->isEnabled());
        EXPECT_TRUE(w.prgProgress->isHidden());
        EXPECT_FALSE(w.DumpFileOpen);
        EXPECT_TRUE(FieldFiles().isEmpty());
        ASSERT_EQ(prompts.Texts().size(), 1);
        EXPECT_TRUE(prompts.LastText().startsWith("The connection on COM2 (" + pty.slave +
                                                  ") was lost"))
            << prompts.LastText().toStdString();
        EXPECT_TRUE(prompts.LastText().endsWith(
            "The dump was not completed; its unfinished file was deleted."));
        w.CmdQuit->click();
    });
    EXPECT_FALSE(modMain::ZKDFileReady);
}

// The disk fills in the middle of what one read brought: the write takes
// what fits and stops without a reason of its own. The message names the
// system's reason (a full disk says "No space left on device"; the file
// size limit standing in for it here says "File too large").
TEST_F(ReadZKDTest, ADiskFillingInTheMiddleOfAReadSaysWhy) {
    const QByteArray first = kCleanDump.left(40);
    const QByteArray rest = kCleanDump.mid(40);  // the disk fills 20 bytes into it
    ASSERT_GT(rest.size(), 40);
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    Run([&](frmReadZKD& w) {
        w.cmdBegin->click();
        ASSERT_TRUE(Feed(w, first));
        {
            TestSupport::FullDisk full(60);
            ASSERT_TRUE(full.ok());
            ASSERT_TRUE(pty.Send(rest));
            ASSERT_TRUE(WaitFor(w.mscPort, &Receiver::Received,
                                [&] { return !prompts.Texts().isEmpty(); }));
        }
        ASSERT_EQ(prompts.Texts().size(), 1);
        EXPECT_EQ(prompts.LastText(), "Writing the counter data file " +
                                          fieldData.file(kFirstName + ".zkd") + " failed (" +
                                          reason +
                                          "). The dump was stopped and the file deleted.");
        EXPECT_FALSE(prompts.LastText().contains("Unknown error"));
        EXPECT_FALSE(w.mscPort->IsOpen());
        EXPECT_FALSE(w.DumpFileOpen);
        EXPECT_EQ(w.cmdBegin->text(), "Begin");
        w.CmdQuit->click();
    });
    EXPECT_FALSE(modMain::ZKDFileReady);
    EXPECT_TRUE(FieldFiles().isEmpty());
}

// The disk fills just after the end mark: a dump whose end mark reached
// the file whole is complete, whether the bytes that failed came after it
// in a later read or in the same read, and the filing goes on with it, as
// when the line goes after the end mark. An end mark cut short is no
// complete dump: the unfinished file is deleted, and the message says so.
TEST_F(ReadZKDTest, TheDiskFillingJustAfterTheEndMarkCompletesTheDump) {
    const QByteArray mark(20, ':');
    const QByteArray after = "\r\nT,001,003,SITE,0900,062308,1000,010 000,E\r\n";
    const struct Case {
        const char* what;
        QByteArray fed;      // received before the disk fills, the end mark not yet looked for
        QByteArray failing;  // the read in which the disk fills
        qsizetype room;      // bytes of it that fit
        bool complete;
    } cases[] = {
        {"end mark in an earlier read", kCleanDump + mark, after, 0, true},
        {"end mark in the same read, whole", kCleanDump, mark + after, mark.size(), true},
        {"end mark in the same read, cut short", kCleanDump, mark + after, mark.size() - 1, false},
    };
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.log.clear();
        modMain::ZKDFileReady = false;
        const QString path = fieldData.file(kFirstName + ".zkd");
        QFile::remove(path);
        Run([&](frmReadZKD& w) {
            w.cmdBegin->click();
            ASSERT_TRUE(Feed(w, c.fed.left(1)));
            w.tmrUpdate->stop();  // the window's next look has not come yet
            ASSERT_TRUE(Feed(w, c.fed.mid(1)));
            {
                TestSupport::FullDisk full(static_cast<long>(c.fed.size() + c.room));
                ASSERT_TRUE(full.ok());
                ASSERT_TRUE(pty.Send(c.failing));
                ASSERT_TRUE(WaitFor(w.mscPort, &Receiver::Received, [&] {
                    return !WindowRegistry::IsOpen(&w) || !prompts.Texts().isEmpty();
                }));
            }
            if (!c.complete) {
                EXPECT_FALSE(w.mscPort->IsOpen());
                w.CmdQuit->click();
            }
        });
        EXPECT_EQ(modMain::ZKDFileReady, c.complete);
        if (c.complete) {
            EXPECT_TRUE(prompts.log.empty()) << prompts.LastText().toStdString();
            EXPECT_EQ(modMain::ZKDFileName, kFirstName);
            EXPECT_EQ(TestSupport::ReadAll(path), kCleanDump + mark);
        } else {
            EXPECT_EQ(prompts.Texts(), QStringList{"Writing the counter data file " + path + " failed (" +
                                                   reason + "). The dump was stopped and the file deleted."});
            EXPECT_TRUE(FieldFiles().isEmpty());
        }
    }
}

TEST_F(ReadZKDTest, ACompleteDumpSurvivesTheLineGoingAwayBeforeTheNextLook) {
    Run([&](frmReadZKD& w) {
        w.cmdBegin->click();
        ASSERT_TRUE(Feed(w, kCleanDump + QByteArray(20, ':')));
        pty.CloseMaster();
        EXPECT_TRUE(WaitClosed(w));
    });
    EXPECT_TRUE(modMain::ZKDFileReady);
    EXPECT_EQ(TestSupport::ReadAll(fieldData.file(kFirstName + ".zkd")),
              kCleanDump + QByteArray(20, ':'));
    EXPECT_TRUE(prompts.log.empty());
}

TEST_F(ReadZKDTest, PortAndFolderFailuresSayWhyAndLeaveNoFile) {
    Run([&](frmReadZKD& w) {
        // A port that does not open (typed in, or gone since the load).
        w.DumpPort = 7;
        w.cmdBegin->click();
        EXPECT_FALSE(w.mscPort->IsOpen());
        EXPECT_EQ(prompts.LastText(), "There is no serial device for COM7.");
        EXPECT_EQ(w.cmdBegin->text(), "Begin");
        EXPECT_TRUE(FieldFiles().isEmpty());

        // A field data folder that cannot hold files: the port is closed again.
        w.DumpPort = 2;
        ASSERT_TRUE(TestSupport::WriteAll(fieldData.file("plain"), "x"));
        modMain::FieldDataPath = fieldData.file("plain") + "/";
        w.cmdBegin->click();
        EXPECT_FALSE(w.mscPort->IsOpen());
        EXPECT_TRUE(prompts.LastText().startsWith("The counter data file " + fieldData.file("plain") +
                                                  "/" + kFirstName + ".zkd could not be created"))
            << prompts.LastText().toStdString();
        EXPECT_EQ(w.cmdBegin->text(), "Begin");
        EXPECT_FALSE(w.DumpFileOpen);

        modMain::FieldDataPath.clear();
        w.cmdBegin->click();
        EXPECT_FALSE(w.mscPort->IsOpen());
        EXPECT_EQ(prompts.Texts().size(), 3);
        w.CmdQuit->click();
    });
    EXPECT_EQ(FieldFiles(), QStringList{"plain"});
    EXPECT_FALSE(modMain::ZKDFileReady);
}

TEST_F(ReadZKDTest, QuitAfterTheEndMarkKeepsTheCompleteFile) {
    Run([&](frmReadZKD& w) {
        w.cmdBegin->click();
        ASSERT_TRUE(Feed(w, kCleanDump));
        w.tmrUpdate->stop();  // the window's next look has not come yet
        ASSERT_TRUE(Feed(w, QByteArray(20, ':')));
        EXPECT_TRUE(w.EndMarkSeen());
        w.CmdQuit->click();
    });
    // Quit still means no hand-over, but a complete dump is never deleted:
    // the counter-file chooser can pick it up later.
    EXPECT_FALSE(modMain::ZKDFileReady);
    EXPECT_EQ(modMain::Prefs.CommPortNumber, 2);
    EXPECT_EQ(TestSupport::ReadAll(fieldData.file(kFirstName + ".zkd")),
              kCleanDump + QByteArray(20, ':'));
}
