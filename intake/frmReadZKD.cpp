/*
 * Receives a counter dump over a serial port into a new .zkd file in the field data folder. Begin
 * opens the port at the chosen speed, then creates a freshly named file; while the port is open
 * the same button reads Setup and stops the dump, discarding its file. Received bytes pass through
 * ZkdDump::KeepReceived, are appended to the file and fed to endMark_. A 100 ms timer animates the
 * progress bar and, once the end mark has been seen, CompleteDump closes everything, records the
 * file and port settings in modMain and accepts. Quit, unload, destruction or a port or write
 * failure before the end mark closes the port and deletes the unfinished file through
 * CloseAbandonedFile.
 */
#include "intake/frmReadZKD.h"

#include "platform/Environment.h"
#include "platform/FilePaths.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "platform/SerialPorts.h"
#include "platform/SerialReceiver.h"
#include "platform/Shell.h"
#include "workspace/ModMain.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using ZkdDump::Instructions;

namespace {

const QColor kLightGreen = Palette::ColourFromBgr(Palette::kLightGreen);
const QColor kLightRed = Palette::ColourFromBgr(Palette::kLightRed);
// Pure red marks a saved port that did not open at loading.
const QColor kWarningRed(255, 0, 0);

// Setting both Button and Base colours the face of a push button and the text box of an editable
// combo box alike.
void SetBackColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Button, c);
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// The lists show the saved value even when it is not one of their entries,
// so their text box stays; but only a choice from the list counts, so
// nothing can be typed into it (a typed speed would show while the dump
// used another).
void ShowOnlyList(QComboBox* box) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setReadOnly(true);
    box->setCompleter(nullptr);
}

}  // namespace

