#pragma once
// "Read Velko Board": receives a ZKD counter's memory dump over a serial
// port into a new counter data file in the field data folder. The line is
// receive-only; the user starts the dump from the counter's own menu.
//
// Opened modally by the counter-read flow:
//
//     WindowRegistry::ShowModal<frmReadZKD>();
//     if (modMain::ZKDFileReady) ...   // FieldDataPath & ZKDFileName & ".zkd"
//
// On a completed dump the window sets ZKDFileReady, ZKDFileName, ZKDFileExt,
// Prefs.BaudRate and Prefs.CommPortNumber and closes (ShowModal returns
// QDialog::Accepted); every other way of closing leaves ZKDFileReady false
// and changes nothing else. The load and close handling run through the
// window registry, so the window must be shown through it.

#include "intake/ZkdDump.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QFile>

#include <cstdint>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
namespace SerialPorts { class Receiver; }

class frmReadZKD : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    explicit frmReadZKD(QWidget* parent = nullptr);
    ~frmReadZKD() override;

    // ---- handlers ----------------------------------------------------------
    void Form_Load() override;
    void Form_Unload() override;
    void cmbBaudRate_Click();
    void cmbCommPort_Click();
    void cmdBegin_Click();
    void CmdQuit_Click();
    void cmdViewData_Click();
    void cmdHelp_Click();
    void prgProgress_MouseDown();
    void mscPort_OnComm(const QByteArray& received);
    void mscPort_Failed(const QString& why);
    void tmrUpdate_Timer();

    // ---- procedures --------------------------------------------------------
    bool IsPortAvailable(int port) const;
    void UpdateControls();
    void ShowInstructions(ZkdDump::Instructions state);
    QString MakeDumpFileName() const;
    // The dump file's full path: FieldDataPath & DumpFileName & ".zkd".
    QString DumpFilePath() const;

    // ---- window state ------------------------------------------------------
    std::int16_t DumpPort = 0;
    std::int32_t DumpBaudRate = 0;
    QString DumpFileName;
    bool DumpFileOpen = false;
    bool DumpStarted = false;
    QByteArray LastChars;  // the last 30 kept bytes, oldest first

    // ---- controls, for the flow and tests -------------------------------------
    QGroupBox* fraBaudRate;
    QLabel* lblBaudRate;
    QLabel* lblBaudText;
    QComboBox* cmbBaudRate;
    QGroupBox* fraCommPort;
    QLabel* lblCommPort;
    QLabel* lblCommText;
    QComboBox* cmbCommPort;
    QLabel* lblCommDevice;  // the Linux device of the chosen port
    QPushButton* cmdBegin;
    QPushButton* CmdQuit;
    QPushButton* cmdViewData;
    QPushButton* cmdHelp;
    QLabel* lblInstructions;
    QProgressBar* prgProgress;
    QTimer* tmrUpdate;
    SerialPorts::Receiver* mscPort;

    // Whether the end mark has arrived in the running dump.
    bool EndMarkSeen() const { return endMark_.Seen(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowDeviceOf(int port);
    // Stops reading: timer, progress bar, port; DumpStarted false.
    void StopReading();
    // Closes the dump file; deletes it unless it holds the end mark (a
    // complete dump is never thrown away). Empty, or why an unfinished file
    // could not be deleted.
    QString CloseAbandonedFile();
    bool AppendToFile(const QByteArray& kept);
    void CompleteDump();

    QFile file_;
    ZkdDump::EndMarkWatch endMark_;
    bool completing_ = false;
};