frmReadZKD::frmReadZKD(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReadZKD"));
    setWindowTitle(QStringLiteral("Read Velko Board"));

    fraBaudRate = new QGroupBox(this);
    lblBaudRate = new QLabel(QStringLiteral("Baud Rate "), fraBaudRate);
    lblBaudText = new QLabel(QStringLiteral("Choose a connection speed (in bps)..."), fraBaudRate);
    cmbBaudRate = new QComboBox(fraBaudRate);
    ShowOnlyList(cmbBaudRate);
    auto* baudRow = new QHBoxLayout();
    baudRow->addWidget(lblBaudRate);
    baudRow->addWidget(cmbBaudRate, 1);
    auto* baudBox = new QVBoxLayout(fraBaudRate);
    baudBox->addWidget(lblBaudText);
    baudBox->addLayout(baudRow);

    fraCommPort = new QGroupBox(this);
    lblCommPort = new QLabel(QStringLiteral("Comm Port"), fraCommPort);
    lblCommText =
        new QLabel(QStringLiteral("Choose a port # (only available ports listed)..."), fraCommPort);
    cmbCommPort = new QComboBox(fraCommPort);
    ShowOnlyList(cmbCommPort);
    lblCommDevice = new QLabel(fraCommPort);
    auto* portRow = new QHBoxLayout();
    portRow->addWidget(lblCommPort);
    portRow->addWidget(cmbCommPort, 1);
    portRow->addWidget(lblCommDevice);
    auto* portBox = new QVBoxLayout(fraCommPort);
    portBox->addWidget(lblCommText);
    portBox->addLayout(portRow);

    cmdBegin = new QPushButton(QStringLiteral("Begin"), this);
    SetBackColor(cmdBegin, kLightGreen);
    CmdQuit = new QPushButton(QStringLiteral("Quit"), this);
    cmdViewData = new QPushButton(QStringLiteral("View Data"), this);
    cmdViewData->hide();
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    // No button becomes the dialog's default when it takes focus.
    for (QPushButton* b : {cmdBegin, CmdQuit, cmdViewData, cmdHelp}) b->setAutoDefault(false);

    lblInstructions = new QLabel(this);
    // Room for three lines of instructions, so the label keeps its height as the text changes.
    lblInstructions->setMinimumHeight(lblInstructions->fontMetrics().lineSpacing() * 3 + 8);
    prgProgress = new QProgressBar(this);
    prgProgress->setRange(0, 100);
    prgProgress->setTextVisible(false);
    prgProgress->hide();
    // The filter passes mouse presses on the progress bar to prgProgress_MouseDown, which shows or
    // hides View Data.
    prgProgress->installEventFilter(this);

    tmrUpdate = new QTimer(this);
    // Each 100 ms tick advances the progress animation and checks for the end mark.
    tmrUpdate->setInterval(100);
    mscPort = new SerialPorts::Receiver(this);

    auto* settings = new QHBoxLayout();
    settings->addWidget(fraBaudRate);
    settings->addWidget(fraCommPort);
    auto* buttons = new QHBoxLayout();
    for (QPushButton* b : {cmdBegin, CmdQuit, cmdViewData, cmdHelp}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addLayout(buttons);
    layout->addWidget(lblInstructions);
    layout->addWidget(prgProgress);

    connect(cmbBaudRate, &QComboBox::activated, this, [this] { cmbBaudRate_Click(); });
    connect(cmbCommPort, &QComboBox::activated, this, [this] { cmbCommPort_Click(); });
    connect(cmdBegin, &QPushButton::clicked, this, [this] { cmdBegin_Click(); });
    connect(CmdQuit, &QPushButton::clicked, this, [this] { CmdQuit_Click(); });
    connect(cmdViewData, &QPushButton::clicked, this, [this] { cmdViewData_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(tmrUpdate, &QTimer::timeout, this, [this] { tmrUpdate_Timer(); });
    connect(mscPort, &SerialPorts::Receiver::Received, this,
            [this](const QByteArray& b) { mscPort_OnComm(b); });
    // Port errors arrive as a PortResult and are turned into text before mscPort_Failed handles
    // them.
    connect(mscPort, &SerialPorts::Receiver::Failed, this,
            [this](const SerialPorts::PortResult& why) {
                mscPort_Failed(SerialPorts::PortStatusText(why));
            });
}

frmReadZKD::~frmReadZKD() {
    // A window destroyed while a dump runs leaves no unfinished file.
    tmrUpdate->stop();
    mscPort->Close();
    if (DumpFileOpen) CloseAbandonedFile();
}

// ---- loading ------------------------------------------------------------------

void frmReadZKD::Form_Load() {
    // Each opening starts with no end mark seen and no completion, and takes speed and port from
    // the saved preferences.
    completing_ = false;
    endMark_.Reset();
    DumpBaudRate = modMain::Prefs.BaudRate;
    DumpPort = modMain::Prefs.CommPortNumber;

    cmbCommPort->clear();
    // Only ports that TestOpen can open now are listed, each with its device path as tooltip, so
    // every candidate port is opened once at loading.
    for (int n = SerialPorts::kFirstListedPort; n <= SerialPorts::kLastListedPort; ++n) {
        if (!IsPortAvailable(n)) continue;
        cmbCommPort->addItem(QString::number(n));
        cmbCommPort->setItemData(cmbCommPort->count() - 1, SerialPorts::DevicePath(n),
                                 Qt::ToolTipRole);
    }
    // A default palette clears the red of an earlier opening before the saved port is tested
    // again.
    cmbCommPort->setPalette(QPalette());
    cmbCommPort->setCurrentIndex(cmbCommPort->findText(QString::number(DumpPort)));
    // setEditText shows the saved port even when findText gave -1 because it is not listed; the
    // red background below then marks it.
    cmbCommPort->setEditText(QString::number(DumpPort));
    if (!IsPortAvailable(DumpPort)) SetBackColor(cmbCommPort, kWarningRed);
    ShowDeviceOf(DumpPort);

    cmbBaudRate->clear();
    for (std::int32_t baud : SerialPorts::kBaudRates) cmbBaudRate->addItem(QString::number(baud));
    cmbBaudRate->setCurrentIndex(cmbBaudRate->findText(QString::number(DumpBaudRate)));
    // Likewise the saved speed shows even when it is not one of kBaudRates.
    cmbBaudRate->setEditText(QString::number(DumpBaudRate));

    ShowInstructions(Instructions::SetUp);
    prgProgress->setValue(0);
    prgProgress->hide();
    cmdViewData->hide();
    cmdBegin->setText(QStringLiteral("Begin"));
    SetBackColor(cmdBegin, kLightGreen);
    fraBaudRate->setEnabled(true);
    fraCommPort->setEnabled(true);
    cmbBaudRate->setEnabled(true);
    cmbCommPort->setEnabled(true);
}

bool frmReadZKD::IsPortAvailable(int port) const { return SerialPorts::TestOpen(port); }

void frmReadZKD::ShowDeviceOf(int port) {
    const QString device = SerialPorts::DevicePath(port);
    lblCommDevice->setText(device);
    cmbCommPort->setToolTip(device);
}

// ---- lists ----------------------------------------------------------------------

void frmReadZKD::cmbBaudRate_Click() {
    const int i = cmbBaudRate->currentIndex();
    // An index below 0, no entry chosen, leaves the speed as it was; otherwise the item's text,
    // not the edit text, gives the value.
    if (i < 0) return;
    DumpBaudRate = cmbBaudRate->itemText(i).trimmed().toInt();
    ShowInstructions(Instructions::SetUp);
}

void frmReadZKD::cmbCommPort_Click() {
    const int i = cmbCommPort->currentIndex();
    if (i < 0) return;
    DumpPort = static_cast<std::int16_t>(cmbCommPort->itemText(i).trimmed().toInt());
    ShowDeviceOf(DumpPort);
    // The instructions are rebuilt from the new port and speed.
    ShowInstructions(Instructions::SetUp);
}

// ---- Begin and Setup ----------------------------------------------------------------

QString frmReadZKD::MakeDumpFileName() const {
    // The name is built from today's date by DumpBaseName and passed with the folder to
    // MakeUniqueDumpName; cmdBegin_Click reports an empty result as no free name.
    return ZkdDump::MakeUniqueDumpName(modMain::FieldDataPath,
                                       ZkdDump::DumpBaseName(Environment::Today()));
}

QString frmReadZKD::DumpFilePath() const {
    return modMain::FieldDataPath + DumpFileName + QStringLiteral(".zkd");
}

void frmReadZKD::cmdBegin_Click() {
    // An open port means a dump is set up or running, so the button acts as Setup: it stops
    // reading and closes any open file, deleting it unless it holds the end mark.
    if (mscPort->IsOpen()) {  // Setup
        StopReading();
        if (DumpFileOpen) CloseAbandonedFile();
        UpdateControls();
        return;
    }

    // Begin. The port opens before the file is made, so a port that fails
    // leaves no empty file behind.
    if (modMain::FieldDataPath.isEmpty()) {
        Prompts::MsgBox(QStringLiteral("No field data folder is set, so the dump has nowhere to go."),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                        this);
        return;
    }
    const QString name = MakeDumpFileName();
    // An empty optional from BuildPath is treated the same as an empty name.
    const auto path = FilePaths::BuildPath(modMain::FieldDataPath, name, QStringLiteral(".zkd"), 80);
    if (name.isEmpty() || !path) {
        Prompts::MsgBox(QStringLiteral("No free name for a new counter data file was found in ") +
                            modMain::FieldDataPath,
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                        this);
        return;
    }
    // A port that does not open is reported and leaves no file made and the controls in their
    // closed state.
    if (const SerialPorts::PortResult opened = mscPort->Open(DumpPort, DumpBaudRate); !opened.ok()) {
        Prompts::MsgBox(SerialPorts::PortStatusText(opened), Prompts::Buttons::OK,
                        Prompts::Icon::Exclamation, Prompts::ProgramTitle(), this);
        UpdateControls();
        return;
    }
    // NewOnly: an existing file is never written over, even one that
    // appeared since the name was chosen.
    file_.setFileName(*path);
    // Unbuffered, each received chunk goes to the file as it arrives, so AppendToFile sees a write
    // error on that chunk.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        const QString reason = file_.errorString();
        // The port opened just before is closed again, so a file that cannot be made leaves
        // nothing open.
        mscPort->Close();
        Prompts::MsgBox(QStringLiteral("The counter data file ") + *path +
                            QStringLiteral(" could not be created (") + reason + QStringLiteral(")."),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                        this);
        UpdateControls();
        return;
    }
    DumpFileName = name;
    DumpFileOpen = true;
    // LastChars and the end-mark detector restart for the new file.
    LastChars.clear();
    endMark_.Reset();
    UpdateControls();
}

void frmReadZKD::StopReading() {
    tmrUpdate->stop();
    prgProgress->setValue(0);
    prgProgress->hide();
    mscPort->Close();
    DumpStarted = false;
}

// Returns "" when the file is kept (end mark seen), removed, or already gone; otherwise the reason
// removal failed, or "reason unknown" when no error text is given.
QString frmReadZKD::CloseAbandonedFile() {
    file_.close();
    DumpFileOpen = false;
    // A file that holds the end mark is a complete dump: it stays.
    if (endMark_.Seen()) return {};
    // A failed remove of a file that no longer exists counts as success.
    if (!file_.remove() && FilePaths::EntryExists(file_.fileName())) {
        const QString why = file_.errorString();
        return why.isEmpty() ? QStringLiteral("reason unknown") : why;
    }
    return {};
}

// All four setting widgets follow the port: usable only while it is closed.
void frmReadZKD::UpdateControls() {
    const bool closed = !mscPort->IsOpen();
    fraBaudRate->setEnabled(closed);
    fraCommPort->setEnabled(closed);
    cmbBaudRate->setEnabled(closed);
    cmbCommPort->setEnabled(closed);
    if (closed) {
        cmdBegin->setText(QStringLiteral("Begin"));
        SetBackColor(cmdBegin, kLightGreen);
        ShowInstructions(Instructions::SetUp);
    } else {
        cmdBegin->setText(QStringLiteral("Setup"));
        SetBackColor(cmdBegin, kLightRed);
        ShowInstructions(Instructions::Waiting);
    }
}

void frmReadZKD::ShowInstructions(Instructions state) {
    lblInstructions->setText(ZkdDump::InstructionText(state, DumpPort, DumpBaudRate));
    // Any state but Reading clears DumpStarted, so the next kept bytes restart the progress
    // display.
    if (state != Instructions::Reading) DumpStarted = false;
}

// ---- receiving ------------------------------------------------------------------------

void frmReadZKD::mscPort_OnComm(const QByteArray& received) {
    // Bytes arriving with no file open, before Begin made one or after the dump ended, are
    // dropped.
    if (!DumpFileOpen) return;
    const QByteArray kept = ZkdDump::KeepReceived(received);
    // A chunk that KeepReceived reduces to nothing neither starts the display nor touches the
    // file.
    if (kept.isEmpty()) return;
    if (!DumpStarted) {
        // The first kept bytes switch the instructions to Reading, turn the red Setup button green
        // again, and start the timer and progress bar.
        ShowInstructions(Instructions::Reading);
        SetBackColor(cmdBegin, kLightGreen);
        tmrUpdate->start();
        prgProgress->setValue(0);
        prgProgress->show();
        DumpStarted = true;
    }
    // After a failed write AppendToFile has already completed or abandoned the dump, so nothing
    // more is recorded here.
    if (!AppendToFile(kept)) return;
    LastChars += kept;
    // LastChars keeps only the newest kLastCharsKept bytes.
    if (LastChars.size() > ZkdDump::kLastCharsKept)
        LastChars = LastChars.right(ZkdDump::kLastCharsKept);
    // The end mark is fed only bytes that reached the file; completion waits for the next timer
    // tick.
    endMark_.Feed(kept);
}

bool frmReadZKD::AppendToFile(const QByteArray& kept) {
    // A write that fills the disk part way writes what fits and returns the
    // short count with no error set; the rest is written again, and that
    // write fails with the system's reason (or, with room made meanwhile,
    // goes through).
    qint64 done = 0;
    // Example: 100 bytes with room for 60: the first write returns 60, the next returns 0 or -1,
    // and the loop stops with done = 60.
    while (done < kept.size()) {
        const qint64 n = file_.write(kept.constData() + done, kept.size() - done);
        if (n <= 0) break;
        done += n;
    }
    if (done == kept.size()) return true;
    // What reached the file counts: a dump whose end mark was written whole
    // is complete, whatever came after it (as when the line goes after the
    // end mark).
    const QByteArray written = kept.left(done);
    // Only the written part joins LastChars and the end-mark detector, so an end mark cut short by
    // a full disk does not count.
    LastChars = (LastChars + written).right(ZkdDump::kLastCharsKept);
    endMark_.Feed(written);
    if (endMark_.Seen()) {
        CompleteDump();
        return false;
    }
    // A short write with no error set gets its own text, as there is no system reason to report.
    const QString reason = file_.error() == QFileDevice::NoError
                               ? QStringLiteral("only part of it could be written")
                               : file_.errorString();
    // The path is taken before CloseAbandonedFile, which may delete the file.
    const QString path = file_.fileName();
    // The port and timer stop, then the file is closed and possibly deleted, then the controls are
    // restored, all before the message box, so no bytes or ticks are handled while it is open.
    StopReading();
    const QString notDeleted = CloseAbandonedFile();
    UpdateControls();
    Prompts::MsgBox(QStringLiteral("Writing the counter data file ") + path +
                        QStringLiteral(" failed (") + reason + QStringLiteral("). ") +
                        (notDeleted.isEmpty() ? QStringLiteral("The dump was stopped and the file deleted.")
                                         : QStringLiteral("The dump was stopped; the unfinished file "
                                                          "could not be deleted (") +
                                               notDeleted + QStringLiteral(") and is still there.")),
                    Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(), this);
    return false;
}

void frmReadZKD::mscPort_Failed(const QString& why) {
    // The port is closed already. A dump whose end mark arrived is complete.
    if (DumpFileOpen && endMark_.Seen()) {
        CompleteDump();
        return;
    }
    // DumpStarted is read before StopReading clears it; it chooses between the unfinished-dump
    // text and the check-the-cable text.
    const bool hadData = DumpStarted;
    StopReading();
    // Only a file this dialog still holds open is closed and possibly deleted.
    const QString notDeleted = DumpFileOpen ? CloseAbandonedFile() : QString();
    UpdateControls();
    QString told = why;
    if (hadData)
        told += notDeleted.isEmpty()
                    ? QStringLiteral(" The dump was not completed; its unfinished file was deleted.")
                    : QStringLiteral(" The dump was not completed; its unfinished file could not be "
                                     "deleted (") +
                          notDeleted + QStringLiteral(") and is still there.");
    else
        told += QStringLiteral(" Check the cable, then press Begin again.") +
                (notDeleted.isEmpty() ? QString()
                                      : QStringLiteral(" The empty counter data file could not be "
                                                       "deleted (") +
                                            notDeleted + QStringLiteral(")."));
    Prompts::MsgBox(told, Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(), this);
}

void frmReadZKD::tmrUpdate_Timer() {
    // A hidden bar is left alone; a visible one cycles 1 to 100 through value % 100 + 1, e.g. 99
    // gives 100 and 100 gives 1.
    if (!prgProgress->isHidden())
        prgProgress->setValue(prgProgress->value() % prgProgress->maximum() + 1);
    // Completion runs on the tick after the end mark was fed, so bytes received in between are
    // still written to the file.
    if (endMark_.Seen()) CompleteDump();
}

void frmReadZKD::CompleteDump() {
    tmrUpdate->stop();
    prgProgress->setValue(0);
    prgProgress->hide();
    file_.close();
    DumpFileOpen = false;
    mscPort->Close();
    DumpStarted = false;
    // The finished dump's name and extension go to modMain with ZKDFileReady; the port and speed
    // used become the saved preferences only here, on success.
    modMain::ZKDFileReady = true;
    modMain::ZKDFileName = DumpFileName;
    modMain::ZKDFileExt = QStringLiteral(".zkd");
    modMain::Prefs.BaudRate = DumpBaudRate;
    modMain::Prefs.CommPortNumber = DumpPort;
    // completing_ is set before accept() so that Form_Unload keeps ZKDFileReady true for this
    // close.
    completing_ = true;
    accept();
}

// ---- Quit, closing, view, help ----------------------------------------------------------

void frmReadZKD::CmdQuit_Click() {
    // Quit leaves no ready file before closing the dialog.
    modMain::ZKDFileReady = false;
    reject();
}

void frmReadZKD::Form_Unload() {
    tmrUpdate->stop();
    prgProgress->hide();
    // An unload with a dump still open closes the file, deleting it unless it holds the end mark.
    if (DumpFileOpen) CloseAbandonedFile();
    mscPort->Close();
    DumpStarted = false;
    // Every close but the one from CompleteDump clears ZKDFileReady; completing_ is then reset for
    // the next opening.
    if (!completing_) modMain::ZKDFileReady = false;
    completing_ = false;
}

void frmReadZKD::cmdViewData_Click() {
    // View Data opens only the file of a dump still open; once the dump is completed or abandoned
    // it does nothing.
    if (!DumpFileOpen) return;
    if (!Shell::OpenFile(file_.fileName()))
        Prompts::MsgBox(QStringLiteral("The text editor could not be started for ") + file_.fileName(),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation, Prompts::ProgramTitle(),
                        this);
}

void frmReadZKD::cmdHelp_Click() { modMain::ShowHelp(36); }

// In this dialog a click on the progress bar is the only thing that shows or hides View Data.
void frmReadZKD::prgProgress_MouseDown() { cmdViewData->setHidden(!cmdViewData->isHidden()); }

bool frmReadZKD::eventFilter(QObject* watched, QEvent* event) {
    if (watched == prgProgress && event->type() == QEvent::MouseButtonPress) prgProgress_MouseDown();
    // The press is not consumed; it goes on to the base class's filter.
    return QDialog::eventFilter(watched, event);
}
